#include "foundation/settings/ConfigDefaults.h"

#include "foundation/text/Numbers.h"
#include "foundation/settings/Profile.h"

namespace {

enum class Form { Bool, Int, Text, Hex, Real, Marker };

struct DefaultKey {
    const wchar_t* section;
    const wchar_t* key;
    Form form;
    int32_t number;      // bool (0/1), int and hex defaults
    const wchar_t* text; // text defaults
};

// In the order the pass visits them.
constexpr DefaultKey kDefaults[] = {
    {L"Print.Current", L"AutoRange", Form::Bool, 1, nullptr},
    {L"Print.Current", L"Column", Form::Int, 62, nullptr},
    {L"Print.Current", L"Pagebreak", Form::Int, 2, nullptr},
    {L"Print.Current", L"Font", Form::Text, 0, L"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF"},
    {L"Print.Current", L"Font2", Form::Text, 0, L"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF"},
    {L"Print.Current", L"FontSize", Form::Text, 0, L"10"},
    {L"Print.Current", L"FontSize2", Form::Text, 0, L"8"},
    {L"Print.Current", L"Row", Form::Int, 40, nullptr},
    {L"Print.Current", L"ColumnWidth1", Form::Int, 300, nullptr},
    {L"Print.Current", L"ColumnWidth2", Form::Int, 60, nullptr},
    {L"Property.Basic", L"NameCY", Form::Int, 26, nullptr},
    {L"Chart", L"Collapse", Form::Int, 3, nullptr},
    {L"Chart", L"CollapseTop", Form::Bool, 0, nullptr},
    {L"ToDo", L"NameFmt", Form::Text, 0, L"[\u540D\u79F0]"},
    {L"ToDo", L"StatusFmt", Form::Text, 0, L"[\u9032\u6357%] ([\u9032\u6357\u5DEE])"},
    {L"ToDo", L"Threshold", Form::Int, 5, nullptr},
    {L"ToDo", L"GroupView", Form::Bool, 1, nullptr},
    {L"ToDo", L"GroupView_Mode", Form::Int, 2, nullptr},
    {L"Ambient", L"Font", Form::Text, 0, L"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF"},
    {L"Ambient", L"FontSize", Form::Int, 11, nullptr},
    {L"Ambient", L"LargeIcon", Form::Bool, 0, nullptr},
    {L"ColorSet00", L"TaskNameD", Form::Text, 0, L"192,192,192,255"},
    {L"Export.Excel", L"Baselineskip", Form::Real, 0, nullptr},
    {L"Frame", L"Tasktray", Form::Bool, 0, nullptr},
    {L"System", L"Startup", Form::Bool, 0, nullptr},
    {L"File", L"AutoSave(Timer)", Form::Int, 0, nullptr},
    {L"File", L"AutoSave(ForceTimer)", Form::Int, 0, nullptr},
    {L"File", L"Reservation", Form::Bool, 1, nullptr},
    {L"File", L"UsbModeCheckPath", Form::Bool, 1, nullptr},
    {L"File", L"AutoUpdateAttachmentFile", Form::Bool, 0, nullptr},
    {L"Calendar", L"TimeOfst", Form::Int, 6, nullptr},
    {L"Calendar", L"WeekOfst", Form::Int, 1, nullptr},
    {L"Chart", L"AutoCloseTop", Form::Bool, 0, nullptr},
    {L"Chart", L"AutoCloseAll", Form::Bool, 0, nullptr},
    {L"Chart", L"ProgressLine", Form::Bool, 1, nullptr},
    {L"View", L"FillHoliday", Form::Bool, 1, nullptr},
    {L"Property", L"Tab", Form::Hex, 0x1B, nullptr},
    {L"Property.Comment", L"LinkUrl", Form::Bool, 1, nullptr},
    {L"Property.Comment", L"LinkUrlKeywords", Form::Text, 0, L"http://"},
    {L"Property.Comment", L"LinkFile", Form::Bool, 1, nullptr},
    {L"Property.Comment", L"LinkFileKeywords", Form::Text, 0, L"file:"},
    {L"Property.Comment", L"LinkMailto", Form::Bool, 1, nullptr},
    {L"Property.Comment", L"LinkMailtoKeywords", Form::Text, 0, L"mailto:"},
    {L"Property.Comment", L"LinkTask", Form::Bool, 1, nullptr},
    {L"Property.Comment", L"LinkTaskKeywords", Form::Text, 0, L"#"},
    {L"Property.Comment", L"TargetDevice", Form::Bool, 1, nullptr},
    {L"Print.Current", L"LongTerm", Form::Bool, 0, nullptr},
    {L"System", L"InternetAccess", Form::Bool, 0, nullptr},
    {L"System", L"CheckConnectedState", Form::Bool, 1, nullptr},
    {L"File", L"AutoSync", Form::Bool, 1, nullptr},
    {L"System", L"DebugMode", Form::Bool, 0, nullptr},
    {L"System", L"AppLook", Form::Int, 0, nullptr},
    {L"Network", L"Timeout", Form::Int, 20000, nullptr},
    {L"~terminator", L"check", Form::Marker, 0, nullptr},
};

} // namespace

void LoadDefaultConfig(CProfile& store, const std::wstring& programFolder)
{
    store.Load(JoinProfilePath(programFolder, L"config.ini"));
}

void LoadDefaultConfig(CProfile& store)
{
    LoadDefaultConfig(store, GetProfileProgramFolder());
}

void ApplyConfigDefaults(CProfile& store)
{
    for (const DefaultKey& d : kDefaults) {
        switch (d.form) {
        case Form::Bool:
            store.SetBool(d.section, d.key, store.GetBool(d.section, d.key, d.number == 1));
            break;
        case Form::Int:
            store.GetIntAndStore(d.section, d.key, d.number);
            break;
        case Form::Text:
            store.SetString(d.section, d.key, store.GetString(d.section, d.key, d.text));
            break;
        case Form::Hex:
            store.SetString(d.section, d.key,
                            WFormat(L"%08X", store.GetHex(d.section, d.key,
                                                          static_cast<uint32_t>(d.number))));
            break;
        case Form::Real:
            store.SetBaselineskip(static_cast<float>(store.GetBaselineskip(0.0)));
            break;
        case Form::Marker:
            store.SetString(d.section, d.key, L"true");
            break;
        }
    }
}
