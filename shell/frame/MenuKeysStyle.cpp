#include "shell/frame/MenuKeysStyle.h"

#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <QWidget>

MenuKeysStyle::MenuKeysStyle(QStyle* base)
    : QProxyStyle(base != nullptr ? base : QStyleFactory::create(QStringLiteral("Fusion")))
{
}

int MenuKeysStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                             QStyleHintReturn* returnData) const
{
    // Fusion leaves the menu bar to the mouse and the Alt+letter chords;
    // a keyboard user reaches every menu through a lone Alt (the frame
    // opens the first menu on F10).
    if (hint == SH_MenuBar_AltKeyNavigation)
        return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void MenuKeysStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const
{
    // In the keyboard mode the menu bar holds the focus and its current
    // title is selected with no menu open; Fusion draws such a title as a
    // plain one. It is drawn as the title of an open menu instead, so that
    // the user sees which menu the keys are on. A title the mouse merely
    // passes over (the bar without the focus) stays plain.
    if (element == CE_MenuBarItem && option != nullptr && widget != nullptr && widget->hasFocus() &&
        option->state.testFlag(State_Selected) && !option->state.testFlag(State_Sunken)) {
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            QStyleOptionMenuItem marked(*item);
            marked.state |= State_Sunken;
            QProxyStyle::drawControl(element, &marked, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}
