// Small helpers of the application shared by the document, the views and
// the dialogs: the list of GUIDs in one CSV line and the string resources.
#pragma once

#include "foundation/base/Guid.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace VornApp {

// Splits the text as one CSV line (SplitCsvLine: comma, backslash escapes,
// double quotes) and parses every field with GuidFromText; the list gets one
// entry per field, the null GUID for a field that is no GUID. The empty text
// (and a line with a bad escape) gives an empty list.
void ParseGuidList(std::wstring_view text, std::vector<GUID>& list);

// Ids of string resources are below this bound.
inline constexpr uint32_t kMaxStringResourceId = 0x10000;

// Appends the string resource with this id: the embedded resource of type
// "STRING" named by the decimal id (UTF-8 text). Nothing is appended when
// there is none or when the id is not below kMaxStringResourceId.
void AppendResourceString(uint32_t id, std::wstring& text);
// Appends the text itself.
void AppendResourceString(std::wstring_view source, std::wstring& text);

// The string resource with this id; empty when there is none.
std::wstring LoadResourceString(uint32_t id);

} // namespace VornApp
