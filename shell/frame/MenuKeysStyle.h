// Fusion as the program's windows use it: the menu bar answers the keyboard
// as on a desktop, a lone Alt (pressed and let go) puts it in its keyboard
// mode, the first menu marked; the arrows move along it, Down, Enter or
// Space open the marked menu, a menu's underlined letter opens it and Esc
// gives the keyboard back. The title the keys are on is drawn marked as an
// open menu's title is (Fusion marks only the title of an open menu). Every
// look of the program is drawn through it.
#pragma once

#include <QProxyStyle>

class MenuKeysStyle : public QProxyStyle {
public:
    // Takes the base style (Fusion); null makes one.
    explicit MenuKeysStyle(QStyle* base = nullptr);
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};
