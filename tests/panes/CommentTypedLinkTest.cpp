// A link the user has just typed into a task's comment opens with a click
// at once, without selecting the task again.
#include "panes/CommentLinks.h"
#include "panes/PaneMessages.h"
#include "panes/PropPageBasic.h"
#include "panes/RichEditCtrl2.h"
#include "tests/panes/PageTestSupport.h"

#include "foundation/app/VornApp.h"
#include "foundation/settings/Profile.h"

#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The page takes ownership of its host, so the addresses go into a vector of the fixture, which
// the test can read without reaching into the page.
class RecordingLinks : public CommentLinkHost {
public:
    explicit RecordingLinks(std::vector<QUrl>& urls) : urls_(urls) {}
    bool OpenUrl(const QUrl& url) override
    {
        urls_.push_back(url);
        return true;
    }

private:
    std::vector<QUrl>& urls_;
};

class CommentTypedLinkTest : public panestest::TaskPageTest {
protected:
    CRichEditCtrl2* Comment() const { return page_->findChild<CRichEditCtrl2*>(QStringLiteral("comment1015")); }
    // Gives a point in the viewport's coordinates, as cursorRect does. The 3 pixels to the right
    // move it off the character's edge and into the character.
    static QPoint PointOf(CRichEditCtrl2& edit, int position)
    {
        QTextCursor cursor(edit.document());
        cursor.setPosition(position);
        const QRect rect = edit.cursorRect(cursor);
        return QPoint(rect.left() + 3, rect.center().y());
    }
    std::unique_ptr<CPropPageBasic> page_;
    std::vector<QUrl> opened_;
};

} // namespace

TEST_F(CommentTypedLinkTest, ALinkTypedIntoTheCommentOpensWithAClick)
{
    CProfile& profile = GetVornApp()->GetProfile();
    // Written before the page exists and is told of the settings, so the test does not depend on
    // what the profile held.
    profile.SetBool(L"Property.Comment", L"LinkUrl", 1);
    profile.SetString(L"Property.Comment", L"LinkUrlKeywords", L"http://");
    Select(task_);
    page_ = std::make_unique<CPropPageBasic>(doc_.get());
    page_->SetLinkHost(std::make_unique<RecordingLinks>(opened_));
    page_->OnAppMessage(UM_PAGE_SHOWN, 1, 0);
    page_->OnAppMessage(UM_SETTINGS_CHANGED, 0, 0);
    ShowPage(*page_);
    CRichEditCtrl2* comment = Comment();
    ASSERT_NE(comment, nullptr);
    comment->setFocus();
    comment->moveCursor(QTextCursor::End);
    // In a comment that starts empty, the address follows three characters and fills positions 3
    // to 22. Position 10, clicked below, is the e of example.
    TypeText(comment, QStringLiteral("見て http://example.org/a"));
    QTest::keyClick(comment, Qt::Key_Return);
    TypeText(comment, QStringLiteral("次の行"));
    // Runs the event loop, so that work queued by the typing is done before the click.
    QTest::qWait(50);
    // A click on the link's middle, the focus still in the comment.
    QTest::mouseClick(comment->viewport(), Qt::LeftButton, {}, PointOf(*comment, 10));
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].toString().toStdString(), "http://example.org/a");
    // Again after the deferred commit of the typing.
    QTest::qWait(400);
    QTest::mouseClick(comment->viewport(), Qt::LeftButton, {}, PointOf(*comment, 10));
    // The first address is still in the list, so two entries mean each click opened the link
    // exactly once.
    ASSERT_EQ(opened_.size(), 2u);
    EXPECT_EQ(opened_[1].toString().toStdString(), "http://example.org/a");
}
