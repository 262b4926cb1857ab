/*
 * Keeps named settings as text in memory and converts them on the way in and out. Loading turns
 * file bytes into wide text, which Parse splits into keys and stores through Put; saving goes back
 * through Serialize, which escapes whatever Parse would take for syntax. Reads use Lookup, which
 * never creates a key, while setters mark the store modified before calling Put, which leaves that
 * flag alone. Loads and saves settle the flag by whether the path is the store's own. The program
 * folder must be set before the default file name is first asked for, because that name is then
 * kept.
 */
#include "foundation/settings/Profile.h"

#include "foundation/text/TextHelpers.h"

#include "foundation/io/Buffer.h"
#include "foundation/text/Cp932.h"
#include "foundation/text/Numbers.h"
#include "foundation/text/Unicode.h"
#include "foundation/io/FileApi.h"
#include "foundation/io/PrivateFile.h"

#include <algorithm>

namespace {

// EscapeProfileText counts these limits after escaping and Parse after unescaping, so 40 line
// feeds in a name, 80 units once escaped, are written as 39.
constexpr size_t kNameLimit = 79;    // section names and keys, in UTF-16 units
constexpr size_t kValueLimit = 8191; // values, in UTF-16 units
constexpr wchar_t kByteOrderMark = 0xFEFF;

std::wstring& ProgramFolder()
{
    static std::wstring folder;
    return folder;
}

// Any other text counts as true, including the empty text, "no" and "00".
bool BoolFromText(const std::wstring& text)
{
    return !(EqualsNoCaseAscii(text, L"false") || EqualsNoCaseAscii(text, L"0"));
}

// Reads up to `count` decimal numbers separated by single commas, as the C
// library's scanf with "%d,%d,..." would; returns how many were read.
int ScanCommaInts(const std::wstring& text, int32_t* out, int count)
{
    // Entries of out that are not reached stay as the caller filled them, which is how defaults
    // survive: "10,20,x" writes 10 and 20 and returns 2.
    size_t pos = 0;
    int got = 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != L',')
                break;
            ++pos;
        }
        size_t used = 0;
        int32_t v = ParseInt32(std::wstring_view(text).substr(pos), 10, &used);
        if (used == 0)
            break;
        pos += used;
        out[i] = v;
        ++got;
    }
    return got;
}

// Each escape is exactly two characters, which EscapeProfileText counts on; null means the
// character is written as it is.
const wchar_t* EscapeOf(wchar_t c)
{
    switch (c) {
    case L'\\': return L"\\\\";
    case L'\n': return L"\\n";
    case L'\t': return L"\\t";
    case L'=': return L"\\e";
    case L'\r': return L"\\r";
    case L';': return L"\\s";
    default: return nullptr;
    }
}

// Ordering by UTF-16 units differs from ordering by code point: U+1F600 starts with the unit D83D
// and so sorts before U+FF01.
bool LessByUtf16(const std::wstring& a, const std::wstring& b)
{
    return Utf16Compare(a, b) < 0;
}

} // namespace

// ---------------------------------------------------------------------------

std::wstring EscapeProfileText(const std::wstring& text, size_t maxUnits)
{
    std::wstring out;
    size_t units = 0;
    for (wchar_t c : text) {
        const wchar_t* esc = EscapeOf(c);
        const size_t need = esc ? 2 : (static_cast<uint32_t>(c) > 0xFFFF ? 2 : 1);
        // Stopping ahead of an item that does not fit keeps pairs whole: with 78 of 79 units used,
        // a tab is left out and the text ends at 78.
        if (units + need > maxUnits)
            break;
        if (esc)
            out += esc;
        else
            out += c;
        units += need;
    }
    return out;
}

std::wstring UnescapeProfileText(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c != L'\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        wchar_t n = text[i + 1];
        wchar_t r = 0;
        switch (n) {
        case L'\\': r = L'\\'; break;
        case L'n': r = L'\n'; break;
        case L't': r = L'\t'; break;
        case L'e': r = L'='; break;
        case L'r': r = L'\r'; break;
        case L's': r = L';'; break;
        default: break;
        }
        if (r) {
            out += r;
        } else {
            out += c;
            out += n;
        }
        // Both characters are consumed, so an escaped backslash followed by n gives a backslash
        // and an n, not a line feed.
        ++i;
    }
    return out;
}

void SetProfileProgramFolder(const std::wstring& folder) { ProgramFolder() = folder; }

const std::wstring& GetProfileProgramFolder() { return ProgramFolder(); }

std::wstring JoinProfilePath(const std::wstring& folder, const std::wstring& name)
{
    if (folder.empty())
        return name;
    if (folder.back() == L'/')
        return folder + name;
    return folder + L"/" + name;
}

// ---------------------------------------------------------------------------

CProfileEntry::CProfileEntry(std::wstring keyName) : key(std::move(keyName)) {}
CProfileEntry::~CProfileEntry() = default;

CProfileSection::CProfileSection(std::wstring sectionName) : name(std::move(sectionName)) {}
CProfileSection::~CProfileSection() = default;

CProfile::CProfile() = default;
CProfile::~CProfile() = default;

// Works out the default name once and keeps it, so a later change of the program folder no longer
// affects this store. The store stays unbound.
std::wstring CProfile::GetFileName()
{
    if (file_name_.empty())
        file_name_ = JoinProfilePath(GetProfileProgramFolder(), L"profile.ini");
    return file_name_;
}

void CProfile::SetFileName(const std::wstring& path)
{
    file_name_ = path;
    file_name_bound_ = true;
}

// Matches the name exactly, case included. The store owns the result, whose address survives
// growth and sorting of the list but not deletion, Clear or Parse. A section created here starts
// empty, so the caller has to add a key, as Put does.
CProfileSection* CProfile::FindSection(const std::wstring& name, bool create)
{
    for (auto& s : sections_)
        if (s->name == name)
            return s.get();
    if (!create)
        return nullptr;
    sections_.push_back(std::make_unique<CProfileSection>(name));
    return sections_.back().get();
}

CProfileEntry* CProfile::FindEntry(CProfileSection* section, const std::wstring& key, bool create)
{
    if (!section)
        return nullptr;
    for (auto& e : section->entries)
        if (e->key == key)
            return e.get();
    if (!create)
        return nullptr;
    section->entries.push_back(std::make_unique<CProfileEntry>(key));
    return section->entries.back().get();
}

void CProfile::SetEntryValue(CProfileEntry* entry, const std::wstring& text)
{
    if (!entry)
        return;
    const size_t length = Utf16Length(text);
    // Capacity is only a recorded number; the string manages its own memory. From 0, a length of
    // 200 gives 328, which holds up to length 327; length 328 raises it to 456.
    if (length >= entry->capacity)
        entry->capacity = static_cast<uint32_t>(std::min<size_t>(length + 128, UINT32_MAX));
    entry->value = text;
    entry->has_value = true;
}

void CProfile::Delete(const std::wstring& section)
{
    // Set before the search, so deleting a section that does not exist also marks the store
    // modified.
    modified_ = true;
    auto it = std::find_if(sections_.begin(), sections_.end(),
                           [&](const auto& s) { return s->name == section; });
    if (it != sections_.end())
        sections_.erase(it);
}

void CProfile::Delete(const std::wstring& section, const std::wstring& key)
{
    modified_ = true;
    auto it = std::find_if(sections_.begin(), sections_.end(),
                           [&](const auto& s) { return s->name == section; });
    if (it == sections_.end())
        return;
    auto& entries = (*it)->entries;
    auto e = std::find_if(entries.begin(), entries.end(),
                          [&](const auto& x) { return x->key == key; });
    if (e == entries.end())
        return;
    // Removing the last key takes its section along, which keeps empty sections out of the store.
    if (entries.size() == 1)
        sections_.erase(it);
    else
        entries.erase(e);
}

void CProfile::Clear() { sections_.clear(); }

// Appends to names without clearing it, and returns true even for an empty store.
bool CProfile::EnumSections(std::vector<std::wstring>& names) const
{
    for (const auto& s : sections_)
        names.push_back(s->name);
    return true;
}

bool CProfile::EnumKeys(const std::wstring& section, std::vector<std::wstring>& keys) const
{
    for (const auto& s : sections_) {
        if (s->name != section)
            continue;
        for (const auto& e : s->entries)
            keys.push_back(e->key);
        return true;
    }
    return false;
}

CProfile& CProfile::CopyTo(CProfile& target) const
{
    if (&target == this)
        return target;
    bool copied = false;
    for (const auto& s : sections_) {
        for (const auto& e : s->entries) {
            target.Put(s->name, e->key, e->value);
            copied = true;
        }
    }
    // Put does not touch the flag, so it is set here; a source without keys leaves the target's
    // flag alone.
    if (copied)
        target.modified_ = true;
    return target;
}

const CProfileEntry* CProfile::Lookup(const std::wstring& section, const std::wstring& key) const
{
    for (const auto& s : sections_) {
        if (s->name != section)
            continue;
        for (const auto& e : s->entries)
            if (e->key == key)
                return e.get();
        return nullptr;
    }
    return nullptr;
}

// Creates the section and key as needed. Parse fills the store through here too, so the modified
// flag is left to the callers.
void CProfile::Put(const std::wstring& section, const std::wstring& key, const std::wstring& text)
{
    SetEntryValue(FindEntry(FindSection(section, true), key, true), text);
}

// Getters -------------------------------------------------------------------

std::wstring CProfile::GetString(const std::wstring& section, const std::wstring& key,
                                 const std::wstring& def) const
{
    const CProfileEntry* e = Lookup(section, key);
    return e ? e->value : def;
}

int32_t CProfile::GetInt(const std::wstring& section, const std::wstring& key, int32_t def) const
{
    const CProfileEntry* e = Lookup(section, key);
    if (!e)
        return def;
    return ParseInt32(e->value, 10);
}

int32_t CProfile::GetIntOrZero(const std::wstring& section, const std::wstring& key) const
{
    return GetInt(section, key, 0);
}

// Writes even when the key exists, so the store ends up modified and the stored text becomes the
// plain form of the number read.
void CProfile::GetIntAndStore(const std::wstring& section, const std::wstring& key, int32_t def)
{
    SetInt(section, key, GetInt(section, key, def));
}

bool CProfile::GetBool(const std::wstring& section, const std::wstring& key, bool def) const
{
    const CProfileEntry* e = Lookup(section, key);
    return e ? BoolFromText(e->value) : def;
}

int32_t CProfile::GetBoolAsInt(const std::wstring& section, const std::wstring& key,
                               int32_t def) const
{
    const CProfileEntry* e = Lookup(section, key);
    if (!e)
        return def == 1 ? 1 : 0;
    return BoolFromText(e->value) ? 1 : 0;
}

bool CProfile::GetBoolOrFalse(const std::wstring& section, const std::wstring& key) const
{
    return GetBool(section, key, false);
}

uint32_t CProfile::GetHex(const std::wstring& section, const std::wstring& key, uint32_t def) const
{
    const CProfileEntry* e = Lookup(section, key);
    if (!e)
        return def;
    return ParseUInt32(e->value, 16);
}

// A default passes through the same text form as a stored value and loses its top byte. The text
// "255,128,0" gives 255 + 128 * 256 = 33023.
uint32_t CProfile::GetTaskColor(const std::wstring& key, uint32_t def) const
{
    const CProfileEntry* e = Lookup(L"Task", key);
    const std::wstring text = e ? e->value
                                : WFormat(L"%d,%d,%d", def & 0xFF, (def >> 8) & 0xFF,
                                          (def >> 16) & 0xFF);
    int32_t c[3] = {0, 0, 0};
    ScanCommaInts(text, c, 3);
    // Masking keeps each part inside its own byte: a stored 300 becomes 44, and -1 becomes 255.
    return (static_cast<uint32_t>(c[0]) & 0xFF) | ((static_cast<uint32_t>(c[1]) & 0xFF) << 8) |
           ((static_cast<uint32_t>(c[2]) & 0xFF) << 16);
}

uint32_t CProfile::GetColorRgba(const std::wstring& section, const std::wstring& key,
                                uint32_t def) const
{
    const CProfileEntry* e = Lookup(section, key);
    const std::wstring text = e ? e->value
                                : WFormat(L"%d,%d,%d,%d", def & 0xFF, (def >> 8) & 0xFF,
                                          (def >> 16) & 0xFF, (def >> 24) & 0xFF);
    // Alpha starts at 255 and stays so when only three numbers are read: "1,2,3" gives 0xFF030201.
    int32_t c[4] = {0, 0, 0, 255};
    ScanCommaInts(text, c, 4);
    return (static_cast<uint32_t>(c[0]) & 0xFF) | ((static_cast<uint32_t>(c[1]) & 0xFF) << 8) |
           ((static_cast<uint32_t>(c[2]) & 0xFF) << 16) |
           ((static_cast<uint32_t>(c[3]) & 0xFF) << 24);
}

double CProfile::GetBaselineskip(double def) const
{
    const CProfileEntry* e = Lookup(keys::ExportExcelBaselineskip.section(), keys::ExportExcelBaselineskip.name());
    // A default goes through "%f" and keeps six decimals, so 1.23456789 comes back as 1.234568.
    return ParseReal(e ? e->value : WFormat(L"%f", def));
}

std::string CProfile::GetDocumentEncoding() const
{
    const CProfileEntry* e = Lookup(keys::DocumentEncoding.section(), keys::DocumentEncoding.name());
    return e ? Cp932FromWide(e->value) : std::string("UTF-16LE");
}

// Setters -------------------------------------------------------------------

void CProfile::SetString(const std::wstring& section, const std::wstring& key,
                         const std::wstring& text)
{
    modified_ = true;
    Put(section, key, text);
}

void CProfile::SetString(const std::wstring& section, const std::wstring& key, const wchar_t* text)
{
    modified_ = true;
    if (text)
        Put(section, key, text);
}

void CProfile::SetInt(const std::wstring& section, const std::wstring& key, int32_t value)
{
    SetString(section, key, FormatInt(value));
}

void CProfile::SetBool(const std::wstring& section, const std::wstring& key, int32_t flag)
{
    SetString(section, key, flag == 1 ? L"true" : L"false");
}

void CProfile::SetTaskColor(const std::wstring& key, uint32_t color)
{
    SetString(L"Task", key,
              WFormat(L"%d,%d,%d", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
}

void CProfile::SetBaselineskip(float value)
{
    std::wstring text = FormatRealTrimmed(static_cast<double>(value));
    // A whole number gains a decimal part, so "12" is stored as "12.0"; text that does not end in
    // a digit is left alone.
    if (text.find(L'.') == std::wstring::npos && !text.empty() && text.back() >= L'0' &&
        text.back() <= L'9')
        text += L".0";
    SetText(keys::ExportExcelBaselineskip, text);
}

// Text ------------------------------------------------------------------------

void CProfile::Parse(const std::wstring& input)
{
    // Parsing replaces the contents and does not merge with them. Within the text, a repeated
    // section continues the earlier one and a repeated key takes the last value.
    Clear();
    std::wstring_view text(input);
    if (!text.empty() && text.front() == kByteOrderMark)
        text.remove_prefix(1);

    // Keys ahead of any section line are filed under the empty name.
    std::wstring section;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of(L"\r\n", pos);
        if (end == std::wstring_view::npos)
            end = text.size();
        std::wstring line(text.substr(pos, end - pos));
        // With CR LF line ends, the LF then yields an empty line, which is skipped.
        pos = end + 1;
        if (line.empty())
            continue;

        const size_t semicolon = line.find(L';');
        // Cutting before unescaping drops comments but spares escaped semicolons, which still read
        // "\s" at this point.
        if (semicolon != std::wstring::npos)
            line.resize(semicolon);
        // Comment lines have shrunk to nothing here. A single leftover character is passed over as
        // well, so it does not reach the break below.
        if (line.size() < 2)
            continue;

        // The equals sign decides first, so "[a=b]" is taken as a key line. Serialize writes that
        // sign as "\e" in names, which keeps its section lines free of it.
        const size_t eq = line.find(L'=');
        if (eq == std::wstring::npos) {
            if (line[0] != L'[')
                break; // a line that is neither section nor key ends the file
            size_t close = line.rfind(L']');
            std::wstring inner = close == std::wstring::npos ? line.substr(1)
                                                             : line.substr(1, close - 1);
            // Only the current name changes here. The first Put creates the section, so a section
            // line without keys leaves nothing in the store.
            section = Utf16Cut(UnescapeProfileText(inner), kNameLimit);
            continue;
        }

        std::wstring key, value;
        if (eq == 0) {
            value = UnescapeProfileText(line.substr(1));
        } else {
            key = UnescapeProfileText(line.substr(0, eq));
            size_t start = eq + 1;
            // Extra signs before the value are skipped and the next one ends it: "k==a=b" stores
            // "a" under "k".
            while (start < line.size() && line[start] == L'=')
                ++start;
            size_t stop = line.find(L'=', start);
            if (stop == std::wstring::npos)
                stop = line.size();
            value = UnescapeProfileText(line.substr(start, stop - start));
        }
        Put(section, Utf16Cut(key, kNameLimit), Utf16Cut(value, kValueLimit));
    }
    // LoadFrom sets the flag again afterwards, because text from another file still has to reach
    // the store's own.
    modified_ = false;
}

void CProfile::Serialize(std::wstring& text)
{
    auto bySection = [](const auto& a, const auto& b) { return LessByUtf16(a->name, b->name); };
    auto byKey = [](const auto& a, const auto& b) { return LessByUtf16(a->key, b->key); };
    // Sorting moves only the owning pointers, so sections and entries handed out earlier stay
    // valid, but the order seen through Sections and the Enum methods changes.
    std::stable_sort(sections_.begin(), sections_.end(), bySection);
    text.clear();
    for (auto& s : sections_) {
        std::stable_sort(s->entries.begin(), s->entries.end(), byKey);
        // The empty section name sorts first and is written as "[]", which Parse reads back as the
        // empty name.
        text += L'[';
        text += EscapeProfileText(s->name, kNameLimit);
        text += L"]\n";
        for (const auto& e : s->entries) {
            text += EscapeProfileText(e->key, kNameLimit);
            text += L'=';
            text += EscapeProfileText(e->value, kValueLimit);
            text += L'\n';
        }
    }
}

// Files -----------------------------------------------------------------------

bool CProfile::IsOwnFile(const std::wstring& path) { return path == GetFileName(); }

bool CProfile::Load() { return LoadFrom(GetFileName()); }

bool CProfile::Load(const std::wstring& path)
{
    // The name is taken before reading because LoadFrom compares the path with it to settle the
    // modified flag.
    if (!file_name_bound_)
        file_name_ = path;
    return LoadFrom(path);
}

bool CProfile::LoadFrom(const std::wstring& path)
{
    vt::buffer bytes;
    if (path.empty() || !LoadFileToBuffer(path, bytes))
        return false;
    std::wstring text = WideFromUtf16LE(bytes.data(), bytes.size());
    const size_t zero = text.find(L'\0');
    if (zero != std::wstring::npos)
        text.resize(zero);
    Parse(text);
    // The store now matches its own file; contents read from any other file
    // still have to reach it.
    modified_ = !IsOwnFile(path);
    return true;
}

bool CProfile::Save() { return SaveTo(GetFileName()); }

bool CProfile::Save(const std::wstring& path)
{
    if (!file_name_bound_)
        file_name_ = path;
    return SaveTo(path);
}

bool CProfile::SaveTo(const std::wstring& path)
{
    if (path.empty())
        return false;
    std::wstring text;
    Serialize(text);
    std::string bytes;
    // An empty store is written as a file of zero bytes, without the mark.
    if (!text.empty()) {
        AppendUtf16LE(bytes, std::wstring(1, kByteOrderMark));
        AppendUtf16LE(bytes, text);
    }
    if (!vt::WritePrivateFileReplacing(NativePath(path), bytes))
        return false;
    // Paths are compared as text, so another spelling of the same file counts as a different one.
    // After an export the flag stays, since the store's own file was not written.
    if (IsOwnFile(path))
        modified_ = false;
    return true;
}
