// Element-by-element reading of an XML text without building a document:
// a handler receives each element's name and attribute values (wide text,
// entities resolved, white space normalised as the XML layer does it) as the
// text is scanned.
//
// The scanner reads straight from UTF-16 (or wide) text and handles the shape
// of documents this program writes and the usual variations of it. Whatever it
// does not read with certainty (comments, CDATA, processing instructions after
// the declaration, non-ASCII names, unknown entities, unpaired surrogates,
// anything malformed, nesting deeper than kMaxXmlDepth) makes it decline; the
// caller then reads the text through the XML layer (ParseXmlBuffer and
// WalkXmlElements), which decides about acceptance. A text the scanner reads
// to its end is one the XML layer accepts with the same elements and values.
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <span>
#include <string_view>

struct XmlAttrView {
    std::string_view name;   // ASCII from the scanner, UTF-8 from the XML layer
    std::wstring_view value; // valid until the handler returns
};

class XmlElementHandler {
public:
    enum class Visit {
        Children, // the element's children are reported, then EndElement
        Skip,     // nothing below the element is reported, no EndElement
        Record,   // the whole element is handed to RecordElement as a node
    };
    virtual ~XmlElementHandler() = default;
    virtual Visit StartElement(std::string_view name, std::span<const XmlAttrView> attributes) = 0;
    virtual void EndElement() = 0;
    // A small element the handler reads with the XML layer's readers.
    virtual void RecordElement(pugi::xml_node element) = 0;
};

// Scans little-endian UTF-16 text (no byte order mark, no terminator needed).
// False when the scanner declined; the handler may then have seen a part of
// the elements. Exceptions of the handler pass through.
bool ScanXmlUtf16(const void* text, size_t units, XmlElementHandler& handler);
// Where a block-read UTF-16 text comes from.
class Utf16BlockSource {
public:
    virtual ~Utf16BlockSource() = default;
    // Puts the next units of the text (at most `room`, room > 0) at `to`;
    // 0 at the end of the text. May throw to end the scan (the exception
    // passes through the scanner).
    virtual size_t Read(char16_t* to, size_t room) = 0;
};

// The same on a text read block by block: the scanner keeps only a window of
// `blockUnits` units or more (grown for a longer element, or a record
// element, than half of it), never the whole text.
bool ScanXmlUtf16Blocks(Utf16BlockSource& source, size_t blockUnits, XmlElementHandler& handler);
// The same on wide text (code points; values past U+10FFFF or surrogates
// make it decline).
bool ScanXmlWide(const wchar_t* text, size_t count, XmlElementHandler& handler);

// Reports the element of a parsed document and everything below it to the
// handler as the scanner would.
void WalkXmlElements(pugi::xml_node element, XmlElementHandler& handler);
