// The 64-byte keys of a task file: four 16-byte blocks, each written as a
// 22-character identifier text, 88 characters in all.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct FileKey {
    uint8_t bytes[64] = {};

    static constexpr size_t kTextLength = 88;

    // All 64 bytes zero.
    void Clear();
    // Four fresh random identifiers, each 32-bit word XOR one more random word.
    void Generate();
    // True when the text has exactly 88 characters (UTF-16 units) and was
    // read; otherwise false and the key unchanged.
    bool FromText(std::wstring_view text);
    std::wstring ToText() const;
    // Replaces the string's content by the 88-character text; true.
    bool WriteText(std::wstring& out) const;
    bool IsZero() const;

    friend bool operator==(const FileKey& a, const FileKey& b);
};
