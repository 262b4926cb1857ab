// JSON string literals of wide text, as the mobile digest writes them.
#pragma once

#include <string>
#include <string_view>

// The text enclosed in double quotes. Backspace, tab, line feed, form feed and
// carriage return become "\b", "\t", "\n", "\f" and "\r"; a double quote, a
// slash and a backslash are preceded by a backslash; every other control
// character (U+0000 to U+001F) becomes "\u00XX". Other characters are copied,
// those beyond ASCII included, so the result is valid JSON for every input and
// turns into valid UTF-8: a high surrogate followed by a low one (text that
// carries UTF-16 units) is joined into the one character they stand for, and a
// lone surrogate or a value beyond U+10FFFF becomes U+FFFD.
std::wstring JsonQuote(std::wstring_view text);
