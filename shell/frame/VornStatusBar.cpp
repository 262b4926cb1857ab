/*
 * Paints a status bar of three panes: a stretching label, a transfer pane of fixed width and a
 * clock. Setters store plain values in the child widgets and call update(), so the painting
 * follows from the event loop; ShowWork and EndWork call repaint() instead. The transfer pane
 * decides at paint time what to show: long work first, then a transfer text, and the online state
 * when there is neither. Work has a field of its own, so transfer and online values set meanwhile
 * show again after EndWork.
 */
#include "shell/frame/VornStatusBar.h"

#include "shell/frame/StatusText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>

#include <algorithm>

TransferPaneText TransferPaneText::FromText(const std::wstring& text)
{
    TransferPaneText pane;
    if (text.empty())
        return pane;
    // The first character is dropped whatever it is: "↑12" gives icon 0 and "12", "↓" alone gives
    // icon 1 and an empty text.
    pane.icon = text[0] == L'\u2191' ? 0 : 1;
    pane.text = text.substr(1);
    return pane;
}

std::wstring OnlineText(bool displayOn, bool online)
{
    if (!displayOn)
        return {};
    return online ? L"オンライン" : L"オフライン";
}

TransferPaneGeometry TransferPaneGeometry::For(const QRect& pane, bool withIcon)
{
    TransferPaneGeometry g;
    const int x = pane.left();
    // A pane 22 high puts the icon 3 pixels down; one 10 high would give -3, which max turns into
    // 0.
    if (withIcon)
        g.icon = QRect(x, pane.top() + std::max(0, (pane.height() - 16) / 2), 16, 16);
    const int textLeft = x + (withIcon ? 16 : 0);
    // QRect's corners are inclusive, so the text ends at column x + 119 and the bar starts at x +
    // 120 without overlap. In a pane 300 wide from 0 with an icon, the text has columns 16 to 119
    // and the shrunk bar 121 to 298.
    g.text = QRect(QPoint(textLeft, pane.top()), QPoint(x + 120 - 1, pane.bottom() - 1));
    g.bar = QRect(QPoint(x + 120, pane.top()), pane.bottomRight()).adjusted(1, 1, -1, -1);
    return g;
}

// The transfer pane, painted from its text, icon, percentage and online
// state.
class TransferPane : public QWidget {
public:
    explicit TransferPane(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("StatusTransfer"));
        setFixedWidth(300);
    }
    // Kept with its direction mark; FromText splits it at each paint and for the getters.
    std::wstring text;
    int percent = 0;
    bool online_display = false;
    bool online = false;
    // Long work's percentage, -1 while none is shown.
    int work_percent = -1;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect r = rect();
        if (r.isEmpty())
            return;
        painter.setPen(palette().color(QPalette::WindowText));
        // Work at 0 percent still takes the pane over, with an empty bar.
        if (work_percent >= 0) {
            const TransferPaneGeometry g = TransferPaneGeometry::For(r, false);
            DrawBar(painter, g.bar, work_percent);
            painter.drawText(g.text.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                             QStringLiteral("%1%").arg(work_percent));
            return;
        }
        if (text.empty()) {
            const std::wstring state = OnlineText(online_display, online);
            if (!state.empty())
                painter.drawText(r.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                                 QString::fromStdWString(state));
            return;
        }
        const TransferPaneText pane = TransferPaneText::FromText(text);
        const TransferPaneGeometry g = TransferPaneGeometry::For(r, pane.icon >= 0);
        if (pane.icon >= 0)
            style()
                ->standardIcon(pane.icon == 0 ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown)
                .paint(&painter, g.icon);
        DrawBar(painter, g.bar, percent);
        if (!pane.text.empty()) {
            // Cut to the text's rectangle, 104 pixels wide beside the icon, so that a long text
            // cannot run into the bar.
            const QString shown =
                painter.fontMetrics().elidedText(QString::fromStdWString(pane.text), Qt::ElideRight, g.text.width());
            painter.drawText(g.text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        }
    }

private:
    void DrawBar(QPainter& painter, const QRect& rect, int value)
    {
        QStyleOptionProgressBar bar;
        // initFrom also sets the option's rect to the whole widget, so it has to come before the
        // bar's own rectangle is put in.
        bar.initFrom(this);
        bar.rect = rect;
        bar.minimum = 0;
        bar.maximum = 100;
        bar.progress = std::clamp(value, 0, 100);
        bar.textVisible = false;
        style()->drawControl(QStyle::CE_ProgressBar, &bar, &painter, this);
    }
};

// The clock pane: its text right-aligned, 4 pixels from the right edge.
class ClockPane : public QWidget {
public:
    explicit ClockPane(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("StatusClock"));
        // The widest date text sets the pane's width.
        setMinimumWidth(QFontMetrics(font()).horizontalAdvance(QStringLiteral("平成88年 88月 88日 月曜 AM 88:88B")));
    }
    QString text;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (rect().isEmpty() || text.isEmpty())
            return;
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect().adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
};

VornStatusBar::VornStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar"));
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("StatusText"));
    // The bar is as high from the start as with the texts it will show (a
    // Japanese line is higher than an empty label): a text set after the
    // window's first paint would otherwise grow the bar, move every pane
    // and the view and repaint the whole window a moment later.
    text_->setText(QString::fromWCharArray(frame::kIdlePrompt));
    // Has to be read while the prompt is still in the label: after clear() the size hint would be
    // that of an empty label.
    text_->setMinimumHeight(text_->sizeHint().height());
    text_->clear();
    // Stretch 1 gives the label the width the permanent panes leave; those line up at the right in
    // the order added, the clock last.
    addWidget(text_, 1);
    transfer_ = new TransferPane(this);
    addPermanentWidget(transfer_);
    clock_ = new ClockPane(this);
    addPermanentWidget(clock_);
}

void VornStatusBar::SetPaneText(const QString& text) { text_->setText(text); }

QString VornStatusBar::PaneText() const { return text_->text(); }

void VornStatusBar::SetTransferText(const std::wstring& text)
{
    transfer_->text = text;
    transfer_->update();
}

void VornStatusBar::SetTransferProgress(int percent)
{
    transfer_->percent = percent;
    transfer_->update();
}

// The two updates merge into one paint. A percent of -1 is stored as 0, while 120 stays 120 for
// TransferProgress and is limited in DrawBar.
void VornStatusBar::SetTransfer(const std::wstring& text, int percent)
{
    SetTransferText(text);
    SetTransferProgress(std::max(0, percent));
}

QString VornStatusBar::TransferText() const
{
    return QString::fromStdWString(TransferPaneText::FromText(transfer_->text).text);
}

int VornStatusBar::TransferIcon() const { return TransferPaneText::FromText(transfer_->text).icon; }

int VornStatusBar::TransferProgress() const { return transfer_->percent; }

void VornStatusBar::SetOnline(bool displayOn, bool online)
{
    if (transfer_->online_display == displayOn && transfer_->online == online)
        return;
    transfer_->online_display = displayOn;
    transfer_->online = online;
    transfer_->update();
}

QWidget* VornStatusBar::TransferWidget() const { return transfer_; }

void VornStatusBar::SetClockText(const QString& text)
{
    clock_->text = text;
    clock_->update();
}

QString VornStatusBar::ClockText() const { return clock_->text; }

void VornStatusBar::ShowWork(const QString& text, int percent)
{
    // Only the first call of a run saves the label's text; a second one would save the work's own
    // text, and EndWork could not bring the earlier one back.
    if (!showing_work_) {
        showing_work_ = true;
        text_before_work_ = text_->text();
    }
    work_text_ = text;
    text_->setText(text);
    // Clamped so that a negative percent cannot become the -1 that means no work.
    transfer_->work_percent = std::clamp(percent, 0, 100);
    // Painted now: the work holds the event loop that would paint it later.
    repaint();
}

void VornStatusBar::EndWork()
{
    // Without a ShowWork before it there is no saved text, so a lone or second call changes
    // nothing.
    if (!showing_work_)
        return;
    showing_work_ = false;
    // A text another set while the work ran stays.
    if (text_->text() == work_text_)
        text_->setText(text_before_work_);
    transfer_->work_percent = -1;
    repaint();
}

int VornStatusBar::WorkPercent() const { return showing_work_ ? transfer_->work_percent : -1; }
