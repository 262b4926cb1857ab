/*
 * Tests how later starts find the first instance and hand their arguments to it. The in-process
 * tests create SingleInstance objects, take the lock, listen, and let a client thread send records
 * to the local socket. The listener works only while the test thread runs the Qt event loop, hence
 * the pumping around each exchange. The process tests start the worker program several times on
 * one settings folder and compare exit codes, the text the first process wrote and its health
 * record.
 */
#include "shell/SingleInstance.h"

#include "shell/HandOffRecord.h"

#include "tests/shell/ShellTestSupport.h"

#include <QLocalSocket>

#include <atomic>
#include <thread>

#include <climits>

#include <unistd.h>

#include <sys/socket.h>
#include <sys/stat.h>

using namespace shelltest;
using testsupport::Exists;
using testsupport::ReadFile;

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    SingleInstanceTest() { QtApp(); }
    // The fixture does not create this folder; its name is what the lock and socket paths are
    // derived from.
    std::wstring Folder() const { return env.tmp.Wide() + L"settings/"; }
    ShellEnv env;
};

// Sends raw bytes from another thread (the listener needs this thread's
// event loop); true when the listener answered "1".
bool SendRaw(const std::string& socketPath, const std::string& bytes, std::atomic<bool>& finished)
{
    bool answered = false;
    // The client's waits block, so they run on a thread of their own; on the test thread they
    // would stop the event loop that has to answer them.
    std::thread client([&]() {
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(socketPath));
        if (socket.waitForConnected(3000)) {
            socket.write(bytes.data(), static_cast<qint64>(bytes.size()));
            socket.waitForBytesWritten(3000);
            if (socket.waitForReadyRead(3000))
                answered = socket.read(1) == "1";
        }
        // Set on every path, also when the connection failed, as the pump below would otherwise
        // run until its time-out.
        finished = true;
    });
    // Ten seconds cover the three waits of the client, which take nine at most.
    PumpUntil([&]() { return finished.load(); }, 10000);
    // The lambda refers to local variables, so the thread must have ended before this function
    // returns.
    client.join();
    return answered;
}

} // namespace

TEST(SingleInstancePeer, SocketPeerIsThisUserAndOnlyTheSameUserIsAllowed)
{
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    // A value other than the expected one, so that a call which succeeds without writing the
    // result is noticed.
    uid_t peer = 12345;
    EXPECT_TRUE(SingleInstance::PeerUid(fds[0], peer));
    EXPECT_EQ(peer, ::geteuid());
    ::close(fds[0]);
    ::close(fds[1]);
    EXPECT_TRUE(SingleInstance::IsAllowedPeer(1000, 1000));
    EXPECT_FALSE(SingleInstance::IsAllowedPeer(1001, 1000));
    // Root gets no exception: the user ids have to be equal.
    EXPECT_FALSE(SingleInstance::IsAllowedPeer(0, 1000));
    uid_t none = 0;
    EXPECT_FALSE(SingleInstance::PeerUid(-1, none));
}

TEST_F(SingleInstanceTest, RuntimeFolderIsPrivateAndNamesDependOnTheSettingsFolder)
{
    SingleInstance first(Folder(), nullptr);
    SingleInstance other(env.tmp.Wide() + L"elsewhere/", nullptr);
    struct stat st {};
    // lstat does not follow links, so this proves a real folder and not a link to one.
    ASSERT_EQ(::lstat((env.tmp / "runtime/Vorn5").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A reverse search that may only match at position 0 is a prefix test.
    EXPECT_EQ(first.LockPath().rfind(env.tmp / "runtime/Vorn5/", 0), 0u);
    EXPECT_NE(first.LockPath(), other.LockPath());
    EXPECT_NE(first.SocketPath(), other.SocketPath());

    EXPECT_EQ(first.TakeLock(), SingleInstance::Claim::First);
    EXPECT_EQ(other.TakeLock(), SingleInstance::Claim::First);
    // The first object still holds its lock here, so a second one for the same folder is turned
    // away even within one process.
    SingleInstance second(Folder(), nullptr);
    EXPECT_EQ(second.TakeLock(), SingleInstance::Claim::Second);
}

TEST_F(SingleInstanceTest, ARuntimeFolderThatIsASymlinkIsRefused)
{
    ::mkdir((env.tmp / "target").c_str(), 0700);
    // The link leads to an existing folder with mode 0700, so the link itself is the reason for
    // the refusal.
    ASSERT_EQ(::symlink((env.tmp / "target").c_str(), (env.tmp / "runtime/Vorn5").c_str()), 0);
    SingleInstance instance(Folder(), nullptr);
    EXPECT_TRUE(instance.LockPath().empty());
    // Failed is kept apart from Second: without a usable folder nothing is known about another
    // instance.
    EXPECT_EQ(instance.TakeLock(), SingleInstance::Claim::Failed);
}

TEST_F(SingleInstanceTest, StaleLockAndSocketFilesDoNotBlockTheNextStart)
{
    std::string lockPath, socketPath;
    {
        // Only serves to learn the two paths. It never takes the lock and is gone before the
        // leftovers are written.
        SingleInstance probe(Folder(), nullptr);
        lockPath = probe.LockPath();
        socketPath = probe.SocketPath();
    }
    testsupport::WriteFile(lockPath, "left by a crash");
    // An ordinary file where the socket belongs: Listen has to get it out of the way, while the
    // lock file above must not count as held just because it exists.
    testsupport::WriteFile(socketPath, "not a socket");
    SingleInstance instance(Folder(), nullptr);
    EXPECT_EQ(instance.TakeLock(), SingleInstance::Claim::First);
    std::vector<std::wstring> received;
    ASSERT_TRUE(instance.Listen([&](const std::vector<std::wstring>& a) { received = a; }));
    std::atomic<bool> finished{false};
    EXPECT_TRUE(SendRaw(socketPath, BuildHandOffRecord({L"a.xhc5"}), finished));
    // The client's answer and the callback are separate events, so the arguments may arrive after
    // SendRaw has returned.
    EXPECT_TRUE(PumpUntil([&]() { return !received.empty(); }));
    EXPECT_EQ(received, (std::vector<std::wstring>{L"a.xhc5"}));
}

TEST_F(SingleInstanceTest, MalformedHandOffsAreRefusedAndLogged)
{
    const std::string logFolder = env.tmp / "log/";
    ::mkdir(logFolder.c_str(), 0700);
    app::logfile log;
    log.open(W(logFolder), L"app");
    SingleInstance instance(Folder(), &log);
    ASSERT_EQ(instance.TakeLock(), SingleInstance::Claim::First);
    int calls = 0;
    ASSERT_TRUE(instance.Listen([&](const std::vector<std::wstring>&) { ++calls; }));

    std::string unterminated = BuildHandOffRecord({L"x"});
    // Keeps the first 8 bytes and overwrites everything after them, so no terminating zero is left
    // in the text.
    for (size_t i = 8; i < unterminated.size(); ++i)
        unterminated[i] = 'A';
    // The third record needs its explicit length of 8, because a string built from the bare
    // literal would end at the first zero byte.
    const std::string bad[] = {
        BuildHandOffRecord({L"a"}).substr(0, 100),      // ends early
        BuildHandOffRecord({L"a"}) + "extra",           // longer than announced
        std::string("\x41\0\0\0\x08\x84\0\0", 8),        // 65 slots
        unterminated,
    };
    for (const std::string& record : bad) {
        std::atomic<bool> finished{false};
        EXPECT_FALSE(SendRaw(instance.SocketPath(), record, finished));
    }
    // The condition is never true, so this pumps for the full 200 ms and gives a wrongly accepted
    // record time to reach the callback.
    PumpUntil([]() { return false; }, 200);
    EXPECT_EQ(calls, 0);
    // Every refusal is in the trace log.
    std::string text;
    // The three numbered files are joined, so the test does not depend on which of them the log is
    // writing to.
    for (int i = 0; i < 3; ++i)
        text += ReadFile(logFolder + "app_" + std::to_string(i) + ".log");
    size_t refusals = 0;
    for (size_t at = 0; (at = text.find("hand-off refused", at)) != std::string::npos; ++at)
        ++refusals;
    // One entry for each bad record: a silent refusal or a doubled message would both change the
    // count.
    EXPECT_EQ(refusals, 4u) << text;

    // A well-formed record still gets through afterwards.
    std::atomic<bool> finished{false};
    // An empty argument list is a valid record and still calls the handler.
    EXPECT_TRUE(SendRaw(instance.SocketPath(), BuildHandOffRecord({}), finished));
    EXPECT_TRUE(PumpUntil([&]() { return calls == 1; }));
}

TEST_F(SingleInstanceTest, HandOffOfAnotherUserIsRefused)
{
    SingleInstance instance(Folder(), nullptr);
    ASSERT_EQ(instance.TakeLock(), SingleInstance::Claim::First);
    int calls = 0;
    ASSERT_TRUE(instance.Listen([&](const std::vector<std::wstring>&) { ++calls; }));
    // This process plays the other user: the listener accepts only uid + 1.
    instance.SetAcceptedUidForTests(::geteuid() + 1);
    std::atomic<bool> finished{false};
    EXPECT_FALSE(SendRaw(instance.SocketPath(), BuildHandOffRecord({L"a.xhc5"}), finished));
    PumpUntil([]() { return false; }, 100);
    EXPECT_EQ(calls, 0);
    // The same listener goes on working: with the real user id back, the record that was refused
    // is accepted.
    instance.SetAcceptedUidForTests(::geteuid());
    // Must be cleared first. If it were still true, the pump would end at once and the join would
    // block the event loop the client is waiting for.
    finished = false;
    EXPECT_TRUE(SendRaw(instance.SocketPath(), BuildHandOffRecord({L"a.xhc5"}), finished));
    EXPECT_TRUE(PumpUntil([&]() { return calls == 1; }));
}

// ---- two processes on one settings folder ------------------------------------------

TEST_F(InstanceProcessTest, SecondStartHandsItsArgumentsToTheFirstAndEnds)
{
    const pid_t first = StartFirst();
    const std::string file = env.tmp / "docs/計画 1.xhc5";
    const pid_t second = StartWorker({file, "#検索"}, {{"VORN_WORKER_OUT", env.tmp / "second.txt"}});
    // The second start ends as a failed start does: through the exit, code 0.
    EXPECT_EQ(WaitWorker(second), 0);
    // A ".ready" file would mean that the second process had come up as an instance of its own.
    EXPECT_FALSE(Exists(env.tmp / "second.txt.ready"));
    EXPECT_EQ(WaitWorker(first), 0);
    // The arguments of one hand-off are joined with "|" and closed by a line end; spaces and
    // Japanese letters arrive unchanged.
    EXPECT_EQ(ReadFile(Out()), file + "|#検索\n");
}

TEST_F(InstanceProcessTest, SecondTrayStartEndsWithoutHandingAnythingOver)
{
    const pid_t first = StartFirst({{"VORN_WORKER_STAY", "1"}});
    EXPECT_EQ(WaitWorker(StartWorker({"/Tasktray"})), 0);
    // Unlike the tray start, this one hands over an empty argument list, which the first instance
    // writes as a bare line end.
    EXPECT_EQ(WaitWorker(StartWorker({})), 0);
    ASSERT_TRUE(WaitForFile(Out()));
    // The second starts left the running instance's health record alone.
    CProfile record;
    ASSERT_TRUE(record.Load(W(env.Settings("lastalive.ini"))));
    // An instance that is still running has no shutdown time, so a value here would come from the
    // exit of one of the later starts.
    EXPECT_EQ(record.GetString(L"LastAlive", L"Shutdown", L""), L"");
    ::kill(first, SIGTERM);
    EXPECT_EQ(WaitWorker(first), 0);
    // Only the start without arguments reached the first instance.
    EXPECT_EQ(ReadFile(Out()), "\n");
}

TEST_F(InstanceProcessTest, LockOfAKilledInstanceIsTakenOver)
{
    const pid_t first = StartFirst({{"VORN_WORKER_STAY", "1"}});
    ::kill(first, SIGKILL);
    // SIGKILL cannot be caught, so no exit step has run and WaitWorker reports 128 plus the signal
    // number.
    EXPECT_EQ(WaitWorker(first), 128 + SIGKILL);
    ::unlink((Out() + ".ready").c_str());
    // The settings lock and the instance lock of the dead process are gone
    // with it; their files are still there.
    EXPECT_TRUE(Exists(env.Settings("instance.ini")));
    // StartFirst waits for the ".ready" file. The old one was removed above, as it would otherwise
    // be taken for a sign from the new process.
    const pid_t next = StartFirst();
    EXPECT_EQ(WaitWorker(StartWorker({"after"})), 0);
    EXPECT_EQ(WaitWorker(next), 0);
    // A file name reaches the running instance made absolute against the
    // second start's working folder.
    char folder[PATH_MAX];
    ASSERT_NE(::getcwd(folder, sizeof folder), nullptr);
    EXPECT_EQ(ReadFile(Out()), std::string(folder) + "/after\n");
}

// A handed-over file may raise a box that runs its own loop; the end of the
// session comes while it is open. The instance ends through its exit steps
// and leaves no settings lock behind.
TEST_F(InstanceProcessTest, EndOfSessionWhileAHandedOverFileShowsABox)
{
    const pid_t first = StartFirst({{"VORN_WORKER_STAY", "1"}, {"VORN_WORKER_BOX", "1"}});
    const std::string file = env.tmp / "docs/改名.xhc5";
    EXPECT_EQ(WaitWorker(StartWorker({file}, {{"VORN_WORKER_OUT", env.tmp / "second.txt"}})), 0);
    // The ".box" file shows that the box is open, so the signal below arrives while the inner loop
    // is running.
    ASSERT_TRUE(WaitForFile(Out() + ".box"));
    ::kill(first, SIGTERM);
    EXPECT_EQ(WaitWorker(first), 0);
    EXPECT_FALSE(Exists(env.Settings("instance.ini")));
    CProfile record;
    ASSERT_TRUE(record.Load(W(env.Settings("lastalive.ini"))));
    // A filled shutdown time shows that the exit steps ran, unlike after a plain kill.
    EXPECT_NE(record.GetString(L"LastAlive", L"Shutdown", L""), L"");
}
