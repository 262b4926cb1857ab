// The task file's XML: CTaskFile::Serialize and CTaskFile::Parse, and the
// task element writers and readers.
#include "model/TaskFile.h"

#include "foundation/text/Cp932.h"
#include "foundation/text/Numbers.h"
#include "foundation/io/Paths.h"
#include "foundation/app/SystemInfo.h"
#include "foundation/text/TextHelpers.h"
#include "foundation/text/Unicode.h"
#include "foundation/app/AppFormat.h"
#include "foundation/app/UiServices.h"
#include "model/ModelHost.h"
#include "model/TaskText.h"
#include "model/TaskXmlWriter.h"
#include "model/XmlDom.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>
#include <set>
#include <unordered_set>
#include <vector>

static_assert(std::endian::native == std::endian::little, "the task file's UTF-16 is written from memory");

namespace {

constexpr double kDeletionKeepDays = 180.0;
constexpr size_t kAccessLogLimit = 100;
// Elements of a task at level n lie n + 1 deep; its calendar's day rules
// n + 3 deep.
constexpr int kMaxTaskLevel = kMaxXmlDepth - 3;

[[noreturn]] void Fail(TaskFileError code = TaskFileError::BadValue) { throw TaskFileReadError{code}; }

// What one reading shares between the element readers.
struct ReadContext {
    DateValue now;
    int bias = 0;
    // Ids of the nodes read so far; collected only once an older "guid"
    // attribute needs them.
    std::unordered_set<GUID> ids;
    bool tracking = false;
    CTask* top = nullptr;
};

// Adds the sorted ids to the set in one ordered pass.
void AddSortedIds(std::set<GUID>& set, const std::vector<GUID>& sorted)
{
    std::vector<GUID> merged;
    merged.reserve(set.size() + sorted.size());
    std::set_union(set.begin(), set.end(), sorted.begin(), sorted.end(), std::back_inserter(merged));
    std::set<GUID> result;
    for (const GUID& id : merged)
        result.emplace_hint(result.end(), id);
    set.swap(result);
}

thread_local ReadContext* t_read = nullptr;

// ---- value readers on the UTF-8 attribute texts --------------------------------

bool IsDigitA(char c) { return c >= '0' && c <= '9'; }

int Digits(const char* p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i)
        v = v * 10 + (p[i] - '0');
    return v;
}

bool AllDigits(const char* p, int n)
{
    for (int i = 0; i < n; ++i)
        if (!IsDigitA(p[i]))
            return false;
    return true;
}

// UTF-8 attribute text to wide text; ASCII and well-formed sequences
// directly, anything else through the general decoder.
std::wstring Text(const char* v)
{
    std::wstring out;
    const size_t n = std::strlen(v);
    out.reserve(n);
    const auto* p = reinterpret_cast<const unsigned char*>(v);
    for (size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            out.push_back(static_cast<wchar_t>(c));
            ++i;
        } else if (c >= 0xE0 && c < 0xF0 && i + 2 < n && (p[i + 1] & 0xC0) == 0x80 && (p[i + 2] & 0xC0) == 0x80) {
            const uint32_t cp = ((c & 0x0Fu) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu);
            if (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000))
                return XmlWide(v);
            out.push_back(static_cast<wchar_t>(cp));
            i += 3;
        } else {
            return XmlWide(v);
        }
    }
    return out;
}

// A plain decimal number text ("-12", "0.5", "1e-07") read directly.
template <class T>
bool FastNumber(const char* v, T& value)
{
    const char* end = v + std::strlen(v);
    if (v == end || *v == '+')
        return false;
    auto result = std::from_chars(v, end, value);
    return result.ec == std::errc() && result.ptr == end;
}

int32_t ReadInt(const char* v)
{
    int32_t value = 0;
    if (FastNumber(v, value))
        return value;
    if (!ParseStrictInt32(XmlWide(v), value))
        Fail();
    return value;
}

bool ReadFlag(const char* v)
{
    if (v[0] == '1' && v[1] == 0)
        return true;
    if (v[0] == '0' && v[1] == 0)
        return false;
    return ReadInt(v) != 0;
}

double ReadReal(const char* v)
{
    double value = 0.0;
    if (FastNumber(v, value) && std::isfinite(value))
        return value;
    if (!ParseStrictReal(XmlWide(v), value))
        Fail();
    return value;
}

DateValue ReadDate(const char* v)
{
    if (std::strlen(v) == 10 && v[4] == '/' && v[7] == '/' && AllDigits(v, 4) && AllDigits(v + 5, 2) &&
        AllDigits(v + 8, 2))
        return DateValue::FromDate(Digits(v, 4), Digits(v + 5, 2), Digits(v + 8, 2));
    return ParseDateText(XmlWide(v));
}

// "yyyy/mm/dd h:mm:ss" read as it stands (no zone).
DateValue ReadDateTime(const char* v)
{
    const size_t n = std::strlen(v);
    if ((n == 18 || n == 19) && v[4] == '/' && v[7] == '/' && v[10] == ' ' && AllDigits(v, 4) &&
        AllDigits(v + 5, 2) && AllDigits(v + 8, 2)) {
        const char* t = v + 11;
        const int hourDigits = n == 18 ? 1 : 2;
        if (AllDigits(t, hourDigits) && t[hourDigits] == ':' && AllDigits(t + hourDigits + 1, 2) &&
            t[hourDigits + 3] == ':' && AllDigits(t + hourDigits + 4, 2))
            return DateValue::FromDateTime(Digits(v, 4), Digits(v + 5, 2), Digits(v + 8, 2), Digits(t, hourDigits),
                                           Digits(t + hourDigits + 1, 2), Digits(t + hourDigits + 4, 2));
    }
    return ParseDateTimeText(XmlWide(v));
}

DateValue ReadTimestamp(const char* v, int bias) { return ReadDateTime(v) - bias / 1440.0; }

GUID ReadId(const char* v)
{
    static const auto kValues = [] {
        std::array<int8_t, 256> table{};
        table.fill(-1);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            table[static_cast<unsigned char>(alphabet[i])] = static_cast<int8_t>(i);
        return table;
    }();
    if (std::strlen(v) == 22) {
        uint32_t s[22];
        bool plain = true;
        for (int i = 0; i < 22 && plain; ++i) {
            int8_t x = kValues[static_cast<unsigned char>(v[i])];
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
    return GuidFromBase64(XmlWide(v));
}

// Up to 8 digits 0-9 A-F from the start; 0 when there are none.
int32_t ReadRevision(const char* v)
{
    uint32_t value = 0;
    for (int i = 0; i < 8 && v[i]; ++i) {
        const char c = v[i];
        uint32_t d;
        if (c >= '0' && c <= '9')
            d = static_cast<uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F')
            d = static_cast<uint32_t>(c - 'A' + 10);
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

struct AttrName {
    const char* name;
    TaskAttr attr;
};

int LookupTaskAttr(const char* name)
{
    // Grouped by first letter; names compared whole.
    static const AttrName kB[] = {{"begin", A_begin}, {"begin_act", A_begin_act}, {"bookmark", A_bookmark},
                                  {"bgcolor", A_bgcolor}};
    static const AttrName kC[] = {{"ct", A_ct}, {"comment", A_comment}, {"color", A_color},
                                  {"color_active", A_color_active}, {"check", A_check},
                                  {"comment_rtf", A_comment_rtf}};
    static const AttrName kD[] = {{"deg", A_deg}, {"deg_min", A_deg_min}, {"deg_max", A_deg_max}};
    static const AttrName kE[] = {{"end", A_end}, {"end_act", A_end_act}};
    static const AttrName kF[] = {{"folder", A_folder}};
    static const AttrName kG[] = {{"guid", A_guid}};
    static const AttrName kI[] = {{"id", A_id}, {"icon_color", A_icon_color}};
    static const AttrName kL[] = {{"len", A_len}};
    static const AttrName kM[] = {{"mt", A_mt}, {"ms", A_ms}};
    static const AttrName kN[] = {{"name", A_name}};
    static const AttrName kO[] = {{"open", A_open}, {"owner", A_owner}, {"owner_mode", A_owner_mode}};
    static const AttrName kP[] = {{"p", A_p}, {"priority", A_priority}, {"properties", A_properties}};
    static const AttrName kR[] = {{"res_auto", A_res_auto}, {"res_del_over", A_res_del_over},
                                  {"res_del_over_limit", A_res_del_over_limit}, {"relationship", A_relationship},
                                  {"reminder", A_reminder}};
    static const AttrName kS[] = {{"stop", A_stop}};
    static const AttrName kT[] = {{"todo", A_todo}, {"type", A_type}};
    const AttrName* first = nullptr;
    size_t count = 0;
    auto pick = [&](const auto& table) {
        first = table;
        count = std::size(table);
    };
    switch (name[0]) {
    case 'b': pick(kB); break;
    case 'c': pick(kC); break;
    case 'd': pick(kD); break;
    case 'e': pick(kE); break;
    case 'f': pick(kF); break;
    case 'g': pick(kG); break;
    case 'i': pick(kI); break;
    case 'l': pick(kL); break;
    case 'm': pick(kM); break;
    case 'n': pick(kN); break;
    case 'o': pick(kO); break;
    case 'p': pick(kP); break;
    case 'r': pick(kR); break;
    case 's': pick(kS); break;
    case 't': pick(kT); break;
    default: return -1;
    }
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(first[i].name, name) == 0)
            return first[i].attr;
    return -1;
}

bool NameIs(pugi::xml_node node, const char* name) { return std::strcmp(node.name(), name) == 0; }

// Whether a node with this id lies anywhere below the top of the tree.
bool IdTakenInTree(const CTask* task, const GUID& id)
{
    const CTask* top = task;
    while (top->parent)
        top = top->parent;
    std::vector<const CTask*> pending{top};
    while (!pending.empty()) {
        const CTask* t = pending.back();
        pending.pop_back();
        if (t != top && t->id == id)
            return true;
        for (const TaskPtr& c : t->children)
            pending.push_back(c.get());
    }
    return false;
}

} // namespace

// ---- writing ------------------------------------------------------------------------

void CTask::WriteElement(TaskXmlWriter& parent, const TaskSaveOptions& options)
{
    const int n = GetLevel();
    if (n > kMaxTaskLevel) {
        parent.failed = true;
        return;
    }
    parent.Tabs(n);
    parent.OpenStart("task");
    WriteAttributes(parent, options, false);
    for (const TaskPtr& child : children) {
        child->WriteElement(parent, options);
        if (parent.failed)
            return;
    }
    parent.Tabs(n);
    parent.End("task");
    parent.NewLine();
}

bool CTask::WriteAttributes(TaskXmlWriter& w, const TaskSaveOptions& options, bool rootMode)
{
    const int bias = w.bias_minutes;
    if (!IsNullGuid(id))
        w.AttrId("id", id);
    if (!rootMode && IsDateSet(ct))
        w.AttrTimestamp("ct", ct, bias);
    if (IsDateSet(mt))
        w.AttrTimestamp("mt", mt, bias);
    if (ms != 0) {
        char buf[12];
        std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(ms));
        w.AttrAscii("ms", buf);
    }
    if (!rootMode)
        w.Attr("name", name);
    if (open && folder)
        w.AttrAscii("open", "1");
    if (!rootMode && folder)
        w.AttrAscii("folder", "1");
    if (!boost::logic::indeterminate(todo))
        w.AttrFlag("todo", bool(todo == true));
    if (bookmark)
        w.AttrAscii("bookmark", "1");
    if (res_auto)
        w.AttrAscii("res_auto", "1");
    if (!rootMode && color_active && ((color >> 24) != 0 || (bgcolor >> 24) != 0))
        w.AttrAscii("color_active", "1");
    if (!rootMode && (color >> 24) != 0)
        w.Attr("color", FormatColorText(color));
    if ((bgcolor >> 24) != 0)
        w.Attr("bgcolor", FormatColorText(bgcolor));
    if (res_del_over_limit != 0)
        w.AttrAscii("res_del_over", "1");
    if (res_del_over_limit != 0 && res_del_over_limit != 2000)
        w.AttrInt("res_del_over_limit", res_del_over_limit);
    if (!rootMode && icon_color != -1)
        w.AttrInt("icon_color", icon_color);
    if (!type.empty())
        w.Attr("type", type);
    if (relationship > 0)
        w.Attr("relationship", FormatRelationship(relationship));
    if (IsDateSet(begin))
        w.AttrDate("begin", begin);
    if (IsDateSet(end))
        w.AttrDate("end", end);
    if (len.IsValid())
        w.AttrReal("len", len.days);
    if (IsDateSet(begin_act))
        w.AttrDate("begin_act", begin_act);
    if (IsDateSet(end_act))
        w.AttrDate("end_act", end_act);
    if (IsDateSet(check))
        w.AttrDate("check", check);
    if (IsDateSet(stop))
        w.AttrDate("stop", stop);
    if (reminder.on)
        w.Attr("reminder", FormatReminderTime(reminder));
    if (!options.save_as_copy && owners.owner_mode >= kOwnerNone && owners.owner_mode <= kOwnerRestrictEdit) {
        std::wstring ownerText, modeText;
        FormatOwnerAttributes(owners, ownerText, modeText);
        if (!ownerText.empty())
            w.Attr("owner", ownerText);
        if (owners.owner_mode == kOwnerNone || owners.owner_mode == kOwnerRestrictReservation)
            w.Attr("owner_mode", modeText);
    }
    if (!comment.empty()) {
        std::wstring text = comment;
        w.Attr("comment", EscapeTaskText(text));
    }
    if (has_comment_rtf) {
        std::wstring text = WideFromCp932Bytes(comment_rtf);
        w.Attr("comment_rtf", EscapeTaskText(text));
    }
    w.AttrFlag("p", p);
    if (!folder && priority != 0)
        w.AttrInt("priority", priority);
    if (!folder && deg != 0.0)
        w.AttrReal("deg", deg);
    if (!folder && deg_min != 0.0)
        w.AttrReal("deg_min", deg_min);
    if (!folder && deg_max != 100.0)
        w.AttrReal("deg_max", deg_max);
    if (std::any_of(properties.begin(), properties.end(), [](const std::wstring& s) { return !s.empty(); })) {
        std::wstring line;
        JoinCsvLine(properties, line);
        w.Attr("properties", line);
    }
    w.CloseStart();

    const int k = rootMode ? 3 : GetLevel() + 1;
    for (const AttachmentInfo& attachment : attachments) {
        w.NewLine();
        w.Tabs(k);
        pugi::xml_node holder = w.Scratch();
        WriteAttachmentElement(holder, attachment);
        w.Node(holder.first_child());
    }
    for (const ReservationRule& rule : rules) {
        w.NewLine();
        w.Tabs(k);
        pugi::xml_node holder = w.Scratch();
        WriteReservationElement(holder, rule);
        w.Node(holder.first_child());
    }
    if (calendar) {
        w.NewLine();
        pugi::xml_node holder = w.Scratch();
        if (!calendar->WriteXml(holder, k))
            w.failed = true;
        for (pugi::xml_node child = holder.first_child(); child; child = child.next_sibling())
            w.Node(child);
    }
    w.NewLine();
    return true;
}

namespace {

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

} // namespace

bool CTaskFile::Serialize(vt::buffer& buffer)
{
    last_error = TaskFileError::None;
    if (!root)
        return false;
    const DateValue now = DateValue::Now();
    const DateValue limit = now - kDeletionKeepDays;
    const bool utf16 = ModelProfileString(L"Document", L"Encoding", L"UTF-16LE") == L"UTF-16LE";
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

    TaskXmlWriter w;
    w.bias_minutes = StandardBiasMinutes();
    w.Reserve(256 + nodes.size() * 256);
    // The declaration as the XML layer renders it (no encoding name).
    w.Ascii("<?xml version=\"1.0\"?>\r\n");
    w.OpenStart("footprint");
    w.AttrAscii("generator", "Vorn.5");
    w.Attr("version", VornApp::GetFileFormatVersion());
    root->WriteAttributes(w, options, true);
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

    for (const TaskPtr& child : root->children) {
        child->WriteElement(w, options);
        if (w.failed)
            break;
    }
    if (w.failed) {
        last_error = TaskFileError::TooDeep;
        return false;
    }
    w.End("footprint");
    w.NewLine();

    const std::u16string& text = w.Text();
    if (utf16) {
        const uint64_t bytes = 2 + 2 * uint64_t(text.size());
        if (bytes >= kMaxTaskFileBytes) {
            last_error = TaskFileError::TooLarge;
            return false;
        }
        buffer.clear();
        buffer.resize(static_cast<uint32_t>(bytes));
        uint8_t* out = buffer.data();
        out[0] = 0xFF;
        out[1] = 0xFE;
        std::memcpy(out + 2, text.data(), text.size() * 2);
    } else {
        // Characters the code page lacks become character references.
        std::string narrow = Cp932XmlBytes(WideFromUtf16(text));
        if (narrow.size() >= kMaxTaskFileBytes) {
            last_error = TaskFileError::TooLarge;
            return false;
        }
        buffer.clear();
        buffer.resize(static_cast<uint32_t>(narrow.size()));
        if (!narrow.empty())
            std::memcpy(buffer.data(), narrow.data(), narrow.size());
    }
    buffer.seek_end();

    treeIds.erase(std::unique(treeIds.begin(), treeIds.end()), treeIds.end());
    AddSortedIds(copy.known_ids, treeIds);
    file_info = std::move(copy);
    return true;
}

// ---- reading -----------------------------------------------------------------------------

bool CTask::ReadAttributes(pugi::xml_node element)
{
    if (!NameIs(element, "task") && !NameIs(element, "footprint"))
        return false;
    ReadContext local;
    ReadContext* ctx = t_read;
    if (!ctx) {
        local.now = DateValue::Now();
        local.bias = StandardBiasMinutes();
        ctx = &local;
    }

    const char* a[A_count] = {};
    for (pugi::xml_attribute attr = element.first_attribute(); attr; attr = attr.next_attribute()) {
        const int slot = LookupTaskAttr(attr.name());
        if (slot >= 0 && !a[slot])
            a[slot] = attr.value();
    }

    // Identity: an older "guid" only when no node of the tree has it yet;
    // "id" always.
    if (a[A_guid]) {
        GUID g = ParseGuidText(XmlWide(a[A_guid]));
        bool taken;
        if (t_read && t_read->top) {
            if (!t_read->tracking) {
                // First older id of this file: note every id read so far.
                std::vector<CTask*> nodes;
                t_read->top->CollectTasks(nodes, false);
                for (CTask* n : nodes)
                    if (n != this && !IsNullGuid(n->id))
                        t_read->ids.insert(n->id);
                t_read->tracking = true;
            }
            taken = t_read->ids.count(g) != 0;
        } else {
            taken = IdTakenInTree(this, g);
        }
        if (!taken)
            id = g;
    }
    if (a[A_id])
        id = ReadId(a[A_id]);

    mt = a[A_mt] ? ReadTimestamp(a[A_mt], ctx->bias) : ctx->now;
    ct = a[A_ct] ? ReadTimestamp(a[A_ct], ctx->bias) : (IsDateSet(mt) ? mt : ctx->now);
    ms = 0;
    if (a[A_ms]) {
        ms = ReadRevision(a[A_ms]);
        if (ms < 0 || ms > 254) // the counter runs modulo 255
            Fail();
    }
    name = a[A_name] ? Text(a[A_name]) : std::wstring();
    open = a[A_open] ? ReadFlag(a[A_open]) : false;
    folder = a[A_folder] ? ReadFlag(a[A_folder]) : false;
    todo = a[A_todo] ? boost::logic::tribool(ReadFlag(a[A_todo])) : boost::logic::tribool(boost::logic::indeterminate);
    bookmark = a[A_bookmark] ? ReadFlag(a[A_bookmark]) : false;
    res_auto = a[A_res_auto] ? ReadFlag(a[A_res_auto]) : false;
    color_active = a[A_color_active] ? ReadFlag(a[A_color_active]) : false;
    color = a[A_color] ? (ParseColorText(XmlWide(a[A_color])) | 0xFF000000u) : (color & 0x00FFFFFFu);
    bgcolor = a[A_bgcolor] ? (ParseColorText(XmlWide(a[A_bgcolor])) | 0xFF000000u) : (bgcolor & 0x00FFFFFFu);
    res_del_over_limit = 0;
    if (a[A_res_del_over] && ReadFlag(a[A_res_del_over])) {
        int32_t value = a[A_res_del_over_limit] ? ReadInt(a[A_res_del_over_limit]) : 2000;
        res_del_over_limit = value < 1 || value > 2000 ? 2000 : value;
    }
    icon_color = a[A_icon_color] ? ReadInt(a[A_icon_color]) : -1;
    type = a[A_type] ? Text(a[A_type]) : std::wstring();
    relationship = a[A_relationship] && folder ? ParseRelationship(XmlWide(a[A_relationship])) : 0;
    begin = a[A_begin] ? ReadDate(a[A_begin]) : DateValue::Null();
    end = a[A_end] ? ReadDate(a[A_end]) : DateValue::Null();
    if (a[A_len])
        len = DateSpan{ReadReal(a[A_len]), DateValue::valid};
    else
        len = DateSpan{};
    begin_act = a[A_begin_act] ? ReadDate(a[A_begin_act]) : DateValue::Null();
    end_act = a[A_end_act] ? ReadDate(a[A_end_act]) : DateValue::Null();
    check = a[A_check] ? ReadDate(a[A_check]) : DateValue::Null();
    stop = a[A_stop] ? ReadDate(a[A_stop]) : DateValue::Null();
    reminder = a[A_reminder] ? ParseReminderTime(XmlWide(a[A_reminder]), false) : ReminderTime{};
    {
        std::wstring ownerText, modeText;
        if (a[A_owner])
            ownerText = XmlWide(a[A_owner]);
        if (a[A_owner_mode])
            modeText = XmlWide(a[A_owner_mode]);
        if (!ReadOwnerAttributes(owners, a[A_owner] ? &ownerText : nullptr, a[A_owner_mode] ? &modeText : nullptr))
            Fail(); // a list with a bad escape
    }
    comment.clear();
    if (a[A_comment]) {
        comment = Text(a[A_comment]);
        UnescapeTaskText(comment);
    }
    comment_rtf.clear();
    has_comment_rtf = a[A_comment_rtf] != nullptr;
    if (has_comment_rtf) {
        std::wstring text = XmlWide(a[A_comment_rtf]);
        comment_rtf = Cp932FromWide(UnescapeTaskText(text));
    }
    priority = a[A_priority] ? ReadInt(a[A_priority]) : 0;
    deg = a[A_deg] ? ReadReal(a[A_deg]) : 0.0;
    deg_min = a[A_deg_min] ? ReadReal(a[A_deg_min]) : 0.0;
    deg_max = a[A_deg_max] ? ReadReal(a[A_deg_max]) : 100.0;
    p = a[A_p] ? ReadFlag(a[A_p]) : (!folder && HasProgressValues());
    properties.clear();
    if (a[A_properties] && SplitCsvLine(Text(a[A_properties]), properties) < 0)
        Fail(); // a list with a bad escape

    rules.clear();
    attachments.clear();
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const char* childName = child.name();
        if (std::strcmp(childName, "att") == 0) {
            AttachmentInfo attachment;
            if (!ReadAttachmentElement(child, attachment))
                Fail();
            attachments.push_back(std::move(attachment));
        } else if (std::strcmp(childName, "res") == 0) {
            ReservationRule rule;
            if (!ReadReservationElement(child, rule))
                Fail();
            rules.push_back(std::move(rule));
        } else if (std::strcmp(childName, "calendar") == 0) {
            auto own = std::make_shared<CCalendar>();
            if (!own->ReadXml(child))
                Fail();
            calendar = std::move(own);
        }
    }
    dirty = true;
    return true;
}

void CTask::ReadChildren(pugi::xml_node element, const TaskSaveOptions& options)
{
    if (!NameIs(element, "task"))
        return;
    ReadAttributes(element);
    if (t_read && t_read->tracking && !IsNullGuid(id))
        t_read->ids.insert(id);
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || !NameIs(child, "task"))
            continue;
        // Appended as the last child (no search through the siblings).
        TaskPtr node = CTask::Create();
        node->parent = this;
        children.push_back(node);
        node->ReadChildren(child, options);
    }
    dirty = false;
}

namespace {

void ReadFileElement(pugi::xml_node e, OpenFileInfo& info, bool compatibility, const ReadContext& ctx)
{
    auto attr = [&](const char* name) -> const char* {
        pugi::xml_attribute a = e.attribute(name);
        return a ? a.value() : nullptr;
    };
    const char* v;
    info.id = (v = attr("id")) ? ParseGuidText(XmlWide(v)) : GUID_NULL;
    info.mid = (v = attr("mid")) ? ParseGuidText(XmlWide(v)) : GUID_NULL;
    info.name = (v = attr("name")) ? XmlWide(v) : std::wstring();
    auto moment = [&](const char* text) {
        return compatibility ? ReadDateTime(text) : ReadTimestamp(text, ctx.bias);
    };
    info.ct = (v = attr("ct")) ? moment(v) : ctx.now;
    info.mt = (v = attr("mt")) ? moment(v) : ctx.now;
    info.inet = (v = attr("inet")) ? ReadFlag(v) : false;
    info.key0.Clear();
    info.key1.Clear();
    info.key2.Clear();
    if ((v = attr("key0")))
        info.key0.FromText(XmlWide(v));
    if ((v = attr("key1")))
        info.key1.FromText(XmlWide(v));
    if ((v = attr("key2")))
        info.key2.FromText(XmlWide(v));
    else
        info.key2.Generate();
    info.server = (v = attr("server")) ? XmlWide(v) : std::wstring();
    if (!v)
        info.inet = false;
    info.owner = (v = attr("owner")) ? XmlWide(v) : std::wstring();
}

// Hands the bytes to the XML layer: UTF-16LE after FF FE, otherwise code
// page 932. The text ends at the first zero.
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

bool ParseTaskFileText(pugi::xml_document& doc, const uint8_t* data, size_t size)
{
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        const uint8_t* text = data + 2;
        const size_t units = Utf16UnitsBeforeZero(text, (size - 2) / 2);
        return ParseXmlBuffer(doc, text, units * 2, pugi::encoding_utf16_le, 0);
    }
    const void* zero = std::memchr(data, 0, size);
    const size_t length = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - data) : size;
    std::wstring wide = WideFromCp932Bytes(std::string_view(reinterpret_cast<const char*>(data), length));
    return ParseXmlBuffer(doc, wide.data(), wide.size() * sizeof(wchar_t), pugi::encoding_wchar, 0);
}

struct ReadScope {
    explicit ReadScope(ReadContext& ctx) : previous(t_read) { t_read = &ctx; }
    ~ReadScope() { t_read = previous; }
    ReadContext* previous;
};

} // namespace

bool CTaskFile::Parse(vt::buffer& buffer)
{
    last_error = TaskFileError::None;
    const uint32_t size = buffer.size();
    if (size < 16) {
        last_error = TaskFileError::TooShort;
        return false;
    }
    if (size >= kMaxTaskFileBytes) {
        last_error = TaskFileError::TooLarge;
        return false;
    }
    const std::wstring title = path.empty() ? std::wstring() : GetPathTitle(path);
    TaskPtr node = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    OpenFileInfo info;
    ReadContext ctx;
    ctx.now = DateValue::Now();
    ctx.bias = StandardBiasMinutes();
    const DateValue limit = ctx.now - kDeletionKeepDays;
    info.size = size;
    bool compatibility = false;

    try {
        pugi::xml_document doc;
        if (!ParseTaskFileText(doc, buffer.data(), size)) {
            ShowSystemMessageBox(kProductName, kTaskFileFormatMessage, MsgIcon::Error, MsgButtons::Ok);
            last_error = TaskFileError::NotXml;
            return false;
        }
        pugi::xml_node top = doc.document_element();
        if (!NameIs(top, "footprint")) {
            last_error = TaskFileError::NotTaskFile;
            return false;
        }
        if (pugi::xml_attribute version = top.attribute("version")) {
            const int v = VornApp::ParseVersion2(XmlWide(version.value()));
            format_version = v;
            compatibility = v <= 7000;
            if (v / 1000 > kFileFormatMajor) {
                const MsgAnswer answer = ShowSystemMessageBox(kTaskFileNewerCaption, kTaskFileNewerMessage,
                                                              MsgIcon::Error, MsgButtons::YesNo, MsgDefault::Second);
                if (answer != MsgAnswer::Yes) {
                    newer_refused = true;
                    last_error = TaskFileError::NewerRefused;
                    return false;
                }
            }
        }

        ReadScope scope(ctx);
        node->ReadAttributes(top);
        node->name = title;
        node->folder = true;
        node->icon_index = 4;
        node->dirty = true;
        if (!top.attribute("id"))
            node->RenewIds();
        if (compatibility) {
            node->mt = ctx.now;
            pugi::xml_attribute ctAttr = top.attribute("ct");
            pugi::xml_attribute mtAttr = top.attribute("mt");
            info.ct = ctAttr ? ReadDateTime(ctAttr.value()) : ctx.now;
            info.mt = mtAttr ? ReadDateTime(mtAttr.value()) : ctx.now;
        } else {
            pugi::xml_attribute mtAttr = top.attribute("mt");
            node->mt = mtAttr ? ReadTimestamp(mtAttr.value(), ctx.bias) : ctx.now;
        }
        if (boost::logic::indeterminate(node->todo)) {
            node->todo = true;
            node->dirty = true;
        }
        info.dayval = true;
        if (pugi::xml_attribute dayval = top.attribute("dayval"))
            info.dayval = ReadFlag(dayval.value());
        ctx.top = node.get();

        for (pugi::xml_node child = top.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element)
                continue;
            const char* childName = child.name();
            if (std::strcmp(childName, "file") == 0) {
                ReadFileElement(child, info, compatibility, ctx);
            } else if (std::strcmp(childName, "del") == 0) {
                pugi::xml_attribute idAttr = child.attribute("id");
                pugi::xml_attribute mtAttr = child.attribute("mt");
                GUID id = idAttr ? ReadId(idAttr.value()) : GUID_NULL;
                DateValue moment = mtAttr ? ReadTimestamp(mtAttr.value(), ctx.bias) : DateValue::Null();
                if (moment > limit) {
                    info.deletions[id] = moment;
                    info.known_ids.insert(id);
                }
            } else if (std::strcmp(childName, "log") == 0) {
                pugi::xml_attribute idAttr = child.attribute("id");
                pugi::xml_attribute ctAttr = child.attribute("ct");
                pugi::xml_attribute mtAttr = child.attribute("mt");
                AccessLogEntry entry;
                if (ctAttr)
                    entry.ct = ReadTimestamp(ctAttr.value(), ctx.bias);
                if (mtAttr)
                    entry.mt = ReadTimestamp(mtAttr.value(), ctx.bias);
                if (!entry.IsIncomplete())
                    info.access_log[idAttr ? ReadId(idAttr.value()) : GUID_NULL] = entry;
            } else if (std::strcmp(childName, "task") == 0) {
                TaskPtr task = CTask::Create();
                task->parent = node.get();
                node->children.push_back(task);
                task->ReadChildren(child, TaskSaveOptions{save_as_copy});
            }
        }
    } catch (const TaskFileReadError& error) {
        last_error = error.code;
        return false;
    } catch (const std::bad_alloc&) {
        last_error = TaskFileError::TooLarge;
        return false;
    }

    std::vector<CTask*> nodes;
    node->CollectTasks(nodes, false);
    {
        std::vector<GUID> ids;
        ids.reserve(nodes.size());
        for (CTask* t : nodes)
            if (!IsNullGuid(t->id))
                ids.push_back(t->id);
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        AddSortedIds(info.known_ids, ids);
    }
    if (compatibility) {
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
    root = std::move(node);
    file_info = std::move(info);
    return true;
}
