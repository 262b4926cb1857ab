#include "view/ViewHost.h"

#include <QApplication>

QFont ViewHost::MainFont() { return QApplication::font(); }

QFont ViewHost::MediumFont()
{
    QFont font = MainFont();
    font.setWeight(QFont::Medium);
    return font;
}

QFont ViewHost::LargeFont() { return MainFont(); }

ViewHost& DefaultViewHost()
{
    static ViewHost host;
    return host;
}
