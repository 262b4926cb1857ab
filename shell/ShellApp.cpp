#include "shell/ShellApp.h"

#include "shell/RecentFileList.h"
#include "shell/SingleInstance.h"

#include "sync/CurlLibrary.h"
#include "sync/JobQueue.h"
#include "sync/UpdateCheckThread.h"

#include "foundation/app/SystemInfo.h"
#include "foundation/base/LogFile.h"
#include "foundation/text/TextHelpers.h"

ShellApp::ShellApp()
{
    // libcurl is loaded and initialised by the first transfer.
    job_queue_ = std::make_unique<CJobQueue>();
}

ShellApp::~ShellApp()
{
    {
        ScopeTrace trace(&GetLog(), "CVornApp::~CVornApp");
        // The check's thread uses libcurl: it ends before libcurl goes.
        StopUpdateCheck();
        job_queue_.reset();
        UnlockSettingsFolder();
        curl_lib::Cleanup();
        ReleaseInternedStrings();
        VornApp::UnloadOptionalApis();
        GetLog().write("#SHUTDOWN");
    }
    instance_.reset();
}

ShellApp* GetShellApp() { return dynamic_cast<ShellApp*>(GetVornApp()); }
