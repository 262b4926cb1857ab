// The scroll host: the page and the bar after a resize, scrolling by bar
// and wheel as the arithmetic says, and the messages passed to the page.
#include "panes/ScrollWnd.h"

#include "panes/PaneMessages.h"
#include "tests/panes/PanesTestSupport.h"

#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using panestest::RecordingPage;

namespace {

// The page is held by a plain pointer because AttachPage makes the host its parent, and a Qt
// parent deletes its children. The host is declared first, so it exists before the page is made.
class ScrollWndTest : public ::testing::Test {
protected:
    // A page 500 pixels high in a host 300 high and 240 wide.
    ScrollWndTest() : host_(256), page_(new RecordingPage(QSize(200, 500)))
    {
        host_.AttachPage(page_);
        host_.resize(240, 300);
        host_.show();
        // Qt holds back the resize event of a hidden widget until it is shown, so the sizes the
        // tests measure are settled only after this wait.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host_));
    }
    // The delta is in Qt's wheel units, 120 to a notch, and a negative one scrolls down.
    void Wheel(int delta)
    {
        QWheelEvent event(QPointF(50, 50), host_.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&host_, &event);
    }

    CScrollWnd host_;
    RecordingPage* page_;
};

} // namespace

// The scroller counts the 500 pixels as 0 to 499, and the largest offset is that end less the
// visible height: 499 - 300 = 199. QRect::right() is the last pixel inside, hence 239 for a width
// of 240.
TEST_F(ScrollWndTest, TallPageGetsAnEnabledBarAlongTheRightEdge)
{
    QScrollBar* bar = host_.Bar();
    EXPECT_EQ(page_->parentWidget(), &host_);
    EXPECT_TRUE(bar->isEnabled());
    EXPECT_EQ(bar->geometry().right(), 239);
    EXPECT_EQ(bar->height(), 300);
    EXPECT_EQ(page_->geometry(), QRect(0, 0, 240 - bar->width(), 500));
    EXPECT_EQ(host_.Scroller().Max(), 499);
    EXPECT_EQ(host_.Scroller().PageSize(), 300);
    EXPECT_EQ(bar->maximum(), 199);
    EXPECT_EQ(bar->pageStep(), 300);
}

// A page step of 300 would pass the end and is cut to 199. One line is 8 pixels, so a line up
// leads to 191.
TEST_F(ScrollWndTest, PageDownStopsAtTheLargestOffsetAndLineDownGoesNoFurther)
{
    host_.Scroll(ScrollCode::PageDown);
    EXPECT_EQ(page_->y(), -199);
    EXPECT_EQ(host_.Bar()->value(), 199);
    host_.Scroll(ScrollCode::LineDown);
    EXPECT_EQ(page_->y(), -199);
    host_.Scroll(ScrollCode::LineUp);
    EXPECT_EQ(page_->y(), -191);
}

TEST_F(ScrollWndTest, TheBarsOwnActionsScrollByTheSameRule)
{
    host_.Bar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(page_->y(), -199);
    host_.Bar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(page_->y(), -191);
    EXPECT_EQ(host_.Bar()->value(), 191);
    // triggerAction moves the slider's position before it signals the action, so an action the
    // host ignores must also have its position put back, or bar and page would disagree.
    host_.Bar()->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(page_->y(), -191) << "other codes do not move the page";
    EXPECT_EQ(host_.Bar()->sliderPosition(), 191);
}

// Half a notch alone moves nothing but is kept, so the second half completes the 16 pixels. Two
// notches up from 10 would give -22 and stop at 0.
TEST_F(ScrollWndTest, WheelScrollsSixteenPixelsANotch)
{
    Wheel(-60);
    EXPECT_EQ(page_->y(), 0);
    Wheel(-60);
    EXPECT_EQ(page_->y(), -16);
    host_.Scroll(ScrollCode::ThumbTrack, 10);
    EXPECT_EQ(page_->y(), -10);
    Wheel(240);
    EXPECT_EQ(page_->y(), 0);
}

// The range follows the new height as well: 499 - 320 = 179.
TEST_F(ScrollWndTest, ResizePutsThePageBackAtTheTop)
{
    host_.Scroll(ScrollCode::PageDown);
    ASSERT_EQ(page_->y(), -199);
    host_.resize(260, 320);
    EXPECT_EQ(page_->y(), 0);
    EXPECT_EQ(host_.Bar()->value(), 0);
    EXPECT_EQ(host_.Bar()->maximum(), 179);
}

TEST_F(ScrollWndTest, LowPageIsStretchedAndTheBarDisabled)
{
    host_.resize(240, 640);
    EXPECT_FALSE(host_.Bar()->isEnabled());
    EXPECT_EQ(page_->height(), 640);
    Wheel(-240);
    EXPECT_EQ(page_->y(), 0);
}

TEST_F(ScrollWndTest, MessagesUpToAppPlus47ReachThePage)
{
    host_.OnDocChange(DocChange{});
    EXPECT_TRUE(page_->IsStale());
    EXPECT_EQ(host_.OnAppMessage(UM_PAGE_SHOWN, 1, 0), 0);
    EXPECT_EQ(page_->updates, 1);
    EXPECT_TRUE(page_->IsPageVisible());
    // Messages outside the broadcasts reach the page and are left to it.
    for (uint32_t m = WM_APP + 25; m <= WM_APP + 47; ++m) {
        if (m != UM_PAGE_SHOWN && m != UM_PAGE_FOCUS && m != UM_PAGE_HAS_FOCUS) {
            EXPECT_EQ(host_.OnAppMessage(m, 1, 1), 0) << m - WM_APP;
        }
    }
    // The loop sent each message with 1 and 1, and none of them may have caused a further update.
    EXPECT_EQ(page_->updates, 1);
    EXPECT_EQ(page_->calls, std::vector<uint32_t>{panestest::kDocChangeLogged});
    // Qt gives keyboard focus only within the active window, so the host is activated before the
    // page is asked for it.
    host_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host_));
    host_.OnAppMessage(UM_PAGE_FOCUS, 0, 0);
    EXPECT_EQ(host_.OnAppMessage(UM_PAGE_HAS_FOCUS, 0, 0), 1);
    // Without a page the host answers 0 itself.
    CScrollWnd empty(257);
    EXPECT_EQ(empty.OnAppMessage(UM_PAGE_HAS_FOCUS, 0, 0), 0);
}

// A page that has grown tells its new height: the host lays it out for it
// at once, and shrunk back to fit, the bar is disabled again.
TEST_F(ScrollWndTest, APageThatChangesItsHeightIsLaidOutAgain)
{
    host_.resize(240, 640);
    ASSERT_FALSE(host_.Bar()->isEnabled());
    host_.SetPageHeight(800);
    EXPECT_TRUE(host_.Bar()->isEnabled());
    EXPECT_EQ(page_->height(), 800);
    EXPECT_EQ(host_.Scroller().Max(), 799);
    // 799 - 640 = 159, by the same rule as after a resize.
    EXPECT_EQ(host_.Bar()->maximum(), 159);
    host_.SetPageHeight(500);
    EXPECT_FALSE(host_.Bar()->isEnabled());
    // The page is 500 high again but is stretched to fill the host.
    EXPECT_EQ(page_->height(), 640);
}
