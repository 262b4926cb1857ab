/*
 * Gathers what a crashed run left behind and offers it in two forms: a ZIP archive on disk and a
 * one-line report opened as a URL. MergeLogs joins rotated logs into one file per name, and
 * ArchiveCrashReport packs such files with a masked settings copy, so merging has to come first
 * for the logs to be included. WriteZipArchive lets minizip write through callbacks into an
 * ArchiveBytes buffer and passes the finished bytes to the file API. OfferMinimalReport builds its
 * line from CrashFacts and the settings and opens the URL only after a Yes.
 */
#include "shell/CrashReport.h"

#include "shell/MaskText.h"
#include "shell/ShellHost.h"

#include "foundation/app/AppFolders.h"
#include "foundation/app/SystemInfo.h"
#include "foundation/app/UiServices.h"
#include "foundation/app/VornApp.h"
#include "foundation/base/Clock.h"
#include "foundation/base/LogFile.h"
#include "foundation/io/FileApi.h"
#include "foundation/io/Paths.h"
#include "foundation/io/PrivateFile.h"
#include "foundation/settings/Profile.h"
#include "foundation/text/Cp932.h"
#include "foundation/text/Numbers.h"
#include "foundation/text/TextHelpers.h"
#include "foundation/text/Unicode.h"

#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr wchar_t kDefaultReportAddress[] = L"https://support.kestrovia.example/v5.php";

app::logfile* Log() { return app::GetAppLog(); }

// On failure the output stays as it was, so callers preset it to 0; in MergeLogs such a file then
// sorts ahead of normally dated ones.
bool ModificationTime(const std::string& native, time_t& when)
{
    struct stat st {};
    if (!vt::PathStatus(native, st))
        return false;
    when = st.st_mtime;
    return true;
}

bool ContainsNoCase(const std::wstring& text, const wchar_t* word)
{
    std::wstring lower = text;
    for (wchar_t& c : lower)
        c = FoldAsciiCase(c);
    return lower.find(word) != std::wstring::npos;
}

// Matches by substring and so masks rather too much than too little: "Password" is caught by
// "pass", but "Keyboard" is also caught by "key".
bool NamesCredential(const std::wstring& name)
{
    static const wchar_t* const kWords[] = {L"pass",   L"pwd",     L"secret",     L"token",  L"key",
                                            L"credential", L"descriptor", L"account", L"auth",
                                            L"server", L"proxy",   L"login",      L"mail"};
    for (const wchar_t* w : kWords)
        if (ContainsNoCase(name, w))
            return true;
    return false;
}

// Works on UTF-8 bytes, not on characters, and leaves only ASCII letters, digits and - . _ ~ as
// they are. A comma becomes %2C, and あ, whose bytes are E3 81 82, becomes %E3%81%82.
std::wstring PercentEncode(const std::wstring& value)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::wstring out;
    for (unsigned char b : Utf8FromWide(value)) {
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
            b == '_' || b == '~') {
            out += static_cast<wchar_t>(b);
        } else {
            out += L'%';
            out += static_cast<wchar_t>(kHex[b >> 4]);
            out += static_cast<wchar_t>(kHex[b & 15]);
        }
    }
    return out;
}

std::wstring OneOrZero(bool on) { return on ? L",1" : L",0"; }

} // namespace

int64_t ReportVersionNumber() { return kVersionNumber; }

// The underscore in the pattern keeps the result out of its own input: for "app" the parts are
// app_*.log and the target is app.log. Without parts an empty file still replaces an earlier
// merge, and unreadable parts are skipped.
void MergeLogs(const std::wstring& name)
{
    CVornApp* app = GetVornApp();
    if (!app || app->GetLogFolder().empty())
        return;
    const std::wstring folder = app->GetLogFolder();
    std::vector<std::wstring> files;
    ListFiles(files, folder + name + L"_*.log", false);
    struct Item {
        std::wstring path;
        time_t when;
    };
    std::vector<Item> items;
    for (const std::wstring& f : files) {
        time_t when = 0;
        ModificationTime(NativePath(f), when);
        items.push_back({f, when});
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.when < b.when; });
    std::string merged;
    for (const Item& i : items) {
        std::string bytes;
        if (vt::ReadWholeFile(NativePath(i.path), bytes))
            merged += bytes;
    }
    const std::string target = NativePath(folder + name + L".log");
    if (!vt::WritePrivateFileReplacing(target, merged) && Log())
        Log()->write("merged log not written: %s (%d)", target.c_str(), errno);
}

void RedactProfileValues(CProfile& store, const wchar_t* sectionPattern, const wchar_t* keyPattern);

void RedactProfileValues(CProfile& store, const settings::Key& key)
{
    RedactProfileValues(store, key.section(), key.name());
}

// Changes the store in memory and saves nothing. The modified flag is set only when MaskText
// returned something different, so a pass without effect leaves it alone.
void RedactProfileValues(CProfile& store, const wchar_t* sectionPattern, const wchar_t* keyPattern)
{
    bool changed = false;
    for (const auto& section : store.Sections()) {
        if (!WildcardMatch(sectionPattern, section->name.c_str()))
            continue;
        for (const auto& entry : section->entries) {
            if (keyPattern && !WildcardMatch(keyPattern, entry->key.c_str()))
                continue;
            if (entry->value.empty())
                continue;
            const std::wstring masked = MaskText(entry->value);
            if (masked != entry->value) {
                entry->value = masked;
                changed = true;
            }
        }
    }
    if (changed)
        store.SetModified(true);
}

// A match on the section name covers all its entries; otherwise each key is judged by itself.
// Empty and already replaced values are not counted, so a second call on the same store returns 0.
int RedactCredentialValues(CProfile& store)
{
    int count = 0;
    for (const auto& section : store.Sections()) {
        const bool wholeSection = NamesCredential(section->name);
        for (const auto& entry : section->entries) {
            if (!wholeSection && !NamesCredential(entry->key))
                continue;
            if (entry->value.empty() || entry->value == L"********")
                continue;
            entry->value = L"********";
            ++count;
        }
    }
    if (count)
        store.SetModified(true);
    return count;
}

void RedactSettingsCopy(CProfile& store)
{
    RedactProfileValues(store, keys::FinderText);
    RedactProfileValues(store, L"Restore", nullptr);
    RedactProfileValues(store, keys::SystemUsers);
    RedactProfileValues(store, keys::FramePlacement);
    RedactProfileValues(store, L"Column??", nullptr);
    RedactCredentialValues(store);
}

// Zero-padded fields from year down to second make the names sort by time. Two archives made
// within one second get the same name, and the later one replaces the earlier.
std::wstring CrashArchiveName(const LocalDateTime& t)
{
    return WFormat(L"%04d-%02d-%02d %02d.%02d.%02d Vorn%ls.zip", t.year, t.month, t.day, t.hour, t.minute, t.second,
                   kVersionText);
}

namespace {

// The archive's bytes while minizip writes them, with its position.
struct ArchiveBytes {
    std::string bytes;
    // May lie beyond the end after a seek; the next write then fills the gap with zero bytes.
    size_t at = 0;
};

// minizip hands the "path" given to zipOpen2_64 back: the bytes themselves.
voidpf ZCALLBACK OpenArchiveBytes(voidpf, const void* archive, int) { return const_cast<void*>(archive); }

// Returns fewer bytes than asked at the end: with 100 bytes and position 90, a request for 20
// yields 10. The inner minimum limits the position to the size, so the unsigned subtraction cannot
// wrap.
uLong ZCALLBACK ReadArchiveBytes(voidpf, voidpf stream, void* data, uLong size)
{
    auto* archive = static_cast<ArchiveBytes*>(stream);
    const size_t n = std::min<size_t>(size, archive->bytes.size() - std::min(archive->at, archive->bytes.size()));
    std::memcpy(data, archive->bytes.data() + archive->at, n);
    archive->at += n;
    return static_cast<uLong>(n);
}

// Overwrites from the current position and grows the buffer only for what reaches past its end,
// because minizip goes back to fill in an entry's header once its sizes are known. With 100 bytes
// and position 96, writing 8 resizes to 104.
uLong ZCALLBACK WriteArchiveBytes(voidpf, voidpf stream, const void* data, uLong size)
{
    auto* archive = static_cast<ArchiveBytes*>(stream);
    if (archive->bytes.size() < archive->at + size)
        archive->bytes.resize(archive->at + size);
    std::memcpy(archive->bytes.data() + archive->at, data, size);
    archive->at += size;
    return size;
}

ZPOS64_T ZCALLBACK TellArchiveBytes(voidpf, voidpf stream) { return static_cast<ArchiveBytes*>(stream)->at; }

long ZCALLBACK SeekArchiveBytes(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* archive = static_cast<ArchiveBytes*>(stream);
    size_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = archive->at;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = archive->bytes.size();
    else if (origin != ZLIB_FILEFUNC_SEEK_SET)
        return -1;
    archive->at = base + static_cast<size_t>(offset);
    return 0;
}

// The buffer belongs to WriteZipArchive, which still reads it after zipClose, so nothing is freed
// or cleared here.
int ZCALLBACK CloseArchiveBytes(voidpf, voidpf) { return 0; }

int ZCALLBACK ArchiveBytesError(voidpf, voidpf) { return 0; }

zlib_filefunc64_def ArchiveBytesCalls()
{
    zlib_filefunc64_def calls {};
    calls.zopen64_file = OpenArchiveBytes;
    calls.zread_file = ReadArchiveBytes;
    calls.zwrite_file = WriteArchiveBytes;
    calls.ztell64_file = TellArchiveBytes;
    calls.zseek64_file = SeekArchiveBytes;
    calls.zclose_file = CloseArchiveBytes;
    calls.zerror_file = ArchiveBytesError;
    calls.opaque = nullptr;
    return calls;
}

} // namespace

// Files that cannot be read are skipped without an error, while a minizip failure ends the loop
// and makes the result false. In that case the target path is not touched.
bool WriteZipArchive(const std::wstring& archivePath, const std::vector<std::wstring>& files)
{
    const std::string target = NativePath(archivePath);
    // The archive is built in memory and written as a whole by the file API,
    // so that a failing disk leaves no partial archive.
    ArchiveBytes archive;
    zlib_filefunc64_def calls = ArchiveBytesCalls();
    zipFile zip = zipOpen2_64(&archive, APPEND_STATUS_CREATE, nullptr, &calls);
    if (!zip)
        return false;
    bool ok = true;
    for (const std::wstring& file : files) {
        const std::string native = NativePath(file);
        std::string bytes;
        if (!vt::ReadWholeFile(native, bytes))
            continue;
        time_t when = 0;
        if (!ModificationTime(native, when))
            when = 0;
        struct tm local {};
        ::localtime_r(&when, &local);
        zip_fileinfo info {};
        info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
        info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
        info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
        info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
        info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
        info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
        const std::string entryName = Cp932FromWide(GetPathFileName(file));
        // Zip64 has to be chosen when the entry is opened, since sizes from 0xFFFFFFFF up cannot
        // be stored in the 32-bit header fields.
        if (zipOpenNewFileInZip64(zip, entryName.c_str(), &info, nullptr, 0, nullptr, 0,
                                  nullptr, Z_DEFLATED, 9,
                                  bytes.size() >= 0xFFFFFFFFull) != ZIP_OK) {
            ok = false;
            break;
        }
        size_t done = 0;
        while (ok && done < bytes.size()) {
            // minizip takes the length as a 32-bit unsigned number, so large data goes in pieces
            // of at most 1 GiB: 2.5 GiB is written as 1, 1 and 0.5.
            const unsigned piece = static_cast<unsigned>(std::min<size_t>(bytes.size() - done, 1u << 30));
            if (zipWriteInFileInZip(zip, bytes.data() + done, piece) != ZIP_OK)
                ok = false;
            done += piece;
        }
        if (zipCloseFileInZip(zip) != ZIP_OK)
            ok = false;
        if (!ok)
            break;
    }
    // Needed on the failure paths too, since it releases the handle. On success it also writes the
    // central directory, so the buffer is a complete archive only after this call.
    if (zipClose(zip, nullptr) != ZIP_OK)
        ok = false;
    return ok && vt::WritePrivateFileReplacing(target, archive.bytes);
}

// Masking works on a copy, so the running program keeps its real settings. A settings copy that
// cannot be saved is only logged, and the archive is made from the files that are there.
std::wstring ArchiveCrashReport()
{
    CVornApp* app = GetVornApp();
    if (!app || app->GetLogFolder().empty())
        return std::wstring();
    if (Log())
        Log()->write_at(__FILE__, __LINE__, "#ArchiveCrashReport");
    const std::wstring logFolder = app->GetLogFolder();

    CProfile copy;
    app->GetProfile().CopyTo(copy);
    RedactSettingsCopy(copy);
    std::wstring info = GetSystemInfoText();
    ReplaceAllW(L" / ", info, L"\r\n");
    // Set after the masking, so these two values are stored as given.
    copy.Set(keys::ReportInfo, info);
    copy.Set(keys::ReportPath, folders::ExePath());
    const std::wstring copyPath = logFolder + kRedactedSettingsName;
    if (!copy.Save(copyPath) && Log())
        Log()->write("settings copy not written (%d)", errno);

    std::vector<std::wstring> files;
    // Has to follow the save, because this pattern is what picks up the settings copy;
    // kRedactedSettingsName must keep matching it.
    ListFiles(files, logFolder + L"config*.txt", false);
    for (const wchar_t* merged : {L"app.log", L"msg.log"})
        if (FileExists(logFolder + merged))
            files.push_back(logFolder + merged);
    if (files.empty())
        return std::wstring();
    CreatePathFolder(app->GetCrashFolder());
    const std::wstring archive = app->GetCrashFolder() + CrashArchiveName(LocalNow());
    if (!WriteZipArchive(archive, files)) {
        if (Log())
            Log()->write("crash archive not written: %s (%d)", NativePath(archive).c_str(), errno);
        return std::wstring();
    }
    return archive;
}

// Pairs layouts and variants by position; a missing or empty variant falls back to the layout
// name. XKBLAYOUT="jp,us" with XKBVARIANT=",dvorak" gives jp(jp)us(dvorak), with no separator
// between the pairs.
std::wstring KeyboardLayoutsTextFrom(const std::string& keyboardFile)
{
    auto valueOf = [&](const std::string& name) {
        size_t at = 0;
        while ((at = keyboardFile.find(name + "=", at)) != std::string::npos) {
            // Accepts the name only at the start of a line, so a commented line such as
            // #XKBLAYOUT=us is passed over and the search goes on behind it.
            if (at == 0 || keyboardFile[at - 1] == '\n') {
                size_t end = keyboardFile.find('\n', at);
                std::string v = keyboardFile.substr(at + name.size() + 1,
                                                    end == std::string::npos ? std::string::npos
                                                                             : end - at - name.size() - 1);
                v.erase(std::remove(v.begin(), v.end(), '"'), v.end());
                return v;
            }
            at += name.size();
        }
        return std::string();
    };
    auto split = [](const std::string& s) {
        std::vector<std::string> parts;
        size_t start = 0;
        for (;;) {
            size_t comma = s.find(',', start);
            parts.push_back(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        return parts;
    };
    const std::string layouts = valueOf("XKBLAYOUT");
    if (layouts.empty())
        return std::wstring();
    const std::vector<std::string> names = split(layouts);
    const std::vector<std::string> variants = split(valueOf("XKBVARIANT"));
    std::wstring text;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string variant = i < variants.size() ? variants[i] : std::string();
        text += WideFromUtf8(names[i]) + L"(" + WideFromUtf8(variant.empty() ? names[i] : variant) + L")";
    }
    return text;
}

std::wstring VornApp::GetKeyboardLayoutsText()
{
    std::string bytes;
    if (!vt::ReadWholeFile("/etc/default/keyboard", bytes, 65536))
        return std::wstring();
    return KeyboardLayoutsTextFrom(bytes);
}

// The difference is in days and may be negative. Half a second is added away from zero before
// truncating, so rounding noise does not lose a minute: 59.7 seconds count as 1 minute, 59.4 as 0.
int32_t CrashRunMinutes(const CrashFacts& facts)
{
    if (!IsDateSet(facts.startup) || !facts.last_alive.IsValid())
        return 0;
    double days = facts.last_alive - facts.startup;
    days += days < 0 ? -0.5 / 86400.0 : 0.5 / 86400.0;
    return static_cast<int32_t>(std::trunc(days * 1440.0));
}

// Fields are told apart by position only, so their order must stay fixed. An example is
// Linux,10,3,ok,90,jp(jp),2,5,1,0,1: system, both uptimes, status, run minutes, layouts, error
// count, count and three settings flags. Commas are dropped from the layouts to keep them one
// field.
std::wstring BuildMinimalReportLine(const CrashFacts& facts, const std::wstring& osText, int32_t currentUptime,
                                    const std::wstring& keyboardLayouts, const CProfile& settings)
{
    std::wstring layouts;
    for (wchar_t c : keyboardLayouts)
        if (c != L',' && c != L' ')
            layouts += c;
    std::wstring line = osText;
    line += WFormat(L",%d,%d,%ls,%d", facts.uptime, currentUptime, facts.last_status.c_str(),
                    CrashRunMinutes(facts));
    line += WFormat(L",%ls,%d,%d", layouts.c_str(), facts.old_error_count, facts.old_count);
    line += OneOrZero(settings.Get(keys::AutoUpdateCheckEnable));
    line += OneOrZero(settings.Get(keys::SystemStartup));
    line += OneOrZero(settings.Get(keys::FrameTasktray));
    return line;
}

std::wstring BuildMinimalReportUrl(const CProfile& settings, int32_t id, const std::wstring& reportLine)
{
    const std::wstring address = settings.Get(keys::ErrorReportAddress);
    if (address.size() <= 8 || !EqualsNoCaseAscii(address.substr(0, 8), L"https://") ||
        address.find_first_of(L"?# \t\r\n") != std::wstring::npos)
        return std::wstring();
    return address + L"?s=" + PercentEncode(WFormat(L"%04x", id)) + L"&v=" +
           PercentEncode(WFormat(L"%lld", static_cast<long long>(ReportVersionNumber()))) + L"&r=" +
           PercentEncode(reportLine);
}

// The line is built once, before the question, so what the user reads is what the URL carries,
// apart from commas shown as spaces.
void OfferMinimalReport(const CrashFacts& facts)
{
    CVornApp* app = GetVornApp();
    if (!app)
        return;
    const int32_t uptimeNow = static_cast<int32_t>(TickCountMs() / 60000);
    const std::wstring line = BuildMinimalReportLine(facts, GetOsShortText(), uptimeNow,
                                                     VornApp::GetKeyboardLayoutsText(), app->GetProfile());
    std::wstring shown = line;
    std::replace(shown.begin(), shown.end(), L',', L' ');
    std::wstring text = L"前回正常に終了できなかったことを検出しました。\nエラーレポートを送信しますか？\n\n";
    text += L"安定動作のため不正終了の件数を調査しています。不正終了情報の送信にご協力ください。\n\n";
    text += L"[送信内容] ";
    text += WFormat(L"%lld(%04x) ", static_cast<long long>(ReportVersionNumber()), facts.id);
    text += shown;
    text += L"\n\nエラーレポートは最小限の情報となっています。詳細な情報の提供にご協力頂ける場合はお問合せフォームから"
            L"クラッシュログの送信をお願い致します。";
    text += L"クラッシュログの保存場所は「メニュー>開発ツール>クラッシュログ」から確認できます。";
    const MsgAnswer answer = ShowSystemMessageBox(L"簡易エラーレポート - Vorn.5 Professional", text, MsgIcon::Error,
                                                  MsgButtons::YesNo, MsgDefault::First);
    if (answer != MsgAnswer::Yes)
        return;
    const std::wstring url = BuildMinimalReportUrl(app->GetProfile(), facts.id, line);
    if (url.empty()) {
        if (Log())
            Log()->write("error report address refused: not an https address");
        return;
    }
    GetShellHost().OpenUrl(url);
}
