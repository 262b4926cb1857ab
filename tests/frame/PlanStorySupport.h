// PlanStoryTest: a story told through the running program (RunningProgramTest)
// on a plan built in code: folders and tasks made with MakeTask, the plan
// saved as the program saves it and named on the command line. The story
// finds its tasks again by name, clicks and drags rows as the mouse does,
// runs the frame's commands through their actions and reads the panes.
// DialogStoryTest is such a story that answers the program's dialogs. A test defines VORN_INSTANCE_WORKER before it includes this, as for
// ProgramRun.h.
#pragma once

#include "tests/document/TaskFileWriting.h"
#include "tests/frame/FrameTestSupport.h"
#include "tests/frame/ProgramRun.h"

#include "panes/AttachmentCommands.h"
#include "panes/AttachmentListCtrl.h"
#include "panes/PropPage.h"
#include "panes/Property.h"
#include "shell/frame/FrameCommands.h"
#include "shell/frame/FrameViewHost.h"
#include "shell/frame/HelpCommands.h"

#include "foundation/io/FileApi.h"
#include "foundation/text/Unicode.h"
#include "model/Calendar.h"
#include "model/Task.h"
#include "model/TaskFile.h"
#include "view/VornListCtrl.h"
#include "view/VornView.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDockWidget>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace frametest {

class PlanStoryTest : public RunningProgramTest {
protected:
    // A task (or folder) as the last child of `parent`.
    static CTask* MakeTask(CTask* parent, const std::wstring& name, bool folder = false)
    {
        CTask* last = parent->children.empty() ? nullptr : parent->children.back().get();
        TaskPtr task = CTask::Create(parent, last);
        task->name = name;
        task->folder = folder;
        task->open = folder;
        return task.get();
    }

    // The plan's file node, open; its tasks are made with MakeTask.
    TaskPtr NewPlan()
    {
        TaskPtr file = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
        file->folder = true;
        file->open = true;
        return file;
    }

    // Writes the plan as a task file at `path`.
    static bool WritePlan(const std::string& path, const TaskPtr& file)
    {
        OpenFileInfo info;
        info.calendar = std::make_shared<CCalendar>();
        return testsupport::WriteTaskTree(WidePath(path), file, info);
    }

    // Saves the plan as "docs/plan.xhc5" under the story's folder and starts
    // the program on it, the list focused (or the focus where the start left
    // it).
    void StartOn(const TaskPtr& file, bool focusList = true)
    {
        Install();
        LaunchOn(file, focusList);
    }
    // StartOn with the date pages (予定 and 実績) among the property pane's
    // tabs, the list focused.
    void StartOnWithDatePages(const TaskPtr& file)
    {
        Install();
        env_.WriteCurrentSettings({{L"Property", {L"Tab", L"DB"}}});
        LaunchOn(file, true);
    }
    // The property pane's page of `pageBit` (a property::kPage… bit), its
    // tab chosen as the user chooses it; null, with a failure, without one.
    CPropPage* ShowPropertyPage(uint32_t pageBit)
    {
        QDockWidget* dock = Frame()->Pane(frame::FramePane::Property);
        EXPECT_NE(dock, nullptr);
        if (dock == nullptr)
            return nullptr;
        CProperty* property = nullptr;
        for (QWidget* w : dock->findChildren<QWidget*>())
            if (auto* found = dynamic_cast<CProperty*>(w); found != nullptr && found->isVisible())
                property = found;
        EXPECT_NE(property, nullptr) << "a property shown in the pane";
        if (property == nullptr)
            return nullptr;
        const int tab = property->TabOfBit(pageBit);
        EXPECT_GE(tab, 0) << "the page among the tabs";
        if (tab < 0)
            return nullptr;
        property->SelectTab(tab);
        RunLoop(30);
        CPropPage* page = property->PageAt(tab);
        EXPECT_NE(page, nullptr);
        return page;
    }
    // Saves the plan as "docs/plan.xhc5" under the story's folder and starts
    // the program on it, once the settings are written.
    void LaunchOn(const TaskPtr& file, bool focusList)
    {
        plan_ = env_.tmp / "docs/plan.xhc5";
        ASSERT_TRUE(WritePlan(plan_, file));
        Launch(plan_);
        ASSERT_NE(PlanFile(), nullptr);
        if (focusList)
            List()->setFocus();
        RunLoop(30);
    }
    // StartOn a plan of the one task `name`, its row clicked; the task, or
    // null (a failure) when the opened plan does not hold it.
    CTask* StartOnTaskRow(const std::wstring& name)
    {
        TaskPtr plan = NewPlan();
        MakeTask(plan.get(), name);
        StartOn(plan);
        CTask* task = Find(name);
        EXPECT_NE(task, nullptr) << Utf8FromWide(name);
        if (task != nullptr)
            Click(task);
        return task;
    }

    CVornView* View() const { return Frame()->Views()->ActiveView(); }
    CVornListCtrl* List() const { return View()->List(); }
    // The plan's file node as the program opened it.
    CTask* PlanFile() const
    {
        for (const TaskPtr& node : Doc()->root->children)
            if (node->type != L"recycler" && !node->children.empty())
                return node.get();
        return nullptr;
    }
    // The open file node of the task file at the path, or null.
    CTask* FileOf(const std::string& path) const { return Doc()->FindFileByPath(WidePath(path)); }
    // The task of that name in the opened plan, or null.
    CTask* Find(const std::wstring& name) const { return PlanFile() ? FindBelow(PlanFile(), name) : nullptr; }
    static CTask* FindBelow(CTask* parent, const std::wstring& name)
    {
        for (const TaskPtr& child : parent->children) {
            if (child->name == name)
                return child.get();
            if (CTask* found = FindBelow(child.get(), name))
                return found;
        }
        return nullptr;
    }

    // A point on the task's name in the list.
    QPoint NamePoint(const CTask* task) const
    {
        const QRect row = List()->ItemRect(List()->FindItem(task));
        return {CVornListCtrl::LabelLeft(task) + 12, row.center().y()};
    }
    void Click(CTask* task)
    {
        ASSERT_GE(List()->FindItem(task), 0) << Utf8FromWide(task->name);
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, NamePoint(task));
        RunLoop(30);
    }
    // Ctrl+S with the task's row clicked: its plan is saved, every change
    // of it stored.
    void Save(CTask* task)
    {
        Click(task);
        QTest::keyClick(List(), Qt::Key_S, Qt::ControlModifier);
        RunLoop(50);
        const OpenFileInfo& record = Doc()->GetFileInfo(task);
        ASSERT_EQ(record.changes, record.saved_changes);
    }
    // Delete on the task's row: the task goes into ごみ箱.
    void Delete(CTask* task)
    {
        Click(task);
        QTest::keyClick(List(), Qt::Key_Delete);
        RunLoop(50);
        ASSERT_TRUE(Doc()->IsInRecycler(task));
    }
    // Delete, Ctrl+Z and Ctrl+Y on the task as the user keys them: the
    // deletion stands.
    void DeleteUndoRedo(CTask* task)
    {
        Click(task);
        QTest::keyClick(List(), Qt::Key_Delete);
        RunLoop(50);
        QTest::keyClick(List(), Qt::Key_Z, Qt::ControlModifier);
        RunLoop(50);
        QTest::keyClick(List(), Qt::Key_Y, Qt::ControlModifier);
        RunLoop(50);
        ASSERT_TRUE(Doc()->IsInRecycler(task));
    }
    // Runs the step; each message box that comes is noted and answered with
    // the next key (one beyond them is closed), and a file chooser with
    // `chosen`. The texts of the boxes.
    std::vector<std::wstring> Answering(const std::function<void()>& step, std::vector<Qt::Key> keys,
                                        const QString& chosen = QString())
    {
        std::vector<std::wstring> texts;
        QPointer<QMessageBox> answered;
        QPointer<QFileDialog> accepting;
        QTimer user;
        user.setInterval(15);
        QObject::connect(&user, &QTimer::timeout, [&]() {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
                AnswerFileChooser(chooser, chosen, accepting);
                return;
            }
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box == nullptr || box == answered.data())
                return;
            answered = box;
            texts.push_back(box->text().toStdWString());
            if (texts.size() > keys.size())
                box->close();
            else
                QTest::keyClick(box, keys[texts.size() - 1]);
        });
        watchdog_.stop();
        user.start();
        step();
        RunLoop(300);
        user.stop();
        watchdog_.start();
        return texts;
    }
    // A click below the last row, which selects nothing.
    void ClickBelowTheRows()
    {
        const QRect last = List()->ItemRect(List()->ItemCount() - 1);
        const QPoint below(last.left() + 40, last.bottom() + 3 * last.height());
        ASSERT_LT(below.y(), List()->viewport()->height());
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, below);
        RunLoop(30);
        ASSERT_EQ(Doc()->GetSelectedTask(), nullptr);
    }
    // Runs the frame's command through its action, as its menu item does;
    // false when the action is missing or disabled.
    bool Trigger(int id)
    {
        Frame()->RefreshCommands();
        QAction* action = Frame()->Action(id);
        if (action == nullptr || !action->isEnabled())
            return false;
        action->trigger();
        RunLoop(30);
        return true;
    }
    // The text edit of a pane by its object name (null when none).
    QTextEdit* PaneEdit(frame::FramePane pane, const char* name) const
    {
        QWidget* widget = Frame()->Pane(pane);
        return widget ? widget->findChild<QTextEdit*>(QString::fromLatin1(name)) : nullptr;
    }
    // The name the property pane's task page shows ("<none>" when the page
    // shows none).
    QString PaneName() const
    {
        QTextEdit* name = PaneEdit(frame::FramePane::Property, "name1002");
        return name && name->isVisibleTo(Frame()->Pane(frame::FramePane::Property)) ? name->toPlainText()
                                                                                   : QStringLiteral("<none>");
    }
    // The property pane's 添付 page shown, and its list of attachments
    // (null when the pane has none).
    CAttachmentListCtrl* AttachmentList()
    {
        QDockWidget* pane = Frame()->Pane(frame::FramePane::Property);
        auto* tabs = pane->findChild<QTabBar*>(QStringLiteral("tabs1000"));
        if (tabs == nullptr)
            return nullptr;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i).startsWith(QStringLiteral("添付")))
                tabs->setCurrentIndex(i);
        RunLoop(30);
        for (CAttachmentListCtrl* candidate : pane->findChildren<CAttachmentListCtrl*>())
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }

    // Double-clicks the attachment list's row, as the user opens an
    // attachment.
    static void DoubleClickAttachment(CAttachmentListCtrl* list, int row)
    {
        QTreeWidgetItem* item = list->topLevelItem(row);
        ASSERT_NE(item, nullptr) << row;
        const QPoint at = list->visualItemRect(item).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        RunLoop(30);
    }
    // The user's right click on the attachment list's first row: whether
    // its menu offers 編集ファイル更新 (enabled); with `choose`, it is chosen
    // when offered, else the menu is closed.
    bool OffersWriteBack(CAttachmentListCtrl* list, bool choose)
    {
        watchdog_.stop();
        bool seen = false;
        bool offered = false;
        QTimer user;
        user.setInterval(10);
        QObject::connect(&user, &QTimer::timeout, [&]() {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr)
                return;
            for (QAction* action : menu->actions())
                if (action->text() == QStringLiteral("編集ファイル更新")) {
                    seen = true;
                    offered = action->isEnabled();
                    if (choose && offered) {
                        menu->setActiveAction(action);
                        QTest::keyClick(menu, Qt::Key_Return);
                        return;
                    }
                }
            menu->close();
        });
        user.start();
        const QPoint inside = list->visualItemRect(list->topLevelItem(0)).center();
        QContextMenuEvent request(QContextMenuEvent::Mouse, inside, list->viewport()->mapToGlobal(inside));
        QApplication::sendEvent(list->viewport(), &request);
        RunLoop(50);
        user.stop();
        watchdog_.start();
        EXPECT_TRUE(seen) << "the menu showed";
        return offered;
    }

    // Attaches the files to the task as the page's 追加... does.
    void AttachFiles(CTask* task, const std::map<std::string, std::string>& files)
    {
        std::vector<std::wstring> paths;
        for (const auto& [name, bytes] : files) {
            const std::string path = env_.tmp / ("sources/" + name);
            std::filesystem::create_directories(env_.tmp / "sources");
            testsupport::WriteFile(path, bytes);
            paths.push_back(WidePath(path));
        }
        ASSERT_EQ(attach::AddFiles(*Doc(), task, paths), static_cast<int>(files.size()));
        RunLoop(30);
    }

    std::string plan_;
};

// A PlanStoryTest whose story answers the program's dialogs through a
// runner of its own (frame::SetDialogRunner): the runner goes with the test.
class DialogStoryTest : public PlanStoryTest {
protected:
    void TearDown() override
    {
        frame::SetDialogRunner(nullptr);
        PlanStoryTest::TearDown();
    }
    // The dialog's push button with that text, or null.
    static QPushButton* Button(QDialog& dialog, const QString& text)
    {
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == text)
                return button;
        return nullptr;
    }
    // Runs the event loop until the dialog, shown, is enabled again: its
    // pages have done the work they put off (four seconds at most).
    static void WaitUntilEnabled(QDialog& dialog)
    {
        for (int i = 0; i < 200 && !dialog.isEnabled(); ++i)
            RunLoop(20);
    }
};

} // namespace frametest
