/*
 * Describes the system for error reports and version checks, from two separate sources. Version
 * checks and the Windows names work on a version record that can be installed from outside, with a
 * built-in default. The report texts come instead from the live Linux system: facts are collected
 * from /proc, os-release, uname and the time zone, then formatted by functions that depend only on
 * their arguments. The finished texts are built once, at first use, and kept. Helpers at the end
 * turn version strings into numbers that can be compared.
 */
#include "foundation/app/SystemInfo.h"

#include "foundation/app/AppFolders.h"
#include "foundation/io/FileApi.h"
#include "foundation/text/Numbers.h"
#include "foundation/text/Unicode.h"

#include <atomic>
#include <ctime>
#include <mutex>
#include <sstream>
#include <vector>

#include <sys/utsname.h>

namespace {

const OsVersionRecord& DefaultRecord()
{
    static const OsVersionRecord record = [] {
        OsVersionRecord r;
        r.platform_id = kPlatformWindowsNT;
        r.major = 10;
        r.minor = 0;
        r.product_type = kProductWorkstation;
        r.wow64 = false;
        return r;
    }();
    return record;
}

// Not owned: an installed record must stay alive as long as anyone may read it. Null selects the
// default record. The release store pairs with the acquire load, so a thread that sees the pointer
// also sees the fields filled in before it was installed.
std::atomic<const OsVersionRecord*> g_record{nullptr};

// An empty search text would match at every position without end, so it is refused. The search
// goes on behind each replacement, which is therefore not searched again.
void ReplaceAll(std::wstring& text, std::wstring_view from, std::wstring_view to)
{
    if (from.empty())
        return;
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::wstring::npos) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
}

std::wstring RemoveBlanks(const std::wstring& text)
{
    std::wstring out;
    for (wchar_t c : text)
        if (c != L' ')
            out += c;
    return out;
}

// Pieces between "." and ",", empty pieces dropped.
std::vector<std::wstring> VersionParts(const std::wstring& text)
{
    // "1..2,3" gives "1", "2" and "3": a doubled separator does not produce an empty part.
    std::vector<std::wstring> parts;
    std::wstring current;
    for (wchar_t c : text) {
        if (c == L'.' || c == L',') {
            if (!current.empty())
                parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        parts.push_back(current);
    return parts;
}

// The file's bytes; empty when it cannot be read.
std::string ReadSystemFile(const char* path)
{
    constexpr uint64_t kCap = 1024 * 1024;
    std::string bytes;
    if (!vt::ReadWholeFile(path, bytes, kCap))
        bytes.clear();
    return bytes;
}

} // namespace

const OsVersionRecord& CurrentOsVersion()
{
    const OsVersionRecord* r = g_record.load(std::memory_order_acquire);
    return r ? *r : DefaultRecord();
}

void SetOsVersionRecord(const OsVersionRecord* record)
{
    g_record.store(record, std::memory_order_release);
}

// The codes are labels and not one rising scale: NT 4 gives 4, which is less than the 95 of a 9x
// system. From major version 6 on, every NT system gives 2006, so 6.1 and 10.0 cannot be told
// apart here.
int GetOsCode(const OsVersionRecord& r)
{
    switch (r.platform_id) {
    case kPlatformWin32s:
        return 31;
    case kPlatformWindows9x:
        if (r.major < 4)
            return 0;
        if (r.major > 4)
            return 99;
        if (r.minor == 0)
            return 95;
        return r.minor < 10 ? 98 : 99;
    case kPlatformWindowsNT:
        if (r.major <= 2)
            return 0;
        if (r.major == 3)
            return 3;
        if (r.major == 4)
            return 4;
        if (r.major == 5)
            return r.minor == 0 ? 2000 : r.minor == 1 ? 2002 : 2003;
        return 2006;
    default:
        return 0;
    }
}

int GetOsCode()
{
    return GetOsCode(CurrentOsVersion());
}

std::wstring GetVistaEditionName(const OsVersionRecord& r)
{
    if (!r.product_info)
        return L"Windows 6.0";
    uint32_t type = *r.product_info;
    // The fallback for types without a name, showing the number in hexadecimal: 27 becomes
    // "Windows 6.0 (001B)".
    std::wstring text = WFormat(L"Windows 6.0 (%04X)", type);
    switch (type) {
    case 1: return L"Windows Vista Ultimate";
    case 2: return L"Windows Vista Home Basic";
    case 3: return L"Windows Vista Home Premium";
    case 4: return L"Windows Vista Enterprise";
    case 5: return L"Windows Vista Home Basic N";
    case 6: return L"Windows Vista Business";
    case 7: return L"Windows Server 2008 Standard";
    case 8: return L"Windows Server 2008 Datacenter Edition (Full installation)";
    case 9:
    case 24: return L"Windows Small Business Server";
    case 10: return L"Windows Server 2008 Enterprise Edition (Full installation)";
    case 11: return L"[PRODUCT_STARTER]";
    case 12: return L"Windows Server 2008 Datacenter Edition (Server Core installation)";
    case 13: return L"Windows Server 2008 (Server Core installation)";
    case 14: return L"Windows Server 2008 Enterprise Edition (Server Core installation)";
    case 15: return L"Windows Server 2008 Datacenter Enterprise Edition for Itanium-based Systems";
    case 16: return L"Windows Vista Business N";
    case 19: return L"Windows Home Server";
    case 25: return L"Windows Small Business Server Premium";
    default: return text;
    }
}

std::wstring GetWindows7EditionName(const OsVersionRecord& r, uint8_t productType)
{
    // Tested before the product type number, so a server gets its name even when that number is
    // absent.
    if (productType == kProductServer)
        return L"Windows 2008R2";
    if (!r.product_info)
        return L"Windows v6.1";
    switch (*r.product_info) {
    case 1: return L"Windows 7 Ultimate";
    case 2: return L"Windows 7 Home Basic";
    case 3: return L"Windows 7 Home Premium";
    case 4: return L"Windows 7 Enterprise";
    case 48: return L"Windows 7 Professional";
    default: return WFormat(L"Windows 7 (%04X)", *r.product_info);
    }
}

// Appends nothing when the bitness is unknown. False therefore means either 32 bit or unknown;
// only the text tells them apart.
bool AppendOsBitness(std::wstring& text, const OsVersionRecord& r)
{
    if (!r.wow64)
        return false;
    text += *r.wow64 ? L"64bit" : L"32bit";
    return *r.wow64;
}

std::wstring GetOsVersionText(const OsVersionRecord& r)
{
    // The generic name that stays when no branch below knows the version: 6.3 with product type 3
    // remains "Windows v6.3[3]".
    std::wstring text = WFormat(L"Windows v%d.%d[%d]", static_cast<int>(r.major), static_cast<int>(r.minor),
                                static_cast<int>(r.product_type));
    if (r.platform_id == kPlatformWindows9x && r.major == 4) {
        if (r.minor == 0) {
            text = L"Windows 95";
        } else if (r.minor == 10) {
            // Blanks are dropped before the comparison, so a service pack of " A " also counts as
            // "A".
            std::wstring sp = RemoveBlanks(r.service_pack);
            text = (sp == L"A" || sp == L"a") ? L"Windows 98 Second Edition" : L"Windows 98";
        } else if (r.minor == 90) {
            text = L"Windows Me";
        }
    } else if (r.platform_id == kPlatformWindowsNT) {
        if (r.major == 4) {
            text = L"Windows NT 4.0";
        } else if (r.major == 5 && r.minor == 0) {
            text = L"Windows 2000";
            // The order decides when several bits are set: 0x82 carries both and is named
            // Datacenter. The Server 2003 branch below tests these two bits in the same order.
            text += (r.suite_mask & 0x80) ? L" Datacenter Server"
                  : (r.suite_mask & 0x2)  ? L" Advanced Server"
                                         : L" Server";
        } else if (r.major == 5 && r.minor == 1) {
            text = L"Windows XP";
            text += (r.suite_mask & 0x200) ? L" Home Edition" : L" Professional Edition";
        } else if (r.major == 5 && r.minor == 2) {
            text = L"Windows Server 2003";
            text += (r.suite_mask & 0x80)    ? L" Datacenter Edition"
                  : (r.suite_mask & 0x2)     ? L" Enterprise Edition"
                  : (r.suite_mask == 0x400)  ? L" Web Edition"
                                            : L" Standard Edition";
        } else if (r.major == 6 && r.minor == 0) {
            text = GetVistaEditionName(r);
        } else if (r.major == 6 && r.minor == 1) {
            text = GetWindows7EditionName(r, r.product_type);
        } else if (r.major == 6 && r.minor == 2) {
            if (r.product_type == kProductWorkstation)
                text = L"Windows 8";
            else if (r.product_type == kProductServer)
                text = L"Windows 2012";
        } else if (r.major == 6 && r.minor == 3) {
            if (r.product_type == kProductWorkstation)
                text = L"Windows 8.1";
        } else if (r.major == 10 && r.minor == 0 && r.product_type == kProductWorkstation) {
            text = L"Windows 10";
        }
        if (!r.service_pack.empty())
            text += L" " + r.service_pack;
    }
    // The numbers follow whatever name was chosen, so the exact version stays visible. With
    // unknown bitness the text ends in the comma and blank.
    text += WFormat(L", %d.%d.%d, ", static_cast<int>(r.major), static_cast<int>(r.minor),
                    static_cast<int>(r.build));
    AppendOsBitness(text, r);
    return text;
}

std::wstring FormatMemoryText(uint64_t totalBytes, uint32_t loadPercent)
{
    // Rounds up to whole megabytes, so a single byte already counts as 1MB.
    uint64_t megabytes = (totalBytes + 0xFFFFF) >> 20;
    // Up to 1999 the figure stays in megabytes; above, it is rounded to the nearest gigabyte: 2000
    // gives (2000 + 512) / 1024 = 2, and 2560 gives 3.
    if (megabytes > 1999)
        return WFormat(L"%dGB, %d%%", static_cast<int>((megabytes + 512) / 1024), static_cast<int>(loadPercent));
    return WFormat(L"%dMB, %d%%", static_cast<int>(megabytes), static_cast<int>(loadPercent));
}

namespace {

// MemTotal and MemAvailable of /proc/meminfo in bytes.
void ReadMemory(uint64_t& total, uint32_t& load)
{
    total = 0;
    load = 0;
    std::istringstream in(ReadSystemFile("/proc/meminfo"));
    std::string key;
    uint64_t value = 0;
    std::string unit;
    uint64_t available = 0;
    bool haveAvailable = false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        // Lines without a number behind their first word are skipped. The values read are in kB,
        // hence the factor 1024 below.
        if (!(fields >> key >> value))
            continue;
        if (key == "MemTotal:")
            total = value * 1024;
        else if (key == "MemAvailable:") {
            available = value * 1024;
            haveAvailable = true;
        }
    }
    // Rounds to the nearest percent: total 1000 with 335 available gives (66500 + 500) / 1000 =
    // 67. The checks prevent a division by zero and an unsigned difference that wraps; when they
    // fail, the load stays 0.
    if (total > 0 && haveAvailable && available <= total)
        load = static_cast<uint32_t>(((total - available) * 100 + total / 2) / total);
}

} // namespace

std::wstring FormatMemoryText()
{
    uint64_t total;
    uint32_t load;
    ReadMemory(total, load);
    return FormatMemoryText(total, load);
}

std::wstring FormatTimeZoneText(int offsetMinutes, const std::wstring& standardName)
{
    // The sign is split off first, because division and remainder would each carry a minus of
    // their own. An offset of -210 gives ", -03:30, " followed by the name.
    wchar_t sign = offsetMinutes < 0 ? L'-' : L'+';
    int magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    return WFormat(L", %lc%02d:%02d, ", static_cast<wint_t>(sign), magnitude / 60, magnitude % 60) + standardName;
}

// "Windows XP Professional Edition Service Pack 3" becomes "WinXP Professional SP3". The blank in
// "Windows " is part of the search text, so the short prefix joins the name directly.
std::wstring MakeOsPart(const std::wstring& osDescription)
{
    std::wstring part = osDescription;
    ReplaceAll(part, L"Windows ", L"Win");
    ReplaceAll(part, L"Service Pack ", L"SP");
    ReplaceAll(part, L" Edition", L"");
    return part;
}

SystemInfoTexts BuildSystemInfoTexts(const SystemFacts& facts)
{
    SystemInfoTexts texts;
    std::wstring programLine = WFormat(L"%ls %ls%ls, Build %ls\r\n", kProductName, kVersionText,
                                       facts.debug_mode ? L" (DebugMode)" : L"", kBuildNumber);
    std::wstring osPart = MakeOsPart(facts.os_description);
    // No separator is added before the time zone, since that text begins with its own comma.
    texts.long_text = programLine + osPart + L", " + FormatMemoryText(facts.memory_bytes, facts.memory_load) +
                     FormatTimeZoneText(facts.tz_offset_minutes, facts.tz_standard_name);
    // Shortens the system part only, without program, memory or time zone: "WinXP Professional,
    // 5.1" becomes "WinXP Pro 5.1".
    std::wstring shortText = osPart;
    ReplaceAll(shortText, L",", L"");
    ReplaceAll(shortText, L"Enterprise", L"Ent");
    ReplaceAll(shortText, L"Professional", L"Pro");
    texts.os_short_text = shortText;
    return texts;
}

// Reads KEY=value lines and prefers PRETTY_NAME, then NAME, then the fixed "Linux", which is also
// the result for empty input. When a key occurs twice, the last one counts.
std::wstring ParseOsReleaseName(const std::string& text)
{
    std::string pretty, name;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = line.substr(0, eq);
        std::string value = line.substr(eq + 1);
        // Trailing blanks and CR go first, so that a closing quote is the last character when the
        // quotes are tested.
        while (!value.empty() && (value.back() == '\r' || value.back() == ' '))
            value.pop_back();
        // Needs two characters, or a lone quote would count as both the opening and the closing
        // one.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
            char quote = value.front();
            std::string inner;
            for (size_t i = 1; i + 1 < value.size(); ++i) {
                // Only double quotes know the backslash escape: "a\"b" yields a"b. A backslash
                // directly before the closing quote is kept, as there is no inner character left
                // for it to escape.
                if (quote == '"' && value[i] == '\\' && i + 2 < value.size())
                    ++i;
                inner += value[i];
            }
            value = inner;
        }
        if (key == "PRETTY_NAME")
            pretty = value;
        else if (key == "NAME")
            name = value;
    }
    if (!pretty.empty())
        return WideFromUtf8(pretty);
    if (!name.empty())
        return WideFromUtf8(name);
    return L"Linux";
}

std::wstring GetLiveOsDescription()
{
    // /usr/lib/os-release is the fallback for when the file in /etc is missing or empty. If uname
    // fails, the description is the name alone.
    std::string release = ReadSystemFile("/etc/os-release");
    if (release.empty())
        release = ReadSystemFile("/usr/lib/os-release");
    std::wstring text = ParseOsReleaseName(release);
    struct utsname u {};
    if (::uname(&u) == 0)
        text += L", " + WideFromUtf8(u.release) + L", " + WideFromUtf8(u.machine);
    return text;
}

SystemFacts CollectSystemFacts()
{
    SystemFacts facts;
    facts.debug_mode = folders::DebugMode();
    facts.os_description = GetLiveOsDescription();
    ReadMemory(facts.memory_bytes, facts.memory_load);
    ::tzset();
    // The library's timezone, valid after tzset, counts seconds west of UTC, so the sign is
    // turned: UTC+9 holds -32400 and gives 540. Daylight saving time is not included, which
    // matches the standard name taken next.
    facts.tz_offset_minutes = static_cast<int>(-::timezone / 60);
    facts.tz_standard_name = WideFromUtf8(::tzname[0] ? ::tzname[0] : "");
    return facts;
}

namespace {

const SystemInfoTexts& CachedTexts()
{
    // Built by the first caller, with concurrent callers waiting for it. The memory load in the
    // text is therefore the one at first use, and the references handed out stay valid for the
    // rest of the run.
    static const SystemInfoTexts texts = BuildSystemInfoTexts(CollectSystemFacts());
    return texts;
}

} // namespace

const std::wstring& GetSystemInfoText()
{
    return CachedTexts().long_text;
}

const std::wstring& GetOsShortText()
{
    return CachedTexts().os_short_text;
}

std::wstring GetCommandLineText()
{
    std::string raw = ReadSystemFile("/proc/self/cmdline");
    std::wstring out;
    size_t i = 0;
    bool first = true;
    while (i < raw.size()) {
        // Each argument in this file ends with a zero byte, the last one too, so moving past the
        // final zero ends the loop. Text without a closing zero is taken up to its end.
        size_t end = raw.find('\0', i);
        if (end == std::string::npos)
            end = raw.size();
        std::wstring arg = WideFromUtf8(std::string_view(raw).substr(i, end - i));
        if (!first)
            out += L' ';
        first = false;
        // Quotes keep the argument boundaries visible: prog, "a b" and an empty argument are shown
        // as prog "a b" "".
        if (arg.empty() || arg.find(L' ') != std::wstring::npos)
            out += L"\"" + arg + L"\"";
        else
            out += arg;
        i = end + 1;
    }
    return out;
}

namespace VornApp {

// Looks at the version numbers alone and not at the platform, so 9x systems with major version 4
// count as older. The default record, 10.0, does not.
bool IsWindows2000OrOlder()
{
    const OsVersionRecord& r = CurrentOsVersion();
    return r.major < 5 || (r.major == 5 && r.minor == 0);
}

bool IsWindowsXPOrLater()
{
    return !IsWindows2000OrOlder();
}

bool IsWindowsVistaOrLater()
{
    return CurrentOsVersion().major >= 6;
}

void LoadOptionalApis() {}
void UnloadOptionalApis() {}

// Yields major * 1000 plus the minor part read as three decimal places: "5.1" gives 5100, "2.05"
// gives 2050 and "2.005" gives 2005. Parts after the second are ignored. Text of nine or more
// units, or with fewer than two parts, gives 0.
int ParseVersion2(const std::wstring& text)
{
    if (Utf16Length(text) >= 9)
        return 0;
    std::vector<std::wstring> parts = VersionParts(text);
    if (parts.size() < 2)
        return 0;
    int major = ParseInt32(parts[0]);
    int minor = ParseInt32(parts[1]);
    if (parts[1].size() == 1)
        minor *= 100;
    else if (parts[1].size() == 2)
        minor *= 10;
    return major * 1000 + minor;
}

uint64_t ParseVersion4(const std::wstring& text)
{
    if (Utf16Length(text) >= 32)
        return 0;
    std::vector<std::wstring> parts = VersionParts(text);
    static const uint64_t weights[4] = {1000000000ull, 1000000ull, 1000ull, 1ull};
    uint64_t result = 0;
    for (size_t i = 0; i < parts.size() && i < 4; ++i) {
        long long v = ParseInt64(parts[i]);
        // A part outside 0 to 999 would spill into its neighbour's digits, so it is set to 999.
        if (v < 0 || v > 999)
            v = 999;
        result += static_cast<uint64_t>(v) * weights[i];
    }
    return result;
}

std::wstring GetFileFormatVersion()
{
    std::wstring text = WFormat(L"%d.%03d", kFileFormatMajor, kFileFormatMinor);
    // Drops trailing zeros but keeps one digit behind the point: "2.100" becomes "2.1" and "2.000"
    // becomes "2.0".
    while (text.size() >= 2 && text.back() == L'0' && text[text.size() - 2] != L'.')
        text.pop_back();
    return text;
}

} // namespace VornApp
