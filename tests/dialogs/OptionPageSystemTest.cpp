/*
 * Exercises the system page against the fixture's live store: update check choice, user list,
 * version line and system information. A page reads the store when it is constructed, so each test
 * fills the store first. Edits then reach the live store through Close, or a separate profile
 * through SaveToProfile.
 */
#include "dialogs/OptionPageSystem.h"

#include "foundation/app/SystemInfo.h"
#include "tests/dialogs/OptionsTestSupport.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using optionstest::OptionPageTest;
using OptionPageSystemTest = OptionPageTest;

TEST_F(OptionPageSystemTest, WithoutUpdateSettingNothingIsChosenAndNothingWritten)
{
    COptionPageSystem page(host_);
    EXPECT_EQ(page.UpdateCheck()->currentIndex(), -1);
    EXPECT_EQ(page.Explanation()->text(), QStringLiteral("更新の自動確認は未設定です。"));
    CProfile out;
    page.SaveToProfile(out);
    EXPECT_FALSE(Has(out, L"AutoUpdateCheck", L"Enable"));
    EXPECT_EQ(out.GetString(L"System", L"Users", L"<none>"), L"");
}

// The comparison is case-sensitive: "TRUE" selects index 1, and closing then rewrites it as
// "false".
TEST_F(OptionPageSystemTest, UpdateChoiceIsExactTrueOnly)
{
    struct Case {
        const wchar_t* stored;
        int index;
        const wchar_t* saved;
        const char* explanation;
    } cases[] = {
        {L"true", 0, L"true", "月に１度、自動的に更新の確認を行います。"},
        {L"TRUE", 1, L"false", "更新の自動確認は無効です。"},
        {L"false", 1, L"false", "更新の自動確認は無効です。"},
    };
    for (const Case& c : cases) {
        host_.live.SetString(L"AutoUpdateCheck", L"Enable", c.stored);
        COptionPageSystem page(host_);
        EXPECT_EQ(page.UpdateCheck()->currentIndex(), c.index);
        EXPECT_EQ(page.Explanation()->text(), QString::fromUtf8(c.explanation));
        page.Close();
        EXPECT_EQ(Get(L"AutoUpdateCheck", L"Enable"), c.saved);
    }
}

TEST_F(OptionPageSystemTest, ChangingTheChoiceUpdatesTheExplanation)
{
    COptionPageSystem page(host_);
    page.UpdateCheck()->setCurrentIndex(0);
    EXPECT_EQ(page.Explanation()->text(), QStringLiteral("月に１度、自動的に更新の確認を行います。"));
    page.UpdateCheck()->setCurrentIndex(1);
    EXPECT_EQ(page.Explanation()->text(), QStringLiteral("更新の自動確認は無効です。"));
}

// The store holds one comma-separated string. On saving, blank lines and repeats are dropped and
// the first occurrence keeps its place, so 山田, 開発部, 山田 becomes "山田,開発部".
TEST_F(OptionPageSystemTest, UsersAreShownOnePerLineAndStoredOnceEach)
{
    host_.live.SetString(L"System", L"Users", L"営業部,山田");
    COptionPageSystem page(host_);
    EXPECT_EQ(page.Users()->toPlainText(), QStringLiteral("営業部\n山田"));
    page.Users()->setPlainText(QStringLiteral("山田\n\n\n開発部\n山田\n"));
    page.Close();
    EXPECT_EQ(Get(L"System", L"Users"), L"山田,開発部");

    COptionPageSystem empty(host_);
    empty.Users()->clear();
    empty.Close();
    EXPECT_EQ(Get(L"System", L"Users"), L"");
}

// SaveToProfile neither touches the live store nor uses up the one save that Close makes. The
// value "c", set after the first Close, would turn back into "b" if the second Close saved again.
TEST_F(OptionPageSystemTest, CloseSavesOnceAndExportLeavesTheLiveStore)
{
    host_.live.SetString(L"System", L"Users", L"a");
    COptionPageSystem page(host_);
    page.Users()->setPlainText(QStringLiteral("b"));
    CProfile out;
    page.SaveToProfile(out);
    EXPECT_EQ(out.GetString(L"System", L"Users", L""), L"b");
    EXPECT_EQ(Get(L"System", L"Users"), L"a");
    page.Close();
    EXPECT_EQ(Get(L"System", L"Users"), L"b");
    host_.live.SetString(L"System", L"Users", L"c");
    page.Close();
    EXPECT_EQ(Get(L"System", L"Users"), L"c");
}

TEST_F(OptionPageSystemTest, VersionLineNamesDebugModeAndTheBuildYear)
{
    const std::wstring plain = COptionPageSystem::VersionLine(false);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(plain.rfind(L"Vorn.5 Professional 5, 10, 4, 5\r\n", 0), 0u);
    EXPECT_NE(plain.find(L"2025"), std::wstring::npos);
    EXPECT_EQ(COptionPageSystem::VersionLine(true).rfind(L"Vorn.5 Professional 5, 10, 4, 5 (DebugMode)\r\n", 0), 0u);
    host_.debug_mode = true;
    COptionPageSystem page(host_);
    EXPECT_TRUE(page.VersionLabel()->text().contains(QStringLiteral("(DebugMode)")));
}

TEST_F(OptionPageSystemTest, CopyPutsTheWholeSystemInformationOnTheClipboard)
{
    COptionPageSystem page(host_);
    // Known text is put there first, so a click that copies nothing cannot pass on leftovers.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    page.CopyButton()->click();
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_EQ(copied, QString::fromStdWString(GetSystemInfoText()));
    // The edit control hands back bare line feeds, so the carriage returns are removed before
    // comparing; the clipboard text keeps them.
    EXPECT_EQ(page.SystemInfo()->toPlainText(),
              QString::fromStdWString(GetSystemInfoText()).remove(QLatin1Char('\r')));
    // Guards against both sides being equal merely because they are empty or trivial.
    EXPECT_GT(copied.size(), 20);
}

} // namespace
