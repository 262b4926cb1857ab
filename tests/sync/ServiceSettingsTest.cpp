/*
 * Checks how the settings of the sync service are parsed, loaded and swapped. Key text is turned
 * into 32 bytes and back, a config.ini written through CProfile into a temporary folder is read by
 * LoadServiceSettings, and an installed settings object must be the one GetServiceSettings hands
 * out. The last test reads the distribution folder itself, so it needs VORN_TEST_SOURCE_DIR in the
 * environment, and it deciphers both connection lines with the connect key loaded beside them.
 */
#include "sync/ServiceSettings.h"
#include "sync/UpdateCheckThread.h"

#include "foundation/settings/Profile.h"
#include "foundation/text/Unicode.h"
#include "sync/FieldCipher.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using testsupport::TempDir;

// An empty buffer yields an empty vector without touching data().
std::vector<uint8_t> Bytes(const vt::buffer& b)
{
    return b.size() ? std::vector<uint8_t>(b.data(), b.data() + b.size()) : std::vector<uint8_t>();
}

TEST(ServiceSettings, KeyTextIsEightHexadecimalWords)
{
    struct Case {
        const wchar_t* text;
        bool ok;
    } cases[] = {
        {L"00000001,00000002,00000003,00000004,00000005,00000006,00000007,FFFFFFFF", true},
        {L"1,2,3,4,5,6,7,8", true},
        {L"a,B,c,D,e,F,0,0", true},
        {L"1,2,3,4,5,6,7", false},
        {L"1,2,3,4,5,6,7,8,9", false},
        {L"1,2,3,4,5,6,7,8,", false},
        {L"1,2,3,4,5,6,7,123456789", false},
        {L"1,2,3,4,5,6,7,G", false},
        {L"1,,3,4,5,6,7,8", false},
        {L" 1,2,3,4,5,6,7,8", false},
        {L"", false},
    };
    for (const Case& c : cases) {
        vt::buffer key;
        // The key starts with three stale bytes, so a size of 0 after a refused text shows that
        // the old content is dropped and no half-parsed key stays behind.
        key.write("old", 3);
        EXPECT_EQ(ParseServiceKey(c.text, key), c.ok) << c.text;
        EXPECT_EQ(key.size(), c.ok ? 32u : 0u) << c.text;
    }
    vt::buffer key;
    // Each word is stored low byte first: 04030201 becomes the bytes 1, 2, 3, 4, and the second
    // word, 1, puts its 1 at index 4. The way back pads the words to eight digits.
    ASSERT_TRUE(ParseServiceKey(L"04030201,1,2,3,4,5,6,FFFFFFFF", key));
    EXPECT_EQ(Bytes(key)[0], 1);
    EXPECT_EQ(Bytes(key)[3], 4);
    EXPECT_EQ(Bytes(key)[4], 1);
    EXPECT_EQ(FormatServiceKey(key), L"04030201,00000001,00000002,00000003,00000004,00000005,00000006,FFFFFFFF");
}

TEST(ServiceSettings, ReadFromTheProgramFoldersDefaults)
{
    TempDir dir;
    CProfile store;
    store.SetString(L"Service", L"DescriptorKey", L"1,2,3,4,5,6,7,8");
    store.SetString(L"Service", L"ConnectKey", L"8,7,6,5,4,3,2,1");
    store.SetString(L"Service", L"Connect", L"plain text");
    store.SetString(L"Service", L"ConnectMarked", L"marked text");
    store.SetString(L"Service", L"CAFile", L"/etc/ca.pem");
    store.SetString(L"Service", L"ConnectTimeout", L"1500");
    // A stored timeout of 0 does not survive loading: the default query timeout is expected in its
    // place, while the 1500 above is taken as it stands.
    store.SetString(L"Service", L"Timeout", L"0");
    ASSERT_TRUE(store.Save(dir.wfile("config.ini")));
    auto settings = LoadServiceSettings(dir.Wide());
    EXPECT_EQ(FormatServiceKey(settings->descriptor_key),
              L"00000001,00000002,00000003,00000004,00000005,00000006,00000007,00000008");
    EXPECT_EQ(settings->connect_key.size(), 32u);
    EXPECT_EQ(settings->connect, L"plain text");
    EXPECT_EQ(settings->connect_marked, L"marked text");
    EXPECT_EQ(settings->ca_file, L"/etc/ca.pem");
    EXPECT_EQ(settings->connect_timeout_ms, 1500);
    EXPECT_EQ(settings->timeout_ms, kDefaultQueryTimeoutMs);

    TempDir empty;
    auto none = LoadServiceSettings(empty.Wide());
    EXPECT_EQ(none->descriptor_key.size(), 0u);
    EXPECT_TRUE(none->connect.empty());
    EXPECT_EQ(none->connect_timeout_ms, kDefaultConnectTimeoutMs);
}

TEST(ServiceSettings, InstalledSettingsAreTheOnesInForce)
{
    auto mine = std::make_shared<ServiceSettings>();
    mine->connect = L"installed";
    SetServiceSettings(mine);
    EXPECT_EQ(GetServiceSettings()->connect, L"installed");
    // Installing null takes the test's object out of force, so it cannot leak into tests that run
    // later in the same process.
    SetServiceSettings(nullptr);
    EXPECT_NE(GetServiceSettings(), mine);
}

// The distribution defaults the program ships: both keys and both
// configurations are there and read as HTTPS addresses with credentials.
TEST(ServiceSettings, ShippedDefaultsHoldTheServiceConfiguration)
{
    const char* source = std::getenv("VORN_TEST_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    auto settings = LoadServiceSettings(WidePath(std::string(source) + "/resources/distribution"));
    EXPECT_EQ(settings->descriptor_key.size(), 32u);
    ASSERT_EQ(settings->connect_key.size(), 32u);
    EXPECT_NE(Bytes(settings->descriptor_key), Bytes(settings->connect_key));
    EXPECT_TRUE(settings->ca_file.empty());
    // The update check asks an https host.
    EXPECT_EQ(settings->update_base.rfind(L"https://", 0), 0u);
    EXPECT_FALSE(UpdateRequestUrl(settings->update_base, L"r5xn").empty());
    for (const std::wstring* text : {&settings->connect, &settings->connect_marked}) {
        std::vector<std::wstring> fields = DecipherFieldLine(*text, settings->connect_key);
        EXPECT_EQ(fields[1].rfind(L"https://", 0), 0u) << fields[1];
        EXPECT_EQ(fields[1].back(), L'/');
        EXPECT_FALSE(fields[3].empty());
        // The deciphered fields hold credentials, so they are wiped before the vector is released.
        WipeFields(fields);
    }
}

} // namespace
