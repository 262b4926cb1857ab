// The main of the simulation's test program: with "--actor" first it is
// one of the simulated programs (SimulationActor.h), started by the driver;
// otherwise every test, with the working folder watched.
#include "tests/simulation/SimulationActor.h"
#include "tests/support/WorkingFolderGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <sys/random.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The random bytes of a simulated program come from a stream of its seed,
// so that a sequence gives the same ids, keys and names each time it runs
// (the driver's own come from the kernel).
std::atomic<bool> g_seeded{false};
std::mutex g_streamLock;
uint64_t g_stream = 0;

uint64_t NextWord()
{
    // splitmix64
    uint64_t z = (g_stream += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

extern "C" ssize_t getrandom(void* buffer, size_t length, unsigned int flags)
{
    if (!g_seeded.load())
        return ::syscall(SYS_getrandom, buffer, length, flags);
    std::lock_guard<std::mutex> lock(g_streamLock);
    auto* out = static_cast<unsigned char*>(buffer);
    for (size_t i = 0; i < length; i += 8) {
        const uint64_t word = NextWord();
        std::memcpy(out + i, &word, length - i < 8 ? length - i : 8);
    }
    return static_cast<ssize_t>(length);
}

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--actor") == 0) {
        for (int i = 2; i < argc; ++i)
            if (std::strncmp(argv[i], "random=", 7) == 0) {
                g_stream = std::strtoull(argv[i] + 7, nullptr, 10);
                g_seeded.store(true);
            }
        return simulation::RunActor(argc, argv, 2);
    }
    // A program that died leaves a closed pipe: the write fails, it does
    // not end the driver.
    std::signal(SIGPIPE, SIG_IGN);
    ::testing::InitGoogleTest(&argc, argv);
    const testsupport::WorkingFolderGuard* guard = testsupport::WorkingFolderGuard::Install();
    return guard->Result(RUN_ALL_TESTS());
}
