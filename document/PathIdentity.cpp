#include "document/PathIdentity.h"

#include "foundation/io/FileApi.h"
#include "foundation/text/Unicode.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

// "." and ".." taken and repeated "/" joined, by the text alone; `path` is
// absolute.
std::wstring NormalizeText(const std::wstring& full)
{
    std::vector<std::wstring> parts;
    size_t pos = 0;
    while (pos <= full.size()) {
        size_t next = full.find(L'/', pos);
        if (next == std::wstring::npos)
            next = full.size();
        std::wstring part = full.substr(pos, next - pos);
        if (part == L"..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != L".") {
            parts.push_back(std::move(part));
        }
        pos = next + 1;
    }
    std::wstring out;
    for (const std::wstring& part : parts)
        out += L"/" + part;
    return out.empty() ? L"/" : out;
}

} // namespace

std::wstring NormalizeAbsolutePath(const std::wstring& path)
{
    if (path.empty())
        return {};
    std::wstring full = path;
    if (full.front() != L'/') {
        std::vector<char> buf(4096);
        if (::getcwd(buf.data(), buf.size()))
            full = WidePath(buf.data()) + L"/" + full;
    }
    // A ".." after a link leads out of the folder the link leads to, not
    // back to the folder that holds the link: the part that exists is the
    // file system's to resolve. Only the rest, which no link can be part
    // of, is taken by its text.
    std::wstring head = full;
    std::wstring tail;
    while (!head.empty()) {
        std::string real;
        if (vt::RealPath(NativePath(head), real))
            return NormalizeText(WidePath(real) + tail);
        const size_t slash = head.rfind(L'/');
        if (slash == std::wstring::npos)
            break;
        tail = head.substr(slash) + tail;
        head.resize(slash);
    }
    return NormalizeText(full);
}

bool IsSameFilePath(const std::wstring& a, const std::wstring& b)
{
    if (a.empty() || b.empty())
        return false;
    // The file system decides when it knows both files: a lexical ".." after a
    // symlink would otherwise name the wrong folder.
    struct stat sa {};
    struct stat sb {};
    if (vt::PathStatus(NativePath(a), sa) && vt::PathStatus(NativePath(b), sb))
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return NormalizeAbsolutePath(a) == NormalizeAbsolutePath(b);
}
