#include "dialogs/OptionFonts.h"

#include <QFontDatabase>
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
    if (!list.empty())
        return;
    for (const QString& family : QFontDatabase::families(QFontDatabase::Japanese)) {
        if (family.startsWith(QLatin1Char('@')) || !QFontDatabase::isSmoothlyScalable(family))
            continue;
        list.push_back(family.toStdWString());
    }
}
