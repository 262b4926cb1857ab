/*
 * Fills caller buffers from getrandom and builds random 32-bit words on the same loop.
 */
#include "foundation/Random.h"

#include <cerrno>
#include <system_error>

#include <sys/random.h>

void FillRandomBytes(void* out, size_t length)
{
    auto* bytes = static_cast<unsigned char*>(out);
    size_t done = 0;
    // getrandom may deliver fewer bytes than asked, so each pass requests only the rest, after the
    // bytes already written.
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

uint32_t RandomWord32()
{
    uint32_t word = 0;
    FillRandomBytes(&word, sizeof word);
    return word;
}
