// The XML layer of the task model: pugixml documents (UTF-8 inside) with the
// program's wide text at the boundary, a bounded parser and strict readers of
// number attributes.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <string_view>

// Deepest element nesting a parsed document may have.
inline constexpr int kMaxXmlDepth = 256;

std::string XmlUtf8(std::wstring_view text);
std::wstring XmlWide(const char* utf8);

// Parses UTF-8 text into `doc` (emptied first). White space text is kept
// when `keepWhitespace`. Fails unless the text is well formed, holds exactly
// one root element with nothing but white space, comments, processing
// instructions and the declaration beside it, and nests at most kMaxXmlDepth
// elements deep.
bool ParseXmlText(pugi::xml_document& doc, std::string_view utf8, bool keepWhitespace);

// The same checks on a buffer of the given encoding (pugixml converts it).
// `extraOptions` are added to pugixml's default parse options.
bool ParseXmlBuffer(pugi::xml_document& doc, const void* data, size_t size, pugi::xml_encoding encoding,
                    unsigned extraOptions);

// The document as raw UTF-8 text (no added indentation, no declaration of its
// own: a declaration node of the document is written as it stands).
std::string SerializeXml(const pugi::xml_document& doc);

// Attribute access in wide text.
bool HasXmlAttr(pugi::xml_node node, const char* name);
std::wstring GetXmlAttr(pugi::xml_node node, const char* name);
void SetXmlAttr(pugi::xml_node node, const char* name, std::wstring_view value);
void AppendXmlText(pugi::xml_node node, std::wstring_view text);

// Strict number texts: optional blanks, then the number, then optional
// blanks, and nothing else. False for anything else (the value is left).
bool ParseStrictInt32(std::wstring_view text, int32_t& value);
bool ParseStrictUInt32(std::wstring_view text, uint32_t& value);
bool ParseStrictReal(std::wstring_view text, double& value);

// Attribute readers: true when the attribute is absent (value left) or holds
// a number (value set); false when it is present but not a number.
bool ReadXmlInt32(pugi::xml_node node, const char* name, int32_t& value);
bool ReadXmlUInt32(pugi::xml_node node, const char* name, uint32_t& value);
bool ReadXmlReal(pugi::xml_node node, const char* name, double& value);
