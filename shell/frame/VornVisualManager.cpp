/*
 * Draws the captions of dock panes and leaves other elements to MenuKeysStyle. For a caption,
 * drawControl asks IsActivePane about the focus, gets the colours from PaneCaptionLook and paints
 * the fill or the line, then lets the base style draw the title over it with a changed letter
 * colour. No state is kept: the focus is looked up whenever a caption is painted.
 */
#include "shell/frame/VornVisualManager.h"

#include <QApplication>
#include <QDockWidget>
#include <QPainter>
#include <QScreen>
#include <QStyleFactory>
#include <QStyleOptionDockWidget>

namespace {

// `percent` of the colour over the background.
QColor Blend(const QColor& color, const QColor& background, int percent)
{
    // Whole-number mixing per channel: 100 over 200 at 40 percent gives 200 + (-100 * 40 / 100) =
    // 160.
    auto mix = [percent](int c, int b) { return b + (c - b) * percent / 100; };
    return QColor(mix(color.red(), background.red()), mix(color.green(), background.green()),
                  mix(color.blue(), background.blue()));
}

} // namespace

PaneCaptionLook PaneCaptionLook::For(bool active, const QPalette& palette)
{
    PaneCaptionLook look;
    if (active) {
        look.fill = true;
        look.color = palette.color(QPalette::Active, QPalette::Highlight);
        look.text = palette.color(QPalette::Active, QPalette::HighlightedText);
        return look;
    }
    look.color = Blend(palette.color(QPalette::Mid), palette.color(QPalette::Window), 40);
    // One channel above 192 is enough: (200, 0, 0) takes black letters, (192, 192, 192) white
    // ones.
    const bool light = look.color.red() > 192 || look.color.green() > 192 || look.color.blue() > 192;
    look.text = light ? QColor(Qt::black) : QColor(Qt::white);
    return look;
}

VornVisualManager::VornVisualManager(QStyle* base)
    : MenuKeysStyle(base)
{
}

bool VornVisualManager::IsActivePane(const QWidget* dock)
{
    const QWidget* focus = QApplication::focusWidget();
    // Focus in a child of the dock counts as well; while the application has no focus widget, no
    // pane is active.
    return dock != nullptr && focus != nullptr && (focus == dock || dock->isAncestorOf(focus));
}

void VornVisualManager::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const
{
    const auto* title = qstyleoption_cast<const QStyleOptionDockWidget*>(option);
    const QScreen* screen = widget != nullptr ? widget->screen() : QGuiApplication::primaryScreen();
    if (element != CE_DockWidgetTitle || title == nullptr || (screen != nullptr && screen->depth() <= 8)) {
        MenuKeysStyle::drawControl(element, option, painter, widget);
        return;
    }
    const PaneCaptionLook look = PaneCaptionLook::For(IsActivePane(widget), option->palette);
    // The caption one pixel taller than the style gives it.
    const QRect caption = option->rect.adjusted(0, 0, 0, 1);
    painter->save();
    if (look.fill) {
        painter->fillRect(caption, look.color);
    } else {
        painter->setPen(look.color);
        painter->drawLine(caption.topLeft(), caption.topRight());
    }
    painter->restore();
    // The option is const, so the letter colour goes into a copy. The base style draws last, else
    // the fill would cover the title.
    QStyleOptionDockWidget lettered(*title);
    lettered.palette.setColor(QPalette::WindowText, look.text);
    MenuKeysStyle::drawControl(element, &lettered, painter, widget);
}
