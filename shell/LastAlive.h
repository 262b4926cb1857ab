// The health record "lastalive.ini" of the settings folder, section
// "LastAlive": the start-up check that notices an abnormal end of the
// previous run and a clock out of range, the heartbeat with its stage codes,
// and the shutdown mark. UI thread only.
#pragma once

#include "foundation/base/DateValue.h"
#include "foundation/settings/SettingKeys.h"

#include <string>

class CProfile;

inline constexpr wchar_t kLastAliveFile[] = L"lastalive.ini";
inline constexpr wchar_t kLastAliveSection[] = L"LastAlive";

// Runs once at start-up: counts the start, draws the folder's identifier when
// it has none, checks the clock against the last sign of life (asking the
// user when it is more than 90 days behind or 5 minutes ahead), reports an
// abnormal end of the previous run (crash archive, merged logs, [System]
// "Crash", the minimal report) and switches the heartbeat on. False when the
// user said the clock is wrong: the record is then left as it was and the
// start ends.
bool StartupHealthCheck();

// With null: the periodic heartbeat (at most once a minute). With a stage
// code: records the stage at once. Nothing before StartupHealthCheck.
void WriteHeartbeat(const wchar_t* stage);

// Records the orderly end.
void MarkShutdown();

// The key of the section as a date-time: null when missing or empty,
// invalid when it does not parse.
DateValue ReadLastAliveTime(const CProfile& store, const std::wstring& key);
DateValue ReadLastAliveTime(const CProfile& store, const settings::TextKey& key);

// The date-time text of the record: "%04d/%02d/%02d %d:%02d:%02d".
std::wstring FormatLastAliveTime(const DateValue& when);

// The identifier drawn for a folder: 1 to 32767 (15 bits; 0 means none).
int32_t DrawLastAliveId();

// Switches the heartbeat off and empties the stage text (tests).
void ResetHealthStateForTests();
// The run's stage text so far.
const std::wstring& GetRunStatusText();
