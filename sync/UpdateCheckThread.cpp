/*
 * Asks the update host over HTTPS for the version published for one edition and turns the reply
 * into a state that another thread can poll. Start resets the shared fields under the lock before
 * it launches the thread; Run leaves the slow request to Check and then takes the lock to store
 * the outcome. GetState applies the time budget by itself, so a poller sees Failed even while the
 * thread is still busy. The same address test guards both ends: the configured base before the
 * request and the download address in the reply.
 */
#include "sync/UpdateCheckThread.h"

#include "foundation/app/SystemInfo.h"
#include "foundation/app/VornApp.h"
#include "foundation/base/Clock.h"
#include "foundation/base/LogFile.h"
#include "foundation/settings/IniFile.h"
#include "foundation/text/Cp932.h"
#include "foundation/text/Unicode.h"
#include "sync/CurlLibrary.h"
#include "sync/HttpsReply.h"
#include "sync/ServiceSettings.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cwctype>

namespace {

constexpr char kObjectPath[] = "/vorn/update5/";

void Trace(const char* text)
{
    if (app::logfile* log = app::GetAppLog())
        log->write("%s", text);
}

} // namespace

UpdateCheckSettings GetUpdateCheckSettings()
{
    const std::shared_ptr<const ServiceSettings> service = GetServiceSettings();
    UpdateCheckSettings settings;
    settings.base_url = service->update_base;
    settings.ca_file = service->ca_file;
    return settings;
}

std::wstring UpdateAgent(bool portable) { return portable ? L"r5xp" : L"r5xn"; }

// Narrows the text down to its host: the scheme goes first, then everything from the first /, ? or
// #, then user information up to the last @, and finally the port. A port without a host leaves
// nothing and is refused.
bool IsHttpsAddress(const std::wstring& url)
{
    static constexpr std::wstring_view kScheme = L"https://";
    if (url.size() <= kScheme.size())
        return false;
    for (size_t i = 0; i < kScheme.size(); ++i)
        if (std::towlower(static_cast<wint_t>(url[i])) != static_cast<wint_t>(kScheme[i]))
            return false;
    // Blanks, control characters and backslashes are refused because URL readers disagree on them,
    // and another reader could arrive at a different host.
    for (wchar_t c : url)
        if (c <= L' ' || c == 0x7F || c == L'\\')
            return false;
    const std::wstring_view rest = std::wstring_view(url).substr(kScheme.size());
    std::wstring_view authority = rest.substr(0, rest.find_first_of(L"/?#"));
    if (const size_t at = authority.rfind(L'@'); at != std::wstring_view::npos)
        authority.remove_prefix(at + 1);
    std::wstring_view host = authority;
    // A bracketed IPv6 host contains colons itself, so the search for the port's colon must not
    // run on it.
    if (!host.empty() && host.front() == L'[') {
        const size_t close = host.find(L']');
        if (close == std::wstring_view::npos)
            return false;
        host = host.substr(0, close + 1);
    } else if (const size_t colon = host.find(L':'); colon != std::wstring_view::npos) {
        host = host.substr(0, colon);
    }
    return !host.empty();
}

std::string UpdateRequestUrl(const std::wstring& baseUrl, const std::wstring& agent)
{
    // A ? or # in the base would turn the path appended below into part of a query or fragment.
    if (!IsHttpsAddress(baseUrl) || baseUrl.find_first_of(L"?#") != std::wstring::npos)
        return {};
    std::string url = Utf8FromWide(baseUrl);
    // kObjectPath brings its own leading slash. For the agent r5xp the finished address ends in
    // /vorn/update5/r5xp/.
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url + kObjectPath + EscapeUrlSegment(Utf8FromWide(agent)) + "/";
}

bool ReadUpdateReply(std::string_view reply, const std::wstring& agent, std::wstring& version,
                     std::wstring& downloadUrl)
{
    version.clear();
    downloadUrl.clear();
    if (reply.substr(0, 5) != "[ver]")
        return false;
    // Decoding stops at the first zero byte, so whatever follows it in the body is ignored.
    const std::wstring text = WideFromCp932Bytes(reply.substr(0, reply.find('\0')));
    app::winifile info;
    info.Parse(text);
    std::wstring v = info.GetString(L"ver", agent);
    std::wstring u = info.GetString(L"url", agent);
    if (v.empty() || u.empty())
        return false;
    if (!IsHttpsAddress(u)) {
        Trace("update check: the download address is not https");
        return false;
    }
    version = std::move(v);
    downloadUrl = std::move(u);
    return true;
}

UpdateCheckState CompareWithRunningVersion(const std::wstring& version)
{
    return VornApp::ParseVersion4(version) > VornApp::ParseVersion4(kVersionText) ? UpdateCheckState::Newer
                                                                                   : UpdateCheckState::Current;
}

CUpdateCheckThread::CUpdateCheckThread() : CUpdateCheckThread(GetUpdateCheckSettings()) {}

CUpdateCheckThread::CUpdateCheckThread(UpdateCheckSettings settings) : settings_(std::move(settings)) {}

// Stopped here, while the members are still alive, because the thread goes on using them until Run
// returns.
CUpdateCheckThread::~CUpdateCheckThread() { Stop(); }

bool CUpdateCheckThread::Start()
{
    const CVornApp* app = GetVornApp();
    return Start(app != nullptr && app->IsPortable());
}

bool CUpdateCheckThread::Start(bool portable)
{
    {
        // All of this is set before the launch; a reset after it could wipe out the answer of a
        // fast thread.
        CriticalSectionLock guard(lock_);
        agent_ = UpdateAgent(portable);
        new_version_.clear();
        download_url_.clear();
        state_ = UpdateCheckState::Checking;
        start_tick_ = TickCountMs();
    }
    // A stopped check never runs again: Stop() has cleared the running flag
    // for good.
    if (!IsRunning() || !Thread::Start()) {
        CriticalSectionLock guard(lock_);
        state_ = UpdateCheckState::Failed;
        return false;
    }
    return true;
}

UpdateCheckState CUpdateCheckThread::GetState(std::wstring& version, std::wstring& downloadUrl)
{
    version.clear();
    downloadUrl.clear();
    CriticalSectionLock guard(lock_);
    // With the default budget an age of 20000 ms is still Checking and 20001 ms becomes Failed.
    if (state_ == UpdateCheckState::Checking && TickCountMs() - start_tick_ > settings_.budget_ms)
        state_ = UpdateCheckState::Failed;
    if (state_ == UpdateCheckState::Newer || state_ == UpdateCheckState::Current) {
        version = new_version_;
        downloadUrl = download_url_;
    }
    return state_;
}

UpdateCheckState CUpdateCheckThread::GetState()
{
    std::wstring version;
    std::wstring url;
    return GetState(version, url);
}

void CUpdateCheckThread::Run()
{
    std::wstring version;
    std::wstring url;
    // The lock is not held across the request, so a poller does not have to wait for the network.
    const bool ok = Check(version, url);
    CriticalSectionLock guard(lock_);
    if (ok) {
        // A late answer replaces a Failed that the budget gave.
        state_ = CompareWithRunningVersion(version);
        new_version_ = std::move(version);
        download_url_ = std::move(url);
    } else if (state_ == UpdateCheckState::Checking) {
        state_ = UpdateCheckState::Failed;
    }
}

bool CUpdateCheckThread::Check(std::wstring& version, std::wstring& downloadUrl)
{
    using SteadyClock = std::chrono::steady_clock;
    const SteadyClock::time_point begin = SteadyClock::now();
    std::wstring agent;
    {
        CriticalSectionLock guard(lock_);
        // One copy serves the address, the user agent and the lookup in the reply, so all three
        // agree without the lock being held.
        agent = agent_;
    }
    const std::string url = UpdateRequestUrl(settings_.base_url, agent);
    if (url.empty()) {
        Trace("update check: the update address is not an https address");
        return false;
    }
    CURL* curl = curl_lib::EasyInit();
    if (curl == nullptr)
        return false;

    std::string base = Utf8FromWide(settings_.base_url);
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    const std::string referrer = base + "/";
    const std::string userAgent = Utf8FromWide(agent);
    const std::string caFile = NativePath(settings_.ca_file);
    // At least 1, because libcurl takes a total time-out of 0 as no limit at all.
    const long budget = static_cast<long>(std::max<uint32_t>(settings_.budget_ms, 1));

    // Stop() ends a transfer in progress: libcurl asks this at least about
    // once a second, also while it waits for a silent server.
    auto abortCheck = [](void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
        return static_cast<CUpdateCheckThread*>(self)->IsRunning() ? 0 : 1;
    };
    using XferInfo = int (*)(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    // The lambda captures nothing and so converts to a plain function pointer, which is what
    // libcurl's C interface needs; the object itself arrives through CURLOPT_XFERINFODATA.
    const XferInfo abortFunction = abortCheck;

    CappedReply sink(kMaxUpdateReplyBytes);
    curl_lib::EasySetopt(curl, CURLOPT_URL, url.c_str());
    curl_lib::EasySetopt(curl, CURLOPT_USERAGENT, userAgent.c_str());
    curl_lib::EasySetopt(curl, CURLOPT_REFERER, referrer.c_str());
    curl_lib::EasySetopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_lib::EasySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_lib::EasySetopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_lib::EasySetopt(curl, CURLOPT_PROXY, "");
    curl_lib::EasySetopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_lib::EasySetopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty())
        curl_lib::EasySetopt(curl, CURLOPT_CAINFO, caFile.c_str());
    curl_lib::EasySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, budget);
    curl_lib::EasySetopt(curl, CURLOPT_TIMEOUT_MS, budget);
    // Keeps libcurl from using signals for its time-outs, which do not suit a process with several
    // threads.
    curl_lib::EasySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_lib::EasySetopt(curl, CURLOPT_VERBOSE, 0L);
    curl_lib::EasySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxUpdateReplyBytes));
    curl_lib::EasySetopt(curl, CURLOPT_WRITEFUNCTION, AppendCappedReply);
    curl_lib::EasySetopt(curl, CURLOPT_WRITEDATA, &sink);
    // Without this libcurl does not call the abort function, and Stop() would have to wait for the
    // transfer to end by itself.
    curl_lib::EasySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_lib::EasySetopt(curl, CURLOPT_XFERINFOFUNCTION, abortFunction);
    curl_lib::EasySetopt(curl, CURLOPT_XFERINFODATA, this);
    const CURLcode rc = curl_lib::EasyPerform(curl);

    bool ok = false;
    long status = 0;
    // libcurl also reports -1 for a reply without a Content-Length, which then fails the minimum
    // of 32 bytes.
    curl_off_t length = -1;
    if (rc == CURLE_COULDNT_CONNECT || rc == CURLE_COULDNT_RESOLVE_HOST) {
        if (app::logfile* log = app::GetAppLog())
            log->write_at(__FILE__, __LINE__, "InternetConnect NG");
    } else if (rc == CURLE_OK && curl_lib::EasyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
               status >= 200 && status <= 299 &&
               curl_lib::EasyGetinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
               length >= static_cast<curl_off_t>(kMinUpdateReplyBytes) &&
               length <= static_cast<curl_off_t>(kMaxUpdateReplyBytes) && !sink.overflow &&
               sink.body.size() == static_cast<size_t>(length)) {
        // Measured from before the handle was created, so set-up time counts too, which libcurl's
        // own time-out does not see. A reply that comes too late is not even parsed.
        ok = SteadyClock::now() - begin <= std::chrono::milliseconds(budget) &&
             ReadUpdateReply(sink.body, agent, version, downloadUrl);
    }
    // Every path that created the handle comes through here; an early return added above would
    // leak it.
    curl_lib::EasyCleanup(curl);
    return ok;
}
