// Helpers of the task file tests: a host that records message boxes and
// answers them, and a fixture with a fixed clock and time zone.
#pragma once

#include "foundation/text/Unicode.h"
#include "model/TaskFile.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class RecordingHost : public FakeModelHost {
public:
    int ShowMessageBox(const std::wstring& text, const std::wstring& caption, unsigned style) override
    {
        boxes.push_back({text, caption, style});
        return answer;
    }
    struct Box {
        std::wstring text;
        std::wstring caption;
        unsigned style;
    };
    std::vector<Box> boxes;
    int answer = 7; // No
};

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
    RecordingHost host;
    ScopedModelHost scopedHost{host};

    TaskFileFixture() { host.installation_id = TestGuid(0x77); }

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
