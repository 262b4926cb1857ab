// The scroll host of a property page taller than the tab area: a child
// widget that holds exactly one page (and owns it), a vertical scroll bar
// along its right edge, and passes the program's messages to the page as if
// the page were a direct child of the property dialog. The arithmetic is
// PageScroller's; every resize puts the page back at the top.
#pragma once

#include "panes/PageScroller.h"
#include "shell/AppWindow.h"

#include <QWidget>

class CPropPage;
class QScrollBar;

class CScrollWnd : public QWidget, public frame::AppWindow {
public:
    // The control id of the bar is 100; `controlId` names the host.
    CScrollWnd(int controlId, QWidget* parent = nullptr);

    int ControlId() const { return control_id_; }
    // Takes the page (made a child of the host and owned by it), keeps its
    // current height as the page height and shows it. One page per host.
    void AttachPage(CPropPage* page);
    CPropPage* Page() const { return page_; }
    QScrollBar* Bar() const { return bar_; }
    const PageScroller& Scroller() const { return scroller_; }
    // A page whose controls have moved tells its new height: the host lays
    // it out again for it (nothing when the height is the one it has).
    void SetPageHeight(int height);
    // How far the page is scrolled up (0 at the top).
    int Offset() const;

    // One scroll-bar request (the bar's own actions come here too).
    void Scroll(ScrollCode code, int thumbPosition = 0);

    // WM_APP+0 to WM_APP+47 go to the page and its answer comes back; 0
    // without a page and for every other message.
    intptr_t OnAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void OnDocChange(const DocChange& change) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void MovePageTo(int offset);
    // Places the page and the bar for the host's size.
    void LayOut();

    int control_id_;
    CPropPage* page_ = nullptr;
    QScrollBar* bar_;
    int bar_width_;
    PageScroller scroller_;
};
