// The print options of the running program (印刷設定): a number of days
// outside its range keeps the options dialog open on it after OK, with the
// range said once, and nothing is stored in its place; キャンセル then closes
// the dialog without a word and leaves the settings as they were. Dates
// that would be stored otherwise than shown are shown so and said first.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"

#include "dialogs/NumberSpinEdit.h"
#include "dialogs/OptionPagePrint.h"
#include "dialogs/VornOption.h"
#include "foundation/app/VornApp.h"
#include "foundation/settings/Profile.h"
#include "shell/frame/HelpCommands.h"
#include "shell/frame/MainFrame.h"
#include "view/ViewCommands.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class PrintOptionsStoryTest : public frametest::DialogStoryTest {
protected:
    // The options dialog shown and ready: its print page, null unless the
    // dialog opened on it (as 印刷設定 opens it).
    static COptionPagePrint* ShowOnPrintPage(CVornOption& options)
    {
        options.show();
        WaitUntilEnabled(options);
        COptionPagePrint* print = nullptr;
        for (int i = 0; i < CVornOption::kPageCount && print == nullptr; ++i)
            print = dynamic_cast<COptionPagePrint*>(options.Page(i));
        return print != nullptr && options.CurrentPageId() == COptionPagePrint::kDialogId ? print : nullptr;
    }
};

} // namespace

TEST_F(PrintOptionsStoryTest, ADayCountOutOfRangeKeepsTheDialogOpenAndCancelLeavesIt)
{
    StartOnTaskRow(L"見積書");
    const std::wstring before = GetVornApp()->GetProfile().GetString(L"Print.Current", L"Column", L"<none>");

    struct Step {
        bool stillOpen;
        size_t boxes;
    };
    Step afterOk{};
    Step afterCancel{};
    int result = -2;
    int runs = 0;
    frame::SetDialogRunner([&](QDialog& dialog) {
        auto* options = dynamic_cast<CVornOption*>(&dialog);
        if (options == nullptr)
            return int(QDialog::Rejected);
        ++runs;
        COptionPagePrint* print = ShowOnPrintPage(*options);
        if (print == nullptr)
            return int(QDialog::Rejected);
        QLineEdit* days = print->Number(COptionPagePrint::kDays)->Edit();
        days->setFocus();
        days->selectAll();
        QTest::keyClicks(days, QStringLiteral("5"));
        QTest::mouseClick(Button(*options, QStringLiteral("OK")), Qt::LeftButton);
        RunLoop(100);
        afterOk = {options->isVisible() && options->result() != QDialog::Accepted, boxes_.size()};
        QTest::mouseClick(Button(*options, QStringLiteral("キャンセル")), Qt::LeftButton);
        RunLoop(100);
        afterCancel = {options->isVisible(), boxes_.size()};
        result = options->result();
        return result;
    });
    ASSERT_TRUE(Trigger(viewcmd::kPrintSettings));
    frame::SetDialogRunner(nullptr);
    ASSERT_EQ(runs, 1);
    EXPECT_TRUE(afterOk.stillOpen) << "OK closed the dialog on a day count out of range";
    EXPECT_EQ(afterOk.boxes, 1u);
    ASSERT_FALSE(boxes_.empty());
    EXPECT_EQ(boxes_[0], "7 から 1068 までの整数を入力してください。");
    EXPECT_FALSE(afterCancel.stillOpen);
    EXPECT_EQ(afterCancel.boxes, 1u) << "キャンセル checked the value again";
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(GetVornApp()->GetProfile().GetString(L"Print.Current", L"Column", L"<none>"), before);
}

// Fixed print dates that OK would not store as shown: the first OK puts them
// right in the date fields, says so once and keeps the dialog open; the
// second OK stores the dates the fields show.
TEST_F(PrintOptionsStoryTest, DatesThatWouldBeStoredOtherwiseAreShownAndSaidFirst)
{
    StartOnTaskRow(L"見積書");

    struct Case {
        const char* name;
        QDate begin, end;
        const char* said;
        QDate shownBegin, shownEnd;
    } cases[] = {
        {"reversed", QDate(2025, 3, 31), QDate(2025, 3, 1),
         "印刷範囲の開始日が終了日より後のため、開始日と終了日を入れ替えました。", QDate(2025, 3, 1), QDate(2025, 3, 31)},
        {"too long", QDate(2025, 1, 1), QDate(2030, 1, 1), "印刷範囲は 1095 日までです。終了日を2028年1月1日にしました。",
         QDate(2025, 1, 1), QDate(2028, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.clear();
        bool openAfterFirstOk = false;
        QDate shownBegin, shownEnd;
        size_t boxesAfterFirstOk = 0;
        int result = -2;
        frame::SetDialogRunner([&](QDialog& dialog) {
            auto* options = dynamic_cast<CVornOption*>(&dialog);
            if (options == nullptr)
                return int(QDialog::Rejected);
            COptionPagePrint* print = ShowOnPrintPage(*options);
            if (print == nullptr)
                return int(QDialog::Rejected);
            if (print->AutoRange()->isChecked())
                QTest::mouseClick(print->AutoRange(), Qt::LeftButton);
            print->BeginDate()->setDate(c.begin);
            print->EndDate()->setDate(c.end);
            QTest::mouseClick(Button(*options, QStringLiteral("OK")), Qt::LeftButton);
            RunLoop(100);
            openAfterFirstOk = options->isVisible() && options->result() != QDialog::Accepted;
            boxesAfterFirstOk = boxes_.size();
            // A dialog that closed has let its pages go.
            if (!openAfterFirstOk) {
                result = options->result();
                return result;
            }
            shownBegin = print->BeginDate()->date();
            shownEnd = print->EndDate()->date();
            QTest::mouseClick(Button(*options, QStringLiteral("OK")), Qt::LeftButton);
            RunLoop(100);
            result = options->result();
            return result;
        });
        ASSERT_TRUE(Trigger(viewcmd::kPrintSettings));
        frame::SetDialogRunner(nullptr);
        EXPECT_TRUE(openAfterFirstOk) << "the first OK closed the dialog";
        EXPECT_EQ(boxesAfterFirstOk, 1u);
        ASSERT_EQ(boxes_.size(), 1u) << "the second OK said something";
        EXPECT_EQ(boxes_[0], c.said);
        EXPECT_EQ(shownBegin, c.shownBegin);
        EXPECT_EQ(shownEnd, c.shownEnd);
        EXPECT_EQ(result, QDialog::Accepted);
        CProfile& settings = GetVornApp()->GetProfile();
        EXPECT_EQ(settings.GetString(L"Print.Current", L"AutoRange", L""), L"false");
        EXPECT_EQ(settings.GetString(L"Print.Current", L"BeginDate", L""),
                  c.shownBegin.toString(QStringLiteral("yyyy/MM/dd")).toStdWString());
        EXPECT_EQ(settings.GetString(L"Print.Current", L"EndDate", L""),
                  c.shownEnd.toString(QStringLiteral("yyyy/MM/dd")).toStdWString());
    }
}
