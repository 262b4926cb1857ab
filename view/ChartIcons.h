// The chart's sheet of 16 x 16 task icons, 100 to a row (icon n at column
// n mod 100, row n / 100), and the drawing of one icon. The program's own
// sheet is built in; an "icons.png" beside the program replaces it.
#pragma once

#include <QImage>
#include <QString>

class QPainter;

inline constexpr int kChartIconSize = 16;
inline constexpr int kChartIconsPerRow = 100;

class ChartIconSheet {
public:
    // Loads a sheet image; false, with the previous sheet kept, when it
    // cannot be read.
    bool Load(const QString& path);
    // The sheet built into the program.
    bool LoadBuiltIn();
    bool IsLoaded() const { return !sheet_.isNull(); }
    // Tiles the sheet holds whole.
    int IconCount() const;
    // Draws icon n at (x, y), 16 x 16; alpha 255 unchanged, lower alphas
    // fade it. Nothing without a sheet or for a number outside the sheet
    // (icon numbers come from task files).
    void Draw(QPainter& painter, int icon, int alpha, int x, int y) const;

private:
    QImage sheet_;
};

// The sheet of the program's screen painters, loaded once on first use:
// "icons.png" in the program's folder when present, else the built-in one.
ChartIconSheet& SharedChartIcons();
// Loads the shared sheet now (the first view's construction does), once per
// run; later calls keep the loaded sheet.
void LoadChartIcons();
// Draws with the shared sheet.
void DrawChartIcon(int icon, QPainter& painter, int alpha, int x, int y);
