// The program's identity, version texts, the description of the running
// system for reports, and the Windows version tests and edition tables (kept
// as pure formatters over a version record, since task files and peers carry
// their results).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

inline constexpr wchar_t kProductName[] = L"Vorn.5 Professional";

// The program's version, the one place it is written: every text and number
// that names it (the notices, the About box, the option pages, the trace
// log, the crash archive and report, the layout identity, the terms of use,
// the update check) is made from these four parts. The notes on this
// version (scripts/make-readme-task-file.py) read them from here too.
inline constexpr int kVersionParts[4] = {5, 10, 4, 5};

namespace detail {

// A text made at compile time: `prefix`, then the version parts joined by
// `separator`.
struct VersionChars {
    wchar_t text[64] = {};
};
constexpr VersionChars JoinVersionParts(const wchar_t* prefix, const wchar_t* separator)
{
    VersionChars out;
    size_t n = 0;
    for (const wchar_t* c = prefix; *c != 0; ++c)
        out.text[n++] = *c;
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            for (const wchar_t* c = separator; *c != 0; ++c)
                out.text[n++] = *c;
        wchar_t digits[12] = {};
        int count = 0;
        for (int value = kVersionParts[i]; count == 0 || value > 0; value /= 10)
            digits[count++] = static_cast<wchar_t>(L'0' + value % 10);
        while (count > 0)
            out.text[n++] = digits[--count];
    }
    return out;
}
inline constexpr VersionChars kVersionDots = JoinVersionParts(L"", L".");
inline constexpr VersionChars kVersionCommas = JoinVersionParts(L"", L", ");
inline constexpr VersionChars kProductVersion = JoinVersionParts(L"Vorn.5 Professional ", L".");

} // namespace detail

// "5.10.4.5"
inline constexpr const wchar_t* kVersionText = detail::kVersionDots.text;
// "5, 10, 4, 5": the version as the program's file version information and
// the option page write it.
inline constexpr const wchar_t* kFileVersionText = detail::kVersionCommas.text;
// "Vorn.5 Professional 5.10.4.5"
inline constexpr const wchar_t* kProductVersionText = detail::kProductVersion.text;
// The version as one number, each part weighted by a power of 1000
// (5010004005).
inline constexpr int64_t kVersionNumber = kVersionParts[0] * 1000000000LL + kVersionParts[1] * 1000000LL +
                                          kVersionParts[2] * 1000LL + kVersionParts[3];
inline constexpr wchar_t kBuildNumber[] = L"26836";
inline constexpr int kFileFormatMajor = 22;
inline constexpr int kFileFormatMinor = 0;

// The platform's version information, as the edition tables read it.
inline constexpr uint32_t kPlatformWin32s = 0;
inline constexpr uint32_t kPlatformWindows9x = 1;
inline constexpr uint32_t kPlatformWindowsNT = 2;
inline constexpr uint8_t kProductWorkstation = 1;
inline constexpr uint8_t kProductDomainController = 2;
inline constexpr uint8_t kProductServer = 3;

struct OsVersionRecord {
    uint32_t platform_id = kPlatformWindowsNT;
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;
    std::wstring service_pack;
    uint8_t product_type = kProductWorkstation;
    uint16_t suite_mask = 0;
    // The product type the platform's product-info query gives; none when the
    // platform lacks that query.
    std::optional<uint32_t> product_info;
    // Whether the process runs under the 32-bit emulation of a 64-bit system;
    // none when the platform lacks that test.
    std::optional<bool> wow64;
};

// The record the version tests answer from. On this system it describes a
// current NT-family platform (10.0, workstation), so that every version test
// takes the branch for a modern system. Tests install their own record.
const OsVersionRecord& CurrentOsVersion();
// Installs a record (null puts the default back); it must outlive its
// installation.
void SetOsVersionRecord(const OsVersionRecord* record);

int GetOsCode(const OsVersionRecord& record);
int GetOsCode();

// The description of a Windows version ("Windows 10, 10.0.19045, 64bit").
std::wstring GetOsVersionText(const OsVersionRecord& record);
std::wstring GetVistaEditionName(const OsVersionRecord& record);
std::wstring GetWindows7EditionName(const OsVersionRecord& record, uint8_t productType);
// Appends "64bit" or "32bit" from the record's emulation test; nothing when
// the record has none. Returns the test's answer.
bool AppendOsBitness(std::wstring& text, const OsVersionRecord& record);

// "%dGB, %d%%" or "%dMB, %d%%" from the physical memory and the load.
std::wstring FormatMemoryText(uint64_t totalBytes, uint32_t loadPercent);
// The live figures of this system.
std::wstring FormatMemoryText();

// ", +09:00, JST": the standard offset from UTC and the zone's standard name.
std::wstring FormatTimeZoneText(int offsetMinutes, const std::wstring& standardName);

// Everything the long system text is made of.
struct SystemFacts {
    bool debug_mode = false;
    std::wstring os_description;
    uint64_t memory_bytes = 0;
    uint32_t memory_load = 0;
    int tz_offset_minutes = 0; // east of UTC positive, daylight saving ignored
    std::wstring tz_standard_name;
};

struct SystemInfoTexts {
    std::wstring long_text;     // program line (CR LF) and system line
    std::wstring os_short_text; // for the health record
};

// The OS part of the system line: "Windows " -> "Win", "Service Pack " ->
// "SP", every " Edition" removed.
std::wstring MakeOsPart(const std::wstring& osDescription);
SystemInfoTexts BuildSystemInfoTexts(const SystemFacts& facts);

// A true description of this system: the distribution's name from
// /etc/os-release, the kernel release and the machine ("Debian GNU/Linux 12
// (bookworm), 6.1.0-18-amd64, x86_64").
std::wstring GetLiveOsDescription();
// PRETTY_NAME (else NAME, else "Linux") from the text of an os-release file.
std::wstring ParseOsReleaseName(const std::string& text);
SystemFacts CollectSystemFacts();

// The long text, built once per process from the live facts and the debug
// mode of the folders:: record at the first call.
const std::wstring& GetSystemInfoText();
const std::wstring& GetOsShortText();

// The process's command line, arguments joined by blanks, an argument with a
// blank (or an empty one) in double quotes.
std::wstring GetCommandLineText();

namespace VornApp {

bool IsWindows2000OrOlder();
bool IsWindowsXPOrLater();
bool IsWindowsVistaOrLater();
// The optional platform functions do not exist here: nothing to bind.
void LoadOptionalApis();
void UnloadOptionalApis();

int ParseVersion2(const std::wstring& text);
uint64_t ParseVersion4(const std::wstring& text);
// "22.0".
std::wstring GetFileFormatVersion();

} // namespace VornApp
