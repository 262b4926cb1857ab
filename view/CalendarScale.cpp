/*
 * Turns a first date and pixel measures into positioned labels, without painting them, and turns
 * pointer positions back into days. The layout walks the visible days from left to right, stepping
 * the date by hand from one calendar lookup, and carries the last year named from label to label
 * so that it is not repeated. Dragging rounds differently from the hit test, because a dragged
 * pointer may leave the span.
 */
#include "view/CalendarScale.h"

#include "model/Calendar.h"

#include <algorithm>
#include <cmath>

namespace {

const wchar_t kWeekdayNames[] = L"日月火水木金土";
const wchar_t kWeekdayLetters[] = L"日月火水木金土＊＊＊＊";

// Adds the year only when it differs from lastYear and records it there, so the order of the calls
// decides which label carries the year.
std::wstring MonthLabel(int month, int year, int& lastYear)
{
    if (year == lastYear)
        return std::to_wstring(month) + L"月";
    lastYear = year;
    return std::to_wstring(month) + L"月 (" + std::to_wstring(year) + L"年)";
}

// The label's width as the input measures it.
int LabelWidth(const ScaleLayoutInput& input, const std::wstring& text)
{
    if (input.text_width)
        return input.text_width(text);
    int width = 0;
    for (wchar_t c : text)
        width += c < 0x100 ? input.digit_width : 2 * input.digit_width;
    return width;
}

// Whether a label at the chart's left fits before the next label of its row,
// `days` days later (or the chart's end, whichever comes first).
bool FitsAtLeft(const ScaleLayoutInput& input, const std::wstring& text, int days, int count)
{
    // The 2 pixels keep a gap to the next label: a text 18 wide needs 20, so two days of 10 pixels
    // are just enough.
    return LabelWidth(input, text) + 2 <= std::min(days, count) * input.day_width;
}

// Integer division towards minus infinity.
int FloorDiv(int a, int b)
{
    // C++ division truncates towards zero: -1 / 10 gives 0 with a remainder, and as the signs
    // differ the result is lowered to -1.
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

CalendarScaleKind ScaleForDayWidth(int dayWidth, int mediumDayWidth)
{
    // Tested first, so a medium width that is itself 3 still draws the compact scale.
    if (dayWidth == 3)
        return CalendarScaleKind::Compact;
    return dayWidth == mediumDayWidth ? CalendarScaleKind::Medium : CalendarScaleKind::Wide;
}

std::vector<ScaleLabel> LayoutCalendarScale(const ScaleLayoutInput& input)
{
    std::vector<ScaleLabel> labels;
    if (input.day_width < 1 || input.width <= 0)
        return labels;
    CivilDateTime civil;
    if (!input.first_date.GetCivil(civil))
        return labels;
    const int dw = input.day_width;
    const int h8 = input.digit_height;
    const int count = input.width / dw;
    const int monthX = (dw - input.digit_width) / 2;
    // Stands for no year named yet, so the first month label that goes through MonthLabel shows
    // its year.
    int lastYear = 0;
    int year = civil.year;
    int month = civil.month;
    int day = civil.day;
    // From the 1-based day of the week to an index with Sunday as 0, as the letter table begins.
    int weekday = civil.day_of_week - 1;
    // The month and the year running at the left edge, and the days until
    // the next label of their rows.
    const int firstDay = static_cast<int>(std::floor(input.first_date.Value()));
    // December wraps to January of the next year; from 30 December the distance is 2 days.
    const int toNextMonth =
        static_cast<int>(DateValue::FromDate(month == 12 ? year + 1 : year, month % 12 + 1, 1).Value()) - firstDay;
    const int toNextYear = static_cast<int>(DateValue::FromDate(year + 1, 1, 1).Value()) - firstDay;
    for (int i = 0; i < count; ++i) {
        const bool leftEdge = i == 0;
        int cellLeft = input.left + i * dw;
        if (input.kind == CalendarScaleKind::Compact)
            cellLeft += 2;
        const bool drawn = input.kind != CalendarScaleKind::Compact || weekday == 1 || day == 1 || leftEdge;
        if (drawn) {
            const DateValue date(input.first_date.Value() + i);
            const bool holiday = input.is_holiday && input.is_holiday(date);
            const ScaleLabelColor dayColor = holiday ? ScaleLabelColor::Holiday : ScaleLabelColor::Working;
            auto leftLabel = [&](std::wstring text, int y) {
                labels.push_back({std::move(text), cellLeft + monthX, y, 0, h8, false, ScaleLabelColor::ButtonText});
            };
            auto centred = [&](std::wstring text, int y) {
                labels.push_back({std::move(text), cellLeft, y, dw, h8, true, dayColor});
            };
            // The month already running at the left edge: with its year when
            // that fits before the next month's label, else alone.
            auto leftEdgeMonth = [&](int y) {
                // A copy, so lastYear moves on only if the full label is placed; otherwise the
                // next month's label still sees a new year and names it.
                int named = lastYear;
                const std::wstring full = MonthLabel(month, year, named);
                const std::wstring alone = std::to_wstring(month) + L"月";
                if (FitsAtLeft(input, full, toNextMonth, count)) {
                    lastYear = named;
                    leftLabel(full, y);
                } else if (FitsAtLeft(input, alone, toNextMonth, count)) {
                    leftLabel(alone, y);
                }
            };
            int y = input.top;
            switch (input.kind) {
            case CalendarScaleKind::Compact: {
                y += h8 / 2 + 1;
                const std::wstring yearText = std::to_wstring(year) + L"年";
                if ((day == 1 && month == 1) || (leftEdge && FitsAtLeft(input, yearText, toNextYear, count)))
                    leftLabel(yearText, y);
                y += h8 + 3;
                const std::wstring monthText = std::to_wstring(month) + L"月";
                if (day == 1 || (leftEdge && FitsAtLeft(input, monthText, toNextMonth, count)))
                    leftLabel(monthText, y);
                break;
            }
            case CalendarScaleKind::Medium:
                if (day == 1)
                    leftLabel(MonthLabel(month, year, lastYear), y);
                else if (leftEdge)
                    leftEdgeMonth(y);
                y += h8 + 1;
                // Days 1 to 9 have no tens digit and y stays, so their single digit stands in the
                // upper row.
                if (day > 9) {
                    centred(std::to_wstring(day / 10), y);
                    y += h8 - 1;
                }
                centred(std::to_wstring(day % 10), y);
                break;
            case CalendarScaleKind::Wide:
                if (day == 1)
                    leftLabel(MonthLabel(month, year, lastYear), y);
                else if (leftEdge)
                    leftEdgeMonth(y);
                y += h8 + 1;
                centred(std::to_wstring(day), y);
                y += h8;
                centred(std::wstring(1, kWeekdayLetters[weekday]), y);
                break;
            }
        }
        weekday = (weekday + 1) % 7;
        if (++day > DaysInMonth(year, month)) {
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
    }
    return labels;
}

std::wstring HeaderHoverText(const DateValue& date, const DayInfo& info)
{
    CivilDateTime civil;
    if (!date.GetCivil(civil))
        return {};
    std::wstring text = std::to_wstring(civil.year) + L"." + std::to_wstring(civil.month) + L"." +
                        std::to_wstring(civil.day) + L" (" + kWeekdayNames[civil.day_of_week - 1] + L")";
    if (!info.name.empty())
        text += L"\n" + info.name;
    return text;
}

int ScaleDayAt(int x, int spanLeft, int spanRight, int dayWidth)
{
    // Refusing x left of the span first matters: -1 / 10 truncates to 0 and would pass for the
    // first day.
    if (dayWidth < 1 || x < spanLeft || x >= spanRight)
        return -1;
    return (x - spanLeft) / dayWidth;
}

DateValue DraggedChartDate(const DateValue& grabbedDate, int x, int spanLeft, int dayWidth)
{
    if (dayWidth < 1)
        return grabbedDate;
    // A pointer 25 pixels into the span with 10-pixel days lies on day 2, so the chart starts 2
    // days before the grabbed date; at -1 it lies on day -1 and the chart starts a day later.
    return DateValue(grabbedDate.Value() - FloorDiv(x - spanLeft, dayWidth), grabbedDate.GetStatus());
}

bool IsCaptionClick(int pressX, int pressY, int x, int y)
{
    const long long dx = x - pressX;
    const long long dy = y - pressY;
    // A move of (2, 2) gives 8 and still counts; (3, 0) gives 9 and does not.
    return dx * dx + dy * dy <= 8;
}
