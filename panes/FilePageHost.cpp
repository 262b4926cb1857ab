/*
 * Hands out the host set last, or a static default that opens resolved help pages through the
 * comment links' host and ignores the rest.
 */
#include "panes/FilePageHost.h"

#include "panes/CommentLinks.h"

#include <optional>

namespace {

FilePageHost* g_host = nullptr;

} // namespace

void FilePageHost::OpenHelpPage(const std::wstring& page)
{
    const std::optional<QUrl> url = ResolveHelpPage(page, DefaultHelpFolder());
    if (url)
        CommentLinkHost().OpenHelpPage(*url);
}

FilePageHost& GetFilePageHost()
{
    static FilePageHost fallback;
    return g_host != nullptr ? *g_host : fallback;
}

void SetFilePageHost(FilePageHost* host) { g_host = host; }
