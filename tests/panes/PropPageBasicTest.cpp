// The basic page: the state check boxes, the priority and progress as single
// steps, typing as one deferred step per burst, the rights at the store, the
// name's splitter with the automatic save held off during the drag.
#include "panes/PropPageBasic.h"

#include "panes/PaneMessages.h"
#include "panes/RichEditCtrl2.h"
#include "tests/panes/PageTestSupport.h"

#include "foundation/settings/Profile.h"

#include <QCheckBox>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

using panestest::Day;
using panestest::TaskPageTest;

namespace {

// Each test first sets fields straight on the fixture's tasks, which records no undo step, and
// then calls Open; until then page_ is null and the finders below cannot be used.
class PropPageBasicTest : public TaskPageTest {
protected:
    // Looks a control up by its object name. EXPECT_NE is used because ASSERT_NE returns without a
    // value and cannot stand in a function that returns a pointer; a missing control therefore
    // fails the test by name, but the null still goes back to the caller.
    template <class T>
    T* Find(const QString& name)
    {
        T* widget = page_->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    // In these tests 1016 is the actual begin, 1017 the actual end, 1018 the stop and 1025 the
    // switch for the progress values.
    QCheckBox* Check(int id) { return Find<QCheckBox>(QStringLiteral("check%1").arg(id)); }
    // The numbers run against the priority: 1020 is 2, 1021 is 1, 1022 is 0 and 1024 is -2.
    QRadioButton* Radio(int id) { return Find<QRadioButton>(QStringLiteral("radio%1").arg(id)); }
    // 1037 holds the current value, 1039 the minimum and 1038 the maximum.
    QLineEdit* Value(int id) { return Find<QLineEdit>(QStringLiteral("edit%1").arg(id)); }
    // A folder's summed values stand in labels that carry the same numbers as the edit boxes they
    // replace.
    QLabel* ValueLabel(int id) { return Find<QLabel>(QStringLiteral("value%1").arg(id)); }
    CRichEditCtrl2* Name() { return Find<CRichEditCtrl2>(QStringLiteral("name1002")); }
    CRichEditCtrl2* Comment() { return Find<CRichEditCtrl2>(QStringLiteral("comment1015")); }
    QWidget* Splitter() { return Find<QWidget>(QStringLiteral("splitter")); }
    // The selection is set before the page exists, because the page loads the selected task when
    // it is told that it is shown. Called a second time, it builds the new page before the
    // assignment destroys the old one.
    void Open(CTask* task)
    {
        Select(task);
        page_ = std::make_unique<CPropPageBasic>(doc_.get());
        page_->OnAppMessage(UM_PAGE_SHOWN, 1, 0);
        ShowPage(*page_);
    }
    // Types at the end of a rich edit.
    void TypeInto(CRichEditCtrl2* edit, const QString& text)
    {
        edit->setFocus();
        edit->moveCursor(QTextCursor::End);
        TypeText(edit, text);
    }
    std::unique_ptr<CPropPageBasic> page_;
};

} // namespace

TEST_F(PropPageBasicTest, LoadsTheTask)
{
    task_->name = L"設計";
    task_->comment = L"説明 https://example.org";
    task_->priority = 1;
    task_->p = true;
    task_->deg = 3;
    task_->deg_min = 1;
    task_->deg_max = 10;
    task_->begin_act = Day(2024, 5, 1);
    Open(task_);
    EXPECT_EQ(Name()->toPlainText(), QStringLiteral("設計"));
    EXPECT_EQ(Comment()->toPlainText(), QStringLiteral("説明 https://example.org"));
    // Setting the text is not enough for links: the page has to mark them as part of loading,
    // without a key being typed.
    EXPECT_FALSE(Comment()->GetLinkRanges().empty()) << "the comment's links are marked";
    EXPECT_TRUE(Radio(1021)->isChecked()) << "priority 1 is A";
    EXPECT_TRUE(Check(1016)->isChecked());
    EXPECT_FALSE(Check(1017)->isChecked());
    EXPECT_TRUE(Check(1025)->isChecked());
    EXPECT_TRUE(Value(1037)->isVisible());
    EXPECT_EQ(Value(1037)->text(), QStringLiteral("3"));
    EXPECT_EQ(Value(1039)->text(), QStringLiteral("1"));
    EXPECT_EQ(Value(1038)->text(), QStringLiteral("10"));
    EXPECT_EQ(page_->ShownTask(), task_);
}

TEST_F(PropPageBasicTest, TypingInTheCommentAndLeavingIsOneStepWithTheCommentHint)
{
    task_->comment = L"メモ";
    Open(task_);
    // Each key writes the text into the task, while the undo step and the notice wait in
    // Deferred() until the burst ends.
    TypeInto(Comment(), QStringLiteral("abc"));
    EXPECT_EQ(task_->comment, L"メモabc") << "the task carries the text at once";
    EXPECT_TRUE(page_->Deferred().IsPending());
    EXPECT_EQ(UndoSteps(), 0u);
    // The host logs each request about the automatic save as a flag: false holds it off, true arms
    // it again.
    EXPECT_FALSE(host_.timer_resets.back()) << "no automatic save in the middle of typing";
    // Leaving the box ends the burst by itself; the clock is not advanced in this test.
    Check(1025)->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(UndoSteps(), 1u);
    EXPECT_EQ(main_.Kinds(), std::vector<DocChangeKind>{DocChangeKind::Comment}) << "only the comment changed";
    EXPECT_TRUE(host_.timer_resets.back());
    // One undo takes back the whole burst, not just its last letter.
    doc_->Undo();
    EXPECT_EQ(task_->comment, L"メモ");
}

TEST_F(PropPageBasicTest, TypingInTheNameCommitsAtTheFirstCheck300MsAfterTheLastKey)
{
    Open(task_);
    TypeInto(Name(), QStringLiteral("X"));
    // Each key restarts the wait. With X at 0 ms and Y at 250 ms, the step is due at 550 ms;
    // counted from the first key it would already be due at 300 ms.
    clock_.Advance(250);
    TypeInto(Name(), QStringLiteral("Y"));
    EXPECT_EQ(task_->name, L"作業XY");
    clock_.Advance(299);
    // At 549 ms the check finds the burst still open and returns false; one millisecond later the
    // same call commits and returns true. The test calls Check itself, so the result does not hang
    // on a real timer.
    EXPECT_FALSE(page_->Deferred().Check());
    EXPECT_EQ(UndoSteps(), 0u);
    clock_.Advance(1);
    EXPECT_TRUE(page_->Deferred().Check());
    EXPECT_EQ(UndoSteps(), 1u);
    EXPECT_EQ(main_.Kinds(), std::vector<DocChangeKind>{DocChangeKind::Tasks});
}

TEST_F(PropPageBasicTest, TypingBackToTheLoadedNameIsStoredToo)
{
    Open(task_);
    TypeInto(Name(), QStringLiteral("Z"));
    QTest::keyClick(Name(), Qt::Key_Backspace);
    // The task held "作業Z" after the first key. If the page skipped storing a text equal to the one
    // it loaded, the Z would stay in the task although the box no longer shows it.
    EXPECT_EQ(task_->name, L"作業");
    page_->Deferred().Commit();
    EXPECT_EQ(task_->name, L"作業");
}

// A burst of typing that ends on what the task held (a letter typed and
// deleted, the old name typed back) changed nothing: no step, no new version,
// no mark on the file, no notice. Ending on another name is one step.
TEST_F(PropPageBasicTest, TypingThatEndsOnWhatTheTaskHeldRecordsNothing)
{
    // A comment as read from a task file: its lines broken with "\r\n".
    const std::wstring comment = L"メモ\r\n二行目";
    // The box gives its line breaks back as "\n", so this comment differs from the box's text even
    // when nothing was typed. That difference alone must not count as a change.
    task_->comment = comment;
    task_->p = true;
    task_->deg = 3;
    struct Case {
        const char* label;
        const char* box;
        // The keys at the end of the box's text: \b is Backspace, \001 Ctrl+A.
        QString keys;
        // Whether the burst leaves an undo step; the version, the file's mark and the notice must
        // all agree with it.
        bool step;
        bool formatted = false; // the comment read as RTF another program wrote
    };
    // In the second row Ctrl+A selects the name so that "ab" replaces it, and a second Ctrl+A lets
    // "作業" replace that. The octal form \001 ends after three digits; written as \x01 the escape
    // would take the following "ab" as further hex digits. The row that records a step must stay
    // last: the rows share one document, and its undo list, the file's mark and the changed name
    // are not reset between them.
    const Case cases[] = {
        {"a letter typed into the name and deleted", "name1002", QStringLiteral("Z\b"), false},
        {"another name, then the old one typed back", "name1002", QStringLiteral("\001ab\001作業"), false},
        {"a letter typed into the comment and deleted", "comment1015", QStringLiteral("Z\b"), false},
        {"a letter typed into a formatted comment and deleted", "comment1015", QStringLiteral("Z\b"), false, true},
        {"a digit typed into the current value and deleted", "edit1037", QStringLiteral("5\b"), false},
        {"a letter typed and deleted, then another", "name1002", QStringLiteral("Z\bY"), true},
    };
    // The same two lines as written by another word processor: other bytes
    // than the box writes for them.
    const std::string rtf = "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fnil\\fcharset128 MS UI Gothic;}}"
                            "\\viewkind4\\uc1\\pard\\f0\\fs18 \\'83\\'81\\'83\\'82\\par\r\n"
                            "\\'93\\'f1\\'8d\\'73\\'96\\'da}\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The plain comment row leaves the task with the box's line breaks, so each row starts
        // again from the text as read.
        task_->comment = comment;
        task_->has_comment_rtf = c.formatted;
        task_->comment_rtf = c.formatted ? rtf : std::string();
        Open(task_);
        if (c.formatted) {
            ASSERT_EQ(Comment()->toPlainText(), QStringLiteral("メモ\n二行目"));
            // Makes sure the row proves something: if the box wrote the same bytes as the stored
            // ones, keeping them could not be told from writing them anew.
            ASSERT_NE(Comment()->GetRtf(), rtf);
        }
        const int32_t version = task_->ms;
        // The recorder collects notices over all rows, so the count below needs an empty list
        // here.
        main_.changes.clear();
        // The boxes are of two kinds, rich edits and line edits, so the control is found as a
        // plain widget and then cast to move its cursor to the end.
        QWidget* box = Find<QWidget>(QString::fromLatin1(c.box));
        box->setFocus();
        if (auto* text = qobject_cast<QTextEdit*>(box))
            text->moveCursor(QTextCursor::End);
        else
            qobject_cast<QLineEdit*>(box)->end(false);
        for (const QChar key : c.keys) {
            if (key == QLatin1Char('\b'))
                QTest::keyClick(box, Qt::Key_Backspace);
            else if (key == QChar(1))
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            else
                TypeText(box, QString(key));
        }
        // Even a burst that is back at the old text is pending; whether anything changed is
        // decided when it is committed.
        EXPECT_TRUE(page_->Deferred().IsPending());
        Check(1016)->setFocus();
        QApplication::processEvents();
        EXPECT_FALSE(page_->Deferred().IsPending());
        EXPECT_EQ(UndoSteps(), c.step ? 1u : 0u);
        EXPECT_EQ(task_->ms != version, c.step) << "a new version";
        EXPECT_EQ(Modified(file_), c.step);
        EXPECT_EQ(main_.changes.size(), c.step ? 1u : 0u);
        EXPECT_EQ(task_->name, c.step ? L"作業Y" : L"作業");
        // Three outcomes, none with a step. A formatted comment gets back its text and RTF exactly
        // as read. A plain comment that was typed in keeps the box's "\n". A comment whose box was
        // not typed in keeps its "\r\n".
        if (c.formatted) {
            EXPECT_EQ(task_->comment, comment) << "the text as it was read";
            EXPECT_TRUE(task_->has_comment_rtf);
            EXPECT_EQ(task_->comment_rtf.view(), rtf) << "the bytes as they were read";
        } else if (std::string(c.box) == "comment1015") {
            EXPECT_EQ(task_->comment, L"メモ\n二行目") << "the box's line break, written the same";
        } else {
            EXPECT_EQ(task_->comment, comment) << "a comment the user did not touch stays as it was read";
        }
        EXPECT_EQ(task_->deg, 3.0);
    }
}

TEST_F(PropPageBasicTest, PastedNameLosesLineBreaksAndTabs)
{
    Open(task_);
    Name()->setFocus();
    Name()->selectAll();
    // Inserted as one piece over the selected name, as a paste would be. The tab and the line
    // break are dropped, not turned into spaces, so three characters remain, and the task has them
    // without a commit.
    Name()->insertPlainText(QStringLiteral("一\t二\r\n三"));
    EXPECT_EQ(Name()->toPlainText(), QStringLiteral("一二三"));
    EXPECT_EQ(task_->name, L"一二三");
}

TEST_F(PropPageBasicTest, BroadcastWhileTypingCommitsThePendingStepFirst)
{
    CTask* other = AddTask(file_, L"別");
    Open(task_);
    TypeInto(Name(), QStringLiteral("!"));
    ASSERT_TRUE(page_->Deferred().IsPending());
    // Clears the file's mark after the typing, so that the mark found below can come from the
    // commit alone.
    MarkSaved(file_);
    // The selection has already moved when the broadcast arrives, so the commit has to go to the
    // task the page still shows and not to the selected one.
    Select(other);
    // Its address serves as a sender other than the page, which passes over notices carrying its
    // own address.
    int someone = 0;
    page_->OnAppMessage(UM_SELECTION_CHANGED, reinterpret_cast<uintptr_t>(&someone), 0);
    EXPECT_FALSE(page_->Deferred().IsPending());
    EXPECT_EQ(UndoSteps(), 1u) << "the burst is one committed step";
    EXPECT_TRUE(Modified(file_)) << "the file counts the change";
    EXPECT_FALSE(task_->dirty) << "the task was stamped";
    EXPECT_EQ(task_->name, L"作業!");
    EXPECT_EQ(page_->ShownTask(), other) << "then the page shows the new selection";
    EXPECT_EQ(Name()->toPlainText(), QStringLiteral("別"));

    // The page's own announcement does not reload it.
    const size_t steps = UndoSteps();
    page_->OnDocChange(DocChange{DocChangeKind::Tasks, page_->SenderAddress(), nullptr, nullptr});
    EXPECT_EQ(UndoSteps(), steps);
}

TEST_F(PropPageBasicTest, StateChecksSetTodayThroughTheDateRules)
{
    task_->stop = Day(2024, 5, 2);
    Open(task_);
    // The end fills in the missing begin but leaves the stop of May 2 alone; setting the begin by
    // itself, further down, is what clears the stop.
    Click(Check(1017));
    EXPECT_EQ(task_->end_act, DateValue::Today());
    EXPECT_EQ(task_->begin_act, DateValue::Today()) << "an end without a begin begins the same day";
    EXPECT_EQ(task_->stop, Day(2024, 5, 2));
    // The begin is checked by now, so this click clears it and takes the end along, since a task
    // cannot have ended without having begun.
    Click(Check(1016));
    EXPECT_TRUE(task_->begin_act.IsNull());
    EXPECT_TRUE(task_->end_act.IsNull());
    Click(Check(1016));
    EXPECT_EQ(task_->begin_act, DateValue::Today());
    EXPECT_TRUE(task_->stop.IsNull()) << "a new actual begin clears the stop";
    EXPECT_TRUE(Check(1016)->isChecked());
    EXPECT_FALSE(Check(1018)->isChecked());
    // Three clicks give three steps, although a single click changes up to two dates.
    EXPECT_EQ(UndoSteps(), 3u);
    EXPECT_EQ(main_.Kinds(), std::vector<DocChangeKind>(3, DocChangeKind::Tasks));
}

TEST_F(PropPageBasicTest, StopBeforeAFutureBeginPullsTheBeginBack)
{
    task_->begin_act = Day(2024, 5, 20);
    Open(task_);
    // Today is May 10 and the begin May 20. A stop may not lie before the begin, so the begin
    // moves to May 10 as well.
    Click(Check(1018));
    EXPECT_EQ(task_->stop, DateValue::Today());
    EXPECT_EQ(task_->begin_act, DateValue::Today());
}

TEST_F(PropPageBasicTest, PriorityAndProgressAreOneStepEach)
{
    Open(task_);
    Click(Radio(1024));
    EXPECT_EQ(task_->priority, -2);
    Click(Radio(1020));
    EXPECT_EQ(task_->priority, 2);
    // The value boxes stay hidden until the progress is switched on.
    EXPECT_FALSE(Value(1037)->isVisible());
    Click(Check(1025));
    EXPECT_TRUE(task_->p);
    EXPECT_TRUE(Value(1037)->isVisible());
    EXPECT_EQ(UndoSteps(), 3u);

    // Values are typed as one burst.
    Value(1038)->setFocus();
    // With the old maximum selected, the first digit replaces it. The digits are full-width and
    // must be read as 20, not refused or taken as 0.
    Value(1038)->selectAll();
    TypeText(Value(1038), QStringLiteral("２０"));
    EXPECT_EQ(task_->deg_max, 20.0);
    Check(1016)->setFocus();
    QApplication::processEvents();
    // The two clicks on the priority and the one on the switch made three steps; the two digits
    // together add one.
    EXPECT_EQ(UndoSteps(), 4u);
}

TEST_F(PropPageBasicTest, ClickInTheValueAreaSwitchesTheProgressOn)
{
    Open(task_);
    QWidget* area = Find<QWidget>(QStringLiteral("valueArea"));
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(task_->p);
    // A second click in the same place must not act as a toggle, so the step count stays at 1.
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(task_->p) << "the area only switches it on";
    EXPECT_EQ(UndoSteps(), 1u);
}

TEST_F(PropPageBasicTest, FolderShowsItsSummedValuesAndNoPriority)
{
    folder_->p = true;
    // The only child that counts its progress, with 4 of 8, so the folder's sums are those very
    // numbers.
    CTask* child = AddTask(folder_, L"子");
    child->p = true;
    child->deg = 4;
    child->deg_max = 8;
    Open(folder_);
    // No button is checked at all, unlike a task of priority 0, which shows 1022 checked.
    for (int id : {1020, 1021, 1022, 1023, 1024}) {
        EXPECT_FALSE(Radio(id)->isChecked()) << id;
        EXPECT_FALSE(Radio(id)->isEnabled()) << id;
    }
    for (int id : {1016, 1017, 1018})
        EXPECT_FALSE(Check(id)->isEnabled()) << id;
    // The progress switch is the one check box a folder keeps, since it decides whether the sums
    // are shown.
    EXPECT_TRUE(Check(1025)->isEnabled());
    EXPECT_FALSE(Value(1037)->isVisible());
    EXPECT_TRUE(ValueLabel(1037)->isVisible());
    EXPECT_EQ(ValueLabel(1037)->text(), QStringLiteral("4"));
    EXPECT_EQ(ValueLabel(1038)->text(), QStringLiteral("8"));
    // The state checks refuse a folder whatever enabled them.
    Check(1016)->setEnabled(true);
    // Enabled by hand, the box takes the click, so the refusal has to come from the page's handler
    // and not from the greyed control.
    Click(Check(1016));
    EXPECT_TRUE(folder_->begin_act.IsNull());
    EXPECT_EQ(UndoSteps(), 0u);
}

TEST_F(PropPageBasicTest, ReadOnlyTaskIsShownAndNeverChanged)
{
    task_->comment = L"元";
    // Set before Open, because the page decides while loading which controls to lock.
    Record(file_).writable = false;
    Open(task_);
    EXPECT_TRUE(Name()->isReadOnly());
    EXPECT_TRUE(Comment()->isReadOnly());
    for (int id : {1016, 1017, 1018, 1025})
        EXPECT_FALSE(Check(id)->isEnabled()) << id;
    // The priority is greyed like the check boxes; enabled, the store
    // still refuses.
    for (int id = 1020; id <= 1024; ++id)
        EXPECT_FALSE(Radio(id)->isEnabled()) << id;
    Radio(1024)->setEnabled(true);
    Click(Radio(1024));
    EXPECT_EQ(task_->priority, 0);
    // The click had moved the mark to 1024. After the refusal the page loads the task again, and
    // the mark returns to 1022 for priority 0.
    EXPECT_TRUE(Radio(1022)->isChecked()) << "reloaded";
    Check(1025)->setEnabled(true);
    Click(Check(1025));
    EXPECT_FALSE(task_->p);
    // Unlocks the box by hand so that the key reaches it; the text must still be stopped on its
    // way to the task.
    Comment()->setReadOnly(false);
    TypeInto(Comment(), QStringLiteral("x"));
    EXPECT_EQ(task_->comment, L"元");
    EXPECT_EQ(UndoSteps(), 0u);
    EXPECT_TRUE(doc_->pending_change.before_images.empty()) << "nothing noted";
}

TEST_F(PropPageBasicTest, StoreForATaskThePageDoesNotShowIsRefusedWithTheBox)
{
    CTask* other = AddTask(file_, L"別");
    Open(task_);
    // The page still shows task_ while the document has another task selected. Storing by
    // selection would write the wrong task, so the page refuses and both names stay as they were.
    Select(other); // no broadcast reached the page
    TypeInto(Name(), QStringLiteral("?"));
    // Must be an ASSERT: back() on an empty list is undefined, so the test has to stop here.
    ASSERT_FALSE(host_.boxes.empty());
    EXPECT_NE(host_.boxes.back().text.find(L"(277)"), std::wstring::npos);
    EXPECT_EQ(other->name, L"別");
    EXPECT_EQ(task_->name, L"作業");
    EXPECT_EQ(UndoSteps(), 0u);
}

TEST_F(PropPageBasicTest, SplitterDragClampsTheNameHeightAndHoldsTheAutoSave)
{
    Open(task_);
    QWidget* splitter = Splitter();
    // The smallest height is one line of the name's font plus 12 pixels, but at least 20, so it
    // depends on the font in use and is computed here.
    const int textFloor = std::max(20, QFontMetrics(Name()->font()).boundingRect(QStringLiteral("あ")).height() + 12);
    struct Case {
        const char* name;
        int dy;
        int height;
    };
    // Each drag starts from the height the one before left. From the floor, 500 pixels down stops
    // at the upper limit of 80; the last drag does not move and so keeps 80, yet it must hold off
    // and arm the save like the others.
    const Case cases[] = {{"far up", -500, textFloor}, {"far down", 500, 80}, {"a little", 0, 80}};
    for (const Case& c : cases) {
        // Emptied so that back() speaks of this drag and not of an earlier one.
        host_.timer_resets.clear();
        const QPoint start(5, 1);
        QTest::mousePress(splitter, Qt::LeftButton, {}, start);
        QTest::mouseMove(splitter, start + QPoint(0, c.dy));
        ASSERT_FALSE(host_.timer_resets.empty());
        EXPECT_FALSE(host_.timer_resets.back()) << c.name << ": held off during the drag";
        QTest::mouseRelease(splitter, Qt::LeftButton, {}, start + QPoint(0, c.dy));
        EXPECT_TRUE(host_.timer_resets.back()) << c.name << ": armed again";
        EXPECT_EQ(page_->NameHeight(), c.height) << c.name;
        EXPECT_EQ(Name()->height(), c.height) << c.name;
        // The height is in the profile as soon as the button is released, not just when the page
        // closes.
        EXPECT_EQ(GetVornApp()->GetProfile().GetInt(L"Property.Basic", L"NameCY", 0), c.height) << c.name;
    }
}

TEST_F(PropPageBasicTest, SplitterDragLosingItsButtonEndsAndReArms)
{
    Open(task_);
    QWidget* splitter = Splitter();
    QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(5, 1));
    ASSERT_FALSE(host_.timer_resets.back());
    // The release went elsewhere: the next move comes without the button.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 30), splitter->mapToGlobal(QPointF(5, 30)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // The move is built by hand with no button held, which is how the splitter learns that the
    // release was missed; it then ends the drag and arms the save.
    QApplication::sendEvent(splitter, &move);
    EXPECT_TRUE(host_.timer_resets.back());
    // Closing the page in the middle of a drag arms it as well.
    QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(5, 1));
    ASSERT_FALSE(host_.timer_resets.back());
    // A closed page gets no further mouse events, so its destruction has to arm the save;
    // otherwise the save would stay held off.
    page_.reset();
    EXPECT_TRUE(host_.timer_resets.back());
}

TEST_F(PropPageBasicTest, FocusQuestionsConcernTheComment)
{
    Open(task_);
    // The page passes the focus on to the comment, and the question that follows is answered with
    // 1 for the comment alone: the name lies on the same page and gives 0.
    page_->OnAppMessage(UM_PAGE_FOCUS, 0, 0);
    EXPECT_EQ(QApplication::focusWidget(), Comment());
    EXPECT_EQ(page_->OnAppMessage(UM_PAGE_HAS_FOCUS, 0, 0), 1);
    Name()->setFocus();
    EXPECT_EQ(page_->OnAppMessage(UM_PAGE_HAS_FOCUS, 0, 0), 0);
}

TEST_F(PropPageBasicTest, TaskLinkPostsAWholeNameSearch)
{
    GetVornApp()->GetProfile().SetBool(L"Property.Comment", L"LinkTask", 1);
    GetVornApp()->GetProfile().SetString(L"Property.Comment", L"LinkTaskKeywords", L"#");
    task_->comment = L"#設計";
    Open(task_);
    page_->OnAppMessage(UM_SETTINGS_CHANGED, 0, 0);
    const auto links = Comment()->GetLinkRanges();
    ASSERT_EQ(links.size(), 1u);
    // Calls the click handler directly with the marked range. The link covers "#設計", while the
    // search gets the name without its keyword "#".
    Comment()->on_link_click(links[0].first, links[0].second);
    ASSERT_EQ(main_.posted.size(), 1u);
    EXPECT_EQ(main_.posted[0].message, UM_FIND);
    // The request travels as a pointer in wParam and is read after the handler has returned, so it
    // must not be a local of that handler.
    const auto* request = reinterpret_cast<const FindRequest*>(main_.posted[0].wParam);
    EXPECT_EQ(request->text, L"設計");
    EXPECT_EQ(request->whole_text, 1);
    EXPECT_EQ(request->comments, 0);
}

TEST_F(PropPageBasicTest, WaitingTaskTakesItsPriorityButNotItsTextsOrStates)
{
    CTask* chain = AddTask(file_, L"順番", true);
    // Makes the folder's tasks follow one another: the second has to wait as long as the first is
    // not finished, which the wait state of 2 confirms.
    chain->relationship = 1;
    AddTask(chain, L"前");
    CTask* waiting = AddTask(chain, L"後");
    ASSERT_EQ(waiting->GetWaitState(), 2);
    Open(waiting);
    EXPECT_TRUE(Name()->isReadOnly());
    EXPECT_FALSE(Check(1016)->isEnabled());
    EXPECT_FALSE(Check(1025)->isEnabled());
    EXPECT_TRUE(Radio(1021)->isEnabled());
    Click(Radio(1021));
    EXPECT_EQ(waiting->priority, 1);
    EXPECT_EQ(waiting->name, L"後");
    EXPECT_EQ(UndoSteps(), 1u);
    Check(1016)->setEnabled(true);
    // The first click made the one step. This one gets past the greyed box and must be refused
    // without a date or a second step.
    Click(Check(1016));
    EXPECT_TRUE(waiting->begin_act.IsNull()) << "a waiting task does not start";
    EXPECT_EQ(UndoSteps(), 1u);
}

TEST_F(PropPageBasicTest, FormattedCommentIsStoredAsRtfBesideThePlainText)
{
    CRichEditCtrl2 source(true);
    source.setPlainText(QStringLiteral("太字"));
    source.selectAll();
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    source.textCursor().mergeCharFormat(bold);
    task_->comment = L"太字";
    task_->has_comment_rtf = true;
    // The RTF comes from a separate box, so the task starts with formatting in the form the page
    // itself reads and writes.
    task_->comment_rtf = source.GetRtf();
    Open(task_);
    ASSERT_TRUE(Comment()->IsFormatted());
    EXPECT_EQ(Comment()->toPlainText(), QStringLiteral("太字"));
    TypeInto(Comment(), QStringLiteral("ok"));
    page_->Deferred().Commit();
    EXPECT_EQ(task_->comment, L"太字ok");
    EXPECT_TRUE(task_->has_comment_rtf);
    // The source box still holds the text without "ok", so equal RTF would mean that only the
    // plain text had been stored.
    EXPECT_NE(task_->comment_rtf, source.GetRtf()) << "the RTF follows the text";
    EXPECT_EQ(main_.Kinds(), std::vector<DocChangeKind>{DocChangeKind::Comment});

    // Reloaded from the stored RTF, the text and its bold run come back.
    Select(nullptr);
    // Showing no task empties the box, so the text found after the next selection must have been
    // loaded from the task and not left over.
    page_->OnAppMessage(UM_SELECTION_CHANGED, 0, 0);
    EXPECT_TRUE(Comment()->toPlainText().isEmpty());
    Select(task_);
    page_->OnAppMessage(UM_SELECTION_CHANGED, 0, 0);
    EXPECT_EQ(Comment()->toPlainText(), QStringLiteral("太字ok"));
    QTextCursor first(Comment()->document());
    // A cursor reports the format of the character before it, so position 1 asks about "太".
    first.setPosition(1);
    EXPECT_EQ(first.charFormat().fontWeight(), QFont::Bold);
}

TEST_F(PropPageBasicTest, RtfFlagWithoutRtfTextKeepsThePlainComment)
{
    task_->comment = L"平文";
    // The RTF itself stays empty. The box still goes into formatted mode but is filled from the
    // plain comment; loading the empty RTF would show, and later store, an empty text.
    task_->has_comment_rtf = true;
    Open(task_);
    EXPECT_TRUE(Comment()->IsFormatted());
    EXPECT_EQ(Comment()->toPlainText(), QStringLiteral("平文"));
    EXPECT_EQ(UndoSteps(), 0u) << "loading stores nothing";
}
