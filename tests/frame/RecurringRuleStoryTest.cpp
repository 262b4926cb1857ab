// A rule on a day its month lacks, made in the running program: the
// folder's misc page adds a rule through the rule dialog. 29 February is
// kept and said to come in leap years only; 30 and 31 February are stored as
// 28, 31 April as 30 and 32 January as 31, each said to come every year; 32
// of every month is stored as 31 and said not to come in months without a
// 31st. The note under the day shows its two lines whole.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"

#include "dialogs/DlgReservation.h"
#include "panes/PropPageMisc.h"
#include "panes/Property.h"
#include "shell/frame/FrameCommands.h"
#include "shell/frame/HelpCommands.h"
#include "shell/frame/MainFrame.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

class RecurringRuleStoryTest : public frametest::DialogStoryTest {
protected:
    // The misc page of the property pane, shown for the selected folder.
    CPropPageMisc* MiscPage()
    {
        QDockWidget* dock = Frame()->Pane(frame::FramePane::Property);
        if (dock == nullptr)
            return nullptr;
        if (!dock->isVisible())
            Trigger(frame::Panes()[static_cast<size_t>(frame::FramePane::Property)].toggle);
        CProperty* property = nullptr;
        for (QWidget* w : dock->findChildren<QWidget*>())
            if (auto* found = dynamic_cast<CProperty*>(w); found != nullptr && found->isVisible())
                property = found;
        if (property == nullptr)
            return nullptr;
        const int tab = property->TabOfBit(property::kPageMisc);
        if (tab < 0)
            return nullptr;
        property->SelectTab(tab);
        RunLoop(30);
        return dynamic_cast<CPropPageMisc*>(property->PageAt(tab));
    }
};

// Whether every line of the label's text has room in the label.
bool ShowsWhole(const QLabel* label)
{
    const QRect room = label->contentsRect();
    const QRect needed =
        label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap | Qt::AlignLeft,
                                          label->text());
    return needed.height() <= room.height() && needed.width() <= room.width();
}

} // namespace

TEST_F(RecurringRuleStoryTest, ADayTheMonthLacksIsStoredAsItsNoteSays)
{
    TaskPtr plan = NewPlan();
    CTask* folder = MakeTask(plan.get(), L"年次", true);
    MakeTask(folder, L"棚卸");
    StartOn(plan);

    struct Case {
        const char* name;
        int month; // the month list's row
        int typed;
        const char* note;
        int32_t w, stored;
    } cases[] = {
        {"2月29日", 3, 29, "2月29日のタスクは、うるう年にだけ作成されます。\n平年の2月には作成されません。", 2, 29},
        {"2月30日", 3, 30, "2月30日は、2月28日として保存されます。\nタスクは毎年2月28日に作成されます。", 2, 28},
        {"2月31日", 3, 31, "2月31日は、2月28日として保存されます。\nタスクは毎年2月28日に作成されます。", 2, 28},
        {"4月31日", 5, 31, "4月31日は、4月30日として保存されます。\nタスクは毎年4月30日に作成されます。", 4, 30},
        {"1月32日", 2, 32, "1月32日は、1月31日として保存されます。\nタスクは毎年1月31日に作成されます。", 1, 31},
        {"毎月32日", 1, 32, "毎月32日は、毎月31日として保存されます。\n31日のない月には作成されません。", 0, 31},
    };
    size_t rules = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Click(Find(L"年次"));
        CPropPageMisc* misc = MiscPage();
        ASSERT_NE(misc, nullptr);
        QString shownNote;
        bool noteVisible = false;
        bool noteWhole = false;
        int runs = 0;
        frame::SetDialogRunner([&](QDialog& dialog) {
            ++runs;
            auto* rule = dynamic_cast<CDlgReservation*>(&dialog);
            if (rule == nullptr)
                return int(QDialog::Rejected);
            rule->show();
            QTest::mouseClick(rule->KindButton(0), Qt::LeftButton);
            rule->MonthList()->setCurrentIndex(c.month);
            QSpinBox* day = rule->DayEdit();
            day->setFocus();
            day->selectAll();
            QTest::keyClicks(day, QString::number(c.typed));
            QApplication::processEvents();
            noteVisible = rule->DayNote()->isVisible();
            shownNote = rule->DayNote()->text();
            noteWhole = ShowsWhole(rule->DayNote());
            QTest::mouseClick(rule->OkButton(), Qt::LeftButton);
            return rule->result();
        });
        QTest::mouseClick(misc->AddButton(), Qt::LeftButton);
        RunLoop(30);
        frame::SetDialogRunner(nullptr);
        ASSERT_EQ(runs, 1);
        EXPECT_TRUE(noteVisible);
        EXPECT_EQ(shownNote, QString::fromUtf8(c.note));
        EXPECT_TRUE(noteWhole) << "the note's lines are cut";
        EXPECT_EQ(boxes_, std::vector<std::string>{});

        CTask* stored = Find(L"年次");
        ASSERT_NE(stored, nullptr);
        ASSERT_EQ(stored->rules.size(), ++rules);
        ReservationRule rule;
        ASSERT_TRUE(stored->GetReservationRule(static_cast<int>(rules) - 1, rule));
        EXPECT_EQ(rule.dm, 0);
        EXPECT_EQ(rule.w, c.w);
        EXPECT_EQ(rule.n, c.stored);
    }
}
