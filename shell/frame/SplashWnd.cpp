/*
 * Shows a splash window with a turning icon and lets the user cancel the work behind it by a click
 * or a key. The run flag must be set before Show, which creates the one window, paints the picture
 * and starts its timer. Timer ticks and Pump both advance the icon through Step, which draws into
 * a pixmap shared by successive splashes; paintEvent copies that pixmap to the screen. Clearing
 * the flag ends the splash at the next tick or Pump, while Hide removes it at once.
 */
#include "shell/frame/SplashWnd.h"

#include "shell/frame/Credits.h"
#include "shell/frame/FontFitting.h"
#include "shell/frame/TitleImage.h"

#include "view/DrawBitmap.h"

#include "foundation/app/AppFiles.h"
#include "foundation/app/SystemInfo.h"
#include "foundation/app/VornApp.h"
#include "foundation/io/FileApi.h"
#include "foundation/text/Cp932.h"
#include "foundation/text/Unicode.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <cmath>

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 200;
const QRect kIconSquare(4, 164, 32, 32);
// Both the timer's interval and the shortest gap between two working calls of Pump.
constexpr int kStepMs = 10;
constexpr uint64_t kMaxIconBytes = 1u << 20;

std::atomic<bool> g_runFlag{false};
// Becomes null by itself if the window is destroyed elsewhere, so it can be tested after events
// have run.
QPointer<CSplashWnd> g_splash;
std::function<bool()> g_syncSource;
// The picture is painted once per process; later splashes show it as it is.
bool g_backgroundPending = true;
int g_angle = 0;

// Created on first use, because a QPixmap needs the application object to exist; it stays null
// until something is painted.
QPixmap& Memory()
{
    static QPixmap memory;
    return memory;
}

QElapsedTimer& PumpClock()
{
    static QElapsedTimer clock;
    return clock;
}

bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick: return true;
    default: return false;
    }
}

// Drops user input for every object but the splash (and its window).
class SplashOnlyInput : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!IsUserInput(event->type()))
            return false;
        CSplashWnd* splash = g_splash.data();
        // Qt hands native input to the QWindow before the widget, so both must pass or clicks
        // would not reach the splash.
        if (splash != nullptr && (watched == splash || watched == static_cast<QObject*>(splash->windowHandle())))
            return false;
        return true;
    }
};

// The program's built-in strip, used when "iconw.tif" is missing or cannot
// be read (TIFF needs an image plugin that is not always installed).
QImage BuiltInIconStrip()
{
    return QImage(QStringLiteral(":/view/spinner.png")).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage LoadIconStrip()
{
    const CVornApp* app = GetVornApp();
    if (app == nullptr || app->GetProgramFolder().empty())
        return BuiltInIconStrip();
    std::string bytes;
    if (!vt::ReadWholeFile(NativePath(app->GetProgramFolder() + L"iconw.tif"), bytes, kMaxIconBytes))
        return BuiltInIconStrip();
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
    // A failed decode leaves a null image of size 0, so this test catches it as well as a strip
    // too small for two 32 pixel parts.
    if (image.width() < 64 || image.height() < 32)
        return BuiltInIconStrip();
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

void CSplashWnd::SetRunFlag(bool on) { g_runFlag.store(on); }
bool CSplashWnd::IsRunFlagSet() { return g_runFlag.load(); }
CSplashWnd* CSplashWnd::Instance() { return g_splash.data(); }
void CSplashWnd::SetSyncSource(std::function<bool()> source) { g_syncSource = std::move(source); }

std::vector<std::wstring> CSplashWnd::SplashLines(bool portable)
{
    const std::wstring product = portable ? std::wstring(kProductName) + L" (Portable)" : std::wstring(kProductName);
    return {product, std::wstring(L"Version: ") + kVersionText, std::wstring(L"Buildnumber: ") + kBuildNumber, L"", L""};
}

// Gives the top left, top right and bottom left corners of a 32 pixel square turned about its
// centre (16, 16). Angle 0 gives (0, 0), (32, 0), (0, 32); angle 90 gives about (32, 0), (32, 32),
// (0, 0), a clockwise turn on the screen.
std::array<QPointF, 3> CSplashWnd::SpinCorners(int angleDegrees)
{
    const float radians = static_cast<float>(angleDegrees) * 3.14f / 180.0f;
    const float s = std::sin(radians);
    const float c = std::cos(radians);
    return {QPointF(16 + 16 * s - 16 * c, 16 - 16 * c - 16 * s), QPointF(16 + 16 * c + 16 * s, 16 + 16 * s - 16 * c),
            QPointF(16 - 16 * c - 16 * s, 16 + 16 * c - 16 * s)};
}

void CSplashWnd::Show(QWidget* frame)
{
    if (!g_runFlag.load() || !g_splash.isNull())
        return;
    if (CVornApp* app = GetVornApp())
        app->SetSplashCancelled(false);
    auto* splash = new CSplashWnd();
    g_splash = splash;
    QRect around;
    if (frame != nullptr && frame->isVisible() && !frame->isMinimized()) {
        around = frame->frameGeometry();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        around = screen->availableGeometry();
    }
    // A frame 1000 wide at x 100 puts the splash at 100 + 520 / 2 = 360.
    QPoint topLeft(around.left() + (around.width() - kWidth) / 2, around.top() + (around.height() - kHeight) / 2);
    if (QScreen* screen = QGuiApplication::primaryScreen(); screen && (frame == nullptr || !frame->isVisible() ||
                                                                       frame->isMinimized())) {
        const QRect work = screen->availableGeometry();
        // QRect's right edge is inclusive, hence the + 1: a work area from 0 to 1919 allows x up
        // to 1440. The inner max keeps the upper bound from falling below the lower one, which
        // std::clamp does not permit.
        topLeft.setX(std::clamp(topLeft.x(), work.left(), std::max(work.left(), work.right() + 1 - kWidth)));
        topLeft.setY(std::clamp(topLeft.y(), work.top(), std::max(work.top(), work.bottom() + 1 - kHeight)));
    }
    splash->move(topLeft);
    splash->show();
    splash->PaintBackground();
    splash->update();
    splash->timer_->start(kStepMs);
}

void CSplashWnd::Hide()
{
    g_runFlag.store(false);
    if (CSplashWnd* splash = g_splash.data()) {
        // Cleared before the delete, so Instance no longer returns the window while it is being
        // destroyed.
        g_splash = nullptr;
        delete splash;
    }
}

// Keeps the splash alive during long work that does not return to the event loop. Calls less than
// 10 ms after the last working one return at once, so it can sit in a tight loop.
void CSplashWnd::Pump()
{
    CSplashWnd* splash = g_splash.data();
    if (splash == nullptr)
        return;
    if (!g_runFlag.load()) {
        Hide();
        return;
    }
    QElapsedTimer& clock = PumpClock();
    if (clock.isValid() && clock.elapsed() < kStepMs)
        return;
    // Restarted before events are handled, so a nested Pump called from one of them soon after
    // returns early.
    clock.start();
    // Lives on the stack, so it must be removed from the application before this function returns.
    SplashOnlyInput filter;
    qApp->installEventFilter(&filter);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    qApp->removeEventFilter(&filter);
    // The events just handled may have cancelled or destroyed the splash, so the earlier pointer
    // must not be used here.
    if (CSplashWnd* still = g_splash.data()) {
        if (!g_runFlag.load())
            Hide();
        else
            still->Step();
    }
}

CSplashWnd::CSplashWnd() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
{
    setObjectName(QStringLiteral("SplashWnd"));
    // Qt no longer clears the background, so paintEvent has to cover the whole window.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::StrongFocus);

    QRect space(10, 10, kWidth - 20, kHeight - 20);
    const int size = FitFontToRect(QStringLiteral("Arial"), space, line_font_, 90, CopyrightNotice());
    line_height_ = space.height();
    // Sizes are in tenths of a point: the wide font is one point larger than the fitted one, the
    // message font one point smaller.
    wide_font_ = MakePointFont(QStringLiteral("ＭＳ Ｐゴシック"), size + 10);
    message_font_ = MakePointFont(QStringLiteral("メイリオ"), size - 10);
    const CVornApp* app = GetVornApp();
    lines_ = SplashLines(app != nullptr && app->IsPortable());

    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, [this]() {
        if (!g_runFlag.load()) {
            // Deleted after this slot returns.
            if (g_splash == this)
                g_splash = nullptr;
            timer_->stop();
            hide();
            // The slot runs inside a signal of the timer, which this window owns, so deleting at
            // once would destroy the timer while it is still emitting.
            deleteLater();
            return;
        }
        Step();
    });
}

CSplashWnd::~CSplashWnd()
{
    // The comparison keeps a splash that dies late from clearing the pointer to a newer one.
    if (g_splash == this)
        g_splash = nullptr;
}

const QPixmap& CSplashWnd::Picture() const { return Memory(); }
int CSplashWnd::AnimationAngle() const { return g_angle; }

void CSplashWnd::PaintBackground()
{
    const QImage& title = GetTitleImage();
    // Without a title image the pending flag stays set, so a later Show tries again.
    if (!g_backgroundPending || title.isNull())
        return;
    g_backgroundPending = false;
    QPixmap& memory = Memory();
    memory = QPixmap(kWidth, kHeight);
    memory.fill(Qt::black);
    QPainter painter(&memory);
    painter.drawImage(QPoint(0, 0), title, QRect(0, 0, kWidth, kHeight));
    DrawCredits(painter);
    painter.setPen(Qt::white);
    painter.setBackgroundMode(Qt::TransparentMode);
    QRect area = QRect(0, 0, kWidth, kHeight).adjusted(12, 12, -12, -12);
    // Drawn from the last line upwards. The two empty lines at the end each lift the text by 8, so
    // the build number's area ends at 187 - 16 = 171.
    for (auto line = lines_.rbegin(); line != lines_.rend(); ++line) {
        const bool narrow = Cp932FromWide(*line).size() == Utf16Length(*line);
        painter.setFont(narrow ? line_font_ : wide_font_);
        painter.drawText(area, Qt::AlignRight | Qt::AlignBottom | Qt::TextSingleLine, QString::fromStdWString(*line));
        area.setBottom(area.bottom() - (line->empty() ? 8 : line_height_));
    }
    sync_text_drawn_ = false;
}

void CSplashWnd::DrawSyncText()
{
    QPixmap& memory = Memory();
    if (memory.isNull()) {
        memory = QPixmap(kWidth, kHeight);
        memory.fill(Qt::black);
    }
    QPainter painter(&memory);
    painter.setFont(message_font_);
    painter.setPen(QColor(222, 240, 240));
    painter.setBackgroundMode(Qt::TransparentMode);
    const QString text = QStringLiteral("インターネット同期中...\nこのウィンドウをクリックすると中止します。");
    QRect measured = painter.boundingRect(QRect(8, 0, kWidth - 8, kHeight), Qt::AlignLeft | Qt::AlignTop, text);
    // Puts the last text row at 161, just above the icon square, which starts at 164.
    measured.moveBottom(kHeight - 1 - 38);
    painter.drawText(measured, Qt::AlignLeft | Qt::AlignTop, text);
}

void CSplashWnd::Step()
{
    if (!icons_loaded_) {
        // Set before loading, so a strip that cannot be used is not read again at every step.
        icons_loaded_ = true;
        const QImage strip = LoadIconStrip();
        if (strip.width() >= 64 && strip.height() >= 32) {
            spin_part_ = strip.copy(0, 0, 32, 32);
            fixed_part_ = strip.copy(32, 0, 32, 32);
        }
    }
    if (g_syncSource && g_syncSource() && !sync_text_drawn_) {
        sync_text_drawn_ = true;
        DrawSyncText();
        update();
    }
    // 72 steps make a full turn; the angle outlives the window, so the next splash goes on from
    // it.
    g_angle = (g_angle + 5) % 360;

    // The square is composed apart and copied in one go. The title's own piece goes in first to
    // cover the previous position of the icon, then the fixed part, then the turning one.
    QImage square(32, 32, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    {
        QPainter painter(&square);
        const QImage& title = GetTitleImage();
        if (!title.isNull())
            painter.drawImage(QPoint(0, 0), title, kIconSquare);
        if (!fixed_part_.isNull())
            painter.drawImage(QPoint(0, 0), fixed_part_);
        if (!spin_part_.isNull()) {
            const std::array<QPointF, 3> c = SpinCorners(g_angle);
            // Maps the 32 pixel image onto the three corners; at angle 0 it changes nothing. At
            // slanted angles the corners reach past the square and are cut off there.
            const QTransform transform((c[1].x() - c[0].x()) / 32, (c[1].y() - c[0].y()) / 32,
                                       (c[2].x() - c[0].x()) / 32, (c[2].y() - c[0].y()) / 32, c[0].x(), c[0].y());
            painter.setTransform(transform);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QPoint(0, 0), spin_part_);
        }
    }
    QPixmap& memory = Memory();
    if (!memory.isNull()) {
        QPainter painter(&memory);
        painter.drawImage(kIconSquare.topLeft(), square);
    }
    update(kIconSquare);
}

void CSplashWnd::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QPixmap& memory = Memory();
    if (memory.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        DrawBitmapToDC(painter, 0, 0, memory.width(), memory.height(), memory, 0, 0);
}

// Sets flags and leaves the window standing, so it is not deleted inside its own mouse or key
// handler. Hide does not set the cancelled mark, which tells the user's stop from a normal end.
void CSplashWnd::Cancel()
{
    if (CVornApp* app = GetVornApp())
        app->SetSplashCancelled(true);
    g_runFlag.store(false);
}

void CSplashWnd::mousePressEvent(QMouseEvent* event)
{
    Cancel();
    event->accept();
}

void CSplashWnd::keyPressEvent(QKeyEvent* event)
{
    Cancel();
    event->accept();
}
