// CProfile: the program's settings store. Named sections of keys with text
// values, kept in creation order in memory and read from and written to an
// INI-style UTF-16LE file. Typed getters and setters convert numbers, flags
// and colours to and from fixed text forms; a getter never changes the store.
//
// File format: UTF-16LE with the mark U+FEFF; "[section]" lines and
// "key=value" lines, each ended by LF; backslash, LF, TAB, "=", CR and ";"
// are escaped as "\\", "\n", "\t", "\e", "\r", "\s". Names and keys are cut
// to 79 UTF-16 units and values to 8191 (never inside an escape pair);
// sections and keys are written in ordinal UTF-16 order.
//
// Where the store lives: SetFileName binds the store to its file. Once bound,
// loading or saving under another name (an import or export) never moves the
// binding, and the modified flag keeps telling whether the bound file is
// behind the store. A store that was never bound takes the name of the file
// it last loaded or saved.
#pragma once

#include "foundation/settings/SettingKeys.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One key.
class CProfileEntry {
public:
    explicit CProfileEntry(std::wstring keyName);
    virtual ~CProfileEntry();
    CProfileEntry(const CProfileEntry&) = delete;
    CProfileEntry& operator=(const CProfileEntry&) = delete;

    // The key's name, fixed at creation.
    std::wstring key;
    // The value text; has_value is false until the first value is set.
    std::wstring value;
    bool has_value = false;
    // Size of the value buffer in characters; grows to length + 128 when a
    // value reaches it, never shrinks.
    uint32_t capacity = 0;
};

// One section; never empty in a consistent store.
class CProfileSection {
public:
    explicit CProfileSection(std::wstring sectionName);
    virtual ~CProfileSection();
    CProfileSection(const CProfileSection&) = delete;
    CProfileSection& operator=(const CProfileSection&) = delete;

    std::wstring name;
    // Keys in creation order (sorted by Serialize).
    std::vector<std::unique_ptr<CProfileEntry>> entries;
};

class CProfile {
public:
    CProfile();
    virtual ~CProfile();
    CProfile(const CProfile&) = delete;
    CProfile& operator=(const CProfile&) = delete;

    // The store's file; when none was set it becomes the program's folder
    // (SetProfileProgramFolder) followed by "profile.ini".
    virtual std::wstring GetFileName();
    // Binds the store to this file (see the header comment).
    virtual void SetFileName(const std::wstring& path);
    // True once SetFileName has bound the store.
    bool IsFileNameBound() const { return file_name_bound_; }

    // Lookup and change ----------------------------------------------------
    CProfileSection* FindSection(const std::wstring& name, bool create);
    CProfileEntry* FindEntry(CProfileSection* section, const std::wstring& key, bool create);
    void SetEntryValue(CProfileEntry* entry, const std::wstring& text);
    // Removes the whole section.
    void Delete(const std::wstring& section);
    // Removes one key (the section too when it was its only key).
    void Delete(const std::wstring& section, const std::wstring& key);
    // Deletes every section; the modified flag is untouched.
    void Clear();
    bool EnumSections(std::vector<std::wstring>& names) const;
    bool EnumKeys(const std::wstring& section, std::vector<std::wstring>& keys) const;
    // Sets every section and key of this store in the target; returns target.
    CProfile& CopyTo(CProfile& target) const;

    // Typed getters ------------------------------------------------------------
    std::wstring GetString(const std::wstring& section, const std::wstring& key,
                           const std::wstring& def) const;
    // Decimal; clamped to the signed 32-bit range; no digits give 0.
    int32_t GetInt(const std::wstring& section, const std::wstring& key, int32_t def) const;
    int32_t GetIntOrZero(const std::wstring& section, const std::wstring& key) const;
    void GetIntAndStore(const std::wstring& section, const std::wstring& key, int32_t def);
    // False only for "false" and "0" in any ASCII letter case.
    bool GetBool(const std::wstring& section, const std::wstring& key, bool def) const;
    // The default counts as true only when it is exactly 1.
    int32_t GetBoolAsInt(const std::wstring& section, const std::wstring& key, int32_t def) const;
    bool GetBoolOrFalse(const std::wstring& section, const std::wstring& key) const;
    // Hexadecimal "%X"; no number gives 0.
    uint32_t GetHex(const std::wstring& section, const std::wstring& key, uint32_t def) const;
    // [Task] key as "r,g,b"; the result is r + g*256 + b*65536.
    uint32_t GetTaskColor(const std::wstring& key, uint32_t def) const;
    // "r,g,b,a"; three numbers give alpha 255.
    uint32_t GetColorRgba(const std::wstring& section, const std::wstring& key, uint32_t def) const;
    // [Export.Excel] "Baselineskip".
    double GetBaselineskip(double def) const;
    // [Document] "Encoding" in code page 932, "UTF-16LE" when absent.
    std::string GetDocumentEncoding() const;

    // Keys of the settings table (SettingKeys.h) -------------------------------
    // With the table's default and the conversions of the getters and
    // setters beside them (GetBool, GetInt, GetString, GetHex; SetBool,
    // SetInt, SetString). The family overloads take the section.
    bool Get(const settings::FlagKey& key) const;
    int32_t Get(const settings::NumberKey& key) const;
    std::wstring Get(const settings::TextKey& key) const;
    uint32_t Get(const settings::HexKey& key) const;
    bool Get(const std::wstring& section, const settings::FlagKey& key) const;
    std::wstring Get(const std::wstring& section, const settings::TextKey& key) const;
    // The stored text of a key of any type, or its default text.
    std::wstring GetText(const settings::Key& key) const;
    std::wstring GetText(const std::wstring& section, const settings::Key& key) const;
    // For a default only known at run time (today's date, a measured width,
    // the value in use): the stored value, else `fallback`.
    bool GetOr(const settings::FlagKey& key, bool fallback) const;
    int32_t GetOr(const settings::NumberKey& key, int32_t fallback) const;
    std::wstring GetOr(const settings::TextKey& key, const std::wstring& fallback) const;
    // The stored text; empty, not the default, when the key is missing (for
    // the steps that must tell a missing key apart).
    std::wstring GetStored(const settings::Key& key) const;
    bool Has(const settings::Key& key) const;
    void Set(const settings::FlagKey& key, bool on);
    void Set(const settings::NumberKey& key, int32_t value);
    void Set(const settings::TextKey& key, const std::wstring& text);
    void Set(const std::wstring& section, const settings::FlagKey& key, bool on);
    void Set(const std::wstring& section, const settings::TextKey& key, const std::wstring& text);
    // Stores the text as it is, whatever the key's type.
    void SetText(const settings::Key& key, const std::wstring& text);
    // Reads a number with its default and stores it back.
    void GetAndStore(const settings::NumberKey& key);
    void Delete(const settings::Key& key);

    // Typed setters (each sets the modified flag) --------------------------------
    void SetString(const std::wstring& section, const std::wstring& key, const std::wstring& text);
    // A null text stores nothing but still sets the modified flag.
    void SetString(const std::wstring& section, const std::wstring& key, const wchar_t* text);
    void SetInt(const std::wstring& section, const std::wstring& key, int32_t value);
    // "true" when the flag is exactly 1, else "false".
    void SetBool(const std::wstring& section, const std::wstring& key, int32_t flag);
    void SetTaskColor(const std::wstring& key, uint32_t color);
    void SetBaselineskip(float value);

    // Files ----------------------------------------------------------------------
    // Reads the store's own file.
    bool Load();
    // Reads the given file; it becomes the store's file unless one is bound.
    // False, with the store unchanged, when the file cannot be read.
    bool Load(const std::wstring& path);
    // Replaces the contents with the parsed text.
    void Parse(const std::wstring& text);
    // Sorts the store's lists and gives the file's text without the mark.
    void Serialize(std::wstring& text);
    // Writes the store's own file; clears the modified flag on success only.
    bool Save();
    // Writes the given file (an export when a different file is bound: the
    // binding and the modified flag stay as they are).
    bool Save(const std::wstring& path);

    bool IsModified() const { return modified_; }
    // For callers that change the lists directly.
    void SetModified(bool modified) { modified_ = modified; }

    const std::vector<std::unique_ptr<CProfileSection>>& Sections() const { return sections_; }

private:
    const CProfileEntry* Lookup(const std::wstring& section, const std::wstring& key) const;
    void Put(const std::wstring& section, const std::wstring& key, const std::wstring& text);
    bool LoadFrom(const std::wstring& path);
    bool SaveTo(const std::wstring& path);
    bool IsOwnFile(const std::wstring& path);

    std::wstring file_name_;
    bool file_name_bound_ = false;
    bool modified_ = false;
    std::vector<std::unique_ptr<CProfileSection>> sections_;
};

// The folder of the running program ("/" at the end or not), which the
// application shell sets at start-up. Empty until set.
void SetProfileProgramFolder(const std::wstring& folder);
const std::wstring& GetProfileProgramFolder();

// Joins a folder and a file name with one "/".
std::wstring JoinProfilePath(const std::wstring& folder, const std::wstring& name);

// The escapes of the profile file, exposed for tests and tools.
// Escapes and cuts the result to maxUnits UTF-16 units without splitting an
// escape pair or a surrogate pair.
std::wstring EscapeProfileText(const std::wstring& text, size_t maxUnits);
// Reverses the escapes; unknown escapes keep both characters.
std::wstring UnescapeProfileText(const std::wstring& text);
