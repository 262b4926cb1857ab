/*
 * Tests the update check in two layers. The functions that read a reply, compare versions and
 * build the request address are called directly, while CUpdateCheckThread runs against an HTTPS
 * test server. In the server tests a reply is usually registered for an agent, the check is
 * started and waited for, and its state is read; the server's request log then tells whether and
 * how it was asked.
 */
#include "sync/UpdateCheckThread.h"

#include "foundation/base/Clock.h"
#include "tests/support/TestSupport.h"
#include "tests/sync/HttpsServerSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

using namespace testsupport;

namespace {

// Widens byte by byte, which is right for ASCII only, so the origins and file paths passed in must
// stay within it.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// An INI reply for one agent, padded with a comment line to the wanted size
// (at least the size of the plain reply).
std::string Reply(const std::string& agent, const std::string& version, const std::string& url, size_t size = 0)
{
    std::string text = "[ver]\r\n" + agent + "=" + version + "\r\n[url]\r\n" + agent + "=" + url + "\r\n";
    // The filler line costs three bytes besides the x's: the semicolon, CR and LF. A wanted size
    // above the plain length must therefore exceed it by at least 3, because the count is
    // unsigned.
    if (text.size() < size)
        text += ";" + std::string(size - text.size() - 3, 'x') + "\r\n";
    return text;
}

} // namespace

// ---- reading a reply --------------------------------------------------------------

TEST(UpdateCheck, ReadsTheAgentsVersionAndAddress)
{
    // Held as an array so that sizeof keeps the text behind the zero; a plain C string would lose
    // it before the reader ran. The case below drops just the final terminator, and the b.example
    // address must not be picked up.
    static constexpr char kZeroInside[] =
        "[ver]\r\nr5xn=9.0\r\n[url]\r\nr5xn=https://a.example/\r\n\0[url]\r\nr5xn=https://b.example/\r\n";
    struct Case {
        const char* name;
        std::string reply;
        bool ok;
        const wchar_t* version;
        const wchar_t* url;
    };
    // A reply counts only if it begins with the lower-case [ver] section and holds both a version
    // and an https address with a host for the asked agent. If one part is missing or refused, the
    // whole reply fails.
    const Case cases[] = {
        {"plain", Reply("r5xn", "5.10.4.6", "https://dl.example/v.deb"), true, L"5.10.4.6", L"https://dl.example/v.deb"},
        {"other agent only", Reply("r5xp", "5.10.4.6", "https://dl.example/v.deb"), false, L"", L""},
        {"byte-order mark", "\xEF\xBB\xBF" + Reply("r5xn", "5.10.4.6", "https://dl.example/v.deb"), false, L"", L""},
        {"leading blank", " " + Reply("r5xn", "5.10.4.6", "https://dl.example/v.deb"), false, L"", L""},
        {"upper case section", "[VER]\r\nr5xn=1\r\n[url]\r\nr5xn=https://a.example/\r\n", false, L"", L""},
        {"no address", "[ver]\r\nr5xn=5.10.4.6\r\n[url]\r\nr5xp=https://dl.example/\r\n", false, L"", L""},
        {"empty version", Reply("r5xn", "", "https://dl.example/v.deb"), false, L"", L""},
        {"plain http address", Reply("r5xn", "5.10.4.6", "http://dl.example/v.deb"), false, L"", L""},
        {"file address", Reply("r5xn", "5.10.4.6", "file:///etc/passwd"), false, L"", L""},
        {"shell text", Reply("r5xn", "5.10.4.6", "https://x.example/ ; rm -rf ~"), false, L"", L""},
        {"https without host", Reply("r5xn", "5.10.4.6", "https:///v.deb"), false, L"", L""},
        {"stops at a zero byte", std::string(kZeroInside, sizeof kZeroInside - 1), true, L"9.0", L"https://a.example/"},
        {"code page 932 text", "[ver]\r\nr5xn=5.11\r\n[url]\r\nr5xn=https://dl.example/\x93\xfa.deb\r\n", true, L"5.11",
         L"https://dl.example/日.deb"},
    };
    for (const Case& c : cases) {
        // The old text proves that a failed read empties both outputs instead of leaving earlier
        // values in them.
        std::wstring version = L"old";
        std::wstring url = L"old";
        EXPECT_EQ(ReadUpdateReply(c.reply, L"r5xn", version, url), c.ok) << c.name;
        EXPECT_EQ(version, c.version) << c.name;
        EXPECT_EQ(url, c.url) << c.name;
    }
}

TEST(UpdateCheck, ComparesWithTheRunningVersion)
{
    struct Case {
        const wchar_t* version;
        UpdateCheckState expected;
    };
    const Case cases[] = {
        {L"5.10.4.5", UpdateCheckState::Current},
        {L"5.10.4.6", UpdateCheckState::Newer},
        {L"5.10.10.5", UpdateCheckState::Newer},
        {L"5.10.4.1000", UpdateCheckState::Newer}, // a part above 999 counts as 999
        {L"5.9.999.999", UpdateCheckState::Current},
        {L"5.10.4", UpdateCheckState::Current},
        {L"5,10,4,6", UpdateCheckState::Newer},
        {L"6", UpdateCheckState::Newer},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareWithRunningVersion(c.version), c.expected) << std::string(c.version, c.version + wcslen(c.version));
}

TEST(UpdateCheck, AgentAndRequestAddress)
{
    EXPECT_EQ(UpdateAgent(false), L"r5xn");
    EXPECT_EQ(UpdateAgent(true), L"r5xp");
    // Exactly one slash joins base and path, whether or not the base already ends in one.
    EXPECT_EQ(UpdateRequestUrl(L"https://up.example", L"r5xn"), "https://up.example/vorn/update5/r5xn/");
    EXPECT_EQ(UpdateRequestUrl(L"https://up.example:8443/", L"r5xp"), "https://up.example:8443/vorn/update5/r5xp/");
    // The scheme is matched without regard to case but kept as written, a path in the base stays,
    // and the blank in the agent is percent-encoded.
    EXPECT_EQ(UpdateRequestUrl(L"HTTPS://up.example/base", L"a b"), "HTTPS://up.example/base/vorn/update5/a%20b/");
    // An empty result means the base was refused: no https scheme, no host, or a query or
    // fragment, which would swallow the path appended behind it.
    for (const wchar_t* base : {L"", L"http://up.example", L"ftp://up.example", L"up.example", L"https://",
                                L"https://up.example/?q=1", L"https://up.example/#x"})
        EXPECT_EQ(UpdateRequestUrl(base, L"r5xn"), "") << std::string(base, base + wcslen(base));
}

TEST(UpdateCheck, StateBeforeAnyStartIsIdle)
{
    CUpdateCheckThread check(UpdateCheckSettings{});
    // Filled beforehand to show that GetState overwrites both outputs even when it has nothing to
    // report.
    std::wstring version = L"x";
    std::wstring url = L"y";
    EXPECT_EQ(check.GetState(version, url), UpdateCheckState::Idle);
    EXPECT_EQ(version, L"");
    EXPECT_EQ(url, L"");
}

// ---- the check against a real HTTPS server --------------------------------------

class UpdateCheckTest : public ::testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body, so no check runs against a
    // server that did not start.
    void SetUp() override { ASSERT_TRUE(server_.Start("unused", "unused")) << server_.error(); }

    UpdateCheckSettings Settings(const std::string& base, uint32_t budget = kUpdateCheckBudgetMs) const
    {
        UpdateCheckSettings settings;
        settings.base_url = Wide(base);
        // Makes the check accept the test server's certificate; the untrusted-certificate test
        // clears this field again.
        settings.ca_file = Wide(TestCertificates::Get().CaFile());
        settings.budget_ms = budget;
        return settings;
    }

    // Waits (at most 30 s) until the check's thread has ended.
    static bool WaitForEnd(CUpdateCheckThread& check)
    {
        for (int i = 0; i < 3000 && check.IsAlive(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Asked once more after the loop, so a thread that ended during the last sleep still
        // counts as ended.
        return !check.IsAlive();
    }

    struct Result {
        UpdateCheckState state;
        std::wstring version;
        std::wstring url;
    };
    Result Run(const UpdateCheckSettings& settings, bool portable = false)
    {
        // A fresh object per run keeps an earlier result out of this one. The state is read after
        // the thread has ended, so it is the final answer. EXPECT is used because ASSERT needs a
        // function returning void.
        CUpdateCheckThread check(settings);
        EXPECT_TRUE(check.Start(portable));
        EXPECT_TRUE(WaitForEnd(check));
        Result result;
        result.state = check.GetState(result.version, result.url);
        return result;
    }

    size_t Requests() const
    {
        const std::string log = server_.RequestLog();
        // The server logs one line per request, so the line breaks give the number of requests.
        return static_cast<size_t>(std::count(log.begin(), log.end(), '\n'));
    }

    HttpsTestServer server_;
};

TEST_F(UpdateCheckTest, NewerVersionIsOffered)
{
    server_.SetUpdateReply("r5xn", Reply("r5xn", "5.10.4.6", "https://dl.example/vorn-5.10.4.6.deb"));
    const Result r = Run(Settings(server_.Origin()));
    EXPECT_EQ(r.state, UpdateCheckState::Newer);
    EXPECT_EQ(r.version, L"5.10.4.6");
    EXPECT_EQ(r.url, L"https://dl.example/vorn-5.10.4.6.deb");
    // Comparing the whole log also proves that a single request was sent, with the origin plus a
    // slash as its referer.
    EXPECT_EQ(server_.RequestLog(), "/vorn/update5/r5xn/ agent=r5xn referer=" + server_.Origin() + "/\n");
}

TEST_F(UpdateCheckTest, PortableEditionAsksWithItsOwnAgent)
{
    server_.SetUpdateReply("r5xn", Reply("r5xn", "9.0", "https://dl.example/installed.deb"));
    // The r5xn entries with version 9.0 are decoys: asking with the wrong agent, or reading the
    // wrong key, would not give this version and address. A version that is not newer still hands
    // both out.
    server_.SetUpdateReply("r5xp", "[ver]\r\nr5xp=5.10.4.5\r\nr5xn=9.0\r\n[url]\r\nr5xp=https://dl.example/p.zip\r\n");
    const Result r = Run(Settings(server_.Origin()), true);
    EXPECT_EQ(r.state, UpdateCheckState::Current);
    EXPECT_EQ(r.version, L"5.10.4.5");
    EXPECT_EQ(r.url, L"https://dl.example/p.zip");
    EXPECT_EQ(server_.RequestLog(), "/vorn/update5/r5xp/ agent=r5xp referer=" + server_.Origin() + "/\n");
}

TEST_F(UpdateCheckTest, RepliesThatFailTheCheck)
{
    struct Case {
        const char* name;
        const char* mode; // first path segment of the base address
        std::string reply;
    };
    const std::string good = Reply("r5xn", "5.10.4.6", "https://dl.example/v.deb");
    // The modes reuse the good reply, so just the way it is delivered can make those cases fail.
    // The 2049 bytes must stay above kMaxUpdateReplyBytes, or the first case would be read as a
    // valid reply.
    const Case cases[] = {
        {"2049 bytes", "", Reply("r5xn", "5.10.4.6", "https://dl.example/v.deb", 2049)},
        {"no Content-Length", "nolength", good},
        {"status 404", "status404", good},
        {"no [ver] at the start", "", "\r\n" + good},
        {"not INI", "", "<html><body>Service unavailable</body></html>"},
        {"no address for the agent", "", "[ver]\r\nr5xn=5.10.4.6\r\n[url]\r\nr5xp=https://dl.example/v.deb\r\n"},
        {"plain http download address", "", Reply("r5xn", "5.10.4.6", "http://dl.example/v.deb")},
        {"javascript download address", "", Reply("r5xn", "5.10.4.6", "javascript:alert(1)//padding")},
    };
    for (const Case& c : cases) {
        server_.SetUpdateReply("r5xn", c.reply);
        const Result r = Run(Settings(server_.Origin(c.mode)));
        EXPECT_EQ(r.state, UpdateCheckState::Failed) << c.name;
        EXPECT_EQ(r.version, L"") << c.name;
        EXPECT_EQ(r.url, L"") << c.name;
    }
    // One request per case shows that the failures came from the replies and that a failed check
    // is not repeated.
    EXPECT_EQ(Requests(), std::size(cases));
}

TEST_F(UpdateCheckTest, RepliesOfTheLimitLengthsAreRead)
{
    // The shortest complete reply with an https address has 33 bytes.
    for (size_t size : {size_t{33}, kMaxUpdateReplyBytes}) {
        // The short form uses bare line feeds and no final line break: 6 + 7 + 6 + 14 = 33 bytes.
        std::string reply = size == 33 ? "[ver]\nr5xn=6\n[url]\nr5xn=https://a" : Reply("r5xn", "6", "https://a.b/", size);
        ASSERT_EQ(reply.size(), size);
        server_.SetUpdateReply("r5xn", reply);
        const Result r = Run(Settings(server_.Origin()));
        EXPECT_EQ(r.state, UpdateCheckState::Newer) << size;
        EXPECT_EQ(r.url, size == 33 ? L"https://a" : L"https://a.b/") << size;
    }
}

TEST_F(UpdateCheckTest, PlainHttpBaseIsRefusedWithoutARequest)
{
    // A valid, newer reply is waiting, so a check that got through would read as Newer and not as
    // Failed.
    server_.SetUpdateReply("r5xn", Reply("r5xn", "5.10.4.6", "https://dl.example/v.deb"));
    std::string base = server_.Origin();
    // Just the scheme changes; host and port still name the running server.
    base.replace(0, 5, "http");
    const Result r = Run(Settings(base));
    EXPECT_EQ(r.state, UpdateCheckState::Failed);
    EXPECT_EQ(Requests(), 0u);
}

TEST_F(UpdateCheckTest, UntrustedCertificateFailsTheCheck)
{
    server_.SetUpdateReply("r5xn", Reply("r5xn", "5.10.4.6", "https://dl.example/v.deb"));
    UpdateCheckSettings settings = Settings(server_.Origin());
    settings.ca_file.clear(); // the system's store does not know the test authority
    const Result r = Run(settings);
    EXPECT_EQ(r.state, UpdateCheckState::Failed);
    // The TLS handshake fails before any HTTP request is sent, so the log stays empty.
    EXPECT_EQ(Requests(), 0u);
}

TEST_F(UpdateCheckTest, SilentServerEndsWithinTheBudget)
{
    // The short budget keeps the test quick; no ManualClock is installed, so real time has to run
    // it down.
    CUpdateCheckThread check(Settings(server_.Origin("hang"), 1500));
    ASSERT_TRUE(check.Start(false));
    ASSERT_TRUE(WaitForEnd(check));
    EXPECT_EQ(check.GetState(), UpdateCheckState::Failed);
    // The logged request shows that the connection worked and that the missing answer caused the
    // failure.
    EXPECT_EQ(Requests(), 1u);
}

TEST_F(UpdateCheckTest, StoppingASilentCheckDoesNotWaitForTheBudget)
{
    // The program's exit stops the check: that must not wait for the 20 s
    // budget of a server that never answers.
    const auto begin = std::chrono::steady_clock::now();
    {
        // The check lives in an inner block so that its destructor also runs before the time is
        // taken.
        CUpdateCheckThread check(Settings(server_.Origin("hang")));
        ASSERT_TRUE(check.Start(false));
        // Waits up to 5 s for the request to arrive, so that Stop meets a check that is already
        // waiting for its answer.
        for (int i = 0; i < 500 && Requests() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(Requests(), 1u);
        check.Stop();
        EXPECT_FALSE(check.IsAlive());
        EXPECT_EQ(check.GetState(), UpdateCheckState::Failed);
    }
    // The time spent polling for the request counts too, but its 5 s limit leaves room below the
    // budget.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(kUpdateCheckBudgetMs));
}

TEST_F(UpdateCheckTest, BudgetReadsAsFailedUntilALateAnswer)
{
    server_.SetUpdateReply("r5xn", Reply("r5xn", "5.10.4.6", "https://dl.example/v.deb"));
    // Installed before the check starts, so that the budget is counted on this clock, and declared
    // before the check, so that it outlives it.
    ManualClock clock;
    ScopedClock scoped(clock);
    CUpdateCheckThread check(Settings(server_.Origin("slow")));
    ASSERT_TRUE(check.Start(false));
    EXPECT_EQ(check.GetState(), UpdateCheckState::Checking);
    // One millisecond past the budget, GetState reports Failed although the server's answer is
    // still to come.
    clock.Advance(kUpdateCheckBudgetMs + 1);
    EXPECT_EQ(check.GetState(), UpdateCheckState::Failed);
    // This wait sleeps in real time, so it works while the manual clock stands still.
    ASSERT_TRUE(WaitForEnd(check));
    std::wstring version;
    std::wstring url;
    // The earlier Failed was not final: the late answer replaces it, and version and address
    // become available.
    EXPECT_EQ(check.GetState(version, url), UpdateCheckState::Newer);
    EXPECT_EQ(version, L"5.10.4.6");
}

TEST_F(UpdateCheckTest, StoppedCheckDoesNotStartAgain)
{
    CUpdateCheckThread check(Settings(server_.Origin()));
    // Stop is allowed before any Start and is final: Start then returns false, and the state reads
    // Failed instead of Idle.
    check.Stop();
    EXPECT_FALSE(check.Start(false));
    EXPECT_EQ(check.GetState(), UpdateCheckState::Failed);
    EXPECT_EQ(Requests(), 0u);
}
