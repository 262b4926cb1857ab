#include "document/CsvImport.h"

#include "document/DocChange.h"
#include "document/CsvFormat.h"
#include "document/DocumentHost.h"
#include "document/VornDoc.h"
#include "foundation/app/UiServices.h"
#include "foundation/base/DateValue.h"
#include "foundation/io/FileApi.h"
#include "foundation/text/Cp932.h"
#include "foundation/text/Numbers.h"
#include "foundation/text/Unicode.h"
#include "model/Task.h"

#include <cerrno>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

constexpr const wchar_t* kCaption = L"CSVファイル読込 - Vorn.5 Professional";
constexpr const wchar_t* kReadFailed = L"CSVファイルの読込みに失敗しました\nエラー内容：";
constexpr const wchar_t* kNoAccess =
    L"ファイルにアクセスできません\n※Excelでファイルを開いている場合は全て閉じてからお試しください";

// The file is converted whole into wide text and parsed in one pass: larger
// files are refused before they take memory.
constexpr uint64_t kMaxCsvBytes = vt::kDefaultReadCap;

// The value a number column gets when its text holds no number.
constexpr double kNoValue = -9999.0;

constexpr const wchar_t* kNotCp932 =
    L"文字コードがShift-JIS(CP932)ではないか、文字として読めないデータが含まれています";

void ShowReadError(const std::wstring& reason)
{
    ShowSystemMessageBox(kCaption, kReadFailed + reason, MsgIcon::Error, MsgButtons::Ok);
}

size_t CountOf(std::wstring_view text, wchar_t c)
{
    size_t count = 0;
    for (wchar_t x : text)
        count += x == c;
    return count;
}

size_t CountOf(std::string_view bytes, std::string_view sequence)
{
    size_t count = 0;
    for (size_t at = bytes.find(sequence); at != std::string_view::npos; at = bytes.find(sequence, at + 1))
        ++count;
    return count;
}

// The file's text: UTF-8 behind a UTF-8 byte-order mark (as spreadsheet
// programs write "CSV UTF-8"), code page 932 otherwise. False when some bytes
// are not text of that encoding (the conversions would put U+FFFD in their
// place) or the file holds a zero byte (a binary file; the text would end
// there).
bool DecodeCsvBytes(std::string_view bytes, std::wstring& text)
{
    if (bytes.find('\0') != std::string_view::npos)
        return false;
    constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
    constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";
    if (bytes.starts_with(kUtf8Bom)) {
        bytes.remove_prefix(kUtf8Bom.size());
        text = WideFromUtf8(bytes);
        return CountOf(text, 0xFFFD) == CountOf(bytes, kUtf8Replacement);
    }
    text = WideFromCp932Bytes(bytes);
    return CountOf(text, 0xFFFD) == 0;
}

// Whether the bytes are UTF-8 text (without the byte-order mark that makes
// the import read them so) whose first line holds the "名称" heading.
bool HasNameHeadingAsUtf8(std::string_view bytes)
{
    std::string_view firstLine = bytes.substr(0, bytes.find('\n'));
    const std::wstring text = WideFromUtf8(firstLine);
    if (CountOf(text, 0xFFFD) != CountOf(firstLine, "\xEF\xBF\xBD"))
        return false;
    CsvTable table;
    return ParseCsvText(table, text) && FindCsvColumn(table, csvheading::kName) >= 0;
}

// A number as "%lf" reads it; false when the text does not begin with a
// finite number.
bool ReadNumber(const std::wstring& text, double& value)
{
    size_t end = 0;
    const double read = ParseReal(text, &end);
    if (end == 0 || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

DateValue ReadDate(const std::wstring& text)
{
    return text.empty() ? DateValue::Null() : ParseDateText(text);
}

// The columns of the import file, -1 for a missing one.
struct ImportColumns {
    int name = -1;
    int folder = -1;
    int comment = -1;
    int priority = -1;
    int planBegin = -1;
    int planEnd = -1;
    int planDays = -1;
    int beginAct = -1;
    int endAct = -1;
    int stop = -1;
    int value = -1;
    int valueMin = -1;
    int valueMax = -1;
    struct User {
        int number;
        int column;
    };
    std::vector<User> user;
};

// The columns of row 0 whose heading equals the text, in file order.
std::vector<int> ColumnsHeaded(const CsvTable& table, std::wstring_view heading)
{
    std::vector<int> columns;
    if (!table.rows.empty())
        for (size_t column = 0; column < table.rows.front().size(); ++column)
            if (table.rows.front()[column] == heading)
                columns.push_back(static_cast<int>(column));
    return columns;
}

// A user-defined column may carry the heading of a built-in column (the
// program itself names one "優先度" for the priority template), and the
// export then writes that heading twice: the built-in columns before the
// user-defined ones ("名称" to "状態") take the first such column, those after
// them ("優先度" to "終了値") the last, and the user-defined column the other.
// With the heading once the built-in column keeps it (when the import reads
// it), so a file another program wrote reads as before.
ImportColumns FindColumns(const CsvTable& table)
{
    using namespace csvheading;
    ImportColumns c;
    struct Fixed {
        const wchar_t* heading;
        int* column; // null: written by the export, not read
        bool beforeUser;
    };
    const Fixed fixed[] = {
        {kName, &c.name, true},          {kFolder, &c.folder, true},         {kComment, &c.comment, true},
        {kState, nullptr, true},         {kPriority, &c.priority, false},    {kProgress, nullptr, false},
        {kProgressDiff, nullptr, false}, {kPlanBegin, &c.planBegin, false},  {kPlanEnd, &c.planEnd, false},
        {kPlanDays, &c.planDays, false}, {kBeginAct, &c.beginAct, false},    {kEndAct, &c.endAct, false},
        {kStop, &c.stop, false},         {kValue, &c.value, false},          {kValueMin, &c.valueMin, false},
        {kValueMax, &c.valueMax, false},
    };
    const std::vector<CsvUserColumn> users = GetEnabledCsvUserColumns();
    auto sharedWithUser = [&](const wchar_t* heading) {
        for (const CsvUserColumn& user : users)
            if (user.name == heading)
                return true;
        return false;
    };
    for (const Fixed& f : fixed) {
        if (!f.column)
            continue;
        const std::vector<int> columns = ColumnsHeaded(table, f.heading);
        if (columns.empty())
            *f.column = -1;
        else if (!f.beforeUser && columns.size() >= 2 && sharedWithUser(f.heading))
            *f.column = columns.back();
        else
            *f.column = columns.front();
    }
    for (const CsvUserColumn& user : users) {
        if (user.name.empty())
            continue;
        const std::vector<int> columns = ColumnsHeaded(table, user.name);
        if (columns.empty())
            continue;
        const Fixed* builtIn = nullptr;
        for (const Fixed& f : fixed)
            if (user.name == f.heading)
                builtIn = &f;
        int column = columns.front();
        if (builtIn && columns.size() >= 2)
            column = builtIn->beforeUser ? columns[1] : columns.front();
        else if (builtIn && builtIn->column)
            continue; // the one column is the built-in one
        c.user.push_back({user.number, column});
    }
    return c;
}

bool IsBlankRow(const std::vector<std::wstring>& fields)
{
    for (const std::wstring& field : fields)
        if (!field.empty())
            return false;
    return true;
}

// What one import noted and made: every folder is noted once before it
// receives a new child.
struct ImportChanges {
    std::unordered_set<CTask*> noted;
    int folders_made = 0;
    // The last folder path refused a folder for an owner restriction.
    bool restricted = false;

    void Note(CVornDoc& doc, CTask* folder)
    {
        if (noted.insert(folder).second)
            doc.NoteTaskChange(folder);
    }
};

bool IsFolderNode(const CTask* task)
{
    return task && (task->folder || task->GetNodeKind() == TaskNodeKind::File);
}

// The first direct child that is a folder named exactly so.
CTask* FindChildFolder(const CTask* parent, std::wstring_view name)
{
    for (const TaskPtr& child : parent->children)
        if (child->folder && child->name == name)
            return child.get();
    return nullptr;
}

CTask* EnsureFolderPathWith(const std::wstring& path, CTask* target, CVornDoc& doc, ImportChanges& changes)
{
    changes.restricted = false;
    if (!target)
        return nullptr;
    CTask* current = doc.GetInsertParent(target);
    size_t start = 0;
    while (current && start <= path.size()) {
        size_t end = path.find(L'\\', start);
        if (end == std::wstring::npos)
            end = path.size();
        const std::wstring part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty())
            continue;
        if (CTask* child = FindChildFolder(current, part)) {
            current = child;
            continue;
        }
        // A folder that cannot be made leaves the row without its folder; it
        // is never put beside a task of that name instead. A folder
        // restricted to others is not even noted: noted, it would be
        // stamped as changed with the others.
        if (doc.FolderRestriction(current)) {
            changes.restricted = true;
            return nullptr;
        }
        if (!doc.CanNewFolder(current))
            return nullptr;
        changes.Note(doc, current);
        TaskPtr folder = doc.NewTask(current, &part);
        if (!folder)
            return nullptr;
        // The folder bears the path's name even beside a task of that name,
        // so that the next row of the same path finds it.
        folder->name = part;
        folder->folder = true;
        folder->open = true;
        current->open = true;
        folder->Touch();
        ++changes.folders_made;
        current = folder.get();
    }
    return IsFolderNode(current) ? current : nullptr;
}

// Fills the new task from its row.
void FillTask(CTask& task, const CsvTable& table, int row, const ImportColumns& c)
{
    auto field = [&](int column) -> const std::wstring& { return GetCsvField(table, row, column); };

    if (!field(c.comment).empty())
        task.comment = field(c.comment);
    if (!field(c.priority).empty())
        task.priority = ParseCsvPriority(field(c.priority));

    const DateValue planBegin = ReadDate(field(c.planBegin));
    const DateValue planEnd = ReadDate(field(c.planEnd));
    double planDays = 0.0;
    if (!ReadNumber(field(c.planDays), planDays))
        planDays = 0.0;
    if (IsDateSet(planBegin)) {
        task.begin = planBegin;
        if (IsDateSet(planEnd))
            task.end = planEnd;
        else
            task.len = DateSpan{planDays, DateValue::valid};
    }

    for (const ImportColumns::User& user : c.user)
        if (!field(user.column).empty())
            task.SetUserValue(user.number, field(user.column));

    const DateValue beginAct = ReadDate(field(c.beginAct));
    if (IsDateSet(beginAct)) {
        task.begin_act = beginAct;
        const DateValue endAct = ReadDate(field(c.endAct));
        if (IsDateSet(endAct))
            task.end_act = endAct;
    }
    const DateValue stop = ReadDate(field(c.stop));
    if (IsDateSet(stop))
        task.stop = stop;

    if (c.value >= 0 && c.valueMin >= 0 && c.valueMax >= 0) {
        const std::pair<int, double*> values[] = {{c.value, &task.deg}, {c.valueMin, &task.deg_min},
                                                  {c.valueMax, &task.deg_max}};
        for (const auto& [column, target] : values) {
            const std::wstring& text = field(column);
            if (text.empty())
                continue;
            if (!ReadNumber(text, *target))
                *target = kNoValue;
        }
    }
}

// The rows the import left out: those whose folder an owner restriction
// keeps from the user, and those whose folder or task could not be made.
struct SkippedRows {
    int restricted = 0;
    int other = 0;
};

// One box for everything the import had to leave out.
void ReportLeftOut(const CsvTable& table, const SkippedRows& skipped)
{
    std::wstring text;
    if (table.rows_dropped)
        text += WFormat(L"\n・%zu行目以降の行（行数の上限を超えた分）", CsvTable::kMaxRows);
    if (table.fields_dropped)
        text += WFormat(L"\n・%zu列目より後ろの列（列数の上限を超えた分）", CsvTable::kMaxFields);
    if (skipped.restricted > 0)
        text += WFormat(L"\n・編集が制限されているフォルダへの%d行", skipped.restricted);
    if (skipped.other > 0)
        text += WFormat(L"\n・フォルダまたはタスクを作成できなかった%d行（フォルダの件数・階層の上限など）", skipped.other);
    if (text.empty())
        return;
    ShowSystemMessageBox(kCaption, L"CSVファイルの次の部分は取り込まれていません。" + text, MsgIcon::Warning,
                         MsgButtons::Ok);
}

// Makes the tasks of rows 1 to lastRow, counting the rows that gave a task
// and those left out. The status bar tells how far it has come.
void ImportRows(const CsvTable& table, int lastRow, const ImportColumns& columns, CTask* target, CVornDoc& doc,
                ImportChanges& changes, int& imported, SkippedRows& skipped)
{
    WorkProgressScope progress(L"CSVファイルを取り込んでいます...");
    const uint64_t rows = lastRow > 0 ? static_cast<uint64_t>(lastRow) : 0;
    // From the last row up: each task goes to the front of its folder, so
    // the folders end up in the order of the file.
    for (int row = lastRow; row >= 1; --row) {
        progress.Step(static_cast<uint64_t>(lastRow - row), rows);
        if (IsBlankRow(table.rows[static_cast<size_t>(row)]))
            continue;
        CTask* folder = EnsureFolderPathWith(GetCsvField(table, row, columns.folder), target, doc, changes);
        if (changes.restricted || (folder && doc.FolderRestriction(folder))) {
            ++skipped.restricted;
            continue;
        }
        if (!folder || !doc.CanNewTask(folder)) {
            ++skipped.other;
            continue;
        }
        changes.Note(doc, folder);
        const std::wstring& name = GetCsvField(table, row, columns.name);
        TaskPtr task = doc.NewTask(folder, &name);
        if (!task) {
            ++skipped.other;
            continue;
        }
        FillTask(*task, table, row, columns);
        task->Touch();
        ++imported;
    }
    progress.Step(rows, rows);
}

} // namespace

CTask* EnsureFolderPath(const std::wstring& path, CTask* target, CVornDoc& doc)
{
    ImportChanges changes;
    return EnsureFolderPathWith(path, target, doc, changes);
}

bool ImportCsv(const std::wstring& path, CVornDoc& doc)
{
    doc.DiscardTaskChange();

    std::string bytes;
    if (!vt::ReadWholeFile(NativePath(path), bytes, kMaxCsvBytes)) {
        ShowReadError(errno == EFBIG ? WFormat(L"ファイルが大きすぎます（上限%lluバイト）",
                                                static_cast<unsigned long long>(kMaxCsvBytes))
                                      : std::wstring(kNoAccess));
        return false;
    }
    std::wstring text;
    if (!DecodeCsvBytes(bytes, text)) {
        ShowReadError(kNotCp932);
        return false;
    }

    CsvTable table;
    if (!ParseCsvText(table, text)) {
        ShowReadError(L"ファイルが空です");
        return false;
    }
    text.clear();
    text.shrink_to_fit();
    if (table.open_quote) {
        ShowReadError(L"引用符（\"）が閉じられていません");
        return false;
    }
    const ImportColumns columns = FindColumns(table);
    if (columns.name < 0) {
        // UTF-8 text often reads as code page 932 without a bad byte, only
        // as other characters; the heading then is the telling sign.
        ShowReadError(HasNameHeadingAsUtf8(bytes) ? kNotCp932 : L"1行目に「名称」の列がありません");
        return false;
    }
    bytes.clear();
    bytes.shrink_to_fit();

    CTask* target = doc.FileCommandTask();
    if (!target) {
        ShowReadError(L"取り込み先のフォルダが選択されていません");
        return false;
    }
    if (doc.IsTaskReadOnly(target)) {
        ShowReadError(L"取り込み先のフォルダは編集が制限されています");
        return false;
    }

    // The last row of a table that hit its row limit may have lost fields.
    int lastRow = static_cast<int>(table.rows.size()) - 1;
    if (table.rows_dropped)
        --lastRow;

    ImportChanges changes;
    int imported = 0;
    SkippedRows skipped;
    ImportRows(table, lastRow, columns, target, doc, changes, imported, skipped);

    if (imported > 0 || changes.folders_made > 0)
        doc.CommitTaskChange();
    else
        doc.DiscardTaskChange();

    DocumentHost* host = GetDocumentHost();
    if (host->HasMainWindow())
        AnnounceTasksChanged();
    ReportLeftOut(table, skipped);
    return true;
}
