// The task list's first rows as the running program lays them out on the X
// server (bench/XServerRun.h): Home selects the list's first row (the
// recycle bin's), each Down the next one, and a row's band on the screen is
// where the window's picture changed both when the selection came to the
// row and when it left it (the first row's: where it changed when the
// selection left it, above the second). A row begins where the widest run
// of columns changed across its band (the panes beside the list that follow
// the selection change in narrower ones), and a click on a row lands right
// of the rows' left edge by a given offset (past the indent and the folder
// button, on the name), at the band's middle.
#pragma once

#include "XServerRun.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace xbench {

// A place in a window (its top-left corner is 0, 0) or on the screen.
struct Point {
    int x;
    int y;
};

// A picture of a window, row after row.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// The window's picture; empty pixels when it was not read.
inline Picture CaptureWindow(XSession& session, Point origin, Point size)
{
    Picture picture;
    picture.width = size.x;
    picture.height = size.y;
    picture.pixels = session.Capture(origin.x, origin.y, size.x, size.y);
    return picture;
}

// The lines of the window (y) where at least half as many pixels changed
// between two pictures as on the line that changed most: the bands of the
// two rows whose selection moved, not the panes that followed it.
inline std::vector<bool> MostChangedLines(const Picture& from, const Picture& to)
{
    std::vector<int> counts(static_cast<size_t>(from.height), 0);
    for (int y = 0; y < from.height; ++y)
        for (int x = 0; x < from.width; ++x) {
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(from.width) + static_cast<size_t>(x);
            if (from.pixels[at] != to.pixels[at])
                ++counts[static_cast<size_t>(y)];
        }
    const int most = *std::max_element(counts.begin(), counts.end());
    std::vector<bool> lines(counts.size(), false);
    for (size_t y = 0; y < counts.size(); ++y)
        lines[y] = most > 0 && counts[y] * 2 >= most;
    return lines;
}

// The longest run of set lines: its first line and its length (0 for none).
inline std::pair<int, int> LongestRun(const std::vector<bool>& lines)
{
    std::pair<int, int> best{0, 0};
    int start = -1;
    for (int y = 0; y <= static_cast<int>(lines.size()); ++y) {
        const bool set = y < static_cast<int>(lines.size()) && lines[static_cast<size_t>(y)];
        if (set && start < 0)
            start = y;
        if (!set && start >= 0) {
            if (y - start > best.second)
                best = {start, y - start};
            start = -1;
        }
    }
    return best;
}

// Where the list's row begins within the lines [top, top + height): the
// first column of the widest run of columns that changed between the
// pictures in any of those lines, gaps of a few columns (grid lines drawn
// alike on either picture) bridged. The selection's band runs across the
// list and the chart; a pane beside the list that followed the selection
// changes in narrower runs.
inline int RowStart(const Picture& from, const Picture& to, int top, int height)
{
    constexpr int kGap = 4;
    std::vector<bool> columns(static_cast<size_t>(from.width), false);
    for (int y = top; y < top + height; ++y)
        for (int x = 0; x < from.width; ++x) {
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(from.width) + static_cast<size_t>(x);
            if (from.pixels[at] != to.pixels[at])
                columns[static_cast<size_t>(x)] = true;
        }
    int bestStart = from.width;
    int bestWidth = 0;
    int start = -1;
    int last = -1;
    for (int x = 0; x <= from.width; ++x) {
        const bool set = x < from.width && columns[static_cast<size_t>(x)];
        if (set) {
            if (start < 0 || x - last > kGap + 1)
                start = x;
            last = x;
        }
        if (start >= 0 && (x == from.width || (!set && x - last > kGap))) {
            if (last - start + 1 > bestWidth) {
                bestStart = start;
                bestWidth = last - start + 1;
            }
            start = -1;
        }
    }
    return bestStart;
}

// The pictures of the window (at `origin`, of `size`) with the selection on
// the list's first row and after each of `rows` presses of Down, the screen
// let settle (still for `stillMs`) after each key; Home again at the end,
// so that the first row stays selected. The task list has the keys.
inline std::vector<Picture> PicturesOfFirstRows(XSession& session, Point origin, Point size, size_t rows,
                                                int stillMs)
{
    std::vector<Picture> pictures;
    session.Key(XK_Home);
    session.WaitStill(stillMs, 2000);
    pictures.push_back(CaptureWindow(session, origin, size));
    for (size_t i = 0; i < rows; ++i) {
        session.Key(XK_Down);
        session.WaitStill(stillMs, 2000);
        pictures.push_back(CaptureWindow(session, origin, size));
    }
    session.Key(XK_Home);
    session.WaitStill(stillMs, 2000);
    return pictures;
}

// The places (in the window) to click on the first rows, one per name, from
// PicturesOfFirstRows of as many rows; false with `why` (naming the row)
// when a row's band did not show.
inline bool FindFirstRows(const std::vector<Picture>& pictures, const std::vector<std::string>& names,
                          int nameOffset, std::vector<Point>& rows, std::string& why)
{
    const size_t count = names.size();
    if (count == 0 || pictures.size() != count + 1) {
        why = "the pictures of the rows were not taken";
        return false;
    }
    for (const Picture& picture : pictures)
        if (picture.pixels.empty() || picture.width <= 0 || picture.height <= 0) {
            why = "the window's picture was not read";
            return false;
        }
    // changed[k]: the selection moved from row k to row k + 1.
    std::vector<std::vector<bool>> changed;
    for (size_t k = 0; k + 1 < pictures.size(); ++k)
        changed.push_back(MostChangedLines(pictures[k], pictures[k + 1]));
    const size_t lines = changed.front().size();
    std::vector<std::pair<int, int>> bands(count);
    for (size_t row = 1; row < count; ++row) {
        std::vector<bool> both(lines);
        for (size_t y = 0; y < lines; ++y)
            both[y] = changed[row - 1][y] && changed[row][y];
        bands[row] = LongestRun(both);
    }
    // The first row: changed when the selection left it, above the second.
    std::vector<bool> first(lines);
    for (size_t y = 0; y < lines; ++y)
        first[y] = changed[0][y] && (count < 2 || static_cast<int>(y) < bands[1].first);
    bands[0] = LongestRun(first);
    int left = pictures.front().width;
    for (size_t row = 0; row < count; ++row) {
        const auto [top, height] = bands[row];
        if (height < 8 || (row > 0 && top < bands[row - 1].first + bands[row - 1].second - 2)) {
            why = "the " + names[row] + " row was not found in the window";
            return false;
        }
        left = std::min(left, RowStart(pictures[row], pictures[row + 1], top, height));
    }
    rows.clear();
    for (size_t row = 0; row < count; ++row)
        rows.push_back({left + nameOffset, bands[row].first + bands[row].second / 2});
    return true;
}

} // namespace xbench
