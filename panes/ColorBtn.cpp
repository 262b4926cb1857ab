#include "panes/ColorBtn.h"

#include "foundation/app/VornApp.h"
#include "foundation/settings/Profile.h"
#include "panes/ColorBtnDlg.h"
#include "panes/ColorTable.h"
#include "shell/AppWindow.h"
#include "view/ColorScheme.h"

#include <QPainter>
#include <QPointer>
#include <QStyleOptionButton>

namespace {

CProfile* AppProfile()
{
    CVornApp* app = GetVornApp();
    return app != nullptr ? &app->GetProfile() : nullptr;
}

QColor ToColor(uint32_t c)
{
    return QColor(static_cast<int>(RgbRed(c)), static_cast<int>(RgbGreen(c)), static_cast<int>(RgbBlue(c)));
}

// The first ancestor that takes the program's messages.
frame::AppWindow* MessageOwner(QWidget* widget)
{
    for (QWidget* w = widget->parentWidget(); w != nullptr; w = w->parentWidget())
        if (auto* target = dynamic_cast<frame::AppWindow*>(w))
            return target;
    return nullptr;
}

} // namespace

CColorBtn::CColorBtn(QWidget* parent) : QPushButton(parent)
{
    setAttribute(Qt::WA_Hover);
    palette_ = new CColorBtnDlg(this, [this](bool ok) { OnPaletteEnded(ok); });
    connect(this, &QPushButton::clicked, this, [this]() { OnClicked(); });
}

CColorBtn::~CColorBtn() = default;

void CColorBtn::SetColor(uint32_t color)
{
    color_ = color;
    update();
}

bool CColorBtn::LoadColorTable()
{
    if (const CProfile* profile = AppProfile())
        return GetColorTable().Load(*profile);
    GetColorTable().SetDefaultColors();
    return false;
}

bool CColorBtn::StoreColorTable()
{
    CProfile* profile = AppProfile();
    if (profile == nullptr)
        return false;
    GetColorTable().Store(*profile);
    return true;
}

void CColorBtn::OnClicked()
{
    if (palette_->IsOpen())
        return;
    LoadColorTable();
    // The palette's top-left corner at the button's bottom-left corner.
    palette_->Open(mapToGlobal(QPoint(0, height())), color_);
}

void CColorBtn::OnPaletteEnded(bool ok)
{
    if (!ok)
        return;
    color_ = palette_->color;
    StoreColorTable();
    update();
    QPointer<CColorBtn> self(this);
    QMetaObject::invokeMethod(
        this,
        [self]() {
            if (!self)
                return;
            if (frame::AppWindow* owner = MessageOwner(self))
                owner->OnAppMessage(UM_COLOR_PICKED, 0, 0);
            if (self && self->picked_)
                self->picked_();
        },
        Qt::QueuedConnection);
}

void CColorBtn::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    hot_ = true;
    update();
}

void CColorBtn::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    hot_ = false;
    update();
}

void CColorBtn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    if (hot_)
        option.state |= QStyle::State_MouseOver;
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);

    // The item rectangle as (left, top, right, bottom), right and bottom
    // outside; the content starts two pixels in.
    const int left = 2;
    const int top = 0;
    const int right = width();
    const int bottom = height();
    const int m = bottom / 2;
    const bool enabled = isEnabled();
    const QColor grey(128, 128, 128);
    // Separator: a white and a grey line, lines ending before their end
    // point as the platform draws them.
    painter.setPen(Qt::white);
    painter.drawLine(right - 12, top + 4, right - 12, bottom - 5);
    painter.setPen(grey);
    painter.drawLine(right - 13, top + 4, right - 13, bottom - 5);
    // The arrow.
    painter.setPen(enabled ? QColor(Qt::black) : grey);
    painter.drawLine(right - 10, m - 1, right - 6, m - 1);
    painter.drawLine(right - 9, m, right - 7, m);
    painter.setPen(enabled ? QColor(Qt::black) : QColor(Qt::white));
    painter.drawPoint(right - 8, m + 1);
    if (!enabled) {
        painter.setPen(Qt::white);
        painter.drawPoint(right - 6, m - 1);
        painter.drawPoint(right - 7, m);
    }
    // The swatch; a disabled button still shows the colour it keeps, faded
    // half-way into the button face and outlined in the grey text colour, so
    // that it reads as disabled rather than as a white colour.
    const QRect swatch(QPoint(left + 7, top + 5), QPoint(right - 18, bottom - 6));
    if (swatch.isValid()) {
        const QPalette& colours = palette();
        QColor fill = ToColor(color_);
        if (!enabled) {
            const QColor face = colours.color(QPalette::Disabled, QPalette::Button);
            fill = QColor((fill.red() + face.red()) / 2, (fill.green() + face.green()) / 2,
                          (fill.blue() + face.blue()) / 2);
        }
        painter.fillRect(swatch, fill);
        painter.setPen(enabled ? QColor(Qt::black) : colours.color(QPalette::Disabled, QPalette::ButtonText));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    }
    if (hasFocus()) {
        QPen dotted(Qt::black);
        dotted.setStyle(Qt::DotLine);
        painter.setPen(dotted);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(QPoint(left + 5, top + 3), QPoint(right - 8, bottom - 6)));
    }
}
