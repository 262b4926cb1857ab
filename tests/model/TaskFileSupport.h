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
