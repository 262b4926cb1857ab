/*
 * Escapes bytes for use in a URL and collects a reply's body up to a limit.
 */
#include "sync/HttpsReply.h"

std::string EscapeUrlSegment(const std::string& bytes)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so a byte such as 0xE9 gives the indexes 14 and 9 below, not a negative one.
    for (unsigned char c : bytes) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

size_t AppendCappedReply(char* data, size_t size, size_t count, void* user)
{
    auto* reply = static_cast<CappedReply*>(user);
    const size_t n = size * count;
    // Subtracting avoids a sum that could wrap, and the first test keeps the difference from
    // wrapping. With limit 10 and 8 bytes held, 2 more fit and 3 don't.
    if (reply->body.size() > reply->limit || n > reply->limit - reply->body.size()) {
        reply->overflow = true;
        return 0; // aborts the transfer
    }
    reply->body.append(data, n);
    return n;
}
