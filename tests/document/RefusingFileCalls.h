// File calls that refuse writing to the files of one folder, as a system that
// denies the write or has no room left does: `open_error` fails the opens for
// writing below `folder`, `write_error` every write.
#pragma once

#include "foundation/io/FileApi.h"

#include <cerrno>
#include <fcntl.h>
#include <string>

class RefusingCalls : public vt::FileCalls {
public:
    int Open(const char* path, int flags, mode_t mode) override
    {
        const bool writing = (flags & (O_WRONLY | O_RDWR | O_CREAT)) != 0;
        if (open_error != 0 && writing && std::string(path).rfind(folder, 0) == 0) {
            errno = open_error;
            return -1;
        }
        return vt::FileCalls::Open(path, flags, mode);
    }
    ssize_t Write(int fd, const void* data, size_t size) override
    {
        if (write_error != 0) {
            errno = write_error;
            return -1;
        }
        return vt::FileCalls::Write(fd, data, size);
    }
    std::string folder;
    int open_error = 0;
    int write_error = 0;
};
