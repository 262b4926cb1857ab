// The task property builds the pages of its own classes for their tabs and
// keeps the placeholder for the others; its pages edit through the document.
#include "panes/PropertyTask.h"

#include "panes/PaneMessages.h"
#include "panes/PropPageAttachment.h"
#include "panes/PropPageBasic.h"
#include "panes/PropPageDateTime.h"
#include "panes/PropPageDateTimeAct.h"
#include "panes/PropPageDateTimePlan.h"
#include "panes/PropPageDetails.h"
#include "panes/PropPageMisc.h"
#include "panes/PropPagePending.h"
#include "tests/panes/PageTestSupport.h"

#include "foundation/settings/Profile.h"

#include <QCheckBox>

#include <gtest/gtest.h>

using panestest::TaskPageTest;

namespace {

class PropertyTaskTest : public TaskPageTest {};

} // namespace

TEST_F(PropertyTaskTest, BasicDateMiscAndDetailsPagesAreTheirOwnClasses)
{
    app_.GetProfile().SetString(L"Property", L"Tab", L"000000FF");
    Select(task_);
    CPropertyTask dialog(doc_.get());
    dialog.Init();
    dialog.resize(300, 320);
    ASSERT_EQ(dialog.PageCount(), 7);
    EXPECT_NE(dynamic_cast<CPropPageBasic*>(dialog.PageAt(0)), nullptr);
    EXPECT_NE(dynamic_cast<CPropPageDateTime*>(dialog.PageAt(1)), nullptr);
    EXPECT_NE(dynamic_cast<CPropPageDateTimePlan*>(dialog.PageAt(2)), nullptr);
    EXPECT_NE(dynamic_cast<CPropPageDateTimeAct*>(dialog.PageAt(3)), nullptr);
    for (int i = 4; i < 7; ++i) {
        CPropPage* page = dialog.PageAt(i);
        if (page->DialogId() == CPropPageMisc::kDialogId)
            EXPECT_NE(dynamic_cast<CPropPageMisc*>(page), nullptr) << i;
        else if (page->DialogId() == CPropPageDetails::kDialogId)
            EXPECT_NE(dynamic_cast<CPropPageDetails*>(page), nullptr) << i;
        else
            EXPECT_NE(dynamic_cast<CPropPageAttachment*>(page), nullptr) << i;
    }

    // A hidden page hears of the change and shows it when its tab is chosen.
    task_->stop = panestest::Day(2024, 5, 1);
    dialog.OnDocChange(DocChange{});
    dialog.SelectTab(3);
    auto* stop = dialog.PageAt(3)->findChild<QCheckBox*>(QStringLiteral("check1043"));
    ASSERT_NE(stop, nullptr);
    EXPECT_TRUE(stop->isChecked());
}
