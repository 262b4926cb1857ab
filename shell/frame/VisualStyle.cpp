#include "shell/frame/VisualStyle.h"

#include "shell/frame/VornVisualManager.h"

#include <QApplication>
#include <QStyleFactory>

#include <charconv>
#include <string>

namespace visual {

int ParseAppLook(const std::wstring& text)
{
    const std::string narrow(text.begin(), text.end());
    int value = 0;
    const char* end = narrow.data() + narrow.size();
    const auto [ptr, ec] = std::from_chars(narrow.data(), end, value);
    if (ec != std::errc() || ptr != end || value < 100 || value > 109)
        return 100;
    return value;
}

bool UsesSmartDocking(int appLook) { return appLook == 101 || appLook >= 105; }

QPalette PaletteFor(int appLook)
{
    struct Look {
        QColor window;
        QColor base;
        QColor highlight;
    };
    static const Look looks[10] = {
        {QColor(240, 240, 240), Qt::white, QColor(49, 106, 197)},  // the program's own
        {QColor(236, 233, 216), Qt::white, QColor(49, 106, 197)},  // VS 2005
        {QColor(212, 208, 200), Qt::white, QColor(10, 36, 106)},   // classic
        {QColor(249, 248, 247), Qt::white, QColor(182, 189, 210)}, // Office XP
        {QColor(240, 240, 240), Qt::white, QColor(51, 153, 255)},  // Windows
        {QColor(227, 239, 255), Qt::white, QColor(255, 238, 194)}, // Office 2003
        {QColor(191, 219, 255), Qt::white, QColor(255, 213, 140)}, // 2007 blue
        {QColor(83, 83, 83), QColor(235, 235, 235), QColor(255, 213, 140)}, // 2007 black
        {QColor(208, 212, 221), Qt::white, QColor(255, 213, 140)}, // 2007 silver
        {QColor(196, 213, 234), Qt::white, QColor(255, 213, 140)}, // 2007 aqua
    };
    const int index = (appLook >= 100 && appLook <= 109) ? appLook - 100 : 0;
    const Look& look = looks[index];
    QPalette palette(look.window);
    palette.setColor(QPalette::Base, look.base);
    palette.setColor(QPalette::Highlight, look.highlight);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::WindowText, look.window.lightness() < 128 ? Qt::white : Qt::black);
    palette.setColor(QPalette::ButtonText, look.window.lightness() < 128 ? Qt::white : Qt::black);
    return palette;
}

void ApplyAppLook(int appLook)
{
    QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    if (appLook == 100)
        QApplication::setStyle(new VornVisualManager(fusion));
    else
        QApplication::setStyle(fusion);
    QApplication::setPalette(PaletteFor(appLook));
}

} // namespace visual
