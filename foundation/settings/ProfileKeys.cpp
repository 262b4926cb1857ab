/*
 * Gives typed access to settings described by key objects, which carry a section, a name and a
 * default. Each method unpacks the key and passes it to the string-based method of the same store,
 * so conversions and the modified flag behave as they do there. The key's type selects the
 * overload and with it the conversion.
 */
#include "foundation/settings/Profile.h"

bool CProfile::Get(const settings::FlagKey& key) const
{
    return GetBool(key.section(), key.name(), settings::DefaultFlag(key));
}

int32_t CProfile::Get(const settings::NumberKey& key) const
{
    return GetInt(key.section(), key.name(), settings::DefaultNumber(key));
}

std::wstring CProfile::Get(const settings::TextKey& key) const
{
    return GetString(key.section(), key.name(), key.DefaultText());
}

uint32_t CProfile::Get(const settings::HexKey& key) const
{
    return GetHex(key.section(), key.name(), settings::DefaultHex(key));
}

// The section argument replaces the key's own section; the name and the default still come from
// the key.
bool CProfile::Get(const std::wstring& section, const settings::FlagKey& key) const
{
    return GetBool(section, key.name(), settings::DefaultFlag(key));
}

std::wstring CProfile::Get(const std::wstring& section, const settings::TextKey& key) const
{
    return GetString(section, key.name(), key.DefaultText());
}

// Skips the conversion for the key's type, so a flag stored as "0" comes back as "0" and not as
// false.
std::wstring CProfile::GetText(const settings::Key& key) const
{
    return GetString(key.section(), key.name(), key.DefaultText());
}

std::wstring CProfile::GetText(const std::wstring& section, const settings::Key& key) const
{
    return GetString(section, key.name(), key.DefaultText());
}

bool CProfile::GetOr(const settings::FlagKey& key, bool fallback) const
{
    return GetBool(key.section(), key.name(), fallback);
}

// The fallback covers a missing key only; stored text without digits still gives 0.
int32_t CProfile::GetOr(const settings::NumberKey& key, int32_t fallback) const
{
    return GetInt(key.section(), key.name(), fallback);
}

std::wstring CProfile::GetOr(const settings::TextKey& key, const std::wstring& fallback) const
{
    return GetString(key.section(), key.name(), fallback);
}

// A key stored with empty text gives the same result as a missing one; Has tells the two apart.
std::wstring CProfile::GetStored(const settings::Key& key) const
{
    return GetString(key.section(), key.name(), std::wstring());
}

bool CProfile::Has(const settings::Key& key) const
{
    return Lookup(key.section(), key.name()) != nullptr;
}

void CProfile::Set(const settings::FlagKey& key, bool on)
{
    SetBool(key.section(), key.name(), on ? 1 : 0);
}

void CProfile::Set(const settings::NumberKey& key, int32_t value)
{
    SetInt(key.section(), key.name(), value);
}

void CProfile::Set(const settings::TextKey& key, const std::wstring& text)
{
    SetString(key.section(), key.name(), text);
}

void CProfile::Set(const std::wstring& section, const settings::FlagKey& key, bool on)
{
    SetBool(section, key.name(), on ? 1 : 0);
}

void CProfile::Set(const std::wstring& section, const settings::TextKey& key, const std::wstring& text)
{
    SetString(section, key.name(), text);
}

void CProfile::SetText(const settings::Key& key, const std::wstring& text)
{
    SetString(key.section(), key.name(), text);
}

// Stores the number even when the key already exists, so the call marks the store modified either
// way.
void CProfile::GetAndStore(const settings::NumberKey& key)
{
    GetIntAndStore(key.section(), key.name(), settings::DefaultNumber(key));
}

// Marks the store modified even when the key is not there.
void CProfile::Delete(const settings::Key& key)
{
    Delete(key.section(), key.name());
}
