/*
 * Checks the digest file made from a task tree: a JSON header line for the file, one JSON line per
 * chosen task, turned into UTF-8 bytes and enciphered into an image. BuildFromTree takes an open
 * file's record, its node and a today, and fills the records and the image; Build does the same
 * but first reads the record's server descriptor to decide whether the file gets a digest at all.
 * Most tests open the image again with the record's key and compare the lines read back, since the
 * image bytes themselves differ from build to build.
 */
#include "sync/DigestFile.h"

#include "sync/MobileDigestFormat.h"
#include "tests/sync/DigestTestSupport.h"

#include <gtest/gtest.h>

namespace {

using digesttest::DigestTreeTest;
using digesttest::HasKey;
using digesttest::ReadJsonLines;
using digesttest::ReadPlain;
using digesttest::ValueOf;

class DigestFileTest : public DigestTreeTest {
protected:
    // The base SetUp must come first, as the file's record is taken from its tree. The ids are
    // renewed before any digest is built because the header and the key used to open the image
    // come from the record.
    void SetUp() override
    {
        DigestTreeTest::SetUp();
        OpenFileInfo& record = Record(file_);
        record.RenewIds(true);
        record.name = L"計画表";
    }

    // The digest text inside the image, opened with the file's key.
    std::string OpenImage(const CDigestFile& digest)
    {
        const std::string bytes(reinterpret_cast<const char*>(digest.image.data()), digest.image.size());
        // The key is taken from the digest's own record, so this also shows that building stored
        // the record there. It cannot open a digest whose record was never set.
        return digesttest::OpenDigestFile(bytes, digest.record.GetKeyText());
    }
};

TEST_F(DigestFileTest, FileWithoutTasksGetsTheHeaderOnly)
{
    CDigestFile digest;
    ASSERT_TRUE(digest.BuildFromTree(Record(file_), file_, GroupToday()));
    auto read = ReadPlain(OpenImage(digest));
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(read.lines.size(), 1u);
    const digesttest::Pairs header = {{L"fid", Record(file_).GetAttachmentFolder()}, {L"fname", L"計画表"}};
    EXPECT_EQ(read.lines[0], header);
}

// An empty name is written as an empty string and its key is not dropped. The record is set by
// hand because MakeDigestText reads it and nothing was built here.
TEST_F(DigestFileTest, HeaderKeepsAnEmptyFileName)
{
    Record(file_).name.clear();
    CDigestFile digest;
    digest.record = Record(file_);
    EXPECT_EQ(digest.MakeDigestText(), L"{\"fid\":\"" + Record(file_).GetAttachmentFolder() + L"\",\"fname\":\"\"}");
}

TEST_F(DigestFileTest, TextIsHeaderThenOneLinePerRecordWithoutFinalLineFeed)
{
    AddPlanned(file_, L"a", Today(), Today(1));
    AddPlanned(file_, L"b", Today(1), Today(2));
    Refresh();
    CDigestFile digest;
    digest.record = Record(file_);
    CDigestFile::CollectDigests(digest.records, file_, GroupToday());
    ASSERT_EQ(digest.records.size(), 2u);
    const std::wstring text = digest.MakeDigestText();
    EXPECT_NE(text.back(), L'\n');
    EXPECT_EQ(std::count(text.begin(), text.end(), L'\n'), 2);
    // With the header, record 0 and record 1 parted by two line feeds, record 0 is what lies
    // strictly between the first and the last of them, which holds for exactly two records.
    EXPECT_EQ(text.substr(text.find(L'\n') + 1, text.rfind(L'\n') - text.find(L'\n') - 1), digest.records[0]->ToJson());
    EXPECT_EQ(text.substr(text.rfind(L'\n') + 1), digest.records[1]->ToJson());
}

TEST_F(DigestFileTest, PlainBytesAreUtf8WithOneClosingZero)
{
    // The lengths are given because a string made from the bare literal would stop before the
    // closing zero. The second text is 2 bytes for the letter, 4 for the emoji and 1 for the zero,
    // 7 in all.
    EXPECT_EQ(CDigestFile::MakePlainBytes(L"{}"), std::string("{}\0", 3));
    EXPECT_EQ(CDigestFile::MakePlainBytes(L"é😀"), std::string("\xC3\xA9\xF0\x9F\x98\x80\0", 7));
}

TEST_F(DigestFileTest, SeventyTasksGiveSixtyFiveRecords)
{
    // Begins repeat over 20 days: days 0 to 9 get four tasks each, days 10 to 19 three. In date
    // order the 65th record is the first of the three on day 18, so two tasks of that day and the
    // three of day 19 are dropped.
    for (int i = 0; i < 70; ++i)
        AddPlanned(file_, L"task " + std::to_wstring(i), Today(i % 20), Today(i % 20 + 1));
    Refresh();
    std::vector<boost::shared_ptr<CDigest>> records;
    CDigestFile::CollectDigests(records, file_, GroupToday());
    EXPECT_EQ(records.size(), 65u);
    // The first 65 in sorted order: equal priorities and states sort by date.
    for (size_t i = 1; i < records.size(); ++i)
        EXPECT_LE(records[i - 1]->plan_begin, records[i]->plan_begin) << i;

    CDigestFile digest;
    ASSERT_TRUE(digest.BuildFromTree(Record(file_), file_, GroupToday()));
    auto read = ReadPlain(OpenImage(digest));
    ASSERT_TRUE(read.ok) << read.error;
    // The limit counts tasks, not lines: 65 records and the header.
    EXPECT_EQ(read.lines.size(), 66u);
}

// The late task is state 4 and so comes before the undated one, state 5. Both values must be
// carried over from the collected entry into its record.
TEST_F(DigestFileTest, RecordsCarryStateAndGroupOfTheirEntry)
{
    AddPlanned(file_, L"late", Today(-2), Today(2));
    AddTask(file_, L"bare");
    Refresh();
    std::vector<boost::shared_ptr<CDigest>> records;
    CDigestFile::CollectDigests(records, file_, GroupToday());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->name, L"late");
    EXPECT_EQ(records[0]->state, 4);
    EXPECT_EQ(records[0]->group, 1);
    EXPECT_EQ(records[1]->name, L"bare");
    EXPECT_EQ(records[1]->state, 5);
    EXPECT_EQ(records[1]->group, 3);
}

TEST_F(DigestFileTest, EveryFieldReadsBackFromTheEncipheredImage)
{
    // A task created in the afternoon two days before its begin at 00:00,
    // with every field set and a hostile name and comment. Weeks start on
    // Monday, so its begin on Sunday lies in this week.
    app_.GetProfile().SetString(L"Calendar", L"WeekOfst", L"1");
    const std::wstring name = L"\"引用\" \\ / \t\x01\x1f 😀\U00020B9F";
    const std::wstring comment = std::wstring(L"行1\r\n行2\0終", 10) + L"\b\f";
    CTask* task = AddPlanned(file_, name, Today(2), Today(4), 2);
    // Times of day are fractions of a day: 15/24 is 15:00 and 16.5/24 is 16:30.
    task->ct = Today() + 15.0 / 24.0;
    task->mt = Today() + 16.5 / 24.0;
    task->comment = comment;
    task->ms = 3;
    task->len = DateSpan{1.5, DateValue::valid};
    task->check = Today();
    task->reminder = ReminderTime{true, 9, 15};
    task->p = true;
    task->deg = 20.0;
    task->deg_min = 10.0;
    task->deg_max = 50.0;
    Refresh();
    CDigestFile digest;
    ASSERT_TRUE(digest.BuildFromTree(Record(file_), file_, GroupToday()));
    auto read = ReadPlain(OpenImage(digest));
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(read.lines.size(), 2u);
    // The comparison covers the order of the keys as well as their values. The dates of 12, 14 and
    // 10 May come out as the day counts 2, 4 and 0, whole numbers despite the creation time of
    // 15:00. The reminder takes its date from the begin, the 12th, and its hour has no leading
    // zero. Whole numbers lose their decimals, so 20.0 reads "20", while 1.5 keeps them.
    const digesttest::Pairs expected = {
        {L"id", GuidToBase64(task->id)},
        {L"sn", L"3"},
        {L"ct", L"2024-05-10 15:00:00"},
        {L"mt", L"2024-05-10 16:30:00"},
        {L"len", L"1.5"},
        {L"b", L"2"},
        {L"e", L"4"},
        {L"bc", L"2"},
        {L"ec", L"4"},
        {L"ck", L"0"},
        {L"rem", L"2024-05-12 9:15:00"},
        {L"na", name},
        {L"co", comment},
        {L"st", L"5"},
        {L"gp", L"6"},
        {L"d", L"1"},
        {L"dval", L"20"},
        {L"dmin", L"10"},
        {L"dmax", L"50"},
    };
    EXPECT_EQ(read.lines[1], expected);
}

// Two builds of an unchanged tree give different bytes, so comparing images cannot tell whether a
// digest has changed; the opened text can.
TEST_F(DigestFileTest, ImagesDifferBetweenBuildsButHoldTheSameText)
{
    AddPlanned(file_, L"a", Today(), Today(1));
    Refresh();
    CDigestFile first, second;
    ASSERT_TRUE(first.BuildFromTree(Record(file_), file_, GroupToday()));
    ASSERT_TRUE(second.BuildFromTree(Record(file_), file_, GroupToday()));
    const std::string a(reinterpret_cast<const char*>(first.image.data()), first.image.size());
    const std::string b(reinterpret_cast<const char*>(second.image.data()), second.image.size());
    EXPECT_NE(a, b);
    EXPECT_EQ(OpenImage(first), OpenImage(second));
}

// Backslashes become slashes, and a run of separators at the end shrinks to one. An empty folder
// adds no slash, which keeps the path relative, while "/" stays the root.
TEST(DigestFilePaths, RemotePathUnderTheFolder)
{
    struct Case {
        const wchar_t* folder;
        const wchar_t* path;
    } cases[] = {
        {L"", L"base-mobile.dat"},
        {L"data", L"data/base-mobile.dat"},
        {L"data\\", L"data/base-mobile.dat"},
        {L"data/", L"data/base-mobile.dat"},
        {L"data\\/", L"data/base-mobile.dat"},
        {L"data//", L"data/base-mobile.dat"},
        {L"/home\\user", L"/home/user/base-mobile.dat"},
        {L"/", L"/base-mobile.dat"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDigestFile::MakeRemotePath(c.folder, L"base"), c.path) << Utf8FromWide(c.folder);
}

// A missing node is no failure: the build succeeds with the header alone. The planned task shows
// that the tasks come from the node passed in and are not looked up through the record.
TEST_F(DigestFileTest, ANullFileNodeGivesTheHeaderOnly)
{
    AddPlanned(file_, L"a", Today(), Today(1));
    CDigestFile digest;
    ASSERT_TRUE(digest.BuildFromTree(Record(file_), nullptr, GroupToday()));
    EXPECT_TRUE(digest.records.empty());
    auto read = ReadPlain(OpenImage(digest));
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.lines.size(), 1u);
}

} // namespace

namespace {

// Build reads the file's own server descriptor: only a file kept through the
// sync service gets a digest, made of the tasks of the file node it is given
// (the document gives the open file that carries the record's id).
TEST_F(DigestFileTest, BuildMakesADigestOnlyForTheSyncService)
{
    digesttest::ScopedDescriptorKey key;
    AddPlanned(file_, L"due", Today(), Today(1));
    Refresh();
    // A descriptor that names the sync service but is enciphered under a different key must count
    // like none.
    vt::buffer otherKey;
    ASSERT_TRUE(ParseServiceKey(L"1,2,3,4,5,6,7,8", otherKey));
    ServerDescriptor underOtherKey;
    underOtherKey.Set(DescriptorField::Service, L"A");
    underOtherKey.Set(DescriptorField::ConnectionId, L"conn-1");

    // The service field must be exactly "A". The mobile switch is neither needed for the sync
    // service nor enough for an own server, and a missing connection id still gives a digest, with
    // an empty id.
    struct Case {
        const char* what;
        std::wstring descriptor;
        const wchar_t* connectionId; // null: no digest
    } cases[] = {
        {"sync service", key.ServiceDescriptor(L"conn-1"), L"conn-1"},
        {"sync service without a digest switch",
         key.Descriptor({{DescriptorField::Service, L"A"}, {DescriptorField::ConnectionId, L"#c2"}}), L"#c2"},
        {"sync service without a connection id", key.Descriptor({{DescriptorField::Service, L"A"}}), L""},
        {"own server with a digest switch",
         key.Descriptor({{DescriptorField::Host, L"127.0.0.1"},
                         {DescriptorField::Service, L"O"},
                         {DescriptorField::ConnectionId, L"conn-1"},
                         {DescriptorField::Mobile, L"1"}}),
         nullptr},
        {"field 8 only begins with A", key.Descriptor({{DescriptorField::Service, L"AB"}}), nullptr},
        {"field 8 in lower case", key.Descriptor({{DescriptorField::Service, L"a"}}), nullptr},
        {"no descriptor", L"", nullptr},
        {"descriptor under another key", underOtherKey.Encipher(otherKey), nullptr},
    };
    for (const Case& c : cases) {
        Record(file_).server = c.descriptor;
        CDigestFile digest;
        // A stale id is planted so that a refused build is seen to clear it, not merely to leave
        // it unset.
        digest.service_id = L"left over";
        const bool built = digest.Build(Record(file_), file_, GroupToday());
        EXPECT_EQ(built, c.connectionId != nullptr) << c.what;
        if (!c.connectionId) {
            EXPECT_TRUE(digest.service_id.empty()) << c.what;
            EXPECT_EQ(digest.image.size(), 0u) << c.what;
            EXPECT_TRUE(digest.records.empty()) << c.what;
            continue;
        }
        EXPECT_EQ(digest.service_id, c.connectionId) << c.what;
        auto read = ReadPlain(OpenImage(digest));
        ASSERT_TRUE(read.ok) << c.what << ": " << read.error;
        ASSERT_EQ(read.lines.size(), 2u) << c.what;
        EXPECT_EQ(ValueOf(read.lines[1], L"na"), L"due") << c.what;
    }
}

} // namespace
