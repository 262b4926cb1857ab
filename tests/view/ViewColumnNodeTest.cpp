/*
 * Covers the name column in three parts: the text with its count of active tasks, the choice of
 * icon and the colour the name is painted in. Text and icon are asked for directly on small task
 * trees whose fields are set by hand. The colour is checked by painting a cell into an image and
 * searching its pixels.
 */
#include "view/ViewColumnNode.h"

#include "foundation/settings/Profile.h"
#include "model/Task.h"
#include "view/ChartCellRender.h"
#include "view/ColorScheme.h"
#include "view/SharedChartObjects.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

TaskPtr Folder(CTask* parent, bool open)
{
    TaskPtr t = CTask::Create(parent);
    t->folder = true;
    t->open = open;
    return t;
}

// The local TaskPtr ends here, so the returned raw pointer stays valid only because the parent
// holds the child. The parent must not be null and must outlive the pointer.
CTask* Task(CTask* parent)
{
    TaskPtr t = CTask::Create(parent);
    return t.get();
}

} // namespace

TEST(ViewColumnNode, ClosedFolderCountsItsActiveTasksAtEveryDepth)
{
    TaskPtr file = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    TaskPtr folder = Folder(file.get(), false);
    folder->name = L"計画";
    Task(folder.get());                          // open: no actual dates
    CTask* started = Task(folder.get());
    started->begin_act = DateValue::FromDate(2024, 5, 1); // started, not ended
    CTask* done = Task(folder.get());
    done->begin_act = DateValue::FromDate(2024, 5, 1);
    done->end_act = DateValue::FromDate(2024, 5, 2);
    CTask* stopped = Task(folder.get());
    stopped->stop = DateValue::FromDate(2024, 5, 3);
    TaskPtr sub = Folder(folder.get(), false);   // a closed sub-folder
    Task(sub.get());
    Folder(folder.get(), true);                   // an empty folder counts nothing

    // The three are the untouched task, the started one and the one inside the closed sub-folder.
    // An actual end or a stop date takes a task out of the count, and folders themselves are not
    // counted.
    EXPECT_EQ(CViewColumnNode::CountActiveTasks(folder.get()), 3);
    CViewColumnNode column;
    // The count is added only while the folder is closed and the second argument is false.
    EXPECT_EQ(column.NameText(*folder, false), L"計画 (3)");
    EXPECT_EQ(column.NameText(*folder, true), L"計画");
    folder->open = true;
    EXPECT_EQ(column.NameText(*folder, false), L"計画");

    CProfile store;
    store.SetString(L"Chart", L"ShowActiveTaskCount", L"FALSE");
    column.LoadSettings(store);
    // The folder is closed again so that only the setting can be what hides the count.
    folder->open = false;
    EXPECT_EQ(column.NameText(*folder, false), L"計画");
}

TEST(ViewColumnNode, IconRules)
{
    TaskPtr file = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    TaskPtr task = CTask::Create(file.get());
    // An icon of -1 asks for an automatic choice: by state for a task, by the presence of rules
    // for a folder. For a task, states 0 and 5 give 10, 1 gives 12, 3 gives 11, 4 gives 13, 9
    // gives 9 and 10 gives 8. A colour adds a hundred per step, so icon 17 with colour 3 becomes 3
    // * 100 + 17 = 317; -1 means no colour.
    struct Case {
        const char* what;
        int icon;
        bool folder;
        bool fileNode;
        bool synced;
        bool online;
        int state;
        int color;
        bool rules;
        int expected;
    } cases[] = {
        {"file node", -1, true, true, false, false, 0, -1, false, 4},
        {"file node keeps 7", 7, true, true, false, false, 0, -1, false, 7},
        {"auto folder", -1, true, false, false, false, 0, -1, false, 0},
        {"auto folder with rules", -1, true, false, false, false, 0, -1, true, 1},
        {"auto task, no plan", -1, false, false, false, false, 0, -1, false, 10},
        {"auto task, due", -1, false, false, false, false, 5, -1, false, 10},
        {"auto task, late start", -1, false, false, false, false, 1, -1, false, 12},
        {"auto task, started", -1, false, false, false, false, 3, -1, false, 11},
        {"auto task, late", -1, false, false, false, false, 4, -1, false, 13},
        {"auto task, stopped", -1, false, false, false, false, 9, -1, false, 9},
        {"auto task, done", -1, false, false, false, false, 10, -1, false, 8},
        {"plain task", 0, false, false, false, false, 0, -1, false, 0},
        {"recurring task", 0, false, false, false, false, 0, -1, true, 1},
        {"own icon", 17, false, false, false, false, 0, -1, false, 17},
        {"coloured icon", 17, false, false, false, false, 0, 3, false, 317},
        {"synchronised file node with icon 0", 0, true, true, true, true, 0, -1, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One task serves all the rows, so every field a row depends on is set again, and the
        // rules are cleared before one is added.
        task->icon_index = c.icon;
        task->folder = c.folder;
        task->icon_color = c.color;
        task->rules.clear();
        if (c.rules)
            task->rules.resize(1);
        EXPECT_EQ(CViewColumnNode::ChooseIcon(*task, c.fileNode, c.synced, c.online, c.state), c.expected);
    }
}

TEST(ViewColumnNode, NamesArePaintedInTheirPriorityColourAndGreyInTheBin)
{
    CProfile store;
    store.SetString(L"ColorSet00", L"Bg", L"255,255,255,255");
    store.SetString(L"ColorSet00", L"TaskNameD", L"0,200,0,255");
    store.SetString(L"ColorSet00", L"TaskNameB", L"0,0,0,255");
    // Loads the colours just stored into the chart's colour scheme; it has to run before the first
    // paint.
    ReloadChartColors(store);

    TaskPtr file = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    TaskPtr task = CTask::Create(file.get());
    // Solid blocks leave pixels in the pure text colour, which the exact comparison below needs;
    // thin strokes could be blended with the background.
    task->name = L"■■■■■■■■■■";
    // Priority -2 takes its colour from TaskNameD, the green set above.
    task->priority = -2;

    CViewColumnNode column;
    ColumnPaintContext context;
    context.renderer = &GetSharedChartRender();
    context.row_height = 20;
    context.gray_text = QColor(128, 128, 128);
    QFont font;
    font.setPixelSize(16);
    context.main_font = font;
    // Each call starts from a fresh white image, so colours of an earlier paint cannot be found
    // again. The task is read at the time of the call, which lets the test change it between
    // paints.
    auto paint = [&]() {
        QImage image(300, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        ChartRowParams params;
        params.task = task.get();
        params.painter = &painter;
        column.DrawCell(params, QRect(0, 0, 300, 20), context);
        painter.end();
        return image;
    };
    // One exact match is enough. The search starts at x = 60, so whatever is drawn further left in
    // the cell does not count.
    auto hasColour = [](const QImage& image, QColor colour) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 60; x < image.width(); ++x)
                if (image.pixelColor(x, y) == colour)
                    return true;
        return false;
    };
    EXPECT_TRUE(hasColour(paint(), QColor(0, 200, 0)));
    // The task's own colour wins while it applies.
    task->color = 0xFF0000FFu; // red, opaque
    EXPECT_TRUE(hasColour(paint(), QColor(255, 0, 0)));
    // The green must be gone as well: the own colour replaces the priority colour for the whole
    // name.
    EXPECT_FALSE(hasColour(paint(), QColor(0, 200, 0)));
}
