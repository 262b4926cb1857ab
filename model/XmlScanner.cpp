#include "model/XmlScanner.h"

#include "model/XmlDom.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

static_assert(std::endian::native == std::endian::little, "UTF-16LE text is read from memory as it stands");

namespace {

bool IsSpace(uint32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsNameStart(uint32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsNameChar(uint32_t c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':';
}

// ASCII that stands for itself in an attribute value: not a control
// character, '&', '<' or '"' (an apostrophe-quoted value checks '\'' apart).
constexpr auto kPlainAscii = [] {
    std::array<uint8_t, 128> table{};
    for (int c = 0x20; c < 0x80; ++c)
        table[c] = c != '&' && c != '<' && c != '"';
    return table;
}();

// Thrown inside the scanner when it declines.
struct Decline {};
// Thrown inside the scanner when the window of a block-read text ends before
// the end of the text: the step is taken again once more text is in.
struct NeedMore {};

template <class Unit>
class Scanner {
public:
    // The whole text at once.
    Scanner(const Unit* text, size_t count, XmlElementHandler& handler)
        : p_(text), end_(text + count), handler_(handler)
    {
    }
    // The text block by block from the source, through a window of its own
    // of `blockUnits` units or more.
    Scanner(Utf16BlockSource& source, size_t blockUnits, XmlElementHandler& handler)
        : p_(nullptr), end_(nullptr), handler_(handler), source_(&source), eof_(false)
    {
        capacity_ = std::max<size_t>(blockUnits, 1);
        window_ = std::make_unique_for_overwrite<Unit[]>(capacity_);
        p_ = end_ = mark_ = window_.get();
    }

    bool Run()
    {
        try {
            Document();
            return true;
        } catch (const Decline&) {
            return false;
        } catch (const NeedMore&) {
            return false; // not reached: every step that reads takes more text
        }
    }

private:
    enum class Mode : uint8_t { Reported, Skipped, Record };
    struct Open {
        uint32_t name;   // offset in open_names_
        uint32_t length;
        Mode mode;
    };

    // At the end of the units in the window: true at the end of the text;
    // before it, more text is needed.
    bool AtEnd() const
    {
        if (!eof_)
            throw NeedMore{};
        return true;
    }
    uint32_t Peek() const { return p_ < end_ ? static_cast<uint32_t>(*p_) : (AtEnd(), 0u); }
    bool At(const char* ascii) const
    {
        const Unit* q = p_;
        for (; *ascii; ++ascii, ++q) {
            if (q >= end_) {
                AtEnd();
                return false;
            }
            if (static_cast<uint32_t>(*q) != static_cast<unsigned char>(*ascii))
                return false;
        }
        return true;
    }
    void Expect(uint32_t c)
    {
        if (Peek() != c || p_ >= end_)
            throw Decline{};
        ++p_;
    }
    bool SkipSpace()
    {
        const Unit* start = p_;
        for (;; ++p_) {
            if (p_ >= end_) {
                AtEnd();
                break;
            }
            if (!IsSpace(static_cast<uint32_t>(*p_)))
                break;
        }
        return p_ != start;
    }
    // An ASCII name; its units stay in the text.
    const Unit* Name(uint32_t& length)
    {
        const Unit* start = p_;
        if (!IsNameStart(Peek()))
            throw Decline{};
        for (++p_;; ++p_) {
            if (p_ >= end_) {
                AtEnd();
                break;
            }
            if (!IsNameChar(static_cast<uint32_t>(*p_)))
                break;
        }
        length = static_cast<uint32_t>(p_ - start);
        return start;
    }

    // One code point of the text (a surrogate pair joined); unpaired
    // surrogates and values past the range decline.
    uint32_t CodePoint()
    {
        uint32_t c = static_cast<uint32_t>(*p_++);
        if constexpr (sizeof(Unit) == 2) {
            if (c >= 0xD800 && c < 0xE000) {
                if (c >= 0xDC00 || (p_ >= end_ && AtEnd()))
                    throw Decline{};
                const uint32_t low = static_cast<uint32_t>(*p_);
                if (low < 0xDC00 || low >= 0xE000)
                    throw Decline{};
                ++p_;
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            }
        } else {
            if ((c >= 0xD800 && c < 0xE000) || c > 0x10FFFF)
                throw Decline{};
        }
        return c;
    }

    // "&...;" at p_: the five predefined entities and character references.
    uint32_t Reference()
    {
        ++p_; // '&'
        static const struct {
            const char* text;
            char value;
        } kNamed[] = {{"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
        for (const auto& named : kNamed) {
            if (At(named.text)) {
                p_ += std::char_traits<char>::length(named.text);
                return static_cast<uint32_t>(named.value);
            }
        }
        if (Peek() != '#')
            throw Decline{};
        ++p_;
        uint32_t value = 0;
        int digits = 0;
        if (Peek() == 'x') {
            ++p_;
            for (;; ++p_, ++digits) {
                const uint32_t c = Peek();
                uint32_t d;
                if (c >= '0' && c <= '9')
                    d = c - '0';
                else if (c >= 'a' && c <= 'f')
                    d = c - 'a' + 10;
                else if (c >= 'A' && c <= 'F')
                    d = c - 'A' + 10;
                else
                    break;
                if (digits >= 6)
                    throw Decline{};
                value = value * 16 + d;
            }
        } else {
            for (;; ++p_, ++digits) {
                const uint32_t c = Peek();
                if (c < '0' || c > '9')
                    break;
                if (digits >= 7)
                    throw Decline{};
                value = value * 10 + (c - '0');
            }
        }
        if (digits == 0 || Peek() != ';' || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000))
            throw Decline{};
        ++p_;
        return value;
    }

    // A quoted attribute value into values_: references resolved, TAB, LF,
    // CR and CR LF each one space.
    void Value()
    {
        const uint32_t quote = Peek();
        if (quote != '"' && quote != '\'')
            throw Decline{};
        ++p_;
        for (;;) {
            // The plain run first, copied unit by unit.
            const Unit* run = p_;
            while (p_ < end_) {
                const uint32_t c = static_cast<uint32_t>(*p_);
                if (c < 0x80 ? kPlainAscii[c] == 0 : ((c >= 0xD800 && c < 0xE000) || (sizeof(Unit) > 2 && c > 0xFFFF)))
                    break;
                ++p_;
            }
            if (quote == '\'' && run != p_) {
                // An apostrophe-quoted value: '"' was plain, '\'' ends it.
                for (const Unit* q = run; q < p_; ++q)
                    if (*q == '\'') {
                        p_ = q;
                        break;
                    }
            }
            const size_t had = values_.size();
            values_.resize(had + static_cast<size_t>(p_ - run));
            wchar_t* out = values_.data() + had;
            for (const Unit* q = run; q < p_; ++q)
                *out++ = static_cast<wchar_t>(*q);
            if (p_ >= end_ && AtEnd())
                throw Decline{};
            const uint32_t c = static_cast<uint32_t>(*p_);
            if (c == quote) {
                ++p_;
                return;
            }
            if (c == '<')
                throw Decline{};
            if (c == '&') {
                values_.push_back(static_cast<wchar_t>(Reference()));
            } else if (c == '\r') {
                ++p_;
                if (Peek() == '\n' && p_ < end_)
                    ++p_;
                values_.push_back(L' ');
            } else if (c == '\n' || c == '\t') {
                ++p_;
                values_.push_back(L' ');
            } else {
                values_.push_back(static_cast<wchar_t>(CodePoint()));
            }
        }
    }

    // Attributes up to the end of a start tag; true for "/>" (or the "?>" of
    // the declaration).
    bool Attributes(bool declaration)
    {
        attrs_.clear();
        values_.clear();
        names_.clear();
        for (;;) {
            const bool spaced = SkipSpace();
            if (p_ >= end_)
                throw Decline{};
            if (declaration) {
                if (At("?>")) {
                    p_ += 2;
                    return true;
                }
            } else if (Peek() == '>') {
                ++p_;
                return false;
            } else if (Peek() == '/') {
                ++p_;
                Expect('>');
                return true;
            }
            if (!spaced)
                throw Decline{};
            uint32_t length;
            const Unit* name = Name(length);
            Pending a;
            a.name_offset = static_cast<uint32_t>(names_.size());
            a.name_length = length;
            for (uint32_t i = 0; i < length; ++i)
                names_.push_back(static_cast<char>(name[i]));
            SkipSpace();
            Expect('=');
            SkipSpace();
            a.value_offset = values_.size();
            Value();
            a.value_length = values_.size() - a.value_offset;
            attrs_.push_back(a);
        }
    }

    void Declaration()
    {
        // "<?xml" followed by blank: the declaration, at the very start only.
        if (!At("<?xml") || (p_ + 5 >= end_ && AtEnd()) || !IsSpace(static_cast<uint32_t>(p_[5])))
            return;
        p_ += 5;
        Attributes(true);
    }

    // Takes one step of the reading from mark_, again from mark_ with more
    // text in the window whenever the window ends before the step does. A
    // step reports to the handler only once it has read all it needs.
    template <class Step>
    void Take(Step step)
    {
        for (;;) {
            try {
                p_ = mark_;
                step();
                return;
            } catch (const NeedMore&) {
                Refill();
            }
        }
    }

    // Passes over text up to the next '<' (or the end of the text); what was
    // passed over is not kept for a step taken again.
    template <class Stop>
    void PassOver(Stop stop)
    {
        for (;; ++p_) {
            if (p_ >= end_) {
                if (eof_)
                    return;
                mark_ = p_;
                throw NeedMore{};
            }
            if (stop(static_cast<uint32_t>(*p_)))
                return;
        }
    }

    // Moves the units still needed (from the open record element's start or
    // else mark_) to the window's front and reads more after them; the
    // window grows when they fill half of it. At the end of the text only
    // eof_ is set.
    void Refill()
    {
        Unit* base = window_.get();
        const Unit* keep = recording_ && record_start_ < mark_ ? record_start_ : mark_;
        const size_t kept = static_cast<size_t>(end_ - keep);
        const size_t markAt = static_cast<size_t>(mark_ - keep);
        const size_t recordAt = recording_ ? static_cast<size_t>(record_start_ - keep) : 0;
        if (kept > capacity_ / 2) {
            const size_t grown = capacity_ * 2;
            auto fresh = std::make_unique_for_overwrite<Unit[]>(grown);
            std::copy(keep, end_, fresh.get());
            window_ = std::move(fresh);
            capacity_ = grown;
            base = window_.get();
        } else if (keep != base) {
            std::copy(keep, static_cast<const Unit*>(end_), base);
        }
        size_t read = 0;
        if constexpr (sizeof(Unit) == sizeof(char16_t))
            read = source_->Read(reinterpret_cast<char16_t*>(base + kept), capacity_ - kept);
        if (read == 0)
            eof_ = true;
        end_ = base + kept + read;
        mark_ = base + markAt;
        p_ = mark_;
        if (recording_)
            record_start_ = base + recordAt;
    }

    void Document()
    {
        mark_ = p_;
        Take([this] { Declaration(); });
        bool rooted = false;
        for (;;) {
            mark_ = p_;
            Take([this, rooted] {
                PassOver([](uint32_t c) { return !IsSpace(c); });
                if (p_ < end_ && (rooted || Peek() != '<'))
                    throw Decline{};
            });
            if (p_ >= end_)
                break;
            ++p_;
            Element();
            rooted = true;
        }
        if (!rooted)
            throw Decline{};
    }

    // From the name in the root's start tag to the end of its end tag.
    void Element()
    {
        open_.clear();
        open_names_.clear();
        skipping_ = 0;
        recording_ = false;
        mark_ = p_ - 1; // the root's '<'
        Take([this] {
            ++p_;
            StartTag();
        });
        while (!open_.empty()) {
            mark_ = p_;
            Take([this] {
                // Content up to the next tag: text is passed over.
                PassOver([](uint32_t c) { return c == '<'; });
                if (p_ >= end_)
                    throw Decline{};
                mark_ = p_;
                ++p_;
                if (Peek() == '/') {
                    EndTag();
                    return;
                }
                if (!IsNameStart(Peek()))
                    throw Decline{};
                StartTag();
            });
        }
    }

    // From the name after the '<'.
    void StartTag()
    {
        const Unit* tagStart = p_ - 1;
        uint32_t length;
        const Unit* name = Name(length);
        const bool empty = Attributes(false);
        if (open_.size() >= static_cast<size_t>(kMaxXmlDepth))
            throw Decline{};
        Mode mode = Mode::Skipped;
        if (skipping_ == 0) {
            views_.clear();
            for (const Pending& a : attrs_)
                views_.push_back({std::string_view(names_.data() + a.name_offset, a.name_length),
                                  std::wstring_view(values_.data() + a.value_offset, a.value_length)});
            tag_.assign(name, name + length);
            switch (handler_.StartElement(tag_, views_)) {
            case XmlElementHandler::Visit::Children: mode = Mode::Reported; break;
            case XmlElementHandler::Visit::Skip: mode = Mode::Skipped; break;
            case XmlElementHandler::Visit::Record:
                mode = Mode::Record;
                record_start_ = tagStart;
                recording_ = true;
                break;
            }
        }
        if (mode != Mode::Reported)
            ++skipping_;
        open_.push_back({static_cast<uint32_t>(open_names_.size()), length, mode});
        open_names_.append(name, name + length);
        if (empty)
            Close();
    }

    // From the '/' of an end tag.
    void EndTag()
    {
        ++p_;
        uint32_t length;
        const Unit* name = Name(length);
        const Open& top = open_.back();
        if (length != top.length || !std::equal(name, name + length, open_names_.data() + top.name,
                                                [](Unit a, char b) { return static_cast<uint32_t>(a) == static_cast<uint32_t>(b); }))
            throw Decline{};
        SkipSpace();
        Expect('>');
        Close();
    }

    // Closes the innermost open element (its end tag or "/>" just read).
    void Close()
    {
        const Open top = open_.back();
        open_.pop_back();
        open_names_.resize(top.name);
        switch (top.mode) {
        case Mode::Reported: handler_.EndElement(); break;
        case Mode::Skipped: --skipping_; break;
        case Mode::Record:
            --skipping_;
            recording_ = false;
            HandRecord();
            break;
        }
    }

    // The record element's text, from its '<' to p_, parsed by the XML layer.
    void HandRecord()
    {
        std::string utf8;
        utf8.reserve(static_cast<size_t>(p_ - record_start_) * 3);
        for (const Unit* q = record_start_; q < p_;) {
            const Unit* save = p_;
            p_ = q;
            const uint32_t c = CodePoint();
            q = p_;
            p_ = save;
            if (c < 0x80) {
                utf8.push_back(static_cast<char>(c));
            } else if (c < 0x800) {
                utf8.push_back(static_cast<char>(0xC0 | (c >> 6)));
                utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            } else if (c < 0x10000) {
                utf8.push_back(static_cast<char>(0xE0 | (c >> 12)));
                utf8.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
                utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            } else {
                utf8.push_back(static_cast<char>(0xF0 | (c >> 18)));
                utf8.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
                utf8.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
                utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            }
        }
        pugi::xml_document doc;
        if (!ParseXmlText(doc, utf8, false))
            throw Decline{};
        handler_.RecordElement(doc.document_element());
    }

    struct Pending {
        uint32_t name_offset = 0;
        uint32_t name_length = 0;
        size_t value_offset = 0;
        size_t value_length = 0;
    };

    const Unit* p_;
    const Unit* end_;
    XmlElementHandler& handler_;
    // Block reading: the window holding the units from the step's start on,
    // the source of more, and whether the text has ended (always so for a
    // text given whole).
    Utf16BlockSource* source_ = nullptr;
    std::unique_ptr<Unit[]> window_;
    size_t capacity_ = 0;
    bool eof_ = true;
    const Unit* mark_ = nullptr; // where the current step starts
    bool recording_ = false;     // a record element is open
    std::vector<Pending> attrs_;
    std::vector<XmlAttrView> views_;
    std::vector<Open> open_;
    std::wstring values_;
    std::string names_;
    std::string open_names_; // the open elements' names, one after another
    std::string tag_;
    int skipping_ = 0; // open elements that are not reported
    const Unit* record_start_ = nullptr;
};

} // namespace

bool ScanXmlUtf16(const void* text, size_t units, XmlElementHandler& handler)
{
    // The units are read in place; nothing writes the buffer while it is
    // scanned.
    return Scanner<char16_t>(static_cast<const char16_t*>(text), units, handler).Run();
}

bool ScanXmlUtf16Blocks(Utf16BlockSource& source, size_t blockUnits, XmlElementHandler& handler)
{
    return Scanner<char16_t>(source, blockUnits, handler).Run();
}

bool ScanXmlWide(const wchar_t* text, size_t count, XmlElementHandler& handler)
{
    return Scanner<wchar_t>(text, count, handler).Run();
}

void WalkXmlElements(pugi::xml_node element, XmlElementHandler& handler)
{
    std::vector<std::wstring> values;
    std::vector<XmlAttrView> views;
    values.clear();
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute())
        values.push_back(XmlWide(a.value()));
    size_t i = 0;
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute(), ++i)
        views.push_back({a.name(), values[i]});
    switch (handler.StartElement(element.name(), views)) {
    case XmlElementHandler::Visit::Skip: return;
    case XmlElementHandler::Visit::Record: handler.RecordElement(element); return;
    case XmlElementHandler::Visit::Children: break;
    }
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            WalkXmlElements(child, handler);
    handler.EndElement();
}
