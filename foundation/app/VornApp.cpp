#include "foundation/app/VornApp.h"

#include "foundation/app/AppFolders.h"
#include "foundation/io/Buffer.h"
#include "foundation/settings/ConfigDefaults.h"
#include "foundation/base/DateValue.h"
#include "foundation/app/ErrorBox.h"
#include "foundation/text/Numbers.h"
#include "foundation/io/Paths.h"
#include "foundation/settings/RegistryHelpers.h"
#include "foundation/settings/RegistryScope.h"
#include "foundation/app/SystemInfo.h"
#include "foundation/text/TextHelpers.h"
#include "foundation/text/Unicode.h"
#include "foundation/io/FileApi.h"
#include "foundation/io/PrivateFile.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

CVornApp* g_app = nullptr;

constexpr wchar_t kCompanyKey[] = L"Software\\Kestrovia";
constexpr wchar_t kFrameworkKeyName[] = L"Vorn05";
constexpr wchar_t kInstallationIdFile[] = L"installation.id";
constexpr int32_t kRunningBuild = 26836;

// The start entry of the trace log names the version and this build time.
constexpr char kStartupBuildTime[] = "2025/01/21 02:35";

std::wstring WithSlash(std::wstring folder)
{
    if (!folder.empty() && folder.back() != L'/')
        folder += L'/';
    return folder;
}

bool IsDirectory(const std::wstring& path)
{
    struct stat st {};
    return vt::PathStatus(NativePath(path), st) && S_ISDIR(st.st_mode);
}

// Copies a whole file; false when the source cannot be read or the target
// not written (the target is replaced only by a complete copy). A private
// copy (of the settings, which hold the enciphered server accounts) is
// readable by its owner alone, as the settings file is.
bool CopyWholeFile(const std::wstring& from, const std::wstring& to, bool ownerOnly = false)
{
    vt::buffer bytes;
    if (!LoadFileToBuffer(from, bytes))
        return false;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return ownerOnly ? vt::WritePrivateFileReplacing(NativePath(to), text)
                     : vt::WriteFileReplacing(NativePath(to), text);
}

// The key's text when the store holds a value for it.
bool FindStoredText(CProfile& store, const settings::Key& key, std::wstring& text)
{
    CProfileSection* s = store.FindSection(key.section(), false);
    if (!s)
        return false;
    CProfileEntry* e = store.FindEntry(s, key.name(), false);
    if (!e || !e->has_value)
        return false;
    text = e->value;
    return true;
}

// One CSV line of names: every field interned, empty ones and duplicates
// kept; the empty text (or a line with a bad escape) gives no names.
std::vector<const wchar_t*> ParseNameCsv(const std::wstring& text)
{
    std::vector<const wchar_t*> names;
    std::vector<std::wstring> fields;
    if (text.empty() || SplitCsvLine(text, fields) <= 0)
        return names;
    names.reserve(fields.size());
    for (const std::wstring& f : fields)
        names.push_back(InternString(f.c_str()));
    return names;
}

std::wstring HexOfBytes(const uint8_t* bytes, size_t n)
{
    static const wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring text;
    for (size_t i = 0; i < n; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

int HexDigit(char c) { return HexDigitValue(static_cast<unsigned char>(c)); }

// 32 hexadecimal digits, optionally followed by one line end; not all zero.
bool ParseInstallationId(const std::string& text, GUID& id)
{
    std::string t = text;
    if (!t.empty() && t.back() == '\n')
        t.pop_back();
    if (!t.empty() && t.back() == '\r')
        t.pop_back();
    if (t.size() != 32)
        return false;
    uint8_t bytes[16];
    for (size_t i = 0; i < 16; ++i) {
        int hi = HexDigit(t[2 * i]), lo = HexDigit(t[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    id = GuidFromBytes(bytes);
    return !IsNullGuid(id);
}

} // namespace

CVornApp* GetVornApp() { return g_app; }

void DeleteCompanyRegistryKey(platform::RegistryRoot root, const std::wstring& name)
{
    if (name.empty())
        return;
    DeleteRegistryTree(std::wstring(kCompanyKey) + L"\\" + name, root);
    platform::RegistryHive hive;
    if (!LoadRegistryScope(root, hive) || !hive.KeyExists(kCompanyKey))
        return;
    std::vector<std::wstring> subkeys;
    std::vector<platform::RegistryValue> values;
    if (hive.EnumSubkeys(kCompanyKey, subkeys) && subkeys.empty() && hive.EnumValues(kCompanyKey, values) &&
        values.empty()) {
        hive.DeleteTree(kCompanyKey);
        SaveRegistryScope(root, hive);
    }
}

// The installer records the program's full path. The path of the running
// program comes from the system already resolved, while the record is text
// that may carry "." or ".." parts or doubled separators: both are
// normalised lexically before the exact (case-sensitive) comparison.
bool IsPortableInstallation(const std::wstring& installRecord, const std::wstring& exePath)
{
    if (installRecord.empty())
        return true;
    return NormalizePathLexically(installRecord) != NormalizePathLexically(exePath);
}

CVornApp::CVornApp() { g_app = this; }

CVornApp::~CVornApp()
{
    settings_lock_.Close();
    if (app::GetAppLog() == &log_)
        app::SetAppLog(nullptr);
    if (g_app == this)
        g_app = nullptr;
}

bool CVornApp::IsPortable() const { return folders::Portable(); }

// ---- start-up -------------------------------------------------------------------

void CVornApp::SetupFolders()
{
    const std::wstring exePath = folders::ExePath();
    program_folder_ = GetPathFolder(exePath);

    std::wstring record;
    ReadRegistryStringHklm(kInstallKey, record, kInstallValue);
    const bool portable = IsPortableInstallation(record, exePath);
    folders::SetPortable(portable);

    startup_program_ = FileExists(program_folder_ + L"VornStartup.exe");
    profile_name_ = VornApp::AddPortableSuffix(kProductName);

    if (portable)
        settings_folder_ = program_folder_ + L"UserSetting/";
    else
        settings_folder_ = WithSlash(GetSpecialFolderPath(kCsidlAppData)) + L"Vorn5/";
    log_folder_ = settings_folder_ + L"log/";
    crash_folder_ = settings_folder_ + L"crash/";
    CreatePathFolder(log_folder_);
    CreatePathFolder(crash_folder_);

    // Installed: the per-user private temporary folder of the program
    // (already named for it); portable: beside the settings.
    temp_folder_ = portable ? settings_folder_ + L"Temp/" : folders::DefaultTempFolder();
    one_time_folder_ = temp_folder_ + L"OneTime/";
    // Edits of working copies may be kept for a later start (the session
    // ends, the program dies): an installed program keeps them in the
    // user's state folder, which a logout or a reboot leaves alone, unlike
    // the runtime folder; a portable one beside itself, as its one-time
    // folder is.
    working_copy_folder_ = portable ? one_time_folder_ : folders::DefaultWorkingCopyFolder();
    if (working_copy_folder_.empty())
        working_copy_folder_ = one_time_folder_;

    if (portable) {
        user_data_folder_ = program_folder_ + L"UserData/";
        if (!IsDirectory(user_data_folder_))
            CreatePathFolder(user_data_folder_);
    } else {
        user_data_folder_ = WithSlash(GetSpecialFolderPath(kCsidlPersonal));
    }

    mru_file_name_ = L"mru.ini";
    layout_file_name_ = L"layout.ini";
    layout_mirror_path_ = settings_folder_ + profile_name_ + L".ini";

    folders::SetSettingsFolder(settings_folder_);
    folders::SetDataFolder(user_data_folder_);
    folders::SetOneTimeFolder(one_time_folder_);
    folders::SetWorkingCopyFolder(working_copy_folder_);
    SetProfileProgramFolder(program_folder_);

    log_.open(log_folder_, L"app");
    app::SetAppLog(&log_);
    log_.write("#STARTUP %s(%s)", Utf8FromWide(kVersionText).c_str(), kStartupBuildTime);

    // The temporary folder must be a private folder of this user; when it
    // cannot be made one, the program keeps the default.
    if (!temp_folder_.empty() && !folders::SetTempFolder(temp_folder_))
        log_.write("temporary folder refused: %s", NativePath(temp_folder_).c_str());
}

StartAction CVornApp::ClassifyStartArguments(const std::vector<std::wstring>& argv)
{
    if (argv.size() < 2)
        return StartAction::GoOn;
    const std::wstring& first = argv[1];
    // Paths here are written with "/": a file or folder that exists (say
    // ~/Install/plan.xhc5) is the file to open, never a switch.
    if (FileExists(first))
        return StartAction::GoOn;
    if (first.find(L"/Install") != std::wstring::npos)
        return StartAction::RegisterAndEnd;
    if (first.find(L"/Uninstall") != std::wstring::npos)
        return StartAction::UnregisterAndEnd;
    if (first.find(L"/Tasktray") != std::wstring::npos)
        return StartAction::TrayStart;
    return StartAction::GoOn;
}

StartAction CVornApp::HandleStartArguments(const std::vector<std::wstring>& argv)
{
    const StartAction action = ClassifyStartArguments(argv);
    switch (action) {
    case StartAction::RegisterAndEnd: RegisterInstallLocation(); break;
    case StartAction::UnregisterAndEnd: UnregisterInstallLocation(); break;
    case StartAction::TrayStart: tray_start_request_ = true; break;
    case StartAction::GoOn: break;
    }
    return action;
}

void CVornApp::RegisterInstallLocation()
{
    ScopeTrace trace(&log_, "CVornApp::RegisterInstallLocation");
    WriteRegistryString(kInstallKey, folders::ExePath(), kInstallValue, platform::RegistryRoot::LocalMachine);
    folders::SetPortable(false);
}

void CVornApp::UnregisterInstallLocation()
{
    ScopeTrace trace(&log_, "CVornApp::UnregisterInstallLocation");
    DeleteCompanyRegistryKey(platform::RegistryRoot::LocalMachine, kProductKeyName);
}

bool CVornApp::LockSettingsFolder()
{
    const std::wstring path = folders::SettingsFolder() + L"instance.ini";
    CreatePathFolder(path);
    settings_lock_ = VornApp::CreateFileRetry(VornApp::kCreateAlways,
                                              VornApp::kFileAttributeNormal | VornApp::kFileFlagDeleteOnClose,
                                              path, VornApp::kGenericWrite, true);
    if (settings_lock_.IsValid()) {
        // The folder is ours now: what a killed save of an earlier run left
        // behind can go.
        vt::RemoveStaleTemporaryFiles(NativePath(folders::SettingsFolder()));
        NarrowSettingsFiles();
        return true;
    }
    const int error = errno;
    ShowErrorBox(static_cast<uint32_t>(error),
                 L"設定ファイルのアクセス権が取得できません。　\n既にVorn.5 Professionalが起動しているか、"
                 L"書き込みが禁止されています。\n\n\"%ls\"\n{ErrorCode} exists=%ls",
                 path.c_str(), FileExists(path) ? L"true" : L"false");
    return false;
}

void CVornApp::UnlockSettingsFolder() { settings_lock_.Close(); }

void CVornApp::NarrowSettingsFiles()
{
    // The settings folder's files hold the user's tasks and words (the
    // settings, the recycle bin, the filters, the logs, the crash archives,
    // the kept changes): an earlier version left some readable by others,
    // and a file is narrowed otherwise only when it is next written.
    const std::wstring settings = folders::SettingsFolder();
    for (const std::wstring& folder : {settings, log_folder_, crash_folder_, settings + L"unsaved/"})
        for (const std::string& name : vt::NarrowPrivateFilesIn(NativePath(folder)))
            // The lock, made anew by every start, holds nothing: unsaid.
            if (folder != settings || name != "instance.ini")
                log_.write("made private: %s", (NativePath(folder) + name).c_str());
}

const GUID& CVornApp::GetInstallationId()
{
    if (!installation_id_loaded_)
        LoadInstallationId();
    return installation_id_;
}

void CVornApp::LoadInstallationId()
{
    const std::wstring folder = folders::SettingsFolder();
    if (folder.empty())
        return;
    const std::wstring path = folder + kInstallationIdFile;
    vt::buffer bytes;
    GUID id = GUID_NULL;
    if (FileExists(path) && LoadFileToBuffer(path, bytes) &&
        ParseInstallationId(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), id)) {
        installation_id_ = id;
        installation_id_loaded_ = true;
        return;
    }
    do
        id = NewRandomGuid();
    while (IsNullGuid(id));
    installation_id_ = id;
    installation_id_loaded_ = true;
    const std::string text = NativePath(HexOfBytes(GuidBytes(id), 16)) + "\n";
    if (!CreatePathFolder(path) || !vt::WriteFileReplacing(NativePath(path), text))
        log_.write("installation id not stored: %s (%d)", NativePath(path).c_str(), errno);
}

// ---- settings -------------------------------------------------------------------

void CVornApp::ApplyMigrations(CProfile& layer, int32_t storedBuild)
{
    if (storedBuild <= 10805)
        layer.Delete(keys::ColorSet00ColSelFocused);
    if (storedBuild <= 15067)
        DeleteCompanyRegistryKey(platform::RegistryRoot::CurrentUser, kFrameworkKeyName);
    if (storedBuild <= 16494) {
        std::wstring fmt = layer.GetStored(keys::ToDoNameFmt);
        if (!fmt.empty()) {
            ReplaceAllW(L"[名称]", fmt, L"名称");
            ReplaceAllW(L"[フォルダ]", fmt, L"フォルダ名");
            ReplaceAllW(L"[ファイル]", fmt, L"ファイル名");
            layer.Set(keys::ToDoNameFmt, fmt);
        }
    }
    if (storedBuild <= 17592)
        layer.Delete(keys::ToDoThreshold);
    if (storedBuild <= 18020) {
        if (layer.Get(keys::ColorSet00BgHoliday) == L"0,0,0,0")
            layer.Set(keys::ColorSet00BgHoliday, L"0,0,255,5");
    }
    if (storedBuild <= 25140) {
        std::wstring fmt = layer.GetStored(keys::ColumnDateFmt);
        ReplaceAllW(L"[JJ]年", fmt, L"H[JJ]年");
        ReplaceAllW(L"[J]年", fmt, L"H[J]年");
        layer.Set(keys::ColumnDateFmt, fmt);
    }
}

void CVornApp::LoadSettings()
{
    ScopeTrace trace(&log_, "CVornApp::LoadSettings");
    CProfile& store = profile_;

    // 1. distribution defaults
    if (program_folder_.empty())
        program_folder_ = GetExeFolder();
    LoadDefaultConfig(store, program_folder_);

    // 2-3. the user's layer, or its backup when the file is incomplete
    const std::wstring folder = folders::SettingsFolder();
    const std::wstring configPath = folder + L"config.ini";
    const std::wstring backupPath = folder + L"config.bak";
    CProfile user;
    user.SetFileName(configPath);
    user.Load();
    if (user.Get(keys::TerminatorCheck)) {
        if (!CopyWholeFile(configPath, backupPath, true))
            log_.write("config.bak not written (%d)", errno);
    } else {
        user.Clear();
        if (user.Load(backupPath)) {
            log_.write("config.ini incomplete: backup loaded");
            if (user.Get(keys::SystemDebugMode))
                ShowErrorBox(0, L"設定ファイルが無いか破損を検出したため、\nバックアップの設定ファイルをロードしました");
        }
    }

    // 4. migrations by the build that wrote the file
    const int32_t storedBuild = user.Get(keys::SystemBuildNumber);
    ApplyMigrations(user, storedBuild);

    // 5-6. layered over the defaults, then the defaults pass
    user.CopyTo(store);
    ApplyConfigDefaults(store);
    store.Delete(kServiceSettingsSection);

    // 7. debug mode
    folders::SetDebugMode(store.Get(keys::SystemDebugMode));

    // 8. tray start; portable mode never starts resident
    if (tray_start_request_)
        store.SetText(keys::FrameTasktray, L"true");
    if (IsPortable()) {
        store.SetText(keys::RestoreEnable, L"true");
        store.SetText(keys::FrameTasktray, L"false");
    }

    // 9. chart day width
    const int32_t cx = store.GetOr(keys::ViewCalendarCX, chart_metrics_.default_day_width);
    if (cx != chart_metrics_.default_day_width && cx != chart_metrics_.min_day_width && cx != 3)
        store.Set(keys::ViewCalendarCX, chart_metrics_.default_day_width);

    // 10. the user's names
    LoadUserNames();

    // 11. the store belongs to the user's file from now on
    store.SetFileName(user.GetFileName());

    // 12-13. first start, change of build
    if (storedBuild == 0)
        first_start_ = true;
    if (store.Get(keys::SystemName) != kProductName ||
        store.Get(keys::SystemBuildNumber) != kRunningBuild) {
        CProfile overlay;
        overlay.Load(program_folder_ + L"update.ini");
        overlay.CopyTo(store);
        store.Delete(kServiceSettingsSection);
        OnApplicationUpdated(storedBuild);
    }

    // 14. start count
    const int32_t count = store.Get(keys::SystemCount);
    store.Set(keys::SystemCount, count < INT32_MAX ? count + 1 : count);

    // 15. automatic update check
    DecideUpdateCheck();

    // 16. colour scheme
    if (host_)
        host_->LoadColorScheme(store);
}

std::wstring CVornApp::SystemLoginName()
{
    std::string name;
    if (const struct passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
        name = pw->pw_name;
    if (name.empty())
        if (const char* env = ::getenv("USER"))
            name = env;
    std::wstring wide = WideFromUtf8(name);
    return Utf16Cut(wide, 255);
}

std::wstring CVornApp::LoginName() const
{
    return login_name_source_ ? login_name_source_() : SystemLoginName();
}

void CVornApp::LoadUserNames()
{
    if (!user_names_.empty())
        return;
    CProfile& store = profile_;
    std::wstring users = store.Get(keys::SystemUsers);
    if (users.empty()) {
        users = store.Get(keys::SystemUser);
        if (!users.empty()) {
            store.Set(keys::SystemUsers, users);
        } else {
            users = LoginName();
            VornApp::MakeLower(users);
            store.Set(keys::SystemUsers, users);
        }
    }
    user_names_ = ParseNameCsv(users);
}

void CVornApp::DecideUpdateCheck()
{
    CProfile& store = profile_;
    if (!store.Get(keys::AutoUpdateCheckEnable))
        return;
    const std::wstring today = FormatDateText(DateValue::Today());
    const std::wstring last = store.GetOr(keys::AutoUpdateCheckDate, today);
    const DateValue todayDate = ParseDateText(today);
    const DateValue lastDate = ParseDateText(last);

    bool elapsed;
    if (!lastDate.IsValid() || !todayDate.IsValid()) {
        // A date that cannot be read counts as long ago, so that today is
        // stored and the checks go on.
        elapsed = true;
    } else {
        double diff = todayDate - lastDate;
        diff += diff < 0 ? -0.5 / 86400.0 : 0.5 / 86400.0;
        const double days = std::trunc(diff);
        elapsed = days >= 7 && (lastDate.GetMonth() != todayDate.GetMonth() || days > 31);
    }
    if (!elapsed)
        return;

    store.Set(keys::AutoUpdateCheckDate, today);
    bool due = false;
    std::wstring enable;
    if (FindStoredText(store, keys::AutoUpdateCheckEnable, enable)) {
        due = EqualsNoCaseAscii(enable, L"true") && store.Get(keys::SystemInternetAccess);
    } else {
        const MsgAnswer answer = ShowSystemMessageBox(
            L"更新の確認 - Vorn.5 Professional",
            L"更新の自動確認が設定されていません。\nおすすめの設定を適用しますか？\n\n更新の自動確認:【自動】\n"
            L"インターネットアクセス:【許可】\n",
            MsgIcon::Question, MsgButtons::YesNo);
        if (answer == MsgAnswer::Yes) {
            due = true;
            store.SetText(keys::AutoUpdateCheckEnable, L"true");
            store.SetText(keys::SystemInternetAccess, L"true");
        }
    }
    if (due) {
        log_.write("automatic update check due");
        update_check_due_ = true;
        if (host_)
            host_->StartUpdateCheck(*this);
    }
}

void CVornApp::OnApplicationUpdated(int32_t previousBuild)
{
    ScopeTrace trace(&log_, "CVornApp::OnApplicationUpdated");
    CProfile& store = profile_;
    updated_ = true;
    store.SetText(keys::FrameLayout, L"0");
    store.Set(keys::AutoUpdateCheckDate, FormatDateText(DateValue::Today()));

    const std::wstring folder = folders::SettingsFolder();
    CreatePathFolder(folder);
    if (program_folder_.empty())
        program_folder_ = GetExeFolder();
    const std::wstring source = program_folder_ + L"layout.ini";
    if (FileExists(source) && !CopyWholeFile(source, folder + L"layout.ini"))
        log_.write("layout.ini not copied (%d)", errno);

    if (static_cast<uint32_t>(previousBuild) <= 20401u)
        store.SetText(keys::ToDoGroupViewMode, L"2");

    UpdateCalendar();
    // The process priority is the main frame's concern; nothing to do here.
}

void CVornApp::UpdateCalendar()
{
    ScopeTrace trace(&log_, "CVornApp::UpdateCalendar");
    if (host_)
        host_->UpdateCalendar(*this);
}

bool CVornApp::SaveSettings()
{
    ScopeTrace trace(&log_, "CVornApp::SaveSettings");
    CProfile& store = profile_;
    PrinterSaveOptions();
    if (host_)
        host_->SaveColorScheme(store);
    store.Set(keys::SystemName, kProductName);
    store.SetText(keys::SystemBuildNumber, kBuildNumber);

    const std::wstring path = store.GetFileName();
    bool saved = CreatePathFolder(path) && store.Save();
    if (!saved) {
        // The store stays modified: the next idle save writes it again.
        log_.write("settings not saved: %s (%d)", NativePath(path).c_str(), errno);
    }
    MaintainStartupFlag();
    return saved;
}

bool CVornApp::SaveSettingsIfModified()
{
    if (!settings_save_allowed_ || !profile_.IsModified())
        return true;
    return SaveSettings();
}

void CVornApp::MaintainStartupFlag()
{
    if (IsPortable())
        return;
    const std::wstring flag = folders::SettingsFolder() + L"startup.flag";
    const bool wanted = profile_.Get(keys::SystemStartup);
    const bool present = FileExists(flag);
    if (wanted && !present) {
        CreatePathFolder(flag);
        if (!vt::WriteFileReplacing(NativePath(flag), std::string_view()))
            log_.write("startup.flag not created (%d)", errno);
    } else if (!wanted && present) {
        if (!vt::RemoveFile(NativePath(flag)))
            log_.write("startup.flag not deleted (%d)", errno);
    }
}

void CVornApp::PrinterLoadOptions()
{
    ScopeTrace trace(&log_, "CVornApp::PrinterLoadOptions");
    PageOptions& p = page_options_;
    p.margin_left = 1800;
    p.margin_top = 1440;
    p.margin_right = 1800;
    p.margin_bottom = 1440;
    p.margin_top = profile_.GetOr(keys::PrintPageMarginTop, p.margin_top);
    p.margin_bottom = profile_.GetOr(keys::PrintPageMarginBottom, p.margin_bottom);
    p.margin_left = profile_.GetOr(keys::PrintPageMarginLeft, p.margin_left);
    p.margin_right = profile_.GetOr(keys::PrintPageMarginRight, p.margin_right);
    p.orientation = profile_.Get(keys::PrintPageOrientation);
}

void CVornApp::PrinterSaveOptions()
{
    ScopeTrace trace(&log_, "CVornApp::PrinterSaveOptions");
    const PageOptions& p = page_options_;
    profile_.SetText(keys::PrintPageMarginTop, WFormat(L"%d", p.margin_top));
    profile_.SetText(keys::PrintPageMarginBottom, WFormat(L"%d", p.margin_bottom));
    profile_.SetText(keys::PrintPageMarginLeft, WFormat(L"%d", p.margin_left));
    profile_.SetText(keys::PrintPageMarginRight, WFormat(L"%d", p.margin_right));
    profile_.SetText(keys::PrintPageOrientation, WFormat(L"%d", p.orientation));
}

void CVornApp::ApplyChartTextMeasure(int32_t widthOfDigit, int32_t widthOfKanji, int32_t heightOfDigit)
{
    ChartTextMetrics& m = chart_metrics_;
    if (widthOfKanji > m.default_day_width)
        m.default_day_width = widthOfKanji;
    if (widthOfDigit > m.min_day_width)
        m.min_day_width = widthOfDigit;
    m.text_height = heightOfDigit;
    m.header_height = 3 * heightOfDigit + 4;
}
