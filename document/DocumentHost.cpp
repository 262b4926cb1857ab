/*
 * Keeps the installed host and answers the base class's flags from the application object, looked
 * up at each call; without one they read false.
 */
#include "document/DocumentHost.h"

#include "foundation/app/VornApp.h"

namespace {
DocumentHost* g_host = nullptr;
}

bool DocumentHost::IsFirstStart()
{
    CVornApp* app = GetVornApp();
    return app && app->IsFirstStart();
}

bool DocumentHost::IsUpdated()
{
    CVornApp* app = GetVornApp();
    return app && app->IsUpdated();
}

bool DocumentHost::IsPortable()
{
    CVornApp* app = GetVornApp();
    return app && app->IsPortable();
}

bool DocumentHost::IsSplashCancelled()
{
    CVornApp* app = GetVornApp();
    return app && app->IsSplashCancelled();
}

const UserNameList* DocumentHost::GetCurrentUserNames()
{
    CVornApp* app = GetVornApp();
    if (!app || app->GetUserNames().empty())
        return nullptr;
    // Refills the one member, so a list returned earlier changes with it.
    app_users_.names = app->GetUserNames();
    app_users_.owner_mode = kOwnerInherit;
    return &app_users_;
}

DocumentHost* GetDocumentHost()
{
    // Stands in while g_host is null, so callers need no null check.
    static DocumentHost fallback;
    return g_host ? g_host : &fallback;
}

void SetDocumentHost(DocumentHost* host) { g_host = host; }
