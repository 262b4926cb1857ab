// The find box's history: the searched texts, most recent first, at most
// [Finder] "MaxCount" of them (default 32), kept as one CSV line in
// [Finder] "Text". Widget-free; the frame fills the combo box from it.
#pragma once

#include <string>
#include <vector>

class CProfile;

namespace frame {

class FindHistory {
public:
    // [Finder] "MaxCount", a negative value read as 0.
    static int MaxCount(const CProfile& profile);

    // Replaces the history by the first MaxCount fields of [Finder] "Text"
    // (none when MaxCount is 0 or the line cannot be read).
    void Load(const CProfile& profile);
    // A searched text: unless it is empty or already the first entry, its
    // first equal entry moves to the front (or it is inserted there) and,
    // when the list is then longer than `maxCount`, the last entry goes.
    // True when the list changed.
    bool Commit(const std::wstring& text, int maxCount);
    // [Finder] "Text" := the first MaxCount entries as one CSV line.
    void Save(CProfile& profile) const;

    const std::vector<std::wstring>& Entries() const { return entries_; }

private:
    std::vector<std::wstring> entries_;
};

} // namespace frame
