/*
 * Passes the option pages' reads and writes on to the settings store and converts between stored
 * numbers and list positions. One set of overloads takes plain section and key names with the
 * caller's default, the other takes typed keys that bring their own. Nothing is kept between
 * calls.
 */
#include "dialogs/OptionSettings.h"

#include "foundation/settings/Profile.h"

#include <algorithm>

namespace options {

std::wstring ReadText(const CProfile& store, const std::wstring& section, const std::wstring& key,
                      const std::wstring& def)
{
    return store.GetString(section, key, def);
}

bool ReadFlag(const CProfile& store, const std::wstring& section, const std::wstring& key, bool def)
{
    return store.GetBool(section, key, def);
}

int32_t ReadNumber(const CProfile& store, const std::wstring& section, const std::wstring& key, int32_t def)
{
    return store.GetInt(section, key, def);
}

void WriteText(CProfile& store, const std::wstring& section, const std::wstring& key, const std::wstring& text)
{
    store.SetString(section, key, text);
}

void WriteFlag(CProfile& store, const std::wstring& section, const std::wstring& key, bool on)
{
    store.SetString(section, key, on ? L"true" : L"false");
}

void WriteNumber(CProfile& store, const std::wstring& section, const std::wstring& key, int32_t value)
{
    store.SetInt(section, key, value);
}

std::wstring ReadText(const CProfile& store, const settings::Key& key)
{
    return store.GetText(key);
}

// Only the name and default come from the key; the caller's section replaces the key's own.
std::wstring ReadText(const CProfile& store, const std::wstring& section, const settings::Key& key)
{
    return store.GetString(section, key.name(), key.DefaultText());
}

std::wstring ReadStored(const CProfile& store, const settings::Key& key)
{
    return store.GetStored(key);
}

bool ReadFlag(const CProfile& store, const settings::FlagKey& key)
{
    return store.Get(key);
}

bool ReadFlag(const CProfile& store, const std::wstring& section, const settings::FlagKey& key)
{
    return store.Get(section, key);
}

int32_t ReadNumber(const CProfile& store, const settings::NumberKey& key)
{
    return store.Get(key);
}

void WriteText(CProfile& store, const settings::Key& key, const std::wstring& text)
{
    store.SetText(key, text);
}

void WriteText(CProfile& store, const std::wstring& section, const settings::Key& key, const std::wstring& text)
{
    store.SetString(section, key.name(), text);
}

void WriteFlag(CProfile& store, const settings::FlagKey& key, bool on)
{
    store.Set(key, on);
}

void WriteFlag(CProfile& store, const std::wstring& section, const settings::FlagKey& key, bool on)
{
    store.Set(section, key, on);
}

void WriteNumber(CProfile& store, const settings::NumberKey& key, int32_t value)
{
    store.Set(key, value);
}

// Subtracts in 64 bits, because a stray stored value such as -2147483648 with first = 1 would
// overflow int32_t. With first = 1 and count = 5, a stored 5 gives index 4 and a stored 6 gives
// -1.
int ListIndexOf(int32_t value, int32_t first, int count)
{
    const int64_t index = static_cast<int64_t>(value) - first;
    return index >= 0 && index < count ? static_cast<int>(index) : -1;
}

// Reverses ListIndexOf: index 4 with first = 1 gives 5. There is no upper check, so the index must
// come from the list itself.
int32_t ListValueOf(int index, int32_t first, int32_t readValue)
{
    return index >= 0 ? first + index : readValue;
}

// Requires lo <= hi; std::clamp is undefined otherwise.
int32_t Clamp(int32_t value, int32_t lo, int32_t hi) { return std::clamp(value, lo, hi); }

} // namespace options
