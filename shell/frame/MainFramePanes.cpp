// MainFrame: the five panes, each a CDialogPane with its content (the
// property selectors, the transfer log), docked around the views; the
// router reaches every content through its pane. A pane that floats opens
// inside its screen's available area.
#include "shell/frame/MainFrame.h"

#include "shell/frame/FramePaneHost.h"

#include "panes/BarList.h"
#include "panes/BarShortcut.h"
#include "panes/BarLog.h"
#include "panes/DialogPane.h"
#include "panes/FilePageHost.h"
#include "panes/PropertyFile.h"
#include "panes/PropertySelector.h"
#include "panes/PropertyTask.h"

#include "document/VornDoc.h"
#include "foundation/app/VornApp.h"
#include "shell/frame/FloatingPaneRect.h"
#include "shell/frame/FrameFilePageHost.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

using namespace frame;

namespace {

// The second property pane shows the same pages as the first; a request to
// focus the property pane is meant for the first alone.
class SecondPropertyWindow : public AppWindow {
public:
    explicit SecondPropertyWindow(AppWindow* pane) : pane_(pane) {}
    intptr_t OnAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        if (message == UM_FOCUS_PROPERTY || message == UM_FOCUS_PROPERTY_PAGE)
            return 0;
        return pane_->OnAppMessage(message, wParam, lParam);
    }
    void OnDocChange(const DocChange& change) override { pane_->OnDocChange(change); }

private:
    AppWindow* pane_;
};

} // namespace

void MainFrame::CreatePanes()
{
    CVornApp* app = GetVornApp();
    const bool updated = app && app->IsUpdated();
    file_page_host_ = std::make_unique<FrameFilePageHost>(*this);
    SetFilePageHost(file_page_host_.get());
    // Created in the order To-Do, Property, Property2, Shortcut, Network.
    static const FramePane creation[] = {FramePane::ToDo, FramePane::Property, FramePane::Property2, FramePane::Shortcut,
                                         FramePane::Network};
    for (FramePane which : creation) {
        const PaneInfo& info = Panes()[static_cast<size_t>(which)];
        const QString caption = QString::fromStdWString(info.caption);
        auto* dock = new CDialogPane(caption, this);
        dock->setAllowedAreas(Qt::AllDockWidgetAreas);
        dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                          QDockWidget::DockWidgetFloatable);
        if (which == FramePane::Property || which == FramePane::Property2) {
            auto* selector = new CPropertySelector(doc_, which == FramePane::Property ? 59504 : 59505, dock);
            selector->AddProperty(new CPropertyTask(doc_));
            selector->AddProperty(new CPropertyFile(doc_));
            dock->SetContent(selector, selector);
        } else if (which == FramePane::ToDo) {
            auto* todo = new CBarList(doc_, dock);
            todo->SetHost(std::make_unique<FramePaneHost>(*this));
            dock->SetDialog(todo, todo);
        } else if (which == FramePane::Shortcut) {
            auto* shortcut = new CBarShortcut(doc_, dock);
            shortcut->SetHost(std::make_unique<FramePaneHost>(*this));
            dock->SetDialog(shortcut, shortcut);
            dock->SetMinimumContentSize(QSize(220, 60));
        } else if (which == FramePane::Network) {
            auto* log = new CBarLog(doc_ != nullptr ? doc_->job_queue : nullptr, dock);
            log->resize(120, 60);
            dock->SetDialog(log, log);
        } else {
            auto* content = new PlaceholderWindow(caption + QStringLiteral("Content"), dock);
            dock->SetDialog(content, content);
            dock->SetMinimumContentSize(which == FramePane::Shortcut ? QSize(220, 60) : QSize(120, 60));
        }
        panes_[static_cast<size_t>(which)] = dock;
        if (which == FramePane::Property2) {
            property2_window_ = std::make_unique<SecondPropertyWindow>(dock);
            router_.SetPane(static_cast<size_t>(which), property2_window_.get());
        } else {
            router_.SetPane(static_cast<size_t>(which), dock);
        }
    }
    // The To-Do pane is as narrow as the property pane may become.
    auto* todo = static_cast<CDialogPane*>(Pane(FramePane::ToDo));
    todo->SetMinimumContentSize(QSize(Pane(FramePane::Property)->widget()->minimumWidth(), 60));
    addDockWidget(Qt::LeftDockWidgetArea, Pane(FramePane::ToDo));
    addDockWidget(Qt::RightDockWidgetArea, Pane(FramePane::Network));
    splitDockWidget(Pane(FramePane::ToDo), Pane(FramePane::Property2), Qt::Vertical);
    splitDockWidget(Pane(FramePane::ToDo), Pane(FramePane::Property), Qt::Vertical);
    splitDockWidget(Pane(FramePane::ToDo), Pane(FramePane::Shortcut), Qt::Vertical);
    // The left column opens as wide as the property pages are laid out
    // (240 pixels of page plus the pane's frame and scroll bar).
    resizeDocks({Pane(FramePane::ToDo), Pane(FramePane::Network)}, {262, 160}, Qt::Horizontal);
    if (updated) {
        Pane(FramePane::Network)->hide();
        Pane(FramePane::Property2)->hide();
    }
    for (QDockWidget* dock : panes_) {
        connect(dock, &QDockWidget::visibilityChanged, this, [this]() {
            if (ready_)
                RefreshCommands();
        });
        connect(dock, &QDockWidget::topLevelChanged, this, [this, dock](bool floating) {
            if (floating)
                FitFloatingPane(dock, !restoring_layout_);
        });
    }
}

void MainFrame::FitFloatingPane(QDockWidget* pane, bool fromDock)
{
    const QRect outer = pane->frameGeometry();
    const QRect inner = pane->geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    QScreen* screen = QGuiApplication::screenAt(outer.center());
    if (screen == nullptr)
        screen = pane->screen() != nullptr ? pane->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QSize minimum = pane->minimumSizeHint().expandedTo(pane->minimumSize()).grownBy(frame);
    const QRect fitted = FloatingPaneRect(outer, minimum, screen->availableGeometry(), fromDock);
    if (fitted != outer)
        pane->setGeometry(fitted.marginsRemoved(frame));
}

void MainFrame::RaiseFloatingPanes()
{
    // The workspace shows a floating pane, a window of its own, before the
    // main window; without a window manager that keeps it above the main
    // window it would stay behind it. A window manager maps the main window
    // later and puts it on top then: the raise is repeated once it shows.
    raise_panes_on_expose_ = isVisible() && (windowHandle() == nullptr || !windowHandle()->isExposed());
    for (QDockWidget* dock : panes_)
        if (dock != nullptr && dock->isFloating() && dock->isVisible())
            dock->raise();
}
