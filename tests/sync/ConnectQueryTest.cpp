/*
 * Tests the connection query in two layers. The first hands reply texts straight to
 * ReadConnectReply under a fixed clock and checks the result code and the keys filled in. The
 * second sends queries to a local HTTPS server, with configurations enciphered under a test key,
 * and counts the lines of the server's request log to tell a cached answer from a fresh one. The
 * cache is shared by the process, so the second fixture clears it before and after each test.
 */
#include "sync/ConnectQuery.h"

#include "foundation/base/Clock.h"
#include "foundation/base/DateValue.h"
#include "sync/ConnectInfoCache.h"
#include "sync/FieldCipher.h"
#include "tests/support/TestSupport.h"
#include "tests/sync/HttpsServerSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::EnvOverride;
using testsupport::TestCertificates;
using testsupport::HttpsTestServer;
using testsupport::ScopedTimeZone;

// Keeps a key that is absent apart from one that is present but empty; the tests of default values
// depend on the difference.
std::wstring Value(const ConnectInfo& info, const wchar_t* key)
{
    std::wstring value;
    return info.Find(L"", key, value) ? value : L"<missing>";
}

// A store that already holds a host, so that a reader or query that fails to clear its output is
// noticed.
ConnectInfo Prefilled()
{
    ConnectInfo info;
    info.Set(L"", L"host", L"left over");
    return info;
}

// ---- reading the reply -------------------------------------------------------

class ConnectReplyTest : public ::testing::Test {
protected:
    // 2026-03-01 12:00:00 UTC, read in Tokyo.
    ConnectReplyTest() : zone_("Asia/Tokyo"), clock_(1772366400000), scoped_(clock_) {}

    // The reply's "utc" text for now plus the given seconds.
    static std::string UtcIn(int seconds)
    {
        // DateValue counts in days, so seconds are divided by 86400: UtcIn(-3600) lies 1/24 of a
        // day back. The clock stands still, which keeps the rows at 59 and 60 seconds from
        // drifting across the limit while the test runs.
        const DateValue now = DateValue::Now();
        const std::wstring text = FormatUtcTimestamp(DateValue(now.Value() + seconds / 86400.0));
        return std::string(text.begin(), text.end());
    }

    // Tokyo is nine hours ahead of UTC. If local time were compared with the reply's UTC time
    // without conversion, the difference would be 32400 seconds and even UtcIn(0) would count as
    // clock skew.
    ScopedTimeZone zone_;
    ManualClock clock_;
    // Declared after clock_, because members are built in this order and destroyed in reverse: the
    // clock exists before it is installed and outlives its use.
    ScopedClock scoped_;
};

// Numbers arrive in the store as text, and pasv 1 becomes "true", the same form that
// AttachmentServerFromService reads.
TEST_F(ConnectReplyTest, GoodReplyFillsTheSixKeys)
{
    ConnectInfo info = Prefilled();
    const std::string reply = R"({"s":1,"v":1,"utc":")" + UtcIn(0) +
                              R"(","port":2121,"pasv":1,"host":"ftp.example.net","user":"u1","pw":"p,w","dir":"/d"})";
    ASSERT_EQ(ReadConnectReply(reply, info), kConnectInfoOk);
    EXPECT_EQ(Value(info, L"port"), L"2121");
    EXPECT_EQ(Value(info, L"pasv"), L"true");
    EXPECT_EQ(Value(info, L"host"), L"ftp.example.net");
    EXPECT_EQ(Value(info, L"user"), L"u1");
    EXPECT_EQ(Value(info, L"pw"), L"p,w");
    EXPECT_EQ(Value(info, L"dir"), L"/d");
}

// The four text keys are present but empty, not absent, so a caller can look them up without a
// special case.
TEST_F(ConnectReplyTest, MissingKeysTakeTheirDefaults)
{
    ConnectInfo info = Prefilled();
    ASSERT_EQ(ReadConnectReply(R"({"s":1,"v":1})", info), kConnectInfoOk);
    EXPECT_EQ(Value(info, L"port"), L"21");
    EXPECT_EQ(Value(info, L"pasv"), L"false");
    for (const wchar_t* key : {L"host", L"user", L"pw", L"dir"})
        EXPECT_EQ(Value(info, key), L"") << key;
}

// The version is judged first, then the clock, then "s": version 2 wins over a skewed clock, and a
// skewed clock wins over "s" 3. Without "v" or "utc" those checks pass, but a missing "s" makes
// the reply unreadable. A difference of 59 seconds is accepted and 60 is not; an unreadable time
// counts as skew.
TEST_F(ConnectReplyTest, ResultCodesAndTheirPrecedence)
{
    struct Case {
        std::string reply;
        ConnectInfoResult result;
    } cases[] = {
        {R"({"s":1})", kConnectInfoOk},
        {R"({"s":1,"v":2})", kConnectInfoNewerRequired},
        {R"({"s":0,"v":2})", kConnectInfoNewerRequired},
        {R"({"s":0,"v":1})", kConnectInfoPaused},
        {R"({"s":2})", kConnectInfoRestricted},
        {R"({"s":3})", kConnectInfoAccessDenied},
        {R"({"s":4})", kConnectInfoBadReply},
        {R"({"v":1})", kConnectInfoBadReply},
        {R"({})", kConnectInfoBadReply},
        {R"({"s":1,"utc":")" + UtcIn(59) + R"("})", kConnectInfoOk},
        {R"({"s":1,"utc":")" + UtcIn(-59) + R"("})", kConnectInfoOk},
        {R"({"s":1,"utc":")" + UtcIn(60) + R"("})", kConnectInfoClockSkew},
        {R"({"s":1,"utc":")" + UtcIn(-3600) + R"("})", kConnectInfoClockSkew},
        {R"({"s":3,"utc":")" + UtcIn(120) + R"("})", kConnectInfoClockSkew},
        {R"({"s":1,"v":2,"utc":")" + UtcIn(120) + R"("})", kConnectInfoNewerRequired},
        {R"({"s":1,"utc":"not a time"})", kConnectInfoClockSkew},
        {std::string("{\"s\":1}\0trailing", 16), kConnectInfoOk},
    };
    // The last row is 16 bytes long: 7 of JSON, a null and 8 more. Reading ends at the null, so
    // the rest does no harm, whereas StrictReading refuses the same word after a space.
    for (const Case& c : cases) {
        ConnectInfo info = Prefilled();
        EXPECT_EQ(ReadConnectReply(c.reply, info), c.result) << c.reply;
        if (c.result != kConnectInfoOk) {
            EXPECT_TRUE(info.Empty()) << c.reply;
        }
    }
}

// Anything but one JSON object whose values convert to their types is an
// unreadable reply, and leaves nothing in the store.
TEST_F(ConnectReplyTest, StrictReading)
{
    // Types are strict as well as syntax: pasv must be a number, so true is refused, and a port
    // beyond the 32-bit range is an error here, not clamped as in a descriptor field.
    const char* replies[] = {
        "",
        "<html><body>502 Bad Gateway</body></html>",
        "[1,2,3]",
        "\"s\"",
        "1",
        R"({"s":1} trailing)",
        R"({"s":1)",
        R"({"s":"1x"})",
        R"({"s":1.5})",
        R"({"s":{"a":1}})",
        R"({"s":[1]})",
        R"({"s":1,"pasv":true})",
        R"({"s":1,"port":"21a"})",
        R"({"s":1,"port":99999999999})",
        R"({"s":1,"host":{"name":"x"}})",
        R"({"s":1,"v":"new"})",
        // The JSON reader takes UTF-8 only: code page 932 bytes are refused.
        "{\"s\":1,\"dir\":\"\x83\x5e\x83\x58\x83\x4e\"}",
    };
    for (const char* reply : replies) {
        ConnectInfo info = Prefilled();
        EXPECT_EQ(ReadConnectReply(reply, info), kConnectInfoBadReply) << reply;
        EXPECT_TRUE(info.Empty()) << reply;
    }
}

// ---- the query against a real HTTPS server --------------------------------------

constexpr const char* kUser = "vorn-client";
// The colon is deliberate. User and password are joined as "vorn-client:s3cret:pw", so the split
// has to be made at the first colon and leave the second in the password.
constexpr const char* kPassword = "s3cret:pw";

// Gives 32 distinct bytes, 0xC0 to 0xDF. The same key enciphers the configurations and is put in
// the settings to read them.
vt::buffer TestKey()
{
    vt::buffer key;
    for (int i = 0; i < 32; ++i)
        key.write_byte(static_cast<uint8_t>(0xC0 ^ i));
    return key;
}

// Widens byte by byte, which is right for ASCII only; the addresses and credentials used here are
// ASCII.
std::wstring Wide(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

class ConnectQueryTest : public ::testing::Test {
protected:
    // Proxy variables are taken out of the environment in both spellings, since a proxy set on the
    // machine would draw the requests away from the local server.
    ConnectQueryTest()
        : httpsProxy_("https_proxy", std::nullopt), httpsProxyUpper_("HTTPS_PROXY", std::nullopt),
          allProxy_("all_proxy", std::nullopt), allProxyUpper_("ALL_PROXY", std::nullopt)
    {
        GetConnectInfoCache().Clear();
    }
    // An entry left behind would answer a later query made without renew, and that test's request
    // count would be wrong.
    ~ConnectQueryTest() override { GetConnectInfoCache().Clear(); }

    void SetUp() override
    {
        ASSERT_TRUE(server_.Start(kUser, kPassword)) << server_.error();
        server_.SetReply("good", R"({"s":1,"v":1,"port":2121,"pasv":1,"host":"ftp.test","user":"u","pw":"p","dir":"/x"})");
        server_.SetReply("other", R"({"s":1,"host":"other.test"})");
        server_.SetReply("#a", R"({"s":1,"host":"hash.test"})");
        server_.SetReply("#", R"({"s":1,"host":"hash-only.test"})");
        server_.SetReply("html", "<html>not json</html>");
        server_.SetReply("boolean", R"({"s":1,"pasv":true})");
        server_.SetReply("paused", R"({"s":0})");
        Configure(server_, kUser, kPassword);
    }

    // Settings for the server: both configurations, the test CA, 2 s to
    // connect and 2 s in all.
    void Configure(const HttpsTestServer& server, const std::string& user, const std::string& password,
                   bool trustTestCa = true, const std::string& scheme = "https")
    {
        auto settings = std::make_shared<ServiceSettings>();
        settings->connect_key = TestKey();
        // The two configurations differ in their path, so the request log shows which of them a
        // query used.
        std::string base = server.BaseUrl("connect");
        std::string marked = server.BaseUrl("marked");
        // "https" is five characters long, so only the scheme is exchanged; host, port and path
        // stay as they are.
        if (scheme != "https") {
            base.replace(0, 5, scheme);
            marked.replace(0, 5, scheme);
        }
        const std::wstring credentials = Wide(user + ":" + password);
        settings->connect = EncipherFieldLine({L"svc", Wide(base), L"", credentials}, TestKey());
        settings->connect_marked = EncipherFieldLine({L"svc#", Wide(marked), L"", credentials}, TestKey());
        if (trustTestCa)
            settings->ca_file = Wide(TestCertificates::Get().CaFile());
        // Low enough for the time-out test to end soon; ServerThatNeverAnswersTimesOut measures
        // against these two seconds.
        settings->connect_timeout_ms = 2000;
        settings->timeout_ms = 2000;
        settings_ = settings;
    }

    ConnectInfoResult Query(ConnectInfo& info, const std::wstring& id, bool renew)
    {
        return QueryConnectInfo(info, id, renew, *settings_);
    }

    // Each logged request ends in a newline, so counting newlines counts requests. Attempts
    // without the right password do not show: the challenge in GoodReplyAfterBasicChallenge adds
    // no line, and WrongCredentialsFail expects 0.
    size_t Requests() const
    {
        const std::string log = server_.RequestLog();
        return static_cast<size_t>(std::count(log.begin(), log.end(), '\n'));
    }

    EnvOverride httpsProxy_, httpsProxyUpper_, allProxy_, allProxyUpper_;
    HttpsTestServer server_;
    std::shared_ptr<ServiceSettings> settings_;
};

TEST_F(ConnectQueryTest, GoodReplyAfterBasicChallenge)
{
    ConnectInfo info = Prefilled();
    ASSERT_EQ(Query(info, L"good", true), kConnectInfoOk);
    EXPECT_EQ(Value(info, L"host"), L"ftp.test");
    EXPECT_EQ(Value(info, L"port"), L"2121");
    EXPECT_EQ(Value(info, L"pasv"), L"true");
    EXPECT_EQ(Value(info, L"user"), L"u");
    EXPECT_EQ(Value(info, L"pw"), L"p");
    EXPECT_EQ(Value(info, L"dir"), L"/x");
    EXPECT_EQ(server_.RequestLog(), "/connect/good\n");
}

// With renew the service is asked even if an entry exists; without it the entry is used first. The
// count therefore goes 1, stays 1, then rises to 2 and 3.
TEST_F(ConnectQueryTest, SuccessIsCachedUntilRenewed)
{
    ConnectInfo info;
    ASSERT_EQ(Query(info, L"good", true), kConnectInfoOk);
    ConnectInfo again = Prefilled();
    ASSERT_EQ(Query(again, L"good", false), kConnectInfoOk);
    EXPECT_EQ(Value(again, L"host"), L"ftp.test");
    EXPECT_EQ(Value(again, L"pw"), L"p");
    EXPECT_EQ(Requests(), 1u);
    ASSERT_EQ(Query(again, L"good", true), kConnectInfoOk);
    EXPECT_EQ(Requests(), 2u);
    // Without an entry, a query without renew asks the service.
    ASSERT_EQ(Query(again, L"other", false), kConnectInfoOk);
    EXPECT_EQ(Value(again, L"host"), L"other.test");
    EXPECT_EQ(Requests(), 3u);
}

// A stored failure is given out again without a request, so a caller that never renews goes on
// seeing it even after the service has recovered.
TEST_F(ConnectQueryTest, FailureIsCachedAsFailure)
{
    ConnectInfo info;
    ASSERT_EQ(Query(info, L"paused", true), kConnectInfoPaused);
    ConnectInfo again = Prefilled();
    EXPECT_EQ(Query(again, L"paused", false), kConnectInfoPaused);
    EXPECT_TRUE(again.Empty());
    EXPECT_EQ(Requests(), 1u);
    // Renew asks again.
    EXPECT_EQ(Query(again, L"paused", true), kConnectInfoPaused);
    EXPECT_EQ(Requests(), 2u);
    // A failed request is cached the same way.
    ASSERT_EQ(Query(info, L"missing", true), kConnectInfoRequestFailed);
    EXPECT_EQ(Query(again, L"missing", false), kConnectInfoRequestFailed);
    EXPECT_TRUE(again.Empty());
    EXPECT_EQ(Requests(), 3u);
}

// The request itself succeeds here, so the code is kConnectInfoBadReply and not
// kConnectInfoRequestFailed; a reply that is too long falls in the same class.
TEST_F(ConnectQueryTest, MalformedRepliesAreUnreadable)
{
    for (const wchar_t* id : {L"html", L"boolean"}) {
        ConnectInfo info = Prefilled();
        EXPECT_EQ(Query(info, id, true), kConnectInfoBadReply) << id;
        EXPECT_TRUE(info.Empty()) << id;
    }
    // A reply past the cap is not read.
    ConnectInfo info = Prefilled();
    EXPECT_EQ(Query(info, L"big", true), kConnectInfoBadReply);
    EXPECT_TRUE(info.Empty());
}

// A leading "#" selects the marked configuration and is dropped from the id, but not for very
// short ids: "#good" asks for /marked/good, while "#a" and "#" are plain ids, sent whole with the
// "#" escaped as %23.
TEST_F(ConnectQueryTest, MarkerSelectsTheMarkedConfigurationAndSharesTheEntry)
{
    struct Case {
        const wchar_t* id;
        const char* path;
        const wchar_t* host;
    } cases[] = {
        {L"#good", "/marked/good", L"ftp.test"},
        {L"#a", "/connect/%23a", L"hash.test"},
        {L"#", "/connect/%23", L"hash-only.test"},
    };
    for (const Case& c : cases) {
        ConnectInfo info;
        // The log only grows, so its length before the query marks where this query's own lines
        // begin.
        const size_t before = server_.RequestLog().size();
        ASSERT_EQ(Query(info, c.id, true), kConnectInfoOk) << c.path;
        EXPECT_EQ(server_.RequestLog().substr(before), std::string(c.path) + "\n");
        EXPECT_EQ(Value(info, L"host"), c.host) << c.path;
    }
    // "#good" was stored under "good".
    const size_t requests = Requests();
    ConnectInfo info;
    // The entry does not tell which configuration answered, so the plain id is served with the
    // marked answer and no request is made.
    ASSERT_EQ(Query(info, L"good", false), kConnectInfoOk);
    EXPECT_EQ(Requests(), requests);
}

// Success with an empty store is a valid outcome, so a caller cannot take kConnectInfoOk alone as
// proof that a host was named.
TEST_F(ConnectQueryTest, EmptyIdAsksNothingAndCachesNothing)
{
    ConnectInfo info = Prefilled();
    EXPECT_EQ(Query(info, L"", true), kConnectInfoOk);
    EXPECT_TRUE(info.Empty());
    EXPECT_EQ(GetConnectInfoCache().Size(), 0u);
    EXPECT_EQ(Requests(), 0u);
}

// The log shows that each request did reach the server, and a single line for each shows that it
// was neither repeated nor sent on to another address.
TEST_F(ConnectQueryTest, RefusedRequestsAreFailedRequests)
{
    struct Case {
        const wchar_t* id;
        const char* log;
    } cases[] = {
        // Not followed: the target is never asked.
        {L"redirect", "/connect/redirect\n"},
        {L"status500", "/connect/status500\n"},
        {L"missing", "/connect/missing\n"},
    };
    for (const Case& c : cases) {
        const size_t before = server_.RequestLog().size();
        ConnectInfo info = Prefilled();
        EXPECT_EQ(Query(info, c.id, true), kConnectInfoRequestFailed) << c.log;
        EXPECT_TRUE(info.Empty());
        EXPECT_EQ(server_.RequestLog().substr(before), c.log);
    }
}

TEST_F(ConnectQueryTest, WrongCredentialsFail)
{
    // Only the client's settings change; the server still expects the right password.
    Configure(server_, kUser, "wrong");
    ConnectInfo info;
    EXPECT_EQ(Query(info, L"good", true), kConnectInfoRequestFailed);
    EXPECT_EQ(Requests(), 0u);
}

TEST_F(ConnectQueryTest, UntrustedCertificatesAreRefused)
{
    HttpsTestServer rogue;
    ASSERT_TRUE(rogue.Start(kUser, kPassword, true)) << rogue.error();
    // The rogue server has the right password and a good reply, so the certificate is the one
    // thing left that can make the query fail.
    rogue.SetReply("good", R"({"s":1,"host":"rogue.test"})");
    Configure(rogue, kUser, kPassword);
    ConnectInfo info;
    EXPECT_EQ(Query(info, L"good", true), kConnectInfoRequestFailed);
    EXPECT_TRUE(info.Empty());
    EXPECT_EQ(rogue.RequestLog(), "");

    // The test authority is not in the system's store either.
    Configure(server_, kUser, kPassword, false);
    EXPECT_EQ(Query(info, L"good", true), kConnectInfoRequestFailed);
    EXPECT_EQ(Requests(), 0u);
}

// Basic credentials sent over plain HTTP could be read on the way, so an http address has to end
// as a failed request.
TEST_F(ConnectQueryTest, PlainHttpIsNeverUsed)
{
    Configure(server_, kUser, kPassword, true, "http");
    ConnectInfo info;
    EXPECT_EQ(Query(info, L"good", true), kConnectInfoRequestFailed);
    EXPECT_EQ(Requests(), 0u);
}

TEST_F(ConnectQueryTest, ServerThatNeverAnswersTimesOut)
{
    ConnectInfo info = Prefilled();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Query(info, L"hang", true), kConnectInfoRequestFailed);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(info.Empty());
    // Ended by the 2-second time-out, not by the server.
    EXPECT_LT(waited, std::chrono::seconds(20));
    // The lower bound shows that the query really waited and did not fail at once for another
    // reason; it lies a little under 2000 ms to allow for timer rounding.
    EXPECT_GE(waited, std::chrono::milliseconds(1900));
}

TEST_F(ConnectQueryTest, TwoThreadsQueryAtOnce)
{
    // Each thread writes to a result and store of its own, read only after both joins. The start
    // value -1 shows up if a query never sets its result.
    ConnectInfoResult a = -1, b = -1;
    ConnectInfo infoA, infoB;
    std::thread first([&] { a = Query(infoA, L"good", true); });
    std::thread second([&] { b = Query(infoB, L"other", true); });
    first.join();
    second.join();
    EXPECT_EQ(a, kConnectInfoOk);
    EXPECT_EQ(b, kConnectInfoOk);
    EXPECT_EQ(Value(infoA, L"host"), L"ftp.test");
    EXPECT_EQ(Value(infoB, L"host"), L"other.test");
    // Both answers must be in the shared cache; storing at the same time may not lose one.
    EXPECT_EQ(GetConnectInfoCache().Size(), 2u);
}

TEST_F(ConnectQueryTest, ProcessWideQueryUsesTheInstalledSettings)
{
    // This form of the query takes no settings, so it depends on the ones installed for the
    // process.
    SetServiceSettings(settings_);
    ConnectInfo info;
    EXPECT_EQ(VornApp::QueryConnectInfomation(info, L"good", true), kConnectInfoOk);
    EXPECT_EQ(Value(info, L"host"), L"ftp.test");
    // The installed settings name this test's own server, which ends with the fixture, so they are
    // taken out again.
    SetServiceSettings(nullptr);
}

} // namespace
