#include "foundation/app/AppFormat.h"
#include "foundation/app/AppHelpers.h"
#include "foundation/base/Guid.h"
#include "foundation/text/Unicode.h"
#include "foundation/app/AppMessages.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Recorded {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

class RecordingTarget : public AppMessageTarget {
public:
    intptr_t SendAppMessage(uint32_t m, uintptr_t w, intptr_t l) override
    {
        sent.push_back({m, w, l});
        return answer;
    }
    void PostAppMessage(uint32_t m, uintptr_t w, intptr_t l) override { posted.push_back({m, w, l}); }
    std::vector<Recorded> sent, posted;
    intptr_t answer = 77;
};

struct TargetGuard {
    explicit TargetGuard(AppMessageTarget* t) { SetMainWindowTarget(t); }
    ~TargetGuard() { SetMainWindowTarget(nullptr); }
};

} // namespace

TEST(Notify, NothingIsSentWithoutAMainWindow)
{
    ASSERT_EQ(GetMainWindowTarget(), nullptr);
    EXPECT_EQ(VornApp::NotifyTasksModified(nullptr, -1), 0);
}

TEST(Notify, SendersCarryTheSenderAndTheirParameter)
{
    RecordingTarget target;
    TargetGuard guard(&target);
    int self = 0;
    EXPECT_EQ(VornApp::NotifyTasksModified(&self, -1), 77);
    VornApp::NotifySelectionChanged(nullptr);
    VornApp::NotifySelectionChangedEx(&self, 2);
    VornApp::NotifyCursorMoved(&self);
    VornApp::NotifySelectFileTab(&self, 3, 0x10000);
    VornApp::NotifySettingsChanged(nullptr);
    VornApp::NotifyDocumentSaved(nullptr);
    const uintptr_t me = reinterpret_cast<uintptr_t>(&self);
    const std::vector<Recorded> expected = {
        {WM_APP + 2, me, -1},  {WM_APP + 3, 0, 0},        {WM_APP + 3, me, 2}, {WM_APP + 4, me, 0},
        {WM_APP + 5, me, 0x10003}, {WM_APP + 10, 0, 0}, {WM_APP + 14, 0, 0},
    };
    ASSERT_EQ(target.sent.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(target.sent[i].message, expected[i].message) << i;
        EXPECT_EQ(target.sent[i].wParam, expected[i].wParam) << i;
        EXPECT_EQ(target.sent[i].lParam, expected[i].lParam) << i;
    }
    VornApp::NotifySelectFileTab(&self, 0x12345, 0x20000 | 0xFFFF);
    EXPECT_EQ(target.sent.back().lParam, 0x22345);
}

TEST(AppFormat, RoundedIntModes)
{
    struct Case {
        int mode;
        double value;
        const wchar_t* text;
    };
    const Case cases[] = {
        {0, 2.5, L"3"}, {1, 2.5, L"2"},  {2, 2.5, L"3"},   {2, 2.0, L"2"},   {2, -1.5, L"-1"},
        {0, -1.5, L"-1"}, {0, -1.7, L"-2"}, {0, -2.5, L"-2"}, {1, -2.7, L"-2"}, {0, 0.49, L"0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VornApp::FormatRoundedInt(c.mode, c.value), c.text) << c.mode << " " << c.value;
    VornApp::FormatRoundedInt(0, 41.6);
    EXPECT_EQ(VornApp::FormatRoundedInt(5, 1.0), L"42"); // unknown mode keeps the last text
}

TEST(AppFormat, DecimalTexts)
{
    struct Case {
        double value;
        const wchar_t* one;
        const wchar_t* keepOne;
        const wchar_t* plain;
    };
    const Case cases[] = {
        {0.000001, L"0", L"0.0", L"0"},
        {2.0, L"2", L"2.0", L"2"},
        {2.5, L"2.5", L"2.5", L"2.5"},
        {2.25, L"2.2", L"2.25", L"2.25"}, // "%0.1f" rounds 2.25 to even
        {2.26, L"2.3", L"2.26", L"2.26"},
        {-0.04, L"-0", L"-0.04", L"-0.04"},
        {0.5, L"0.5", L"0.5", L"0.5"},
        {0.0, L"0", L"0.0", L"0"},
        {100.0, L"100", L"100.0", L"100"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VornApp::FormatDecimal1(c.value), c.one) << c.value;
        EXPECT_EQ(VornApp::FormatDecimalKeepOne(c.value), c.keepOne) << c.value;
        EXPECT_EQ(VornApp::FormatDecimal(c.value), c.plain) << c.value;
    }
}

TEST(AppFormat, HexTexts)
{
    EXPECT_EQ(VornApp::ParseHex(L"FE"), 254);
    EXPECT_EQ(VornApp::ParseHex(L"100"), 256);
    EXPECT_EQ(VornApp::ParseHex(L"1a"), 1);
    EXPECT_EQ(VornApp::ParseHex(L""), 0);
    EXPECT_EQ(VornApp::ParseHex(L"123456789"), 0x12345678);
    EXPECT_EQ(VornApp::ParseHex(L"FFFFFFFF"), -1);
    EXPECT_EQ(VornApp::FormatHex(254), L"FE");
    EXPECT_EQ(VornApp::FormatHex(0), L"0");
    EXPECT_EQ(VornApp::ParseHex(VornApp::FormatHex(0x7A)), 0x7A);
}

TEST(AppHelpers, GuidListTakesOneEntryPerField)
{
    const GUID a = GuidFromText(L"01234567-89ab-cdef-0123-456789abcdef");
    const GUID b = GuidFromText(L"fedcba98-7654-3210-fedc-ba9876543210");
    ASSERT_FALSE(IsNullGuid(a));
    struct Case {
        const wchar_t* text;
        std::vector<GUID> list;
    };
    const Case cases[] = {
        {L"", {}},
        {L"01234567-89ab-cdef-0123-456789abcdef", {a}},
        {L"01234567-89AB-CDEF-0123-456789ABCDEF,fedcba98-7654-3210-fedc-ba9876543210", {a, b}},
        {L"01234567-89ab-cdef-0123-456789abcdef,,x", {a, GUID_NULL, GUID_NULL}},
        {L"\"fedcba98-7654-3210-fedc-ba9876543210\",{01234567-89ab-cdef-0123-456789abcdef}", {b, GUID_NULL}},
        {L",", {GUID_NULL, GUID_NULL}},
        {L"01234567-89ab-cdef-0123-456789abcdef\\", {}}, // bad escape: nothing readable
    };
    for (const Case& c : cases) {
        std::vector<GUID> list(5, b); // earlier contents never survive
        VornApp::ParseGuidList(c.text, list);
        ASSERT_EQ(list.size(), c.list.size()) << NativePath(c.text);
        for (size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(list[i], c.list[i]) << NativePath(c.text) << " field " << i;
    }
}

TEST(AppHelpers, ResourceStringsAreAppendedByIdAndTextsAsTheyAre)
{
    std::wstring text = L"[";
    VornApp::AppendResourceString(57344u, text); // the application title
    EXPECT_EQ(text, L"[Vorn.5 Professional");
    VornApp::AppendResourceString(100u, text); // no such string
    EXPECT_EQ(text, L"[Vorn.5 Professional");
    VornApp::AppendResourceString(57344u + 0x10000u, text); // not an id
    EXPECT_EQ(text, L"[Vorn.5 Professional");
    VornApp::AppendResourceString(L"]日本", text);
    EXPECT_EQ(text, L"[Vorn.5 Professional]日本");
    VornApp::AppendResourceString(std::wstring_view(), text);
    EXPECT_EQ(text, L"[Vorn.5 Professional]日本");
    EXPECT_EQ(VornApp::LoadResourceString(57344), L"Vorn.5 Professional");
    EXPECT_EQ(VornApp::LoadResourceString(100), L"");
}
