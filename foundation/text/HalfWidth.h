// Full-width to half-width mapping of text: the conversion that the find
// command and the view's in-place editor apply before they compare texts.
#pragma once

#include <string>
#include <string_view>

// The text with every character that has a half-width form replaced by it:
//   U+FF01-U+FF5E (full-width ASCII)  -> U+0021-U+007E
//   U+3000 (ideographic space)        -> U+0020
//   full-width katakana               -> half-width katakana; a voiced or
//                                        semi-voiced letter becomes two
//                                        characters (ガ -> ｶﾞ, パ -> ﾊﾟ)
//   ー 。 「 」 、 ・ ゛ ゜            -> ｰ ｡ ｢ ｣ ､ ･ ﾞ ﾟ
//   ￥ ￠ ￡ ￢                         -> ¥ ¢ £ ¬
// Everything else (hiragana, kanji, katakana without a half-width form such
// as ヵ) is left as it is. Never fails.
std::wstring ToHalfWidth(std::wstring_view text);

// Upper case by simple one-to-one mapping, independent of the locale: ASCII,
// Latin-1, Latin Extended-A pairs, basic Greek and Cyrillic letters. Characters
// whose upper case is more than one character (ß) stay as they are.
std::wstring ToUpperSimple(std::wstring_view text);

// ToUpperSimple(ToHalfWidth(text)) written into `out` (replacing its
// contents), one pass and no new allocation once `out` has room.
void ToHalfWidthUpperInto(std::wstring_view text, std::wstring& out);
