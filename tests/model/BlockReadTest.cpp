// Reading a task file block by block gives what reading it whole gives: the
// scanner's events with the text handed over in pieces of every size, and
// Load's tree, record, errors and questions with read blocks of every size.
#include "model/TaskFile.h"
#include "model/XmlScanner.h"

#include "foundation/io/FileApi.h"
#include "foundation/text/Cp932.h"
#include "foundation/text/Unicode.h"

#include "TaskFileSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// ---- the scanner -------------------------------------------------------------------------------

// Writes down every event as a line; elements named "rec" are recorded,
// those named "skip" skipped.
class EventLog : public XmlElementHandler {
public:
    std::string log;

    // The start line is logged before the name decides the visit, so a recorded or skipped element
    // still leaves its name and attributes in the log.
    Visit StartElement(std::string_view name, std::span<const XmlAttrView> attributes) override
    {
        log += "<" + std::string(name);
        for (const XmlAttrView& a : attributes)
            log += " " + std::string(a.name) + "=[" + Utf8FromWide(std::wstring(a.value)) + "]";
        log += "\n";
        if (name == "rec")
            return Visit::Record;
        if (name == "skip")
            return Visit::Skip;
        return Visit::Children;
    }
    // The line carries no name, so nesting shows only through the order of the lines; a missing or
    // extra end still makes two logs differ.
    void EndElement() override { log += ">\n"; }
    void RecordElement(pugi::xml_node element) override
    {
        std::ostringstream out;
        // Raw format adds no indentation or line breaks, so the line depends on the recorded tree
        // alone.
        element.print(out, "", pugi::format_raw);
        log += "record " + out.str() + "\n";
    }
};

// Hands the text over `step` units at a time (the last piece shorter), never
// more than the scanner has room for.
class PieceSource : public Utf16BlockSource {
public:
    // Keeps a reference to the text, which must outlive the source. A step of 0 would return 0
    // units at once, just as at the end of the text.
    PieceSource(const std::u16string& text, size_t step) : text_(text), step_(step) {}
    size_t Read(char16_t* to, size_t room) override
    {
        // The smallest of the three limits wins. Ten units with step 4 and room 8 come as 4, 4 and
        // 2, and after that 0, because nothing is left.
        const size_t n = std::min({step_, room, text_.size() - at_});
        std::copy_n(text_.data() + at_, n, to);
        at_ += n;
        return n;
    }

private:
    const std::u16string& text_;
    const size_t step_;
    size_t at_ = 0;
};

struct Scan {
    bool read = false;
    std::string log;
};

Scan ScanWhole(const std::u16string& text)
{
    EventLog events;
    Scan out;
    out.read = ScanXmlUtf16(text.data(), text.size(), events);
    out.log = events.log;
    return out;
}

// The two sizes act independently: step caps what the source gives per call, blockUnits is the
// size handed to the scanner. Either one can place an edge inside a token.
Scan ScanInPieces(const std::u16string& text, size_t step, size_t blockUnits)
{
    EventLog events;
    PieceSource source(text, step);
    Scan out;
    out.read = ScanXmlUtf16Blocks(source, blockUnits, events);
    out.log = events.log;
    return out;
}

// Widens one char to one UTF-16 unit, which is right for ASCII letters only.
std::u16string LongName(char c, size_t n) { return std::u16string(n, static_cast<char16_t>(c)); }

TEST(BlockScan, PiecesOfEverySizeGiveTheWholeTextsEvents)
{
    struct Case {
        const char* what;
        std::u16string text;
        bool read; // the scanner reads it to its end
    };
    // With this value the start tag of the long case takes 4206 units (names of 700 and 500, 3000
    // here, 6 of punctuation), more than the largest window of 4096 used below.
    const std::u16string longValue = LongName('v', 3000);
    const Case cases[] = {
        {"declaration, names, values, end tags with blanks",
         u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<footprint version=\"22.0\">\r\n\t<task name=\"a\" "
         u"type='b'>\r\n\t\t<task name=\"c\"/>\r\n\t</task >\r\n</footprint >\r\n",
         true},
        {"entities and character references", u"<r a=\"&amp;&lt;&gt;&quot;&apos;\" b=\"&#65;&#x42;&#x1F600;\"/>",
         true},
        {"surrogate pairs in values", u"<r a=\"\xD83D\xDE00\xD83D\xDE01 \xD840\xDC0B\"><t b=\"\xD83D\xDE00\"/></r>", true},
        {"CR LF and tabs in values", u"<r a=\"x\r\ny\rz\n\tw\r\"/>", true},
        {"text between elements", u"<r>some text &amp; > more<t/>trailing text</r>", true},
        {"recorded elements with children",
         u"<r><rec a=\"1\"><x b=\"\x65E5\x672C\"/><y>t</y></rec><t/><rec/><rec c=\"\xD83D\xDE00\">x</rec></r>", true},
        {"skipped elements", u"<r><skip><a><b/></a></skip><t a=\"1\"/></r>", true},
        {"long names and values",
         u"<" + LongName('n', 700) + u" " + LongName('a', 500) + u"=\"" + longValue + u"\"></" + LongName('n', 700) +
             u">",
         true},
        {"many blanks around the root", u"   " + std::u16string(2000, u' ') + u"<r/>" + std::u16string(3000, u'\n'),
         true},
        {"no declaration, blank before the root", u"\r\n<r/>", true},
        {"a declaration without blank is no declaration", u"<?xmlx?><r/>", false},
        {"mismatched end tag", u"<r><abc></abd></r>", false},
        {"end tag shorter", u"<r><abc></ab></r>", false},
        {"unknown entity", u"<r a=\"&nbsp;\"/>", false},
        {"unpaired high surrogate", u"<r a=\"\xD83Dx\"/>", false},
        {"high surrogate at the end", u"<r a=\"x\xD83D", false},
        {"truncated in a value", u"<r><t a=\"xy", false},
        {"truncated in a name", u"<r><ta", false},
        {"truncated in content", u"<r><t/>text", false},
        {"text after the root", u"<r/>  x", false},
        {"comment", u"<r><!-- c --></r>", false},
        {"empty", u"", false},
        {"blank only", u"   ", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const Scan whole = ScanWhole(test.text);
        EXPECT_EQ(whole.read, test.read);
        // Step 1 puts an edge between any two units, surrogate halves included; 100000 is longer
        // than every text here, so only the room limits a read.
        for (size_t step : {1, 2, 3, 4, 5, 7, 8, 13, 64, 1000, 100000}) {
            for (size_t block : {1, 2, 3, 8, 16, 4096}) {
                SCOPED_TRACE("step " + std::to_string(step) + " window " + std::to_string(block));
                const Scan pieces = ScanInPieces(test.text, step, block);
                ASSERT_EQ(pieces.read, whole.read);
                // After a failed scan only the result has to agree. The events reported before the
                // failure are not compared.
                if (whole.read) {
                    ASSERT_EQ(pieces.log, whole.log);
                }
            }
        }
    }
}

// ---- Load ---------------------------------------------------------------------------------------

struct LoadOutcome {
    bool ok = false;
    TaskFileError error = TaskFileError::None;
    int format = 0;
    // Filled only after a successful load, like the written bytes; failed loads keep the defaults,
    // so two of them compare equal here.
    uint32_t size = 0;
    bool refused = false;
    bool scanned = false;
    std::vector<std::wstring> boxes;
    std::string written;
};

struct BlockLoad : TaskFileFixture {
    TempFolder folder;
    // Initialised from the folder, which must therefore stay declared before it.
    std::filesystem::path plan = folder.path() / "plan.xhc5";

    // The block size is set through a static function and would outlast the fixture, so it is
    // reset here even when a failed assertion ends a test early.
    ~BlockLoad() override { CTaskFile::SetReadBlockBytesForTests(0); }

    // Loads the bytes from a file with read blocks of `block` bytes (0: one
    // block larger than the file, so the file is read whole); the random
    // parts of a reading are taken from `like` when given.
    LoadOutcome LoadWith(const std::string& bytes, size_t block, CTaskFile* like = nullptr, CTaskFile* keep = nullptr)
    {
        {
            // The inner scope closes the stream, so all bytes are in the file before it is opened
            // for loading. Truncating matters because every load reuses the same path.
            std::ofstream out(plan, std::ios::binary | std::ios::trunc);
            out << bytes;
        }
        // One byte more than the content, so 100 bytes get a block of 101; the extra byte also
        // keeps the size above 0 for empty content.
        CTaskFile::SetReadBlockBytesForTests(block ? block : bytes.size() + 1);
        // One fixture serves many loads, so boxes from the previous load must not count for this
        // one.
        ui.boxes.clear();
        VornApp::FileHandle handle = VornApp::CreateFileRetry(VornApp::kOpenExisting, VornApp::kFileAttributeNormal,
                                                              plan.wstring(), VornApp::kGenericRead, false);
        EXPECT_TRUE(handle.IsValid());
        CTaskFile local;
        // With keep, the loaded file stays with the caller after the return; otherwise it is gone
        // with the local one, which is why the outcome is copied out.
        CTaskFile& file = keep ? *keep : local;
        LoadOutcome out;
        out.ok = file.Load(plan.wstring().c_str(), handle);
        out.error = file.last_error;
        out.format = file.format_version;
        out.refused = file.newer_refused;
        out.scanned = file.scanned;
        for (const auto& box : ui.boxes)
            out.boxes.push_back(box.text);
        if (out.ok) {
            out.size = file.file_info.size;
            out.written = WrittenAgain(file, like);
        }
        return out;
    }

    // Every block size gives the whole read's outcome.
    void ExpectSameAsWhole(const std::string& bytes, std::initializer_list<size_t> blocks)
    {
        CTaskFile first;
        // The whole read comes first because it is both the outcome to compare with and, through
        // first, the source of the random parts for each later read.
        const LoadOutcome whole = LoadWith(bytes, 0, nullptr, &first);
        for (size_t block : blocks) {
            SCOPED_TRACE("block " + std::to_string(block));
            const LoadOutcome read = LoadWith(bytes, block, &first);
            EXPECT_EQ(read.ok, whole.ok);
            EXPECT_EQ(read.error, whole.error);
            EXPECT_EQ(read.format, whole.format);
            EXPECT_EQ(read.size, whole.size);
            EXPECT_EQ(read.refused, whole.refused);
            EXPECT_EQ(read.scanned, whole.scanned); // not left to the XML layer at an edge
            EXPECT_EQ(read.boxes, whole.boxes);
            // Compared as a bool so that a mismatch does not print both files in full.
            EXPECT_TRUE(read.written == whole.written);
        }
    }
};

std::string Utf16Bytes(const std::wstring& text, bool mark = true)
{
    // The mark is the little-endian one, matching the byte order of the text appended after it.
    std::string bytes = mark ? "\xFF\xFE" : "";
    AppendUtf16LE(bytes, text);
    return bytes;
}

// A file of `count` tasks in folders, with everything a block edge can cut:
// Japanese names, surrogate pairs, references, line ends in values, records
// (attachments, rules) and long values.
std::wstring GeneratedFile(int count, const std::wstring& lineEnd = L"\r\n")
{
    std::wstring text = L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + lineEnd +
                        L"<footprint version=\"22.0\" id=\"AAAAAAAAAAAAAAAAAAAAAA\">" + lineEnd;
    // Every 50 tasks share a folder: it opens before tasks 0, 50, 100 and closes after 49, 99 or
    // the last task, so any count leaves the tags balanced.
    for (int i = 0; i < count; ++i) {
        const std::wstring n = std::to_wstring(i);
        if (i % 50 == 0)
            text += L"\t<task name=\"フォルダ" + n + L"\" folder=\"1\">" + lineEnd;
        // The type value stands in single quotes and holds a double quote, so the reader must
        // remember which quote opened it. The day runs from 1 to 9 and so fits the single digit
        // after the 0.
        text += L"\t\t<task name=\"タスク\U0001F600" + n + L" &amp; &#x1F601; 'q'\" comment=\"行1&#13;&#10;行2\t" + n +
                L"\" type='種別\"" + n + L"\' begin=\"2024/03/0" + std::to_wstring(1 + i % 9) + L"\"";
        // 200 to 499 characters, or 400 to 998 bytes in UTF-16, so the value spans many of the
        // smaller read blocks.
        if (i % 7 == 0)
            text += L" properties=\"" + std::wstring(200 + i % 300, L'長') + L"\"";
        // A task with an attachment needs its own end tag, the others close themselves. The number
        // added to the id runs from 10 to 89, which keeps every id the same length.
        if (i % 11 == 0)
            text += L">" + lineEnd + L"\t\t\t<att id=\"{00000000-0000-0000-0000-0000000000" +
                    std::to_wstring(10 + i % 80) + L"}\" name=\"資料" + n + L".pdf\" size=\"" + n + L"\"/>" + lineEnd +
                    L"\t\t</task>" + lineEnd;
        else
            text += L"/>" + lineEnd;
        if (i % 50 == 49 || i + 1 == count)
            text += L"\t</task>" + lineEnd;
    }
    text += L"</footprint>" + lineEnd;
    return text;
}

TEST_F(BlockLoad, FilesOfEveryFormReadAsTheyDoWhole)
{
    const std::wstring small = GeneratedFile(12);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Runs of 200 or 300 blanks lengthen the short cases: 200 blanks are 400 bytes, so blocks of
    // up to 255 bytes need several reads. The single "<" added after UTF-16 bytes leaves half a
    // unit at the end.
    const Case cases[] = {
        {"UTF-16 with CR LF", Utf16Bytes(small)},
        {"UTF-16 with LF", Utf16Bytes(GeneratedFile(12, L"\n"))},
        {"UTF-16 with CR", Utf16Bytes(GeneratedFile(12, L"\r"))},
        {"UTF-16 on one line", Utf16Bytes(GeneratedFile(12, L""))},
        {"UTF-16 with an odd last byte", Utf16Bytes(small) + "<"},
        {"UTF-16 ending at a zero unit", Utf16Bytes(small + L"\0garbage<<<"s)},
        {"UTF-16 ending at a zero unit at once", Utf16Bytes(L"\0" + small)},
        {"UTF-16 ending at a zero unit before a long rest", Utf16Bytes(small + L"\0"s + small)},
        {"UTF-16 without the byte order mark", Utf16Bytes(small, false)},
        {"UTF-16 big-endian mark", "\xFE\xFF" + Utf16Bytes(small, false)},
        {"code page 932", Cp932FromWide(small)},
        {"code page 932 with a zero", Cp932FromWide(small) + std::string("\0<<<", 4)},
        {"the XML layer reads it (comment)",
         Utf16Bytes(L"<footprint version=\"22.0\"><!-- c --><task name=\"x\"/>" + std::wstring(300, L' ') +
                    L"</footprint>")},
        {"newer format", Utf16Bytes(L"<footprint version=\"30.1\"><task name=\"t\"/></footprint>" +
                                    std::wstring(200, L' '))},
        {"not a task file", Utf16Bytes(L"<calendar><day/></calendar>" + std::wstring(200, L' '))},
        {"not XML", Utf16Bytes(std::wstring(300, L'x'))},
        {"truncated", Utf16Bytes(small.substr(0, small.size() / 2))},
        {"unreadable value", Utf16Bytes(L"<footprint><task priority=\"x\"/>" + std::wstring(200, L' ') +
                                        L"</footprint>")},
        {"too deep", [] {
             // As many end tags as start tags, so the depth is the only unusual thing about this
             // text.
             std::wstring deep = L"<footprint>";
             for (int i = 0; i < 300; ++i)
                 deep += L"<task>";
             for (int i = 0; i < 300; ++i)
                 deep += L"</task>";
             return Utf16Bytes(deep + L"</footprint>");
         }()},
    };
    // Both answers are tried, so what follows a question is compared as well.
    for (const bool yes : {false, true}) {
        ui.answer = yes ? MsgAnswer::Yes : MsgAnswer::No;
        for (const Case& test : cases) {
            SCOPED_TRACE(std::string(test.what) + (yes ? " (yes)" : " (no)"));
            // Odd sizes split a two-byte unit between blocks, and a block of 1 byte never holds a
            // whole one.
            ExpectSameAsWhole(test.bytes, {1, 2, 3, 5, 8, 17, 64, 255, 1024, 4099});
        }
    }
}

TEST_F(BlockLoad, EveryCutOfASmallFileReadsAsItDoesWhole)
{
    // Each length of a file cut short, and each single damaged unit, with
    // blocks of a few bytes: the edges fall everywhere in it.
    const std::string bytes = Utf16Bytes(GeneratedFile(3));
    // 18 bytes are the mark and the first eight units, "<?xml ve". Beyond 400 the step of 5 saves
    // time and, being odd, still alternates between cuts at a unit's edge and inside it.
    for (size_t n = 18; n <= bytes.size(); n += n < 400 ? 1 : 5) {
        SCOPED_TRACE("cut at " + std::to_string(n));
        ExpectSameAsWhole(bytes.substr(0, n), {6, 13});
    }
    // Starts after the byte order mark. The odd step hits low and high bytes in turn: 2 is a low
    // byte, 11 a high one, 20 low again.
    for (size_t at = 2; at < bytes.size(); at += 9) {
        SCOPED_TRACE("damaged at " + std::to_string(at));
        std::string damaged = bytes;
        // The XOR always changes the byte. At 2 it turns "<", which is 0x3C, into a zero unit.
        damaged[at] = static_cast<char>(damaged[at] ^ 0x3C);
        ExpectSameAsWhole(damaged, {10});
    }
}

TEST_F(BlockLoad, LargeFilesReadAsTheyDoWhole)
{
    const std::string bytes = Utf16Bytes(GeneratedFile(3000));
    // Makes sure the file is larger than the largest block below, 524288 bytes, so that every size
    // needs more than one read.
    ASSERT_GT(bytes.size(), 1000000u);
    ExpectSameAsWhole(bytes, {1021, 4096, 65537, 512u << 10});
    // The writer's own bytes of what was read.
    const LoadOutcome read = LoadWith(bytes, 4096);
    ASSERT_TRUE(read.ok);
    EXPECT_TRUE(read.scanned);
    EXPECT_EQ(read.size, bytes.size());
    // Feeds the writer's output back in, so its own layout is read across block edges too, not
    // just the generated one.
    ExpectSameAsWhole(read.written, {7777});
}

// Reads that fail from the n-th on, as a failing disk gives them.
class FailingReads : public vt::FileCalls {
public:
    explicit FailingReads(int from) : from_(from) {}
    ssize_t Read(int fd, void* data, size_t size) override
    {
        // Counts before comparing, so with from 5 the reads 1 to 4 go through and the fifth and
        // all later ones fail.
        if (++reads >= from_) {
            // Follows the POSIX read convention: -1 as the result, with the reason in errno.
            errno = EIO;
            return -1;
        }
        return vt::FileCalls::Read(fd, data, size);
    }
    int reads = 0;

private:
    int from_;
};

TEST_F(BlockLoad, AReadThatFailsPartWayFailsTheLoad)
{
    const std::string bytes = Utf16Bytes(GeneratedFile(3000));
    // The file has far more than five blocks of 4096 bytes, so the failure comes after some of the
    // text has already been read.
    FailingReads calls(5);
    vt::SetFileCallsForTests(&calls);
    const LoadOutcome read = LoadWith(bytes, 4096);
    // Taken out before the checks, so that no later file access goes through an object that ends
    // with this test.
    vt::SetFileCallsForTests(nullptr);
    // Shows that the failing reads were really reached; without this the load could have failed
    // for some other reason.
    EXPECT_GE(calls.reads, 5) << "the blocks were read past the file API";
    EXPECT_FALSE(read.ok);
    // The failed read must be reported as such, not taken for the end of a shorter file.
    EXPECT_EQ(read.error, TaskFileError::ReadFailed);
}

} // namespace
