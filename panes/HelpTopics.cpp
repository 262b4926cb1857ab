/*
 * Turns a context number or topic path into a page URL in the help folder and opens it through the
 * current host. A context goes through the table to a topic, ShowHelpTopic resolves that with the
 * index page as fallback, and failure ends in a message box. The folder and the host are file-wide
 * variables read on each call, so a change applies from the next request.
 */
#include "panes/HelpTopics.h"

#include "panes/CommentLinks.h"
#include "foundation/app/UiServices.h"

#include <QDesktopServices>

namespace {

constexpr wchar_t kIndexTopic[] = L"index.htm";

std::wstring g_folder;
HelpHost* g_host = nullptr;

HelpHost& Host()
{
    static HelpHost desktop;
    return g_host != nullptr ? *g_host : desktop;
}

} // namespace

const std::vector<HelpContextTopic>& HelpContextTable()
{
    // The options dialog's pages by their dialog ids, and the holiday dialog.
    static const std::vector<HelpContextTopic> table = {
        {kHelpContextBase + 5109, L"options.htm#system"},
        {kHelpContextBase + 165, L"options.htm#ambient"},
        {kHelpContextBase + 5126, L"options.htm#display"},
        {kHelpContextBase + 5111, L"options.htm#file"},
        {kHelpContextBase + 164, L"options.htm#colors"},
        {kHelpContextBase + 5101, L"options.htm#todo"},
        {kHelpContextBase + 5102, L"options.htm#chart"},
        {kHelpContextBase + 5104, L"options.htm#usercolumn"},
        {kHelpContextBase + 5103, L"options.htm#print"},
        {kHelpContextBase + 5120, L"options.htm#property"},
        {kHelpContextBase + 149, L"holiday.htm"},
    };
    return table;
}

const std::vector<std::wstring>& HelpTopicPaths()
{
    static const std::vector<std::wstring> topics = {
        L"",                          // the help menu, F1
        L"::/tips_shortcut.htm",      // keyboard shortcuts
        L"::/howto_flt.htm#flt_dlg",  // the filter editor
        L"::/howto_flt.htm#fltset_dlg", // the filter list
        L"::/howto_netsync.htm",      // internet sync, the FTP settings
        L"::/howto_privilage.htm",    // the privilege dialog
        L"::/howto_reservation.htm",  // recurring tasks
        L"::/main_faq.htm#ファイルの場所", // the sample file's link
    };
    return topics;
}

// Linear search, first match wins: 0x20000 + 149 is 131221 and gives holiday.htm, while 149
// without the base finds no entry and gives the index page.
std::wstring HelpTopicForContext(uint32_t context)
{
    for (const HelpContextTopic& entry : HelpContextTable())
        if (entry.context == context)
            return entry.topic;
    return kIndexTopic;
}

std::wstring HelpFolder() { return g_folder.empty() ? DefaultHelpFolder() : g_folder; }

void SetHelpFolder(const std::wstring& folder) { g_folder = folder; }

std::optional<QUrl> HelpTopicUrl(const std::wstring& topicPath)
{
    std::wstring topic = topicPath;
    // Only a leading mark is cut, so both spellings of a topic resolve alike; "::/" alone becomes
    // empty and then the index page.
    if (topic.rfind(L"::/", 0) == 0)
        topic.erase(0, 3);
    if (topic.empty())
        topic = kIndexTopic;
    return ResolveHelpPage(topic, HelpFolder());
}

bool HelpHost::OpenHelpPage(const QUrl& page) { return QDesktopServices::openUrl(page); }

void SetHelpHost(HelpHost* host) { g_host = host; }

bool ShowHelpTopic(const std::wstring& topicPath)
{
    std::optional<QUrl> page = HelpTopicUrl(topicPath);
    // The index page replaces a page that did not resolve, not one the host failed to open: that
    // case goes straight to the box.
    if (!page)
        page = HelpTopicUrl(std::wstring());
    if (page && Host().OpenHelpPage(*page))
        return true;
    // No page, or no browser took it: the user hears of it.
    ShowSystemMessageBox(L"Vorn.5 Professional", kHelpFailedText, MsgIcon::Warning, MsgButtons::Ok);
    return false;
}

bool ShowHelpContext(uint32_t context) { return ShowHelpTopic(HelpTopicForContext(context)); }
