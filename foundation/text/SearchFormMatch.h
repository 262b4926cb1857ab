// Comparing texts in their search form (ToHalfWidthUpperInto: half-width,
// simple upper case) without building the form: each character is mapped
// through small tables as the comparison reaches it, and most texts are
// refused at their first characters. For searches over many texts.
#pragma once

#include <string>
#include <string_view>

// The search form of one character: one character, or two for a voiced or
// semi-voiced katakana (`second` is 0 when there is none).
struct SearchFormChar {
    wchar_t first = 0;
    wchar_t second = 0;
};

// The same characters as ToHalfWidthUpperInto of the one character.
SearchFormChar SearchFormOf(wchar_t c);

// Tests texts against one searched text that is already in the search form.
class SearchFormMatcher {
public:
    explicit SearchFormMatcher(std::wstring_view searchForm);

    // Whether the search form of `text` holds the searched text (an empty
    // searched text is held by every text).
    bool Contains(std::wstring_view text) const;
    // Whether the search form of `text` is the searched text.
    bool Equals(std::wstring_view text) const;

private:
    // Whether the searched text follows in the form of `text` from its
    // character `at`, from the second character of that one's form when
    // `second` is set.
    bool MatchesAt(std::wstring_view text, size_t at, bool second) const;

    std::wstring needle_;
    // The searched text's first character comes in a search form only from
    // itself: the texts are scanned for it as they are.
    bool first_stands_alone_ = false;
};
