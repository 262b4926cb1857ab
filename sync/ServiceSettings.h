// The built-in values of the sync service and the server descriptors: the
// descriptor key, the key and the two enciphered configuration texts of the
// connection query, the CA file that verifies the service, and the query's
// time-outs. They live in section [Service] of the distribution defaults
// (the "config.ini" beside the program) and are read from that file only:
// the live settings store drops the section when it loads (CVornApp), so
// neither the user's settings file nor a settings import can replace them.
//
//   DescriptorKey, ConnectKey  eight 32-bit words, hexadecimal, separated by
//                              ","; the key is their 32 little-endian bytes
//   Connect, ConnectMarked     the configuration texts for plain ids and for
//                              ids marked with a leading "#"
//   CAFile                     PEM file of trusted authorities; empty: the
//                              system's store
//   ConnectTimeout, Timeout    milliseconds to connect, and for the whole
//                              query (values below 1 take the defaults)
//   UpdateBase                 https address of the update host that the
//                              update check asks (UpdateCheckThread.h)
//
// The keys are wiped when the settings go; nothing here is ever traced.
#pragma once

#include "foundation/io/Buffer.h"
#include "foundation/settings/ConfigDefaults.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

inline constexpr const wchar_t* kServiceSection = kServiceSettingsSection;
inline constexpr int32_t kDefaultConnectTimeoutMs = 10000;
inline constexpr int32_t kDefaultQueryTimeoutMs = 30000;

class CProfile;

struct ServiceSettings {
    ServiceSettings() = default;
    ~ServiceSettings();
    ServiceSettings(const ServiceSettings&) = delete;
    ServiceSettings& operator=(const ServiceSettings&) = delete;

    vt::buffer descriptor_key; // 32 bytes, or empty when the setting is missing or malformed
    vt::buffer connect_key;
    std::wstring connect;        // configuration text for plain ids
    std::wstring connect_marked; // configuration text for "#" ids
    std::wstring ca_file;
    int32_t connect_timeout_ms = kDefaultConnectTimeoutMs;
    int32_t timeout_ms = kDefaultQueryTimeoutMs;
    std::wstring update_base;
};

// The key of a setting text: exactly eight hexadecimal words of 1 to 8
// digits separated by ","; false (key emptied) for anything else.
bool ParseServiceKey(std::wstring_view text, vt::buffer& key);
// The setting text of a 32-byte key ("%08X" words).
std::wstring FormatServiceKey(const vt::buffer& key);

// Reads section [Service] of the store into the settings.
void ReadServiceSettings(const CProfile& store, ServiceSettings& settings);
// Reads the distribution defaults of the program folder; missing file or
// keys leave the defaults (no keys, no texts).
std::shared_ptr<const ServiceSettings> LoadServiceSettings(const std::wstring& programFolder);

// The settings in force: installed ones, else those of the program folder
// (SetProfileProgramFolder), read once. Safe from any thread.
std::shared_ptr<const ServiceSettings> GetServiceSettings();
// Installs settings (tests; null makes the next use read the program
// folder again).
void SetServiceSettings(std::shared_ptr<const ServiceSettings> settings);
