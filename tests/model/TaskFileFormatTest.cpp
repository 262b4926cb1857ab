/*
 * Checks how a task tree and its file record become XML bytes and are read back. Most tests hand a
 * tree and an OpenFileInfo to CTaskFile::SetContent, call Serialize, then compare the text or pass
 * the bytes to Parse and look at root, file_info and last_error. Others feed hand-written or
 * damaged text and check the error and the message boxes, which Parse leaves to ParseAsking and
 * Load. The last tests run the scanner and the XML layer over the same bytes and expect one
 * outcome. The tests count on the fixture's clock standing at 2024/06/01 21:00, nine hours ahead
 * of UTC.
 */
#include "model/TaskFile.h"

#include "foundation/text/Cp932.h"
#include "model/Calendar.h"
#include "foundation/text/TextHelpers.h"
#include "foundation/text/Unicode.h"
#include "model/TaskXmlWriter.h"
#include "foundation/app/Resources.h"

#include "TaskFileSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

using namespace std::string_literals;

namespace {

// A tree small enough for its file to be written out by hand. CTask::Create links each new task
// below the parent it is given, and the members keep the tasks at hand for comparison after
// reading.
struct GoldenTree {
    TaskPtr file = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    TaskPtr a, b, c;
    OpenFileInfo info;

    GoldenTree()
    {
        file->id = TestGuid(1);
        file->folder = true;
        file->open = true;
        file->todo = true;
        file->mt = DateValue::FromDateTime(2024, 5, 1, 9, 0, 0);

        a = CTask::Create(file.get());
        a->id = TestGuid(2);
        a->ct = DateValue::FromDateTime(2024, 4, 1, 10, 0, 0);
        a->mt = DateValue::FromDateTime(2024, 4, 2, 8, 30, 5);
        a->ms = 0xAB;
        // The name holds characters that XML reserves. In the expected text & and < become
        // entities while > stays as it is.
        a->name = L"A & <b>";
        a->folder = true;
        a->open = true;
        // One backslash and a bare line feed: the file doubles the first and writes \n for the
        // second, and reading gives CR LF, so this comment does not come back exactly as it was
        // set.
        a->comment = L"x\\y\nz";
        AttachmentInfo att;
        att.id = TestGuid(9);
        att.origin = TestGuid(9);
        att.name = L"f.txt";
        a->attachments.push_back(att);

        b = CTask::Create(a.get());
        b->id = TestGuid(3);
        b->name = L"B";
        b->todo = false;
        b->begin = Ymd(2024, 6, 3);
        b->end = Ymd(2024, 6, 5);
        b->len = DateSpan{2.5, DateValue::valid};
        b->reminder = ReminderTime{true, 9, 30};
        b->p = true;
        b->priority = 1;
        b->deg = 0.5;
        // Empty entries inside the list keep their place, but the one at the end is lost: the file
        // holds x,,y and reading gives three entries.
        b->properties = {L"x", L"", L"y", L""};

        c = CTask::Create(file.get());
        c->id = TestGuid(4);
        c->name = L"C";
        // Red is in the lowest byte, so this is written as ff0000. The top byte is not in the
        // file; reading sets it to FF again.
        c->color = 0xFF0000FF;
        c->color_active = true;
        c->icon_color = 2;

        info.id = GuidFromText(L"00112233-4455-6677-8899-aabbccddeeff");
        info.mid = TestGuid(0x77);
        // The file element takes its name from this path, without folder and extension: plan.
        info.path = L"/data/plan.xhc5";
        // Midnight in the test's zone is 15:00 on the day before in UTC, which is how the file
        // element shows it.
        info.ct = DateValue::FromDateTime(2024, 1, 1, 0, 0, 0);
        // Fixed bytes in place of a generated key, so that the run is repeatable.
        std::memset(info.key0.bytes, 1, sizeof info.key0.bytes);
        // One day before the fixture's clock, so this deletion is recent enough to be written.
        info.deletions[TestGuid(5)] = DateValue::FromDateTime(2024, 5, 31, 9, 0, 0);
        info.deletions[TestGuid(6)] = DateValue::FromDateTime(2023, 1, 1, 9, 0, 0); // too old to write
        info.access_log[TestGuid(7)] = AccessLogEntry{DateValue::FromDateTime(2024, 2, 1, 9, 0, 0),
                                                      DateValue::FromDateTime(2024, 3, 1, 9, 0, 0)};
    }
};

// The short text form of an id, used by the footprint, task, del and log elements. The file
// element and attachments use the longer form with hyphens, which the tests build with
// GuidToWString.
std::wstring Id(uint8_t n) { return GuidToBase64(TestGuid(n)); }

// Collects what a writer streams.
struct StringSink : ByteSink {
    // Holds the byte order mark too when the output is UTF-16, which is why the tests skip two
    // bytes before they decode it.
    std::string bytes;
    bool Write(const void* data, size_t size) override
    {
        bytes.append(static_cast<const char*>(data), size);
        return true;
    }
};

TEST_F(TaskFileFixture, GoldenBytesOfASmallTree)
{
    GoldenTree tree;
    CTaskFile file;
    file.SetContent(tree.file, tree.info);
    vt::buffer out;
    ASSERT_TRUE(file.Serialize(out));

    FileKey key0 = tree.info.key0;
    // Times appear in UTC, nine hours behind the values set in GoldenTree: 9:00 becomes 0:00:00.
    // Attributes at their defaults are missing, and their order is fixed because the whole text is
    // compared. A task has an end tag even when it holds nothing.
    std::wstring expected =
        L"<?xml version=\"1.0\"?>\r\n"
        L"<footprint generator=\"Vorn.5\" version=\"22.0\" id=\"" + Id(1) +
        L"\" mt=\"2024/05/01 0:00:00\" open=\"1\" todo=\"1\" p=\"0\">\r\n"
        L"\t<file id=\"00112233-4455-6677-8899-aabbccddeeff\" mid=\"" + GuidToWString(TestGuid(0x77)) +
        L"\" name=\"plan\" ct=\"2023/12/31 15:00:00\" mt=\"2024/06/01 12:00:00\" key0=\"" + key0.ToText() +
        L"\"/>\r\n"
        L"\t<del id=\"" + Id(5) + L"\" mt=\"2024/05/31 0:00:00\"/>\r\n"
        L"\t<log id=\"" + Id(7) + L"\" ct=\"2024/02/01 0:00:00\" mt=\"2024/03/01 0:00:00\"/>\r\n"
        L"\t<task id=\"" + Id(2) + L"\" ct=\"2024/04/01 1:00:00\" mt=\"2024/04/01 23:30:05\" ms=\"AB\" "
        L"name=\"A &amp; &lt;b>\" open=\"1\" folder=\"1\" comment=\"x\\\\y\\nz\" p=\"0\">\r\n"
        L"\t\t<att id=\"" + GuidToWString(TestGuid(9)) + L"\" origin=\"" + GuidToWString(TestGuid(9)) +
        L"\" name=\"f.txt\" size=\"0\" key=\"AAAAAAAAAAAAAAAAAAAAAA\"/>\r\n"
        L"\t\t<task id=\"" + Id(3) + L"\" name=\"B\" todo=\"0\" begin=\"2024/06/03\" end=\"2024/06/05\" len=\"2.5\" "
        L"reminder=\"9:30\" p=\"1\" priority=\"1\" deg=\"0.5\" properties=\"x,,y\">\r\n"
        L"\t\t</task>\r\n"
        L"\t</task>\r\n"
        L"\t<task id=\"" + Id(4) + L"\" name=\"C\" color_active=\"1\" color=\"ff0000\" icon_color=\"2\" p=\"0\">\r\n"
        L"\t</task>\r\n"
        L"</footprint>\r\n";
    std::string bytes = Bytes(out);
    // An assertion, because with fewer than two bytes the size minus 2 further down would wrap to
    // a huge length.
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(WideFromUtf16LE(bytes.data() + 2, bytes.size() - 2), expected);

    // The record: written times, pruned and known ids.
    EXPECT_EQ(file.file_info.mt, DateValue::FromDateTime(2024, 6, 1, 21, 0, 0));
    EXPECT_EQ(file.file_info.deletions.size(), 2u); // the old entry stays in the record
    // Known ids cover what was written: the root, the tasks, the recent deletion and the access
    // log entry. Id 6 stays unknown because its deletion was too old for the file.
    for (uint8_t n : {1, 2, 3, 4, 5, 7})
        EXPECT_EQ(file.file_info.known_ids.count(TestGuid(n)), 1u) << int(n);
    EXPECT_EQ(file.file_info.known_ids.count(TestGuid(6)), 0u);

    // Read back to an equal tree.
    CTaskFile back;
    back.path = L"/data/plan.xhc5";
    ASSERT_TRUE(back.Parse(out));
    CTask& root = *back.root;
    EXPECT_EQ(root.id, TestGuid(1));
    EXPECT_EQ(root.name, L"plan");
    EXPECT_EQ(root.icon_index, 4);
    ASSERT_EQ(root.children.size(), 2u);
    const CTask& a = *root.children[0];
    EXPECT_EQ(a.name, L"A & <b>");
    EXPECT_EQ(a.comment, L"x\\y\r\nz");
    EXPECT_EQ(a.ms, 0xAB);
    EXPECT_EQ(a.ct, tree.a->ct);
    EXPECT_EQ(a.mt, tree.a->mt);
    ASSERT_EQ(a.attachments.size(), 1u);
    EXPECT_TRUE(a.attachments[0].name == L"f.txt");
    // Filling a task from a file is no edit, so it must not look changed afterwards.
    EXPECT_FALSE(a.dirty);
    ASSERT_EQ(a.children.size(), 1u);
    const CTask& b = *a.children[0];
    EXPECT_EQ(b.parent, &a);
    EXPECT_EQ(b.begin, Ymd(2024, 6, 3));
    EXPECT_EQ(b.len, tree.b->len);
    EXPECT_TRUE(b.todo == false);
    EXPECT_TRUE(b.reminder.on);
    EXPECT_EQ(b.reminder.minute, 30);
    EXPECT_EQ(b.deg, 0.5);
    EXPECT_EQ(b.properties, (std::vector<std::wstring>{L"x", L"", L"y"}));
    const CTask& c = *root.children[1];
    EXPECT_EQ(c.color, 0xFF0000FFu);
    EXPECT_TRUE(c.color_active);
    EXPECT_EQ(c.icon_color, 2);
    EXPECT_EQ(back.file_info.id, tree.info.id);
    EXPECT_TRUE(back.file_info.key0 == tree.info.key0);
    EXPECT_FALSE(back.file_info.key2.IsZero()); // absent: a fresh key
    EXPECT_EQ(back.file_info.name, L"plan");
    EXPECT_EQ(back.file_info.ct, tree.info.ct);
    // The record's size is the number of bytes read, byte order mark included.
    EXPECT_EQ(back.file_info.size, out.size());
    // The old deletion never reached the file, so one of the two entries comes back.
    EXPECT_EQ(back.file_info.deletions.size(), 1u);
    EXPECT_EQ(back.file_info.access_log.size(), 1u);
    // The tree had no calendar of its own, yet the record gets one when it is read, switched on
    // unless the file says otherwise.
    ASSERT_TRUE(back.file_info.calendar);
    EXPECT_TRUE(back.file_info.calendar->IsEnabled());
}

// A tree with a bit of everything, for round trips in both encodings.
TaskPtr RichTree()
{
    TaskPtr file = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    file->id = TestGuid(1);
    file->folder = true;
    file->todo = true;
    file->mt = DateValue::FromDateTime(2024, 5, 1, 9, 0, 0);
    file->bgcolor = 0xFF102030;
    file->res_del_over_limit = 2000;
    ReservationRule rule;
    rule.id = TestGuid(30);
    rule.name = L"毎週";
    // A line feed, a tab and a backslash at the very end: a reader that took the last backslash
    // for the start of an escape would fail here.
    rule.tc = L"line1\nline2\t\\";
    rule.dm = 1;
    rule.w = 2;
    file->rules.push_back(rule);
    auto cal = std::make_shared<CCalendar>();
    DayValue holiday;
    holiday.name = L"休";
    holiday.begin = holiday.end = Ymd(2024, 5, 3);
    cal->AddRule(holiday);
    file->calendar = cal;
    for (int i = 0; i < 3; ++i) {
        TaskPtr folder = CTask::Create(file.get());
        // The id ranges must not meet: folders take 10 to 12, tasks 20 to 28 (20 + 3 * 2 + 2 for
        // the last), the rule 30 and attachments 40 to 42.
        folder->id = TestGuid(static_cast<uint8_t>(10 + i));
        folder->folder = true;
        folder->open = i != 1;
        folder->name = L"フォルダ" + std::to_wstring(i);
        folder->ct = DateValue::FromDateTime(2023, 12, 1, 0, 0, 0);
        folder->mt = DateValue::FromDateTime(2023, 12, 2, 0, 0, 0);
        folder->relationship = 1 + i % 2;
        // The second name has a comma and a backslash, the characters that separate and escape
        // entries in the owner list, so it tests that one name stays one.
        folder->owners.names = {InternString(L"山田"), InternString(L"a,b\\c")};
        folder->owners.owner_mode = i == 0 ? kOwnerRestrictEdit : kOwnerRestrictReservation;
        folder->res_del_over_limit = 50 * (i + 1);
        for (int j = 0; j < 3; ++j) {
            TaskPtr t = CTask::Create(folder.get());
            t->id = TestGuid(static_cast<uint8_t>(20 + 3 * i + j));
            // The name mixes characters that are hard to carry: a wave dash and a minus sign, an
            // emoji the narrow code page lacks, both kinds of quotes and a tab.
            t->name = L"タスク～−" + std::to_wstring(j) + L" \U0001F600 \"q\" 'a' \t tab";
            // The second line has a backslash followed by n as plain text. Unless the writer
            // doubles the backslash, reading would make a line break of it.
            t->comment = L"行1\r\n行2 \\n not an escape\r\n";
            t->ct = DateValue::FromDateTime(2024, 1, 2 + j, 3, 4, 5);
            t->mt = DateValue::FromDateTime(2024, 2, 2 + j, 13, 14, 15);
            t->ms = j * 100;
            t->begin = Ymd(2024, 3, 1 + j);
            t->end_act = Ymd(2024, 3, 9);
            // For j = 2 this is 0.30000000000000004, not 0.3, so a writer that rounds to fewer
            // digits is caught when the value is read back.
            t->len = DateSpan{0.1 * (j + 1), DateValue::valid};
            t->deg_max = 33.333333333333336;
            t->deg_min = 1e-7;
            t->p = true;
            t->priority = j - 1;
            t->type = L"種別";
            // An empty entry, a comma, quotes, a backslash and a line feed each try the list's
            // escaping. The last entry is not empty, as empty entries at the end would be dropped.
            t->properties = {L"", L"v,1", L"\"quoted\"", L"back\\slash", L"nl\nx"};
            t->has_comment_rtf = j == 2;
            // The formatted comment is kept as bytes of the Japanese code page, not as wide text,
            // in both file encodings.
            t->comment_rtf = Cp932FromWide(L"{\\rtf1 日本}");
            t->bookmark = j == 0;
            t->stop = j == 1 ? Ymd(2024, 4, 1) : DateValue::Null();
            t->check = Ymd(2024, 4, 2);
            if (j == 1) {
                AttachmentInfo att;
                att.id = TestGuid(static_cast<uint8_t>(40 + i));
                att.origin = att.id;
                att.name = L"資料.pdf";
                att.size = 1234;
                att.ct = DateValue::FromDateTime(2024, 1, 1, 1, 1, 1);
                att.fc = att.fm = DateValue::FromDateTime(2023, 11, 1, 1, 1, 1);
                t->attachments.push_back(att);
            }
        }
    }
    return file;
}

// Writes the tree with a copy of the record held by CTaskFile. Since writing changes that record,
// as with known ids and pruned entries, a test that needs the result passes `after`; the caller's
// info stays as it was.
std::string Serialized(const TaskPtr& tree, const OpenFileInfo& info, OpenFileInfo* after = nullptr)
{
    CTaskFile file;
    file.SetContent(tree, info);
    vt::buffer out;
    EXPECT_TRUE(file.Serialize(out));
    if (after)
        *after = file.file_info;
    return out.to_string();
}

// Runs the fixture's round trip once for each encoding name given at the instantiation below.
class EncodingRoundTrip : public TaskFileFixture, public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(EncodingRoundTrip, WriteReadWriteGivesTheSameBytes)
{
    // The encoding must be chosen before Serialized runs, because the writer takes it from there
    // and not from the tree or the record.
    UseEncoding(GetParam());
    const bool utf16 = std::wstring(GetParam()) == L"UTF-16LE";
    TaskPtr tree = RichTree();
    OpenFileInfo info;
    info.id = NewRandomGuid();
    info.mid = TestGuid(0x77);
    info.key2.Generate();
    // The signs + / and = must pass through the attribute untouched. A server is also needed for
    // the next flag, which a reading drops when there is none.
    info.server = L"c2VydmVy+/=";
    info.inet = true;
    std::string first = Serialized(tree, info);
    ASSERT_FALSE(first.empty());
    // Only the UTF-16 form begins with a byte order mark.
    EXPECT_EQ(first.compare(0, 2, "\xFF\xFE") == 0, utf16);
    if (!utf16) {
        // Narrow files: no declaration encoding, and what the code page lacks
        // as character references (never "?").
        EXPECT_EQ(first.compare(0, 23, "<?xml version=\"1.0\"?>\r\n"), 0);
        // 128512 is 0x1F600 in decimal, the emoji that every task name holds.
        EXPECT_NE(first.find("&#128512;"), std::string::npos);
        // The declaration has question marks of its own, the last at index 19, so the search
        // starts behind it.
        EXPECT_EQ(first.find('?', 22), std::string::npos);
        EXPECT_NE(first.find(Cp932FromWide(L"タスク～")), std::string::npos);
    }

    vt::buffer bytes;
    bytes.write(first.data(), static_cast<uint32_t>(first.size()));
    CTaskFile back;
    ASSERT_TRUE(back.Parse(bytes));
    // The version text becomes thousands: 22.0 gives 22 * 1000 + 0.
    EXPECT_EQ(back.format_version, 22000);
    // The third task of the third folder: the one with the formatted comment and with a length of
    // three tenths.
    const CTask& t = *back.root->children[2]->children[2];
    EXPECT_EQ(t.name, L"タスク～−2 \U0001F600 \"q\" 'a' \t tab");
    EXPECT_EQ(t.comment, L"行1\r\n行2 \\n not an escape\r\n");
    EXPECT_EQ(t.deg_max, 33.333333333333336);
    EXPECT_EQ(t.deg_min, 1e-7);
    EXPECT_EQ(t.len.days, 0.30000000000000004);
    EXPECT_EQ(t.properties, (std::vector<std::wstring>{L"", L"v,1", L"\"quoted\"", L"back\\slash", L"nl\nx"}));
    EXPECT_TRUE(t.has_comment_rtf);
    EXPECT_EQ(t.comment_rtf, Cp932FromWide(L"{\\rtf1 日本}"));
    EXPECT_EQ(back.root->children[0]->owners.owner_mode, kOwnerRestrictEdit);
    EXPECT_EQ(back.root->children[1]->owners.owner_mode, kOwnerRestrictReservation);
    EXPECT_EQ(back.root->children[0]->owners.names.size(), 2u);
    EXPECT_EQ(back.root->children[1]->relationship, 2);
    EXPECT_EQ(back.root->res_del_over_limit, 2000);
    ASSERT_EQ(back.root->rules.size(), 1u);
    // The rule was set with a bare line feed; reading gives CR LF. The second writing turns it
    // into the same \n, so the bytes still match.
    EXPECT_EQ(back.root->rules[0].tc, L"line1\r\nline2\t\\");
    ASSERT_TRUE(back.root->calendar);
    EXPECT_EQ(back.root->calendar->GetRules().size(), 1u);
    EXPECT_TRUE(back.file_info.inet);
    EXPECT_EQ(back.file_info.server, info.server);
    EXPECT_TRUE(back.file_info.key2 == info.key2);

    // Writing what was read gives the same bytes again.
    std::string second = Serialized(back.root, back.file_info);
    EXPECT_TRUE(second == first);
}

INSTANTIATE_TEST_SUITE_P(Encodings, EncodingRoundTrip, ::testing::Values(L"UTF-16LE", L"shift_jis"));

// TaskXmlWriter does its own escaping; pugixml, which stands behind the other reader, serves as
// the measure for it.
TEST_F(TaskFileFixture, AttributeEscapesMatchTheXmlLayer)
{
    // Reserved characters, tab, carriage return and line feed, two control characters and an
    // emoji, since each group may be escaped in its own way.
    const std::wstring values[] = {L"plain", L"a&b<c>d\"e'f", L"tab\tcr\rlf\n", std::wstring(L"\x01\x1f end"),
                                   L"日本語 \U0001F600"};
    for (const std::wstring& value : values) {
        StringSink sink;
        TaskXmlWriter w(sink, TaskXmlWriter::Encoding::Utf16LE);
        w.Attr("v", value);
        ASSERT_TRUE(w.Finish());
        pugi::xml_document doc;
        doc.append_child("e").append_attribute("v").set_value(Utf8FromWide(value).c_str());
        std::ostringstream whole;
        doc.save(whole, "", pugi::format_raw | pugi::format_no_declaration);
        std::string expected = whole.str(); // <e v="..."/>
        // Cuts "<e" from the front and "/>" from the back, four characters in all. The blank
        // before v stays, because Attr writes one as well.
        expected = expected.substr(2, expected.size() - 4);
        EXPECT_EQ(Utf8FromWide(WideFromUtf16LE(sink.bytes.data() + 2, sink.bytes.size() - 2)), expected);
    }
}

TEST_F(TaskFileFixture, WriterBlocksKeepSurrogatePairsWholeAndStopAtTheLimit)
{
    // A pair placed across the end of the first 64 KB block, at every offset
    // around it.
    for (size_t lead = 32760; lead < 32772; ++lead) {
        SCOPED_TRACE(lead);
        const std::wstring value = std::wstring(lead, L'a') + L"\U0001F600" + L"日本";
        for (auto encoding : {TaskXmlWriter::Encoding::Utf16LE, TaskXmlWriter::Encoding::Cp932}) {
            StringSink sink;
            TaskXmlWriter w(sink, encoding);
            // The leading letters and the rest go through different calls, so the pair meets a
            // block that another call has filled.
            w.Ascii(std::string(lead, 'a'));
            w.EscapedValue(value.substr(lead));
            ASSERT_TRUE(w.Finish());
            // The writer's own count must match what the sink received, byte order mark included.
            EXPECT_EQ(w.BytesWritten(), sink.bytes.size());
            if (encoding == TaskXmlWriter::Encoding::Utf16LE)
                EXPECT_EQ(WideFromUtf16LE(sink.bytes.data() + 2, sink.bytes.size() - 2), value);
            else
                EXPECT_EQ(sink.bytes, Cp932XmlBytes(value));
        }
    }
    struct Case {
        uint64_t limit;
        size_t sinkTakes; // bytes the sink accepts before refusing
        bool ok;
        bool tooLarge;
    };
    // 100000 units make 200000 bytes, and the byte order mark brings them to 200002. The total has
    // to stay below the limit, so 200003 is enough and 200002 is not.
    const Case cases[] = {
        {UINT64_MAX, SIZE_MAX, true, false},
        {200003, SIZE_MAX, true, false},   // 2 + 2 * 100000 bytes stay below it
        {200002, SIZE_MAX, false, true},   // the whole text would reach the limit
        {UINT64_MAX, 70000, false, false}, // the sink fails in the second block
    };
    for (const Case& test : cases) {
        struct Refusing : ByteSink {
            size_t room;
            size_t taken = 0;
            bool Write(const void*, size_t size) override
            {
                // Compares with the room left instead of adding to `taken`, because with room at
                // SIZE_MAX a sum could wrap around.
                if (size > room - taken)
                    return false;
                taken += size;
                return true;
            }
        } sink;
        sink.room = test.sinkTakes;
        TaskXmlWriter w(sink, TaskXmlWriter::Encoding::Utf16LE, test.limit);
        w.Ascii(std::string(99999, 'x'));
        w.Put(u'y');
        EXPECT_EQ(w.Finish(), test.ok);
        // Finish fails for a full sink and for a text over the limit alike; TooLarge is what tells
        // the two apart.
        EXPECT_EQ(w.TooLarge(), test.tooLarge);
        // Holds for refused texts too: the writer stops before its count reaches the limit.
        EXPECT_LT(w.BytesWritten(), test.limit);
    }
}

TEST_F(TaskFileFixture, StreamedBytesEqualTheBufferAndComeInBlocks)
{
    for (const wchar_t* encoding : {L"UTF-16LE", L"shift_jis"}) {
        SCOPED_TRACE(Utf8FromWide(encoding));
        UseEncoding(encoding);
        TaskPtr tree = RichTree();
        // Enough tasks for the output to fill several blocks. The returned pointer is dropped at
        // once; the folder keeps the task alive.
        for (int i = 0; i < 3000; ++i)
            CTask::Create(tree->children[0].get())->name = L"タスク " + std::to_wstring(i);
        OpenFileInfo info;
        info.id = TestGuid(1);
        CTaskFile buffered, streamed;
        buffered.SetContent(tree, info);
        // Both files share one tree and start from equal records, so any difference must come from
        // the way of writing. The fixed clock gives both the same time.
        streamed.SetContent(tree, info);
        vt::buffer out;
        ASSERT_TRUE(buffered.Serialize(out));
        struct Blocks : StringSink {
            size_t largest = 0;
            size_t calls = 0;
            bool Write(const void* data, size_t size) override
            {
                // Notes the size and number of the blocks and then lets the base class collect the
                // bytes, so one run checks both the blocks and the content.
                largest = std::max(largest, size);
                ++calls;
                return StringSink::Write(data, size);
            }
        } sink;
        ASSERT_TRUE(streamed.Serialize(sink));
        EXPECT_TRUE(sink.bytes == out.to_string());
        EXPECT_GT(sink.calls, 2u);
        EXPECT_LE(sink.largest, 3u * 32768u); // a block's worth, encoded
        EXPECT_TRUE(streamed.file_info.known_ids == buffered.file_info.known_ids);
    }
}

TEST_F(TaskFileFixture, IdentifierTextsMatchTheFoundation)
{
    for (int i = 0; i < 200; ++i) {
        GUID g = NewRandomGuid();
        // Exactly 22 characters and no terminating zero, so the length must be given when a string
        // is made of it.
        char text[22];
        FormatIdText(g, text);
        EXPECT_EQ(WideFromUtf8(std::string(text, 22)), GuidToBase64(g));
    }
}

// ---- reading single attributes ---------------------------------------------------------

std::wstring FileWithTask(const std::wstring& taskAttributes, const std::wstring& version = L"22.0",
                          const std::wstring& rootAttributes = L"")
{
    // The attributes go in as they are, so a caller has to escape them. An empty version leaves
    // the attribute out altogether, and the empty file element gives the record no times, id or
    // keys.
    return L"<?xml version=\"1.0\"?>\r\n<footprint generator=\"Vorn.5\"" +
           (version.empty() ? std::wstring() : L" version=\"" + version + L"\"") + rootAttributes +
           L">\r\n\t<file/>\r\n\t<task id=\"" + Id(2) + L"\" " + taskAttributes +
           L">\r\n\t</task>\r\n</footprint>\r\n";
}

struct AttributeCase {
    const wchar_t* attributes;
    bool readable;
    // Null for texts that must not be readable; the loop moves on before it would be called.
    std::function<void(const CTask&)> check;
};

TEST_F(TaskFileFixture, TaskAttributesReadWithTheirDefaults)
{
    // Some values are replaced and others fail the read. A limit of 0 or 5000 becomes 2000, while
    // 77 is kept; a relationship counts for folders only. In a comment \r adds nothing and an
    // unknown escape such as \q stays as it stands, but in properties an unknown escape or a
    // backslash at the end is an error. Of the hexadecimal texts FE is 254, zz is 0 and FF is
    // refused.
    const AttributeCase cases[] = {
        {L"res_del_over=\"1\"", true, [](const CTask& t) { EXPECT_EQ(t.res_del_over_limit, 2000); }},
        {L"res_del_over=\"1\" res_del_over_limit=\"0\"", true,
         [](const CTask& t) { EXPECT_EQ(t.res_del_over_limit, 2000); }},
        {L"res_del_over=\"1\" res_del_over_limit=\"5000\"", true,
         [](const CTask& t) { EXPECT_EQ(t.res_del_over_limit, 2000); }},
        {L"res_del_over=\"1\" res_del_over_limit=\"77\"", true,
         [](const CTask& t) { EXPECT_EQ(t.res_del_over_limit, 77); }},
        {L"res_del_over=\"0\" res_del_over_limit=\"77\"", true,
         [](const CTask& t) { EXPECT_EQ(t.res_del_over_limit, 0); }},
        {L"relationship=\"next\"", true, [](const CTask& t) { EXPECT_EQ(t.relationship, 0); }},
        {L"folder=\"1\" relationship=\"next\"", true, [](const CTask& t) { EXPECT_EQ(t.relationship, 2); }},
        {L"color=\"fff\"", true, [](const CTask& t) { EXPECT_EQ(t.color, 0xFF000000u); }},
        {L"bgcolor=\"0a0b0c\"", true, [](const CTask& t) { EXPECT_EQ(t.bgcolor, 0xFF0C0B0Au); }},
        {L"deg_max=\"50\"", true, [](const CTask& t) { EXPECT_TRUE(t.p); }},
        {L"folder=\"1\" deg_max=\"50\"", true, [](const CTask& t) { EXPECT_FALSE(t.p); }},
        {L"", true,
         [](const CTask& t) {
             EXPECT_FALSE(t.p);
             // Undetermined is a third state next to yes and no; a task without the attribute must
             // not be taken for either.
             EXPECT_TRUE(boost::logic::indeterminate(t.todo));
             EXPECT_EQ(t.icon_color, -1);
             EXPECT_EQ(t.deg_max, 100.0);
             EXPECT_FALSE(t.len.IsValid());
             EXPECT_EQ(t.owners.owner_mode, kOwnerInherit);
             EXPECT_EQ(t.mt, DateValue::FromDateTime(2024, 6, 1, 21, 0, 0)); // moment of reading
             EXPECT_EQ(t.ct, t.mt);
         }},
        {L"mt=\"2024/01/01 0:00:00\"", true,
         [](const CTask& t) { EXPECT_EQ(t.ct, DateValue::FromDateTime(2024, 1, 1, 9, 0, 0)); }},
        {L"owner=\"\"", true,
         [](const CTask& t) {
             // An empty owner attribute differs from a missing one: it means no owner at all,
             // while without it the task inherits.
             EXPECT_EQ(t.owners.owner_mode, kOwnerNone);
             EXPECT_TRUE(t.owners.names.empty());
         }},
        {L"owner=\"a,b\" owner_mode=\"res\"", true,
         [](const CTask& t) { EXPECT_EQ(t.owners.owner_mode, kOwnerRestrictReservation); }},
        {L"owner=\"a\" owner_mode=\"other\"", true,
         [](const CTask& t) { EXPECT_EQ(t.owners.owner_mode, kOwnerRestrictEdit); }},
        {L"comment=\"a\\\\b\\nc\\qd\\r\\te\"", true,
         [](const CTask& t) { EXPECT_EQ(t.comment, L"a\\b\r\nc\\qd\te"); }},
        {L"reminder=\"x\"", true, [](const CTask& t) { EXPECT_FALSE(t.reminder.on); }},
        {L"ms=\"FE\"", true, [](const CTask& t) { EXPECT_EQ(t.ms, 254); }},
        {L"ms=\"zz\"", true, [](const CTask& t) { EXPECT_EQ(t.ms, 0); }},
        {L"len=\"0\"", true, [](const CTask& t) { EXPECT_TRUE(t.len.IsValid()); }},
        {L"todo=\"0\"", true, [](const CTask& t) { EXPECT_TRUE(t.todo == false); }},
        {L"open=\" 2 \"", true, [](const CTask& t) { EXPECT_TRUE(t.open); }},
        // Unreadable values that fail the whole read.
        {L"open=\"yes\"", false, nullptr},
        {L"open=\"\"", false, nullptr},
        {L"priority=\"1x\"", false, nullptr},
        {L"deg=\"half\"", false, nullptr},
        {L"icon_color=\"99999999999\"", false, nullptr},
        {L"ms=\"FF\"", false, nullptr},
        {L"ms=\"FFFFFFFF\"", false, nullptr},
        {L"properties=\"a\\x\"", false, nullptr},
        {L"properties=\"trailing\\\"", false, nullptr},
        {L"owner=\"a\\\"", false, nullptr},
        {L"res_del_over=\"1\" res_del_over_limit=\"many\"", false, nullptr},
    };
    for (const AttributeCase& test : cases) {
        SCOPED_TRACE(testing::Message() << Utf8FromWide(test.attributes));
        vt::buffer bytes = Utf16File(FileWithTask(test.attributes));
        CTaskFile file;
        // A root from before the reading, to see whether a failure leaves it in place.
        TaskPtr previous = CTask::Create();
        file.root = previous;
        bool ok = file.Parse(bytes);
        EXPECT_EQ(ok, test.readable);
        if (!ok) {
            EXPECT_EQ(file.last_error, TaskFileError::BadValue);
            // The new tree replaces the old one only once the whole text has been read, so a bad
            // value in the middle leaves no half-read tree.
            EXPECT_EQ(file.root, previous); // nothing replaced
            continue;
        }
        ASSERT_EQ(file.root->children.size(), 1u);
        test.check(*file.root->children[0]);
    }
    EXPECT_TRUE(ui.boxes.empty()); // value failures show nothing
}

TEST_F(TaskFileFixture, TaskWithoutTodoStaysUndeterminedButTheRootBecomesTrue)
{
    vt::buffer bytes = Utf16File(FileWithTask(L"name=\"t\""));
    CTaskFile file;
    ASSERT_TRUE(file.Parse(bytes));
    EXPECT_TRUE(file.root->todo == true);
    std::string again = Serialized(file.root, file.file_info);
    std::wstring text = WideFromUtf16LE(again.data() + 2, again.size() - 2);
    EXPECT_NE(text.find(L"todo=\"1\" p=\"0\">"), std::wstring::npos);
    EXPECT_EQ(text.find(L"name=\"t\" todo"), std::wstring::npos);
}

TEST_F(TaskFileFixture, OlderGuidIsTakenOnlyWhenNoNodeHasIt)
{
    std::wstring dup = GuidToWString(TestGuid(2));
    std::wstring fresh = GuidToWString(TestGuid(8));
    // The older attribute is dropped for the second task because the first already has that id,
    // and taken for the third because nothing has it. An id in the current attribute is not
    // checked this way: the fourth task repeats the first one's id and keeps it.
    std::wstring text = L"<footprint version=\"22.0\">\r\n"
                        L"<task id=\"" + Id(2) + L"\"/>\r\n"
                        L"<task guid=\"" + dup + L"\"/>\r\n"
                        L"<task guid=\"" + fresh + L"\"/>\r\n"
                        L"<task id=\"" + Id(2) + L"\"/>\r\n"
                        L"</footprint>";
    vt::buffer bytes = Utf16File(text);
    CTaskFile file;
    ASSERT_TRUE(file.Parse(bytes));
    ASSERT_EQ(file.root->children.size(), 4u);
    EXPECT_TRUE(IsNullGuid(file.root->children[1]->id));
    EXPECT_EQ(file.root->children[2]->id, TestGuid(8));
    EXPECT_EQ(file.root->children[3]->id, TestGuid(2));
    EXPECT_FALSE(IsNullGuid(file.root->id)); // the root without id gets one
}

TEST_F(TaskFileFixture, OwnersAreLeftOutOfACopyAndMode3WithoutUsers)
{
    TaskPtr tree = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    TaskPtr restricted = CTask::Create(tree.get());
    // Names together with the mode for no owner: both must be written, or the names would be lost.
    restricted->owners.names = {InternString(L"u")};
    restricted->owners.owner_mode = kOwnerNone;
    TaskPtr empty3 = CTask::Create(tree.get());
    // A mode that restricts to named users but names nobody; nothing about owners is written for
    // this task.
    empty3->owners.owner_mode = kOwnerRestrictEdit;
    OpenFileInfo info;
    std::string normal = Serialized(tree, info);
    std::wstring text = WideFromUtf16LE(normal.data() + 2, normal.size() - 2);
    EXPECT_NE(text.find(L"owner=\"u\" owner_mode=\"none\""), std::wstring::npos);
    // Searches behind the first owner_mode, which belongs to the restricted task, so any hit would
    // come from the second one.
    EXPECT_EQ(text.find(L"owner", text.find(L"owner_mode") + 1), std::wstring::npos);

    CTaskFile copy;
    copy.SetContent(tree, info);
    copy.save_as_copy = true;
    vt::buffer out;
    ASSERT_TRUE(copy.Serialize(out));
    // The output is UTF-16, so the word is searched as bytes with a zero after each letter. The
    // length 10 is given because the text would otherwise end at the first zero.
    EXPECT_EQ(out.to_string().find(std::string("o\0w\0n\0e\0r\0", 10)), std::string::npos);
}

// ---- versions --------------------------------------------------------------------------------------

TEST_F(TaskFileFixture, VersionRules)
{
    struct Case {
        const wchar_t* version;
        bool asks;
        MsgAnswer answer;
        bool readable;
        int format;
        bool shifted; // compatibility mode
    };
    // A newer main version brings the question; 22.9 is read without one. A version that is no
    // number counts as 0 and falls under the compatibility mode, while a missing one counts as
    // 22.0. The compatibility mode puts an empty entry before the properties, so a,b gives three
    // entries.
    const Case cases[] = {
        {L"23.0", true, MsgAnswer::No, false, 23000, false},
        {L"23.0", true, MsgAnswer::Cancel, false, 23000, false},
        {L"23.0", true, MsgAnswer::Yes, true, 23000, false},
        {L"22.9", false, MsgAnswer::No, true, 22900, false},
        {L"7.0", false, MsgAnswer::No, true, 7000, true},
        {L"abc", false, MsgAnswer::No, true, 0, true},
        {L"", false, MsgAnswer::No, true, 22000, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << Utf8FromWide(test.version));
        ui.boxes.clear();
        ui.answer = test.answer;
        vt::buffer bytes = Utf16File(FileWithTask(L"properties=\"a,b\"", test.version,
                                                  L" ct=\"2010/01/02 3:04:05\" mt=\"2010/01/03 3:04:05\""));
        // The parser itself only reports a newer format.
        CTaskFile parsed;
        EXPECT_EQ(parsed.Parse(bytes), !test.asks);
        if (test.asks) {
            EXPECT_EQ(parsed.last_error, TaskFileError::NewerFormat);
            // The same parser reads the bytes once the caller has agreed to the newer format, so
            // only the version stood in the way.
            EXPECT_TRUE(parsed.Parse(bytes, TaskFileParseOptions{.accept_newer = true}));
        }
        EXPECT_TRUE(ui.boxes.empty());

        CTaskFile file;
        EXPECT_EQ(file.ParseAsking(bytes), test.readable);
        // The version is known even when the file was refused, so a caller can still tell which
        // format it met.
        EXPECT_EQ(file.format_version, test.format);
        // Set only if the user was asked and did not say yes; Cancel counts as a refusal like No.
        EXPECT_EQ(file.newer_refused, test.asks && !test.readable);
        ASSERT_EQ(ui.boxes.size(), test.asks ? 1u : 0u);
        if (test.asks) {
            EXPECT_EQ(ui.boxes[0].text, kTaskFileNewerMessage);
            EXPECT_EQ(ui.boxes[0].caption, L"未知のファイル形式 - Vorn.5 Professional");
            EXPECT_EQ(ui.boxes[0].icon, MsgIcon::Error);
            EXPECT_EQ(ui.boxes[0].buttons, MsgButtons::YesNo);
            EXPECT_EQ(ui.boxes[0].focus, MsgDefault::Second); // Enter answers No
        }
        if (!test.readable)
            continue;
        const CTask& t = *file.root->children[0];
        if (test.shifted)
            EXPECT_EQ(t.properties, (std::vector<std::wstring>{L"", L"a", L"b"}));
        else
            EXPECT_EQ(t.properties, (std::vector<std::wstring>{L"a", L"b"}));
        // The file element has no times: the moment of reading wins either way.
        EXPECT_EQ(file.file_info.ct, DateValue::FromDateTime(2024, 6, 1, 21, 0, 0));
    }
}

TEST_F(TaskFileFixture, TimestampsTakeTheStandardBiasOfTheZone)
{
    const std::wstring text = L"<footprint version=\"22.0\" id=\"" + Id(1) + L"\">"
                              L"<task ct=\"2024/07/01 10:00:00\" mt=\"2024/01/15 23:30:00\">"
                              L"<att id=\"" + GuidToWString(TestGuid(9)) + L"\" ct=\"2024/07/01 10:00:00\" "
                              L"fc=\"2024/01/15 23:30:00\" fm=\"2023/03/26 1:30:00\"/></task></footprint>";
    // Zones with and without summer time, on both sides of UTC. In 2023 Berlin's clocks went from
    // 2:00 to 3:00 on 26 March; 1:30 UTC plus the one hour of standard time is 2:30, a clock time
    // that night did not have.
    for (const char* zone : {"Europe/Berlin", "Asia/Tokyo", "UTC", "America/New_York"}) {
        SCOPED_TRACE(zone);
        // Set before Parse, which takes the zone when it runs; the expected values below are
        // computed under the same zone.
        ScopedTimeZone tzHere{zone};
        vt::buffer bytes = Utf16File(text);
        CTaskFile file;
        ASSERT_TRUE(file.Parse(bytes));
        const CTask& t = *file.root->children[0];
        // Each value as the foundation reads one UTC timestamp alone.
        EXPECT_EQ(t.ct, ParseUtcTimestamp(L"2024/07/01 10:00:00"));
        EXPECT_EQ(t.mt, ParseUtcTimestamp(L"2024/01/15 23:30:00"));
        ASSERT_EQ(t.attachments.size(), 1u);
        EXPECT_EQ(t.attachments[0].ct, ParseUtcTimestamp(L"2024/07/01 10:00:00"));
        EXPECT_EQ(t.attachments[0].fc, ParseUtcTimestamp(L"2024/01/15 23:30:00"));
        EXPECT_EQ(t.attachments[0].fm, ParseUtcTimestamp(L"2023/03/26 1:30:00"));
    }
}

// Without TZ in the environment each read of the zone opens the zone file
// again: a write or a read of a whole file takes it once, however many
// tasks and attachments it holds.
int g_bias_reads = 0;

TEST_F(TaskFileFixture, AWholeFileReadsTheZoneOnce)
{
    // Fifty tasks with two attachments each carry several hundred times in all, so a read of the
    // zone per value or per task could not go unnoticed.
    TaskPtr file = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    file->id = TestGuid(1);
    for (int i = 0; i < 50; ++i) {
        TaskPtr t = CTask::Create(file.get());
        t->id = NewRandomGuid();
        t->name = L"T" + std::to_wstring(i);
        t->ct = t->mt = DateValue::FromDateTime(2024, 4, 1, 10, 0, i);
        AttachmentInfo att;
        att.InitNew();
        att.name = L"f.txt";
        att.fc = att.fm = t->mt;
        t->attachments = {att, att};
    }
    // Replaces the source of the zone with one that counts its calls. It returns -540 minutes,
    // which is nine hours. The counter is global, so the function needs no capture.
    const StandardBiasSource previous = SetStandardBiasSourceForTests([] {
        ++g_bias_reads;
        return -540;
    });
    CTaskFile writer;
    writer.SetContent(file, OpenFileInfo());
    vt::buffer bytes;
    g_bias_reads = 0;
    const bool written = writer.Serialize(bytes);
    const int writeReads = g_bias_reads;
    CTaskFile reader;
    // Set back to zero between the two steps, so that writing and reading are counted apart.
    g_bias_reads = 0;
    const bool read = reader.Parse(bytes);
    const int readReads = g_bias_reads;
    // Put back before the assertions: a failing ASSERT leaves the test at once and would leave the
    // counting source in place for the tests after it.
    SetStandardBiasSourceForTests(previous);
    ASSERT_TRUE(written);
    ASSERT_TRUE(read);
    EXPECT_EQ(writeReads, 1);
    EXPECT_EQ(readReads, 1);
    ASSERT_EQ(reader.root->children.size(), 50u);
    // A sample value from deep in the list, to show that one read of the zone served the
    // attachments as well.
    EXPECT_EQ(reader.root->children[7]->attachments[1].fm, file->children[7]->mt);
}

TEST_F(TaskFileFixture, LoadAsksAboutANewerFormatAndReadsItOnYes)
{
    TempFolder folder;
    const std::filesystem::path plan = folder.path() / "newer.xhc5";
    {
        const std::string bytes = Bytes(Utf16File(FileWithTask(L"name=\"t\"", L"30.1")));
        // The stream is a temporary, so it is closed at the end of the statement and the bytes are
        // in the file before it is opened again.
        std::ofstream(plan, std::ios::binary) << bytes;
    }
    struct Case {
        MsgAnswer answer;
        bool read;
    };
    for (const Case test : {Case{MsgAnswer::Yes, true}, Case{MsgAnswer::No, false}}) {
        SCOPED_TRACE(static_cast<int>(test.answer));
        ui.boxes.clear();
        ui.answer = test.answer;
        VornApp::FileHandle h = VornApp::CreateFileRetry(VornApp::kOpenExisting, VornApp::kFileAttributeNormal,
                                                         plan.wstring(), VornApp::kGenericRead, false);
        CTaskFile file;
        EXPECT_EQ(file.Load(plan.wstring().c_str(), h), test.read);
        ASSERT_EQ(ui.boxes.size(), 1u); // asked once, whatever the answer
        EXPECT_EQ(ui.boxes[0].text, kTaskFileNewerMessage);
        EXPECT_EQ(ui.boxes[0].focus, MsgDefault::Second);
        // 30.1 gives 30 * 1000 + 100, and is set for both answers.
        EXPECT_EQ(file.format_version, 30100);
        EXPECT_EQ(file.newer_refused, !test.read);
        // After a No the error is NewerRefused. The plain parser reports NewerFormat, so a caller
        // can tell a decision of the user from a question still open.
        EXPECT_EQ(file.last_error, test.read ? TaskFileError::None : TaskFileError::NewerRefused);
        if (test.read) {
            ASSERT_EQ(file.root->children.size(), 1u);
            EXPECT_EQ(file.root->children[0]->name, L"t");
        } else {
            EXPECT_FALSE(file.root);
        }
    }
}

TEST_F(TaskFileFixture, CompatibilityModeReadsRootTimesAsLocalAndLeavesEmptyListsAlone)
{
    // The times stand on the root element and there is no file element, the arrangement this old
    // version is read with.
    std::wstring text = L"<footprint version=\"7.0\" ct=\"2010/01/02 3:04:05\" mt=\"2010/01/03 3:04:05\">"
                        L"<task properties=\",,\"/></footprint>";
    vt::buffer bytes = Utf16File(text);
    CTaskFile file;
    ASSERT_TRUE(file.Parse(bytes));
    // The clock time is the one in the text, 3:04:05, without the nine hours that UTC values gain.
    // The root task's own time is the moment of reading.
    EXPECT_EQ(file.file_info.ct, DateValue::FromDateTime(2010, 1, 2, 3, 4, 5));
    EXPECT_EQ(file.file_info.mt, DateValue::FromDateTime(2010, 1, 3, 3, 4, 5));
    EXPECT_EQ(file.root->mt, DateValue::FromDateTime(2024, 6, 1, 21, 0, 0));
    // Two commas give three empty entries. A list with nothing in it gets no further entry in
    // front, unlike a,b in the version test.
    EXPECT_EQ(file.root->children[0]->properties, (std::vector<std::wstring>{L"", L"", L""}));
}

// ---- damaged input ---------------------------------------------------------------------------------

TEST_F(TaskFileFixture, DamagedFilesAreRefusedClearly)
{
    // 300 nested tasks go past the depth a file may have, though the XML itself is well formed.
    std::wstring deep = L"<footprint>";
    for (int i = 0; i < 300; ++i)
        deep += L"<task>";
    for (int i = 0; i < 300; ++i)
        deep += L"</task>";
    deep += L"</footprint>";
    struct Case {
        const char* what;
        std::wstring text;
        TaskFileError error;
        bool message;
    };
    // Text that is no proper XML brings a message. Well-formed XML with another root is refused
    // without one, under an error of its own, so the caller can tell the two apart.
    const Case cases[] = {
        {"not xml", L"this is no xml at all", TaskFileError::NotXml, true},
        {"two roots", L"<footprint/><footprint/>", TaskFileError::NotXml, true},
        {"trailing text", L"<footprint></footprint>trailing", TaskFileError::NotXml, true},
        {"truncated", L"<footprint><task name=\"x\"></task>", TaskFileError::NotXml, true},
        {"too deep", deep, TaskFileError::NotXml, true},
        {"other root", L"<calendar></calendar>", TaskFileError::NotTaskFile, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        ui.boxes.clear();
        vt::buffer bytes = Utf16File(test.text);
        CTaskFile parsed;
        EXPECT_FALSE(parsed.Parse(bytes));
        EXPECT_EQ(parsed.last_error, test.error);
        EXPECT_TRUE(ui.boxes.empty()); // the parser never shows anything
        // A second object for the asking variant, so that its error and its empty root can't be
        // left over from the first reading.
        CTaskFile file;
        EXPECT_FALSE(file.ParseAsking(bytes));
        EXPECT_EQ(file.last_error, test.error);
        EXPECT_FALSE(file.root);
        ASSERT_EQ(ui.boxes.size(), test.message ? 1u : 0u);
        if (test.message) {
            EXPECT_EQ(ui.boxes[0].text, L"ファイル形式が異なるか破損している為、読込が行なえません。");
            EXPECT_EQ(ui.boxes[0].caption, L"Vorn.5 Professional");
            EXPECT_EQ(ui.boxes[0].icon, MsgIcon::Error);
            EXPECT_EQ(ui.boxes[0].buttons, MsgButtons::Ok);
        }
    }
}

TEST_F(TaskFileFixture, FifteenBytesAreRefusedSilentlySixteenAreTried)
{
    vt::buffer b15;
    // Well-formed XML of 12 characters and three blanks: it is refused for its length alone,
    // before anything is parsed.
    b15.write("<footprint/>   ", 15);
    CTaskFile file;
    EXPECT_FALSE(file.ParseAsking(b15));
    EXPECT_EQ(file.last_error, TaskFileError::TooShort);
    EXPECT_TRUE(ui.boxes.empty());
    vt::buffer b16;
    // One byte more and the content is looked at, which is why this one ends with NotXml and a
    // message.
    b16.write("0123456789abcdef", 16);
    EXPECT_FALSE(file.ParseAsking(b16));
    EXPECT_EQ(file.last_error, TaskFileError::NotXml);
    EXPECT_EQ(ui.boxes.size(), 1u);
    vt::buffer ok;
    // The same element with four blanks makes 16 bytes and is read, so the length was all that
    // stood against the first one.
    ok.write("<footprint/>    ", 16);
    EXPECT_TRUE(file.Parse(ok));
}

TEST_F(TaskFileFixture, TextEndsAtTheFirstZero)
{
    std::wstring text = FileWithTask(L"name=\"x\"");
    CTaskFile file;
    // The zero unit at every position within a group of four units.
    for (size_t pad = 0; pad < 5; ++pad) {
        // The s suffix makes a string with its full length; a plain literal would end at the zero
        // and the rest would never reach the file.
        vt::buffer bytes = Utf16File(text + std::wstring(pad, L' ') + L"\0garbage<<<"s);
        EXPECT_TRUE(file.Parse(bytes)) << pad;
    }
    // The same rest without a zero before it is part of the text and breaks the XML, so it was the
    // zero that hid it above.
    vt::buffer whole = Utf16File(text + L"garbage<<<");
    EXPECT_FALSE(file.Parse(whole));
    // The narrow form has one zero byte as its end. The text is plain ASCII, so its UTF-8 bytes
    // serve as a narrow file; the length 4 keeps the zero in the literal.
    std::string narrow = Utf8FromWide(text) + std::string("\0<<<", 4);
    vt::buffer nb;
    nb.write(narrow.data(), static_cast<uint32_t>(narrow.size()));
    EXPECT_TRUE(file.Parse(nb));
}

// A name longer than a line edit takes is cut when it is read, at a UTF-16
// unit boundary that splits no surrogate pair, and counted; names within
// the limit and comments of any length, formatted or not, stay as they
// are. Both readers cut alike.
TEST_F(TaskFileFixture, OverLongNamesAreCutAtTheLineEditsLimit)
{
    const std::wstring smile = L"\U0001F600"; // two UTF-16 units
    const std::wstring atLimit(kMaxTaskTextUnits, L'a');
    struct Case {
        const char* what;
        std::wstring name;
        std::wstring comment; // the attribute's text, escaped
        bool rtf;             // a formatted comment too
        std::wstring readName;
        size_t commentUnits;
        bool rtfKept;
        size_t cut;
    };
    // A pair needs two units. After limit - 1 letters only one is left, so the name ends before
    // the pair; after limit - 2 letters the pair just fits and the rest goes. The long comment has
    // 30000 + 2 + 5000 = 35002 units, because its one break is read as CR LF, and stays whole.
    const Case cases[] = {
        {"a name at the limit", atLimit, L"c", true, atLimit, 1, true, 0},
        {"a name past it", std::wstring(40000, L'n'), L"", false, std::wstring(kMaxTaskTextUnits, L'n'), 0, false, 1},
        {"a pair across the limit", std::wstring(kMaxTaskTextUnits - 1, L'p') + smile + L"tail", L"", false,
         std::wstring(kMaxTaskTextUnits - 1, L'p'), 0, false, 1},
        {"a pair just within", std::wstring(kMaxTaskTextUnits - 2, L'p') + smile + L"tail", L"", false,
         std::wstring(kMaxTaskTextUnits - 2, L'p') + smile, 0, false, 1},
        {"a long comment, its break read as CR LF, kept whole", L"x", std::wstring(30000, L'c') + L"\\n" + std::wstring(5000, L'c'),
         true, L"x", 35002, true, 0},
        {"both", std::wstring(kMaxTaskTextUnits + 1, L'n'), std::wstring(kMaxTaskTextUnits + 1, L'c'), true,
         std::wstring(kMaxTaskTextUnits, L'n'), kMaxTaskTextUnits + 1, true, 1},
    };
    for (const Case& c : cases) {
        // Only forces the scanner and Off the XML layer, so neither reader can hide behind the
        // other.
        for (auto scanner : {TaskFileParseOptions::Scanner::Only, TaskFileParseOptions::Scanner::Off}) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(scanner == TaskFileParseOptions::Scanner::Only ? "scanner" : "XML layer");
            std::wstring attributes = L"name=\"" + c.name + L"\"";
            if (!c.comment.empty())
                attributes += L" comment=\"" + c.comment + L"\"";
            if (c.rtf)
                attributes += L" comment_rtf=\"{\\rtf1 formatted}\"";
            vt::buffer bytes = Utf16File(FileWithTask(attributes));
            CTaskFile file;
            TaskFileParseOptions options;
            options.scanner = scanner;
            ASSERT_TRUE(file.Parse(bytes, options));
            ASSERT_EQ(file.root->children.size(), 1u);
            const CTask& task = *file.root->children[0];
            EXPECT_TRUE(task.name == c.readName) << Utf16Length(task.name);
            // Counted in UTF-16 units, since the limit is in those units and a wide character need
            // not be one of them.
            EXPECT_EQ(Utf16Length(task.comment), c.commentUnits);
            EXPECT_EQ(task.has_comment_rtf, c.rtfKept);
            EXPECT_EQ(task.comment_rtf.empty(), !c.rtfKept);
            // Counts the names that were cut, not the units lost: in the last case the comment is
            // over the limit as well, yet the count is 1.
            EXPECT_EQ(file.texts_cut, c.cut);
        }
    }
}

TEST_F(TaskFileFixture, TreesDeeperThanAFileHoldsAreNotWritten)
{
    TaskPtr file = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    CTask* node = file.get();
    std::vector<TaskPtr> keep;
    // Each task becomes the parent of the next, a chain of 260 below the root. A file that deep
    // could not be read again, so writing it is refused.
    for (int i = 0; i < 260; ++i) {
        keep.push_back(CTask::Create(node));
        node = keep.back().get();
    }
    CTaskFile tf;
    OpenFileInfo info;
    tf.SetContent(file, info);
    vt::buffer out;
    EXPECT_FALSE(tf.Serialize(out));
    EXPECT_EQ(tf.last_error, TaskFileError::TooDeep);
    // The refusal comes before the record is touched; no id may count as held by a file that was
    // never written.
    EXPECT_TRUE(tf.file_info.known_ids.empty());
}

// ---- the record ------------------------------------------------------------------------------

TEST_F(TaskFileFixture, DeletionEntriesAndTheAccessLogCap)
{
    TaskPtr tree = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    TaskPtr kept = CTask::Create(tree.get());
    kept->id = TestGuid(3);
    OpenFileInfo info;
    info.id = TestGuid(1);
    // The same moment as the fixture's clock, so the ages below are exact.
    const DateValue now = DateValue::FromDateTime(2024, 6, 1, 21, 0, 0);
    // A deletion of a task that is in the tree again is wrong by now, so it goes from the file and
    // from the record. The entry of exactly 180 days is left out of the file but stays in the
    // record.
    info.deletions[TestGuid(3)] = now - 1.0;  // still in the tree
    info.deletions[TestGuid(4)] = now - 179.0;
    info.deletions[TestGuid(5)] = now - 180.0; // not after the limit
    // Entry i was made 200 - i days ago, so 0 is the oldest with 200 days and 149 the newest with
    // 51. The cap of 100 drops 0 to 49.
    for (int i = 0; i < 150; ++i) {
        uint8_t b[16] = {static_cast<uint8_t>(i), 0xEE};
        info.access_log[GuidFromBytes(b)] = AccessLogEntry{now - (200 - i), now - 1.0};
    }
    OpenFileInfo after;
    std::string bytes = Serialized(tree, info, &after);
    std::wstring text = WideFromUtf16LE(bytes.data() + 2, bytes.size() - 2);
    EXPECT_EQ(text.find(Id(3) + L"\" mt"), std::wstring::npos);
    EXPECT_NE(text.find(L"<del id=\"" + Id(4)), std::wstring::npos);
    EXPECT_EQ(text.find(L"<del id=\"" + Id(5)), std::wstring::npos);
    EXPECT_EQ(after.deletions.count(TestGuid(3)), 0u);
    EXPECT_EQ(after.deletions.count(TestGuid(5)), 1u);
    size_t logs = 0, pos = 0;
    while ((pos = text.find(L"<log ", pos)) != std::wstring::npos) {
        ++logs;
        ++pos;
    }
    EXPECT_EQ(logs, 100u);
    EXPECT_EQ(after.access_log.size(), 100u);
    // Earliest first: the first written is the 51st oldest.
    uint8_t first[16] = {50, 0xEE};
    EXPECT_NE(text.find(L"<log id=\"" + GuidToBase64(GuidFromBytes(first))), std::wstring::npos);
    // Entry 50 must come before the second log element, which makes it the first.
    EXPECT_LT(text.find(L"<log id=\"" + GuidToBase64(GuidFromBytes(first))), text.find(L"<log ", text.find(L"<log ") + 1));

    // Reading drops deletion entries of 180 days or more.
    clock.Advance(2LL * 86400 * 1000);
    vt::buffer b;
    b.write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    CTaskFile back;
    ASSERT_TRUE(back.Parse(b));
    EXPECT_EQ(back.file_info.deletions.size(), 0u);
    EXPECT_EQ(back.file_info.access_log.size(), 100u);
}

// The recycle bin's record says where its attachments are stored: a "store"
// element per attachment that a task of the file holds, read back into the
// record by either reader; a reader that knows no such element skips it.
TEST_F(TaskFileFixture, StoreEntriesAreWrittenForHeldAttachmentsAndReadBack)
{
    TaskPtr tree = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    TaskPtr task = CTask::Create(tree.get());
    task->id = TestGuid(3);
    // The attachment hangs on a task one level further down, so the search for held attachments
    // has to go through the whole tree.
    TaskPtr inner = CTask::Create(task.get());
    inner->id = TestGuid(4);
    AttachmentInfo held;
    held.id = TestGuid(9);
    held.name = L"a.txt";
    inner->attachments.push_back(held);
    OpenFileInfo info;
    // The store entries are written for the record with the reserved id, the recycle bin's.
    info.id = kReservedFileId;
    // Japanese text, an ampersand and a less-than sign in the path, since the attribute has to be
    // escaped like any other.
    info.attachment_stores[TestGuid(9)] = L"/home/u/計画 & <1>.xhc5";
    info.attachment_stores[TestGuid(8)] = L"/home/u/gone.xhc5"; // no task holds it

    OpenFileInfo after;
    const std::string bytes = Serialized(tree, info, &after);
    const std::wstring text = WideFromUtf16LE(bytes.data() + 2, bytes.size() - 2);
    EXPECT_NE(text.find(L"\t<store id=\"" + GuidToWString(TestGuid(9)) +
                        L"\" file=\"/home/u/計画 &amp; &lt;1>.xhc5\"/>\r\n"),
              std::wstring::npos)
        << Utf8FromWide(text);
    EXPECT_EQ(text.find(GuidToWString(TestGuid(8))), std::wstring::npos);
    // The entries stand before the tasks in the file.
    EXPECT_LT(text.find(L"<store "), text.find(L"<task "));
    // The record keeps every entry: a task an undo brings back finds its own.
    EXPECT_EQ(after.attachment_stores.size(), 2u);

    for (const auto scanner : {TaskFileParseOptions::Scanner::Off, TaskFileParseOptions::Scanner::Only}) {
        vt::buffer b;
        b.write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        CTaskFile back;
        TaskFileParseOptions options;
        options.scanner = scanner;
        ASSERT_TRUE(back.Parse(b, options));
        // One entry, not two: what the writer left out can't come back, though the record it wrote
        // from still has it.
        ASSERT_EQ(back.file_info.attachment_stores.size(), 1u);
        EXPECT_EQ(back.file_info.attachment_stores[TestGuid(9)], L"/home/u/計画 & <1>.xhc5");
        ASSERT_EQ(back.root->children.size(), 1u);
        EXPECT_EQ(back.root->children[0]->children.at(0)->attachments.size(), 1u);
    }

    // Entries without an id or a file are no entries; other files have none.
    vt::buffer odd = Utf16File(L"<footprint version=\"22.0\"><store id=\"x\" file=\"/a.xhc5\"/>"
                               L"<store id=\"" + GuidToWString(TestGuid(9)) + L"\"/></footprint>");
    CTaskFile oddFile;
    ASSERT_TRUE(oddFile.Parse(odd));
    EXPECT_TRUE(oddFile.file_info.attachment_stores.empty());
    const std::string plain = Serialized(tree, OpenFileInfo());
    EXPECT_EQ(WideFromUtf16LE(plain.data() + 2, plain.size() - 2).find(L"<store"), std::wstring::npos);
}

TEST_F(TaskFileFixture, ReservedAndNullIdsInTheFileElement)
{
    TaskPtr tree = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    OpenFileInfo info;
    // For the reserved id the keys, server, inet flag and access log are set here and must all be
    // missing from the file.
    info.id = kReservedFileId;
    info.mid = TestGuid(0x77);
    info.path = L"/x/p.xhc5";
    info.key0.Generate();
    info.key1.Generate();
    info.server = L"srv";
    info.inet = true;
    info.access_log[TestGuid(7)] = AccessLogEntry{Ymd(2024, 1, 1), Ymd(2024, 1, 2)};
    std::string bytes = Serialized(tree, info);
    std::wstring text = WideFromUtf16LE(bytes.data() + 2, bytes.size() - 2);
    size_t start = text.find(L"<file ");
    // Cuts out the one element up to its end, so the comparison also fails if an attribute is
    // added behind the last expected one. The record has no creation time, so the current time is
    // written for it.
    std::wstring fileElement = text.substr(start, text.find(L"/>", start) - start);
    EXPECT_EQ(fileElement, L"<file id=\"00000000-0000-0000-0000-000000000001\" mid=\"" + GuidToWString(TestGuid(0x77)) +
                               L"\" name=\"p\" ct=\"2024/06/01 12:00:00\" mt=\"2024/06/01 12:00:00\"");
    EXPECT_EQ(text.find(L"<log "), std::wstring::npos);

    // With a null id the id attribute, key and server are missing as well, but the access log is
    // written again; that part depends on the reserved id alone.
    info.id = GUID_NULL;
    bytes = Serialized(tree, info);
    text = WideFromUtf16LE(bytes.data() + 2, bytes.size() - 2);
    EXPECT_EQ(text.find(L"<file id="), std::wstring::npos);
    EXPECT_EQ(text.find(L"key0"), std::wstring::npos);
    EXPECT_EQ(text.find(L"server"), std::wstring::npos);
    EXPECT_NE(text.find(L"<log "), std::wstring::npos);
}

TEST_F(TaskFileFixture, FileElementReading)
{
    // Damage is treated in two ways here: an unreadable id or key is passed over and left null or
    // zero, and inet without a server is ignored.
    std::wstring text = L"<footprint version=\"22.0\" dayval=\"0\">"
                        L"<file id=\"not-a-guid\" name=\"n\" inet=\"1\" owner=\"old\" key0=\"short\"/>"
                        L"<info anything=\"x\"><task/></info></footprint>";
    vt::buffer bytes = Utf16File(text);
    CTaskFile file;
    ASSERT_TRUE(file.Parse(bytes));
    EXPECT_TRUE(IsNullGuid(file.file_info.id));
    EXPECT_FALSE(file.file_info.inet); // no server
    EXPECT_EQ(file.file_info.owner, L"old");
    EXPECT_TRUE(file.file_info.key0.IsZero());
    EXPECT_FALSE(file.file_info.dayval);
    EXPECT_FALSE(file.file_info.calendar->IsEnabled());
    EXPECT_TRUE(file.root->children.empty()); // tasks inside "info" are not read

    // A flag that is no number is different: it fails the whole reading, as it does on a task.
    vt::buffer bad = Utf16File(L"<footprint><file inet=\"on\"/></footprint>");
    EXPECT_FALSE(file.Parse(bad));
    EXPECT_EQ(file.last_error, TaskFileError::BadValue);
}

TEST_F(TaskFileFixture, HolidayFlagSurvivesWriteAndRead)
{
    TaskPtr tree = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    for (const bool on : {false, true}) {
        OpenFileInfo info;
        info.path = L"/x/p.xhc5";
        info.dayval = on;
        const std::string bytes = Serialized(tree, info);
        const std::wstring text = WideFromUtf16LE(bytes.data() + 2, bytes.size() - 2);
        const size_t start = text.find(L"<footprint ");
        ASSERT_NE(start, std::wstring::npos);
        // Takes the opening tag alone, so that nothing in the elements below can match.
        const std::wstring footprint = text.substr(start, text.find(L'>', start) - start);
        // Only the switched-off calendar is written: files with it on keep their bytes.
        EXPECT_EQ(footprint.find(L"dayval=\"0\"") != std::wstring::npos, !on) << on;
        EXPECT_EQ(footprint.find(L"dayval=\"1\""), std::wstring::npos);
        vt::buffer b;
        b.write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        CTaskFile back;
        ASSERT_TRUE(back.Parse(b));
        EXPECT_EQ(back.file_info.dayval, on);
        EXPECT_EQ(back.file_info.calendar->IsEnabled(), on);
    }
}

// ---- fuzzing ------------------------------------------------------------------------------------

TEST_F(TaskFileFixture, TruncatedAndMutatedFilesNeverCrash)
{
    for (const wchar_t* encoding : {L"UTF-16LE", L"shift_jis"}) {
        UseEncoding(encoding);
        OpenFileInfo info;
        info.id = TestGuid(1);
        info.deletions[TestGuid(5)] = DateValue::FromDateTime(2024, 5, 31, 9, 0, 0);
        const std::string sample = Serialized(RichTree(), info);
        size_t succeeded = 0;
        // Each length up to 400 is tried, then each seventh. The minimum makes the last step land
        // on the full length, and the n + 1 after it ends the loop.
        for (size_t n = 0; n <= sample.size(); n = n < sample.size() ? std::min(sample.size(), n + (n < 400 ? 1 : 7)) : n + 1) {
            vt::buffer b;
            b.write(sample.data(), static_cast<uint32_t>(n));
            CTaskFile file;
            if (file.Parse(b))
                ++succeeded;
        }
        EXPECT_GE(succeeded, 1u); // at least the whole file
        // A fixed seed repeats the same damage in each run, so a failure can be found again.
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            // The low bits of such a generator repeat after few steps, so the lowest eight are
            // dropped.
            return seed >> 8;
        };
        for (int round = 0; round < 1500; ++round) {
            std::string mutated = sample;
            // One to eight bits are flipped, anywhere in the file, the byte order mark included.
            int flips = 1 + static_cast<int>(next() % 8);
            for (int f = 0; f < flips; ++f)
                mutated[next() % mutated.size()] ^= static_cast<char>(1u << (next() % 8));
            vt::buffer b;
            b.write(mutated.data(), static_cast<uint32_t>(mutated.size()));
            CTaskFile file;
            // Either result is fine for damaged bytes. What is asked is that reading returns at
            // all and that an accepted tree can be written.
            if (file.Parse(b)) {
                // What was read can be written again.
                vt::buffer out;
                EXPECT_TRUE(file.Serialize(out));
            }
        }
    }
}

// ---- the scanner against the XML layer ----------------------------------------------------

struct ReadOutcome {
    bool ok = false;
    TaskFileError error = TaskFileError::None;
    int format = 0;
    // Stays empty after a failed reading, so two failures compare equal in it and differ by their
    // errors only.
    std::string written; // the tree and record written again
};

// Reads the bytes with one reader; the random parts of a reading (the id a
// file without one is given, a generated key) are taken from `like`.
ReadOutcome ReadWith(const std::string& bytes, TaskFileParseOptions::Scanner scanner, CTaskFile* like = nullptr,
                     CTaskFile* keep = nullptr)
{
    vt::buffer b;
    b.write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    CTaskFile local;
    // With `keep` the reading stays with the caller and can serve as `like` for the ones after it;
    // otherwise it ends with this function.
    CTaskFile& file = keep ? *keep : local;
    file.path = L"/data/x.xhc5";
    TaskFileParseOptions options;
    options.scanner = scanner;
    ReadOutcome out;
    out.ok = file.Parse(b, options);
    out.error = file.last_error;
    out.format = file.format_version;
    if (out.ok) {
        out.written = WrittenAgain(file, like);
    }
    return out;
}

// Empty for equal written bytes, else both texts around the first
// difference.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    // Decodes by the first two bytes: with a byte order mark as UTF-16, without one as the
    // Japanese code page, so that a failure prints readable text.
    auto text = [](const std::string& written) {
        if (written.size() >= 2 && written.compare(0, 2, "\xFF\xFE") == 0)
            return WideFromUtf16LE(written.data() + 2, written.size() - 2);
        return WideFromCp932Bytes(written);
    };
    if (a == b)
        return "";
    const std::wstring x = text(a), y = text(b);
    size_t i = 0;
    while (i < x.size() && i < y.size() && x[i] == y[i])
        ++i;
    // Starts 60 characters before the difference, or at the beginning if there are fewer. A
    // difference at 100 shows characters 40 to 159 of both texts.
    const size_t from = i > 60 ? i - 60 : 0;
    return Utf8FromWide(x.substr(from, 120)) + "\n  <>  " + Utf8FromWide(y.substr(from, 120));
}

// The scanner's reading with the document as fallback gives what the
// document alone gives: the same tree and record, or the same error.
// Returns whether the scanner read the text itself.
bool ExpectSameReading(const std::string& bytes)
{
    CTaskFile first;
    // The document comes first because its file is the `like` of the other two; without it
    // generated ids and keys would differ between any two readings.
    const ReadOutcome document = ReadWith(bytes, TaskFileParseOptions::Scanner::Off, nullptr, &first);
    const ReadOutcome automatic = ReadWith(bytes, TaskFileParseOptions::Scanner::Auto, &first);
    const ReadOutcome scanner = ReadWith(bytes, TaskFileParseOptions::Scanner::Only, &first);
    EXPECT_EQ(automatic.ok, document.ok);
    EXPECT_EQ(automatic.error, document.error);
    EXPECT_EQ(automatic.format, document.format);
    EXPECT_EQ(FirstDifference(automatic.written, document.written), "");
    // A scanner that gives up is no failure, since the automatic mode then turns to the document.
    // A text it accepts must be one the document accepts too.
    if (scanner.ok) {
        // What the scanner reads alone, the document reads the same.
        EXPECT_TRUE(document.ok);
        EXPECT_EQ(FirstDifference(scanner.written, document.written), "");
    }
    return scanner.ok;
}

std::string Utf16Bytes(const std::u16string& units)
{
    // The byte order mark, then the low byte of each unit before the high one. Unpaired surrogates
    // pass as they are, which the cases below need.
    std::string bytes = "\xFF\xFE";
    for (char16_t u : units) {
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>(u >> 8));
    }
    return bytes;
}

TEST_F(TaskFileFixture, ScannerReadsWhatTheXmlLayerReads)
{
    struct Case {
        const char* what;
        std::u16string text;
        bool scanned; // the scanner reads it itself
    };
    // Puts the given attributes on one task, and further content inside it, in an otherwise
    // ordinary file.
    auto file = [](const std::u16string& taskAttributes, const std::u16string& more = u"") {
        return u"<?xml version=\"1.0\"?>\r\n<footprint version=\"22.0\" id=\"AAAAAAAAAAAAAAAAAAAAAA\">\r\n\t<task " +
               taskAttributes + u">" + more + u"</task>\r\n</footprint>\r\n";
    };
    // 255 elements inside each other are the deepest the scanner follows below the root; one more
    // around them makes it give up.
    std::u16string deep255, deep256;
    for (int i = 0; i < 255; ++i)
        deep255 += u"<x>";
    for (int i = 0; i < 255; ++i)
        deep255 += u"</x>";
    deep256 = u"<x>" + deep255 + u"</x>";
    // False in the last column says only that the scanner leaves the text alone, not that it is
    // unreadable. A comment or a CDATA section is proper XML and goes to the document, while a
    // lone ampersand or a missing end tag is damage.
    const Case cases[] = {
        {"plain", file(u"name=\"a\""), true},
        {"predefined entities", file(u"name=\"&amp;&lt;&gt;&quot;&apos;\""), true},
        {"character references", file(u"name=\"&#65;&#x42;&#x1F600;&#13;&#10;&#9;\""), true},
        {"white space in values", file(u"name=\"a\tb\nc\r\nd\re\""), true},
        {"apostrophes", file(u"name='say \"hi\"' type='x'"), true},
        {"blanks around =", file(u"name = \"a\"  type\t=\t'b'"), true},
        {"repeated attribute", file(u"name=\"first\" name=\"second\""), true},
        {"surrogate pair", file(u"name=\"\xD83D\xDE00\""), true},
        {"text and records", file(u"name=\"a\"", u"text &amp; > more<att id=\"x\" name=\"n\"/>"), true},
        {"end tag with blank", u"<footprint><task name=\"a\"></task ></footprint >", true},
        {"no declaration", u"<footprint/>", true},
        {"declaration with encoding", u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><footprint/>", true},
        {"nested 255 below the root", u"<footprint>" + deep255 + u"</footprint>", true},
        {"nested 256 below the root", u"<footprint>" + deep256 + u"</footprint>", false},
        {"unknown entity", file(u"name=\"&nbsp;\""), false},
        {"reference to zero", file(u"name=\"a&#0;b\""), false},
        {"bad reference", file(u"name=\"&#xZZ;\""), false},
        {"lone ampersand", file(u"name=\"a & b\""), false},
        {"less-than in a value", file(u"name=\"a<b\""), false},
        {"unpaired high surrogate", file(u"name=\"\xD83Dx\""), false},
        {"unpaired low surrogate", file(u"name=\"\xDE00\""), false},
        {"surrogate in a record", file(u"", u"<att name=\"\xDE00\"/>"), false},
        {"comment", file(u"", u"<!-- c -->"), false},
        {"cdata", file(u"", u"<![CDATA[x]]>"), false},
        {"processing instruction", file(u"", u"<?pi x?>"), false},
        {"doctype", u"<!DOCTYPE footprint><footprint/>", false},
        {"attributes without blank", file(u"name=\"a\"type=\"b\""), false},
        {"mismatched end tag", u"<footprint><task></tusk></footprint>", false},
        {"non-ASCII name", u"<footprint><\x30BF\x30B9\x30AF/></footprint>", false},
        {"text after the root", u"<footprint/>x", false},
        {"two roots", u"<footprint/><footprint/>", false},
        {"blank before the declaration", u" <?xml version=\"1.0\"?><footprint/>", false},
        {"unquoted value", file(u"name=a"), false},
        {"no value", file(u"name"), false},
        {"other root", u"<calendar/>", false},
        {"newer format", u"<footprint version=\"99.0\"/>", false},
        {"unreadable value", file(u"priority=\"x\""), false},
        {"truncated", u"<footprint><task name=\"a\"", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Besides the column, each call compares the readings with one another, so a text the
        // scanner accepts but understands differently fails as well.
        EXPECT_EQ(ExpectSameReading(Utf16Bytes(test.text)), test.scanned);
    }
}

TEST_F(TaskFileFixture, ScannerAndXmlLayerAgreeOnDamagedFilesAndTheSample)
{
    {
        // The template that is built into the program as a resource must be within the scanner's
        // reach, as it is no output of the writer under test.
        ResourceData data;
        ASSERT_TRUE(FindResourceData(L"DAT", L"XHC_TEMPLATE", data));
        SCOPED_TRACE("sample file");
        EXPECT_TRUE(ExpectSameReading(std::string(reinterpret_cast<const char*>(data.data), data.size)));
    }
    for (const wchar_t* encoding : {L"UTF-16LE", L"shift_jis"}) {
        SCOPED_TRACE(Utf8FromWide(encoding));
        UseEncoding(encoding);
        OpenFileInfo info;
        info.id = TestGuid(1);
        info.key2.Generate();
        info.deletions[TestGuid(5)] = DateValue::FromDateTime(2024, 5, 31, 9, 0, 0);
        info.access_log[TestGuid(7)] = AccessLogEntry{Ymd(2024, 1, 1), Ymd(2024, 1, 2)};
        const std::string sample = Serialized(RichTree(), info);
        EXPECT_TRUE(ExpectSameReading(sample)); // the writer's output is the scanner's to read
        size_t scanned = 0;
        // Shorter steps at the start, where the declaration and the record stand. The steps of 11
        // may pass over the full length, which was checked just before.
        for (size_t n = 0; n <= sample.size(); n += n < 600 ? 1 : 11)
            scanned += ExpectSameReading(sample.substr(0, n));
        uint32_t seed = 777;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return seed >> 8;
        };
        // Up to six flipped bits a round. Most of the work lies in the comparison of the three
        // readings, so there are fewer rounds than in the crash test.
        for (int round = 0; round < 800; ++round) {
            std::string mutated = sample;
            const int flips = 1 + static_cast<int>(next() % 6);
            for (int f = 0; f < flips; ++f)
                mutated[next() % mutated.size()] ^= static_cast<char>(1u << (next() % 8));
            scanned += ExpectSameReading(mutated);
        }
        // Without this count the test could pass although the scanner gave up on nearly each text
        // and only the document was compared with itself.
        EXPECT_GT(scanned, 50u); // many damaged texts still reach the scanner's end
    }
}

} // namespace
