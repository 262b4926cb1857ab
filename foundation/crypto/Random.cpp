#include "foundation/crypto/Random.h"
#include <unistd.h>
#include <cstring>
#include <algorithm>

#include <cerrno>
#include <system_error>

#include <sys/random.h>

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
    pid_t owner = 0;
};

} // namespace

void FillRandomBytesPooled(void* out, size_t length)
{
    thread_local RandomPool pool;
    const pid_t pid = getpid();
    if (pool.owner != pid) {
        explicit_bzero(pool.bytes, sizeof pool.bytes);
        pool.used = sizeof pool.bytes;
        pool.owner = pid;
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
