/*
 * Carries a user column's value between the settings, the task and the in-place editor. The column
 * settings give a default template and a list; the template then decides both what an empty cell
 * shows on opening and which task attribute takes the typed text. Opening and applying find the
 * number behind a template through the same lookup, so the two sides agree.
 */
#include "view/CellEditValue.h"

#include "document/VornDoc.h"
#include "foundation/app/AppFormat.h"
#include "foundation/settings/Profile.h"
#include "foundation/text/HalfWidth.h"
#include "foundation/text/TextHelpers.h"
#include "model/Task.h"
#include "model/TaskPriority.h"

#include <charconv>
#include <cwchar>

namespace {

bool IsEnabledText(const std::wstring& text) { return !(EqualsNoCaseAscii(text, L"false") || text == L"0"); }

// Points into the task itself, so a caller can read or overwrite the attribute; null for the
// priority template and any unknown one.
double* NumberAttribute(CTask& task, std::wstring_view tmpl)
{
    if (tmpl == kProgressTemplate)
        return &task.deg;
    if (tmpl == kStartValueTemplate)
        return &task.deg_min;
    if (tmpl == kEndValueTemplate)
        return &task.deg_max;
    return nullptr;
}

} // namespace

bool GetEditColumnSetting(const CProfile& store, int dataColumn, std::wstring& defaultTemplate, std::wstring& list)
{
    defaultTemplate.clear();
    list.clear();
    // Data column 2 is user column 1 and reads section Column01; 21 is the last with a section,
    // Column20.
    const int user = dataColumn - 1;
    if (user < 1 || user > kUserColumnSections)
        return false;
    wchar_t section[16];
    std::swprintf(section, 16, L"Column%02d", user);
    // A missing "Enable" counts as off.
    if (!IsEnabledText(store.GetText(section, keys::UserColumnEnable)))
        return false;
    defaultTemplate = store.Get(section, keys::UserColumnDefault);
    list = store.Get(section, keys::UserColumnList);
    return true;
}

std::vector<std::wstring> GetEditChoices(const std::wstring& list, const std::wstring& defaultTemplate)
{
    std::vector<std::wstring> choices;
    // A list of its own wins; the built-in priorities only stand in for an empty one.
    std::wstring line = list;
    if (line.empty() && defaultTemplate == kPriorityTemplate)
        line = kPriorityChoices;
    if (!line.empty())
        SplitCsvLineToArray(line.c_str(), choices);
    return choices;
}

std::wstring GetEditOpeningText(CVornDoc& doc, CTask* task, int dataColumn, const std::wstring& defaultTemplate)
{
    std::wstring text;
    if (!task)
        return text;
    doc.GetColumnText(text, dataColumn, task);
    if (!text.empty())
        return text;
    if (defaultTemplate == kPriorityTemplate)
        return FormatPriorityText(task->priority);
    if (const double* value = NumberAttribute(*task, defaultTemplate))
        return VornApp::FormatDecimal(*value);
    return text;
}

double ParseEditNumber(std::wstring_view text)
{
    const std::wstring half = ToHalfWidth(text);
    size_t i = 0;
    while (i < half.size() && (half[i] == L' ' || half[i] == L'\t'))
        ++i;
    // from_chars takes a minus but no leading plus, so the plus is skipped and only the plain
    // ASCII form is collected.
    std::string ascii;
    if (i < half.size() && (half[i] == L'+' || half[i] == L'-')) {
        if (half[i] == L'-')
            ascii.push_back('-');
        ++i;
    }
    const size_t digitsStart = i;
    while (i < half.size() && half[i] >= L'0' && half[i] <= L'9')
        ascii.push_back(static_cast<char>(half[i++]));
    if (i == digitsStart)
        return 0.0;
    // A point counts only with a digit after it: "5." and "5.x" read as 5, while ".5" has no digit
    // before it and has already returned 0.
    if (i + 1 < half.size() && half[i] == L'.' && half[i + 1] >= L'0' && half[i + 1] <= L'9') {
        ascii.push_back('.');
        ++i;
        while (i < half.size() && half[i] >= L'0' && half[i] <= L'9')
            ascii.push_back(static_cast<char>(half[i++]));
    }
    double value = 0.0;
    auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    (void)end;
    // Out of range: the digits name no finite number.
    if (error != std::errc())
        return 0.0;
    return value;
}

TemplateResult ApplyEditTemplate(CTask& task, const std::wstring& defaultTemplate, const std::wstring& text)
{
    if (defaultTemplate == kPriorityTemplate) {
        // Parsed into a copy, so the task changes only once the text is accepted and differs.
        TaskPriority priority = task.priority;
        if (!ParsePriorityText(text, priority))
            return TemplateResult::NotTaken;
        if (priority == task.priority)
            return TemplateResult::Unchanged;
        task.priority = priority;
        task.SetDirty();
        return TemplateResult::Taken;
    }
    if (double* attribute = NumberAttribute(task, defaultTemplate)) {
        // A text without a leading number reads as 0 and is stored as such; numeric templates
        // never answer NotTaken.
        const double value = ParseEditNumber(text);
        if (value == *attribute)
            return TemplateResult::Unchanged;
        *attribute = value;
        task.SetDirty();
        return TemplateResult::Taken;
    }
    return TemplateResult::NotTaken;
}
