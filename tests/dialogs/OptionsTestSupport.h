// The fixture of the options dialog's tests: a host with a store of its own
// that records the colour-scheme calls and answers the menu and the file
// choosers as scripted, recorded message boxes, and a main window that
// records what reaches it.
#pragma once

#include "document/DocChange.h"
#include "dialogs/OptionsHost.h"
#include "foundation/app/AppMessages.h"
#include "foundation/settings/ConfigDefaults.h"
#include "foundation/settings/Profile.h"
#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace optionstest {

// The public fields work both ways: a test sets the answers and flags before it acts, then reads
// the vectors to see which calls arrived and with what.
class FakeOptionsHost : public OptionsHost {
public:
    CProfile& LiveStore() override { return live; }
    // The call is logged before the branch, so calls is filled in both modes. Without real_colors
    // the whole scheme is the one string in scheme_bg: saving copies it to ColorSet00/Bg and
    // loading copies it back.
    void SaveColorScheme(CProfile& store) override
    {
        calls.push_back(L"save-colors");
        if (real_colors)
            OptionsHost::SaveColorScheme(store);
        else
            store.SetString(L"ColorSet00", L"Bg", scheme_bg);
    }
    void LoadColorScheme(CProfile& store) override
    {
        calls.push_back(L"load-colors");
        if (real_colors)
            OptionsHost::LoadColorScheme(store);
        else
            scheme_bg = store.GetString(L"ColorSet00", L"Bg", L"");
    }
    bool IsPortable() override { return portable; }
    bool IsStartupProgramPresent() override { return startup_program; }
    bool IsDebugMode() override { return debug_mode; }
    // No menu opens and the point and parent are ignored. The label is recorded and menu_answer is
    // returned until a test changes it.
    int RunSettingsFileMenu(const QPoint&, const std::wstring& selectedLabel, QWidget*) override
    {
        menu_labels.push_back(selectedLabel);
        return menu_answer;
    }
    std::wstring ChooseExportPath(const std::wstring& name, QWidget*) override
    {
        offered_names.push_back(name);
        return export_path;
    }
    std::wstring ChooseImportPath(QWidget*) override { return import_path; }
    void OpenHelp(uint32_t context) override { help.push_back(context); }
    // Notes the Startup flag as the store holds it at this moment, with a missing key as false,
    // and reports success without touching the session.
    bool ApplySessionAutostart(const CProfile& store) override
    {
        autostart.push_back(store.GetBool(L"System", L"Startup", false));
        return true;
    }
    // With no folder set the store stays as it is, so a test has to opt in to distribution
    // defaults.
    void LoadDistributionDefaults(CProfile& store) override
    {
        if (!distribution_folder.empty())
            LoadDefaultConfig(store, distribution_folder);
    }

    CProfile live;
    // The chart's own colour scheme instead of the stand-in below.
    bool real_colors = false;
    // The colour scheme stands in as one colour.
    std::wstring scheme_bg = L"255,255,255";
    std::vector<std::wstring> calls;
    bool portable = false;
    bool startup_program = true;
    bool debug_mode = false;
    int menu_answer = 0;
    std::vector<std::wstring> menu_labels;
    std::vector<std::wstring> offered_names;
    std::wstring export_path;
    std::wstring import_path;
    std::vector<uint32_t> help;
    std::vector<bool> autostart;
    // The folder of the distribution's "config.ini" (empty: none).
    std::wstring distribution_folder;
};

// Records what reaches the main window, in order, and the change notices.
class MainWindowRecorder : public AppMessageTarget, public DocChangeListener {
public:
    struct Message {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
    };
    // The former target is read in the initializer, before the body installs this object. Read
    // afterwards, previous_ would point to the recorder itself and the destructor would put back a
    // dying object.
    MainWindowRecorder() : previous_(GetMainWindowTarget())
    {
        SetMainWindowTarget(this);
        SubscribeDocChanges(this);
    }
    // Both registrations hold a plain pointer to this object and must end with it. Recorders that
    // overlap have to be destroyed in reverse order, or an older target comes back too early.
    ~MainWindowRecorder() override
    {
        UnsubscribeDocChanges(this);
        SetMainWindowTarget(previous_);
    }
    void OnDocChange(const DocChange& change) override { changes.push_back(change); }
    // The sender gets 0 as the answer to every message, so code that acts on another result needs
    // a different target.
    intptr_t SendAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        sent.push_back({message, wParam, lParam});
        return 0;
    }
    void PostAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        posted.push_back({message, wParam, lParam});
    }
    std::vector<Message> sent;
    std::vector<Message> posted;
    std::vector<DocChange> changes;

private:
    AppMessageTarget* previous_;
};

class OptionPageTest : public ::testing::Test {
protected:
    OptionPageTest() : ui_guard_(ui_) {}

    std::wstring Get(const wchar_t* section, const wchar_t* key) const
    {
        return host_.live.GetString(section, key, L"<none>");
    }
    // Looks for the exact key name, case included, and ignores the value, so a key with an empty
    // text is found too.
    bool Has(const CProfile& store, const wchar_t* section, const wchar_t* key) const
    {
        std::vector<std::wstring> keys;
        store.EnumKeys(section, keys);
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    }
    // A failed ASSERT leaves only this helper. The calling test records the failure and runs on.
    static void Click(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        button->click();
    }

    FakeOptionsHost host_;
    // Declared before ui_guard_, which is built from it. Members are destroyed in reverse order,
    // so the guard is gone before the object it refers to.
    testsupport::FakeUiServices ui_;
    ScopedUiServices ui_guard_;
};

} // namespace optionstest
