// The deferred commit of a burst of typing: one note, one undo step, the
// quiet time on the injected clock, the joined hints, the ways out.
#include "panes/DeferredTaskCommit.h"

#include "tests/panes/PageTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using panestest::TaskPageTest;

namespace {

class DeferredTaskCommitTest : public TaskPageTest {
protected:
    // One stored change of a burst: note, then the field changes.
    void Type(DeferredTaskCommit& deferred, const std::wstring& name, intptr_t hint)
    {
        deferred.Note(task_, hint);
        task_->name = name;
        task_->SetDirty();
    }
    int sender_ = 0;
};

} // namespace

TEST_F(DeferredTaskCommitTest, BurstIsOneUndoStepCommittedOnlyAfterTheQuietTime)
{
    Select(task_);
    DeferredTaskCommit deferred(doc_.get(), &sender_);
    const size_t before = UndoSteps();
    Type(deferred, L"作", 1);
    clock_.Advance(200);
    Type(deferred, L"作業A", 1);
    EXPECT_EQ(doc_->pending_change.before_images.size(), 1u) << "the burst notes its task once";
    clock_.Advance(299);
    EXPECT_FALSE(deferred.Check()) << "299 ms after the last change is still typing";
    EXPECT_TRUE(deferred.IsPending());
    EXPECT_EQ(UndoSteps(), before);
    EXPECT_TRUE(main_.Kinds().empty());
    clock_.Advance(1);
    EXPECT_TRUE(deferred.Check());
    EXPECT_FALSE(deferred.IsPending());
    EXPECT_EQ(UndoSteps(), before + 1);
    ASSERT_EQ(main_.sent.size(), 1u);
    ASSERT_EQ(main_.changes.size(), 1u);
    EXPECT_EQ(main_.changes[0].sender, &sender_);
    EXPECT_EQ(main_.changes[0].kind, DocChangeKind::Comment);
    EXPECT_TRUE(Modified(file_));
    EXPECT_FALSE(deferred.Check()) << "nothing left to commit";
    doc_->Undo();
    EXPECT_EQ(task_->name, L"作業") << "one step undoes the whole burst";
}

TEST_F(DeferredTaskCommitTest, HintsJoinAndTheAutoSaveIsHeldUntilEveryWayOut)
{
    Select(task_);
    struct Case {
        const char* name;
        std::vector<intptr_t> hints;
        intptr_t joined;
    };
    const Case cases[] = {{"comment only", {1, 1}, 1}, {"comment then name", {1, -1}, -1}, {"name", {-1}, -1}};
    for (const Case& c : cases) {
        main_.sent.clear();
        main_.changes.clear();
        host_.timer_resets.clear();
        {
            DeferredTaskCommit deferred(doc_.get(), &sender_);
            for (intptr_t hint : c.hints)
                Type(deferred, L"x", hint);
            EXPECT_EQ(deferred.Hint(), c.joined) << c.name;
            ASSERT_FALSE(host_.timer_resets.empty()) << c.name;
            EXPECT_FALSE(host_.timer_resets.back()) << c.name << ": held off while typing";
            // Leaving the page is a way out: the destructor commits.
        }
        const DocChangeKind joined = c.joined == 1 ? DocChangeKind::Comment : DocChangeKind::Tasks;
        EXPECT_EQ(main_.Kinds(), std::vector<DocChangeKind>{joined}) << c.name;
        EXPECT_TRUE(host_.timer_resets.back()) << c.name << ": armed again";
        EXPECT_TRUE(doc_->pending_change.before_images.empty()) << c.name;
    }
}

// A burst whose task ends holding what it held at the start (a letter typed
// and deleted, or the old name typed back) changed nothing: no step, no new
// version, no mark on the file, no notice, and the automatic save runs
// again. Ending on another name is one step.
TEST_F(DeferredTaskCommitTest, ABurstEndingOnWhatTheTaskHeldRecordsNothing)
{
    Select(task_);
    struct Case {
        const char* label;
        std::vector<std::wstring> names; // the task's name after each change
        bool step;
    };
    const Case cases[] = {
        {"a letter typed and deleted", {L"作業X", L"作業"}, false},
        {"another name, then the old one typed back", {L"計", L"計画", L"作", L"作業"}, false},
        {"ending on a new name", {L"作業X", L"作業", L"作業Y"}, true},
    };
    auto differs = [](const CTask& task, const TASK_BASE& before) { return task.name != before.name; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        task_->name = L"作業";
        const int32_t version = task_->ms;
        main_.changes.clear();
        {
            DeferredTaskCommit deferred(doc_.get(), &sender_, differs);
            for (const std::wstring& name : c.names)
                Type(deferred, name, -1);
            clock_.Advance(300);
            EXPECT_TRUE(deferred.Check());
        }
        EXPECT_TRUE(doc_->pending_change.before_images.empty());
        EXPECT_EQ(task_->name, c.names.back());
        EXPECT_EQ(UndoSteps(), c.step ? 1u : 0u);
        EXPECT_EQ(task_->ms != version, c.step) << "a new version";
        EXPECT_EQ(Modified(file_), c.step);
        EXPECT_EQ(task_->dirty, false);
        EXPECT_EQ(main_.changes.size(), c.step ? 1u : 0u);
        ASSERT_FALSE(host_.timer_resets.empty());
        EXPECT_TRUE(host_.timer_resets.back()) << "the automatic save is armed again";
    }
}

// A change that took in another task while the burst was pending is
// committed as it stands: the other task's change is kept as a step.
TEST_F(DeferredTaskCommitTest, ABurstSharingItsChangeWithAnotherTaskIsCommitted)
{
    Select(task_);
    CTask* other = AddTask(file_, L"別");
    DeferredTaskCommit deferred(doc_.get(), &sender_,
                                [](const CTask& task, const TASK_BASE& before) { return task.name != before.name; });
    Type(deferred, L"作業X", -1);
    doc_->NoteTaskChange(other);
    other->name = L"別の名";
    Type(deferred, L"作業", -1);
    EXPECT_TRUE(deferred.Commit());
    EXPECT_EQ(UndoSteps(), 1u);
    EXPECT_EQ(other->name, L"別の名");
    doc_->Undo();
    EXPECT_EQ(other->name, L"別");
    EXPECT_EQ(task_->name, L"作業");
}

TEST_F(DeferredTaskCommitTest, CommitWithNothingPendingDoesNothing)
{
    Select(task_);
    DeferredTaskCommit deferred(doc_.get(), &sender_);
    EXPECT_FALSE(deferred.Commit());
    EXPECT_TRUE(doc_->undo_list.empty());
    EXPECT_TRUE(main_.sent.empty());
}

TEST_F(DeferredTaskCommitTest, ImageTakenByAnotherCommitIsNotAnnouncedTwice)
{
    Select(task_);
    DeferredTaskCommit deferred(doc_.get(), &sender_);
    Type(deferred, L"途中", -1);
    // Another window commits first: its step takes the noted image along.
    ASSERT_TRUE(doc_->CommitTaskChange());
    EXPECT_TRUE(deferred.Commit());
    EXPECT_TRUE(main_.sent.empty());
    EXPECT_EQ(UndoSteps(), 1u);
}

TEST_F(DeferredTaskCommitTest, LosingTheFocusOfAnEditCommits)
{
    Select(task_);
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* edit = new QLineEdit(&page);
    auto* button = new QPushButton(QStringLiteral("OK"), &page);
    layout->addWidget(edit);
    layout->addWidget(button);
    DeferredTaskCommit deferred(doc_.get(), &sender_);
    deferred.Attach(&page);
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    edit->setFocus();
    QApplication::processEvents();
    Type(deferred, L"変更", -1);
    button->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(deferred.IsPending());
    EXPECT_EQ(UndoSteps(), 1u);
    EXPECT_EQ(main_.Kinds(), std::vector<DocChangeKind>{DocChangeKind::Tasks});
}

TEST_F(DeferredTaskCommitTest, TheTimerChecksOnItsOwn)
{
    Select(task_);
    QWidget page;
    DeferredTaskCommit deferred(doc_.get(), &sender_);
    deferred.Attach(&page);
    Type(deferred, L"変更", -1);
    clock_.Advance(400);
    // The check runs every 100 ms of real time; the injected clock decides.
    EXPECT_TRUE(QTest::qWaitFor([&]() { return !deferred.IsPending(); }, 10000));
    EXPECT_EQ(UndoSteps(), 1u);
}
