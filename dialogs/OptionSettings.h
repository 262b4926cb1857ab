// How the option pages read and write the settings store: flags, numbers
// and texts of the settings table, with the table's default when a key is
// missing, and the values behind a drop-down list. Widget-free; every option page goes
// through these, so that all pages convert alike.
//
// Reading never changes the store. Every write creates the section and key
// as needed and sets the store's modified flag.
#pragma once

#include "foundation/settings/SettingKeys.h"

#include <cstdint>
#include <string>

class CProfile;

namespace options {

// The raw text, or `def` when the key or its section is missing.
std::wstring ReadText(const CProfile& store, const std::wstring& section, const std::wstring& key,
                      const std::wstring& def = {});
// False for "false" and "0" in any letter case, true for any other text;
// `def` when the key is missing.
bool ReadFlag(const CProfile& store, const std::wstring& section, const std::wstring& key, bool def);
// The text as a decimal number (text that is no number gives 0); `def` when
// the key is missing.
int32_t ReadNumber(const CProfile& store, const std::wstring& section, const std::wstring& key, int32_t def);

void WriteText(CProfile& store, const std::wstring& section, const std::wstring& key, const std::wstring& text);
// "true" or "false".
void WriteFlag(CProfile& store, const std::wstring& section, const std::wstring& key, bool on);
// "%d".
void WriteNumber(CProfile& store, const std::wstring& section, const std::wstring& key, int32_t value);

// The same for the keys of the settings table, with the table's default (a
// family key in the given section). ReadStored gives the stored text, empty
// when the key is missing.
std::wstring ReadText(const CProfile& store, const settings::Key& key);
std::wstring ReadText(const CProfile& store, const std::wstring& section, const settings::Key& key);
std::wstring ReadStored(const CProfile& store, const settings::Key& key);
bool ReadFlag(const CProfile& store, const settings::FlagKey& key);
bool ReadFlag(const CProfile& store, const std::wstring& section, const settings::FlagKey& key);
int32_t ReadNumber(const CProfile& store, const settings::NumberKey& key);
void WriteText(CProfile& store, const settings::Key& key, const std::wstring& text);
void WriteText(CProfile& store, const std::wstring& section, const settings::Key& key, const std::wstring& text);
void WriteFlag(CProfile& store, const settings::FlagKey& key, bool on);
void WriteFlag(CProfile& store, const std::wstring& section, const settings::FlagKey& key, bool on);
void WriteNumber(CProfile& store, const settings::NumberKey& key, int32_t value);

// The list index that shows a stored value: value - first when it lies
// within the list's `count` items, else -1 (no selection). Stored values
// are never used as an index unchecked.
int ListIndexOf(int32_t value, int32_t first, int count);
// The value a list stores: first + index for a selected item; with no
// selection (index < 0) the value the page read, so that a list left
// without a choice never writes a sentinel.
int32_t ListValueOf(int index, int32_t first, int32_t readValue);

// The value limited to lo..hi.
int32_t Clamp(int32_t value, int32_t lo, int32_t hi);

} // namespace options
