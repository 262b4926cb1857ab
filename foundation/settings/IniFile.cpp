/*
 * Parses, edits and writes INI text, with one template serving both character widths. Load cuts
 * the file's text at the first NUL and hands it to Parse, which splits it into lines and stores
 * each pair through Set; Save turns the maps back into text with Serialize and passes it to the
 * owner-only writer. The typed getters and setters convert to and from strings on top of Find and
 * Set, so text is the one stored form. The inner maps sit behind shared pointers, which is why
 * copying goes through Assign.
 */
#include "foundation/settings/IniFile.h"

#include "foundation/text/Numbers.h"
#include "foundation/text/Unicode.h"
#include "foundation/io/FileApi.h"
#include "foundation/io/PrivateFile.h"

#include <algorithm>
#include <cstring>


namespace app {

namespace {

// Counts bytes before encoding, so the longest value SetHex stores has 131072 digits.
constexpr size_t kMaxHexBytes = 65536;
// The mark counts too: 14 bytes are U+FEFF and six more UTF-16 units.
constexpr size_t kMinWideFileBytes = 14;

template <class Ch>
constexpr Ch C(char c)
{
    return static_cast<Ch>(static_cast<unsigned char>(c));
}

// This pair of overloads lets the shared GetInt pick the parser by its text type.
int32_t ParseIntOf(const std::wstring& text, size_t* used) { return ParseInt32(text, 10, used); }
int32_t ParseIntOf(const std::string& text, size_t* used) { return ParseInt32A(text, 10, used); }

// The unnamed character is a tag that selects the overload; its value is not used.
std::wstring IntText(int32_t v, wchar_t) { return FormatInt(v); }
std::string IntText(int32_t v, char) { return std::to_string(v); }

// A character that is no hexadecimal digit counts as 0.
int HexDigit(uint32_t c)
{
    int d = HexDigitValue(c);
    return d < 0 ? 0 : d;
}

// Narrow characters pass through unsigned char, so the byte 0xE9 gives 233 and not a sign-extended
// number.
template <class Ch>
uint32_t Unit(Ch c)
{
    if constexpr (sizeof(Ch) == 1)
        return static_cast<unsigned char>(c);
    else
        return static_cast<uint32_t>(c);
}

// The reader would take a key line that starts with "[" for a section line,
// trim a key's leading blanks, and skip the one-character line "=" of an
// empty key with an empty value. Such a line starts with an escape that
// stands for nothing (an unknown escape reads back as nothing), which keeps
// the line a key line of the same key. Lines that read back correctly
// without it never get it.
template <class Ch>
bool KeyLineNeedsGuard(const std::basic_string<Ch>& escapedKey, const std::basic_string<Ch>& escapedValue)
{
    // With a value the line has at least two characters ("=x") and passes the reader's length test
    // unaided.
    if (escapedKey.empty())
        return escapedValue.empty();
    // A leading TAB needs no test, because Escape has already turned it into a backslash and "t".
    return escapedKey[0] == C<Ch>('[') || escapedKey[0] == C<Ch>(' ');
}

// Works because Unescape gives "_" no meaning. Adding an escape of that letter there would change
// the keys of files already written with the guard.
template <class Ch>
std::basic_string<Ch> KeyGuard()
{
    return {C<Ch>('\\'), C<Ch>('_')};
}

} // namespace

namespace detail {

template <>
bool IniLess<wchar_t>::operator()(const std::wstring& a, const std::wstring& b) const
{
    // Differs from comparing code points beyond U+FFFF: U+1F600 starts with the unit D83D and so
    // sorts before U+FF01.
    return Utf16Compare(a, b) < 0;
}

template <>
bool IniLess<char>::operator()(const std::string& a, const std::string& b) const
{
    return a < b; // char_traits<char> compares as unsigned bytes
}

} // namespace detail

// Works in one pass, so the backslashes it adds are not escaped again. The semicolon has to be
// replaced because Parse cuts a line at the first one it meets, before any unescaping.
template <class Ch>
void basic_inifile<Ch>::Escape(string_type& text)
{
    string_type out;
    out.reserve(text.size());
    for (Ch c : text) {
        char e = 0;
        switch (Unit(c)) {
        case '\t': e = 't'; break;
        case '\n': e = 'n'; break;
        case '\r': e = 'r'; break;
        case ';': e = 's'; break;
        case '=': e = 'e'; break;
        case '\\': e = '\\'; break;
        default: break;
        }
        if (e) {
            out += C<Ch>('\\');
            out += C<Ch>(e);
        } else {
            out += c;
        }
    }
    text.swap(out);
}

// Reads escapes in pairs from the left, so two backslashes followed by "n" give one backslash and
// the letter, not a line feed.
template <class Ch>
void basic_inifile<Ch>::Unescape(string_type& text)
{
    string_type out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        Ch c = text[i];
        if (Unit(c) != '\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        switch (Unit(text[i + 1])) {
        case 't': out += C<Ch>('\t'); break;
        case 'n': out += C<Ch>('\n'); break;
        case 'r': out += C<Ch>('\r'); break;
        case 's': out += C<Ch>(';'); break;
        case 'e': out += C<Ch>('='); break;
        case '\\': out += C<Ch>('\\'); break;
        default: break; // an unknown escape drops both characters
        }
        // Skips the pair's second character, which could otherwise be taken for the start of
        // another escape.
        ++i;
    }
    text.swap(out);
}

// "a", CR, LF, "b" gives "a" and "b", since the empty piece between CR and LF is dropped. Text
// ending in a delimiter adds an empty last piece, which Parse passes over by its length test.
template <class Ch>
void basic_inifile<Ch>::SplitLines(const string_type& text, const string_type& delimiters,
                                   std::vector<string_type>& lines)
{
    size_t pos = 0;
    for (;;) {
        size_t end = text.find_first_of(delimiters, pos);
        if (end == string_type::npos) {
            lines.push_back(text.substr(pos));
            return;
        }
        if (end > pos)
            lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
}

template <class Ch>
void basic_inifile<Ch>::Parse(const string_type& text)
{
    sections.clear();
    std::vector<string_type> lines;
    // The closing zero ends the array for its conversion to a string.
    const Ch delimiters[] = {C<Ch>('\r'), C<Ch>('\n'), Ch()};
    SplitLines(text, delimiters, lines);

    string_type section;
    const Ch blanks[] = {C<Ch>(' '), C<Ch>('\t'), Ch()};
    for (string_type& line : lines) {
        // A semicolon starts a comment anywhere in the line, section lines included; one that
        // belongs to a key or value arrives here as "\s".
        const size_t semicolon = line.find(C<Ch>(';'));
        if (semicolon != string_type::npos)
            line.resize(semicolon);
        // Only leading blanks go. Those around "=" and at the line's end remain part of the key or
        // value.
        const size_t first = line.find_first_not_of(blanks);
        if (first != string_type::npos && first > 0)
            line.erase(0, first);
        if (line.size() < 2)
            continue;
        // Without a "]" the line is dropped and the previous section stays current. The name is
        // merely remembered here: a section enters the map with its first key, so one without keys
        // leaves no trace.
        if (line[0] == C<Ch>('[')) {
            const size_t close = line.find(C<Ch>(']'));
            if (close != string_type::npos)
                section = line.substr(1, close - 1);
            continue;
        }
        // The split comes before unescaping, so an "=" within a key, written "\e", does not end
        // it. "a=b=c" gives the key "a" and the value "b=c".
        const size_t eq = line.find(C<Ch>('='));
        if (eq == string_type::npos)
            continue;
        string_type key = line.substr(0, eq);
        string_type value = line.substr(eq + 1);
        Unescape(key);
        Unescape(value);
        // A repeated key keeps its last value, and keys ahead of the first section line go under
        // the empty section name.
        Set(section, key, value);
    }
}

template <class Ch>
void basic_inifile<Ch>::Serialize(string_type& text) const
{
    text.clear();
    for (const auto& [name, keys] : sections) {
        string_type escaped = name;
        Escape(escaped);
        text += C<Ch>('[');
        text += escaped;
        text += C<Ch>(']');
        text += C<Ch>('\n');
        for (const auto& [key, value] : *keys) {
            // Copies, because Escape changes its argument in place; the guard test below needs the
            // escaped forms.
            string_type k = key, v = value;
            Escape(k);
            Escape(v);
            if (KeyLineNeedsGuard(k, v))
                text += KeyGuard<Ch>();
            text += k;
            text += C<Ch>('=');
            text += v;
            text += C<Ch>('\n');
        }
    }
}

template <>
bool basic_inifile<wchar_t>::Save(const path_type& file)
{
    const path_type& target = file.empty() ? path : file;
    if (target.empty())
        return false;
    std::wstring text;
    Serialize(text);
    std::string bytes;
    // The mark goes in front of the text, where Load expects to strip it.
    AppendUtf16LE(bytes, std::wstring(1, wchar_t(0xFEFF)));
    AppendUtf16LE(bytes, text);
    return vt::WritePrivateFileReplacing(NativePath(target), bytes);
}

// The path is already in native bytes and the text is written as it stands, without conversion or
// mark.
template <>
bool basic_inifile<char>::Save(const path_type& file)
{
    const path_type& target = file.empty() ? path : file;
    if (target.empty())
        return false;
    std::string text;
    Serialize(text);
    return vt::WritePrivateFileReplacing(target, text);
}

template <>
bool basic_inifile<wchar_t>::Load(const path_type& file)
{
    // The path is stored before the read is tried, so after a failed Load a Save without argument
    // goes to the new path.
    if (!file.empty())
        path = file;
    if (path.empty())
        return false;
    std::string bytes;
    if (!vt::ReadWholeFile(NativePath(path), bytes))
        return false;
    if (bytes.size() < kMinWideFileBytes)
        return true;
    std::wstring text = WideFromUtf16LE(bytes.data(), bytes.size());
    const size_t zero = text.find(L'\0');
    if (zero != std::wstring::npos)
        text.resize(zero);
    // Left in place, the mark would stand before the "[" of the first line, which would then not
    // be seen as a section line.
    if (!text.empty() && text.front() == 0xFEFF)
        text.erase(0, 1);
    Parse(text);
    return true;
}

template <>
bool basic_inifile<char>::Load(const path_type& file)
{
    if (!file.empty())
        path = file;
    if (path.empty())
        return false;
    std::string bytes;
    if (!vt::ReadWholeFile(path, bytes))
        return false;
    const size_t zero = bytes.find('\0');
    if (zero != std::string::npos)
        bytes.resize(zero);
    Parse(bytes);
    return true;
}

// Creates the section on first use and overwrites an existing value.
template <class Ch>
void basic_inifile<Ch>::Set(const string_type& section, const string_type& key,
                            const string_type& value)
{
    auto& keys = sections[section];
    if (!keys)
        keys = std::make_shared<key_map>();
    (*keys)[key] = value;
}

// Leaves `value` untouched when nothing is found, which GetString relies on to return an empty
// string. Only Find can therefore tell an absent key from an empty value.
template <class Ch>
bool basic_inifile<Ch>::Find(const string_type& section, const string_type& key,
                             string_type& value) const
{
    auto s = sections.find(section);
    if (s == sections.end() || !s->second)
        return false;
    auto k = s->second->find(key);
    if (k == s->second->end())
        return false;
    value = k->second;
    return true;
}

template <class Ch>
typename basic_inifile<Ch>::string_type basic_inifile<Ch>::GetString(const string_type& section,
                                                                     const string_type& key) const
{
    string_type value;
    Find(section, key, value);
    return value;
}

template <class Ch>
int32_t basic_inifile<Ch>::GetInt(const string_type& section, const string_type& key) const
{
    // The character size tells the two engines apart.
    const int32_t fallback = sizeof(Ch) == 1 ? 0 : 21;
    string_type value;
    if (!Find(section, key, value))
        return fallback;
    size_t used = 0;
    int32_t v = ParseIntOf(value, &used);
    // No characters used means that no number was read; a stored "0" is a number and does not
    // bring the fallback.
    return used ? v : fallback;
}

// Letters are lowered by hand, so the locale has no influence. The whole value must match: "1 "
// and "yes" are both false.
template <class Ch>
bool basic_inifile<Ch>::GetBool(const string_type& section, const string_type& key) const
{
    string_type value;
    if (!Find(section, key, value))
        return false;
    if (value.size() == 1 && value[0] == C<Ch>('1'))
        return true;
    static const char kTrue[] = "true";
    if (value.size() != 4)
        return false;
    for (size_t i = 0; i < 4; ++i) {
        uint32_t c = Unit(value[i]);
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        if (c != static_cast<uint32_t>(kTrue[i]))
            return false;
    }
    return true;
}

template <class Ch>
size_t basic_inifile<Ch>::GetHex(const string_type& section, const string_type& key,
                                 uint8_t* bytes, size_t* count) const
{
    if (!count)
        return 0;
    string_type value;
    if (!Find(section, key, value)) {
        *count = 0;
        return 0;
    }
    // An odd digit count rounds up: "abc" asks for 2 bytes.
    if (!bytes) {
        *count = (value.size() + 1) / 2;
        return *count;
    }
    // Stops at the end of the value or of the buffer, whichever comes first; a longer value is cut
    // without an error.
    const size_t digits = std::min(value.size(), *count * 2);
    size_t produced = 0;
    for (size_t i = 0; i < digits; ++i) {
        const int nibble = HexDigit(Unit(value[i]));
        // The first digit of a pair opens a byte as its high half and the second fills the low
        // half. "abc" gives AB and then C0, the missing last digit counting as 0.
        if (i % 2 == 0) {
            bytes[produced++] = static_cast<uint8_t>(nibble << 4);
        } else {
            bytes[produced - 1] = static_cast<uint8_t>(bytes[produced - 1] | nibble);
        }
    }
    *count = produced;
    return produced;
}

template <class Ch>
void basic_inifile<Ch>::SetInt(const string_type& section, const string_type& key, int32_t value)
{
    Set(section, key, IntText(value, Ch()));
}

template <class Ch>
void basic_inifile<Ch>::SetBool(const string_type& section, const string_type& key, int flag)
{
    static const char* const kWords[] = {"false", "true"};
    const char* word = kWords[flag != 0 ? 1 : 0];
    Set(section, key, string_type(word, word + std::strlen(word)));
}

// A null pointer stores an empty value and does not leave the key as it was.
template <class Ch>
void basic_inifile<Ch>::SetHex(const string_type& section, const string_type& key,
                               const uint8_t* bytes, size_t count)
{
    static const char kDigits[] = "0123456789abcdef";
    if (!bytes)
        count = 0;
    count = std::min(count, kMaxHexBytes);
    string_type text;
    text.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        text += C<Ch>(kDigits[bytes[i] >> 4]);
        text += C<Ch>(kDigits[bytes[i] & 0x0F]);
    }
    Set(section, key, text);
}

// Formatted as narrow text and copied character by character, which suits both widths because the
// digits are ASCII. 0x1F becomes "0000001F", in upper case unlike SetHex.
template <class Ch>
void basic_inifile<Ch>::SetHexDword(const string_type& section, const string_type& key,
                                    uint32_t value)
{
    const std::string text = AFormat("%08X", value);
    Set(section, key, string_type(text.begin(), text.end()));
}

template <class Ch>
basic_inifile<Ch>& basic_inifile<Ch>::Assign(const basic_inifile& other)
{
    // Clearing first would empty the source too if both were the same store.
    if (this == &other)
        return *this;
    sections.clear();
    for (const auto& [name, keys] : other.sections)
        if (keys)
            sections[name] = std::make_shared<key_map>(*keys);
    return *this;
}

// The other store wins where both have a key; keys found only in this store stay.
template <class Ch>
basic_inifile<Ch>& basic_inifile<Ch>::Merge(const basic_inifile& other)
{
    if (this == &other)
        return *this;
    for (const auto& [name, keys] : other.sections)
        if (keys)
            for (const auto& [key, value] : *keys)
                Set(name, key, value);
    return *this;
}

// Names come in the map's sorted order; false means that the store has no sections.
template <class Ch>
bool basic_inifile<Ch>::EnumSections(std::vector<string_type>& names) const
{
    names.clear();
    for (const auto& entry : sections)
        names.push_back(entry.first);
    return !names.empty();
}

// The list is emptied even when the section is unknown.
template <class Ch>
bool basic_inifile<Ch>::EnumKeys(const string_type& section, std::vector<string_type>& keys) const
{
    keys.clear();
    auto s = sections.find(section);
    if (s == sections.end() || !s->second)
        return false;
    for (const auto& entry : *s->second)
        keys.push_back(entry.first);
    return !keys.empty();
}

// The member templates are defined in this file, so both engines are instantiated here. Another
// character type would need its own line here as well as its own Save, Load and IniLess.
template class basic_inifile<wchar_t>;
template class basic_inifile<char>;

} // namespace app
