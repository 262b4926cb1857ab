// Compression and CRC throughput of the byte buffer helpers.
#include "foundation/io/Buffer.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Appends whole lines until the size reaches `bytes`, so the result can run over by less than one
// line; zero gives an empty buffer.
vt::buffer MakeText(size_t bytes)
{
    vt::buffer b;
    std::string line = "<task id=\"AAAAAAAAAAAAAAAAAAAAAA\" name=\"sample\" start=\"2024/01/05\"/>\r\n";
    while (b.size() < bytes)
        b.write(line.data(), static_cast<uint32_t>(line.size()));
    return b;
}

void BM_Compress(benchmark::State& state)
{
    vt::buffer source = MakeText(static_cast<size_t>(state.range(0)));
    vt::buffer packed;
    for (auto _ : state)
        benchmark::DoNotOptimize(CompressBuffer(source, packed));
    // Counts the real source size, not range(0), which MakeText may exceed; the rate is in
    // uncompressed bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * source.size());
}
BENCHMARK(BM_Compress)->Arg(64 << 10)->Arg(1 << 20)->Arg(16 << 20);

void BM_Decompress(benchmark::State& state)
{
    vt::buffer source = MakeText(static_cast<size_t>(state.range(0)));
    vt::buffer packed, out;
    // Packed once before the loop, so the timing covers unpacking alone.
    CompressBuffer(source, packed);
    for (auto _ : state)
        DecompressBuffer(packed, out);
    // Counts unpacked bytes, not packed ones, so the rate compares directly with BM_Compress.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * source.size());
}
BENCHMARK(BM_Decompress)->Arg(64 << 10)->Arg(1 << 20)->Arg(16 << 20);

void BM_Crc32(benchmark::State& state)
{
    vt::buffer source = MakeText(static_cast<size_t>(state.range(0)));
    // The checksum is otherwise unused; DoNotOptimize keeps the compiler from dropping its
    // computation.
    for (auto _ : state)
        benchmark::DoNotOptimize(CalcCrc32(source.size(), source.data()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * source.size());
}
BENCHMARK(BM_Crc32)->Arg(1 << 20);

} // namespace

BENCHMARK_MAIN();
