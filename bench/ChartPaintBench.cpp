// Painting the chart: one screen of rows (40 rows x 90 days of 14 x 20
// pixels) into an image, from a document of 100,000 tasks whose file
// calendar has weekend holidays. BM_PaintScreen paints every cell (after a
// scroll); BM_RepaintAfterOneChange changes one task and repaints the screen
// through the row cache, which paints only that row's changed cells;
// BM_RepaintChangedRow repaints the one changed row alone (what the list
// invalidates). Run on a Release build.
#include "BenchPlan.h"

#include "foundation/settings/Profile.h"
#include "view/ChartCellRender.h"
#include "view/ChartContext.h"
#include "view/ColorScheme.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <unistd.h>

namespace {

constexpr int kRows = 40;
constexpr int kDays = 90;
constexpr int kCellWidth = 14;
constexpr int kCellHeight = 20;

const DateValue kToday = bench::Today();

// Counts the cells the context hands over for painting, then paints them.
class CountingPainter : public ChartRowPainter {
public:
    explicit CountingPainter(CChartCellRender& render) : render_(render) {}
    void SetRowColor(uint32_t color) override { render_.SetRowColor(color); }
    void DrawRow(QPainter* painter, const std::vector<ChartCellFlags>& flags, int left, int top, int count) override
    {
        for (int i = 0; i < count; ++i)
            cells += (flags[i] & CCF_PAINTED) == 0;
        render_.DrawRow(painter, flags, left, top, count);
    }
    long long cells = 0;

private:
    CChartCellRender& render_;
};

struct Screen {
    std::unique_ptr<CVornApp> app;
    std::unique_ptr<CVornDoc> doc;
    CTask* file = nullptr;
    CCalendar* calendar = nullptr;
    TaskRowList rows;
    size_t firstRow = 0;
    ColorScheme scheme;
    CChartCellRender render;
    CountingPainter counting{render};
    CChartContext context{&counting};
    QImage image{kDays * kCellWidth, kRows * kCellHeight, QImage::Format_RGB32};
    std::vector<double> dayValues;
    DateValue first;
    int changedSlot = 20;

    explicit Screen(int tasks)
    {
        app = bench::StartApp("vorn-chartpaint");
        doc = std::make_unique<CVornDoc>();
        file = bench::AddPlanFile(*doc, L"plan", true);
        calendar = doc->file_infos[file].calendar.get();
        calendar->SetTimeOffset(0);
        std::mt19937 rng(1);
        bench::FillFolders({file}, tasks, 100, [&](CTask* t, int) {
            bench::PlanAroundToday(t, rng);
            if (rng() % 3 == 0) {
                t->p = true;
                t->deg = static_cast<double>(rng() % 100);
            }
        });
        doc->ResetTaskCache();
        doc->GetViewRows(rows);
        firstRow = rows.rows.size() / 2;
        first = kToday - 30.0;
        // The task that changes: a task (not a folder) whose plan ends well
        // inside the view.
        for (int slot = 20; slot < kRows; ++slot) {
            CTask* t = rows.rows[firstRow + slot].task;
            const double end = t->end - first;
            if (!t->folder && end > 10 && end < kDays - 10) {
                changedSlot = slot;
                break;
            }
        }

        // A light scheme with translucent blends, as a user's settings hold.
        CProfile& store = app->GetProfile();
        const wchar_t* colors[][2] = {
            {L"Bg", L"255,255,255"},        {L"BgOdd", L"0,0,0,12"},          {L"BgToday", L"255,200,0,60"},
            {L"BgHoliday", L"255,0,0,30"},  {L"ColSelFocused", L"0,0,255,40"}, {L"Plan", L"120,170,240"},
            {L"PlanEdge", L"40,70,140"},    {L"Act", L"90,190,90"},            {L"Border", L"160,160,160"},
            {L"BorderWeek", L"210,210,210"}, {L"BorderMonth", L"120,120,120"}, {L"ProgLeft", L"230,40,40"},
            {L"ProgRight", L"40,120,230"},
        };
        for (const auto& c : colors)
            store.SetString(L"ColorSet00", c[0], c[1]);
        store.SetString(L"ColorSet01", L"Plan", L"170,190,220");
        store.SetString(L"ColorSet01", L"Act", L"150,200,150");
        scheme.Load(store);
        render.UpdateColors(scheme);
        render.SetCellSize(kCellWidth, kCellHeight);
        context.SetDocument(doc.get());
        context.SetCollapse(3, false);
        context.SetGeometry(kCellWidth, kCellHeight, kDays * kCellWidth, kRows * kCellHeight);
        image.fill(Qt::white);
    }

    ChartRowParams Params(int slot, QPainter& painter)
    {
        ChartRowParams p;
        p.row_slot = slot;
        p.item = static_cast<int>(firstRow) + slot;
        p.task = rows.rows[firstRow + slot].task;
        p.painter = &painter;
        p.left = 0;
        p.right = kDays * kCellWidth;
        p.top = slot * kCellHeight;
        p.bottom = p.top + kCellHeight;
        p.first_date = first;
        p.day_values = dayValues.data();
        p.day_value_count = dayValues.size();
        p.day_calendar = calendar;
        p.renderer = &counting;
        return p;
    }

    // What the view does once per paint: the day values of its calendar.
    void ComputeDayValues()
    {
        dayValues.resize(kDays);
        for (int i = 0; i < kDays; ++i)
            dayValues[i] = calendar->GetDayInfo(first + static_cast<double>(i)).value;
    }

    void PaintRows(int from, int to)
    {
        QPainter painter(&image);
        ComputeDayValues();
        for (int slot = from; slot < to; ++slot)
            context.DrawRow(Params(slot, painter));
    }
};

Screen& SharedScreen()
{
    static Screen screen(100000);
    return screen;
}

void BM_PaintScreen(benchmark::State& state)
{
    Screen& s = SharedScreen();
    s.counting.cells = 0;
    for (auto _ : state) {
        s.context.ResetCache();
        s.PaintRows(0, kRows);
    }
    state.counters["cells"] = benchmark::Counter(static_cast<double>(s.counting.cells),
                                                 benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PaintScreen)->Unit(benchmark::kMillisecond);

// Moves the plan end of one task by three days, back and forth.
void ChangeOne(Screen& s, int& step)
{
    CTask* task = s.rows.rows[s.firstRow + s.changedSlot].task;
    task->end = task->end + ((step++ & 1) ? -3.0 : 3.0);
    CCalendar::ForgetTask(task);
}

void BM_RepaintAfterOneChange(benchmark::State& state)
{
    Screen& s = SharedScreen();
    s.context.ResetCache();
    s.PaintRows(0, kRows);
    s.counting.cells = 0;
    int step = 0;
    for (auto _ : state) {
        ChangeOne(s, step);
        s.PaintRows(0, kRows);
    }
    state.counters["cells"] = benchmark::Counter(static_cast<double>(s.counting.cells),
                                                 benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RepaintAfterOneChange)->Unit(benchmark::kMicrosecond);

void BM_RepaintChangedRow(benchmark::State& state)
{
    Screen& s = SharedScreen();
    s.context.ResetCache();
    s.PaintRows(0, kRows);
    s.counting.cells = 0;
    int step = 0;
    for (auto _ : state) {
        ChangeOne(s, step);
        s.PaintRows(s.changedSlot, s.changedSlot + 1);
    }
    state.counters["cells"] = benchmark::Counter(static_cast<double>(s.counting.cells),
                                                 benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RepaintChangedRow)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // VORN_CHART_IMAGE=path.png keeps the last painted screen for a look.
    if (const char* path = std::getenv("VORN_CHART_IMAGE"))
        SharedScreen().image.save(QString::fromLocal8Bit(path));
    return 0;
}
