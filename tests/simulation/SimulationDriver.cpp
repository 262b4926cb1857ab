#include "tests/simulation/SimulationDriver.h"

#include "foundation/io/Buffer.h"
#include "foundation/io/FileApi.h"
#include "foundation/io/Paths.h"
#include "model/AttachmentInfo.h"
#include "model/TaskFile.h"
#include "sync/TaskFtpFile.h"
#include "tests/document/TaskFileWriting.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <list>
#include <optional>
#include <sstream>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace simulation {

namespace {

// The moment the world starts: 2024-05-10 09:00 in Tokyo.
constexpr int64_t kStartMs = 1715299200000;
// The time each step takes.
constexpr int64_t kStepMs = 3000;
// The server's folder of the synchronised file.
constexpr char kServerFolder[] = "world";

void MakeFolders(const std::string& path)
{
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
}

} // namespace

// ---- the world -------------------------------------------------------------------------------

Sequence::Sequence(const SequenceOptions& options, const testsupport::FtpTestServer& server)
    : options_(options), server_(server), random_(options.seed), now_(kStartMs)
{
}

Sequence::~Sequence()
{
    for (Actor& actor : actors_)
        Kill(actor);
    std::error_code ec;
    std::filesystem::remove_all(server_.file(folder_), ec);
}

void Sequence::Trace(const std::string& text) const
{
    if (options_.trace)
        std::cerr << text << std::endl;
}

void Sequence::NextDay()
{
    constexpr int64_t kDayMs = 86400000;
    now_ = kStartMs + kDayMs * ((now_ - kStartMs) / kDayMs + 1);
}

std::string Sequence::NewLabel(bool folder) { return (folder ? "F" : "T") + std::to_string(labels_++); }

void Sequence::MakeWorld()
{
    shared_ = dir_.file("shared");
    outside_ = dir_.file("outside");
    MakeFolders(shared_);
    MakeFolders(outside_ + "/papers");
    const std::string secret = "the neighbour's secret\n";
    testsupport::WriteFile(outside_ + "/secret.txt", secret);
    testsupport::WriteFile(outside_ + "/papers/plan.txt", "not ours\n");
    secret_digest_ = DigestOfBytes(secret);
    outside_state_ = OutsideState();
    folder_ = kServerFolder;

    const int count = options_.actors ? options_.actors : 2 + static_cast<int>(random_() % 2);
    actors_.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Actor& actor = actors_[static_cast<size_t>(i)];
        actor.index = i;
        actor.root = dir_.file(std::string("actor") + ActorLetter(i));
        for (const char* sub : {"/home/src", "/config", "/runtime", "/state", "/data"})
            MakeFolders(actor.root + sub);
        ::chmod((actor.root + "/runtime").c_str(), 0700);
        ActorSetup& setup = actor.setup;
        setup.actor = i;
        setup.user = std::string("user") + ActorLetter(i);
        setup.shared = shared_;
        setup.outside = outside_;
        setup.own = {actor.root + "/home", actor.root + "/config", actor.root + "/runtime", actor.root + "/state",
                     actor.root + "/data"};
        setup.ftp_port = server_.port();
        setup.ftp_folder = folder_;
        setup.watch = (random_() % 2) == 0;
        // (Not from the random source: a seed keeps the steps it had.)
        setup.keep = "ync"[(options_.seed / 2 + static_cast<uint64_t>(i)) % 3];
        setup.files["P"] = shared_ + "/予定.xhc5";
        setup.files["O"] = shared_ + "/other.xhc5";
        setup.files["K"] = actor.root + "/home/spare.xhc5";
        if (i < 2)
            setup.files["Q"] = actor.root + "/home/同期.xhc5";
    }
}

std::string Sequence::OutsideState() const
{
    std::string state;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(outside_, ec)) {
        state += entry.path().string() + "\n";
        if (entry.is_regular_file())
            state += DigestOfBytes(testsupport::ReadFile(entry.path().string())) + "\n";
    }
    return state;
}

namespace {

// The files every sequence starts from, made once per test program by a
// program of their own (the "setup" step) and copied for each sequence: the
// shared folder, a home (the synchronised file and its store, the spare
// file) and the server's folder. The server's folder keeps one name, which
// the synchronised file's descriptor holds.
struct StartFiles {
    testsupport::TempDir dir;
    int port = 0;
    bool made = false;
};

StartFiles& TheStartFiles()
{
    static StartFiles files;
    return files;
}

void CopyInto(const std::string& from, const std::string& to)
{
    std::error_code ec;
    std::filesystem::create_directories(to, ec);
    std::filesystem::copy(from, to,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          ec);
}

} // namespace

bool Sequence::MakeStartFiles()
{
    StartFiles& start = TheStartFiles();
    const std::string root = start.dir.path();
    std::error_code ec;
    std::filesystem::remove_all(root + "/shared", ec);
    std::filesystem::remove_all(root + "/home", ec);
    std::filesystem::remove_all(root + "/maker", ec);
    std::filesystem::remove_all(server_.file(kServerFolder), ec);
    MakeFolders(server_.file(kServerFolder));
    Actor maker;
    maker.root = root + "/maker";
    for (const char* sub : {"/config", "/runtime", "/state", "/data"})
        MakeFolders(maker.root + sub);
    MakeFolders(root + "/home/src");
    MakeFolders(root + "/shared");
    ::chmod((maker.root + "/runtime").c_str(), 0700);
    maker.setup = actors_[0].setup;
    maker.setup.setup = true;
    maker.setup.shared = root + "/shared";
    maker.setup.own = {root + "/home", maker.root + "/config", maker.root + "/runtime", maker.root + "/state",
                       maker.root + "/data"};
    maker.setup.files = {{"P", root + "/shared/予定.xhc5"},
                         {"O", root + "/shared/other.xhc5"},
                         {"K", root + "/home/spare.xhc5"},
                         {"Q", root + "/home/同期.xhc5"}};
    if (!StartActor(maker, {})) {
        Break("start", "the program that makes the files did not start");
        return false;
    }
    Step setup{"setup", 0, {}};
    std::vector<std::string> said;
    ActorView view;
    const bool made = Send(maker, std::to_string(now_) + "\t" + setup.Text(), said, view) && view.File("Q");
    Kill(maker);
    if (!made) {
        std::string text;
        for (const std::string& line : said)
            text += line + " | ";
        Break("start", "the files were not made: " + text);
        return false;
    }
    CopyInto(server_.file(kServerFolder), root + "/server");
    start.port = server_.port();
    start.made = true;
    return true;
}

bool Sequence::Begin()
{
    const auto began = std::chrono::steady_clock::now();
    MakeWorld();
    StartFiles& start = TheStartFiles();
    if ((!start.made || start.port != server_.port()) && !MakeStartFiles())
        return false;
    const std::string root = start.dir.path();
    std::error_code ec;
    std::filesystem::remove_all(server_.file(kServerFolder), ec);
    CopyInto(root + "/server", server_.file(kServerFolder));
    CopyInto(root + "/shared", shared_);
    for (Actor& actor : actors_) {
        const std::string home = actor.root + "/home";
        CopyInto(root + "/home/src", home + "/src");
        std::filesystem::copy_file(root + "/home/spare.xhc5", home + "/spare.xhc5", ec);
        std::vector<std::string> restore = {"P", "O"};
        if (actor.setup.files.count("Q")) {
            // It had the synchronised file before: its copy and its
            // attachments lie in its home.
            std::filesystem::copy_file(root + "/home/同期.xhc5", home + "/同期.xhc5", ec);
            CopyInto(root + "/home/同期(attachment)", home + "/同期(attachment)");
            restore.push_back("Q");
        }
        // One after the other: programs that open a file at once may find
        // it busy, which would make the run depend on the machine's timing.
        if (!StartActor(actor, restore)) {
            Break("start", "program " + actor.Name() + " did not start");
            return false;
        }
        for (const FileView& file : actor.view.files)
            actor.synced[file.key] = 0;
    }
    Trace("started in " +
          std::to_string(
              std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count()) +
          " ms");
    return true;
}

// ---- the programs ----------------------------------------------------------------------------

bool Sequence::Spawn(Actor& actor, const std::vector<std::string>& restore)
{
    Kill(actor);
    actor.setup.restore = restore;
    // Each start of each program its own stream of random bytes.
    // (The files every sequence starts from are the same for every seed.)
    actor.setup.random = actor.setup.setup ? 42 : options_.seed * 1000003ull + static_cast<uint64_t>(actor.index) * 1009ull +
                         static_cast<uint64_t>(++actor.starts) * 7919ull;
    std::vector<std::string> args = {"/proc/self/exe", "--actor"};
    for (const std::string& arg : actor.setup.Arguments())
        args.push_back(arg);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (name == "HOME" || name.rfind("XDG_", 0) == 0 || name.find("proxy") != std::string::npos ||
            name.find("PROXY") != std::string::npos || name == "TZ")
            continue;
        env.push_back(entry);
    }
    env.push_back("HOME=" + actor.root + "/home");
    env.push_back("XDG_CONFIG_HOME=" + actor.root + "/config");
    env.push_back("XDG_RUNTIME_DIR=" + actor.root + "/runtime");
    env.push_back("XDG_STATE_HOME=" + actor.root + "/state");
    env.push_back("XDG_DATA_HOME=" + actor.root + "/data");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return false;
    self[n] = 0;

    int toChild[2];
    int fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0)
        return false;
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
        ::close(toChild[0]);
        ::close(toChild[1]);
        return false;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        ::dup2(toChild[0], 0);
        ::dup2(fromChild[1], 1);
        ::execve(self, argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    actor.pid = pid;
    actor.to = toChild[1];
    actor.from = ::fdopen(fromChild[0], "r");
    actor.alive = true;
    actor.ever_started = true;
    // Its first line: the time of its start.
    const std::string first = std::to_string(now_) + "\n";
    if (::write(actor.to, first.data(), first.size()) != static_cast<ssize_t>(first.size())) {
        Kill(actor);
        return false;
    }
    return true;
}

bool Sequence::StartActor(Actor& actor, const std::vector<std::string>& restore)
{
    if (!Spawn(actor, restore))
        return false;
    std::vector<std::string> said;
    ActorView view;
    const bool answered = Receive(actor, said, view);
    // What the start said (the edits it named) is the step's.
    actor.said.insert(actor.said.end(), said.begin(), said.end());
    return answered;
}

void Sequence::Kill(Actor& actor)
{
    if (actor.pid > 0) {
        ::kill(actor.pid, SIGKILL);
        int status = 0;
        while (::waitpid(actor.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (actor.to >= 0)
        ::close(actor.to);
    if (actor.from)
        std::fclose(actor.from);
    actor.pid = -1;
    actor.to = -1;
    actor.from = nullptr;
    actor.alive = false;
}

bool Sequence::Send(Actor& actor, const std::string& text, std::vector<std::string>& said, ActorView& view)
{
    said.clear();
    view = ActorView();
    if (!actor.alive)
        return false;
    const std::string line = text + "\n";
    if (::write(actor.to, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        Kill(actor);
        return false;
    }
    return Receive(actor, said, view);
}

bool Sequence::Receive(Actor& actor, std::vector<std::string>& said, ActorView& view)
{
    said.clear();
    view = ActorView();
    if (!actor.alive)
        return false;
    std::vector<std::string> lines;
    bool complete = false;
    char* buffer = nullptr;
    size_t size = 0;
    ssize_t got = 0;
    while ((got = ::getline(&buffer, &size, actor.from)) > 0) {
        std::string l(buffer, static_cast<size_t>(got));
        if (!l.empty() && l.back() == '\n')
            l.pop_back();
        if (l == ".") {
            complete = true;
            break;
        }
        lines.push_back(l);
    }
    std::free(buffer);
    said = ReadActorView(lines, view);
    if (!complete) {
        // The program is gone: its end or a kill.
        if (actor.pid > 0) {
            int status = 0;
            while (::waitpid(actor.pid, &status, 0) < 0 && errno == EINTR) {
            }
            actor.pid = -1;
            // A kill or an end of the world's is no fault of the program.
            const int sig = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            if (sig == SIGABRT || sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL)
                actor.fault_signal = sig;
        }
        Kill(actor);
        return false;
    }
    actor.view = view;
    actor.restore_keys.clear();
    for (const FileView& file : view.files)
        if (actor.setup.files.count(file.key))
            actor.restore_keys.push_back(file.key);
    return true;
}

// ---- files read afresh -------------------------------------------------------------------------

bool Sequence::ReadDisk(const std::string& path, FileView& view, std::string* error)
{
    view = FileView();
    vt::buffer bytes;
    if (!LoadFileToBuffer(WideFromUtf8(path), bytes)) {
        if (error)
            *error = "cannot read";
        return false;
    }
    CTaskFile file;
    if (!file.Parse(bytes)) {
        if (error)
            *error = "does not parse";
        return false;
    }
    view = ViewOfTree(file.root.get(), nullptr);
    view.path = path;
    view.synced = file.file_info.inet;
    return true;
}

namespace {

void CollectAttachments(const CTask* node, std::vector<GUID>& ids)
{
    for (const TaskPtr& child : node->children) {
        for (const AttachmentInfo& a : child->attachments)
            ids.push_back(a.id);
        CollectAttachments(child.get(), ids);
    }
}

} // namespace

bool Sequence::ReadServer(const std::string& localPath, FileView& view, std::vector<GUID>* attachments)
{
    view = FileView();
    vt::buffer local;
    CTaskFile record;
    if (!LoadFileToBuffer(WideFromUtf8(localPath), local) || !record.Parse(local))
        return false;
    OpenFileInfo info = record.file_info;
    info.path = WideFromUtf8(localPath);
    const std::string remote = ServerFolder() + "/" + Utf8FromWide(info.GetAttachmentFolder()) + ".dat";
    vt::buffer bytes;
    if (!LoadFileToBuffer(WideFromUtf8(remote), bytes))
        return false;
    CTaskFtpFile copy;
    copy.file_info = info;
    if (!copy.Parse(bytes))
        return false;
    view = ViewOfTree(copy.root.get(), nullptr);
    view.path = remote;
    if (attachments)
        CollectAttachments(copy.root.get(), *attachments);
    return true;
}

std::string Sequence::ServerDigest(const std::string& localPath)
{
    vt::buffer local;
    CTaskFile record;
    if (!LoadFileToBuffer(WideFromUtf8(localPath), local) || !record.Parse(local))
        return "";
    OpenFileInfo info = record.file_info;
    info.path = WideFromUtf8(localPath);
    const std::string remote = ServerFolder() + "/" + Utf8FromWide(info.GetAttachmentFolder()) + ".dat";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(remote, ec))
        return "";
    return DigestOfBytes(testsupport::ReadFile(remote));
}

bool Sequence::OwnServerCopy(const Actor& actor, const StepOutcome& outcome, const std::string& key) const
{
    const auto before = outcome.server_before.find(key);
    const auto own = actor.uploaded.find(key);
    return before != outcome.server_before.end() && own != actor.uploaded.end() && !before->second.empty() &&
           before->second == own->second;
}

// ---- running -------------------------------------------------------------------------------

void Sequence::Break(const std::string& rule, const std::string& text)
{
    if (violation_ || !RuleOn(rule))
        return;
    violation_ = Violation{rule, text, done_.empty() ? 0 : done_.size() - 1};
    Trace("BROKEN (" + rule + ") " + text);
}

bool Sequence::RuleOn(const std::string& rule) const { return !options_.rules_off.count(rule); }

void Sequence::NoteCrash(Actor& actor)
{
    // What it had not saved may or may not have reached its files: the
    // others' changes of those tasks are not judged against it.
    for (const auto& [key, intents] : actor.intents)
        for (const auto& [what, intent] : intents) {
            touched_[{key, what.first}][actor.index] = ++saves_;
            crash_noted_.insert(saves_);
        }
    actor.intents.clear();
    actor.merged.clear();
    for (CopyEdit& edit : actor.edits) {
        edit.written = false;
        edit.fallback_killed = !edit.fallback.empty();
    }
}

bool Sequence::Run(const Step& step)
{
    if (violation_)
        return false;
    done_.push_back(step);
    const StepKind* kind = FindStepKind(step.kind);
    StepOutcome outcome;
    outcome.step = &done_.back();
    outcome.kind = kind;
    outcome.index = done_.size() - 1;
    outcome.actor = step.actor;
    if (!kind || step.actor < 0 || step.actor >= static_cast<int>(actors_.size())) {
        Trace(step.Text() + "  (no such step)");
        return true;
    }
    now_ += kStepMs;
    Actor& actor = actors_[static_cast<size_t>(step.actor)];
    outcome.before = actor.view;
    // What a save changes in its file is the saver's (its own changes, and
    // what it wrote back on the way), whatever the list showed before.
    if (kind->cls == StepClass::Save || kind->cls == StepClass::World)
        for (const FileView& file : actor.view.files) {
            FileView disk;
            if (!file.path.empty() && ReadDisk(file.path, disk))
                outcome.disk_before[file.key] = disk;
            if (file.synced && !file.path.empty()) {
                outcome.server_before[file.key] = ServerDigest(file.path);
                FileView copy;
                if (ReadServer(file.path, copy))
                    outcome.server_copy_before[file.key] = copy;
            }
        }
    const bool wasAlive = actor.alive;
    if (kind->world) {
        // One that finds nothing to do (a restart of a running program)
        // says nothing: not the words of the program's last step.
        actor.said.clear();
        kind->world(*this, step);
        outcome.applied = true;
        outcome.after = actor.view;
        outcome.said = actor.said;
        outcome.started = !wasAlive && actor.alive;
        outcome.crashed = wasAlive && !actor.alive;
    } else {
        if (!actor.alive) {
            Trace(step.Text() + "  (skipped: " + actor.Name() + " is not running)");
            return true;
        }
        std::vector<std::string> said;
        ActorView view;
        actor.fault_signal = 0;
        const bool answered = Send(actor, std::to_string(now_) + "\t" + step.Text(), said, view);
        outcome.fault_signal = actor.fault_signal;
        actor.said = said;
        outcome.said = said;
        outcome.applied = true;
        for (const std::string& line : said)
            if (line.rfind("skip", 0) == 0)
                outcome.applied = false;
        const bool ended = std::find(said.begin(), said.end(), "ended") != said.end();
        if (answered && ended) {
            // The program answered and ends now.
            Kill(actor);
            actor.view = ActorView();
            outcome.ended = true;
        } else if (answered) {
            outcome.after = view;
        } else {
            outcome.ended = ended;
            outcome.crashed = !ended;
            outcome.after = ActorView();
            actor.view = ActorView();
        }
    }
    for (const std::string& line : outcome.said)
        if (line.rfind("saved ", 0) == 0)
            outcome.saved.insert(line.substr(6));
    if (options_.trace) {
        static auto last = std::chrono::steady_clock::now();
        const auto now = std::chrono::steady_clock::now();
        const long ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count());
        last = now;
        std::string text = "#" + std::to_string(outcome.index) + " " + step.Text() + "  (" + std::to_string(ms) + " ms)";
        for (const std::string& line : outcome.said)
            text += "\n    " + line;
        if (const char* level = std::getenv("VORN_SIM_TRACE"); level && std::string(level) == "2") {
            std::ostringstream views;
            WriteFileView(views, 'R', outcome.after.bin);
            for (const FileView& f : outcome.after.files)
                WriteFileView(views, 'F', f);
            text += "\n" + views.str();
        }
        Trace(text);
    }
    PrepareModel(outcome);
    // The rules look at the step before the model takes it in.
    for (const Rule& rule : Rules()) {
        rule.check(*this, outcome);
        if (violation_)
            return false;
    }
    UpdateModel(outcome);
    if (const char* level = std::getenv("VORN_SIM_TRACE"); options_.trace && level && std::string(level) == "2") {
        // What the model holds of each program's working-copy edits.
        std::string model;
        for (const Actor& actor : actors_)
            for (const CopyEdit& e : actor.edits)
                model += "\n    model " + actor.Name() + " " + e.file + " " + e.label + " " + e.att + " " + e.digest +
                         (e.written ? " written" : "") + (e.named ? " named" : "") + (e.in_bin ? " in-bin" : "") +
                         (e.unsaved_from.first.empty() ? ""
                                                       : " from " + e.unsaved_from.first + ":" + e.unsaved_from.second);
        if (!model.empty())
            Trace(model.substr(1));
    }
    return !violation_;
}

bool Sequence::RunList(const std::vector<Step>& steps)
{
    if (!Begin())
        return false;
    for (const Step& step : steps)
        if (!Run(step))
            return false;
    return true;
}

bool Sequence::RunGenerated()
{
    if (!Begin())
        return false;
    const std::vector<StepKind>& kinds = StepKinds();
    int total = 0;
    for (const StepKind& kind : kinds)
        total += kind.weight;
    for (int n = 0; n < options_.steps; ++n) {
        Step step;
        bool made = false;
        if (!planned_.empty()) {
            step = planned_.front();
            planned_.pop_front();
            made = true;
        }
        for (int attempt = 0; attempt < 50 && !made; ++attempt) {
            const int actor = static_cast<int>(random_() % actors_.size());
            int roll = static_cast<int>(random_() % static_cast<uint64_t>(total));
            const StepKind* kind = nullptr;
            for (const StepKind& k : kinds) {
                if (roll < k.weight) {
                    kind = &k;
                    break;
                }
                roll -= k.weight;
            }
            if (!kind || !kind->generate)
                continue;
            step = Step{kind->name, actor, {}};
            Pick pick{*this, random_, actor};
            made = kind->generate(pick, step);
        }
        if (made && !Run(step))
            return false;
    }
    return true;
}

// ---- the model -------------------------------------------------------------------------------


std::set<std::string> Sequence::OwnDigests(const Actor& actor) const
{
    std::set<std::string> digests;
    std::error_code ec;
    for (const char* sub : {"/runtime", "/state", "/config", "/data", "/home"}) {
        const std::string folder = actor.root + sub;
        for (auto it = std::filesystem::recursive_directory_iterator(
                 folder, std::filesystem::directory_options::skip_permission_denied, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (ec)
                break;
            if (it->is_regular_file(ec) && !it->is_symlink(ec))
                digests.insert(DigestOfBytes(testsupport::ReadFile(it->path().string())));
        }
    }
    return digests;
}

size_t Sequence::TouchedByAnother(const Actor& actor, const std::string& key, const std::string& label,
                                  size_t since) const
{
    size_t latest = 0;
    const auto touched = touched_.find({key, label});
    if (touched != touched_.end())
        for (const auto& [by, seq] : touched->second)
            if (by != actor.index && seq > since)
                latest = std::max(latest, seq);
    return latest;
}

bool Sequence::MovedByAnother(const Actor& actor, const std::string& key, const std::string& label) const
{
    const auto synced = actor.synced.find(key);
    const size_t since = synced == actor.synced.end() ? 0 : synced->second;
    const auto moved = moved_.find({key, label});
    return moved != moved_.end() && std::any_of(moved->second.begin(), moved->second.end(), [&](const auto& by) {
               return by.first != actor.index && by.second > since;
           });
}

std::string Sequence::AttachedFrom(const std::string& digest) const
{
    const auto from = attached_.find(digest);
    return from == attached_.end() ? digest : from->second;
}

namespace {

// The bytes of the task's attachment of the name ("" without one).
std::string AttachmentBytes(const TaskView& t, const std::string& name)
{
    const size_t at = ("," + t.atts).find("," + name + "=");
    if (at == std::string::npos)
        return std::string();
    const size_t from = at + name.size() + 1;
    return t.atts.substr(from, t.atts.find(',', from) - from);
}

} // namespace

void Sequence::NoteNamedEdits(Actor& actor, const StepOutcome& outcome, const std::string& answer)
{
    // The edits whose attachment the program holds no more on their task
    // (no open file, not its bin, holds the task; or the task is there
    // without the attachment, which another program took away) are the ones
    // named: each the answer settled is gone from the working copies' folder
    // (kept as a file in the home, or discarded); the others are left for
    // later, named at each start.
    // (file key, label, attachment); "" for the bin's tasks, whichever
    // file they came from. A task is held at a place it had before too (a
    // file on disk still holds it there).
    std::map<std::tuple<std::string, std::string, std::string>, std::vector<const TaskView*>> held;
    const auto hold = [&held](const std::string& key, const TaskView& t) {
        std::istringstream in(t.atts == "-" ? std::string() : t.atts);
        for (std::string item; std::getline(in, item, ',');)
            held[{key, t.label, item.substr(0, item.find('='))}].push_back(&t);
    };
    // A task holds the edit's attachment under its name when the file it
    // holds there descends from the one the copy's did: a file attached
    // under that name by another program (this program's own attachment
    // never stored, lost by a kill) is another attachment, which the
    // program never takes for the copy's.
    const auto itsAttachment = [this](const TaskView* t, const CopyEdit& e) {
        return !attached_.count(e.digest) || AttachedFrom(AttachmentBytes(*t, e.att)) == AttachedFrom(e.digest);
    };
    // A task of the edit's label in its file that another program's save
    // brought since this program last read the file, standing elsewhere or
    // in another version than the program last offered the edit on (its
    // deletion and a restore, which give it new ids): the program cannot
    // tell it for the edit's task. So too for a task another program's
    // save moved (new ids too) when this program's kill left unsaved
    // changes of it (its place among siblings, shifted by a new task)
    // after that save: the start reads the task the save wrote.
    // A start reads a synchronised file's own copy on this program's disk,
    // which no other program's save reaches (their saves come in with this
    // program's next save's merge): no task of it is another program's.
    const auto ownCopyRead = [&](const std::string& key) {
        const FileView* file = outcome.started ? outcome.after.File(key) : nullptr;
        return file != nullptr && file->synced;
    };
    const auto holdsOwn = [&](const CopyEdit& e) {
        const auto tasks = held.find({e.file, e.label, e.att});
        if (tasks == held.end())
            return false;
        const auto synced = actor.synced.find(e.file);
        const size_t since = synced == actor.synced.end() ? 0 : synced->second;
        const bool brought = !ownCopyRead(e.file) &&
                             (TouchedByAnother(actor, e.file, e.label, since) || MovedByAnother(actor, e.file, e.label));
        // The user's cut or deletion took the edit's task into the bin, and
        // the bin holds no task of its label now (a kill lost the bin's
        // change, its file saved without the task before): a task of its
        // label that another program's save changed, standing elsewhere or
        // in another version than the program last offered the edit on, is
        // that program's version, which a merge kept over the user's step,
        // not the edit's task.
        const bool binLost = e.in_bin && !held.count({"", e.label, e.att}) &&
                             TouchedByAnother(actor, e.file, e.label, 0) != 0;
        // The user took the attachment off the edit's task: a task of its
        // label with the attachment in its file (one the user moved in
        // from a twin file) is another task, unless it stands where the
        // program last offered the edit.
        return std::any_of(tasks->second.begin(), tasks->second.end(), [&](const TaskView* t) {
            return itsAttachment(t, e) &&
                   (!(brought || binLost || e.stripped) || e.version.empty() ||
                    (t->parent == e.parent && t->version == e.version));
        });
    };
    // A program killed after the step answered with its list first: the
    // answer settled the edits against that list, not against none.
    const ActorView& after = outcome.crashed ? actor.answered_before_kill : outcome.after;
    for (const FileView& file : after.files)
        for (const TaskView& t : file.tasks)
            hold(file.key, t);
    for (const TaskView& t : after.bin.tasks)
        hold("", t);
    // A file the step closed (its tasks gone from the list) holds on disk
    // what its close stored, and a copy of its task waits for its next
    // open: an edit it holds is not named.
    std::list<FileView> closed;
    if (!outcome.crashed && !outcome.ended)
        for (const FileView& file : outcome.before.files) {
            if (file.path.empty() || after.File(file.key) != nullptr)
                continue;
            FileView disk;
            if (!ReadDisk(file.path, disk))
                continue;
            disk.key = file.key;
            closed.push_back(std::move(disk));
            for (const TaskView& t : closed.back().tasks)
                hold(file.key, t);
        }
    std::set<std::string> waiting;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(actor.WorkingCopyFolder(), ec))
        if (entry.is_regular_file())
            waiting.insert(DigestOfBytes(testsupport::ReadFile(entry.path().string())));
    std::set<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(actor.root + "/home/kept", ec))
        if (entry.is_regular_file())
            kept.insert(DigestOfBytes(testsupport::ReadFile(entry.path().string())));
    for (auto edit = actor.edits.begin(); edit != actor.edits.end();) {
        // A place it had before holds it no more where another program's
        // save moved the task of that label since this program last read
        // the file: the move gave it new ids, which nothing links to the
        // edit, and the start names the edit.
        const auto heldAt = [&](const std::pair<std::string, std::string>& place, const std::string& version) {
            const auto tasks = held.find({place.first, place.second, edit->att});
            const bool moved = !ownCopyRead(place.first) && MovedByAnother(actor, place.first, place.second);
            return tasks != held.end() && std::any_of(tasks->second.begin(), tasks->second.end(), [&](const TaskView* t) {
                       return itsAttachment(t, *edit) && (!moved || (!version.empty() && t->version == version));
                   });
        };
        const bool heldBefore =
            std::any_of(edit->was.begin(), edit->was.end(),
                        [&](const auto& place) {
                            return heldAt(place, "") &&
                                   !(outcome.started && edit->fallback_killed && edit->fallback.count(place));
                        }) ||
            heldAt(edit->unsaved_from, edit->unsaved_from_version);
        // Offered on a task of the bin before the step and nowhere now: the
        // task the bin let go of was its own, whatever task of its label a
        // file holds (another program's version a merge kept there).
        const std::string mark = edit->att + ":edit=" + edit->digest;
        const auto offers = [&mark](const FileView& file) {
            return std::any_of(file.tasks.begin(), file.tasks.end(),
                               [&mark](const TaskView& t) { return t.copies.find(mark) != std::string::npos; });
        };
        const bool binLetGo = offers(outcome.before.bin) && !offers(after.bin) &&
                              std::none_of(after.files.begin(), after.files.end(), offers);
        // So too a write-back that the bin's task held (the user deleted
        // the task after 編集ファイル更新) and no task holds now, whatever
        // version of the task another program's save brought back into the
        // file.
        const std::string written = edit->att + "=" + edit->digest;
        const auto holdsWriteBack = [&](const FileView& file) {
            return std::any_of(file.tasks.begin(), file.tasks.end(), [&](const TaskView& t) {
                return ("," + t.atts + ",").find("," + written + ",") != std::string::npos;
            });
        };
        const bool binLetGoWritten = edit->written && holdsWriteBack(outcome.before.bin) &&
                                     !holdsWriteBack(after.bin) &&
                                     std::none_of(after.files.begin(), after.files.end(), holdsWriteBack);
        // (The bin holds the edit's task only when the user's step took it
        // there: the task a cut leaves in the bin is not the one its paste
        // made, which the edit follows.)
        // Offered on the bin's task of its label after the step (the bin
        // not emptied after all, キャンセル): the program holds it there,
        // whatever the model last knew of its task (a paste of it closed
        // with its file's changes declined gave it back to the bin's task).
        const bool binHolds = std::any_of(after.bin.tasks.begin(), after.bin.tasks.end(), [&](const TaskView& t) {
            return t.label == edit->label && t.copies.find(mark) != std::string::npos;
        });
        // Offered after the step on the task of its label in its own file:
        // the program holds it there, whatever another program's save did
        // to that task (a move of it within the file keeps its ids, and the
        // edit follows it to its new place and version).
        const bool ownHolds = std::any_of(after.files.begin(), after.files.end(), [&](const FileView& file) {
            return file.key == edit->file &&
                   std::any_of(file.tasks.begin(), file.tasks.end(), [&](const TaskView& t) {
                       return t.label == edit->label && t.copies.find(mark) != std::string::npos;
                   });
        });
        // Written back, and the task of its label in its file holds the
        // write-back after the step: the copy holds no edit to name.
        const bool writtenHeld =
            edit->written && std::any_of(after.files.begin(), after.files.end(), [&](const FileView& file) {
                return file.key == edit->file &&
                       std::any_of(file.tasks.begin(), file.tasks.end(), [&](const TaskView& t) {
                           return t.label == edit->label && ("," + t.atts + ",").find("," + written + ",") !=
                                                                std::string::npos;
                       });
            });
        // The task the user's step took into the bin: in the version the
        // bin last offered the edit on (a kill loses what the bin took in
        // since its last save; a task of the label an earlier cut left
        // there is another).
        const auto binTasks = held.find({"", edit->label, edit->att});
        const bool inBin =
            edit->in_bin && binTasks != held.end() &&
            std::any_of(binTasks->second.begin(), binTasks->second.end(), [&](const TaskView* t) {
                return itsAttachment(t, *edit) && (edit->bin_version.empty() || t->version == edit->bin_version);
            });
        // Its own file open without its task, which that file on disk holds
        // with the attachment (the user's cut or deletion not saved there,
        // the bin emptied since): the copy waits for that file, whose save
        // without the task names it, not the save of another file.
        const FileView* ownOpen = after.File(edit->file);
        FileView ownDisk;
        const bool waitsForOwnFile =
            !outcome.crashed && !outcome.ended && ownOpen != nullptr && !edit->in_bin && !ownOpen->path.empty() &&
            std::none_of(ownOpen->tasks.begin(), ownOpen->tasks.end(),
                         [&](const TaskView& t) { return t.label == edit->label; }) &&
            ReadDisk(ownOpen->path, ownDisk) &&
            std::any_of(ownDisk.tasks.begin(), ownDisk.tasks.end(), [&](const TaskView& t) {
                return t.label == edit->label && ("," + t.atts).find("," + edit->att + "=") != std::string::npos &&
                       itsAttachment(&t, *edit);
            });
        if (!binLetGo && !binLetGoWritten &&
            (binHolds || ownHolds || writtenHeld || holdsOwn(*edit) || inBin || heldBefore || waitsForOwnFile)) {
            ++edit;
            continue;
        }
        if (waiting.count(edit->digest)) {
            edit->named = true;
            ++edit;
            continue;
        }
        // Kept as a file, or discarded as the user said.
        if (answer == "y" && !kept.count(edit->digest))
            Break("d-keep", actor.Name() + "'s edit " + edit->digest + " of " + edit->label + " / " + edit->att +
                                " was to be kept as a file, and no file in the home holds it");
        edit = actor.edits.erase(edit);
    }
}

namespace {

// The record of a working copy whose write-back a save stored in the
// original before it left goes with a paste of the task: the pasted task
// holds the version the original had when the user copied it, and where
// that is another than the copy's bytes (the last write-back stored), the
// copy is an edit of the pasted task, offered there until the user stores
// it.
void StoredWriteBackIsAnEditOfThePaste(Actor& actor, const StepOutcome& outcome, const std::string& a,
                                       const std::string& b, const std::string& c, bool onlyFromOpenFiles)
{
    const FileView* into = outcome.after.File(c);
    const TaskView* pasted = nullptr;
    if (into)
        for (const TaskView& t : into->tasks)
            if (t.label == b)
                pasted = &t;
    std::map<std::string, std::vector<CopyEdit>::iterator> last;
    for (auto stored = actor.stored.begin(); stored != actor.stored.end(); ++stored) {
        const FileView* own = outcome.after.File(stored->file);
        if (stored->label == a && !(own && own->ByLabel().count(a)) && (own || !onlyFromOpenFiles))
            last[stored->att] = stored;
    }
    std::vector<std::vector<CopyEdit>::iterator> again;
    for (const auto& [att, stored] : last) {
        const std::string atts = "," + (pasted ? pasted->atts : std::string()) + ",";
        const bool holdsOther = atts.find("," + att + "=") != std::string::npos &&
                                atts.find("," + att + "=" + stored->digest + ",") == std::string::npos;
        // (A later edit of the copy, still with the cut task, replaced it.)
        const bool newer = std::any_of(actor.edits.begin(), actor.edits.end(), [&](const CopyEdit& e) {
            return e.att == att && ((e.file == c && e.label == b) ||
                                    (onlyFromOpenFiles && e.label == a && e.made > stored->made));
        });
        if (!holdsOther || newer)
            continue;
        CopyEdit edit;
        edit.label = b;
        edit.att = att;
        edit.digest = stored->digest;
        edit.file = c;
        edit.was.insert({stored->file, a});
        actor.edits.push_back(edit);
        again.push_back(stored);
    }
    std::sort(again.begin(), again.end(), std::greater<>());
    for (const auto& stored : again)
        actor.stored.erase(stored);
}

} // namespace

void Sequence::PrepareModel(StepOutcome& outcome)
{
    if (outcome.actor < 0)
        return;
    Actor& actor = actors_[static_cast<size_t>(outcome.actor)];
    if (outcome.crashed)
        NoteCrash(actor);
    // A save of either file puts the move of an edit's task between them
    // on disk (the file it went into holds it, or the file it came from
    // holds it no more). Not a save of the file it went into that holds
    // no task of its label (the move was declined with that file's
    // changes, and the file opened again without it): the file it came
    // from still holds it on disk.
    const auto savedWithout = [&](const CopyEdit& edit) {
        FileView disk;
        const std::string& path = actor.setup.files[edit.file];
        return !edit.in_bin && !edit.unsaved_from.first.empty() && !path.empty() && ReadDisk(path, disk) &&
               std::none_of(disk.tasks.begin(), disk.tasks.end(),
                            [&edit](const TaskView& t) { return t.label == edit.label; });
    };
    // (A Save As of either file: "savedas <file> <new file> <path>".)
    const auto savedAs = [&outcome](const std::string& key) {
        return !key.empty() && std::any_of(outcome.said.begin(), outcome.said.end(), [&key](const std::string& line) {
                   return line.rfind("savedas " + key + " ", 0) == 0;
               });
    };
    for (CopyEdit& edit : actor.edits) {
        if (outcome.saved.count(edit.left_unsaved.first) || savedAs(edit.left_unsaved.first))
            edit.left_unsaved = {};
        const bool fromSaved = outcome.saved.count(edit.unsaved_from.first) || savedAs(edit.unsaved_from.first);
        // The file it left saved with a task of its label all the same
        // (another program's version of it, which the save's merge kept
        // over the user's move): the program holds the task there by its
        // id, should the file it went into lose it.
        if (fromSaved && !savedAs(edit.unsaved_from.first))
            if (const FileView* from = outcome.after.File(edit.unsaved_from.first);
                from && from->ByLabel().count(edit.unsaved_from.second))
                edit.was.insert(edit.unsaved_from);
        if ((outcome.saved.count(edit.file) && !savedWithout(edit)) || fromSaved || savedAs(edit.file)) {
            if (!fromSaved && !edit.unsaved_from.first.empty())
                edit.left_unsaved = edit.unsaved_from;
            edit.unsaved_from = {};
        }
    }
    // Another program's paste of the edit's task, merged into its file by
    // this save while the task of the edit's label is gone from it: the
    // program meets the one task brought in that holds the attachment as
    // the task moved (as it meets another program's move, which gives new
    // ids too), and offers the edit on it. So too another program's cut
    // of the task restored from its bin into the file (new ids too).
    for (const std::string& line : outcome.said) {
        std::istringstream in(line);
        std::string word, was, now, key;
        in >> word >> was >> now >> key;
        if (word == "pasted" || word == "restored")
            pasted_[{Step::Unescape(key), now}] = {was, outcome.actor};
    }
    for (CopyEdit& edit : actor.edits) {
        const FileView* file = outcome.after.File(edit.file);
        if (!outcome.saved.count(edit.file) || file == nullptr || file->ByLabel().count(edit.label))
            continue;
        // (Two such pastes are two copies: none is the task moved.)
        std::vector<const TaskView*> pastes;
        for (const TaskView& t : file->tasks) {
            const auto paste = pasted_.find({edit.file, t.label});
            if (paste != pasted_.end() && paste->second.first == edit.label && paste->second.second != actor.index)
                pastes.push_back(&t);
        }
        const std::string mark = edit.att + ":edit=" + edit.digest;
        if (pastes.size() == 1 && pastes.front()->copies.find(mark) != std::string::npos)
            edit.label = pastes.front()->label;
    }
    // What the pad holds: the task a cut took, none after a copy.
    if (outcome.applied && outcome.step && (outcome.step->kind == "cut" || outcome.step->kind == "cutpaste" ||
                                            outcome.step->kind == "cutpasteexit" || outcome.step->kind == "cutstore")) {
        actor.cut = {outcome.step->Arg(0), outcome.step->Arg(1)};
        actor.cut_on_disk = true;
    } else if (outcome.applied && outcome.step && outcome.step->kind == "copy") {
        actor.cut = {};
    }
    if (outcome.saved.count(actor.cut.first))
        actor.cut_on_disk = false;
    // The tasks of the paste the next "relabel" line ends, each under the
    // label it had and the one it took (its top first).
    std::vector<std::pair<std::string, std::string>> pastedHere;
    for (const std::string& line : outcome.said) {
        std::istringstream in(line);
        std::string word, a, b, c, d;
        in >> word >> a >> b >> c >> d;
        b = Step::Unescape(b);
        if (word == "pasted") {
            pastedHere.emplace_back(a, b);
        } else if (word == "edit") {
            // "edit <label> <attachment> <digest> <file>": a new edit of
            // the task's copy, or the first.
            d = Step::Unescape(d);
            CopyEdit edit;
            edit.label = a;
            edit.att = b;
            edit.digest = c;
            edit.file = d;
            edit.made = outcome.index;
            if (const auto cut = actor.relabelled.find({d, a}); cut != actor.relabelled.end())
                edit.was.insert(cut->second);
            else if (const auto later = actor.later_pastes.find({d, a});
                     later != actor.later_pastes.end() && actor.cut.first == later->second[0] &&
                     actor.cut.second == later->second[1] &&
                     std::any_of(outcome.before.bin.tasks.begin(), outcome.before.bin.tasks.end(),
                                 [&](const TaskView& t) { return t.label == later->second[2]; }))
                edit.was.insert({later->second[0], later->second[2]});
            // A task a restore brought out of the bin under a label of its
            // own: the edit goes back with it should an undo take it there.
            if (const auto from = actor.restored.find({d, a}); from != actor.restored.end()) {
                edit.from_bin = {d, from->second};
                edit.restored = {d, a};
            }
            // Where its task stood when it was handed out (a kill in the
            // step shows nothing after it).
            if (const FileView* file = outcome.before.File(d)) {
                const auto tasks = file->ByLabel();
                if (const auto task = tasks.find(a); task != tasks.end()) {
                    edit.parent = task->second->parent;
                    edit.version = task->second->version;
                }
                // The file attached that the attachment handed out descends
                // from (not told where two tasks of the label hold others).
                std::set<std::string> from;
                for (const TaskView& t : file->tasks)
                    if (const std::string handed = AttachmentBytes(t, b); t.label == a && !handed.empty())
                        from.insert(AttachedFrom(handed));
                if (from.size() == 1)
                    attached_[c] = *from.begin();
            }
            // The earlier edit of the same copy; not one the bin's task
            // offered before the step: the program keeps that copy with the
            // bin's task, and the task of its label handed out now in the
            // file (another program's version that a merge brought in
            // beside the user's cut or deletion) has a copy of its own.
            const auto inBin = [&outcome](const CopyEdit& e) {
                const std::string mark = e.att + ":edit=" + e.digest;
                return std::any_of(outcome.before.bin.tasks.begin(), outcome.before.bin.tasks.end(),
                                   [&](const TaskView& t) {
                                       return (t.label == e.label || t.label == e.from_bin.second) &&
                                              t.copies.find(mark) != std::string::npos;
                                   });
            };
            // Nor one the program named as one no task can take, which the
            // task of its label does not offer before the step (another
            // program's version of it, brought back by a merge after the
            // deletion): that copy waits for the user's word at each start
            // in a folder of its own, and the task hands out a new one.
            const auto namedAway = [&](const CopyEdit& e) {
                if (!e.named)
                    return false;
                const std::string mark = e.att + ":edit=" + e.digest;
                const FileView* file = outcome.before.File(d);
                return file == nullptr || std::none_of(file->tasks.begin(), file->tasks.end(), [&](const TaskView& t) {
                           return t.label == a && t.copies.find(mark) != std::string::npos;
                       });
            };
            auto it = std::find_if(actor.edits.begin(), actor.edits.end(), [&](const CopyEdit& e) {
                return e.label == a && e.att == b && e.file == d && !inBin(e) && !namedAway(e);
            });
            // Handed out in a file the user moved its task into, neither
            // file saved since: the file it came from holds it on disk (the
            // file it went into does not, or holds only the task the user's
            // cut took out of it, a save of it not yet made), and the copy
            // waits there as an edit made before the move does. Not where
            // another program's save took the task out of the file since
            // this program last read or wrote it: the task is the one the
            // program read there, which its file on disk holds no more, and
            // a task of its label in another file on disk is that program's
            // move of it (new ids), not this program's.
            const std::string& ownPath = actor.setup.files[d];
            FileView ownDisk;
            const auto holdsLabel = [&a](const FileView& view) {
                return std::any_of(view.tasks.begin(), view.tasks.end(),
                                   [&a](const TaskView& t) { return t.label == a; });
            };
            const bool cutFromHere = actor.cut_on_disk && actor.cut == std::make_pair(d, a);
            if (!ownPath.empty() && ReadDisk(ownPath, ownDisk) &&
                ((!holdsLabel(ownDisk) && !MovedByAnother(actor, d, a)) || cutFromHere)) {
                std::vector<std::string> holders;
                for (const auto& [key, path] : actor.setup.files) {
                    FileView disk;
                    const FileView* open = outcome.after.File(key);
                    if (key == d || actor.Twins(key, d) || path.empty() || (open && holdsLabel(*open)) ||
                        !ReadDisk(path, disk))
                        continue;
                    if (std::any_of(disk.tasks.begin(), disk.tasks.end(), [&](const TaskView& t) {
                            return t.label == a && ("," + t.atts).find("," + b + "=") != std::string::npos;
                        }))
                        holders.push_back(key);
                }
                // A closed file that an open one was saved from (or as) holds
                // the same tasks on disk: the program knows the open one's
                // (a program killed after the step: as its list showed).
                const ActorView& shown = outcome.crashed ? actor.answered_before_kill : outcome.after;
                std::erase_if(holders, [&](const std::string& key) {
                    return shown.File(key) == nullptr &&
                           std::any_of(holders.begin(), holders.end(), [&](const std::string& other) {
                               return other != key && shown.File(other) != nullptr && actor.Twins(key, other);
                           });
                });
                if (holders.size() == 1) {
                    edit.unsaved_from = {holders.front(), a};
                    edit.unsaved_from_version.clear();
                }
            }
            // The copy written to the very bytes its task holds (saved as
            // handed out, or as its last write-back): no edit, and an
            // earlier edit of it not written back is gone.
            const FileView* holder = outcome.before.File(d);
            const bool inStep =
                holder && std::any_of(holder->tasks.begin(), holder->tasks.end(), [&](const TaskView& t) {
                    return t.label == a && ("," + t.atts).find("," + b + "=" + c) != std::string::npos;
                });
            if (inStep) {
                if (it != actor.edits.end() && !it->written)
                    actor.edits.erase(it);
            } else if (it == actor.edits.end()) {
                actor.edits.push_back(edit);
            } else {
                // A write-back of the earlier edit not saved yet replaced
                // nothing in the file: the next one replaces what the file
                // held before it.
                edit.replaced = it->replaced;
                *it = edit;
            }
        } else if (word == "relabel") {
            // "relabel <label> <new label> <file>": the task pasted into the
            // file took a label of its own, and each task below it one of
            // its own too (the "pasted" lines before); when it is the task
            // the last cut took (that task stands in its file no more: an
            // earlier paste of the same cut, under its own label, may), the
            // edits of each of those tasks go with it under its new label.
            // A task of the label standing there is another when the bin's
            // task offered the edit before the paste and the pasted task
            // offers it now (another program's version of the task that a
            // merge brought in after the cut): the edit went with the cut
            // task.
            const std::string into = Step::Unescape(c);
            std::vector<std::pair<std::string, std::string>> moved = pastedHere;
            pastedHere.clear();
            if (moved.empty() || moved.front().first != a)
                moved.insert(moved.begin(), {a, b});
            const FileView* from = outcome.after.File(actor.cut.first);
            const auto stands = [from](const std::string& label) {
                return from != nullptr && from->ByLabel().count(label) > 0;
            };
            const auto offers = [](const FileView* file, const std::string& label, const std::string& mark) {
                return file != nullptr && std::any_of(file->tasks.begin(), file->tasks.end(), [&](const TaskView& t) {
                           return t.label == label && t.copies.find(mark) != std::string::npos;
                       });
            };
            // The cut's original restored into its file, standing where the
            // program last offered the edit on it (parent and version), and
            // no task of the bin offered the edit before the paste: the paste
            // is a copy, and the edit stays with the original, also where a
            // merge kept another program's version of the task beside it
            // under its label.
            const auto restoredHere = [&](const CopyEdit& edit, const std::string& mark) {
                return from != nullptr && !edit.version.empty() &&
                       !offers(&outcome.before.bin, edit.label, mark) &&
                       std::any_of(from->tasks.begin(), from->tasks.end(), [&](const TaskView& t) {
                           return t.label == edit.label && t.parent == edit.parent && t.version == edit.version;
                       });
            };
            // An earlier paste of the cut into another file, deleted into
            // the bin since (with the attachment, or taken off it first),
            // whose edit the pasted task offers now: the program hands the
            // record of the task that left the open files to the cut's next
            // paste, which holds the attachment as the cut took it.
            const auto earlierPaste = [&](const CopyEdit& edit, const std::string& label, const std::string& mark) {
                return edit.file != actor.cut.first && (edit.in_bin || edit.bare_in_bin) &&
                       offers(outcome.after.File(into), label, mark);
            };
            const auto follows = [&](const CopyEdit& edit, const std::pair<std::string, std::string>& task) {
                if (edit.label != task.first)
                    return false;
                const std::string mark = edit.att + ":edit=" + edit.digest;
                if (edit.file != actor.cut.first)
                    return earlierPaste(edit, task.second, mark);
                return (!stands(task.first) && !restoredHere(edit, mark)) ||
                       (offers(&outcome.before.bin, task.first, mark) &&
                        offers(outcome.after.File(into), task.second, mark));
            };
            const bool anyFollows = std::any_of(moved.begin(), moved.end(), [&](const auto& task) {
                return std::any_of(actor.edits.begin(), actor.edits.end(),
                                   [&](const CopyEdit& edit) { return follows(edit, task); });
            });
            if (!actor.cut.first.empty() && actor.cut.second == a && (!stands(a) || anyFollows)) {
                // (Each edit is matched against the tasks as they were
                // before any of them moves.)
                std::vector<std::pair<CopyEdit*, std::string>> following;
                for (const auto& task : moved) {
                    actor.relabelled[{into, task.second}] = {actor.cut.first, task.first};
                    for (CopyEdit& edit : actor.edits)
                        if (follows(edit, task))
                            following.emplace_back(&edit, task.second);
                }
                for (const auto& [edit, label] : following) {
                    edit->was.insert({edit->file, edit->label});
                    edit->file = into;
                    edit->label = label;
                }
            } else if (!actor.cut.first.empty() && actor.cut.second == a) {
                for (const auto& task : moved)
                    actor.later_pastes[{into, task.second}] = {actor.cut.first, actor.cut.second, task.first};
            }
        } else if (word == "unattached") {
            // "unattached <label> <attachment> <file>": the task pasted into
            // the file could not take the attachment along. The program's
            // record of an edit of it goes with the pasted task all the
            // same (the cut's original in the bin holds it no more), which
            // shows no copy of it: the edit is named at the close or the
            // next start.
            c = Step::Unescape(c);
            for (CopyEdit& edit : actor.edits) {
                if (edit.att != b || edit.written || edit.label != a)
                    continue;
                const bool cutHere = actor.cut.first == edit.file && actor.cut.second == edit.label;
                if (!cutHere && edit.file != c)
                    continue;
                edit.file = c;
                edit.in_bin = false;
                edit.unattached = true;
            }
        } else if (word == "taken") {
            // "taken <label> <new label> <file>": a copy pasted while its
            // original stands in the bin (deleted since the copy) or in no
            // file (another program's deletion merged in): the program
            // hands the original's edits to the pasted task, also one it
            // named as one no task could take, which has a task again.
            c = Step::Unescape(c);
            // The original's deletion is not saved: its file on disk holds
            // it under its label, and an edit the user makes of the paste
            // is an edit of that task (the program takes the paste for the
            // task moved).
            {
                std::vector<std::string> holders;
                for (const auto& [key, path] : actor.setup.files) {
                    FileView disk;
                    const FileView* open = outcome.after.File(key);
                    if (key == c || path.empty() || !open || open->ByLabel().count(a) || !ReadDisk(path, disk))
                        continue;
                    if (std::any_of(disk.tasks.begin(), disk.tasks.end(),
                                    [&a](const TaskView& t) { return t.label == a; }))
                        holders.push_back(key);
                }
                if (holders.size() == 1 && !actor.relabelled.count({c, b}))
                    actor.relabelled[{c, b}] = {holders.front(), a};
            }
            for (CopyEdit& edit : actor.edits) {
                const FileView* own = outcome.after.File(edit.file);
                if (edit.label != a || (own && own->ByLabel().count(a)))
                    continue;
                edit.was.insert({edit.file, edit.label});
                edit.file = c;
                edit.label = b;
                edit.in_bin = false;
                edit.named = false;
            }
            // So does the record of a working copy whose write-back a save
            // stored in the original before it left.
            StoredWriteBackIsAnEditOfThePaste(actor, outcome, a, b, c, false);
        } else if (word == "restored") {
            // "restored <label> <new label> <file>": the bin's task came
            // back into the file under a label of its own (one line for
            // each task of the restored tree); the edits of that task it
            // offers there go with it, and have their place in the bin
            // again should an undo take it back there.
            c = Step::Unescape(c);
            actor.restored[{c, b}] = a;
            const FileView* into = outcome.after.File(c);
            for (CopyEdit& edit : actor.edits) {
                const std::string mark = edit.att + ":edit=" + edit.digest;
                const bool offered =
                    into && std::any_of(into->tasks.begin(), into->tasks.end(), [&](const TaskView& t) {
                        return t.label == b && t.copies.find(mark) != std::string::npos;
                    });
                // The original a cut left in the bin while the edit went
                // with the paste, restored into the file it was cut from:
                // should the paste go (declined with its file), the
                // original takes the edit back. So too restored into
                // another file while the edit's task (the paste, under the
                // cut's label) stands in a third one: the bin's task was the
                // last cut's original, which the file it was cut from holds
                // on disk still.
                // (The paste offering the edit in its file is where the
                // edit is, whatever the cut before it left in the bin.)
                const auto offersIn = [&](const FileView* file) {
                    return file != nullptr &&
                           std::any_of(file->tasks.begin(), file->tasks.end(), [&](const TaskView& t) {
                               return t.label == a && t.copies.find(mark) != std::string::npos;
                           });
                };
                const std::pair<std::string, std::string> cutFrom{c, a};
                const bool cutElsewhere = edit.unsaved_from.second == a && edit.unsaved_from == actor.cut &&
                                          edit.file != c && edit.file != edit.unsaved_from.first;
                // So too once the file it was cut from was saved without
                // it: the original is the one copy of the task on disk
                // should the paste's file be declined.
                const bool cutSavedAway = actor.cut.second == a && !actor.cut_on_disk &&
                                          edit.unsaved_from.first.empty() && edit.file != c &&
                                          edit.file != actor.cut.first;
                const bool pasteHolds = !edit.in_bin || (edit.file != c && offersIn(outcome.before.File(edit.file)));
                const bool cutOriginal = edit.label == a ? pasteHolds && (edit.unsaved_from == cutFrom ||
                                                                          cutElsewhere || cutSavedAway)
                                             : edit.unsaved_from == cutFrom || edit.was.count(cutFrom);
                // So too the original restored into another file while
                // the bin keeps the task that offers the edit (the paste,
                // deleted since): should the bin's task go (the bin
                // emptied), the original takes the edit.
                const auto binOffers = [&](const FileView& bin) {
                    return std::any_of(bin.tasks.begin(), bin.tasks.end(), [&](const TaskView& t) {
                        return t.label == a && t.copies.find(mark) != std::string::npos;
                    });
                };
                const bool besideTheBinsOffer = edit.label == a && edit.in_bin && binOffers(outcome.before.bin) &&
                                                binOffers(outcome.after.bin);
                // Or restored into the paste's own file while the paste
                // (under the label of the cut, the file it left not saved
                // since) stands there offering the edit: should the paste
                // go into the bin and the bin be emptied, the original
                // takes the edit as above.
                // (So too once the paste's file was saved: the restored task
                // is the last cut's original all the same.)
                const bool cutFromElsewhere = (edit.unsaved_from.second == a && edit.unsaved_from.first != c) ||
                                              (actor.cut.second == a && actor.cut.first != c);
                const bool besideThePastesOffer = edit.label == a && edit.file == c && !edit.in_bin &&
                                                  cutFromElsewhere && offersIn(outcome.before.File(c)) &&
                                                  offersIn(into);
                if (!offered && (cutOriginal || besideTheBinsOffer || besideThePastesOffer)) {
                    edit.was.insert({c, b});
                    edit.fallback.insert({c, b});
                }
                // A write-back the bin's task held goes with it too (the
                // restored task holds it, not yet stored in any file).
                const std::string held = edit.att + "=" + edit.digest;
                const auto holds = [&](const TaskView& t, const std::string& label) {
                    return t.label == label && ("," + t.atts + ",").find("," + held + ",") != std::string::npos;
                };
                const bool carried =
                    edit.written && into &&
                    std::any_of(outcome.before.bin.tasks.begin(), outcome.before.bin.tasks.end(),
                                [&](const TaskView& t) { return holds(t, a); }) &&
                    std::any_of(into->tasks.begin(), into->tasks.end(), [&](const TaskView& t) { return holds(t, b); });
                if (!(offered || carried) || edit.label != a)
                    continue;
                edit.from_bin = {edit.file, a};
                edit.restored = {c, b};
                edit.file = c;
                edit.label = b;
            }
        } else if (word == "named") {
            NoteNamedEdits(actor, outcome, a);
        } else if (word == "dropped") {
            // "dropped <label> <attachment> <file>" ("-": a task of the bin).
            // (The task the user took the attachment off is where the
            // user's moves took it since, whatever file the model holds it
            // to.)
            // (Not an edit the bin's task offered before the step: a file's
            // copy dropped is that file's task's, another of its label.)
            c = Step::Unescape(c);
            const auto offeredInBin = [&outcome](const CopyEdit& e) {
                const std::string mark = e.att + ":edit=" + e.digest;
                return std::any_of(outcome.before.bin.tasks.begin(), outcome.before.bin.tasks.end(),
                                   [&](const TaskView& t) { return t.copies.find(mark) != std::string::npos; });
            };
            actor.edits.erase(std::remove_if(actor.edits.begin(), actor.edits.end(),
                                             [&](const CopyEdit& e) {
                                                 return e.label == a && e.att == b &&
                                                        (c == "-" || e.file == c || e.stripped) &&
                                                        !(c != "-" && e.in_bin && offeredInBin(e));
                                             }),
                              actor.edits.end());
        } else if (word == "savedas") {
            // What the user had not saved went into the new file, with the
            // edits of its tasks; the file saved from, opened again, holds
            // the same tasks.
            for (CopyEdit& edit : actor.edits) {
                if (edit.file == a)
                    edit.file = b;
                std::set<std::pair<std::string, std::string>> was;
                for (const auto& [key, label] : edit.was)
                    was.insert({key == a ? b : key, label});
                edit.was = was;
            }
            // (A twin of the file saved from holds the same tasks too.)
            std::vector<std::string> kin;
            for (const auto& [x, y] : actor.twins) {
                if (x == a)
                    kin.push_back(y);
                else if (y == a)
                    kin.push_back(x);
            }
            for (const std::string& twin : kin)
                if (twin != b)
                    actor.twins.insert({twin, b});
            actor.twins.insert({a, b});
            actor.setup.files[b] = c;
            // So did the last cut's file: the task cut is the new file's
            // (the file saved from, opened again, holds its twin), and the
            // new file on disk never held it.
            if (actor.cut.first == a) {
                actor.cut.first = b;
                actor.cut_on_disk = false;
            }
            // (A copy keeps no owners: its restrictions are not the user's
            // to keep.)
            auto it = actor.intents.find(a);
            if (it != actor.intents.end()) {
                auto moved = it->second;
                actor.intents.erase(it);
                for (auto m = moved.begin(); m != moved.end();)
                    m = m->first.second == "owners" ? moved.erase(m) : std::next(m);
                actor.intents[b] = moved;
            }
            actor.synced[b] = saves_;
        }
    }
    // A paste of the cut that kept its label (no task of it stood in the
    // file it went into): the record of a write-back stored in the cut
    // task before the paste goes with it as above, where the file that
    // stored it is open without the task (a closed one holds it on disk).
    if (outcome.applied && outcome.step && outcome.step->kind == "paste" && !actor.cut.second.empty()) {
        const std::string& label = actor.cut.second;
        const std::string into = outcome.step->Arg(0);
        const FileView* before = outcome.before.File(into);
        const FileView* after = outcome.after.File(into);
        if (after && after->ByLabel().count(label) && !(before && before->ByLabel().count(label)))
            StoredWriteBackIsAnEditOfThePaste(actor, outcome, label, label, into, true);
    }
    // The tasks the program moved into the bin on its own (the day check's
    // room for the day's new task, at a newday, an open or a start's
    // restore): an edit of one stays with the bin's task, as after the
    // user's deletion, the user's changes of it are no longer the file's to
    // hold, and no undo or redo brings the task back.
    const StepClass kindClass = outcome.kind ? outcome.kind->cls : StepClass::Look;
    if (actor.alive && outcome.applied && !outcome.crashed &&
        (kindClass == StepClass::Save || kindClass == StepClass::Load)) {
        const auto count = [](const FileView& file, const std::string& label) {
            return std::count_if(file.tasks.begin(), file.tasks.end(),
                                 [&label](const TaskView& t) { return t.label == label; });
        };
        for (const FileView& before : outcome.before.files) {
            const FileView* after = outcome.after.File(before.key);
            if (!after)
                continue;
            const auto now = after->ByLabel();
            for (const auto& [label, task] : before.ByLabel())
                if (!now.count(label) && count(outcome.after.bin, label) > count(outcome.before.bin, label))
                    outcome.roomed.push_back({before.key, label});
        }
        for (const auto& place : outcome.roomed) {
            actor.roomed.insert(place);
            // What the user changed of the task went into the bin with it:
            // its save holds the task no more.
            if (const auto intents = actor.intents.find(place.first); intents != actor.intents.end())
                std::erase_if(intents->second, [&place](const auto& item) { return item.first.first == place.second; });
            for (CopyEdit& edit : actor.edits)
                if (edit.file == place.first && edit.label == place.second)
                    edit.in_bin = true;
        }
    }
    // A file attached under the name of an edit's attachment that its task
    // no longer held is another attachment (also where a move took the task
    // meanwhile: the edit, offered on no task, still names its first file).
    if (actor.alive && outcome.applied && outcome.step && outcome.step->kind == "attach") {
        const std::string& key = outcome.step->Arg(0);
        const std::string& label = outcome.step->Arg(1);
        const std::string& name = outcome.step->Arg(2);
        const FileView* before = outcome.before.File(key);
        bool held = false;
        if (before)
            for (const TaskView& t : before->tasks)
                held = held || (t.label == label && ("," + t.atts).find("," + name + "=") != std::string::npos);
        for (CopyEdit& edit : actor.edits)
            if (!held && (edit.file == key || !actor.Twins(key, edit.file)) && edit.label == label &&
                edit.att == name)
                edit.replaced_by_another = true;
    }
    // An edit whose file closed with its changes declined, that file on
    // disk holding no task of its label but its task under a label it had
    // there (a paste that took the place of a deleted task, the deletion
    // not saved): the edit waits for that file's next open, where that task
    // offers it, and the cut's original in the bin takes it no more.
    for (CopyEdit& edit : actor.edits) {
        const std::string& path = actor.setup.files[edit.file];
        FileView disk;
        if (path.empty() || outcome.saved.count(edit.file) || !outcome.before.File(edit.file) ||
            outcome.after.File(edit.file) || !ReadDisk(path, disk))
            continue;
        const auto held = [&](const std::string& label) {
            return std::any_of(disk.tasks.begin(), disk.tasks.end(), [&](const TaskView& t) {
                return t.label == label && ("," + t.atts).find("," + edit.att + "=") != std::string::npos;
            });
        };
        if (held(edit.label))
            continue;
        const auto had = std::find_if(edit.was.begin(), edit.was.end(), [&](const auto& place) {
            return place.first == edit.file && held(place.second);
        });
        if (had == edit.was.end())
            continue;
        const std::pair<std::string, std::string> left{edit.file, edit.label};
        edit.label = had->second;
        edit.was = {left};
        edit.unsaved_from = {};
        edit.in_bin = false;
    }
    // An edit whose task no open file shows under its label, offered on
    // the bin's task of a label its task had before (a cut pasted under a
    // label of its own, or under its label into another file, neither file
    // saved since, the paste then declined with the file it went into, or
    // undone): the bin's task is its task, and the place it leaves one its
    // task had (a redo of the paste takes it there again). So too beside a
    // task of its label in that file that stands elsewhere, or in another
    // version, than where the program last offered the edit, and offers
    // none (another program's paste of the task, which the file on disk
    // held when the program read it again).
    if (actor.alive) {
        for (CopyEdit& edit : actor.edits) {
            const std::string mark = edit.att + ":edit=" + edit.digest;
            const FileView* own = outcome.after.File(edit.file);
            if (own && std::any_of(own->tasks.begin(), own->tasks.end(), [&](const TaskView& t) {
                    return t.label == edit.label &&
                           (edit.version.empty() || (t.parent == edit.parent && t.version == edit.version) ||
                            t.copies.find(mark) != std::string::npos);
                }))
                continue;
            for (const TaskView& t : outcome.after.bin.tasks) {
                if (t.copies.find(mark) == std::string::npos)
                    continue;
                // Already the bin's task of its label: it stays there (a
                // place it had before is not where it came from).
                if (edit.in_bin && t.label == edit.label)
                    break;
                const auto had = std::find_if(edit.was.begin(), edit.was.end(),
                                              [&](const auto& place) { return place.second == t.label; });
                std::pair<std::string, std::string> place;
                if (had != edit.was.end())
                    place = *had;
                else if (!edit.unsaved_from.first.empty() && edit.unsaved_from.second == t.label)
                    place = edit.unsaved_from;
                else if (t.label == edit.label && own != nullptr) {
                    // Beside another program's task of its label: the bin's
                    // task under its own label is its task.
                    edit.in_bin = true;
                    break;
                } else
                    continue;
                const std::pair<std::string, std::string> left{edit.file, edit.label};
                edit.file = place.first;
                edit.label = t.label;
                edit.was.insert(left);
                if (place == edit.unsaved_from)
                    edit.unsaved_from = {};
                edit.in_bin = true;
                break;
            }
        }
    }
    // An edit the bin's task offered before a step of the history and
    // offers no more, now offered on the one task of a file at a place its
    // task had (a redo of a paste under a label of its own): it goes with
    // its task there, also beside a task of its label that another
    // program's version brought in.
    if (actor.alive && outcome.applied && kindClass == StepClass::History) {
        for (CopyEdit& edit : actor.edits) {
            const std::string mark = edit.att + ":edit=" + edit.digest;
            const auto binOffers = [&](const ActorView& view) {
                return std::any_of(view.bin.tasks.begin(), view.bin.tasks.end(), [&](const TaskView& t) {
                    return t.label == edit.label && t.copies.find(mark) != std::string::npos;
                });
            };
            if (!binOffers(outcome.before) || binOffers(outcome.after))
                continue;
            std::vector<std::pair<std::string, std::string>> offered;
            for (const FileView& file : outcome.after.files)
                for (const TaskView& t : file.tasks)
                    if (t.copies.find(mark) != std::string::npos)
                        offered.emplace_back(file.key, t.label);
            if (offered.size() != 1 || !edit.was.count(offered.front()))
                continue;
            edit.was.insert({edit.file, edit.label});
            edit.file = offered.front().first;
            edit.label = offered.front().second;
            edit.in_bin = false;
        }
    }
    // An undo of a write-back that a save stored, or a merge that brought
    // back the version of the task the write-back replaced (another
    // program's copy of the task was the newer one, and its version won):
    // the task no longer holds the edit, and the copy that still does holds
    // an edit again.
    StepClass cls = outcome.kind ? outcome.kind->cls : StepClass::Look;
    // A program killed after the step answered with its list first: the
    // step (a save whose merge brought the version back) did what it did,
    // and that list tells what the program offered then.
    const bool answeredBeforeKill = outcome.crashed && outcome.step && outcome.step->kind == "kill" &&
                                    std::find(outcome.said.begin(), outcome.said.end(), "killed after the step") !=
                                        outcome.said.end();
    if (answeredBeforeKill)
        if (const StepKind* inner = FindStepKind(outcome.step->Arg(1)))
            cls = inner->cls;
    // A save at the program's end (the session's end, the exit) merges as
    // any other: its list is gone, so the files it saved, read afresh, tell
    // what the merge brought back, and a copy in the working copies' folder
    // that holds the stored bytes is what the next start offers.
    // The files the step saved, read afresh from disk (but those in
    // `open`), and the digests of the copies in the working copies' folder.
    const auto savedOnDisk = [&](const std::vector<FileView>& open) {
        std::vector<FileView> read;
        for (const std::string& key : outcome.saved) {
            if (std::any_of(open.begin(), open.end(), [&key](const FileView& f) { return f.key == key; }))
                continue;
            FileView disk;
            const std::string& path = actor.setup.files[key];
            if (!path.empty() && ReadDisk(path, disk)) {
                disk.key = key;
                read.push_back(disk);
            }
        }
        return read;
    };
    const auto copiesKept = [&actor] {
        std::set<std::string> digests;
        std::error_code ec;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(actor.WorkingCopyFolder(), ec))
            if (entry.is_regular_file())
                digests.insert(DigestOfBytes(testsupport::ReadFile(entry.path().string())));
        return digests;
    };
    std::vector<FileView> ended;
    std::set<std::string> waiting;
    if (outcome.ended && cls == StepClass::Save) {
        ended = savedOnDisk({});
        waiting = copiesKept();
    }
    if ((actor.alive || outcome.ended || answeredBeforeKill) &&
        (cls == StepClass::History || cls == StepClass::Save || cls == StepClass::Load)) {
        const std::vector<FileView>& files = actor.alive          ? outcome.after.files
                                             : answeredBeforeKill ? actor.answered_before_kill.files
                                                                  : ended;
        // A file the step saved and closed (a close with はい): read afresh,
        // it tells what the save's merge brought back, and a copy in the
        // working copies' folder waits for its next open.
        std::vector<FileView> closed;
        std::set<std::string> kept;
        if (actor.alive && cls == StepClass::Save) {
            closed = savedOnDisk(files);
            if (!closed.empty())
                kept = copiesKept();
        }
        for (auto stored = actor.stored.begin(); stored != actor.stored.end();) {
            bool offered = outcome.ended && waiting.count(stored->digest);
            bool replacedAgain = false;
            for (const FileView& file : files)
                for (const TaskView& t : file.tasks)
                    if (t.label == stored->label) {
                        if (t.copies.find(stored->att + ":edit=" + stored->digest) != std::string::npos)
                            offered = true;
                        if (!stored->replaced.empty() && file.key == stored->file &&
                            t.atts.find(stored->att + "=" + stored->replaced) != std::string::npos)
                            replacedAgain = true;
                    }
            for (const FileView& file : closed)
                for (const TaskView& t : file.tasks)
                    if (t.label == stored->label && !stored->replaced.empty() && file.key == stored->file &&
                        t.atts.find(stored->att + "=" + stored->replaced) != std::string::npos) {
                        replacedAgain = true;
                        offered = offered || kept.count(stored->digest) != 0;
                    }
            // A merge took the task that held it out of its file (another
            // program's deletion of it), while the bin's task of its label
            // (the original a cut of it left there) holds the bytes it
            // replaced: the copy is an edit of that task again, offered
            // there until the user stores it (a restore and a write-back),
            // and never over another program's version.
            bool binTakes = false;
            if (actor.alive && cls != StepClass::History && !stored->replaced.empty()) {
                const auto labelled = [&stored](const FileView* file) {
                    return file != nullptr &&
                           std::any_of(file->tasks.begin(), file->tasks.end(),
                                       [&stored](const TaskView& t) { return t.label == stored->label; });
                };
                const FileView* own = outcome.after.File(stored->file);
                if (own && !labelled(own) && labelled(outcome.before.File(stored->file)))
                    for (const TaskView& t : outcome.after.bin.tasks)
                        if (t.label == stored->label &&
                            ("," + t.atts + ",").find("," + stored->att + "=" + stored->replaced + ",") !=
                                std::string::npos &&
                            t.copies.find(stored->att + ":edit=" + stored->digest) != std::string::npos)
                            binTakes = true;
            }
            if (binTakes)
                replacedAgain = offered = true;
            if (cls != StepClass::History && !replacedAgain) {
                ++stored;
                continue;
            }
            // A later edit of the same copy (in its file, or where its task
            // moved); a Save As twin's edit is of a copy of its own, and one
            // made before the write-back is another copy's (a task of its
            // label cut into another file before a merge brought another
            // program's version back).
            // Not one its own task offers in another file while the stored
            // copy's task offers that copy (a task of the label another
            // program's move brought into the stored copy's file under the
            // same ids, while this program's older copy of it still stands
            // in its own file): two tasks, two copies.
            const auto offersIn = [&files](const std::string& key, const std::string& label, const std::string& mark) {
                return std::any_of(files.begin(), files.end(), [&](const FileView& file) {
                    return file.key == key && std::any_of(file.tasks.begin(), file.tasks.end(), [&](const TaskView& t) {
                               return t.label == label && t.copies.find(mark) != std::string::npos;
                           });
                });
            };
            const bool newer = std::any_of(actor.edits.begin(), actor.edits.end(), [&](const CopyEdit& e) {
                return e.label == stored->label && e.att == stored->att && e.made > stored->made &&
                       (e.file == stored->file || !actor.Twins(e.file, stored->file)) &&
                       !(e.file != stored->file && offersIn(e.file, e.label, e.att + ":edit=" + e.digest) &&
                         offersIn(stored->file, stored->label, stored->att + ":edit=" + stored->digest));
            });
            if (!offered || newer) {
                ++stored;
                continue;
            }
            CopyEdit again = *stored;
            again.written = false;
            again.named = false;
            again.orphaned = false;
            again.stored_on_disk = !binTakes; // (that file on disk holds it no more)
            again.in_bin = binTakes;
            actor.edits.push_back(again);
            stored = actor.stored.erase(stored);
        }
    }
    // A save of its file while its task held it not (also one a kill
    // ended, a session end's): its file on disk holds it no more.
    for (CopyEdit& edit : actor.edits)
        if (!edit.written && outcome.saved.count(edit.file))
            edit.stored_on_disk = false;
    // Write-backs: an edit the task now holds is written (also one the
    // user then deleted into the bin with its task); one it no longer
    // holds is an edit of the copy again.
    if (actor.alive) {
        std::vector<const FileView*> files;
        for (const FileView& file : outcome.after.files)
            files.push_back(&file);
        files.push_back(&outcome.after.bin);
        // The digest of the attachment of the task of the label before the
        // step.
        const auto digestBefore = [&outcome](const CopyEdit& edit) {
            std::vector<const FileView*> before;
            for (const FileView& file : outcome.before.files)
                before.push_back(&file);
            before.push_back(&outcome.before.bin);
            const std::string name = edit.att + "=";
            for (const FileView* file : before)
                for (const TaskView& t : file->tasks) {
                    const size_t at = ("," + t.atts).find("," + name);
                    if (t.label == edit.label && at != std::string::npos) {
                        const size_t from = at + name.size();
                        return t.atts.substr(from, t.atts.find(',', from) - from);
                    }
                }
            return std::string();
        };
        std::vector<const CopyEdit*> storedAgain;
        for (CopyEdit& edit : actor.edits) {
            // Its own file still offers it on its task: the copy is an edit
            // there, whatever a twin of that file (the file a Save As saved
            // from, opened again) holds of a write-back stored before.
            const FileView* own = outcome.after.File(edit.file);
            const std::string mark = edit.att + ":edit=" + edit.digest;
            if (own && std::any_of(own->tasks.begin(), own->tasks.end(), [&](const TaskView& t) {
                    return t.label == edit.label && t.copies.find(mark) != std::string::npos;
                })) {
                edit.written = false;
                continue;
            }
            // A write-back its task took out of the bin under a label of its
            // own (a restore), its file not saved since: an undo takes it
            // back into the bin under the label it had there, a redo out
            // again; the restored task gone with its file's changes
            // declined, the task of the file it was deleted from offers the
            // copy as the edit it is.
            if (!edit.from_bin.second.empty() && edit.restored == std::make_pair(edit.file, edit.label)) {
                const auto bin = std::find_if(outcome.after.bin.tasks.begin(), outcome.after.bin.tasks.end(),
                                              [&](const TaskView& t) {
                                                  return t.label == edit.from_bin.second &&
                                                         t.atts.find(edit.att + "=" + edit.digest) != std::string::npos;
                                              });
                const FileView* from = outcome.after.File(edit.from_bin.first);
                const FileView* restored = outcome.after.File(edit.restored.first);
                const bool stands = restored && restored->ByLabel().count(edit.restored.second);
                if (!stands && bin != outcome.after.bin.tasks.end()) {
                    edit.file = edit.from_bin.first;
                    edit.label = edit.from_bin.second;
                } else if (!stands && from && std::any_of(from->tasks.begin(), from->tasks.end(), [&](const TaskView& t) {
                               return t.label == edit.from_bin.second && t.copies.find(mark) != std::string::npos;
                           })) {
                    edit.file = edit.from_bin.first;
                    edit.label = edit.from_bin.second;
                    edit.from_bin = {};
                    edit.restored = {};
                    edit.written = false;
                    continue;
                }
            } else if (!edit.from_bin.second.empty() && edit.from_bin == std::make_pair(edit.file, edit.label)) {
                const FileView* restored = outcome.after.File(edit.restored.first);
                if (restored && std::any_of(restored->tasks.begin(), restored->tasks.end(), [&](const TaskView& t) {
                        return t.label == edit.restored.second &&
                               t.atts.find(edit.att + "=" + edit.digest) != std::string::npos;
                    })) {
                    edit.file = edit.restored.first;
                    edit.label = edit.restored.second;
                }
            }
            bool holds = false;
            const FileView* holder = nullptr; // its own file first, then another (not the bin)
            for (const FileView* file : files)
                for (const TaskView& t : file->tasks)
                    if (t.label == edit.label && t.atts.find(edit.att + "=" + edit.digest) != std::string::npos) {
                        holds = true;
                        if (file != &outcome.after.bin && (!holder || file->key == edit.file))
                            holder = file;
                    }
            // Only the bin's task holds the write-back (the task deleted or
            // cut with it, its file not saved since), and a task of its
            // label in an open file offers the copy: an edit of that task
            // still, wherever the user's steps take it.
            if (holds && !holder && !edit.written &&
                std::any_of(outcome.after.files.begin(), outcome.after.files.end(), [&](const FileView& file) {
                    return std::any_of(file.tasks.begin(), file.tasks.end(), [&](const TaskView& t) {
                        return t.label == edit.label && t.copies.find(mark) != std::string::npos;
                    });
                }))
                continue;
            // Written back now from a copy in step with its task: the task
            // held the bytes the write-back replaced.
            const bool writtenInStep =
                holds && !edit.written && !edit.replaced.empty() && digestBefore(edit) == edit.replaced;
            if (holds && !edit.written && edit.replaced.empty()) {
                const std::string was = digestBefore(edit);
                edit.replaced = was == edit.digest ? std::string() : was;
            }
            // A write-back its task took into another file and then into
            // the bin, neither file saved since: the file it came from,
            // opened again, holds the task without it on disk, and the
            // program offers the copy there as the edit it is.
            const FileView* left = !holder && holds && !edit.unsaved_from.first.empty()
                                       ? outcome.after.File(edit.unsaved_from.first)
                                       : nullptr;
            if (left && std::any_of(left->tasks.begin(), left->tasks.end(), [&](const TaskView& t) {
                    return t.label == edit.unsaved_from.second && t.copies.find(mark) != std::string::npos;
                })) {
                edit.file = edit.unsaved_from.first;
                edit.label = edit.unsaved_from.second;
                edit.unsaved_from = {};
                edit.written = false;
                continue;
            }
            // A written edit goes with its task where a move takes it: the
            // program keeps the copy bound to the task, so a later hand-out
            // of it there (and its write-back) replaces this edit. Until a
            // save, the file on disk it came from holds the task where it
            // was (the first of such moves in a row).
            if (holder && holder->key != edit.file && edit.written && cls == StepClass::Edit) {
                if (holder->key == edit.unsaved_from.first)
                    edit.unsaved_from = {};
                else if (edit.unsaved_from.first.empty()) {
                    edit.unsaved_from = {edit.file, edit.label};
                    edit.unsaved_from_version = edit.version;
                }
            }
            // A write-back of the very bytes its file on disk held (an
            // earlier save stored them; the user gave them back after an
            // undo) whose task the save's merge took out of the file
            // (another program's deletion): the stored attachment went with
            // the task, and the copy holds no edit.
            const FileView* ownAfter = outcome.after.File(edit.file);
            if (edit.written && !holds && edit.stored_on_disk && cls == StepClass::Save &&
                outcome.saved.count(edit.file) && ownAfter && !ownAfter->ByLabel().count(edit.label)) {
                edit.written_again = true;
                continue;
            }
            edit.written = holds;
            if (holder)
                edit.file = holder->key;
            // A stored write-back that an undo took back, given back to its
            // task in its file by a redo while its file on disk still holds
            // it: stored again, as before the undo. So too when the user
            // writes the copy back into that task again (the same bytes),
            // from a copy in step with it, the task not moved out of the
            // file since.
            if (holder && edit.stored_on_disk && cls == StepClass::History)
                storedAgain.push_back(&edit);
            else if (holder && edit.stored_on_disk && cls == StepClass::Edit && writtenInStep &&
                     holder->key == edit.file && edit.unsaved_from.first.empty())
                edit.written_again = true;
        }
        std::erase_if(actor.edits, [&](const CopyEdit& e) {
            if (std::find(storedAgain.begin(), storedAgain.end(), &e) == storedAgain.end())
                return false;
            actor.stored.push_back(e);
            return true;
        });
    }
    // A start binds each copy afresh: one whose task in its file on disk
    // holds the copy's very bytes (a saved write-back that an undo the
    // program never saved made an edit again) is no edit but the stored
    // attachment, as after a save and an exit. A later merge that brings
    // another program's newer version of the task replaces it as any
    // stored attachment. So too where the task stands in that file under a
    // label it had there (the original of a cut and paste within the file,
    // which the end declined).
    if (outcome.started) {
        std::erase_if(actor.edits, [&](const CopyEdit& e) {
            const std::string mark = e.att + ":edit=" + e.digest;
            const std::string bytes = e.att + "=" + e.digest;
            const FileView* own = outcome.after.File(e.file);
            if (!own)
                return false;
            for (const FileView& file : outcome.after.files)
                for (const TaskView& t : file.tasks)
                    if (t.copies.find(mark) != std::string::npos)
                        return false;
            const auto holdsBytes = [&](const TaskView& t) {
                return (t.label == e.label || e.was.count({e.file, t.label})) &&
                       ("," + t.atts).find("," + bytes) != std::string::npos;
            };
            FileView disk;
            if (std::none_of(own->tasks.begin(), own->tasks.end(), holdsBytes) || own->path.empty() ||
                !ReadDisk(own->path, disk))
                return false;
            if (std::none_of(disk.tasks.begin(), disk.tasks.end(), holdsBytes))
                return false;
            actor.stored.push_back(e);
            return true;
        });
    }
    // So does the close of a file that declines its changes, for a copy of
    // one of its tasks: where the task in the file on disk holds the
    // copy's very bytes (a saved write-back undone, the close's question
    // writing it back again), it is no edit but the stored attachment, and
    // nothing waits for the file's next open. (A close that saves is
    // judged by the rules as any save first.)
    if (actor.alive && outcome.applied && !outcome.crashed && !outcome.ended)
        for (const FileView& closed : outcome.before.files) {
            FileView disk;
            if (outcome.after.File(closed.key) != nullptr || outcome.saved.count(closed.key) || closed.path.empty() ||
                !ReadDisk(closed.path, disk))
                continue;
            std::erase_if(actor.edits, [&](const CopyEdit& e) {
                const std::string bytes = e.att + "=" + e.digest;
                if (e.file != closed.key || e.in_bin ||
                    std::none_of(disk.tasks.begin(), disk.tasks.end(), [&](const TaskView& t) {
                        return (t.label == e.label || e.was.count({e.file, t.label})) &&
                               ("," + t.atts).find("," + bytes) != std::string::npos;
                    }))
                    return false;
                actor.stored.push_back(e);
                return true;
            });
        }
    // A written edit whose file was saved with it is stored: no edit any more.
    // Not one its own file still offers on its task while the file on disk
    // holds a second task of its label without it: the one that holds its
    // bytes is another (a merge keeps another program's version of a task,
    // which holds the write-back, beside the user's, which a move gave new
    // ids).
    const auto stillOffered = [&](const CopyEdit& e, const FileView& disk) {
        const FileView* own = actor.alive ? outcome.after.File(e.file) : nullptr;
        const std::string mark = e.att + ":edit=" + e.digest;
        const bool offered = own && std::any_of(own->tasks.begin(), own->tasks.end(), [&](const TaskView& t) {
                                 return t.label == e.label && t.copies.find(mark) != std::string::npos;
                             });
        return offered && std::any_of(disk.tasks.begin(), disk.tasks.end(), [&](const TaskView& t) {
                   return t.label == e.label && t.atts.find(e.att + "=" + e.digest) == std::string::npos;
               });
    };
    // Nor one the bin's task still offers after the user's deletion: the
    // task of its label that the file holds with its bytes is another
    // program's version, which a merge brought back (the user's deleted
    // task, not that one, is where the edit stays).
    const auto binKeeps = [&](const CopyEdit& e) {
        const std::string mark = e.att + ":edit=" + e.digest;
        return actor.alive && e.in_bin &&
               std::any_of(outcome.after.bin.tasks.begin(), outcome.after.bin.tasks.end(), [&](const TaskView& t) {
                   return t.label == e.label && t.copies.find(mark) != std::string::npos;
               });
    };
    // Nor one its own file still offers on its task when the saved file,
    // another, held a task of its label with its bytes before the save:
    // another program's version (a write-back stored, then undone here,
    // which that program merged and moved into the saved file), which the
    // save's merge brought in; the edit stays with its own task.
    const auto elsewhereBefore = [&](const CopyEdit& e, const std::string& key) {
        const FileView* own = actor.alive ? outcome.after.File(e.file) : nullptr;
        const std::string mark = e.att + ":edit=" + e.digest;
        if (!own || std::none_of(own->tasks.begin(), own->tasks.end(), [&](const TaskView& t) {
                return t.label == e.label && t.copies.find(mark) != std::string::npos;
            }))
            return false;
        const auto held = [&](const std::map<std::string, FileView>& before) {
            const auto file = before.find(key);
            return file != before.end() &&
                   std::any_of(file->second.tasks.begin(), file->second.tasks.end(), [&](const TaskView& t) {
                       return t.label == e.label && ("," + t.atts).find("," + e.att + "=" + e.digest) !=
                                                        std::string::npos;
                   });
        };
        return held(outcome.disk_before) || held(outcome.server_copy_before);
    };
    for (const std::string& key : outcome.saved) {
        const FileView* after = outcome.after.File(key);
        FileView disk;
        const std::string path = after ? after->path : actor.setup.files[key];
        if (path.empty() || !ReadDisk(path, disk))
            continue;
        actor.edits.erase(std::remove_if(actor.edits.begin(), actor.edits.end(),
                                         [&](const CopyEdit& e) {
                                             for (const TaskView& t : disk.tasks)
                                                 if (t.label == e.label &&
                                                     t.atts.find(e.att + "=" + e.digest) != std::string::npos) {
                                                     if ((e.file == key && stillOffered(e, disk)) || binKeeps(e) ||
                                                         (e.file != key && !actor.Twins(e.file, key) &&
                                                          elsewhereBefore(e, key)))
                                                         return false;
                                                     if (e.file != key && !actor.Twins(e.file, key))
                                                         outcome.misplaced.push_back({e, key});
                                                     outcome.stored.push_back(e);
                                                     actor.stored.push_back(e);
                                                     return true;
                                                 }
                                             return false;
                                         }),
                          actor.edits.end());
    }
}

namespace {

// Whether the attachments' text holds an edit of the user's own of the
// task: one not yet stored, or one the step stored.
bool WritesBackOwnEdit(const Actor& actor, const StepOutcome& outcome, const std::string& label,
                       const std::string& atts)
{
    const auto holds = [&](const CopyEdit& e) {
        return e.label == label && atts.find(e.att + "=" + e.digest) != std::string::npos;
    };
    return std::any_of(actor.edits.begin(), actor.edits.end(), holds) ||
           std::any_of(outcome.stored.begin(), outcome.stored.end(), holds);
}

} // namespace

bool TakesBackAMerge(const Actor& actor, const std::string& key, const std::pair<std::string, std::string>& what,
                     const std::string& value)
{
    const auto merged = actor.merged.find({key, what.first, what.second});
    if (merged != actor.merged.end() && merged->second != value)
        return true;
    if (what.second == "here" && value == "0")
        for (const auto& [m, brought] : actor.merged)
            if (std::get<0>(m) == key && std::get<1>(m) == what.first && IsValueField(std::get<2>(m)))
                return true;
    return false;
}

void Sequence::UpdateModel(StepOutcome& outcome)
{
    if (outcome.actor < 0)
        return;
    Actor& actor = actors_[static_cast<size_t>(outcome.actor)];
    const StepClass cls = outcome.kind ? outcome.kind->cls : StepClass::Look;
    std::erase_if(actor.edits, [&actor](CopyEdit& e) {
        if (!e.written_again)
            return false;
        e.written_again = false;
        actor.stored.push_back(e);
        return true;
    });
    // A task the day check moved to the bin that a step of the user's
    // (a restore), a merge or a read brings back into its file is there
    // by that step.
    if (cls != StepClass::History)
        for (auto it = actor.roomed.begin(); it != actor.roomed.end();) {
            const FileView* after = outcome.after.File(it->first);
            it = after && after->ByLabel().count(it->second) ? actor.roomed.erase(it) : std::next(it);
        }
    if (outcome.started) {
        // A new run reads everything afresh.
        actor.intents.clear();
        actor.merged.clear();
        actor.stored.clear();
        // A start reads each file on disk. A synchronised file it had before
        // is its own copy: the saves others uploaded since it last read or
        // wrote that copy reach it only with its next save's merge, so they
        // still count as unseen.
        for (const FileView& file : outcome.after.files)
            if (!file.synced || !actor.synced.count(file.key))
                actor.synced[file.key] = saves_;
        return;
    }
    // A saved file: what the save wrote is the saver's, and the file was
    // saved by it since the others last read it.
    const auto noteSave = [&](const std::string& key, std::optional<std::set<std::string>>* held = nullptr) {
        const size_t seq = ++saves_;
        saves_of_[key].push_back({actor.index, seq});
        const auto before = outcome.disk_before.find(key);
        FileView disk;
        const std::string path = outcome.after.File(key) ? outcome.after.File(key)->path : actor.setup.files[key];
        // A change another program's save brought since this one last read
        // or wrote the file stays that program's: a synchronised file's own
        // copy takes it in only with this save's merge, which carries it
        // without making it this program's (an undo of the other's own
        // change takes back nothing of this save's).
        const auto synced = actor.synced.find(key);
        const size_t since = synced == actor.synced.end() ? 0 : synced->second;
        if (before != outcome.disk_before.end() && !path.empty() && ReadDisk(path, disk)) {
            // A label the save left on two tasks of the file that one held
            // before: the saver's merge brought a task of its own under it
            // (one program's move of a task, which gives it new ids, kept
            // beside another's change of it; a day's task each of the two
            // folders made), whoever changed the label's task before.
            std::set<std::string> doubled, doubledBefore;
            disk.ByLabel(&doubled);
            before->second.ByLabel(&doubledBefore);
            for (const std::string& label : doubled)
                if (!doubledBefore.count(label))
                    touched_[{key, label}][actor.index] = seq;
            // A task that stands under other ids than before moved, in its
            // folder too: into the bin and back where it stood, or with a
            // folder above it.
            const auto onDisk = disk.ByLabel();
            for (const auto& [label, was] : before->second.ByLabel())
                if (const auto is = onDisk.find(label); is != onDisk.end() && is->second->id != was->id)
                    moved_[{key, label}][actor.index] = seq;
            for (const auto& [what, value] : Differences(&before->second, &disk)) {
                if (what.second == "parent" || what.second == "here")
                    moved_[{key, what.first}][actor.index] = seq;
                if (doubled.count(what.first) && !doubledBefore.count(what.first))
                    continue;
                if (TouchedByAnother(actor, key, what.first, since))
                    continue;
                touched_[{key, what.first}][actor.index] = seq;
            }
            if (held) {
                // The labels of the file the save wrote.
                *held = std::set<std::string>();
                for (const TaskView& t : disk.tasks)
                    (*held)->insert(t.label);
            }
        }
        return seq;
    };
    if (outcome.crashed) {
        // A save the kill came after (the program said it saved) or in the
        // middle of, once its file was replaced, is a save all the same.
        std::set<std::string> keys(outcome.saved.begin(), outcome.saved.end());
        for (const auto& [key, before] : outcome.disk_before) {
            FileView disk;
            const std::string& path = actor.setup.files[key];
            if (!path.empty() && ReadDisk(path, disk) && !Differences(&before, &disk).empty())
                keys.insert(key);
        }
        for (const std::string& key : keys)
            noteSave(key);
        return;
    }
    // Saved files: their changes reached the shared file (or the server).
    for (const std::string& key : outcome.saved) {
        // The tasks another program's save took out of the file since this
        // one last read or wrote it that its list did not show (it deleted
        // them too, or a folder above them): its merge changed nothing it
        // shows, but their deletion came in all the same, and an undo that
        // puts them back takes it back.
        // Not a task whose way out of the file on disk was this program's
        // own save (the last save that took it out of the file or moved it),
        // which another program touched since only with changes a kill lost
        // unsaved (its place among the siblings a new task shifted, say):
        // no other program's save took it out, and the file holds this
        // program's own deletion.
        if (const auto disk = outcome.disk_before.find(key); disk != outcome.disk_before.end()) {
            const auto synced = actor.synced.find(key);
            const size_t since = synced == actor.synced.end() ? 0 : synced->second;
            const FileView* shown = outcome.before.File(key);
            const auto onDisk = disk->second.ByLabel();
            const auto listed = shown ? shown->ByLabel() : decltype(onDisk){};
            const auto ownWayOut = [&](const std::string& label, const std::map<int, size_t>& by) {
                const auto moved = moved_.find({key, label});
                if (moved == moved_.end() || !moved->second.count(actor.index) ||
                    std::any_of(moved->second.begin(), moved->second.end(), [&](const auto& other) {
                        return other.second > moved->second.at(actor.index);
                    }))
                    return false;
                return std::none_of(by.begin(), by.end(), [&](const auto& other) {
                    return other.first != actor.index && other.second > since && !crash_noted_.count(other.second);
                });
            };
            for (const auto& [what, by] : touched_)
                if (what.first == key && TouchedByAnother(actor, key, what.second, since) &&
                    !onDisk.count(what.second) && !listed.count(what.second) && !ownWayOut(what.second, by))
                    actor.merged[{key, what.second, "here"}] = "0";
        }
        std::optional<std::set<std::string>> held;
        const size_t seq = noteSave(key, &held);
        // Its upload: the server copy changed in the step.
        const auto server = outcome.server_before.find(key);
        if (server != outcome.server_before.end()) {
            const std::string now = ServerDigest(outcome.after.File(key) ? outcome.after.File(key)->path
                                                                          : actor.setup.files[key]);
            if (!now.empty() && now != server->second)
                actor.uploaded[key] = now;
        }
        auto it = actor.intents.find(key);
        if (it != actor.intents.end()) {
            // What the user meant for a task the save left out of the file
            // (its place among siblings its own move shifted, say, while
            // another program deleted it) did not reach the file: the task's
            // deletion stays whoever made it, which this save only carried.
            // The user's own deletion of it is the user's all the same,
            // unless another program deleted the task after it and saved
            // since this program last read or wrote the file: the file
            // records a task's latest deletion, which the merge kept, and
            // this save only carried that one.
            const auto synced = actor.synced.find(key);
            const size_t since = synced == actor.synced.end() ? 0 : synced->second;
            for (const auto& [what, intent] : it->second) {
                const bool deletes = what.second == "here" && intent.value == "0";
                if (held && !held->count(what.first) && !deletes)
                    continue;
                if (deletes && held && !held->count(what.first)) {
                    const size_t touched = TouchedByAnother(actor, key, what.first, since);
                    const auto deleted = deleted_.find({key, what.first});
                    if (touched && deleted != deleted_.end() && deleted->second.first == touched &&
                        deleted->second.second > intent.step)
                        continue;
                }
                touched_[{key, what.first}][actor.index] = seq;
                if (deletes)
                    deleted_[{key, what.first}] = {seq, intent.step};
            }
            actor.intents.erase(it);
        }
        actor.synced[key] = saves_;
    }
    std::set<std::string> keys;
    for (const FileView& f : outcome.before.files)
        keys.insert(f.key);
    for (const FileView& f : outcome.after.files)
        keys.insert(f.key);
    for (const std::string& key : keys) {
        const FileView* before = outcome.before.File(key);
        const FileView* after = outcome.after.File(key);
        if (!after) {
            // Closed (saved above, or declined), or the program ended.
            actor.intents.erase(key);
            continue;
        }
        if (!before) {
            // Opened, or made by Save As: read or written afresh. A
            // synchronised file opened again is the program's own copy, as
            // at a start: what others uploaded since it last read or wrote
            // that copy reaches it only with its next save's merge.
            if (!after->synced || !actor.synced.count(key))
                actor.synced[key] = saves_;
            for (auto it = actor.merged.begin(); it != actor.merged.end();)
                it = std::get<0>(it->first) == key ? actor.merged.erase(it) : std::next(it);
            continue;
        }
        for (const auto& [what, value] : Differences(before, after)) {
            if (cls == StepClass::History) {
                // What an undo took back of a merge (rule b) is no change of
                // the user's: it is not judged again at the save.
                if (TakesBackAMerge(actor, key, what, value))
                    continue;
            }
            if (cls == StepClass::Edit || cls == StepClass::History) {
                actor.intents[key][what] = Intent{value, outcome.index};
                actor.merged.erase({key, what.first, what.second});
            } else if (cls == StepClass::Save || cls == StepClass::Load) {
                // A write-back of the user's own edit on the way (はい to
                // the working copies' question of an exit or a close) is the
                // user's change, which an undo may take back.
                if (what.second == "atts" && WritesBackOwnEdit(actor, outcome, what.first, value)) {
                    actor.intents[key][what] = Intent{value, outcome.index};
                    actor.merged.erase({key, what.first, what.second});
                    continue;
                }
                actor.merged[{key, what.first, what.second}] = value;
                // An order the list shows changed (a merge, the day's new
                // task): the user goes on from what it shows.
                if (what.second == "order")
                    actor.intents[key].erase(what);
            }
        }
    }
}

// ---- runs and shrinking ----------------------------------------------------------------------

RunResult RunSeed(const SequenceOptions& options, const testsupport::FtpTestServer& server)
{
    RunResult result;
    Sequence sequence(options, server);
    sequence.RunGenerated();
    result.steps = sequence.Done();
    if (sequence.Broken()) {
        result.failed = true;
        result.violation = *sequence.Broken();
    }
    return result;
}

RunResult RunSteps(const SequenceOptions& options, const std::vector<Step>& steps,
                   const testsupport::FtpTestServer& server)
{
    RunResult result;
    Sequence sequence(options, server);
    sequence.RunList(steps);
    result.steps = sequence.Done();
    if (sequence.Broken()) {
        result.failed = true;
        result.violation = *sequence.Broken();
    }
    return result;
}

RunResult Shrink(const SequenceOptions& options, const RunResult& failed,
                         const testsupport::FtpTestServer& server, int tries)
{
    std::vector<Step> steps = failed.steps;
    if (steps.size() > failed.violation.step + 1)
        steps.resize(failed.violation.step + 1);
    const auto stillFails = [&](const std::vector<Step>& candidate) {
        const RunResult r = RunSteps(options, candidate, server);
        return r.failed && r.violation.rule == failed.violation.rule;
    };
    size_t parts = 2;
    while (steps.size() >= 2 && tries > 0) {
        const size_t chunk = (steps.size() + parts - 1) / parts;
        bool removed = false;
        for (size_t start = 0; start < steps.size() && tries > 0; start += chunk) {
            std::vector<Step> candidate(steps.begin(), steps.begin() + static_cast<long>(start));
            candidate.insert(candidate.end(), steps.begin() + static_cast<long>(std::min(steps.size(), start + chunk)),
                             steps.end());
            --tries;
            if (!candidate.empty() && stillFails(candidate)) {
                steps = candidate;
                parts = std::max<size_t>(parts - 1, 2);
                removed = true;
                break;
            }
        }
        if (!removed) {
            if (parts >= steps.size())
                break;
            parts = std::min(steps.size(), parts * 2);
        }
    }
    // What the shortest list breaks, as it says it.
    RunResult shortest = RunSteps(options, steps, server);
    if (!shortest.failed || shortest.violation.rule != failed.violation.rule)
        return failed;
    return shortest;
}

std::string FailureText(const SequenceOptions& options, const Violation& violation, const std::vector<Step>& steps)
{
    std::ostringstream out;
    out << "seed " << options.seed << " (" << (options.actors ? options.actors : 0)
        << " programs given), rule (" << violation.rule << "): " << violation.text << "\n";
    out << "steps (" << steps.size() << "):\n";
    for (const Step& step : steps)
        out << "  " << step.Text() << "\n";
    return out.str();
}

std::vector<Step> ParseSteps(const std::string& text)
{
    std::vector<Step> steps;
    std::string line;
    for (char c : text + "\n") {
        if (c == '\n' || c == ';') {
            Step step;
            if (Step::Parse(line, step))
                steps.push_back(step);
            line.clear();
        } else {
            line += c;
        }
    }
    return steps;
}

} // namespace simulation
