/*
 * Builds one JSON object of text values: the Put forms all end in PutText, which keeps each key
 * unique, and ToJson writes the pairs in the order of their first insertion.
 */
#include "sync/DigestPropertyList.h"

#include "foundation/text/Cp932.h"
#include "foundation/text/Numbers.h"
#include "sync/JsonText.h"

#include <algorithm>

void DigestPropertyList::Put(const char* key, const std::wstring& value) { PutText(WideFromCp932(key), value); }

void DigestPropertyList::PutText(const std::wstring& key, const std::wstring& value)
{
    for (auto& pair : pairs_)
        if (pair.first == key) {
            pair.second = value;
            return;
        }
    pairs_.emplace_back(key, value);
}

void DigestPropertyList::PutInt(const std::wstring& key, int32_t value)
{
    // Zero is stored as empty text, so a later DropEmpty removes it together with the blank
    // values.
    PutText(key, value == 0 ? std::wstring() : FormatInt(value));
}

void DigestPropertyList::DropEmpty()
{
    pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(), [](const auto& pair) { return pair.second.empty(); }),
                 pairs_.end());
}

std::wstring DigestPropertyList::ToJson() const
{
    std::wstring out = L"{";
    for (size_t i = 0; i < pairs_.size(); ++i) {
        // The comma precedes each pair but the first, so an empty list gives {}.
        if (i)
            out.push_back(L',');
        out += JsonQuote(pairs_[i].first);
        out.push_back(L':');
        out += JsonQuote(pairs_[i].second);
    }
    out.push_back(L'}');
    return out;
}
