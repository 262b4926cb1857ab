// A direct writer of the task file's XML text: elements, attributes and
// layout text go straight into one UTF-16 string, escaped as the XML layer
// (pugixml) escapes them, so that whole files are written without building a
// document tree. Small records that have their own pugixml writers are
// printed into the same text.
#pragma once

#include "foundation/base/DateValue.h"
#include "foundation/base/Guid.h"

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <string_view>

class TaskXmlWriter {
public:
    TaskXmlWriter();

    // Minutes added to local moments to give UTC (the standard bias).
    int bias_minutes = 0;
    // Set by an element writer that could not write its part.
    bool failed = false;

    std::u16string& Text() { return text_; }
    const std::u16string& Text() const { return text_; }
    void Reserve(size_t units) { text_.reserve(units); }

    // Layout text.
    void Tabs(int n)
    {
        for (int i = 0; i < n; ++i)
            text_.push_back(u'\t');
    }
    void NewLine()
    {
        text_.push_back(u'\r');
        text_.push_back(u'\n');
    }
    // Plain ASCII text written as it stands (no escaping).
    void Ascii(std::string_view text) { text_.append(text.begin(), text.end()); }

    // "<name": attributes follow, then CloseStart or SelfClose.
    void OpenStart(std::string_view name)
    {
        text_.push_back(u'<');
        Ascii(name);
    }
    void CloseStart() { text_.push_back(u'>'); }
    void SelfClose()
    {
        text_.push_back(u'/');
        text_.push_back(u'>');
    }
    void End(std::string_view name)
    {
        text_.push_back(u'<');
        text_.push_back(u'/');
        Ascii(name);
        text_.push_back(u'>');
    }

    // name="value" with the value escaped.
    void Attr(std::string_view name, std::wstring_view value);
    // name="value" for a value known to need no escaping (ASCII).
    void AttrAscii(std::string_view name, std::string_view value);
    void AttrInt(std::string_view name, long long value);
    // The shortest text that reads back to the same double.
    void AttrReal(std::string_view name, double value);
    void AttrFlag(std::string_view name, bool value) { AttrAscii(name, value ? "1" : "0"); }
    // The 22-character Base64 identifier text.
    void AttrId(std::string_view name, const GUID& id);
    // "%04d/%02d/%02d".
    void AttrDate(std::string_view name, const DateValue& date);
    // The local moment plus the bias (minutes), "%04d/%02d/%02d %d:%02d:%02d".
    void AttrTimestamp(std::string_view name, const DateValue& local, int biasMinutes);

    // Prints a pugixml node (element or text) as raw XML into the text.
    void Node(pugi::xml_node node);
    // A scratch element to build a record into with the pugixml writers; it
    // is emptied at each call.
    pugi::xml_node Scratch();

    // Appends the escaped attribute value of a wide text.
    void EscapedValue(std::wstring_view value);

private:
    std::u16string text_;
    pugi::xml_document scratch_;
};

// The 22-character identifier text into out (no terminator).
void FormatIdText(const GUID& id, char out[22]);
