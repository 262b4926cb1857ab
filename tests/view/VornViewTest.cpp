/*
 * Tests a task view end to end: rows, filter tabs, columns, header scale, chart position,
 * selection and the messages sent to the main window. The fixture builds a small document with a
 * fixed date, and MakeView lays real view widgets over it with a fake host that logs commands.
 * Tests edit tasks between NoteTaskChange and CommitTaskChange, reset the task cache, then drive
 * the view by calls, messages or mouse events. They check the resulting rows, painted pixels,
 * stored settings or recorded messages. Views share the document, the settings store and the
 * global chart metrics, so what one view does can show in another.
 */
#include "view/VornView.h"

#include "document/DocChange.h"
#include "document/SampleTaskFile.h"
#include "foundation/app/AppMessages.h"
#include "foundation/settings/ConfigDefaults.h"
#include "model/TaskFilter.h"
#include "model/TaskFilterSet.h"
#include "tests/document/DocumentTestSupport.h"
#include "view/ChartCellRender.h"
#include "view/ChartMetrics.h"
#include "view/ColorScheme.h"
#include "view/SharedChartObjects.h"
#include "view/ViewHost.h"
#include "view/VornListCtrl.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QMouseEvent>
#include <QTabBar>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Stands in for the window that owns the views. Sent and posted commands go to separate lists, so
// a test can tell an immediate command from a deferred one.
class FakeViewHost : public ViewHost {
public:
    // Null until a test sets it, so a view made without filters has just its built-in tabs.
    const CTaskFilterSet* GetFilterSet() override { return filters; }
    // Ignores which view asks: with two views open both count as active, or neither does.
    bool IsActiveView(const CVornView*) override { return active; }
    void SendCommand(int command) override { sent.push_back(command); }
    void PostCommand(int command) override { posted.push_back(command); }

    const CTaskFilterSet* filters = nullptr;
    bool active = true;
    std::vector<int> sent;
    std::vector<int> posted;
};

DateValue Day(int y, int m, int d) { return DateValue::FromDate(y, m, d); }

// A document on 2024-05-10 (a Friday) with the distribution's colours, and
// views over it.
class VornViewTest : public VornDocTest {
protected:
    // The two calendar overrides come after the default configuration is loaded, so the loaded
    // values cannot replace them. A fatal assertion here keeps the test body from running.
    void SetUp() override
    {
        VornDocTest::SetUp();
        // The build must supply this variable. The check comes before the std::string below, which
        // must not be made from a null pointer.
        const char* source = std::getenv("VORN_TEST_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        LoadDefaultConfig(app_.GetProfile(), WidePath(std::string(source) + "/resources/distribution/"));
        // The scenarios below were drawn with weeks from Sunday and no
        // day-boundary offset (the settings table's defaults are 1 and 6).
        app_.GetProfile().SetString(L"Calendar", L"WeekOfst", L"0");
        app_.GetProfile().SetString(L"Calendar", L"TimeOfst", L"0");
        file_ = AddFile(L"file");
        doc_->current_file = file_;
        // The tree is file_ with folder_ (alpha, beta) and then c_ beside the folder. With the
        // folder open the rows read file_, folder_, a_, b_, c_, the order most row checks below
        // start from.
        folder_ = AddTask(file_, L"folder", true);
        a_ = AddTask(folder_, L"alpha");
        b_ = AddTask(folder_, L"beta");
        // The full-width letters let the search test find this task with the half-width "abc".
        c_ = AddTask(file_, L"報告書ＡＢＣ");
        doc_->ResetTaskCache();
    }
    // The views hold a plain pointer to the document, so they are destroyed before the base
    // fixture takes its part down.
    void TearDown() override
    {
        views_.clear();
        VornDocTest::TearDown();
    }

    // Number 0 is the upper view and 1 the lower. The widget gets its size and is shown before the
    // initial update, so the layout works with real dimensions. The returned reference stays good
    // while views_ grows, because the vector holds pointers, but ends with views_.clear().
    CVornView& MakeView(int number = 1)
    {
        views_.push_back(std::make_unique<CVornView>(doc_.get(), &view_host_, number));
        CVornView& view = *views_.back();
        view.resize(1000, 400);
        view.show();
        QApplication::processEvents();
        view.OnInitialUpdate();
        view.UpdateList();
        return view;
    }

    // Reads the tasks back from the list control in row order, so comparisons cover both which
    // rows are shown and their sequence.
    std::vector<CTask*> Items(const CVornView& view) const
    {
        std::vector<CTask*> items;
        for (int i = 0; i < view.List()->ItemCount(); ++i)
            items.push_back(view.List()->ItemTask(i));
        return items;
    }

    // The chart is the last column, so its left edge is the sum of the widths before it: columns
    // of 173, 61, 95 and 44 put it at x = 373. Holds for a list that is not scrolled sideways.
    int ChartLeft(const CVornView& view) const
    {
        int x = 0;
        for (int i = 0; i + 1 < view.List()->ColumnCount(); ++i)
            x += view.List()->ColumnWidth(i);
        return x;
    }

    FakeViewHost view_host_;
    CTask* file_ = nullptr;
    CTask* folder_ = nullptr;
    CTask* a_ = nullptr;
    CTask* b_ = nullptr;
    CTask* c_ = nullptr;
    // Declared last, so on destruction it goes before view_host_, which the views point to.
    std::vector<std::unique_ptr<CVornView>> views_;
};

} // namespace

TEST_F(VornViewTest, TheSampleFileShowsItsRowsAndChart)
{
    testsupport::TempDir data;
    // Points the data folder at the temporary directory before the sample file is made, so the
    // sample is written there.
    folders::SetDataFolder(data.Wide());
    const std::wstring sample = VornApp::CreateSampleTaskFile();
    ASSERT_FALSE(sample.empty());
    ASSERT_TRUE(doc_->OnOpenDocument(sample));
    CTask* sampleFile = doc_->FindFileByPath(sample);
    ASSERT_NE(sampleFile, nullptr);
    CTask* checklist = sampleFile->FindChildByName(L"使い方チェックリスト");
    ASSERT_NE(checklist, nullptr);
    CTask* first = checklist->children.front().get();
    // A plan from Monday 2024-05-13 to Wednesday 2024-05-15.
    doc_->NoteTaskChange(first);
    // The dates change between NoteTaskChange and CommitTaskChange, and the cache is reset
    // afterwards, so that the view made below collects the rows from the new state.
    first->begin = Day(2024, 5, 13);
    first->end = Day(2024, 5, 15);
    ASSERT_TRUE(doc_->CommitTaskChange());
    doc_->ResetTaskCache();

    CVornView& view = MakeView();
    const std::vector<CTask*> items = Items(view);
    // Every row of the document: our file, the sample file with its ten tasks.
    TaskRowList rows;
    // Leaves out what lies under closed folders, as the list itself does, so the two row counts
    // can be compared.
    rows.collapse_closed = true;
    doc_->GetViewRows(rows);
    ASSERT_EQ(items.size(), rows.rows.size());
    const auto at = std::find(items.begin(), items.end(), first);
    ASSERT_NE(at, items.end());
    EXPECT_NE(std::find(items.begin(), items.end(), sampleFile), items.end());
    EXPECT_NE(std::find(items.begin(), items.end(), checklist), items.end());

    // One picture serves all the pixel checks, so they see the same paint.
    const QImage image = view.List()->viewport()->grab().toImage();
    const int item = static_cast<int>(at - items.begin());
    const QRect rowRect = view.List()->ItemRect(item);
    // Width of one day in the chart; the sample points below are counted in this unit.
    const int dw = GetChartMetrics().effective_day_width;
    // The chart starts on the default date: Sunday 2024-04-28 (week offset 0).
    EXPECT_EQ(view.ChartDate().Value(), Day(2024, 4, 28).Value());
    const int y = rowRect.top() + rowRect.height() / 2;
    const QColor plan = ToQColor(GetSharedChartRender().TableColor(0, kColorPlan));
    // May 13 is 15 days after April 28, so the plan covers cells 15, 16 and 17. Adding half a day
    // width samples the middle of a cell, away from its borders. Cells 14 and 18 are checked next
    // to prove that the bar ends where the plan does.
    for (int day : {15, 16, 17}) {
        SCOPED_TRACE(day);
        EXPECT_EQ(image.pixelColor(ChartLeft(view) + day * dw + dw / 2, y), plan);
    }
    EXPECT_NE(image.pixelColor(ChartLeft(view) + 14 * dw + dw / 2, y), plan);
    EXPECT_NE(image.pixelColor(ChartLeft(view) + 18 * dw + dw / 2, y), plan);
    folders::Reset();
}

TEST_F(VornViewTest, FilterTabsSwitchTheRows)
{
    // A new filter with nothing but a name set lets every task of this document through, as the
    // check on tab 2 shows.
    TaskFilterPtr filter = CTaskFilter::Create();
    filter->name = L"今週";
    CTaskFilterSet filters;
    filters.Insert(*filter, -1);
    // Set before MakeView, because the view builds its tabs from the host's filter set.
    view_host_.filters = &filters;
    doc_->NoteTaskChange(b_);
    b_->begin_act = Day(2024, 5, 1);
    // An actual end date makes beta a finished task, which tab 1 hides.
    b_->end_act = Day(2024, 5, 2);
    ASSERT_TRUE(doc_->CommitTaskChange());
    doc_->ResetTaskCache();

    CVornView& view = MakeView();
    // Two built-in tabs, one filter and the "＋" tab. Filters therefore start at index 2, and "＋"
    // moves right as filters are added.
    ASSERT_EQ(view.Tabs()->count(), 4);
    EXPECT_EQ(view.Tabs()->tabText(2), QStringLiteral("今週"));
    EXPECT_EQ(view.Tabs()->tabText(3), QStringLiteral("＋"));
    EXPECT_EQ(Items(view), (std::vector<CTask*>{file_, folder_, a_, b_, c_}));

    view.SelectTab(1);
    EXPECT_EQ(view.CurrentTab(), 1);
    EXPECT_EQ(Items(view), (std::vector<CTask*>{file_, folder_, a_, c_}));
    // The choice is written to the settings at once, not when the view closes.
    EXPECT_EQ(app_.GetProfile().GetInt(L"View", L"Tab", -1), 1);

    view.SelectTab(2);
    EXPECT_EQ(Items(view), (std::vector<CTask*>{file_, folder_, a_, b_, c_}));

    // "＋" returns to the previous tab and asks for the filter list.
    view.SelectTab(3);
    EXPECT_EQ(view.CurrentTab(), 2);
    EXPECT_EQ(view_host_.posted, std::vector<int>{CVornView::kCmdFilterList});
    // The stored tab is the one returned to, not index 3, so a restart does not begin on "＋".
    EXPECT_EQ(app_.GetProfile().GetInt(L"View", L"Tab", -1), 2);

    // A request from the To-Do pane for tab 1 shows tab 0; one beyond the
    // filters is ignored.
    view.OnAppMessage(UM_SELECT_FILE_TAB, 0, 0x10001);
    EXPECT_EQ(view.CurrentTab(), 0);
    // Seven is past the last of the four tabs (0 to 3), so the current tab stays.
    view.OnAppMessage(UM_SELECT_FILE_TAB, 0, 7);
    EXPECT_EQ(view.CurrentTab(), 0);
    // Only the active view follows such requests.
    view_host_.active = false;
    // Tab 1 exists and would be a valid request, so the unchanged tab shows that the host's answer
    // about the active view decides.
    view.OnAppMessage(UM_SELECT_FILE_TAB, 0, 1);
    EXPECT_EQ(view.CurrentTab(), 0);
}

TEST_F(VornViewTest, AStoredTabBeyondTheFiltersStartsOnTheFirst)
{
    // With one filter the tabs are 0 to 3, and 3 is "＋", which cannot be a starting tab. Index 2
    // is the filter itself and is accepted further down.
    app_.GetProfile().SetInt(L"View", L"Tab", 3);
    CTaskFilterSet filters;
    filters.Insert(*CTaskFilter::Create(), -1);
    view_host_.filters = &filters;
    EXPECT_EQ(MakeView().CurrentTab(), 0);
    app_.GetProfile().SetInt(L"View", L"Tab", 2);
    // The setting is read when a view is made, so the new value needs a new view.
    EXPECT_EQ(MakeView(0).CurrentTab(), 2);
}

// Columns come from the settings, and widths travel through them: destroying the lower view stores
// its widths, and the next view made reads them.
TEST_F(VornViewTest, ColumnsKeepWidthsAndOrderAcrossRestarts)
{
    CProfile& store = app_.GetProfile();
    store.SetString(L"Column02", L"Enable", L"true");
    store.SetString(L"Column02", L"Name", L"担当");
    store.SetString(L"Column05", L"Enable", L"true");
    {
        CVornView& view = MakeView(1);
        ASSERT_EQ(view.List()->ColumnCount(), 5);
        // Four different widths, so a value restored to the wrong column would show.
        view.List()->SetColumnWidth(0, 173);
        view.List()->SetColumnWidth(1, 61);
        view.List()->SetColumnWidth(2, 95);
        view.List()->SetColumnWidth(3, 44);
        // Destroying the view is what saves the widths. The reference above must not be used after
        // this.
        views_.clear();
    }
    {
        // The upper view never saves.
        CVornView& upper = MakeView(0);
        // This width is set by code, not dragged by the user, so the 173 from the lower view must
        // survive. A drag in the upper view is a different case, covered by the next test.
        upper.List()->SetColumnWidth(0, 300);
        views_.clear();
    }
    CVornView& again = MakeView(1);
    std::vector<std::wstring> keys;
    for (const auto& column : again.Columns())
        keys.push_back(column->GetKey());
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"Node", L"Status", L"User2", L"User5", L"Chart"}));
    EXPECT_EQ(again.List()->ColumnWidth(0), 173);
    EXPECT_EQ(again.List()->ColumnWidth(1), 61);
    EXPECT_EQ(again.List()->ColumnWidth(2), 95);
    EXPECT_EQ(again.List()->ColumnWidth(3), 44);
    // The mask has one bit per shown column: 0 for the name, 1 for the status, and n + 1 for user
    // column n, so User2 sets bit 3 and User5 bit 6. That makes 1 + 2 + 8 + 64 = 75. The chart
    // sets no bit.
    EXPECT_EQ(doc_->visible_columns.to_ulong(), (1ul << 0) | (1ul << 1) | (1ul << 3) | (1ul << 6));
    // The chart column shows whole days.
    EXPECT_EQ(again.List()->ColumnWidth(4) % GetChartMetrics().effective_day_width, 0);
}

// Both views show the same widths at the next start: a column takes the
// width the user gave it last, in whichever view; a column sized in
// neither keeps the lower view's width.
TEST_F(VornViewTest, TheWidthSizedLastInEitherViewIsKept)
{
    struct Case {
        const char* name;
        std::vector<int> sizedBy; // the views that widen the name column, in order
        int kept;                 // the view whose name width is kept
    };
    const Case cases[] = {
        {"upper only", {0}, 0},
        {"lower only", {1}, 1},
        {"upper, then lower", {0, 1}, 1},
        {"lower, then upper", {1, 0}, 0},
    };
    // Drags the right border of the name column with real mouse events, starting one pixel inside
    // the edge. The header thus sees a resize by the user, which SetColumnWidth does not imitate.
    auto widen = [](CVornView& view, int dx) {
        QHeaderView* header = view.Header();
        QWidget* port = header->viewport();
        const QPoint from(header->sectionSize(0) - 1, port->height() / 2);
        QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(port, from + QPoint(dx, 0));
        QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, from + QPoint(dx, 0));
    };
    CProfile& store = app_.GetProfile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both widths are put back for every case, since closing the views of the case before has
        // overwritten them.
        store.SetInt(L"View", L"NodeCX", 100);
        store.SetInt(L"View", L"StatusCX", 50);
        CVornView& upper = MakeView(0);
        CVornView& lower = MakeView(1);
        CVornView* view[] = {&upper, &lower};
        // The lower view's status column differs; nobody drags it.
        lower.List()->SetColumnWidth(1, 66);
        // Makes the drags differ: the first moves the border 20 + 10 = 30 pixels, the second 20 +
        // 20 = 40. Both views start from the same stored width, so the result tells which one was
        // kept.
        int step = 0;
        for (int v : c.sizedBy)
            widen(*view[v], 20 + 10 * ++step);
        // Read while the views still exist; the clear below destroys them and leaves the settings
        // to compare with.
        const int kept = view[c.kept]->List()->ColumnWidth(0);
        ASSERT_GT(kept, 100) << "the drag sized the column";
        views_.clear();
        EXPECT_EQ(store.GetInt(L"View", L"NodeCX", 0), kept);
        EXPECT_EQ(store.GetInt(L"View", L"StatusCX", 0), 66);
    }
}

// A view sized and filled before its window shows (as the lower view of a
// split restored at the start) paints its chart as a view shown first does.
TEST_F(VornViewTest, AViewLaidOutBeforeItShowsPaintsItsChart)
{
    // The reference view follows the usual order in MakeView: shown first, filled afterwards. The
    // second view does the same steps with show() last.
    CVornView& shownFirst = MakeView(0);
    views_.push_back(std::make_unique<CVornView>(doc_.get(), &view_host_, 1));
    CVornView& laidOutFirst = *views_.back();
    // Same size as the reference, so the chart lies at the same place in both pictures.
    laidOutFirst.resize(shownFirst.size());
    laidOutFirst.OnInitialUpdate();
    laidOutFirst.UpdateList();
    laidOutFirst.show();
    QApplication::processEvents();
    QImage shots[2];
    QRect chart;
    CVornView* views[] = {&shownFirst, &laidOutFirst};
    for (int v : {0, 1}) {
        CVornListCtrl* list = views[v]->List();
        ASSERT_GT(list->ItemCount(), 1);
        const QRect row = list->ItemRect(1);
        // Twenty days of the folder's row. After the loop this holds the second view's rectangle,
        // which is used to cut both pictures, so a different column layout would also make the
        // comparison fail.
        chart = QRect(ChartLeft(*views[v]), row.top(), 20 * GetChartMetrics().effective_day_width, row.height());
        // Images compare equal only in matching formats, so both are brought to one without alpha.
        shots[v] = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    EXPECT_EQ(shots[1].copy(chart), shots[0].copy(chart));
}

TEST_F(VornViewTest, HeaderLabelsMarkMonthsYearsHolidaysAndToday)
{
    DayValue newYear;
    newYear.name = L"元日";
    // A value of zero over a single day makes that date a holiday for this file's calendar.
    newYear.value = 0.0;
    newYear.begin = Day(2025, 1, 1);
    newYear.end = Day(2025, 1, 1);
    doc_->GetCalendar(file_, true)->AddRule(newYear);

    CVornView& view = MakeView();
    // Today, Friday the 10th, stands 12 days after the default date.
    view.Header()->viewport()->grab();
    // The grab just before makes the header paint, and the labels of that paint are what is read
    // here. Without it there might be no labels yet.
    const auto& labels = view.Header()->LastLabels();
    ASSERT_FALSE(labels.empty()) << view.Header()->ChartLeft() << " " << view.Header()->ChartRight() << " " << view.Header()->count();
    const int dw = GetChartMetrics().effective_day_width;
    const int todayX = ChartLeft(view) + 12 * dw;
    // Looks for an exact text at an exact x, so a right label in the wrong day cell does not
    // count.
    auto findAt = [&](const std::wstring& text, int x) {
        return std::find_if(labels.begin(), labels.end(),
                            [&](const ScaleLabel& l) { return l.text == text && l.x == x; }) != labels.end();
    };
    EXPECT_TRUE(findAt(L"10", todayX));
    EXPECT_TRUE(findAt(L"金", todayX));
    // 2024-05-01 lies 3 days in: the first month label names the year.
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const ScaleLabel& l) { return l.text == L"5月 (2024年)"; }));

    // Across the year's end: the new year is named, its holiday coloured.
    view.SetChartDate(Day(2024, 12, 20));
    view.Header()->viewport()->grab();
    const auto& after = view.Header()->LastLabels();
    // December 20 plus 12 days is January 1, so the new year stands in the same cell as today did
    // before.
    const int newYearX = ChartLeft(view) + 12 * dw;
    EXPECT_TRUE(std::any_of(after.begin(), after.end(), [](const ScaleLabel& l) { return l.text == L"1月 (2025年)"; }));
    int holidayLabels = 0;
    for (const ScaleLabel& l : after) {
        // Keeps the count to the labels centred in a day cell; others, such as month names, could
        // share the same x.
        if (!l.centred)
            continue;
        if (l.x == newYearX) {
            EXPECT_EQ(l.color, ScaleLabelColor::Holiday);
            ++holidayLabels;
        } else if (l.x == newYearX + dw) {
            // January 2 has no rule and is a Thursday, so the holiday colour must stop after one
            // day.
            EXPECT_EQ(l.color, ScaleLabelColor::Working);
        }
    }
    // Also proves that the loop met the holiday's labels at all, as the colour checks alone would
    // pass with none.
    EXPECT_EQ(holidayLabels, 2); // the day number and the weekday letter
}

TEST_F(VornViewTest, CaptionClicksSortByTheColumnsOwnKey)
{
    CProfile& store = app_.GetProfile();
    // With the status column off, user column 4 moves up to index 1. The command must follow the
    // column, not its position: index 1 sends 33181 here, but 33177 when the status column is
    // there.
    store.SetString(L"View", L"StatusEnable", L"false");
    store.SetString(L"Column04", L"Enable", L"true");
    CVornView& view = MakeView();
    doc_->SelectTask(folder_);
    view.OnCaptionClick(1);
    view.OnCaptionClick(0);
    view.OnCaptionClick(2); // the chart
    view.OnCaptionClick(9); // no such column
    // Two commands from four clicks: the chart and the index past the last column send nothing.
    EXPECT_EQ(view_host_.sent, (std::vector<int>{33181, 32871}));
    // Nothing when nothing is selected (no folder to sort).
    doc_->ClearSelection();
    view.OnCaptionClick(0);
    EXPECT_EQ(view_host_.sent.size(), 2u);
}

TEST_F(VornViewTest, FindNextSearchesTheTabsRows)
{
    CVornView& view = MakeView();
    FindRequest request;
    request.text = L"abc";
    doc_->SelectTask(a_);
    // The lower-case, half-width text matches the full-width capitals "ＡＢＣ", so the search ignores
    // both case and character width.
    EXPECT_EQ(view.FindNext(request), c_);
    request.text = L"ＢＥＴＡ";
    EXPECT_EQ(view.FindNext(request), b_);

    // On "完了を隠す" a finished task is not found.
    doc_->NoteTaskChange(b_);
    // A stop date counts as finished too, so tab 1 hides beta just as it would for an actual end
    // date.
    b_->stop = Day(2024, 5, 9);
    ASSERT_TRUE(doc_->CommitTaskChange());
    doc_->ResetTaskCache();
    view.SelectTab(1);
    // The search stays within the rows of the current tab and gives null when none of them
    // matches.
    EXPECT_EQ(view.FindNext(request), nullptr);
}

TEST_F(VornViewTest, RowsRebuildAfterAnEditThroughTheDocument)
{
    CVornView& view = MakeView();
    ASSERT_EQ(Items(view), (std::vector<CTask*>{file_, folder_, a_, b_, c_}));
    // Switched on so that the check below can see the document change switch it off again.
    view.SetPaintSuppressed(true);

    // A rename queues the task: the rows stay, only their subtree repaints.
    Rename(a_, L"alpha 2");
    doc_->AddModifiedTask(a_);
    view.OnDocChange(DocChange{});
    EXPECT_EQ(Items(view), (std::vector<CTask*>{file_, folder_, a_, b_, c_}));
    EXPECT_FALSE(view.IsPaintSuppressed());
    // Empties the queue, so the next step starts without the renamed task in it.
    doc_->ClearModifiedTasks();

    // A new task made through the document: the task cache's generation
    // moved, so the rows are collected again even with a queued task.
    doc_->NoteTaskChange(folder_);
    doc_->SelectTask(b_);
    // The new task goes directly after beta, on the same level. The pointer is held here because
    // the row check compares against it.
    TaskPtr made = doc_->NewTask(b_);
    ASSERT_TRUE(made);
    doc_->ResetTaskCache();
    ASSERT_TRUE(doc_->CommitTaskChange());
    doc_->AddModifiedTask(made.get());
    view.OnDocChange(DocChange{});
    EXPECT_EQ(Items(view), (std::vector<CTask*>{file_, folder_, a_, b_, made.get(), c_}));

    // Closing the folder (a cache reset without queued tasks) rebuilds too.
    doc_->ClearModifiedTasks();
    // The closed folder keeps its own row; alpha, beta and the new task below it go.
    folder_->open = false;
    doc_->ResetTaskCache();
    view.OnDocChange(DocChange{});
    EXPECT_EQ(Items(view), (std::vector<CTask*>{file_, folder_, c_}));
}

TEST_F(VornViewTest, TheChartFollowsTheSelection)
{
    CVornView& view = MakeView();
    const DateValue start = view.ChartDate();
    ASSERT_EQ(start.Value(), Day(2024, 4, 28).Value());
    // May be a fraction, since the window need not end on a day's border; hence the rounding up
    // below.
    const double days = view.VisibleDays();
    ASSERT_GT(days, 10);

    // A task planned after the visible window moves the chart to its begin.
    const DateValue later(start.Value() + std::ceil(days) + 30);
    doc_->NoteTaskChange(c_);
    c_->begin = later;
    // The begin lies at least 30 days beyond the right edge: with 40.5 visible days it would be 41
    // + 30 = 71 days after the start.
    c_->end = DateValue(later.Value() + 2);
    ASSERT_TRUE(doc_->CommitTaskChange());
    doc_->ResetTaskCache();
    doc_->SelectTask(c_);
    // The document's selection alone does not move the chart; the view acts on this message.
    view.OnAppMessage(UM_SELECTION_CHANGED, 0, 0);
    EXPECT_EQ(view.ChartDate().Value(), later.Value());

    // A task that ended before the window: the chart goes to its begin.
    doc_->NoteTaskChange(a_);
    a_->begin = Day(2024, 5, 13);
    a_->end = Day(2024, 5, 14);
    ASSERT_TRUE(doc_->CommitTaskChange());
    doc_->ResetTaskCache();
    // SelectTask adds to the selection, so the earlier task has to be cleared first for alpha to
    // stand alone.
    doc_->ClearSelection();
    doc_->SelectTask(a_);
    view.OnAppMessage(UM_SELECTION_CHANGED, 0, 0);
    EXPECT_EQ(view.ChartDate().Value(), Day(2024, 5, 13).Value());

    // Scrolled far back, the same task lies inside the default window but
    // after the visible one: the default date returns.
    view.SetChartDate(Day(2023, 1, 1));
    view.OnAppMessage(UM_SELECTION_CHANGED, 0, 0);
    EXPECT_EQ(view.ChartDate().Value(), start.Value());
    // A task starting inside the window leaves the chart where it is.
    view.OnAppMessage(UM_SELECTION_CHANGED, 0, 0);
    EXPECT_EQ(view.ChartDate().Value(), start.Value());

    // With auto-seek off the chart stays.
    view.SetAutoSeek(false);
    doc_->ClearSelection();
    doc_->SelectTask(c_);
    view.OnAppMessage(UM_SELECTION_CHANGED, 0, 0);
    // The selected task begins far outside the window and moved the chart earlier in this test, so
    // the unchanged date is due to auto-seek being off.
    EXPECT_EQ(view.ChartDate().Value(), start.Value());
}

namespace {

// Delivers the event at once, without the event queue. As Qt expects, a move names no button but
// lists those held, and a release names the button while the held list is already empty.
void SendMouse(QWidget* target, QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

TEST_F(VornViewTest, DraggingTheScaleKeepsTheGrabbedDateUnderThePointer)
{
    CVornView& view = MakeView();
    QWidget* header = view.Header()->viewport();
    const DateValue start = view.ChartDate();
    const int dw = GetChartMetrics().effective_day_width;
    // Ten days into the scale and two pixels further, so the grab is well inside a day cell.
    const int x = view.Header()->ChartLeft() + 10 * dw + 2;
    SendMouse(header, QEvent::MouseButtonPress, QPoint(x, 5), Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(view.Header()->IsScaleDragging());
    SendMouse(header, QEvent::MouseMove, QPoint(x + 3 * dw, 5), Qt::NoButton, Qt::LeftButton);
    // Moving right by three day widths pulls earlier dates in: from April 28 the chart starts on
    // April 25.
    SendMouse(header, QEvent::MouseButtonRelease, QPoint(x + 3 * dw, 5), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(view.Header()->IsScaleDragging());
    // Three days to the right show three earlier days.
    EXPECT_EQ(view.ChartDate().Value(), start.Value() - 3);

    // A press and release without movement leaves the date.
    SendMouse(header, QEvent::MouseButtonPress, QPoint(x, 5), Qt::LeftButton, Qt::LeftButton);
    // The date stays at three days back: a second drag counts from the date at its own press, so
    // no movement means no change.
    SendMouse(header, QEvent::MouseButtonRelease, QPoint(x, 5), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(view.ChartDate().Value(), start.Value() - 3);
}

TEST_F(VornViewTest, CaptionClickSurvivesTwoPixelsButNotThree)
{
    CVornView& view = MakeView();
    doc_->SelectTask(folder_);
    QWidget* header = view.Header()->viewport();
    // Ten pixels past the border, so the press hits the caption and not the edge that resizes the
    // column.
    const int x = view.List()->ColumnWidth(0) + 10; // inside the status caption
    SendMouse(header, QEvent::MouseButtonPress, QPoint(x, 10), Qt::LeftButton, Qt::LeftButton);
    SendMouse(header, QEvent::MouseMove, QPoint(x + 2, 10), Qt::NoButton, Qt::LeftButton);
    SendMouse(header, QEvent::MouseButtonRelease, QPoint(x + 2, 10), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(view_host_.sent, std::vector<int>{33177});
    SendMouse(header, QEvent::MouseButtonPress, QPoint(x, 10), Qt::LeftButton, Qt::LeftButton);
    SendMouse(header, QEvent::MouseMove, QPoint(x + 3, 10), Qt::NoButton, Qt::LeftButton);
    SendMouse(header, QEvent::MouseButtonRelease, QPoint(x + 3, 10), Qt::LeftButton, Qt::NoButton);
    // Still the single command from the first click: moving three pixels turned the second press
    // into something other than a click.
    EXPECT_EQ(view_host_.sent, std::vector<int>{33177});
}

TEST_F(VornViewTest, ShownTasksFollowTheTabAndTheParent)
{
    doc_->NoteTaskChange(a_);
    a_->end_act = Day(2024, 5, 2);
    a_->begin_act = Day(2024, 5, 1);
    ASSERT_TRUE(doc_->CommitTaskChange());
    doc_->ResetTaskCache();
    CVornView& view = MakeView();
    std::vector<CTask*> shown;
    // With -1 the finished alpha is listed, as the new view stands on the tab that hides nothing.
    // A parent limits the result to the tasks under it, without the folder itself.
    view.CollectShownTasks(shown, -1, folder_);
    EXPECT_EQ(shown, (std::vector<CTask*>{a_, b_}));
    shown.clear();
    // Naming tab 1 applies its rule although the view has not switched to it; a null parent takes
    // in the whole document.
    view.CollectShownTasks(shown, 1, nullptr);
    EXPECT_EQ(shown, (std::vector<CTask*>{file_, folder_, b_, c_}));
}

namespace {

// Records what reaches the main window.
class RecordingTarget : public AppMessageTarget {
public:
    struct Message {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
        bool posted;
        // Compares all four fields, so a sent message does not equal a posted one with the same
        // values.
        bool operator==(const Message&) const = default;
    };
    intptr_t SendAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        log.push_back({message, wParam, lParam, false});
        return 0;
    }
    void PostAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        log.push_back({message, wParam, lParam, true});
    }
    // Sent and posted messages share one list, which keeps their order relative to each other.
    std::vector<Message> log;
};

// Registers the target for the length of a scope and leaves none registered afterwards. It has to
// be declared after its target, so that it is destroyed first. Tests create it after the view,
// which keeps the view's start-up messages out of the log.
class ScopedMainWindow {
public:
    explicit ScopedMainWindow(AppMessageTarget& target) { SetMainWindowTarget(&target); }
    ~ScopedMainWindow() { SetMainWindowTarget(nullptr); }
};

} // namespace

TEST_F(VornViewTest, RightClickOnATabAsksToEditItsFilter)
{
    CTaskFilterSet filters;
    filters.Insert(*CTaskFilter::Create(), -1);
    filters.Insert(*CTaskFilter::Create(), -1);
    view_host_.filters = &filters;
    CVornView& view = MakeView();
    RecordingTarget main;
    ScopedMainWindow scoped(main);
    // Goes through the tab bar's own geometry and a real context menu event, so finding the tab
    // from the position is tested as well.
    auto rightClick = [&](int tab) {
        const QPoint at = view.Tabs()->tabRect(tab).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.Tabs()->mapToGlobal(at));
        QApplication::sendEvent(view.Tabs(), &event);
    };
    rightClick(4); // "＋"
    rightClick(3); // the second filter
    rightClick(0);
    rightClick(1);
    // The second filter is tab 3 and is reported as 3 - 2 = 1, its index in the filter set. "＋" is
    // reported as -3, and the two built-in tabs send nothing. Both messages are posted, so the
    // click handler returns before they are handled.
    const std::vector<RecordingTarget::Message> expected{
        {UM_EDIT_FILTERS, static_cast<uintptr_t>(static_cast<intptr_t>(-3)), 0, true},
        {UM_EDIT_FILTERS, 1, 0, true},
    };
    EXPECT_EQ(main.log, expected);
}

TEST_F(VornViewTest, AClickOnATabTellsTheMainWindow)
{
    CVornView& view = MakeView();
    RecordingTarget main;
    ScopedMainWindow scoped(main);
    view.SelectTab(1);
    ASSERT_EQ(main.log.size(), 2u);
    EXPECT_EQ(main.log[0].message, UM_SELECT_FILE_TAB);
    // The low 16 bits carry the tab, here 1, and the high ones hold 2. The last test meets 0x20000
    // for tab 0 in the same way.
    EXPECT_EQ(main.log[0].lParam, 0x20001);
    EXPECT_EQ(main.log[1], (RecordingTarget::Message{UM_SELECTION_CHANGED, 0, 2, false}));
    // A request from outside selects silently.
    main.log.clear();
    view.OnAppMessage(UM_SELECT_FILE_TAB, 0, 0);
    EXPECT_EQ(view.CurrentTab(), 0);
    // The tab changed, yet nothing was sent, so a request from the main window is not echoed back
    // to it.
    EXPECT_TRUE(main.log.empty());
}

TEST_F(VornViewTest, ANewDayWidthReachesBothViews)
{
    CVornView& upper = MakeView(0);
    CVornView& lower = MakeView(1);
    ChartMetrics& metrics = GetChartMetrics();
    // The metrics are shared by all views, but a new width takes effect in them only after
    // ApplyDayWidth, which is called on one view and must reach both.
    metrics.day_width = 20;
    lower.ApplyDayWidth();
    const int expected = ZoomedDayWidth(20, metrics.zoom_percent);
    EXPECT_EQ(metrics.effective_day_width, expected);
    EXPECT_EQ(upper.Chart().CellWidth(), expected);
    EXPECT_EQ(lower.Chart().CellWidth(), expected);
    QApplication::processEvents();
    upper.List()->viewport()->grab();
    // Events are processed and the list is painted before this check, so the chart column has been
    // fitted to the new width and again holds whole days.
    EXPECT_EQ(upper.List()->ColumnWidth(upper.List()->ColumnCount() - 1) % expected, 0);
}

TEST_F(VornViewTest, TasksInTheRecycleBinArePaintedGrey)
{
    CTask* bin = AddRecycler();
    // Name and priority are the same as alpha's below, so the place in the tree is the one
    // difference left to explain the colour. The solid squares give pixels of the pure text
    // colour, which the exact comparison needs.
    CTask* binned = AddTask(bin, L"■■■■■■");
    binned->priority = 2;
    a_->name = L"■■■■■■";
    a_->priority = 2;
    doc_->ResetTaskCache();
    CProfile& store = app_.GetProfile();
    // Wide enough for the names; the scan below ends at the same 300 pixels and so stays inside
    // this column.
    store.SetInt(L"View", L"NodeCX", 300);
    CVornView& view = MakeView();
    const QImage image = view.List()->viewport()->grab().toImage();
    const QColor gray = QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
    const QColor urgent = ToQColor(GetColorScheme().GetRawColor(kColorTaskNameS));
    auto rowHas = [&](CTask* task, const QColor& colour) {
        const QRect row = view.List()->ItemRect(view.List()->FindItem(task));
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = 40; x < 300; ++x)
                if (image.pixelColor(x, y) == colour)
                    return true;
        return false;
    };
    // A negative index would mean that the task has no row, and the colour checks would then look
    // at nothing useful.
    ASSERT_GE(view.List()->FindItem(binned), 0);
    EXPECT_TRUE(rowHas(binned, gray));
    EXPECT_FALSE(rowHas(binned, urgent));
    EXPECT_TRUE(rowHas(a_, urgent));
}

TEST_F(VornViewTest, ATabThatHidesTheSelectionSelectsTheNearestShownFolder)
{
    // beta finished (hidden by "完了を隠す"); a second task of the folder
    // finished too for the multiple selection.
    CTask* gamma = AddTask(folder_, L"gamma");
    // Both edits are noted first and then committed together.
    for (CTask* task : {b_, gamma}) {
        doc_->NoteTaskChange(task);
        task->begin_act = Day(2024, 5, 1);
        task->end_act = Day(2024, 5, 2);
    }
    ASSERT_TRUE(doc_->CommitTaskChange());
    doc_->ResetTaskCache();
    struct Case {
        const char* name;
        std::vector<CTask*> selected;
        bool active;
        std::vector<CTask*> after; // the document's selection on the tab
    };
    const Case cases[] = {
        {"a hidden task gives way to its folder", {b_}, true, {folder_}},
        {"all of a hidden multiple selection", {b_, gamma}, true, {folder_}},
        {"the hidden ones of a multiple selection leave it", {a_, b_}, true, {a_}},
        {"a shown task stays", {a_}, true, {a_}},
        {"a view that is not the active one changes nothing", {b_}, false, {b_}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh view per case, so no row selection or focus is carried over from the case
        // before.
        views_.clear();
        // Set up as active in every case, since the last case leaves the flag false; the case's
        // own value is applied once the view stands on tab 0.
        view_host_.active = true;
        CVornView& view = MakeView();
        // The tab is kept in the settings, and the case before ended on tab 1, where a new view
        // would start.
        view.SelectTab(0);
        view_host_.active = c.active;
        doc_->ClearSelection();
        for (CTask* task : c.selected)
            doc_->SelectTask(task);
        // Brings the list's marks in line with the document's selection before the tab is
        // switched.
        view.UpdateList();
        view.SelectTab(1);
        EXPECT_EQ(doc_->selection, c.after);
        // An inactive view leaves the document's selection on the hidden beta, so its focused row
        // need not match it.
        if (!c.active)
            continue;
        // What the list marks is what the document holds: the focused row is
        // a selected one, and no hidden task is left behind in the panes.
        const int focused = view.List()->FocusedItem();
        ASSERT_GE(focused, 0);
        EXPECT_TRUE(view.List()->IsItemSelected(focused));
        EXPECT_TRUE(doc_->IsSelected(view.List()->ItemTask(focused)));
    }
}

TEST_F(VornViewTest, ASelectionMadeOutsideOnAHidingTabBringsTheTabThatShowsIt)
{
    doc_->NoteTaskChange(b_);
    b_->begin_act = Day(2024, 5, 1);
    b_->end_act = Day(2024, 5, 2);
    ASSERT_TRUE(doc_->CommitTaskChange());
    doc_->ResetTaskCache();
    CVornView& view = MakeView();
    RecordingTarget main;
    ScopedMainWindow scoped(main);
    view.SelectTab(1);
    // The To-Do pane selects beta: its tasks notice (the rows shown anew)
    // comes before its selection notice.
    doc_->ClearSelection();
    doc_->SelectTask(b_);
    doc_->ResetTaskCache();
    view.UpdateList();
    // Beta has no row on this tab, yet refreshing the rows must not replace it with its folder.
    // That exchange belongs to switching tabs.
    EXPECT_EQ(doc_->selection, std::vector<CTask*>{b_});
    // Drops the messages from the first tab switch, so the entry checked below is the answer to
    // the selection notice.
    main.log.clear();
    view.OnAppMessage(UM_SELECTION_CHANGED, 0, 0);
    EXPECT_EQ(doc_->selection, std::vector<CTask*>{b_}) << "the selection made outside stays";
    ASSERT_FALSE(main.log.empty());
    EXPECT_EQ(main.log[0].message, UM_SELECT_FILE_TAB);
    // Low 16 bits of zero: the view has gone to the first tab, where the finished beta is shown.
    EXPECT_EQ(main.log[0].lParam, 0x20000);
}
