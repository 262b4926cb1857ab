/*
 * Builds the RTF text by appending to one string. The colours of all runs are collected first,
 * because their table stands in the head of the text and runs refer to it by number. Then each
 * paragraph is written with its indents, and each run with only those format words in which it
 * differs from the last written run. ReadRtf keeps the character format across paragraphs, so that
 * last format is carried over paragraph ends as well.
 */
#include "foundation/text/RtfWriter.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

void AppendNumber(std::string& out, int32_t value)
{
    // The longest value, -2147483648, has 11 characters, so the conversion always fits and its
    // result needs no check.
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendWord(std::string& out, const char* word, std::optional<int32_t> param = std::nullopt)
{
    out += '\\';
    out += word;
    if (param)
        AppendNumber(out, *param);
}

// The colours of the document in the order they first appear; index 0 of
// the written table is the automatic colour, so entry i is written as i + 1.
class ColorTable {
public:
    explicit ColorTable(const RtfDocument& document)
    {
        for (const RtfParagraph& paragraph : document.paragraphs)
            for (const RtfRun& run : paragraph.runs) {
                Add(run.format.text_color);
                Add(run.format.back_color);
            }
    }

    // 0 stands for the automatic colour and also for one not in the table yet, which is how Add
    // recognises new colours.
    int32_t IndexOf(const std::optional<RtfColor>& color) const
    {
        if (!color)
            return 0;
        for (size_t i = 0; i < colors_.size(); ++i)
            if (colors_[i] == *color)
                return static_cast<int32_t>(i + 1);
        return 0;
    }

    void Write(std::string& out) const
    {
        if (colors_.empty())
            return;
        out += "{\\colortbl ;";
        for (const RtfColor& color : colors_) {
            AppendWord(out, "red", color.red);
            AppendWord(out, "green", color.green);
            AppendWord(out, "blue", color.blue);
            out += ';';
        }
        out += '}';
    }

private:
    void Add(const std::optional<RtfColor>& color)
    {
        if (color && IndexOf(color) == 0)
            colors_.push_back(*color);
    }

    std::vector<RtfColor> colors_;
};

void AppendUnit(std::string& out, uint32_t unit)
{
    AppendWord(out, "u", static_cast<int32_t>(static_cast<int16_t>(static_cast<uint16_t>(unit))));
    out += '?';
}

void AppendText(std::string& out, const std::wstring& text)
{
    for (wchar_t wc : text) {
        const uint32_t c = static_cast<uint32_t>(wc);
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\t') {
            out += "\\tab ";
        } else if (c == static_cast<uint32_t>(kRtfLineBreak)) {
            out += "\\line ";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (c > 0xFFFF && c <= 0x10FFFF) {
            AppendUnit(out, 0xD800 + ((c - 0x10000) >> 10));
            AppendUnit(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
        } else if (c != 0 && c <= 0xFFFF && (c < 0xD800 || c > 0xDFFF)) {
            AppendUnit(out, c);
        } else {
            AppendUnit(out, 0xFFFD);
        }
    }
}

} // namespace

std::string WriteRtf(const RtfDocument& document)
{
    const ColorTable colors(document);
    std::string out = "{\\rtf1\\ansi\\ansicpg932\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset128 MS UI Gothic;}}";
    colors.Write(out);
    out += "\r\n\\viewkind4";

    RtfCharFormat current;
    for (const RtfParagraph& paragraph : document.paragraphs) {
        out += "\\pard";
        if (paragraph.left_indent != 0)
            AppendWord(out, "li", paragraph.left_indent);
        if (paragraph.right_indent != 0)
            AppendWord(out, "ri", paragraph.right_indent);
        if (paragraph.first_indent != 0)
            AppendWord(out, "fi", paragraph.first_indent);
        // The text after control words needs a blank to end the last word.
        bool delimit = true;
        auto word = [&](const char* name, std::optional<int32_t> param = std::nullopt) {
            AppendWord(out, name, param);
            delimit = true;
        };
        for (const RtfRun& run : paragraph.runs) {
            // Skipped before the comparisons, so that current stays the format of the last run
            // actually written.
            if (run.text.empty())
                continue;
            const RtfCharFormat& format = run.format;
            if (format.bold != current.bold)
                word(format.bold ? "b" : "b0");
            if (format.italic != current.italic)
                word(format.italic ? "i" : "i0");
            if (format.underline != current.underline)
                word(format.underline ? "ul" : "ulnone");
            if (format.strike != current.strike)
                word(format.strike ? "strike" : "strike0");
            if (format.text_color != current.text_color)
                word("cf", colors.IndexOf(format.text_color));
            if (format.back_color != current.back_color)
                word("highlight", colors.IndexOf(format.back_color));
            current = format;
            // The reader drops one blank after a control word, so text that itself begins with a
            // blank keeps it. When no word was written since the last text, a blank here would
            // become part of the text.
            if (delimit)
                out += ' ';
            delimit = false;
            AppendText(out, run.text);
        }
        out += "\\par\r\n";
    }
    out += '}';
    return out;
}
