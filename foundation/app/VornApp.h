// The application object without its windows: the live settings store and
// how it is loaded and saved, the program's folders and portable mode, the
// installer's switches, the settings lock, the installation id, the current
// user's names and the start-up flags that the document and the transfers
// read. The Qt application object owns one and adds the windows.
//
// One object per process; GetVornApp() reaches it while it exists.
#pragma once

#include "foundation/io/FileApi.h"
#include "foundation/app/AppFiles.h"
#include "foundation/base/Guid.h"
#include "foundation/base/LogFile.h"
#include "foundation/settings/Profile.h"
#include "platform/Registry.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CVornApp;

// What the settings load and save leave to the higher layers (colour scheme,
// holiday presets, the update check). Every hook does nothing by default.
class AppSettingsHost {
public:
    virtual ~AppSettingsHost() = default;
    // The colour scheme read from, and written into, the live store.
    virtual void LoadColorScheme(CProfile& /*store*/) {}
    virtual void SaveColorScheme(CProfile& /*store*/) {}
    // Offers holiday presets newer than those already offered (after a
    // change of build).
    virtual void UpdateCalendar(CVornApp& /*app*/) {}
    // The automatic update check is due: start it unless it runs already.
    virtual void StartUpdateCheck(CVornApp& /*app*/) {}
};

// The chart's text metrics; the GUI measures them before the settings load.
struct ChartTextMetrics {
    int32_t default_day_width = 14;
    int32_t min_day_width = 8;
    int32_t header_height = 40;
    int32_t text_height = 16;
};

// The page options of printing.
struct PageOptions {
    int32_t margin_left = 1800;
    int32_t margin_top = 1440;
    int32_t margin_right = 1800;
    int32_t margin_bottom = 1440;
    int32_t orientation = 2;
};

// What the first program argument asks for.
enum class StartAction {
    GoOn,             // no switch: start normally
    RegisterAndEnd,   // "/Install": record the installation, then end
    UnregisterAndEnd, // "/Uninstall": remove the record, then end
    TrayStart,        // "/Tasktray": start resident in the tray
};

// Registry key and value of the installation record (machine scope).
inline constexpr wchar_t kInstallKey[] = L"Software\\Kestrovia\\Vorn.5";
inline constexpr wchar_t kInstallValue[] = L"InstallLocation";
// The product's key below the company's ("Software\Kestrovia\" + it).
inline constexpr wchar_t kProductKeyName[] = L"Vorn.5";

// Deletes "Software\Kestrovia\" + name below the root with everything in it,
// then "Software\Kestrovia" when nothing is left in it. Nothing for an empty
// name.
void DeleteCompanyRegistryKey(platform::RegistryRoot root, const std::wstring& name);

// Portable mode rule: the installation record, normalised lexically,
// differs from the running program's normalised full path (an empty record
// always means portable). Letter case counts.
bool IsPortableInstallation(const std::wstring& installRecord, const std::wstring& exePath);

class CVornApp {
public:
    CVornApp();
    virtual ~CVornApp();
    CVornApp(const CVornApp&) = delete;
    CVornApp& operator=(const CVornApp&) = delete;

    // ---- start-up ---------------------------------------------------------------
    // Decides portable mode and the folders, fills the folders:: record and the
    // program folder of the settings store, and opens the trace log "app".
    void SetupFolders();
    // The first argument after the program path, tested for "/Install",
    // "/Uninstall" and "/Tasktray" (case-sensitive substrings, in this
    // order); later arguments are never tested. An argument that names an
    // existing file or folder is no switch.
    static StartAction ClassifyStartArguments(const std::vector<std::wstring>& argv);
    // Classifies and acts: records or removes the installation, or sets the
    // tray-start request. Returns what the caller must do next.
    StartAction HandleStartArguments(const std::vector<std::wstring>& argv);
    // "/Install": the program's full path into the installation record;
    // clears portable mode.
    void RegisterInstallLocation();
    // "/Uninstall": removes the company key of this product.
    void UnregisterInstallLocation();

    // Locks the settings folder with "instance.ini" (exclusive, deleted when
    // the lock is released). On failure shows the error box and returns
    // false; the caller ends the program.
    bool LockSettingsFolder();
    void UnlockSettingsFolder();
    // Makes the files of the settings folder and of its "log", "crash" and
    // "unsaved" folders their owner's alone (each file that others may read
    // is narrowed and named in the trace log). Part of the lock.
    void NarrowSettingsFiles();
    bool IsSettingsFolderLocked() const { return settings_lock_.IsValid(); }

    // The 16-byte id of this installation, kept in "installation.id" of the
    // settings folder (32 hexadecimal digits); made from the kernel's random
    // source on first need, and again when the file is damaged. All zero
    // until the settings folder is known.
    const GUID& GetInstallationId();
    // Reads or makes the id now (start-up).
    void LoadInstallationId();

    // ---- settings ---------------------------------------------------------------
    // Fills the live store: distribution defaults, the user's file (or its
    // backup) after its migrations, the defaults pass, the normalisations,
    // the user's names, the after-update steps, the start count and the
    // update-check decision. Binds the store to the user's "config.ini".
    void LoadSettings();
    // Writes the store to its file. A failure is written to the trace log
    // and keeps the store modified, so that the next idle save tries again.
    // Returns whether the store was written.
    bool SaveSettings();
    // The idle and exit save: SaveSettings when saving is allowed and the
    // store is modified. True when nothing needed saving or the save worked.
    bool SaveSettingsIfModified();
    // Once after a change of build.
    void OnApplicationUpdated(int32_t previousBuild);
    // Offers newer holiday presets (through the host).
    void UpdateCalendar();
    void PrinterLoadOptions();
    void PrinterSaveOptions();

    CProfile& GetProfile() { return profile_; }
    const CProfile& GetProfile() const { return profile_; }
    void SetHost(AppSettingsHost* host) { host_ = host; }
    AppSettingsHost* GetHost() const { return host_; }

    // The login name source (tests); null puts the system's back.
    void SetLoginNameSource(std::function<std::wstring()> source) { login_name_source_ = std::move(source); }
    // The user's login name from the password database, else $USER.
    static std::wstring SystemLoginName();

    const ChartTextMetrics& GetChartTextMetrics() const { return chart_metrics_; }
    void SetChartTextMetrics(const ChartTextMetrics& metrics) { chart_metrics_ = metrics; }
    // Takes measured widths of "8" and "金" and the height of "8": the day
    // widths grow to them, the text height becomes the height and the
    // header height 3 times it plus 4.
    void ApplyChartTextMeasure(int32_t widthOfDigit, int32_t widthOfKanji, int32_t heightOfDigit);

    PageOptions& GetPageOptions() { return page_options_; }

    // The current user's names: interned, in the order of [System] "Users";
    // duplicates kept.
    const std::vector<const wchar_t*>& GetUserNames() const { return user_names_; }

    // ---- folders and names (each folder ends with "/") ---------------------
    const std::wstring& GetProgramFolder() const { return program_folder_; }
    const std::wstring& GetUserSettingFolder() const { return settings_folder_; }
    const std::wstring& GetLogFolder() const { return log_folder_; }
    const std::wstring& GetCrashFolder() const { return crash_folder_; }
    const std::wstring& GetTempFolder() const { return temp_folder_; }
    const std::wstring& GetOneTimeFolder() const { return one_time_folder_; }
    // The working copies of attachments and their index (folders::WorkingCopyFolder).
    const std::wstring& GetWorkingCopyFolder() const { return working_copy_folder_; }
    const std::wstring& GetUserDataFolder() const { return user_data_folder_; }
    const std::wstring& GetProfileName() const { return profile_name_; }
    const std::wstring& GetMruFileName() const { return mru_file_name_; }
    const std::wstring& GetLayoutFileName() const { return layout_file_name_; }
    const std::wstring& GetLayoutMirrorPath() const { return layout_mirror_path_; }
    bool IsPortable() const;
    app::logfile& GetLog() { return log_; }

    // ---- flags ---------------------------------------------------------------------
    bool IsStartupProgramPresent() const { return startup_program_; }
    bool IsFirstStart() const { return first_start_; }
    bool IsUpdated() const { return updated_; }
    bool IsTrayStartRequested() const { return tray_start_request_; }
    void SetTrayStartRequested(bool on) { tray_start_request_ = on; }
    // The tray-start request while this is neither the first start nor the
    // first start after an update.
    bool IsTrayStartInForce() const { return tray_start_request_ && !first_start_ && !updated_; }
    bool IsMainWindowShown() const { return main_window_shown_; }
    void SetMainWindowShown(bool on) { main_window_shown_ = on; }
    bool IsSplashCancelled() const { return splash_cancelled_.load(); }
    void SetSplashCancelled(bool on) { splash_cancelled_.store(on); }
    bool IsSettingsSaveAllowed() const { return settings_save_allowed_; }
    void SetSettingsSaveAllowed(bool on) { settings_save_allowed_ = on; }
    bool IsStartupComplete() const { return startup_complete_; }
    void SetStartupComplete(bool on) { startup_complete_ = on; }
    // Set by the settings load when the automatic update check is due; the
    // update check clears it when it took the result.
    bool IsUpdateCheckDue() const { return update_check_due_; }
    void SetUpdateCheckDue(bool on) { update_check_due_ = on; }

private:
    void ApplyMigrations(CProfile& layer, int32_t storedBuild);
    void LoadUserNames();
    void DecideUpdateCheck();
    void MaintainStartupFlag();
    std::wstring LoginName() const;

    CProfile profile_;
    AppSettingsHost* host_ = nullptr;
    app::logfile log_;
    VornApp::FileHandle settings_lock_;
    GUID installation_id_ = GUID_NULL;
    bool installation_id_loaded_ = false;
    std::function<std::wstring()> login_name_source_;

    ChartTextMetrics chart_metrics_;
    PageOptions page_options_;
    std::vector<const wchar_t*> user_names_;

    std::wstring program_folder_;
    std::wstring settings_folder_;
    std::wstring log_folder_;
    std::wstring crash_folder_;
    std::wstring temp_folder_;
    std::wstring one_time_folder_;
    std::wstring working_copy_folder_;
    std::wstring user_data_folder_;
    std::wstring profile_name_;
    std::wstring mru_file_name_ = L"mru.ini";
    std::wstring layout_file_name_ = L"layout.ini";
    std::wstring layout_mirror_path_;

    bool startup_program_ = false;
    bool first_start_ = false;
    bool updated_ = false;
    bool tray_start_request_ = false;
    bool main_window_shown_ = false;
    std::atomic<bool> splash_cancelled_{false};
    bool settings_save_allowed_ = false;
    bool startup_complete_ = false;
    bool update_check_due_ = false;
};

// The application object, or null while none exists.
CVornApp* GetVornApp();
