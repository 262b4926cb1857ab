// The program's help: our own HTML pages in the help folder, opened in the
// browser. A topic path names a page and an anchor ("::/howto_flt.htm#flt_dlg"
// or "howto_flt.htm#flt_dlg"; empty: the index page). A help context is a
// number (0x20000 plus a dialog's id) that the table below maps to a topic.
// Only pages inside the help folder are ever opened.
#pragma once

#include <QUrl>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline constexpr uint32_t kHelpContextBase = 0x20000;

struct HelpContextTopic {
    uint32_t context;
    const wchar_t* topic;
};

// The help contexts the program opens and their topics.
const std::vector<HelpContextTopic>& HelpContextTable();
// The topic paths the program opens by name.
const std::vector<std::wstring>& HelpTopicPaths();
// The topic of a context; the index page for a context the table lacks.
std::wstring HelpTopicForContext(uint32_t context);

// The folder of the pages: the one set last, else "help" beside the program.
std::wstring HelpFolder();
// Sets the folder (empty: beside the program again).
void SetHelpFolder(const std::wstring& folder);

// The page's local URL with the anchor as its fragment, when the page exists
// inside the help folder; nothing otherwise.
std::optional<QUrl> HelpTopicUrl(const std::wstring& topicPath);

// Opens help pages; the default opens them in the desktop's browser. Tests
// install one that records.
class HelpHost {
public:
    virtual ~HelpHost() = default;
    virtual bool OpenHelpPage(const QUrl& page);
};
void SetHelpHost(HelpHost* host);

// The box shown when help cannot be opened.
inline constexpr wchar_t kHelpFailedText[] = L"ヘルプを起動できませんでした。";

// Opens the topic (the index page when the topic's page is missing). False,
// after the box of kHelpFailedText, when not even the index page could be
// opened (no page, or no browser took it).
bool ShowHelpTopic(const std::wstring& topicPath = std::wstring());
bool ShowHelpContext(uint32_t context);
