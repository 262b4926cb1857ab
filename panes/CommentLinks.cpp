/*
 * Turns a click on a link in a task comment into an action. The link text is classified by its
 * prefix, and the target then goes through the check for its kind: the scheme of an address, the
 * existence of a file and whether it could run a program, or the place of a help page. Only a
 * target that passes reaches the host object, which does the opening or posts the search. The
 * answer names the action handed to the host, not whether the host succeeded. The settings
 * functions fill the table of kinds and prefixes that the classification reads.
 */
#include "panes/CommentLinks.h"

#include "panes/RichEditCtrl2.h"

#include "document/DocumentHost.h"
#include "document/VornDoc.h"
#include "foundation/app/AppFolders.h"
#include "foundation/app/UiServices.h"
#include "foundation/settings/Profile.h"
#include "model/OpenFileInfo.h"

#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>

#include <algorithm>
#include <array>
#include <cwctype>

namespace {

// The extensions that always ask first.
constexpr std::array<const wchar_t*, 12> kExecutableExtensions = {
    L".EXE", L".COM", L".BAT", L".CMD", L".PIF", L".SCR", L".VBS", L".VBE", L".JS", L".JSE", L".WSF", L".WSH"};
// Scripts and programs of this desktop.
constexpr std::array<const wchar_t*, 22> kScriptExtensions = {
    L".SH",  L".BASH", L".ZSH",     L".CSH",     L".KSH", L".FISH", L".PY",      L".PYW",
    L".PL",  L".RB",   L".PHP",     L".LUA",     L".TCL", L".JAR",  L".DESKTOP", L".RUN",
    L".BIN", L".OUT",  L".APPIMAGE", L".COMMAND", L".PS1", L".MSI"};
// Content types that run a program when opened.
constexpr std::array<const char*, 14> kExecutableTypes = {
    "application/x-executable",   "application/x-pie-executable", "application/x-sharedlib",
    "application/x-shellscript",  "application/x-desktop",        "application/x-ms-dos-executable",
    "application/x-msdownload",   "application/vnd.microsoft.portable-executable",
    "application/x-perl",         "text/x-python",                "application/x-ruby",
    "application/x-java-archive", "application/vnd.appimage",     "application/x-msi"};

// Appended directly to the file's path, hence the leading line break.
const wchar_t* const kRunWarning =
    L"\nこのファイルを実行してもよろしいですか？\n安全なファイルであるか分からない場合は実行しないでください。";
const wchar_t* const kRunCaption = L"実行ファイル形式";

// An empty prefix is refused, as it would otherwise match every text.
bool StartsWith(const std::wstring& text, const std::wstring& prefix)
{
    return !prefix.empty() && text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// From the last "." of the file name on, upper case; empty without one.
std::wstring UpperExtension(const std::wstring& path)
{
    // A dot in a folder name does not count: "/a.d/run" has no extension, while "/a.d/run.sh"
    // gives ".SH". Only a to z are raised, so the result does not depend on the locale.
    const size_t slash = path.find_last_of(L'/');
    const size_t dot = path.find_last_of(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return std::wstring();
    std::wstring extension = path.substr(dot);
    for (wchar_t& c : extension)
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    return extension;
}

bool HasControlCharacter(const std::wstring& text)
{
    return std::any_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x20 || c == 0x7F; });
}

// The wait cursor for the time of an open.
class WaitCursor {
public:
    // The cast gives null without an application object or with one that has no GUI; the override
    // cursor needs a QGuiApplication.
    WaitCursor()
        : shown_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (shown_)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor()
    {
        // Qt stacks override cursors, so each one set needs exactly one restore.
        if (shown_)
            QGuiApplication::restoreOverrideCursor();
    }
    // A copy would restore the cursor a second time for a single set.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool shown_;
};

CommentLinkAction OpenFileLink(std::wstring target, const CommentLinkContext& context, CommentLinkHost& host)
{
    // Stays empty without a task file, which makes ResolveLinkPath refuse relative targets.
    const QString folder =
        context.task_file.empty() ? QString() : QFileInfo(QString::fromStdWString(context.task_file)).absolutePath();
    const std::wstring baseFolder = folder.toStdWString();
    bool resolved = ResolveLinkPath(target, baseFolder);
    // A name without an extension gets a second try as a task file: "plan" is looked up as
    // "plan.xhc5". A file or folder called exactly "plan" wins, as it was tried first. The failed
    // first call has already removed a leading "//" from the target.
    if (!resolved && UpperExtension(target).empty()) {
        target += L".xhc5";
        resolved = ResolveLinkPath(target, baseFolder);
    }
    // An unresolved target is not handed to the desktop: it would be taken
    // relative to whatever folder the program runs in.
    if (!resolved)
        return CommentLinkAction::None;
    // The target is the full path by now, so the check and the question concern the very path
    // passed to the host. Any answer but Yes declines. The question comes before the wait cursor,
    // which would otherwise show over the box.
    if (IsExecutableFile(target) &&
        ShowSystemMessageBox(kRunCaption, target + kRunWarning, MsgIcon::Warning, MsgButtons::YesNo,
                             MsgDefault::Second) != MsgAnswer::Yes)
        return CommentLinkAction::None;
    WaitCursor wait;
    host.OpenFile(target);
    return CommentLinkAction::OpenFile;
}

} // namespace

bool LoadCommentLinkSettings(const CProfile& profile, LinkKinds& kinds)
{
    // Ties a kind's index to its switch and its prefix in the settings. A further kind read from
    // the settings needs a row here and one in the order table of ClassifyCommentLink.
    struct Kind {
        int kind;
        settings::FlagKey flag;
        settings::TextKey prefix;
    };
    static constexpr Kind kinds_read[] = {
        {kLinkKindUrl, keys::PropertyCommentLinkUrl, keys::PropertyCommentLinkUrlKeywords},
        {kLinkKindFile, keys::PropertyCommentLinkFile, keys::PropertyCommentLinkFileKeywords},
        {kLinkKindMailto, keys::PropertyCommentLinkMailto, keys::PropertyCommentLinkMailtoKeywords},
        {kLinkKindTask, keys::PropertyCommentLinkTask, keys::PropertyCommentLinkTaskKeywords}};
    for (const Kind& kind : kinds_read) {
        kinds.enabled[kind.kind] = profile.Get(kind.flag);
        kinds.prefix[kind.kind] = profile.Get(kind.prefix);
    }
    return profile.Get(keys::PropertyCommentTargetDevice);
}

void ApplyCommentLinkSettings(const CProfile& profile, CRichEditCtrl2& comment)
{
    // The kinds have to be loaded before the links are marked, so that the marking finds the new
    // settings in place.
    const bool wordWrap = LoadCommentLinkSettings(profile, comment.link_kinds);
    comment.MarkLinks(-1);
    comment.SetWordWrap(wordWrap);
}

void StoreCommentWordWrap(CProfile& profile, bool wordWrap) { profile.Set(keys::PropertyCommentTargetDevice, wordWrap); }

CommentLink ClassifyCommentLink(const std::wstring& linkText, const LinkKinds& kinds)
{
    // The first row that matches wins. If the file and the task kind were given the same prefix,
    // the link would open a file.
    static const std::pair<int, CommentLinkAction> order[] = {
        {kLinkKindFile, CommentLinkAction::OpenFile}, {kLinkKindUrl, CommentLinkAction::OpenUrl},
        {kLinkKindHttps, CommentLinkAction::OpenUrl}, {kLinkKindMailto, CommentLinkAction::OpenUrl},
        {kLinkKindHelp, CommentLinkAction::OpenHelp}, {kLinkKindTask, CommentLinkAction::FindTask}};
    for (const auto& [kind, action] : order) {
        if (!kinds.IsActive(kind) || !StartsWith(linkText, kinds.prefix[kind]))
            continue;
        CommentLink link;
        link.kind = kind;
        link.action = action;
        // Web and mail links keep their prefix because ParseCommentUrl needs the scheme. For the
        // others it is cut off: with the prefix "task:", "task:Review" leaves "Review".
        link.target = action == CommentLinkAction::OpenUrl ? linkText : linkText.substr(kinds.prefix[kind].size());
        if (action == CommentLinkAction::FindTask && link.target.empty())
            return CommentLink{};
        return link;
    }
    return CommentLink{};
}

// The prefixes come from the settings and may be any text, so the scheme is checked here again,
// independently of the prefix that matched.
std::optional<QUrl> ParseCommentUrl(const std::wstring& text)
{
    QString address = QString::fromStdWString(text);
    while (!address.isEmpty() && address.back().isSpace())
        address.chop(1);
    const QUrl url(address, QUrl::TolerantMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if ((scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) && !url.host().isEmpty())
        return url;
    if (scheme == QStringLiteral("mailto") && !url.path().isEmpty())
        return url;
    return std::nullopt;
}

bool ResolveLinkPath(std::wstring& target, const std::wstring& baseFolder)
{
    // A text shorter than two characters just compares unequal. "///home/a.txt" becomes the
    // absolute "/home/a.txt", and "//" alone becomes empty and is refused below.
    if (target.compare(0, 2, L"//") == 0)
        target.erase(0, 2);
    if (target.empty() || HasControlCharacter(target))
        return false;
    const QString path = QString::fromStdWString(target);
    QFileInfo info;
    // The base folder has to be absolute itself; a relative one would make the result depend on
    // the process's current folder.
    if (QDir::isAbsolutePath(path))
        info = QFileInfo(path);
    else if (!baseFolder.empty() && QDir::isAbsolutePath(QString::fromStdWString(baseFolder)))
        info = QFileInfo(QDir(QString::fromStdWString(baseFolder)), path);
    else
        return false;
    // Also false for a symbolic link whose target is gone.
    if (!info.exists())
        return false;
    // Written back only on success, with "." and ".." folded: "/a/b/../c.txt" becomes "/a/c.txt".
    target = QDir::cleanPath(info.absoluteFilePath()).toStdWString();
    return true;
}

// Compares exactly, so the caller passes the dot and upper case: ".EXE" is found, ".exe" is not.
bool IsExecutableExtension(const std::wstring& extension)
{
    return std::find(kExecutableExtensions.begin(), kExecutableExtensions.end(), extension) !=
           kExecutableExtensions.end();
}

// Goes from the cheap tests to the costly one: name, permissions, then content type. The name
// alone decides for a listed extension, even for a folder or a path that does not exist.
bool IsExecutableFile(const std::wstring& path)
{
    const std::wstring extension = UpperExtension(path);
    if (IsExecutableExtension(extension) ||
        std::find(kScriptExtensions.begin(), kScriptExtensions.end(), extension) != kScriptExtensions.end())
        return true;
    const QFileInfo info(QString::fromStdWString(path));
    // Limited to files because folders normally carry the execute permission too, there meaning
    // that they may be entered.
    if (info.isFile() &&
        (info.permissions() & (QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther)))
        return true;
    if (!info.isFile())
        return false;
    // The type by name and content, and by content alone: a script whose
    // name looks like a text file's still counts.
    const QMimeDatabase types;
    // inherits() also accepts types derived from a listed one.
    for (const QMimeType& type : {types.mimeTypeForFile(info), types.mimeTypeForFile(info, QMimeDatabase::MatchContent)})
        if (std::any_of(kExecutableTypes.begin(), kExecutableTypes.end(),
                        [&](const char* name) { return type.inherits(QString::fromLatin1(name)); }))
            return true;
    return false;
}

// Works in two stages: the text of the page path is checked first, then the real location on disk,
// which also catches symbolic links that the text cannot reveal.
std::optional<QUrl> ResolveHelpPage(const std::wstring& target, const std::wstring& helpFolder)
{
    // "a/b.html#top" splits into the page "a/b.html" and the fragment "top". Without "#", the page
    // is the whole target.
    const size_t hash = target.find(L'#');
    const std::wstring page = target.substr(0, hash);
    const std::wstring fragment = hash == std::wstring::npos ? std::wstring() : target.substr(hash + 1);
    if (page.empty() || page.front() == L'/' || HasControlCharacter(target) ||
        page.find_first_of(L"\\:") != std::wstring::npos || helpFolder.empty())
        return std::nullopt;
    // Walks the parts between slashes, and only a part that is exactly ".." refuses: "a/../b"
    // fails at its second part, while "a..b" passes. The min turns a missing slash into the end of
    // the text, so the last part is checked too and the loop then ends.
    size_t begin = 0;
    while (begin <= page.size()) {
        const size_t end = std::min(page.find(L'/', begin), page.size());
        if (page.compare(begin, end - begin, L"..") == 0 && end - begin == 2)
            return std::nullopt;
        begin = end + 1;
    }
    // The canonical path is empty when the folder does not exist. Both paths are made canonical,
    // as the comparison below would fail if the help folder itself were reached through a link.
    const QString folder = QFileInfo(QString::fromStdWString(helpFolder)).canonicalFilePath();
    if (folder.isEmpty())
        return std::nullopt;
    const QFileInfo info(QDir(folder), QString::fromStdWString(page));
    const QString canonical = info.canonicalFilePath();
    // The added slash keeps a neighbour out: "/x/help2/a.html" starts with "/x/help" but not with
    // "/x/help/".
    if (canonical.isEmpty() || !info.isFile() || !canonical.startsWith(folder + QLatin1Char('/')))
        return std::nullopt;
    QUrl url = QUrl::fromLocalFile(canonical);
    if (!fragment.empty())
        url.setFragment(QString::fromStdWString(fragment));
    return url;
}

std::wstring DefaultHelpFolder()
{
    std::wstring folder = GetExeFolder();
    if (!folder.empty() && folder.back() != L'/')
        folder += L'/';
    return folder + L"help";
}

// An empty result is a normal case: absolute file links still work, and relative ones do not
// resolve.
std::wstring CommentLinkTaskFile(CVornDoc* doc)
{
    if (doc == nullptr || doc->selection.size() != 1)
        return std::wstring();
    CTask* task = doc->selection.front();
    if (doc->GetFileNode(task) == nullptr)
        return std::wstring();
    return doc->GetFileInfo(task).path;
}

bool CommentLinkHost::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

bool CommentLinkHost::OpenFile(const std::wstring& path) { return GetDocumentHost()->OpenWithDesktop(path); }

bool CommentLinkHost::OpenHelpPage(const QUrl& page) { return QDesktopServices::openUrl(page); }

CommentLinkAction FollowCommentLink(const std::wstring& linkText, const LinkKinds& kinds,
                                    const CommentLinkContext& context, CommentLinkHost& host)
{
    const CommentLink link = ClassifyCommentLink(linkText, kinds);
    switch (link.action) {
    case CommentLinkAction::OpenFile: return OpenFileLink(link.target, context, host);
    case CommentLinkAction::OpenUrl: {
        const std::optional<QUrl> url = ParseCommentUrl(link.target);
        if (!url)
            return CommentLinkAction::None;
        WaitCursor wait;
        host.OpenUrl(*url);
        return CommentLinkAction::OpenUrl;
    }
    case CommentLinkAction::OpenHelp: {
        const std::optional<QUrl> page = ResolveHelpPage(link.target, context.help_folder);
        if (!page)
            return CommentLinkAction::None;
        WaitCursor wait;
        host.OpenHelpPage(*page);
        return CommentLinkAction::OpenHelp;
    }
    case CommentLinkAction::FindTask: {
        if (context.find_request == nullptr)
            return CommentLinkAction::None;
        // The request belongs to the page, not to this call, because PostFind gets its address and
        // may use it after this function has returned. It may still hold an earlier search, so the
        // switches to turn off are written as well as those to turn on.
        FindRequest& request = *context.find_request;
        request.text = link.target;
        request.whole_text = 1;
        request.names = 1;
        request.comments = 0;
        request.user_columns = 0;
        request.open_folder = 1;
        request.empty_text = 0;
        host.PostFind(&request);
        return CommentLinkAction::FindTask;
    }
    case CommentLinkAction::None: break;
    }
    return CommentLinkAction::None;
}
