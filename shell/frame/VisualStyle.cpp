/*
 * Turns the stored look number, 100 to 109, into the application's style and colours. ParseAppLook
 * validates the setting, PaletteFor derives a palette from a small colour table, and ApplyAppLook
 * installs style and palette for the whole application. 100 is the fallback for an unusable
 * setting.
 */
#include "shell/frame/VisualStyle.h"

#include "shell/frame/MenuKeysStyle.h"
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
    // The whole text must be one number in range: "107" passes, while an empty text, "107x", "110"
    // or a number too large for int gives 100.
    if (ec != std::errc() || ptr != end || value < 100 || value > 109)
        return 100;
    return value;
}

// Of the valid looks, 100 and 102 to 104 do without it.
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
    // The table is indexed by the look's distance from 100, so 107 takes the eighth row; its row
    // order must follow the numbers. Other values use the first row.
    const int index = (appLook >= 100 && appLook <= 109) ? appLook - 100 : 0;
    const Look& look = looks[index];
    // Qt derives the roles not set below from this one face colour.
    QPalette palette(look.window);
    palette.setColor(QPalette::Base, look.base);
    palette.setColor(QPalette::Highlight, look.highlight);
    // Of the table's rows only look 107 falls below the limit, with a lightness of 83.
    const bool dark = look.window.lightness() < 128;
    // The enabled groups only: a disabled control keeps the grey text that
    // says so (the system's grey text, lighter on a dark style).
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        // Text is drawn on Base, which is light even in the dark look, so it stays black while
        // text on the window face turns white.
        palette.setColor(group, QPalette::Text, Qt::black);
        palette.setColor(group, QPalette::WindowText, dark ? Qt::white : Qt::black);
        palette.setColor(group, QPalette::ButtonText, dark ? Qt::white : Qt::black);
    }
    const QColor grayText = dark ? QColor(160, 160, 160) : QColor(109, 109, 109);
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText,
                                           QPalette::HighlightedText, QPalette::PlaceholderText})
        palette.setColor(QPalette::Disabled, role, grayText);
    // A disabled edit field shows the face colour behind its grey text.
    palette.setColor(QPalette::Disabled, QPalette::Base, look.window);
    // Slightly darker than the face, so a selection still shows in a disabled control.
    palette.setColor(QPalette::Disabled, QPalette::Highlight, look.window.darker(115));
    return palette;
}

void ApplyAppLook(int appLook)
{
    // QApplication takes ownership of the style it is given and deletes the one before, so each
    // call builds new objects.
    QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    if (appLook == 100)
        QApplication::setStyle(new VornVisualManager(fusion));
    else
        QApplication::setStyle(new MenuKeysStyle(fusion));
    // Set after the style, so that the look's colours have the last word over the style's own
    // palette.
    QApplication::setPalette(PaletteFor(appLook));
}

} // namespace visual
