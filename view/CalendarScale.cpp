#include "view/CalendarScale.h"

#include "model/Calendar.h"

#include <cmath>

namespace {

const wchar_t kWeekdayNames[] = L"日月火水木金土";
const wchar_t kWeekdayLetters[] = L"日月火水木金土＊＊＊＊";

std::wstring MonthLabel(int month, int year, int& lastYear)
{
    if (year == lastYear)
        return std::to_wstring(month) + L"月";
    lastYear = year;
    return std::to_wstring(month) + L"月 (" + std::to_wstring(year) + L"年)";
}

// Integer division towards minus infinity.
int FloorDiv(int a, int b)
{
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

CalendarScaleKind ScaleForDayWidth(int dayWidth, int mediumDayWidth)
{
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
    int lastYear = 0;
    int year = civil.year;
    int month = civil.month;
    int day = civil.day;
    int weekday = civil.day_of_week - 1;
    for (int i = 0; i < count; ++i) {
        int cellLeft = input.left + i * dw;
        if (input.kind == CalendarScaleKind::Compact)
            cellLeft += 2;
        const bool drawn = input.kind != CalendarScaleKind::Compact || weekday == 1 || day == 1;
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
            int y = input.top;
            switch (input.kind) {
            case CalendarScaleKind::Compact:
                y += h8 / 2 + 1;
                if (day == 1 && month == 1)
                    leftLabel(std::to_wstring(year) + L"年", y);
                y += h8 + 3;
                if (day == 1)
                    leftLabel(std::to_wstring(month) + L"月", y);
                break;
            case CalendarScaleKind::Medium:
                if (day == 1)
                    leftLabel(MonthLabel(month, year, lastYear), y);
                y += h8 + 1;
                if (day > 9) {
                    centred(std::to_wstring(day / 10), y);
                    y += h8 - 1;
                }
                centred(std::to_wstring(day % 10), y);
                break;
            case CalendarScaleKind::Wide:
                if (day == 1)
                    leftLabel(MonthLabel(month, year, lastYear), y);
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
    if (dayWidth < 1 || x < spanLeft || x >= spanRight)
        return -1;
    return (x - spanLeft) / dayWidth;
}

DateValue DraggedChartDate(const DateValue& grabbedDate, int x, int spanLeft, int dayWidth)
{
    if (dayWidth < 1)
        return grabbedDate;
    return DateValue(grabbedDate.Value() - FloorDiv(x - spanLeft, dayWidth), grabbedDate.GetStatus());
}

bool IsCaptionClick(int pressX, int pressY, int x, int y)
{
    const long long dx = x - pressX;
    const long long dy = y - pressY;
    return dx * dx + dy * dy <= 8;
}
