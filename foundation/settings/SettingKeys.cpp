/*
 * Converts the default text of a handle's table row to a flag, a decimal number or a hexadecimal
 * number, without looking at the row's type.
 */
#include "foundation/settings/SettingKeys.h"

#include "foundation/text/Numbers.h"
#include "foundation/text/TextHelpers.h"

#include <string>

namespace settings {

bool DefaultFlag(const Key& key)
{
    const std::wstring text = key.DefaultText();
    return !(EqualsNoCaseAscii(text, L"false") || EqualsNoCaseAscii(text, L"0"));
}

int DefaultNumber(const Key& key)
{
    return ParseInt32(key.DefaultText(), 10);
}

unsigned DefaultHex(const Key& key)
{
    return ParseUInt32(key.DefaultText(), 16);
}

} // namespace settings
