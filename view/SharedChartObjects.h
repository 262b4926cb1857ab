// The chart's process-wide painting objects: the live colour scheme (4 pages
// of 30 colours that the chart, the lists, the header and the panes paint
// with) and the screen's shared chart cell renderer. Both are made on first
// use and live until the process ends. UI thread only.
#pragma once

class CChartCellRender;
class ColorScheme;
class CProfile;

ColorScheme& GetColorScheme();
CChartCellRender& GetSharedChartRender();

// Loads the scheme from the store (the selection colours starting from the
// application palette's) and rebuilds the shared renderer's colours.
void ReloadChartColors(const CProfile& store);
