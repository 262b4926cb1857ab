// How the property pages' edits and the file page's link look: the basic
// and misc pages' edits draw the style's edit frame, and the file page's
// folder link stays underlined through reloads and hovers.
#include "panes/PaneMessages.h"
#include "panes/PropPageBasic.h"
#include "panes/PropPageFile.h"
#include "panes/PropPageMisc.h"
#include "panes/RichEditCtrl2.h"
#include "tests/document/TaskFileWriting.h"
#include "tests/panes/PageTestSupport.h"

#include "document/VornDoc.h"
#include "view/HyperLink.h"
#include "view/ThemedEditBorder.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class PageEditLookTest : public panestest::TaskPageTest {};

QLabel* LinkLabel(const CPropPageFile& page)
{
    // The page can hold several labels, so the right one is found by asking which label belongs to
    // the page's link object. The result is null when none does.
    for (QLabel* label : page.findChildren<QLabel*>())
        if (CHyperLink::FromLabel(label) == page.Link())
            return label;
    return nullptr;
}

} // namespace

TEST_F(PageEditLookTest, BasicAndMiscEditsDrawTheThemedBorder)
{
    Select(task_);
    CPropPageBasic basic(doc_.get());
    CPropPageMisc misc(doc_.get());
    // The first two edits are found by object name, and findChild returns null if a name no longer
    // matches. That is why each pointer is asserted before its border is examined.
    const struct {
        const char* name;
        QWidget* edit;
    } edits[] = {
        {"name", basic.findChild<CRichEditCtrl2*>(QStringLiteral("name1002"))},
        {"comment", basic.findChild<CRichEditCtrl2*>(QStringLiteral("comment1015"))},
        {"permitted names", misc.OwnerText()},
    };
    for (const auto& e : edits) {
        ASSERT_NE(e.edit, nullptr) << e.name;
        EXPECT_TRUE(ThemedEditBorder::IsAttached(e.edit)) << e.name;
        EXPECT_TRUE(ThemedEditBorder::IsThemed(e.edit)) << e.name;
    }
}

TEST_F(PageEditLookTest, TheFilePagesLinkStaysUnderlined)
{
    testsupport::TempDir dir;
    const std::wstring path = dir.wfile("plan.xhc5");
    testsupport::WriteTaskFile(path, {L"a"});
    // The assignment destroys the fixture's document, so the page is created only after the new
    // one has been loaded and its first task selected.
    doc_ = std::make_unique<CVornDoc>();
    ASSERT_TRUE(doc_->OnOpenDocument(path));
    doc_->SelectTask(doc_->current_file->children.front().get());
    CPropPageFile page(doc_.get());
    ShowPage(page);
    // The selection message makes the page load the task and fill the link, which the next checks
    // need.
    page.OnAppMessage(UM_SELECTION_CHANGED, 0, 0);
    QLabel* link = LinkLabel(page);
    ASSERT_NE(link, nullptr);
    EXPECT_FALSE(link->text().isEmpty());
    EXPECT_TRUE(link->font().underline()) << "after the reload";
    // The pointer enters and leaves the link.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), link->mapToGlobal(QPointF(2, 2)));
    // sendEvent delivers at once and does not take ownership, so an event on the stack is fine and
    // the font can be checked on the next line. No real pointer has to move.
    QApplication::sendEvent(link, &enter);
    EXPECT_TRUE(link->font().underline()) << "while hovered";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    EXPECT_TRUE(link->font().underline()) << "after the hover";
    // A document change is the second way to reload the page, and it must not lose the underline
    // either.
    page.OnDocChange(DocChange{});
    EXPECT_TRUE(link->font().underline()) << "after another reload";
}
