// Task file load and save against pugixml's bare parse and save of the same
// bytes, for files of 10,000, 100,000 and 300,000 tasks.
//
// Besides the Google Benchmark run, two modes of its own:
//   TaskFileBench --memory        peak and retained heap while loading, ours
//                                 against pugixml's document of the same file
//   TaskFileBench --fresh [runs]  each load timed in a new process (the file
//                                 read from disk, the parse timed alone)
//   TaskFileBench --sample N path writes the sample file of N tasks
//   TaskFileBench --fresh-child ours|pugi path   one timed load
#include "model/TaskFile.h"

#include "foundation/io/ByteSink.h"
#include "foundation/text/Unicode.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <map>
#include <new>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Times and weighs the reading and writing of a task file beside pugixml doing the same job on the
// same content. GetSample builds one tree and its serialized bytes per size and keeps them for the
// life of the process, so the benchmarks and both reports work on shared samples. main picks the
// mode from the first argument and falls through to the registered benchmarks when none matches.
// In the memory mode, allocations by operator new and by pugixml run through one pair of counting
// functions, and the report reads differences of those counters. In the fresh mode the program
// starts itself again for each timed load and reads the milliseconds back through a pipe.
extern char** environ;

// ---- heap accounting (every operator new and every pugixml allocation) ------------

// The replaced operator new takes its memory from malloc.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

bool g_counting = false; // only --memory counts (it costs every allocation)
// Signed, because a block taken before counting began and freed during it is subtracted without
// ever having been added. Only differences from a base reading mean anything, not the absolute
// value.
std::atomic<long long> g_heapNow{0};
std::atomic<long long> g_heapPeak{0};

// Adds a block to the running total and raises the peak if the new total passes it. The size is
// what malloc reports for the block, not what was asked for, so NoteFree can subtract the same
// figure without a stored size.
void NoteAlloc(void* p)
{
    if (!p || !g_counting)
        return;
    // fetch_add returns the total before the addition, so the size is added once more to get the
    // total that includes this block.
    const long long now = g_heapNow.fetch_add(static_cast<long long>(malloc_usable_size(p))) +
                          static_cast<long long>(malloc_usable_size(p));
    long long peak = g_heapPeak.load();
    // A failed exchange reloads peak with the current value, so the loop ends either when this
    // total is stored or when another thread has already stored one at least as high.
    while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now)) {
    }
}

// Must run before the block is released, since the size is read from the block itself.
void NoteFree(void* p)
{
    if (p && g_counting)
        g_heapNow.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
}

void* CountedMalloc(size_t n)
{
    void* p = std::malloc(n);
    NoteAlloc(p);
    return p;
}

void CountedFree(void* p)
{
    NoteFree(p);
    std::free(p);
}

} // namespace

void* operator new(size_t n)
{
    // malloc may return null for zero bytes, which would be taken for exhausted memory below;
    // asking for one byte avoids that.
    void* p = CountedMalloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}
void* operator new[](size_t n) { return operator new(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return CountedMalloc(n ? n : 1); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return CountedMalloc(n ? n : 1); }
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
// The size passed by the compiler is ignored: NoteFree asks malloc for it, so sized and unsized
// deletes count alike.
void operator delete(void* p, size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, size_t) noexcept { CountedFree(p); }

namespace {

const int kSizes[] = {10000, 100000, 300000};

const wchar_t* const kWords[] = {L"顧客", L"打合せ", L"資料", L"作成", L"確認", L"見積", L"レビュー", L"設計",
                                 L"テスト", L"release", L"report", L"予算", L"会議", L"調整", L"発注"};

// Makes a repeatable phrase from a seed, with a linear congruential step whose unsigned overflow
// wraps by design. Phrase(1, 2) steps the seed to 1103527590, whose upper half 16838 % 15 picks
// word 8, then to 2524885223, whose upper half 38526 % 15 picks word 6; the result is "テスト レビュー
// #223".
std::wstring Phrase(uint32_t seed, int words)
{
    std::wstring out;
    for (int i = 0; i < words; ++i) {
        seed = seed * 1103515245u + 12345u;
        if (i)
            out += L' ';
        // The upper bits choose the word because the low bits of such a generator repeat after
        // very short cycles.
        out += kWords[(seed >> 16) % std::size(kWords)];
    }
    return out + L" #" + std::to_wstring(seed % 1000);
}

// Folders of 20 tasks, two folder levels.
TaskPtr MakeTree(int tasks)
{
    TaskPtr file = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    file->id = NewRandomGuid();
    file->folder = true;
    file->todo = true;
    file->mt = DateValue::FromDateTime(2024, 5, 1, 9, 0, 0);
    int made = 0;
    uint32_t seed = 1;
    TaskPtr group;
    while (made < tasks) {
        // A new group starts once the current one has ten folders; the check runs once per folder,
        // not per task.
        if (!group || group->children.size() >= 10) {
            group = CTask::Create(file.get());
            group->id = NewRandomGuid();
            group->folder = true;
            group->name = Phrase(seed++, 2);
            group->ct = group->mt = DateValue::FromDateTime(2024, 1, 1, 9, 0, 0);
            ++made;
        }
        TaskPtr folder = CTask::Create(group.get());
        folder->id = NewRandomGuid();
        folder->folder = true;
        folder->open = made % 3 != 0;
        folder->name = Phrase(seed++, 3);
        folder->ct = folder->mt = DateValue::FromDateTime(2024, 1, 2, 9, 0, 0);
        // made is the folder's own position here, so only folders that fall on a multiple of 200
        // carry a rule.
        if (made % 200 == 0) {
            ReservationRule rule;
            rule.id = NewRandomGuid();
            rule.name = L"毎週の定例";
            rule.tn = L"定例会議";
            rule.dm = 1;
            rule.w = 2;
            folder->rules.push_back(rule);
        }
        ++made;
        // The second condition cuts the last folder short when the requested count is reached.
        for (int i = 0; i < 20 && made < tasks; ++i, ++made) {
            TaskPtr t = CTask::Create(folder.get());
            t->id = NewRandomGuid();
            t->name = Phrase(seed++, 4);
            // Months run from 1 to 12 and days from 1 to 28, so the date exists in every month,
            // February included.
            t->ct = DateValue::FromDateTime(2024, 1 + made % 12, 1 + made % 28, 9, made % 60, 0);
            t->mt = t->ct + 3.25;
            t->ms = made % 255;
            t->begin = DateValue::FromDate(2024, 1 + made % 12, 1 + made % 28);
            t->end = t->begin + 3.0;
            // Kept equal to the distance between begin and end set just above.
            t->len = DateSpan{3.0, DateValue::valid};
            if (made % 4 == 0)
                t->end_act = t->end;
            if (made % 3 == 0) {
                std::wstring first = Phrase(seed++, 12);
                t->comment = first + L"\r\n" + Phrase(seed++, 8);
            }
            t->deg = made % 7;
            t->deg_max = 10;
            t->p = true;
            // Cycles through -1, 0 and 1.
            t->priority = made % 3 - 1;
            if (made % 5 == 0)
                t->properties = {L"", L"担当: 山田", L"A-" + std::to_wstring(made)};
            if (made % 50 == 0) {
                AttachmentInfo att;
                att.InitNew();
                att.name = L"資料" + std::to_wstring(made) + L".pdf";
                att.size = 123456;
                t->attachments.push_back(att);
            }
        }
    }
    return file;
}

struct Sample {
    TaskPtr tree;
    vt::buffer bytes;
};

// Returns the sample for a size, building it on the first request. The benchmarks call it ahead of
// their timed loop, so the building is not measured.
Sample& GetSample(int tasks)
{
    // A std::map keeps its elements in place when others are added, so a reference handed out
    // earlier stays valid after a later size is built.
    static std::map<int, Sample> samples;
    auto it = samples.find(tasks);
    if (it == samples.end()) {
        Sample s;
        s.tree = MakeTree(tasks);
        CTaskFile file;
        OpenFileInfo info;
        info.id = NewRandomGuid();
        file.SetContent(s.tree, info);
        file.Serialize(s.bytes);
        it = samples.emplace(tasks, std::move(s)).first;
    }
    return it->second;
}

// The process id keeps runs at the same time from sharing a file, and the tag does so for the uses
// within one run.
std::string TempPath(const char* tag)
{
    return (std::filesystem::temp_directory_path() /
            ("vorn-bench-" + std::to_string(::getpid()) + "-" + tag + ".xhc5"))
        .string();
}

// pugixml's parse of the file's UTF-16 text (after the byte order mark).
bool PugiParse(pugi::xml_document& doc, const vt::buffer& bytes)
{
    // With the mark skipped the encoding has to be named. load_buffer parses a copy of its own, so
    // the same bytes can be parsed again in the next iteration. The buffer must hold at least the
    // two bytes of the mark.
    return doc.load_buffer(bytes.data() + 2, bytes.size() - 2, pugi::parse_default, pugi::encoding_utf16_le);
}

// A file written through a descriptor, flushed to the disk at the end.
class FdSink : public ByteSink {
public:
    explicit FdSink(const std::string& path) : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)) {}
    ~FdSink() override
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool Write(const void* data, size_t size) override
    {
        const auto* p = static_cast<const char*>(data);
        while (ok_ && size) {
            // write may take fewer bytes than it was given, so the loop moves on by what was
            // accepted until nothing is left.
            const ssize_t n = ::write(fd_, p, size);
            if (n <= 0) {
                // A failure sticks: later calls write nothing and return false, and Finish reports
                // it too.
                ok_ = false;
                break;
            }
            p += n;
            size -= static_cast<size_t>(n);
        }
        return ok_;
    }
    // The destructor only closes the descriptor, so a caller that wants the data on the disk, and
    // wants to know that it got there, has to call this.
    bool Finish() { return ok_ && fd_ >= 0 && ::fsync(fd_) == 0; }

private:
    int fd_;
    // Relies on being declared after fd_: members are initialized in declaration order, so the
    // descriptor is already known here, and a failed open starts the sink in the failed state.
    bool ok_ = fd_ >= 0;
};

// The program's save of a tree to a file: its bytes streamed into the file,
// then flushed.
bool SaveTree(const TaskPtr& tree, const std::string& path)
{
    CTaskFile file;
    OpenFileInfo info;
    info.id = NewRandomGuid();
    file.SetContent(tree, info);
    FdSink sink(path);
    // The flush is tried only when the whole tree was serialized; either failure makes the save
    // fail.
    return file.Serialize(sink) && sink.Finish();
}

void BM_Load(benchmark::State& state)
{
    Sample& s = GetSample(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CTaskFile file;
        bool ok = file.Parse(s.bytes);
        benchmark::DoNotOptimize(ok);
        if (!ok)
            state.SkipWithError("parse failed");
        state.PauseTiming();
        // Freeing the tree is done with the clock stopped, so that the result is the load alone;
        // by the time file goes out of scope its root is already gone.
        file.root.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * s.bytes.size());
    state.counters["bytes"] = s.bytes.size();
}

void BM_PugiParse(benchmark::State& state)
{
    Sample& s = GetSample(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        pugi::xml_document doc;
        bool ok = PugiParse(doc, s.bytes);
        benchmark::DoNotOptimize(ok);
        state.PauseTiming();
        // Emptied while the clock is stopped, as the tree is in BM_Load, so that neither side is
        // charged for freeing.
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * s.bytes.size());
}

// Ours and pugixml's parse timed alternately in each iteration, so that a
// change in the machine's load falls on both: the counters give the times and
// their ratio.
void BM_LoadAgainstPugi(benchmark::State& state)
{
    Sample& s = GetSample(static_cast<int>(state.range(0)));
    double ours = 0, pugi = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        {
            pugi::xml_document doc;
            benchmark::DoNotOptimize(PugiParse(doc, s.bytes));
            // Read before the document is emptied, so the counter covers the parse only. Pausing
            // the benchmark's timer has no effect on these separate clock readings.
            auto t1 = std::chrono::steady_clock::now();
            pugi += std::chrono::duration<double, std::milli>(t1 - t0).count();
            state.PauseTiming();
            doc.reset();
            state.ResumeTiming();
        }
        CTaskFile file;
        t0 = std::chrono::steady_clock::now();
        if (!file.Parse(s.bytes))
            state.SkipWithError("parse failed");
        ours += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        file.root.reset();
        state.ResumeTiming();
    }
    state.counters["ours_ms"] = ours / state.iterations();
    state.counters["pugi_ms"] = pugi / state.iterations();
    // A ratio of the summed times, so slower iterations weigh more; above 1 means that ours took
    // longer.
    state.counters["ratio"] = ours / pugi;
}

// The same for the save: ours streamed to a file, pugixml's document saved,
// both flushed.
void BM_SaveAgainstPugi(benchmark::State& state)
{
    Sample& s = GetSample(static_cast<int>(state.range(0)));
    pugi::xml_document doc;
    // pugixml drops text made only of white space by default; parse_ws_pcdata keeps it, so that
    // the raw save below has it to write. The whole buffer is passed here, and the encoding is
    // found from its byte order mark.
    doc.load_buffer(s.bytes.data(), s.bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata,
                    pugi::encoding_auto);
    const std::string path = TempPath("ratio");
    double ours = 0, pugi = 0;
    std::vector<double> ratios; // per iteration: their median is the ratio
    for (auto _ : state) {
        // The totals before this iteration, subtracted at its end to get the iteration's own two
        // times for the ratio.
        const double oursBefore = ours, pugiBefore = pugi;
        auto t0 = std::chrono::steady_clock::now();
        FILE* f = std::fopen(path.c_str(), "wb");
        pugi::xml_writer_file writer(f);
        doc.save(writer, "", pugi::format_raw | pugi::format_write_bom, pugi::encoding_utf16_le);
        // fsync reaches only what the kernel already holds, so the stdio buffer has to be emptied
        // into it first.
        std::fflush(f);
        ::fsync(::fileno(f));
        std::fclose(f);
        // One reading serves as the end of pugixml's save and the start of ours.
        auto t1 = std::chrono::steady_clock::now();
        pugi += std::chrono::duration<double, std::milli>(t1 - t0).count();
        if (!SaveTree(s.tree, path))
            state.SkipWithError("save failed");
        ours += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1).count();
        ratios.push_back((ours - oursBefore) / (pugi - pugiBefore));
    }
    std::remove(path.c_str());
    state.counters["ours_ms"] = ours / state.iterations();
    state.counters["pugi_ms"] = pugi / state.iterations();
    // The median of the iterations' ratios: a flush delayed by another
    // program's writes falls on one side of one iteration only.
    std::sort(ratios.begin(), ratios.end());
    // With an even count this is the upper of the two middle values: of 4 ratios, index 2.
    state.counters["ratio"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
}

void BM_Save(benchmark::State& state)
{
    Sample& s = GetSample(static_cast<int>(state.range(0)));
    const std::string path = TempPath("save");
    for (auto _ : state) {
        bool ok = SaveTree(s.tree, path);
        benchmark::DoNotOptimize(ok);
        if (!ok)
            state.SkipWithError("save failed");
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * s.bytes.size());
}

// pugixml's save of the same document to a file in the same encoding,
// flushed to the disk as the program's save is.
void BM_PugiSave(benchmark::State& state)
{
    Sample& s = GetSample(static_cast<int>(state.range(0)));
    pugi::xml_document doc;
    // Parsed once outside the loop, with white space kept, so that the loop times the writing
    // alone.
    doc.load_buffer(s.bytes.data(), s.bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata,
                    pugi::encoding_auto);
    const std::string path = TempPath("pugisave");
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "wb");
        pugi::xml_writer_file writer(f);
        doc.save(writer, "", pugi::format_raw | pugi::format_write_bom, pugi::encoding_utf16_le);
        std::fflush(f);
        ::fsync(::fileno(f));
        std::fclose(f);
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * s.bytes.size());
}

// The serialization alone (tree to bytes in memory).
void BM_Serialize(benchmark::State& state)
{
    Sample& s = GetSample(static_cast<int>(state.range(0)));
    OpenFileInfo info;
    info.id = NewRandomGuid();
    vt::buffer out;
    for (auto _ : state) {
        CTaskFile file;
        file.SetContent(s.tree, info);
        // No file and no flush here, so setting this beside BM_Save shows how much of a save is
        // spent on the disk.
        benchmark::DoNotOptimize(file.Serialize(out));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * s.bytes.size());
}

// Begins with an arrow because it continues the pointer that BENCHMARK yields. Wall time is used
// since waiting for a flush costs hardly any processor time. The sizes repeat those in kSizes, so
// a change to one list belongs in the other.
#define SIZES ->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK(BM_Load) SIZES;
BENCHMARK(BM_PugiParse) SIZES;
BENCHMARK(BM_Save) SIZES;
BENCHMARK(BM_PugiSave) SIZES;
BENCHMARK(BM_Serialize) SIZES;
BENCHMARK(BM_LoadAgainstPugi) SIZES;
BENCHMARK(BM_SaveAgainstPugi) SIZES;

// ---- --memory ------------------------------------------------------------------------

void MemoryReport()
{
    std::printf("%-8s %10s | %12s %12s %8s | %12s %12s | %s\n", "tasks", "file MB", "ours peak MB", "pugi DOM MB",
                "ratio", "ours kept MB", "bytes/task", "sizeof(CTask)");
    for (int tasks : kSizes) {
        Sample& s = GetSample(tasks);
        long long oursPeak, oursKept, pugiPeak;
        {
            // The peak is pulled down to the present total, so that an earlier, higher peak does
            // not show in this measurement. If the total is 50 MB here and climbs to 80 MB during
            // the parse, the peak reported is 30 MB.
            g_heapPeak = g_heapNow.load();
            const long long base = g_heapNow;
            CTaskFile file;
            if (!file.Parse(s.bytes))
                std::printf("parse failed\n");
            oursPeak = g_heapPeak - base;
            // Read while file is still alive, so it is what the loaded tree holds once the parse's
            // temporary memory is gone.
            oursKept = g_heapNow - base;
        }
        {
            g_heapPeak = g_heapNow.load();
            const long long base = g_heapNow;
            pugi::xml_document doc;
            PugiParse(doc, s.bytes);
            pugiPeak = g_heapPeak - base;
        }
        const double mb = 1024.0 * 1024.0;
        std::printf("%-8d %10.1f | %12.1f %12.1f %8.2f | %12.1f %12.0f | %zu\n", tasks, s.bytes.size() / mb,
                    oursPeak / mb, pugiPeak / mb, double(oursPeak) / double(pugiPeak), oursKept / mb,
                    double(oursKept) / tasks, sizeof(CTask));
        std::fflush(stdout);
    }
}

// ---- --fresh ---------------------------------------------------------------------------

// Child: reads the file, times one parse (ours or pugixml's), prints ms.
int FreshChild(const char* what, const char* path)
{
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return 2;
    std::vector<uint8_t> raw(std::filesystem::file_size(path));
    const size_t got = std::fread(raw.data(), 1, raw.size(), f);
    std::fclose(f);
    vt::buffer bytes;
    bytes.write(raw.data(), static_cast<uint32_t>(got));
    raw = {};
    // The clock starts only after the file is in memory, so the disk's speed does not enter the
    // time.
    const auto start = std::chrono::steady_clock::now();
    bool ok;
    if (std::strcmp(what, "ours") == 0) {
        CTaskFile file;
        ok = file.Parse(bytes);
        const auto stop = std::chrono::steady_clock::now();
        std::printf("%.2f\n", std::chrono::duration<double, std::milli>(stop - start).count());
        // _Exit does not flush stdio, and output to a pipe is held in a buffer, so without this
        // the parent would read nothing.
        std::fflush(stdout);
        std::_Exit(ok ? 0 : 1); // the tree is not freed: not part of a load
    }
    pugi::xml_document doc;
    ok = PugiParse(doc, bytes);
    const auto stop = std::chrono::steady_clock::now();
    std::printf("%.2f\n", std::chrono::duration<double, std::milli>(stop - start).count());
    std::fflush(stdout);
    std::_Exit(ok ? 0 : 1);
}

// Starts this program again in its child mode with standard output tied to a pipe, and returns the
// printed milliseconds, or -1 when the pipe, the start, the parse or the exit failed.
double RunChild(const char* self, const char* what, const std::string& path)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's descriptor 1 becomes the pipe's write end, so its plain printf reaches the
    // parent.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::string mode = "--fresh-child";
    // The order matches what main expects: the mode in argv[1], then the reader's name and the
    // path, which makes an argc of 4.
    char* argv[] = {const_cast<char*>(self), mode.data(), const_cast<char*>(what), const_cast<char*>(path.c_str()),
                    nullptr};
    pid_t pid;
    const int rc = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    char out[64] = {};
    // One byte is left unread so that the zero-filled buffer stays terminated for atof. The
    // child's one short line arrives in a single read.
    const ssize_t n = rc == 0 ? ::read(pipeFds[0], out, sizeof out - 1) : -1;
    ::close(pipeFds[0]);
    int status = 0;
    if (rc == 0)
        ::waitpid(pid, &status, 0);
    if (n <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::atof(out);
}

void FreshReport(const char* self, int runs)
{
    std::printf("%-8s %14s %14s %8s   (median of %d fresh processes)\n", "tasks", "ours load ms", "pugi parse ms",
                "ratio", runs);
    for (int tasks : kSizes) {
        Sample& s = GetSample(tasks);
        const std::string path = TempPath(("fresh" + std::to_string(tasks)).c_str());
        {
            FILE* f = std::fopen(path.c_str(), "wb");
            std::fwrite(s.bytes.data(), 1, s.bytes.size(), f);
            std::fclose(f);
        }
        std::vector<double> ours, pugi;
        // The two readers take turns, so that a slow spell of the machine falls on both.
        for (int i = 0; i < runs; ++i) {
            ours.push_back(RunChild(self, "ours", path));
            pugi.push_back(RunChild(self, "pugi", path));
        }
        std::remove(path.c_str());
        // Takes its vector by value, so sorting leaves the caller's order alone, and needs at
        // least one element. With the default 7 runs it picks index 3, the true middle.
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        const double o = median(ours), p = median(pugi);
        std::printf("%-8d %14.1f %14.1f %8.2f\n", tasks, o, p, o / p);
        std::fflush(stdout);
    }
}

} // namespace

// The child mode is tested first, so a fresh process parses with pugixml's own allocation
// functions and unchanged malloc settings. The counting functions are installed before this
// process makes any pugixml document, so a document's blocks pass through them both when taken and
// when freed.
int main(int argc, char** argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "--fresh-child") == 0)
        return FreshChild(argv[2], argv[3]);
    if (argc >= 4 && std::strcmp(argv[1], "--sample") == 0) {
        // Writes the sample file of that many tasks (for profiling a load).
        Sample& s = GetSample(std::atoi(argv[2]));
        FILE* f = std::fopen(argv[3], "wb");
        // Success needs the open, the full write and the close: the last buffered bytes may be
        // written only on closing, so an error can first show there.
        return f && std::fwrite(s.bytes.data(), 1, s.bytes.size(), f) == s.bytes.size() && std::fclose(f) == 0 ? 0 : 1;
    }
    // pugixml's documents are counted with the rest of the heap.
    pugi::set_memory_management_functions(CountedMalloc, CountedFree);
    if (argc >= 2 && std::strcmp(argv[1], "--memory") == 0) {
        for (int tasks : kSizes)
            GetSample(tasks); // made before counting starts
        g_counting = true;
        MemoryReport();
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--fresh") == 0) {
        // The link in /proc names the running binary itself, so the children start whatever the
        // working directory or the name the program was called by. Seven runs are made when no
        // number is given.
        FreshReport("/proc/self/exe", argc >= 3 ? std::atoi(argv[2]) : 7);
        return 0;
    }
    // Warm runs: memory freed by one iteration stays mapped for the next, for
    // both readers alike (glibc would otherwise hand large blocks back to the
    // system and fault them in again; the fresh-process mode measures that).
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // Takes the library's own options, such as a filter, out of argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
