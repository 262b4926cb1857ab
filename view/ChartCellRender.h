// CChartCellRender: paints chart day cells from their flag words with
// QPainter (on a QImage or a widget): the background with its blends, grid
// lines, the focus frame, plan and actual bars, the stop mark, the progress
// line and the run ends of the compact scale. Also paints single cell
// backgrounds for other painters. Bars come from a cache of prepared cell
// images (one per value of flags & 0x1f) unless direct drawing is on
// (printing). UI thread only; not guarded.
//
// Colours are valid after UpdateColors; the bar images are valid for one
// cell size and one scheme: whoever changes either calls ClearCache (and
// SetCellSize) before the next paint.
#pragma once

#include "view/ChartCellFlags.h"
#include "view/ColorScheme.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <array>
#include <cstdint>

class CChartCellRender : public ChartRowPainter {
public:
    CChartCellRender();
    ~CChartCellRender() override;
    CChartCellRender(const CChartCellRender&) = delete;
    CChartCellRender& operator=(const CChartCellRender&) = delete;

    // Rebuilds the four colour tables and the line colours from the scheme
    // and drops the bar images.
    void UpdateColors(const ColorScheme& scheme);
    // Width of every line: 0 on screen (one-pixel lines), 1 when printing.
    void SetLineWidth(int width) { line_width_ = width < 0 ? 0 : width; }
    // The view's line width (1, or 2 with large fonts).
    void SetGlobalLineWidth(int width) { global_line_width_ = width < 1 ? 1 : width; }
    // Bars painted onto the target instead of through the image cache.
    void SetDirectDrawing(bool direct) { direct_ = direct; }
    // The cell and the bar rectangle inside it; 3 pixels wide is the compact
    // scale. Sizes below 1 are taken as 1.
    void SetCellSize(int width, int height);
    // Drops every prepared bar image.
    void ClearCache();

    // ChartRowPainter.
    void SetRowColor(uint32_t color) override { row_color_ = color; }
    void DrawRow(QPainter* painter, const std::vector<ChartCellFlags>& flags, int left, int top,
                 int count) override;

    // One cell background (and, when asked, its lines) into rect; returns the
    // background RGB and keeps it as the last background colour. No painter:
    // 0 and nothing painted.
    uint32_t DrawCellBackground(QPainter* painter, ChartCellFlags flags, bool drawLines, const QRect& rect);

    uint32_t GetRowColor() const { return row_color_; }
    uint32_t GetLastBackground() const { return last_background_; }
    // The colour of a slot in table `page` (0..3) as UpdateColors set it.
    uint32_t TableColor(int page, int slot) const { return tables_[page & 3][((slot % 30) + 30) % 30]; }
    const QRect& BarRect() const { return bar_rect_; }
    int CachedBarImages() const;

private:
    static int BarPage(ChartCellFlags flags);
    int LineWidthOr1() const { return line_width_ < 1 ? 1 : line_width_; }
    void PaintBar(QPainter& painter, const QRect& bar, ChartCellFlags flags) const;
    const QImage& BarImage(ChartCellFlags bits);
    void PaintProgress(QPainter& painter, const QRect& cell, ChartCellFlags flags) const;

    int line_width_ = 0;
    int global_line_width_ = 1;
    bool direct_ = false;
    int cell_width_ = 0;
    int cell_height_ = 0;
    QRect cell_rect_;
    QRect bar_rect_;
    std::array<QImage, 32> bars_;
    // Line colours: 0..3 the selection edges, 4 + 4k + v line k for row state v.
    std::array<uint32_t, 16> pens_{};
    std::array<std::array<uint32_t, kColorSlotCount>, kColorPageCount> tables_{};
    // Stored page-0 entries, for the blends of the background.
    std::array<uint32_t, kColorSlotCount> entries_{};
    uint32_t last_background_ = 0;
    uint32_t row_color_ = 0;
};

// QColor of an RGB (0x00BBGGRR).
QColor ToQColor(uint32_t rgb);
