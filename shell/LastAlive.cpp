/*
 * Keeps a small record on disk from which the next start can tell how the last run ended.
 * StartupHealthCheck reads what the previous run left, then overwrites it and deletes the shutdown
 * mark; WriteHeartbeat refreshes the time while the program runs; MarkShutdown sets the mark at
 * the end. A start that finds a last sign of life but no mark takes the previous run for crashed.
 * Each of the three loads the record anew, while the tick of the last write and the stage text
 * live in memory.
 */
#include "shell/LastAlive.h"

#include "shell/CrashReport.h"

#include "foundation/app/AppFolders.h"
#include "foundation/app/UiServices.h"
#include "foundation/app/VornApp.h"
#include "foundation/base/Clock.h"
#include "foundation/base/LogFile.h"
#include "foundation/crypto/Random.h"
#include "foundation/io/Paths.h"
#include "foundation/settings/Profile.h"
#include "foundation/text/Numbers.h"
#include "foundation/text/Unicode.h"

#include <cwctype>

namespace {

// Tick of the last heartbeat; 0 keeps WriteHeartbeat off.
uint64_t g_lastWriteTick = 0;
std::wstring g_runStatus;
// The run's stage text keeps at most this many UTF-16 units; later codes are
// dropped (a run adds a handful of short codes).
constexpr size_t kRunStatusLimit = 2047;

std::wstring RecordPath() { return folders::SettingsFolder() + kLastAliveFile; }

// Reads an optional sign and the digits up to the first other character: "12x" gives 12, an empty
// text 0.
int32_t ReadNumber(const CProfile& store, const settings::NumberKey& key)
{
    const std::wstring text = store.GetStored(key);
    int64_t value = 0;
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+'))
        negative = text[i++] == L'-';
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        // Capped after each digit, so a long run of digits cannot overflow the 64-bit value.
        value = value * 10 + (text[i] - L'0');
        if (value > INT32_MAX)
            value = INT32_MAX;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

void SetNumber(CProfile& store, const settings::NumberKey& key, int64_t value)
{
    store.SetText(key, WFormat(L"%lld", static_cast<long long>(value)));
}

int64_t UptimeMinutes(uint64_t tick) { return static_cast<int64_t>(tick / 60000); }

bool LoadRecord(CProfile& store)
{
    store.SetFileName(RecordPath());
    return store.Load();
}

} // namespace

std::wstring FormatLastAliveTime(const DateValue& when)
{
    CivilDateTime c;
    if (!when.GetCivil(c))
        return std::wstring();
    return WFormat(L"%04d/%02d/%02d %d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute, c.second);
}

DateValue ReadLastAliveTime(const CProfile& store, const settings::TextKey& key)
{
    return ReadLastAliveTime(store, key.name());
}

DateValue ReadLastAliveTime(const CProfile& store, const std::wstring& key)
{
    const std::wstring text = store.GetString(kLastAliveSection, key, L"");
    if (text.empty())
        return DateValue::Null();
    return ParseDateTimeText(text);
}

int32_t DrawLastAliveId()
{
    // The mask yields 0 to 32767; 0 is drawn again because StartupHealthCheck reads it as no
    // identifier.
    for (;;) {
        const int32_t id = static_cast<int32_t>(RandomWord32() & 0x7FFF);
        if (id != 0)
            return id;
    }
}

void ResetHealthStateForTests()
{
    g_lastWriteTick = 0;
    g_runStatus.clear();
}

const std::wstring& GetRunStatusText() { return g_runStatus; }

void WriteHeartbeat(const wchar_t* stage)
{
    if (g_lastWriteTick == 0)
        return;
    const uint64_t tick = TickCountMs();
    // A stage code skips the wait. Without one, 59999 ms since the last write is too soon and
    // 60000 is enough.
    if (!stage && tick - g_lastWriteTick < 60000)
        return;
    // Moved on before the load, so after a failed load the periodic beat waits a full minute
    // again.
    g_lastWriteTick = tick == 0 ? 1 : tick;
    CProfile store;
    if (!LoadRecord(store))
        return;
    store.Set(keys::LastAliveLastAlive, FormatLastAliveTime(DateValue::Now()));
    SetNumber(store, keys::LastAliveUptime, UptimeMinutes(tick));
    if (stage) {
        const std::wstring code = stage;
        // The separator counts too: "A" followed by "BC" needs 1 + 2 more units and becomes
        // "A|BC", 4 in all. A code that does not fit is dropped whole, and a shorter one may still
        // follow.
        const size_t added = (g_runStatus.empty() ? 0 : 1) + Utf16Length(code);
        if (Utf16Length(g_runStatus) + added <= kRunStatusLimit) {
            if (!g_runStatus.empty())
                g_runStatus += L'|';
            g_runStatus += code;
        }
        store.Set(keys::LastAliveLastStatus, g_runStatus);
    }
    store.Save();
}

void MarkShutdown()
{
    CProfile store;
    if (!LoadRecord(store))
        return;
    store.Set(keys::LastAliveShutdown, FormatLastAliveTime(DateValue::Now()));
    store.Save();
}

bool StartupHealthCheck()
{
    const DateValue now = DateValue::Now();
    const uint64_t tick = TickCountMs();
    // 0 switches the heartbeat off: a tick of 0 still switches it on.
    g_lastWriteTick = tick == 0 ? 1 : tick;

    CProfile store;
    const bool opened = LoadRecord(store);
    // Without a readable record there is nothing to compare, so the start goes on.
    bool result = !opened;

    int32_t id = ReadNumber(store, keys::LastAliveId);
    if (id == 0) {
        id = DrawLastAliveId();
        SetNumber(store, keys::LastAliveId, id);
    }
    const int32_t oldCount = ReadNumber(store, keys::LastAliveCount);
    // Added in 64 bits, as the count read may already be INT32_MAX.
    SetNumber(store, keys::LastAliveCount, static_cast<int64_t>(oldCount) + 1);

    if (opened) {
        const DateValue lastAlive = ReadLastAliveTime(store, keys::LastAliveLastAlive);
        if (!lastAlive.IsValid() || !IsDateSet(lastAlive)) {
            result = true;
        } else {
            // Dates count in days, so 5.0 / 1440.0 is five minutes. With the clock at 12:00, a
            // last sign of life at 12:04 passes and one at 12:06 brings up the question.
            if (lastAlive >= now - 90.0 && lastAlive <= now + 5.0 / 1440.0) {
                result = true;
            } else {
                const std::wstring text =
                    std::wstring(L"前回記録した日時とコンピュータの日時の差が規定値を超えています。") +
                    L"\u3000\u3000\n" + L"念のためコンピュータの時計が正しいことを確認してください。" + L"\n\n" +
                    L"時計は正しく設定されていますか？";
                const MsgAnswer answer = ShowSystemMessageBox(L"時計を確認してください - Vorn.5 Professional", text,
                                                              MsgIcon::Warning, MsgButtons::YesNo,
                                                              MsgDefault::Second);
                // The second button, No, is preselected; it takes a Yes to let the start go on.
                result = answer == MsgAnswer::Yes;
            }

            const DateValue shutdown = ReadLastAliveTime(store, keys::LastAliveShutdown);
            if (!shutdown.IsValid() || !IsDateSet(shutdown)) {
                // Gathered before the store is overwritten below, while its times and status are
                // still those of the previous run.
                CrashFacts facts;
                facts.id = id;
                facts.old_count = oldCount;
                facts.old_error_count = ReadNumber(store, keys::LastAliveErrorCount);
                facts.startup = ReadLastAliveTime(store, keys::LastAliveStartup);
                facts.last_alive = lastAlive;
                facts.last_status = store.Get(keys::LastAliveLastStatus);
                facts.uptime = ReadNumber(store, keys::LastAliveUptime);
                SetNumber(store, keys::LastAliveErrorCount, static_cast<int64_t>(facts.old_error_count) + 1);
                if (app::logfile* log = app::GetAppLog())
                    log->write("previous run ended abnormally");
                ArchiveCrashReport();
                MergeLogs(L"app");
                MergeLogs(L"msg");
                if (CVornApp* app = GetVornApp()) {
                    CProfile& settings = app->GetProfile();
                    const int32_t crashes = settings.Get(keys::SystemCrash);
                    settings.Set(keys::SystemCrash, crashes < INT32_MAX ? crashes + 1 : crashes);
                }
                OfferMinimalReport(facts);
            }
        }
    }

    // Leaves before Save, so the new count, identifier and error count stay in memory and the file
    // is unchanged.
    if (!result)
        return false;
    const std::wstring nowText = FormatLastAliveTime(now);
    store.Set(keys::LastAliveLastAlive, nowText);
    store.Set(keys::LastAliveStartup, nowText);
    store.Set(keys::LastAliveLastStatus, L"Up");
    SetNumber(store, keys::LastAliveUptime, UptimeMinutes(tick));
    // With the mark gone, a run that never reaches MarkShutdown can be noticed at the next start.
    store.Delete(keys::LastAliveShutdown);
    CreatePathFolder(RecordPath());
    if (!store.Save())
        if (app::logfile* log = app::GetAppLog())
            log->write("health record not written (%d)", errno);
    return true;
}
