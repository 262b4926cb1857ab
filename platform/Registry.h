// The stand-in for the system registry: two INI-backed scopes, the machine
// scope (in place of HKEY_LOCAL_MACHINE) and the user scope (in place of
// HKEY_CURRENT_USER), each one file:
//
//   <folder>/registry-machine.ini and <folder>/registry-user.ini
//
// where <folder> is $VORN_REGISTRY_DIR when set (tests point it into a
// temporary folder), else $XDG_CONFIG_HOME/vorn, else $HOME/.config/vorn.
//
// Keys are paths of names joined by "\" (no empty names); names compare
// without regard to ASCII letter case and keep the case they were created
// with. Values keep their raw data bytes and a type number as the system
// registry does. The file is UTF-8 text:
//
//   [Software\Kestrovia\Vorn.5]
//   InstallLocation:sz=/opt/vorn/vorn
//   Count:dword=5
//   Blob:binary=0aff
//
// one section per key (also for keys without values), one line per value:
// escaped name, ":", type tag, "=", escaped data. Type tags: sz and
// expand_sz (the text, stored data UTF-16LE with a terminating zero), dword
// and qword (decimal), binary, multi_sz and none (lower-case hexadecimal of
// the bytes), and type<N> (hexadecimal bytes) for any other type number N.
// Escapes in names and data: "\\", "\n", "\r", "\t", "\e" (=), "\s" (;),
// "\[", "\]".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform {

enum class RegistryRoot { LocalMachine, CurrentUser };

// Type numbers of registry values.
inline constexpr uint32_t kRegNone = 0;
inline constexpr uint32_t kRegSz = 1;
inline constexpr uint32_t kRegExpandSz = 2;
inline constexpr uint32_t kRegBinary = 3;
inline constexpr uint32_t kRegDword = 4;
inline constexpr uint32_t kRegMultiSz = 7;
inline constexpr uint32_t kRegQword = 11;

// The folder of the scope files (native path, no trailing "/").
std::string RegistryFolder();
// The file of one scope (native path).
std::string RegistryScopeFile(RegistryRoot root);

struct RegistryValue {
    std::wstring name;
    uint32_t type = kRegNone;
    std::string data; // raw bytes
};

// One scope held in memory, read from and written to its file by the
// settings floor (foundation/settings/RegistryScope.h); nothing is shared
// between objects, so each operation of the helpers reads and writes the
// file anew.
class RegistryHive {
public:
    void ParseText(const std::string& utf8);
    std::string SerializeText() const;

    // The empty path names the root, which always exists.
    bool KeyExists(const std::wstring& path) const;
    // Creates the key and any missing parents; false for an invalid path.
    bool CreateKey(const std::wstring& path);
    // Removes the key with all its subkeys; false when absent.
    bool DeleteTree(const std::wstring& path);
    // The key must exist; replaces a value of the same name.
    bool SetValue(const std::wstring& path, const RegistryValue& value);
    bool DeleteValue(const std::wstring& path, const std::wstring& name);
    const RegistryValue* FindValue(const std::wstring& path, const std::wstring& name) const;
    // Values in creation order; false when the key is absent.
    bool EnumValues(const std::wstring& path, std::vector<RegistryValue>& values) const;
    // Names of the direct subkeys, sorted without regard to ASCII case.
    bool EnumSubkeys(const std::wstring& path, std::vector<std::wstring>& names) const;

    // True when the path consists of non-empty names joined by "\".
    static bool IsValidPath(const std::wstring& path);

private:
    struct Key {
        std::wstring path; // as created
        std::vector<RegistryValue> values;
    };
    static std::wstring Fold(const std::wstring& text);

    std::map<std::wstring, Key> keys_; // by folded path
};

// Text of REG_SZ data: UTF-16LE up to the first zero unit.
std::wstring RegistryTextFromData(const std::string& data);
// REG_SZ data of a text: UTF-16LE with its terminating zero.
std::string RegistryDataFromText(const std::wstring& text);

} // namespace platform
