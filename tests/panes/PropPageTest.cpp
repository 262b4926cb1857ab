// The page base: broadcasts to virtual calls, the deferred reload of hidden
// pages, the focus questions.
#include "panes/PropPage.h"

#include "panes/PaneMessages.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/panes/PanesTestSupport.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using panestest::RecordingPage;

// RecordingPage logs each virtual call in calls, and for the four broadcasts the entry is the
// message number itself. Comparing the log with the list of messages sent therefore checks both
// the mapping and the order.
TEST(PropPage, BroadcastsBecomeTheirCallsAndOtherMessagesAreTakenQuietly)
{
    RecordingPage page;
    const uint32_t handled[] = {UM_SELECTION_CHANGED, UM_CURSOR_MOVED, UM_SETTINGS_CHANGED, UM_DOCUMENT_SAVED};
    for (uint32_t m : handled)
        EXPECT_EQ(page.OnAppMessage(m, 7, -1), 0);
    EXPECT_EQ(page.calls, std::vector<uint32_t>(std::begin(handled), std::end(handled)));
    // The change notice becomes its call in each of its kinds.
    page.calls.clear();
    // A change notice is logged as kDocChangeLogged whatever its kind, so three kinds must leave
    // three equal entries.
    for (DocChangeKind kind : {DocChangeKind::Tasks, DocChangeKind::Comment, DocChangeKind::Settings})
        page.OnDocChange(DocChange{kind, nullptr, nullptr, nullptr});
    // The round brackets matter: they build three copies of the value, where braces would build a
    // two-element vector.
    EXPECT_EQ(page.calls, std::vector<uint32_t>(3, panestest::kDocChangeLogged));
    // Emptied again so that the check after the loop speaks only of the messages sent in it.
    page.calls.clear();
    // The uint32_t{} wrappers give the braced list one element type, which the range-for needs.
    for (uint32_t m : {uint32_t{WM_APP}, uint32_t{UM_TIMER_TICK}, uint32_t{UM_SELECT_FILE_TAB}, WM_APP + 24,
                       WM_APP + 25, WM_APP + 47})
        EXPECT_EQ(page.OnAppMessage(m, 1, 1), 0) << m - WM_APP;
    EXPECT_TRUE(page.calls.empty());
    // The page was never told that it is shown, so the broadcasts above reached their calls
    // without running a reload.
    EXPECT_EQ(page.updates, 0);
}

// A hidden page only remembers that it is out of date. UM_PAGE_SHOWN then triggers the one reload
// that covers all changes since the last one, and clears the stale mark.
TEST(PropPage, HiddenPageReloadsOnceWhenItsVisibilityIsNextTold)
{
    RecordingPage page;
    EXPECT_FALSE(page.IsPageVisible());
    EXPECT_FALSE(page.IsStale());
    page.OnDocChange(DocChange{});
    page.OnDocChange(DocChange{});
    EXPECT_EQ(page.updates, 0);
    EXPECT_TRUE(page.IsStale());
    // wParam carries the visibility: 1 for shown, 0 for hidden.
    page.OnAppMessage(UM_PAGE_SHOWN, 1, 0);
    EXPECT_EQ(page.updates, 1) << "two changes, one reload";
    EXPECT_TRUE(page.IsPageVisible());
    EXPECT_FALSE(page.IsStale());
    page.OnAppMessage(UM_PAGE_SHOWN, 1, 0);
    EXPECT_EQ(page.updates, 1) << "a current page is not reloaded again";

    // Visible: at once.
    page.OnAppMessage(UM_SELECTION_CHANGED, 0, 0);
    // One reload from being shown plus one from this selection change; the repeated show in
    // between added none.
    EXPECT_EQ(page.updates, 2);
    EXPECT_FALSE(page.IsStale());
}

// Being told of visibility is what triggers the deferred reload, not becoming visible: a stale
// page catches up even when the message says it is hidden.
TEST(PropPage, StalePageBeingHiddenReloadsToo)
{
    RecordingPage page;
    page.OnAppMessage(UM_SELECTION_CHANGED, 0, 0);
    ASSERT_TRUE(page.IsStale());
    page.OnAppMessage(UM_PAGE_SHOWN, 0, 0);
    EXPECT_EQ(page.updates, 1);
    EXPECT_FALSE(page.IsStale());
    EXPECT_FALSE(page.IsPageVisible());
    page.OnAppMessage(UM_PAGE_SHOWN, 1, 0);
    page.RunRefreshOrMarkStale();
    // The hide gave the first reload, the show gave none because the page was current, and the
    // direct call on a visible page gave the second.
    EXPECT_EQ(page.updates, 2);
}

TEST(PropPage, FocusQuestionsAnswerForThePageAndItsControls)
{
    QWidget window;
    window.resize(400, 300);
    // The window owns both children through their Qt parent, so nothing here deletes them.
    auto* page = new RecordingPage(QSize(200, 120), &window);
    auto* outside = new QLineEdit(&window);
    outside->setGeometry(220, 4, 100, 20);
    window.show();
    window.activateWindow();
    // Without an active window QApplication::focusWidget() would not report the widgets focused
    // below.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    outside->setFocus();
    EXPECT_EQ(page->OnAppMessage(UM_PAGE_HAS_FOCUS, 0, 0), 0) << "focus in another list";
    page->OnAppMessage(UM_PAGE_FOCUS, 0, 0);
    EXPECT_EQ(QApplication::focusWidget(), page->edit) << "the page's first control takes it";
    EXPECT_EQ(page->OnAppMessage(UM_PAGE_HAS_FOCUS, 0, 0), 1);
    page->setFocus();
    EXPECT_EQ(page->OnAppMessage(UM_PAGE_HAS_FOCUS, 0, 0), 1) << "the page itself";
    outside->clearFocus();
    // The window is the page's parent. Focus in an ancestor does not count as focus in the page.
    window.setFocus();
    EXPECT_EQ(page->OnAppMessage(UM_PAGE_HAS_FOCUS, 0, 0), 0);
}

namespace {

// A page that renames its task through the edit protocol.
class RenamingPage : public CPropPage {
public:
    explicit RenamingPage(CVornDoc* doc) : CPropPage(141, QSize(200, 120), doc) {}
    // Returns false and leaves the document alone when BeginTaskEdit gives no task, which is the
    // case unless exactly one is selected.
    bool Rename(const std::wstring& name)
    {
        CTask* task = BeginTaskEdit();
        if (task == nullptr)
            return false;
        // The write has to sit between begin and finish, so that the change lands in the undo step
        // and can be taken back.
        task->name = name;
        FinishTaskEdit(task);
        return true;
    }
    int updates = 0;

protected:
    void OnModifiedTask(const void*) override {}
    void OnSelchangeTask(uintptr_t) override {}
    void UpdatePage() override { ++updates; }
};

class MainWindowLog : public AppMessageTarget, public DocChangeListener {
public:
    // The subscription is by address, so the destructor must end it before the object goes away.
    MainWindowLog() { SubscribeDocChanges(this); }
    ~MainWindowLog() override { UnsubscribeDocChanges(this); }
    intptr_t SendAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        sent.push_back({"main", message, wParam, lParam});
        return 0;
    }
    void PostAppMessage(uint32_t, uintptr_t, intptr_t) override {}
    void OnDocChange(const DocChange& change) override { sent.push_back(panestest::LoggedChange("main", change)); }
    // Sent messages and document changes share this one list, in order of arrival.
    std::vector<panestest::Received> sent;
};

class PropPageEditTest : public VornDocTest {};

} // namespace

TEST_F(PropPageEditTest, OneActionIsOneUndoStepQueuedAndAnnouncedWithThePageAsSender)
{
    MainWindowLog main;
    // The target is global state, so the earlier one is kept and put back at the end.
    AppMessageTarget* previous = GetMainWindowTarget();
    SetMainWindowTarget(&main);
    CTask* file = AddFile(L"計画");
    CTask* task = AddTask(file, L"作業");
    CTask* other = AddTask(file, L"別");
    RenamingPage page(doc_.get());

    EXPECT_FALSE(page.Rename(L"無")) << "no task selected";
    doc_->selection = {task, other};
    // SelectedTask gives the first of several tasks, while EditedTask gives one only when it is
    // the sole selection.
    EXPECT_EQ(page.SelectedTask(), task);
    EXPECT_EQ(page.EditedTask(), nullptr);
    EXPECT_FALSE(page.Rename(L"無")) << "several tasks count as none";
    // Both refused renames must leave no undo step behind.
    EXPECT_TRUE(doc_->undo_list.empty());

    doc_->selection = {task};
    const size_t undoBefore = doc_->undo_list.size();
    ASSERT_TRUE(page.Rename(L"改名"));
    EXPECT_EQ(task->name, L"改名");
    EXPECT_EQ(doc_->undo_list.size(), undoBefore + 1);
    EXPECT_EQ(page.updates, 1);
    EXPECT_NE(std::find(doc_->modified_tasks.begin(), doc_->modified_tasks.end(), task), doc_->modified_tasks.end());
    ASSERT_FALSE(main.sent.empty());
    // The whole record is compared, including the page as sender; only the last entry counts,
    // whatever came before it.
    EXPECT_EQ(main.sent.back(),
              panestest::LoggedChange("main", DocChange{DocChangeKind::Tasks, page.SenderAddress(), nullptr, task}));
    // The cast to QWidget* comes first because a base class pointer can differ from the object's
    // own address.
    EXPECT_EQ(page.SenderId(), reinterpret_cast<uintptr_t>(static_cast<QWidget*>(&page)));
    doc_->Undo();
    EXPECT_EQ(task->name, L"作業");
    SetMainWindowTarget(previous);
}
