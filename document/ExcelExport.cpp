/*
 * Prepares the pieces of an XML spreadsheet: escaped text, sheet names, column words, month
 * lengths and the workbook head. The functions share no state. The two text functions rewrite
 * their argument in place, and MakeSheetName ends in EscapeXmlText, so its result must not be
 * escaped again.
 */
#include "document/ExcelExport.h"

#include "foundation/app/Resources.h"
#include "foundation/io/Buffer.h"
#include "foundation/text/TextHelpers.h"
#include "foundation/text/Unicode.h"

namespace {

// The characters of XML 1.0 (production Char).
bool IsXmlChar(wchar_t c)
{
    const auto u = static_cast<uint32_t>(c);
    if (u < 0x20)
        return u == 0x09 || u == 0x0A || u == 0x0D;
    if (u >= 0xD800 && u <= 0xDFFF)
        return false;
    if (u == 0xFFFE || u == 0xFFFF)
        return false;
    return u <= 0x10FFFF;
}

constexpr size_t kSheetNameUnits = 31;

} // namespace

void EscapeXmlText(std::wstring& text)
{
    // The ampersand goes first: done later, it would escape the entities written below, turning
    // "&lt;" into "&amp;lt;".
    ReplaceAllW(L"&amp;", text, L"&");
    // CR LF goes before the lone LF, so that one line break gives one entity and leaves no stray
    // CR.
    ReplaceAllW(L"&#10;", text, L"\r\n");
    ReplaceAllW(L"&#10;", text, L"\n");
    ReplaceAllW(L"&lt;", text, L"<");
    ReplaceAllW(L"&gt;", text, L">");
    ReplaceAllW(L"&quot;", text, L"\"");
    // A character XML does not allow would make the whole workbook unreadable.
    std::erase_if(text, [](wchar_t c) { return !IsXmlChar(c); });
}

void MakeSheetName(std::wstring& text)
{
    static constexpr std::wstring_view kReplaced = L"/:\\?*[]／：￥？＊［］";
    for (wchar_t& c : text)
        if (kReplaced.find(c) != std::wstring_view::npos)
            c = L'_';
    // The cut comes before the escaping, so it cannot split an entity; an "&" counts as one unit
    // here, though it is written as five.
    if (Utf16Length(text) > kSheetNameUnits)
        text = Utf16Cut(text, kSheetNameUnits);
    if (text.empty())
        text = L"noname";
    EscapeXmlText(text);
}

const wchar_t* GetExportStateWord(TaskState state)
{
    switch (state) {
    case kTaskStateStartedLate:
    case kTaskStateStartedBehind:
    case kTaskStateLate:
        return L"遅延";
    case kTaskStateStarted:
        return L"進行";
    case kTaskStateDue:
        return L"予定";
    case kTaskStateStopped:
        return L"中止";
    case kTaskStateDone:
        return L"完了";
    default:
        return L"";
    }
}

std::wstring FormatExportPriority(TaskPriority priority)
{
    switch (priority) {
    case 2:
        return L"緊急";
    case 1:
        return L"A";
    case -1:
        return L"C";
    case -2:
        return L"D";
    default:
        return L"B";
    }
}

int DaysInMonth(const DateValue& firstDay)
{
    if (!firstDay.IsValid())
        return 0;
    // 33 days on lies in the next month; its first day less one is our last.
    CivilDateTime next;
    // From 1 February 2024 this reaches 5 March; 1 March less one day is 29 February, so 29 is
    // returned.
    if (!(firstDay + 33.0).GetCivil(next))
        return 0;
    CivilDateTime last;
    if (!(DateValue::FromDate(next.year, next.month, 1) - 1.0).GetCivil(last))
        return 0;
    return last.day;
}

bool LoadExcelTemplate(vt::buffer& out)
{
    ResourceData data;
    if (!FindResourceData(L"DAT", L"XLS_TEMPLATE", data))
        return false;
    // The buffer is touched only after the resource was found, so a failure leaves it as it was.
    out.seek_end();
    out.write(data.data, static_cast<uint32_t>(data.size));
    return true;
}
