#include "foundation/app/SettingsFolderList.h"

#include "foundation/app/AppFolders.h"
#include "foundation/io/FileApi.h"
#include "foundation/io/PrivateFile.h"
#include "foundation/text/Unicode.h"

#include <cerrno>
#include <cstdio>
#include <vector>

std::wstring SettingsFolderList::Path() const { return folder_.empty() ? std::wstring() : folder_ + name_; }

bool SettingsFolderList::Load(const std::function<void(const app::inifile&, const std::string&)>& entry)
{
    if (loaded_)
        return false;
    loaded_ = true;
    folder_ = folders::SettingsFolder();
    if (!folder_.empty() && folder_.back() != L'/')
        folder_ += L'/';
    std::string text;
    if (folder_.empty() || !vt::ReadWholeFile(NativePath(Path()), text, limit_))
        return false;
    app::inifile list;
    list.Parse(text);
    std::vector<std::string> sections;
    list.EnumSections(sections);
    for (const std::string& section : sections)
        entry(list, section);
    return true;
}

bool SettingsFolderList::Persist(size_t count,
                                 const std::function<void(app::inifile&, const std::string&, size_t)>& fill)
{
    if (!loaded_ || !changed_ || folder_.empty())
        return true;
    const std::string path = NativePath(Path());
    bool written = false;
    if (count == 0) {
        written = vt::RemoveFile(path) || errno == ENOENT;
    } else if (EnsurePrivateFolder(folder_)) {
        app::inifile list;
        for (size_t i = 0; i < count; ++i)
            fill(list, SectionName(i), i);
        std::string text;
        list.Serialize(text);
        written = vt::WritePrivateFileReplacing(path, text);
    }
    if (written)
        changed_ = false;
    return written;
}

std::string SettingsFolderList::SectionName(size_t index)
{
    char section[24];
    std::snprintf(section, sizeof section, "%06zu", index + 1);
    return section;
}

std::string SettingsFolderList::IdText(const GUID& id) { return Utf8FromWide(GuidToWString(id)); }

bool SettingsFolderList::ReadId(std::string_view text, GUID& id)
{
    const std::wstring wide = WideFromUtf8(std::string(text));
    id = GuidFromText(wide);
    return GuidToWString(id) == wide;
}
