/*
 * Keeps one process-wide list of font families and works out the default faces and sizes.
 * FillOptionFontList has to run before GetOptionFontList returns any names.
 */
#include "dialogs/OptionFonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

namespace {

std::vector<std::wstring>& FontList()
{
    static std::vector<std::wstring> list;
    return list;
}

} // namespace

const std::vector<std::wstring>& GetOptionFontList() { return FontList(); }

void FillOptionFontList()
{
    std::vector<std::wstring>& list = FontList();
    // Only a filled list stops the query; if no family qualified, the next call asks the database
    // again.
    if (!list.empty())
        return;
    for (const QString& family : QFontDatabase::families(QFontDatabase::Japanese)) {
        if (family.startsWith(QLatin1Char('@')) || !QFontDatabase::isSmoothlyScalable(family))
            continue;
        list.push_back(family.toStdWString());
    }
}

std::wstring DefaultDisplayFace() { return QGuiApplication::font().family().toStdWString(); }

std::wstring DefaultPrintFace() { return L"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF"; }

std::wstring DefaultDisplaySize()
{
    const int points = QGuiApplication::font().pointSize();
    // Qt reports -1 for a font sized in pixels, which gives the empty text here.
    return points > 0 ? std::to_wstring(points) : std::wstring();
}

std::wstring DefaultPrintSize(bool dateLines) { return dateLines ? L"8" : L"10"; }
