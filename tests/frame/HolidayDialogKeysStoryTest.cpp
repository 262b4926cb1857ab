// 休日設定 (ツール › 休日設定) of the running program answers Enter on the
// button that has the focus, as Space does: 保存 stores the rules and
// closes, キャンセル closes, 追加 adds the rule of the form. In the name or
// the value edit Enter adds nothing and the dialog stays.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"

#include "dialogs/DlgDayValue.h"
#include "dialogs/DlgDayValueList.h"
#include "document/VornDoc.h"
#include "model/Calendar.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The command of ツール › 休日設定.
constexpr int kHolidaysCommand = 32791;

class HolidayDialogKeysStoryTest : public frametest::DialogStoryTest {};

} // namespace

TEST_F(HolidayDialogKeysStoryTest, EnterPressesTheFocusedButton)
{
    StartOnTaskRow(L"見積書");
    struct Case {
        const char* what;
        std::function<QWidget*(CDlgDayValue&)> focus;
        bool staysOpen;
        int result; // when closed
        int added;  // rules the dialog's list gained
    };
    const Case cases[] = {
        {"保存", [](CDlgDayValue& d) { return d.Button(CDlgDayValue::kSave); }, false, QDialog::Accepted, 0},
        {"キャンセル", [](CDlgDayValue& d) { return d.Button(CDlgDayValue::kCancel); }, false, QDialog::Rejected, 0},
        {"追加", [](CDlgDayValue& d) { return d.Button(CDlgDayValue::kAdd); }, true, 0, 1},
        {"the name edit", [](CDlgDayValue& d) { return d.NameEdit(); }, true, 0, 0},
        {"the value edit", [](CDlgDayValue& d) { return d.ValueEdit(); }, true, 0, 0},
    };
    for (const Case& c : cases) {
        int runs = 0;
        bool open = false;
        int result = -1;
        int added = -1;
        frame::SetDialogRunner([&](QDialog& dialog) {
            auto* holidays = dynamic_cast<CDlgDayValue*>(&dialog);
            if (holidays == nullptr)
                return int(QDialog::Rejected);
            ++runs;
            holidays->show();
            holidays->activateWindow();
            RunLoop(30);
            const int before = holidays->List()->topLevelItemCount();
            QWidget* target = c.focus(*holidays);
            target->setFocus();
            RunLoop(20);
            QTest::keyClick(target, Qt::Key_Return);
            RunLoop(50);
            open = holidays->isVisible();
            added = holidays->List()->topLevelItemCount() - before;
            result = holidays->result();
            holidays->hide();
            return result;
        });
        ASSERT_TRUE(Trigger(kHolidaysCommand)) << c.what;
        frame::SetDialogRunner(nullptr);
        ASSERT_EQ(runs, 1) << c.what;
        EXPECT_EQ(open, c.staysOpen) << c.what;
        if (!c.staysOpen) {
            EXPECT_EQ(result, c.result) << c.what;
        }
        EXPECT_EQ(added, c.added) << c.what;
    }
}
