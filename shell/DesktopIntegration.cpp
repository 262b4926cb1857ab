/*
 * Makes the program known to a Linux desktop through files in the user's own data and config
 * folders: a launcher entry, a MIME type for task files, two icons and an optional autostart
 * entry. The path functions decide where a file goes and the text functions build its contents,
 * while installing and removing share one path list. Installing does not create the autostart
 * entry; SetSessionAutostart does, and uninstalling removes it as well.
 */
#include "shell/DesktopIntegration.h"

#include "foundation/app/Resources.h"
#include "foundation/io/FileApi.h"
#include "foundation/io/Paths.h"
#include "foundation/text/Unicode.h"

#include <cerrno>
#include <cstdlib>

#include <unistd.h>

namespace {

// A value that is not an absolute path counts as unset, here and for HOME; /tmp is the last
// resort. With XDG_DATA_HOME unset and HOME=/home/u, DataHome gives /home/u/.local/share.
std::string BaseFolder(const char* variable, const char* fallback)
{
    if (const char* v = ::getenv(variable); v && v[0] == '/')
        return v;
    const char* home = ::getenv("HOME");
    return std::string(home && home[0] == '/' ? home : "/tmp") + "/" + fallback;
}

std::string DataHome() { return BaseFolder("XDG_DATA_HOME", ".local/share"); }
std::string ConfigHome() { return BaseFolder("XDG_CONFIG_HOME", ".config"); }

bool WriteFile(const std::string& path, std::string_view bytes)
{
    return CreatePathFolderA(path) && vt::WriteFileReplacing(path, bytes);
}

// A file that is already gone counts as removed, so removing twice succeeds.
bool RemoveFile(const std::string& path)
{
    return vt::RemoveFile(path) || errno == ENOENT;
}

} // namespace

// InstallDesktopIntegration addresses this list by index, so the order must stay launcher entry,
// MIME file, application icon, file-type icon.
std::vector<std::string> DesktopIntegrationFiles()
{
    const std::string data = DataHome();
    return {data + "/applications/vorn5.desktop", data + "/mime/packages/vorn5-taskfile.xml",
            data + "/icons/hicolor/32x32/apps/vorn5.png",
            data + "/icons/hicolor/32x32/mimetypes/application-x-vorn-taskfile.png"};
}

std::string AutostartEntryPath() { return ConfigHome() + "/autostart/vorn5.desktop"; }

// For /opt/a$b/100% the first pass gives "/opt/a\$b/100%" and the second "/opt/a\\$b/100%%",
// quotes included. The field code is appended last because its own % must stay single.
std::string DesktopExecValue(const std::string& exePath, const std::string& fieldCode)
{
    // Inside double quotes '"', '`', '$' and '\' take a backslash; then the
    // value's own escape doubles every backslash, and '%' is doubled so that
    // it is no field code.
    std::string quoted = "\"";
    for (char c : exePath) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (char c : quoted) {
        if (c == '\\')
            value += "\\\\";
        else if (c == '%')
            value += "%%";
        else if (c == '\n')
            value += "\\n";
        else
            value += c;
    }
    if (!fieldCode.empty())
        value += " " + fieldCode;
    return value;
}

std::string DesktopEntryText(const std::string& exePath, bool autostart)
{
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Version=1.0\n"
                       "Name=Vorn.5 Professional\n"
                       "Comment=Task planner\n";
    if (autostart)
        text += "Exec=" + DesktopExecValue(exePath, "") + " /Tasktray\n";
    else
        text += "Exec=" + DesktopExecValue(exePath, "%F") + "\n";
    text += "Icon=vorn5\n"
            "Terminal=false\n"
            "Categories=Office;ProjectManagement;\n";
    if (!autostart)
        text += "MimeType=application/x-vorn-taskfile;\n";
    else
        text += "X-GNOME-Autostart-enabled=true\n";
    return text;
}

std::string TaskFileMimeText()
{
    // The type name must equal the MimeType line of DesktopEntryText, and the icon name the file
    // name of the last path in DesktopIntegrationFiles.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"application/x-vorn-taskfile\">\n"
           "    <comment>Vorn task file</comment>\n"
           "    <comment xml:lang=\"ja\">Vorn タスクファイル</comment>\n"
           "    <icon name=\"application-x-vorn-taskfile\"/>\n"
           "    <glob pattern=\"*.xhc5\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

// Each write stands before "&& ok", so one failure does not stop the later files. A missing icon
// makes the result false, but the launcher entry and the MIME file are still attempted.
bool InstallDesktopIntegration(const std::wstring& exePath)
{
    const std::vector<std::string> files = DesktopIntegrationFiles();
    ResourceData icon;
    const bool haveIcon = FindResourceData(L"PNG", L"APPICON", icon);
    const std::string_view iconBytes(reinterpret_cast<const char*>(icon.data), haveIcon ? icon.size : 0);
    bool ok = WriteFile(files[0], DesktopEntryText(NativePath(exePath), false));
    ok = WriteFile(files[1], TaskFileMimeText()) && ok;
    ok = haveIcon && WriteFile(files[2], iconBytes) && ok;
    ok = haveIcon && WriteFile(files[3], iconBytes) && ok;
    return ok;
}

bool UninstallDesktopIntegration()
{
    bool ok = true;
    for (const std::string& f : DesktopIntegrationFiles())
        ok = RemoveFile(f) && ok;
    return RemoveFile(AutostartEntryPath()) && ok;
}

bool SetSessionAutostart(bool on, const std::wstring& exePath)
{
    const std::string path = AutostartEntryPath();
    if (!on)
        return RemoveFile(path);
    return WriteFile(path, DesktopEntryText(NativePath(exePath), true));
}
