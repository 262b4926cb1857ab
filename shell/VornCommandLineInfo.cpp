#include "shell/VornCommandLineInfo.h"

namespace {

bool EqualsNoCase(const std::wstring& a, const wchar_t* b)
{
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
    return i == a.size() && !b[i];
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
        if (shell_command == FileNew)
            shell_command = FileOpen;
    }
}

void CVornCommandLineInfo::ParseParam(const std::wstring& param, bool isSwitch, bool isLast)
{
    if (!isSwitch && !param.empty() && param[0] == L'#') {
        find_text = param;
        return;
    }
    CCommandLineInfo::ParseParam(param, isSwitch, isLast);
}

void ParseCommandLine(const std::vector<std::wstring>& argv, CCommandLineInfo& info)
{
    for (size_t i = 1; i < argv.size(); ++i) {
        const std::wstring& a = argv[i];
        // Paths begin with "/" here: "/" starts a switch only when a word of
        // letters follows (a file at the root has a "." in its name).
        bool isSwitch = a.size() > 1 && a[0] == L'-';
        if (a.size() > 1 && a[0] == L'/') {
            isSwitch = true;
            for (size_t k = 1; k < a.size(); ++k)
                if (!((a[k] >= L'a' && a[k] <= L'z') || (a[k] >= L'A' && a[k] <= L'Z')))
                    isSwitch = false;
        }
        info.ParseParam(isSwitch ? a.substr(1) : a, isSwitch, i + 1 == argv.size());
    }
}

bool IsStartHidden(const StartFlags& flags)
{
    return flags.tray_start_requested && !flags.first_start && !flags.updated && flags.tray_available;
}

bool StartsMinimised(const StartFlags& flags)
{
    return flags.tray_start_requested && !flags.first_start && !flags.updated && !flags.tray_available;
}
