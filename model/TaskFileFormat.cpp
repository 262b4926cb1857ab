// The task file's XML: CTaskFile::Serialize and CTaskFile::Parse, with the
// writers and readers of the task elements.
//
// Reading goes through the XML scanner straight from the file's text, the
// elements building the tree as they are met; a text the scanner does not
// read itself is read through the XML layer's document, which decides about
// it, with the same element readers.
#include "model/TaskFile.h"

#include "foundation/app/AppFormat.h"
#include "foundation/app/SystemInfo.h"
#include "foundation/io/FileApi.h"
#include "foundation/io/Paths.h"
#include "foundation/text/Cp932.h"
#include "foundation/text/Numbers.h"
#include "foundation/text/TextHelpers.h"
#include "foundation/text/Unicode.h"
#include "model/ModelHost.h"
#include "model/TaskAttributeTexts.h"
#include "model/TaskText.h"
#include "model/MergeRecords.h"
#include "model/MergeTaskInfo.h"
#include "model/TaskXmlWriter.h"
#include "model/XmlDom.h"
#include "model/XmlScanner.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <new>
#include <type_traits>
#include <unordered_set>
#include <vector>

static_assert(std::endian::native == std::endian::little, "the task file's UTF-16 is written from memory");

namespace {

constexpr size_t kAccessLogLimit = 100;
// Elements of a task at level n lie n + 1 deep; its calendar's day rules
// n + 3 deep.
constexpr int kMaxTaskLevel = kMaxXmlDepth - 3;

// How a file is being written: as a new copy (Save As), the owner
// restrictions are left out.
struct TaskSaveOptions {
    bool save_as_copy = false;
};

[[noreturn]] void Fail(TaskFileError code = TaskFileError::BadValue) { throw TaskFileReadError{code}; }

// ---- value readers on the attribute texts ---------------------------------------

using Value = std::wstring_view;

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

int Digits(const wchar_t* p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i)
        v = v * 10 + (p[i] - L'0');
    return v;
}

bool AllDigits(const wchar_t* p, int n)
{
    for (int i = 0; i < n; ++i)
        if (!IsDigit(p[i]))
            return false;
    return true;
}

// A plain decimal number text ("-12", "0.5", "1e-07") read directly.
template <class T>
bool FastNumber(Value v, T& value)
{
    char narrow[64];
    if (v.empty() || v.size() >= sizeof narrow || v[0] == L'+')
        return false;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] >= 0x80)
            return false;
        narrow[i] = static_cast<char>(v[i]);
    }
    auto result = std::from_chars(narrow, narrow + v.size(), value);
    return result.ec == std::errc() && result.ptr == narrow + v.size();
}

int32_t ReadInt(Value v)
{
    int32_t value = 0;
    if (FastNumber(v, value))
        return value;
    if (!ParseStrictInt32(v, value))
        Fail();
    return value;
}

bool ReadFlag(Value v)
{
    if (v.size() == 1 && v[0] == L'1')
        return true;
    if (v.size() == 1 && v[0] == L'0')
        return false;
    return ReadInt(v) != 0;
}

double ReadReal(Value v)
{
    double value = 0.0;
    if (FastNumber(v, value) && std::isfinite(value))
        return value;
    if (!ParseStrictReal(v, value))
        Fail();
    return value;
}

DateValue ReadDate(Value v)
{
    const wchar_t* p = v.data();
    if (v.size() == 10 && p[4] == L'/' && p[7] == L'/' && AllDigits(p, 4) && AllDigits(p + 5, 2) &&
        AllDigits(p + 8, 2))
        return DateValue::FromDate(Digits(p, 4), Digits(p + 5, 2), Digits(p + 8, 2));
    return ParseDateText(std::wstring(v));
}

// "yyyy/mm/dd h:mm:ss" read as it stands (no zone).
DateValue ReadDateTime(Value v)
{
    const size_t n = v.size();
    const wchar_t* p = v.data();
    if ((n == 18 || n == 19) && p[4] == L'/' && p[7] == L'/' && p[10] == L' ' && AllDigits(p, 4) &&
        AllDigits(p + 5, 2) && AllDigits(p + 8, 2)) {
        const wchar_t* t = p + 11;
        const int hourDigits = n == 18 ? 1 : 2;
        if (AllDigits(t, hourDigits) && t[hourDigits] == L':' && AllDigits(t + hourDigits + 1, 2) &&
            t[hourDigits + 3] == L':' && AllDigits(t + hourDigits + 4, 2))
            return DateValue::FromDateTime(Digits(p, 4), Digits(p + 5, 2), Digits(p + 8, 2), Digits(t, hourDigits),
                                           Digits(t + hourDigits + 1, 2), Digits(t + hourDigits + 4, 2));
    }
    return ParseDateTimeText(std::wstring(v));
}

DateValue ReadTimestamp(Value v, int bias) { return ReadDateTime(v) - bias / 1440.0; }

GUID ReadId(Value v)
{
    static const auto kValues = [] {
        std::array<int8_t, 128> table{};
        table.fill(-1);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            table[static_cast<unsigned char>(alphabet[i])] = static_cast<int8_t>(i);
        return table;
    }();
    if (v.size() == 22) {
        uint32_t s[22];
        bool plain = true;
        for (int i = 0; i < 22 && plain; ++i) {
            const wchar_t c = v[i];
            const int8_t x = c >= 0 && c < 128 ? kValues[static_cast<size_t>(c)] : int8_t(-1);
            plain = x >= 0;
            s[i] = static_cast<uint32_t>(x);
        }
        if (plain) {
            uint8_t b[16];
            int o = 0;
            for (int i = 0; i < 20; i += 4) {
                const uint32_t w = (s[i] << 18) | (s[i + 1] << 12) | (s[i + 2] << 6) | s[i + 3];
                b[o++] = static_cast<uint8_t>(w >> 16);
                b[o++] = static_cast<uint8_t>(w >> 8);
                b[o++] = static_cast<uint8_t>(w);
            }
            b[15] = static_cast<uint8_t>((s[20] << 2) | (s[21] >> 4));
            return GuidFromBytes(b);
        }
    }
    return GuidFromBase64(std::wstring(v));
}

// Up to 8 digits 0-9 A-F from the start; 0 when there are none.
int32_t ReadRevision(Value v)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 8 && i < v.size(); ++i) {
        const wchar_t c = v[i];
        uint32_t d;
        if (c >= L'0' && c <= L'9')
            d = static_cast<uint32_t>(c - L'0');
        else if (c >= L'A' && c <= L'F')
            d = static_cast<uint32_t>(c - L'A' + 10);
        else
            break;
        value = (value << 4) | d;
    }
    return static_cast<int32_t>(value);
}

// ---- the attribute table -------------------------------------------------------

enum TaskAttr : int {
    A_id, A_guid, A_ct, A_mt, A_ms, A_name, A_open, A_folder, A_todo, A_bookmark, A_res_auto,
    A_color_active, A_color, A_bgcolor, A_res_del_over, A_res_del_over_limit, A_icon_color, A_type,
    A_relationship, A_begin, A_end, A_len, A_begin_act, A_end_act, A_check, A_stop, A_reminder, A_owner,
    A_owner_mode, A_comment, A_comment_rtf, A_p, A_priority, A_deg, A_deg_min, A_deg_max, A_properties,
    A_count
};

// The slot of a task attribute name, -1 for any other name: the length and
// first letter pick the one candidate, one compare confirms it.
int LookupTaskAttr(std::string_view n)
{
    auto is = [&](const char* name, TaskAttr attr) { return n == name ? int(attr) : -1; };
    switch (n.size()) {
    case 1: return is("p", A_p);
    case 2:
        switch (n[0]) {
        case 'i': return is("id", A_id);
        case 'c': return is("ct", A_ct);
        case 'm': return n[1] == 't' ? is("mt", A_mt) : is("ms", A_ms);
        }
        return -1;
    case 3:
        switch (n[0]) {
        case 'e': return is("end", A_end);
        case 'l': return is("len", A_len);
        case 'd': return is("deg", A_deg);
        }
        return -1;
    case 4:
        switch (n[0]) {
        case 'g': return is("guid", A_guid);
        case 'n': return is("name", A_name);
        case 'o': return is("open", A_open);
        case 't': return n[1] == 'o' ? is("todo", A_todo) : is("type", A_type);
        case 's': return is("stop", A_stop);
        }
        return -1;
    case 5:
        switch (n[0]) {
        case 'c': return n[1] == 'o' ? is("color", A_color) : is("check", A_check);
        case 'b': return is("begin", A_begin);
        case 'o': return is("owner", A_owner);
        }
        return -1;
    case 6: return is("folder", A_folder);
    case 7:
        switch (n[0]) {
        case 'b': return is("bgcolor", A_bgcolor);
        case 'e': return is("end_act", A_end_act);
        case 'c': return is("comment", A_comment);
        case 'd': return n[4] == 'm' && n[5] == 'i' ? is("deg_min", A_deg_min) : is("deg_max", A_deg_max);
        }
        return -1;
    case 8:
        switch (n[0]) {
        case 'b': return is("bookmark", A_bookmark);
        case 'r': return n[1] == 'e' && n[2] == 's' ? is("res_auto", A_res_auto) : is("reminder", A_reminder);
        case 'p': return is("priority", A_priority);
        }
        return -1;
    case 9: return is("begin_act", A_begin_act);
    case 10:
        switch (n[0]) {
        case 'i': return is("icon_color", A_icon_color);
        case 'o': return is("owner_mode", A_owner_mode);
        case 'p': return is("properties", A_properties);
        }
        return -1;
    case 11: return is("comment_rtf", A_comment_rtf);
    case 12:
        switch (n[0]) {
        case 'c': return is("color_active", A_color_active);
        case 'r': return n[1] == 'e' && n[2] == 's' ? is("res_del_over", A_res_del_over) : is("relationship", A_relationship);
        }
        return -1;
    case 18: return is("res_del_over_limit", A_res_del_over_limit);
    }
    return -1;
}

// The first attribute of that name.
const Value* FindAttr(std::span<const XmlAttrView> attrs, std::string_view name)
{
    for (const XmlAttrView& a : attrs)
        if (a.name == name)
            return &a.value;
    return nullptr;
}

} // namespace

// ---- writing ------------------------------------------------------------------------

namespace {

// `holidaysOff` (the root only): the file's holiday calendar is switched off,
// written as "dayval" 0; the reader takes a missing attribute as on, so
// files with the calendar on keep their bytes.
void WriteTaskAttributes(TaskXmlWriter& w, const CTask& t, const TaskSaveOptions& options, bool rootMode, int level,
                         bool holidaysOff = false)
{
    const int bias = w.bias_minutes;
    if (!IsNullGuid(t.id))
        w.AttrId("id", t.id);
    if (!rootMode && IsDateSet(t.ct))
        w.AttrTimestamp("ct", t.ct, bias);
    if (IsDateSet(t.mt))
        w.AttrTimestamp("mt", t.mt, bias);
    if (t.ms != 0) {
        char buf[12];
        std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(t.ms));
        w.AttrAscii("ms", buf);
    }
    if (!rootMode)
        w.Attr("name", t.name);
    if (t.open && t.folder)
        w.AttrAscii("open", "1");
    if (!rootMode && t.folder)
        w.AttrAscii("folder", "1");
    if (!boost::logic::indeterminate(t.todo))
        w.AttrFlag("todo", bool(t.todo == true));
    if (t.bookmark)
        w.AttrAscii("bookmark", "1");
    if (t.res_auto)
        w.AttrAscii("res_auto", "1");
    if (!rootMode && t.color_active && ((t.color >> 24) != 0 || (t.bgcolor >> 24) != 0))
        w.AttrAscii("color_active", "1");
    if (!rootMode && (t.color >> 24) != 0)
        w.Attr("color", FormatColorText(t.color));
    if ((t.bgcolor >> 24) != 0)
        w.Attr("bgcolor", FormatColorText(t.bgcolor));
    if (t.res_del_over_limit != 0)
        w.AttrAscii("res_del_over", "1");
    if (t.res_del_over_limit != 0 && t.res_del_over_limit != 2000)
        w.AttrInt("res_del_over_limit", t.res_del_over_limit);
    if (!rootMode && t.icon_color != -1)
        w.AttrInt("icon_color", t.icon_color);
    if (!t.type.empty())
        w.Attr("type", t.type);
    if (t.relationship > 0)
        w.Attr("relationship", FormatRelationship(t.relationship));
    if (IsDateSet(t.begin))
        w.AttrDate("begin", t.begin);
    if (IsDateSet(t.end))
        w.AttrDate("end", t.end);
    if (t.len.IsValid())
        w.AttrReal("len", t.len.days);
    if (IsDateSet(t.begin_act))
        w.AttrDate("begin_act", t.begin_act);
    if (IsDateSet(t.end_act))
        w.AttrDate("end_act", t.end_act);
    if (IsDateSet(t.check))
        w.AttrDate("check", t.check);
    if (IsDateSet(t.stop))
        w.AttrDate("stop", t.stop);
    if (t.reminder.on)
        w.Attr("reminder", FormatReminderTime(t.reminder));
    if (!options.save_as_copy && t.owners.owner_mode >= kOwnerNone && t.owners.owner_mode <= kOwnerRestrictEdit) {
        std::wstring ownerText, modeText;
        FormatOwnerAttributes(t.owners, ownerText, modeText);
        if (!ownerText.empty())
            w.Attr("owner", ownerText);
        if (t.owners.owner_mode == kOwnerNone || t.owners.owner_mode == kOwnerRestrictReservation)
            w.Attr("owner_mode", modeText);
    }
    if (!t.comment.empty()) {
        std::wstring text = t.comment;
        w.Attr("comment", EscapeTaskText(text));
    }
    if (t.has_comment_rtf) {
        std::wstring text = WideFromCp932Bytes(t.comment_rtf);
        w.Attr("comment_rtf", EscapeTaskText(text));
    }
    w.AttrFlag("p", t.p);
    if (!t.folder && t.priority != 0)
        w.AttrInt("priority", t.priority);
    if (!t.folder && t.deg != 0.0)
        w.AttrReal("deg", t.deg);
    if (!t.folder && t.deg_min != 0.0)
        w.AttrReal("deg_min", t.deg_min);
    if (!t.folder && t.deg_max != 100.0)
        w.AttrReal("deg_max", t.deg_max);
    if (rootMode && holidaysOff)
        w.AttrAscii("dayval", "0");
    if (std::any_of(t.properties.begin(), t.properties.end(), [](const std::wstring& s) { return !s.empty(); })) {
        std::wstring line;
        JoinCsvLine(t.properties, line);
        w.Attr("properties", line);
    }
    w.CloseStart();

    const int k = rootMode ? 3 : level + 1;
    for (const AttachmentInfo& attachment : t.attachments) {
        w.NewLine();
        w.Tabs(k);
        pugi::xml_node holder = w.Scratch();
        WriteAttachmentElement(holder, attachment, w.bias_minutes);
        w.Node(holder.first_child());
    }
    for (const ReservationRule& rule : t.rules) {
        w.NewLine();
        w.Tabs(k);
        pugi::xml_node holder = w.Scratch();
        WriteReservationElement(holder, rule);
        w.Node(holder.first_child());
    }
    if (t.calendar) {
        w.NewLine();
        pugi::xml_node holder = w.Scratch();
        if (!t.calendar->WriteXml(holder, k))
            w.failed = true;
        for (pugi::xml_node child = holder.first_child(); child; child = child.next_sibling())
            w.Node(child);
    }
    w.NewLine();
}


void WriteTaskElement(TaskXmlWriter& w, const CTask& t, const TaskSaveOptions& options, int level)
{
    if (level > kMaxTaskLevel) {
        w.failed = true;
        return;
    }
    w.Tabs(level);
    w.OpenStart("task");
    WriteTaskAttributes(w, t, options, false, level);
    for (const TaskPtr& child : t.children) {
        WriteTaskElement(w, *child, options, level + 1);
        if (w.failed)
            return;
    }
    w.Tabs(level);
    w.End("task");
    w.NewLine();
}

void WriteFileElement(TaskXmlWriter& w, const OpenFileInfo& info, const DateValue& now)
{
    w.Tabs(1);
    w.OpenStart("file");
    if (!IsNullGuid(info.id))
        w.Attr("id", GuidToWString(info.id));
    if (!IsNullGuid(info.mid))
        w.Attr("mid", GuidToWString(info.mid));
    if (!info.path.empty())
        w.Attr("name", GetPathTitle(info.path));
    w.AttrTimestamp("ct", info.ct, w.bias_minutes);
    w.AttrTimestamp("mt", now, w.bias_minutes);
    if (!IsMissingFileId(info.id)) {
        if (info.inet)
            w.AttrAscii("inet", "1");
        static const uint8_t kZero[16] = {};
        const std::pair<const char*, const FileKey*> keys[] = {{"key0", &info.key0}, {"key1", &info.key1},
                                                               {"key2", &info.key2}};
        for (const auto& [name, key] : keys)
            if (std::memcmp(key->bytes, kZero, sizeof kZero) != 0)
                w.Attr(name, key->ToText());
        if (!info.server.empty())
            w.Attr("server", info.server);
    }
    w.SelfClose();
    w.NewLine();
}


// The deepest level below the node, the node's own level given.
int DeepestLevel(const CTask& node, int level)
{
    int deepest = level;
    std::vector<std::pair<const CTask*, int>> pending{{&node, level}};
    while (!pending.empty()) {
        auto [t, n] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, n);
        for (const TaskPtr& child : t->children)
            pending.emplace_back(child.get(), n + 1);
    }
    return deepest;
}

// Appends to a buffer.
class BufferSink : public ByteSink {
public:
    explicit BufferSink(vt::buffer& out) : out_(out) {}
    bool Write(const void* data, size_t size) override
    {
        if (failed_ || size > UINT32_MAX - out_.size())
            return !(failed_ = true);
        try {
            out_.write(data, static_cast<uint32_t>(size));
        } catch (const std::bad_alloc&) {
            failed_ = true;
        }
        return !failed_;
    }

private:
    vt::buffer& out_;
    bool failed_ = false;
};

} // namespace

namespace merge {

std::string TaskRecordKey(const CTask& task, int standardBiasMinutes)
{
    vt::buffer out;
    BufferSink sink(out);
    {
        TaskXmlWriter w(sink, TaskXmlWriter::Encoding::Utf16LE);
        w.bias_minutes = standardBiasMinutes;
        w.OpenStart("task");
        WriteTaskAttributes(w, task, TaskSaveOptions{}, false, 0);
        w.Finish();
    }
    return std::string(reinterpret_cast<const char*>(out.data()), out.size());
}

std::string TaskRecordKey(const CTask& task) { return TaskRecordKey(task, StandardBiasMinutes()); }

namespace {

inline bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

inline bool SameBits(const DateValue& a, const DateValue& b)
{
    return a.GetStatus() == b.GetStatus() && SameBits(a.Value(), b.Value());
}

// Two moments the record writes (AttrTimestamp, FormatUtcTimestamp) only
// when they are set, in whole UTC seconds, that are not the same value: a
// version in memory and the same version read back still write one text.
bool SameWrittenMomentApart(const DateValue& a, const DateValue& b, int bias)
{
    const bool setA = IsDateSet(a);
    if (setA != IsDateSet(b))
        return false;
    if (!setA)
        return true;
    CivilDateTime x, y;
    if (!(a + bias / 1440.0).GetCivil(x) || !(b + bias / 1440.0).GetCivil(y))
        return false;
    return x.year == y.year && x.month == y.month && x.day == y.day && x.hour == y.hour && x.minute == y.minute &&
           x.second == y.second;
}

inline bool SameWrittenMoment(const DateValue& a, const DateValue& b, int bias)
{
    return SameBits(a, b) || SameWrittenMomentApart(a, b, bias);
}

// The same for a date the record writes (AttrDate) as its day.
bool SameWrittenDayApart(const DateValue& a, const DateValue& b)
{
    const bool setA = IsDateSet(a);
    if (setA != IsDateSet(b))
        return false;
    if (!setA)
        return true;
    CivilDateTime x, y;
    if (!a.GetCivil(x) || !b.GetCivil(y))
        return false;
    return x.year == y.year && x.month == y.month && x.day == y.day;
}

inline bool SameWrittenDay(const DateValue& a, const DateValue& b) { return SameBits(a, b) || SameWrittenDayApart(a, b); }

bool SameAttachment(const AttachmentInfo& a, const AttachmentInfo& b, int bias)
{
    return a.id == b.id && a.origin == b.origin && a.name == b.name && SameWrittenMoment(a.ct, b.ct, bias) &&
           SameWrittenMoment(a.fc, b.fc, bias) && SameWrittenMoment(a.fm, b.fm, bias) && a.size == b.size &&
           std::memcmp(a.hash, b.hash, sizeof a.hash) == 0 && std::memcmp(a.key, b.key, sizeof a.key) == 0;
}

bool AnyProperty(const CTask& t)
{
    return std::any_of(t.properties.begin(), t.properties.end(), [](const std::wstring& v) { return !v.empty(); });
}

inline bool ShownColor(uint32_t color) { return (color >> 24) != 0; }

// Every stored attribute below is compared (or, for the rare recurring
// rules and own calendars, answered "not known"); a new one must be added
// here and to the writer together.
static_assert(sizeof(TASK_BASE) == 432, "a stored attribute was added: compare it in SameTaskRecord");

// The compared bytes of TASK_BASE, one flag per byte, derived from where
// each member lies: what the record stores in place is compared sixteen
// bytes at a time, and the bytes between or inside members (padding, the
// merge's and the window's own state) are masked off.
static_assert(std::is_layout_compatible_v<DateValue, DateSpan>, "a date value is a number and a status");

struct ByteRange {
    size_t at;
    size_t size;
};

constexpr size_t kBlock = 16;
// The runs: the lengths and dates up to the progress range, and the dates,
// id and flags from the creation moment on. Each run is read in whole
// blocks that stay inside the record.
constexpr size_t kFrontBegin = 0;
constexpr size_t kFrontEnd = (offsetof(TASK_BASE, deg_max) + sizeof(double) + kBlock - 1) / kBlock * kBlock;
constexpr size_t kBackEnd = sizeof(TASK_BASE);
constexpr size_t kBackBegin = kBackEnd - (kBackEnd - offsetof(TASK_BASE, ct) + kBlock - 1) / kBlock * kBlock;
static_assert(kFrontEnd <= offsetof(TASK_BASE, comment_rtf) && kBackBegin >= offsetof(TASK_BASE, calendar),
              "the runs hold no text or lazily stored member");

template <size_t begin, size_t end>
constexpr std::array<uint8_t, end - begin> ComparedBytes()
{
    constexpr size_t date = sizeof(double);
    constexpr size_t status = sizeof(DateValue::Status);
    constexpr size_t statusAt = offsetof(DateSpan, status);
    constexpr size_t reminder = offsetof(TASK_BASE, reminder);
    const ByteRange ranges[] = {
        // A date: its number and its status, not what follows the status.
        {offsetof(TASK_BASE, len), date}, {offsetof(TASK_BASE, len) + statusAt, status},
        {offsetof(TASK_BASE, begin), date}, {offsetof(TASK_BASE, begin) + statusAt, status},
        {offsetof(TASK_BASE, end), date}, {offsetof(TASK_BASE, end) + statusAt, status},
        {offsetof(TASK_BASE, begin_act), date}, {offsetof(TASK_BASE, begin_act) + statusAt, status},
        {offsetof(TASK_BASE, end_act), date}, {offsetof(TASK_BASE, end_act) + statusAt, status},
        {offsetof(TASK_BASE, stop), date}, {offsetof(TASK_BASE, stop) + statusAt, status},
        {offsetof(TASK_BASE, check), date}, {offsetof(TASK_BASE, check) + statusAt, status},
        {offsetof(TASK_BASE, deg), sizeof(double)}, {offsetof(TASK_BASE, deg_min), sizeof(double)},
        {offsetof(TASK_BASE, deg_max), sizeof(double)},
        {offsetof(TASK_BASE, ct), date}, {offsetof(TASK_BASE, ct) + statusAt, status},
        {offsetof(TASK_BASE, mt), date}, {offsetof(TASK_BASE, mt) + statusAt, status},
        {offsetof(TASK_BASE, id), sizeof(GUID)},
        {reminder + offsetof(ReminderTime, on), sizeof(bool)},
        {reminder + offsetof(ReminderTime, hour), sizeof(int32_t)},
        {reminder + offsetof(ReminderTime, minute), sizeof(int32_t)},
        {offsetof(TASK_BASE, ms), sizeof(int32_t)}, {offsetof(TASK_BASE, priority), sizeof(TaskPriority)},
        {offsetof(TASK_BASE, icon_color), sizeof(int32_t)}, {offsetof(TASK_BASE, res_del_over_limit), sizeof(int32_t)},
        {offsetof(TASK_BASE, color), sizeof(uint32_t)}, {offsetof(TASK_BASE, bgcolor), sizeof(uint32_t)},
        {offsetof(TASK_BASE, todo), sizeof(boost::logic::tribool::value_t)},
        {offsetof(TASK_BASE, relationship), sizeof(int32_t)},
        {offsetof(TASK_BASE, p), sizeof(bool)}, {offsetof(TASK_BASE, open), sizeof(bool)},
        {offsetof(TASK_BASE, folder), sizeof(bool)}, {offsetof(TASK_BASE, bookmark), sizeof(bool)},
        {offsetof(TASK_BASE, res_auto), sizeof(bool)}, {offsetof(TASK_BASE, has_comment_rtf), sizeof(bool)},
        {offsetof(TASK_BASE, color_active), sizeof(bool)},
    };
    std::array<uint8_t, end - begin> mask{};
    for (const ByteRange& r : ranges)
        for (size_t i = r.at; i < r.at + r.size; ++i)
            if (i >= begin && i < end)
                mask[i - begin] = 0xFF;
    return mask;
}

// Every byte of the record except the texts, the lazily stored members
// (checked apart) and the members the record never writes (order_key,
// icon_index, comment_caret, comment_scroll) lies in one of the runs.
constexpr size_t CountCompared()
{
    size_t n = 0;
    for (uint8_t b : ComparedBytes<kFrontBegin, kFrontEnd>())
        n += b != 0;
    for (uint8_t b : ComparedBytes<kBackBegin, kBackEnd>())
        n += b != 0;
    return n;
}
static_assert(CountCompared() == 9 * (sizeof(double) + sizeof(DateValue::Status)) + 3 * sizeof(double) +
                                     sizeof(GUID) + sizeof(bool) + 2 * sizeof(int32_t) + sizeof(int32_t) +
                                     sizeof(TaskPriority) + 5 * sizeof(int32_t) +
                                     sizeof(boost::logic::tribool::value_t) + 7 * sizeof(bool),
              "a stored attribute lies outside the compared runs");

using Block = uint8_t __attribute__((vector_size(kBlock)));

// The bits that differ in the compared bytes of [begin, end) of the two
// records, or-ed together lane by lane.
template <size_t begin, size_t end>
inline Block DiffRun(const TASK_BASE& a, const TASK_BASE& b)
{
    alignas(kBlock) static constexpr std::array<uint8_t, end - begin> mask = ComparedBytes<begin, end>();
    static_assert((end - begin) % kBlock == 0);
    const char* x = reinterpret_cast<const char*>(&a) + begin;
    const char* y = reinterpret_cast<const char*>(&b) + begin;
    Block diff{};
    for (size_t i = 0; i < end - begin; i += kBlock) {
        Block u, v, m;
        std::memcpy(&u, x + i, kBlock);
        std::memcpy(&v, y + i, kBlock);
        std::memcpy(&m, mask.data() + i, kBlock);
        diff |= (u ^ v) & m;
    }
    return diff;
}

// Every written attribute holds the very same value in both, and neither
// has a member that most tasks leave empty: the common case of a version
// met on both sides, told quickly. The differences are gathered without a
// branch, as nearly every pair asked is equal throughout.
bool SameStoredValues(const CTask& a, const CTask& b)
{
    const Block runs = DiffRun<kFrontBegin, kFrontEnd>(a, b) | DiffRun<kBackBegin, kBackEnd>(a, b);
    uint64_t lanes[2];
    std::memcpy(lanes, &runs, sizeof lanes);
    const uint64_t diff = lanes[0] | lanes[1] | static_cast<uint32_t>(a.owners.owner_mode ^ b.owners.owner_mode) |
                          (a.name.size() ^ b.name.size()) | (a.type.size() ^ b.type.size()) |
                          (a.comment.size() ^ b.comment.size());
    const bool stored = a.comment_rtf.stored() | b.comment_rtf.stored() | a.properties.stored() |
                        b.properties.stored() | a.rules.stored() | b.rules.stored() | a.attachments.stored() |
                        b.attachments.stored() | !a.owners.names.empty() | !b.owners.names.empty() |
                        (a.calendar != nullptr) | (b.calendar != nullptr);
    if (diff != 0 || stored)
        return false;
    auto sameText = [](const std::wstring& x, const std::wstring& y) {
        return x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof(wchar_t)) == 0;
    };
    return sameText(a.name, b.name) && sameText(a.comment, b.comment) && sameText(a.type, b.type);
}

// The same record in the written form of each attribute.
[[gnu::noinline]] bool SameWrittenRecord(const CTask& a, const CTask& b, int bias);

} // namespace

bool SameTaskRecord(const CTask& a, const CTask& b, int standardBiasMinutes)
{
    return SameStoredValues(a, b) || SameWrittenRecord(a, b, standardBiasMinutes);
}

namespace {

bool SameWrittenRecord(const CTask& a, const CTask& b, int bias)
{
    // Each attribute in the form WriteTaskAttributes gives it (a task's own
    // record, no root): what it leaves out may differ (a task read back has
    // `open` off, a reminder that is off no hour). Not written at all:
    // order_key (the merge's own), icon_index, comment_caret,
    // comment_scroll. Numbers are compared as stored, which can only say
    // "different" more often than their written texts would.
    if (!(a.id == b.id) || a.ms != b.ms || a.folder != b.folder || a.bookmark != b.bookmark ||
        a.res_auto != b.res_auto || a.p != b.p || a.todo.value != b.todo.value ||
        a.res_del_over_limit != b.res_del_over_limit || a.icon_color != b.icon_color ||
        a.relationship != b.relationship || a.has_comment_rtf != b.has_comment_rtf ||
        a.owners.owner_mode != b.owners.owner_mode)
        return false;
    if (!SameWrittenMoment(a.mt, b.mt, bias) || !SameWrittenMoment(a.ct, b.ct, bias))
        return false;
    const bool folder = a.folder;
    if (folder && a.open != b.open)
        return false;
    if (a.color != b.color && (ShownColor(a.color) || ShownColor(b.color)))
        return false;
    if (a.bgcolor != b.bgcolor && (ShownColor(a.bgcolor) || ShownColor(b.bgcolor)))
        return false;
    if (a.color_active != b.color_active &&
        (ShownColor(a.color) || ShownColor(a.bgcolor) || ShownColor(b.color) || ShownColor(b.bgcolor)))
        return false;
    if (a.reminder.on != b.reminder.on ||
        (a.reminder.on && (a.reminder.hour != b.reminder.hour || a.reminder.minute != b.reminder.minute)))
        return false;
    if (!folder && (a.priority != b.priority || !SameBits(a.deg, b.deg) || !SameBits(a.deg_min, b.deg_min) ||
                    !SameBits(a.deg_max, b.deg_max)))
        return false;
    if (a.len.IsValid() != b.len.IsValid() || (a.len.IsValid() && !SameBits(a.len.days, b.len.days)))
        return false;
    if (!SameWrittenDay(a.begin, b.begin) || !SameWrittenDay(a.end, b.end) ||
        !SameWrittenDay(a.begin_act, b.begin_act) || !SameWrittenDay(a.end_act, b.end_act) ||
        !SameWrittenDay(a.check, b.check) || !SameWrittenDay(a.stop, b.stop))
        return false;
    if (a.name.size() != b.name.size() || a.type.size() != b.type.size() || a.comment.size() != b.comment.size())
        return false;
    if (a.name != b.name || a.type != b.type || a.comment != b.comment)
        return false;
    if (a.has_comment_rtf && !(a.comment_rtf == b.comment_rtf))
        return false;
    if (!a.properties.empty() || !b.properties.empty()) {
        const bool properties = AnyProperty(a);
        if (properties != AnyProperty(b) || (properties && !(a.properties == b.properties)))
            return false;
    }
    // Owners are written for the modes "none" to "restrict editing" only;
    // their names are interned: the same name is the same pointer.
    if (a.owners.owner_mode >= kOwnerNone && a.owners.owner_mode <= kOwnerRestrictEdit &&
        a.owners.names != b.owners.names)
        return false;
    if (!a.rules.empty() || !b.rules.empty() || a.calendar || b.calendar)
        return false;
    if (a.attachments.size() != b.attachments.size())
        return false;
    for (size_t i = 0; i < a.attachments.size(); ++i)
        if (!SameAttachment(a.attachments[i], b.attachments[i], bias))
            return false;
    return true;
}

} // namespace

} // namespace merge

bool CTaskFile::Serialize(vt::buffer& buffer)
{
    vt::buffer out;
    BufferSink sink(out);
    if (!Serialize(sink))
        return false;
    buffer = std::move(out);
    buffer.seek_end();
    return true;
}

bool CTaskFile::Serialize(ByteSink& sink)
{
    last_error = TaskFileError::None;
    if (!root)
        return false;
    const DateValue now = DateValue::Now();
    const DateValue limit = now - kDeletionKeepDays;
    const bool utf16 = ModelProfileString(keys::DocumentEncoding) == L"UTF-16LE";
    const TaskSaveOptions options{save_as_copy};

    OpenFileInfo copy = file_info;
    if (!IsDateSet(copy.ct))
        copy.ct = now;
    copy.mt = now;

    std::vector<CTask*> nodes;
    root->CollectTasks(nodes, false);
    std::vector<GUID> treeIds;
    treeIds.reserve(nodes.size());
    for (CTask* node : nodes)
        treeIds.push_back(node->id);
    std::sort(treeIds.begin(), treeIds.end());

    // Too deep a tree fails before anything is written.
    const int firstLevel = root->children.empty() ? 0 : root->children.front()->GetLevel();
    for (const TaskPtr& child : root->children) {
        if (DeepestLevel(*child, firstLevel) > kMaxTaskLevel) {
            last_error = TaskFileError::TooDeep;
            return false;
        }
    }

    TaskXmlWriter w(sink, utf16 ? TaskXmlWriter::Encoding::Utf16LE : TaskXmlWriter::Encoding::Cp932,
                    kMaxTaskFileBytes);
    w.bias_minutes = StandardBiasMinutes();
    // The declaration as the XML layer renders it (no encoding name).
    w.Ascii("<?xml version=\"1.0\"?>\r\n");
    w.OpenStart("footprint");
    w.AttrAscii("generator", "Vorn.5");
    w.Attr("version", VornApp::GetFileFormatVersion());
    WriteTaskAttributes(w, *root, options, true, 0, !copy.dayval);
    WriteFileElement(w, copy, now);

    // Deletion entries: those of tasks still in the tree leave the record;
    // old ones stay in the record but are not written.
    for (auto it = copy.deletions.begin(); it != copy.deletions.end();) {
        if (std::binary_search(treeIds.begin(), treeIds.end(), it->first))
            it = copy.deletions.erase(it);
        else
            ++it;
    }
    std::vector<std::pair<GUID, DateValue>> deletions(copy.deletions.begin(), copy.deletions.end());
    std::stable_sort(deletions.begin(), deletions.end(),
                     [](const auto& a, const auto& b) { return a.second.Value() < b.second.Value(); });
    for (const auto& [id, moment] : deletions) {
        if (!(moment > limit))
            continue;
        w.Tabs(1);
        w.OpenStart("del");
        w.AttrId("id", id);
        w.AttrTimestamp("mt", moment, w.bias_minutes);
        w.SelfClose();
        w.NewLine();
        copy.known_ids.insert(id);
    }

    // The access log: the 100 entries with the latest first access.
    if (copy.id != kReservedFileId) {
        std::vector<std::pair<GUID, AccessLogEntry>> log(copy.access_log.begin(), copy.access_log.end());
        std::stable_sort(log.begin(), log.end(),
                         [](const auto& a, const auto& b) { return a.second.ct.Value() < b.second.ct.Value(); });
        size_t first = log.size() > kAccessLogLimit ? log.size() - kAccessLogLimit : 0;
        for (size_t i = 0; i < first; ++i)
            copy.access_log.erase(log[i].first);
        for (size_t i = first; i < log.size(); ++i) {
            w.Tabs(1);
            w.OpenStart("log");
            w.AttrId("id", log[i].first);
            w.AttrTimestamp("ct", log[i].second.ct, w.bias_minutes);
            w.AttrTimestamp("mt", log[i].second.mt, w.bias_minutes);
            w.SelfClose();
            w.NewLine();
            copy.known_ids.insert(log[i].first);
        }
    }

    // Where the stored files of the attachments lie (the recycle bin's
    // record): only for attachments that a task of the tree holds. The
    // record keeps the others, for a task that an undo brings back.
    if (!copy.attachment_stores.empty()) {
        GuidSet held;
        for (CTask* node : nodes)
            for (const AttachmentInfo& attachment : node->attachments)
                held.insert(attachment.id);
        for (const auto& [id, file] : copy.attachment_stores) {
            if (file.empty() || !held.count(id))
                continue;
            w.Tabs(1);
            w.OpenStart("store");
            w.Attr("id", GuidToWString(id));
            w.Attr("file", file);
            w.SelfClose();
            w.NewLine();
        }
    }

    for (const TaskPtr& child : root->children) {
        WriteTaskElement(w, *child, options, firstLevel);
        if (w.failed)
            break;
    }
    if (w.failed) {
        last_error = TaskFileError::TooDeep;
        return false;
    }
    w.End("footprint");
    w.NewLine();

    if (!w.Finish()) {
        last_error = w.TooLarge() ? TaskFileError::TooLarge : TaskFileError::WriteFailed;
        return false;
    }

    treeIds.erase(std::unique(treeIds.begin(), treeIds.end()), treeIds.end());
    copy.known_ids.insert_sorted(treeIds);
    copy.NoteTreeOnDisk(treeIds);
    file_info = std::move(copy);
    return true;
}


// ---- reading -----------------------------------------------------------------------------

namespace {

// What one reading shares between the element readers; it travels with the
// reader.
struct TaskReadContext {
    DateValue now;
    int bias = 0;            // standard bias of the zone, once per reading
    CTask* top = nullptr;    // the file node
    // Ids of the nodes read so far; collected only once an older "guid"
    // attribute needs them.
    std::unordered_set<GUID> ids;
    bool tracking = false;
    // Names cut to kMaxTaskTextUnits.
    size_t texts_cut = 0;
};

// Cuts a name read to kMaxTaskTextUnits, counting the cut; true
// when it was cut.
bool CutTaskText(std::wstring& text, TaskReadContext& ctx)
{
    // A wide character is at most two units.
    if (text.size() <= kMaxTaskTextUnits / 2 || Utf16Length(text) <= kMaxTaskTextUnits)
        return false;
    text = Utf16Cut(text, kMaxTaskTextUnits);
    ++ctx.texts_cut;
    return true;
}

// Reads a node's attributes from its start tag. A value that cannot be read
// throws TaskFileReadError.
void ReadTaskAttributes(CTask& t, std::span<const XmlAttrView> attrs, TaskReadContext& ctx)
{
    const Value* a[A_count] = {};
    for (const XmlAttrView& attr : attrs) {
        const int slot = LookupTaskAttr(attr.name);
        if (slot >= 0 && !a[slot])
            a[slot] = &attr.value;
    }

    // Identity: an older "guid" only when no node of the tree has it yet;
    // "id" always.
    if (a[A_guid]) {
        GUID g = ParseGuidText(*a[A_guid]);
        bool taken = false;
        if (ctx.top) {
            if (!ctx.tracking) {
                // First older id of this file: note every id read so far.
                std::vector<CTask*> nodes;
                ctx.top->CollectTasks(nodes, false);
                for (CTask* n : nodes)
                    if (n != &t && !IsNullGuid(n->id))
                        ctx.ids.insert(n->id);
                ctx.tracking = true;
            }
            taken = ctx.ids.count(g) != 0;
        }
        if (!taken)
            t.id = g;
    }
    if (a[A_id])
        t.id = ReadId(*a[A_id]);

    t.mt = a[A_mt] ? ReadTimestamp(*a[A_mt], ctx.bias) : ctx.now;
    t.ct = a[A_ct] ? ReadTimestamp(*a[A_ct], ctx.bias) : (IsDateSet(t.mt) ? t.mt : ctx.now);
    t.ms = 0;
    if (a[A_ms]) {
        const int32_t ms = ReadRevision(*a[A_ms]);
        if (ms < 0 || ms > 254) // the counter runs modulo 255
            Fail();
        t.ms = ms;
    }
    if (a[A_name])
        t.name.assign(*a[A_name]);
    else
        t.name.clear();
    CutTaskText(t.name, ctx);
    t.open = a[A_open] ? ReadFlag(*a[A_open]) : false;
    t.folder = a[A_folder] ? ReadFlag(*a[A_folder]) : false;
    t.todo = a[A_todo] ? boost::logic::tribool(ReadFlag(*a[A_todo])) : boost::logic::tribool(boost::logic::indeterminate);
    t.bookmark = a[A_bookmark] ? ReadFlag(*a[A_bookmark]) : false;
    t.res_auto = a[A_res_auto] ? ReadFlag(*a[A_res_auto]) : false;
    t.color_active = a[A_color_active] ? ReadFlag(*a[A_color_active]) : false;
    t.color = a[A_color] ? (ParseColorText(*a[A_color]) | 0xFF000000u) : (t.color & 0x00FFFFFFu);
    t.bgcolor = a[A_bgcolor] ? (ParseColorText(*a[A_bgcolor]) | 0xFF000000u) : (t.bgcolor & 0x00FFFFFFu);
    t.res_del_over_limit = 0;
    if (a[A_res_del_over] && ReadFlag(*a[A_res_del_over])) {
        int32_t value = a[A_res_del_over_limit] ? ReadInt(*a[A_res_del_over_limit]) : 2000;
        t.res_del_over_limit = value < 1 || value > 2000 ? 2000 : value;
    }
    t.icon_color = a[A_icon_color] ? ReadInt(*a[A_icon_color]) : -1;
    if (a[A_type])
        t.type.assign(*a[A_type]);
    else
        t.type.clear();
    t.relationship = a[A_relationship] && t.folder ? ParseRelationship(*a[A_relationship]) : 0;
    t.begin = a[A_begin] ? ReadDate(*a[A_begin]) : DateValue::Null();
    t.end = a[A_end] ? ReadDate(*a[A_end]) : DateValue::Null();
    if (a[A_len])
        t.len = DateSpan{ReadReal(*a[A_len]), DateValue::valid};
    else
        t.len = DateSpan{};
    t.begin_act = a[A_begin_act] ? ReadDate(*a[A_begin_act]) : DateValue::Null();
    t.end_act = a[A_end_act] ? ReadDate(*a[A_end_act]) : DateValue::Null();
    t.check = a[A_check] ? ReadDate(*a[A_check]) : DateValue::Null();
    t.stop = a[A_stop] ? ReadDate(*a[A_stop]) : DateValue::Null();
    t.reminder = a[A_reminder] ? ParseReminderTime(*a[A_reminder], false) : ReminderTime{};
    {
        std::wstring ownerText, modeText;
        if (a[A_owner])
            ownerText.assign(*a[A_owner]);
        if (a[A_owner_mode])
            modeText.assign(*a[A_owner_mode]);
        if (!ReadOwnerAttributes(t.owners, a[A_owner] ? &ownerText : nullptr, a[A_owner_mode] ? &modeText : nullptr))
            Fail(); // a list with a bad escape
    }
    t.comment.clear();
    if (a[A_comment]) {
        t.comment.assign(*a[A_comment]);
        UnescapeTaskText(t.comment);
    }
    t.comment_rtf.clear();
    t.has_comment_rtf = a[A_comment_rtf] != nullptr;
    if (t.has_comment_rtf) {
        std::wstring text(*a[A_comment_rtf]);
        t.comment_rtf = Cp932FromWide(UnescapeTaskText(text));
    }
    t.priority = a[A_priority] ? ReadInt(*a[A_priority]) : 0;
    t.deg = a[A_deg] ? ReadReal(*a[A_deg]) : 0.0;
    t.deg_min = a[A_deg_min] ? ReadReal(*a[A_deg_min]) : 0.0;
    t.deg_max = a[A_deg_max] ? ReadReal(*a[A_deg_max]) : 100.0;
    t.p = a[A_p] ? ReadFlag(*a[A_p]) : (!t.folder && t.HasProgressValues());
    t.properties.clear();
    if (a[A_properties]) {
        std::vector<std::wstring> values;
        if (SplitCsvLine(std::wstring(*a[A_properties]), values) < 0)
            Fail(); // a list with a bad escape
        t.properties = std::move(values);
    }

    t.rules.clear();
    t.attachments.clear();
    t.dirty = true;
}

// A record element of a node: attachment, reservation rule or calendar.
void ReadTaskRecord(CTask& t, pugi::xml_node child, const TaskReadContext& ctx)
{
    const char* childName = child.name();
    if (std::strcmp(childName, "att") == 0) {
        AttachmentInfo attachment;
        if (!ReadAttachmentElement(child, attachment, ctx.bias))
            Fail();
        t.attachments.push_back(std::move(attachment));
    } else if (std::strcmp(childName, "res") == 0) {
        ReservationRule rule;
        if (!ReadReservationElement(child, rule))
            Fail();
        t.rules.push_back(std::move(rule));
    } else if (std::strcmp(childName, "calendar") == 0) {
        auto own = std::make_shared<CCalendar>();
        if (!own->ReadXml(child))
            Fail();
        t.calendar = std::move(own);
    }
}

void ReadFileElement(std::span<const XmlAttrView> attrs, OpenFileInfo& info, bool compatibility,
                     const TaskReadContext& ctx)
{
    auto attr = [&](const char* name) { return FindAttr(attrs, name); };
    const Value* v;
    info.id = (v = attr("id")) ? ParseGuidText(*v) : GUID_NULL;
    info.mid = (v = attr("mid")) ? ParseGuidText(*v) : GUID_NULL;
    info.name = (v = attr("name")) ? std::wstring(*v) : std::wstring();
    auto moment = [&](Value text) { return compatibility ? ReadDateTime(text) : ReadTimestamp(text, ctx.bias); };
    info.ct = (v = attr("ct")) ? moment(*v) : ctx.now;
    info.mt = (v = attr("mt")) ? moment(*v) : ctx.now;
    info.inet = (v = attr("inet")) ? ReadFlag(*v) : false;
    info.key0.Clear();
    info.key1.Clear();
    info.key2.Clear();
    if ((v = attr("key0")))
        info.key0.FromText(std::wstring(*v));
    if ((v = attr("key1")))
        info.key1.FromText(std::wstring(*v));
    if ((v = attr("key2")))
        info.key2.FromText(std::wstring(*v));
    else
        info.key2.Generate();
    info.server = (v = attr("server")) ? std::wstring(*v) : std::wstring();
    if (!v)
        info.inet = false;
    info.owner = (v = attr("owner")) ? std::wstring(*v) : std::wstring();
}

// Builds the file node, its tree and the record from the elements as they
// are reported. Failures throw TaskFileReadError: BadValue, NotTaskFile, or
// NewerFormat when the file is newer and that was not accepted.
class TaskTreeBuilder : public XmlElementHandler {
public:
    TaskTreeBuilder(TaskReadContext& ctx, const TaskFileParseOptions& options, const std::wstring& title)
        : ctx_(ctx), options_(options), title_(title), limit_(ctx.now - kDeletionKeepDays)
    {
        file_ = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    }

    TaskPtr file_;
    OpenFileInfo info;
    int format_version = 22000;
    bool version_seen = false; // format_version was read
    bool compatibility = false;
    std::vector<GUID> ids; // of the nodes read, as read

    Visit StartElement(std::string_view name, std::span<const XmlAttrView> attrs) override
    {
        if (open_.empty())
            return Footprint(name, attrs);
        CTask* parent = open_.back();
        if (name == "task") {
            // Appended as the last child (no search through the siblings).
            TaskPtr node = CTask::Create();
            node->parent = parent;
            parent->children.push_back(node);
            ReadTaskAttributes(*node, attrs, ctx_);
            node->dirty = false;
            if (!IsNullGuid(node->id))
                ids.push_back(node->id);
            if (ctx_.tracking && !IsNullGuid(node->id))
                ctx_.ids.insert(node->id);
            open_.push_back(node.get());
            return Visit::Children;
        }
        if (name == "att" || name == "res" || name == "calendar")
            return Visit::Record;
        if (open_.size() == 1) {
            if (name == "file") {
                ReadFileElement(attrs, info, compatibility, ctx_);
            } else if (name == "del") {
                const Value* id = FindAttr(attrs, "id");
                const Value* mt = FindAttr(attrs, "mt");
                const GUID g = id ? ReadId(*id) : GUID_NULL;
                const DateValue moment = mt ? ReadTimestamp(*mt, ctx_.bias) : DateValue::Null();
                if (moment > limit_) {
                    info.deletions[g] = moment;
                    info.known_ids.insert(g);
                }
            } else if (name == "log") {
                const Value* id = FindAttr(attrs, "id");
                const Value* ct = FindAttr(attrs, "ct");
                const Value* mt = FindAttr(attrs, "mt");
                AccessLogEntry entry;
                if (ct)
                    entry.ct = ReadTimestamp(*ct, ctx_.bias);
                if (mt)
                    entry.mt = ReadTimestamp(*mt, ctx_.bias);
                if (!entry.IsIncomplete())
                    info.access_log[id ? ReadId(*id) : GUID_NULL] = entry;
            } else if (name == "store") {
                const Value* id = FindAttr(attrs, "id");
                const Value* file = FindAttr(attrs, "file");
                const GUID g = id ? ParseGuidText(*id) : GUID_NULL;
                if (!IsNullGuid(g) && file && !file->empty())
                    info.attachment_stores[g] = std::wstring(*file);
            }
        }
        return Visit::Skip;
    }

    void EndElement() override { open_.pop_back(); }

    void RecordElement(pugi::xml_node element) override { ReadTaskRecord(*open_.back(), element, ctx_); }

private:
    Visit Footprint(std::string_view name, std::span<const XmlAttrView> attrs)
    {
        if (name != "footprint")
            Fail(TaskFileError::NotTaskFile);
        if (const Value* version = FindAttr(attrs, "version")) {
            const int v = VornApp::ParseVersion2(std::wstring(*version));
            format_version = v;
            version_seen = true;
            compatibility = v <= 7000;
            if (v / 1000 > kFileFormatMajor && !options_.accept_newer)
                Fail(TaskFileError::NewerFormat);
        }
        CTask& node = *file_;
        ReadTaskAttributes(node, attrs, ctx_);
        node.name = title_;
        node.folder = true;
        node.icon_index = 4;
        node.dirty = true;
        if (!FindAttr(attrs, "id"))
            node.RenewIds();
        if (!IsNullGuid(node.id))
            ids.push_back(node.id);
        if (compatibility) {
            node.mt = ctx_.now;
            const Value* ct = FindAttr(attrs, "ct");
            const Value* mt = FindAttr(attrs, "mt");
            info.ct = ct ? ReadDateTime(*ct) : ctx_.now;
            info.mt = mt ? ReadDateTime(*mt) : ctx_.now;
        } else {
            const Value* mt = FindAttr(attrs, "mt");
            node.mt = mt ? ReadTimestamp(*mt, ctx_.bias) : ctx_.now;
        }
        if (boost::logic::indeterminate(node.todo)) {
            node.todo = true;
            node.dirty = true;
        }
        info.dayval = true;
        if (const Value* dayval = FindAttr(attrs, "dayval"))
            info.dayval = ReadFlag(*dayval);
        ctx_.top = &node;
        open_.push_back(&node);
        return Visit::Children;
    }

    TaskReadContext& ctx_;
    const TaskFileParseOptions& options_;
    const std::wstring& title_;
    const DateValue limit_;
    std::vector<CTask*> open_; // the nodes of the open task elements
};

// Number of little-endian UTF-16 units before the first zero unit (all of
// them when there is none). Four units are tested at a time: ASCII text has a
// zero byte in every unit, so a byte search would stop everywhere.
size_t Utf16UnitsBeforeZero(const uint8_t* text, size_t units)
{
    constexpr uint64_t kOnes = 0x0001000100010001ull;
    constexpr uint64_t kHighs = 0x8000800080008000ull;
    size_t i = 0;
    for (; i + 4 <= units; i += 4) {
        uint64_t word;
        std::memcpy(&word, text + 2 * i, 8);
        if (((word - kOnes) & ~word & kHighs) != 0)
            break; // a zero unit lies among these four
    }
    for (; i < units; ++i)
        if (text[2 * i] == 0 && text[2 * i + 1] == 0)
            return i;
    return units;
}

// The file's text: UTF-16LE after FF FE, otherwise code page 932 (made wide).
// The text ends at the first zero.
struct TaskFileText {
    const uint8_t* utf16 = nullptr;
    size_t units = 0;
    std::wstring wide;
};

TaskFileText FileText(const uint8_t* data, size_t size)
{
    TaskFileText text;
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        text.utf16 = data + 2;
        text.units = Utf16UnitsBeforeZero(text.utf16, (size - 2) / 2);
        return text;
    }
    const void* zero = std::memchr(data, 0, size);
    const size_t length = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - data) : size;
    text.wide = WideFromCp932Bytes(std::string_view(reinterpret_cast<const char*>(data), length));
    return text;
}

// The scanner's reading alone: false when it declined (or a value failed).
bool ReadWithScanner(const TaskFileText& text, TaskTreeBuilder& builder)
{
    try {
        return text.utf16 ? ScanXmlUtf16(text.utf16, text.units, builder)
                          : ScanXmlWide(text.wide.data(), text.wide.size(), builder);
    } catch (const TaskFileReadError&) {
        return false;
    }
}

// The XML layer's reading: NotXml when it refuses the text; other failures
// throw as the builder does.
TaskFileError ReadWithDocument(const TaskFileText& text, TaskTreeBuilder& builder)
{
    pugi::xml_document doc;
    const bool parsed = text.utf16 ? ParseXmlBuffer(doc, text.utf16, text.units * 2, pugi::encoding_utf16_le, 0)
                                   : ParseXmlBuffer(doc, text.wide.data(), text.wide.size() * sizeof(wchar_t),
                                                    pugi::encoding_wchar, 0);
    if (!parsed)
        return TaskFileError::NotXml;
    WalkXmlElements(doc.document_element(), builder);
    return TaskFileError::None;
}

// Where a parse reads the file's text: the scanner's reading, the XML
// layer's as the fallback, and the file's size in bytes.
class TaskFileInput {
public:
    virtual ~TaskFileInput() = default;
    virtual bool Scan(TaskTreeBuilder& builder) = 0;
    virtual TaskFileError Document(TaskTreeBuilder& builder) = 0;
    virtual uint64_t Size() const = 0;
};

// The bytes of a whole file in memory.
class BufferInput : public TaskFileInput {
public:
    explicit BufferInput(const vt::buffer& buffer) : text_(FileText(buffer.data(), buffer.size())), size_(buffer.size())
    {
    }
    bool Scan(TaskTreeBuilder& builder) override { return ReadWithScanner(text_, builder); }
    TaskFileError Document(TaskTreeBuilder& builder) override { return ReadWithDocument(text_, builder); }
    uint64_t Size() const override { return size_; }

private:
    const TaskFileText text_;
    const uint64_t size_;
};

// Thrown when reading the file through its descriptor fails.
struct TaskFileReadFailure {
    TaskFileError code = TaskFileError::ReadFailed;
};

// The UTF-16 text of a file after its FF FE, read through the descriptor in
// blocks; it ends at the first zero unit (a last odd byte is no unit). The
// bytes after the zero are read too, to count them.
class DescriptorUtf16Source : public Utf16BlockSource {
public:
    DescriptorUtf16Source(int fd, uint64_t maxBytes) : fd_(fd), max_(maxBytes) {}

    size_t Read(char16_t* to, size_t room) override
    {
        uint8_t* bytes = reinterpret_cast<uint8_t*>(to);
        while (!ended_) {
            size_t have = 0;
            if (carry_ >= 0) {
                bytes[0] = static_cast<uint8_t>(carry_);
                carry_ = -1;
                have = 1;
            }
            const size_t n = ReadSome(bytes + have, room * 2 - have);
            if (n == 0) {
                ended_ = true;
                break;
            }
            have += n;
            if (have % 2 != 0)
                carry_ = bytes[have - 1];
            const size_t units = have / 2;
            if (units == 0)
                continue;
            const size_t before = Utf16UnitsBeforeZero(bytes, units);
            if (before < units) {
                ended_ = true;
                // The rest of the file counts in its size.
                uint8_t rest[4096];
                while (ReadSome(rest, sizeof rest) != 0) {
                }
            }
            return before;
        }
        return 0;
    }
    // Bytes read so far (with those before the source).
    uint64_t total = 0;

private:
    size_t ReadSome(uint8_t* to, size_t room)
    {
        for (;;) {
            const ssize_t n = vt::ReadFromFile(fd_, to, room);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw TaskFileReadFailure{TaskFileError::ReadFailed};
            total += static_cast<uint64_t>(n);
            if (total > max_)
                throw TaskFileReadFailure{TaskFileError::TooLarge};
            return static_cast<size_t>(n);
        }
    }

    const int fd_;
    const uint64_t max_;
    int carry_ = -1; // a byte read without its unit's other byte
    bool ended_ = false;
};

// A UTF-16 file (FF FE) read through its descriptor: the scanner reads it in
// blocks; the XML layer's fallback reads it whole again.
class DescriptorInput : public TaskFileInput {
public:
    DescriptorInput(int fd, size_t blockBytes, uint64_t maxBytes) : fd_(fd), block_(blockBytes), max_(maxBytes) {}

    bool Scan(TaskTreeBuilder& builder) override
    {
        if (!vt::SeekFile(fd_, 2))
            throw TaskFileReadFailure{TaskFileError::ReadFailed};
        DescriptorUtf16Source source(fd_, max_);
        source.total = 2;
        bool read = false;
        try {
            read = ScanXmlUtf16Blocks(source, std::max<size_t>(block_ / 2, 1), builder);
        } catch (const TaskFileReadError&) {
            read = false;
        }
        size_ = source.total;
        return read;
    }
    TaskFileError Document(TaskTreeBuilder& builder) override
    {
        vt::buffer whole;
        if (!vt::ReadWholeDescriptor(fd_, whole, max_))
            throw TaskFileReadFailure{errno == EFBIG ? TaskFileError::TooLarge : TaskFileError::ReadFailed};
        size_ = whole.size();
        if (size_ < 16)
            return TaskFileError::TooShort;
        const TaskFileText text = FileText(whole.data(), whole.size());
        return ReadWithDocument(text, builder);
    }
    uint64_t Size() const override { return size_; }

private:
    const int fd_;
    const size_t block_;
    const uint64_t max_;
    uint64_t size_ = 0;
};

// The parse of a file's text from the input the factory makes; `size` is
// the file's size as known before reading.
template <class MakeInput>
bool ParseTaskText(CTaskFile& file, uint64_t size, const TaskFileParseOptions& options, MakeInput makeInput)
{
    TaskFileError& last_error = file.last_error;
    last_error = TaskFileError::None;
    file.scanned = false;
    if (size < 16) {
        last_error = TaskFileError::TooShort;
        return false;
    }
    if (size >= kMaxTaskFileBytes) {
        last_error = TaskFileError::TooLarge;
        return false;
    }
    const std::wstring& path = file.path;
    const std::wstring title = path.empty() ? std::wstring() : GetPathTitle(path);
    TaskReadContext ctx;
    ctx.now = DateValue::Now();
    ctx.bias = StandardBiasMinutes();
    std::unique_ptr<TaskTreeBuilder> builder;
    // The version is kept once read, also when the reading then fails.
    struct NoteVersion {
        CTaskFile& file;
        std::unique_ptr<TaskTreeBuilder>& builder;
        ~NoteVersion()
        {
            if (builder && builder->version_seen)
                file.format_version = builder->format_version;
        }
    } noteVersion{file, builder};

    try {
        const std::unique_ptr<TaskFileInput> text = makeInput();
        builder = std::make_unique<TaskTreeBuilder>(ctx, options, title);
        bool read = options.scanner != TaskFileParseOptions::Scanner::Off && text->Scan(*builder);
        file.scanned = read;
        if (!read && options.scanner == TaskFileParseOptions::Scanner::Only) {
            last_error = TaskFileError::NotXml;
            return false;
        }
        if (!read) {
            // The XML layer decides; it starts again from a fresh reading.
            TaskReadContext fresh;
            fresh.now = ctx.now;
            fresh.bias = ctx.bias;
            ctx = std::move(fresh);
            builder = std::make_unique<TaskTreeBuilder>(ctx, options, title);
            last_error = text->Document(*builder);
            if (last_error != TaskFileError::None)
                return false;
        }
        size = text->Size();
    } catch (const TaskFileReadError& error) {
        last_error = error.code;
        return false;
    } catch (const TaskFileReadFailure& failure) {
        last_error = failure.code;
        return false;
    } catch (const std::bad_alloc&) {
        last_error = TaskFileError::TooLarge;
        return false;
    }
    const bool compatibility = builder->compatibility;
    OpenFileInfo& info = builder->info;
    info.size = static_cast<uint32_t>(size);
    TaskPtr node = builder->file_;

    {
        std::vector<GUID>& ids = builder->ids;
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        info.known_ids.insert_sorted(ids);
        info.NoteTreeOnDisk(ids);
    }
    if (compatibility) {
        std::vector<CTask*> nodes;
        node->CollectTasks(nodes, false);
        // Older files had no status column: their user values move one on.
        for (CTask* t : nodes) {
            if (std::none_of(t->properties.begin(), t->properties.end(),
                             [](const std::wstring& v) { return !v.empty(); }))
                continue;
            std::wstring line;
            JoinCsvLine(t->properties, line);
            std::vector<std::wstring> moved;
            if (SplitCsvLine(L"," + line, moved) >= 0)
                t->properties = std::move(moved);
            t->dirty = true;
        }
    }

    // The record is complete: the read has succeeded.
    auto fileCalendar = std::make_shared<CCalendar>();
    fileCalendar->LoadDefault();
    fileCalendar->UpdateToday();
    fileCalendar->SetEnabled(info.dayval);
    info.calendar = std::move(fileCalendar);
    file.root = std::move(node);
    file.file_info = std::move(info);
    file.texts_cut = ctx.texts_cut;
    return true;
}

} // namespace

bool CTaskFile::Parse(vt::buffer& buffer, const TaskFileParseOptions& options)
{
    return ParseTaskText(*this, buffer.size(), options,
                         [&buffer] { return std::make_unique<BufferInput>(buffer); });
}

bool CTaskFile::ParseDescriptor(int fd, uint64_t size, const TaskFileParseOptions& options)
{
    return ParseTaskText(*this, size, options, [fd] {
        return std::make_unique<DescriptorInput>(fd, ReadBlockBytes(), kMaxTaskFileBytes - 1);
    });
}
