// What the settings load and save of the application object leave to the
// program's windows: the live colour scheme of the chart and panes, and the
// offer of new holiday presets (through the frame's dialogs).
#pragma once

#include "foundation/app/VornApp.h"

class ProgramSettingsHost : public AppSettingsHost {
public:
    // Reloads the colour scheme and the chart's colours from the store.
    void LoadColorScheme(CProfile& store) override;
    // Writes the live colour scheme into the store.
    void SaveColorScheme(CProfile& store) override;
    // Offers the holiday presets newer than those already offered.
    void UpdateCalendar(CVornApp& app) override;
};

// The chart's text metrics measured with the chart's 9-point font, grown
// from `current`: the default day width at least the width of "金", the
// minimum day width at least that of "8", the text height that of "8" and
// the header three text lines and 4 pixels.
ChartTextMetrics MeasureChartTextMetrics(const ChartTextMetrics& current);
// The same rule over given measures.
ChartTextMetrics GrowChartTextMetrics(const ChartTextMetrics& current, int eightWidth, int eightHeight, int kanjiWidth);
