// A task's own holiday calendar edited from its misc page through the real
// main frame and the dialogs the program installs: the holiday dialog opens
// in its task mode on a copy of the task's calendar, and what it saves goes
// to the task, never to the system's calendar.
#include "shell/frame/MainFrame.h"

#include "dialogs/DlgDayValue.h"
#include "foundation/app/AppMessages.h"
#include "panes/PropPageMisc.h"
#include "panes/PropertyTabs.h"
#include "panes/PropertyTask.h"
#include "panes/ScrollWnd.h"
#include "shell/frame/HelpCommands.h"
#include "shell/frame/InstalledDialogs.h"
#include "model/Task.h"

#include "tests/frame/FrameTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

DayValue Rule(int week, const wchar_t* name)
{
    DayValue rule;
    rule.week = week;
    rule.name = name;
    rule.value = 0.0;
    return rule;
}

class TaskHolidayStoryTest : public VornDocTest {
protected:
    TaskHolidayStoryTest() : registry_("VORN_REGISTRY_DIR", registryDir_.path()) {}

    void SetUp() override
    {
        VornDocTest::SetUp();
        app_.SetStartupComplete(true);
        users_ = MakeUsers({L"me"});
        host_.users = &users_;
        file_ = AddFile(L"file");
        doc_->current_file = file_;
        std::vector<DayValue> system{Rule(0, L"日曜")};
        Record(file_).calendar->SetRules(&system);
        task_ = AddTask(file_, L"task");
        // Every page of the task's property has its tab.
        app_.GetProfile().SetString(L"Property", L"Tab", L"000000FF");
        frame_ = std::make_unique<MainFrame>(doc_.get());
        frame_->resize(1280, 800);
        frame_->Create();
        dialogs_ = std::make_unique<InstalledDialogs>([this] { return frame_.get(); });
        SetFrameDialogs(dialogs_.get());
        SetPageDialogs(dialogs_.get());
        frame_->show();
    }
    void TearDown() override
    {
        frame::SetDialogRunner(nullptr);
        SetPageDialogs(nullptr);
        SetFrameDialogs(nullptr);
        frame_.reset();
        dialogs_.reset();
        VornDocTest::TearDown();
    }

    // The task selected and its misc page shown in the Property pane.
    CPropPageMisc* ShowMiscPage()
    {
        doc_->SelectTask(task_);
        frame_->Router().SendAppMessage(UM_SELECTION_CHANGED, 0, 0);
        frame_->Router().DeliverPosted();
        QCoreApplication::processEvents();
        frame_->Router().DeliverPosted();
        QCoreApplication::processEvents();
        // The page classes have no meta-objects of their own: found by their
        // C++ types.
        CPropertyTask* property = Find<CPropertyTask>(frame_->Pane(frame::FramePane::Property));
        EXPECT_NE(property, nullptr) << "the task's property in the pane";
        if (property == nullptr)
            return nullptr;
        // The misc page's tab ("詳細"), as the user chooses it.
        const int tab = property->TabOfBit(property::kPageMisc);
        EXPECT_GE(tab, 0) << "pages " << property->PageCount() << " mask " << property->TabMask();
        if (tab < 0)
            return nullptr;
        property->SelectTab(tab);
        QCoreApplication::processEvents();
        auto* misc = Find<CPropPageMisc>(property);
        EXPECT_NE(misc, nullptr) << "pages " << property->PageCount();
        return misc;
    }
    template <class T>
    static T* Find(QWidget* parent)
    {
        for (QWidget* child : parent->findChildren<QWidget*>())
            if (auto* found = dynamic_cast<T*>(child))
                return found;
        return nullptr;
    }
    void ClickHolidays(CPropPageMisc* page)
    {
        EXPECT_FALSE(doc_->IsTaskReadOnly(task_));
        QCheckBox* box = page->HolidayCheck();
        // The page lies in its scroll host in the pane: scrolled, as the user
        // does, until the box is in view.
        for (QWidget* w = page->parentWidget(); w != nullptr; w = w->parentWidget())
            if (auto* host = dynamic_cast<CScrollWnd*>(w)) {
                const int y = box->mapTo(page, QPoint(0, 0)).y();
                host->Bar()->setValue(std::clamp(y - 8, 0, host->Bar()->maximum()));
                QCoreApplication::processEvents();
                break;
            }
        ASSERT_TRUE(box->isVisible() && box->isEnabled());
        // The box's own click: a synthesised mouse event goes through the
        // offscreen window, where the pane's neighbours overlap the page.
        box->click();
        frame_->Router().DeliverPosted();
    }

    testsupport::TempDir registryDir_;
    testsupport::EnvOverride registry_;
    UserNameList users_;
    CTask* file_ = nullptr;
    CTask* task_ = nullptr;
    std::unique_ptr<MainFrame> frame_;
    std::unique_ptr<InstalledDialogs> dialogs_;
};

} // namespace

TEST_F(TaskHolidayStoryTest, TheMiscPageEditsACopyOfTheTasksOwnCalendarInTaskMode)
{
    struct Case {
        const char* story;
        std::vector<DayValue> own; // the task's rules before (none: no own calendar)
        int32_t inherit;           // the task calendar's inherit flag before
        bool box_checked;          // the box "システムの休日設定を併用" at opening
        bool add_saturday;         // the user adds a Saturday rule
        bool set_box;              // the box's state at Save
        size_t rules_after;        // the task's rules after (0: no own calendar)
        int32_t inherit_after;
    };
    const Case cases[] = {
        {"own rules, not inheriting: add a rule", {Rule(3, L"水曜")}, 0, false, true, false, 2, 0},
        {"no own calendar: the box starts checked", {}, 0, true, true, true, 1, 1},
        {"inheriting: only the box changes", {Rule(3, L"水曜")}, 1, true, false, false, 1, 0},
        {"own rules: the box checked alone", {Rule(3, L"水曜")}, 0, false, false, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        if (c.own.empty()) {
            task_->calendar.reset();
        } else {
            CCalendar own;
            std::vector<DayValue> rules = c.own;
            own.SetRules(&rules);
            own.SetInherit(c.inherit);
            task_->SetCalendar(&own);
        }
        CPropPageMisc* page = ShowMiscPage();
        ASSERT_NE(page, nullptr);

        std::vector<std::wstring> seen;
        bool boxShown = false;
        bool boxChecked = false;
        int runs = 0;
        frame::SetDialogRunner([&](QDialog& dialog) {
            ++runs;
            auto* holidays = dynamic_cast<CDlgDayValue*>(&dialog);
            if (holidays == nullptr)
                return int(QDialog::Rejected);
            holidays->Initialise();
            boxShown = !holidays->UseSystem()->isHidden();
            boxChecked = holidays->UseSystem()->isChecked();
            for (size_t i = 0; i < holidays->Work().Size(); ++i)
                seen.push_back(holidays->Work().Row(i).rule.name);
            if (c.add_saturday) {
                holidays->Weekday()->setCurrentIndex(6);
                emit holidays->Weekday()->activated(6);
                holidays->Button(CDlgDayValue::kAdd)->click();
            }
            holidays->UseSystem()->setChecked(c.set_box);
            holidays->Button(CDlgDayValue::kSave)->click();
            return holidays->result();
        });
        ClickHolidays(page);
        EXPECT_EQ(runs, 1) << "the holiday dialog ran once";

        std::vector<std::wstring> expectedSeen;
        for (const DayValue& r : c.own)
            expectedSeen.push_back(r.name);
        EXPECT_EQ(seen, expectedSeen) << "the task's own rules, not the system's";
        EXPECT_TRUE(boxShown);
        EXPECT_EQ(boxChecked, c.box_checked);
        ASSERT_TRUE(task_->calendar);
        EXPECT_EQ(task_->calendar->GetRules().size(), c.rules_after);
        EXPECT_EQ(task_->calendar->GetInherit(), c.inherit_after);
        // The system's calendar keeps its one rule.
        ASSERT_EQ(Record(file_).calendar->GetRules().size(), 1u);
        EXPECT_EQ(Record(file_).calendar->GetRules()[0].name, L"日曜");
    }
}

// Save without a change, or Cancel, leaves the task as it was.
TEST_F(TaskHolidayStoryTest, UnchangedOrCancelledLeavesTheTaskAlone)
{
    CPropPageMisc* page = ShowMiscPage();
    ASSERT_NE(page, nullptr);
    for (const bool save : {true, false}) {
        frame::SetDialogRunner([save](QDialog& dialog) {
            auto* holidays = dynamic_cast<CDlgDayValue*>(&dialog);
            if (holidays == nullptr || !save)
                return int(QDialog::Rejected);
            holidays->Initialise();
            holidays->Button(CDlgDayValue::kSave)->click();
            return holidays->result();
        });
        ClickHolidays(page);
        EXPECT_FALSE(task_->calendar) << save;
        EXPECT_FALSE(task_->dirty) << save;
        EXPECT_EQ(Record(file_).calendar->GetRules().size(), 1u);
    }
}
