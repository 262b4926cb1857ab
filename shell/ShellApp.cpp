#include "shell/ShellApp.h"

#include "shell/RecentFileList.h"
#include "shell/SingleInstance.h"

#include "sync/JobQueue.h"
#include "sync/UpdateCheckThread.h"

#include "foundation/app/SystemInfo.h"
#include "foundation/base/LogFile.h"
#include "foundation/text/TextHelpers.h"

#include <curl/curl.h>

ShellApp::ShellApp()
{
    job_queue_ = std::make_unique<CJobQueue>();
    curl_global_init(CURL_GLOBAL_ALL);
}

ShellApp::~ShellApp()
{
    {
        ScopeTrace trace(&GetLog(), "CVornApp::~CVornApp");
        // The check's thread uses libcurl: it ends before libcurl goes.
        StopUpdateCheck();
        job_queue_.reset();
        UnlockSettingsFolder();
        curl_global_cleanup();
        ReleaseInternedStrings();
        VornApp::UnloadOptionalApis();
        GetLog().write("#SHUTDOWN");
    }
    instance_.reset();
}

ShellApp* GetShellApp() { return dynamic_cast<ShellApp*>(GetVornApp()); }
