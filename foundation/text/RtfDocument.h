// The content of a rich text in the subset of RTF the program reads and
// writes (task comments, the notice text, the terms of use): paragraphs with
// their indents, made of runs of text with one character format each.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct RtfColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const RtfColor&) const = default;
};

struct RtfCharFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    // No value: the automatic colour (the text colour of the window, no
    // background of its own).
    std::optional<RtfColor> text_color;
    std::optional<RtfColor> back_color;
    bool operator==(const RtfCharFormat&) const = default;
};

// Text of one format. A tab is L'\t'; a line break inside the paragraph is
// kRtfLineBreak.
struct RtfRun {
    std::wstring text;
    RtfCharFormat format;
    bool operator==(const RtfRun&) const = default;
};

inline constexpr wchar_t kRtfLineBreak = L'\u2028';

struct RtfParagraph {
    // In twips (1/1440 inch): the left and right indents and the first line's
    // indent relative to the left one.
    int32_t left_indent = 0;
    int32_t right_indent = 0;
    int32_t first_indent = 0;
    // Adjacent runs have different formats; an empty paragraph has no runs.
    std::vector<RtfRun> runs;
    bool operator==(const RtfParagraph&) const = default;
};

struct RtfDocument {
    // At least one paragraph once read.
    std::vector<RtfParagraph> paragraphs;
    bool operator==(const RtfDocument&) const = default;

    // The text with paragraphs joined by "\n" (line breaks stay kRtfLineBreak).
    std::wstring PlainText() const
    {
        std::wstring text;
        for (size_t i = 0; i < paragraphs.size(); ++i) {
            if (i > 0)
                text += L'\n';
            for (const RtfRun& run : paragraphs[i].runs)
                text += run.text;
        }
        return text;
    }
};
