/*
 * Checks the state behind a dialog that chooses between a service reached with an access code and
 * the user's own FTP server. Open splits a descriptor into values, a test changes members such as
 * sync, own_server and code_edit, and Ok validates them and writes the descriptor and the sync
 * flag to an OpenFileInfo. Descriptor fields 8 to 10 carry the server choice, the code and the
 * mobile flag, and the FTP fields before them have to pass through unchanged. When Ok returns
 * Invalid, NotCp932 or NoKey, the record stays as it was.
 */
#include "dialogs/ServiceSettingState.h"

#include "foundation/base/Guid.h"
#include "model/OpenFileInfo.h"
#include "sync/FieldCipher.h"

#include <gtest/gtest.h>

namespace {

vt::buffer Key()
{
    vt::buffer key;
    // Runs from 0x17 to 0x17 + 31 * 5 = 0xB2, which still fits a byte.
    for (int i = 0; i < 32; ++i)
        key.write_byte(static_cast<uint8_t>(0x17 + i * 5));
    return key;
}

// The list may stop early; fields left off at the end read back as empty.
std::wstring Descriptor(std::vector<std::wstring> fields) { return EncipherFieldLine(fields, Key()); }
std::vector<std::wstring> Read(const std::wstring& descriptor) { return DecipherFieldLine(descriptor, Key()); }

// Six letters and 34 digits, so its 40 characters exceed the 32 that make a code complete.
const std::wstring kCode40 = L"AbCdEf0123456789012345678901234567890123";

} // namespace

TEST(ServiceSettingState, AccessCodeMaskAndCompleteness)
{
    // The first six characters stay readable and the rest become stars: 40 characters give 34
    // stars, 7 give one, and a code of up to six is shown whole. A code is complete from 32
    // characters on, so 31 is the last length that is not.
    struct Case {
        std::wstring code;
        std::wstring mask;
        bool complete;
    } cases[] = {
        {kCode40, L"AbCdEf" + std::wstring(34, L'*'), true},
        {L"abcde", L"abcde", false},
        {L"abcdef", L"abcdef", false},
        {L"abcdefg", L"abcdef*", false},
        {std::wstring(31, L'c'), L"cccccc" + std::wstring(25, L'*'), false},
        {std::wstring(32, L'c'), L"cccccc" + std::wstring(26, L'*'), true},
    };
    for (const Case& c : cases) {
        ServiceSettingState state;
        state.Open(true, Descriptor({L"", L"", L"", L"", L"", L"", L"", L"", L"A", c.code}), Key());
        EXPECT_EQ(state.CodeMask(), c.mask) << c.code.size();
        EXPECT_EQ(state.code_edit, c.mask) << c.code.size();
        EXPECT_EQ(state.CodeComplete(), c.complete) << c.code.size();
        // Sync is on and field 8 is A, so in these rows the mobile control depends on the length
        // of the code alone.
        EXPECT_EQ(state.Enables().mobile, c.complete) << c.code.size();
        // The untouched mask keeps the stored code.
        EXPECT_EQ(state.CodeToStore(), c.code) << c.code.size();
    }
}

TEST(ServiceSettingState, ServerChoiceFromFieldEight)
{
    // The own server is chosen when field 8 is F, or when it is empty and a host is there, as in a
    // descriptor from the FTP dialog. An unknown value such as X means the service. Ok writes F or
    // A in place of an empty or unknown choice.
    struct Case {
        const char* name;
        const wchar_t* host;
        const wchar_t* choice;
        bool own;
        const wchar_t* written;
    } cases[] = {
        {"FTP dialog only, with host", L"ftp.example.jp", L"", true, L"F"},
        {"FTP dialog only, no host", L"", L"", false, L"A"},
        {"F", L"", L"F", true, L"F"},
        {"A with a host", L"ftp.example.jp", L"A", false, L"A"},
        {"anything else", L"ftp.example.jp", L"X", false, L"A"},
    };
    for (const Case& c : cases) {
        OpenFileInfo record;
        record.server = Descriptor({L"", c.host, L"u", L"p", L"21", L"", L"1", L"", c.choice});
        ServiceSettingState state;
        // Sync is off, so Ok does not ask for a host. With sync on, the row with F and no host
        // would be Invalid.
        state.Open(false, record.server, Key());
        EXPECT_EQ(state.own_server, c.own) << c.name;
        ASSERT_EQ(state.Ok(&record, Key()), ServiceSettingOk::Closed) << c.name;
        const std::vector<std::wstring> fields = Read(record.server);
        EXPECT_EQ(fields[8], c.written) << c.name;
        // The FTP fields stay.
        EXPECT_EQ(fields[1], c.host) << c.name;
        EXPECT_EQ(fields[3], L"p") << c.name;
    }
}

TEST(ServiceSettingState, EnabledControls)
{
    struct Case {
        const char* name;
        // Sync is the main switch: without it even a complete code enables nothing. The mobile
        // control needs a complete code, and connect needs mobile to be set as well. In the last
        // row both conditions hold, yet the own server keeps these two disabled.
        bool sync, own, mobile, complete;
        ServiceSettingEnables expected;
    } cases[] = {
        {"sync off", false, false, true, true, {false, false, false, false, false}},
        {"service, short code", true, false, true, false, {true, false, false, false, true}},
        {"service, complete code, no mobile", true, false, false, true, {true, true, false, false, true}},
        {"service, complete code, mobile", true, false, true, true, {true, true, true, false, true}},
        {"own server", true, true, true, true, {false, false, false, true, true}},
    };
    for (const Case& c : cases) {
        ServiceSettingState state;
        state.Open(c.sync, L"", Key());
        state.own_server = c.own;
        state.mobile = c.mobile;
        // Enables answers from the members as they are at the call, so the choice, the mobile flag
        // and the code have to be set before it.
        state.CodeEdited(c.complete ? std::wstring(32, L'x') : L"x");
        const ServiceSettingEnables e = state.Enables();
        EXPECT_EQ(e.code_group, c.expected.code_group) << c.name;
        EXPECT_EQ(e.mobile, c.expected.mobile) << c.name;
        EXPECT_EQ(e.connect, c.expected.connect) << c.name;
        EXPECT_EQ(e.ftp_group, c.expected.ftp_group) << c.name;
        EXPECT_EQ(e.own_server, c.expected.own_server) << c.name;
    }
}

TEST(ServiceSettingState, TheThirtySecondCharacterCompletesTheCode)
{
    ServiceSettingState state;
    state.Open(true, L"", Key());
    // The result tells whether completeness flipped, not whether it holds. Going from 31 to 32 and
    // from 33 back to 31 returns true; going from empty to 31 and from 32 to 33 returns false.
    EXPECT_FALSE(state.CodeEdited(std::wstring(31, L'k')));
    EXPECT_TRUE(state.CodeEdited(std::wstring(32, L'k')));
    EXPECT_TRUE(state.CodeComplete());
    EXPECT_FALSE(state.CodeEdited(std::wstring(33, L'k')));
    EXPECT_TRUE(state.CodeEdited(std::wstring(31, L'k')));
    EXPECT_FALSE(state.CodeComplete());
}

TEST(ServiceSettingState, OkChecksAndWrites)
{
    const std::wstring ftpOnly = Descriptor({L"", L"ftp.example.jp", L"u", L"p", L"21", L"", L"1"});
    // With sync on, the service needs some code and the own server needs a host. The code need not
    // be complete: the four characters of "code" are accepted. With sync off neither is asked for.
    struct Case {
        const char* name;
        bool recordSync;
        std::wstring descriptor;
        bool sync, own;
        std::wstring code;
        ServiceSettingOk outcome;
        bool changed;
    } cases[] = {
        {"service without code", true, L"", true, false, L"", ServiceSettingOk::Invalid, false},
        {"own server without host", true, L"", true, true, L"", ServiceSettingOk::Invalid, false},
        {"service with code", false, L"", true, false, L"code", ServiceSettingOk::Closed, true},
        {"own server with host", false, ftpOnly, true, true, L"", ServiceSettingOk::Closed, true},
        {"sync off, no descriptor", false, L"", false, false, L"", ServiceSettingOk::Closed, true},
        {"code code page 932 lacks", false, L"", true, false, L"c\u00f6de", ServiceSettingOk::NotCp932, false},
    };
    for (const Case& c : cases) {
        OpenFileInfo record;
        record.inet = c.recordSync;
        record.server = c.descriptor;
        ServiceSettingState state;
        state.Open(record.inet, record.server, Key());
        state.sync = c.sync;
        state.own_server = c.own;
        // Set on the member without a call of CodeEdited, so Ok has to take the code from here and
        // not from an earlier notification.
        state.code_edit = c.code;
        EXPECT_EQ(state.Ok(&record, Key()), c.outcome) << c.name;
        EXPECT_EQ(state.Changed(), c.changed) << c.name;
        if (!c.changed) {
            EXPECT_EQ(record.server, c.descriptor) << c.name;
            EXPECT_EQ(record.inet, c.recordSync) << c.name;
        } else {
            // A change need not touch this flag: with sync off and no descriptor it stays false,
            // but field 8 is written as A, and that counts as changed.
            EXPECT_EQ(record.inet, c.sync) << c.name;
            const std::vector<std::wstring> fields = Read(record.server);
            EXPECT_EQ(fields[8], c.own ? L"F" : L"A") << c.name;
            EXPECT_EQ(fields[9], c.code) << c.name;
            EXPECT_EQ(fields[10], L"") << c.name;
        }
    }
}

TEST(ServiceSettingState, UnchangedOkIsNoChange)
{
    OpenFileInfo record;
    record.inet = true;
    // The 1 in field 10 is the mobile flag. Together with the complete code it enables connect.
    record.server = Descriptor({L"", L"", L"", L"", L"", L"", L"", L"", L"A", kCode40, L"1"});
    const std::wstring before = record.server;
    ServiceSettingState state;
    state.Open(record.inet, record.server, Key());
    EXPECT_TRUE(state.mobile);
    EXPECT_TRUE(state.Enables().connect);
    EXPECT_EQ(state.Ok(&record, Key()), ServiceSettingOk::Closed);
    // Closed says only that the dialog may end. Whether the record differs has to be asked with
    // Changed.
    EXPECT_FALSE(state.Changed());
    EXPECT_EQ(record.server, before);
}

TEST(ServiceSettingState, FtpDialogResultGetsTheServiceFieldsAgain)
{
    OpenFileInfo record;
    record.inet = true;
    record.server = Descriptor({L"", L"", L"", L"", L"", L"", L"", L"", L"A", kCode40, L"1"});
    ServiceSettingState state;
    state.Open(record.inet, record.server, Key());
    state.own_server = true;
    // Done before the descriptor is swapped. At that point code_edit holds just the mask, and the
    // new descriptor has no code, so the state has to carry the real code across ReplaceDescriptor
    // for Ok to write kCode40 again.
    ASSERT_TRUE(state.StoreServiceFields(Key()));
    // What the FTP dialog gives back: its own fields only.
    state.ReplaceDescriptor(Descriptor({L"", L"ftp.example.jp", L"u", L"p", L"21", L"", L"1"}));
    EXPECT_EQ(state.Ok(&record, Key()), ServiceSettingOk::Closed);
    EXPECT_EQ(Read(record.server), (std::vector<std::wstring>{L"", L"ftp.example.jp", L"u", L"p", L"21", L"", L"1", L"",
                                                              L"F", kCode40, L"1", L""}));
}

TEST(ServiceSettingState, ConnectionTextAndMissingKey)
{
    OpenFileInfo record;
    record.RenewIds(true);
    ServiceSettingState state;
    state.Open(true, L"", Key());
    state.code_edit = kCode40;
    ASSERT_TRUE(state.StoreServiceFields(Key()));
    const std::wstring text = state.ConnectionText(record, Key());
    // The text holds the code in full, not its mask, then the record's id and key text, joined by
    // @. The id takes 36 characters, 32 digits and 4 hyphens, so it has no braces.
    EXPECT_EQ(text, kCode40 + L"@" + GuidToWString(record.id) + L"@" + record.GetKeyText());
    EXPECT_EQ(GuidToWString(record.id).size(), 36u);

    // Without the key nothing is stored: the settings are not emptied.
    record.server = Descriptor({L"", L"h"});
    ServiceSettingState noKey;
    noKey.Open(true, record.server, Key());
    noKey.own_server = true;
    // The host h meets the demand of the own server, so it is the empty key buffer that stops Ok
    // here.
    EXPECT_EQ(noKey.Ok(&record, vt::buffer()), ServiceSettingOk::NoKey);
    EXPECT_FALSE(noKey.Changed());
    EXPECT_EQ(Read(record.server)[1], L"h");
}
