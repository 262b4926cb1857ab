/*
 * Draws single parts of controls through QStyle without a control of that kind existing. Each
 * function fills a style option and passes it to the widget's style, or to the application's when
 * there is no widget.
 */
#include "view/ThemedDrawing.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QWidget>

namespace {

QStyle* StyleOf(const QWidget* widget) { return widget ? widget->style() : QApplication::style(); }

} // namespace

namespace VornApp {

void DrawThemedCheckBox(QPainter& painter, const QRect& rect, bool hot, bool checked, const QWidget* widget)
{
    QStyleOptionButton option;
    if (widget)
        option.initFrom(widget);
    // Rectangle and state are set after initFrom, which fills both from the widget; otherwise the
    // box would cover the whole widget and show its focus or disabled state.
    option.rect = rect;
    option.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    if (hot)
        option.state |= QStyle::State_MouseOver;
    StyleOf(widget)->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, widget);
}

void DrawThemedHeaderItem(QPainter& painter, const QRect& rect, HeaderItemState state, const QWidget* widget)
{
    QStyleOptionHeader option;
    if (widget)
        option.initFrom(widget);
    option.rect = rect;
    option.state = QStyle::State_Enabled | QStyle::State_Raised | QStyle::State_Horizontal;
    // Normal adds no bit; the section then shows only the raised look set above.
    if (state == HeaderItemState::Hot)
        option.state |= QStyle::State_MouseOver;
    else if (state == HeaderItemState::Pressed)
        option.state |= QStyle::State_Sunken;
    StyleOf(widget)->drawControl(QStyle::CE_HeaderSection, &option, &painter, widget);
}

} // namespace VornApp
