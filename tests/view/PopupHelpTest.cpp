#include "view/PopupHelp.h"

#include "foundation/base/Clock.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// A main window with the owner (the list) in its top-left quarter; the clock
// and the cursor are the test's.
class PopupHelpTest : public ::testing::Test {
protected:
    PopupHelpTest() : scoped_(clock_)
    {
        window_.resize(400, 300);
        owner_ = new QWidget(&window_);
        owner_->setGeometry(0, 0, 200, 150);
        window_.show();
        help_ = new CPopupHelp(owner_);
        help_->SetCursorSource([this] { return cursor_; });
        help_->SetTextRequest([this](CPopupHelp& h) {
            ++requests_;
            h.SetHelpText(answer_);
        });
        cursor_ = owner_->mapToGlobal(QPoint(50, 40));
        clock_.SetTick(10000);
    }

    void Idle(int ms)
    {
        clock_.Advance(ms);
        help_->OnIdle();
    }

    ManualClock clock_;
    ScopedClock scoped_;
    QWidget window_;
    QWidget* owner_ = nullptr;
    CPopupHelp* help_ = nullptr;
    QPoint cursor_;
    QString answer_ = QStringLiteral("予定 5/10\n実績 5/11");
    int requests_ = 0;
};

} // namespace

TEST_F(PopupHelpTest, AppearsAfterTheDelayBelowTheCursor)
{
    EXPECT_EQ(help_->parentWidget(), &window_);
    Idle(0);
    Idle(200);
    Idle(200); // 400 ms of rest
    EXPECT_FALSE(help_->isVisible());
    EXPECT_EQ(requests_, 0);
    Idle(1);
    EXPECT_EQ(requests_, 1);
    ASSERT_TRUE(help_->isVisible());
    EXPECT_TRUE(help_->IsHelpShown());
    EXPECT_EQ(help_->pos(), window_.mapFromGlobal(cursor_) + help_->Offset());
    // Two lines measured with the help's font: taller than one line.
    EXPECT_GT(help_->height(), help_->TextRect().height());
    EXPECT_GT(help_->TextRect().height(), QFontMetrics(help_->font()).height());
    // Resting on asks no more.
    Idle(1000);
    EXPECT_EQ(requests_, 1);
    // One pixel of movement hides it.
    cursor_ += QPoint(1, 0);
    Idle(10);
    EXPECT_FALSE(help_->isVisible());
}

TEST_F(PopupHelpTest, NothingOutsideTheOwnerOrForAnEmptyText)
{
    cursor_ = owner_->mapToGlobal(QPoint(300, 40)); // in the window, beside the owner
    for (int i = 0; i < 5; ++i)
        Idle(300);
    EXPECT_EQ(requests_, 0);
    EXPECT_FALSE(help_->isVisible());

    cursor_ = owner_->mapToGlobal(QPoint(20, 20));
    answer_.clear();
    Idle(10);
    Idle(401);
    EXPECT_EQ(requests_, 1);
    EXPECT_FALSE(help_->isVisible());
    // The next movement starts a new rest, which asks again.
    cursor_ += QPoint(0, 1);
    Idle(10);
    answer_ = QStringLiteral("help");
    Idle(10);
    Idle(401);
    EXPECT_EQ(requests_, 2);
    EXPECT_TRUE(help_->isVisible());
}

TEST_F(PopupHelpTest, OwnersHideNeedsANewRest)
{
    Idle(0);
    Idle(401);
    ASSERT_TRUE(help_->isVisible());
    help_->Hide();
    EXPECT_FALSE(help_->isVisible());
    Idle(300);
    EXPECT_FALSE(help_->isVisible());
    Idle(101);
    EXPECT_TRUE(help_->isVisible());
    EXPECT_EQ(requests_, 2);
}
