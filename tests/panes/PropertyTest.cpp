// The property dialogs: the pages they build for [Property] "Tab", the tab
// changes, the "＋" tab, the broadcasts to the pages, the attachment
// caption, the rebuild on a settings change and the focus movement.
#include "panes/Property.h"

#include "panes/PaneMessages.h"
#include "panes/PropPage.h"
#include "panes/PropertyFile.h"
#include "panes/PropertyTask.h"
#include "panes/ScrollWnd.h"

#include "tests/document/DocumentTestSupport.h"

#include <QApplication>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Records what the dialogs post to the main window.
class RecordingMainWindow : public AppMessageTarget {
public:
    // One message as it reached the main window. posted tells the two ways of delivery apart;
    // lParam is not kept.
    struct Message {
        uint32_t message;
        uintptr_t wParam;
        bool posted;
    };
    intptr_t SendAppMessage(uint32_t message, uintptr_t wParam, intptr_t) override
    {
        messages.push_back({message, wParam, false});
        return 0;
    }
    void PostAppMessage(uint32_t message, uintptr_t wParam, intptr_t) override
    {
        messages.push_back({message, wParam, true});
    }
    std::vector<Message> messages;
};

// Reads the live tab bar, so the "＋" tab is part of the result as the last entry.
std::vector<std::wstring> TabTexts(const CProperty& dialog)
{
    std::vector<std::wstring> texts;
    for (int i = 0; i < dialog.Tabs()->count(); ++i)
        texts.push_back(dialog.Tabs()->tabText(i).toStdWString());
    return texts;
}

class PropertyTest : public VornDocTest {
protected:
    void SetUp() override
    {
        // The base goes first because AddFile and AddTask below work on the document it provides.
        VornDocTest::SetUp();
        previous_main_ = GetMainWindowTarget();
        SetMainWindowTarget(&main_);
        file_ = AddFile(L"計画");
        folder_ = AddTask(file_, L"フォルダ", true);
        task_ = AddTask(folder_, L"作業");
    }
    void TearDown() override
    {
        // main_ is a member of the fixture, so the global target must stop pointing at it before
        // the fixture is destroyed.
        SetMainWindowTarget(previous_main_);
        VornDocTest::TearDown();
    }
    // Only stores the value. Call it before Open, or send UM_PROPERTY_REBUILD afterwards, for a
    // dialog to take it up.
    void SetTabSetting(const wchar_t* hex) { app_.GetProfile().SetString(L"Property", L"Tab", hex); }
    // A dialog in a shown window of the pane's size.
    template <class Dialog>
    std::unique_ptr<Dialog> Open()
    {
        // Init comes before the size and the show, so the pages already exist when the dialog is
        // laid out. The wait matters because Qt's isVisible() is true only for widgets whose
        // window is shown. The caller owns the dialog, which ends with the test body and so before
        // TearDown.
        auto dialog = std::make_unique<Dialog>(doc_.get());
        dialog->Init();
        dialog->resize(300, 320);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }

    RecordingMainWindow main_;
    AppMessageTarget* previous_main_ = nullptr;
    CTask* file_ = nullptr;
    CTask* folder_ = nullptr;
    // The three nest: the file holds the folder, and the folder holds the task.
    CTask* task_ = nullptr;
};

} // namespace

TEST_F(PropertyTest, TaskPropertyBuildsTheDefaultPagesWithTheirHosts)
{
    // The page set depends on the dialog and the setting, not on whether a task or a folder is
    // selected, so both must give the same result.
    for (CTask* selected : {task_, folder_}) {
        doc_->selection = {selected};
        auto dialog = Open<CPropertyTask>();
        dialog->OnAppMessage(UM_SELECTION_CHANGED, 0, 0);
        EXPECT_EQ(TabTexts(*dialog), (std::vector<std::wstring>{L"基本　", L"予定　", L"詳細　", L"添付　", L"＋"}));
        EXPECT_EQ(dialog->TabMask(), 0x1Bu);
        ASSERT_EQ(dialog->PageCount(), 4);
        struct Expected {
            int dialogId;
            int hostId; // 0: directly in the dialog
        };
        const Expected expected[] = {{141, 0}, {142, 256}, {5112, 257}, {5113, 0}};
        for (int i = 0; i < 4; ++i) {
            CPropPage* page = dialog->PageAt(i);
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->DialogId(), expected[i].dialogId) << i;
            // An entry is what fills the tab's area: either the page itself or a scroll window
            // around it. The cast gives null for a page placed directly, which is what host 0
            // stands for.
            auto* host = dynamic_cast<CScrollWnd*>(dialog->EntryAt(i));
            if (expected[i].hostId == 0) {
                EXPECT_EQ(host, nullptr) << i;
                EXPECT_EQ(page->parentWidget(), dialog.get()) << i;
            } else {
                ASSERT_NE(host, nullptr) << i;
                EXPECT_EQ(host->ControlId(), expected[i].hostId) << i;
                EXPECT_EQ(host->Page(), page) << i;
            }
            // Host or page, each entry covers the same display area, including the ones now
            // hidden.
            EXPECT_EQ(dialog->EntryAt(i)->geometry(), dialog->DisplayArea()) << i;
        }
        // The window title is the caption without its trailing wide space.
        EXPECT_EQ(dialog->PageAt(0)->windowTitle(), QStringLiteral("基本"));
        EXPECT_EQ(dialog->PageAt(3)->windowTitle(), QStringLiteral("添付"));
        EXPECT_EQ(dialog->Tabs()->currentIndex(), 0);
        EXPECT_TRUE(dialog->EntryAt(0)->isVisible());
        EXPECT_TRUE(dialog->PageAt(0)->IsPageVisible());
        // The entry's Qt visibility and the page's own flag are separate states and must agree.
        for (int i = 1; i < 4; ++i) {
            EXPECT_FALSE(dialog->EntryAt(i)->isVisible()) << i;
            EXPECT_FALSE(dialog->PageAt(i)->IsPageVisible()) << i;
        }
    }
}

// Two of the default bits apply to a file, 1 and 8, and both pages sit in scroll hosts of their
// own.
TEST_F(PropertyTest, FilePropertyBuildsTheFileAndMiscPages)
{
    doc_->selection = {file_};
    auto dialog = Open<CPropertyFile>();
    EXPECT_EQ(TabTexts(*dialog), (std::vector<std::wstring>{L"ファイル　", L"詳細　", L"＋"}));
    ASSERT_EQ(dialog->PageCount(), 2);
    EXPECT_EQ(dialog->PageAt(0)->DialogId(), 5107);
    EXPECT_EQ(dynamic_cast<CScrollWnd*>(dialog->EntryAt(0))->ControlId(), 272);
    EXPECT_EQ(dialog->PageAt(1)->DialogId(), 5112);
    EXPECT_EQ(dynamic_cast<CScrollWnd*>(dialog->EntryAt(1))->ControlId(), 273);
}

TEST_F(PropertyTest, TabSettingChoosesThePagesWithBasicAlwaysAndBit4Never)
{
    // 0xFF without bit 4 is 0xFB, which leaves seven pages and the "＋" tab.
    SetTabSetting(L"000000FF");
    auto task = Open<CPropertyTask>();
    EXPECT_EQ(TabTexts(*task), (std::vector<std::wstring>{L"基本　", L"予定　", L"予定　", L"実績　", L"詳細　",
                                                          L"添付　", L"表　", L"＋"}));
    EXPECT_EQ(task->TabMask(), 0xFBu);
    // The two tabs captioned 予定 can be told apart only by dialog id: 142 at index 1 and 151 at
    // index 2.
    EXPECT_EQ(task->PageAt(2)->DialogId(), 151);
    EXPECT_EQ(task->PageAt(6)->DialogId(), 5105);

    SetTabSetting(L"0");
    // A new dialog is needed because the one above was built from the earlier setting. With 0
    // stored, the first page is still there.
    auto bare = Open<CPropertyTask>();
    EXPECT_EQ(TabTexts(*bare), (std::vector<std::wstring>{L"基本　", L"＋"}));
    auto file = Open<CPropertyFile>();
    EXPECT_EQ(TabTexts(*file), (std::vector<std::wstring>{L"ファイル　", L"＋"}));
}

TEST_F(PropertyTest, ChangingTabsTellsEveryPageWhetherItIsCurrent)
{
    auto dialog = Open<CPropertyTask>();
    // The change goes through the tab bar, as a click would, so this also checks that the dialog
    // listens to it.
    dialog->Tabs()->setCurrentIndex(2);
    EXPECT_EQ(dialog->Tabs()->currentIndex(), 2);
    for (int i = 0; i < dialog->PageCount(); ++i) {
        EXPECT_EQ(dialog->PageAt(i)->IsPageVisible(), i == 2) << i;
        EXPECT_EQ(dialog->EntryAt(i)->isVisible(), i == 2) << i;
    }
    // The focus may rest on the page or on a control inside it; either counts.
    EXPECT_TRUE(dialog->PageAt(2)->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == dialog->PageAt(2))
        << "the focus goes to the page shown";
}

TEST_F(PropertyTest, PlusTabKeepsThePreviousTabAndOpensThePropertyWindowOptions)
{
    auto dialog = Open<CPropertyTask>();
    // Starts from tab 1 so that going back to the previous tab cannot be mistaken for a reset to
    // tab 0.
    dialog->Tabs()->setCurrentIndex(1);
    main_.messages.clear();
    // The "＋" tab is the last one, so its index is the tab count less one.
    dialog->Tabs()->setCurrentIndex(dialog->Tabs()->count() - 1);
    EXPECT_EQ(dialog->Tabs()->currentIndex(), 1);
    EXPECT_TRUE(dialog->PageAt(1)->IsPageVisible());
    // Exactly one request: jumping back to tab 1 must not post another.
    ASSERT_EQ(main_.messages.size(), 1u);
    EXPECT_EQ(main_.messages[0].message, UM_OPEN_OPTIONS);
    EXPECT_EQ(main_.messages[0].wParam, 5120u);
    // The request has to be posted; a sent one would be recorded with false here.
    EXPECT_TRUE(main_.messages[0].posted);
}

TEST_F(PropertyTest, BroadcastsReachHiddenPagesWhichReloadWhenShown)
{
    auto dialog = Open<CPropertyTask>();
    // The dialog passes the change to its pages, and each decides by its own visibility whether to
    // reload or to mark itself stale.
    dialog->OnDocChange(DocChange{});
    EXPECT_FALSE(dialog->PageAt(0)->IsStale()) << "the current page reloads at once";
    for (int i = 1; i < dialog->PageCount(); ++i)
        EXPECT_TRUE(dialog->PageAt(i)->IsStale()) << i;
    // The tab change tells every page of its state, not just page 3. Pages 1 and 2 stay hidden but
    // are told so, and that is enough for a stale page to reload.
    dialog->SelectTab(3);
    for (int i = 0; i < dialog->PageCount(); ++i)
        EXPECT_FALSE(dialog->PageAt(i)->IsStale()) << "told of its tab, page " << i << " reloaded";
}

TEST_F(PropertyTest, AttachmentCaptionFollowsTheFirstSelectedTask)
{
    auto dialog = Open<CPropertyTask>();
    // The default 0x1B gives the pages for bits 1, 2, 8 and 0x10 in that order, so the attachments
    // are at index 3.
    const int tab = dialog->TabOfBit(0x10);
    ASSERT_EQ(tab, 3);
    task_->attachments.resize(3);
    // Order matters: task_ comes first with 3 attachments, so the folder behind it has no say in
    // the caption.
    doc_->selection = {task_, folder_};
    dialog->OnAppMessage(UM_SELECTION_CHANGED, 0, 0);
    EXPECT_EQ(dialog->Tabs()->tabText(tab), QStringLiteral("添付(3)　"));
    doc_->selection = {folder_};
    dialog->OnDocChange(DocChange{});
    EXPECT_EQ(dialog->Tabs()->tabText(tab), QStringLiteral("添付　"));
    // With nothing selected there is no task to count, so the one attachment now on task_ must not
    // show up.
    doc_->selection.clear();
    task_->attachments.resize(1);
    dialog->OnAppMessage(UM_SELECTION_CHANGED, 0, 0);
    EXPECT_EQ(dialog->Tabs()->tabText(tab), QStringLiteral("添付　"));
}

// The comparison is between applied masks, not stored texts. FF and FB both apply as 0xFB, so the
// first request changes nothing; 1B applies as 0x1B and rebuilds the tabs.
TEST_F(PropertyTest, RebuildHappensOnlyWhenTheAppliedMaskChanges)
{
    SetTabSetting(L"000000FF");
    auto dialog = Open<CPropertyTask>();
    dialog->SelectTab(1);
    auto* host = dynamic_cast<CScrollWnd*>(dialog->EntryAt(1));
    ASSERT_NE(host, nullptr);
    host->resize(host->width(), 100); // shorter than the page: it scrolls
    host->Scroll(ScrollCode::LineDown);
    // One line down moves the page by 8. A non-zero offset is needed, or the check that it is kept
    // would prove nothing.
    ASSERT_EQ(host->Offset(), 8);
    // Kept only to compare addresses. Neither page nor host is used after the second request,
    // which rebuilds the dialog.
    CPropPage* page = dialog->PageAt(1);

    SetTabSetting(L"000000FB"); // the same applied mask
    dialog->OnAppMessage(UM_PROPERTY_REBUILD, 0, 0);
    EXPECT_EQ(dialog->PageAt(1), page) << "pages kept";
    EXPECT_EQ(dialog->Tabs()->currentIndex(), 1);
    EXPECT_EQ(host->Offset(), 8) << "scroll position kept";

    SetTabSetting(L"1B");
    dialog->OnAppMessage(UM_PROPERTY_REBUILD, 0, 0);
    EXPECT_EQ(TabTexts(*dialog), (std::vector<std::wstring>{L"基本　", L"予定　", L"詳細　", L"添付　", L"＋"}));
    // Tab 1 was current and still exists, but a rebuild starts again at the first tab.
    EXPECT_EQ(dialog->Tabs()->currentIndex(), 0);
    // Bit 0x40 had a tab under 0xFB but is not in 0x1B, so the lookup gives -1.
    EXPECT_EQ(dialog->TabOfBit(0x40), -1);
}

TEST_F(PropertyTest, FocusMovesThroughThePagesAndWrapsFromTheLast)
{
    auto dialog = Open<CPropertyTask>();
    dialog->activateWindow();
    // Focus is read from QApplication, which needs the window to be active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    // Gives the index of the page that holds the focus, itself or through a control inside it, or
    // -1 when none does.
    auto focusedPage = [&]() {
        QWidget* focus = QApplication::focusWidget();
        for (int i = 0; i < dialog->PageCount(); ++i)
            if (focus == dialog->PageAt(i) || dialog->PageAt(i)->isAncestorOf(focus))
                return i;
        return -1;
    };
    // This message goes into the current page without moving on, while UM_FOCUS_PROPERTY steps to
    // the page after the focused one. The first step below relies on page 0 having the focus
    // already.
    dialog->OnAppMessage(UM_FOCUS_PROPERTY_PAGE, 0, 0);
    EXPECT_EQ(focusedPage(), 0);
    const int last = dialog->PageCount() - 1;
    // With four pages this walks through 1, 2 and 3, and the tab has to follow the focus at each
    // step.
    for (int expected = 1; expected <= last; ++expected) {
        dialog->OnAppMessage(UM_FOCUS_PROPERTY, 0, 0);
        EXPECT_EQ(focusedPage(), expected);
        EXPECT_EQ(dialog->Tabs()->currentIndex(), expected);
    }
    // The focus is on page 3, the last, so the step wraps to 0 and passes over the "＋" tab.
    dialog->OnAppMessage(UM_FOCUS_PROPERTY, 0, 0);
    EXPECT_EQ(focusedPage(), 0) << "from the last page to the first";
    dialog->OnAppMessage(UM_FOCUS_PROPERTY_PAGE, 0, 0);
    EXPECT_EQ(focusedPage(), 0) << "into the current page";
}
