/*
 * Writes XML documents as indented UTF-16LE and reads them back from several encodings. Writing
 * builds the complete text in memory, walking the elements recursively, and then hands the bytes
 * to a replacing file write. Reading goes the other way: the first bytes choose the encoding, the
 * content becomes UTF-8, and ParseXmlText does the parsing and checking. That call is told the
 * encoding outright, so a declaration that still says UTF-16LE does no harm after the conversion.
 */
#include "model/XmlFile.h"

#include "foundation/io/FileApi.h"
#include "foundation/io/PrivateFile.h"
#include "foundation/text/Numbers.h"
#include "foundation/text/Unicode.h"
#include "model/XmlDom.h"

#include <sstream>
#include <string>
#include <string_view>

namespace {

constexpr std::wstring_view kLineEnd = L"\r\n";

// Markup characters, and the characters that attribute normalisation would
// turn into spaces, as references.
void AppendEscaped(std::wstring& out, std::wstring_view text, bool attribute)
{
    for (wchar_t c : text) {
        switch (c) {
        case L'&':
            out += L"&amp;";
            break;
        case L'<':
            out += L"&lt;";
            break;
        case L'>':
            out += L"&gt;";
            break;
        case L'"':
            if (attribute)
                out += L"&quot;";
            else
                out += c;
            break;
        default:
            // In attributes TAB, LF and CR all become references, since a parser would otherwise
            // turn them into spaces. In element text LF and TAB stay as they are, but CR becomes
            // "&#13;" because line-end normalisation would change it.
            if (c < 0x20 && (attribute || (c != L'\n' && c != L'\t')))
                out += WFormat(L"&#%d;", static_cast<int>(c));
            else
                out += c;
            break;
        }
    }
}

void AppendElement(std::wstring& out, pugi::xml_node element, int depth)
{
    out.append(static_cast<size_t>(depth), L'\t');
    out += L'<';
    out += XmlWide(element.name());
    for (pugi::xml_attribute attr = element.first_attribute(); attr; attr = attr.next_attribute()) {
        out += L' ';
        out += XmlWide(attr.name());
        out += L"=\"";
        AppendEscaped(out, XmlWide(attr.value()), true);
        out += L'"';
    }
    bool hasElements = false;
    // Collected text is written only when there are no child elements. Beside children it is left
    // out, so the indentation kept by ReadXmlFile is not written again on top of the new one.
    std::wstring text;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element)
            hasElements = true;
        else if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += XmlWide(child.value());
    }
    if (!hasElements && text.empty()) {
        out += L"/>";
        out += kLineEnd;
        return;
    }
    out += L'>';
    if (!hasElements) {
        // No line break or TAB is added around the text, because it would become part of the value
        // when read back.
        AppendEscaped(out, text, false);
    } else {
        out += kLineEnd;
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
            if (child.type() == pugi::node_element)
                AppendElement(out, child, depth + 1);
        out.append(static_cast<size_t>(depth), L'\t');
    }
    out += L"</";
    out += XmlWide(element.name());
    out += L'>';
    out += kLineEnd;
}

} // namespace

std::string FormatXmlIndented(const pugi::xml_document& document)
{
    std::wstring text = L"<?xml version=\"1.0\" encoding=\"UTF-16LE\" standalone=\"yes\"?>";
    text += kLineEnd;
    // Only the root element is written, so a declaration node in the document does not appear a
    // second time. Without a root the result is the declaration line alone.
    if (pugi::xml_node root = document.document_element())
        AppendElement(text, root, 0);
    std::string bytes = "\xFF\xFE";
    AppendUtf16LE(bytes, text);
    return bytes;
}

bool WriteXmlIndented(const std::wstring& path, const pugi::xml_document& document, bool ownerOnly)
{
    const std::string bytes = FormatXmlIndented(document);
    return ownerOnly ? vt::WritePrivateFileReplacing(NativePath(path), bytes)
                     : vt::WriteFileReplacing(NativePath(path), bytes);
}

bool LoadXmlFile(const std::wstring& path, pugi::xml_document& document)
{
    return ReadXmlFile(path, document) == XmlFileRead::Read;
}

XmlFileRead ReadXmlFile(const std::wstring& path, pugi::xml_document& document)
{
    std::string bytes;
    // On this path the document is left untouched, whereas a malformed file leaves it empty.
    if (!vt::ReadWholeFile(NativePath(path), bytes))
        return XmlFileRead::Unreadable;
    std::string utf8;
    // The cast matters where char is signed: a byte 0xFF would compare as -1 and no mark would
    // match.
    auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE) {
        utf8 = Utf8FromWide(WideFromUtf16LE(bytes.data() + 2, bytes.size() - 2));
    } else if (bytes.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF) {
        std::string swapped(bytes.begin() + 2, bytes.end());
        // Each byte pair is swapped so that the little-endian converter can be used; an odd last
        // byte stays where it is.
        for (size_t i = 0; i + 1 < swapped.size(); i += 2)
            std::swap(swapped[i], swapped[i + 1]);
        utf8 = Utf8FromWide(WideFromUtf16LE(swapped.data(), swapped.size()));
    } else if (bytes.size() >= 2 && at(0) == '<' && at(1) == 0) {
        // The text starts with '<' followed by a zero byte, so there is no mark to skip and
        // conversion begins at the first byte.
        utf8 = Utf8FromWide(WideFromUtf16LE(bytes.data(), bytes.size()));
    } else if (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
        utf8 = bytes.substr(3);
    } else {
        utf8 = std::move(bytes);
    }
    // White space is kept so that a value made only of blanks survives the reading.
    return ParseXmlText(document, utf8, true) ? XmlFileRead::Read : XmlFileRead::Malformed;
}
