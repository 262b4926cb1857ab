// CVornDoc: the spreadsheet export and its automatic date range.
#include "document/VornDoc.h"

#include "document/DocumentHost.h"
#include "document/ExcelExport.h"
#include "document/ExportTasks.h"
#include "foundation/app/ErrorBox.h"
#include "foundation/app/UiServices.h"
#include "foundation/app/VornApp.h"
#include "foundation/io/Buffer.h"
#include "foundation/text/Numbers.h"
#include "foundation/text/TextHelpers.h"
#include "foundation/text/Unicode.h"
#include "model/Calendar.h"
#include "model/DisplayTemplates.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kExportCaption[] = L"エクセル形式出力";
constexpr wchar_t kNoTasksMessage[] =
    L"出力対象のタスクが見つかりませんでした。\n(閉じたフォルダのタスクは出力対象から除外されます。)";
// User columns are numbered from 1 to this value, both in the profile sections and in
// GetUserValue.
constexpr int kUserColumnCount = 20;
// Together with kMaxMonthsPerSheet this limits a workbook to 20 * 6 = 120 months; later months of
// a longer range get no sheet.
constexpr int kMaxSheets = 20;
constexpr int kMaxMonthsPerSheet = 6;
constexpr size_t kSheetReserve = 65536;
constexpr uint32_t kBufferReserve = 64 * 1024;
// Indexed by WeekdayOfSerial, so Sunday must stay first.
const wchar_t* const kWeekdays[7] = {L"日", L"月", L"火", L"水", L"木", L"金", L"土"};

// Only these two texts switch a setting off; everything else counts as on.
bool IsFalseText(const std::wstring& text) { return EqualsNoCaseAscii(text, L"false") || text == L"0"; }

// Whole days on the straight line: 1899-12-30 is 0.
int64_t DaySerial(const DateValue& date)
{
    // floor drops the time of day in the same direction on both sides of day 0: -0.25 gives -1,
    // where a plain cast would give 0 and put two days on one number.
    return static_cast<int64_t>(std::floor(DateValue::ToLinear(date.Value())));
}
DateValue DateOfSerial(int64_t serial) { return DateValue(DateValue::FromLinear(static_cast<double>(serial))); }

// year * 12 + month - 1; false for a date without civil parts.
bool MonthIndexOf(const DateValue& date, int& index)
{
    CivilDateTime civil;
    if (!date.GetCivil(civil))
        return false;
    // March 2024 gives 2024 * 12 + 3 - 1 = 24290. The way back is 24290 / 12 = 2024 and 24290 % 12
    // + 1 = 3, which ExportExcel uses to find the days of a sheet.
    index = civil.year * 12 + civil.month - 1;
    return true;
}

// 0 Sunday .. 6 Saturday; day 0 (1899-12-30) was a Saturday.
int WeekdayOfSerial(int64_t serial) { return static_cast<int>(((serial % 7) + 7 + 6) % 7); }

// The earliest and latest day of the plan and actual ranges of the tasks.
class RangeScan {
public:
    // Dates may come in any order, and invalid ones are ignored. The first valid date sets both
    // ends, because found_ is tested before first_ and last_ are compared.
    void Add(const DateValue& date)
    {
        if (!date.IsValid())
            return;
        if (!found_ || date < first_)
            first_ = date;
        if (!found_ || date > last_)
            last_ = date;
        found_ = true;
    }
    // A task with neither a plan nor an actual range leaves the scan as it was.
    void AddTask(CCalendar& calendar, const CTask* task)
    {
        DateValue begin, end;
        if (calendar.GetPlanRange(task, &begin, &end, false)) {
            Add(begin);
            Add(end);
        }
        if (calendar.GetActualRange(task, &begin, &end, false)) {
            Add(begin);
            Add(end);
        }
    }
    // The range, or the month of today when nothing was found (the start
    // values 9999-01-01 and 1900-01-01 are an inverted range).
    void Result(const DateValue& today, DateValue& first, DateValue& last) const
    {
        first = found_ ? first_ : DateValue::FromDate(9999, 1, 1);
        last = found_ ? last_ : DateValue::FromDate(1900, 1, 1);
        // True only when nothing was found, since Add keeps first_ no later than last_. Both ends
        // are then today, and the callers widen that day to its month.
        if (first > last) {
            first = today;
            last = today;
        }
    }

private:
    // While this is false, first_ and last_ hold nothing of meaning.
    bool found_ = false;
    DateValue first_;
    DateValue last_;
};

// The layout of the columns left of the days (numbered from 1).
struct ColumnLayout {
    // The deepest level among the exported tasks, at least 1. Folder names take the columns before
    // it, each at its own level, and the comment stands right after it.
    int depth = 1;       // D: the name column
    bool state = false;  // the state column is written
    // Runs parallel to user_names. The position in the list gives the sheet column, the stored
    // number gives the task's value.
    std::vector<int> user_columns;
    std::vector<std::wstring> user_names; // escaped headings
    int StateColumn() const { return depth + 2; }
    int UserColumn(size_t i) const { return depth + 2 + (state ? 1 : 0) + static_cast<int>(i); }
    int Extra() const { return (state ? 1 : 0) + static_cast<int>(user_columns.size()); }
    int Priority() const { return depth + 2 + Extra(); }
    int Progress() const { return Priority() + 1; }
    int PlanBegin() const { return Priority() + 3; }
    // Ten plan, actual and value columns lie between PlanBegin and the days. With depth 3, the
    // state shown and two user columns: state 5, user 6 and 7, priority 8, progress 9 and 10, plan
    // begin 11, first day 3 + 3 + 15 = 21.
    int FirstDay() const { return depth + Extra() + 15; }
};

// The decimal digits of a number (the same in every locale).
void AppendInt(std::wstring& out, int value)
{
    // Room for any 32-bit number with its sign (11 characters), so to_chars cannot run out of
    // space and its error code needs no check.
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

// Two digits at least, as "%02d".
void AppendInt2(std::wstring& out, int value)
{
    // Negative values get no zero, so -1 stays "-1".
    if (value >= 0 && value < 10)
        out += L'0';
    AppendInt(out, value);
}

// "    <Cell ss:Index="%d"><Data ss:Type="String">%s</Data></Cell>" and CR LF.
// Cells a sheet holds many of are written without a format.
void AppendTextCell(std::wstring& out, int column, std::wstring_view escaped)
{
    out += L"    <Cell ss:Index=\"";
    AppendInt(out, column);
    out += L"\"><Data ss:Type=\"String\">";
    // Goes in as it is. Names, comments and user values must have passed EscapeXmlText before, or
    // a "<" in one of them would break the XML.
    out += escaped;
    out += L"</Data></Cell>\r\n";
}

// "%04d-%02d-%02dT00:00:00.000" (-1 for each part of a date out of range).
void AppendDateTimeText(std::wstring& out, const DateValue& date)
{
    CivilDateTime c;
    if (!date.GetCivil(c)) {
        out += L"-001--1--1T00:00:00.000"; // "%04d-%02d-%02d" of -1, -1, -1
        return;
    }
    // AppendInt writes no leading zeros, so they are added here: year 987 becomes "0987" and year
    // 5 "0005".
    if (c.year < 1000)
        out += c.year < 10 ? L"000" : c.year < 100 ? L"00" : L"0";
    AppendInt(out, c.year);
    out += L'-';
    AppendInt2(out, c.month);
    out += L'-';
    AppendInt2(out, c.day);
    out += L"T00:00:00.000";
}

void AppendDateCell(std::wstring& out, int column, const DateValue& date)
{
    // An unset date leaves its column empty. The cells after it are not shifted, because each
    // carries its own ss:Index.
    if (!IsDateSet(date))
        return;
    out += L"    <Cell ss:Index=\"";
    AppendInt(out, column);
    out += L"\" ss:StyleID=\"sShortDate\" ><Data ss:Type=\"DateTime\">";
    AppendDateTimeText(out, date);
    out += L"</Data></Cell>\r\n";
}

void AppendNumberCell(std::wstring& out, int column, double value)
{
    out += WFormat(L"    <Cell ss:Index=\"%d\"><Data ss:Type=\"Number\">%f</Data></Cell>\r\n", column, value);
}

const wchar_t kRowOpen[] = L"   <Row ss:AutoFitHeight=\"0\">\r\n";
const wchar_t kRowClose[] = L"   </Row>\r\n";

// The cells of a task row left of the days; the same on every sheet.
std::wstring TaskCells(const std::vector<CTask*>& tasks, size_t index, const ColumnLayout& layout, int rowsPerTask)
{
    // Cells are written with rising column numbers, as the format expects within a row: folders,
    // name, comment, state, user columns, priority, progress, dates, values. A new cell must be
    // put in at its place in this order.
    CTask* task = tasks[index];
    CTask* previous = index > 0 ? tasks[index - 1] : nullptr;
    std::wstring out;

    // Folders between the file node and the task, outermost first.
    std::vector<CTask*> folders;
    for (CTask* node = task->parent; node && node->GetLevel() > 0; node = node->parent)
        folders.push_back(node);
    // The walk up collected the innermost folder first; turned round, the folder levels rise from
    // left to right.
    std::reverse(folders.begin(), folders.end());
    for (CTask* folder : folders) {
        // Works because the tasks of one folder stand next to each other in the list, so the task
        // just before is enough to tell whether the folder's cell exists.
        if (previous && previous->IsDescendantOf(folder))
            continue; // its cell was written with an earlier task
        std::wstring name = folder->name;
        EscapeXmlText(name);
        int following = 0;
        // Counts the unbroken run of later tasks under the folder. With 3 tasks and spacing rows,
        // following is 2 and MergeDown 2 * 2 = 4: the first task row and the four rows below it.
        for (size_t next = index + 1; next < tasks.size() && tasks[next]->IsDescendantOf(folder); ++next)
            ++following;
        if (following > 0)
            // An empty row of Baselineskip stands before every task row and
            // lies inside the merged cell too.
            out += WFormat(L"    <Cell ss:Index=\"%d\" ss:MergeDown=\"%d\" ><Data ss:Type=\"String\">%ls</Data></Cell>\r\n",
                           folder->GetLevel(), following * rowsPerTask, name.c_str());
        else
            AppendTextCell(out, folder->GetLevel(), name);
    }

    std::wstring name = task->name;
    EscapeXmlText(name);
    AppendTextCell(out, layout.depth, name);
    std::wstring comment = task->comment;
    EscapeXmlText(comment);
    AppendTextCell(out, layout.depth + 1, comment);

    // The task's own calendar gives its state and day counts, while the date range and the sheet
    // headings use the calendar of the file.
    CCalendar& calendar = CCalendar::ForTask(*task);
    if (layout.state) {
        std::wstring word = GetExportStateWord(calendar.GetTaskStateWithWait(task));
        if (!word.empty())
            AppendTextCell(out, layout.StateColumn(), word);
    }
    for (size_t i = 0; i < layout.user_columns.size(); ++i) {
        std::wstring value = task->GetUserValue(layout.user_columns[i]);
        // An empty value is replaced by the column's default text before the escaping, so that the
        // default is escaped as well.
        if (value.empty())
            GetUserColumnDefaultText(value, task, layout.user_columns[i]);
        EscapeXmlText(value);
        AppendTextCell(out, layout.UserColumn(i), value);
    }
    AppendTextCell(out, layout.Priority(), FormatExportPriority(task->priority));

    double actualPct = 0.0, expectedPct = 0.0, value = 0.0, expectedValue = 0.0;
    if (task->GetProgress(actualPct, expectedPct, value, expectedValue)) {
        // The percentage is written as a fraction for the percent style: 35 becomes 0.350000.
        out += WFormat(L"    <Cell ss:Index=\"%d\" ss:StyleID=\"sPercent\"><Data ss:Type=\"Number\">%f</Data></Cell>\r\n",
                       layout.Progress(), actualPct / 100.0);
        // The cell for this difference has no ss:Index and lands in the column right after the
        // progress cell, so nothing may be written between the two. A difference of 0 leaves the
        // column empty.
        const double difference = value - expectedValue;
        if (difference != 0.0)
            out += WFormat(L"    <Cell><Data ss:Type=\"Number\">%f</Data></Cell>\r\n", difference);
    }

    // The offsets 0 to 9 from here match the order of kHeadings in ExportExcel.
    int column = layout.PlanBegin();
    DateValue begin, end;
    if (calendar.GetPlanRange(task, &begin, &end, false)) {
        AppendDateCell(out, column, begin);
        AppendDateCell(out, column + 1, end);
        // The task's own length wins over the counted days. It is written only inside a plan
        // range, whereas the CSV export writes it without one too.
        const double days = task->len.IsValid() ? task->len.days : calendar.SumDayValues(begin, end);
        if (days != 0.0)
            AppendNumberCell(out, column + 2, days);
    }
    AppendDateCell(out, column + 3, task->begin_act);
    AppendDateCell(out, column + 4, task->end_act);
    if (calendar.GetActualRange(task, &begin, &end, false))
        AppendNumberCell(out, column + 5, calendar.SumDayValues(begin, end));
    AppendDateCell(out, column + 6, task->stop);
    // A task still at 0, 0 and 100 leaves the three value columns empty. If one of them differs,
    // all three are written.
    if (task->deg != 0.0 || task->deg_min != 0.0 || task->deg_max != 100.0) {
        AppendNumberCell(out, column + 7, task->deg);
        AppendNumberCell(out, column + 8, task->deg_min);
        AppendNumberCell(out, column + 9, task->deg_max);
    }
    return out;
}

// One worksheet: its days and the day value of each in the base calendar.
struct Sheet {
    int64_t first = 0; // serial days
    int64_t last = 0;
    // Both ends belong to the sheet, so a sheet of January alone has 30 + 1 = 31 days.
    int64_t Days() const { return last - first + 1; }
};

// Sets `bits` on the days of [begin, end] that lie in the sheet, with the past
// bit on days before today.
void MarkDays(std::vector<uint8_t>& flags, const Sheet& sheet, int64_t begin, int64_t end, int64_t today, uint8_t bits)
{
    // Cutting the range to the sheet keeps the index below inside flags. A range wholly outside
    // ends up with begin after end, and the loop does not run.
    begin = std::max(begin, sheet.first);
    end = std::min(end, sheet.last);
    for (int64_t day = begin; day <= end; ++day) {
        uint8_t& flag = flags[static_cast<size_t>(day - sheet.first)];
        // Marks are added to those already there, so one day can carry plan, actual and stop
        // together.
        flag |= bits;
        if (day < today)
            flag |= kExportDayPast;
    }
}

// Works in two passes: first the plan, actual and stop days are marked, then the marked days
// without a day value in the task's calendar are changed or cleared. The flags must already have
// the size of the sheet.
void FillDayFlags(std::vector<uint8_t>& flags, const Sheet& sheet, CTask* task, int64_t today, bool fillHoliday)
{
    // One vector serves all the tasks of a sheet; without this the marks of the task before would
    // show through.
    std::fill(flags.begin(), flags.end(), 0);
    CCalendar& calendar = CCalendar::ForTask(*task);
    DateValue begin, end;
    if (calendar.GetPlanRange(task, &begin, &end, false) && begin.IsValid() && end.IsValid())
        MarkDays(flags, sheet, DaySerial(begin), DaySerial(end), today, kExportDayPlan);
    if (calendar.GetActualRange(task, &begin, &end, false) && begin.IsValid() && end.IsValid())
        MarkDays(flags, sheet, DaySerial(begin), DaySerial(end), today, kExportDayActual);
    if (IsDateSet(task->stop)) {
        const int64_t stop = DaySerial(task->stop);
        // A stop is a range of one day, so it gets the same cut to the sheet and the same past bit
        // as the others.
        MarkDays(flags, sheet, stop, stop, today, kExportDayStop);
    }
    for (size_t i = 0; i < flags.size(); ++i) {
        // Unmarked days are passed over first, so the calendar is asked only about days that would
        // be drawn.
        if (flags[i] == 0)
            continue;
        if (calendar.GetDayInfo(DateOfSerial(sheet.first + static_cast<int64_t>(i))).value != 0.0)
            continue;
        // With the setting on, a non-working day keeps its plan, actual and stop bits, gains the
        // holiday bit and loses the past bit. With it off, all its marks go and no cell is written
        // for it.
        if (fillHoliday)
            flags[i] = static_cast<uint8_t>((flags[i] & ~kExportDayPast) | kExportDayHoliday);
        else
            flags[i] = 0;
    }
}

// A day cell: "    <Cell ss:Index="%d" ss:StyleID="s%d%d%d%d%d"/>" and CR LF,
// the digits the bits 4 to 0 of the flags. Written without a format
// because a sheet holds many of them.
void AppendDayCell(std::wstring& out, int column, uint8_t flags)
{
    out += L"    <Cell ss:Index=\"";
    AppendInt(out, column);
    // Flags of 5, binary 00101, give the style "s00101". A flag above bit 4 would not reach the
    // style name.
    out += L"\" ss:StyleID=\"s";
    for (int bit = 4; bit >= 0; --bit)
        out += static_cast<wchar_t>(L'0' + ((flags >> bit) & 1));
    out += L"\"/>\r\n";
}

// Moves the text, as UTF-16LE, to the end of the buffer and empties it (its
// room stays for the next part); false (errno EFBIG) when the buffer would
// pass its 4 GB limit.
bool FlushText(vt::buffer& out, std::wstring& text, std::string& bytes)
{
    // bytes is only working space handed in by the caller, so its room is used again from one call
    // to the next.
    bytes.clear();
    AppendUtf16LE(bytes, text);
    text.clear();
    // Added in 64 bits, because a 32-bit sum could wrap round and pass the test. The text is
    // already emptied when this fails, so the export cannot go on after false.
    if (static_cast<uint64_t>(out.size()) + bytes.size() > UINT32_MAX) {
        errno = EFBIG;
        return false;
    }
    // Makes the write append, wherever the buffer's position was left.
    out.seek_end();
    out.write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return true;
}

} // namespace

// Builds the whole workbook in memory: the template, one worksheet for each span of months and the
// closing tag. The file is written only at the very end, so a failure before that does not touch
// the path.
bool CVornDoc::ExportExcel(const std::wstring& path)
{
    if (path.empty())
        return false;
    // Every failure below is told here, in one box: the caller shows nothing.
    const auto nothingToExport = []() {
        ShowSystemMessageBox(kExportCaption, kNoTasksMessage, MsgIcon::Error, MsgButtons::Ok);
        return false;
    };
    // Shows the errno of the moment, so each check that fails without a system call sets its own
    // code first.
    const auto failed = [&path]() {
        ShowErrnoErrorBox(errno, L"内部処理にエラーを検出しました[export XLS]\n(%ls)\n{ErrorCode}", path.c_str());
        return false;
    };
    CTask* selected = FileCommandTask();
    CTask* base = selected ? GetFileNode(selected) : nullptr;
    if (!base)
        return nothingToExport();
    CCalendar* baseCalendar = GetCalendar(base, false);
    // The fallback is a reference, so baseCalendar is never null from here on.
    if (!baseCalendar)
        baseCalendar = &CCalendar::ForTask(*base);
    const DateValue today = baseCalendar->GetToday();
    // The days before this one get the past bit; one value for the whole export keeps all sheets
    // alike.
    const int64_t todaySerial = DaySerial(today.IsValid() ? today : DateValue::Today());

    const bool fillHoliday = GetDocumentHost()->IsFillHolidayOn();
    std::wstring baselineskip;
    if (CVornApp* app = GetVornApp()) {
        CProfile& profile = app->GetProfile();
        const double skip = profile.GetBaselineskip(0.0);
        // A skip of 0 leaves the text empty, and an empty text is what later means no spacing
        // rows. Otherwise the height is rounded to a whole number.
        if (skip != 0.0)
            baselineskip = WFormat(L"%0.0f", skip);
        const int32_t length = std::clamp(profile.Get(keys::ExportExcelLength), 1, 6);
        profile.Set(keys::ExportExcelLength, length);
    }
    ColumnLayout layout;
    layout.state = !IsFalseText(ProfileText(keys::ViewStatusEnable));
    // A disabled column leaves no gap in the sheet: with only 1 and 4 enabled, they take the first
    // and second user column, while user_columns keeps the numbers 1 and 4.
    for (int column = 1; column <= kUserColumnCount; ++column) {
        const std::wstring section = WFormat(L"Column%02d", column);
        if (IsFalseText(ProfileText(section, keys::UserColumnEnable)))
            continue;
        std::wstring name = ProfileText(section, keys::UserColumnName);
        EscapeXmlText(name);
        layout.user_columns.push_back(column);
        layout.user_names.push_back(name);
    }

    vt::buffer out;
    out.reserve(kBufferReserve);
    // The template has to leave the Workbook element open, since the worksheets and the closing
    // tag are added behind it.
    if (!LoadExcelTemplate(out)) {
        errno = ENOENT;
        return failed();
    }
    std::wstring title = base->name;
    EscapeXmlText(title);
    // The name is needed in two forms: title only escaped, for the first cell, and this one fitted
    // by MakeSheetName for the sheet's tab.
    std::wstring sheetName = base->name;
    MakeSheetName(sheetName);

    std::vector<CTask*> rows;
    CollectExportTasks(rows, base);
    std::vector<CTask*> tasks;
    for (CTask* row : rows)
        if (!row->folder)
            tasks.push_back(row);
    if (tasks.empty())
        return nothingToExport();
    // The depth moves every column behind the folders, so it must be final before TaskCells or
    // FirstDay is called.
    for (CTask* task : tasks)
        layout.depth = std::max(layout.depth, task->GetLevel());

    // The date range, then the months it covers.
    DateValue rangeFirst, rangeLast;
    RangeScan scan;
    if (!IsFalseText(ProfileText(keys::ExportExcelAutoRange))) {
        for (CTask* task : tasks)
            scan.AddTask(*baseCalendar, task);
    } else {
        const std::wstring begin = ProfileText(keys::ExportExcelBegin);
        const std::wstring end = ProfileText(keys::ExportExcelEnd);
        // Only a pair of dates forms a range; a text that is no date counts
        // as missing.
        RangeScan stored;
        DateValue b = begin.empty() ? DateValue::Invalid() : ParseDateText(begin);
        DateValue e = end.empty() ? DateValue::Invalid() : ParseDateText(end);
        if (b.IsValid() && e.IsValid()) {
            stored.Add(b);
            stored.Add(e);
            // Needs its own test, because Add sorts what it gets: May to March would otherwise
            // turn silently into March to May.
            if (b > e)
                stored = RangeScan(); // an inverted range falls back to today's month
        }
        scan = stored;
    }
    scan.Result(today.IsValid() ? today : DateValue::Today(), rangeFirst, rangeLast);
    int firstMonth = 0, lastMonth = 0;
    // Without civil parts a date has no month, and no sheet could be laid out for it.
    if (!MonthIndexOf(rangeFirst, firstMonth) || !MonthIndexOf(rangeLast, lastMonth)) {
        errno = ERANGE;
        return failed();
    }
    // A range of 3 months fits one sheet of 3. One of 8 months makes two sheets of 6, the second
    // running 4 months past the end of the range.
    const int monthsPerSheet = std::clamp(lastMonth - firstMonth + 1, 1, kMaxMonthsPerSheet);

    // What every sheet shares: the task cells left of the days.
    const int rowsPerTask = baselineskip.empty() ? 1 : 2;
    // No cell in here depends on the days of a sheet, so the rows are made once. With 500 tasks
    // and 20 sheets that is 500 calls of TaskCells and not 10000.
    std::vector<std::wstring> taskCells;
    taskCells.reserve(tasks.size());
    for (size_t i = 0; i < tasks.size(); ++i)
        taskCells.push_back(TaskCells(tasks, i, layout, rowsPerTask));

    const int firstDayColumn = layout.FirstDay();
    std::wstring text;
    std::string bytes;
    std::vector<uint8_t> flags;
    for (int k = 0; k < kMaxSheets; ++k) {
        // Month numbers carry over the year by themselves. From November 2024 (24298) with 3
        // months per sheet, the end is 24300, and 24300 / 12 = 2025 with 24300 % 12 + 1 = 1 is
        // January 2025.
        const int sheetMonth = firstMonth + k * monthsPerSheet;
        if (sheetMonth > lastMonth)
            break;
        const int endMonth = sheetMonth + monthsPerSheet - 1;
        Sheet sheet;
        sheet.first = DaySerialFromCivil(sheetMonth / 12, sheetMonth % 12 + 1, 1);
        sheet.last = DaySerialFromCivil(endMonth / 12, endMonth % 12 + 1, DaysInMonth(endMonth / 12, endMonth % 12 + 1));
        const size_t dayCount = static_cast<size_t>(sheet.Days());
        // 0 for a day without a value in the file's calendar, 1 for the others. It picks the style
        // of both the date and the weekday heading; the task rows below follow each task's own
        // calendar.
        std::vector<int> dayStyle(dayCount);
        for (size_t i = 0; i < dayCount; ++i)
            dayStyle[i] = baseCalendar->GetDayInfo(DateOfSerial(sheet.first + static_cast<int64_t>(i))).value == 0.0 ? 0 : 1;

        text.reserve(kSheetReserve);
        // The first sheet has the plain name, the next ones add their number from 2 on, which
        // keeps the tab names apart.
        if (k == 0)
            text += WFormat(L" <Worksheet ss:Name=\"%ls\">\r\n", sheetName.c_str());
        else
            text += WFormat(L" <Worksheet ss:Name=\"%ls%d\">\r\n", sheetName.c_str(), k + 1);
        text += L"  <Table>\r\n";
        // ss:Span counts the columns after the first, so 31 days need a span of 30.
        text += WFormat(L"   <Column ss:Index=\"%d\" ss:AutoFitWidth=\"0\" ss:Width=\"14.25\" ss:Span=\"%d\"/>\r\n",
                        firstDayColumn, static_cast<int>(dayCount) - 1);

        CivilDateTime a, b;
        DateOfSerial(sheet.first).GetCivil(a);
        DateOfSerial(sheet.last).GetCivil(b);
        text += kRowOpen;
        text += WFormat(L"    <Cell ss:Index=\"1\"><Data ss:Type=\"String\">%ls (%04d/%02d/%02d～%04d/%02d/%02d)</Data></Cell>\r\n",
                        title.c_str(), a.year, a.month, a.day, b.year, b.month, b.day);
        text += kRowClose;

        // Months, then days.
        text += kRowOpen;
        for (size_t i = 0; i < dayCount; ++i) {
            const DateValue day = DateOfSerial(sheet.first + static_cast<int64_t>(i));
            CivilDateTime c;
            // A sheet starts on the first of a month and ends on the last of one, so the month
            // cells cover all its day columns. MergeAcross counts the extra cells: 29 for a month
            // of 30 days.
            if (day.GetCivil(c) && c.day == 1)
                text += WFormat(L"    <Cell ss:Index=\"%d\" ss:MergeAcross=\"%d\" ><Data ss:Type=\"String\">%04d年%02d月</Data></Cell>\r\n",
                                firstDayColumn + static_cast<int>(i), DaysInMonth(day) - 1, c.year, c.month);
        }
        text += kRowClose;
        text += kRowOpen;
        for (size_t i = 0; i < dayCount; ++i) {
            text += L"    <Cell ss:Index=\"";
            AppendInt(text, firstDayColumn + static_cast<int>(i));
            text += dayStyle[i] == 0 ? L"\" ss:StyleID=\"sDay0\"><Data ss:Type=\"DateTime\">"
                                     : L"\" ss:StyleID=\"sDay1\"><Data ss:Type=\"DateTime\">";
            AppendDateTimeText(text, DateOfSerial(sheet.first + static_cast<int64_t>(i)));
            text += L"</Data></Cell>\r\n";
        }
        text += kRowClose;

        // Headings.
        text += kRowOpen;
        // With depth 1 the names already stand in column 1, and a folder heading would claim the
        // same cell.
        if (layout.depth > 1)
            AppendTextCell(text, 1, L"フォルダ");
        AppendTextCell(text, layout.depth, L"名称");
        AppendTextCell(text, layout.depth + 1, L"コメント");
        if (layout.state)
            AppendTextCell(text, layout.StateColumn(), L"状態");
        for (size_t i = 0; i < layout.user_names.size(); ++i)
            AppendTextCell(text, layout.UserColumn(i), layout.user_names[i]);
        AppendTextCell(text, layout.Priority(), L"優先度");
        // Spans two columns: the percentage and the difference next to it.
        text += WFormat(L"    <Cell ss:Index=\"%d\" ss:MergeAcross=\"1\" ><Data ss:Type=\"String\">%ls</Data></Cell>\r\n",
                        layout.Progress(), L"進捗");
        // Same order as the offsets in TaskCells. Another column here also needs a cell there, a
        // higher loop limit below and a larger constant in FirstDay, or it would run into the
        // days.
        static const wchar_t* const kHeadings[] = {L"開始予定日", L"終了予定日", L"予定日数", L"開始日", L"終了日",
                                                   L"日数",       L"中止日",     L"現在値",   L"開始値", L"終了値"};
        for (int i = 0; i < 10; ++i)
            AppendTextCell(text, layout.PlanBegin() + i, kHeadings[i]);
        for (size_t i = 0; i < dayCount; ++i)
            text += WFormat(L"    <Cell ss:Index=\"%d\" ss:StyleID=\"sWeek%d\"><Data ss:Type=\"String\">%ls</Data></Cell>\r\n",
                            firstDayColumn + static_cast<int>(i), dayStyle[i],
                            kWeekdays[WeekdayOfSerial(sheet.first + static_cast<int64_t>(i))]);
        text += kRowClose;

        // Sized anew for each sheet, because months differ in length and FillDayFlags keeps the
        // size it finds.
        flags.assign(dayCount, 0);
        for (size_t t = 0; t < tasks.size(); ++t) {
            // The spacing row stands before the first task too. TaskCells counts on exactly one
            // such row per task when it merges the folder cells.
            if (!baselineskip.empty())
                text += WFormat(L"   <Row ss:AutoFitHeight=\"0\" ss:Height=\"%ls\"/>\r\n", baselineskip.c_str());
            text += kRowOpen;
            text += taskCells[t];
            // Filled after the task's cells but independent of them; the day cells must come last
            // in the row, since their columns lie furthest right.
            FillDayFlags(flags, sheet, tasks[t], todaySerial, fillHoliday);
            for (size_t i = 0; i < dayCount; ++i)
                if (flags[i] != 0)
                    AppendDayCell(text, firstDayColumn + static_cast<int>(i), flags[i]);
            text += kRowClose;
            // A sheet of many tasks goes out in parts of about the reserved
            // size, so that the text never grows past its room.
            if (text.size() >= kSheetReserve - kSheetReserve / 4 && !FlushText(out, text, bytes))
                return failed();
        }
        text += L"  </Table>\r\n";
        text += L" </Worksheet>\r\n";
        // Sends out what is left of the sheet, so the next one starts with an empty text.
        if (!FlushText(out, text, bytes))
            return failed();
    }
    // Closes the element opened by the template, once and after the last sheet.
    text = L"</Workbook>\r\n";
    if (!FlushText(out, text, bytes) || !VornApp::SaveBufferToFile(path, out))
        return failed();
    return true;
}

// Scans dates as the automatic range of ExportExcel does, then widens the result to whole months,
// from the first day of one to the last day of another.
void CVornDoc::GetExportDateRange(DateValue& begin, DateValue& end)
{
    // Set first, so that a return without a file node still leaves both dates usable.
    begin = DateValue::Now();
    end = begin;
    CTask* selected = FileCommandTask();
    CTask* base = selected ? GetFileNode(selected) : nullptr;
    if (!base)
        return;
    CCalendar* calendar = GetCalendar(base, false);
    if (!calendar)
        calendar = &CCalendar::ForTask(*base);
    std::vector<CTask*> rows;
    if (!base->folder && base->parent)
        rows.push_back(base->parent);
    CollectExportTasks(rows, base);
    // Folder rows are not filtered out here, so dates of their own can widen the range too.
    RangeScan scan;
    for (CTask* row : rows)
        scan.AddTask(*calendar, row);
    const DateValue today = calendar->GetToday();
    // When no task has a date, both ends are today and the result is the current month.
    scan.Result(today.IsValid() ? today : DateValue::Today(), begin, end);
    CivilDateTime first, last;
    // The dates then stay as the scan found them, not widened to months.
    if (!begin.GetCivil(first) || !end.GetCivil(last))
        return;
    begin = DateValue::FromDate(first.year, first.month, 1);
    // The end's month plus 32 days lies in the next month; its first day less
    // one is the end's last day.
    CivilDateTime next;
    // For February 2024, the 1st plus 32 days is March 4; March 1 less one day is February 29. If
    // the date 32 days on has no civil parts, day 31 of the end's month is taken.
    if ((DateValue::FromDate(last.year, last.month, 1) + 32.0).GetCivil(next))
        end = DateValue::FromDate(next.year, next.month, 1) - 1.0;
    else
        end = DateValue::FromDate(last.year, last.month, 31);
}
