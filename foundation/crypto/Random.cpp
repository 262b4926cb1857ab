#include "foundation/crypto/Random.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <pthread.h>
#include <sys/random.h>
#include <unistd.h>

void FillRandomBytes(void* out, size_t length)
{
    auto* bytes = static_cast<unsigned char*>(out);
    size_t done = 0;
    while (done < length) {
        ssize_t n = getrandom(bytes + done, length - done, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        done += static_cast<size_t>(n);
    }
}

namespace {

// Small requests (identifiers, whitening words) are served from a per-thread
// block of kernel random bytes, so that reading a large file that needs many
// new identifiers makes one system call per 256 bytes instead of several per
// identifier. The block is dropped after a fork so a child never repeats its
// parent's bytes, and every byte is wiped once handed out.
struct RandomPool {
    unsigned char bytes[256];
    size_t used = sizeof bytes;
    unsigned long owner = 0; // the fork generation (or process id) it was filled in
};

// Counts the forks of this process: the child's handler moves it on, so a
// pool filled before the fork never serves the child. Telling a fork this
// way costs no system call per request (asking for the process id did).
std::atomic<unsigned long> g_forkGeneration{1};

void OnForkChild() { g_forkGeneration.fetch_add(1, std::memory_order_relaxed); }

unsigned long CurrentOwner()
{
    static const bool watched = ::pthread_atfork(nullptr, nullptr, OnForkChild) == 0;
    if (!watched)
        return static_cast<unsigned long>(::getpid()) << 1; // even: never a generation seen below
    return (g_forkGeneration.load(std::memory_order_relaxed) << 1) | 1;
}

} // namespace

void FillRandomBytesPooled(void* out, size_t length)
{
    thread_local RandomPool pool;
    const unsigned long owner = CurrentOwner();
    if (pool.owner != owner) {
        explicit_bzero(pool.bytes, sizeof pool.bytes);
        pool.used = sizeof pool.bytes;
        pool.owner = owner;
    }
    auto* dest = static_cast<unsigned char*>(out);
    while (length > 0) {
        if (pool.used == sizeof pool.bytes) {
            FillRandomBytes(pool.bytes, sizeof pool.bytes);
            pool.used = 0;
        }
        size_t take = std::min(length, sizeof pool.bytes - pool.used);
        std::memcpy(dest, pool.bytes + pool.used, take);
        explicit_bzero(pool.bytes + pool.used, take);
        pool.used += take;
        dest += take;
        length -= take;
    }
}

uint32_t RandomWord32()
{
    uint32_t word = 0;
    FillRandomBytesPooled(&word, sizeof word);
    return word;
}
