/*
 * Compares texts with a searched text by mapping each character to its one- or two-character
 * search form on the fly. The mapping is worked out once, on first use, into tables that all
 * matchers share and then only read. Each matcher decides at construction whether the searched
 * text's first character can arise from another character. If not, Contains looks for it in the
 * raw text; otherwise it maps position after position, and both ways hand their candidates to
 * MatchesAt.
 */
#include "foundation/text/SearchFormMatch.h"

#include "foundation/text/HalfWidth.h"

#include <bitset>
#include <cstdint>

namespace {

struct FormPair {
    uint16_t first;
    uint16_t second;
};

// The search form changes only characters below U+0500 (upper case), of
// U+3000-U+30FF (ideographic space, punctuation, katakana) and of
// U+FF00-U+FFFF (full-width forms); every other character is its own form.
// The tables hold ToHalfWidthUpperInto's answer for each character of those
// blocks, so the two never disagree.
constexpr uint32_t kLowEnd = 0x500;
constexpr uint32_t kKanaBase = 0x3000;
constexpr uint32_t kFullBase = 0xFF00;
constexpr uint32_t kBlock = 0x100;

struct FormTables {
    FormPair low[kLowEnd];
    FormPair kana[kBlock];
    FormPair full[kBlock];
    // The characters that are the form (or its second character) of some
    // other character.
    std::bitset<0x10000> reached;

    FormTables()
    {
        std::wstring out;
        auto fill = [&](uint32_t c, FormPair& pair) {
            const wchar_t one = static_cast<wchar_t>(c);
            ToHalfWidthUpperInto(std::wstring_view(&one, 1), out);
            pair.first = static_cast<uint16_t>(out.size() > 0 ? out[0] : 0);
            pair.second = static_cast<uint16_t>(out.size() > 1 ? out[1] : 0);
            // A character that is its own form is not marked. 'a' marks 'A', so a searched text
            // beginning with 'A' cannot be looked for in the raw text.
            if (pair.first != c)
                reached.set(pair.first);
            if (pair.second != 0)
                reached.set(pair.second);
        };
        for (uint32_t c = 0; c < kLowEnd; ++c)
            fill(c, low[c]);
        for (uint32_t c = 0; c < kBlock; ++c)
            fill(kKanaBase + c, kana[c]);
        for (uint32_t c = 0; c < kBlock; ++c)
            fill(kFullBase + c, full[c]);
    }
};

const FormTables& Tables()
{
    static const FormTables tables;
    return tables;
}

// For a character below a block's base the unsigned subtraction wraps to a huge number, so one
// comparison tests both ends: 0x2FFF - 0x3000 is 0xFFFFFFFF, which is not below 0x100.
inline SearchFormChar Form(const FormTables& t, wchar_t c)
{
    const uint32_t u = static_cast<uint32_t>(c);
    const FormPair* pair = nullptr;
    if (u < kLowEnd)
        pair = &t.low[u];
    else if (u - kKanaBase < kBlock)
        pair = &t.kana[u - kKanaBase];
    else if (u - kFullBase < kBlock)
        pair = &t.full[u - kFullBase];
    else
        return {c, 0};
    return {static_cast<wchar_t>(pair->first), static_cast<wchar_t>(pair->second)};
}

} // namespace

SearchFormChar SearchFormOf(wchar_t c) { return Form(Tables(), c); }

SearchFormMatcher::SearchFormMatcher(std::wstring_view searchForm) : needle_(searchForm)
{
    if (needle_.empty())
        return;
    const wchar_t c = needle_.front();
    const SearchFormChar own = SearchFormOf(c);
    const uint32_t u = static_cast<uint32_t>(c);
    // The bitset ends at 0xFFFF. Larger characters lie outside the tables, whose values have 16
    // bits, so they cannot be another character's form.
    first_stands_alone_ = own.first == c && own.second == 0 && (u > 0xFFFF || !Tables().reached.test(u));
}

bool SearchFormMatcher::MatchesAt(std::wstring_view text, size_t at, bool second) const
{
    const FormTables& t = Tables();
    const size_t m = needle_.size();
    const size_t n = text.size();
    size_t j = 0;
    if (second) {
        // The caller compared the second character of text[at]'s form.
        j = 1;
        ++at;
    }
    while (j < m) {
        if (at >= n)
            return false;
        const SearchFormChar f = Form(t, text[at++]);
        if (f.first != needle_[j++])
            return false;
        if (f.second != 0) {
            // The searched text may end on the first half of a two-character form, so a plain
            // katakana is also found in its voiced form.
            if (j == m)
                return true;
            if (f.second != needle_[j++])
                return false;
        }
    }
    return true;
}

bool SearchFormMatcher::Contains(std::wstring_view text) const
{
    const size_t m = needle_.size();
    if (m == 0)
        return true;
    const size_t n = text.size();
    // Each character's form has one or two characters.
    if (2 * n < m)
        return false;
    const wchar_t head = needle_.front();
    if (first_stands_alone_) {
        for (size_t at = text.find(head); at != std::wstring_view::npos; at = text.find(head, at + 1))
            if (MatchesAt(text, at, false))
                return true;
        return false;
    }
    const FormTables& t = Tables();
    for (size_t at = 0; at < n; ++at) {
        const SearchFormChar f = Form(t, text[at]);
        if (f.first == head && MatchesAt(text, at, false))
            return true;
        // The searched text may also begin with the second half of a form, such as a voicing mark.
        if (f.second != 0 && f.second == head && MatchesAt(text, at, true))
            return true;
    }
    return false;
}

bool SearchFormMatcher::Equals(std::wstring_view text) const
{
    const size_t m = needle_.size();
    const size_t n = text.size();
    // Each character gives one or two form characters, so a text of n characters can only be equal
    // when n <= m <= 2n: for m = 5 that leaves 3 to 5.
    if (n > m || 2 * n < m)
        return false;
    const FormTables& t = Tables();
    size_t j = 0;
    for (wchar_t c : text) {
        const SearchFormChar f = Form(t, c);
        if (j == m || f.first != needle_[j++])
            return false;
        // Unlike in MatchesAt, a form whose second half reaches beyond the searched text is a
        // mismatch here.
        if (f.second != 0 && (j == m || f.second != needle_[j++]))
            return false;
    }
    return j == m;
}
