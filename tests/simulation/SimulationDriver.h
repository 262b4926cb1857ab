// The driver of the simulation: one sequence is a world of its own (a shared
// folder, a folder nobody may touch, a home and XDG folders per program, a
// folder on the loopback FTP server), two or three programs started as
// actor processes (SimulationActor.h), and a list of steps run in turn.
// After every step the rules (SimulationRules.cpp) look at what the programs
// show, at the files on disk read afresh, at the server, and at the model
// of what the users did; the first rule broken ends the sequence.
//
// A failure is shrunk (Shrink): the steps are replayed with parts left out,
// as long as the same rule still breaks, and printed with the seed so that
// `simulation_tests --gtest_filter=UserSimulation.Replay` with
// VORN_SIM_REPLAY set to the printed steps runs it again.
#pragma once

#include "tests/simulation/SimulationActor.h"
#include "tests/simulation/SimulationSteps.h"
#include "tests/simulation/SimulationWorld.h"
#include "tests/support/TestSupport.h"
#include "tests/sync/FtpServerSupport.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace simulation {

struct SequenceOptions {
    uint64_t seed = 1;
    // Steps generated (a replay runs its own list).
    int steps = 30;
    // Programs: 2 or 3 (0: the seed decides).
    int actors = 0;
    // Rules switched off by id (see Rules()); by default those that wait for
    // a known fault (DefaultRulesOff).
    std::set<std::string> rules_off;
    // Each step and what the programs said, on stderr.
    bool trace = false;
};

struct Violation {
    std::string rule; // "a", "d-reach", ...
    std::string text;
    size_t step = 0;  // the index of the step that broke it
};

// A working-copy edit a user made and has not stored or declined.
struct CopyEdit {
    std::string label;
    std::string att;
    std::string digest;
    size_t made = 0; // the step that made it
    bool written = false; // written back into the task, the file not saved yet
    // The digest of the attachment its write-back replaced in the task.
    std::string replaced;
    // Where its task stood when the edit was last offered on it (its
    // parent's label and its version): a rule tells a task another
    // program moved or replaced since from one this program lost.
    std::string parent;
    std::string version;
    // Its task is gone from every file and bin, and the program named the
    // edit as one no task can take; the user left it for later.
    // The (file, label) of the bin's task's newest place that a start,
    // which left that file closed, gave up for an older copy of the task
    // in another open file, and the folder (parent) of that older copy:
    // that file's next open, in the run or by a later start, offers the
    // edit on its task again.
    std::pair<std::string, std::string> given_at_start;
    std::string given_parent;
    // Another file was saved over its file while the program did not have
    // it open: the next start names it (its task is in no file there).
    bool file_saved_over = false;
    bool named = false;
    // Kept at the program's end with its task in no file on disk: the next
    // start is to name it.
    bool orphaned = false;
    // The key of the file whose task it is: a label alone names two tasks
    // once a file saved as another is opened again beside it.
    std::string file;
    // The other (file, label) its task had: a task cut and pasted where
    // a file saved as another holds its label takes a new one, and has
    // the old one again where a file on disk still holds it (after a kill,
    // a close with its changes declined, an undo).
    std::set<std::pair<std::string, std::string>> was;
    // The (file, label) its task had before the user moved it into
    // another file, while the program has saved neither file since: the
    // file on disk it came from still holds it there, and a task of its
    // label that the other file holds on disk is another program's (its
    // copy of the task), not this one's. The program, started again, finds
    // the edit's task where the file it came from holds it.
    std::pair<std::string, std::string> unsaved_from;
    // The version its task had there: a task of that version the file on
    // disk holds there is its task, also where another program's save
    // moved a task of its label since (a merge kept this version beside
    // the moved one).
    std::string unsaved_from_version;
    // The file the user moved the task out of, when the file it went into
    // was saved first (with the task) and the file it left not since: that
    // file on disk holds the task still, and the copy waits for it should
    // the task leave the open files.
    std::pair<std::string, std::string> left_unsaved;
    // The (file, label) it had while its task stood in the bin, when a
    // restore brought that task back under a label of its own, and the
    // (file, label) it took there: an undo takes it back into the bin
    // under its label there, a redo out again.
    std::pair<std::string, std::string> from_bin;
    std::pair<std::string, std::string> restored;
    // The user's own step took its task out of its file into the bin (a
    // deletion, a cut) and no later step brought it out: the edit is with
    // the bin's task, and a task of the same label that another program's
    // version brings into a file (moved or changed there, so not where this
    // program last saw it), or that another file showed already (the twin
    // in a file saved as another), is another task.
    bool in_bin = false;
    // The version of the bin's task that last offered it, while no file
    // has offered it since: a task of its label that an earlier cut left
    // in the bin beside it, in another version, is another task (the one
    // left when a kill loses the bin's changes since its last save).
    std::string bin_version;
    // The user took its attachment off its task and attached another file
    // under the same name: that attachment is another, and the edit is
    // offered on it never (its own comes back with an undo).
    bool replaced_by_another = false;
    // An undo took its task out of the open files while the bin held no
    // task it had (the paste of a cut undone after the bin's emptying
    // destroyed what the cut left there): no task offers it until a redo
    // brings the task back, and the copy waits meanwhile; the file's save
    // or close names it.
    bool undone_away = false;
    // A paste took its task into a file without the attachment (its stored
    // file gone): the edit stays with that task, which offers it nowhere,
    // and not with the cut's original in the bin, until a step offers it
    // again.
    bool unattached = false;
    // The user's own step took its task, the attachment already off it,
    // out of its file into the bin (a cut, a deletion): the edit stays
    // with the bin's task, which offers it nowhere (the exit and the
    // bin's emptying name it), and a task of its label that a merge
    // brings into a file since is another program's version.
    bool bare_in_bin = false;
    // The user's own step took its attachment off its task, and no step
    // has offered it since: the copy stays with that task wherever the
    // user moves it (an undo of the removal brings the attachment back),
    // and a task of its label with the attachment in another place is
    // another (another program's version a merge kept beside it).
    bool stripped = false;
    // A write-back a save had stored that an undo (or a merge) took back
    // off its task, and no save of its file by this program since went
    // without it: the file on disk holds it still, and a redo that gives
    // the task those very bytes again stores it again, no edit to offer.
    bool stored_on_disk = false;
    // The places of `was` where a restore put the cut's original back
    // while the edit went with the paste (the original takes the edit
    // should the paste go), and whether a kill came since: the record of
    // that fallback may not have reached the program's index, and the
    // start may name the edit instead.
    std::set<std::pair<std::string, std::string>> fallback;
    bool fallback_killed = false;
    // Such a write-back the user's step wrote into its task again (the
    // same bytes, from a copy in step with it): stored again once the
    // rules have judged the step.
    bool written_again = false;
};

// What one user changed and has not saved, per file: the value the user
// last saw of (label, field), and the step that made it.
struct Intent {
    std::string value;
    size_t step = 0;
};

// One program as the driver sees it.
struct Actor {
    int index = 0;
    ActorSetup setup;
    std::string root;        // its own folder (home, XDG folders below)
    pid_t pid = -1;
    int to = -1;             // its stdin
    FILE* from = nullptr;    // its stdout
    bool alive = false;
    // The signal of a fault (an abort, a bad memory access) it died of when
    // it last went without a word; 0 for an end, a kill or none.
    int fault_signal = 0;
    bool ever_started = false;
    int starts = 0;
    ActorView view;          // what it showed after its last step
    // What it showed when it answered the step a kill then cut short (the
    // list the step's answers were given against; empty when it did not
    // answer).
    ActorView answered_before_kill;
    std::vector<std::string> said; // the reply lines of its last step (views left out)
    // The model of what its user did.
    std::map<std::string, std::map<std::pair<std::string, std::string>, Intent>> intents; // by file key
    // (file, label, field) a merge brought, to the value it brought.
    std::map<std::tuple<std::string, std::string, std::string>, std::string> merged;
    std::map<std::string, size_t> synced; // file key: the world's save count at its last read or write
    // Synchronised file key: the digest of the server copy its last upload
    // left there (the server's bytes after a save of it that changed them).
    std::map<std::string, std::string> uploaded;
    std::vector<CopyEdit> edits;
    // Edits a rule that is off found lost: the model knows them no more, and
    // what is left of them breaks nothing else.
    std::vector<CopyEdit> lost;
    // Edits a save stored (written back, then saved): an undo of the
    // write-back makes the copy an edit again.
    std::vector<CopyEdit> stored;
    int save_as = 0;
    // Files that hold the same tasks (a file saved as another, and the one
    // it was saved from opened again), each pair once.
    std::set<std::pair<std::string, std::string>> twins;
    // The (file, label) of the task its last cut took, until a copy
    // replaces it (a save as another file takes it along); and the
    // (file, label) a paste of it relabelled, with the one cut.
    std::pair<std::string, std::string> cut;
    // The file the last cut took its task from holds it on disk still (the
    // program has not saved that file since the cut): a task of its label
    // that the file holds on disk is the one cut, not one moved in later.
    bool cut_on_disk = false;
    std::map<std::pair<std::string, std::string>, std::pair<std::string, std::string>> relabelled;
    // (file, label) a later paste of the last cut gave a task, while an
    // earlier paste of it stood under its own label: the cut (file, label)
    // and the label the task had. An edit first handed out on it goes back
    // to the cut's original in the bin should an undo take the paste away.
    std::map<std::pair<std::string, std::string>, std::array<std::string, 3>> later_pastes;
    // (file, label) a restore from the bin gave a task of its own, with
    // the label it had in the bin: an undo takes it back there.
    std::map<std::pair<std::string, std::string>, std::string> restored;
    bool Twins(const std::string& a, const std::string& b) const
    {
        return twins.count({a, b}) || twins.count({b, a});
    }
    // The (file, label) of the tasks its own day check moved from their
    // folder to the bin to make room for the day's new task, until a step
    // of another kind than an undo or redo brings the label back into the
    // file: no undo or redo brings them back.
    std::set<std::pair<std::string, std::string>> roomed;
    // The labels its user worked on lately (the generator comes back to
    // them, so that steps meet on one task), newest last.
    std::vector<std::string> recent;
    // The files it had open when it last answered: its restore list.
    std::vector<std::string> restore_keys;

    std::string Name() const { return std::string(1, ActorLetter(index)); }
    std::string OneTimeFolder() const { return root + "/runtime/Vorn5Temp/OneTime"; }
    // Where an installed program keeps the working copies (the state folder).
    std::string WorkingCopyFolder() const { return root + "/state/Vorn5/WorkingCopies"; }
};

// Whether an undo's or redo's change of a field (to `value`) of the file
// `key` takes back what a merge brought: the field holds another value than
// the merge left (a task the merge took away that comes back, one it brought
// that goes), or the task goes with a value a merge brought into it. A task
// the user's own step took away and the undo puts back as the merge left it
// takes back nothing, unless another program's save deleted it too (or
// below a folder the user deleted): that deletion came in with the merge.
bool TakesBackAMerge(const Actor& actor, const std::string& key, const std::pair<std::string, std::string>& what,
                     const std::string& value);

// What a step left for the rules to look at.
struct StepOutcome {
    const Step* step = nullptr;
    const StepKind* kind = nullptr;
    size_t index = 0;
    int actor = -1;
    bool applied = false;      // the program ran it (not skipped)
    bool crashed = false;      // the program died in it
    int fault_signal = 0;      // of a fault it died of in it (an abort, a bad access), else 0
    bool ended = false;        // the program ended (exit, session end)
    bool started = false;      // the program started (restart)
    ActorView before;
    ActorView after;
    std::vector<std::string> said;
    std::set<std::string> saved; // file keys the step saved
    // The working-copy edits the step's saves stored.
    std::vector<CopyEdit> stored;
    // Those of them stored in another file than the one the model says
    // holds their task (nor its twin), with the file that holds them.
    std::vector<std::pair<CopyEdit, std::string>> misplaced;
    // The (file, label) of the tasks the program itself moved from an open
    // file into the bin in the step (the day check making room; a step of
    // the user's, an undo or redo moves none on its own).
    std::vector<std::pair<std::string, std::string>> roomed;
    // The program's open files on disk before a step that may save them.
    std::map<std::string, FileView> disk_before;
    // The digests of the server copies of its synchronised files before
    // such a step.
    std::map<std::string, std::string> server_before;
    // And those server copies as read then: what the step's merge met.
    std::map<std::string, FileView> server_copy_before;
};

class Sequence {
public:
    Sequence(const SequenceOptions& options, const testsupport::FtpTestServer& server);
    ~Sequence();
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;

    // Makes the world and starts the programs; false (with the reason in
    // violation) when that failed.
    bool Begin();
    // Runs one step and checks the rules; false once a rule is broken.
    bool Run(const Step& step);
    // Generates and runs options.steps steps.
    bool RunGenerated();
    // Runs the list.
    bool RunList(const std::vector<Step>& steps);

    const std::optional<Violation>& Broken() const { return violation_; }
    // The steps run so far (skipped ones too).
    const std::vector<Step>& Done() const { return done_; }

    // ---- for the steps and the rules ----------------------------------------------------
    const SequenceOptions& Options() const { return options_; }
    std::vector<Actor>& Actors() { return actors_; }
    Actor& ActorAt(int i) { return actors_[static_cast<size_t>(i)]; }
    const std::string& Shared() const { return shared_; }
    const std::string& Outside() const { return outside_; }
    const testsupport::FtpTestServer& Server() const { return server_; }
    std::string ServerFolder() const { return server_.file(folder_); }
    int64_t Now() const { return now_; }
    // The clock moves to 9:00 of the next day.
    void NextDay();
    // A fresh label ("T123", "F124").
    std::string NewLabel(bool folder);
    // A step the generator runs next, before it picks any other (what a
    // user goes on to do after a step: the saves after a deletion, the
    // close after a paste).
    void Plan(const Step& step) { planned_.push_back(step); }
    // Starts the program (again) with the files it had open; false when it
    // did not answer.
    bool StartActor(Actor& actor, const std::vector<std::string>& restore);
    // The process alone; its first line (the time) is sent by the caller.
    bool Spawn(Actor& actor, const std::vector<std::string>& restore);
    // Sends one line, reads the reply into `said` and the view; false when
    // the program ended or died (then `alive` is false).
    bool Send(Actor& actor, const std::string& text, std::vector<std::string>& said, ActorView& view);
    // Reads the reply of the last line sent.
    bool Receive(Actor& actor, std::vector<std::string>& said, ActorView& view);
    // Kills the program at once (SIGKILL) and waits for it.
    void Kill(Actor& actor);
    // The file read afresh from disk (empty tasks and false when it does
    // not read).
    bool ReadDisk(const std::string& path, FileView& view, std::string* error = nullptr);
    // The server copy of the synchronised file as the program at `path`
    // would download it; false when there is none.
    bool ReadServer(const std::string& localPath, FileView& view, std::vector<GUID>* attachments = nullptr);
    // The digest of the server copy's bytes for the file at `localPath`
    // ("" when there is none).
    std::string ServerDigest(const std::string& localPath);
    // Whether the server copy of the synchronised file, before the step, was
    // the one the program's own last upload left: nobody else's save has
    // reached the server since.
    bool OwnServerCopy(const Actor& actor, const StepOutcome& outcome, const std::string& key) const;
    // The world's count of saves that reached a shared medium.
    size_t& Saves() { return saves_; }
    // (file key, label) to the save count of each program's last save that
    // brought a change of that task.
    std::map<std::pair<std::string, std::string>, std::map<int, size_t>>& Touched() { return touched_; }
    // The save count of the latest save of another program than the actor's
    // that brought a change of the task after `since` (0: none).
    size_t TouchedByAnother(const Actor& actor, const std::string& key, const std::string& label,
                            size_t since) const;
    // Whether another program's save gave the task of the label in the file
    // new ids (a move of it or of a folder above it) since the actor last
    // read or wrote the file.
    bool MovedByAnother(const Actor& actor, const std::string& key, const std::string& label) const;
    // Per file key, the saves that reached its shared medium: (actor, save count).
    std::map<std::string, std::vector<std::pair<int, size_t>>>& SavesOf() { return saves_of_; }
    // Notes a violation (the first one stays).
    void Break(const std::string& rule, const std::string& text);
    bool RuleOn(const std::string& rule) const;
    // What the model records once a program is gone without its end (a
    // kill): its unsaved changes count as touched, its write-backs as edits.
    void NoteCrash(Actor& actor);
    // The digests of the files below the program's own folders.
    std::set<std::string> OwnDigests(const Actor& actor) const;
    // The digest of the secret that no program may read.
    const std::string& SecretDigest() const { return secret_digest_; }
    // A text of the outside folder's entries and contents.
    std::string OutsideState() const;
    const std::string& OutsideStateAtStart() const { return outside_state_; }

private:
    void MakeWorld();
    // The files every sequence starts from (once per test program).
    bool MakeStartFiles();
    // What the step said and did that the rules must know first: edits
    // made, dropped and stored, Save As, a crash.
    void PrepareModel(StepOutcome& outcome);
    // The program named the edits no task can take any more, and the user
    // answered (y, n, c).
    void NoteNamedEdits(Actor& actor, const StepOutcome& outcome, const std::string& answer);
    // The bytes of the file attached that the attachment's bytes descend
    // from (attached_).
    std::string AttachedFrom(const std::string& digest) const;
    // What the users did, after the rules looked: their unsaved changes,
    // what merges brought, what saves spread.
    void UpdateModel(StepOutcome& outcome);
    void Trace(const std::string& text) const;

    SequenceOptions options_;
    const testsupport::FtpTestServer& server_;
    testsupport::TempDir dir_;
    std::string shared_;
    std::string outside_;
    std::string folder_;
    std::string secret_digest_;
    std::string outside_state_;
    std::vector<Actor> actors_;
    std::mt19937_64 random_;
    int64_t now_ = 0;
    int labels_ = 100;
    size_t saves_ = 0;
    std::map<std::pair<std::string, std::string>, std::map<int, size_t>> touched_;
    // The save counts that NoteCrash gave in touched_ to a killed program's
    // unsaved changes: they may reach a file later or never, but no file on
    // disk changed with them.
    std::set<size_t> crash_noted_;
    // (file key, label) to the save count of each program's last save that
    // moved that task on disk (into another folder, or out of the file or
    // into it, or into the bin and back where it stood, or with a folder
    // above it), which gives it new ids: unlike touched_, a kill's unsaved
    // changes of the task leave it as it is.
    std::map<std::pair<std::string, std::string>, std::map<int, size_t>> moved_;
    // (file key, label) to the save count of the last save that wrote the
    // user's own deletion of that task and the step that deleted it.
    std::map<std::pair<std::string, std::string>, std::pair<size_t, size_t>> deleted_;
    // (file key, label a paste gave a task) to the label the task had and
    // the program that pasted it.
    std::map<std::pair<std::string, std::string>, std::pair<std::string, int>> pasted_;
    // The bytes of each edit made (any program's) to the bytes of the file
    // attached that its copy descends from: each attach is an attachment of
    // its own, and a write-back keeps the attachment it replaces (as the
    // program keeps its origin). An attach's bytes are their own.
    std::map<std::string, std::string> attached_;
    std::map<std::string, std::vector<std::pair<int, size_t>>> saves_of_;
    std::vector<Step> done_;
    std::deque<Step> planned_;
    std::optional<Violation> violation_;
};

// ---- rules -------------------------------------------------------------------------------

struct Rule {
    const char* id;
    const char* what;
    // The known fault that keeps it off by default (empty: on).
    const char* waits_for;
    void (*check)(Sequence& sequence, const StepOutcome& outcome);
};
const std::vector<Rule>& Rules();
// The ids of the rules whose `waits_for` is set.
std::set<std::string> DefaultRulesOff();
// The rules switched off by VORN_SIM_RULES_OFF ("a,d-reach"; "none": all
// on; unset: DefaultRulesOff()).
std::set<std::string> RulesOffFromEnvironment();

// ---- runs --------------------------------------------------------------------------------

struct RunResult {
    bool failed = false;
    Violation violation;
    std::vector<Step> steps; // the steps up to the failure
};

// One generated sequence.
RunResult RunSeed(const SequenceOptions& options, const testsupport::FtpTestServer& server);
// One given list.
RunResult RunSteps(const SequenceOptions& options, const std::vector<Step>& steps,
                   const testsupport::FtpTestServer& server);
// The shortest list found that still breaks the same rule, within `tries`
// replays, and what it breaks (the failure itself when no shorter list
// does).
RunResult Shrink(const SequenceOptions& options, const RunResult& failed,
                         const testsupport::FtpTestServer& server, int tries = 150);
// The text that names a failure: seed, rule, the steps one a line.
std::string FailureText(const SequenceOptions& options, const Violation& violation, const std::vector<Step>& steps);
// Steps from a text of FailureText's step lines (one a line, or ";"
// between them).
std::vector<Step> ParseSteps(const std::string& text);

} // namespace simulation
