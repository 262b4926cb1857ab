// The simulation of users: two or three programs (each a process of its own
// with its own settings, one-time folder and user name) on one shared
// folder, one file of theirs synchronised through the loopback FTP server,
// driven through seeded random sequences of steps, with kills and restarts,
// and the rules checked after every step. A failure prints its seed and its
// steps, shrunk.
//
// The parts:
//   SimulationWorld.h   a step as data, the view of a list or a file, the
//                       protocol between driver and programs;
//   SimulationActor.*   one program: the document, the frame's order of
//                       calls, the answers to its questions, the file-call
//                       hook that kills it and watches where it writes;
//   SimulationSteps.*   the table of step kinds;
//   SimulationRules.cpp the table of rules;
//   SimulationDriver.*  the sequence: the world, the programs, the model of
//                       what the users did, replay and shrinking.
//
// To add a step kind: write its generator (pick its parameters from what
// the program's list shows: Pick, PickTask, OpenFile; false when it does not
// fit), its applier (the command as the frame or the view runs it on the
// document, ActorProgram gives the document, the task of a label, the
// answers; p.Skip when it does not apply, p.Say for what the model must
// know: "edit <label> <attachment> <digest> <file>", "dropped ...", "relabel ...",
// "taken ...", "savedas ...";
// the answer to the question about edits that lost their task is said as
// "named <word>")
// or its world action (in the driver), and add one line to StepKinds() with
// its class: the class tells the model what its changes are (Edit: the
// user's own, History: an undo's, Save and Load: a merge's or a file's,
// Look: none, World: the driver's). Steps replay from their text, so
// parameters name tasks by label and files by key, never by id. A generator
// may plan the steps a user goes on to do (Sequence::Plan): they run next.
//
// To add a rule: write a function (Sequence&, const StepOutcome&) that calls
// Break(id, text) when it sees the rule broken, and add one line to Rules()
// in SimulationRules.cpp. A rule that waits for a known fault gets the
// fault's name in `waits_for`: it is then off unless VORN_SIM_RULES_OFF says
// otherwise ("none" turns every rule on).
//
// Runs:
//   Shards/UserSimulationBudget.FixedBudget/0..3
//                               the CI budget: VORN_SIM_COUNT sequences
//                               (default 160, in four shards) from
//                               VORN_SIM_SEED (default 1) of VORN_SIM_STEPS
//                               steps (default 30);
//   UserSimulation.Replay       the steps of VORN_SIM_REPLAY (the printed
//                               lines, or ";" between steps) with the seed
//                               of VORN_SIM_SEED;
//   scripts/simulate            many more, with a progress line.
#include "tests/simulation/SimulationDriver.h"

#include "foundation/base/Clock.h"
#include "tests/sync/ServerCopySupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>

namespace {

using namespace simulation;

// The sequences of the CI budget.
constexpr uint64_t kBudgetSequences = 160;

uint64_t EnvNumber(const char* name, uint64_t fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

class UserSimulation : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server_ = std::make_unique<testsupport::FtpTestServer>();
        testsupport::FtpTestServer::Options options;
        started_ = server_->Start(options);
        if (!started_)
            error_ = server_->error();
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override { ASSERT_TRUE(started_) << error_; }

    SequenceOptions Options(uint64_t seed) const
    {
        SequenceOptions options;
        options.seed = seed;
        options.steps = static_cast<int>(EnvNumber("VORN_SIM_STEPS", 30));
        options.actors = static_cast<int>(EnvNumber("VORN_SIM_ACTORS", 0));
        options.rules_off = RulesOffFromEnvironment();
        options.trace = std::getenv("VORN_SIM_TRACE") != nullptr;
        return options;
    }

    // A case of a table of step lists: what it shows, the seed that gives
    // the programs their words, and the steps.
    struct StepsCase {
        const char* name;
        uint64_t seed;
        const char* steps;
    };
    // Runs each case with `actors` programs (0: the seed decides) and the
    // rules of the environment, or every rule; none may break.
    void ExpectNoRuleBroken(std::initializer_list<StepsCase> cases, int actors, bool everyRule)
    {
        for (const StepsCase& c : cases) {
            SCOPED_TRACE(c.name);
            SequenceOptions options = Options(c.seed);
            if (actors != 0)
                options.actors = actors;
            if (everyRule)
                options.rules_off.clear();
            const std::vector<Step> steps = ParseSteps(c.steps);
            for (const Step& step : steps)
                ASSERT_NE(FindStepKind(step.kind), nullptr) << step.Text();
            const RunResult result = RunSteps(options, steps, *server_);
            EXPECT_FALSE(result.failed) << FailureText(options, result.violation, result.steps);
        }
    }

    // Shrinks the failure and fails the test with its text.
    void Report(const SequenceOptions& options, const RunResult& result)
    {
        const RunResult shown =
            std::getenv("VORN_SIM_NO_SHRINK") == nullptr ? Shrink(options, result, *server_) : result;
        ADD_FAILURE() << FailureText(options, shown.violation, shown.steps);
    }

    testsupport::ScopedTimeZone zone_{"JST-9"};
    testsupport::ProfileModelHost model_host_;
    ScopedModelHost scoped_host_{model_host_};
    static std::unique_ptr<testsupport::FtpTestServer> server_;
    static bool started_;
    static std::string error_;
};

std::unique_ptr<testsupport::FtpTestServer> UserSimulation::server_;
bool UserSimulation::started_ = false;
std::string UserSimulation::error_;

// Each step's text reads back as the same step, and a seed gives the same
// steps each time it runs.
TEST_F(UserSimulation, StepsReplayFromTheirText)
{
    SequenceOptions options = Options(7);
    options.steps = 25;
    const RunResult first = RunSeed(options, *server_);
    ASSERT_GE(first.steps.size(), 10u);
    for (const Step& step : first.steps) {
        Step read;
        ASSERT_TRUE(Step::Parse(step.Text(), read)) << step.Text();
        EXPECT_EQ(read.Text(), step.Text());
        EXPECT_NE(FindStepKind(read.kind), nullptr) << step.Text();
    }
    std::string text;
    for (const Step& step : first.steps)
        text += step.Text() + "\n";
    const std::vector<Step> parsed = ParseSteps(text);
    ASSERT_EQ(parsed.size(), first.steps.size());
    const RunResult again = RunSeed(options, *server_);
    ASSERT_EQ(again.steps.size(), first.steps.size());
    for (size_t i = 0; i < first.steps.size(); ++i)
        EXPECT_EQ(again.steps[i].Text(), first.steps[i].Text()) << i;
}

// A broken rule is found at the step that broke it, and shrinking keeps
// only the steps that break it: here a stranger's write into the folder
// outside every program (the step "tamper", which the generator never
// picks), after steps that break nothing.
TEST_F(UserSimulation, AFailureIsFoundAndShrunk)
{
    SequenceOptions options = Options(3);
    options.actors = 2;
    const std::vector<Step> steps = ParseSteps("A rename P T1 x1; B rename P T2 x2; A save P; B priority P T3 2; "
                                               "A coworker 5; B save P; B tamper; A save P");
    const RunResult result = RunSteps(options, steps, *server_);
    ASSERT_TRUE(result.failed);
    EXPECT_EQ(result.violation.rule, "g") << result.violation.text;
    EXPECT_EQ(result.violation.step, 6u);
    const RunResult shrunk = Shrink(options, result, *server_, 60);
    ASSERT_EQ(shrunk.steps.size(), 1u) << FailureText(options, shrunk.violation, shrunk.steps);
    EXPECT_EQ(shrunk.steps[0].Text(), "B tamper");
    EXPECT_EQ(shrunk.violation.rule, "g");
}

// An edit the program lets go of while no open file shows its task (here
// the edits of the bin's tasks, forgotten unasked by the step "forgetbin",
// which the generator never picks) is found at that step: it is offered on
// no task, named by no question, and no copy waits for a closed file.
TEST_F(UserSimulation, AnEditLostOutOfSightIsFound)
{
    const StepsCase cases[] = {
        {"its task cut", 5, "B edit O T7 list.txt 5; B cut O T7; B forgetbin"},
        {"its task deleted with its folder", 5, "B edit O T7 list.txt 5; B delete O F3; B forgetbin"},
        {"its task cut and pasted, the paste undone", 5,
         "B edit P T4 alpha.txt 9; B cutpaste P T4 O F3 T101; B undo; B forgetbin"},
        {"its task cut and pasted in its file, another program's version merged in beside it, the paste undone",
         90948,
         "B sharedwriteback Q T12 memo.txt 78271; B undo; B cutpasteexit Q T12 Q / T101; "
         "A sharedwriteback Q T12 memo.txt 4197; A save Q; B save Q; B undo; B forgetbin"},
    };
    for (const StepsCase& c : cases) {
        SCOPED_TRACE(c.name);
        SequenceOptions options = Options(c.seed);
        options.actors = 2;
        options.rules_off.clear();
        const std::vector<Step> steps = ParseSteps(c.steps);
        const RunResult result = RunSteps(options, steps, *server_);
        ASSERT_TRUE(result.failed);
        EXPECT_EQ(result.violation.rule, "d-reach") << result.violation.text;
        EXPECT_EQ(result.violation.step, steps.size() - 1);
    }
}

// An edit of a working copy kept across a kill lives where a reboot leaves
// it, and the next start offers it on its task again.
TEST_F(UserSimulation, KeptEditsOutliveAReboot)
{
    SequenceOptions options = Options(18);
    options.actors = 3;
    options.rules_off.clear();
    const RunResult result = RunSteps(
        options, ParseSteps("C edit O T7 list.txt 23754; C kill 25 optimize P; C reboot; C restart; C exit y y"),
        *server_);
    EXPECT_FALSE(result.failed) << FailureText(options, result.violation, result.steps);
}

// Edits that lose their task (the bin emptied, another program's deletion
// merged in, the last file on disk that held it saved without it, or read
// only at the next start; a task another program deleted and restored has
// new ids and is another; a kill loses the bin's task the bin took in since
// its last save, and a task of its label that an earlier cut left there is
// another, also when the user takes the attachment off the task the paste
// of that cut made, and after that edits another task; a task another
// program cut out of a file closed here and pasted into another file has
// new ids, and a merge that brings it into
// that file leaves the edit waiting for its own file, whose next open names
// it; a task pasted without the attachment, whose stored file another
// program's optimising took, keeps the edit and offers it nowhere; a task
// another program moved (new ids) and saved, whose copy this program, not
// having read the file since, edited beside a new task of its own and was
// killed: the next start reads the moved task; so too a task the user cut
// and pasted into another file, neither file saved, that another program
// moved in the file it left and saved before this program was killed: the
// file on disk holds it there under new ids; a task another program cut
// and pasted into another file and saved both, whose copy this program,
// having read neither file since, edited and then declined its file's
// changes at the end: the next start finds the task in neither place it
// knows; a file this program attached and never saved, lost with a kill
// in an edit of its copy, where another program attached a file of its
// name and saved it: that file is another attachment) are named, and
// settled by the user's word for
// them (keep as a file, discard, later): nothing is kept that no question
// reaches; one left for later stays named when another program brings its
// task back (a copy handed out on that task then is another, beside it),
// and goes to a copy of its task taken before the deletion
// when the user pastes it. An edit whose task another program moved
// within its file is not named with them: the merge that brings the move
// in keeps the task's ids, and the edit follows it (and with it into
// another file). The seed gives each program its word. A cut task pasted,
// the bin emptied and the paste undone leaves the edit on no task (also
// one written back before the cut): its copy waits (a redo brings the
// task back), the close or the save of its file names it, and a start
// after its file's changes were declined offers it on the task the file
// on disk holds. An edit handed out after the user
// moved its task into another file, that file then closed with its changes
// declined and opened again, waits for the file the task came from, which
// holds it on disk while it stands open without it (also once the file it
// went into is saved without it): that file's save names the edit, and its
// own changes declined, it offers the edit once it opens again. An edit
// kept for a closed file that no longer holds its task with the attachment
// (another program's save took the task away, the user's save took the
// attachment off) is named at the next start, the file not opened. So is
// the edit of a file attached and dragged with its task into another file,
// neither saved, once the file it came from is saved as another and the run
// ends: the start opens the file it went into, which lacks the task.
TEST_F(UserSimulation, EditsThatLoseTheirTaskAreNamed)
{
    ExpectNoRuleBroken(
        {
            {"bin emptied, kept as a file", 4, "B edit O T7 list.txt 15305; B delete O T7; B emptybin; B exit y y"},
            {"bin emptied, discarded", 6, "B edit O T7 list.txt 15305; B delete O T7; B emptybin; B exit y y"},
            {"bin emptied, later", 8,
             "B edit O T7 list.txt 15305; B delete O T7; B emptybin; B exit y y; B restart; B exit y y"},
            {"written back, its file not saved, bin emptied, kept as a file", 4,
             "B edit O T7 list.txt 15305; B writeback O T7; B delete O T7; B emptybin; B exit y n; B restart"},
            {"written back, its file not saved, bin emptied, discarded", 6,
             "B edit O T7 list.txt 15305; B writeback O T7; B delete O T7; B emptybin; B exit y n; B restart"},
            {"written back, its file not saved, bin emptied, later, killed", 40517,
             "A kill 34 edit O T7 list.txt 3633; A restart; A writeback O T7; A delete O T7; A kill 1 emptybin"},
            {"written back, deleted, another program's newer version merged back by its save, the bin emptied",
             1720450,
             "B edit Q T12 memo.txt 59517; B writeback Q T12; B delete Q T12; A sharedwriteback Q T12 memo.txt 35788; "
             "A save Q; B save Q; B emptybin; B exit y y; B restart"},
            {"written back, not saved, its folder deleted and the bin emptied", 22287,
             "A sharedwriteback P T1 beta%20note.txt 20691; A delete P F1; A emptybin"},
            {"its file closed, another file saved over it", 5,
             "B saveas P K; B edit K T4 alpha.txt 1; B close K y n; B saveover K; B exit y y; B restart; "
             "B exit y y; B restart"},
            {"killed, another file saved over its file, which the start opens", 5,
             "B saveas P K; B edit K T4 alpha.txt 1; B kill 999 optimize P; B saveover K; B restart; B exit y y; "
             "B restart"},
            {"deleted by another, kept as a file", 4,
             "B edit O T7 list.txt 1; A deleteedited O T7; A save O; B save O; B exit y y"},
            {"its attachment taken off and its file saved at the close, the edit kept, the file not opened again",
             300025,
             "B edit P T1 beta%20note.txt 64668; B detach P T1 beta%20note.txt; B close P y y; "
             "A cutpaste P T1 Q F4 T101; A sessionend; B exit y y; B restart"},
            {"deleted by another, discarded", 6,
             "B edit O T7 list.txt 1; A deleteedited O T7; A save O; B save O; B exit y y"},
            {"deleted by another, later", 8,
             "B edit O T7 list.txt 1; A deleteedited O T7; A save O; B save O; B exit y y; B restart; B exit n n"},
            {"deleted by another, unread at the end", 4226,
             "A edit O T7 list.txt 99617; B delete O F3; B save O; A exit y n; A restart; A exit y y"},
            {"deleted by another, later, the task brought back by the other's undo", 8,
             "B edit O T7 list.txt 88099; A deleteedited O T7; A save O; B save O; A undo; A save O; B exit y y; "
             "B restart"},
            {"moved into a file closed with its changes declined, the file it left saved at the session's end", 45,
             "A edit Q T10 alpha.txt 12345; A move Q T10 O F3; A close O y n; A sessionend; A restart"},
            {"cut and pasted into a file declined at the exit, the file it left saved, discarded", 6,
             "B edit P T4 alpha.txt 51093; B cutpaste P T4 O F3 T101; B close P c y; B exit y n; B restart"},
            {"deleted and restored elsewhere by another, read at the next start, kept as a file", 14209,
             "A edit P T4 alpha.txt 11725; B delete P T4; B restore T4 P F1 T103; B save P; A kill 999 optimize P; "
             "A restart"},
            {"cut again beside what the first cut left in the bin, the paste undone, killed after the auto-save, "
             "kept as a file",
             27713,
             "B edit Q T10 alpha.txt 31671; B cutstore Q T10 P F1 T100; B sessionend; B restart; "
             "B cutpaste P T10 O / T101; B undo; B kill 13 autosave; B restart"},
            {"cut and pasted into another file, its attachment detached there beside what the cut left in the "
             "bin, discarded at the next start",
             71066,
             "A edit Q T10 alpha.txt 92876; A cutpaste Q T10 P F2 T100; A detach P T10 alpha.txt; A sessionend; "
             "A restart"},
            {"the same, another task of that file edited after the detach", 131109,
             "A edit O T7 list.txt 13778; A cutpaste O T7 Q / T102; A detach Q T7 list.txt; A priority Q T10 3; "
             "A sessionend; A restart"},
            {"cut and pasted into another folder, the bin emptied, the paste undone", 71976,
             "A edit P T1 beta%20note.txt 45985; A cutpasteexit P T1 P F1 T100; A emptybin; A undo"},
            {"the same, redone and undone again, its file closed and saved", 71976,
             "A edit P T1 beta%20note.txt 45985; A cutpasteexit P T1 P F1 T100; A emptybin; A undo; A redo; "
             "A undo; A close P y y"},
            {"the same, its file declined at the exit", 71976,
             "A edit P T1 beta%20note.txt 45985; A cutpasteexit P T1 P F1 T100; A emptybin; A undo; A exit y n; "
             "A restart"},
            {"written back, cut, the bin emptied, pasted into another file, the paste undone, its file saved",
             800133,
             "A edit O T7 list.txt 26388; A watchdog; A cut O T7; A emptybin; A paste Q F4 T104; A undo; A save O; "
             "A exit y y; A restart"},
            {"cut and pasted into another file by another while its file was closed, merged in, then its file "
             "opened",
             81878,
             "B edit P T4 alpha.txt 18613; B close P y n; A cutpasteexit P T4 Q / T100; A sessionend; B save Q; "
             "B open P"},
            {"named beside an edit whose task another program moved within the file, which follows it, also "
             "when cut and pasted into another file",
             96028,
             "A edit P T1 beta%20note.txt 1758; A edit P T4 alpha.txt 18828; B move P T4 P F1; "
             "B deleteedited P T1; B save P; A save P; A cutpaste P T4 O / T100"},
            {"moved by another and saved, edited unread beside a new task, killed, later", 256,
             "A new P F2 T100 0; B move P T4 P /; B autosave; A kill 35 edit P T4 alpha.txt 39524; A restart"},
            {"cut and pasted into another file, moved in the file it left by another and saved, killed with "
             "neither file saved",
             185957,
             "B edit P T4 alpha.txt 68478; B cutpaste P T4 Q F4 T100; A move P T4 P F1; A exit y y; "
             "B kill 15 newday; B restart"},
            {"cut and pasted into another file by another, both saved, edited unread, its file declined at the "
             "end, discarded at the next start",
             179018,
             "B cut P T4; B save P; B paste O / T100; B save O; A edit P T4 alpha.txt 60205; A exit y n; "
             "A restart"},
            {"handed out after a move into another file, that file declined and opened again, the file it left "
             "saved",
             102248,
             "A move P T1 Q /; A edit Q T1 beta%20note.txt 56492; A close Q y n; A open Q; A save P"},
            {"the same, the file it went into saved without it", 102248,
             "A move P T1 Q /; A edit Q T1 beta%20note.txt 56492; A close Q y n; A open Q; A save Q; A exit y y; "
             "A restart"},
            {"the same, the file it left declined too and opened again", 102248,
             "A move P T1 Q /; A edit Q T1 beta%20note.txt 56492; A close Q y n; A open Q; A close P y n; "
             "A open P; A exit y y"},
            {"handed out after a move back into the file its cut left unsaved, which holds the task cut, "
             "killed",
             132535,
             "A cutstore O T7 Q / T101; A save Q; A close Q y n; A open Q; A move Q T7 O F3; "
             "A edit O T7 list.txt 51515; A kill 27 emptybin; A restart"},
            {"attached unsaved, dragged into another file, edited there, the file it left saved as another, "
             "killed",
             541008,
             "B attach Q T11 図.txt 74524; B move Q T11 O F3; B edit O T11 図.txt 31457; "
             "B kill 22 saveas Q BS1; B restart"},
            {"the same, ended with the files declined", 541008,
             "B attach Q T11 図.txt 74524; B move Q T11 O F3; B edit O T11 図.txt 31457; "
             "B saveas Q BS1; B exit y n; B restart"},
        },
        2, true);
    ExpectNoRuleBroken(
        {
            {"the same after a kill and a start, its file saved at the exit", 72036,
             "C kill 28 edit O T7 list.txt 83994; C restart; C cutpasteexit O T7 O F3 T102; C emptybin; "
             "C undo; C exit y y; C restart"},
            {"cut and pasted into another file without the attachment another program's optimising took, "
             "kept as a file at the next start, then the pasted task deleted",
             71924,
             "C move O T7 P F5; C edit P T7 list.txt 26409; A optimize P; C cutstore P T7 O F3 T100; C sessionend; "
             "C restart; C delete O T7"},
            {"deleted by another after its folder was copied, later, then the copy pasted into another file",
             90594,
             "C edit P T4 alpha.txt 93137; C copy P F2; A deleteedited P T4; A save P; C save P; "
             "C paste O F3 T101; C exit y y; C restart"},
            {"deleted by another, later, a third program's write-back merged in bringing the task back, its copy "
             "handed out anew there and written back, the end",
             362304,
             "C edit P T4 alpha.txt 80255; A deleteedited P T4; A save P; C save P; "
             "B sharedwriteback P T4 alpha.txt 71710; B save P; C save P; C sharedwriteback P T4 alpha.txt 58581; "
             "C exit n y; C restart"},
            {"attached unsaved, another program's file of its name attached and saved, killed in an edit of "
             "it, kept as a file at the next start",
             211158,
             "A attach P F5 beta%20note.txt 59415; C attach P F5 beta%20note.txt 90798; C close P n y; "
             "A kill 15 edit P F5 beta%20note.txt 56286; A restart"},
            {"written back, its file closed with the edit kept, another program's save taking the task away, "
             "the file not opened again",
             241465,
             "B sharedwriteback O T7 list.txt 85555; B close O y n; C deleteedited O T7; C save O; B exit n y; "
             "B restart"},
            {"its file closed with the edit kept after another program's cut of its folder was saved into it",
             321128, "A cut O F3; C edit O T7 list.txt 97296; A autosave; C close O y n; C exit n y; C restart"},
        },
        3, true);
}

// A synchronised file closed and opened again is the program's own copy:
// another program's upload since reaches it only with its next save's
// merge, which may take away what the list showed. So is the copy a start
// reads: an edit whose task's move out of it a kill lost is offered there,
// whatever another program's upload did to the task meanwhile.
TEST_F(UserSimulation, ASynchronisedFileOpenedAgainIsTheProgramsOwnCopy)
{
    ExpectNoRuleBroken(
        {{"another's deletion uploaded before the open", 14019,
          "A close Q y y; B delete Q F4; B save Q; A open Q; A move Q T11 P F2; A save Q"},
         {"an edit after an unsaved move out of it, killed, another's deletion of the task uploaded", 294695,
          "B move Q T12 O F3; B attach O T12 図.txt 82969; B edit O T12 memo.txt 93917; "
          "B kill 36 edit O T12 図.txt 10778; A delete Q T12; A autosave; B restart"}},
        2, true);
}

// A task with an edited working copy cut and pasted into another open file,
// then either file closed with each answer: the edit goes with its task.
TEST_F(UserSimulation, AnEditGoesWithItsTaskIntoAnotherFile)
{
    struct Case {
        const char* close;
    };
    const Case cases[] = {{"A close O y y"}, {"A close O n n"}, {"A close O c c"},
                          {"A close P y y"}, {"A close P n y"}, {"A close P y n"}, {"A close P c y"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.close);
        SequenceOptions options = Options(5);
        options.actors = 2;
        options.rules_off.clear();
        const std::vector<Step> steps = ParseSteps(std::string("A edit O T7 list.txt 77; A cutpaste O T7 P / T300; ") +
                                                   c.close + "; A exit y y");
        for (const Step& step : steps)
            ASSERT_NE(FindStepKind(step.kind), nullptr) << step.Text();
        const RunResult result = RunSteps(options, steps, *server_);
        EXPECT_FALSE(result.failed) << FailureText(options, result.violation, result.steps);
    }
}

// A task with an edited working copy cut and pasted into another folder
// of its file or into another open file, and the program ended at once
// (each answer to the copies and to the files, or killed in the middle of
// its exit) and started again: the edit is stored into the file that holds
// its task, or waits for it and is offered on it after the start, or is
// named; it never goes into another file. Stored and saved in the file it
// was pasted into, then edited again and dragged there, the edit waits for
// that file when it closes with its changes declined and is offered on its
// task there once it opens again, never on the original the cut left in
// the bin under the same label. Neither file saved, the next start offers
// the edit where the file it came from holds its task, also when the file
// it went into holds another program's copy of the task under its label,
// and also when the start first names another edit whose task's file on
// disk lacks its attachment. Where another program cut the task out of the
// file it came from and saved it into the other file before, the next
// start offers the edit on the task the cut left in the bin. Where another
// program's move of the task's folder into another file met this
// program's saved change of the task (the merge kept both), the next start
// offers the edit on the task the file it came from still holds; where
// another program's save took the task out of that file while it was
// closed here (the paste lost to a kill), its next open names the edit.
// A Save As of a third file meanwhile changes none of this, nor the file
// it was cut from saved as another before the cut (the file saved from
// holds the same tasks on disk).
TEST_F(UserSimulation, AnEditCutAndPastedOutlivesTheEnd)
{
    ExpectNoRuleBroken(
        {
            {"into another file, both stored", 5, "A edit O T7 list.txt 77; A cutpasteexit O T7 P F1 T300; A exit y y; A restart"},
            {"into another file, the files declined", 5,
             "A edit O T7 list.txt 77; A cutpasteexit O T7 P F1 T300; A exit y n; A restart"},
            {"into another file, the copies declined", 5,
             "A edit O T7 list.txt 77; A cutpasteexit O T7 P F1 T300; A exit n y; A restart"},
            {"into another file, the exit cancelled", 5,
             "A edit O T7 list.txt 77; A cutpasteexit O T7 P F1 T300; A exit c y; A exit y y; A restart"},
            {"into another folder, both stored", 5, "A edit P T4 alpha.txt 78; A cutpasteexit P T4 P F1 T301; A exit y y; A restart"},
            {"into another folder, the file declined", 5,
             "A edit P T4 alpha.txt 78; A cutpasteexit P T4 P F1 T301; A exit y n; A restart"},
            {"into the synchronised file, killed in its exit", 5,
             "A edit P T4 alpha.txt 79; A cutpasteexit P T4 Q / T302; A kill 3 exit y y; A restart"},
            {"into another file, killed later in its exit", 5,
             "A edit O T7 list.txt 80; A cutpasteexit O T7 P / T303; A kill 12 exit y y; A restart"},
            {"into another file, killed in its exit, the files declined", 5,
             "A edit O T7 list.txt 81; A cutpasteexit O T7 P / T304; A kill 2 exit y n; A restart"},
            {"into another file, the file it left saved, the cut's original restored into a third file and saved "
             "there, the paste's file declined at the end",
             1620255,
             "B edit P T1 beta%20note.txt 61024; B cutpaste P T1 O F3 T100; B close P c y; B restore T1 Q / T101; "
             "B save Q; B exit y n; B restart"},
            {"the same, killed in its end", 1620255,
             "B edit P T1 beta%20note.txt 61024; B cutpaste P T1 O F3 T100; B close P c y; B restore T1 Q / T101; "
             "B save Q; B kill 29 exit y n; B restart"},
            {"into another file, the cut's original restored into its own file and saved, killed before the "
             "paste's file was saved",
             1840127,
             "B edit P T1 beta%20note.txt 35312; B cutpaste P T1 O F3 T101; B restore T1 P F1 T102; B save P; "
             "B kill 33 exit c n; B restart"},
            {"into another file, another program's version merged back into the file it left, cut back into that "
             "file, both declined at an end a kill cut short",
             2120207,
             "A edit P T1 beta%20note.txt 46426; A cutpaste P T1 O F3 T100; C sharedwriteback P T1 beta%20note.txt "
             "14067; C save P; A save P; A cutpasteexit O T1 P F1 T101; A kill 17 exit y n; A restart"},
            {"into the synchronised file, saved there, the cut's original restored beside the paste, another "
             "program's deletion of the paste merged in",
             2220439,
             "A edit P T4 alpha.txt 16387; A cutpaste P T4 Q F4 T100; A save Q; B save Q; A restore T4 Q / T101; "
             "B deleteedited Q T4; B save Q; A save Q; A exit y y; A restart"},
            {"back into the file it came from, the file it left declined at its close, killed, opened again", 1621602,
             "B cutpasteexit Q T12 P F2 T103; B save P; B edit P T12 memo.txt 6068; B cutpaste P T12 Q / T104; "
             "B close P c n; B kill 37 saveas O K; B restart; B open P"},
            {"into another file, the file it left closed declined and opened, its task there edited again and "
             "dragged, both files declined at the end",
             1640691,
             "B save Q; B edit P T4 alpha.txt 41030; B cutpaste P T4 Q / T100; B close P y n; B open P; "
             "B edit P T4 alpha.txt 40901; B move P T4 P F5; B exit y n; B restart"},
            {"cut from a file saved as another, edited in the file it went into, which another program saved "
             "without it, killed",
             1222051,
             "A saveas O K; B delete P F2; A cutpaste K T7 P / T101; A edit P T4 alpha.txt 31652; B save P; "
             "A kill 38 edit P T7 list.txt 38046; A restart; A exit y y; A restart"},
            {"into another file, stored and saved there, edited again, dragged, that file declined and opened", 5,
             "A edit P T4 alpha.txt 1; A cutpaste P T4 O / T100; A writeback O T4; A save O; A edit O T4 alpha.txt 2; "
             "A move O T4 O F3; A close O y n; A open O"},
            {"into a file that holds another program's copy of it, neither saved", 24346,
             "B cutstore P T4 O / T100; B save O; A edit P T4 alpha.txt 73572; A cutpasteexit P T4 O F3 T101; "
             "A exit y n; A restart"},
            {"the same from the synchronised file, killed in its exit", 25371,
             "B cut Q T12; B paste O / T102; B autosave; A edit Q T12 memo.txt 66465; "
             "A cutpasteexit Q T12 O F3 T103; A kill 13 exit y n; A restart"},
            {"with an attachment its file on disk lacks, the exit cancelled and killed", 43919,
             "B edit Q T12 memo.txt 4634; B attach Q T12 beta%20note.txt 77367; B edit Q T12 beta%20note.txt 57596; "
             "B cutpasteexit Q T12 O / T102; B kill 1 exit c n; B restart"},
            {"beside an edit of a new attachment of its folder, neither saved", 44173,
             "A attach O F3 alpha.txt 98534; A edit O F3 alpha.txt 5190; A edit Q T12 memo.txt 46404; "
             "A cutpasteexit Q T12 O F3 T100; A exit y n; A restart"},
            {"from a file where another program's move of its folder met its saved change, neither saved", 261848,
             "B edit Q T10 alpha.txt 89374; A move P F2 O /; A deleteedited Q T10; A save Q; B save Q; "
             "B sharedwriteback P T4 alpha.txt 98840; B save P; A save P; B edit P T4 alpha.txt 2234; "
             "B cutpasteexit P T4 Q F4 T102; B exit y n; B restart"},
            {"into another file, a third file saved as another before a kill", 301717,
             "B edit Q T12 memo.txt 2330; B cutpaste Q T12 O / T101; B attach O T8 alpha.txt 31806; "
             "B edit O T8 alpha.txt 10959; B kill 17 saveas P BS1; B restart"},
        },
        2, true);
    ExpectNoRuleBroken(
        {
            {"into a file another program's save moved it into, neither saved", 27629,
             "A edit O T7 list.txt 78956; C cutpasteexit O T7 P F2 T101; C exit y y; A cutpasteexit O T7 P F2 T102; "
             "A exit y n; A restart"},
            {"the same, then restored from the bin and stored", 27629,
             "A edit O T7 list.txt 78956; C cutpasteexit O T7 P F2 T101; C exit y y; A cutpasteexit O T7 P F2 T102; "
             "A exit y n; A restart; A restore T7 O / T200; A exit y y; A restart"},
            {"into another file, the file it came from declined, killed, another program's cut from that file saved",
             263574,
             "C edit P T1 beta%20note.txt 85723; C cutpaste P T1 O / T100; C close P n n; "
             "C kill 20 edit O T1 beta%20note.txt 88143; C restart; B cutpaste P T1 O F3 T101; B close P c y; "
             "C paste O F3 T104; C open P; C exit y y; C restart"},
        },
        3, true);
}

// An edit of a task the user deleted into the bin stays with the bin's
// task; a task of the same label that another program moved and saved is
// another task when a merge brings it into a file, and so is one it changed
// after our cut, or restored (new ids) after deleting it: the edit stays
// with the bin's task through the steps that follow (an undo the merge left
// nothing for, an edit of another task, an edit of that version's own copy
// of the attachment, a move of that other task into another file), goes
// with the cut task when it is pasted beside that version under a label of
// its own (back into the bin with an undo, out again with a redo) or into
// another file while that version stands in the file it was cut from, goes
// back to the bin's task when its paste beside that version is undone (a
// paste in its file under the label it had, which a merge then met with
// that version), and
// goes with it when it is restored beside that version under a label of its
// own (and back with an undo), also when the task restored is its folder,
// which a merge brought back into the file with another program's deletion
// of the task below it: the restored folder's tasks take labels of their
// own; the bin emptied takes it out of every task.
// A task an earlier cut left in the bin, restored, is another task.
// The file the task was deleted from, its deletion declined and opened
// again, takes the edit back; saved as another file first, it does not
// (the new file holds the deletion), and the bin's emptying names the
// edit. A task cut and pasted into a file closed
// with its changes declined (also at the program's end, the file it was
// cut from saved) gives the edit back to the bin's task, which
// keeps it when the user cancels the bin's emptying (also when the program
// is killed after that question) and when a merge brings another program's
// version of the task into the file it was cut from, and the next start
// offers it on the task the file on disk holds; where the file it was cut
// from, its changes declined, is open again by then, that file's task takes
// it back. So does the task of the file it came from for an edit written
// back, moved into another file and cut from there, neither file saved:
// that file opened again after a close with its changes declined, or the
// next start after an end that declined both, offers the copy there; the
// offer goes with that task where the user then moves it. A cut's original
// restored into the file it was cut from takes the edit back when the
// paste goes with its file's changes declined, and so does one restored
// into a third file (its attachment stored there anew) while the paste,
// written back, stands in another; restored into another file
// while the bin keeps the deleted paste, it takes the edit when the bin is
// emptied (and gives it back to the file the cut left once that is declined
// with the restore), as it does restored beside the paste in the paste's
// file, the paste then deleted; restored where it was before any paste, it
// keeps the edit when the cut is pasted after that (the paste is a copy), also where
// a merge kept another program's version of the task beside it under its
// label. A write-back deleted into
// the bin goes with the bin's task restored into another file (also after
// another program's version of the task came into its file by a merge),
// back into the bin with an undo, out again with a redo; the restored task
// declined with its file, the task of the file it was deleted from offers
// the copy as an edit. An edit made on a task restored under a label of
// its own goes back into the bin with it at an undo. A start after a kill
// finds a deleted task where its file on disk still holds it (the deletion
// never saved): another program's deletion merged in then names the edit,
// as it does after the file the task was cut from, declined and opened
// again, took the edit back. A write-back into a paste that the user then
// deleted is an edit of the cut's next paste; one stored into a paste that
// another program then deleted, its save merged in, is an edit of the
// cut's original in the bin, which holds the bytes it replaced. So is an
// edit of a paste into another file that the user deleted (its attachment
// taken off first, or not) an edit of the cut's next paste, under a label
// of its own beside another program's version of the task: that paste
// holds the attachment as the cut took it, and the other version keeps its
// own. The bin emptied while the
// file the task left still holds it on disk leaves the edit waiting for
// that file: offered there after its changes are declined or a kill (named
// at its next open where the task there lacks the attachment), named
// at its save (also where another program's save took the task away
// meanwhile, which the program learns at that save), never at the save of
// another file that names an edit of its own; the cut (or a copy of
// the task) pasted after the emptying takes it, into that file too. Another
// program's change of the task that the file's save merges back in (kept
// over the cut) brings the task back, and it offers the edit; where the
// file was saved without the task before that merge, the bin's task keeps
// the edit, also across a kill (the file's save put the bin on disk). A
// close that names such a waiting edit stores the file first: an edit of
// another task pasted into it goes with the file on disk, not among the
// edits named.
TEST_F(UserSimulation, AnEditOfADeletedTaskStaysWithTheBinsTask)
{
    ExpectNoRuleBroken(
        {
            {"another program's moved task of the label merged in", 146,
             "B move Q T12 O /; A move P F5 Q F4; B edit O T12 memo.txt; B delete O T12; A move Q T12 Q F4; "
             "A close Q n y; B save Q"},
            {"the file declined and opened again", 171, "B edit P T4 alpha.txt; B delete P T4; B close P y n; B open P"},
            {"another program's version merged back, its attachment handed out and edited, the file closed with "
             "いいえ to that copy",
             2220638,
             "A edit Q T10 alpha.txt 31003; A delete Q T10; B sharedwriteback Q T10 alpha.txt 48015; B save Q; "
             "A save Q; A edit Q T10 alpha.txt 57981; A close Q n c; A emptybin; A exit y y; A restart"},
            {"dragged into another file, that file saved, cut there, the bin emptied, the file saved again: the file "
             "it was dragged from holds it on disk",
             2100012,
             "B edit P T1 beta%20note.txt 33266; B move P T1 O /; B save O; B cut O T1; B emptybin; B save O"},
            {"the same, the file it was dragged from declined and opened again", 2100012,
             "B edit P T1 beta%20note.txt 33266; B move P T1 O /; B save O; B cut O T1; B emptybin; B save O; "
             "B close P y n; B open P"},
            {"the cut's original restored into another file beside the deleted paste, the bin emptied", 400338,
             "B edit Q T12 memo.txt 99467; B cutpaste Q T12 P / T101; B delete P T12; B restore T12 P F2 T102; "
             "B emptybin; B close P y n; B close Q n n; B open Q"},
            {"the cut's original restored beside the paste in the paste's file, the paste deleted, the bin emptied",
             532087,
             "A edit Q T10 alpha.txt 70287; A cutpaste Q T10 P F5 T101; A restore T10 P F5 T103; A delete P T10; "
             "A emptybin; A close P y n; A close Q n n; A open Q"},
            {"a cut pasted twice, the later paste's copy handed out and edited, the paste undone", 1110887,
             "B cut O F3; B paste O / T102; B paste P F2 T103; B edit P T103.1 list.txt 92094; B undo; B redo; "
             "B undo; B exit y y; B restart"},
            {"another program's write-back merged in, then nothing to undo", 1,
             "B edit O T7 list.txt; A edit O T7 list.txt; B cut O T7; A watchdog; A save O; B save O; B undo"},
            {"another program's write-back merged in, then another task renamed", 1,
             "B edit O T7 list.txt; A edit O T7 list.txt; B cut O T7; A watchdog; A save O; B save O; "
             "B rename O T3 x"},
            {"another program's write-back merged in, the bin's task restored beside it and back", 1,
             "B edit O T7 list.txt; A edit O T7 list.txt; B cut O T7; A watchdog; A save O; B save O; "
             "B restore T7 O / T90; B undo; B redo; B undo; B redo; B save O; B undo; B exit y y; B restart"},
            {"restored from a bin that holds what earlier cuts of it left", 12338,
             "A edit O T7 list.txt 92824; A cutpaste O T7 P F5 T100; A cutpaste P T7 O / T101; A delete O T7; "
             "A restore T7 O F3 T104; A restore T7 O F3 T105; A restore T7 O F3 T106; A undo"},
            {"another program's write-back merged in, then the bin emptied", 1,
             "B edit O T7 list.txt; A edit O T7 list.txt; B cut O T7; A watchdog; A save O; B save O; B emptybin; "
             "B exit y y; B restart"},
            {"cut, its file saved, another program's write-back merged in, killed",
             321026,
             "B edit P T1 beta%20note.txt 4030; B cut P T1; B save P; A sharedwriteback P T1 beta%20note.txt 43952; "
             "A save P; B save P; B kill 40 edit P T12 memo.txt 10475; B restart; B exit y y; B restart"},
            {"cut and pasted into another file, the paste undone, the bin emptied, the paste redone", 1223430,
             "C edit P T1 beta%20note.txt 71438; C cutpaste P T1 O F3 T100; C undo; C emptybin; C redo; C save P; "
             "C exit y y; C restart"},
            {"cut and pasted into a file closed with its changes declined, the bin's emptying cancelled", 20321,
             "A edit P T4 alpha.txt 75089; A cutpaste P T4 Q / T100; A close Q y n; A emptybin; A rename P T5 x; "
             "A kill 999 optimize P; A restart"},
            {"the same, killed after the bin's question", 20321,
             "A edit P T4 alpha.txt 75089; A cutpaste P T4 Q / T100; A close Q y n; A kill 14 emptybin; A restart; "
             "A exit y y; A restart"},
            {"cut and pasted into a file closed with its changes declined, another program's write-back merged "
             "in beside the bin's task",
             170706,
             "A edit O T7 list.txt 72603; A cutpaste O T7 P F2 T100; A close P y n; A open P; "
             "B sharedwriteback O T7 list.txt 50722; B save O; A save O"},
            {"cut, its file saved, pasted into a file whose changes the exit declined", 40604,
             "A edit P T1 beta%20note.txt 76027; A cut P T1; A paste Q / T101; A save P; A exit y n; A restart"},
            {"the same, then restored from the bin and stored", 40604,
             "A edit P T1 beta%20note.txt 76027; A cut P T1; A paste Q / T101; A save P; A exit y n; A restart; "
             "A restore T1 P / T200; A exit y y; A restart"},
            {"cut and pasted into another file, the file it left declined and opened again, then the other declined",
             90483,
             "A edit Q T10 alpha.txt 52783; A cutpaste Q T10 O F3 T100; A close Q n n; A open Q; A close O y n"},
            {"another program's moved task of the label merged in, then another step of the user", 14977,
             "B edit O T7 list.txt 69018; B delete O T7; A move O T7 O /; A save O; B save O; B down Q T10"},
            {"another program's restored task of the label merged in, then moved into another file", 61635,
             "A edit O T7 list.txt 65374; B delete O F3; B restore F3 O / T101; B save O; A deleteedited O T7; "
             "A save O; A move O T7 Q F4"},
            {"its file saved as another, then opened again, the bin emptied", 61888,
             "A attach P T5 beta%20note.txt 11557; A edit P T5 beta%20note.txt 40710; A delete P T5; "
             "A saveas P AS1; A open P; A emptybin"},
            {"cut, another program's move of its folder merged in, the moved version's copy edited", 27949,
             "A edit P T4 alpha.txt 31368; B move P F2 P F5; B autosave; A cut P T4; A save P; "
             "A edit P T4 alpha.txt 91583"},
            {"the same, the cut pasted beside the moved version, undone and redone", 27949,
             "A edit P T4 alpha.txt 31368; B move P F2 P F5; B autosave; A cut P T4; A save P; A paste P / T100; "
             "A undo; A redo; A exit y y; A restart"},
            {"the same after an edit of the moved version's copy, saved", 27949,
             "A edit P T4 alpha.txt 31368; B move P F2 P F5; B autosave; A cut P T4; A save P; "
             "A edit P T4 alpha.txt 91583; A paste P / T100; A undo; A redo; A save P; A exit y y; A restart"},
            {"cut and pasted in its file, another program's write-back merged in beside it, the paste undone", 90948,
             "B sharedwriteback Q T12 memo.txt 78271; B undo; B cutpasteexit Q T12 Q / T101; "
             "A sharedwriteback Q T12 memo.txt 4197; A save Q; B save Q; B undo; B exit y y; B restart"},
            {"its folder cut, another program's write-back merged in, the cut pasted into another file", 111242,
             "A edit Q T12 memo.txt 10927; A cut Q F4; B sharedwriteback Q T12 memo.txt 21340; B save Q; A save Q; "
             "A paste O F3 T102; A exit y y; A restart"},
            {"written back, moved into another file and cut from there, the file it came from declined and "
             "opened again",
             250723,
             "A edit Q T10 alpha.txt 73897; A writeback Q T10; A move Q T10 O F3; A cut O T10; A close Q n n; "
             "A open Q; A undo; A redo; A exit y y; A restart"},
            {"the same, the end declining both files", 250723,
             "A edit Q T10 alpha.txt 73897; A writeback Q T10; A move Q T10 O F3; A cut O T10; A exit n n; "
             "A restart; A exit y y; A restart"},
            {"written back, deleted into the bin, the end declining its file, then cut and pasted into another file",
             260221,
             "A edit P T4 alpha.txt 33575; A watchdog; A delete P T4; A exit n n; A restart; "
             "A cutpaste P T4 O F3 T102; A undo; A redo; A exit y y; A restart"},
            {"written back, deleted into the bin, another program's version of the task merged in, restored into "
             "another file",
             260625,
             "A edit Q T12 memo.txt 17768; A writeback Q T12; A delete Q T12; B sharedwriteback Q T12 memo.txt 92246; "
             "B save Q; A save Q; A restore T12 O F3 T105; A undo; A redo; A save O; A exit y y; A restart"},
            {"the same, the file it was restored into declined", 260625,
             "A edit Q T12 memo.txt 17768; A writeback Q T12; A delete Q T12; B sharedwriteback Q T12 memo.txt 92246; "
             "B save Q; A save Q; A restore T12 O F3 T105; A close O n n; A exit y y; A restart"},
            {"cut from a file saved as another, pasted into a second and written back, the original restored "
             "into a third, the paste's file declined",
             620048,
             "B saveas Q BS1; B edit BS1 T10 alpha.txt 88240; B cutpaste BS1 T10 O / T102; B watchdog; "
             "B restore T10 P F1 T103; B close O c n; B new P F5 T104 0"},
            {"cut and pasted into another file, the original restored where it was, the paste's file declined",
             260152,
             "A edit Q T12 memo.txt 45540; A cutpaste Q T12 P F2 T101; A restore T12 Q / T102; A close P y n; "
             "A undo; A redo; A exit y y; A restart"},
            {"written back into a paste at a cancelled close, the paste deleted, the cut pasted again", 305459,
             "B edit Q T10 alpha.txt 66873; B cutpaste Q T10 P F1 T100; B close P y c; B delete P T10; "
             "B paste O F3 T101"},
            {"written back into a paste at a cancelled exit, the paste deleted, the cut pasted again", 321256,
             "B edit Q T10 alpha.txt 30423; B cutpasteexit Q T10 Q / T100; B exit y c; B delete Q T10; "
             "B paste P F5 T101"},
            {"an edit of a paste in another file, its attachment taken off, the paste deleted, another program's "
             "version of the task merged in, the cut pasted again",
             551664,
             "A edit P T4 alpha.txt 27372; A cutpaste P T4 O F3 T101; A close P c y; A detach O T4 alpha.txt; "
             "A deleteedited O T4; B sharedwriteback P T4 alpha.txt 87380; B save P; A open P; A paste P / T102; "
             "A undo; A redo; A exit y y; A restart"},
            {"the same, the attachment left on the paste", 551664,
             "A edit P T4 alpha.txt 27372; A cutpaste P T4 O F3 T101; A close P c y; A deleteedited O T4; "
             "B sharedwriteback P T4 alpha.txt 87380; B save P; A open P; A paste P / T102; A undo; A redo; "
             "A exit y y; A restart"},
            {"the bin emptied before its file was saved, the file declined and opened again", 5,
             "B edit O T7 list.txt 5; B delete O T7; B emptybin; B close O y n; B open O"},
            {"written back, cut, the bin emptied before its file was saved, killed", 5,
             "B edit O T7 list.txt 5; B writeback O T7; B cut O T7; B emptybin; B kill 1 rename O T3 x; B restart"},
            {"the bin emptied before its file was saved, the file saved", 5,
             "B edit O T7 list.txt 5; B delete O T7; B emptybin; B save O; B exit y y; B restart"},
            {"the bin emptied before its file was saved, the cut then pasted into another file", 360365,
             "B edit P T1 beta%20note.txt 84613; B cut P T1; B emptybin; B paste O F3 T103"},
            {"the bin emptied before its file was saved, the cut then pasted back into that file", 360365,
             "B edit P T1 beta%20note.txt 84613; B cut P T1; B emptybin; B paste P F2 T103"},
            {"the bin emptied before its file was saved, another file's save naming another edit, the cut then "
             "pasted into that other file",
             620888,
             "B edit P T1 beta%20note.txt 15609; B cut P T1; B edit Q T12 memo.txt 40084; B emptybin; "
             "A deleteedited Q T12; A save Q; B save Q; B paste Q F4 T100"},
            {"written back into a paste and stored, the paste deleted by another program and merged in", 402417,
             "B edit Q T12 memo.txt 90325; B cutpaste Q T12 O / T100; A kill 16 saveas P AS1; B writeback O T12; "
             "B autosave; A restart; A deleteedited O T12; A save O; B save O"},
            {"the task copied, its folder deleted, the bin emptied before the file was saved, the copy pasted "
             "back into that file",
             441069, "B edit P T1 beta%20note.txt 75594; B copy P T1; B delete P F1; B emptybin; B paste P F2 T100"},
            {"the bin emptied before its file was saved, which another program saved without the task", 360858,
             "B edit P T4 alpha.txt 21476; B cut P T4; A move P F2 Q F4; A exit y y; B emptybin"},
            {"the bin emptied before another task's deletion was saved, a cut pasted into that file, both "
             "questions of its close answered with yes",
             470860,
             "A edit P T1 beta%20note.txt 472; A delete P T1; A edit Q T10 alpha.txt 44819; A emptybin; "
             "A cutpaste Q T10 P / T101; A close P y y; A open P; A exit y y; A restart"},
            {"attached, edited, cut and the bin emptied before the file was saved, the file declined and opened "
             "again",
             530035,
             "A attach P F2 plan.txt 79603; A edit P F2 plan.txt 57185; A cut P F2; A emptybin; A close P y n; "
             "A open P; A exit y y; A restart"},
            {"cut and pasted into another file, the paste undone, a step in that file, the bin emptied before "
             "the file it was cut from was saved",
             480859,
             "B edit Q T10 alpha.txt 8017; B cutpaste Q T10 P F2 T102; B undo; B rename P F5 r753; B emptybin; "
             "B close Q y n; B open Q; B exit y y; B restart"},
        },
        2, true);
    ExpectNoRuleBroken(
        {
            {"its folder cut, another program's deletion of the task merged in (the folder back in its file), "
             "the folder restored into another file",
             172224,
             "C edit P T1 beta%20note.txt 65336; C cut P F1; B deleteedited P T1; B save P; C save P; "
             "C restore F1 O F3 T101"},
            {"the same, the restore undone, redone and undone again", 172224,
             "C edit P T1 beta%20note.txt 65336; C cut P F1; B deleteedited P T1; B save P; C save P; "
             "C restore F1 O F3 T101; C undo; C redo; C undo; C exit y y; C restart"},
            {"edited after a restore under a label of its own, the restore undone and redone", 251530,
             "C cutpasteexit P T1 O / T101; C restore T1 P / T102; C edit P T102 beta%20note.txt 42081; C undo; "
             "C redo; C undo; C exit y y; C restart"},
            {"deleted, killed in the exit, its file's task deleted by another program and merged in", 251401,
             "A edit P T1 beta%20note.txt 94374; A delete P T1; A kill 6 exit y n; A restart; C deleteedited P T1; "
             "C save P; A save P"},
            {"cut, its file declined and opened again, another program's deletion of the task merged in", 264693,
             "A delete P T1; C edit P T1 beta%20note.txt 73672; C cut P T1; C close P y n; C open P; "
             "C rename P T2 r244; A exit c y; C autosave"},
            {"the bin emptied before its file was saved, another program's restriction of the task merged back "
             "in at that save",
             402279,
             "C edit O T7 list.txt 4117; C cut O F3; A restrict O T7; C emptybin; A autosave; C autosave; "
             "C close O y n; C open O"},
            {"the bin emptied before its file was saved, another program's rename of the task merged back in at "
             "that save",
             402279,
             "C edit O T7 list.txt 4117; C cut O T7; A rename O T7 x; C emptybin; A autosave; C autosave; "
             "C writeback O T7; C save O"},
            {"cut, restored where it was, another program's write-back merged in beside it, the cut then pasted "
             "into another file",
             404108,
             "C edit O T7 list.txt 84761; C cut O T7; C restore T7 O / T101; B sharedwriteback O T7 list.txt 13987; "
             "B save O; C save O; C paste P F5 T102"},
        },
        3, true);
}

// The simulated programs keep edits where the main window does: いいえ to the
// copies at a close whose file question is then cancelled declines nothing
// (the session's end keeps the edit); an edit whose task the user stripped
// of the attachment is not sought on the task a Save As left in the
// original file, nor on another file the user attached under its name,
// also after a move took the task into another file (the undos bring its
// own attachment back, and the edit with it), nor on the task of its label
// that another program's move brought into another file while its own
// file shows it stripped, and it is not lost when the task, stripped of
// the attachment, moves into another file or into the bin (いいえ to the
// copies at the end throws it away there as anywhere). A copy of the
// task pasted after the user deleted the task takes the edit, as the paste
// of a cut does, also one handed out only after the task was copied; so
// does one pasted after another program's deletion of the task merged in
// (the edit named, left for later) while the task's file stayed open. An
// edit whose file closes while that file on disk still
// holds its task waits for that file, also when another program's move of
// the task into another file shows there (read at the start, not yet
// merged into this program's copy of the file, whose next save names the
// edit). Another program's cut of the task's folder, pasted back into the
// file under labels of their own (the bin's folder restored into another
// file first) and saved, is the task moved when this program's save merges
// it in: the one task brought in that holds the attachment offers the edit,
// and the end stores it there; so is its cut restored from that program's
// bin into the file. Pasted twice, the cut is two copies, none the task
// moved: the save names the edit. An edit handed out after the
// undo of the task's move into another file goes with the task when the
// move is redone (the attachment stored anew there). An edit whose
// attachment the user took off the task before cutting it, neither saved,
// is offered at the next start on the task the file on disk holds. So is
// an edit handed out after the undo of a saved move (the file on disk
// holds the task where the move put it), and one made in another file the
// task was cut into and saved, then cut back into its plan, which the user
// declines and opens again while that file stands open without it. One
// whose attachment the user took off stays with that task when a merge
// brings another program's move of the task beside it (both kept), and an
// undo offers it there again; so too when the user moves the stripped task
// into the file where a merge kept another program's version of it, and
// when the user moves it out of its file and a merge then brings another
// program's newer version of it, the attachment on it, back there. One
// first handed out on a paste after a cut goes with the task cut when the
// paste is undone. Where the file a cut
// came from is saved without the task and the paste is lost to a kill
// (after はい to the copies and いいえ to the file), the bin's task keeps the
// edit, also beside another program's paste of the task under its label.
// An edit made in the file a cut was pasted into and saved, then cut there
// and that file closed with its changes declined, waits for that file when
// a kill loses the bin's cut, not for the original the plan still holds
// (another program moved it meanwhile). An edit made on a copy of a task
// pasted after the task's deletion (not saved), the paste then cut into
// the file the task was deleted from and that file closed with its changes
// declined, waits for that file, whose next open offers it on the task
// there, not on the cut's original restored from the bin. One made on a
// task the user moved into another file, after a merge brought another
// program's newer version of it back into the file it left, stays with the
// cut's original when its paste goes: never offered on that newer version.
// One whose task the user cut, a merge then bringing another program's
// move of the task into the file, stays with the cut's original when the
// user deletes that other version and undoes the deletion. One made on
// a paste its file saved, the paste then deleted and the cut never saved
// in the file it came from, goes back from the bin to the paste at the
// next start, never to the cut's original, whichever file opens first.
TEST_F(UserSimulation, EditsStayWhereTheMainWindowKeepsThem)
{
    ExpectNoRuleBroken(
        {
            {"a close cancelled after いいえ to the copies, then the session's end", 147,
             "A edit Q T12 memo.txt 44254; A cutpaste Q T12 O F3 T102; A close O n c; A sessionend"},
            {"the attachment detached from the task saved as another file", 6,
             "A saveas P AS1; A open P; A edit AS1 T1 beta%20note.txt 23950; A detach AS1 T1 beta%20note.txt"},
            {"the attachment detached, then the task moved into another file", 21017,
             "A edit O T7 list.txt 42958; A detach O T7 list.txt; A move O T7 Q F4; A undo; A undo"},
            {"the attachment detached, then the task deleted, and both undone", 21468,
             "A edit Q T12 memo.txt 65776; A detach Q T12 memo.txt; A delete Q T12; A undo; A undo"},
            {"the attachment detached, the task's folder moved into another file, another program's write-back "
             "merged back into the file it left",
             561621,
             "B edit Q T12 memo.txt 46989; B detach Q T12 memo.txt; B move Q F4 P F2; "
             "A sharedwriteback Q T12 memo.txt 92355; A save Q; B save Q"},
            {"the attachment detached from a paste, the task moved back beside another program's version", 380408,
             "C edit P T4 alpha.txt 50158; C cutpaste P T4 O / T100; A sharedwriteback P T4 alpha.txt 31829; "
             "A save P; C detach O T4 alpha.txt; C autosave; C move O T4 P F2; C undo; C undo"},
            {"the task moved into another file and back by an undo, handed out, then the move redone", 175072,
             "A move O T7 Q /; A undo; A edit O T7 list.txt 51711; A redo"},
            {"a copy of the task pasted after the task was deleted, twice, then undone", 21436,
             "C edit P T1 beta%20note.txt 79139; C copy P T1; C delete P T1; C paste O F3 T101; C paste O / T102; "
             "C undo; C undo; C undo; C exit y y; C restart"},
            {"the same, the copy handed out only after the task was copied", 72055,
             "C copy P T1; C edit P T1 beta%20note.txt 64070; C delete P T1; C paste O F3 T101; C exit y y; "
             "C restart"},
            {"a copy of the task pasted after its deletion, edited, cut into the file it was deleted from, "
             "declined there, the cut's original restored",
             711144,
             "B copy Q T10; B delete Q T10; B paste P F1 T100; B edit P T100 alpha.txt 11373; "
             "B cutpaste P T100 Q / T101; B close Q y n; B restore T100 P / T103; B open Q; B exit y y; B restart"},
            {"moved into another file, another program's write-back of it merged back into the file it left, "
             "edited, cut and pasted into a third file, that file declined",
             710468,
             "B move Q T12 O /; A sharedwriteback Q T12 memo.txt 15160; A save Q; B save Q; B edit O T12 memo.txt "
             "46776; B cutpaste O T12 P / T102; B close P y n; B exit y y; B restart"},
            {"a copy of the task pasted after another program's deletion merged in, the edit named and left for "
             "later, handed out after the task was copied",
             90062,
             "B copy P T4; B edit P T4 alpha.txt 13825; A deleteedited P T4; A save P; B save P; B paste Q F4 T102; "
             "B exit y y; B restart"},
            {"the same, handed out before the task was copied", 90062,
             "B edit P T4 alpha.txt 13825; B copy P T4; A deleteedited P T4; A save P; B save P; B paste Q F4 T102; "
             "B exit y y; B restart"},
            {"the same, its file closed before the paste: the edit waits for that file", 90062,
             "B copy P T4; B edit P T4 alpha.txt 13825; A deleteedited P T4; A save P; B close P y n; "
             "B paste Q F4 T102; B open P; B exit y y; B restart"},
            {"the attachment detached and another file attached under its name, then both undone", 17,
             "C edit P T4 alpha.txt 12254; C detach P T4 alpha.txt; C attach P T4 alpha.txt 95092; C undo; C undo; "
             "C exit y y"},
            {"the attachment undone, the task moved into another file, another file attached under its name",
             42663, "B attach O T8 図.txt 36294; B edit O T8 図.txt 76924; B undo; B move O T8 P F1; "
             "B attach P T8 図.txt 9109"},
            {"the attachment detached, the task moved into another file by another program, that file opened", 25392,
             "A edit P T1 beta%20note.txt 20793; A detach P T1 beta%20note.txt; C cutstore P T1 O / T101; "
             "A saveas O AS1; C autosave; A open O"},
            {"another program's move of the task into another file read at the start, its own file closed", 40634,
             "B kill 15 edit Q T12 memo.txt 128; A move Q T12 P /; A autosave; B restart; B close Q y n; B open Q; "
             "B save Q"},
            {"another program's paste of the cut folder merged in, its original restored into another file", 120043,
             "B edit Q T12 memo.txt 25695; A cut Q F4; A restore F4 O F3 T101; A paste Q / T102; A save Q; B save Q; "
             "B exit y y; B restart"},
            {"the same, the cut pasted twice", 120043,
             "B edit Q T12 memo.txt 25695; A cut Q F4; A restore F4 O F3 T101; A paste Q / T102; A paste Q / T103; "
             "A save Q; B save Q; B exit y y; B restart"},
            {"the attachment detached, the task cut, another program's version merged in beside the bin's", 140968,
             "A edit Q T12 memo.txt 52731; A detach Q T12 memo.txt; A cut Q T12; B sharedwriteback Q T12 memo.txt "
             "46933; B save Q; A save Q; A exit y y; A restart"},
            {"the attachment detached, the task cut, the end declining its file", 270010,
             "B edit Q T12 memo.txt 22451; B detach Q T12 memo.txt; B cut Q T12; B exit y n; B restart; B exit y y; "
             "B restart"},
            {"its folder's move saved and undone, then handed out, the end declining its file", 271797,
             "C move P F2 P F5; C save P; C undo; C edit P T4 alpha.txt 44479; C exit y n; C restart"},
            {"cut into another file and saved there, edited, cut back into its plan, the plan declined", 271653,
             "A cutstore P T4 O F3 T101; A save O; A edit O T4 alpha.txt 77859; A cutpaste O T4 P / T102; "
             "A close P y n; A open P"},
            {"its attachment taken off, another program's move of the task merged in beside it, then undone", 291080,
             "A move P T4 Q F4; A save Q; B save Q; B edit Q T4 alpha.txt 22819; A move Q T4 Q /; "
             "B detach Q T4 alpha.txt; A autosave; B save Q; B undo"},
            {"cut and pasted into another file, the file it came from saved, another program's paste saved there, killed", 301182,
             "B edit P T1 beta%20note.txt 15338; B cutpaste P T1 O / T100; C cutpaste P T1 O F3 T101; C save O; "
             "B save P; B kill 25 exit y n; B restart; B exit y y; B restart"},
            {"another program's cut of the task restored into its file under a label of its own, merged in", 310035,
             "B cutpaste P T1 O / T100; B restore T1 P F5 T101; B save P; A edit P T1 beta%20note.txt 61321; "
             "A save P; A exit y y; A restart"},
            {"cut and pasted, handed out on the paste, the paste undone, the file it was cut from saved", 301457,
             "B cut O T7; B paste P F1 T101; B edit P T7 list.txt 87688; B undo; B save O; B exit y y; B restart"},
            {"pasted into another file and saved there, edited, cut, that file declined, killed, the unsaved "
             "original moved and saved by another program, the file opened again",
             321157,
             "A cutstore P T4 O / T100; A save O; A edit O T4 alpha.txt 58346; A cut O T4; B move P T4 P /; "
             "A close O y n; A kill 35 edit Q T10 alpha.txt 55677; B autosave; A restart; A open O"},
            {"stripped of the attachment, moved into another file, いいえ to the copies at the end", 630382,
             "B edit P T4 alpha.txt 43279; B detach P T4 alpha.txt; B move P F2 Q F4; B exit n n; B restart"},
            {"moved within its file and stripped of the attachment, another program's write-back of it merged in",
             802306,
             "B edit Q T12 memo.txt 54789; B move Q T12 Q /; B detach Q T12 memo.txt; "
             "A sharedwriteback Q T12 memo.txt 20908; A save Q; B save Q"},
            {"cut and pasted into another file and stripped there, another program's paste of it merged in",
             831918,
             "B edit Q T12 memo.txt 37145; B cutpaste Q T12 O / T100; B detach O T12 memo.txt; "
             "A cutpaste Q T12 O / T101; A save O; B save O"},
            {"cut beside another program's move of the task merged in, that version deleted and the deletion "
             "undone",
             750547,
             "C move P T1 P F5; C exit y y; A edit P T1 beta%20note.txt 97629; A cut P T1; A save P; "
             "A delete P T1; A undo"},
            {"cut and pasted into another file, that file saved, edited there, deleted, both files declined at "
             "the exit",
             820388,
             "B cutstore Q T10 P / T101; B save P; B edit P T10 alpha.txt 59060; B close P y n; B open P; "
             "B delete P T10; B kill 11 exit y n; B restart"},
            {"the same, the file it was pasted into closed before the end and opened after the start", 820388,
             "B cutstore Q T10 P / T101; B save P; B edit P T10 alpha.txt 59060; B delete P T10; B close P y n; "
             "B exit y n; B restart; B open P; B exit y y; B restart"},
            {"the same, opened after another end and start, a change of another task between", 820388,
             "B cutstore Q T10 P / T101; B save P; B edit P T10 alpha.txt 59060; B delete P T10; B close P y n; "
             "B exit y n; B restart; B exit y n; B restart; B rename Q T11 r1; B open P; B exit y y; B restart"},
            {"cut and pasted into another file, the original restored into its file, the paste's file declined",
             801372,
             "C edit O T7 list.txt 95613; C cut O T7; C paste P F1 T101; C restore T7 O / T102; C close P y n; "
             "C save O; C exit y y; C restart"},
            {"cut and pasted into another file, that file saved and closed after はい to the copies and いいえ to "
             "the file, a kill; the cut's original deleted",
             821445,
             "C edit O T7 list.txt 96983; C cutpaste O T7 P / T100; C save P; C kill 29 close P y n; C restart; "
             "C delete O T7; C kill 32 watchdog; C restart; C open P"},
        },
        0, true);
}

// A file saved as another and the one it was saved from, opened again,
// hold the same tasks: an edit belongs to its task in its own file only,
// follows a cut of it pasted beside its twin (under a label of its own,
// also a task below the one cut, and a cut made before the save as), goes
// into the bin with its task while the twin stands, and after a kill
// goes back to the file whose disk holds the task cut. Its paste declined
// with the file it went into, or undone, the edit stays with the bin's
// task, also when the user then cuts the twin and pastes it into the
// edit's own file: that task is another. A file saved as another, then
// that one saved as a third: the third is a twin of the first too.
TEST_F(UserSimulation, EditsOfTwinFilesStayWithTheirOwnTask)
{
    ExpectNoRuleBroken(
        {
            {"an edit in each file", 8544,
             "B saveas P K; B open P; B edit K T4 alpha.txt 31763; B edit P T4 alpha.txt 91547"},
            {"cut beside its twin", 8178,
             "B saveas O K; B open O; B edit K T7 list.txt 7192; B cutpaste K T7 O F3 T102"},
            {"cut while its twin stands", 366, "C edit O T7 list.txt; C saveas O K; C open O; C cut K T7"},
            {"moved into a third file, deleted with its folder while its twin stands", 10149,
             "A saveas O AS1; A move AS1 T7 Q F4; A edit Q T7 list.txt 47064; A open O; A delete Q F4"},
            {"cut beside its twin, handed out, killed", 8,
             "B saveas O K; B open O; B cut K T7; B paste O F3 T102; B edit O T102 list.txt 5; B kill 999 optimize P; "
             "B restart"},
            {"its folder cut beside its twin, pasted into another file", 170978,
             "B edit O T7 list.txt 17480; B saveas O BS1; B open O; B cut BS1 F3; B paste P / T101"},
            {"cut, saved as another, the file saved from opened again, pasted into another file", 170978,
             "B edit O T7 list.txt 17480; B cut O T7; B saveas O BS1; B open O; B paste P / T101"},
            {"the same, its folder cut", 170978,
             "B edit O T7 list.txt 17480; B cut O F3; B saveas O BS1; B open O; B paste P / T101"},
            {"cut beside its twin into another file, that file declined after はい to the copies", 18299,
             "C saveas P K; C open P; C edit P T1 beta%20note.txt 26620; C cutpaste P T1 O / T101; C close O y n; "
             "C exit y y; C restart; C exit y y"},
            {"cut into another file, the paste undone, its twin cut and pasted into its file", 179265,
             "A saveas P AS1; A edit AS1 T4 alpha.txt 3658; A cutpaste AS1 T4 Q F4 T100; A undo; A open P; "
             "A cutpaste P T4 AS1 / T101"},
            {"deleted, saved as another, the file saved from opened again, the new file saved as a third", 320578,
             "A edit P T1 beta%20note.txt 41016; A delete P T1; A saveas P K; A open P; A saveas K AS1"},
            {"stripped of the attachment beside its twin moved in from the file saved as another", 801566,
             "C edit O T7 list.txt 17649; C saveas O K; C open O; C detach K T7 list.txt; C move O T7 K F3"},
            {"the same, the end storing what it can and saving both files", 801566,
             "C edit O T7 list.txt 17649; C saveas O K; C open O; C detach K T7 list.txt; C move O T7 K F3; "
             "C exit y y; C restart"},
            {"cut beside its twin, another program's move of it merged in", 1710014,
             "B saveas P BS1; A delete P F1; B open P; A restore F1 P F5 T100; A close P y y; "
             "B edit P T1 beta%20note.txt 48938; B cut P T1; B autosave"},
        },
        0, false);
}

// Edits stored by a save and then taken back by an undo are edits again
// (also in a file then saved as another, whose original, opened again,
// holds the write-back); a write-back kept in a file on disk (the bin's
// too) is no edit lost, nor one the bin's task holds when another program
// brings its task back; a stored write-back that another program's newer
// version replaced is no edit to offer nor to write back over that
// version; so is one whose undo went into the bin with its task cut, the
// file and the paste declined at the exit (the file's task holds it), also
// where the paste stood in that file and took the copy's はい at the exit.
// One undone after its save and written back again (the bytes the file on
// disk holds) is stored: a declined close leaves no copy, another
// program's newer version merged in leaves it behind, no edit, and so does
// another program's deletion of the task; so too where the close's yes
// writes it back and the file's changes are declined.
// One undone after its save is an edit again also beside the edit of the
// user's earlier paste of the task (cut into another file before a merge
// brought the other program's version back), and the end stores each into
// its own file. A
// write-back stored and saved in a shared file reaches the
// other program's list through its save or its open, and its own program
// offers it no more. One that a merge at the end loses to another
// program's newer version is an edit again, kept for the next start (also
// one not saved before the end, whose save writes the synchronised file
// first and then takes in the server copy that holds the newer one), and
// so is one a save's merge loses so just before the program is killed:
// the next start offers it. One
// undone and then moved (new ids) stays an edit of the moved task when a
// merge keeps another program's version of the task, which holds the
// write-back, beside it under its label; one undone and then deleted stays
// an edit of the bin's task when a merge brings another program's version
// of the task, which holds the write-back, back into the file; one undone
// whose task another program, having merged the write-back, moved into
// another file and saved stays an edit of its own task when this program's
// save of that file brings the moved task in. One undone and redone before
// any save of its file is stored again (its file on disk holds it): when
// another program's deletion of its task is merged in, there is no edit to
// name; redone after a save without it, it is an edit the file has not
// stored, and the merge names it. One stored in a task the user had
// copied before and then deleted into the bin goes with the paste of that
// copy, which holds the version before the write-back: there it is an
// edit again. One that another program's change of the task, made over
// the version before it and kept by that program's save as the newer,
// takes out of the file is an edit again when this program's close saves
// the file and merges that version in: the next start offers it. One whose
// file's changes the user declined at an exit that a later file's question
// then stopped is still stored in the open file (its save keeps it), and an
// exit declining that file once more keeps it as an edit for the next
// start (an exit step's letters answer the files in turn). One stored
// in a rule's folder reaches the list of another program whose day check
// then moved the rule on: the day check's change of the folder gives way
// to it.
TEST_F(UserSimulation, StoredEditsAreFollowed)
{
    ExpectNoRuleBroken(
        {
            {"shared write-back in the rule's folder, another program's day check saved after it", 82724,
             "A attach P F5 beta%20note.txt 11711; A sharedwriteback P F5 beta%20note.txt 79257; A save P; "
             "B midnight; C newday; A save P; A exit y y"},
            {"undo after a save of the watchdog's write-back", 3659, "C edit P T4 alpha.txt 427; C watchdog; C save P; C undo"},
            {"undo after a save of a write-back into another program's version, merged back beside the user's "
             "cut and paste into another file, then the end storing both edits",
             414176,
             "C edit P T1 beta%20note.txt 21064; C cutpaste P T1 O / T102; B sharedwriteback P T1 beta%20note.txt "
             "10198; B save P; C save P; C sharedwriteback P T1 beta%20note.txt 26506; C save P; C undo; C save P; "
             "C exit y y; C restart"},
            {"a saved write-back undone and written back again, the exit declining the file", 293673,
             "A sharedwriteback P T4 alpha.txt 68201; A save P; A undo; A writeback P T4; A redo; A exit y n"},
            {"a saved write-back undone and written back again, another program's move and deletion merged in", 404098,
             "A sharedwriteback O T7 list.txt 78892; A save O; B save O; A undo; A writeback O T7; B move O T7 O /; "
             "A deleteedited O T7; B save O; A exit n y"},
            {"a saved write-back undone and written back again, another program's newer version merged in", 460738,
             "B sharedwriteback P T1 beta%20note.txt 76616; B save P; B undo; B writeback P T1; B delete P T6; "
             "A up P T1; B save Q; A new P F5 F103 1; B undo; A save Q; B upload Q T10; A priority Q T10 5; "
             "A new P / F104 1; A redo; A sharedwriteback P T1 beta%20note.txt 88513; A save P; B save P"},
            {"a saved write-back undone and written back again, another program's deletion merged in", 541249,
             "B sharedwriteback Q T12 memo.txt 97502; B save Q; B undo; B writeback Q T12; A deleteedited Q T12; "
             "A save Q; B save Q; B undo; B exit y y; B restart"},
            {"the same by the watchdog in a shared file, the bin emptied", 561304,
             "C sharedwriteback O T7 list.txt 1528; C save O; C undo; C watchdog; C attach P F5 alpha.txt 46462; "
             "B deleteedited O T7; B save O; C save O; C emptybin"},
            {"a saved write-back undone, written back by the close's yes, the file declined", 531074,
             "A sharedwriteback P T1 beta%20note.txt 20167; A save P; A undo; A close P y n; A open P; A exit y y; "
             "A restart"},
            {"its file declined at an exit stopped at the next file, then saved", 97,
             "A edit P T4 alpha.txt 1; A writeback P T4; A rename O T9 x; A exit y nc; A save P; A close P n y"},
            {"its file declined at an exit stopped at the next file, then declined at the end", 97,
             "A edit P T4 alpha.txt 1; A writeback P T4; A rename O T9 x; A exit y nc; A exit n n; A restart"},
            {"stored into the cut's paste and saved there, the paste deleted, the cut pasted again from the pad",
             1641113,
             "A edit P T1 beta%20note.txt 29351; A new Q / F102 1; A cutpaste P T1 Q F102 T103; A close Q y c; "
             "A save Q; A delete Q T1; A paste O F3 T104; A exit n y; A restart"},
            {"stored into the cut's paste at its file's close, the cut pasted again from the pad into a file "
             "saved as another",
             1840037,
             "A edit P T4 alpha.txt 1250; A cutpaste P T4 O F3 T100; A close O y y; A saveas Q AS1; A paste AS1 / T102"},
            {"a shared write-back stored and undone, the undo saved by a session end cut short by a kill, written "
             "back again after the start, the file declined at the end",
             1820285,
             "A sharedwriteback Q T12 memo.txt 88075; A save Q; A undo; A kill 5 sessionend; A restart; "
             "A writeback Q T12; A exit y n; A restart"},
            {"a shared write-back stored beside another program's move of the task, undone, its folder dragged into "
             "another file",
             2240686,
             "C move P T4 P F1; C close P n y; A sharedwriteback P T4 alpha.txt 34116; A save P; A undo; "
             "A move P F2 O F3; A exit y y; A restart"},
            {"a shared write-back stored, edited and written back again, the task cut and pasted into another file",
             1930678,
             "C sharedwriteback P T1 beta%20note.txt 23259; C save P; C edit P T1 beta%20note.txt 67440; "
             "C writeback P T1; C cut P T1; C paste O / T100; C exit y y; C restart"},
            {"undo after a save of a write-back", 3743,
             "A saveas O AS1; A edit AS1 T7 list.txt 75718; A writeback AS1 T7; A save AS1; A undo"},
            {"undo after a save of a shared write-back, killed before the undo was saved", 41043,
             "A sharedwriteback P T1 beta%20note.txt 14143; A save P; A undo; A kill 32 saveas Q K; A restart; "
             "A save P"},
            {"undo after a save of a shared write-back, killed before the undo was saved, another program's newer "
             "version merged in after the start",
             81536,
             "A sharedwriteback Q T10 alpha.txt 8208; A save Q; A undo; A kill 21 watchdog; A restart; "
             "B sharedwriteback Q T10 alpha.txt 66733; B save Q; A save Q"},
            {"undo after a save of a shared write-back, the task cut and pasted within its file, はい to the copy "
             "and the exit declining the file",
             440526,
             "C move O T7 P /; B sharedwriteback O T7 list.txt 37572; B save O; C exit y y; B save P; B undo; "
             "B cutpasteexit O T7 O / T100; B exit y n; B restart"},
            {"undo after a save of a shared write-back, the task cut and pasted into another file, the exit "
             "declining both files' changes",
             131314,
             "B sharedwriteback P T1 beta%20note.txt 22173; B save P; B undo; B cutpasteexit P T1 Q F4 T100; "
             "B exit y n; B restart; B writeback P T1"},
            {"undo after a save of a shared write-back, saved as another, the first opened again", 44592,
             "C sharedwriteback P T1 beta%20note.txt 76233; C save P; C undo; C saveas P CS1; C open P"},
            {"undo after a save of a shared write-back, a Save As twin's own edit of the task beside it", 45191,
             "C saveas P CS1; C edit CS1 T1 beta%20note.txt 94647; C open P; C sharedwriteback P T1 beta%20note.txt "
             "74310; C save P; C undo"},
            {"write-back in the bin at the session's end", 3764,
             "C edit P T4 alpha.txt 58306; C writeback P T4; C delete P T4; C sessionend"},
            {"write-back in the bin at the exit", 3768,
             "B edit P T1 beta%20note.txt 13474; B watchdog; B delete P T1; B exit y y"},
            {"write-back deleted into the bin, its task brought into another file by another program", 14254,
             "B edit P T1 beta%20note.txt 12883; B writeback P T1; B delete P T1; A delete P T1; A save P; B save P; "
             "A restore T1 O F3 T101; A save O; B save O"},
            {"saved write-back replaced by another program's newer one", 5,
             "A edit P T4 alpha.txt 1; A writeback P T4; A save P; B edit P T4 alpha.txt 2; B writeback P T4; B save P; "
             "A save P; A watchdog; A save P"},
            {"shared write-back merged by another program's save", 5,
             "A sharedwriteback P T4 alpha.txt 1; A save P; B save P; A save P; A watchdog"},
            {"shared write-back read by another program's open", 5,
             "B close O y y; A sharedwriteback O T7 list.txt 2; A save O; B open O; A exit y y"},
            {"shared write-back lost to another program's newer version of its task: an edit again", 18119,
             "B down Q T10; B priority Q T10 3; A sharedwriteback Q T10 alpha.txt 91069; A save Q; B save Q; "
             "A save Q"},
            {"the same after an earlier write-back not saved", 18119,
             "B down Q T10; B priority Q T10 3; A edit Q T10 alpha.txt 40366; A writeback Q T10; B rename Q T10 r168; "
             "A sharedwriteback Q T10 alpha.txt 91069; A save Q; B save Q; A save Q"},
            {"shared write-back undone by its program and saved again", 18083,
             "B sharedwriteback Q T12 memo.txt 18003; B save Q; A save Q; B edit Q T12 memo.txt 40467; B undo; "
             "B autosave; A save Q"},
            {"shared write-back lost to another program's newer version at the session's end: kept for the next start",
             20096,
             "B edit Q T10 alpha.txt 99119; B watchdog; B save Q; B undo; A sharedwriteback Q T10 alpha.txt 14474; "
             "A save Q; B save Q; A new Q / T100 0; A sessionend; A restart; A exit y y"},
            {"shared write-back lost to another program's newer version of its task in a save the kill came after: "
             "offered at the next start",
             179034,
             "C sharedwriteback P T4 alpha.txt 18339; C save P; B restrict P T4; C new P F2 T101 0; B exit c y; "
             "C kill 12 autosave; C restart"},
            {"write-back not saved, lost at the session's end to another program's newer version in the server "
             "copy, which that end's save takes in after it wrote the file alone: kept for the next start",
             210565,
             "B edit Q T12 memo.txt 26132; A edit Q T12 memo.txt 32351; B watchdog; A writeback Q T12; B sessionend; "
             "A sessionend; A restart"},
            {"written back by the watchdog, moved into another file, handed out and written back there", 19066,
             "B edit P T4 alpha.txt 64815; B watchdog; B move P T4 Q F4; B sharedwriteback Q T4 alpha.txt 44320"},
            {"shared write-back undone and its task moved, another program's version of it merged in beside it: "
             "still an edit of the moved task",
             61236,
             "A sharedwriteback P T4 alpha.txt 94107; A save P; B save P; A undo; A move P T4 P F1; "
             "B rename P T4 r872; B save P; A save P"},
            {"shared write-back undone and its task deleted, another program's restricted version of it merged "
             "back: still an edit of the bin's task",
             111426,
             "A sharedwriteback O T7 list.txt 96304; A save O; C save O; A undo; A delete O T7; C restrict O T7; "
             "C save O; A save O"},
            {"shared write-back undone, another program's merged version of its task moved into another file and "
             "saved: still an edit of the task in its own file",
             178374,
             "B new P F1 F100 1; C sharedwriteback O T7 list.txt 60528; C save O; B save O; C undo; "
             "B move O T7 P F100; B save P; C save P"},
            {"shared write-back stored, undone and redone, its task then deleted by another program: stored, "
             "no edit to name",
             210039,
             "A sharedwriteback Q T12 memo.txt 96959; A save Q; A undo; A redo; B deleteedited Q T12; B save Q; "
             "A save Q"},
            {"shared write-back stored, undone, saved without it and redone, its task then deleted by another "
             "program: an edit not stored, named",
             210039,
             "A sharedwriteback Q T12 memo.txt 96959; A save Q; A undo; A save Q; A redo; B deleteedited Q T12; "
             "B save Q; A save Q"},
            {"copied, its shared write-back stored, deleted into the bin, the copy pasted: an edit of the paste",
             179036,
             "B copy P T1; B sharedwriteback P T1 beta%20note.txt 62232; B save P; B delete P T1; "
             "B paste P / T101"},
            {"shared write-back stored, another program's older version of the task kept by its save, merged in "
             "at a close: an edit again, kept for the next start",
             280375,
             "C sharedwriteback O T7 list.txt 73174; C save O; B rename O T7 r177; B exit y y; C delete O T8; "
             "C close O y y; C exit y y; C restart"},
            {"shared write-back stored, the copy then saved with those very bytes, another program's deletion "
             "merged in",
             830868,
             "B sharedwriteback Q T10 alpha.txt 82454; B save Q; B edit Q T10 alpha.txt 82454; A deleteedited Q T10; "
             "A save Q; B save Q; B writeback Q T12"},
            {"shared write-back stored and undone, written back again by はい to a cancelled close, another "
             "program's deletion merged in",
             822388,
             "A sharedwriteback P T1 beta%20note.txt 77317; A save P; A undo; A close P y c; C deleteedited P T1; "
             "C save P; A save P; A rename P F2 r252"},
            {"shared write-back stored into a task another program moved in from the synchronised file, the "
             "older copy there edited, the write-back undone",
             1321511,
             "B delete Q T12; B restore T12 P F2 T101; B exit y y; A kill 37 exit c y; A restart; "
             "A sharedwriteback P T12 memo.txt 89539; A save P; A edit Q T12 memo.txt 20596; A undo; A exit y y; "
             "A restart"},
            {"written back, another edit named by a merge's deletion of its task, the write-back undone, the task "
             "cut and pasted into another file",
             920720,
             "B edit Q T12 memo.txt 99785; A priority Q T12 4; A save Q; B writeback Q T12; B edit P T4 alpha.txt "
             "91158; A deleteedited P T4; A save P; B save P; B undo; B cutstore Q T12 O F3 T100"},
        },
        3, false);
}

// Every step the history records shows in the list: the watchdog's
// write-back into the user's moved task, beside another program's version
// of it that a merge brought in under the same label, changes the moved
// task's attachment.
TEST_F(UserSimulation, StepsTheHistoryRecordsShowInTheList)
{
    ExpectNoRuleBroken(
        {
            {"written back by the watchdog into the moved task beside another program's version of it", 22555,
             "C edit P T1 beta%20note.txt 94872; C move P T1 P F2; B sharedwriteback P T1 beta%20note.txt 99582; "
             "B save P; C save P; C watchdog"},
        },
        0, true);
}

// A task the user added below a folder that another program then moved,
// which gives the folder and all below it new ids (into another folder, or
// into the bin and back to where it stood), follows the folder into the
// user's file with the save's merge while the folder keeps its name (or a
// folder below it on the way to the task's own does). The file holds no
// link from the new ids to the old ones: once the task's own folder stands
// under another name, the merge cannot tell it for the user's folder, and
// the task stays where the highest moved folder of its way stood.
TEST_F(UserSimulation, ATaskAddedBelowAFolderAnotherMovedIsInTheFile)
{
    ExpectNoRuleBroken(
        {
            {"the folder moved into another folder", 500254, "A new P F1 T100 0; B move P F1 P F2; B save P; A save P"},
            {"the folder renamed and moved into another folder", 500254,
             "A new P F1 T100 0; B rename P F1 r845; B move P F1 P F2; B save P; A save P"},
            {"the folder deleted and restored where it stood", 500254,
             "A new O F3 T100 0; B delete O F3; B restore F3 O / T101; B save O; A save O"},
            {"the folder renamed, deleted and restored where it stood", 500254,
             "A new O F3 T100 0; B rename O F3 r845; B delete O F3; B restore F3 O / T101; B save O; A save O"},
            {"the folder above it moved, the task's own folder renamed", 500254,
             "A new P F1 F100 1; A save P; B save P; A new P F100 T101 0; B rename P F100 x; B move P F1 P F2; "
             "B save P; A save P"},
            {"the folder above it renamed and moved", 500254,
             "A new P F1 F100 1; A save P; B save P; A new P F100 T101 0; B rename P F1 x; B move P F1 P F2; "
             "B save P; A save P"},
        },
        0, true);
}

// The user's change of a task that another program moved (which gives it
// new ids) and saved since this program last read the file meets the move
// in the save's merge, which keeps the moved task: the user's change is not
// judged against it, also when a kill lost this program's unsaved changes
// of that task in between (they do not hide the other program's move).
TEST_F(UserSimulation, AChangeOfATaskAnotherMovedMeetsTheMove)
{
    ExpectNoRuleBroken(
        {
            {"the user's cut after a kill lost a paste that shifted the task", 350047,
             "B cutpaste P T4 Q F4 T101; A cutpasteexit Q T12 Q / T102; A exit y y; B kill 6 optimize Q; B restart; "
             "B cut Q T12; B exit n y"},
        },
        0, true);
}

// An undo of the user's own new task after a save merged another's new
// task beside it takes back nothing the merge brought (the merge only moved
// the task's place). Nor does an undo of the user's deletion bring back a
// task another program deleted and saved first (the same task, or one
// below the folder the user deleted), when the save's merge had nothing
// else to take. Another program's save that only carried the user's
// deletion into its own synchronised copy brought nothing an undo takes
// back, also when that program had moved a task in beside the deleted one
// (which shifted its place in its own copy). Nor does an undo of the user's
// deletion of a task another program moved (which gives it new ids) take
// the moved task back: it stands beside the restored one under its label.
// Nor does an undo of the user's new folder take out of the file a task
// another program moved into the folder, which the merge brought. Nor does
// an undo of the user's paste of a cut task that another program changed
// meanwhile (the merge brought the changed task back beside the pasted one,
// under its label) take anything of the changed task back. Nor does an
// undo of the user's deletion of a folder the user had moved (new ids)
// touch a task below it that another program restricted meanwhile: the
// merge kept the restricted task beside the user's copy, and the undo
// brings back the copy alone, under the same label. An undo of the user's
// deletion, saved first, of a task another program had moved out of the
// file before is the user's own: the file keeps a task's latest deletion,
// the user's, which that program's save only carried (when that program
// moved the task after the user's deletion, the move is the latest, and
// the merge takes the undo away). So is a redo of the user's new task whose
// undo an auto-save stored as a deletion: another program's save that only
// carried that deletion, before the redo or after it, takes nothing of the
// redone task, and the user's next save stores it. So is an undo of the
// user's paste of a task it cut after the merge had brought another
// program's write-back into it: the cut's original in the bin holds the
// write-back, and only the paste goes. So is an undo of the user's saved
// deletion when another program, which had shifted the task's place with a
// new task beside it, was killed before its save: nothing of that program
// reached the file, and the user's next save's merge brought nothing in.
TEST_F(UserSimulation, AnUndoAfterAMergeTakesBackTheUsersOwn)
{
    ExpectNoRuleBroken(
        {
            {"another's new task beside the user's", 97,
             "B new Q / T101 0; A new Q / T102 0; A save Q; B save Q; B undo"},
            {"a task both deleted", 97, "B delete P T4; B save P; A delete P T4; A save P; A undo"},
            {"a task another deleted below the user's deleted folder", 97,
             "B delete P T5; B save P; A delete P F2; A save P; A undo"},
            {"a task the user deleted before its folder", 97,
             "B delete P T5; B save P; A delete P T5; A delete P F2; A save P; A undo; A undo"},
            {"the user's deletion carried into another's synchronised copy by its save", 17347,
             "B delete Q T10; B save Q; A save Q; B save Q; B undo"},
            {"the user's deletion carried by another's save that moved a task in beside it", 90,
             "B move P T2 Q F4; A deleteedited Q T12; A save Q; B save Q; A save Q; A undo"},
            {"the user's deletion of a task another moved, the moved task merged in", 90,
             "B move Q T12 Q /; A deleteedited Q T12; A save Q; B save Q; A save Q; A undo"},
            {"the user's later deletion of a task another moved out of the file, saved first", 112564,
             "B move Q T12 O /; A deleteedited Q T12; A save Q; B save Q; A save Q; A undo"},
            {"the user's deletion of a task another then moved out of the file, saved first", 112564,
             "A deleteedited Q T12; B move Q T12 O /; A save Q; B save Q; A save Q; A undo"},
            {"the user's new folder, another's task moved into it merged in", 24537,
             "A new Q F4 F100 1; A save Q; B save Q; B cutpasteexit Q T10 Q F100 T102; B kill 29 exit n y; "
             "A save Q; A undo"},
            {"the user's paste of a cut task another changed, the changed task merged in beside it", 90948,
             "B cutpasteexit Q T12 Q / T101; A sharedwriteback Q T12 memo.txt 4197; A save Q; B save Q; B undo"},
            {"the user's deletion of a moved folder, a task below it restricted by another and merged in beside "
             "the user's copy",
             102308,
             "A move P F2 P F5; C restrict P T5; A rename P F2 r308; C kill 29 autosave; A save P; A delete P F2; "
             "A undo"},
            {"the user's new task undone and stored, redone, another's save carrying the deletion after the redo",
             540761, "A new P / T100 0; A save P; A undo; A autosave; A redo; B save P; A autosave"},
            {"the user's new task undone and stored, redone, another's save carrying the deletion before the redo",
             540761, "A new P / T100 0; A save P; A undo; A autosave; B save P; A redo; A autosave"},
            {"the user's paste of its own cut of a task whose write-back by another a merge brought in", 531334,
             "B sharedwriteback P T4 alpha.txt 30968; B save P; A save P; A cutpasteexit P T4 P / T104; A undo"},
            {"the user's saved deletion, another's new task beside it lost to a kill in the day check", 561659,
             "C new P F2 T100 0; A delete P T6; A save P; C kill 5 newday; A save P; A undo"},
        },
        0, false);
}

// The day check's tasks, and the room it makes for them in a folder with a
// limit of its own (its oldest finished task moved to the bin, a copy's
// too), are no step of the user's: an undo or redo keeps them, takes no task it moved back
// out of the bin, and never takes the file for saved while they are not on
// disk (the day check's save waits here: the program's start has not
// ended while its synchronised file waits for its first sync), also the
// file an undo of the rule's folder's move carries them into.
TEST_F(UserSimulation, TheDayChecksChangesOutliveTheHistory)
{
    ExpectNoRuleBroken(
        {
            {"the user's change before the day check undone", 5, "A rename P T1 x; A midnight; A newday; A undo"},
            {"room made, then every step undone and redone, saved by both", 5,
             "A limit P F5 1; A midnight; A newday; A finish P T50-512; A midnight; A newday; A undo; A undo; "
             "A undo; A redo; A redo; A redo; A save P; B save P; A undo; A exit y y; A restart; B newday; B save P"},
            {"room made, the limit undone before the save", 5,
             "A limit P F5 1; A midnight; A newday; A finish P T50-512; A midnight; A newday; A undo; A undo; "
             "A close P y y; A open P"},
            {"room made in a pasted copy of the rule's folder, then undone and redone", 5,
             "A midnight; A newday; A finish P T50-512; A copy P F5; A paste P / T100; A limit P T100 1; "
             "A midnight; A newday; A undo; A redo"},
        },
        2, true);
    ExpectNoRuleBroken({{"the rule's folder moved into the synchronised file, the day's task made there, the move "
                         "undone and redone",
                         412510, "C midnight; B move P F5 Q /; B newday; B undo; B redo; B undo"},
                        {"the rule's folder restored from the bin, the day's task made there, the restore undone",
                         1140779, "A cut P F5; B midnight; A restore F5 P F1 T100; A newday; A undo"}},
                       3, true);
}

// A task the user changed (here: restored from the bin) that the day check
// then moves to the bin to make room is in the bin: the user's save holds
// it no more. The order the user made of its folder is in the file without
// it, the day's new task joining it.
TEST_F(UserSimulation, TheDayChecksRoomTakesTheUsersTaskAlong)
{
    ExpectNoRuleBroken({{"a day's task restored, finished, then moved to the bin for room", 40317,
                         "B midnight; B newday; B delete P T50-512; B restore T50-512 P F5 T100; B limit P F5 1; "
                         "B finish P T50-512; B midnight; B newday; B save P"},
                        {"the user's order of the folder, then its day's task moved to the bin for room", 82923,
                         "C midnight; C newday; C new P F5 T101 0; C limit P F5 1; C finish P T50-512; C midnight; "
                         "C newday"}},
                       0, true);
}

// The day's task of a rule is made once in its folder: another program's
// change of the rule's folder that a merge keeps (its rule not yet moved
// on) does not make the next day check make the day's task again, also
// where a move gave the folder and the day's task new ids since. (A task
// one program moved, which gives it new ids, and another changed stands
// twice after their merges, as any task does: a folder with the rule,
// each copy making its own day's task, or the day's task itself.)
TEST_F(UserSimulation, TheDaysTaskIsMadeOnce)
{
    ExpectNoRuleBroken({{"another program's change of the rule's folder merged in", 40014,
                         "A midnight; A newday; B attach P F5 図.txt 84349; B save P; A save P; A newday"},
                        {"the rule's folder moved by one program, changed by another's day check", 40114,
                         "C move P F5 P F1; C midnight; C newday; B newday; B save P"},
                        {"the day's task moved with its folder by one program, finished by another", 40447,
                         "A midnight; A newday; A save P; C save P; B save P; B move P F5 P F2; C finish P T50-512; "
                         "C save P; B autosave"},
                        {"the rule's folder moved by one program, both copies making the day's task, one deleted by "
                         "a third",
                         41044,
                         "A move P F5 P F2; C midnight; C newday; A newday; B save P; A save P; B delete P F5; "
                         "B save P"},
                        {"the rule's folder moved by one program, another's day task merged in, the folder dragged "
                         "into another file",
                         1710830, "C midnight; C newday; B move P F5 P /; B save P; B move P F5 O /; B newday"},
                        {"the day's task finished by one program, its folder moved by another, the first declined at "
                         "the end",
                         812370,
                         "A midnight; A newday; A finish P T50-512; C move P F5 P F2; C close P y y; A exit n y; "
                         "A restart"},
                        {"the day's task changed by one program, its folder moved by another, merged, started again",
                         95051,
                         "A midnight; A newday; A priority P T50-512 4; B move P F5 P F2; B exit c y; A autosave; "
                         "B restart"}},
                       3, true);
}

// The CI budget, in shards that ctest runs side by side (a program spends
// most of its time waiting for its children and the server): shard i runs
// the seeds first + i, first + i + kShards, ... below first + count.
constexpr int kShards = 4;

class UserSimulationBudget : public UserSimulation, public ::testing::WithParamInterface<int> {};

TEST_P(UserSimulationBudget, FixedBudget)
{
    const uint64_t first = EnvNumber("VORN_SIM_SEED", 1);
    const uint64_t count = EnvNumber("VORN_SIM_COUNT", kBudgetSequences);
    for (uint64_t seed = first + static_cast<uint64_t>(GetParam()); seed < first + count; seed += kShards) {
        const SequenceOptions options = Options(seed);
        const RunResult result = RunSeed(options, *server_);
        if (result.failed) {
            Report(options, result);
            return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, UserSimulationBudget, ::testing::Range(0, kShards));

// The long run (scripts/simulate): VORN_SIM_COUNT sequences from
// VORN_SIM_SEED within VORN_SIM_SECONDS, going on after a failure; a
// progress line on stderr, and at the end the first failure of each rule,
// shrunk. Skipped unless VORN_SIM_SURVEY is set.
TEST_F(UserSimulation, Survey)
{
    if (!std::getenv("VORN_SIM_SURVEY"))
        GTEST_SKIP() << "VORN_SIM_SURVEY is not set";
    const uint64_t first = EnvNumber("VORN_SIM_SEED", 1);
    const uint64_t count = EnvNumber("VORN_SIM_COUNT", 1000);
    const uint64_t seconds = EnvNumber("VORN_SIM_SECONDS", 3600);
    const auto began = std::chrono::steady_clock::now();
    const auto elapsed = [&]() {
        return static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - began).count());
    };
    std::map<std::string, std::pair<SequenceOptions, RunResult>> firsts;
    std::map<std::string, std::vector<uint64_t>> seeds;
    uint64_t run = 0;
    for (uint64_t seed = first; seed < first + count && elapsed() < seconds; ++seed, ++run) {
        const SequenceOptions options = Options(seed);
        const RunResult result = RunSeed(options, *server_);
        if (result.failed) {
            seeds[result.violation.rule].push_back(seed);
            firsts.emplace(result.violation.rule, std::make_pair(options, result));
            std::cerr << "\r[simulate] seed " << seed << " breaks (" << result.violation.rule
                      << "): " << result.violation.text << "\n";
        }
        std::string line = "\r[simulate] seed " + std::to_string(seed) + ", " + std::to_string(run + 1) + " run, " +
                           std::to_string(elapsed()) + " s; failures:";
        for (const auto& [rule, list] : seeds)
            line += " (" + rule + ") " + std::to_string(list.size());
        std::cerr << line << std::flush;
    }
    std::cerr << "\n[simulate] " << run << " sequences of " << EnvNumber("VORN_SIM_STEPS", 30) << " steps in "
              << elapsed() << " s\n";
    for (const auto& [rule, found] : firsts) {
        std::string list;
        for (uint64_t seed : seeds[rule])
            list += " " + std::to_string(seed);
        const RunResult shown = std::getenv("VORN_SIM_NO_SHRINK") == nullptr
                                    ? Shrink(found.first, found.second, *server_)
                                    : found.second;
        ADD_FAILURE() << FailureText(found.first, shown.violation, shown.steps) << "seeds that break (" << rule
                      << "):" << list;
    }
}

TEST_F(UserSimulation, Replay)
{
    const char* text = std::getenv("VORN_SIM_REPLAY");
    if (!text)
        GTEST_SKIP() << "VORN_SIM_REPLAY names no steps";
    const SequenceOptions options = Options(EnvNumber("VORN_SIM_SEED", 1));
    const RunResult result = RunSteps(options, ParseSteps(text), *server_);
    if (result.failed)
        Report(options, result);
}

} // namespace
