// The update check: one HTTPS GET on a worker thread that asks the maker's
// update host which version is published for this edition, and the reading
// of its reply. The result goes back only through the check's state,
// guarded by the thread's lock, which the UI thread polls (GetState).
//
// The request goes to the base address of the settings (HTTPS only; a base
// of any other scheme fails the check without a request) followed by
// "/vorn/update5/<agent>/". It verifies the host's certificate and name (the
// system's store, or the CA file of the settings), follows no redirect,
// reads at most kMaxUpdateReplyBytes and ends within the budget (20 s). A
// download address that is not https fails the check, so that only https
// addresses ever reach the opener.
//
// Stop() (also the destructor) aborts a running transfer within about a
// second and waits for the thread, so that the owner may delete the check
// at any time.
#pragma once

#include "foundation/base/Thread.h"

#include <cstdint>
#include <string>
#include <string_view>

// The state of a check; the update dialog's modes use the same numbers.
enum class UpdateCheckState : int32_t {
    Idle = 0,     // never started
    Checking = 1, // running
    Failed = 2,   // failed, or ran longer than its budget
    Newer = 3,    // a newer version is published; version and address set
    Current = 4,  // the running version is the newest; version and address set
};

inline constexpr uint32_t kUpdateCheckBudgetMs = 20000;
// Replies outside this length (from their Content-Length) fail the check.
inline constexpr size_t kMinUpdateReplyBytes = 32;
inline constexpr size_t kMaxUpdateReplyBytes = 2048;

struct UpdateCheckSettings {
    // "https://host[:port]" (a final "/" is dropped); empty fails the check.
    std::wstring base_url;
    // PEM file of trusted authorities; empty: the system's store.
    std::wstring ca_file;
    uint32_t budget_ms = kUpdateCheckBudgetMs;
};

// The settings in force: [Service] "UpdateBase" and "CAFile" of the
// distribution defaults (GetServiceSettings).
UpdateCheckSettings GetUpdateCheckSettings();

// "r5x" followed by "p" (portable) or "n" (installed).
std::wstring UpdateAgent(bool portable);
// The request address: base, "/vorn/update5/", the agent (percent-escaped)
// and "/". Empty when the base is not an https address.
std::string UpdateRequestUrl(const std::wstring& baseUrl, const std::wstring& agent);
// Whether the text is an absolute https address with a host.
bool IsHttpsAddress(const std::wstring& url);

// Reads a reply: it must begin with exactly "[ver]"; it is code page 932
// text in INI form, and the agent's keys of [ver] and [url] give the version
// and the download address. False (both texts emptied) when the reply does
// not begin with "[ver]", a key is missing or empty, or the address is not
// https.
bool ReadUpdateReply(std::string_view reply, const std::wstring& agent, std::wstring& version,
                     std::wstring& downloadUrl);
// Newer when the published version is greater than the running one
// ("5.10.4.5", read by VornApp::ParseVersion4), else Current.
UpdateCheckState CompareWithRunningVersion(const std::wstring& version);

class CUpdateCheckThread : public Inheritance<CUpdateCheckThread, Thread> {
public:
    // Settings from GetUpdateCheckSettings().
    CUpdateCheckThread();
    explicit CUpdateCheckThread(UpdateCheckSettings settings);
    // Aborts and waits for a running check.
    ~CUpdateCheckThread() override;

    // Sets the agent (portable mode of the application object, installed
    // without one), the state Checking and the start time, then starts the
    // thread. False when a check of this object is still running or has
    // been stopped (the state is then Failed).
    bool Start();
    bool Start(bool portable);

    // Under the lock: both texts emptied; a Checking state older than the
    // budget becomes Failed (stored); Newer and Current copy the texts out.
    UpdateCheckState GetState(std::wstring& version, std::wstring& downloadUrl);
    // The state alone (the same budget rule).
    UpdateCheckState GetState();

    const std::wstring& GetAgent() const { return agent_; }
    uint32_t GetBudgetMs() const { return settings_.budget_ms; }

protected:
    void Run() override;

private:
    // The request and its reading; fills the texts on success.
    bool Check(std::wstring& version, std::wstring& downloadUrl);

    UpdateCheckSettings settings_;
    UpdateCheckState state_ = UpdateCheckState::Idle;
    std::wstring new_version_;
    std::wstring download_url_;
    std::wstring agent_;
    uint64_t start_tick_ = 0;
};
