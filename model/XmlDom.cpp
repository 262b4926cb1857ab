/*
 * Wraps pugixml so that callers work in wide text while the documents hold UTF-8. Parsing is
 * deliberately lenient in pugixml and strict here: the fragment option lets odd top-level content
 * through, and the checks after the load then decide, emptying the document on failure. The number
 * readers share one pattern: parse a prefix, have WholeText confirm that only blanks follow, check
 * the range, and only then write the caller's value.
 */
#include "model/XmlDom.h"

#include "foundation/text/Numbers.h"
#include "foundation/text/Unicode.h"

#include <cmath>
#include <sstream>
#include <vector>

std::string XmlUtf8(std::wstring_view text) { return Utf8FromWide(text); }

std::wstring XmlWide(const char* utf8) { return utf8 ? WideFromUtf8(utf8) : std::wstring(); }

namespace {

bool IsXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool DepthWithinLimit(pugi::xml_node root)
{
    // Iterative walk: depth of elements below the root element.
    std::vector<std::pair<pugi::xml_node, int>> stack;
    // An explicit stack keeps the walk off the call stack, however deep the input nests. The root
    // counts as depth 1, so 256 nested elements pass and a 257th fails.
    stack.emplace_back(root, 1);
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        if (depth > kMaxXmlDepth)
            return false;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
            if (child.type() == pugi::node_element)
                stack.emplace_back(child, depth + 1);
    }
    return true;
}

} // namespace

bool ParseXmlText(pugi::xml_document& doc, std::string_view utf8, bool keepWhitespace)
{
    return ParseXmlBuffer(doc, utf8.data(), utf8.size(), pugi::encoding_utf8,
                          keepWhitespace ? unsigned(pugi::parse_ws_pcdata) : 0u);
}

bool ParseXmlBuffer(pugi::xml_document& doc, const void* data, size_t size, pugi::xml_encoding encoding,
                    unsigned extraOptions)
{
    doc.reset();
    // With parse_fragment pugixml accepts top-level text and a document without a root element, so
    // the loop below has to count elements and reject stray text itself.
    unsigned options = pugi::parse_default | pugi::parse_declaration | pugi::parse_pi | pugi::parse_fragment |
                       extraOptions;
    pugi::xml_parse_result result = doc.load_buffer(data, size, options, encoding);
    if (!result) {
        doc.reset();
        return false;
    }
    int elements = 0;
    pugi::xml_node root;
    for (pugi::xml_node child = doc.first_child(); child; child = child.next_sibling()) {
        switch (child.type()) {
        case pugi::node_element:
            ++elements;
            root = child;
            break;
        case pugi::node_pcdata:
        case pugi::node_cdata: {
            // Only white space may stand beside the root element.
            for (const char* p = child.value(); *p; ++p)
                if (!IsXmlBlank(*p)) {
                    // The document is emptied on each failure path, so a caller never sees a
                    // half-accepted tree.
                    doc.reset();
                    return false;
                }
            break;
        }
        default:
            break;
        }
    }
    if (elements != 1 || !DepthWithinLimit(root)) {
        doc.reset();
        return false;
    }
    // Keep only the root element and the declaration at the top.
    for (pugi::xml_node child = doc.first_child(); child;) {
        // The sibling is fetched first because remove_child destroys the node and its links.
        pugi::xml_node next = child.next_sibling();
        if (child.type() == pugi::node_pcdata)
            doc.remove_child(child);
        child = next;
    }
    return true;
}

std::string SerializeXml(const pugi::xml_document& doc)
{
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

// In pugixml empty() tests for a missing attribute, not an empty value, so name="" still counts as
// present. GetXmlAttr returns an empty text in both cases.
bool HasXmlAttr(pugi::xml_node node, const char* name) { return !node.attribute(name).empty(); }

std::wstring GetXmlAttr(pugi::xml_node node, const char* name) { return XmlWide(node.attribute(name).value()); }

void SetXmlAttr(pugi::xml_node node, const char* name, std::wstring_view value)
{
    // An existing attribute is changed in place and keeps its position; a new one goes last.
    pugi::xml_attribute attr = node.attribute(name);
    if (!attr)
        attr = node.append_attribute(name);
    attr.set_value(XmlUtf8(value).c_str());
}

void AppendXmlText(pugi::xml_node node, std::wstring_view text)
{
    node.append_child(pugi::node_pcdata).set_value(XmlUtf8(text).c_str());
}

namespace {

// Blanks around the number are allowed, nothing else.
bool WholeText(std::wstring_view text, size_t consumed)
{
    // Nothing consumed means there was no number at all. Otherwise the rest must be blank: "12 "
    // passes with consumed 2, "12a" fails at index 2.
    if (consumed == 0)
        return false;
    for (size_t i = consumed; i < text.size(); ++i)
        if (text[i] != L' ' && text[i] != L'\t' && text[i] != L'\r' && text[i] != L'\n')
            return false;
    return true;
}

} // namespace

bool ParseStrictInt32(std::wstring_view text, int32_t& value)
{
    size_t end = 0;
    long long v = ParseInt64(text, 10, &end);
    // The range is checked on the 64-bit result before narrowing, so 2147483648 is refused instead
    // of wrapping to a negative number.
    if (!WholeText(text, end) || v < INT32_MIN || v > INT32_MAX)
        return false;
    value = static_cast<int32_t>(v);
    return true;
}

bool ParseStrictUInt32(std::wstring_view text, uint32_t& value)
{
    // A minus sign is looked for in the text itself because "-0" parses to 0, which the v < 0 test
    // below would let through.
    size_t start = 0;
    while (start < text.size() && (text[start] == L' ' || text[start] == L'\t'))
        ++start;
    if (start < text.size() && text[start] == L'-')
        return false;
    size_t end = 0;
    long long v = ParseInt64(text, 10, &end);
    if (!WholeText(text, end) || v < 0 || v > UINT32_MAX)
        return false;
    value = static_cast<uint32_t>(v);
    return true;
}

bool ParseStrictReal(std::wstring_view text, double& value)
{
    size_t end = 0;
    double v = ParseReal(text, &end);
    // Infinities and NaN are refused here even if the parser consumed the whole text.
    if (!WholeText(text, end) || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool ReadXmlInt32(pugi::xml_node node, const char* name, int32_t& value)
{
    pugi::xml_attribute attr = node.attribute(name);
    // The short circuit leaves value alone when the attribute is absent, so a default set by the
    // caller stands. A present but empty attribute fails, having no number.
    return !attr || ParseStrictInt32(XmlWide(attr.value()), value);
}

bool ReadXmlUInt32(pugi::xml_node node, const char* name, uint32_t& value)
{
    pugi::xml_attribute attr = node.attribute(name);
    return !attr || ParseStrictUInt32(XmlWide(attr.value()), value);
}

bool ReadXmlReal(pugi::xml_node node, const char* name, double& value)
{
    pugi::xml_attribute attr = node.attribute(name);
    return !attr || ParseStrictReal(XmlWide(attr.value()), value);
}
