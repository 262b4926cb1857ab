#include "shell/LayoutMirror.h"

#include "foundation/app/AppFolders.h"
#include "foundation/app/VornApp.h"
#include "foundation/base/LogFile.h"
#include "foundation/io/Paths.h"
#include "foundation/settings/IniFile.h"
#include "foundation/settings/RegistryHelpers.h"

namespace {

std::wstring ProfileName()
{
    CVornApp* app = GetVornApp();
    return app ? app->GetProfileName() : std::wstring();
}

std::wstring SettingsFolder()
{
    CVornApp* app = GetVornApp();
    return app && !app->GetUserSettingFolder().empty() ? app->GetUserSettingFolder() : folders::SettingsFolder();
}

// The section of the identity below the state's key.
std::wstring IdentitySection() { return RegistryLayoutKey() + L"\\layout.ini\\App"; }

} // namespace

std::wstring RegistryLayoutKey() { return L"Software\\Kestrovia\\" + ProfileName(); }

std::wstring RegistryLayoutPath(const std::wstring& name)
{
    if (name.empty())
        return SettingsFolder() + ProfileName() + L".ini";
    return SettingsFolder() + ProfileName() + L"/" + name;
}

bool LoadRegistryLayout(const std::wstring& name)
{
    if (ProfileName().empty())
        return false;
    app::winifile dump;
    if (!dump.Load(RegistryLayoutPath(name)) || dump.Empty())
        return false;
    // Section names of a dump read back still escaped: a backslash doubled.
    std::wstring section = IdentitySection();
    app::winifile::Escape(section);
    std::wstring id;
    if (!dump.Find(section, L"Id:sz", id) || id != kLayoutIdentity)
        return false;
    return RestoreRegistryTree(dump, RegistryLayoutKey());
}

bool SaveRegistryLayout(const std::wstring& name)
{
    CVornApp* app = GetVornApp();
    ScopeTrace trace(app ? &app->GetLog() : nullptr, "CVornApp::SaveRegistryLayout");
    if (ProfileName().empty())
        return false;
    app::winifile dump;
    DumpRegistryTree(dump, RegistryLayoutKey(), platform::RegistryRoot::CurrentUser);
    // Another portable copy of the program shares the user scope and deletes
    // the key at its end, the identity with it: a dump without it would not be
    // restored at the next start. (One another version wrote stays its.)
    std::wstring id;
    if (!dump.Find(IdentitySection(), L"Id:sz", id))
        dump.Set(IdentitySection(), L"Id:sz", kLayoutIdentity);
    const std::wstring path = RegistryLayoutPath(name);
    return CreatePathFolder(path) && dump.Save(path);
}

void ResetRegistryLayout() { DeleteCompanyRegistryKey(platform::RegistryRoot::CurrentUser, ProfileName()); }
