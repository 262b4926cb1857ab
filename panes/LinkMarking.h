// Which stretches of a text are links: the six link kinds of the rich edit,
// each a prefix text that starts a link. A web, help or mail address ends
// where an address cannot go on; a file or task link runs to the end of its
// line.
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

// Whether links of the kind are addresses (web, secure web, help, mail),
// which end where an address cannot go on, rather than names (files, tasks),
// which may hold blanks and any letter and run to the end of their line.
bool IsAddressLinkKind(int kind);

// Where the link of `kind` whose prefix of `prefixLength` characters starts
// at `start` ends (one past its last character). Every link ends at its
// line's end ("\n", U+2028, U+2029). An address ends before the first
// character after its prefix that no address holds: white space (the
// ideographic space too), a control character, one of " < > \ ^ ` { | },
// any other punctuation, symbol or separator outside ASCII (the ideographic
// "、", "。", "「", "」", full-width brackets, ...), and, before the
// address's first "?" or "#", any character outside ASCII: so
// "help://holiday.htm をご覧ください。" and "help://holiday.htmをご覧ください"
// both end after ".htm", while a query or a fragment may name Japanese
// text ("help://main_faq.htm#ファイルの場所").
int LinkEnd(const QString& text, int start, int prefixLength, int kind);

// The links of `text` (line ends "\n" and U+2028, as QTextDocument's plain
// text gives them): per active kind in order, every occurrence of its prefix
// up to its LinkEnd, at most kMaxLinksPerKind per kind. Ranges of different
// kinds may overlap.
std::vector<LinkRange> FindLinkRanges(const QString& text, const LinkKinds& kinds);
