// Wrapping a task file's XML into the four layers of its server copy, and
// reading it back, for XML of 100 KB, 1 MB and 10 MB (repetitive task
// records, as a task file is).
#include "sync/SyncLayer.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The bytes follow i * 37 + 11 modulo 256 (11, 48, 85, ..., 233, 14), so wrapping and unwrapping
// get the same key in every run.
vt::buffer Key(uint32_t size)
{
    vt::buffer key;
    for (uint32_t i = 0; i < size; ++i)
        key.write_byte(static_cast<uint8_t>(i * 37 + 11));
    return key;
}

// Records are added until the text reaches the requested size, so the result overshoots it by up
// to one record and the closing tag. The size must fit in 32 bits.
vt::buffer Xml(size_t bytes)
{
    std::string text = "<?xml version=\"1.0\"?><footprint>";
    for (size_t i = 0; text.size() < bytes; ++i) {
        text += "<task id=\"" + std::to_string(i * 7919) + "\" name=\"Task " + std::to_string(i) +
                "\" begin=\"2024/05/" + std::to_string(1 + i % 28) + "\" deg=\"" + std::to_string(i % 100) +
                "\"/>";
    }
    text += "</footprint>";
    vt::buffer out;
    out.write(text.data(), static_cast<uint32_t>(text.size()));
    return out;
}

// The layers change the data in place, and compression comes before the ciphers because encrypted
// bytes hardly compress.
void Wrap(vt::buffer& data, const vt::buffer& key0, const vt::buffer& key01)
{
    WrapLayerPlain(data);
    WrapLayerZlib(data);
    WrapLayerRc5(key0, data);
    WrapLayerBlowfish(key01, data);
}

void BM_WrapServerCopy(benchmark::State& state)
{
    const vt::buffer xml = Xml(static_cast<size_t>(state.range(0)));
    const vt::buffer key0 = Key(64);
    const vt::buffer key01 = Key(128);
    for (auto _ : state) {
        // Wrap overwrites its argument, so each pass starts again from the plain XML; this step is
        // part of the measured time.
        vt::buffer data = xml;
        Wrap(data, key0, key01);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * xml.size());
}

void BM_UnwrapServerCopy(benchmark::State& state)
{
    const vt::buffer key0 = Key(64);
    const vt::buffer key01 = Key(128);
    vt::buffer copy = Xml(static_cast<size_t>(state.range(0)));
    // Taken before Wrap changes the buffer, so that the rate counts plain XML bytes, as in
    // BM_WrapServerCopy.
    const uint32_t xmlSize = copy.size();
    Wrap(copy, key0, key01);
    for (auto _ : state) {
        vt::buffer data = copy;
        // The layers come off in the reverse order of Wrap, and the first failure stops the chain.
        bool ok = UnwrapLayerBlowfish(key01, data) && UnwrapLayerRc5(key0, data) && UnwrapLayerZlib(data) &&
                  UnwrapLayerPlain(data);
        if (!ok)
            state.SkipWithError("the copy did not unwrap");
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * xmlSize);
}

BENCHMARK(BM_WrapServerCopy)->Arg(100'000)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnwrapServerCopy)->Arg(100'000)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
