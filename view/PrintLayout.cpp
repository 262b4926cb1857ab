/*
 * Works out what a printed chart covers and where it lies on the sheet. ReadPrintOptions loads the
 * stored settings and replaces unusable ones; AutoPrintRange derives whole months from the tasks'
 * dates. PaginatePrintDates cuts the range into pages of days, CountRowPages counts the pages of
 * rows, and GetPrintPageSlot maps a page number onto the two. MulDiv and ComputePrintRect do the
 * rounding arithmetic of the device units. Apart from reading the settings store, the functions
 * keep no state.
 */
#include "view/PrintLayout.h"

#include "foundation/settings/Profile.h"
#include "model/RuleDates.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

constexpr wchar_t kDefaultFace[] = L"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF";

// "FontSize" and "FontSize2" are stored as texts; a text that is no positive
// number gives the fallback.
int ReadPointSize(const CProfile& store, const settings::TextKey& key, int fallback)
{
    const int value = store.GetInt(key.section(), key.name(), fallback);
    return value >= 1 ? value : fallback;
}

// The date `months` calendar months after the date's month, on its 1st.
DateValue AddMonths(const DateValue& date, int months)
{
    CivilDateTime c;
    if (!date.GetCivil(c))
        return DateValue::Invalid();
    // Counts months from year 0 so that the year carries by itself: November 2024 plus 3 is 2024 *
    // 12 + 10 + 3 = 24301, which gives year 2025 and remainder 1, February.
    const int index = c.year * 12 + (c.month - 1) + months;
    return DateValue::FromDate(index / 12, index % 12 + 1, 1);
}

// The 1st of the date's month at 00:00.
DateValue FirstOfMonth(const DateValue& date)
{
    CivilDateTime c;
    if (!date.GetCivil(c))
        return DateValue::Invalid();
    return DateValue::FromDate(c.year, c.month, 1);
}

} // namespace

PrintOptions ReadPrintOptions(const CProfile& store, const DateValue& today)
{
    PrintOptions o;
    o.auto_range = store.Get(keys::PrintCurrentAutoRange);
    // The layout divides by both: a count of 0 or less takes the
    // configuration default instead.
    o.days_per_page = store.Get(keys::PrintCurrentColumn);
    if (o.days_per_page <= 0)
        o.days_per_page = kDefaultPrintDays;
    // A 0 is kept, unlike the two counts beside it: PaginatePrintDates takes it as no limit by
    // months.
    o.months_per_page = store.Get(keys::PrintCurrentPagebreak);
    o.rows_per_page = store.Get(keys::PrintCurrentRow);
    if (o.rows_per_page <= 0)
        o.rows_per_page = kDefaultPrintRows;
    o.font = store.Get(keys::PrintCurrentFont);
    o.header_font = store.Get(keys::PrintCurrentFont2);
    o.font_size = ReadPointSize(store, keys::PrintCurrentFontSize, 10);
    o.header_font_size = ReadPointSize(store, keys::PrintCurrentFontSize2, 8);
    o.name_width = store.Get(keys::PrintCurrentColumnWidth1);
    o.column_width = store.Get(keys::PrintCurrentColumnWidth2);
    o.long_term = store.Get(keys::PrintCurrentLongTerm);

    const DateValue first = FirstOfMonth(today);
    const std::wstring monthStart = FormatDateText(first);
    o.begin = ParseDateText(store.GetOr(keys::PrintCurrentBeginDate, monthStart));
    o.end = ParseDateText(store.GetOr(keys::PrintCurrentEndDate, monthStart));
    // An unreadable or reversed range would print nothing or loop over
    // nothing: the current month stands in.
    if (!o.begin.IsValid() || !o.end.IsValid() || o.end < o.begin || !FirstOfMonth(o.begin).IsValid() ||
        !FirstOfMonth(o.end).IsValid()) {
        o.begin = first;
        o.end = LastOfMonth(today);
    }
    return o;
}

std::pair<DateValue, DateValue> AutoPrintRange(const std::vector<std::pair<DateValue, DateValue>>& ranges,
                                               const DateValue& today)
{
    // The two start values are crossed on purpose. If the list is empty, or holds no valid begin
    // or no valid end, begin stays after end and today's month is used.
    DateValue begin = DateValue::FromDate(9999, 1, 1);
    DateValue end = DateValue::FromDate(1900, 1, 1);
    for (const auto& [b, e] : ranges) {
        if (b.IsValid() && b < begin)
            begin = b;
        if (e.IsValid() && e > end)
            end = e;
    }
    if (begin > end) {
        begin = today;
        end = today;
    }
    begin = FirstOfMonth(begin);
    end = LastOfMonth(end);
    // A stray date far from the others would make thousands of pages: the
    // range ends after at most kMaxPrintMonths months.
    const DateValue limit = AddMonths(begin, kMaxPrintMonths);
    // The limit is the 1st of the first month too many, so the day before it is the last one
    // allowed.
    if (limit.IsValid() && end >= limit)
        end = limit - 1.0;
    return {begin, end};
}

// Walks the range day by day; the day that breaks a limit closes the page before it and opens the
// next. Ten days at 4 per page without a month limit give the days 1 to 4, 5 to 8 and 9 to 10. An
// invalid or reversed range gives no pages.
std::vector<PrintDatePage> PaginatePrintDates(const DateValue& begin, const DateValue& end, int daysPerPage,
                                              int monthsPerPage)
{
    std::vector<PrintDatePage> pages;
    if (!begin.IsValid() || !end.IsValid() || begin > end)
        return pages;
    if (daysPerPage < 1)
        daysPerPage = 1;
    DateValue pageFirst = begin;
    DateValue previous = DateValue::Invalid();
    int monthCount = 0;
    int lastMonth = -1;
    int dayCount = 0;
    for (DateValue d = begin; d <= end; d += 1.0) {
        const int month = d.GetMonth();
        if (month != lastMonth) {
            lastMonth = month;
            ++monthCount;
        }
        ++dayCount;
        if (dayCount > daysPerPage || (monthsPerPage != 0 && monthCount > monthsPerPage)) {
            pages.push_back({pageFirst, previous});
            pageFirst = d;
            lastMonth = -1;
            monthCount = 0;
            // The day d already belongs to the new page, so the count restarts at 1, not 0.
            dayCount = 1;
        }
        previous = d;
    }
    // The loop stores a page only when the next one begins, so the last page is still open here.
    if (previous.IsValid())
        pages.push_back({pageFirst, previous});
    return pages;
}

int CountRowPages(size_t tasks, int rowsPerPage)
{
    if (rowsPerPage < 1)
        rowsPerPage = 1;
    const size_t per = static_cast<size_t>(rowsPerPage);
    // Rounds up: 45 tasks at 20 rows give 64 / 20 = 3 pages. No tasks give 0 pages, for which
    // GetPrintPageSlot returns its default slot.
    const size_t pages = (tasks + per - 1) / per;
    return pages > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(pages);
}

PrintPageSlot GetPrintPageSlot(int page, int rowPages)
{
    PrintPageSlot slot;
    if (page < 1 || rowPages < 1)
        return slot;
    // Pages count from 1, groups from 0, and all row groups of one date page come before the next
    // date page. With 3 row pages, page 5 is row group 1 of date page 1.
    slot.row_group = (page - 1) % rowPages;
    slot.date_page = (page - 1) / rowPages;
    return slot;
}

// Computes a * b / c with a 64-bit product, so only the result has to fit an int. -1 reports a
// zero divisor or an overflow, but is also an ordinary result, as for -1 * 1 / 1.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const long long product = static_cast<long long>(a) * b;
    long long quotient = product / c;
    // Division cuts toward zero and the remainder takes the product's sign, so absolute values are
    // compared: 7 * 3 / 2 is 10 with remainder 1 and becomes 11, and -7 * 3 / 2 becomes -11.
    const long long remainder = product % c;
    // Round half away from zero.
    if (std::llabs(remainder) * 2 >= std::llabs(static_cast<long long>(c)))
        quotient += ((product < 0) != (c < 0)) ? -1 : 1;
    if (quotient > INT_MAX || quotient < INT_MIN)
        return -1;
    return static_cast<int>(quotient);
}

PrintRect ComputePrintRect(const PrintMargins& margins, const PrintDeviceMetrics& device)
{
    PrintRect r;
    // Margins are 1/1440 inch: margin * 254 / 14400 millimetres, times the
    // sheet's device units per millimetre.
    const auto scale = [](int margin, int physical, int mm) {
        // A device that reports no size in millimetres gets no margin, rather than a division by
        // zero.
        if (mm <= 0)
            return 0;
        const long long num = static_cast<long long>(physical) * 254;
        const long long den = static_cast<long long>(mm) * 14400;
        const long long product = static_cast<long long>(margin) * num;
        // A margin of 1440 on a sheet 4960 units and 210 mm wide gives 599 and a remainder above
        // half, so 600 units.
        long long q = product / den;
        if (std::llabs(product % den) * 2 >= den)
            q += product < 0 ? -1 : 1;
        return q > INT_MAX || q < INT_MIN ? 0 : static_cast<int>(q);
    };
    r.left = scale(margins.left, device.physical_width, device.width_mm);
    // The right and bottom edges count back from res_width and res_height, while the scale comes
    // from the physical size: 4800 less a margin of 600 units puts the edge at 4200.
    r.right = device.res_width - scale(margins.right, device.physical_width, device.width_mm);
    r.top = scale(margins.top, device.physical_height, device.height_mm);
    r.bottom = device.res_height - scale(margins.bottom, device.physical_height, device.height_mm);
    return r;
}
