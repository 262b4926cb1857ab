/*
 * Tests one text of a task, chosen by target, for a substring or a whole word. MatchSelf picks the
 * text and MatchValue compares it, except for folder names, which MatchSelf searches itself along
 * the parent chain. In MatchValue an empty search text asks for a missing value instead, and
 * Describe words that case separately.
 */
#include "model/TaskFilterConditionText.h"

#include "foundation/text/Numbers.h"
#include "model/FilterNames.h"
#include "model/XmlDom.h"

#include <cwchar>

namespace {

// The separators of the whole-word test.
constexpr const wchar_t* kWordSeparators = L",;:\t\\ ";

} // namespace

TaskFilterConditionPtr CTaskFilterConditionText::Create() { return std::make_shared<CTaskFilterConditionText>(); }

void CTaskFilterConditionText::CopySettings(const CTaskFilterCondition& other)
{
    if (const auto* o = SameClass<CTaskFilterConditionText>(other)) {
        target = o->target;
        negate = o->negate;
        whole_word = o->whole_word;
        text = o->text;
    }
}

bool CTaskFilterConditionText::WriteAttributes(pugi::xml_node element) const
{
    SetXmlAttr(element, "c", GetTextTargetKey(target));
    if (negate)
        SetNumberAttr(element, "n", 1);
    if (whole_word)
        SetNumberAttr(element, "w", 1);
    SetXmlAttr(element, "t", text);
    return true;
}

bool CTaskFilterConditionText::ReadAttributes(pugi::xml_node element)
{
    target = kTextTargetUser1;
    negate = false;
    whole_word = false;
    text.clear();
    if (HasXmlAttr(element, "c"))
        target = TextTargetFromKey(GetXmlAttr(element, "c"));
    // WriteAttributes leaves out false flags, so the defaults above stand for missing ones. A flag
    // that is no integer ends the read with the search text still empty.
    if (!ReadFlagAttr(element, "n", negate) || !ReadFlagAttr(element, "w", whole_word))
        return false;
    if (HasXmlAttr(element, "t"))
        text = GetXmlAttr(element, "t");
    return true;
}

bool CTaskFilterConditionText::MatchValue(const std::wstring* value) const
{
    if (text.empty())
        return !value || value->empty();
    if (!value)
        return false;
    if (!whole_word)
        return value->find(text) != std::wstring::npos;
    // Split a scratch copy at the separators; runs of separators count once.
    scratch_.assign(*value);
    // Each pass cuts out one word and leaves pos on the separator after it or at the end. With the
    // search text "plan", the value "site, plan:b" gives "site" and then "plan", which matches.
    size_t pos = 0;
    while (pos < scratch_.size()) {
        size_t start = scratch_.find_first_not_of(kWordSeparators, pos);
        if (start == std::wstring::npos)
            break;
        size_t stop = scratch_.find_first_of(kWordSeparators, start);
        if (stop == std::wstring::npos)
            stop = scratch_.size();
        if (std::wstring_view(scratch_).substr(start, stop - start) == text)
            return true;
        pos = stop;
    }
    return false;
}

bool CTaskFilterConditionText::MatchSelf(const TaskMatchContext& context) const
{
    CTask* task = context.task;
    if (!task)
        return true;
    bool result = false;
    switch (target) {
    case kTextTargetName:
        result = MatchValue(&task->name);
        break;
    case kTextTargetComment:
        result = MatchValue(&task->comment);
        break;
    case kTextTargetFolder:
        // The walk starts at the task itself, so a folder is also tested by its own name, and one
        // matching folder on the way up is enough.
        for (const CTask* node = task; node; node = node->parent) {
            if (node->folder && node->name.find(text) != std::wstring::npos) {
                result = true;
                break;
            }
        }
        break;
    case kTextTargetFile: {
        const CTask* file = task->GetFileNode();
        // A task without a file node has no value, so before negation it matches only an empty
        // search text.
        result = MatchValue(file ? &file->name : nullptr);
        break;
    }
    default:
        if (target >= kTextTargetUser1 && target <= kTextTargetUser10) {
            // A folder passes a user column test whatever the search text and negate are.
            if (task->folder)
                return true;
            result = MatchValue(task->GetUserValuePtr(target - 3));
        } else {
            // An unknown target is treated as a missing value.
            result = MatchValue(nullptr);
        }
        break;
    }
    return negate ? !result : result;
}

void CTaskFilterConditionText::Describe(std::wstring& out) const
{
    out += L"「";
    out += GetTextTargetName(target);
    out += L"」に";
    if (text.empty()) {
        // The wording follows the test for a missing value: negated it reads "has a value",
        // otherwise "has no value".
        out += negate ? L"値がある場合" : L"値が無い場合";
        return;
    }
    if (whole_word)
        out += L"単語として";
    out += L"「";
    out += text;
    out += negate ? L"」を含まない" : L"」を含む";
}
