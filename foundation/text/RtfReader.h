// Reading RTF text into an RtfDocument: groups, the colour table, bold,
// italic, underline, strike-out, text and background colours, paragraphs,
// line breaks, tabs, indents, "\uN" with "\ucN" and "\'hh" bytes decoded as
// code page 932. Fonts, sizes, pictures, the information group and every
// "\*" destination are skipped.
#pragma once

#include "foundation/text/RtfDocument.h"

#include <cstddef>
#include <string_view>

// Limits of the reader: groups nested deeper are skipped with their content;
// text beyond the length (in characters) is dropped; colour table entries
// beyond the count count as automatic.
inline constexpr size_t kRtfMaxGroupDepth = 256;
inline constexpr size_t kRtfMaxTextLength = size_t{1} << 20;
inline constexpr size_t kRtfMaxColors = 1024;

// Reads `rtf` into `document` (replacing its content). False, with the
// document holding one empty paragraph, when the text does not start with
// "{\rtf" (leading white space allowed). Damaged or truncated text after
// that start is read as far as it goes and gives true; the reader never
// reads outside `rtf` and its work is bounded by the limits above.
bool ReadRtf(std::string_view rtf, RtfDocument& document);
