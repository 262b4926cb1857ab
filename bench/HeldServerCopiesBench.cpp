// The write of the server copies kept for the next start
// ("server-copies.ini") after an upload: the synchronised file's entry takes
// the new copy's digest and orders and the list is written whole, at
// 1,000, 10,000 and 100,000 task ids in the file (folders of 40 children,
// every 20th task a folder): the file alone in the list, and beside nine
// other files of 1,000 task ids.
//
// The list's worker writes it: "ui" times what the save's thread waits for
// (the entry kept, the list handed over; the previous write is done before,
// as saves come seconds apart), "written" the list on disk as well (the
// worker's write, waited for).
//
// "per_id" is the time per task id of the uploaded file, in seconds with an
// SI prefix ("1.5u" is 1.5 microseconds); "bytes" the size of the list
// written. Growth: the complexity lines at the end.
#include "document/HeldServerCopies.h"
#include "foundation/app/AppFolders.h"
#include "foundation/io/FileApi.h"
#include "foundation/text/Unicode.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

namespace {

GUID RandomId(std::mt19937_64& rng)
{
    GUID g;
    const uint64_t a = rng(), b = rng();
    std::memcpy(&g, &a, 8);
    std::memcpy(reinterpret_cast<char*>(&g) + 8, &b, 8);
    return g;
}

// The orders of a file of n tasks: folders of 40 children, every 20th task
// a folder.
FolderOrders OrdersOf(int n, std::mt19937_64& rng)
{
    FolderOrders orders;
    std::vector<GUID> folders{GUID_NULL};
    size_t next = 0;
    for (int i = 0; i < n; ++i) {
        if (orders[folders[next]].size() >= 40)
            ++next;
        const GUID id = RandomId(rng);
        orders[folders[next]].push_back(id);
        if (i % 20 == 0)
            folders.push_back(id);
    }
    return orders;
}

OpenFileInfo SyncedRecord(int n, std::mt19937_64& rng)
{
    OpenFileInfo record;
    record.id = RandomId(rng);
    record.inet = true;
    record.mt = DateValue::FromDateTime(2024, 5, 10, 9, 0, 0);
    Sha1Digest digest{};
    for (uint8_t& byte : digest)
        byte = static_cast<uint8_t>(rng());
    record.held_server_copy = digest;
    record.held_server_orders = std::make_shared<const FolderOrders>(OrdersOf(n, rng));
    return record;
}

class SettingsFolder {
public:
    SettingsFolder()
    {
        char tmpl[] = "/tmp/vorn-bench-copies-XXXXXX";
        path_ = ::mkdtemp(tmpl) ? tmpl : "";
        folders::SetSettingsFolder(WidePath(path_) + L"/");
    }
    ~SettingsFolder()
    {
        folders::SetSettingsFolder(L"");
        if (path_.empty())
            return;
        vt::RemoveFile(path_ + "/" + NativePath(HeldServerCopies::kFileName));
        const std::string command = "rmdir '" + path_ + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", path_.c_str());
    }
    bool ok() const { return !path_.empty(); }
    std::string List() const { return path_ + "/" + NativePath(HeldServerCopies::kFileName); }

private:
    std::string path_;
};

// The list holds the uploaded file of n task ids and `others` files of
// 1,000 task ids each; `written`: the time runs until the list is on disk.
void WriteAfterUpload(benchmark::State& state, int others, bool written)
{
    const int n = static_cast<int>(state.range(0));
    SettingsFolder settings;
    if (!settings.ok()) {
        state.SkipWithError("no settings folder");
        return;
    }
    std::mt19937_64 rng(7);
    HeldServerCopies list;
    for (int other = 0; other < others; ++other)
        list.Keep(L"/home/u/plan-" + std::to_wstring(other) + L".xhc5", SyncedRecord(1000, rng));
    const std::wstring plan = L"/home/u/plan.xhc5";
    OpenFileInfo record = SyncedRecord(n, rng);
    list.Keep(plan, record);
    if (!list.Persist() || !list.Flush()) {
        state.SkipWithError("the list was not written");
        return;
    }
    for (auto _ : state) {
        // The upload's copy: another digest, its orders taken anew.
        state.PauseTiming();
        (*record.held_server_copy)[0] ^= 1;
        record.held_server_orders = std::make_shared<const FolderOrders>(*record.held_server_orders);
        const bool before = list.Flush();
        state.ResumeTiming();
        list.Keep(plan, record);
        if (!before || !list.Persist() || (written && !list.Flush())) {
            state.SkipWithError("the list was not written");
            return;
        }
    }
    if (!list.Flush()) {
        state.SkipWithError("the list was not written");
        return;
    }
    std::string bytes;
    vt::ReadWholeFile(settings.List(), bytes, uint64_t{1} << 30);
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.counters["per_id"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetComplexityN(n);
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity();
}

// The synchronised file alone in the list, and beside nine other
// synchronised files of 1,000 task ids.
BENCHMARK_CAPTURE(WriteAfterUpload, alone_ui, 0, false)->Apply(Sizes);
BENCHMARK_CAPTURE(WriteAfterUpload, beside_nine_files_ui, 9, false)->Apply(Sizes);
BENCHMARK_CAPTURE(WriteAfterUpload, alone_written, 0, true)->Apply(Sizes);
BENCHMARK_CAPTURE(WriteAfterUpload, beside_nine_files_written, 9, true)->Apply(Sizes);

} // namespace

BENCHMARK_MAIN();
