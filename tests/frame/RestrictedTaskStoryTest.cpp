// A task whose editing its owner list keeps from the user, in the running
// program: F2, Delete and a drag of its row leave it as it is and say why;
// 実績をクリア and 一括移動 on its folder change the other tasks and say how
// many they left unchanged. Every key, drag and pen that would change a
// restricted task, a folder restricted to others or a free folder holding a
// restricted task leaves them as they are, in the window and in the saved
// file, and says why.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"

#include "dialogs/DlgMoveAll.h"
#include "document/DocChange.h"
#include "foundation/app/VornApp.h"
#include "foundation/base/Guid.h"
#include "foundation/settings/Profile.h"
#include "foundation/text/TextHelpers.h"
#include "model/UserNameList.h"
#include "panes/BarList.h"
#include "panes/BarListCtrl.h"
#include "panes/BarShortcut.h"
#include "panes/BarShortcutCtrl.h"
#include "panes/ShortcutEntries.h"
#include "shell/frame/FrameCommands.h"
#include "shell/frame/HelpCommands.h"
#include "shell/frame/MainFrame.h"
#include "view/DlgEditValuePopup.h"

#include <QAbstractButton>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

const DateValue kDay = DateValue::FromDate(2024, 5, 2);

class RestrictedTaskStoryTest : public frametest::DialogStoryTest {
protected:
    void TearDown() override
    {
        answers_.stop();
        DialogStoryTest::TearDown();
    }

    // A folder "作業" with "公開" and "機密" (or, not `inFolder`, the two
    // tasks at the top of the plan, where their names lie in the list's
    // first column); only "機密" is kept from the user (its editing is
    // restricted to someone else). Both were begun and are planned.
    void StartOnPlan(bool inFolder)
    {
        TaskPtr plan = NewPlan();
        CTask* work = inFolder ? MakeTask(plan.get(), L"作業", true) : plan.get();
        for (const wchar_t* name : {L"公開", L"機密"}) {
            CTask* task = MakeTask(work, name);
            task->begin = kDay;
            task->end = kDay + 1.0;
            task->begin_act = kDay;
        }
        CTask* secret = work->children.back().get();
        secret->owners.owner_mode = kOwnerRestrictEdit;
        secret->owners.names.push_back(InternString(L"他の人"));
        StartOn(plan);
        ASSERT_TRUE(Doc()->IsTaskRestricted(Find(L"機密")));
        ASSERT_FALSE(Doc()->IsTaskRestricted(Find(L"公開")));
        ListenToBoxes();
    }
    // Boxes are read; a question is answered はい, the rest closed.
    void ListenToBoxes()
    {
        watchdog_.stop();
        answers_.stop();
        QObject::disconnect(&answers_, nullptr, nullptr, nullptr);
        boxes_.clear();
        answers_.setInterval(10);
        QObject::connect(&answers_, &QTimer::timeout, [this]() {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr)
                return;
            boxes_.push_back(box->text().toStdString());
            if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                yes->click();
            else
                box->close();
        });
        answers_.start();
    }
    // The boxes shown since the last call.
    std::vector<std::string> TakeBoxes()
    {
        RunLoop(100);
        std::vector<std::string> shown;
        shown.swap(boxes_);
        return shown;
    }

    // The plan of the table: a free folder holding a restricted task, a free
    // folder, a folder restricted to others and a free task; the tasks of
    // the restricted folder come in reverse name order and all are planned.
    //   公開フォルダ { 公開, 機密 (restricted), 公開箱 { 箱の中 } }
    //   自由 { 自由1 }
    //   作業 (restricted) { 作業2, 作業1 }
    //   単独
    // With `bookmarked`, 公開 and 機密 are bookmarked.
    void StartOnRestrictions(bool bookmarked = false)
    {
        TaskPtr plan = NewPlan();
        CTask* open = MakeTask(plan.get(), L"公開フォルダ", true);
        MakeTask(open, L"公開");
        CTask* secret = MakeTask(open, L"機密");
        secret->owners.owner_mode = kOwnerRestrictEdit;
        secret->owners.names.push_back(InternString(L"他の人"));
        MakeTask(MakeTask(open, L"公開箱", true), L"箱の中");
        MakeTask(MakeTask(plan.get(), L"自由", true), L"自由1");
        CTask* work = MakeTask(plan.get(), L"作業", true);
        work->owners.owner_mode = kOwnerRestrictEdit;
        work->owners.names.push_back(InternString(L"他の人"));
        MakeTask(work, L"作業2");
        MakeTask(work, L"作業1");
        MakeTask(plan.get(), L"単独");
        Find(plan.get(), L"公開")->bookmark = secret->bookmark = bookmarked;
        int day = 0;
        for (CTask* task : {Find(plan.get(), L"公開"), secret, Find(plan.get(), L"作業2"), Find(plan.get(), L"作業1"),
                            Find(plan.get(), L"単独")}) {
            task->begin = kDay + double(day);
            task->end = kDay + double(day + 1);
            ++day;
        }
        ASSERT_NO_FATAL_FAILURE(StartOn(plan));
        for (const wchar_t* name : {L"機密", L"作業", L"作業1", L"作業2"})
            ASSERT_TRUE(Doc()->IsTaskRestricted(Find(name))) << Utf8FromWide(name);
        for (const wchar_t* name : {L"公開フォルダ", L"公開", L"自由", L"単独"})
            ASSERT_FALSE(Doc()->IsTaskRestricted(Find(name))) << Utf8FromWide(name);
        ListenToBoxes();
    }
    static CTask* Find(CTask* node, const std::wstring& name) { return FindBelow(node, name); }
    using PlanStoryTest::Find;

    // What the restricted tasks are, as text: for each, its folder, its
    // place there, its id, its planned begin and its priority; and the
    // children of the restricted folder in their order.
    static std::string Restricted(const CTask* file)
    {
        std::string text;
        for (const wchar_t* name : {L"機密", L"作業", L"作業1", L"作業2"}) {
            const CTask* task = FindBelow(const_cast<CTask*>(file), name);
            text += Utf8FromWide(name) + ":";
            if (task == nullptr) {
                text += " gone\n";
                continue;
            }
            size_t place = 0;
            while (task->parent->children[place].get() != task)
                ++place;
            text += " in " + Utf8FromWide(task->parent == file ? std::wstring(L"(file)") : task->parent->name) +
                    " #" + std::to_string(place) + " id " + Utf8FromWide(GuidToWString(task->id)) + " begin " +
                    std::to_string(task->begin.Value()) + " priority " + std::to_string(int(task->priority)) +
                    " children";
            for (const TaskPtr& child : task->children)
                text += " " + Utf8FromWide(child->name);
            text += "\n";
        }
        return text;
    }
    // The restricted tasks as the saved plan holds them after Ctrl+S.
    std::string SavedRestricted()
    {
        QTest::keyClick(List(), Qt::Key_S, Qt::ControlModifier);
        RunLoop(100);
        CTaskFile saved;
        if (!testsupport::ReadTaskFile(WidePath(plan_), saved))
            return "unreadable";
        return Restricted(saved.GetRoot().get());
    }

    // A point in the chart on the task's row.
    QPoint ChartPoint(const CTask* task) const
    {
        const QRect row = List()->ItemRect(List()->FindItem(task));
        for (int x = List()->viewport()->width() - 30; x > 0; x -= 10)
            if (List()->DayAt({x, row.center().y()}) >= 0)
                return {x, row.center().y()};
        return {};
    }
    // The row pressed on its name, moved onto the target's name (`dy`
    // pixels below its middle) in four steps, and let go.
    void Drag(CTask* task, CTask* target, int dy = 0)
    {
        const QPoint from = NamePoint(task);
        const QPoint to = NamePoint(target) + QPoint(0, dy);
        QTest::mousePress(List()->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        RunLoop(20);
        for (int step = 1; step <= 4; ++step) {
            QTest::mouseMove(List()->viewport(), from + (to - from) * step / 4);
            RunLoop(20);
        }
        QTest::mouseRelease(List()->viewport(), Qt::LeftButton, Qt::NoModifier, to);
        RunLoop(30);
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(List(), Qt::Key(key), modifiers);
        RunLoop(30);
    }

    QTimer answers_;
};

} // namespace

TEST_F(RestrictedTaskStoryTest, F2DeleteAndADragSayWhyTheTaskStays)
{
    ASSERT_NO_FATAL_FAILURE(StartOnPlan(false));
    CTask* secret = Find(L"機密");
    Click(secret);
    ASSERT_EQ(Doc()->GetSelectedTask(), secret);
    TakeBoxes();

    QTest::keyClick(List(), Qt::Key_F2);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"このタスクは編集が制限されているため、名前を変更できません。"});
    EXPECT_FALSE(List()->EditPopup().IsOpen());

    QTest::keyClick(List(), Qt::Key_Delete);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"このタスクは編集が制限されているため、削除できません。"});
    EXPECT_EQ(Find(L"機密"), secret);
    EXPECT_FALSE(Doc()->IsInRecycler(secret));

    // The row dragged onto the task above it and let go.
    const QPoint from = NamePoint(secret);
    const QPoint to = NamePoint(Find(L"公開"));
    ASSERT_EQ(List()->ColumnAt(from), 0) << "a row is dragged by its name";
    QTest::mousePress(List()->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    RunLoop(20);
    EXPECT_FALSE(List()->IsRowDragging());
    for (int step = 1; step <= 4; ++step) {
        QTest::mouseMove(List()->viewport(), from + (to - from) * step / 4);
        RunLoop(20);
    }
    QTest::mouseRelease(List()->viewport(), Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"このタスクは編集が制限されているため、移動できません。"});
    EXPECT_EQ(secret->parent, PlanFile());
    EXPECT_EQ(secret->parent->children.back().get(), secret);

    // A plain click on the row says nothing.
    Click(Find(L"公開"));
    Click(secret);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{});
}

TEST_F(RestrictedTaskStoryTest, BulkChangesOfTheFolderSayHowManyTheyLeftAlone)
{
    ASSERT_NO_FATAL_FAILURE(StartOnPlan(true));
    CTask* open = Find(L"公開");
    CTask* secret = Find(L"機密");
    Click(Find(L"作業"));
    TakeBoxes();

    // 実績をクリア: asked first, then told.
    ASSERT_TRUE(Trigger(33047));
    const std::vector<std::string> cleared = TakeBoxes();
    ASSERT_EQ(cleared.size(), 2u);
    EXPECT_NE(cleared[0].find("実績情報のクリアを行なってよろしいですか"), std::string::npos) << cleared[0];
    EXPECT_EQ(cleared[1], "編集が制限されている 1 件のタスクは変更されませんでした。");
    EXPECT_TRUE(open->begin_act.IsNull());
    EXPECT_EQ(secret->begin_act, kDay);

    // 一括移動 by three days.
    int runs = 0;
    frame::SetDialogRunner([&runs](QDialog& dialog) {
        auto* move = dynamic_cast<CDlgMoveAll*>(&dialog);
        if (move == nullptr)
            return int(QDialog::Rejected);
        ++runs;
        move->show();
        QSpinBox* days = move->findChild<QSpinBox*>();
        days->setValue(3);
        for (QPushButton* button : move->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("実行"))
                QTest::mouseClick(button, Qt::LeftButton);
        return move->result();
    });
    ASSERT_TRUE(Trigger(32910));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"編集が制限されている 1 件のタスクは移動されませんでした。"});
    EXPECT_EQ(open->begin, kDay + 3.0);
    EXPECT_EQ(secret->begin, kDay);
}

// Each key, drag and pen that would change a restricted task, a folder
// restricted to others or a free folder holding a restricted task, as the
// user gives it in the window: the box says why, and the restricted tasks
// stand as they were, in the window and in the saved plan.
TEST_F(RestrictedTaskStoryTest, EveryChangeOfARestrictedTaskOrFolderIsRefusedAndSaid)
{
    const std::string secretRefused = "このタスクは編集が制限されているため、";
    const std::string workRefused = "フォルダ「作業」は編集が制限されているため、";
    const std::string holderRefused = "フォルダ「公開フォルダ」には編集が制限されているタスクが含まれているため、";
    struct Case {
        const char* what;
        const wchar_t* row; // clicked first
        std::function<void()> act;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        // The restricted task.
        {"Ctrl+X on the task", L"機密", [&] { Key(Qt::Key_X, Qt::ControlModifier); },
         {secretRefused + "切り取りできません。"}},
        {"Shift+Delete on the task", L"機密", [&] { Key(Qt::Key_Delete, Qt::ShiftModifier); },
         {secretRefused + "切り取りできません。"}},
        {"Ctrl+Up on the task", L"機密", [&] { Key(Qt::Key_Up, Qt::ControlModifier); },
         {secretRefused + "移動できません。"}},
        {"Ctrl+Down on the task", L"機密", [&] { Key(Qt::Key_Down, Qt::ControlModifier); },
         {secretRefused + "移動できません。"}},
        {"Ctrl+Left on the task", L"機密", [&] { Key(Qt::Key_Left, Qt::ControlModifier); },
         {secretRefused + "移動できません。"}},
        {"Ctrl+Right on the task", L"機密", [&] { Key(Qt::Key_Right, Qt::ControlModifier); },
         {secretRefused + "移動できません。"}},
        {"S on the task", L"機密", [&] { Key(Qt::Key_S); }, {secretRefused + "変更できません。"}},
        {"Alt+Right on the task", L"機密", [&] { Key(Qt::Key_Right, Qt::AltModifier); },
         {secretRefused + "移動できません。"}},
        {"Ctrl+2 on the task", L"機密", [&] { Key(Qt::Key_2, Qt::ControlModifier); },
         {secretRefused + "変更できません。"}},
        {"Ctrl+Shift+C on the task", L"機密", [&] { Key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier); },
         {secretRefused + "変更できません。"}},
        {"the plan pen on the task's chart", L"機密",
         [&] {
             Key(Qt::Key_F6);
             QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, ChartPoint(Find(L"機密")));
             RunLoop(30);
             Key(Qt::Key_F5);
         },
         {secretRefused + "変更できません。"}},
        {"the plan pen with Shift on a free task, the restricted one selected too", L"公開",
         [&] {
             QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::ControlModifier, NamePoint(Find(L"機密")));
             RunLoop(30);
             Key(Qt::Key_F6);
             const QPoint from = ChartPoint(Find(L"公開"));
             QPoint to = from;
             while (List()->DayAt(to) >= 0 && List()->DayAt(to) > List()->DayAt(from) - 2)
                 to.rx() -= 1;
             QTest::mousePress(List()->viewport(), Qt::LeftButton, Qt::ShiftModifier, from);
             QTest::mouseMove(List()->viewport(), to);
             RunLoop(30);
             QTest::mouseRelease(List()->viewport(), Qt::LeftButton, Qt::ShiftModifier, to);
             RunLoop(30);
             Key(Qt::Key_F5);
         },
         {"編集が制限されている 1 件のタスクは移動されませんでした。"}},
        // The folder restricted to others.
        {"Ctrl+V into the folder", L"単独",
         [&] {
             Key(Qt::Key_C, Qt::ControlModifier);
             Click(Find(L"作業"));
             Key(Qt::Key_V, Qt::ControlModifier);
         },
         {workRefused + "貼り付けできません。"}},
        {"Ctrl+V beside a task of the folder", L"単独",
         [&] {
             Key(Qt::Key_C, Qt::ControlModifier);
             Click(Find(L"作業1"));
             Key(Qt::Key_V, Qt::ControlModifier);
         },
         {workRefused + "貼り付けできません。"}},
        {"Insert into the folder", L"作業", [&] { Key(Qt::Key_Insert); }, {workRefused + "タスクを追加できません。"}},
        {"Ctrl+F into the folder", L"作業", [&] { Key(Qt::Key_F, Qt::ControlModifier); },
         {workRefused + "タスクを追加できません。"}},
        {"N on the folder", L"作業", [&] { Key(Qt::Key_N); }, {workRefused + "並べ替えできません。"}},
        {"D on the folder", L"作業", [&] { Key(Qt::Key_D); }, {workRefused + "並べ替えできません。"}},
        {"N on a task of the folder", L"作業1", [&] { Key(Qt::Key_N); }, {workRefused + "並べ替えできません。"}},
        {"Ctrl+X on the folder", L"作業", [&] { Key(Qt::Key_X, Qt::ControlModifier); },
         {secretRefused + "切り取りできません。"}},
        {"Ctrl+Up on the folder", L"作業", [&] { Key(Qt::Key_Up, Qt::ControlModifier); },
         {secretRefused + "移動できません。"}},
        {"a free task dragged into the folder", L"単独", [&] { Drag(Find(L"単独"), Find(L"作業")); },
         {workRefused + "移動できません。"}},
        // The free folder that holds the restricted task.
        {"Delete on the holding folder", L"公開フォルダ", [&] { Key(Qt::Key_Delete); },
         {holderRefused + "削除できません。"}},
        {"Ctrl+X on the holding folder", L"公開フォルダ", [&] { Key(Qt::Key_X, Qt::ControlModifier); },
         {holderRefused + "切り取りできません。"}},
        {"Ctrl+Right on the holding folder", L"公開フォルダ", [&] { Key(Qt::Key_Right, Qt::ControlModifier); },
         {holderRefused + "移動できません。"}},
        {"the holding folder dragged into another", L"公開フォルダ",
         [&] { Drag(Find(L"公開フォルダ"), Find(L"自由")); }, {holderRefused + "移動できません。"}},
        {"Delete on a free task and the holding folder", L"単独",
         [&] {
             QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::ControlModifier, NamePoint(Find(L"公開フォルダ")));
             RunLoop(30);
             Key(Qt::Key_Delete);
         },
         {"編集が制限されているタスクを含む 1 件のフォルダは削除されませんでした。"}},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(StartOnRestrictions()) << c.what;
        const std::string before = Restricted(PlanFile());
        Click(Find(c.row));
        TakeBoxes();
        c.act();
        EXPECT_EQ(TakeBoxes(), c.boxes) << c.what;
        EXPECT_EQ(Restricted(PlanFile()), before) << c.what;
        EXPECT_EQ(SavedRestricted(), before) << c.what;
        TakeBoxes();
        answers_.stop();
        Exit();
    }
}

// The menus grey what a restriction can only refuse; the commands whose keys
// say why stay enabled.
TEST_F(RestrictedTaskStoryTest, TheMenusGreyWhatARestrictionRefuses)
{
    ASSERT_NO_FATAL_FAILURE(StartOnRestrictions());
    struct Case {
        const wchar_t* row;
        int command;
        bool enabled;
    };
    const Case cases[] = {
        {L"機密", 32938, false},        // 上に移動
        {L"機密", 32939, false},        // 下に移動
        {L"機密", 32940, false},        // 上位階層に移動
        {L"機密", 57635, true},         // 切り取り (Ctrl+X says why)
        {L"作業", 32910, false},        // 一括移動
        {L"作業", 33130, false},        // 優先度で並べ替え
        {L"作業", 32869, true},         // 名前順 (N says why)
        {L"作業", 57637, false},        // 貼り付け: nothing copied yet
        {L"作業1", 32938, false},
        {L"公開フォルダ", 32939, true}, // within its folder
        {L"公開フォルダ", 32910, true},
        {L"自由", 32910, true},
        {L"単独", 32938, true},
    };
    for (const Case& c : cases) {
        Click(Find(c.row));
        Frame()->RefreshCommands();
        QAction* action = Frame()->Action(c.command);
        ASSERT_NE(action, nullptr) << c.command;
        EXPECT_EQ(action->isEnabled(), c.enabled) << Utf8FromWide(c.row) << " " << c.command;
    }
}

// A free task dropped beside a restricted one in a free folder moves there:
// nothing restricted changes, so nothing refuses it.
TEST_F(RestrictedTaskStoryTest, AFreeTaskDroppedBesideARestrictedOneMoves)
{
    ASSERT_NO_FATAL_FAILURE(StartOnRestrictions());
    const std::string before = Restricted(PlanFile());
    Click(Find(L"単独"));
    TakeBoxes();
    // On the lower half of its row: behind it.
    Drag(Find(L"単独"), Find(L"機密"), List()->ItemRect(List()->FindItem(Find(L"機密"))).height() / 4);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{});
    CTask* moved = Find(L"単独");
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->parent, Find(L"公開フォルダ"));
    EXPECT_EQ(moved->GetPrevious(), Find(L"機密"));
    EXPECT_EQ(Restricted(PlanFile()), before);
}

// The To-Do pane's check box of a restricted task leaves its mark as it is
// and says why.
TEST_F(RestrictedTaskStoryTest, TheToDoCheckBoxOfARestrictedTaskSaysWhyItsMarkStays)
{
    ASSERT_NO_FATAL_FAILURE(StartOnRestrictions());
    const std::string before = Restricted(PlanFile());
    GetVornApp()->GetProfile().Set(keys::ToDoEnableCheck, true);
    AnnounceSettingsChanged();
    RunLoop(100);
    QDockWidget* dock = Frame()->Pane(frame::FramePane::ToDo);
    ASSERT_NE(dock, nullptr);
    dock->show();
    auto* todo = dynamic_cast<CBarList*>(dock->widget());
    ASSERT_NE(todo, nullptr);
    CBarListCtrl* rows = todo->List();
    int row = -1;
    for (int i = 0; i < rows->GetItemCount(); ++i)
        if (rows->GetItemTask(i) == Find(L"機密"))
            row = i;
    ASSERT_GE(row, 0);
    rows->EnsureVisible(row);
    RunLoop(30);
    const QRect rect = rows->GetItemRect(row);
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    RunLoop(30);
    ASSERT_EQ(Doc()->GetSelectedTask(), Find(L"機密"));
    TakeBoxes();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(rect.left() + rows->CheckBoxOffset() + 6, rect.center().y()));
    RunLoop(30);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"このタスクは編集が制限されているため、変更できません。"});
    EXPECT_FALSE(IsDateSet(Find(L"機密")->check));
    EXPECT_TRUE(Doc()->undo_list.empty());
    EXPECT_EQ(SavedRestricted(), before);
}

// Enter on a restricted task's row of the To-Do pane says why its dates
// stay; the Enter that answers the box answers it once: its release, which
// comes to the box that has gone or to the pane, asks nothing again.
TEST_F(RestrictedTaskStoryTest, EnterInTheToDoPaneSaysWhyOnce)
{
    struct Case {
        const char* what;
        // Where the release of the answering Enter comes.
        bool toTheBox;
    };
    const Case cases[] = {
        {"the release comes to the box that has gone", true},
        {"the release comes to the pane", false},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(StartOnRestrictions()) << c.what;
        answers_.stop();
        QDockWidget* dock = Frame()->Pane(frame::FramePane::ToDo);
        ASSERT_NE(dock, nullptr);
        dock->show();
        auto* todo = dynamic_cast<CBarList*>(dock->widget());
        ASSERT_NE(todo, nullptr);
        CBarListCtrl* rows = todo->List();
        int row = -1;
        for (int i = 0; i < rows->GetItemCount(); ++i)
            if (rows->GetItemTask(i) == Find(L"機密"))
                row = i;
        ASSERT_GE(row, 0) << c.what;
        rows->EnsureVisible(row);
        RunLoop(30);
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, rows->GetItemRect(row).center());
        RunLoop(30);
        ASSERT_EQ(Doc()->GetSelectedTask(), Find(L"機密")) << c.what;
        rows->setFocus();
        RunLoop(30);

        // Each box is read and answered with Enter, pressed on its button
        // and let go where the case says.
        std::vector<std::string> shown;
        QPointer<QMessageBox> answered;
        QTimer user;
        user.setInterval(15);
        QObject::connect(&user, &QTimer::timeout, [&]() {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || box == answered.data())
                return;
            answered = box;
            shown.push_back(box->text().toStdString());
            if (shown.size() > 3) {
                box->close();
                return;
            }
            QWidget* button = box->focusWidget() != nullptr ? box->focusWidget() : box;
            QTest::keyPress(button, Qt::Key_Return);
            QTest::keyRelease(c.toTheBox ? button : static_cast<QWidget*>(rows), Qt::Key_Return);
        });
        watchdog_.stop();
        user.start();
        QTest::keyPress(rows, Qt::Key_Return);
        QTest::keyRelease(rows, Qt::Key_Return);
        RunLoop(300);
        user.stop();
        watchdog_.start();
        EXPECT_EQ(shown, std::vector<std::string>{"このタスクは編集が制限されているため、変更できません。"}) << c.what;
        EXPECT_TRUE(Find(L"機密")->begin_act.IsNull()) << c.what;
        Exit();
    }
}

// The shortcut pane's bookmarks: Delete on a restricted task's bookmark
// leaves it and says why; a free task's bookmark still goes.
TEST_F(RestrictedTaskStoryTest, DeleteOnARestrictedBookmarkSaysWhyItStays)
{
    ASSERT_NO_FATAL_FAILURE(StartOnRestrictions(true));
    auto* shortcuts = dynamic_cast<CBarShortcut*>(Frame()->Pane(frame::FramePane::Shortcut)->widget());
    ASSERT_NE(shortcuts, nullptr);
    CBarShortcutCtrl* rows = shortcuts->List();
    shortcuts->SetTab(kShortcutBookmarks);
    RunLoop(30);
    auto deleteRow = [&](const wchar_t* name) {
        for (int row = 0; row < rows->GetItemCount(); ++row)
            if (rows->GetItemTask(row) == Find(name)) {
                QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, rows->GetItemRect(row).center());
                RunLoop(30);
                QTest::keyClick(rows, Qt::Key_Delete);
                RunLoop(30);
                return true;
            }
        return false;
    };
    ASSERT_TRUE(deleteRow(L"機密"));
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"編集が制限されている 1 件のタスクは変更されませんでした。"});
    EXPECT_TRUE(Find(L"機密")->bookmark);
    ASSERT_TRUE(deleteRow(L"公開"));
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{});
    EXPECT_FALSE(Find(L"公開")->bookmark);
    QTest::keyClick(List(), Qt::Key_S, Qt::ControlModifier);
    RunLoop(100);
    CTaskFile saved;
    ASSERT_TRUE(testsupport::ReadTaskFile(WidePath(plan_), saved));
    EXPECT_TRUE(FindBelow(saved.GetRoot().get(), L"機密")->bookmark);
    EXPECT_FALSE(FindBelow(saved.GetRoot().get(), L"公開")->bookmark);
}

// The property pane's 基本 page of a restricted task shows every field it
// cannot change as such: the check boxes and the priority greyed, the name
// and the comment read-only, on the background of the page rather than that
// of a box that takes typing; keys and clicks there change nothing. A free
// task's page takes them again.
TEST_F(RestrictedTaskStoryTest, TheBasicPageOfARestrictedTaskShowsItsFieldsReadOnly)
{
    ASSERT_NO_FATAL_FAILURE(StartOnRestrictions());
    QWidget* pane = Frame()->Pane(frame::FramePane::Property);
    ASSERT_NE(pane, nullptr);
    auto child = [&](const QString& name) { return pane->findChild<QWidget*>(name); };
    Click(Find(L"公開"));
    QTextEdit* name = PaneEdit(frame::FramePane::Property, "name1002");
    QTextEdit* comment = PaneEdit(frame::FramePane::Property, "comment1015");
    ASSERT_NE(name, nullptr);
    ASSERT_NE(comment, nullptr);
    // The colour a box shows in its empty bottom-right corner.
    auto background = [](QTextEdit* edit) {
        const QImage shot = edit->viewport()->grab().toImage();
        return shot.pixelColor(shot.width() - 3, shot.height() - 3);
    };
    struct Field {
        const char* name;
        bool text;
    };
    const Field fields[] = {{"check1016", false}, {"check1017", false}, {"check1018", false},
                            {"radio1020", false}, {"radio1021", false}, {"radio1022", false},
                            {"radio1023", false}, {"radio1024", false}, {"name1002", true},
                            {"comment1015", true}};

    ASSERT_TRUE(name->isVisible());
    ASSERT_EQ(name->toPlainText(), QStringLiteral("公開"));
    const QColor typingBackground = background(name);
    for (const Field& field : fields) {
        SCOPED_TRACE(field.name);
        QWidget* widget = child(QString::fromLatin1(field.name));
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(widget->isEnabled());
        if (field.text) {
            EXPECT_FALSE(static_cast<QTextEdit*>(widget)->isReadOnly());
        }
    }

    Click(Find(L"機密"));
    ASSERT_EQ(name->toPlainText(), QStringLiteral("機密"));
    const QColor page = pane->palette().color(QPalette::Window);
    for (const Field& field : fields) {
        SCOPED_TRACE(field.name);
        QWidget* widget = child(QString::fromLatin1(field.name));
        if (!field.text) {
            EXPECT_FALSE(widget->isEnabled());
            continue;
        }
        auto* edit = static_cast<QTextEdit*>(widget);
        EXPECT_TRUE(edit->isReadOnly());
        EXPECT_NE(background(edit), typingBackground);
        EXPECT_EQ(background(edit), page);
    }
    // Keys typed into the name and the comment and a click on a priority
    // change neither the boxes nor the task, and ask nothing.
    const TaskPriority priority = Find(L"機密")->priority;
    for (QTextEdit* edit : {name, comment}) {
        QTest::mouseClick(edit->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        QTest::keyClicks(edit, QStringLiteral("xy"));
        RunLoop(30);
    }
    auto* high = qobject_cast<QRadioButton*>(child(QStringLiteral("radio1020")));
    ASSERT_NE(high, nullptr);
    QTest::mouseClick(high, Qt::LeftButton, Qt::NoModifier, QPoint(6, high->height() / 2));
    RunLoop(30);
    EXPECT_FALSE(high->isChecked());
    EXPECT_EQ(name->toPlainText(), QStringLiteral("機密"));
    EXPECT_TRUE(comment->toPlainText().isEmpty());
    EXPECT_EQ(Find(L"機密")->name, L"機密");
    EXPECT_EQ(Find(L"機密")->priority, priority);
    EXPECT_TRUE(Doc()->undo_list.empty());
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{});

    // The free task again: its boxes take typing.
    Click(Find(L"公開"));
    EXPECT_FALSE(name->isReadOnly());
    EXPECT_EQ(background(name), typingBackground);
    EXPECT_TRUE(high->isEnabled());
}
