/*
 * Paints rows of chart day cells from flag words, using colours and sizes worked out beforehand.
 * UpdateColors flattens the scheme into tables and SetCellSize derives the bar's box inside a
 * cell; both supply what the drawing methods read. DrawRow then layers each cell: background and
 * lines, the bar, the progress mark and, on the compact scale, the ends of a run. Bars are either
 * painted straight onto the target or taken from images made on first use, which hold the colours
 * they were painted with and are dropped when the colours change.
 */
#include "view/ChartCellRender.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace {

// A rectangle as the chart keeps it: right and bottom exclusive.
struct Box {
    int l, t, r, b;
    int Width() const { return r - l; }
    int Height() const { return b - t; }
    QRect ToQRect() const { return QRect(l, t, std::max(0, r - l), std::max(0, b - t)); }
};

// Adds the width to the left edge because QRect::right() names the last pixel inside, one less
// than the exclusive edge kept here.
Box FromQRect(const QRect& rect) { return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()}; }

void Fill(QPainter& painter, int l, int t, int r, int b, uint32_t rgb)
{
    if (r > l && b > t)
        painter.fillRect(QRect(l, t, r - l, b - t), ToQColor(rgb));
}

} // namespace

QColor ToQColor(uint32_t rgb) { return QColor(RgbRed(rgb), RgbGreen(rgb), RgbBlue(rgb)); }

CChartCellRender::CChartCellRender() = default;

CChartCellRender::~CChartCellRender() { ClearCache(); }

void CChartCellRender::ClearCache()
{
    for (QImage& image : bars_)
        image = QImage();
}

int CChartCellRender::CachedBarImages() const
{
    return static_cast<int>(std::count_if(bars_.begin(), bars_.end(), [](const QImage& i) { return !i.isNull(); }));
}

void CChartCellRender::UpdateColors(const ColorScheme& scheme)
{
    for (int slot = 0; slot < kColorSlotCount; ++slot)
        entries_[slot] = scheme.GetEntry(slot);
    for (int page = 0; page < kColorPageCount; ++page) {
        for (int slot = 0; slot < kColorSlotCount; ++slot) {
            // Only the three bar colours vary by page; the others repeat page 0, so any page's
            // table can be read alike.
            const bool bar = slot == kColorPlan || slot == kColorPlanEdge || slot == kColorAct;
            tables_[page][slot] = scheme.GetColor(bar ? page : 0, slot);
        }
    }
    pens_[0] = scheme.GetColor(0, kColorColSelEdge);
    pens_[1] = scheme.GetColor(0, kColorColSelEdgeFocused);
    pens_[2] = scheme.GetColor(0, kColorRowSelEdge);
    pens_[3] = scheme.GetColor(0, kColorRowSelEdgeFocused);
    const int32_t lines[3] = {kColorBorder, kColorBorderWeek, kColorBorderMonth};
    for (int k = 0; k < 3; ++k) {
        const uint32_t stored = scheme.GetEntry(lines[k]);
        // Index 4 + 4k + v: k is border, week or month, v is the row's ground, plain, odd,
        // selected or selected with focus. A month line on a selected row is 4 + 8 + 2 = 14, the
        // index DrawCellBackground computes.
        pens_[4 + 4 * k + 0] = scheme.GetColor(0, lines[k]);
        pens_[4 + 4 * k + 1] = BlendSchemeColor(stored, scheme.GetColor(0, kColorBgOdd));
        pens_[4 + 4 * k + 2] = BlendSchemeColor(stored, scheme.GetColor(0, kColorRowSel));
        pens_[4 + 4 * k + 3] = BlendSchemeColor(stored, scheme.GetColor(0, kColorRowSelFocused));
    }
    ClearCache();
}

void CChartCellRender::SetCellSize(int width, int height)
{
    cell_width_ = std::max(width, 1);
    cell_height_ = std::max(height, 1);
    cell_rect_ = QRect(0, 0, cell_width_, cell_height_);
    Box bar{0, 0, cell_width_, cell_height_};
    const bool compact = cell_width_ == kCompactDayWidth;
    if (direct_) {
        // A cell 24 high gets an inset of 4, so the bar runs from 4 to 20 and, off the compact
        // scale, starts 16 / 6 = 2 pixels in.
        const int inset = cell_height_ / 6;
        bar.t += inset;
        bar.b -= inset;
        if (!compact)
            bar.l += bar.Height() / 6;
    } else {
        bar.t += 3;
        bar.b -= 3;
        if (!compact)
            bar.l += 1;
    }
    bar_rect_ = bar.ToQRect();
}

int CChartCellRender::BarPage(ChartCellFlags flags)
{
    return ((flags & CCF_PAST) ? 1 : 0) + ((flags & CCF_HOLIDAY_BAR) ? 2 : 0);
}

uint32_t CChartCellRender::DrawCellBackground(QPainter* painter, ChartCellFlags flags, bool drawLines, const QRect& rect)
{
    if (!painter)
        return 0;
    // A non-zero top byte marks a row with its own colour; otherwise the scheme's background is
    // the base. Each blend below works on the result of the one before, so their order decides the
    // final shade.
    uint32_t color = (row_color_ >> 24) != 0 ? (row_color_ & 0xFFFFFF) : tables_[0][kColorBg];
    if ((flags & CCF_ODD_ROW) && !(flags & CCF_SELECTED))
        color = BlendSchemeColor(entries_[kColorBgOdd], color);
    if (flags & (CCF_HOLIDAY_BAR | CCF_HOLIDAY))
        color = BlendSchemeColor(entries_[kColorBgHoliday], color);
    if (flags & CCF_TODAY)
        color = BlendSchemeColor(entries_[kColorBgToday], color);
    if (flags & CCF_SELECTED)
        color = BlendSchemeColor(entries_[(flags & CCF_FOCUSED) ? kColorRowSelFocused : kColorRowSel], color);
    if (flags & CCF_CURSOR)
        color = BlendSchemeColor(entries_[kColorColSelFocused], color);
    const Box box = FromQRect(rect);
    Fill(*painter, box.l, box.t, box.r, box.b, color);
    last_background_ = color;
    if (!drawLines)
        return color;

    int left = -1;
    int k = (flags & CCF_BORDER) ? 0 : (flags & CCF_MONTH) ? 2 : (flags & CCF_WEEK) ? 1 : -1;
    if (k >= 0) {
        const int v = (flags & CCF_SELECTED) ? ((flags & CCF_FOCUSED) ? 3 : 2) : ((flags & CCF_ODD_ROW) ? 1 : 0);
        left = 4 + 4 * k + v;
    }
    int right = -1;
    int frame = -1;
    // The frame's ends take the place of the day line on the left; the top and bottom strips are
    // drawn last and run through every framed cell, joining up across the row.
    if (flags & CCF_FRAME) {
        frame = (flags & CCF_FOCUSED) ? 3 : 2;
        if (flags & CCF_FRAME_LEFT)
            left = frame;
        if (flags & CCF_FRAME_RIGHT)
            right = frame;
    }
    const int w = LineWidthOr1();
    if (left >= 0)
        Fill(*painter, box.l, box.t, box.l + w, box.b, pens_[left]);
    if (right >= 0)
        Fill(*painter, box.r - w, box.t, box.r, box.b, pens_[right]);
    if (frame >= 0) {
        Fill(*painter, box.l, box.t, box.r, box.t + w, pens_[frame]);
        Fill(*painter, box.l, box.b - w, box.r, box.b, pens_[frame]);
    }
    return color;
}

void CChartCellRender::PaintBar(QPainter& painter, const QRect& barRect, ChartCellFlags flags) const
{
    const Box r = FromQRect(barRect);
    const auto& table = tables_[BarPage(flags)];
    const int lw = line_width_;
    const int w1 = LineWidthOr1();
    const bool compact = cell_width_ == kCompactDayWidth;
    // A cell in both ranges is filled with the actual colour, yet still gets the plan's edge
    // below.
    if (flags & (CCF_PLAN | CCF_ACTUAL)) {
        const uint32_t fill = table[(flags & CCF_ACTUAL) ? kColorAct : kColorPlan];
        Fill(painter, r.l, r.t, r.r - w1 / 2 - lw, r.b - w1 / 2, fill);
    }
    const uint32_t edge = table[kColorPlanEdge];
    if (flags & (CCF_PLAN | CCF_STOP)) {
        // On the compact scale neighbouring cells form one run, so only top and bottom are drawn
        // and DrawRow adds the ends; a stop date keeps its closed frame.
        if (compact && !(flags & CCF_STOP)) {
            Fill(painter, r.l, r.t, r.r, r.t + w1, edge);
            Fill(painter, r.l, r.b - w1, r.r, r.b, edge);
        } else if (lw != 0) {
            QPen pen(ToQColor(edge), lw, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            const QPoint points[5] = {{r.l, r.t}, {r.l, r.b}, {r.r - lw, r.b}, {r.r - lw, r.t}, {r.l, r.t}};
            painter.drawPolyline(points, 5);
        } else {
            // Without a line width the frame is built from one-pixel strips, and a second ring one
            // pixel further in thickens it when the global width is above 1.
            auto frame = [&](int inset) {
                Fill(painter, r.l + inset, r.t + inset, r.r - inset, r.t + inset + 1, edge);
                Fill(painter, r.l + inset, r.b - inset - 1, r.r - inset, r.b - inset, edge);
                Fill(painter, r.l + inset, r.t + inset, r.l + inset + 1, r.b - inset, edge);
                Fill(painter, r.r - inset - 1, r.t + inset, r.r - inset, r.b - inset, edge);
            };
            frame(0);
            if (global_line_width_ > 1)
                frame(1);
        }
    }
    if (flags & CCF_STOP) {
        Box s = r;
        if (lw == 0 && global_line_width_ > 1)
            s = {s.l + 1, s.t + 1, s.r - 1, s.b - 1};
        // The stroke crosses the largest centred square: in a box 10 by 16 the side is 10 and it
        // starts 3 pixels down, so it stays diagonal in narrow cells.
        const int side = std::max(0, std::min(s.Width(), s.Height()));
        const int x0 = s.l + (s.Width() - side) / 2;
        const int y0 = s.t + (s.Height() - side) / 2;
        const int width = lw != 0 ? lw : global_line_width_;
        if (side > 0) {
            QPen pen(ToQColor(edge), width, Qt::SolidLine, Qt::FlatCap);
            if (width == 1)
                pen.setCosmetic(true);
            painter.setPen(pen);
            painter.drawLine(QPoint(x0, y0), QPoint(x0 + side - 1 - lw, y0 + side - 1));
        }
    }
}

const QImage& CChartCellRender::BarImage(ChartCellFlags bits)
{
    // The five lowest bits give 32 slots; bits above them do not change the image, so words that
    // differ only there share one.
    QImage& image = bars_[bits & kChartBarBits];
    if (!image.isNull())
        return image;
    image = QImage(cell_width_, cell_height_, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Everything but a lone stop mark covers the whole bar; where the bar
    // routine paints nothing it stays black, as the mask makes it.
    if (bits & (CCF_PLAN | CCF_ACTUAL))
        painter.fillRect(bar_rect_, Qt::black);
    PaintBar(painter, bar_rect_, bits);
    return image;
}

void CChartCellRender::PaintProgress(QPainter& painter, const QRect& cellRect, ChartCellFlags flags) const
{
    constexpr ChartCellFlags kAny = CCF_PROG_POINT | CCF_PROG_BEHIND | CCF_PROG_AHEAD | CCF_PROG_ON_TIME;
    if (!(flags & kAny))
        return;
    const Box c = FromQRect(cellRect);
    // The progress line runs through the cell centres, so its two end cells are painted half and
    // those between across their full width.
    const int cx = c.l + c.Width() / 2;
    const int cy = c.t + c.Height() / 2;
    const int h = cell_height_ / 5;
    const int lw = global_line_width_;
    const uint32_t right = tables_[0][kColorProgRight];
    const uint32_t leftColor = tables_[0][kColorProgLeft];
    auto fillV = [&](uint32_t color, int extra) { Fill(painter, cx - lw, cy - h, cx + lw + extra, cy + h, color); };
    if (flags & CCF_PROG_ON_TIME) {
        const bool segment = (flags & (CCF_PROG_AHEAD | CCF_PROG_BEHIND)) != 0;
        // A mark standing alone in an even-width cell gets one more pixel on the right; with a
        // line attached it keeps the width of the other marks.
        fillV(right, (!segment && c.Width() % 2 == 0) ? 1 : 0);
    }
    if (flags & CCF_PROG_AHEAD) {
        // Today is the left end here, so its cell is painted from the centre on and the point's
        // cell up to the centre.
        int hl = c.l, hr = c.r;
        if (flags & CCF_TODAY) {
            hl = cx;
            fillV(right, 0);
        } else if (flags & CCF_PROG_POINT) {
            hr = cx;
            fillV(right, 0);
        }
        Fill(painter, hl, cy - lw, hr, cy + lw, right);
    }
    if (flags & CCF_PROG_BEHIND) {
        int hl = c.l, hr = c.r;
        if (flags & CCF_TODAY) {
            hr = cx;
            fillV(leftColor, 0);
        } else if (flags & CCF_PROG_POINT) {
            hl = cx;
            fillV(leftColor, 0);
        }
        Fill(painter, hl, cy - lw, hr, cy + lw, leftColor);
    }
}

void CChartCellRender::DrawRow(QPainter* painter, const std::vector<ChartCellFlags>& flags, int left, int top,
                               int count)
{
    if (!painter || count < 0 || static_cast<size_t>(count) > flags.size())
        return;
    const bool compact = cell_width_ == kCompactDayWidth;
    for (int i = 0; i < count; ++i) {
        const ChartCellFlags f = flags[i];
        if (f & CCF_PAINTED)
            continue;
        const QRect cell(left + i * cell_width_, top, cell_width_, cell_height_);
        DrawCellBackground(painter, f, true, cell);
        if (f & (CCF_PLAN | CCF_ACTUAL | CCF_STOP)) {
            // The bar box is relative to the cell, while a cached image already spans a whole cell
            // and goes at its corner.
            if (direct_) {
                PaintBar(*painter, bar_rect_.translated(cell.topLeft()), f);
            } else {
                painter->drawImage(cell.topLeft(), BarImage(f & kChartBarBits));
            }
        }
        PaintProgress(*painter, cell, f);
        // Run ends are not among the low five bits, so they cannot be part of a cached image and
        // are drawn over it per cell.
        if (compact && (f & (CCF_PLAN_BEGIN | CCF_PLAN_END))) {
            const Box r = FromQRect(bar_rect_.translated(cell.topLeft()));
            const uint32_t edge = tables_[BarPage(f)][kColorPlanEdge];
            const int w = LineWidthOr1();
            if (f & CCF_PLAN_BEGIN)
                Fill(*painter, r.l, r.t, r.l + w, r.b, edge);
            if (f & CCF_PLAN_END) {
                const int x = r.r - w;
                Fill(*painter, x, r.t, x + w, r.b, edge);
            }
        }
    }
}
