/*
 * Turns a help topic into a page address and hands it to the installed opener or the desktop.
 */
#include "dialogs/DialogHelp.h"

#include "panes/CommentLinks.h"

#include <QDesktopServices>

#include <utility>

namespace {

HelpPageOpener g_helpOpener;
std::wstring g_helpFolder;

} // namespace

bool OpenHelpTopic(const std::wstring& topic)
{
    std::wstring page = topic;
    // Strips the prefix, so "::/howto_reservation.htm" and "howto_reservation.htm" name the same
    // page.
    if (page.rfind(L"::/", 0) == 0)
        page.erase(0, 3);
    const std::optional<QUrl> url = ResolveHelpPage(page, g_helpFolder.empty() ? DefaultHelpFolder() : g_helpFolder);
    if (!url)
        return false;
    return g_helpOpener ? g_helpOpener(*url) : QDesktopServices::openUrl(*url);
}

void SetHelpPageOpener(HelpPageOpener opener) { g_helpOpener = std::move(opener); }

void SetHelpFolder(const std::wstring& folder) { g_helpFolder = folder; }
