/*
 * Turns a connection id into FTP settings. QueryConnectInfomation takes the settings in force and
 * passes them to QueryConnectInfo, which answers from the cache or has Perform run one HTTPS GET;
 * ReadConnectReply then turns the body into a store. Failures, exceptions from the JSON reading
 * included, come back as result codes, and the data is built in a separate store that reaches the
 * caller's only at the end.
 */
#include "sync/ConnectQuery.h"

#include "foundation/base/DateValue.h"
#include "foundation/base/LogFile.h"
#include "foundation/text/Cp932.h"
#include "foundation/text/Unicode.h"
#include "sync/ConnectInfoCache.h"
#include "sync/CurlLibrary.h"
#include "sync/FieldCipher.h"
#include "sync/HttpsReply.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <curl/curl.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string.h>

namespace {

using boost::property_tree::ptree;

// Positions in the deciphered configuration line, counted from 0: the URL in front of the id, and
// the text libcurl takes as user and password. Perform relies on the line having at least four
// fields.
constexpr size_t kUrlField = 1;
constexpr size_t kCredentialsField = 3;

// A JSON object at the root: no value of its own, every member named (an
// array's members have empty names).
bool IsObject(const ptree& root)
{
    // A bare value such as 5 parses too and leaves its text in the root. An empty object passes,
    // but its missing "s" then makes it a bad reply.
    if (!root.data().empty())
        return false;
    for (const auto& [name, child] : root) {
        if (name.empty())
            return false;
    }
    return true;
}

// A member's scalar value converted to T; the default when the member is
// missing. A member that is an object or array, or a value that does not
// convert, throws.
template <class T>
T GetScalar(const ptree& root, const char* name, const T& def)
{
    auto found = root.find(name);
    if (found == root.not_found())
        return def;
    // The tree keeps each scalar as text, so a port of 2121 reads the same with or without quotes,
    // while true for an int member fails the conversion and throws.
    if (!found->second.empty())
        throw boost::property_tree::ptree_bad_data("not a scalar", found->second.data());
    return found->second.get_value<T>();
}

// Seconds between the local clock and the reply's UTC time, without sign.
int64_t ClockDifferenceSeconds(const std::string& utc)
{
    // A reply without "utc" counts as having no difference, so it passes the clock check.
    if (utc.empty())
        return 0;
    DateValue stamp = ParseUtcTimestamp(WideFromCp932(utc.c_str()));
    // A stamp that cannot be read counts as day 0 rather than being skipped.
    const double then = stamp.IsValid() ? DateValue::ToLinear(stamp.Value()) : 0.0;
    const double now = DateValue::ToLinear(DateValue::Now().Value());
    const double seconds = std::fabs(now - then) * 86400.0;
    // Written as a negated comparison so that NaN lands here too; the cast below then gets only
    // values that fit int64_t.
    if (!(seconds < 9.0e18))
        return INT64_MAX;
    // Whole seconds; the day fraction's rounding noise is dropped first.
    return static_cast<int64_t>(std::floor(seconds + 1e-6));
}

ConnectInfoResult Perform(CURL* curl, const std::wstring& id, bool marked, const ServiceSettings& settings,
                          ConnectInfo& fresh)
{
    std::vector<std::wstring> fields =
        DecipherFieldLine(marked ? settings.connect_marked : settings.connect, settings.connect_key);
    // The id becomes CP932 before it is escaped, so the percent codes stand for CP932 bytes, not
    // UTF-8 ones.
    std::string url = Cp932FromWide(fields[kUrlField]) + EscapeUrlSegment(Cp932FromWide(id));
    std::string credentials = Cp932FromWide(fields[kCredentialsField]);
    WipeFields(fields);
    const std::string caFile = NativePath(settings.ca_file);

    CappedReply sink(kMaxConnectReplyBytes);
    sink.body.reserve(4096);
    curl_lib::EasySetopt(curl, CURLOPT_URL, url.c_str());
    // Lets libcurl pick among the methods the server offers, which can cost an extra round trip
    // before the reply.
    curl_lib::EasySetopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY));
    curl_lib::EasySetopt(curl, CURLOPT_USERPWD, credentials.c_str());
    curl_lib::EasySetopt(curl, CURLOPT_DEFAULT_PROTOCOL, "https");
    curl_lib::EasySetopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    // A redirect therefore arrives as its own 3xx status and ends below as
    // kConnectInfoRequestFailed.
    curl_lib::EasySetopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_lib::EasySetopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_lib::EasySetopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty())
        curl_lib::EasySetopt(curl, CURLOPT_CAINFO, caFile.c_str());
    // libcurl reads its options from variable arguments and expects exactly a long here, hence the
    // casts.
    curl_lib::EasySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connect_timeout_ms));
    curl_lib::EasySetopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.timeout_ms));
    // The time-outs must work without signals, because queries run on several threads.
    curl_lib::EasySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_lib::EasySetopt(curl, CURLOPT_VERBOSE, 0L);
    // This refuses a reply whose announced length is too large; the sink's own cap covers replies
    // that announce none.
    curl_lib::EasySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxConnectReplyBytes));
    curl_lib::EasySetopt(curl, CURLOPT_WRITEFUNCTION, AppendCappedReply);
    curl_lib::EasySetopt(curl, CURLOPT_WRITEDATA, &sink);
    const CURLcode rc = curl_lib::EasyPerform(curl);
    // libcurl keeps its own copies of the options.
    WipeText(url);
    WipeText(credentials);

    ConnectInfoResult result;
    long status = 0;
    // Tested before rc, since a transfer stopped at the cap can also end with a curl error and
    // would otherwise be reported as a failed request.
    if (sink.overflow || rc == CURLE_FILESIZE_EXCEEDED) {
        std::fprintf(stderr, "connection query: the reply passes %zu bytes\n", kMaxConnectReplyBytes);
        result = kConnectInfoBadReply;
    } else if (rc != CURLE_OK) {
        std::fprintf(stderr, "connection query: %s\n", curl_lib::EasyStrerror(rc));
        result = kConnectInfoRequestFailed;
    } else if (curl_lib::EasyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status < 200 ||
               status > 299) {
        std::fprintf(stderr, "connection query: HTTP status %ld\n", status);
        result = kConnectInfoRequestFailed;
    } else {
        result = ReadConnectReply(sink.body, fresh);
    }
    WipeText(sink.body);
    return result;
}

} // namespace

ConnectInfoResult ReadConnectReply(std::string_view reply, ConnectInfo& info)
{
    info.Wipe();
    // Without a zero byte find gives npos, and substr then takes the whole reply.
    std::string text(reply.substr(0, reply.find('\0')));
    ConnectInfoResult result = kConnectInfoBadReply;
    try {
        ptree root;
        {
            std::istringstream in(text);
            boost::property_tree::read_json(in, root);
        }
        if (IsObject(root)) {
            // The defaults decide what a missing member means: no "s" matches no case below and
            // stays kConnectInfoBadReply, while no "v" is accepted as version 0.
            const int s = GetScalar<int>(root, "s", -1);
            const int v = GetScalar<int>(root, "v", 0);
            const std::string utc = GetScalar<std::string>(root, "utc", "");
            const int64_t difference = ClockDifferenceSeconds(utc);
            // The refusals have an order: version, then clock, then "s". A reply with "s" 0 and
            // "v" 2 gives kConnectInfoNewerRequired, and one with "s" 3 that is 90 seconds off
            // gives kConnectInfoClockSkew. A difference of 59 passes, 60 does not.
            if (s == 1 && v <= 1 && difference < kMaxConnectClockSkewSeconds) {
                // Read only for an accepted reply, so an unreadable port in a paused one still
                // gives kConnectInfoPaused.
                const int port = GetScalar<int>(root, "port", 21);
                const int pasv = GetScalar<int>(root, "pasv", 0);
                std::string host = GetScalar<std::string>(root, "host", "");
                std::string user = GetScalar<std::string>(root, "user", "");
                std::string pw = GetScalar<std::string>(root, "pw", "");
                std::string dir = GetScalar<std::string>(root, "dir", "");
                ConnectInfo fresh;
                fresh.SetInt(L"", L"port", port);
                fresh.SetBool(L"", L"pasv", pasv != 0);
                fresh.Set(L"", L"host", WideFromCp932(host.c_str()));
                fresh.Set(L"", L"user", WideFromCp932(user.c_str()));
                fresh.Set(L"", L"pw", WideFromCp932(pw.c_str()));
                fresh.Set(L"", L"dir", WideFromCp932(dir.c_str()));
                WipeText(pw);
                info = fresh;
                result = kConnectInfoOk;
            } else if (v > 1) {
                result = kConnectInfoNewerRequired;
            } else if (difference >= kMaxConnectClockSkewSeconds) {
                result = kConnectInfoClockSkew;
            } else if (s == 0) {
                result = kConnectInfoPaused;
            } else if (s == 2) {
                result = kConnectInfoRestricted;
            } else if (s == 3) {
                result = kConnectInfoAccessDenied;
            }
        }
    } catch (const std::exception&) {
        info.Wipe();
        result = kConnectInfoBadReply;
    }
    WipeText(text);
    return result;
}

ConnectInfoResult QueryConnectInfo(ConnectInfo& info, std::wstring id, bool renew, const ServiceSettings& settings)
{
    app::logfile* log = app::GetAppLog();
    ScopeTrace trace(log, "VornApp::QueryConnectInfomation");
    bool marked = false;
    // "#12" becomes "12" and is marked; "#7" is too short and stays as it is, unmarked.
    if (id.size() > 2 && id[0] == L'#') {
        id.erase(0, 1);
        marked = true;
    }
    if (!renew) {
        ConnectInfoResult cached = kConnectInfoOk;
        if (LoadConnectCache(info, id, cached))
            return cached;
    }
    if (log)
        log->write_at(__FILE__, __LINE__, "RENEW");
    // With renew set the cache was not asked, so the caller's store may still hold earlier data.
    info.Wipe();
    if (id.empty())
        return kConnectInfoOk;

    ConnectInfo fresh;
    // Stands when EasyInit gives no handle.
    ConnectInfoResult result = kConnectInfoNoHandle;
    CURL* curl = curl_lib::EasyInit();
    if (curl)
        result = Perform(curl, id, marked, settings, fresh);
    if (result != kConnectInfoOk)
        fresh.Wipe();
    // Failures are stored as well, a missing handle included, so a caller who wants another
    // attempt has to pass renew.
    StoreConnectCache(fresh, id, result);
    info = fresh;
    if (curl)
        curl_lib::EasyCleanup(curl);
    return result;
}

namespace VornApp {

ConnectInfoResult QueryConnectInfomation(ConnectInfo& info, std::wstring id, bool renew)
{
    // Holding the pointer keeps this settings object alive for the whole blocking query.
    const std::shared_ptr<const ServiceSettings> settings = GetServiceSettings();
    return QueryConnectInfo(info, std::move(id), renew, *settings);
}

} // namespace VornApp
