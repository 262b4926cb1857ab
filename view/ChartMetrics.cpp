/*
 * Holds the chart's one set of metrics and derives its pixel figures from the settings.
 * LoadChartMetrics turns the font size into zoom, line width and header font size, then scales the
 * chosen day width into the effective one. ApplyChartTextMeasure has to run after it, because
 * loading overwrites the effective width that the measured text may then widen.
 */
#include "view/ChartMetrics.h"

#include "foundation/settings/Profile.h"

#include <algorithm>

ChartMetrics& GetChartMetrics()
{
    static ChartMetrics metrics;
    return metrics;
}

int ZoomPercentForFontSize(int fontSize)
{
    if (fontSize < 12)
        return 100;
    return fontSize < 14 ? 150 : 200;
}

int LineWidthForFontSize(int fontSize) { return fontSize >= 12 ? 2 : 1; }

int HeaderFontTenthsForFontSize(int fontSize)
{
    // Settings are text: keep the product inside int before clamping.
    const long long tenths = static_cast<long long>(fontSize) * 10 - 20;
    return static_cast<int>(std::clamp<long long>(tenths, 90, 160));
}

int ZoomedDayWidth(int dayWidth, int zoomPercent)
{
    // The division truncates: the 3-pixel long-term day at 150 percent gives 450 / 100 = 4.
    return static_cast<int>(static_cast<long long>(dayWidth) * zoomPercent / 100);
}

void LoadChartMetrics(ChartMetrics& metrics, const CProfile& store)
{
    const int fontSize = store.Get(keys::AmbientFontSize);
    metrics.header_font_tenths = HeaderFontTenthsForFontSize(fontSize);
    metrics.line_width = LineWidthForFontSize(fontSize);
    metrics.zoom_percent = ZoomPercentForFontSize(fontSize);
    metrics.day_width = store.GetOr(keys::ViewCalendarCX, metrics.short_day_width);
    // A width that cannot draw a day (a damaged setting) takes the
    // short-term scale.
    if (metrics.day_width < 1)
        metrics.day_width = metrics.short_day_width;
    metrics.effective_day_width = ZoomedDayWidth(metrics.day_width, metrics.zoom_percent);
    metrics.progress_line = store.Get(keys::ChartProgressLine);
}

void ApplyChartTextMeasure(ChartMetrics& metrics, const ChartTextMeasure& measure)
{
    // The scale is told by comparing widths, short-term first, so a width equal to neither, such
    // as 3 against 14 and 8, keeps its zoomed value.
    if (metrics.day_width == metrics.short_day_width)
        metrics.effective_day_width = std::max(metrics.effective_day_width, measure.kanji_width);
    else if (metrics.day_width == metrics.medium_day_width)
        metrics.effective_day_width = std::max(metrics.effective_day_width, measure.digit_width);
    metrics.header_height = 3 * measure.digit_height + 4;
}
