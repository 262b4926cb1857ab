// Merge of two copies of one task file that differ in about 1% of their tasks
// (edits, reorders, deletions and new tasks on both sides), against building
// one copy's tree; and the merge's time per task at 300,000 tasks against
// that at 10,000 (BM_MergeScaling).
#include "model/TaskFileMerger.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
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

void BM_Merge(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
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
    state.SetComplexityN(n);
    // Time per task, to compare sizes: a linear merge keeps it flat.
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

} // namespace

#define SIZES ->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond)->Complexity()
BENCHMARK(BM_BuildTree) SIZES;
BENCHMARK(BM_ParseFile) SIZES;
BENCHMARK(BM_Merge) SIZES;
BENCHMARK(BM_MergeScaling)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
