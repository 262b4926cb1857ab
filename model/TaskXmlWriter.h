// A direct writer of the task file's XML text: elements, attributes and
// layout text go into a fixed 64 KB block of UTF-16 units, escaped as the XML
// layer (pugixml) escapes them, and each full block is encoded and handed to a
// byte sink, so that whole files are written without building a document tree
// or holding the file's text. Small records that have their own pugixml
// writers are printed into the same text.
#pragma once

#include "foundation/base/DateValue.h"
#include "foundation/base/Guid.h"
#include "foundation/io/ByteSink.h"

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class TaskXmlWriter {
public:
    enum class Encoding {
        Utf16LE, // byte order mark, then little-endian UTF-16
        Cp932,   // code page 932; characters it lacks as character references
    };
    // Bytes go to the sink; a text of `limit` bytes or more fails.
    TaskXmlWriter(ByteSink& sink, Encoding encoding, uint64_t limit = UINT64_MAX);
    TaskXmlWriter(const TaskXmlWriter&) = delete;
    TaskXmlWriter& operator=(const TaskXmlWriter&) = delete;

    // Minutes added to local moments to give UTC (the standard bias).
    int bias_minutes = 0;
    // Set by an element writer that could not write its part.
    bool failed = false;

    // Hands the rest of the text to the sink. False when the sink refused
    // bytes or the limit was reached (then TooLarge() tells which).
    bool Finish();
    bool TooLarge() const { return too_large_; }
    // Bytes handed to the sink so far.
    uint64_t BytesWritten() const { return written_; }

    // Layout text.
    void Tabs(int n)
    {
        for (int i = 0; i < n; ++i)
            Put(u'\t');
    }
    void NewLine()
    {
        Put(u'\r');
        Put(u'\n');
    }
    // Plain ASCII text written as it stands (no escaping).
    void Ascii(std::string_view text)
    {
        if (text.size() <= kBlockUnits - used_) {
            char16_t* out = block_ + used_;
            for (char c : text)
                *out++ = static_cast<char16_t>(static_cast<unsigned char>(c));
            used_ += text.size();
            return;
        }
        for (char c : text)
            Put(static_cast<char16_t>(static_cast<unsigned char>(c)));
    }

    // "<name": attributes follow, then CloseStart or SelfClose.
    void OpenStart(std::string_view name)
    {
        Put(u'<');
        Ascii(name);
    }
    void CloseStart() { Put(u'>'); }
    void SelfClose() { Ascii("/>"); }
    void End(std::string_view name)
    {
        Ascii("</");
        Ascii(name);
        Put(u'>');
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

    void Put(char16_t unit)
    {
        if (used_ == kBlockUnits)
            Flush(false);
        block_[used_++] = unit;
    }

private:
    static constexpr size_t kBlockUnits = 32 * 1024; // 64 KB of UTF-16

    // Encodes the block and hands it on; a last high surrogate waits for its
    // partner unless this is the end.
    void Flush(bool last);
    void Emit(const void* data, size_t size);

    ByteSink& sink_;
    Encoding encoding_;
    uint64_t limit_;
    uint64_t written_ = 0;
    bool started_ = false;
    bool sink_failed_ = false;
    bool too_large_ = false;
    size_t used_ = 0;
    std::unique_ptr<char16_t[]> storage_; // the block, off the stack
    char16_t* block_;
    pugi::xml_document scratch_;
};

// The 22-character identifier text into out (no terminator).
void FormatIdText(const GUID& id, char out[22]);
