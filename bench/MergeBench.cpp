// Merge of two copies of one task file that differ in about 1% of their tasks
// (edits, reorders, deletions and new tasks on both sides), against building
// one copy's tree; the merge's time per task at 300,000 tasks against that at
// 10,000 (BM_MergeScaling); and its time per task with TZ unset, as on a
// desktop, against TZ set (BM_MergeZone): without TZ every read of the zone
// opens /etc/localtime again, so a read per task shows there first.
//
// "per_task" and the "us_per_task" counters are microseconds per task, which
// is milliseconds per 1,000 tasks. On a loaded 8-core machine the merge
// took about 0.2-0.3 us per task at 10,000 tasks and 1 us at 100,000, with
// TZ unset and set alike; while it read the zone and wrote two records for
// every task on both sides it took 13-25 us unset and 2-4 us set.
#include "model/TaskFileMerger.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

GUID RandomId(std::mt19937_64& rng)
{
    GUID g;
    uint64_t a = rng(), b = rng();
    std::memcpy(&g, &a, 8);
    std::memcpy(reinterpret_cast<char*>(&g) + 8, &b, 8);
    return g;
}

const DateValue kBase = DateValue::FromDate(2024, 5, 15);

// A file of n tasks: folders of 40 children, every 20th task a folder.
TaskPtr BuildTree(int n, uint64_t seed)
{
    std::mt19937_64 rng(seed);
    TaskPtr root = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    std::vector<CTask*> folders{root.get()};
    size_t next = 0;
    for (int i = 0; i < n; ++i) {
        CTask* parent = folders[next];
        if (parent->children.size() >= 40)
            parent = folders[++next];
        TaskPtr t = CTask::Create(parent, nullptr);
        t->id = RandomId(rng);
        t->name = L"タスク " + std::to_wstring(i);
        t->comment = L"comment text of the task";
        t->mt = kBase - static_cast<double>(rng() % 100000) / 86400.0;
        t->ct = t->mt;
        t->ms = static_cast<int32_t>(rng() % 255);
        t->order_key = static_cast<int32_t>(parent->children.size());
        if (i % 20 == 0) {
            t->folder = true;
            folders.push_back(t.get());
        }
    }
    return root;
}

void Collect(CTask* task, std::vector<CTask*>& out)
{
    for (const TaskPtr& c : task->children) {
        out.push_back(c.get());
        Collect(c.get(), out);
    }
}

// About n/100 changes, each stamped as a commit would stamp it.
void ChangeOnePercent(CTask* root, OpenFileInfo& info, uint64_t seed, double minutes)
{
    std::mt19937_64 rng(seed);
    std::vector<CTask*> tasks;
    Collect(root, tasks);
    const DateValue now = kBase + minutes / (24 * 60);
    const size_t changes = tasks.size() / 100;
    // The deleted subtrees stay alive until the end, so a task picked after
    // its folder went is still there to be told apart.
    std::vector<TaskPtr> deleted;
    auto inTree = [root](const CTask* t) {
        while (t->parent)
            t = t->parent;
        return t == root;
    };
    for (size_t i = 0; i < changes; ++i) {
        CTask* t = tasks[rng() % tasks.size()];
        if (!t->parent || !inTree(t))
            continue; // already deleted, or under a deleted folder
        auto stamp = [&](CTask* x) {
            x->mt = now;
            x->ms = (x->ms + 1) % 255;
        };
        switch (i % 4) {
        case 0:
            t->comment = L"edited";
            stamp(t);
            break;
        case 1:
            if (t->parent->children.size() > 1) {
                auto& list = t->parent->children;
                std::swap(list.front(), list.back());
                stamp(t->parent);
            }
            break;
        case 2:
            info.deletions[t->id] = now;
            stamp(t->parent);
            for (const TaskPtr& child : t->parent->children)
                if (child.get() == t)
                    deleted.push_back(child);
            CTask::RemoveChild(t, t->parent);
            break;
        default: {
            CTask* folder = t->folder ? t : t->parent;
            TaskPtr n = CTask::Create(folder, nullptr);
            n->id = RandomId(rng);
            n->name = L"new";
            stamp(n.get());
            stamp(folder);
            break;
        }
        }
    }
    info.mt = now;
}

class Document : public TaskMergeDocument {
public:
    void NoteTaskChange(CTask* task) override { task->dirty = true; }
    TaskPtr NewTask(CTask* folder) override { return CTask::Create(folder, folder); }
    bool ReqTaskAttachmentDownload(int, CTask*, bool, bool) override { return true; }
};

void BM_BuildTree(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TaskPtr root = BuildTree(n, 1);
        benchmark::DoNotOptimize(root.get());
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}

// Reading one copy: the task file's bytes parsed into a tree.
void BM_ParseFile(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    CTaskFile writer;
    OpenFileInfo info;
    info.mt = kBase;
    writer.SetContent(BuildTree(n, 1), info);
    vt::buffer bytes;
    if (!writer.Serialize(bytes)) {
        state.SkipWithError("serialize failed");
        return;
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
    for (auto _ : state) {
        state.PauseTiming();
        vt::buffer copy = bytes;
        CTaskFile reader;
        state.ResumeTiming();
        bool ok = reader.Parse(copy);
        benchmark::DoNotOptimize(ok);
        state.PauseTiming();
        reader.root.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}

// TZ unset (the zone comes from /etc/localtime, as on a desktop) or set, for
// the guard's lifetime.
class ZoneEnvironment {
public:
    explicit ZoneEnvironment(bool set)
    {
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        if (set)
            ::setenv("TZ", "Asia/Tokyo", 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    ~ZoneEnvironment()
    {
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    ZoneEnvironment(const ZoneEnvironment&) = delete;
    ZoneEnvironment& operator=(const ZoneEnvironment&) = delete;

private:
    std::optional<std::string> old_;
};

// Arguments: tasks, and 1 for TZ set (0: unset).
void BM_Merge(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const ZoneEnvironment zone(state.range(1) != 0);
    TaskPtr base = BuildTree(n, 1);
    TaskPtr theirs = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    theirs->CopyTree(*base);
    OpenFileInfo theirInfo;
    ChangeOnePercent(theirs.get(), theirInfo, 3, 20);
    for (auto _ : state) {
        state.PauseTiming();
        TaskPtr ours = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
        ours->CopyTree(*base);
        OpenFileInfo ourInfo;
        ChangeOnePercent(ours.get(), ourInfo, 2, 10);
        Document doc;
        state.ResumeTiming();
        bool merged = CTaskFileMerger().Merge(ours.get(), ourInfo, theirs.get(), theirInfo, doc);
        benchmark::DoNotOptimize(merged);
        state.PauseTiming();
        ours.reset();
        state.ResumeTiming();
    }
    // Time per task, to compare sizes and environments: a linear merge keeps
    // it flat, one that reads the zone per task is slower with TZ unset.
    state.counters["per_task"] =
        benchmark::Counter(static_cast<double>(n) * state.iterations(), benchmark::Counter::kIsRate |
                                                                            benchmark::Counter::kInvert);
}

// One merge of a fresh copy of ours (changed as in BM_Merge) into theirs;
// the milliseconds the merge itself took.
double TimedMerge(const TaskPtr& base, const TaskPtr& theirs, const OpenFileInfo& theirInfo)
{
    TaskPtr ours = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    ours->CopyTree(*base);
    OpenFileInfo ourInfo;
    ChangeOnePercent(ours.get(), ourInfo, 2, 10);
    Document doc;
    const auto start = std::chrono::steady_clock::now();
    const bool merged = CTaskFileMerger().Merge(ours.get(), ourInfo, theirs.get(), theirInfo, doc);
    const auto stop = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(merged);
    return std::chrono::duration<double, std::milli>(stop - start).count();
}

// The time per task of a merge at 300,000 tasks against that at 10,000, in
// one run: each iteration merges both sizes, so that a change in the
// machine's load falls on both (goal: ratio at most 1.3). The counters give
// the medians per task in microseconds and their ratio.
void BM_MergeScaling(benchmark::State& state)
{
    constexpr int kSmall = 10000;
    constexpr int kLarge = 300000;
    struct Size {
        int n;
        TaskPtr base;
        TaskPtr theirs;
        OpenFileInfo theirInfo;
        std::vector<double> perTaskUs;
    };
    Size sizes[2] = {{kSmall, nullptr, nullptr, {}, {}}, {kLarge, nullptr, nullptr, {}, {}}};
    for (Size& size : sizes) {
        size.base = BuildTree(size.n, 1);
        size.theirs = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
        size.theirs->CopyTree(*size.base);
        ChangeOnePercent(size.theirs.get(), size.theirInfo, 3, 20);
    }
    for (auto _ : state) {
        for (Size& size : sizes) {
            // The small merge is repeated so that its time is not one
            // scheduler slice.
            const int rounds = size.n == kSmall ? 5 : 1;
            for (int round = 0; round < rounds; ++round)
                size.perTaskUs.push_back(TimedMerge(size.base, size.theirs, size.theirInfo) * 1000.0 / size.n);
        }
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double small = median(sizes[0].perTaskUs);
    const double large = median(sizes[1].perTaskUs);
    state.counters["us_per_task_10k"] = small;
    state.counters["us_per_task_300k"] = large;
    state.counters["ratio"] = small > 0 ? large / small : 0;
}

// The time per task of a merge with TZ unset and with TZ set, at 10,000 and
// 100,000 tasks, in one run: each iteration merges every size in both
// environments in turn, so that a change in the machine's load falls on all
// of them. The counters give the medians per task in microseconds (ms per
// 1,000 tasks) and, per size, unset against set: a cost per task that
// depends on the environment (a read of the zone per task) shows as a ratio
// well above 1.
void BM_MergeZone(benchmark::State& state)
{
    struct Size {
        int n;
        const char* name;
        TaskPtr base;
        TaskPtr theirs;
        OpenFileInfo theirInfo;
        std::vector<double> perTaskUs[2]; // TZ unset, set
    };
    Size sizes[2] = {{10000, "10k", nullptr, nullptr, {}, {}}, {100000, "100k", nullptr, nullptr, {}, {}}};
    for (Size& size : sizes) {
        size.base = BuildTree(size.n, 1);
        size.theirs = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
        size.theirs->CopyTree(*size.base);
        ChangeOnePercent(size.theirs.get(), size.theirInfo, 3, 20);
    }
    for (auto _ : state) {
        for (Size& size : sizes) {
            // The small merge is repeated so that its time is not one
            // scheduler slice.
            const int rounds = size.n == 10000 ? 5 : 1;
            for (int set = 0; set < 2; ++set) {
                const ZoneEnvironment zone(set != 0);
                for (int round = 0; round < rounds; ++round)
                    size.perTaskUs[set].push_back(TimedMerge(size.base, size.theirs, size.theirInfo) * 1000.0 /
                                                  size.n);
            }
        }
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    for (const Size& size : sizes) {
        const double unset = median(size.perTaskUs[0]);
        const double set = median(size.perTaskUs[1]);
        state.counters[std::string("us_per_task_") + size.name + "_tz_unset"] = unset;
        state.counters[std::string("us_per_task_") + size.name + "_tz_set"] = set;
        state.counters[std::string("unset_vs_set_") + size.name] = set > 0 ? unset / set : 0;
    }
}

} // namespace

#define SIZES ->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond)->Complexity()
BENCHMARK(BM_BuildTree) SIZES;
BENCHMARK(BM_ParseFile) SIZES;
BENCHMARK(BM_Merge)
    ->ArgNames({"tasks", "tz_set"})
    ->ArgsProduct({{10000, 100000, 300000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeScaling)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MergeZone)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
