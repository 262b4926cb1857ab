// Costs of the file API: replacing a file (temporary file, fsync, rename,
// folder fsync) against overwriting it in place, reading a whole file, and
// the look for stale temporary files that every task file save and open makes
// in the file's folder.
#include "foundation/io/FileApi.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Folder {
public:
    Folder()
    {
        char tmpl[] = "/tmp/vorn-bench-XXXXXX";
        path_ = ::mkdtemp(tmpl) ? tmpl : "/tmp";
    }
    ~Folder()
    {
        const std::string command = "rm -rf '" + path_ + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", path_.c_str());
    }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

void BM_ReplaceFile(benchmark::State& state)
{
    Folder folder;
    const std::string bytes(static_cast<size_t>(state.range(0)), 'x');
    const std::string path = folder / "file.bin";
    for (auto _ : state)
        benchmark::DoNotOptimize(vt::WriteFileReplacing(path, bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ReplaceFile)->Arg(4 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bytes overwritten in place and flushed: what replacing costs more.
void BM_OverwriteInPlace(benchmark::State& state)
{
    Folder folder;
    const std::string bytes(static_cast<size_t>(state.range(0)), 'x');
    const int fd = ::open((folder / "file.bin").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    for (auto _ : state) {
        ::lseek(fd, 0, SEEK_SET);
        uint32_t written = 0;
        benchmark::DoNotOptimize(
            VornApp::WriteFileChunked(bytes.data(), &written, fd, static_cast<uint32_t>(bytes.size())));
        ::fsync(fd);
    }
    ::close(fd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_OverwriteInPlace)->Arg(4 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadWholeFile(benchmark::State& state)
{
    Folder folder;
    const std::string path = folder / "file.bin";
    vt::WriteFileReplacing(path, std::string(static_cast<size_t>(state.range(0)), 'x'));
    std::string bytes;
    for (auto _ : state)
        benchmark::DoNotOptimize(vt::ReadWholeFile(path, bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ReadWholeFile)->Arg(4 << 10)->Arg(1 << 20)->Arg(16 << 20);

// A folder of this many ordinary files and no temporary file of ours.
void BM_LookForStaleTemporaries(benchmark::State& state)
{
    Folder folder;
    for (int64_t i = 0; i < state.range(0); ++i) {
        const int fd = ::open((folder / ("document" + std::to_string(i) + ".txt")).c_str(),
                              O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ::close(fd);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(vt::RemoveStaleTemporaryFiles(folder.path()));
}
BENCHMARK(BM_LookForStaleTemporaries)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
