// One program of the simulation: a child process of the test program
// (started as `simulation_tests --actor ...`) that holds one document, as
// the program does, with its own settings folder, one-time folder, user
// name and files, and applies the steps the driver sends it, one line each,
// answering what happened and what its list shows (SimulationWorld.h).
//
// Its folders are those of an installed program under a home of its own:
// the driver gives it XDG_CONFIG_HOME, XDG_RUNTIME_DIR, XDG_STATE_HOME and
// XDG_DATA_HOME, and it takes the folders the program derives from them, so
// that a reboot (the driver empties the runtime folder) loses what an
// installed program would lose.
//
// What the frame does around the document (the close of a file, the exit,
// the session end, the auto-save, the Save As chooser, the desktop's opener
// of a working copy) is done here in the frame's order with the frame's
// calls; the questions are answered by the step's words (ActorUi).
//
// Every file call goes through a hook of its own (vt::SetFileCallsForTests):
// it notes writes and reads outside the program's folders and the stores,
// and it ends the process (SIGKILL) at the nth writing call once armed, so
// that a kill finds the disk as a killed program leaves it.
#pragma once

#include "document/ServerCopyTransfer.h"
#include "document/VornDoc.h"
#include "foundation/app/VornApp.h"
#include "foundation/base/Clock.h"
#include "foundation/io/Paths.h"
#include "model/UserNameList.h"
#include "sync/AttachmentFileThread.h"
#include "sync/AttachmentServer.h"
#include "sync/FileTransfer.h"
#include "sync/JobQueue.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/simulation/SimulationWorld.h"
#include "tests/sync/ServerCopySupport.h"

#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace simulation {

// What the driver gives a program on its command line.
struct ActorSetup {
    int actor = 0;
    std::string user;         // the user name ("userA")
    std::string shared;       // the shared folder
    std::string outside;      // a folder no program may read or write
    std::vector<std::string> own; // the program's own folders (home, XDG folders)
    int ftp_port = 0;
    std::string ftp_folder;   // the sequence's folder on the server
    bool watch = false;       // [File] "AutoUpdateAttachmentFile"
    std::map<std::string, std::string> files; // file key to path
    std::vector<std::string> restore;          // keys opened at the start
    bool setup = false;       // the first program of a sequence: it makes the files
    uint64_t random = 0;      // the seed of its random bytes (SimulationMain.cpp)
    // The user's answer whenever edits that lost their task are named
    // ("y" keep each as a file in the home's "kept" folder, "n" discard,
    // "c" later).
    char keep = 'c';

    std::vector<std::string> Arguments() const;
    static bool Parse(int argc, char** argv, int first, ActorSetup& setup);
};

// The message boxes: each is recorded for the reply, and answered by the
// word the step gave for its kind of question ("y" はい, "n" いいえ, "c"
// キャンセル); an unexpected question is answered Ok and said.
class ActorUi : public FakeDocumentHost {
public:
    MsgAnswer MessageBox(const std::wstring& caption, const std::wstring& text, MsgIcon icon, MsgButtons buttons,
                         MsgDefault focus) override;
    // The answers of the step under way, by kind: "copies" (the working
    // copies question), "save" (a file's save question), "lost" (edits
    // that lost their task), "other".
    std::map<std::string, char> words;
    // The answers to the files' save questions in turn, the last for the
    // rest (empty: words["save"] for each).
    std::string save_words;
    // The boxes of the step under way, one line each.
    std::vector<std::string> shown;
    // Nobody is there (the session ends): cautious answers, nothing asked.
    bool nobody = false;
    // An edit kept as a file goes into this folder under its own name.
    std::wstring ChooseKeepPath(const std::wstring& suggested) override
    {
        FakeDocumentHost::ChooseKeepPath(suggested);
        return keep_folder.empty() ? std::wstring() : keep_folder + GetPathFileName(suggested);
    }
};

class ActorProgram {
public:
    explicit ActorProgram(const ActorSetup& setup);
    ~ActorProgram();
    ActorProgram(const ActorProgram&) = delete;
    ActorProgram& operator=(const ActorProgram&) = delete;

    // Reads steps from stdin and answers on stdout until the input ends or
    // a step ends the program. The process's exit code.
    int Run();

    // ---- for the steps' appliers -------------------------------------------------------
    CVornDoc& Doc() { return *doc_; }
    ActorUi& Ui() { return ui_; }
    const ActorSetup& Setup() const { return setup_; }
    // The open file of the key (null when it is not open).
    CTask* File(const std::string& key);
    // The key of an open file node ("?" for none known).
    std::string KeyOf(const CTask* node) const;
    // The path of a file key the program knows; "" for none.
    std::string PathOfKey(const std::string& key) const;
    void NoteFile(const std::string& key, const std::string& path) { setup_.files[key] = path; }
    // The task of that label in the open file (null when none, or twice).
    CTask* Find(const std::string& key, const std::string& label);
    // How many tasks below the node carry the label, the task `besides`
    // and its subtree left out.
    int CountLabel(const CTask* node, const std::string& label, const CTask* besides);
    // The task of that label in the recycle bin.
    CTask* FindInBin(const std::string& label);
    // The path of a file inside the program's home ("src/a.txt").
    std::string HomePath(const std::string& name) const;
    // A line of the reply.
    void Say(const std::string& line) { said_.push_back(OneLine(line)); }
    // The step did not apply: said, nothing changed.
    void Skip(const std::string& why) { Say("skip " + why); }
    // The lines said so far in the step.
    const std::vector<std::string>& Said() const { return said_; }
    // Whether the tasks the pad holds were cut (else copied) by the last
    // step that filled it, and the file a copy was taken from.
    void NotePad(bool cut, CTask* file = nullptr)
    {
        pad_cut_ = cut;
        pad_file_ = file;
    }
    bool PadCut() const { return pad_cut_; }
    // Whether the file the pad's copy was taken from has stayed open since
    // (its close lets go of the copied tasks; opened again, it is another).
    bool PadFileOpen() const;
    // The edit of a working copy: writes the bytes into it; their digest.
    std::string WriteCopy(const std::wstring& path, const std::string& bytes);
    // Runs the attachment jobs queued so far to their end, as the running
    // program's attachment thread does between the user's steps.
    void RunAttachmentJobs();
    // The end of the program after its window closed: workers stopped
    // (queued attachment jobs stay undone, as the program leaves them), the
    // working copies' index written and the one-time folder cleared, the
    // process ends once the reply is out.
    void EndProgram();
    // The frame's close of one file with the words given; true when it
    // closed.
    bool CloseFile(CTask* node);
    // The frame's close of the window (exit): the working copies' question,
    // then each file's; true when the program ends.
    bool CloseWindow();
    // The end of the session: every file written first, then the server
    // copies, then the close without questions; the program ends.
    void EndSession();
    // The frame's selection before a command on the task.
    void Select(CTask* task);
    // Says "saved <key>" for each file a save wrote since the step began
    // (once each): its record's save moment moved and nothing is left to
    // save.
    void NoteSaves();
    ManualClock& Clock() { return clock_; }
    // The service settings (the key of the server descriptors).
    const testsupport::ScopedServiceSettings& Service() const { return service_; }

private:
    void Start();
    void StartWorkers();
    void StopWorkers();
    void ApplyLine(const std::string& line);
    // The frame's idle pass that names edits no task can take any more,
    // answered by the user's word for them.
    void NameLostEdits();
    void Answer();
    void WriteView(std::ostream& out);

    ActorSetup setup_;
    testsupport::ScopedTimeZone zone_;
    ManualClock clock_;
    ScopedClock scoped_clock_;
    ActorUi ui_;
    ScopedUiServices scoped_ui_;
    ScopedDocumentHost scoped_host_;
    CVornApp app_;
    UserNameList users_;
    testsupport::ScopedServiceSettings service_;
    CJobQueue queue_;
    FileTransfer save_worker_;
    FileTransfer attachment_worker_;
    DescriptorServerSource servers_;
    std::unique_ptr<CAttachmentFileThread> attachment_thread_;
    std::unique_ptr<CVornDoc> doc_;
    std::unique_ptr<ServerCopyTransfer> transfer_;
    std::vector<std::string> said_;
    bool ending_ = false;
    // The open files' save moments when the step began, and the keys said
    // saved since.
    std::map<const CTask*, double> moments_;
    std::set<std::string> saves_said_;
    bool pad_cut_ = false;
    TaskPtr pad_file_;
};

// The main of an actor process (argv[first] is the first argument after
// "--actor").
int RunActor(int argc, char** argv, int first);

} // namespace simulation
