/*
 * Hosts one property page behind a vertical scroll bar by moving the page widget up and down. Bar
 * actions and wheel turns are put to the PageScroller, which answers with a new offset or nothing,
 * and MovePageTo applies that offset to page and slider together. The page's own y position is
 * what Offset reads back, so the slider follows the page. Resizes and new page heights go through
 * LayOut instead, and messages and document changes are handed on to the page.
 */
#include "panes/ScrollWnd.h"

#include "panes/PaneMessages.h"
#include "panes/PropPage.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

namespace {

constexpr int kBarId = 100;

ScrollCode CodeOf(int action)
{
    // Actions without a case, such as a jump to the minimum or maximum, become Other.
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return ScrollCode::LineUp;
    case QAbstractSlider::SliderSingleStepAdd: return ScrollCode::LineDown;
    case QAbstractSlider::SliderPageStepSub: return ScrollCode::PageUp;
    case QAbstractSlider::SliderPageStepAdd: return ScrollCode::PageDown;
    case QAbstractSlider::SliderMove: return ScrollCode::ThumbTrack;
    default: return ScrollCode::Other;
    }
}

} // namespace

CScrollWnd::CScrollWnd(int controlId, QWidget* parent)
    : QWidget(parent), control_id_(controlId), bar_(new QScrollBar(Qt::Vertical, this)),
      bar_width_(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this))
{
    setObjectName(QStringLiteral("ScrollWnd%1").arg(controlId));
    // Nothing of the host's own shows: no background erase, no flicker.
    setAttribute(Qt::WA_NoSystemBackground);
    bar_->setObjectName(QStringLiteral("bar%1").arg(kBarId));
    bar_->setSingleStep(8);
    bar_->setEnabled(false);
    bar_->setGeometry(width() - bar_width_, 0, bar_width_, height());
    bar_->show();
    connect(bar_, &QAbstractSlider::actionTriggered, this, [this](int action) {
        // The slider has moved by its own rule already; the page's offset
        // decides, and the slider follows it.
        const int before = Offset();
        const ScrollCode code = CodeOf(action);
        Scroll(code, bar_->sliderPosition());
        // When the page moved, MovePageTo has already set the slider. Otherwise the slider still
        // shows Qt's own step and is put back to where the page stands.
        if (code == ScrollCode::Other || Offset() == before)
            bar_->setSliderPosition(Offset());
    });
}

int CScrollWnd::Offset() const { return page_ != nullptr ? -page_->y() : 0; }

void CScrollWnd::AttachPage(CPropPage* page)
{
    // A second page is refused before it is reparented, so it stays with its caller.
    if (page == nullptr || page_ != nullptr)
        return;
    page_ = page;
    page->setParent(this);
    scroller_.SetHasPage(true);
    scroller_.SetPageHeight(page->height());
    setFocusProxy(page);
    // Reparenting hides a widget and stacks it on top, hence the show here and the raise of the
    // bar after it.
    page->show();
    bar_->raise();
}

void CScrollWnd::MovePageTo(int offset)
{
    // Callers check page_ first. The page moves before the slider because setSliderPosition,
    // outside a bar action, can raise a SliderMove that re-enters the handler, which then finds
    // Offset already up to date.
    page_->move(0, -offset);
    bar_->setSliderPosition(offset);
}

void CScrollWnd::Scroll(ScrollCode code, int thumbPosition)
{
    if (page_ == nullptr)
        return;
    if (const std::optional<int> offset = scroller_.Scroll(code, thumbPosition))
        MovePageTo(*offset);
    // The page takes the focus even when the request moved nothing.
    page_->setFocus(Qt::OtherFocusReason);
}

void CScrollWnd::SetPageHeight(int height)
{
    if (page_ == nullptr || height == scroller_.PageHeight())
        return;
    scroller_.SetPageHeight(height);
    LayOut();
}

void CScrollWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayOut();
}

void CScrollWnd::LayOut()
{
    const int w = width();
    const int h = height();
    if (page_ == nullptr) {
        bar_->setEnabled(false);
        bar_->setGeometry(w - bar_width_, 0, bar_width_, h);
        return;
    }
    const PageScroller::Layout layout = scroller_.Resize(w, h, bar_width_);
    if (layout.move_page)
        page_->setGeometry(0, 0, layout.page_width, layout.page_height);
    bar_->setGeometry(w - bar_width_, 0, bar_width_, h);
    if (layout.range_set) {
        bar_->setEnabled(true);
        // The range never ends below 0, even if the largest offset is negative.
        bar_->setRange(0, std::max(0, scroller_.LargestOffset()));
        bar_->setPageStep(scroller_.PageSize());
        bar_->setSliderPosition(0);
    } else {
        bar_->setEnabled(false);
    }
}

void CScrollWnd::wheelEvent(QWheelEvent* event)
{
    // Accepted before the checks, so the turn does not travel on to the parent widget.
    event->accept();
    if (page_ == nullptr || !isVisible())
        return;
    if (const std::optional<int> offset = scroller_.Wheel(event->angleDelta().y()))
        MovePageTo(*offset);
}

intptr_t CScrollWnd::OnAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (page_ == nullptr || message < WM_APP || message > kLastHostedMessage)
        return 0;
    return page_->OnAppMessage(message, wParam, lParam);
}

void CScrollWnd::OnDocChange(const DocChange& change)
{
    if (page_ != nullptr)
        page_->OnDocChange(change);
}
