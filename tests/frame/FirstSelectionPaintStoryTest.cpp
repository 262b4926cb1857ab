// The first selection of a session: Page Down in the task list that has the
// keys from the start makes a file the current one. The panes and views that
// show the selection or the file repaint themselves; parts of the window that
// show neither (the menu bar, the shortcut pane, the dock titles) are not
// painted over again for it.
#include "shell/ShellApp.h"
#include "shell/frame/FrameShellHost.h"
#include "shell/frame/FrameViewHost.h"
#include "shell/frame/MainFrame.h"

#include "document/VornDoc.h"
#include "foundation/io/FileApi.h"
#include "model/Calendar.h"
#include "model/Task.h"
#include "model/TaskFile.h"
#include "view/VornListCtrl.h"
#include "view/VornView.h"

// The instance worker is not needed here.
#define VORN_INSTANCE_WORKER ""
#include "tests/document/TaskFileWriting.h"
#include "tests/frame/ProgramRun.h"
#include "tests/shell/ShellTestSupport.h"

#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject {
public:
    void Watch(QWidget* widget, const std::string& name)
    {
        names_[widget] = name;
        counts_[name] = 0;
        widget->installEventFilter(this);
    }
    const std::map<std::string, int>& Counts() const { return counts_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            auto it = names_.find(watched);
            if (it != names_.end())
                ++counts_[it->second];
        }
        return false;
    }

private:
    std::map<QObject*, std::string> names_;
    std::map<std::string, int> counts_;
};

// A plan of 60 tasks, more than a page of the list.
void WritePlan(const std::string& path)
{
    TaskPtr file = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    file->folder = true;
    file->open = true;
    for (int i = 0; i < 60; ++i) {
        TaskPtr task = CTask::Create(file.get(), file->children.empty() ? nullptr : file->children.back().get());
        task->name = L"作業 " + std::to_wstring(i + 1);
    }
    OpenFileInfo info;
    info.calendar = std::make_shared<CCalendar>();
    ASSERT_TRUE(testsupport::WriteTaskTree(WidePath(path), file, info));
}

class FirstSelectionPaintStoryTest : public frametest::RunningProgramTest {
protected:
    CVornListCtrl* List() const { return Frame()->Views()->ActiveView()->List(); }
};

TEST_F(FirstSelectionPaintStoryTest, TheFirstSelectionPaintsNoPartThatShowsNeitherTaskNorFile)
{
    Install();
    const std::string plan = env_.tmp / "docs/plan.xhc5";
    WritePlan(plan);
    Launch(plan);
    Doc()->ClearSelection();
    List()->setFocus();
    RunLoop(50);
    ASSERT_EQ(Doc()->current_file, nullptr) << "a file is current before the first selection";

    PaintCounter counter;
    counter.Watch(Frame()->menuBar(), "menu bar");
    for (QDockWidget* dock : Frame()->findChildren<QDockWidget*>())
        if (dock->isVisible() && dock->objectName() == QStringLiteral("Shortcut")) {
            counter.Watch(dock, "shortcut pane's dock");
            counter.Watch(dock->widget(), "shortcut pane");
        }
    ASSERT_EQ(counter.Counts().size(), 3u) << "the shortcut pane is not docked";

    QTest::keyClick(List(), Qt::Key_PageDown);
    RunLoop(50);

    ASSERT_NE(Doc()->GetSelectedTask(), nullptr) << "Page Down selected nothing";
    ASSERT_NE(Doc()->current_file, nullptr) << "the selection made no file current";
    for (const auto& [name, paints] : counter.Counts())
        EXPECT_EQ(paints, 0) << name;
}

} // namespace
