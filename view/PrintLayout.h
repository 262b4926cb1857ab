// The arithmetic of printing the list and chart: the print options of
// [Print.Current], the printed date range, the cutting of days and rows into
// pages, the order of the pages and the printable rectangle from the page
// margins. No painting here; ChartPrinter renders what these decide.
//
// Readers never fail: a value that cannot be used is replaced as each
// function says, so that the division by rows or days per page and the day
// loop always have sound inputs.
#pragma once

#include "foundation/base/DateValue.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CProfile;

// What [Print.Current] says, ready for the layout.
struct PrintOptions {
    int rows_per_page = 40;       // "Row"; 0 or less reads as 40
    int days_per_page = 62;       // "Column"; 0 or less reads as 62
    int months_per_page = 2;      // "Pagebreak"; 0 no limit
    std::wstring font;            // "Font"
    std::wstring header_font;     // "Font2"
    int font_size = 10;           // "FontSize", points
    int header_font_size = 8;     // "FontSize2", points
    bool auto_range = false;      // "AutoRange"
    DateValue begin;              // "BeginDate" (a usable manual range, see ReadPrintOptions)
    DateValue end;                // "EndDate"
    int name_width = 0;           // "ColumnWidth1"
    int column_width = 0;         // "ColumnWidth2"
    bool long_term = false;       // "LongTerm"
};

// The configuration defaults that replace a "Row" or "Column" of 0 or less.
inline constexpr int kDefaultPrintRows = 40;
inline constexpr int kDefaultPrintDays = 62;
// The longest automatic range: ten years of months from its first month.
inline constexpr int kMaxPrintMonths = 120;
// The calendar header band of the page in page units (one row with "LongTerm").
inline constexpr int kPrintHeaderHeight = 42;

// Reads [Print.Current]. Font sizes below 1 read as their fallbacks (10 and
// 8). The manual range ("BeginDate", "EndDate", date texts) is kept only when
// both read as dates and the begin is not after the end; otherwise it is the
// month of `today` (its 1st to its last day).
PrintOptions ReadPrintOptions(const CProfile& store, const DateValue& today);

// The automatic range from the earliest and latest dates found (each pair a
// begin and end; pairs that are not valid are skipped): widened to whole
// months, the month of `today` when nothing was found, and cut to
// kMaxPrintMonths months from its first month.
std::pair<DateValue, DateValue> AutoPrintRange(const std::vector<std::pair<DateValue, DateValue>>& ranges,
                                               const DateValue& today);

// One date page: its first and its last day, both printed.
struct PrintDatePage {
    DateValue first;
    DateValue last;
};

// Cuts the days from begin to end (both included) into pages of at most
// daysPerPage days (less than 1 reads as 1) and, when monthsPerPage is more
// than 0, of at most that many calendar months. Empty when begin is after
// end or either is not valid.
std::vector<PrintDatePage> PaginatePrintDates(const DateValue& begin, const DateValue& end, int daysPerPage,
                                              int monthsPerPage);

// ceil(tasks / rowsPerPage); 0 without tasks; rowsPerPage below 1 reads as 1.
int CountRowPages(size_t tasks, int rowsPerPage);

// Which rows and dates page n (from 1) shows: the row groups of the first
// date page come first.
struct PrintPageSlot {
    int row_group = 0;
    int date_page = 0;
};
PrintPageSlot GetPrintPageSlot(int page, int rowPages);

// a * b / c rounded to the nearest integer (halves away from zero) in 64-bit
// arithmetic; -1 when c is 0 or the result does not fit in an int.
int MulDiv(int a, int b, int c);

// The device's sizes that place the printable rectangle.
struct PrintDeviceMetrics {
    int physical_width = 0;  // whole sheet, device units
    int physical_height = 0;
    int width_mm = 0;        // printable size in millimetres
    int height_mm = 0;
    int res_width = 0;       // printable size in device units
    int res_height = 0;
};

// Page margins in 1/1440 inch (left, top, right, bottom).
struct PrintMargins {
    int left = 1800;
    int top = 1440;
    int right = 1800;
    int bottom = 1440;
};

// Left, top, right, bottom (right and bottom exclusive) of the printable
// rectangle in device units: each margin turned into device units by the
// sheet's units per millimetre. A device without a size in millimetres
// gives the whole printable area.
struct PrintRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};
PrintRect ComputePrintRect(const PrintMargins& margins, const PrintDeviceMetrics& device);
