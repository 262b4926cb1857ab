/*
 * Sorts arguments into switches, find text and file names, for this start's own line and for
 * arguments handed over by another start. IsSwitchArgument makes the first cut for
 * ParseCommandLine, ParseCommandLineEx and HandOffArguments alike, so the sender and the reader of
 * a hand-off agree on what is a file name. The parse functions feed the virtual ParseParam, where
 * the derived class picks out "#" texts first. The two functions at the end decide how a tray
 * start shows itself.
 */
#include "shell/VornCommandLineInfo.h"

#include "document/PathIdentity.h"
#include "foundation/io/Paths.h"
#include "foundation/text/Unicode.h"

#include <algorithm>
#include <climits>
#include <unistd.h>

namespace {

bool EqualsNoCase(const std::wstring& a, const wchar_t* b)
{
    // Folds only A to Z, independent of the locale.
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        wchar_t x = a[i], y = b[i];
        if (x >= L'A' && x <= L'Z')
            x += 32;
        if (y >= L'A' && y <= L'Z')
            y += 32;
        if (x != y)
            return false;
    }
    // Both texts must end together, or "p" would also match "pt".
    return i == a.size() && !b[i];
}

// The file an absolute path names. A ".." after a link leads out of the
// folder the link leads to, as the system takes it, so the part up to the
// last ".." is the file system's to resolve (NormalizeAbsolutePath); only
// the rest, which holds no "..", is taken by its text. A path without ".."
// keeps its spelling (links in it stay links).
std::wstring NamedFilePath(const std::wstring& path)
{
    // Ends up just behind the last ".." component. For "/a/link/../b/./c" it is 10: "/a/link/.."
    // is resolved by the file system, and "b/./c" is appended and cleaned by its text.
    size_t last = std::wstring::npos;
    for (size_t pos = 0; pos <= path.size();) {
        size_t next = path.find(L'/', pos);
        if (next == std::wstring::npos)
            next = path.size();
        if (path.compare(pos, next - pos, L"..") == 0 && next - pos == 2)
            last = next;
        pos = next + 1;
    }
    if (last == std::wstring::npos)
        return NormalizePathLexically(path);
    std::wstring head = NormalizeAbsolutePath(path.substr(0, last));
    if (head.empty() || head.back() != L'/')
        head += L'/';
    // When the path ends in "..", last + 1 lies beyond its end and substr would throw; the minimum
    // yields an empty rest.
    return NormalizePathLexically(head + path.substr(std::min(last + 1, path.size())));
}

} // namespace

void CCommandLineInfo::ParseParam(const std::wstring& param, bool isSwitch, bool /*isLast*/)
{
    if (isSwitch) {
        switches.push_back(param);
        if (EqualsNoCase(param, L"p"))
            shell_command = FilePrint;
        else if (EqualsNoCase(param, L"pt"))
            shell_command = FilePrintTo;
        return;
    }
    if (file_name.empty()) {
        file_name = param;
        // A print command set by an earlier switch stays: "-p a.txt" prints the file instead of
        // opening it.
        if (shell_command == FileNew)
            shell_command = FileOpen;
    }
}

void CVornCommandLineInfo::ParseParam(const std::wstring& param, bool isSwitch, bool isLast)
{
    if (!param.empty() && param[0] == L'#') {
        find_text = param;
        return;
    }
    CCommandLineInfo::ParseParam(param, isSwitch, isLast);
}

namespace {

// Paths begin with "/" here: "/" starts a switch only when a word of letters
// follows (a file at the root has a "." in its name).
bool IsSwitchArgument(const std::wstring& a)
{
    // A lone "-" is no switch and counts as a file name.
    if (a.size() > 1 && a[0] == L'-')
        return true;
    if (a.size() < 2 || a[0] != L'/')
        return false;
    // "/Tasktray" passes as a switch, while "/notes.txt" and "/home/u" fail at the dot and the
    // second slash.
    for (size_t k = 1; k < a.size(); ++k)
        if (!((a[k] >= L'a' && a[k] <= L'z') || (a[k] >= L'A' && a[k] <= L'Z')))
            return false;
    return true;
}

} // namespace

void ParseCommandLine(const std::vector<std::wstring>& argv, CCommandLineInfo& info)
{
    for (size_t i = 1; i < argv.size(); ++i) {
        const std::wstring& a = argv[i];
        const bool isSwitch = IsSwitchArgument(a);
        info.ParseParam(isSwitch ? a.substr(1) : a, isSwitch, i + 1 == argv.size());
    }
}

bool ParseCommandLineEx(const std::wstring& argument, CCommandLineInfo& info)
{
    if (IsSwitchArgument(argument)) {
        info.ParseParam(argument.substr(1), true, false);
        return false;
    }
    if (!argument.empty() && argument[0] == L'#') {
        // Marked as a switch so that the base class, which does not know "#" texts, would not take
        // it for the file name.
        info.ParseParam(argument, true, false);
        return false;
    }
    info.ParseParam(argument, false, true);
    return true;
}

std::vector<std::wstring> HandOffArguments(const std::vector<std::wstring>& argv, const std::wstring& currentFolder)
{
    std::vector<std::wstring> arguments;
    for (size_t i = 1; i < argv.size(); ++i) {
        const std::wstring& a = argv[i];
        // Empty arguments also pass unchanged; joined to the folder, they would turn into the
        // folder's own path.
        if (a.empty() || a[0] == L'#' || IsSwitchArgument(a)) {
            arguments.push_back(a);
            continue;
        }
        if (a[0] == L'/') {
            arguments.push_back(NamedFilePath(a));
            continue;
        }
        if (currentFolder.empty()) {
            arguments.push_back(a);
            continue;
        }
        std::wstring path = currentFolder;
        if (path.back() != L'/')
            path += L'/';
        // In "/home/u", "b.txt" becomes "/home/u/b.txt".
        arguments.push_back(NamedFilePath(path + a));
    }
    return arguments;
}

std::vector<std::wstring> AbsoluteCommandLine(const std::vector<std::wstring>& argv, const std::wstring& currentFolder)
{
    // front() on an empty vector is undefined.
    if (argv.empty())
        return argv;
    std::vector<std::wstring> line{argv.front()};
    for (std::wstring& a : HandOffArguments(argv, currentFolder))
        line.push_back(std::move(a));
    return line;
}

std::wstring CurrentWorkingFolder()
{
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) != nullptr ? WidePath(buffer) : std::wstring();
}

// Differs from StartsMinimised only in the tray test, so the two are never true together; both are
// false for a normal start.
bool IsStartHidden(const StartFlags& flags)
{
    return flags.tray_start_requested && !flags.first_start && !flags.updated && flags.tray_available;
}

bool StartsMinimised(const StartFlags& flags)
{
    return flags.tray_start_requested && !flags.first_start && !flags.updated && !flags.tray_available;
}
