/*
 * Paints picture buttons in two layers: paintEvent takes one snapshot of the button's state, draws
 * the face from it, either through the current style or as a flat filled rectangle, and then hands
 * the same snapshot to the subclass's PaintPicture. The mouse enter and leave handlers keep the
 * hot flag and ask for a repaint. The subclasses supply what goes on the face: a chart icon by
 * number or an image loaded from the resources.
 */
#include "view/ImageButtons.h"

#include "view/ChartIcons.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

ImageButtonBase::ImageButtonBase(QWidget* parent) : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
}

void ImageButtonBase::enterEvent(QEnterEvent* event)
{
    if (!hot_) {
        hot_ = true;
        update();
    }
    QAbstractButton::enterEvent(event);
}

void ImageButtonBase::leaveEvent(QEvent* event)
{
    hot_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// The chosen and icon-button flags come from the virtual hooks, which a subclass overrides; the
// rest is read from the widget at the time of the call.
ImageButtonState ImageButtonBase::State() const
{
    ImageButtonState state;
    state.hot = hot_;
    state.down = isDown();
    state.disabled = !isEnabled();
    state.focused = hasFocus();
    state.chosen = IsChosen();
    state.icon_button = IsIconButton();
    return state;
}

void ImageButtonBase::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const ImageButtonState state = State();
    if (themed_) {
        QStyleOptionButton option;
        option.initFrom(this);
        // initFrom copies hover and focus from the widget. They are cleared here so that the
        // single state picked by ImageButtonThemeState decides the look.
        option.state &= ~(QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_HasFocus);
        switch (ImageButtonThemeState(state)) {
        case kPushPressed: option.state |= QStyle::State_Sunken; break;
        case kPushHot: option.state |= QStyle::State_MouseOver; break;
        case kPushDisabled: option.state &= ~QStyle::State_Enabled; break;
        case kPushDefaulted: option.state |= QStyle::State_HasFocus; break;
        default: option.state |= QStyle::State_Raised; break;
        }
        style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
    } else {
        const bool pressed = IsImageButtonPressed(state);
        const QRect r = rect();
        painter.fillRect(r, palette().color(QPalette::Button));
        // A one-pixel inner edge: light above and left when raised, dark
        // there when sunken.
        const QColor light = palette().color(QPalette::Light);
        const QColor dark = palette().color(QPalette::Dark);
        const QColor topLeft = pressed ? dark : light;
        const QColor bottomRight = pressed ? light : dark;
        painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
        painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
        // Drawn after the top and left lines, so the top-right and bottom-left corner pixels take
        // this colour.
        painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
        painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
    }
    painter.setClipRect(rect());
    PaintPicture(painter, state);
}

void CButtonChartCellRender::PaintPicture(QPainter& painter, const ImageButtonState& state)
{
    // The flat face shifts a pressed icon; the styled face draws it in place.
    const bool shifted = IsImageButtonPressed(state) && !IsThemed();
    const ImageOrigin at = CenterImage(width(), height(), kChartIconSize, kChartIconSize, shifted);
    DrawChartIcon(icon_, painter, 255, at.x, at.y);
}

bool CButtonPNG::LoadPng(const QString& name)
{
    // QImage comes out null when the resource is missing or can't be decoded; the earlier picture
    // is gone by then.
    image_ = QImage(QStringLiteral(":/view/") + name + QStringLiteral(".png"));
    update();
    return !image_.isNull();
}

void CButtonPNG::PaintPicture(QPainter& painter, const ImageButtonState&)
{
    if (image_.isNull())
        return;
    const ImageOrigin at = CenterImage(width(), height(), image_.width(), image_.height(), false);
    painter.drawImage(at.x, at.y, image_);
}
