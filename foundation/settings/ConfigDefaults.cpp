/*
 * Fills a settings store from the distribution's "config.ini" and rewrites a fixed list of keys in
 * normalised form. The pass walks kDefaults and lets the type in each key's table entry decide how
 * the value is read and written back. The marker key closes the list, so it is written after the
 * other keys have been handled.
 */
#include "foundation/settings/ConfigDefaults.h"

#include "foundation/text/Numbers.h"
#include "foundation/settings/Profile.h"

namespace {

// In the order the pass visits them; the defaults are the table's.
constexpr settings::Key kDefaults[] = {
    keys::PrintCurrentAutoRange,
    keys::PrintCurrentColumn,
    keys::PrintCurrentPagebreak,
    keys::PrintCurrentFont,
    keys::PrintCurrentFont2,
    keys::PrintCurrentFontSize,
    keys::PrintCurrentFontSize2,
    keys::PrintCurrentRow,
    keys::PrintCurrentColumnWidth1,
    keys::PrintCurrentColumnWidth2,
    keys::PropertyBasicNameCY,
    keys::ChartCollapse,
    keys::ChartCollapseTop,
    keys::ToDoNameFmt,
    keys::ToDoStatusFmt,
    keys::ToDoThreshold,
    keys::ToDoGroupView,
    keys::ToDoGroupViewMode,
    keys::AmbientFont,
    keys::AmbientFontSize,
    keys::AmbientLargeIcon,
    keys::ColorSet00TaskNameD,
    keys::ExportExcelBaselineskip,
    keys::FrameTasktray,
    keys::SystemStartup,
    keys::FileAutoSaveTimer,
    keys::FileAutoSaveForceTimer,
    keys::FileReservation,
    keys::FileUsbModeCheckPath,
    keys::FileAutoUpdateAttachmentFile,
    keys::CalendarTimeOfst,
    keys::CalendarWeekOfst,
    keys::ChartAutoCloseTop,
    keys::ChartAutoCloseAll,
    keys::ChartProgressLine,
    keys::ViewFillHoliday,
    keys::PropertyTab,
    keys::PropertyCommentLinkUrl,
    keys::PropertyCommentLinkUrlKeywords,
    keys::PropertyCommentLinkFile,
    keys::PropertyCommentLinkFileKeywords,
    keys::PropertyCommentLinkMailto,
    keys::PropertyCommentLinkMailtoKeywords,
    keys::PropertyCommentLinkTask,
    keys::PropertyCommentLinkTaskKeywords,
    keys::PropertyCommentTargetDevice,
    keys::PrintCurrentLongTerm,
    keys::SystemInternetAccess,
    keys::SystemCheckConnectedState,
    keys::FileAutoSync,
    keys::SystemDebugMode,
    keys::SystemAppLook,
    keys::NetworkTimeout,
    keys::TerminatorCheck,
};

} // namespace

// Nothing is returned, so the call itself does not tell whether the file was read.
void LoadDefaultConfig(CProfile& store, const std::wstring& programFolder)
{
    store.Load(JoinProfilePath(programFolder, L"config.ini"));
}

// SetProfileProgramFolder has to be called before this, since the folder comes from there.
void LoadDefaultConfig(CProfile& store)
{
    LoadDefaultConfig(store, GetProfileProgramFolder());
}

// Belongs after the loading of the files: on a store not yet loaded the keys would take their
// defaults instead of the user's values.
void ApplyConfigDefaults(CProfile& store)
{
    for (const settings::Key& key : kDefaults) {
        const wchar_t* section = key.section();
        const wchar_t* name = key.name();
        // Matched by table row ahead of the type switch, so the marker becomes "true" whatever the
        // store held before.
        if (key.row == keys::TerminatorCheck.row) {
            // The completeness marker, set last.
            store.SetString(section, name, L"true");
            continue;
        }
        switch (key.entry().type) {
        case settings::Type::Flag:
            // Writing back what was read makes an absent key explicit with its default.
            store.SetBool(section, name, store.GetBool(section, name, settings::DefaultFlag(key)));
            break;
        case settings::Type::Number:
            store.GetIntAndStore(section, name, settings::DefaultNumber(key));
            break;
        case settings::Type::Text:
            store.SetString(section, name, store.GetText(key));
            break;
        // Padded to eight upper-case digits, so 0xFF is stored as "000000FF".
        case settings::Type::Hex:
            store.SetString(section, name,
                            WFormat(L"%08X", store.GetHex(section, name, settings::DefaultHex(key))));
            break;
        // Section and name play no part here: the value goes through the dedicated baselineskip
        // accessors, so a further Real key in the list would need handling of its own.
        case settings::Type::Real:
            store.SetBaselineskip(static_cast<float>(store.GetBaselineskip(0.0)));
            break;
        }
    }
}
