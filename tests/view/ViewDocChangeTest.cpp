// The view's answer to the document's change notices: each kind shows the
// rows anew once (a change of the settings through its settings message).
#include "view/VornView.h"

#include "document/DocChange.h"
#include "tests/view/ViewCommandSupport.h"

#include <gtest/gtest.h>

namespace {

class ViewDocChangeTest : public ViewCommandTest {};

} // namespace

TEST_F(ViewDocChangeTest, EachKindOfNoticePutsTheRowsIntoTheListOnce)
{
    struct Case {
        const char* what;
        DocChangeKind kind;
    } cases[] = {
        {"tasks", DocChangeKind::Tasks}, {"comment", DocChangeKind::Comment}, {"settings", DocChangeKind::Settings}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder_->open = !folder_->open;
        doc_->ResetTaskCache();
        const int before = view_->ListUpdateCount();
        const size_t settingsBefore = static_cast<size_t>(target_.Count(UM_SETTINGS_CHANGED));
        AnnounceDocChange(DocChange{c.kind, nullptr, nullptr, nullptr});
        EXPECT_EQ(view_->ListUpdateCount() - before, 1);
        // The closed or opened folder shows in the rows.
        EXPECT_EQ(view_->List()->FindItem(a_) >= 0, folder_->open);
        EXPECT_EQ(static_cast<size_t>(target_.Count(UM_SETTINGS_CHANGED)) - settingsBefore,
                  c.kind == DocChangeKind::Settings ? 1u : 0u);
    }
}
