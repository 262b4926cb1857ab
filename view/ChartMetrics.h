// The chart's process-wide metrics: the day widths of the three scales and
// the one in use, the zoom that large fonts bring, the header's font size
// and height, the row height, the progress line, the active view and the
// current pen. One set serves both views, the header, the columns, the
// chart editing and printing. UI thread only.
#pragma once

class CProfile;

// Pens of the chart editing.
enum : int {
    kPenScroll = 1,
    kPenPlan = 2,
    kPenActual = 3,
    kPenStop = 4,
    kPenEraser = 5,
};

// The long-term scale: a constant 3 pixels per day.
inline constexpr int kLongTermDayWidth = 3;

// The header text measured in the header font: the width and height of "8"
// and the width of "金".
struct ChartTextMeasure {
    int digit_width = 0;
    int digit_height = 0;
    int kanji_width = 0;
};

struct ChartMetrics {
    int short_day_width = 14;    // "短期": the default day width measured at start-up
    int medium_day_width = 8;    // "中期": the minimum day width measured at start-up
    int day_width = 14;          // the selected scale's width
    int zoom_percent = 100;      // 100, 150 or 200
    int effective_day_width = 14; // one chart column in pixels
    int line_width = 1;          // 1, or 2 with large fonts
    int header_font_tenths = 90; // tenths of a point
    int header_height = 40;
    int row_height = 16;
    bool progress_line = false;
    int active_view = -1;        // the number of the view activated last
    int current_pen = kPenScroll;
    bool printing = false;       // a print job or preview runs
};

// The one set of the process.
ChartMetrics& GetChartMetrics();

// [Ambient] "FontSize" below 12: 100; 12 and 13: 150; 14 and above: 200.
int ZoomPercentForFontSize(int fontSize);
// 2 from font size 12 on, else 1.
int LineWidthForFontSize(int fontSize);
// fontSize * 10 - 20 tenths, clamped to 90 .. 160.
int HeaderFontTenthsForFontSize(int fontSize);
// dayWidth * zoomPercent / 100 (integer division).
int ZoomedDayWidth(int dayWidth, int zoomPercent);

// Recomputes the settings-driven metrics: font-size figures, the day width
// ([View] "CalendarCX", the short-term width when absent), the effective
// width, [Chart] "ProgressLine" (false when absent). The scale widths, the
// row height, the active view and the pen are kept.
void LoadChartMetrics(ChartMetrics& metrics, const CProfile& store);
// Applies the measured header text: the effective width grows to the width
// of "金" on the short-term scale and to that of "8" on the medium-term one;
// the header height becomes 3 * height of "8" + 4.
void ApplyChartTextMeasure(ChartMetrics& metrics, const ChartTextMeasure& measure);
