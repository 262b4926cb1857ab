// Small XML files of the settings folder (the filter file): written with one
// element per line and TAB indentation, read in any of the encodings such a
// file may come in.
#pragma once

#include <pugixml.hpp>

#include <string>

// The bytes of a filter file for a document: UTF-16LE with the byte-order
// mark, the declaration, one element per line, nested elements indented by
// one TAB per level, CR LF line ends.
std::string FormatXmlIndented(const pugi::xml_document& document);
// Writes FormatXmlIndented of the document through a temporary file renamed
// over the path. False when the file could not be written completely. With
// `ownerOnly` the file is readable and writable by its owner alone (0600).
bool WriteXmlIndented(const std::wstring& path, const pugi::xml_document& document, bool ownerOnly = false);
// How a read of an XML file went: read and parsed, not read (missing, not
// readable, too large), or read but no well-formed XML.
enum class XmlFileRead { Read, Unreadable, Malformed };
// Reads a filter file: UTF-16LE or UTF-16BE with a byte-order mark, UTF-16LE
// without one, otherwise UTF-8.
XmlFileRead ReadXmlFile(const std::wstring& path, pugi::xml_document& document);
// ReadXmlFile, true when the file was read and parsed.
bool LoadXmlFile(const std::wstring& path, pugi::xml_document& document);
