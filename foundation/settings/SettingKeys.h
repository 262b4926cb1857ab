// The settings table: every key of the settings store ("config.ini" and the
// stores laid over it) with its section, its name, its type and its one
// default, and the typed handles the program reads and writes them through
// (CProfile::Get, CProfile::Set and the readers of the layers above). A key
// that is not in the table cannot be named: a handle is checked against the
// table when it is compiled, and scripts/check-settings-keys.py fails the test
// run when a settings call names a section or key with a literal anywhere else.
//
// Defaults are kept in the text the store would hold ("true"/"false",
// decimal, "%X" hexadecimal, plain text), so that a reader that takes the
// raw text and one that converts see the same default.
//
// Keys of a family (the user columns "Column01".."Column20") have no section
// of their own: their handles take the section from the caller.
#pragma once

#include <cstddef>

namespace settings {

// Says how a row's stored text is to be read. It is checked when a handle is compiled;
// DefaultFlag, DefaultNumber and DefaultHex do not look at it, so the caller picks the one that
// fits.
enum class Type { Flag, Number, Text, Hex, Real };

// One row of the table. The pointers refer to string literals, which live as long as the program,
// so handles can pass them on without copying.
struct Entry {
    const wchar_t* section; // null for a key of a family of sections
    // Compared character by character with case, so "CaFile" of "Network" and "CAFile" of
    // "Service" are different names.
    const wchar_t* name;
    // Must agree with the class of the handle: changing the type here also means changing, for
    // instance, a FlagKey below to a NumberKey, or the build stops.
    Type type;
    // No row leaves this null, so DefaultText can be used without a null check.
    const wchar_t* def; // the default as stored text
};

// Each (section, name) once.
inline constexpr Entry kTable[] = {
    {L"System", L"InternetAccess", Type::Flag, L"false"},
    {L"System", L"CheckConnectedState", Type::Flag, L"true"},
    {L"System", L"Startup", Type::Flag, L"false"},
    {L"System", L"DebugMode", Type::Flag, L"false"},
    {L"System", L"AppLook", Type::Number, L"0"},
    {L"System", L"BuildNumber", Type::Number, L"0"},
    {L"System", L"Name", Type::Text, L""},
    {L"System", L"Count", Type::Number, L"0"},
    {L"System", L"Crash", Type::Number, L"0"},
    {L"System", L"Users", Type::Text, L""},
    {L"System", L"User", Type::Text, L""},
    {L"System", L"CalendarImportChecked", Type::Text, L""},
    {L"System", L"EULA", Type::Text, L""},
    {L"~terminator", L"check", Type::Flag, L"false"},
    {L"AutoUpdateCheck", L"Enable", Type::Flag, L"true"},
    {L"AutoUpdateCheck", L"Date", Type::Text, L""},
    {L"ErrorReport", L"Address", Type::Text, L"https://support.kestrovia.example/v5.php"},
    {L"Web", L"HomePage", Type::Text, L"https://vorn.example.jp/vorn/v5/"},
    {L"Web", L"ContactForm", Type::Text, L"https://vorn.example.jp/vorn/mail/"},
    {L"Web", L"CrashLogForm", Type::Text, L"https://vorn.example.jp/vorn/crashlog/"},
    {L"Frame", L"Tasktray", Type::Flag, L"false"},
    {L"Frame", L"Layout", Type::Number, L"0"},
    {L"Frame", L"ReminderChecked", Type::Text, L""},
    {L"Frame", L"RestorePos", Type::Flag, L"false"},
    {L"Frame", L"Placement", Type::Text, L""},
    {L"Restore", L"Enable", Type::Flag, L"true"},
    {L"Restore", L"Count", Type::Number, L"0"},
    {L"Recycler", L"Top", Type::Flag, L"true"},
    {L"Recycler", L"SizeCheckDate", Type::Text, L""},
    {L"Ambient", L"Font", Type::Text, L"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF"},
    {L"Ambient", L"FontSize", Type::Number, L"11"},
    {L"Ambient", L"HSize", Type::Number, L"0"},
    {L"Ambient", L"LargeIcon", Type::Flag, L"false"},
    {L"View", L"CalendarCX", Type::Number, L"14"},
    {L"View", L"FillHoliday", Type::Flag, L"true"},
    {L"View", L"AutoSeek", Type::Flag, L"true"},
    {L"View", L"StatusEnable", Type::Flag, L"true"},
    {L"View", L"Tab", Type::Number, L"0"},
    {L"Calendar", L"TimeOfst", Type::Number, L"6"},
    {L"Calendar", L"WeekOfst", Type::Number, L"1"},
    {L"Chart", L"Collapse", Type::Number, L"3"},
    {L"Chart", L"CollapseTop", Type::Flag, L"false"},
    {L"Chart", L"ProgressLine", Type::Flag, L"true"},
    {L"Chart", L"AutoCloseTop", Type::Flag, L"false"},
    {L"Chart", L"AutoCloseAll", Type::Flag, L"false"},
    {L"Chart", L"OneClickOpen", Type::Flag, L"true"},
    {L"Chart", L"SaveTab", Type::Flag, L"true"},
    {L"Chart", L"ShowActiveTaskCount", Type::Flag, L"true"},
    {L"ColorSet00", L"TaskNameD", Type::Text, L"192,192,192,255"},
    {L"ColorSet00", L"BgHoliday", Type::Text, L"0,0,0,0"},
    {L"ColorSet00", L"ColSelFocused", Type::Text, L""},
    {L"Column", L"DateFmt", Type::Text, L"[JJ]\u5E74[MM]\u6708[DD]\u65E5"},
    {L"Column", L"Layout", Type::Number, L"0"},
    {nullptr, L"Name", Type::Text, L""},
    {nullptr, L"Enable", Type::Flag, L"false"},
    {nullptr, L"Default", Type::Text, L""},
    {nullptr, L"List", Type::Text, L""},
    {L"Document", L"Encoding", Type::Text, L"UTF-16LE"},
    {L"Export.Excel", L"Length", Type::Number, L"3"},
    {L"Export.Excel", L"AutoRange", Type::Flag, L"true"},
    {L"Export.Excel", L"Begin", Type::Text, L""},
    {L"Export.Excel", L"End", Type::Text, L""},
    {L"Export.Excel", L"Baselineskip", Type::Real, L"0"},
    {L"File", L"AutoSave", Type::Flag, L"false"},
    {L"File", L"AutoSave(Timer)", Type::Number, L"0"},
    {L"File", L"AutoSave(ForceTimer)", Type::Number, L"0"},
    {L"File", L"AutoSync", Type::Flag, L"true"},
    {L"File", L"AutoUpdateAttachmentFile", Type::Flag, L"false"},
    {L"File", L"Backup", Type::Number, L"0"},
    {L"File", L"Reservation", Type::Flag, L"true"},
    {L"File", L"TrialServer", Type::Text, L""},
    {L"File", L"UsbModeCheckPath", Type::Flag, L"true"},
    {L"File", L"Verify", Type::Flag, L"true"},
    {L"Finder", L"Count", Type::Number, L"0"},
    {L"Finder", L"MaxCount", Type::Number, L"32"},
    {L"Finder", L"Text", Type::Text, L""},
    {L"Network", L"CaFile", Type::Text, L""},
    {L"Network", L"Timeout", Type::Number, L"20000"},
    {L"Print.Current", L"AutoRange", Type::Flag, L"true"},
    {L"Print.Current", L"Column", Type::Number, L"62"},
    {L"Print.Current", L"Pagebreak", Type::Number, L"2"},
    {L"Print.Current", L"Font", Type::Text, L"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF"},
    {L"Print.Current", L"Font2", Type::Text, L"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF"},
    {L"Print.Current", L"FontSize", Type::Text, L"10"},
    {L"Print.Current", L"FontSize2", Type::Text, L"8"},
    {L"Print.Current", L"Row", Type::Number, L"40"},
    {L"Print.Current", L"ColumnWidth1", Type::Number, L"300"},
    {L"Print.Current", L"ColumnWidth2", Type::Number, L"60"},
    {L"Print.Current", L"LongTerm", Type::Flag, L"false"},
    {L"Print.Current", L"BeginDate", Type::Text, L""},
    {L"Print.Current", L"EndDate", Type::Text, L""},
    {L"Print.Page", L"MarginTop", Type::Number, L"1440"},
    {L"Print.Page", L"MarginBottom", Type::Number, L"1440"},
    {L"Print.Page", L"MarginLeft", Type::Number, L"1800"},
    {L"Print.Page", L"MarginRight", Type::Number, L"1800"},
    {L"Print.Page", L"Orientation", Type::Number, L"2"},
    {L"Property", L"Tab", Type::Hex, L"1B"},
    {L"Property.Basic", L"NameCY", Type::Number, L"26"},
    {L"Property.Reserve", L"NameCX", Type::Number, L"80"},
    {L"Property.Comment", L"LinkUrl", Type::Flag, L"true"},
    {L"Property.Comment", L"LinkUrlKeywords", Type::Text, L"http://"},
    {L"Property.Comment", L"LinkFile", Type::Flag, L"true"},
    {L"Property.Comment", L"LinkFileKeywords", Type::Text, L"file:"},
    {L"Property.Comment", L"LinkMailto", Type::Flag, L"true"},
    {L"Property.Comment", L"LinkMailtoKeywords", Type::Text, L"mailto:"},
    {L"Property.Comment", L"LinkTask", Type::Flag, L"true"},
    {L"Property.Comment", L"LinkTaskKeywords", Type::Text, L"#"},
    {L"Property.Comment", L"TargetDevice", Type::Flag, L"true"},
    {L"Shortcut", L"SaveTab", Type::Flag, L"true"},
    {L"Shortcut", L"Tab", Type::Number, L"0"},
    {L"ToDo", L"S", Type::Flag, L"true"},
    {L"ToDo", L"A", Type::Flag, L"true"},
    {L"ToDo", L"B", Type::Flag, L"true"},
    {L"ToDo", L"C", Type::Flag, L"true"},
    {L"ToDo", L"D", Type::Flag, L"true"},
    {L"ToDo", L"Checked", Type::Flag, L"false"},
    {L"ToDo", L"LT", Type::Number, L"1"},
    {L"ToDo", L"EnableCheck", Type::Flag, L"false"},
    {L"ToDo", L"GroupView", Type::Flag, L"true"},
    {L"ToDo", L"GroupView_Mode", Type::Number, L"2"},
    {L"ToDo", L"NameFmt", Type::Text, L"[\u540D\u79F0]"},
    {L"ToDo", L"StatusFmt", Type::Text, L"[\u9032\u6357%] ([\u9032\u6357\u5DEE])"},
    {L"ToDo", L"SaveTab", Type::Flag, L"false"},
    {L"ToDo", L"Tab", Type::Number, L"0"},
    {L"ToDo", L"Threshold", Type::Number, L"5"},
    {L"LastAlive", L"LastAlive", Type::Text, L""},
    {L"LastAlive", L"LastStatus", Type::Text, L""},
    {L"LastAlive", L"Startup", Type::Text, L""},
    {L"LastAlive", L"Shutdown", Type::Text, L""},
    {L"LastAlive", L"Uptime", Type::Number, L"0"},
    {L"LastAlive", L"Id", Type::Number, L"0"},
    {L"LastAlive", L"Count", Type::Number, L"0"},
    {L"LastAlive", L"ErrorCount", Type::Number, L"0"},
    {L"Service", L"DescriptorKey", Type::Text, L""},
    {L"Service", L"ConnectKey", Type::Text, L""},
    {L"Service", L"Connect", Type::Text, L""},
    {L"Service", L"ConnectMarked", Type::Text, L""},
    {L"Service", L"CAFile", Type::Text, L""},
    {L"Service", L"UpdateBase", Type::Text, L""},
    {L"Service", L"ConnectTimeout", Type::Number, L"10000"},
    {L"Service", L"Timeout", Type::Number, L"30000"},
    {L"~report", L"info", Type::Text, L""},
    {L"~report", L"path", Type::Text, L""},
};

// Taken from the array itself, so adding a row needs no count to be kept in step.
inline constexpr size_t kTableSize = sizeof kTable / sizeof kTable[0];

namespace detail {

// Compares two strings while compiling, where the ordinary wide string functions cannot be relied
// on. Null is a legal argument, because the section of a family key is null.
consteval bool SameText(const wchar_t* a, const wchar_t* b)
{
    // Two nulls are equal, and null differs from any real string. This keeps the family key "Name"
    // apart from "Name" in "System", and it must come before the loop reads through the pointers.
    if (a == nullptr || b == nullptr)
        return a == b;
    // Only the end of a is tested: if b ends first, its zero differs from the character in a and
    // the loop stops too. "File" against "Finder" stops at 'l' and 'n'.
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    // Equal here only when both strings ended together; "Tab" against "Table" compares the ending
    // zero with 'l' and gives false.
    return *a == *b;
}

// The row of the key; fails to compile (a throw in a constant evaluation)
// when the key is not in the table or has another type there.
consteval size_t RowOf(const wchar_t* section, const wchar_t* name, Type type)
{
    // The first match wins, so a second row with the same section and name could never be reached.
    // The search costs nothing at run time.
    for (size_t i = 0; i < kTableSize; ++i) {
        // The name alone would not do: "Count" stands in "System", "Restore", "Finder" and
        // "LastAlive".
        if (SameText(kTable[i].section, section) && SameText(kTable[i].name, name)) {
            // A NumberKey for "Print.Current" and "FontSize", for example, stops here, since that
            // row is Text.
            if (kTable[i].type != type)
                throw "the settings table gives this key another type";
            // The result counts from zero: "System" with "CheckConnectedState" gives 1.
            return i;
        }
    }
    // Reached after all rows have been compared, so a misspelt section or name ends here, as does
    // one with the wrong case.
    throw "this key is not in the settings table";
}

} // namespace detail

// A handle on one row of the table.
struct Key {
    // Index into kTable, used by the accessors without a range check. TypedKey takes it from
    // RowOf, which keeps it in range. It shifts when rows are inserted above, so it is no lasting
    // identifier for a setting.
    size_t row;
    const Entry& entry() const { return kTable[row]; }
    // Null for the family handles such as UserColumnName; code that takes any Key must be ready
    // for that.
    const wchar_t* section() const { return kTable[row].section; }
    const wchar_t* name() const { return kTable[row].name; }
    // The default as the store would hold it.
    const wchar_t* DefaultText() const { return kTable[row].def; }
};

// Puts the type into the class, so functions can be overloaded on FlagKey, NumberKey and the
// others. It adds no data to Key, so passing a handle as const Key& loses nothing but that type.
template <Type T>
struct TypedKey : Key {
    // Being consteval, it must be evaluated by the compiler, which turns a throw in RowOf into a
    // build error. For the same reason a section or name known only at run time cannot make a
    // handle.
    consteval TypedKey(const wchar_t* section, const wchar_t* name) : Key{detail::RowOf(section, name, T)} {}
};

using FlagKey = TypedKey<Type::Flag>;     // "true"/"false"; false only for "false" and "0", any case
using NumberKey = TypedKey<Type::Number>; // decimal int32
using TextKey = TypedKey<Type::Text>;     // text as stored
using HexKey = TypedKey<Type::Hex>;       // "%X"
using RealKey = TypedKey<Type::Real>;     // decimal fraction

// The default of a key converted as the store converts its text: a flag is
// false only for "false" and "0" (any case); numbers are decimal, hex keys
// hexadecimal.
bool DefaultFlag(const Key& key);
// Parses in base 10: for NetworkTimeout the text "20000" gives 20000.
int DefaultNumber(const Key& key);
// Parses in base 16: for PropertyTab the text "1B" gives 1 * 16 + 11 = 27.
unsigned DefaultHex(const Key& key);

} // namespace settings

// The handles, named section + key.
namespace keys {

using settings::FlagKey;
using settings::HexKey;
using settings::NumberKey;
using settings::RealKey;
using settings::TextKey;

// To add a setting, add its table row first, then a handle here with the same two literals and the
// class that fits the row's type. The constant's own name is not checked against the table. This
// handle holds row 0.
inline constexpr FlagKey SystemInternetAccess{L"System", L"InternetAccess"};
inline constexpr FlagKey SystemCheckConnectedState{L"System", L"CheckConnectedState"};
inline constexpr FlagKey SystemStartup{L"System", L"Startup"};
inline constexpr FlagKey SystemDebugMode{L"System", L"DebugMode"};
inline constexpr NumberKey SystemAppLook{L"System", L"AppLook"};
inline constexpr NumberKey SystemBuildNumber{L"System", L"BuildNumber"};
// Shares its name with UserColumnName; the section "System" is what tells the two rows apart.
inline constexpr TextKey SystemName{L"System", L"Name"};
inline constexpr NumberKey SystemCount{L"System", L"Count"};
inline constexpr NumberKey SystemCrash{L"System", L"Crash"};
inline constexpr TextKey SystemUsers{L"System", L"Users"};
inline constexpr TextKey SystemUser{L"System", L"User"};
inline constexpr TextKey SystemCalendarImportChecked{L"System", L"CalendarImportChecked"};
inline constexpr TextKey SystemEULA{L"System", L"EULA"};
// The "~" is part of the section's name and must stay in the literal; an identifier cannot hold
// it, so the constant goes without.
inline constexpr FlagKey TerminatorCheck{L"~terminator", L"check"};
// On by default, as is RestoreEnable, while UserColumnEnable is off: handles named alike do not
// share a default.
inline constexpr FlagKey AutoUpdateCheckEnable{L"AutoUpdateCheck", L"Enable"};
inline constexpr TextKey AutoUpdateCheckDate{L"AutoUpdateCheck", L"Date"};
inline constexpr TextKey ErrorReportAddress{L"ErrorReport", L"Address"};
inline constexpr TextKey WebHomePage{L"Web", L"HomePage"};
inline constexpr TextKey WebContactForm{L"Web", L"ContactForm"};
inline constexpr TextKey WebCrashLogForm{L"Web", L"CrashLogForm"};
inline constexpr FlagKey FrameTasktray{L"Frame", L"Tasktray"};
// A number, default 0; "Column" has a "Layout" row of its own, reached through ColumnLayout.
inline constexpr NumberKey FrameLayout{L"Frame", L"Layout"};
inline constexpr TextKey FrameReminderChecked{L"Frame", L"ReminderChecked"};
inline constexpr FlagKey FrameRestorePos{L"Frame", L"RestorePos"};
inline constexpr TextKey FramePlacement{L"Frame", L"Placement"};
inline constexpr FlagKey RestoreEnable{L"Restore", L"Enable"};
inline constexpr NumberKey RestoreCount{L"Restore", L"Count"};
inline constexpr FlagKey RecyclerTop{L"Recycler", L"Top"};
inline constexpr TextKey RecyclerSizeCheckDate{L"Recycler", L"SizeCheckDate"};
inline constexpr TextKey AmbientFont{L"Ambient", L"Font"};
// A number with default 11, whereas the font sizes of "Print.Current" are kept as text.
inline constexpr NumberKey AmbientFontSize{L"Ambient", L"FontSize"};
inline constexpr NumberKey AmbientHSize{L"Ambient", L"HSize"};
inline constexpr FlagKey AmbientLargeIcon{L"Ambient", L"LargeIcon"};
inline constexpr NumberKey ViewCalendarCX{L"View", L"CalendarCX"};
inline constexpr FlagKey ViewFillHoliday{L"View", L"FillHoliday"};
inline constexpr FlagKey ViewAutoSeek{L"View", L"AutoSeek"};
inline constexpr FlagKey ViewStatusEnable{L"View", L"StatusEnable"};
inline constexpr NumberKey ViewTab{L"View", L"Tab"};
inline constexpr NumberKey CalendarTimeOfst{L"Calendar", L"TimeOfst"};
inline constexpr NumberKey CalendarWeekOfst{L"Calendar", L"WeekOfst"};
// A number with default 3, although CollapseTop beside it is a flag.
inline constexpr NumberKey ChartCollapse{L"Chart", L"Collapse"};
inline constexpr FlagKey ChartCollapseTop{L"Chart", L"CollapseTop"};
inline constexpr FlagKey ChartProgressLine{L"Chart", L"ProgressLine"};
inline constexpr FlagKey ChartAutoCloseTop{L"Chart", L"AutoCloseTop"};
inline constexpr FlagKey ChartAutoCloseAll{L"Chart", L"AutoCloseAll"};
inline constexpr FlagKey ChartOneClickOpen{L"Chart", L"OneClickOpen"};
inline constexpr FlagKey ChartSaveTab{L"Chart", L"SaveTab"};
inline constexpr FlagKey ChartShowActiveTaskCount{L"Chart", L"ShowActiveTaskCount"};
// The default "192,192,192,255" is one text to the table; whoever reads the key has to split the
// four numbers. BgHoliday uses the same form.
inline constexpr TextKey ColorSet00TaskNameD{L"ColorSet00", L"TaskNameD"};
inline constexpr TextKey ColorSet00BgHoliday{L"ColorSet00", L"BgHoliday"};
inline constexpr TextKey ColorSet00ColSelFocused{L"ColorSet00", L"ColSelFocused"};
// The default keeps its bracketed marks [JJ], [MM] and [DD] as they are; DefaultText does not
// expand them.
inline constexpr TextKey ColumnDateFmt{L"Column", L"DateFmt"};
inline constexpr NumberKey ColumnLayout{L"Column", L"Layout"};
// The null section selects the family row. section() then returns null, so the reader has to pass
// the section itself, such as "Column01".
inline constexpr TextKey UserColumnName{nullptr, L"Name"};
// One row serves the whole family, so all user columns share the default "false".
inline constexpr FlagKey UserColumnEnable{nullptr, L"Enable"};
inline constexpr TextKey UserColumnDefault{nullptr, L"Default"};
inline constexpr TextKey UserColumnList{nullptr, L"List"};
inline constexpr TextKey DocumentEncoding{L"Document", L"Encoding"};
inline constexpr NumberKey ExportExcelLength{L"Export.Excel", L"Length"};
inline constexpr FlagKey ExportExcelAutoRange{L"Export.Excel", L"AutoRange"};
inline constexpr TextKey ExportExcelBegin{L"Export.Excel", L"Begin"};
inline constexpr TextKey ExportExcelEnd{L"Export.Excel", L"End"};
// The one Real row of the table. Its default is taken as text through DefaultText, since the
// numeric helpers here return whole numbers.
inline constexpr RealKey ExportExcelBaselineskip{L"Export.Excel", L"Baselineskip"};
// "AutoSave" is also the beginning of the two names below; RowOf compares whole names, so the
// three stay distinct.
inline constexpr FlagKey FileAutoSave{L"File", L"AutoSave"};
// The parentheses belong to the stored name and are dropped only in the constant. Leaving them out
// of the literal would not compile.
inline constexpr NumberKey FileAutoSaveTimer{L"File", L"AutoSave(Timer)"};
inline constexpr NumberKey FileAutoSaveForceTimer{L"File", L"AutoSave(ForceTimer)"};
inline constexpr FlagKey FileAutoSync{L"File", L"AutoSync"};
inline constexpr FlagKey FileAutoUpdateAttachmentFile{L"File", L"AutoUpdateAttachmentFile"};
// A number with default 0, not a flag like most of its neighbours, so a FlagKey would not compile
// here.
inline constexpr NumberKey FileBackup{L"File", L"Backup"};
inline constexpr FlagKey FileReservation{L"File", L"Reservation"};
inline constexpr TextKey FileTrialServer{L"File", L"TrialServer"};
inline constexpr FlagKey FileUsbModeCheckPath{L"File", L"UsbModeCheckPath"};
inline constexpr FlagKey FileVerify{L"File", L"Verify"};
inline constexpr NumberKey FinderCount{L"Finder", L"Count"};
// The default is 32, while FinderCount beside it starts at 0.
inline constexpr NumberKey FinderMaxCount{L"Finder", L"MaxCount"};
inline constexpr TextKey FinderText{L"Finder", L"Text"};
inline constexpr TextKey NetworkCaFile{L"Network", L"CaFile"};
// Default 20000, independent of ServiceTimeout, whose row holds 30000.
inline constexpr NumberKey NetworkTimeout{L"Network", L"Timeout"};
inline constexpr FlagKey PrintCurrentAutoRange{L"Print.Current", L"AutoRange"};
inline constexpr NumberKey PrintCurrentColumn{L"Print.Current", L"Column"};
inline constexpr NumberKey PrintCurrentPagebreak{L"Print.Current", L"Pagebreak"};
inline constexpr TextKey PrintCurrentFont{L"Print.Current", L"Font"};
inline constexpr TextKey PrintCurrentFont2{L"Print.Current", L"Font2"};
// Text although the default "10" looks like a number; a reader that needs a number has to convert
// it. FontSize2 is kept the same way, with "8".
inline constexpr TextKey PrintCurrentFontSize{L"Print.Current", L"FontSize"};
inline constexpr TextKey PrintCurrentFontSize2{L"Print.Current", L"FontSize2"};
inline constexpr NumberKey PrintCurrentRow{L"Print.Current", L"Row"};
// The digit is part of the name: ColumnWidth1 (300) and ColumnWidth2 (60) are separate rows, and a
// further width would need a row of its own.
inline constexpr NumberKey PrintCurrentColumnWidth1{L"Print.Current", L"ColumnWidth1"};
inline constexpr NumberKey PrintCurrentColumnWidth2{L"Print.Current", L"ColumnWidth2"};
inline constexpr FlagKey PrintCurrentLongTerm{L"Print.Current", L"LongTerm"};
inline constexpr TextKey PrintCurrentBeginDate{L"Print.Current", L"BeginDate"};
inline constexpr TextKey PrintCurrentEndDate{L"Print.Current", L"EndDate"};
// The four margins do not share a default: top and bottom have 1440, left and right 1800.
inline constexpr NumberKey PrintPageMarginTop{L"Print.Page", L"MarginTop"};
inline constexpr NumberKey PrintPageMarginBottom{L"Print.Page", L"MarginBottom"};
inline constexpr NumberKey PrintPageMarginLeft{L"Print.Page", L"MarginLeft"};
inline constexpr NumberKey PrintPageMarginRight{L"Print.Page", L"MarginRight"};
inline constexpr NumberKey PrintPageOrientation{L"Print.Page", L"Orientation"};
// The one Hex row. The text has no "0x" in front, so "1B" must be read in base 16 to give 27.
inline constexpr HexKey PropertyTab{L"Property", L"Tab"};
inline constexpr NumberKey PropertyBasicNameCY{L"Property.Basic", L"NameCY"};
inline constexpr NumberKey PropertyReserveNameCX{L"Property.Reserve", L"NameCX"};
// LinkUrl, LinkFile, LinkMailto and LinkTask are flags, on by default, and each has a text row of
// the same name with "Keywords" added.
inline constexpr FlagKey PropertyCommentLinkUrl{L"Property.Comment", L"LinkUrl"};
inline constexpr TextKey PropertyCommentLinkUrlKeywords{L"Property.Comment", L"LinkUrlKeywords"};
inline constexpr FlagKey PropertyCommentLinkFile{L"Property.Comment", L"LinkFile"};
inline constexpr TextKey PropertyCommentLinkFileKeywords{L"Property.Comment", L"LinkFileKeywords"};
inline constexpr FlagKey PropertyCommentLinkMailto{L"Property.Comment", L"LinkMailto"};
inline constexpr TextKey PropertyCommentLinkMailtoKeywords{L"Property.Comment", L"LinkMailtoKeywords"};
inline constexpr FlagKey PropertyCommentLinkTask{L"Property.Comment", L"LinkTask"};
inline constexpr TextKey PropertyCommentLinkTaskKeywords{L"Property.Comment", L"LinkTaskKeywords"};
// Stands alone in this section, without a "Keywords" row beside it.
inline constexpr FlagKey PropertyCommentTargetDevice{L"Property.Comment", L"TargetDevice"};
inline constexpr FlagKey ShortcutSaveTab{L"Shortcut", L"SaveTab"};
inline constexpr NumberKey ShortcutTab{L"Shortcut", L"Tab"};
inline constexpr FlagKey ToDoS{L"ToDo", L"S"};
inline constexpr FlagKey ToDoA{L"ToDo", L"A"};
inline constexpr FlagKey ToDoB{L"ToDo", L"B"};
inline constexpr FlagKey ToDoC{L"ToDo", L"C"};
inline constexpr FlagKey ToDoD{L"ToDo", L"D"};
inline constexpr FlagKey ToDoChecked{L"ToDo", L"Checked"};
inline constexpr NumberKey ToDoLT{L"ToDo", L"LT"};
inline constexpr FlagKey ToDoEnableCheck{L"ToDo", L"EnableCheck"};
inline constexpr FlagKey ToDoGroupView{L"ToDo", L"GroupView"};
// The stored name has an underscore that the constant drops. This is a number with default 2,
// while GroupView itself is a flag.
inline constexpr NumberKey ToDoGroupViewMode{L"ToDo", L"GroupView_Mode"};
inline constexpr TextKey ToDoNameFmt{L"ToDo", L"NameFmt"};
inline constexpr TextKey ToDoStatusFmt{L"ToDo", L"StatusFmt"};
inline constexpr FlagKey ToDoSaveTab{L"ToDo", L"SaveTab"};
inline constexpr NumberKey ToDoTab{L"ToDo", L"Tab"};
// The text "5" gives 5 through DefaultNumber.
inline constexpr NumberKey ToDoThreshold{L"ToDo", L"Threshold"};
// Section and name are the same word here, hence the doubled constant.
inline constexpr TextKey LastAliveLastAlive{L"LastAlive", L"LastAlive"};
inline constexpr TextKey LastAliveLastStatus{L"LastAlive", L"LastStatus"};
// Text here, while "Startup" in "System" is a flag; each handle must use the class of its own row.
inline constexpr TextKey LastAliveStartup{L"LastAlive", L"Startup"};
inline constexpr TextKey LastAliveShutdown{L"LastAlive", L"Shutdown"};
// Kept as a decimal int32 like the other number keys, so a stored value cannot usefully exceed
// 2147483647.
inline constexpr NumberKey LastAliveUptime{L"LastAlive", L"Uptime"};
inline constexpr NumberKey LastAliveId{L"LastAlive", L"Id"};
inline constexpr NumberKey LastAliveCount{L"LastAlive", L"Count"};
inline constexpr NumberKey LastAliveErrorCount{L"LastAlive", L"ErrorCount"};
inline constexpr TextKey ServiceDescriptorKey{L"Service", L"DescriptorKey"};
inline constexpr TextKey ServiceConnectKey{L"Service", L"ConnectKey"};
// "Connect" is also the start of ConnectKey, ConnectMarked and ConnectTimeout; whole names are
// compared, so it finds only its own row.
inline constexpr TextKey ServiceConnect{L"Service", L"Connect"};
inline constexpr TextKey ServiceConnectMarked{L"Service", L"ConnectMarked"};
// The name is spelt "CAFile" here but "CaFile" in "Network"; exchanging the two spellings would
// fail to compile.
inline constexpr TextKey ServiceCAFile{L"Service", L"CAFile"};
inline constexpr TextKey ServiceUpdateBase{L"Service", L"UpdateBase"};
// Default 10000, against 30000 for ServiceTimeout; the two are separate rows and changing one
// leaves the other.
inline constexpr NumberKey ServiceConnectTimeout{L"Service", L"ConnectTimeout"};
inline constexpr NumberKey ServiceTimeout{L"Service", L"Timeout"};
// Section and name are lower case in the table and must be so here, whatever the constant's
// spelling.
inline constexpr TextKey ReportInfo{L"~report", L"info"};
inline constexpr TextKey ReportPath{L"~report", L"path"};

} // namespace keys
