/*
 * Runs one update check at a time and hands its result out once. StartUpdateCheck creates and
 * starts the check, TakeUpdateResult is polled until the check leaves the Checking state, and
 * StopUpdateCheck ends it and allows a new one. The due flag and update_check_ link the three.
 */
#include "shell/ShellApp.h"

#include "sync/UpdateCheckThread.h"

#include "foundation/base/LogFile.h"

namespace {

// The idle time and the time since the start-up that the result waits for.
constexpr uint64_t kUpdateResultQuietMs = 2999;

} // namespace

void ShellApp::StartUpdateCheck(std::unique_ptr<CUpdateCheckThread> check)
{
    if (update_check_)
        return;
    update_check_ = check ? std::move(check) : std::make_unique<CUpdateCheckThread>();
    if (!update_check_->Start(IsPortable()))
        GetLog().write("the update check did not start");
}

bool ShellApp::TakeUpdateResult(uint64_t idleMs, uint64_t now, std::wstring& version, std::wstring& downloadUrl)
{
    version.clear();
    downloadUrl.clear();
    if (!IsUpdateCheckDue() || start_tick_ == 0 || !update_check_)
        return false;
    // Both times must pass 2999: with idleMs 3000 and 2999 ms since start_tick_ it still waits.
    if (idleMs <= kUpdateResultQuietMs || now - start_tick_ <= kUpdateResultQuietMs)
        return false;
    // GetState turns a check past its budget into a failure.
    const UpdateCheckState state = update_check_->GetState(version, downloadUrl);
    if (state == UpdateCheckState::Checking)
        return false;
    // Cleared for a failure too, so later polls stop at the due test.
    SetUpdateCheckDue(false);
    if (state == UpdateCheckState::Newer)
        return true;
    version.clear();
    downloadUrl.clear();
    return false;
}

void ShellApp::StopUpdateCheck()
{
    if (!update_check_)
        return;
    update_check_->Stop();
    update_check_.reset();
}
