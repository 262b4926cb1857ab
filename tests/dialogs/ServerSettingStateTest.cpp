/*
 * Checks that FTP server settings survive the way from an enciphered descriptor string to the
 * values a dialog edits, and back. Descriptors are built with EncipherFieldLine, opened and
 * applied through ServerSettingState, then deciphered with Read so that single fields can be
 * compared. Open has to come before Values and Apply, since an untouched mask stands for the
 * password that was opened. A refused Apply gives a reason and an empty descriptor.
 */
#include "dialogs/ServerSettingState.h"

#include "sync/FieldCipher.h"
#include "sync/ServerDescriptor.h"

#include <gtest/gtest.h>

namespace {

vt::buffer Key()
{
    vt::buffer key;
    // Gives 32 distinct bytes from 0x41 to 0x41 + 31 * 3 = 0x9E, so the cast to uint8_t cuts
    // nothing off.
    for (int i = 0; i < 32; ++i)
        key.write_byte(static_cast<uint8_t>(0x41 + i * 3));
    return key;
}

std::vector<std::wstring> Read(const std::wstring& descriptor) { return DecipherFieldLine(descriptor, Key()); }

// The values of a descriptor opened and applied unchanged.
std::wstring Reapplied(const std::wstring& descriptor)
{
    // The password goes back in as its mask, so Apply has to put the stored password in its place,
    // or the result would hold stars.
    ServerSettingState state;
    state.Open(descriptor, Key());
    return state.Apply(state.Values(), Key()).descriptor;
}

// Eight fields are given, yet the line reads back with empty ones after them. The positions used
// below are 1 host, 2 user, 3 password, 4 port, 5 folder, 6 passive as 1 or 0, and 7 the FTPS
// text.
const std::wstring kStored =
    EncipherFieldLine({L"", L"ftp.example.jp", L"taro", L"pass-word-12", L"2121", L"/plans", L"1", L"SSL/TLS"}, Key());

} // namespace

TEST(ServerSettingState, EmptyAndShortDescriptorsOpenWithDefaults)
{
    // An empty descriptor counts as a new setting and gets port 21 with passive on. Texts of one
    // or seven characters are not empty, so they get no such defaults: the port stays empty and
    // passive is off.
    struct Case {
        const wchar_t* descriptor;
        const wchar_t* port;
        bool passive;
    } cases[] = {
        {L"", L"21", true},
        {L"A", L"", false},
        {L"AbCdEfG", L"", false},
    };
    for (const Case& c : cases) {
        ServerSettingState state;
        state.Open(c.descriptor, Key());
        const ServerSettingValues& v = state.Values();
        EXPECT_EQ(v.port, c.port) << c.descriptor;
        EXPECT_EQ(v.passive, c.passive) << c.descriptor;
        EXPECT_TRUE(v.host.empty() && v.user.empty() && v.password.empty() && v.folder.empty()) << c.descriptor;
        EXPECT_FALSE(v.ftps) << c.descriptor;
    }
}

TEST(ServerSettingState, OpensTheFieldsWithThePasswordMasked)
{
    ServerSettingState state;
    state.Open(kStored, Key());
    const ServerSettingValues& v = state.Values();
    EXPECT_EQ(v.host, L"ftp.example.jp");
    EXPECT_EQ(v.user, L"taro");
    // Twelve stars for the twelve characters of pass-word-12, so the mask keeps the length of the
    // password.
    EXPECT_EQ(v.password, L"************");
    EXPECT_EQ(v.folder, L"/plans");
    EXPECT_EQ(v.port, L"2121");
    EXPECT_TRUE(v.passive);
    EXPECT_TRUE(v.ftps);
}

TEST(ServerSettingState, UnchangedOkGivesTheSameDescriptorWithoutTheServiceFields)
{
    EXPECT_EQ(Reapplied(kStored), kStored);
    std::vector<std::wstring> withService = Read(kStored);
    // Fields 8 to 10 hold the service settings. Apply writes a line without them, so they have to
    // be added again afterwards by whoever still needs them.
    withService[8] = L"A";
    withService[9] = L"code-1234";
    withService[10] = L"1";
    const std::vector<std::wstring> back = Read(Reapplied(EncipherFieldLine(withService, Key())));
    EXPECT_EQ(back, Read(kStored));
    // The enciphered text is compared here, not just the fields: the same fields and key give the
    // same string, so two descriptors can be compared without deciphering them.
    EXPECT_EQ(Reapplied(EncipherFieldLine(withService, Key())), kStored);
}

TEST(ServerSettingState, PasswordEditRules)
{
    // The edit is compared with the whole mask. Twelve stars match it and keep pass-word-12;
    // eleven differ by one star and are stored as a new password; an empty edit stores an empty
    // password.
    struct Case {
        const char* name;
        const wchar_t* edit;
        const wchar_t* stored;
    } cases[] = {
        {"untouched mask", L"************", L"pass-word-12"},
        {"a new password", L"n3w", L"n3w"},
        {"eleven stars", L"***********", L"***********"},
        {"emptied", L"", L""},
    };
    for (const Case& c : cases) {
        ServerSettingState state;
        state.Open(kStored, Key());
        ServerSettingValues edited = state.Values();
        edited.password = c.edit;
        const ServerSettingOutcome out = state.Apply(edited, Key());
        ASSERT_EQ(out.refusal, ServerSettingRefusal::None) << c.name;
        EXPECT_EQ(Read(out.descriptor)[3], c.stored) << c.name;
    }
}

TEST(ServerSettingState, FieldsAsWritten)
{
    struct Case {
        const char* name;
        ServerSettingValues values;
        std::vector<std::wstring> fields;
    };
    auto values = [](const wchar_t* folder, const wchar_t* port, bool passive, bool ftps) {
        ServerSettingValues v;
        v.host = L"h";
        v.user = L"u";
        v.password = L"p";
        v.folder = folder;
        v.port = port;
        v.passive = passive;
        v.ftps = ftps;
        return v;
    };
    // Fields 8 to 11 are not used by this dialog and come out empty. An empty port is written as
    // 21, while the text ftp is stored as typed. The comma, quote and backslash in a folder must
    // not split it or shift the fields after it.
    const std::vector<Case> cases = {
        {"empty port", values(L"", L"", true, false), {L"", L"h", L"u", L"p", L"21", L"", L"1", L"", L"", L"", L"", L""}},
        {"port as typed", values(L"", L"ftp", false, false),
         {L"", L"h", L"u", L"p", L"ftp", L"", L"0", L"", L"", L"", L"", L""}},
        {"folder with comma and quote", values(L"a,b\"c\\d", L"21", true, true),
         {L"", L"h", L"u", L"p", L"21", L"a,b\"c\\d", L"1", L"SSL/TLS", L"", L"", L"", L""}},
        {"Japanese folder", values(L"予定表～", L"990", false, true),
         {L"", L"h", L"u", L"p", L"990", L"予定表～", L"0", L"SSL/TLS", L"", L"", L"", L""}},
    };
    for (const Case& c : cases) {
        ServerSettingState state;
        state.Open(L"", Key());
        const ServerSettingOutcome out = state.Apply(c.values, Key());
        ASSERT_EQ(out.refusal, ServerSettingRefusal::None) << c.name;
        EXPECT_EQ(Read(out.descriptor), c.fields) << c.name;
        // And the dialog opens it again with the same values.
        ServerSettingState again;
        again.Open(out.descriptor, Key());
        // Password and port are not compared: the password would come back as a mask, and the
        // empty port as 21.
        EXPECT_EQ(again.Values().folder, c.values.folder) << c.name;
        EXPECT_EQ(again.Values().ftps, c.values.ftps) << c.name;
        EXPECT_EQ(again.Values().passive, c.values.passive) << c.name;
    }
}

TEST(ServerSettingState, RefusesWhatCannotBeStoredAsTyped)
{
    // The limit is 80 UTF-16 units, not characters: 40 characters above U+FFFF make 80 units and
    // pass, 41 make 82 and do not. Length is judged first, or the 41 would be refused as NotCp932
    // like the 40. Text also has to come back from code page 932 unchanged, which U+FF0D does and
    // U+2212 does not.
    struct Case {
        const char* name;
        ServerSettingEdit edit;
        std::wstring text;
        ServerSettingRefusal refusal;
    } cases[] = {
        {"80 units", ServerSettingEdit::Host, std::wstring(80, L'h'), ServerSettingRefusal::None},
        {"81 units", ServerSettingEdit::Host, std::wstring(81, L'h'), ServerSettingRefusal::TooLong},
        {"40 pairs are 80 units", ServerSettingEdit::Folder, std::wstring(40, L'\U0002000B'), ServerSettingRefusal::NotCp932},
        {"41 pairs are 82 units", ServerSettingEdit::User, std::wstring(41, L'\U0002000B'), ServerSettingRefusal::TooLong},
        {"accented password", ServerSettingEdit::Password, L"caf\u00e9", ServerSettingRefusal::NotCp932},
        {"emoji in the folder", ServerSettingEdit::Folder, L"plans\U0001F600", ServerSettingRefusal::NotCp932},
        {"Korean user", ServerSettingEdit::User, L"\uD55C", ServerSettingRefusal::NotCp932},
        {"wave dash and full-width minus", ServerSettingEdit::Password, L"\uFF5E\uFF0D", ServerSettingRefusal::None},
        {"minus sign reads back as another character", ServerSettingEdit::Password, L"a\u2212b",
         ServerSettingRefusal::NotCp932},
        {"long port", ServerSettingEdit::Port, std::wstring(81, L'9'), ServerSettingRefusal::TooLong},
    };
    for (const Case& c : cases) {
        ServerSettingState state;
        state.Open(kStored, Key());
        ServerSettingValues edited = state.Values();
        // Indexed by the enum value, so this order has to match ServerSettingEdit.
        std::wstring* slots[] = {&edited.host, &edited.user, &edited.password, &edited.folder, &edited.port};
        *slots[static_cast<int>(c.edit)] = c.text;
        const ServerSettingOutcome out = state.Apply(edited, Key());
        EXPECT_EQ(out.refusal, c.refusal) << c.name;
        if (c.refusal == ServerSettingRefusal::None) {
            // Edit order and field order part at the end: the folder is edit 3 but field 5, the
            // port is edit 4 and field 4.
            const size_t fieldOfEdit[] = {1, 2, 3, 5, 4};
            EXPECT_EQ(Read(out.descriptor)[fieldOfEdit[static_cast<int>(c.edit)]], c.text) << c.name;
        } else {
            EXPECT_EQ(out.edit, c.edit) << c.name;
            EXPECT_TRUE(out.descriptor.empty()) << c.name;
            EXPECT_FALSE(ServerSettingState::RefusalText(out.refusal, out.edit).empty()) << c.name;
        }
    }
}

TEST(ServerSettingState, NoKeyRefusesInsteadOfLosingTheSettings)
{
    ServerSettingState state;
    state.Open(L"", Key());
    // An empty buffer plays the missing key. The caller must keep the stored descriptor when NoKey
    // comes back, as the one returned is empty.
    const ServerSettingOutcome out = state.Apply(state.Values(), vt::buffer());
    EXPECT_EQ(out.refusal, ServerSettingRefusal::NoKey);
    EXPECT_TRUE(out.descriptor.empty());
}
