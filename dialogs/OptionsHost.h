// What the options dialog and its pages need of the program around them:
// the live settings store and the colour scheme, the application's flags,
// and the modal choices (the settings-file menu, the file choosers, help).
// The base answers harmlessly where a choice is asked (nothing chosen, no
// help, no page setup) and keeps a store of its own when there is no
// application object;
// the program installs QtOptionsHost, tests a recording double.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CProfile;
class QPoint;
class QWidget;

// The commands of the settings-file menu.
inline constexpr int kIdExportAll = 33131;
inline constexpr int kIdExportSelected = 33132;
inline constexpr int kIdImportSettings = 33133;

class OptionsHost {
public:
    OptionsHost();
    virtual ~OptionsHost();
    OptionsHost(const OptionsHost&) = delete;
    OptionsHost& operator=(const OptionsHost&) = delete;

    // The application's live store; without an application object a store
    // of this host's own.
    virtual CProfile& LiveStore();
    // The chart's colour scheme (the one the views paint with) written into,
    // and read back from, the store.
    virtual void SaveColorScheme(CProfile& store);
    virtual void LoadColorScheme(CProfile& store);

    virtual bool IsPortable();
    // The start-up helper program was found beside the program.
    virtual bool IsStartupProgramPresent();
    virtual bool IsDebugMode();

    // The settings-file menu at the global point, the text of its item
    // kIdExportSelected replaced by `selectedLabel`; the chosen command, 0
    // when dismissed.
    virtual int RunSettingsFileMenu(const QPoint& global, const std::wstring& selectedLabel, QWidget* owner);
    // The save chooser offering `name` (extension ".vcfg"), and the open
    // chooser; the chosen path, empty when cancelled.
    virtual std::wstring ChooseExportPath(const std::wstring& name, QWidget* owner);
    virtual std::wstring ChooseImportPath(QWidget* owner);
    // Opens the help topic of the context id.
    virtual void OpenHelp(uint32_t context) { (void)context; }

    // After OK: writes or removes the session's autostart entry as the
    // store's [System] "Startup" asks (nothing in portable mode or while
    // the program's path is unknown). False when the entry could not be
    // written or removed.
    virtual bool ApplySessionAutostart(const CProfile& store);
    // The print page's "ページ設定...": the active view's page setup, when
    // there is one.
    virtual void RunPageSetup(QWidget* owner) { (void)owner; }
    // The distribution defaults (the "config.ini" beside the program) into
    // an empty store.
    virtual void LoadDistributionDefaults(CProfile& store);

private:
    std::unique_ptr<CProfile> own_store_;
};

// The program's host: the real menu and the file choosers over the dialog.
class QtOptionsHost : public OptionsHost {
public:
    int RunSettingsFileMenu(const QPoint& global, const std::wstring& selectedLabel, QWidget* owner) override;
    std::wstring ChooseExportPath(const std::wstring& name, QWidget* owner) override;
    std::wstring ChooseImportPath(QWidget* owner) override;
    // The page's help topic in the browser.
    void OpenHelp(uint32_t context) override;
    // The printer's page set-up.
    void RunPageSetup(QWidget* owner) override;
};
