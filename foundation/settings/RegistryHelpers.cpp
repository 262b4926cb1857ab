/*
 * Reads, writes, dumps, restores and deletes registry keys kept in scope files. An operation loads
 * the whole scope into a local hive, works on that copy and, if it changes anything, saves the
 * whole hive again, so a failure before the save leaves the file as it was. Dumping walks a
 * subtree into an ini mirror whose keys carry a type word, and restoring splits that word off to
 * choose how the text becomes value data again.
 */
#include "foundation/settings/RegistryHelpers.h"

#include "foundation/settings/RegistryScope.h"

#include "foundation/text/TextHelpers.h"

#include "foundation/text/Numbers.h"

#include <vector>

using platform::RegistryHive;
using platform::RegistryRoot;
using platform::RegistryValue;

namespace {

// Lays the number out low byte first whatever the host's byte order: 0x12345678 becomes 78 56 34
// 12. DwordOf reverses it.
std::string DwordData(uint32_t v)
{
    std::string data(4, '\0');
    for (int i = 0; i < 4; ++i)
        data[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return data;
}

uint32_t DwordOf(const std::string& data)
{
    uint32_t v = 0;
    // Data shorter than four bytes leaves the high bytes zero (34 12 gives 0x1234), and bytes past
    // the fourth are ignored. The cast to unsigned char keeps a byte such as 0x80 from being
    // sign-extended over the higher bits.
    for (size_t i = 0; i < 4 && i < data.size(); ++i)
        v |= static_cast<uint32_t>(static_cast<unsigned char>(data[i])) << (8 * i);
    return v;
}

bool StartsWithFolded(const std::wstring& path, const std::wstring& prefix)
{
    if (path.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (FoldAsciiCase(path[i]) != FoldAsciiCase(prefix[i]))
            return false;
    // The match must end at a key boundary: prefix "Soft\App" accepts "soft\APP\Bars" but not
    // "Soft\App2". Testing equal lengths first keeps the index inside the path.
    return path.size() == prefix.size() || path[prefix.size()] == L'\\';
}

// Adds one key's values, then calls itself for its subkeys. A failure further down stops the walk
// but leaves in the mirror what was already added.
bool DumpKey(const RegistryHive& hive, app::winifile& mirror, const std::wstring& path)
{
    std::vector<RegistryValue> values;
    if (!hive.EnumValues(path, values))
        return false;
    for (const RegistryValue& v : values) {
        switch (v.type) {
        case platform::kRegSz:
            mirror.Set(path, v.name + L":sz", platform::RegistryTextFromData(v.data));
            break;
        case platform::kRegBinary:
            mirror.SetHex(path, v.name + L":bin",
                          reinterpret_cast<const uint8_t*>(v.data.data()), v.data.size());
            break;
        case platform::kRegDword:
            mirror.SetHexDword(path, v.name + L":dword", DwordOf(v.data));
            break;
        default:
            break; // other types are not mirrored
        }
    }
    std::vector<std::wstring> subkeys;
    hive.EnumSubkeys(path, subkeys);
    // Below the root the path is empty, so the child's name stands alone, without a leading
    // backslash.
    for (const std::wstring& name : subkeys)
        if (!DumpKey(hive, mirror, path.empty() ? name : path + L"\\" + name))
            return false;
    return true;
}

} // namespace

uint32_t SplitRegistryValueType(const std::wstring& mirrorKey, std::wstring* valueName)
{
    // Searching from the end lets a value name hold colons itself: "a:b:sz" gives the name "a:b"
    // and the word "sz".
    const size_t colon = mirrorKey.rfind(L':');
    if (colon == std::wstring::npos)
        return kMirrorTypeNone;
    // The name is handed out before the word is checked, so it is also set for an unknown word;
    // without a colon it stays untouched.
    if (valueName)
        *valueName = mirrorKey.substr(0, colon);
    const std::wstring word = mirrorKey.substr(colon + 1);
    if (word == L"sz")
        return kMirrorTypeSz;
    if (word == L"dword")
        return kMirrorTypeDword;
    if (word == L"bin")
        return kMirrorTypeBin;
    return kMirrorTypeNone;
}

bool ReadRegistryStringHklm(const std::wstring& keyPath, std::wstring& text,
                            const std::wstring& valueName)
{
    RegistryHive hive;
    if (!LoadRegistryScope(RegistryRoot::LocalMachine, hive) || !RegistryHive::IsValidPath(keyPath) ||
        !hive.KeyExists(keyPath))
        return false;
    // An absent or empty value leaves the caller's text alone, so a fallback can be put there
    // before the call.
    if (const RegistryValue* v = hive.FindValue(keyPath, valueName)) {
        std::wstring value = platform::RegistryTextFromData(v->data);
        if (!value.empty())
            text = value;
    }
    return true;
}

bool WriteRegistryString(const std::wstring& keyPath, const std::wstring& text,
                         const std::wstring& valueName, RegistryRoot root)
{
    RegistryHive hive;
    if (!LoadRegistryScope(root, hive) || !hive.CreateKey(keyPath))
        return false;
    hive.SetValue(keyPath, RegistryValue{valueName, platform::kRegSz,
                                         platform::RegistryDataFromText(text)});
    return SaveRegistryScope(root, hive);
}

bool WriteRegistryDwordHkcu(uint32_t value, const std::wstring& valueName,
                            const std::wstring& keyPath)
{
    RegistryHive hive;
    if (!LoadRegistryScope(RegistryRoot::CurrentUser, hive) || !hive.CreateKey(keyPath))
        return false;
    hive.SetValue(keyPath, RegistryValue{valueName, platform::kRegDword, DwordData(value)});
    return SaveRegistryScope(RegistryRoot::CurrentUser, hive);
}

bool DumpRegistryTree(app::winifile& mirror, const std::wstring& keyPath, RegistryRoot root)
{
    RegistryHive hive;
    if (!LoadRegistryScope(root, hive) || !RegistryHive::IsValidPath(keyPath) || !hive.KeyExists(keyPath))
        return false;
    return DumpKey(hive, mirror, keyPath);
}

bool RestoreRegistryTree(const app::winifile& mirror, const std::wstring& expectedPrefix)
{
    // An empty prefix is refused rather than taken to mean the whole scope.
    if (expectedPrefix.empty() || !RegistryHive::IsValidPath(expectedPrefix))
        return false;
    RegistryHive hive;
    if (!LoadRegistryScope(RegistryRoot::CurrentUser, hive))
        return false;
    for (const auto& [section, keys] : mirror.sections) {
        if (!keys)
            continue;
        // Unescaping works on a copy, because GetHex below still needs the section's name as the
        // mirror holds it.
        std::wstring path = section;
        app::winifile::Unescape(path);
        if (!StartsWithFolded(path, expectedPrefix))
            continue;
        for (const auto& [key, text] : *keys) {
            std::wstring name;
            const uint32_t type = SplitRegistryValueType(key, &name);
            if (type == kMirrorTypeNone)
                continue;
            // Reached only for a key with a known type word, so a section without one creates
            // nothing in the hive.
            if (!hive.CreateKey(path))
                break; // a key that cannot be made: skip its values
            RegistryValue value{name, platform::kRegNone, {}};
            if (type == kMirrorTypeSz) {
                value.type = platform::kRegSz;
                value.data = platform::RegistryDataFromText(text);
            } else if (type == kMirrorTypeBin) {
                size_t count = 0;
                // The first call, without a buffer, asks for the size; the second fills the bytes.
                // With a count of zero the value is still set, with no data.
                mirror.GetHex(section, key, nullptr, &count);
                std::vector<uint8_t> bytes(count);
                if (count)
                    mirror.GetHex(section, key, bytes.data(), &count);
                value.type = platform::kRegBinary;
                value.data.assign(reinterpret_cast<const char*>(bytes.data()), count);
            } else {
                value.type = platform::kRegDword;
                // The text is hexadecimal: "0000001F" is 31 and is stored as 1F 00 00 00.
                value.data = DwordData(ParseUInt32(text, 16));
            }
            hive.SetValue(path, value);
        }
    }
    // One save covers all sections. Nothing is removed beforehand, so values in the hive that the
    // mirror does not name stay.
    return SaveRegistryScope(RegistryRoot::CurrentUser, hive);
}

bool DeleteRegistryTree(const std::wstring& keyPath, RegistryRoot root)
{
    RegistryHive hive;
    if (!LoadRegistryScope(root, hive) || !hive.DeleteTree(keyPath))
        return false;
    return SaveRegistryScope(root, hive);
}
