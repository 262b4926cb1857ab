// The selector: the dialog it shows for the selection, the broadcasts it
// passes to the shown dialog only, and the rebuild it asks for on a
// settings change.
#include "panes/PropertySelector.h"

#include "panes/PaneMessages.h"
#include "panes/PropPage.h"
#include "panes/PropertyFile.h"
#include "panes/PropertyTask.h"

#include "tests/document/DocumentTestSupport.h"

#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class PropertySelectorTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        file_ = AddFile(L"計画");
        task_ = AddTask(file_, L"作業");
        selector_ = std::make_unique<CPropertySelector>(doc_.get(), 59504);
        task_property_ = new CPropertyTask(doc_.get());
        file_property_ = new CPropertyFile(doc_.get());
        selector_->AddProperty(task_property_);
        selector_->AddProperty(file_property_);
        selector_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(selector_.get()));
    }
    void TearDown() override
    {
        selector_.reset();
        VornDocTest::TearDown();
    }
    void Select(CTask* task)
    {
        doc_->selection.clear();
        if (task)
            doc_->selection.push_back(task);
        selector_->OnAppMessage(UM_SELECTION_CHANGED, 0, 0);
    }

    CTask* file_ = nullptr;
    CTask* task_ = nullptr;
    std::unique_ptr<CPropertySelector> selector_;
    CPropertyTask* task_property_ = nullptr;
    CPropertyFile* file_property_ = nullptr;
};

} // namespace

TEST_F(PropertySelectorTest, FirstDialogSizesTheSelectorAndIsShown)
{
    EXPECT_EQ(selector_->PropertyCount(), 2);
    EXPECT_EQ(selector_->Current(), 0);
    EXPECT_EQ(selector_->PropertyAt(0), task_property_);
    EXPECT_EQ(task_property_->parentWidget(), selector_.get());
    EXPECT_TRUE(task_property_->isVisible());
    EXPECT_FALSE(file_property_->isVisible());
    EXPECT_EQ(task_property_->PageCount(), 4) << "initialised when added";
    EXPECT_EQ(file_property_->PageCount(), 2);
    selector_->resize(310, 400);
    EXPECT_EQ(task_property_->geometry(), QRect(0, 0, 310, 400));
    EXPECT_EQ(file_property_->geometry(), QRect(0, 0, 310, 400));
}

TEST_F(PropertySelectorTest, SelectionSwitchesBetweenTaskAndFileProperty)
{
    Select(file_);
    EXPECT_EQ(selector_->Current(), 1);
    EXPECT_TRUE(file_property_->isVisible());
    EXPECT_FALSE(task_property_->isVisible());
    Select(task_);
    EXPECT_EQ(selector_->Current(), 0);
    EXPECT_TRUE(task_property_->isVisible());
    EXPECT_FALSE(file_property_->isVisible());
    Select(file_);
    Select(nullptr);
    EXPECT_EQ(selector_->Current(), 1) << "a cleared selection keeps the one shown";
    EXPECT_TRUE(file_property_->isVisible());
}

TEST_F(PropertySelectorTest, BroadcastsReachTheShownDialogOnly)
{
    Select(file_);
    // Every page of the hidden task property made and loaded (a page is made
    // on first use and loads when its tab is next shown or left).
    for (int i = 0; i < task_property_->PageCount(); ++i)
        ASSERT_NE(task_property_->PageAt(i), nullptr) << i;
    task_property_->SelectTab(0);
    for (int i = 0; i < task_property_->PageCount(); ++i)
        ASSERT_FALSE(task_property_->PageAt(i)->IsStale()) << i;
    // The file property's pages heard the selection; the task property's did not.
    // (The file page itself ignores task changes; the page behind it marks
    // itself stale.)
    file_property_->SelectTab(0);
    selector_->OnDocChange(DocChange{});
    EXPECT_TRUE(file_property_->PageAt(1)->IsStale());
    for (int i = 1; i < task_property_->PageCount(); ++i)
        EXPECT_FALSE(task_property_->PageAt(i)->IsStale()) << i;
    // Outside the broadcasts nothing is passed on.
    EXPECT_EQ(selector_->OnAppMessage(WM_APP + 30, 0, 0), 0);
    EXPECT_EQ(selector_->OnAppMessage(UM_PROPERTY_REBUILD, 0, 0), 0);
}

TEST_F(PropertySelectorTest, SettingsChangeRebuildsEveryDialogWhoseMaskChanged)
{
    Select(file_);
    app_.GetProfile().SetString(L"Property", L"Tab", L"FF");
    selector_->OnAppMessage(UM_SETTINGS_CHANGED, 0, 0);
    EXPECT_EQ(task_property_->TabMask(), 0xFBu) << "the hidden dialog is rebuilt too";
    EXPECT_EQ(task_property_->Tabs()->count(), 8);
    EXPECT_EQ(file_property_->TabMask(), 0x9u) << "unchanged for the file property";
}

TEST_F(PropertySelectorTest, FocusMessagesReachTheShownDialog)
{
    selector_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(selector_.get()));
    selector_->OnAppMessage(UM_FOCUS_PROPERTY_PAGE, 0, 0);
    EXPECT_EQ(task_property_->Tabs()->currentIndex(), 0);
    EXPECT_EQ(task_property_->PageAt(0)->OnAppMessage(UM_PAGE_HAS_FOCUS, 0, 0), 1);
    selector_->OnAppMessage(UM_FOCUS_PROPERTY, 0, 0);
    EXPECT_EQ(task_property_->Tabs()->currentIndex(), 1);
    EXPECT_EQ(task_property_->PageAt(1)->OnAppMessage(UM_PAGE_HAS_FOCUS, 0, 0), 1);
}
