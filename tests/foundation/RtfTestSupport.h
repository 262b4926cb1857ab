// Helpers of the RTF tests: a compact description of a read document, and
// the sample texts shared by the reader's and the writer's tests.
#pragma once

#include "foundation/text/RtfDocument.h"

#include <cstdio>
#include <string>
#include <vector>

namespace testsupport {

// "P:[]plain[b,c=ff0000]bold red / P(li=360,fi=-360):[h=ffff00]marked";
// an empty paragraph is "P:".
inline std::wstring DescribeRtf(const RtfDocument& document)
{
    auto hex = [](const RtfColor& color) {
        wchar_t buffer[8];
        std::swprintf(buffer, 8, L"%02x%02x%02x", color.red, color.green, color.blue);
        return std::wstring(buffer);
    };
    std::wstring out;
    for (size_t p = 0; p < document.paragraphs.size(); ++p) {
        const RtfParagraph& paragraph = document.paragraphs[p];
        if (p > 0)
            out += L" / ";
        out += L"P";
        std::vector<std::wstring> indents;
        if (paragraph.left_indent != 0)
            indents.push_back(L"li=" + std::to_wstring(paragraph.left_indent));
        if (paragraph.right_indent != 0)
            indents.push_back(L"ri=" + std::to_wstring(paragraph.right_indent));
        if (paragraph.first_indent != 0)
            indents.push_back(L"fi=" + std::to_wstring(paragraph.first_indent));
        if (!indents.empty()) {
            out += L"(";
            for (size_t i = 0; i < indents.size(); ++i)
                out += (i > 0 ? L"," : L"") + indents[i];
            out += L")";
        }
        out += L":";
        for (const RtfRun& run : paragraph.runs) {
            std::vector<std::wstring> flags;
            if (run.format.bold)
                flags.push_back(L"b");
            if (run.format.italic)
                flags.push_back(L"i");
            if (run.format.underline)
                flags.push_back(L"u");
            if (run.format.strike)
                flags.push_back(L"s");
            if (run.format.text_color)
                flags.push_back(L"c=" + hex(*run.format.text_color));
            if (run.format.back_color)
                flags.push_back(L"h=" + hex(*run.format.back_color));
            out += L"[";
            for (size_t i = 0; i < flags.size(); ++i)
                out += (i > 0 ? L"," : L"") + flags[i];
            out += L"]" + run.text;
        }
    }
    return out;
}

// RTF as the platform's rich edit writes it for a Japanese comment (code
// page 932 bytes, a font table with a Japanese name, colours, a marker and
// an indented paragraph).
inline const char* kRtfRichEditSample =
    "{\\rtf1\\ansi\\ansicpg932\\deff0\\deflang1033\\deflangfe1041{\\fonttbl{\\f0\\fnil\\fcharset128 "
    "\\'82\\'6c\\'82\\'72 \\'82\\'6f\\'83\\'53\\'83\\'56\\'83\\'62\\'83\\'4e;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red255\\green255\\blue0;}\r\n"
    "{\\*\\generator Riched20 5.50.99.2014;}\\viewkind4\\uc1\\pard\\lang1041\\f0\\fs18"
    "\\'82\\'a0\\'82\\'a2 \\b bold\\b0  \\cf1 red\\cf0\\par\r\n"
    "\\li360\\highlight2 mark\\highlight0  \\i\\ul it\\ulnone\\i0\\par\r\n"
    "}\r\n";

// Every feature of the subset at once, with Unicode escapes, a character
// beyond the BMP, a skipped picture and nested groups.
inline const char* kRtfFeatureSample =
    "{\\rtf1\\ansi\\ansicpg932\\uc1{\\fonttbl{\\f0 x;}}{\\colortbl;\\red0\\green0\\blue255;\\red0\\green176\\blue0;}"
    "{\\info{\\title t}}\\pard\\fi-360\\li720\\ri120 a{\\b b{\\i c}}\\strike d\\strike0\\tab e\\line f"
    "\\u12354?\\u-10179?\\u-8704?{\\pict\\pngblip\\bin4 }}{}}g\\par\\pard\\plain\\cf2\\cb1 \\{x\\}\\\\"
    "{\\*\\unknown hidden}\\'95\\\\\\par}";

} // namespace testsupport
