/*
 * Checks the record kept for an open file: how its ids and keys are renewed, how the user's own
 * access log entry is kept, and how the attachment folder name and key text are derived. The
 * fixture installs a fake host with a fixed installation id, which renewal copies into the record
 * and from which the log key is computed. Tests of renewal compare a record with a copy taken
 * before the call.
 */
#include "model/OpenFileInfo.h"

#include "model/Task.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>

namespace {

// Fills a GUID from the front and leaves the remaining bytes zero. The index is not checked, so
// pass at most 16 bytes.
GUID GuidWithBytes(std::initializer_list<uint8_t> bytes)
{
    uint8_t b[16] = {};
    size_t i = 0;
    for (uint8_t v : bytes)
        b[i++] = v;
    return GuidFromBytes(b);
}

struct OpenFileInfoTest : ::testing::Test {
    FakeModelHost host;
    // Must stay below the host: members are built in order and destroyed in reverse, so the host
    // exists before it is installed and outlives its installation.
    ScopedModelHost scoped{host};
    OpenFileInfoTest()
    {
        // The last two bytes are high on purpose, so that adding to them overflows in the user key
        // test.
        host.installation_id = GuidWithBytes({0x10, 0x20, 0x30, 0x40, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0xFF, 0xFE});
    }
    // A record with an identity and all three keys.
    static OpenFileInfo CompleteRecord()
    {
        OpenFileInfo info;
        info.id = NewRandomGuid();
        // Random, so it differs from the installation id and a test can tell a kept value from a
        // replaced one.
        info.mid = NewRandomGuid();
        info.key0.Generate();
        info.key1.Generate();
        info.key2.Generate();
        return info;
    }
};

// Looks at the first 16 bytes only, so it can be true for a key that still has data further on.
bool FirstBlockZero(const FileKey& key)
{
    static const uint8_t zero[16] = {};
    return std::memcmp(key.bytes, zero, 16) == 0;
}

TEST_F(OpenFileInfoTest, DefaultsAreWritableWithDayValues)
{
    OpenFileInfo info;
    EXPECT_TRUE(info.writable);
    EXPECT_TRUE(info.dayval);
    EXPECT_FALSE(info.inet);
    EXPECT_TRUE(IsNullGuid(info.id));
    EXPECT_TRUE(info.key2.IsZero());
    EXPECT_EQ(info.ct, DateValue(0.0));
}

TEST_F(OpenFileInfoTest, UserKeyAddsOneAndThreeToTheLastBytesWithWrap)
{
    GUID key = AccessLogUserKey(host.installation_id);
    const uint8_t* b = GuidBytes(key);
    // 0xFF + 1 wraps to 0x00 and 0xFE + 3 wraps to 0x01. Neither carry reaches a neighbouring
    // byte, which the comparison of the first 14 bytes confirms.
    EXPECT_EQ(b[14], 0x00);
    EXPECT_EQ(b[15], 0x01);
    EXPECT_EQ(b[0], 0x10);
    EXPECT_EQ(std::memcmp(b, GuidBytes(host.installation_id), 14), 0);
}

TEST_F(OpenFileInfoTest, RenewWithoutForceKeepsACompleteRecord)
{
    OpenFileInfo info = CompleteRecord();
    OpenFileInfo before = info;
    info.RenewIds(false);
    EXPECT_EQ(info.id, before.id);
    EXPECT_EQ(info.mid, before.mid);
    EXPECT_TRUE(info.key0 == before.key0);
    EXPECT_TRUE(info.key1 == before.key1);
    EXPECT_TRUE(info.key2 == before.key2);

    // Only a key whose first block is zero is made new.
    std::memset(info.key1.bytes, 0, 16);
    // Not forced, yet key1 is replaced because its first 16 bytes are zero, whatever the rest
    // holds. The other two keys must survive.
    info.RenewIds(false);
    EXPECT_TRUE(info.key0 == before.key0);
    EXPECT_FALSE(FirstBlockZero(info.key1));
    EXPECT_FALSE(info.key1 == before.key1);
    EXPECT_TRUE(info.key2 == before.key2);
}

TEST_F(OpenFileInfoTest, RenewOfANullIdTakesTheInstallation)
{
    OpenFileInfo info;
    info.RenewIds(false);
    EXPECT_FALSE(IsMissingFileId(info.id));
    EXPECT_EQ(info.mid, host.installation_id);
    EXPECT_FALSE(info.key0.IsZero());
    EXPECT_FALSE(info.key2.IsZero());
}

TEST_F(OpenFileInfoTest, ReservedIdGetsNoKeysUnlessForced)
{
    OpenFileInfo info;
    info.id = kReservedFileId;
    info.RenewIds(false);
    EXPECT_EQ(info.id, kReservedFileId);
    // So the id and the installation are handled separately: the reserved id blocks new keys but
    // not this.
    EXPECT_EQ(info.mid, host.installation_id); // a null mid is filled anyway
    EXPECT_TRUE(info.key0.IsZero() && info.key1.IsZero() && info.key2.IsZero());

    info.inet = true;
    info.name = L"plan";
    info.owner = L"x";
    FileKey old = info.key0;
    info.RenewIds(true);
    EXPECT_FALSE(IsMissingFileId(info.id));
    EXPECT_FALSE(info.inet);
    EXPECT_TRUE(info.name.empty());
    EXPECT_TRUE(info.owner.empty());
    EXPECT_FALSE(info.key0.IsZero() || info.key1.IsZero() || info.key2.IsZero());
    EXPECT_FALSE(info.key0 == old);
}

TEST_F(OpenFileInfoTest, ForcedRenewReplacesEveryKeyAndTheIdentity)
{
    OpenFileInfo info = CompleteRecord();
    info.inet = true;
    info.server = L"descriptor with the account";
    OpenFileInfo before = info;
    info.RenewIds(true);
    EXPECT_FALSE(info.inet);
    EXPECT_TRUE(info.server.empty()); // a copy holds no server account
    EXPECT_NE(info.id, before.id);
    // The record had a random value here, and forcing overwrites it, while an unforced call keeps
    // one that is set.
    EXPECT_EQ(info.mid, host.installation_id);
    EXPECT_FALSE(info.key0 == before.key0);
    EXPECT_FALSE(info.key1 == before.key1);
    EXPECT_FALSE(info.key2 == before.key2);
}

TEST_F(OpenFileInfoTest, OwnLogIsCreatedThenMoved)
{
    // Pins the zone so that 10:00 UTC on the manual clock is also 10:00 in the expected log times,
    // wherever the test runs.
    ScopedTimeZone tz("UTC");
    ManualClock clock(UnixMsUtc(2024, 5, 1, 10));
    ScopedClock scopedClock(clock);
    OpenFileInfo info;
    AccessLogEntry entry;
    EXPECT_FALSE(info.GetOwnLog(entry));
    info.TouchOwnLog();
    ASSERT_TRUE(info.GetOwnLog(entry));
    EXPECT_EQ(entry.ct, DateValue::FromDateTime(2024, 5, 1, 10, 0, 0));
    EXPECT_EQ(entry.mt, entry.ct);
    clock.Advance(3600 * 1000);
    // One hour later the same entry is found again: the creation time stays at 10:00 and only the
    // modification time moves to 11:00.
    info.TouchOwnLog();
    ASSERT_TRUE(info.GetOwnLog(entry));
    EXPECT_EQ(entry.ct, DateValue::FromDateTime(2024, 5, 1, 10, 0, 0));
    EXPECT_EQ(entry.mt, DateValue::FromDateTime(2024, 5, 1, 11, 0, 0));
    EXPECT_EQ(info.access_log.size(), 1u);
    EXPECT_EQ(info.access_log.begin()->first, AccessLogUserKey(host.installation_id));
}

TEST_F(OpenFileInfoTest, AccessLogEntryCompleteness)
{
    AccessLogEntry e;
    EXPECT_TRUE(e.IsIncomplete());
    e.ct = Ymd(2020, 1, 1);
    // One time alone is not enough; both must be set.
    EXPECT_TRUE(e.IsIncomplete());
    e.mt = Ymd(2020, 1, 2);
    EXPECT_FALSE(e.IsIncomplete());
    e.Clear();
    EXPECT_TRUE(e.ct.IsNull() && e.mt.IsNull());
}

TEST_F(OpenFileInfoTest, AttachmentFolderName)
{
    OpenFileInfo info;
    // The first four bytes are stored low byte first, so 78 56 34 12 reads as 12345678. The 0xAA
    // after them does not show up in the folder name, since only that first field is used.
    info.mid = GuidWithBytes({0x78, 0x56, 0x34, 0x12, 0xAA});
    info.id = GuidFromText(L"0123abcd-0000-1111-2222-333344445555");
    EXPECT_EQ(info.GetAttachmentFolder(), L"12345678-0123abcd-0000-1111-2222-333344445555");

    // The suffix is the CRC (no final inversion) of the UTF-16LE bytes of
    // the upper-case title; the extension does not matter.
    const unsigned char plan[] = {'P', 0, 'L', 0, 'A', 0, 'N', 0};
    // zlib inverts the CRC as its last step, and the complement here undoes that.
    uint32_t crc = ~static_cast<uint32_t>(crc32(0, plan, sizeof plan));
    wchar_t suffix[16];
    std::swprintf(suffix, 16, L"-%08x", crc);
    for (const wchar_t* path : {L"/data/Plan.xhc5", L"/data/plan.txt", L"/data/pLaN"}) {
        info.path = path;
        EXPECT_EQ(info.GetAttachmentFolder(), L"12345678-0123abcd-0000-1111-2222-333344445555" + std::wstring(suffix))
            << path;
    }
    info.path = L"/data/.xhc5"; // empty title: no suffix
    EXPECT_EQ(info.GetAttachmentFolder(), L"12345678-0123abcd-0000-1111-2222-333344445555");
}

TEST_F(OpenFileInfoTest, KeyTextIsUrlSafeBase64OfTheThirdKey)
{
    OpenFileInfo info;
    std::memset(info.key2.bytes, 0xFF, sizeof info.key2.bytes);
    // 85 digits of six one bits cover 510 of the key's 512 bits. The last two are filled up with
    // zeros to 110000, which is 48, the digit w. No padding sign follows.
    EXPECT_EQ(info.GetKeyText(), std::wstring(85, L'_') + L"w");
    std::memset(info.key2.bytes, 0xFB, sizeof info.key2.bytes); // 111110 11 ...
    std::wstring text = info.GetKeyText();
    EXPECT_EQ(text.size(), 86u);
    // The first six bits, 111110, are 62, written as a minus sign in the URL-safe alphabet.
    EXPECT_EQ(text[0], L'-');
}

TEST_F(OpenFileInfoTest, CopiesShareTheCalendar)
{
    OpenFileInfo a;
    a.calendar = std::make_shared<CCalendar>();
    a.deletions[NewRandomGuid()] = Ymd(2021, 1, 1);
    OpenFileInfo b;
    // Assignment copies the pointer to the calendar but the deletions by value, so clearing them
    // in the copy leaves the source alone.
    b = a;
    EXPECT_EQ(b.calendar.get(), a.calendar.get());
    b.deletions.clear();
    EXPECT_EQ(a.deletions.size(), 1u);
}

} // namespace

TEST(OpenFileIds, OnlyAnIdOfItsOwnIsReal)
{
    EXPECT_FALSE(IsRealFileId(GUID_NULL));
    EXPECT_FALSE(IsRealFileId(kReservedFileId));
    // Differs from the null id in the last byte only, so a check of just the leading bytes would
    // fail here.
    EXPECT_TRUE(IsRealFileId(GuidWithBytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2})));
    EXPECT_TRUE(IsRealFileId(GuidWithBytes({1})));
}
