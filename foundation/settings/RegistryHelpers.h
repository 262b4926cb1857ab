// Registry value helpers and the registry mirror: a key with its whole
// subtree dumped into an app::winifile (one section per key, named by the
// key's path; one key per value, the value's name + ":" + "sz", "bin" or
// "dword"), and written back from it. They work on the registry stand-in of
// platform/Registry.h; every operation reads and writes the scope file anew.
#pragma once

#include "foundation/settings/IniFile.h"
#include "platform/Registry.h"

#include <cstdint>
#include <string>

// Type numbers that SplitRegistryValueType returns.
inline constexpr uint32_t kMirrorTypeNone = 0;
inline constexpr uint32_t kMirrorTypeSz = 1;   // "sz"
inline constexpr uint32_t kMirrorTypeBin = 3;  // "bin"
inline constexpr uint32_t kMirrorTypeDword = 4; // "dword"

// Reads a text value of the machine scope. False when the key does not
// exist; true otherwise, also when the value is absent. `text` is replaced
// only by a non-empty value.
bool ReadRegistryStringHklm(const std::wstring& keyPath, std::wstring& text,
                            const std::wstring& valueName);

// Sets a DWORD value in the user scope, creating the key. False when the key
// cannot be created or the scope cannot be written.
bool WriteRegistryDwordHkcu(uint32_t value, const std::wstring& valueName,
                            const std::wstring& keyPath);

// Sets a text value (with its terminating zero) below the given root,
// creating the key. False when the key cannot be created or the scope cannot
// be written.
bool WriteRegistryString(const std::wstring& keyPath, const std::wstring& text,
                         const std::wstring& valueName, platform::RegistryRoot root);

// Adds the key and its whole subtree to the mirror: text values as "sz",
// binary values as "bin" (lower-case hexadecimal, at most 65536 bytes), DWORD
// values as "dword" ("%08X"); values of other types are left out. False when
// the key does not exist or the scope cannot be read.
bool DumpRegistryTree(app::winifile& mirror, const std::wstring& keyPath,
                      platform::RegistryRoot root);

// Writes the mirrored values back into the user scope. The mirror is one read
// back from its file (app::winifile::Load or Parse), whose section names
// still stand escaped: they are unescaped to the real key paths here. Only
// keys at or below `expectedPrefix` (compared without regard to ASCII case)
// are restored; sections outside it are skipped, as are keys without a type
// word this mirror knows. False when the prefix is no valid key path or the
// scope cannot be read or written.
bool RestoreRegistryTree(const app::winifile& mirror, const std::wstring& expectedPrefix);

// Splits a mirror key at its last ":"; `valueName` (when given) receives the
// part before it. Returns kMirrorTypeSz, kMirrorTypeDword, kMirrorTypeBin, or
// kMirrorTypeNone for any other word or a key without ":".
uint32_t SplitRegistryValueType(const std::wstring& mirrorKey, std::wstring* valueName = nullptr);

// Removes a key with its subtree (the shell does so after dumping the
// framework's layout). False when the key is absent or the scope cannot be
// written.
bool DeleteRegistryTree(const std::wstring& keyPath, platform::RegistryRoot root);
