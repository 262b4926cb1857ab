/*
 * Holds the one colour scheme and the one cell renderer as function statics and refills both from
 * the settings.
 */
#include "view/SharedChartObjects.h"

#include "view/ChartCellRender.h"
#include "view/ColorScheme.h"

#include <QGuiApplication>
#include <QPalette>

ColorScheme& GetColorScheme()
{
    static ColorScheme scheme;
    return scheme;
}

CChartCellRender& GetSharedChartRender()
{
    static CChartCellRender render;
    return render;
}

void ReloadChartColors(const CProfile& store)
{
    SystemSelectionColors system;
    // Without a GUI application the palette is not asked and `system` keeps its initial values.
    if (qGuiApp) {
        const QPalette palette = QGuiApplication::palette();
        const QColor shadow = palette.color(QPalette::Shadow);
        const QColor highlight = palette.color(QPalette::Highlight);
        system.shadow = MakeRgb(shadow.red(), shadow.green(), shadow.blue());
        system.highlight = MakeRgb(highlight.red(), highlight.green(), highlight.blue());
    }
    GetColorScheme().Load(store, system);
    // Comes after Load, or the renderer would take the previous colours.
    GetSharedChartRender().UpdateColors(GetColorScheme());
}
