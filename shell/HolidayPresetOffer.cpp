/*
 * Works out which presets are new, lets a callback choose among them and merges the choice into
 * the default calendar. The stored reference date links one run to the next: it filters the list
 * on reading, and a successful save moves it to the newest date of the list, so later runs look
 * past what was already offered.
 */
#include "shell/HolidayPresetOffer.h"

#include "foundation/base/LogFile.h"
#include "foundation/settings/Profile.h"

#include <cerrno>

namespace {

// A valid date of value zero counts as unset.
bool IsSetDate(const DateValue& date) { return date.IsValid() && date.Value() != 0.0; }

} // namespace

const HolidayPresetTexts& OfferTexts()
{
    static const HolidayPresetTexts texts{
        L"Vorn.5 Professional - 休日設定更新",
        L"新しい休日設定が見つかりました。\r\nVorn.5 Professional の休日設定を更新しますか？\r\n\r\n"
        L"後で読込むことも出来ます。\r\n[ツール>休日設定>プリセット読込]",
        L"更新",
    };
    return texts;
}

DateValue HolidayPresetReference(CProfile& store)
{
    DateValue reference = ParseDateText(store.Get(keys::SystemCalendarImportChecked));
    if (!IsSetDate(reference)) {
        CCalendar calendar;
        calendar.LoadDefault();
        if (IsSetDate(calendar.timestamp)) {
            reference = calendar.timestamp;
            store.Set(keys::SystemCalendarImportChecked, FormatDateText(reference));
        }
    }
    // This fallback is not stored, so the calendar's timestamp is tried again next time.
    if (!IsSetDate(reference))
        reference = DateValue::FromDate(2018, 1, 1);
    return reference;
}

bool FindNewHolidayPresets(CProfile& store, HolidayPresetOffer& offer)
{
    offer = HolidayPresetOffer();
    offer.reference = HolidayPresetReference(store);
    offer.newest = LoadCalendarList(GetCalendarListPath(), offer.reference, offer.presets);
    return !offer.presets.empty();
}

bool ApplyHolidayPresets(CProfile& store, const HolidayPresetOffer& offer, const std::vector<CalendarPtr>& chosen)
{
    CCalendar calendar;
    calendar.LoadDefault();
    for (const CalendarPtr& preset : chosen) {
        if (!preset)
            continue;
        // Each date rule of the preset replaces the calendar's rules of its day.
        for (const DayValue& rule : preset->GetRules()) {
            // Just the rules with a negative week are merged as date rules.
            if (rule.week >= 0)
                continue;
            calendar.RemoveDateRules(rule.begin);
            // Copied after the removal, so the rules just dropped do not come back with SetRules.
            std::vector<DayValue> rules = calendar.GetRules();
            rules.push_back(rule);
            calendar.SetRules(&rules);
        }
    }
    // Stamped even when nothing was chosen: an OK with an empty choice also settles the offer.
    calendar.timestamp = offer.newest;
    if (!calendar.SaveFile()) {
        if (app::logfile* log = app::GetAppLog())
            log->write("holiday presets not saved (%d)", errno);
        return false;
    }
    store.Set(keys::SystemCalendarImportChecked, FormatDateText(offer.newest));
    return true;
}

void OfferHolidayPresets(CProfile& store,
                         const std::function<bool(const HolidayPresetOffer&, std::vector<CalendarPtr>&)>& choose)
{
    HolidayPresetOffer offer;
    if (!FindNewHolidayPresets(store, offer) || !choose)
        return;
    std::vector<CalendarPtr> chosen;
    // After a Cancel nothing is merged and the reference does not move.
    if (choose(offer, chosen))
        ApplyHolidayPresets(store, offer, chosen);
}
