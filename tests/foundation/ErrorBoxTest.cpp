/*
 * Checks the path from an error code to what the user sees: the code becomes text, the text
 * replaces the mark in a formatted message, and the message goes to a plain box, a report dialog
 * or, with no UI installed, stderr and the log. FakeUiServices records each box, report and
 * clipboard text, and ScopedUiServices installs it for one test. The last ErrorBox test needs no
 * services installed, so an installation must not outlive its test. The CP932 byte rules behind
 * the clipboard limit are checked at the end.
 */
#include "foundation/text/Cp932.h"
#include "foundation/text/Cp932Text.h"
#include "foundation/app/ErrorBox.h"
#include "foundation/base/LogFile.h"
#include "foundation/app/SystemInfo.h"
#include "foundation/text/Unicode.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using testsupport::FakeUiServices;

namespace {

// strerrordesc_np returns an untranslated description, but null for a number it does not know, so
// pass only known errno values here.
std::wstring Describe(int code)
{
    return WideFromUtf8(::strerrordesc_np(code));
}

} // namespace

TEST(ErrorBox, ErrorTextsTable)
{
    // This form appends the code in lower-case hex with no space before it (26 is 1a); the errno
    // form below uses a space and decimal.
    EXPECT_EQ(FormatWin32ErrorText(5), Describe(5) + L"(5)");
    EXPECT_EQ(FormatWin32ErrorText(26), Describe(26) + L"(1a)");
    EXPECT_EQ(FormatWin32ErrorText(99999), L"(1869f)"); // no text for the code
    EXPECT_EQ(FormatErrnoText(2), L"No such file or directory (2)");
    EXPECT_EQ(FormatErrnoText(99999), L"Unknown error (99999)");
    // Inserted text is not scanned again, so a mark inside the replacement survives.
    EXPECT_EQ(ReplaceErrorCode(L"a{ErrorCode}b{ErrorCode}", L"X{ErrorCode}"), L"aX{ErrorCode}bX{ErrorCode}");
}

TEST(ErrorBox, BeforeTheMainWindowAPlainBoxWithTheProductTitle)
{
    FakeUiServices ui;
    ScopedUiServices installed(ui);
    ShowErrorBox(5, L"{ErrorCode}");
    ShowErrorBox(26, L"failed %ls: {ErrorCode} / {ErrorCode}", L"50%");
    ShowErrnoErrorBox(2, L"内部処理にエラーを検出しました[export CSV]\n(%ls)\n{ErrorCode}", L"/a/b.csv");
    // Without a mark the error text is not appended; the code leaves no trace in the message.
    ShowErrorBox(5, L"no mark %d", 3);
    ASSERT_EQ(ui.boxes.size(), 4u);
    for (const auto& box : ui.boxes) {
        EXPECT_EQ(box.caption, L"Vorn.5 Professional");
        EXPECT_EQ(box.icon, MsgIcon::Error);
        EXPECT_EQ(box.buttons, MsgButtons::Ok);
    }
    EXPECT_EQ(ui.boxes[0].text, Describe(5) + L"(5)");
    EXPECT_EQ(ui.boxes[1].text, L"failed 50%: " + Describe(26) + L"(1a) / " + Describe(26) + L"(1a)");
    EXPECT_EQ(ui.boxes[2].text, L"内部処理にエラーを検出しました[export CSV]\n(/a/b.csv)\nNo such file or directory (2)");
    EXPECT_EQ(ui.boxes[3].text, L"no mark 3");
    EXPECT_TRUE(ui.reports.empty());
}

TEST(ErrorBox, WithTheMainWindowTheReportDialog)
{
    FakeUiServices ui;
    // This flag alone moves the message from the plain box to the report dialog.
    ui.main_window = true;
    ScopedUiServices installed(ui);
    ShowErrorBox(13, L"line one\nline two {ErrorCode}");
    ASSERT_EQ(ui.reports.size(), 1u);
    EXPECT_TRUE(ui.boxes.empty());
    const auto& r = ui.reports[0];
    EXPECT_EQ(r.title, L"Vorn.5 Professional");
    EXPECT_EQ(r.message, L"line one\nline two " + Describe(13) + L"(d)");
    EXPECT_EQ(r.report, BuildErrorReport(r.message, GetSystemInfoText(), GetCommandLineText()));
}

TEST(ErrorBox, MessageIsCutTo1024Utf16Units)
{
    FakeUiServices ui;
    ScopedUiServices installed(ui);
    // The emoji is one wchar_t on Linux but two UTF-16 units: 1023 + 2 = 1025 exceeds the limit,
    // so it is dropped whole and 1023 units remain.
    std::wstring longText(1023, L'a');
    longText += L"\U0001F600"; // a pair across the limit
    ShowErrorBox(0, L"%ls", longText.c_str());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, std::wstring(1023, L'a'));
    ShowErrorBox(0, L"%ls", std::wstring(3000, L'b').c_str());
    EXPECT_EQ(ui.boxes[1].text, std::wstring(1024, L'b'));
}

TEST(ErrorBox, ReportLayoutUsesCrLfThroughout)
{
    std::wstring dashes(60, L'-');
    // The message mixes both line endings; turning every LF into CR LF blindly would double the CR
    // after "msg".
    std::wstring report = BuildErrorReport(L"msg\r\nsecond\nthird", L"Prog line\r\nSys line", L"vorn --x");
    std::wstring expected = dashes + L"\r\nエラーレポート\r\n" + dashes + L"\r\nmsg\r\nsecond\r\nthird\r\n" + dashes +
                            L"\r\nProg line\r\nSys line\r\nvorn --x\r\n" + dashes + L"\r\n";
    EXPECT_EQ(report, expected);
    EXPECT_EQ(report.find(L"\r\r"), std::wstring::npos);
}

TEST(ErrorBox, CopyPutsAtMost1024BytesOfCp932WithoutSplittingACharacter)
{
    FakeUiServices ui;
    ScopedUiServices installed(ui);
    // 1023 one-byte characters, then double-byte ones: the 1024th byte would
    // be the first half of one.
    std::wstring report = std::wstring(1023, L'a') + L"日本語";
    EXPECT_EQ(CopyErrorReportToClipboard(report), 0);
    ASSERT_EQ(ui.clipboard.size(), 1u);
    EXPECT_EQ(ui.clipboard[0], std::wstring(1023, L'a'));

    // The first line takes 3 * 2 + 2 = 8 bytes, leaving 1016, so 508 of the 600 characters fit and
    // the limit is met exactly.
    std::wstring japanese = L"エラー\r\n" + std::wstring(600, L'語');
    EXPECT_EQ(CopyErrorReportToClipboard(japanese), 0);
    std::string bytes = Cp932FromWide(ui.clipboard[1]);
    EXPECT_LE(bytes.size(), 1024u);
    EXPECT_EQ(bytes.size(), 1024u); // 8 + 2 * 508
    EXPECT_EQ(ui.clipboard[1].substr(0, 5), L"エラー\r\n");

    ui.clipboard_works = false;
    EXPECT_EQ(CopyAnsiTextToClipboard("x"), -2);
}

TEST(ErrorBox, WithoutUiServicesNothingIsShownAndCopyFails)
{
    ASSERT_EQ(GetUiServices(), nullptr);
    testsupport::TempDir dir;
    app::logfile log;
    log.open_narrow(dir.path() + "/", "app");
    app::SetAppLog(&log);
    testing::internal::CaptureStderr();
    ShowErrorBox(2, L"no window {ErrorCode}");
    std::string err = testing::internal::GetCapturedStderr();
    // The log is a local, so its pointer is withdrawn before it is destroyed.
    app::SetAppLog(nullptr);
    EXPECT_NE(err.find("no window " + Utf8FromWide(Describe(2)) + "(2)"), std::string::npos);
    EXPECT_NE(testsupport::ReadFile(dir / "app_0.log").find("no window No such file or directory(2)"),
              std::string::npos);
    EXPECT_EQ(CopyAnsiTextToClipboard("x"), -2);
}

TEST(Cp932Text, CutAndLowerTable)
{
    struct Case {
        const char* text;
        // Counts bytes, not characters.
        size_t max;
        const char* cut;
    } cases[] = {
        {"abc", 2, "ab"},
        {"a\x82\xa0", 2, "a"},          // would split the double-byte character
        {"a\x82\xa0", 3, "a\x82\xa0"},
        {"\x82\xa0\x82\xa2", 3, "\x82\xa0"},
        {"\xb1\xb2", 1, "\xb1"},        // half-width katakana are single bytes
        {"ab\x82", 3, "ab\x82"},        // a lone lead byte at the end counts as one
        {"", 5, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cp932Cut(c.text, c.max), c.cut) << c.text;
    // The byte 0x41 equals ASCII "A" but is the second half of a double-byte character here, so it
    // must stay while the Z after it is lowered.
    EXPECT_EQ(Cp932AsciiLower("MainFrm\x83\x41Z"), "mainfrm\x83\x41z");
}
