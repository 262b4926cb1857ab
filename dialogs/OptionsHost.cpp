/*
 * Connects the options dialog to the running program. The base class passes store, colour, flag
 * and autostart requests on to the application object or to free functions, and answers the menu
 * and file choosers with the same results a cancelled dialog gives. The Qt class replaces only the
 * interactive requests with a real menu, file dialogs, help and page setup. A caller therefore
 * needs a single path for "nothing chosen", whichever host it holds.
 */
#include "dialogs/OptionsHost.h"

#include "foundation/app/AppFolders.h"
#include "foundation/app/VornApp.h"
#include "foundation/settings/ConfigDefaults.h"
#include "foundation/settings/Profile.h"
#include "panes/HelpTopics.h"
#include "shell/DesktopIntegration.h"
#include "shell/FileDialogFolder.h"
#include "view/ColorScheme.h"
#include "view/PageSetup.h"
#include "view/SharedChartObjects.h"

#include <QFileDialog>
#include <QMenu>

namespace {

const QString kConfigFilter = QStringLiteral("Config Files (*.vcfg);;All Files (*)");

} // namespace

// Constructor and destructor are defined here because the header only forward-declares CProfile,
// and std::unique_ptr needs the complete type to delete the store.
OptionsHost::OptionsHost() = default;
OptionsHost::~OptionsHost() = default;

CProfile& OptionsHost::LiveStore()
{
    // The application is asked on every call, so the host's own store serves only while there is
    // no application object.
    if (CVornApp* app = GetVornApp())
        return app->GetProfile();
    // Created on first use and then kept, so later calls return the same store with the changes
    // already made to it. The reference stays valid only as long as the host lives.
    if (!own_store_)
        own_store_ = std::make_unique<CProfile>();
    return *own_store_;
}

void OptionsHost::SaveColorScheme(CProfile& store) { GetColorScheme().Save(store); }

void OptionsHost::LoadColorScheme(CProfile& store) { ReloadChartColors(store); }

bool OptionsHost::IsPortable()
{
    const CVornApp* app = GetVornApp();
    return app != nullptr ? app->IsPortable() : folders::Portable();
}

bool OptionsHost::IsStartupProgramPresent()
{
    // The start with the session is an autostart entry that the program
    // writes itself; it needs no helper program beside it, only its own path.
    return !folders::ExePath().empty();
}

// True covers both a successful update and the cases with nothing to do; only a failed update
// gives false.
bool OptionsHost::ApplySessionAutostart(const CProfile& store)
{
    if (IsPortable())
        return true;
    const std::wstring exe = folders::ExePath();
    if (exe.empty())
        return true;
    // The setting goes along as a value, so switching autostart on and switching it off both take
    // this call.
    return SetSessionAutostart(store.Get(keys::SystemStartup), exe);
}

void OptionsHost::LoadDistributionDefaults(CProfile& store) { LoadDefaultConfig(store); }

bool OptionsHost::IsDebugMode() { return folders::DebugMode(); }

int OptionsHost::RunSettingsFileMenu(const QPoint& global, const std::wstring& selectedLabel, QWidget* owner)
{
    (void)global;
    (void)selectedLabel;
    (void)owner;
    // 0 is none of the kId commands, so the caller sees a dismissed menu.
    return 0;
}

std::wstring OptionsHost::ChooseExportPath(const std::wstring& name, QWidget* owner)
{
    (void)name;
    (void)owner;
    return {};
}

std::wstring OptionsHost::ChooseImportPath(QWidget* owner)
{
    (void)owner;
    return {};
}

int QtOptionsHost::RunSettingsFileMenu(const QPoint& global, const std::wstring& selectedLabel, QWidget* owner)
{
    // The menu lives on the stack and owns its actions. exec() blocks until a choice is made, so
    // the action pointers are still valid when compared below.
    QMenu menu(owner);
    QAction* all = menu.addAction(QStringLiteral("すべてを書き出し"));
    QAction* selected = menu.addAction(QString::fromStdWString(selectedLabel));
    menu.addSeparator();
    QAction* import = menu.addAction(QStringLiteral("設定ファイルを読み込み"));
    QAction* chosen = menu.exec(global);
    if (chosen == all)
        return kIdExportAll;
    if (chosen == selected)
        return kIdExportSelected;
    if (chosen == import)
        return kIdImportSettings;
    // exec() returns null when the menu is dismissed, which matches none of the actions.
    return 0;
}

std::wstring QtOptionsHost::ChooseExportPath(const std::wstring& name, QWidget* owner)
{
    QFileDialog dialog(owner, QString(), FileDialogPath(name), kConfigFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added when the typed name has no extension: "plan" is returned as "plan.vcfg".
    dialog.setDefaultSuffix(QStringLiteral("vcfg"));
    // AnyFile accepts a name that does not exist yet, as a new export needs.
    dialog.setFileMode(QFileDialog::AnyFile);
    // The list is tested as well as the result, because front() on an empty list is undefined.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front().toStdWString();
}

std::wstring QtOptionsHost::ChooseImportPath(QWidget* owner)
{
    QFileDialog dialog(owner, QString(), FileDialogFolder(), kConfigFilter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(QStringLiteral("vcfg"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front().toStdWString();
}

void QtOptionsHost::OpenHelp(uint32_t context) { ShowHelpContext(context); }

void QtOptionsHost::RunPageSetup(QWidget* owner) { RunPageSetupDialog(owner); }
