/*
 * Shows an update check and its outcome. The mode lives in state_: Initialise, run on first show,
 * either starts the check thread and the timer or applies a mode that is already settled. Each
 * Tick lets state_ poll the thread, and once it reports the end, ApplyMode sets up the buttons
 * while paintEvent draws the texts from the same Look. SetMode and SetCheck therefore belong
 * before the dialog is shown.
 */
#include "dialogs/DlgUpdate.h"

#include "foundation/app/AppFiles.h"
#include "foundation/app/SystemInfo.h"
#include "foundation/app/UiServices.h"
#include "foundation/app/VornApp.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

// The dialog's layout in pixels (its template's dialog units at 1.5 pixels).
constexpr QSize kClientSize(393, 140);
// The body and version areas share left and right edges (15 and 378), and the first button ends at
// 378 as well.
const QRect kBodyArea(15, 24, 363, 36);
const QRect kVersionArea(15, 63, 363, 36);
const QRect kButton1Rect(252, 107, 126, 21);
const QRect kButton2Rect(15, 107, 81, 21);
const QColor kBackground(240, 240, 240);
const QColor kLine(222, 222, 222);
const QColor kBodyText(64, 64, 64);

// Takes red from the high byte: 0xFF8000 gives 255, 128, 0.
QColor Rgb(uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }
QString Q(const std::wstring& text) { return QString::fromStdWString(text); }

// The hint steers Qt's choice of a substitute when the family is not installed.
QFont MakeFont(const QString& family, int points, QFont::StyleHint hint = QFont::AnyStyle)
{
    QFont font(family, points);
    font.setStyleHint(hint);
    return font;
}

} // namespace

bool OpenHttpsAddress(const std::wstring& url)
{
    const QUrl address(QString::fromStdWString(url), QUrl::StrictMode);
    if (!address.isValid() || address.isRelative() || address.scheme() != QStringLiteral("https") ||
        address.host().isEmpty())
        return false;
    return QDesktopServices::openUrl(address);
}

CDlgUpdate::CDlgUpdate(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgUpdate"));
    setWindowTitle(QStringLiteral("ソフトウェアの更新 - Vorn.5 Professional"));
    setFixedSize(kClientSize);
    if (const CVornApp* app = GetVornApp())
        portable_ = app->IsPortable();

    // Occupies the place of the version line, which is why ApplyMode hides it before a result is
    // shown.
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setGeometry(kVersionArea.left(), kVersionArea.top(), kVersionArea.width(), 16);
    progress_->setRange(0, 5);
    progress_->setValue(0);
    progress_->setTextVisible(false);

    button1_ = new QPushButton(QStringLiteral("キャンセル"), this);
    button1_->setObjectName(QStringLiteral("button1"));
    button1_->setGeometry(kButton1Rect);
    button1_->setDefault(true);
    button2_ = new QPushButton(QStringLiteral("キャンセル"), this);
    button2_->setObjectName(QStringLiteral("button2"));
    button2_->setGeometry(kButton2Rect);
    button2_->hide();
    connect(button1_, &QPushButton::clicked, this, [this]() { OnButton1(); });
    connect(button2_, &QPushButton::clicked, this, [this]() { reject(); });

    timer_ = new QTimer(this);
    timer_->setInterval(static_cast<int>(UpdateDialogState::kTimerMs));
    connect(timer_, &QTimer::timeout, this, [this]() { Tick(); });
}

// Closing through accept() does not end the check, so it is done here at the latest.
CDlgUpdate::~CDlgUpdate() { EndCheck(); }

// Replaces the whole state. After Initialise this would neither start nor stop the timer.
void CDlgUpdate::SetMode(UpdateCheckState mode, const std::wstring& version, const std::wstring& downloadUrl)
{
    state_ = UpdateDialogState(mode, version, downloadUrl);
}

void CDlgUpdate::SetCheck(std::unique_ptr<CUpdateCheckThread> check) { check_ = std::move(check); }

UpdateModeLook CDlgUpdate::Look() const
{
    const std::wstring product = portable_ ? std::wstring(kProductName) + L" (Portable)" : std::wstring(kProductName);
    return GetUpdateModeLook(state_.Mode(), product, state_.Version());
}

void CDlgUpdate::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Initialise();
}

// Runs once, however often the dialog is shown. Tick calls it too, so the clock is started even if
// the dialog was never shown.
void CDlgUpdate::Initialise()
{
    if (initialised_)
        return;
    initialised_ = true;
    opened_.start();
    if (state_.Mode() == UpdateCheckState::Checking) {
        // A check set beforehand is used; otherwise the default one is created.
        if (!check_)
            check_ = std::make_unique<CUpdateCheckThread>();
        check_->Start(portable_);
        timer_->start();
    } else {
        ApplyMode();
    }
    update();
}

void CDlgUpdate::Tick()
{
    if (!initialised_)
        Initialise();
    const bool finished = state_.OnTick(static_cast<uint64_t>(opened_.elapsed()),
                                        [this](std::wstring& version, std::wstring& url) {
                                            // Without a check object, as when the dialog began in
                                            // a settled mode, the poll reports Failed instead of
                                            // using a null pointer.
                                            return check_ ? check_->GetState(version, url) : UpdateCheckState::Failed;
                                        });
    // Asked after OnTick, which may just have left the Checking mode.
    if (state_.Mode() == UpdateCheckState::Checking)
        progress_->setValue(state_.ProgressPosition());
    if (finished) {
        timer_->stop();
        ApplyMode();
        // Title, body and version are painted, not widgets, so the new mode needs a repaint.
        update();
    }
}

void CDlgUpdate::ApplyMode()
{
    progress_->hide();
    const UpdateModeLook look = Look();
    button1_->setText(Q(look.button1));
    // The button grows to the left when its text needs more room.
    const int wanted = button1_->fontMetrics().horizontalAdvance(button1_->text()) + 24;
    const int width = std::max(kButton1Rect.width(), wanted);
    // QRect::right() is the last pixel inside, hence the + 1. The right edge stays at 378: a width
    // of 150 puts the left edge at 228.
    button1_->setGeometry(kButton1Rect.right() + 1 - width, kButton1Rect.top(), width, kButton1Rect.height());
    button2_->setText(Q(look.button2));
    button2_->setVisible(look.button2_shown);
    if (state_.TakeBeep())
        if (UiServices* ui = GetUiServices())
            ui->Beep();
}

// Cancelling goes through reject(), which ends the check; the other actions close with accept(),
// even if the address could not be opened.
void CDlgUpdate::OnButton1()
{
    switch (state_.Button1Action()) {
    case UpdateDialogState::Button1::CancelCheck: reject(); return;
    case UpdateDialogState::Button1::OpenAndExit:
        setCursor(Qt::WaitCursor);
        // The exit is requested only if the address opened. Queued on qApp, it runs after this
        // handler returns and does not depend on the dialog still existing.
        if (OpenHttpsAddress(state_.DownloadUrl()) && exit_request_)
            QMetaObject::invokeMethod(qApp, exit_request_, Qt::QueuedConnection);
        break;
    case UpdateDialogState::Button1::Close: setCursor(Qt::WaitCursor); break;
    }
    accept();
}

// Can run twice, from reject() and again from the destructor, so Stop has to tolerate a repeated
// call.
void CDlgUpdate::EndCheck()
{
    if (check_)
        check_->Stop();
}

// Esc and the window's close button arrive here as well. The timer stops first, so no Tick polls a
// check that is ending.
void CDlgUpdate::reject()
{
    timer_->stop();
    EndCheck();
    QDialog::reject();
}

void CDlgUpdate::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QRect client = rect();
    const UpdateModeLook look = Look();
    const int bandBottom = kBodyArea.top();
    const int bodyBottom = kVersionArea.bottom() + 1;

    // Background: the body band white, below it the dialog's grey; the
    // header band in the mode's colour with a line along its last row.
    painter.fillRect(QRect(0, bandBottom, client.width(), bodyBottom - bandBottom), Qt::white);
    painter.fillRect(QRect(0, bodyBottom, client.width(), client.height() - bodyBottom), kBackground);
    painter.fillRect(QRect(0, 0, client.width(), bandBottom - 1), Rgb(look.band_colour));
    painter.setPen(kLine);
    painter.drawLine(0, bandBottom - 1, client.width(), bandBottom - 1);

    const QFont titleFont = MakeFont(QStringLiteral("メイリオ"), 11);
    const QFont bodyFont = MakeFont(QStringLiteral("メイリオ"), 9);
    const QFont versionFont = MakeFont(QStringLiteral("Consolas"), 12, QFont::Monospace);

    painter.setPen(Qt::black);
    painter.setFont(titleFont);
    painter.drawText(QRect(10, 0, client.width() - 10, bandBottom - 1), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     Q(look.title));

    painter.setPen(kBodyText);
    painter.setFont(bodyFont);
    QString body = Q(look.body);
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Centring is vertical only, over the body and version areas together; otherwise the text sits
    // at the bottom of its own area, right above the version line.
    if (look.body_centred) {
        const QRect area(kBodyArea.left(), kBodyArea.top(), kBodyArea.width(), bodyBottom - kBodyArea.top());
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, body);
    } else {
        painter.drawText(kBodyArea, Qt::AlignLeft | Qt::AlignBottom, body);
    }

    if (!look.version_line.empty()) {
        // Reaches to the window's edge, 378 pixels instead of 363, to give long versions more
        // room. A line still too wide for the 12-point font is drawn in the 9-point body font.
        const QRect area(kVersionArea.left(), kVersionArea.top(), client.width() - kVersionArea.left(),
                         kVersionArea.height());
        const QString line = Q(look.version_line);
        const bool fits = QFontMetrics(versionFont).horizontalAdvance(line) <= area.width();
        painter.setFont(fits ? versionFont : bodyFont);
        painter.setPen(Rgb(look.version_colour));
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
    }
}
