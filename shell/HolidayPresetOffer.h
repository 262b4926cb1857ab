// The offer of holiday presets newer than those already offered, made after
// a change of build: the presets of "calendar_list.ini" beside the program
// newer than [System] "CalendarImportChecked" are offered in the preset
// dialog; the chosen ones are merged into the default calendar, which is
// saved, and the newest preset's date is remembered.
#pragma once

#include "model/Calendar.h"

#include <functional>
#include <string>
#include <vector>

class CProfile;

struct HolidayPresetOffer {
    // Presets newer than this are offered.
    DateValue reference = DateValue::Null();
    // The newest timestamp of the preset list.
    DateValue newest = DateValue::Null();
    std::vector<CalendarPtr> presets;
};

// The texts the offer's dialog shows.
struct HolidayPresetTexts {
    std::wstring caption;
    std::wstring message;
    std::wstring ok_text;
};
const HolidayPresetTexts& OfferTexts();

// The reference date: [System] "CalendarImportChecked"; when that is no
// valid non-zero date, the default calendar's own timestamp (then stored
// there); else 2018-01-01.
DateValue HolidayPresetReference(CProfile& store);

// Reads the presets newer than the reference; false when there is none.
bool FindNewHolidayPresets(CProfile& store, HolidayPresetOffer& offer);

// Merges the chosen presets into the default calendar (in the given order:
// each preset's date rules replace the calendar's rules of the same dates),
// stamps the calendar with the offer's newest date, saves it and stores that
// date as [System] "CalendarImportChecked". False when the calendar could not
// be saved (the date is then not stored, so the offer comes again).
bool ApplyHolidayPresets(CProfile& store, const HolidayPresetOffer& offer, const std::vector<CalendarPtr>& chosen);

// The whole offer: finds new presets, asks `choose` (which returns false on
// Cancel and fills the chosen presets on OK) and applies the choice.
void OfferHolidayPresets(CProfile& store,
                         const std::function<bool(const HolidayPresetOffer&, std::vector<CalendarPtr>&)>& choose);
