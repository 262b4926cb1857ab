// The server settings of an attachment job from descriptor fields, and the
// remote path.
#include "sync/AttachmentServer.h"
#include "sync/ServerDescriptor.h"
#include "sync/ServiceSettings.h"

#include <gtest/gtest.h>

namespace {

// Fields are read by position: host at index 1, then user, password, port, folder, the passive
// flag and the secure flag at index 7. The return value depends on index 8: true in the rows where
// it starts with "A", false where it is "B", empty or missing.
TEST(AttachmentServer, SettingsFromTheDescriptorFields)
{
    AttachmentServer s;
    EXPECT_FALSE(AttachmentServerFromFields(
        {L"x", L"ftp.example.org", L"me", L"pw", L"2121", L"dir", L"1", L"1", L"", L"", L"", L""}, s));
    EXPECT_EQ(s.host, L"ftp.example.org");
    EXPECT_EQ(s.user, L"me");
    EXPECT_EQ(s.password, L"pw");
    EXPECT_EQ(s.port, 2121);
    EXPECT_EQ(s.folder, L"dir");
    EXPECT_TRUE(s.passive);
    EXPECT_TRUE(s.secure);

    struct Case {
        std::vector<std::wstring> fields;
        int32_t port;
        bool passive;
        bool secure;
        bool service;
    };
    // A vector may be shorter than the full field list, and missing fields read as 0 or false. The
    // port takes its leading digits, so "21x" gives 21 and "x" gives 0, and a number too large
    // stops at INT32_MAX. The flags follow different rules: passive is false for "2", while secure
    // is true for "00" and false for "0".
    const Case cases[] = {
        {{}, 0, false, false, false},
        {{L"", L"h", L"", L"", L"21x", L"", L"2", L"0", L"B"}, 21, false, false, false},
        {{L"", L"h", L"", L"", L"x", L"", L"1", L"00", L"A", L"id"}, 0, true, true, true},
        {{L"", L"h", L"", L"", L"99999999999", L"", L"", L"", L"Axy"}, INT32_MAX, false, false, true},
    };
    for (const Case& c : cases) {
        // A fresh object for each row, so that no value of the row before can pass for this row's
        // result.
        AttachmentServer t;
        SCOPED_TRACE(c.fields.size());
        EXPECT_EQ(AttachmentServerFromFields(c.fields, t), c.service);
        EXPECT_EQ(t.port, c.port);
        EXPECT_EQ(t.passive, c.passive);
        EXPECT_EQ(t.secure, c.secure);
    }
    s.Wipe();
    EXPECT_TRUE(s.password.empty());
    EXPECT_TRUE(s.host.empty());
}

// The return value tells whether a host was found, but port and secure are set even without one:
// an empty store still gives port 21 and a secure connection.
TEST(AttachmentServer, SettingsFromTheServiceConnectionData)
{
    app::winifile info;
    AttachmentServer s;
    EXPECT_FALSE(AttachmentServerFromService(info, s)) << "an empty store: no host";
    EXPECT_EQ(s.port, 21);
    EXPECT_TRUE(s.secure);
    info.Set(L"", L"host", L"sync.example.org");
    info.Set(L"", L"user", L"u");
    info.Set(L"", L"pw", L"p");
    info.Set(L"", L"port", L"990");
    info.Set(L"", L"dir", L"d\\");
    info.Set(L"", L"pasv", L"true");
    // The same key in a named section must not replace the one in the unnamed section.
    info.Set(L"other", L"host", L"wrong");
    ASSERT_TRUE(AttachmentServerFromService(info, s));
    EXPECT_EQ(s.host, L"sync.example.org");
    EXPECT_EQ(s.user, L"u");
    EXPECT_EQ(s.password, L"p");
    EXPECT_EQ(s.port, 990);
    // The folder is taken over with its trailing backslash; separators are put right only when
    // AttachmentRemotePath joins folder and file name.
    EXPECT_EQ(s.folder, L"d\\");
    EXPECT_TRUE(s.passive);
    // The store holds no key for this flag, so a server named by the service is secure without
    // saying so.
    EXPECT_TRUE(s.secure);
}

// Backslashes become slashes and separators at the folder's end shrink to one, so "dir\\" with two
// backslashes still gives "dir/f-g.bin". A leading slash stays, and an empty folder adds none,
// since that would turn a relative path into an absolute one.
TEST(AttachmentServer, RemotePath)
{
    struct Case {
        const wchar_t* folder;
        const wchar_t* path;
    };
    const Case cases[] = {
        {L"", L"f-g.bin"},
        {L"dir", L"dir/f-g.bin"},
        {L"dir\\", L"dir/f-g.bin"},
        {L"dir\\\\", L"dir/f-g.bin"},
        {L"a\\b\\c", L"a/b/c/f-g.bin"},
        {L"/a/b/", L"/a/b/f-g.bin"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AttachmentRemotePath(c.folder, L"f-g.bin"), c.path) << c.folder;
}

} // namespace

// The program's source deciphers the descriptor with the key of the service
// settings in force; a descriptor under another key gives no server.
TEST(AttachmentServer, DescriptorSourceUsesTheServiceKey)
{
    auto settings = std::make_shared<ServiceSettings>();
    ASSERT_TRUE(ParseServiceKey(L"01234567,89abcdef,00112233,44556677,8899aabb,ccddeeff,0f1e2d3c,4b5a6978",
                                settings->descriptor_key));
    const std::shared_ptr<const ServiceSettings> before = GetServiceSettings();
    // GetServer is given no key, so the settings must be installed before it is called.
    SetServiceSettings(settings);

    ServerDescriptor fields;
    fields.Set(DescriptorField::Host, L"files.example");
    // The colon checks that a user name with punctuation survives enciphering and reading back.
    fields.Set(DescriptorField::User, L"ann:1");
    fields.Set(DescriptorField::Password, L"secret");
    fields.Set(DescriptorField::Port, L"2121");
    fields.Set(DescriptorField::Folder, L"/plans");
    fields.Set(DescriptorField::Ftps, L"1");
    const std::wstring text = fields.Encipher(settings->descriptor_key);

    DescriptorServerSource source;
    AttachmentServer server;
    source.GetServer(text, server);
    EXPECT_EQ(server.host, L"files.example");
    EXPECT_EQ(server.user, L"ann:1");
    EXPECT_EQ(server.password, L"secret");
    EXPECT_EQ(server.port, 2121);
    EXPECT_EQ(server.folder, L"/plans");
    EXPECT_TRUE(server.secure);

    vt::buffer otherKey;
    ASSERT_TRUE(ParseServiceKey(L"11111111,22222222,33333333,44444444,55555555,66666666,77777777,88888888", otherKey));
    // The server still holds the values of the first call, so the empty host and password also
    // show that a failed read clears what was there.
    source.GetServer(fields.Encipher(otherKey), server);
    EXPECT_TRUE(server.host.empty());
    EXPECT_TRUE(server.password.empty());

    // The settings are shared by the process; the ones found at the start go back for the tests
    // that follow.
    SetServiceSettings(before);
}

TEST(AttachmentServer, DescriptorSourceWithoutAServerGivesNone)
{
    auto settings = std::make_shared<ServiceSettings>();
    ASSERT_TRUE(ParseServiceKey(L"01234567,89abcdef,00112233,44556677,8899aabb,ccddeeff,0f1e2d3c,4b5a6978",
                                settings->descriptor_key));
    ASSERT_TRUE(ParseServiceKey(L"10203040,50607080,90a0b0c0,d0e0f000,01020304,05060708,090a0b0c,0d0e0f00",
                                settings->connect_key));
    // A service that nobody answers: port 1 of loopback refuses at once.
    settings->connect = EncipherFieldLine({L"svc", L"https://127.0.0.1:1/", L"", L"u:p"}, settings->connect_key);
    // Short limits keep the test brief even where the connection is not refused at once.
    settings->connect_timeout_ms = 2000;
    settings->timeout_ms = 2000;
    const std::shared_ptr<const ServiceSettings> before = GetServiceSettings();
    SetServiceSettings(settings);

    DescriptorServerSource source;
    AttachmentServer server;
    // A source that returned early without clearing its output would leave this host in place.
    server.host = L"left over";
    // Too short to be a descriptor.
    source.GetServer(L"abc", server);
    EXPECT_TRUE(server.host.empty());
    EXPECT_EQ(server.port, 0);
    EXPECT_FALSE(server.secure);

    // The sync service names the server, but cannot be reached.
    ServerDescriptor fields;
    // A host in the descriptor must not serve as a fallback when the service is the one to name
    // the server.
    fields.Set(DescriptorField::Host, L"ignored.example");
    fields.Set(DescriptorField::Service, L"A");
    // An id of its own, so that no answer cached under it by another test can take the place of
    // the failed query.
    fields.Set(DescriptorField::ConnectionId, L"attachment-server-unreachable");
    source.GetServer(fields.Encipher(settings->descriptor_key), server);
    EXPECT_TRUE(server.host.empty());
    EXPECT_TRUE(server.user.empty());
    EXPECT_FALSE(server.secure);

    SetServiceSettings(before);
}
