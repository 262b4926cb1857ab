#include "shell/frame/MenuKeysStyle.h"

#include <QStyleFactory>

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
