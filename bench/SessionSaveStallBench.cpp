// The session manager's request to save, as a desktop sends it at a
// checkpoint or before a logout, against a synchronised plan whose FTP
// server sends 64 KiB of its copy and then stalls, with a plain file beside
// it. The program is started in-process as shell/main.cpp starts it
// (ShellApp, FrameShellHost, FrameSessionEnd), its main window on an X
// server of the run (Xvfb, bench/XServerRun.h; TZ unset, the zone read from
// /etc/localtime as on a desktop); a small XSMP session manager of the
// benchmark (libSM, in a child process, named to the program by
// SESSION_MANAGER) registers the program and sends it SaveYourself (save
// type both, so that the program commits its data; any interaction; as at
// a checkpoint, or as before a logout that is then cancelled), grants the
// interaction it asks for and takes its SaveYourselfDone. The program's
// real message boxes are answered as the user answers them (はい to the
// question, OK to a word).
//
// Measured per request: the longest gap between two ticks of a 1-ms timer of
// the UI thread from the request until the transfers were given up (after
// their eight seconds) and the box that says so was answered: the longest
// the window stood still. Goal: under 100 ms. The run checks that it went
// online: the server saw the program's login (an established connection to
// its port) and the program told that the plan's transfer was given up.
//
// The files and the settings live in VORN_BENCH_FOLDER when it is set (a
// folder on a disk, as a user's home is), else in /dev/shm when there is
// one; the plan holds VORN_BENCH_TASKS tasks (1,000 unless set). Run on a
// Release build:
//
//   build-release/bench/SessionSaveStallBench
#include "BenchPlan.h"

#include "shell/ShellApp.h"
#include "shell/ShellHost.h"
#include "shell/frame/FrameSessionEnd.h"
#include "shell/frame/FrameShellHost.h"
#include "shell/frame/MainFrame.h"

#include "document/DocumentHost.h"
#include "document/VornDoc.h"
#include "foundation/app/UiServices.h"
#include "foundation/settings/SettingKeys.h"
#include "foundation/text/Unicode.h"
#include "model/Task.h"
#include "tests/sync/ServerCopySupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Xlib's macros (None, Bool, Status) after every other header.
#include "XServerRun.h"

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

namespace {

// ---- the session manager (runs in a child process) ----

namespace manager {

int g_tell = -1;            // to the benchmark: what the client did
SmsConn g_client = nullptr; // the one client

void Tell(char what)
{
    if (::write(g_tell, &what, 1) != 1)
        std::_Exit(3);
}

Status RegisterClient(SmsConn conn, SmPointer, char* previousId)
{
    const bool fresh = previousId == nullptr;
    std::free(previousId);
    char* id = SmsGenerateClientID(conn);
    SmsRegisterClientReply(conn, id);
    std::free(id);
    g_client = conn;
    // A new client's first save, as the protocol has it: local, without
    // interaction.
    if (fresh)
        SmsSaveYourself(conn, SmSaveLocal, False, SmInteractStyleNone, False);
    Tell('r');
    return 1;
}
void InteractRequest(SmsConn conn, SmPointer, int)
{
    SmsInteract(conn);
    Tell('i');
}
void InteractDone(SmsConn, SmPointer, Bool cancel) { Tell(cancel ? 'c' : 'j'); }
void SaveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
void Phase2Request(SmsConn conn, SmPointer) { SmsSaveYourselfPhase2(conn); }
bool g_logout = false; // the save asked for is a logout's

void SaveYourselfDone(SmsConn conn, SmPointer, Bool success)
{
    // The session goes on: a checkpoint is complete, a logout was
    // cancelled (as by another program's answer).
    if (g_logout)
        SmsShutdownCancelled(conn);
    else
        SmsSaveComplete(conn);
    Tell(success ? 'd' : 'f');
}
void CloseConnection(SmsConn conn, SmPointer, int count, char** reasons)
{
    SmFreeReasons(count, reasons);
    IceConn ice = SmsGetIceConnection(conn);
    SmsCleanUp(conn);
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
    if (conn == g_client)
        g_client = nullptr;
}
void SetProperties(SmsConn, SmPointer, int count, SmProp** props)
{
    for (int i = 0; i < count; ++i)
        SmFreeProperty(props[i]);
    std::free(props);
}
void DeleteProperties(SmsConn, SmPointer, int count, char** names)
{
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}
void GetProperties(SmsConn conn, SmPointer) { SmsReturnProperties(conn, 0, nullptr); }

Status NewClient(SmsConn, SmPointer, unsigned long* mask, SmsCallbacks* callbacks, char**)
{
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    callbacks->register_client = {RegisterClient, nullptr};
    callbacks->interact_request = {InteractRequest, nullptr};
    callbacks->interact_done = {InteractDone, nullptr};
    callbacks->save_yourself_request = {SaveYourselfRequest, nullptr};
    callbacks->save_yourself_phase2_request = {Phase2Request, nullptr};
    callbacks->save_yourself_done = {SaveYourselfDone, nullptr};
    callbacks->close_connection = {CloseConnection, nullptr};
    callbacks->set_properties = {SetProperties, nullptr};
    callbacks->delete_properties = {DeleteProperties, nullptr};
    callbacks->get_properties = {GetProperties, nullptr};
    return 1;
}

Bool AnyHost(char*) { return True; }

// Listens, writes its network ids and a newline to `tell`, then serves the
// client; a byte 's' on `orders` sends a checkpoint's SaveYourself, 'l' a
// logout's, the end of `orders` ends it.
[[noreturn]] void Run(int orders, int tell)
{
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    g_tell = tell;
    char error[256] = {};
    if (!SmsInitialize("vorn-bench", "1.0", NewClient, nullptr, AnyHost, sizeof error, error))
        std::_Exit(2);
    int count = 0;
    IceListenObj* listens = nullptr;
    if (!IceListenForConnections(&count, &listens, sizeof error, error) || count == 0)
        std::_Exit(2);
    for (int i = 0; i < count; ++i)
        IceSetHostBasedAuthProc(listens[i], AnyHost);
    char* ids = IceComposeNetworkIdList(count, listens);
    const std::string line = std::string(ids) + "\n";
    std::free(ids);
    if (::write(tell, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        std::_Exit(3);
    std::vector<IceConn> conns;
    for (;;) {
        std::vector<pollfd> fds;
        fds.push_back({orders, POLLIN, 0});
        for (int i = 0; i < count; ++i)
            fds.push_back({IceGetListenConnectionNumber(listens[i]), POLLIN, 0});
        for (IceConn conn : conns)
            fds.push_back({IceConnectionNumber(conn), POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0)
            continue;
        if (fds[0].revents != 0) {
            char order = 0;
            if (::read(orders, &order, 1) != 1)
                std::_Exit(0);
            g_logout = order == 'l';
            if ((order == 's' || order == 'l') && g_client != nullptr)
                SmsSaveYourself(g_client, SmSaveBoth, g_logout ? True : False, SmInteractStyleAny, False);
        }
        for (int i = 0; i < count; ++i) {
            if (fds[1 + i].revents == 0)
                continue;
            IceAcceptStatus status;
            IceConn conn = IceAcceptConnection(listens[i], &status);
            if (conn == nullptr)
                continue;
            while (IceConnectionStatus(conn) == IceConnectPending)
                if (IceProcessMessages(conn, nullptr, nullptr) == IceProcessMessagesIOError)
                    break;
            if (IceConnectionStatus(conn) == IceConnectAccepted)
                conns.push_back(conn);
            else
                IceCloseConnection(conn);
        }
        std::vector<IceConn> open;
        for (size_t i = 0; i < conns.size(); ++i) {
            if (fds[1 + count + i].revents != 0 &&
                IceProcessMessages(conns[i], nullptr, nullptr) == IceProcessMessagesIOError) {
                IceSetShutdownNegotiation(conns[i], False);
                IceCloseConnection(conns[i]);
                continue;
            }
            open.push_back(conns[i]);
        }
        conns = open;
    }
}

} // namespace manager

// The benchmark's end of the session manager.
struct SessionManager {
    pid_t pid = -1;
    int orders = -1;
    int told = -1;
    std::string ids;
    std::string events; // what the client did, in order

    bool Start()
    {
        int down[2];
        int up[2];
        if (::pipe(down) != 0 || ::pipe(up) != 0)
            return false;
        pid = ::fork();
        if (pid < 0)
            return false;
        if (pid == 0) {
            ::close(down[1]);
            ::close(up[0]);
            manager::Run(down[0], up[1]);
        }
        ::close(down[0]);
        ::close(up[1]);
        orders = down[1];
        told = up[0];
        char c = 0;
        while (::read(told, &c, 1) == 1 && c != '\n')
            ids += c;
        ::fcntl(told, F_SETFL, O_NONBLOCK);
        return !ids.empty();
    }
    // Reads what the client did meanwhile.
    void Poll()
    {
        char buffer[64];
        ssize_t got = 0;
        while ((got = ::read(told, buffer, sizeof buffer)) > 0)
            events.append(buffer, static_cast<size_t>(got));
    }
    bool Save(bool logout) { return ::write(orders, logout ? "l" : "s", 1) == 1; }
    void Stop()
    {
        if (pid <= 0)
            return;
        ::close(orders);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
    }
};

// ---- the program ----

FrameShellHost* g_host = nullptr;
SessionManager* g_manager = nullptr;
int g_ftpPort = 0;

CVornDoc* Doc() { return g_host->Document(); }

void Settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents(QEventLoop::AllEvents);
        g_host->Idle().OnIdle();
    }
}

// Renames the first task of the file: a change to save.
void Change(CTask* file, int round)
{
    CTask* task = file->children.front().get();
    Doc()->NoteTaskChange(task);
    task->name = L"タスク " + std::to_wstring(round);
    task->SetDirty();
    Doc()->CommitTaskChange();
}

// The established loopback connections to the server's port (the program's
// logins), read from the kernel's table.
int LoginsSeen(int port)
{
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    int seen = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        const auto portOf = [](const std::string& address) {
            const size_t colon = address.find(':');
            return colon == std::string::npos ? -1 : static_cast<int>(std::stoul(address.substr(colon + 1), nullptr, 16));
        };
        if (state == "01" && portOf(local) == port)
            ++seen;
    }
    return seen;
}

struct Run {
    double longest = 0;                            // ms
    std::vector<std::pair<qint64, qint64>> gaps;   // (gap, at) in ms
    int logins = 0;                                // the most seen at once
    bool givenUpTold = false;                      // the program told of the given-up transfer
    std::string events;                            // the session manager's view
    qint64 doneAt = -1;                            // SaveYourselfDone, ms after the request
};

Run RunOnce(CTask* plan, CTask* notes, int round, bool logout)
{
    Run run;
    Change(plan, round);
    Change(notes, round);
    Settle();
    g_manager->Poll();
    g_manager->events.clear();

    // The server's side of the logins, read off the UI thread.
    std::atomic<bool> watching{true};
    std::atomic<int> logins{0};
    std::thread watcher([&]() {
        while (watching) {
            logins = std::max(logins.load(), LoginsSeen(g_ftpPort));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

    QElapsedTimer clock;
    qint64 last = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&]() {
        const qint64 now = clock.elapsed();
        run.gaps.emplace_back(now - last, last);
        last = now;
    });
    // The user answers each box: はい to the question, OK to a word.
    QTimer user;
    user.setInterval(15);
    QObject::connect(&user, &QTimer::timeout, [&]() {
        g_manager->Poll();
        if (run.doneAt < 0 && g_manager->events.find('d') != std::string::npos)
            run.doneAt = clock.elapsed();
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        const bool question = box->text().contains(QStringLiteral("保存しますか"));
        if (box->text().contains(QStringLiteral("サーバー上のファイルが更新されていません")))
            run.givenUpTold = true;
        QTest::keyClick(box, question ? Qt::Key_Y : Qt::Key_Return);
    });
    user.start();
    clock.start();
    ticks.start();
    g_manager->Save(logout);
    // Until the save is done, the transfers are given up and the word about
    // it is answered.
    const qint64 limit = 40000;
    while (clock.elapsed() < limit &&
           (run.doneAt < 0 || Doc()->IsSaveRunning() || !run.givenUpTold || QApplication::activeModalWidget()))
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    ticks.stop();
    user.stop();
    watching = false;
    watcher.join();
    run.logins = logins;
    run.events = g_manager->events;
    for (const auto& [gap, at] : run.gaps)
        run.longest = std::max(run.longest, static_cast<double>(gap));
    return run;
}

void BM_SessionManagersSaveWithStalledServer(benchmark::State& state)
{
    CTask* plan = nullptr;
    CTask* notes = nullptr;
    for (const TaskPtr& child : Doc()->root->children) {
        if (child->type != L"file")
            continue;
        (plan == nullptr ? plan : notes) = child.get();
    }
    if (plan == nullptr || notes == nullptr) {
        state.SkipWithError("the files did not open");
        return;
    }
    std::vector<double> longest;
    int round = 0;
    for (auto _ : state) {
        Run run = RunOnce(plan, notes, ++round, state.range(0) != 0);
        if (run.logins == 0 || !run.givenUpTold || run.doneAt < 0) {
            std::fprintf(stderr, "run %d: logins %d, given up told %d, manager saw \"%s\"\n", round, run.logins,
                         run.givenUpTold ? 1 : 0, run.events.c_str());
            state.SkipWithError("the save did not go online, or the session manager's save did not end");
            return;
        }
        longest.push_back(run.longest);
        std::sort(run.gaps.rbegin(), run.gaps.rend());
        std::fprintf(stderr, "run %d: longest gap %.0f ms (done at %lld ms, logins %d, manager saw \"%s\"); the three "
                             "longest (gap@start ms):",
                     round, run.longest, static_cast<long long>(run.doneAt), run.logins, run.events.c_str());
        for (size_t i = 0; i < run.gaps.size() && i < 3; ++i)
            std::fprintf(stderr, " %lld@%lld", static_cast<long long>(run.gaps[i].first),
                         static_cast<long long>(run.gaps[i].second));
        std::fprintf(stderr, "\n");
        state.SetIterationTime(run.longest / 1000.0);
    }
    std::sort(longest.begin(), longest.end());
    state.counters["longest_gap_median_ms"] = longest[longest.size() / 2];
    state.counters["longest_gap_max_ms"] = longest.back();
    state.counters["longest_gap_min_ms"] = longest.front();
}
// 0: a checkpoint; 1: a logout, which the session manager then cancels.
BENCHMARK(BM_SessionManagersSaveWithStalledServer)->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

std::string Scratch()
{
    const char* asked = ::getenv("VORN_BENCH_FOLDER");
    std::string pattern = std::string(asked && *asked              ? asked
                                      : ::access("/dev/shm", W_OK) == 0 ? "/dev/shm"
                                                                        : "/tmp") +
                          "/vorn-smsave-XXXXXX";
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

} // namespace

int main(int argc, char** argv)
{
    const std::string folder = Scratch();
    if (folder.empty())
        return 1;
    // The scratch folder goes also when the run stops early.
    struct Scratched {
        const std::string& folder;
        ~Scratched() { Remove(); }
        void Remove() const
        {
            std::error_code ec;
            if (std::filesystem::remove_all(folder, ec) == static_cast<std::uintmax_t>(-1) || ec)
                std::fprintf(stderr, "could not remove %s\n", folder.c_str());
        }
    } scratched{folder};
    ::setenv("HOME", folder.c_str(), 1);
    for (const char* name :
         {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR", "XDG_RUNTIME_DIR", "VORN_REGISTRY_DIR"}) {
        const std::string path = folder + "/" + name;
        ::mkdir(path.c_str(), 0700);
        ::setenv(name, path.c_str(), 1);
    }
    ::setenv("ICEAUTHORITY", (folder + "/ICEauthority").c_str(), 1);
    ::unsetenv("TZ");
    ::unsetenv("ftp_proxy");
    ::unsetenv("all_proxy");
    ::unsetenv("ALL_PROXY");
    char self[4096] = {};
    if (::readlink("/proc/self/exe", self, sizeof self - 1) > 0) {
        if (FILE* registry = std::fopen((folder + "/VORN_REGISTRY_DIR/registry-machine.ini").c_str(), "w")) {
            std::fprintf(registry, "[Software\\\\Kestrovia\\\\Vorn.5]\nInstallLocation:sz=%s\n", self);
            std::fclose(registry);
        }
    }

    xbench::XServer x;
    if (!x.Start()) {
        std::fprintf(stderr, "%s\n", x.Why().c_str());
        return 1;
    }
    ::setenv("DISPLAY", x.Name().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    SessionManager sm;
    if (!sm.Start()) {
        std::fprintf(stderr, "the session manager did not start\n");
        return 1;
    }
    g_manager = &sm;
    ::setenv("SESSION_MANAGER", sm.ids.c_str(), 1);

    const char* size = ::getenv("VORN_BENCH_TASKS");
    const int tasks = size && std::atoi(size) > 0 ? std::atoi(size) : 1000;
    const std::wstring planPath = WidePath(folder) + L"/plan.xhc5";
    const std::wstring notesPath = WidePath(folder) + L"/notes.xhc5";
    if (!bench::WritePlanFile(planPath, tasks, 11, L"最後のタスク") || !bench::WritePlanFile(notesPath, 10, 1, L"メモ"))
        return 1;

    testsupport::ScopedServiceSettings service;
    testsupport::FtpTestServer ftp;

    ShellApp app;
    QApplication qt(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorn.5 Professional"));
    FrameShellHost host;
    g_host = &host;
    SetShellHost(&host);
    ScopedUiServices scopedUi(host.Ui());
    ScopedDocumentHost scopedDoc(host.DocHost());
    FrameSessionEnd end(app, host);
    if (!app.InitInstance({L"vorn", planPath}) || !host.Frame() || !host.Document())
        return 1;
    host.StartIdleDriver();
    if (!host.Document()->OnOpenDocument(notesPath))
        return 1;
    CTask* plan = host.Document()->FindFileByPath(planPath);
    if (plan == nullptr)
        return 1;
    // Online, without a look at the system's network state (the loopback
    // server is always there).
    app.GetProfile().Set(keys::SystemInternetAccess, true);
    app.GetProfile().Set(keys::SystemCheckConnectedState, false);
    OpenFileInfo& record = host.Document()->file_infos[plan];
    // The plan's copy on the server: 64 KiB of it come, then nothing.
    const std::string remote = Utf8FromWide(record.GetAttachmentFolder()) + ".dat";
    testsupport::FtpTestServer::Options options;
    options.stall_name = remote;
    if (!ftp.Start(options)) {
        std::fprintf(stderr, "%s\n", ftp.error().c_str());
        return 1;
    }
    g_ftpPort = ftp.port();
    std::ofstream(ftp.file(remote), std::ios::binary) << std::string(512 * 1024, 'x');
    record.inet = true;
    record.server = service.Descriptor(testsupport::OwnServerFields(ftp));
    // The worker would give the stall up only after a minute.
    if (FileTransfer* worker = host.GetFileTransfer(0)) {
        TransferSettings transfer = worker->GetSettings();
        transfer.stall_seconds = 60;
        worker->SetSettings(transfer);
    }
    host.Frame()->UpdateConnectedState(true);
    Settle();
    sm.Poll();
    std::fprintf(stderr, "plan of %d tasks, online %d, registered with the session manager %d\n", tasks,
                 host.Frame()->IsOnline() && host.Document()->IsInternetSyncAvailable() ? 1 : 0,
                 sm.events.find('r') != std::string::npos ? 1 : 0);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ftp.Stop();
    sm.Stop();
    x.Stop();
    scratched.Remove();
    std::_Exit(0);
}
