/*
 * Parses GUID lists and loads embedded string resources; the id form of AppendResourceString
 * builds on LoadResourceString, so a missing resource appends an empty text.
 */
#include "foundation/app/AppHelpers.h"

#include "foundation/app/Resources.h"
#include "foundation/text/TextHelpers.h"
#include "foundation/text/Unicode.h"

namespace VornApp {

void ParseGuidList(std::wstring_view text, std::vector<GUID>& list)
{
    std::vector<std::wstring> fields;
    if (text.empty() || SplitCsvLine(text, fields) <= 0) {
        list.clear();
        return;
    }
    // Every slot is assigned afterwards, so no earlier entry survives in a reused list.
    list.resize(fields.size());
    for (size_t i = 0; i < fields.size(); ++i)
        list[i] = GuidFromText(fields[i]);
}

std::wstring LoadResourceString(uint32_t id)
{
    if (id >= kMaxStringResourceId)
        return std::wstring();
    ResourceData data;
    if (!FindResourceData(L"STRING", std::to_wstring(id), data) || !data.data)
        return std::wstring();
    // The size is passed along, so the resource needs no terminating zero.
    return WideFromUtf8(std::string_view(reinterpret_cast<const char*>(data.data), data.size));
}

void AppendResourceString(uint32_t id, std::wstring& text)
{
    text += LoadResourceString(id);
}

void AppendResourceString(std::wstring_view source, std::wstring& text)
{
    text.append(source);
}

} // namespace VornApp
