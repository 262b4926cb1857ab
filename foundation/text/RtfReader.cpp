/*
 * Turns RTF bytes into paragraphs and runs in a single forward pass. Run takes one token at a time
 * and keeps a stack of group states, so that formats, indents and destinations set inside a group
 * end with it. Text bytes gather in pending_, and FlushText decodes them before a control word or
 * group boundary takes effect, so they keep the format they were read under. Decoded characters
 * pass through Emit into the open paragraph, paragraph marks move that paragraph into the
 * document, and both are counted against the length limit that stops the loop.
 */
#include "foundation/text/RtfReader.h"

#include "foundation/text/Cp932.h"
#include "foundation/text/Numbers.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace {

// Indents beyond the widest page RTF knows (22 inches) are clamped there.
constexpr int32_t kMaxIndent = 31680;
// "\ucN" beyond this counts as this many fallback characters.
constexpr int32_t kMaxUnicodeSkip = 16;
// Letters of a control word kept for matching; RTF words are at most 32 long.
constexpr size_t kMaxWordLength = 32;

enum class Destination { Text, Skip, ColorTable };

// What a group inherits and what its end undoes: OpenGroup copies the parent's state and
// CloseGroup pops the copy. Indents live here too, so a paragraph takes those in force at its
// closing mark, not at its first character.
struct GroupState {
    RtfCharFormat format;
    int32_t left_indent = 0;
    int32_t right_indent = 0;
    int32_t first_indent = 0;
    int32_t unicode_skip = 1;
    Destination destination = Destination::Text;
};

// Destinations whose content is not text of the document.
constexpr std::array<std::string_view, 40> kSkippedDestinations = {
    "fonttbl", "stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf", "footer",
    "footerl", "footerr", "footerf", "footnote", "filetbl", "listtable", "listoverridetable", "revtbl",
    "rsidtbl", "xmlnstbl", "themedata", "colorschememapping", "datastore", "latentstyles", "generator",
    "fldinst", "author", "operator", "title", "subject", "keywords", "comment", "doccomm", "userprops",
    "nonshppict", "shppict", "xe", "tc", "txe", "pn"};

struct SymbolWord {
    std::string_view word;
    wchar_t character;
};
constexpr std::array<SymbolWord, 10> kSymbolWords = {{
    {"emdash", L'\u2014'},
    {"endash", L'\u2013'},
    {"bullet", L'\u2022'},
    {"lquote", L'\u2018'},
    {"rquote", L'\u2019'},
    {"ldblquote", L'\u201C'},
    {"rdblquote", L'\u201D'},
    {"emspace", L'\u2003'},
    {"enspace", L'\u2002'},
    {"qmspace", L'\u2005'},
}};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) { return HexDigitValue(static_cast<unsigned char>(c)); }

// Underline styles are folded into one flag: "uldb" or "ulwave" underlines just as "ul" does.
// "ulnone" is left out because it switches off, "ulc" because it carries a colour.
bool IsUnderlineWord(std::string_view word)
{
    return word.size() >= 2 && word.substr(0, 2) == "ul" && word != "ulnone" && word != "ulc";
}

class Reader {
public:
    Reader(std::string_view rtf, RtfDocument& document) : in_(rtf), doc_(document) {}

    void Run()
    {
        while (pos_ < in_.size() && !done_ && !full_) {
            const char c = in_[pos_++];
            switch (c) {
            case '{': OpenGroup(); break;
            case '}': CloseGroup(); break;
            case '\\': ReadControl(); break;
            // Line ends in the source are not text. They neither flush pending_ nor use up a
            // fallback character, so a double-byte character may be split across two source lines.
            case '\r':
            case '\n': break;
            default: TextByte(static_cast<unsigned char>(c)); break;
            }
        }
        Finish();
    }

private:
    GroupState& State() { return stack_.back(); }

    // Also true with no group open, so State() may be used once this has returned false.
    bool Skipping() const
    {
        return overflow_ > 0 || stack_.empty() || stack_.back().destination == Destination::Skip;
    }

    void OpenGroup()
    {
        FlushText();
        pending_skip_ = 0;
        // Past the depth limit groups are only counted, not stored. With 256 on the stack, two
        // further "{" make overflow_ 2 and two "}" bring it back to 0, so the braces stay paired
        // and the 256th group goes on where it was.
        if (overflow_ > 0 || stack_.size() >= kRtfMaxGroupDepth) {
            ++overflow_;
            return;
        }
        GroupState child = stack_.empty() ? GroupState{} : stack_.back();
        // A group nested in the colour table adds no entries; a ";" inside it must not shift the
        // numbering of the colours.
        if (child.destination == Destination::ColorTable)
            child.destination = Destination::Skip;
        stack_.push_back(child);
    }

    void CloseGroup()
    {
        FlushText();
        pending_skip_ = 0;
        if (overflow_ > 0) {
            --overflow_;
            return;
        }
        // The outermost state stays on the stack, because Finish may still close a paragraph and
        // takes its indents from State().
        if (stack_.size() <= 1) {
            // The outermost group ends the document; what follows is ignored.
            done_ = true;
            return;
        }
        stack_.pop_back();
    }

    void ReadControl()
    {
        if (pos_ >= in_.size())
            return;
        const char c = in_[pos_];
        if (!IsLetter(c)) {
            ++pos_;
            ControlSymbol(c);
            return;
        }
        const size_t begin = pos_;
        while (pos_ < in_.size() && IsLetter(in_[pos_]))
            ++pos_;
        const std::string_view word = in_.substr(begin, std::min(pos_ - begin, kMaxWordLength + 1));
        bool hasParam = false;
        int64_t param = 0;
        bool negative = false;
        if (pos_ + 1 < in_.size() && in_[pos_] == '-' && IsDigit(in_[pos_ + 1])) {
            negative = true;
            ++pos_;
        }
        while (pos_ < in_.size() && IsDigit(in_[pos_])) {
            hasParam = true;
            // Digits past the 32-bit range are consumed but no longer added. The last
            // multiplication starts from at most 2147483647, so param stays far inside 64 bits,
            // and after the clamp below its negation fits an int32_t.
            if (param <= INT32_MAX)
                param = param * 10 + (in_[pos_] - '0');
            ++pos_;
        }
        param = std::min<int64_t>(param, INT32_MAX);
        if (negative)
            param = -param;
        if (pos_ < in_.size() && in_[pos_] == ' ')
            ++pos_;
        ControlWord(word, hasParam, static_cast<int32_t>(param));
    }

    void ControlSymbol(char c)
    {
        // A hex byte joins pending_ without a flush: "\'82\'a0" gathers 0x82 and 0xA0, which code
        // page 932 decodes together as U+3042. A single digit counts with its own value; without
        // digits nothing is added.
        if (c == '\'') {
            int value = 0;
            int digits = 0;
            while (digits < 2 && pos_ < in_.size() && HexValue(in_[pos_]) >= 0) {
                value = value * 16 + HexValue(in_[pos_]);
                ++pos_;
                ++digits;
            }
            if (digits > 0)
                TextByte(static_cast<unsigned char>(value));
            return;
        }
        // Gathered as bytes without a flush, since 0x5C, 0x7B and 0x7D can also be the second byte
        // of a double-byte character.
        if (c == '\\' || c == '{' || c == '}') {
            TextByte(static_cast<unsigned char>(c));
            return;
        }
        FlushText();
        if (pending_skip_ > 0) {
            --pending_skip_;
            return;
        }
        // The rest of the group is skipped, even when the destination named next is one that
        // ControlWord knows, because Skipping() makes it return first.
        if (c == '*') {
            if (!stack_.empty() && overflow_ == 0)
                State().destination = Destination::Skip;
            return;
        }
        if (Skipping() || State().destination != Destination::Text)
            return;
        switch (c) {
        case '~': Emit(L'\u00A0'); break;
        case '_': Emit(L'\u2011'); break;
        case '\r':
        case '\n': Paragraph(); break;
        default: break; // "\-", "\:", "\|" and unknown symbols show nothing
        }
    }

    void ControlWord(std::string_view word, bool hasParam, int32_t param)
    {
        FlushText();
        // Has to come before the checks for fallback text and skipped groups: the data may hold
        // braces and backslashes that would upset the group count if read as RTF.
        if (word == "bin") {
            // Binary data: skipped whole, whatever group it stands in.
            const size_t count = hasParam && param > 0 ? static_cast<size_t>(param) : 0;
            pos_ += std::min(count, in_.size() - pos_);
            return;
        }
        if (pending_skip_ > 0) {
            --pending_skip_;
            return;
        }
        if (Skipping())
            return;
        GroupState& state = State();
        if (state.destination == Destination::ColorTable) {
            const uint8_t value = static_cast<uint8_t>(std::clamp<int32_t>(param, 0, 255));
            if (word == "red")
                entry_.red = value;
            else if (word == "green")
                entry_.green = value;
            else if (word == "blue")
                entry_.blue = value;
            else
                return;
            entry_seen_ = true;
            return;
        }
        // A bare toggle switches on, as does a number other than 0: "\b" and "\b1" set bold, "\b0"
        // clears it.
        const bool on = !hasParam || param != 0;
        if (word == "par" || word == "sect" || word == "page")
            Paragraph();
        else if (word == "line")
            Emit(kRtfLineBreak);
        else if (word == "tab")
            Emit(L'\t');
        else if (word == "u")
            Unicode(param);
        else if (word == "uc")
            state.unicode_skip = std::clamp<int32_t>(param, 0, kMaxUnicodeSkip);
        else if (word == "b")
            state.format.bold = on;
        else if (word == "i")
            state.format.italic = on;
        else if (word == "strike" || word == "striked")
            state.format.strike = on;
        else if (word == "ulnone")
            state.format.underline = false;
        else if (IsUnderlineWord(word))
            state.format.underline = on;
        else if (word == "cf")
            state.format.text_color = ColorAt(param);
        else if (word == "cb" || word == "highlight")
            state.format.back_color = param == 0 ? std::nullopt : ColorAt(param);
        else if (word == "plain")
            state.format = RtfCharFormat{};
        else if (word == "pard") {
            // Only the indents are reset. The character format runs on into the next paragraph
            // until another word changes it, and WriteRtf relies on that.
            state.left_indent = 0;
            state.right_indent = 0;
            state.first_indent = 0;
        } else if (word == "li")
            state.left_indent = std::clamp(param, -kMaxIndent, kMaxIndent);
        else if (word == "ri")
            state.right_indent = std::clamp(param, -kMaxIndent, kMaxIndent);
        else if (word == "fi")
            state.first_indent = std::clamp(param, -kMaxIndent, kMaxIndent);
        else if (word == "colortbl") {
            state.destination = Destination::ColorTable;
            colors_.clear();
            entry_ = RtfColor{};
            entry_seen_ = false;
        } else if (std::find(kSkippedDestinations.begin(), kSkippedDestinations.end(), word) !=
                   kSkippedDestinations.end())
            state.destination = Destination::Skip;
        else {
            for (const SymbolWord& symbol : kSymbolWords)
                if (symbol.word == word) {
                    Emit(symbol.character);
                    break;
                }
        }
    }

    // A byte of text: literal, "\'hh", or an escaped "\\", "\{", "\}".
    void TextByte(unsigned char byte)
    {
        if (Skipping())
            return;
        if (State().destination == Destination::ColorTable) {
            // Each ";" ends an entry, and one without components stays automatic. ";\red255;"
            // makes entry 0 automatic and entry 1 pure red, so "\cf1" gives red.
            if (byte == ';') {
                if (colors_.size() < kRtfMaxColors)
                    colors_.push_back(entry_seen_ ? std::optional<RtfColor>(entry_) : std::nullopt);
                entry_ = RtfColor{};
                entry_seen_ = false;
            }
            return;
        }
        if (pending_skip_ > 0) {
            --pending_skip_;
            return;
        }
        if (byte == '\t') {
            FlushText();
            Emit(L'\t');
            return;
        }
        if (byte < 0x20 || byte == 0x7F)
            return;
        // Bytes gather until the next token, so that a double-byte character
        // written as two escapes decodes as one.
        pending_ += static_cast<char>(byte);
    }

    void FlushText()
    {
        if (pending_.empty())
            return;
        std::string bytes;
        bytes.swap(pending_);
        const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (ascii) {
            for (char c : bytes)
                Emit(static_cast<wchar_t>(c));
            return;
        }
        for (wchar_t c : WideFromCp932Bytes(bytes))
            Emit(c);
    }

    void Unicode(int32_t param)
    {
        pending_skip_ = State().unicode_skip;
        int32_t value = param;
        // The number is written as a signed 16-bit value: -10179 becomes 55357, which is 0xD83D.
        // Anything below -32768 stays negative and ends as U+FFFD.
        if (value < 0 && value >= -32768)
            value += 65536;
        if (value <= 0 || value > 0xFFFF) {
            Emit(L'\uFFFD');
            return;
        }
        if (value >= 0xD800 && value <= 0xDBFF) {
            if (high_ != 0)
                Emit(L'\uFFFD');
            high_ = value;
            return;
        }
        if (value >= 0xDC00 && value <= 0xDFFF) {
            if (high_ == 0) {
                Emit(L'\uFFFD');
                return;
            }
            // 0xD83D followed by 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. high_ is
            // cleared before Emit, which would otherwise take the pair for a broken one.
            const int32_t combined = 0x10000 + ((high_ - 0xD800) << 10) + (value - 0xDC00);
            high_ = 0;
            Emit(static_cast<wchar_t>(combined));
            return;
        }
        Emit(static_cast<wchar_t>(value));
    }

    // Appends one character to the current paragraph in the current format.
    void Emit(wchar_t c)
    {
        // A high surrogate still waiting when another character arrives is replaced by U+FFFD.
        // high_ is cleared first, or the inner call would recurse without end.
        if (high_ != 0) {
            high_ = 0;
            Emit(L'\uFFFD');
        }
        if (!Count())
            return;
        const RtfCharFormat& format = State().format;
        if (paragraph_.runs.empty() || paragraph_.runs.back().format != format)
            paragraph_.runs.push_back(RtfRun{std::wstring(), format});
        paragraph_.runs.back().text += c;
    }

    void Paragraph()
    {
        // A high surrogate without its other half belongs to the paragraph being closed, so it is
        // settled before that paragraph is moved away.
        if (high_ != 0) {
            high_ = 0;
            Emit(L'\uFFFD');
        }
        if (!Count())
            return;
        CloseParagraph();
    }

    void CloseParagraph()
    {
        if (!stack_.empty()) {
            paragraph_.left_indent = State().left_indent;
            paragraph_.right_indent = State().right_indent;
            paragraph_.first_indent = State().first_indent;
        }
        doc_.paragraphs.push_back(std::move(paragraph_));
        paragraph_ = RtfParagraph{};
    }

    // Counts one character or paragraph against the length limit.
    bool Count()
    {
        // full_ is set by the first character or paragraph beyond the limit, not by the last one
        // that fits.
        if (length_ >= kRtfMaxTextLength) {
            full_ = true;
            return false;
        }
        ++length_;
        return true;
    }

    void Finish()
    {
        if (!full_) {
            FlushText();
            if (high_ != 0) {
                high_ = 0;
                Emit(L'\uFFFD');
            }
        }
        // The paragraph mark that ends the text closes the last paragraph
        // rather than starting an empty one.
        if (!paragraph_.runs.empty() || doc_.paragraphs.empty())
            CloseParagraph();
    }

    // An index outside the table, a negative one included, gives the automatic colour. The value
    // is looked up when the word is read, so the colour table has to come before its use.
    std::optional<RtfColor> ColorAt(int32_t index) const
    {
        if (index < 0 || static_cast<size_t>(index) >= colors_.size())
            return std::nullopt;
        return colors_[static_cast<size_t>(index)];
    }

    std::string_view in_;
    RtfDocument& doc_;
    size_t pos_ = 0;
    std::vector<GroupState> stack_;
    size_t overflow_ = 0;
    bool done_ = false;
    bool full_ = false;
    size_t length_ = 0;
    RtfParagraph paragraph_;
    std::string pending_;
    int32_t pending_skip_ = 0;
    int32_t high_ = 0;
    std::vector<std::optional<RtfColor>> colors_;
    RtfColor entry_;
    // Tells an entry with components, even a black one, from an empty entry that stays automatic.
    bool entry_seen_ = false;
};

} // namespace

bool ReadRtf(std::string_view rtf, RtfDocument& document)
{
    document.paragraphs.clear();
    size_t start = 0;
    while (start < rtf.size() && (rtf[start] == ' ' || rtf[start] == '\t' || rtf[start] == '\r' || rtf[start] == '\n'))
        ++start;
    // Only five characters are compared, so the version number is not checked. The leading "{"
    // also means that Run opens a group before anything needs State().
    if (rtf.substr(start, 5) != "{\\rtf") {
        document.paragraphs.emplace_back();
        return false;
    }
    Reader(rtf.substr(start), document).Run();
    return true;
}
