// The record in which a second start of the program hands its arguments to
// the running instance: a header of two little-endian 32-bit numbers (the
// number of arguments n, the data size n x 520) followed by n slots of 260
// UTF-16LE units, each slot holding one argument with its terminating zero
// (the units after the terminator are zero).
//
// The reader accepts only a record of exactly that shape: at most 64 slots,
// the data size equal to n x 520, the whole record exactly header + data, and
// a terminator inside every slot. Anything else is refused as a whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr size_t kHandOffSlotUnits = 260;
inline constexpr size_t kHandOffSlotBytes = kHandOffSlotUnits * 2;
inline constexpr size_t kHandOffMaxSlots = 64;
inline constexpr size_t kHandOffHeaderBytes = 8;
inline constexpr size_t kHandOffMaxBytes = kHandOffHeaderBytes + kHandOffMaxSlots * kHandOffSlotBytes;

// What the writer left out.
struct HandOffOmissions {
    // Arguments longer than 259 UTF-16 units (never cut: a cut path could
    // name another file).
    std::vector<std::wstring> too_long;
    // Arguments beyond the 64th.
    size_t beyond_limit = 0;
};

// The record of the arguments (the program path itself is not among them).
// Arguments that do not fit are left out and listed in `omitted` when given.
std::string BuildHandOffRecord(const std::vector<std::wstring>& arguments,
                               HandOffOmissions* omitted = nullptr);

// The arguments of a complete record. False, with `arguments` emptied, when
// the record is not exactly of the shape above.
bool ParseHandOffRecord(const std::string& record, std::vector<std::wstring>& arguments);

// The data size the header announces, or -1 while fewer than 8 bytes are
// there; -2 when the header itself is refused (too many slots, size not n x
// 520). Lets a reader know when a record is complete.
int64_t HandOffExpectedSize(const std::string& bytesSoFar);
