/*
 * Shows one due reminder in a modeless window and keeps asking for attention to the main window
 * until it closes. Open registers the window in g_openWindow and starts the timer; OnTimer then
 * repeats the flash request at each tick. The buttons send the item to the main window, apply a
 * state edit to the document or just close, and these paths run StopFlashing before done().
 * g_openWindow and g_flashing are shared by all instances, so StopFlashing has to release them
 * before the object goes away.
 */
#include "dialogs/DlgReminderNotify.h"

#include "document/DocumentLog.h"
#include "foundation/app/AppMessages.h"
#include "foundation/app/UiServices.h"
#include "view/ImageButtons.h"
#include "view/SharedFonts.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace {

// The window's client area in pixels (its template's dialog units at 1.5
// pixels).
constexpr QSize kClientSize(411, 137);

// Set by Open alone and cleared by StopFlashing, so a window made only through the constructor
// never counts as the open one.
CDlgReminderNotify* g_openWindow = nullptr;
// The main window was asked for attention and not yet released.
bool g_flashing = false;

QString Q(const std::wstring& text) { return QString::fromStdWString(text); }

} // namespace

CDlgReminderNotify::CDlgReminderNotify(QWidget* parent, CVornDoc* doc, const ReminderItem& item)
    : QDialog(parent), item_(item), doc_(doc), font_(QStringLiteral("ＭＳ Ｐゴシック"), 9)
{
    ScopeTrace trace(DocumentLog(), "CDlgReminderNotify::CDlgReminderNotify");
    setObjectName(QStringLiteral("DlgReminderNotify"));
    // Closing deletes the object, so it has to be created with new, as Open does.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(QStringLiteral("通知 - Vorn.5 Professional"));
    setFixedSize(kClientSize);

    const int w = kClientSize.width();
    const int h = kClientSize.height();
    const int top = h - 36;
    select_ = new QPushButton(QStringLiteral("タスクを選択"), this);
    select_->setObjectName(QStringLiteral("select"));
    select_->setDefault(true);
    // Placed from the right edge: at width 411 this button starts at 225 and ends before 321, and
    // after a gap of 6 the close button starts at 327.
    select_->setGeometry(w - 12 - 96 - 6 - 72, top, 96, 24);
    close_ = new QPushButton(QStringLiteral("閉じる"), this);
    close_->setObjectName(QStringLiteral("close"));
    close_->setGeometry(w - 12 - 72, top, 72, 24);

    auto makeState = [this, top](const char* name, const QString& png, const QString& tip, int index) {
        auto* button = new CButtonPNG(this);
        button->setObjectName(QString::fromLatin1(name));
        button->LoadPng(png);
        button->setToolTip(tip);
        button->setGeometry(12 + index * 30, top, 26, 24);
        return button;
    };
    begin_ = makeState("begin", QStringLiteral("begin"), QStringLiteral("通知元タスクの状態を「開始」に設定"), 0);
    end_ = makeState("end", QStringLiteral("check"), QStringLiteral("通知元タスクの状態を「終了」に設定"), 1);
    stop_ = makeState("stop", QStringLiteral("stop"), QStringLiteral("通知元タスクの状態を「中止」に設定"), 2);

    connect(select_, &QPushButton::clicked, this, [this]() { OnSelect(); });
    connect(close_, &QPushButton::clicked, this, [this]() { OnCancel(); });
    connect(begin_, &QAbstractButton::clicked, this, [this]() { OnState(reminder::StateEdit::Begin); });
    connect(end_, &QAbstractButton::clicked, this, [this]() { OnState(reminder::StateEdit::End); });
    connect(stop_, &QAbstractButton::clicked, this, [this]() { OnState(reminder::StateEdit::Stop); });

    // Without a document the state buttons stay enabled, but a click then only closes the window.
    if (doc_ != nullptr) {
        const reminder::StateButtons buttons = reminder::ButtonStates(*doc_, item_);
        begin_->setEnabled(buttons.begin);
        end_->setEnabled(buttons.end);
        stop_->setEnabled(buttons.stop);
    }

    // Not started here: Open does that after registering the window, as a tick with no open window
    // only stops the timer again.
    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, [this]() { OnTimer(); });
}

CDlgReminderNotify::~CDlgReminderNotify()
{
    ScopeTrace trace(DocumentLog(), "CDlgReminderNotify::~CDlgReminderNotify");
    // Covers a window destroyed without being closed, for instance together with its parent.
    StopFlashing();
}

CDlgReminderNotify* CDlgReminderNotify::Open(QWidget* parent, CVornDoc* doc, const ReminderItem& item)
{
    auto* window = new CDlgReminderNotify(parent, doc, item);
    ScopeTrace trace(DocumentLog(), "CDlgReminderNotify::OnInitDialog");
    if (UiServices* ui = GetUiServices())
        ui->Beep();
    g_openWindow = window;
    window->timer_->start();
    window->show();
    if (parent != nullptr) {
        const QRect owner = parent->frameGeometry();
        window->move(owner.center() - window->rect().center());
    }
    return window;
}

CDlgReminderNotify* CDlgReminderNotify::OpenWindow() { return g_openWindow; }

bool CDlgReminderNotify::IsFlashing() const { return g_flashing; }

void CDlgReminderNotify::OnTimer()
{
    if (g_openWindow != nullptr) {
        g_flashing = true;
        if (UiServices* ui = GetUiServices())
            ui->FlashMainWindow(true);
    } else {
        StopFlashing();
    }
}

// May run several times for one window, as the closing paths and the destructor all call it.
// g_openWindow is cleared only while it still is this window, and the flash is called off only if
// one was asked for, so a second call in a row does nothing more.
void CDlgReminderNotify::StopFlashing()
{
    if (timer_ != nullptr)
        timer_->stop();
    if (g_openWindow == this)
        g_openWindow = nullptr;
    if (g_flashing) {
        g_flashing = false;
        if (UiServices* ui = GetUiServices())
            ui->FlashMainWindow(false);
    }
}

void CDlgReminderNotify::OnSelect()
{
    ScopeTrace trace(DocumentLog(), "CDlgReminderNotify::OnBnClickedOk");
    // An item without a task id has nothing to select; the window then just closes.
    if (item_.ref.task_id != GUID_NULL) {
        // Sent, not posted: the item stays valid while the frame reads it.
        if (AppMessageTarget* target = GetMainWindowTarget())
            target->SendAppMessage(UM_OPEN_REMINDER, reinterpret_cast<uintptr_t>(&item_), 0);
    }
    // Only after the message: while the main window handles it, OpenWindow() still answers this
    // window, so a caller that checks it opens no second one.
    StopFlashing();
    done(QDialog::Accepted);
}

void CDlgReminderNotify::OnCancel()
{
    ScopeTrace trace(DocumentLog(), "CDlgReminderNotify::OnBnClickedCancel");
    StopFlashing();
    // Closes the window, which then deletes itself.
    done(QDialog::Rejected);
}

// Escape arrives here. OnCancel ends in done() and not in reject(), so the two do not call each
// other in a loop.
void CDlgReminderNotify::reject() { OnCancel(); }

void CDlgReminderNotify::OnState(reminder::StateEdit edit)
{
    const char* name = edit == reminder::StateEdit::Begin ? "CDlgReminderNotify::OnBnClickedBegin"
                       : edit == reminder::StateEdit::End ? "CDlgReminderNotify::OnBnClickedEnd"
                                                          : "CDlgReminderNotify::OnBnClickedStop";
    ScopeTrace trace(DocumentLog(), name);
    if (doc_ != nullptr) {
        ScopeTrace editTrace(DocumentLog(), "CDlgReminderNotify::EditTask");
        reminder::ApplyStateEdit(*doc_, item_, edit, this);
    }
    // Also reached without a document; the dialog result is Rejected even after an edit.
    OnCancel();
}

void CDlgReminderNotify::closeEvent(QCloseEvent* event)
{
    ScopeTrace trace(DocumentLog(), "CDlgReminderNotify::OnDestroy");
    StopFlashing();
    QDialog::closeEvent(event);
}

void CDlgReminderNotify::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    const int w = width();
    const int h = height();
    painter.setPen(QPen(QColor(110, 110, 110), 0));
    painter.drawLine(6, h - 48, w - 12, h - 48);

    const fonts::SharedFonts& shared = fonts::GetSharedFonts();
    const QString name = Q(reminder::NameLine(item_));
    QString date = Q(reminder::DateLine(item_));
    // The date is drawn as a single line, so its line breaks are taken out.
    date.remove(QLatin1Char('\n'));
    const QFontMetrics nameMetrics(shared.main);
    const QFontMetrics dateMetrics(shared.small);
    const int nameHeight = nameMetrics.height();
    const int dateHeight = date.isEmpty() ? 0 : dateMetrics.height();
    const QRect area(12, 16, w - 24, h - 16);
    // Centres the name, a gap of 4 and the date in the 32 rows from y = 16: heights of 13 and 11
    // make 28, so the shift is 2 and the name starts at 18. Without a date the gap still counts,
    // and a block taller than 32 gets a negative shift and moves up.
    const int shift = (32 - (nameHeight + 4 + dateHeight)) / 2;
    const QRect nameRect(area.left(), area.top() + shift, area.width(), nameHeight);
    const QRect dateRect(area.left(), nameRect.bottom() + 1 + 4, area.width(), dateMetrics.height());
    painter.setPen(QColor(0, 0, 0));
    painter.setFont(shared.main);
    painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     nameMetrics.elidedText(name, Qt::ElideRight, nameRect.width()));
    painter.setFont(shared.small);
    painter.drawText(dateRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, date);

    const QString hint = QStringLiteral("通知元のタスクを選択するには [タスクを選択] ボタンを押してください。");
    // The hint sits at the bottom of this box, which ends 8 pixels above the separator line: 81
    // against 89 at height 137.
    const QRect hintRect(0, 0, w - 10, h - 56);
    const QFontMetrics hintMetrics(font_);
    painter.setFont(font_);
    painter.setPen(QColor(128, 128, 128));
    painter.drawText(hintRect, Qt::AlignRight | Qt::AlignBottom | Qt::TextSingleLine,
                     hintMetrics.elidedText(hint, Qt::ElideRight, hintRect.width()));
}
