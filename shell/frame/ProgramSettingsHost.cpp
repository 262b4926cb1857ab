/*
 * Forwards colour loading and saving to the shared chart state, lends the holiday offer a dialog
 * to ask with, and derives the chart's text metrics by measuring two sample characters.
 */
#include "shell/frame/ProgramSettingsHost.h"

#include "shell/HolidayPresetOffer.h"
#include "shell/frame/FrameDialogs.h"

#include "view/ColorScheme.h"
#include "view/SharedChartObjects.h"
#include "view/SharedFonts.h"

#include <QFont>
#include <QFontMetrics>

#include <algorithm>

void ProgramSettingsHost::LoadColorScheme(CProfile& store) { ReloadChartColors(store); }

void ProgramSettingsHost::SaveColorScheme(CProfile& store) { GetColorScheme().Save(store); }

void ProgramSettingsHost::UpdateCalendar(CVornApp& app)
{
    OfferHolidayPresets(app.GetProfile(), [](const HolidayPresetOffer& offer, std::vector<CalendarPtr>& chosen) {
        return GetFrameDialogs().ChooseHolidayPresets(offer, chosen);
    });
}

ChartTextMetrics GrowChartTextMetrics(const ChartTextMetrics& current, int eightWidth, int eightHeight, int kanjiWidth)
{
    // The day widths only grow, so wider current values survive a smaller font; the heights are
    // replaced and may shrink. With eightHeight 12 the header becomes 3 * 12 + 4 = 40.
    ChartTextMetrics metrics = current;
    metrics.default_day_width = std::max(metrics.default_day_width, kanjiWidth);
    metrics.min_day_width = std::max(metrics.min_day_width, eightWidth);
    metrics.text_height = eightHeight;
    metrics.header_height = 3 * eightHeight + 4;
    return metrics;
}

ChartTextMetrics MeasureChartTextMetrics(const ChartTextMetrics& current)
{
    // Substitutions come before the measuring, since they can change which face the family name
    // resolves to.
    fonts::InstallFontSubstitutions();
    QFont font(QStringLiteral("ＭＳ ゴシック"));
    font.setPointSizeF(9.0);
    const QFontMetrics metrics(font);
    // The empty rectangle does not limit the result, as no wrapping is asked for.
    const QRect eight = metrics.boundingRect(QRect(0, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("8"));
    const QRect kanji = metrics.boundingRect(QRect(0, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("金"));
    return GrowChartTextMetrics(current, eight.width(), eight.height(), kanji.width());
}
