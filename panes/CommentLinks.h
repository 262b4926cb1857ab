// The links of the task comment: the link kinds and word wrap from the
// settings section [Property.Comment], and what a click on a link does. Web
// and mail addresses open in the desktop's programs, files beside the task
// file open (executable ones only after a warning), "help://" links open a
// page of the help folder, and task links search the task names.
#pragma once

#include "panes/LinkMarking.h"

#include "shell/frame/FindRequest.h"

#include <QUrl>

#include <optional>
#include <string>

class CProfile;
class CRichEditCtrl2;
class CVornDoc;

// Kinds 0 (web), 3 (file), 4 (mail) and 5 (task) from "LinkUrl",
// "LinkFile", "LinkMailto", "LinkTask" and their "...Keywords" prefixes;
// a missing key reads as the settings table's default. Kinds 1 and 2
// keep their values. Answers "TargetDevice", the comment's word wrap.
bool LoadCommentLinkSettings(const CProfile& profile, LinkKinds& kinds);
// Loads the settings into the comment, marks its links and sets its wrap.
void ApplyCommentLinkSettings(const CProfile& profile, CRichEditCtrl2& comment);
// Writes the comment's word wrap back as "TargetDevice" (modified flag set).
void StoreCommentWordWrap(CProfile& profile, bool wordWrap);

enum class CommentLinkAction { None, OpenFile, OpenUrl, OpenHelp, FindTask };

struct CommentLink {
    CommentLinkAction action = CommentLinkAction::None;
    int kind = -1;
    // The text after the prefix (file, help, task); the whole link (web, mail).
    std::wstring target;
};

// What the link does, decided by the prefix the link text starts with, tried
// in the order file, web, secure web, mail, help, task; only enabled kinds
// with a prefix count. None when no prefix starts the text, and for a task
// link without a name after its prefix.
CommentLink ClassifyCommentLink(const std::wstring& linkText, const LinkKinds& kinds);

// The address of a web or mail link: parsed (trailing blanks dropped), and
// only with the scheme "http" or "https" and a host, or "mailto" and an
// address. Nothing for every other text.
std::optional<QUrl> ParseCommentUrl(const std::wstring& text);

// Resolves a file link's target in place: a leading "//" is dropped; an
// absolute path stands as it is, a relative one is taken in `baseFolder`
// (empty: no folder, so a relative target never resolves). True, with the
// target made the full path, when a file or folder of that name exists;
// false leaves the target without its "//". Never searches the program path
// and never changes the process's current folder.
bool ResolveLinkPath(std::wstring& target, const std::wstring& baseFolder);

// The file extensions that ask before they are opened (upper case).
bool IsExecutableExtension(const std::wstring& extension);
// Whether opening the file could run a program: an executable extension
// (any letter case), a script or program extension, an execute permission
// on a file, or a program, library, script or desktop-entry content type.
bool IsExecutableFile(const std::wstring& path);

// The page a "help://" link names inside the help folder: the page's local
// URL with the "#..." part as its fragment, when the page path is relative,
// holds no "..", no "\", no ":" and no control character, and the page
// exists inside the folder (symbolic links resolved). Nothing otherwise.
std::optional<QUrl> ResolveHelpPage(const std::wstring& target, const std::wstring& helpFolder);
// The help pages' folder: "help" in the program's folder.
std::wstring DefaultHelpFolder();

// The task file a comment's file links are relative to: the file holding the
// one selected task, when exactly one is selected and its file has a path.
std::wstring CommentLinkTaskFile(CVornDoc* doc);

// What following a link needs of the program; the defaults open through the
// desktop (QDesktopServices, the document host's opener) and post nothing.
class CommentLinkHost {
public:
    virtual ~CommentLinkHost() = default;
    virtual bool OpenUrl(const QUrl& url);
    virtual bool OpenFile(const std::wstring& path);
    virtual bool OpenHelpPage(const QUrl& page);
    // Posts UM_FIND with the request's address to the main frame.
    virtual void PostFind(FindRequest* request) { (void)request; }
};

struct CommentLinkContext {
    // The task file whose folder relative file links start from; empty: none.
    std::wstring task_file;
    std::wstring help_folder;
    // Owned by the page; filled for task links and handed to PostFind.
    FindRequest* find_request = nullptr;
};

// Follows the link text of a click. Executable files are opened only after
// the warning box (Yes and No, No the default) was answered Yes. Answers
// what was done: None when the link was refused, declined or matched nothing.
CommentLinkAction FollowCommentLink(const std::wstring& linkText, const LinkKinds& kinds,
                                    const CommentLinkContext& context, CommentLinkHost& host);
