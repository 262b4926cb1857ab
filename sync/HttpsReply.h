// Pieces of the program's small HTTPS queries (the connection query and the
// update check): the escaping of a path segment and a reply buffer with a
// size cap.
#pragma once

#include <cstddef>
#include <string>

// Percent-escapes every byte but the unreserved ones of RFC 3986.
std::string EscapeUrlSegment(const std::string& bytes);

// The body of a reply, filled by AppendCappedReply (a libcurl write
// callback whose user pointer is the CappedReply). A reply that would pass
// `limit` bytes sets `overflow` and aborts the transfer.
struct CappedReply {
    explicit CappedReply(size_t cap) : limit(cap) {}
    std::string body;
    size_t limit;
    bool overflow = false;
};
size_t AppendCappedReply(char* data, size_t size, size_t count, void* user);
