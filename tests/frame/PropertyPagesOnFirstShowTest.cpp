// The property pane makes each page when its tab is first shown on screen.
// Through the real main window (the program's document host and dialogs): at
// the start only the first tab's page of the dialog shown exists; a page made later, after the selection
// and a change of the task, shows exactly what a page made at the start and
// kept up to date by the broadcasts shows, tab by tab, clicked on the tab bar.
#include "tests/frame/DefaultSizeFrame.h"

#include "shell/frame/FrameCommands.h"

#include "panes/PropPage.h"
#include "panes/Property.h"
#include "panes/PropertyTabs.h"

#include "document/DocChange.h"
#include "foundation/app/AppMessages.h"
#include "foundation/base/DateValue.h"
#include "model/ReservationRule.h"
#include "model/Task.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace frame;

namespace {

// What a page shows: one line per control (its name, class and value).
std::vector<std::string> Shown(QWidget* page)
{
    std::vector<std::string> lines;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        QString value;
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            value = edit->text();
        else if (auto* text = qobject_cast<QTextEdit*>(w))
            value = text->toPlainText();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
            value = plain->toPlainText();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            value = button->text() + (button->isChecked() ? QStringLiteral(" [x]") : QStringLiteral(" [ ]"));
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            value = combo->currentText();
        else if (auto* label = qobject_cast<QLabel*>(w))
            value = label->text();
        else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                value += tree->topLevelItem(i)->text(0) + QLatin1Char('|');
        } else {
            continue;
        }
        lines.push_back(w->objectName().toStdString() + " " + w->metaObject()->className() + " " +
                        (w->isEnabled() ? "on " : "off ") + value.toStdString());
    }
    return lines;
}

bool Contains(const std::vector<std::string>& lines, const std::string& part)
{
    for (const std::string& line : lines)
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

class PropertyPagesOnFirstShowTest : public DefaultSizeFrame {
protected:
    // A task with something on every page: plan and actual dates, progress,
    // a priority, a comment, details, a rule, on the To-Do list.
    CTask* AddTask()
    {
        CTask* file = doc_->root->children.back().get();
        TaskPtr task = CTask::Create(file);
        task->name = L"見積書の作成";
        task->begin = DateValue::FromDate(2026, 3, 2);
        task->end = DateValue::FromDate(2026, 3, 13);
        task->begin_act = DateValue::FromDate(2026, 3, 3);
        task->deg = 40;
        task->priority = 2;
        task->comment = L"先方へ確認";
        task->properties = {L"担当", L"佐藤"};
        task->todo = true;
        ReservationRule rule;
        rule.name = L"週次会議";
        rule.dm = 1;
        rule.w = 2;
        task->SetReservationRule(-1, rule);
        task->EnsureIdentity();
        return task.get();
    }

    // Selects the task, then renames it with a task-change notice, as an
    // edit elsewhere would.
    void SelectAndRename(CTask* task)
    {
        doc_->ClearSelection();
        doc_->SelectTask(task);
        frame_->Router().SendAppMessage(UM_SELECTION_CHANGED, 0, 0);
        Settle();
        task->name = L"見積書の作成（改）";
        AnnounceTasksChanged();
        Settle();
    }

    CProperty* TaskProperty()
    {
        QDockWidget* dock = frame_->Pane(FramePane::Property);
        if (dock == nullptr)
            return nullptr;
        if (!dock->isVisible()) {
            frame_->Cmd(Panes()[static_cast<size_t>(FramePane::Property)].toggle);
            Settle();
        }
        for (QWidget* w : dock->findChildren<QWidget*>())
            if (auto* property = dynamic_cast<CProperty*>(w); property != nullptr && property->isVisible())
                return property;
        return nullptr;
    }

    // Clicks every page's tab in turn; what each page shows then, by tab.
    std::map<int, std::vector<std::string>> ClickEveryTab(CProperty* property)
    {
        std::map<int, std::vector<std::string>> shown;
        QTabBar* tabs = property->Tabs();
        for (int tab = 0; tab < property->PageCount(); ++tab) {
            QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(tab).center());
            Settle();
            EXPECT_EQ(tabs->currentIndex(), tab);
            EXPECT_TRUE(property->IsPageBuilt(tab)) << tab;
            CPropPage* page = property->PageAt(tab);
            if (page == nullptr) {
                ADD_FAILURE() << "no page at tab " << tab;
                continue;
            }
            EXPECT_TRUE(page->IsPageVisible()) << tab;
            EXPECT_TRUE(page->isVisible()) << tab;
            EXPECT_FALSE(page->IsStale()) << tab;
            shown[tab] = Shown(page);
        }
        return shown;
    }
};

} // namespace

TEST_F(PropertyPagesOnFirstShowTest, APageMadeOnItsFirstShowShowsWhatAnEarlyPageShows)
{
    Open();
    CTask* task = AddTask();

    // The window as the program starts it: only the shown tab's page of the
    // dialog on screen is made; the dialog the selector keeps hidden has none.
    CProperty* lazy = TaskProperty();
    ASSERT_NE(lazy, nullptr);
    int hiddenDialogs = 0;
    for (QWidget* w : frame_->Pane(FramePane::Property)->findChildren<QWidget*>()) {
        auto* other = dynamic_cast<CProperty*>(w);
        if (other == nullptr || other->isVisible())
            continue;
        ++hiddenDialogs;
        for (int tab = 0; tab < other->PageCount(); ++tab)
            EXPECT_FALSE(other->IsPageBuilt(tab)) << tab;
    }
    EXPECT_EQ(hiddenDialogs, 1);
    ASSERT_GE(lazy->PageCount(), 4);
    EXPECT_TRUE(lazy->IsPageBuilt(0));
    for (int tab = 1; tab < lazy->PageCount(); ++tab)
        EXPECT_FALSE(lazy->IsPageBuilt(tab)) << tab;
    SelectAndRename(task);
    const std::map<int, std::vector<std::string>> late = ClickEveryTab(lazy);

    // A second window on the same document whose pages are all made at once
    // before the selection and hear every broadcast.
    frame_.reset();
    frame_ = std::make_unique<MainFrame>(doc_.get());
    docHost_.SetFrame(frame_.get());
    frame_->resize(1280, 800);
    frame_->Create();
    frame_->show();
    Settle();
    CProperty* early = TaskProperty();
    ASSERT_NE(early, nullptr);
    for (int tab = 0; tab < early->PageCount(); ++tab)
        ASSERT_NE(early->PageAt(tab), nullptr) << tab;
    task->name = L"見積書の作成";
    SelectAndRename(task);
    const std::map<int, std::vector<std::string>> made = ClickEveryTab(early);

    ASSERT_EQ(late.size(), made.size());
    for (const auto& [tab, lines] : made) {
        SCOPED_TRACE("tab " + std::to_string(tab));
        EXPECT_EQ(late.at(tab), lines);
    }
    // And what they show is the task's.
    const int basic = early->TabOfBit(property::kPageBasic);
    const int misc = early->TabOfBit(property::kPageMisc);
    ASSERT_TRUE(late.count(basic) && late.count(misc)) << "tabs " << early->TabMask();
    EXPECT_TRUE(Contains(late.at(basic), "見積書の作成（改）"));
    EXPECT_TRUE(Contains(late.at(misc), "週次会議"));
    EXPECT_TRUE(Contains(late.at(misc), "ToDoリストに表示 [x]"));
    if (const int details = early->TabOfBit(property::kPageDetails); details >= 0) {
        EXPECT_TRUE(Contains(late.at(details), "佐藤"));
    }
}
