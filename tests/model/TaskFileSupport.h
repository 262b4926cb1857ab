// Helpers of the task file tests: a fixture with a fixed clock and time zone,
// a fake model host and UI services that record message boxes and answer
// them.
#pragma once

#include "foundation/text/Unicode.h"
#include "model/TaskFile.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline GUID TestGuid(uint8_t n)
{
    uint8_t b[16] = {};
    b[0] = n;
    b[15] = static_cast<uint8_t>(0xA0 + n);
    return GuidFromBytes(b);
}

// The bytes a parsed file writes again, with the ids a read makes up at
// random (attachments, reservation rules) numbered in tree order, and the
// root id and key taken from `like` when given, so two reads compare.
inline std::string WrittenAgain(CTaskFile& file, const CTaskFile* like)
{
    std::vector<CTask*> nodes;
    file.root->CollectTasks(nodes, false);
    uint8_t n = 0;
    for (CTask* t : nodes)
        for (AttachmentInfo& a : t->attachments)
            a.id = a.origin = TestGuid(++n);
    for (CTask* t : nodes)
        for (ReservationRule& r : t->rules)
            r.id = TestGuid(++n);
    if (like && like->root) {
        file.root->id = like->root->id;
        file.file_info.key2 = like->file_info.key2;
    }
    vt::buffer again;
    EXPECT_TRUE(file.Serialize(again));
    return again.to_string();
}

struct TaskFileFixture : ::testing::Test {
    ScopedTimeZone tz{"JST-9"};
    ManualClock clock{UnixMsUtc(2024, 6, 1, 12)}; // 21:00 local
    ScopedClock scopedClock{clock};
    FakeModelHost host;
    ScopedModelHost scopedHost{host};
    testsupport::FakeUiServices ui; // answers No unless told otherwise
    ScopedUiServices scopedUi{ui};

    TaskFileFixture()
    {
        host.installation_id = TestGuid(0x77);
        ui.answer = MsgAnswer::No;
    }

    void UseEncoding(const std::wstring& name) { host.profile[{L"Document", L"Encoding"}] = name; }

    // Bytes of a UTF-16LE file with byte-order mark.
    static vt::buffer Utf16File(const std::wstring& text)
    {
        vt::buffer b;
        std::string bytes = "\xFF\xFE";
        AppendUtf16LE(bytes, text);
        b.write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        return b;
    }
    static std::string Bytes(const vt::buffer& b) { return b.to_string(); }
};
