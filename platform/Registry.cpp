/*
 * Keeps a registry-like tree of keys and typed values in memory and converts it to and from an
 * INI-style UTF-8 text. ParseText rebuilds the tree through CreateKey and SetValue, and
 * SerializeText writes it back; the escape and value-text helpers come in pairs that must stay
 * inverse to each other. Keys are stored in one flat map under their case-folded full path, so
 * subtree and subkey operations work by comparing path prefixes. The folder and scope file
 * functions only compute where the text belongs.
 */
#include "platform/Registry.h"

#include "foundation/text/Numbers.h"
#include "foundation/text/TextHelpers.h"
#include "foundation/text/Unicode.h"

#include <cstdlib>


namespace platform {

namespace {

std::string EnvOrEmpty(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string StripTrailingSlashes(std::string path)
{
    // The size check keeps a lone "/" intact, as stripping it would turn the root folder into an
    // empty path.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Escapes the characters that structure the text: line breaks, brackets, "=" and the backslash
// itself. Because "=" becomes "\e", the first literal "=" on a value line is the separator, even
// when the name or data contains one. A colon is left as it is.
std::wstring EscapeName(const std::wstring& text)
{
    std::wstring out;
    for (wchar_t c : text) {
        switch (c) {
        case L'\\': out += L"\\\\"; break;
        case L'\n': out += L"\\n"; break;
        case L'\r': out += L"\\r"; break;
        case L'\t': out += L"\\t"; break;
        case L'=': out += L"\\e"; break;
        case L';': out += L"\\s"; break;
        case L'[': out += L"\\["; break;
        case L']': out += L"\\]"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::wstring UnescapeName(const std::wstring& text)
{
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept literally.
        if (text[i] != L'\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        wchar_t n = text[++i];
        switch (n) {
        case L'n': out += L'\n'; break;
        case L'r': out += L'\r'; break;
        case L't': out += L'\t'; break;
        case L'e': out += L'='; break;
        case L's': out += L';'; break;
        default: out += n; break; // "\\", "\[", "\]"
        }
    }
    return out;
}

std::wstring HexOf(const std::string& data)
{
    static const wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring out;
    for (unsigned char b : data) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
    return out;
}

// Fails on an odd length or a non-hex character. In the latter case the data may already hold the
// bytes before it, so use the result only on success.
bool BytesOfHex(const std::wstring& text, std::string& data)
{
    if (text.size() % 2)
        return false;
    data.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        int hi = HexDigitValue(static_cast<uint32_t>(text[i]));
        int lo = HexDigitValue(static_cast<uint32_t>(text[i + 1]));
        if (hi < 0 || lo < 0)
            return false;
        data += static_cast<char>(hi << 4 | lo);
    }
    return true;
}

uint64_t LittleEndian(const std::string& data)
{
    uint64_t v = 0;
    // Goes from the last byte to the first, so the bytes 01 02 give 0x0201, or 513.
    for (size_t i = data.size(); i-- > 0;)
        v = v << 8 | static_cast<unsigned char>(data[i]);
    return v;
}

std::string LittleEndianBytes(uint64_t v, size_t n)
{
    std::string out;
    for (size_t i = 0; i < n; ++i, v >>= 8)
        out += static_cast<char>(v & 0xFF);
    return out;
}

// Tag and text of one value.
void ValueText(const RegistryValue& v, std::wstring& tag, std::wstring& text)
{
    // Written as readable text only if converting to text and back gives the same bytes. A string
    // without its terminator, with data after a null or with an odd byte count fails this test and
    // is written as hex under a "type" tag instead, which loses nothing.
    if ((v.type == kRegSz || v.type == kRegExpandSz) &&
        RegistryDataFromText(RegistryTextFromData(v.data)) == v.data) {
        tag = v.type == kRegSz ? L"sz" : L"expand_sz";
        text = RegistryTextFromData(v.data);
    } else if (v.type == kRegDword && v.data.size() == 4) {
        tag = L"dword";
        text = FormatInt(static_cast<long long>(LittleEndian(v.data)));
    } else if (v.type == kRegQword && v.data.size() == 8) {
        tag = L"qword";
        // Formatted as unsigned, since a value with the top bit set would come out negative
        // through a signed conversion.
        text = WFormat(L"%llu", static_cast<unsigned long long>(LittleEndian(v.data)));
    } else if (v.type == kRegBinary) {
        tag = L"binary";
        text = HexOf(v.data);
    } else if (v.type == kRegMultiSz) {
        tag = L"multi_sz";
        text = HexOf(v.data);
    } else if (v.type == kRegNone) {
        tag = L"none";
        text = HexOf(v.data);
    } else {
        // Also takes the dword and qword values whose data has the wrong size; the number in the
        // tag preserves their type and the hex their exact bytes.
        tag = L"type" + FormatInt(v.type);
        text = HexOf(v.data);
    }
}

bool ValueFromText(const std::wstring& tag, const std::wstring& text, RegistryValue& v)
{
    size_t used = 0;
    if (tag == L"sz" || tag == L"expand_sz") {
        v.type = tag == L"sz" ? kRegSz : kRegExpandSz;
        v.data = RegistryDataFromText(text);
        return true;
    }
    if (tag == L"dword" || tag == L"qword") {
        unsigned long long n = ParseUInt64(text, 10, &used);
        // The whole text must be digits that parse: "12x" stops after 2 of 3 characters and is
        // rejected.
        if (used == 0 || used != text.size())
            return false;
        v.type = tag == L"dword" ? kRegDword : kRegQword;
        // A dword has only 4 bytes, so a larger number is refused rather than cut down to its low
        // half.
        if (v.type == kRegDword && n > UINT32_MAX)
            return false;
        v.data = LittleEndianBytes(n, v.type == kRegDword ? 4 : 8);
        return true;
    }
    if (tag == L"binary")
        v.type = kRegBinary;
    else if (tag == L"multi_sz")
        v.type = kRegMultiSz;
    else if (tag == L"none")
        v.type = kRegNone;
    else if (tag.rfind(L"type", 0) == 0 && tag.size() > 4) {
        v.type = ParseUInt32(tag.substr(4), 10, &used);
        if (used != tag.size() - 4)
            return false;
    } else
        return false;
    return BytesOfHex(text, v.data);
}


} // namespace

std::string RegistryFolder()
{
    std::string dir = EnvOrEmpty("VORN_REGISTRY_DIR");
    if (!dir.empty())
        return StripTrailingSlashes(dir);
    std::string config = EnvOrEmpty("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG convention demands absolute paths; the
    // fallback is .config below HOME.
    if (config.empty() || config[0] != '/') {
        std::string home = EnvOrEmpty("HOME");
        config = StripTrailingSlashes(home) + "/.config";
    }
    return StripTrailingSlashes(config) + "/vorn";
}

std::string RegistryScopeFile(RegistryRoot root)
{
    return RegistryFolder() +
           (root == RegistryRoot::LocalMachine ? "/registry-machine.ini" : "/registry-user.ini");
}

std::wstring RegistryTextFromData(const std::string& data)
{
    std::wstring text = WideFromUtf16LE(data.data(), data.size());
    // Text ends at the first null, as for a C string, which also drops the terminator that
    // RegistryDataFromText appends.
    const size_t zero = text.find(L'\0');
    if (zero != std::wstring::npos)
        text.resize(zero);
    return text;
}

std::string RegistryDataFromText(const std::wstring& text)
{
    std::string data = Utf16LEFromWide(text);
    // Two zero bytes form one UTF-16 null character, so even empty text yields 2 bytes of data.
    data.append(2, '\0');
    return data;
}

// ---------------------------------------------------------------------------

std::wstring RegistryHive::Fold(const std::wstring& text)
{
    std::wstring out = text;
    for (wchar_t& c : out)
        c = FoldAsciiCase(c);
    return out;
}

// Valid paths have no empty component and no null character; the empty path is valid and names the
// root. CreateKey relies on this when it splits at each backslash.
bool RegistryHive::IsValidPath(const std::wstring& path)
{
    if (path.empty())
        return true;
    if (path.front() == L'\\' || path.back() == L'\\')
        return false;
    if (path.find(L"\\\\") != std::wstring::npos)
        return false;
    return path.find(L'\0') == std::wstring::npos;
}

// Replaces the whole content. Malformed lines are skipped one by one, so a damaged line costs only
// itself, or its section if it is a header. A section that appears twice is merged, and the later
// of two values with the same name wins.
void RegistryHive::ParseText(const std::string& utf8)
{
    keys_.clear();
    const std::wstring text = WideFromUtf8(utf8);
    std::wstring current;
    bool inKey = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of(L"\r\n", pos);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring line = text.substr(pos, end - pos);
        pos = end + 1;
        // A "\r\n" pair ends two lines, the second of them empty, so both line-ending styles work.
        if (line.empty())
            continue;
        if (line.front() == L'[') {
            // Cleared before the header is checked, so the values below a broken header are
            // dropped instead of landing in the previous key.
            inKey = false;
            if (line.size() < 2 || line.back() != L']')
                continue;
            current = UnescapeName(line.substr(1, line.size() - 2));
            inKey = CreateKey(current);
            continue;
        }
        if (!inKey)
            continue;
        const size_t eq = line.find(L'=');
        if (eq == std::wstring::npos)
            continue;
        const std::wstring left = line.substr(0, eq);
        // The last colon separates name and tag: names may contain unescaped colons, while the
        // tags have none. "a:b:dword" gives the name "a:b" and the tag "dword".
        const size_t colon = left.rfind(L':');
        if (colon == std::wstring::npos)
            continue;
        RegistryValue v;
        v.name = UnescapeName(left.substr(0, colon));
        if (!ValueFromText(left.substr(colon + 1), UnescapeName(line.substr(eq + 1)), v))
            continue;
        SetValue(current, v);
    }
}

std::string RegistryHive::SerializeText() const
{
    std::wstring text;
    for (const auto& [folded, key] : keys_) {
        // A key without values still gets its header line, so empty keys survive saving and
        // loading.
        text += L"[" + EscapeName(key.path) + L"]\n";
        for (const RegistryValue& v : key.values) {
            std::wstring tag, data;
            ValueText(v, tag, data);
            text += EscapeName(v.name) + L":" + tag + L"=" + EscapeName(data) + L"\n";
        }
    }
    return Utf8FromWide(text);
}

bool RegistryHive::KeyExists(const std::wstring& path) const
{
    // The root exists even when it has no entry in the map yet; it gets one when CreateKey or
    // SetValue needs it.
    return path.empty() || keys_.count(Fold(path)) != 0;
}

bool RegistryHive::CreateKey(const std::wstring& path)
{
    if (!IsValidPath(path))
        return false;
    if (path.empty()) {
        if (!keys_.count(L""))
            keys_[L""] = Key{};
        return true;
    }
    size_t pos = 0;
    // Creates every missing ancestor on the way: for "A\B\C" the prefixes "A", "A\B" and "A\B\C"
    // in turn. Existing keys keep their values and the spelling they were first created with.
    for (;;) {
        size_t slash = path.find(L'\\', pos);
        const std::wstring prefix = path.substr(0, slash);
        const std::wstring folded = Fold(prefix);
        if (!keys_.count(folded))
            keys_[folded] = Key{prefix, {}};
        if (slash == std::wstring::npos)
            return true;
        pos = slash + 1;
    }
}

bool RegistryHive::DeleteTree(const std::wstring& path)
{
    if (path.empty() || !KeyExists(path))
        return false;
    const std::wstring folded = Fold(path);
    // The backslash limits the match to true descendants; without it, deleting "Soft" would also
    // remove "Software".
    const std::wstring below = folded + L"\\";
    for (auto it = keys_.begin(); it != keys_.end();) {
        if (it->first == folded || it->first.rfind(below, 0) == 0)
            it = keys_.erase(it);
        else
            ++it;
    }
    return true;
}

bool RegistryHive::SetValue(const std::wstring& path, const RegistryValue& value)
{
    if (!KeyExists(path))
        return false;
    if (path.empty())
        CreateKey(path);
    Key& key = keys_[Fold(path)];
    for (RegistryValue& v : key.values) {
        // Names match without regard to ASCII case. An existing value keeps its position and the
        // spelling of its name; only type and data change.
        if (EqualsNoCaseAscii(v.name, value.name)) {
            v.type = value.type;
            v.data = value.data;
            return true;
        }
    }
    key.values.push_back(value);
    return true;
}

bool RegistryHive::DeleteValue(const std::wstring& path, const std::wstring& name)
{
    auto it = keys_.find(Fold(path));
    if (it == keys_.end())
        return false;
    auto& values = it->second.values;
    for (auto v = values.begin(); v != values.end(); ++v) {
        if (EqualsNoCaseAscii(v->name, name)) {
            values.erase(v);
            return true;
        }
    }
    return false;
}

const RegistryValue* RegistryHive::FindValue(const std::wstring& path,
                                             const std::wstring& name) const
{
    auto it = keys_.find(Fold(path));
    if (it == keys_.end())
        return nullptr;
    for (const RegistryValue& v : it->second.values)
        if (EqualsNoCaseAscii(v.name, name))
            return &v;
    return nullptr;
}

bool RegistryHive::EnumValues(const std::wstring& path, std::vector<RegistryValue>& values) const
{
    values.clear();
    if (!KeyExists(path))
        return false;
    // The root may exist without a map entry; it then succeeds with an empty list.
    auto it = keys_.find(Fold(path));
    if (it != keys_.end())
        values = it->second.values;
    return true;
}

bool RegistryHive::EnumSubkeys(const std::wstring& path, std::vector<std::wstring>& names) const
{
    names.clear();
    if (!KeyExists(path))
        return false;
    const std::wstring prefix = path.empty() ? std::wstring() : Fold(path) + L"\\";
    for (const auto& [folded, key] : keys_) {
        if (folded.empty() || folded.rfind(prefix, 0) != 0)
            continue;
        // A further backslash after the prefix marks a deeper descendant, and only direct children
        // are listed.
        if (folded.find(L'\\', prefix.size()) != std::wstring::npos)
            continue;
        // Cuts the original spelling at the length of the folded prefix, which works because
        // folding replaces characters one for one: for "Soft" the prefix has 5 characters, and
        // "Soft\Vorn" gives "Vorn".
        names.push_back(key.path.substr(prefix.size()));
    }
    return true;
}

} // namespace platform
