// CVornDoc: the CSV export of the shown tasks of one file.
#include "document/VornDoc.h"

#include "document/CsvFormat.h"
#include "document/ExcelExport.h"
#include "document/ExportTasks.h"
#include "foundation/app/ErrorBox.h"
#include "foundation/app/UiServices.h"
#include "foundation/io/Buffer.h"
#include "foundation/text/Cp932.h"
#include "foundation/text/Numbers.h"
#include "model/Calendar.h"

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The file's bytes: enough for a few hundred tasks before they grow.
constexpr size_t kCsvTextReserve = 65536;

// The text comes in by value because QuoteCsvField rewrites it in place; the caller's task name or
// comment stays as it was. Each field brings its own comma, the last one too, so a line ends with
// a comma before its line feed.
void AppendQuoted(std::wstring& out, std::wstring text)
{
    QuoteCsvField(text);
    out += text;
    out += L',';
}

// A set date as "yyyy/mm/dd,"; otherwise the comma alone.
void AppendDate(std::wstring& out, const DateValue& date)
{
    if (IsDateSet(date))
        out += FormatDateText(date);
    out += L',';
}

// Six decimals and the comma: 0.5 becomes "0.500000,".
void AppendNumber(std::wstring& out, double value)
{
    out += WFormat(L"%f,", value);
}

// The names of the folders between the file node and the task, outermost
// first, joined with backslashes.
std::wstring FolderPathOf(const CTask* task, const CTask* fileNode)
{
    std::vector<const CTask*> folders;
    // The walk starts at the parent, so the task's own name is not part of the path. A task
    // directly under the file node gives an empty path.
    for (const CTask* node = task->parent; node && node != fileNode && node->GetNodeKind() == TaskNodeKind::Task;
         node = node->parent)
        folders.push_back(node);
    std::wstring path;
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        if (!path.empty())
            path += L'\\';
        path += (*it)->name;
    }
    return path;
}

// The headings must stay in step with the fields AppendTask writes, one for one and in the same
// order. Both take the same stateColumn and userColumns, so an optional column appears in the
// heading and in the task lines or in neither.
void AppendHeadings(std::wstring& out, bool stateColumn, const std::vector<CsvUserColumn>& userColumns)
{
    using namespace csvheading;
    for (const wchar_t* heading : {kName, kFolder, kComment})
        AppendQuoted(out, heading);
    if (stateColumn)
        AppendQuoted(out, kState);
    for (const CsvUserColumn& column : userColumns)
        AppendQuoted(out, column.name);
    for (const wchar_t* heading : {kPriority, kProgress, kProgressDiff, kPlanBegin, kPlanEnd, kPlanDays, kBeginAct,
                                   kEndAct, kStop, kValue, kValueMin, kValueMax})
        AppendQuoted(out, heading);
    out += L'\n';
}

void AppendTask(std::wstring& out, CTask* task, const CTask* fileNode, CCalendar* calendar, bool stateColumn,
                const std::vector<CsvUserColumn>& userColumns)
{
    AppendQuoted(out, task->name);
    AppendQuoted(out, FolderPathOf(task, fileNode));
    AppendQuoted(out, task->comment);
    // Without a calendar no state can be worked out, so the field gets the word for
    // kTaskStateNoPlan and the column is still filled.
    if (stateColumn)
        AppendQuoted(out, GetExportStateWord(calendar ? calendar->GetTaskStateWithWait(task) : kTaskStateNoPlan));
    for (const CsvUserColumn& column : userColumns)
        AppendQuoted(out, task->GetUserValue(column.number));
    AppendQuoted(out, FormatExportPriority(task->priority));

    double actualPct = 0.0, expectedPct = 0.0, value = 0.0, expectedValue = 0.0;
    // Both branches write exactly two fields. A task without progress gets "0.0,0.0,", which keeps
    // the plan dates behind it in their columns.
    if (task->GetProgress(actualPct, expectedPct, value, expectedValue)) {
        AppendNumber(out, actualPct / 100.0);
        const double difference = task->deg - expectedValue;
        if (difference != 0.0)
            AppendNumber(out, difference);
        else
            out += L"0.0,";
    } else {
        out += L"0.0,0.0,";
    }

    DateValue planBegin = DateValue::Null();
    DateValue planEnd = DateValue::Null();
    // Stays false when there is no calendar, so the SumDayValues call below never meets a null
    // pointer.
    const bool planned = calendar && calendar->GetPlanRange(task, &planBegin, &planEnd, false);
    if (planned) {
        AppendDate(out, planBegin);
        AppendDate(out, planEnd);
    } else {
        out += L",,";
    }
    double planDays = 0.0;
    // The task's own length wins over the days counted in its plan range, and it is written even
    // when the task has no range. A result of 0 leaves the field empty.
    if (task->len.IsValid())
        planDays = task->len.days;
    else if (planned)
        planDays = calendar->SumDayValues(planBegin, planEnd);
    if (planDays != 0.0)
        AppendNumber(out, planDays);
    else
        out += L',';

    AppendDate(out, task->begin_act);
    AppendDate(out, task->end_act);
    AppendDate(out, task->stop);
    AppendNumber(out, task->deg);
    AppendNumber(out, task->deg_min);
    AppendNumber(out, task->deg_max);
    out += L'\n';
}

// The tasks named in the notice of replaced characters, at most.
constexpr size_t kNamedDamagedTasks = 5;
// A name in the notice keeps its first line, and this many characters of it.
constexpr size_t kNoticeNameLength = 40;

std::wstring NoticeName(const std::wstring& name)
{
    // A name without a line break is kept whole, since find_first_of then returns npos. One of 41
    // characters shows its first 40 and the ellipsis.
    std::wstring shown = name.substr(0, name.find_first_of(L"\r\n"));
    if (shown.size() > kNoticeNameLength)
        shown = shown.substr(0, kNoticeNameLength) + L"…";
    return shown;
}

// The export was written, but the code page lacks some characters of these
// tasks' texts: they read "?" in the file (and so in a later import).
void ShowReplacedCharacters(const std::vector<const CTask*>& damaged)
{
    // The count covers all the damaged tasks, while the list stops at kNamedDamagedTasks. With 7
    // tasks, five names follow and the last line counts the other 2.
    std::wstring text = WFormat(L"文字コード(シフト JIS)で表せない文字を「?」に置き換えて出力しました。\n"
                                L"該当するタスク: %zu件\n",
                                damaged.size());
    for (size_t i = 0; i < damaged.size() && i < kNamedDamagedTasks; ++i)
        text += L"\n・" + NoticeName(damaged[i]->name);
    if (damaged.size() > kNamedDamagedTasks)
        text += WFormat(L"\n・ほか%zu件", damaged.size() - kNamedDamagedTasks);
    ShowSystemMessageBox(L"テキスト形式出力", text, MsgIcon::Warning, MsgButtons::Ok);
}

} // namespace

// Gathers the tasks, turns them into lines, converts these to the code page and saves all bytes in
// one go. False means an empty path, nothing to export or a failed save. Replaced characters bring
// a warning, but the result is still true.
bool CVornDoc::ExportCsv(const std::wstring& path)
{
    if (path.empty())
        return false;
    CTask* first = FileCommandTask();
    CTask* base = first ? GetFileNode(first) : nullptr;
    std::vector<CTask*> tasks;
    if (base) {
        std::vector<CTask*> rows;
        // The collected rows can hold folders and nodes of another kind; only real tasks become
        // lines.
        CollectExportTasks(rows, base);
        for (CTask* row : rows)
            if (!row->folder && row->GetNodeKind() == TaskNodeKind::Task)
                tasks.push_back(row);
    }
    // Also catches a missing file node, because tasks then stays empty. Below this point base is
    // not null.
    if (tasks.empty()) {
        ShowSystemMessageBox(L"テキスト形式出力",
                             L"出力対象のタスクが見つかりませんでした。\n(閉じたフォルダのタスクは出力対象から除外されます。)",
                             MsgIcon::Error, MsgButtons::Ok);
        return false;
    }

    CCalendar* calendar = GetCalendar(base, false);
    const bool stateColumn = IsCsvSettingOn(ProfileText(keys::ViewStatusEnable));
    const std::vector<CsvUserColumn> userColumns = GetEnabledCsvUserColumns();

    // Each line is converted on its own, so that the tasks whose texts the
    // code page cannot hold are known.
    std::wstring line;
    AppendHeadings(line, stateColumn, userColumns);
    std::string bytes;
    bytes.reserve(kCsvTextReserve);
    bytes += Cp932FromWide(line);
    std::vector<const CTask*> damaged;
    for (CTask* task : tasks) {
        line.clear();
        AppendTask(line, task, base, calendar, stateColumn, userColumns);
        // Set anew for each task, so one task with a lossy text does not mark those after it.
        bool lossless = true;
        bytes += Cp932FromWide(line, lossless);
        if (!lossless)
            damaged.push_back(task);
    }

    // Reads errno when it is called, so a failing step must set it last, with nothing in between
    // that could change it.
    const auto failed = [&path]() {
        ShowErrnoErrorBox(errno, L"内部処理にエラーを検出しました[export CSV]\n(%ls)\n{ErrorCode}", path.c_str());
        return false;
    };
    // The buffer's write takes a 32-bit length. Checked before the cast, which would otherwise cut
    // the size silently.
    if (bytes.size() > UINT32_MAX) {
        errno = EFBIG;
        return failed();
    }
    vt::buffer buffer;
    buffer.write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (!VornApp::SaveBufferToFile(path, buffer))
        return failed();
    // Shown only after the save has succeeded, since the notice says that the file was written.
    if (!damaged.empty())
        ShowReplacedCharacters(damaged);
    return true;
}
