// Test helpers of the model tests: a fake host, a temporary folder, a time
// zone guard and a fixed clock.
#pragma once

#include "foundation/base/Clock.h"
#include "foundation/base/DateValue.h"
#include "model/ModelHost.h"
#include "model/UserNameList.h"
#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

// Answers from public fields that a test fills in directly, also while the host is installed.
// Calendars and user names are held as plain pointers and never freed here, so the test has to
// keep them alive as long as the host may be asked.
class FakeModelHost : public ModelHost {
public:
    CCalendar* GetDefaultCalendar() override { return default_calendar; }
    CCalendar* GetFileCalendar(const CTask* fileNode) override
    {
        auto it = file_calendars.find(fileNode);
        // A file without an entry gives null, not the default calendar.
        return it == file_calendars.end() ? nullptr : it->second;
    }
    std::wstring GetDocumentPath() override { return document_path; }
    std::wstring GetProfileString(const std::wstring& section, const std::wstring& key,
                                  const std::wstring& def) override
    {
        auto it = profile.find({section, key});
        return it == profile.end() ? def : it->second;
    }
    const UserNameList* GetCurrentUserNames() override { return users; }
    std::wstring GetUserSettingFolder() override { return settings_folder; }
    std::wstring GetExeFolder() override { return exe_folder; }
    GUID GetInstallationId() override { return installation_id; }

    CCalendar* default_calendar = nullptr;
    std::map<const CTask*, CCalendar*> file_calendars;
    std::wstring document_path;
    std::map<std::pair<std::wstring, std::wstring>, std::wstring> profile;
    const UserNameList* users = nullptr;
    std::wstring settings_folder;
    std::wstring exe_folder;
    GUID installation_id = GUID_NULL;
};

// A temporary folder whose path is a filesystem path.
class TempFolder : public testsupport::TempDir {
public:
    // Hides the function of the base class, so the call inside must be qualified or it would call
    // itself without end.
    std::filesystem::path path() const { return std::filesystem::path(TempDir::path()); }
};

using testsupport::ScopedTimeZone;

// Milliseconds since 1970 of a UTC moment.
inline int64_t UnixMsUtc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    // Day serials are used only as a difference, so their own starting day cancels out.
    int64_t days = DaySerialFromCivil(y, mo, d) - DaySerialFromCivil(1970, 1, 1);
    // For 1970-01-02 01:00 this is (1 * 24 + 1) * 60 minutes, or 90000000 ms. Hours, minutes and
    // seconds are not range checked and simply carry over.
    return ((days * 24 + h) * 60 + mi) * 60000LL + s * 1000LL;
}

inline DateValue Ymd(int y, int m, int d) { return DateValue::FromDate(y, m, d); }
