// Which stretches of a text are links: the six link kinds of the rich edit,
// each a prefix text that starts a link running to the end of its line.
#pragma once

#include <QString>

#include <array>
#include <string>
#include <vector>

inline constexpr int kLinkKindCount = 6;
// Kinds by number: web addresses, secure web addresses, help topics, files,
// mail addresses and tasks.
inline constexpr int kLinkKindUrl = 0;
inline constexpr int kLinkKindHttps = 1;
inline constexpr int kLinkKindHelp = 2;
inline constexpr int kLinkKindFile = 3;
inline constexpr int kLinkKindMailto = 4;
inline constexpr int kLinkKindTask = 5;
// Links marked per kind at most; further occurrences stay plain.
inline constexpr int kMaxLinksPerKind = 64;

struct LinkKinds {
    std::array<bool, kLinkKindCount> enabled = {true, true, true, false, false, false};
    // Each prefix is one text searched as a whole, case-sensitively. An empty
    // prefix marks nothing, whatever its flag says.
    std::array<std::wstring, kLinkKindCount> prefix = {L"http://", L"https://", L"help://", L"", L"", L""};

    // Enabled and with a prefix.
    bool IsActive(int kind) const { return enabled[kind] && !prefix[kind].empty(); }
};

// [start, end) in positions of the text; `kind` marked it.
struct LinkRange {
    int start = 0;
    int end = 0;
    int kind = 0;
    bool operator==(const LinkRange&) const = default;
};

// The links of `text` (line ends "\n" and U+2028, as QTextDocument's plain
// text gives them): per active kind in order, every occurrence of its prefix
// up to the end of its line, at most kMaxLinksPerKind per kind. Ranges of
// different kinds may overlap.
std::vector<LinkRange> FindLinkRanges(const QString& text, const LinkKinds& kinds);
