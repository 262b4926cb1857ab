// The ordered key and value pairs of one JSON object of the mobile digest.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class DigestPropertyList {
public:
    // A key already present takes the value in its place; a new key goes last.
    // Narrow keys are code page 932 text.
    void Put(const char* key, const std::wstring& value);
    void PutText(const std::wstring& key, const std::wstring& value);
    // 0 gives the empty value, any other number its decimal text.
    void PutInt(const std::wstring& key, int32_t value);
    // Removes the pairs whose value is empty; the others keep their order.
    void DropEmpty();
    // "{", the pairs as quoted key ":" quoted value joined by ",", "}"; no
    // blanks or line breaks (JsonQuote, JsonText.h).
    std::wstring ToJson() const;

    const std::vector<std::pair<std::wstring, std::wstring>>& Pairs() const { return pairs_; }

private:
    std::vector<std::pair<std::wstring, std::wstring>> pairs_;
};
