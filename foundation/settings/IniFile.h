// Two small INI engines that hold INI text as a sorted map of maps:
// app::winifile for wide text (files in UTF-16LE with the mark U+FEFF) and
// app::inifile for narrow bytes (files without any mark).
//
// Unlike the settings store they keep sections and keys sorted (ordinal
// UTF-16 order for the wide engine, byte order for the narrow one), trim
// leading blanks, never stop on a bad line, and escape every special
// character, so that a whole INI text can travel as one value of another:
// TAB "\t", LF "\n", CR "\r", ";" "\s", "=" "\e", backslash "\\". On reading,
// a backslash before any other character drops both, and a final backslash
// stays. A key line that the reader would misread (a key starting with "["
// or a blank, or an empty key with an empty value) is written behind "\_",
// an escape that reads back as nothing; every other line is as before.
//
// Section names are escaped when written but NOT unescaped when read: a name
// holding a backslash reads back with the backslash doubled. The registry
// mirror relies on this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace app {

namespace detail {
// Ordinal order of the engine's character type: UTF-16 units for wide text,
// unsigned bytes for narrow text.
template <class Ch>
struct IniLess {
    bool operator()(const std::basic_string<Ch>& a, const std::basic_string<Ch>& b) const;
};
} // namespace detail

template <class Ch>
class basic_inifile {
public:
    using string_type = std::basic_string<Ch>;
    using key_map = std::map<string_type, string_type, detail::IniLess<Ch>>;
    using section_map = std::map<string_type, std::shared_ptr<key_map>, detail::IniLess<Ch>>;
    // Paths: wide text for the wide engine; native (UTF-8) bytes for the
    // narrow one.
    using path_type = string_type;

    basic_inifile() = default;
    basic_inifile(const basic_inifile& other) { Assign(other); path = other.path; }
    basic_inifile& operator=(const basic_inifile& other)
    {
        if (this != &other) {
            Assign(other);
            path = other.path;
        }
        return *this;
    }
    virtual ~basic_inifile() = default;

    // Replaces the contents with the parsed text.
    void Parse(const string_type& text);
    // Replaces `text` with the text of the store.
    void Serialize(string_type& text) const;

    // Writes the file (the argument, else the stored path, which the argument
    // does not change). False when both are empty or the file cannot be
    // written; the old file then stays as it was.
    bool Save(const path_type& file = path_type());
    // Reads the file; a non-empty argument becomes the stored path. False when
    // there is no path or the file cannot be read (the store unchanged). A
    // wide file of fewer than 14 bytes counts as read and changes nothing.
    bool Load(const path_type& file = path_type());

    void Set(const string_type& section, const string_type& key, const string_type& value);
    bool Find(const string_type& section, const string_type& key, string_type& value) const;
    string_type GetString(const string_type& section, const string_type& key) const;
    // Decimal; absent or not a number gives 21 (wide engine) or 0 (narrow).
    int32_t GetInt(const string_type& section, const string_type& key) const;
    // True for "true" in any ASCII letter case and for exactly "1".
    bool GetBool(const string_type& section, const string_type& key) const;
    // Decodes the hexadecimal value: `count` holds the buffer's size on entry
    // and receives the bytes produced. A null buffer only asks for the size.
    // Characters that are no hexadecimal digit count as 0.
    size_t GetHex(const string_type& section, const string_type& key, uint8_t* bytes,
                  size_t* count) const;
    void SetInt(const string_type& section, const string_type& key, int32_t value);
    // "true" for any non-zero flag.
    void SetBool(const string_type& section, const string_type& key, int flag);
    // Two lower-case digits per byte; at most the first 65536 bytes.
    void SetHex(const string_type& section, const string_type& key, const uint8_t* bytes,
                size_t count);
    // "%08X".
    void SetHexDword(const string_type& section, const string_type& key, uint32_t value);

    // Empties this store and copies the other's contents (not its path).
    basic_inifile& Assign(const basic_inifile& other);
    // Copies the other's values over this store's.
    basic_inifile& Merge(const basic_inifile& other);

    bool EnumSections(std::vector<string_type>& names) const;
    bool EnumKeys(const string_type& section, std::vector<string_type>& keys) const;

    void Clear() { sections.clear(); }
    bool Empty() const { return sections.empty(); }

    static void Escape(string_type& text);
    static void Unescape(string_type& text);
    // Appends the pieces of the text between any of the delimiters; empty
    // pieces are dropped except the one after the last delimiter.
    static void SplitLines(const string_type& text, const string_type& delimiters,
                           std::vector<string_type>& lines);

    section_map sections;
    path_type path;
};

namespace detail {
template <>
bool IniLess<wchar_t>::operator()(const std::wstring& a, const std::wstring& b) const;
template <>
bool IniLess<char>::operator()(const std::string& a, const std::string& b) const;
} // namespace detail

template <>
bool basic_inifile<wchar_t>::Save(const path_type& file);
template <>
bool basic_inifile<char>::Save(const path_type& file);
template <>
bool basic_inifile<wchar_t>::Load(const path_type& file);
template <>
bool basic_inifile<char>::Load(const path_type& file);

using winifile = basic_inifile<wchar_t>;
using inifile = basic_inifile<char>;

extern template class basic_inifile<wchar_t>;
extern template class basic_inifile<char>;

} // namespace app
