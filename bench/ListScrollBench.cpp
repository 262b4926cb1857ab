// Scrolling the task list of a document of 100,000 tasks: each step moves the
// list by one screen (BM_ScrollByScreen) or by one row (BM_ScrollByRow) and
// renders the viewport offscreen, the rows painted as a view paints them: the
// name text, then the chart cells through the chart context and the cell
// renderer. The goal is below 16 ms per step. Run on a Release build.
#include "BenchPlan.h"

#include "view/ChartCellRender.h"
#include "view/ChartContext.h"
#include "view/ColorScheme.h"
#include "view/VornListCtrl.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <unistd.h>

namespace {

// One lazily built screen serves both benchmarks, so the plan and the window are set up outside
// the timed loops. A step changes the top index and renders the viewport into an image; the list
// hands rows to the owner, which draws the name and passes the chart part to the context. The
// context gets the owner as its cell painter, so cells come back through it to be counted before
// the real renderer draws them. The counts belong to the shared owner and have to be zeroed at the
// start of a run.
constexpr int kRowHeight = 20;
constexpr int kDayWidth = 14;
const DateValue kToday = bench::Today();

// Paints rows as the view does: text columns, then the chart row.
class BenchOwner : public ListCtrlOwner, public ChartRowPainter {
public:
    BenchOwner() : context_(this) {}

    void SetRowColor(uint32_t color) override { render_.SetRowColor(color); }
    void DrawRow(QPainter* painter, const std::vector<ChartCellFlags>& flags, int left, int top, int count) override
    {
        // Counts the cells whose flags lack CCF_PAINTED. The comparison adds 1 or 0, and the count
        // is taken before the renderer receives the flags.
        for (int i = 0; i < count; ++i)
            painted_cells += (flags[static_cast<size_t>(i)] & CCF_PAINTED) == 0;
        render_.DrawRow(painter, flags, left, top, count);
    }
    long long painted_rows = 0;
    long long painted_cells = 0;

    void PaintListRow(const ListRowPaint& row) override
    {
        ++painted_rows;
        QPainter& p = *row.painter;
        const int nameWidth = list->ColumnWidth(0);
        p.fillRect(QRect(row.rect.left(), row.rect.top(), nameWidth, row.rect.height()),
                   row.selected ? QColor(200, 220, 255) : QColor(Qt::white));
        // The text starts 40 pixels in plus 16 per level, so a task at level 2 starts 72 pixels
        // from the row's left edge.
        p.drawText(QRect(row.rect.left() + row.task->GetLevel() * 16 + 40, row.rect.top(), nameWidth, kRowHeight),
                   Qt::AlignVCenter, QString::fromStdWString(row.task->name));
        const int chartLeft = nameWidth;
        const int chartWidth = list->ColumnWidth(list->ColumnCount() - 1);
        ChartRowParams params;
        // The slot is the row's place on the screen, not its index in the list: a row whose top is
        // at 60 has slot 3 whatever the scroll position.
        params.row_slot = row.rect.top() / kRowHeight;
        params.item = row.item;
        params.task = row.task;
        params.painter = row.painter;
        params.left = chartLeft;
        params.right = chartLeft + chartWidth;
        params.top = row.rect.top();
        // QRect::bottom() is the last pixel inside the row, so 1 is added to get the edge below
        // it: top 60 and height 20 give 79, passed as 80.
        params.bottom = row.rect.bottom() + 1;
        params.first_date = date;
        params.selected = row.selected;
        params.repaint_all = row.repaint_all;
        params.cursor_column = row.hovered_day;
        params.day_values = day_values.data();
        params.day_value_count = day_values.size();
        params.day_calendar = calendar;
        params.renderer = this;
        context_.DrawRow(params);
    }
    int GetRowHeight() const override { return kRowHeight; }
    int GetDayWidth() const override { return kDayWidth; }
    DateValue GetChartDate() const override { return date; }
    void SetChartDate(const DateValue& d) override { date = d; }
    void ResetChartCache() override
    {
        ++resets;
        context_.ResetCache();
    }
    long long resets = 0;
    void PostViewCommand(int) override {}

    // Needs calendar set and the chart column already at its final width, since the context's
    // geometry and the number of day values are derived from them.
    void Setup(CVornDoc* doc, int width, int height)
    {
        ColorScheme scheme;
        render_.UpdateColors(scheme);
        render_.SetCellSize(kDayWidth, kRowHeight);
        context_.SetDocument(doc);
        context_.SetGeometry(kDayWidth, kRowHeight, width, height);
        // One more than the whole columns, so that a cut-off last day has a value too: a width of
        // 1040 gives 74 whole days and 75 values.
        day_values.resize(static_cast<size_t>(width / kDayWidth + 1));
        for (size_t i = 0; i < day_values.size(); ++i)
            day_values[i] = calendar->GetDayInfo(date + static_cast<double>(i)).value;
    }

    // Neither pointer is owned: the list belongs to ListScreen and the calendar to the document's
    // file info.
    CVornListCtrl* list = nullptr;
    CCalendar* calendar = nullptr;
    DateValue date = kToday - 30.0;
    std::vector<double> day_values;

private:
    CChartCellRender render_;
    CChartContext context_;
};

// Members are destroyed in reverse order, so the list goes before the owner and the document it
// refers to, and the document before the app.
struct ListScreen {
    std::unique_ptr<CVornApp> app;
    std::unique_ptr<CVornDoc> doc;
    BenchOwner owner;
    std::unique_ptr<CVornListCtrl> list;
    QImage image;

    explicit ListScreen(int tasks)
    {
        app = bench::StartApp("vorn-listscroll");
        doc = std::make_unique<CVornDoc>();
        CTask* file = bench::AddPlanFile(*doc, L"plan", true);
        owner.calendar = doc->file_infos[file].calendar.get();
        // The fixed seed gives the same dates in each run, which keeps results comparable.
        std::mt19937 rng(1);
        bench::FillFolders({file}, tasks, 100, [&](CTask* t, int i) {
            t->name = L"タスク " + std::to_wstring(i);
            bench::PlanAroundToday(t, rng);
        });
        doc->ResetTaskCache();
        TaskRowList rows;
        rows.collapse_closed = true;
        doc->GetViewRows(rows);
        std::vector<CTask*> items;
        for (const TaskRow& row : rows.rows)
            items.push_back(row.task);

        list = std::make_unique<CVornListCtrl>(owner, doc.get());
        // Set before the list is shown, because PaintListRow reads the column widths through this
        // pointer.
        owner.list = list.get();
        list->SetColumnCount(2);
        list->SetColumnWidth(0, 240);
        list->SetHeaderHeight(40);
        list->resize(1280, 840);
        list->show();
        QApplication::processEvents();
        list->SetItems(std::move(items));
        list->FitChartColumn();
        owner.Setup(doc.get(), list->ColumnWidth(1), list->viewport()->height());
        list->SetTopIndex(list->ItemCount() / 2);
        image = QImage(list->viewport()->size(), QImage::Format_RGB32);
    }

    void Render()
    {
        // render() paints at once instead of queuing a paint event, so the painting falls within
        // the timed step.
        QPainter painter(&image);
        list->viewport()->render(&painter);
    }
};

std::unique_ptr<ListScreen> g_screen;

ListScreen& Shared()
{
    // Built on first use, as the widget needs the QApplication that main creates.
    if (!g_screen)
        g_screen = std::make_unique<ListScreen>(100000);
    return *g_screen;
}

void Scroll(benchmark::State& state, int rows)
{
    ListScreen& s = Shared();
    const int middle = s.list->ItemCount() / 2;
    s.list->SetTopIndex(middle);
    int direction = 1;
    // The library may call a benchmark several times with different iteration counts; without the
    // reset, earlier calls would inflate the averages.
    s.owner.painted_rows = 0;
    s.owner.painted_cells = 0;
    s.owner.resets = 0;
    for (auto _ : state) {
        int top = s.list->TopIndex() + direction * rows;
        // The step that crosses the limit is still taken and the next one turns back. With a
        // middle of 50000 and steps of 40, top reaches 52040, then returns to 52000.
        if (top > middle + 2000 || top < middle - 2000)
            direction = -direction;
        s.list->SetTopIndex(top);
        s.Render();
    }
    state.counters["rows"] = benchmark::Counter(static_cast<double>(s.owner.painted_rows),
                                                benchmark::Counter::kAvgIterations);
    state.counters["resets"] = benchmark::Counter(static_cast<double>(s.owner.resets), benchmark::Counter::kAvgIterations);
    state.counters["cells"] = benchmark::Counter(static_cast<double>(s.owner.painted_cells),
                                                 benchmark::Counter::kAvgIterations);
}

void BM_ScrollByScreen(benchmark::State& state) { Scroll(state, Shared().list->VisibleRowCount()); }
void BM_ScrollByRow(benchmark::State& state) { Scroll(state, 1); }

BENCHMARK(BM_ScrollByScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollByRow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform name when QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Destroys the widgets while the QApplication still exists; left to static destruction, they
    // would outlive it.
    g_screen.reset();
    return 0;
}
