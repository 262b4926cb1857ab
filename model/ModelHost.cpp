#include "model/ModelHost.h"

#include "foundation/settings/Profile.h"
#include "foundation/app/AppFolders.h"
#include "foundation/app/VornApp.h"

namespace {
ModelHost* g_host = nullptr;
}

std::wstring ModelHost::GetProfileString(const std::wstring& section, const std::wstring& key,
                                         const std::wstring& def)
{
    CVornApp* app = GetVornApp();
    return app ? app->GetProfile().GetString(section, key, def) : def;
}

std::wstring ModelHost::GetUserSettingFolder()
{
    // Before the application object has set up its folders, the process's
    // settings folder: never a name relative to the working folder.
    CVornApp* app = GetVornApp();
    if (!app)
        return {};
    return app->GetUserSettingFolder().empty() ? folders::SettingsFolder() : app->GetUserSettingFolder();
}

std::wstring ModelHost::GetExeFolder()
{
    CVornApp* app = GetVornApp();
    return app ? app->GetProgramFolder() : std::wstring();
}

GUID ModelHost::GetInstallationId()
{
    CVornApp* app = GetVornApp();
    return app ? app->GetInstallationId() : GUID_NULL;
}

ModelHost* GetModelHost()
{
    // Without an installed host the base class answers (from the application
    // object when there is one).
    static ModelHost fallback;
    return g_host ? g_host : &fallback;
}

void SetModelHost(ModelHost* host) { g_host = host; }

std::wstring ModelProfileString(const std::wstring& section, const std::wstring& key, const std::wstring& def)
{
    return GetModelHost()->GetProfileString(section, key, def);
}

std::wstring ModelProfileString(const settings::Key& key)
{
    return GetModelHost()->GetProfileString(key.section(), key.name(), key.DefaultText());
}

std::wstring ModelProfileString(const std::wstring& section, const settings::Key& key)
{
    return GetModelHost()->GetProfileString(section, key.name(), key.DefaultText());
}

CCalendar* ModelDefaultCalendar() { return GetModelHost()->GetDefaultCalendar(); }
