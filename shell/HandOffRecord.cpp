/*
 * Packs arguments into fixed-size slots behind an eight-byte header and unpacks them again. Bytes
 * are placed by shifts, so the layout does not depend on the machine's byte order. A reader can
 * pass the bytes received so far to HandOffExpectedSize until it gives a total, then hand the
 * complete record to ParseHandOffRecord, which repeats that header check before it touches a slot.
 */
#include "shell/HandOffRecord.h"

#include "foundation/text/Unicode.h"

namespace {

void PutWord32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Needs four bytes from `at` on. Each goes through unsigned char, since a signed char holding 0xFF
// would widen to 0xFFFFFFFF and spoil the higher bytes.
uint32_t GetWord32(const std::string& in, size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return v;
}

} // namespace

std::string BuildHandOffRecord(const std::vector<std::wstring>& arguments, HandOffOmissions* omitted)
{
    std::vector<std::u16string> slots;
    for (const std::wstring& a : arguments) {
        std::u16string units = Utf16FromWide(a);
        // A zero inside would end the slot early and hand over a shorter text.
        if (units.size() >= kHandOffSlotUnits || units.find(u'\0') != std::u16string::npos) {
            if (omitted)
                omitted->too_long.push_back(a);
            continue;
        }
        // Arguments refused above took no slot, so they do not count towards the limit.
        if (slots.size() == kHandOffMaxSlots) {
            if (omitted)
                ++omitted->beyond_limit;
            continue;
        }
        slots.push_back(std::move(units));
    }
    std::string record;
    record.reserve(kHandOffHeaderBytes + slots.size() * kHandOffSlotBytes);
    PutWord32(record, static_cast<uint32_t>(slots.size()));
    PutWord32(record, static_cast<uint32_t>(slots.size() * kHandOffSlotBytes));
    for (const std::u16string& s : slots) {
        // The zero fill supplies both the terminator and the padding. A unit 0x3042 is stored as
        // 0x42, 0x30.
        std::string slot(kHandOffSlotBytes, '\0');
        for (size_t i = 0; i < s.size(); ++i) {
            slot[2 * i] = static_cast<char>(s[i] & 0xFF);
            slot[2 * i + 1] = static_cast<char>(s[i] >> 8);
        }
        record += slot;
    }
    return record;
}

// The result counts the header in: two arguments give 8 + 2 x 520 = 1048.
int64_t HandOffExpectedSize(const std::string& bytesSoFar)
{
    if (bytesSoFar.size() < kHandOffHeaderBytes)
        return -1;
    const uint64_t count = GetWord32(bytesSoFar, 0);
    const uint64_t size = GetWord32(bytesSoFar, 4);
    if (count > kHandOffMaxSlots || size != count * kHandOffSlotBytes)
        return -2;
    return static_cast<int64_t>(kHandOffHeaderBytes + size);
}

bool ParseHandOffRecord(const std::string& record, std::vector<std::wstring>& arguments)
{
    arguments.clear();
    const int64_t expected = HandOffExpectedSize(record);
    // Refuses both negative codes as well as a record with bytes missing or left over.
    if (expected < 0 || static_cast<uint64_t>(expected) != record.size())
        return false;
    const size_t count = GetWord32(record, 0);
    // Collected apart, so a bad later slot leaves `arguments` empty, not half filled.
    std::vector<std::wstring> parsed;
    for (size_t n = 0; n < count; ++n) {
        const size_t base = kHandOffHeaderBytes + n * kHandOffSlotBytes;
        std::u16string units;
        bool terminated = false;
        for (size_t i = 0; i < kHandOffSlotUnits; ++i) {
            const char16_t u = static_cast<char16_t>(static_cast<unsigned char>(record[base + 2 * i]) |
                                                     (static_cast<unsigned char>(record[base + 2 * i + 1]) << 8));
            if (u == 0) {
                terminated = true;
                break;
            }
            units += u;
        }
        if (!terminated)
            return false;
        parsed.push_back(WideFromUtf16(units));
    }
    arguments = std::move(parsed);
    return true;
}
