// What the task model needs from the layers above it (the document, the
// settings store, the application object). Message boxes go through the
// foundation's UiServices (ShowSystemMessageBox), not through this host. The
// document installs its implementation at start-up; tests install fakes. The
// base class answers the settings and folder questions from the application object
// while one exists; every other question gets the neutral answer noted below.
#pragma once

#include "foundation/base/Guid.h"
#include "foundation/settings/SettingKeys.h"

#include <string>

class CCalendar;
class CTask;
class CTaskParameter;
struct UserNameList;

class ModelHost {
public:
    virtual ~ModelHost() = default;

    // The document's default calendar; null while there is no document.
    virtual CCalendar* GetDefaultCalendar() { return nullptr; }
    // The calendar of the per-file record that belongs to a file node; null
    // when the node has none.
    virtual CCalendar* GetFileCalendar(const CTask* fileNode)
    {
        (void)fileNode;
        return nullptr;
    }
    // Whether a document exists; the task templates expand only then.
    virtual bool HasDocument() { return false; }
    // The document's cached parameter record of a task; null when it yields
    // none.
    virtual const CTaskParameter* GetTaskParameter(CTask* task)
    {
        (void)task;
        return nullptr;
    }
    // The document's current file path; empty when it has none.
    virtual std::wstring GetDocumentPath() { return {}; }
    // A value of the live settings store; `def` when the key is missing.
    // Reading never changes the store.
    virtual std::wstring GetProfileString(const std::wstring& section, const std::wstring& key,
                                          const std::wstring& def);
    // The names the local user acts under; null counts as an empty list.
    virtual const UserNameList* GetCurrentUserNames() { return nullptr; }
    // The settings folder, with its trailing "/": the application's, or the
    // process's settings folder before the application has set up its own;
    // empty without an application object.
    virtual std::wstring GetUserSettingFolder();
    // The program's folder, with its trailing "/"; empty when unknown.
    virtual std::wstring GetExeFolder();
    // The 16-byte id of this installation (the application object's); null
    // when unknown.
    virtual GUID GetInstallationId();
};

// The host in force; never null (the base class stands in when none is
// installed).
ModelHost* GetModelHost();
// Installs a host (null removes it). The host must outlive its installation.
void SetModelHost(ModelHost* host);

// Installs a host for the lifetime of the guard and puts the previous one back.
class ScopedModelHost {
public:
    explicit ScopedModelHost(ModelHost& host) : previous_(GetModelHost()) { SetModelHost(&host); }
    ~ScopedModelHost() { SetModelHost(previous_); }
    ScopedModelHost(const ScopedModelHost&) = delete;
    ScopedModelHost& operator=(const ScopedModelHost&) = delete;

private:
    ModelHost* previous_;
};

// Shorthands for the host in force.
std::wstring ModelProfileString(const std::wstring& section, const std::wstring& key, const std::wstring& def);
// The stored text of a key of the settings table, or its default text; a key
// of a family in the given section.
std::wstring ModelProfileString(const settings::Key& key);
std::wstring ModelProfileString(const std::wstring& section, const settings::Key& key);
CCalendar* ModelDefaultCalendar();
