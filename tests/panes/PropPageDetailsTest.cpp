// The details page: the column names from the settings, typing as one
// deferred step per burst, only values 1 to 10 stored, refusals.
#include "panes/PropPageDetails.h"

#include "panes/PaneMessages.h"
#include "tests/panes/PageTestSupport.h"

#include "foundation/app/AppFolders.h"
#include "foundation/settings/Profile.h"

#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

using panestest::TaskPageTest;

namespace {

// Tests typing into the value fields, where the text reaches the task at once but the undo step
// waits. A pending step is committed by a pause on the test clock, by leaving the field, by an
// incoming selection message or by a direct Commit(). Value k lives at index k of the task's
// properties; index 0 is the status, which the page does not edit. The tests watch the properties,
// the pending flag and the step count side by side.
class PropPageDetailsTest : public TaskPageTest {
protected:
    void Open(CTask* task)
    {
        Select(task);
        page_ = std::make_unique<CPropPageDetails>(doc_.get());
        page_->OnAppMessage(UM_PAGE_SHOWN, 1, 0);
        ShowPage(*page_);
    }
    // The cursor goes to the end without selecting, so the text is added to the value already
    // there: "x" followed by "y" gives "xy".
    void TypeInto(int k, const QString& text)
    {
        QLineEdit* edit = page_->ValueEdit(k);
        edit->setFocus();
        edit->end(false);
        TypeText(edit, text);
    }
    std::unique_ptr<CPropPageDetails> page_;
};

} // namespace

TEST_F(PropPageDetailsTest, ShowsColumnNamesAndTheTasksValues)
{
    app_.GetProfile().SetString(L"Column01", L"Name", L"担当");
    app_.GetProfile().SetString(L"Column10", L"Name", L"予算");
    // Index 0 is the status, so value 1 is the second entry. The list ends at index 3, and value 4
    // beyond it shows as empty.
    task_->properties = {L"状態", L"佐藤", L"", L"東京"};
    Open(task_);
    EXPECT_EQ(page_->NameEdit(1)->text(), QStringLiteral("担当"));
    EXPECT_EQ(page_->NameEdit(2)->text(), QString());
    EXPECT_EQ(page_->NameEdit(10)->text(), QStringLiteral("予算"));
    EXPECT_EQ(page_->ValueEdit(1)->text(), QStringLiteral("佐藤"));
    EXPECT_EQ(page_->ValueEdit(3)->text(), QStringLiteral("東京"));
    EXPECT_EQ(page_->ValueEdit(4)->text(), QString());
    EXPECT_TRUE(page_->ValueEdit(1)->isEnabled());
    EXPECT_TRUE(page_->ValueEdit(1)->isReadOnly() == false);
    EXPECT_TRUE(page_->NameEdit(1)->isReadOnly());

    // A settings change shows the new name without reloading the values.
    app_.GetProfile().SetString(L"Column03", L"Name", L"場所");
    // Changed behind the page's back. The old text still showing below proves that a settings
    // change refreshes the names alone.
    task_->properties[1] = L"changed elsewhere";
    page_->OnAppMessage(UM_SETTINGS_CHANGED, 0, 0);
    EXPECT_EQ(page_->NameEdit(3)->text(), QStringLiteral("場所"));
    EXPECT_EQ(page_->ValueEdit(1)->text(), QStringLiteral("佐藤"));
}

TEST_F(PropPageDetailsTest, EachValueTypedIsOneStepAfterThePause)
{
    for (int k = 1; k <= detailspage::kShownValues; ++k) {
        SCOPED_TRACE(k);
        Open(task_);
        // The task and its earlier steps carry over from one value to the next, so each round
        // counts from here.
        const size_t steps = UndoSteps();
        TypeInto(k, QStringLiteral("abc"));
        ASSERT_GT(task_->properties.size(), static_cast<size_t>(k));
        EXPECT_EQ(task_->properties[k], L"abc") << "the task carries the text at once";
        EXPECT_TRUE(page_->Deferred().IsPending());
        EXPECT_EQ(UndoSteps(), steps);
        // Time passes on the test clock alone. Check() then finds the pause over, commits the
        // burst and returns true.
        clock_.Advance(300);
        EXPECT_TRUE(page_->Deferred().Check());
        EXPECT_EQ(UndoSteps(), steps + 1) << "three keys are one step";
    }
    EXPECT_EQ(main_.Kinds(), std::vector<DocChangeKind>(detailspage::kShownValues, DocChangeKind::Tasks));
    // Takes back the last value alone. ValuesOf counts from 0, so index 9 is value 10, now empty,
    // and index 8 is value 9, still there.
    doc_->Undo();
    EXPECT_EQ(detailspage::ValuesOf(task_->properties)[9], L"");
    EXPECT_EQ(detailspage::ValuesOf(task_->properties)[8], L"abc");
}

// A value typed and deleted again changed nothing: no step, no new version,
// no mark on the file, and the list of values as it was (no empty places
// left behind). Ending on another value is one step.
TEST_F(PropPageDetailsTest, TypingThatEndsOnTheValuesTheTaskHeldRecordsNothing)
{
    struct Case {
        const char* label;
        std::vector<std::wstring> before;
        int k;
        QString keys; // \b is Backspace
        bool step;
    };
    // The row that records a step has to stay last, because the loop compares the total number of
    // steps with 0 or 1 and not with a count taken per row.
    const Case cases[] = {
        {"a letter in value 1 of a task with none", {}, 1, QStringLiteral("x\b"), false},
        {"a letter in value 4 beyond the list", {L"s", L"a"}, 4, QStringLiteral("x\b"), false},
        {"a letter added to a value and deleted", {L"s", L"a"}, 1, QStringLiteral("x\b"), false},
        {"a letter typed and deleted, then another", {L"s", L"a"}, 4, QStringLiteral("x\by"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        task_->properties = c.before;
        const int32_t version = task_->ms;
        Open(task_);
        QLineEdit* edit = page_->ValueEdit(c.k);
        edit->setFocus();
        edit->end(false);
        for (const QChar key : c.keys) {
            if (key == QLatin1Char('\b'))
                QTest::keyClick(edit, Qt::Key_Backspace);
            else
                TypeText(edit, QString(key));
        }
        // Still pending although the text may be back where it began: whether anything changed is
        // decided at the commit, not at each key.
        EXPECT_TRUE(page_->Deferred().IsPending());
        page_->NameEdit(1)->setFocus();
        QApplication::processEvents();
        EXPECT_FALSE(page_->Deferred().IsPending());
        EXPECT_EQ(UndoSteps(), c.step ? 1u : 0u);
        // The version, the file's modified mark and the undo step have to agree; one without the
        // others would report a change that did not happen or hide one that did.
        EXPECT_EQ(task_->ms != version, c.step) << "a new version";
        EXPECT_EQ(Modified(file_), c.step);
        if (!c.step) {
            EXPECT_EQ(task_->properties, c.before);
        }
    }
    // Writing value 4 into a list of two fills the gap: indexes 2 and 3 become empty strings and
    // "y" lands at index 4.
    EXPECT_EQ(task_->properties, (std::vector<std::wstring>{L"s", L"a", L"", L"", L"y"}));
}

TEST_F(PropPageDetailsTest, StatusAndFurtherValuesAreKept)
{
    // Longer than the ten values the page shows, so a store that rebuilt the list from the fields
    // alone would lose the tail.
    task_->properties = std::vector<std::wstring>(21, L"x");
    task_->properties[0] = L"status";
    task_->properties[15] = L"column 15";
    Open(task_);
    TypeInto(2, QStringLiteral("y"));
    page_->Deferred().Commit();
    ASSERT_EQ(task_->properties.size(), 21u);
    EXPECT_EQ(task_->properties[0], L"status");
    EXPECT_EQ(task_->properties[2], L"xy");
    EXPECT_EQ(task_->properties[15], L"column 15");
}

TEST_F(PropPageDetailsTest, LeavingTheFieldCommitsAndABroadcastFlushesFirst)
{
    CTask* other = AddTask(file_, L"別");
    Open(task_);
    TypeInto(1, QStringLiteral("a"));
    // The name field is read-only but can still take the focus, which is enough to leave the value
    // field.
    page_->NameEdit(1)->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(page_->Deferred().IsPending());
    EXPECT_EQ(UndoSteps(), 1u);

    TypeInto(2, QStringLiteral("b"));
    ASSERT_TRUE(page_->Deferred().IsPending());
    // The selection has already moved when the message arrives, so the pending text has to be
    // committed for the task it was typed for before the page loads the new one.
    Select(other);
    // Its address serves as a sender id different from the page's own.
    int someone = 0;
    page_->OnAppMessage(UM_SELECTION_CHANGED, reinterpret_cast<uintptr_t>(&someone), 0);
    EXPECT_FALSE(page_->Deferred().IsPending());
    EXPECT_EQ(UndoSteps(), 2u);
    EXPECT_EQ(task_->properties[2], L"b");
    EXPECT_EQ(page_->ShownTask(), other);
    EXPECT_EQ(page_->ValueEdit(2)->text(), QString());
}

TEST_F(PropPageDetailsTest, NoSelectionKeepsTheValuesDisabled)
{
    task_->properties = {L"", L"残る"};
    Open(task_);
    Select(nullptr);
    page_->OnAppMessage(UM_SELECTION_CHANGED, 0, 0);
    // Without a selection the last text stays visible but disabled, and the page no longer refers
    // to a task.
    EXPECT_EQ(page_->ValueEdit(1)->text(), QStringLiteral("残る"));
    EXPECT_FALSE(page_->ValueEdit(1)->isEnabled());
    EXPECT_EQ(page_->ShownTask(), nullptr);
}

TEST_F(PropPageDetailsTest, FoldersAndReadOnlyTasksAreNeverChanged)
{
    Open(folder_);
    EXPECT_FALSE(page_->ValueEdit(1)->isEnabled());
    // setText works on a disabled field, and the direct store skips the typing path, so the
    // refusal has to come from StoreToTask itself.
    page_->ValueEdit(1)->setText(QStringLiteral("x"));
    page_->StoreToTask();
    EXPECT_TRUE(folder_->properties.empty());

    Record(file_).writable = false;
    Open(task_);
    EXPECT_FALSE(page_->ValueEdit(1)->isEnabled());
    page_->ValueEdit(1)->setText(QStringLiteral("x"));
    page_->StoreToTask();
    EXPECT_TRUE(task_->properties.empty());
    EXPECT_EQ(UndoSteps(), 0u);
}

TEST_F(PropPageDetailsTest, AStoreForAnotherTaskIsRefusedWithTheBoxInDebugMode)
{
    CTask* other = AddTask(file_, L"別");
    Open(task_);
    Select(other); // no broadcast reached the page
    // The debug mode is a global switch. It is on just for the typing and goes off before the
    // first assertion, which could otherwise end the test with it still set.
    folders::SetDebugMode(true);
    TypeInto(1, QStringLiteral("?"));
    folders::SetDebugMode(false);
    // Has to stop the test when it fails, because back() on an empty list is undefined.
    ASSERT_FALSE(host_.boxes.empty());
    EXPECT_NE(host_.boxes.back().text.find(L"(437)"), std::wstring::npos);
    // The page still shows the first task while the selection is on the other, so the text goes to
    // neither.
    EXPECT_TRUE(other->properties.empty());
    EXPECT_TRUE(task_->properties.empty());
    EXPECT_EQ(UndoSteps(), 0u);
}
