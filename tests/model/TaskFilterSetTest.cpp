/*
 * Exercises an ordered list of filters and the XML file that stores it. The list tests edit by
 * index and compare the order as comma-joined names. The file tests go from a set through Save to
 * raw bytes, and through Load or Import back to a set, all inside the fixture's directory. Load
 * remembers its path for later calls without one and appends to what the set holds, while Import
 * merges by name and leaves the path alone. Save with an explicit path does not change the
 * remembered one.
 */
#include "model/TaskFilterSet.h"

#include "foundation/text/Unicode.h"
#include "model/TaskFilterConditionDate.h"
#include "model/TaskFilterConditionMonth.h"
#include "model/TaskFilterConditionPriority.h"
#include "model/TaskFilterConditionState.h"
#include "model/TaskFilterConditionText.h"
#include "model/XmlDom.h"

#include "TaskFilterSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// ---- the list ------------------------------------------------------------------------------

TEST_F(FilterSetTest, GetOutOfRangeGivesTheDefaultFilter)
{
    // An empty set still answers Get with a usable filter, so callers need no null check for a bad
    // index.
    CTaskFilterSet set;
    TaskFilterPtr def = set.Get(0);
    ASSERT_TRUE(def);
    EXPECT_EQ(def->name, L"");
    EXPECT_FALSE(def->remove_empty);
    TaskPtr task = CTask::Create();
    task->name = L"anything";
    // A filter without conditions lets the task through.
    EXPECT_TRUE(def->Match(TaskMatchContext{task.get(), nullptr}));
    Fill(set, {L"F0"});
    // The handles themselves are compared: both ends of the range give back the same default
    // filter as before the set was filled. With one filter held, index 1 is just past the end.
    EXPECT_EQ(set.Get(-1), def);
    EXPECT_EQ(set.Get(1), def);
    EXPECT_EQ(set.Get(0)->name, L"F0");
}

TEST_F(FilterSetTest, InsertReplaceRemoveStoreClones)
{
    // An index from 0 to count - 1 puts the new filter in front of the one there; anything else
    // appends. With three filters, 2 gives F0,F1,X,F2, while 3, 6 and the negative values put X
    // last.
    struct Case {
        int index;
        const wchar_t* expected;
    } cases[] = {{-5, L"F0,F1,F2,X"}, {-1, L"F0,F1,F2,X"}, {6, L"F0,F1,F2,X"},
                 {3, L"F0,F1,F2,X"},  {0, L"X,F0,F1,F2"},  {2, L"F0,F1,X,F2"}};
    for (const Case& c : cases) {
        CTaskFilterSet set;
        Fill(set, {L"F0", L"F1", L"F2"});
        set.Insert(*Named(L"X"), c.index);
        EXPECT_EQ(Names(set), c.expected) << c.index;
    }

    CTaskFilterSet set;
    TaskFilterPtr mine = Named(L"mine");
    set.Insert(*mine, -1);
    // The set keeps a copy that includes the condition tree, so later edits through the caller's
    // handle reach neither the stored name nor the stored children.
    EXPECT_NE(set.Get(0), mine);
    mine->name = L"changed";
    mine->GetRoot()->children.push_back(NameContains(L"x"));
    EXPECT_EQ(set.Get(0)->name, L"mine");
    EXPECT_TRUE(set.Get(0)->GetRoot()->children.empty());

    // The set holds one filter here, so 1 is already past the end. Replace ignores an index out of
    // range instead of appending as Insert does.
    set.Replace(*Named(L"R"), 1);
    set.Replace(*Named(L"R"), -1);
    EXPECT_EQ(Names(set), L"mine");
    set.Replace(*mine, 0);
    EXPECT_EQ(Names(set), L"changed");
    EXPECT_EQ(set.Get(0)->GetRoot()->children.size(), 1u);

    // Remove ignores a bad index as well, and the count stays at 1.
    set.Remove(3);
    set.Remove(-1);
    EXPECT_EQ(set.GetCount(), 1);
    TaskFilterPtr held = set.Get(0);
    set.Remove(0);
    EXPECT_EQ(set.GetCount(), 0);
    EXPECT_EQ(held->name, L"changed") << "a caller's handle keeps the filter";
}

TEST_F(FilterSetTest, MoveTable)
{
    // The second number is the position, counted before the move, of the filter to land behind; -1
    // means the front. So {0, 2} takes F0 behind F2 and gives F1,F2,F0, and {2, 0} takes F2 behind
    // F0. A filter moved behind itself stays put, and so does the whole list when either index is
    // out of range.
    struct Case {
        int from, after;
        const wchar_t* expected;
    } cases[] = {
        {2, -1, L"F2,F0,F1"}, {0, 2, L"F1,F2,F0"}, {0, 0, L"F0,F1,F2"}, {0, 3, L"F0,F1,F2"},
        {0, -2, L"F0,F1,F2"}, {3, 0, L"F0,F1,F2"}, {1, -1, L"F1,F0,F2"}, {1, 2, L"F0,F2,F1"},
        {2, 0, L"F0,F2,F1"},  {-1, 0, L"F0,F1,F2"},
    };
    for (const Case& c : cases) {
        CTaskFilterSet set;
        Fill(set, {L"F0", L"F1", L"F2"});
        set.Move(c.from, c.after);
        EXPECT_EQ(Names(set), c.expected) << c.from << "," << c.after;
    }
}


// ---- the file ------------------------------------------------------------------------------------

TEST_F(FilterSetTest, SavedFileLayoutIsExact)
{
    CTaskFilterSet set;
    TaskFilterPtr first = Named(L"Late & <soon>");
    first->remove_empty = true;
    auto state = std::make_shared<CTaskFilterConditionState>();
    state->state = 1;
    state->negate = false;
    // The returned condition, not the local one, serves as the parent below. Passing it with true
    // nests the priority inside the state element; a null parent with false adds at the top level.
    TaskFilterConditionPtr s = first->AddCondition(nullptr, state.get(), false);
    auto prio = std::make_shared<CTaskFilterConditionPriority>();
    prio->priority = 0;
    first->AddCondition(s.get(), prio.get(), true);
    set.Insert(*first, -1);
    set.Insert(*Named(L"空"), -1);

    const std::filesystem::path path = dir_.path() / "filter.xml";
    ASSERT_TRUE(set.Save(path.wstring()));
    // State 1 and priority 0 are written as words, not numbers. The second filter shows that
    // remove_empty is left out when it is off, and that an element without children closes itself.
    // Markup characters in a name are escaped.
    const std::wstring expected =
        L"<?xml version=\"1.0\" encoding=\"UTF-16LE\" standalone=\"yes\"?>\r\n"
        L"<filterset>\r\n"
        L"\t<filter name=\"Late &amp; &lt;soon&gt;\" remove_empty=\"1\">\r\n"
        L"\t\t<condition name=\"\" class=\"state\" s=\"遅延\">\r\n"
        L"\t\t\t<condition name=\"\" class=\"priority\" p=\"緊急\"/>\r\n"
        L"\t\t</condition>\r\n"
        L"\t</filter>\r\n"
        L"\t<filter name=\"空\"/>\r\n"
        L"</filterset>\r\n";
    // Comparing raw bytes also pins the byte order mark and the CR LF line ends, which a
    // comparison of parsed content would miss.
    EXPECT_EQ(ReadBytes(path), "\xFF\xFE" + Utf16(expected));
    EXPECT_EQ(set.GetPath(), L"") << "saving with a path does not remember it";

    // An empty set still has its root element.
    CTaskFilterSet none;
    ASSERT_TRUE(none.Save(path.wstring()));
    EXPECT_EQ(ReadBytes(path), "\xFF\xFE" + Utf16(L"<?xml version=\"1.0\" encoding=\"UTF-16LE\" standalone=\"yes\"?>\r\n"
                                                   L"<filterset/>\r\n"));
}

TEST_F(FilterSetTest, SaveAndLoadRoundTrip)
{
    CTaskFilterSet set;
    TaskFilterPtr f0 = Named(L"first");
    f0->remove_empty = true;
    // A conforming XML parser turns a literal tab or line break in an attribute into a space, so
    // these come back intact only if the writer escapes them. The last character lies outside the
    // 16-bit range and takes a surrogate pair in UTF-16.
    auto text = NameContains(L"tab\there\r\nline \"q\" 𠮷");
    text->whole_word = true;
    text->negate = true;
    text->name = L"cond name";
    TaskFilterConditionPtr t = f0->AddCondition(nullptr, text.get(), false);
    auto month = std::make_shared<CTaskFilterConditionMonth>();
    month->offset = -3;
    month->length = 6;
    f0->AddCondition(t.get(), month.get(), true);
    // Negate is left as Create sets it; the check after loading expects it to be true.
    f0->AddCondition(nullptr, CTaskFilterConditionState::Create().get(), false);
    TaskFilterPtr f1 = Named(L"second");
    auto date = std::make_shared<CTaskFilterConditionDate>();
    date->begin = Ymd(2024, 2, 29);
    date->end = Ymd(2024, 3, 31);
    f1->AddCondition(nullptr, date.get(), false);
    set.Insert(*f0, -1);
    set.Insert(*f1, -1);

    const std::wstring path = (dir_.path() / "export.vflt").wstring();
    ASSERT_TRUE(set.Save(path));
    const std::string bytes = ReadBytes(path);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");

    CTaskFilterSet loaded;
    ASSERT_TRUE(loaded.Load(path));
    EXPECT_EQ(loaded.GetPath(), path);
    ASSERT_EQ(loaded.GetCount(), 2);
    TaskFilterPtr g0 = loaded.Get(0);
    EXPECT_EQ(g0->name, L"first");
    EXPECT_TRUE(g0->remove_empty);
    // The month condition is nested under the text condition, so the root has two children, not
    // three. They keep the order in which they were added.
    ASSERT_EQ(g0->GetRoot()->children.size(), 2u);
    auto& gt = static_cast<CTaskFilterConditionText&>(*g0->GetRoot()->children[0]);
    EXPECT_EQ(gt.GetType(), kConditionText);
    EXPECT_EQ(gt.text, L"tab\there\r\nline \"q\" 𠮷");
    EXPECT_EQ(gt.name, L"cond name");
    EXPECT_TRUE(gt.whole_word);
    EXPECT_TRUE(gt.negate);
    ASSERT_EQ(gt.children.size(), 1u);
    auto& gm = static_cast<CTaskFilterConditionMonth&>(*gt.children[0]);
    EXPECT_EQ(gm.offset, -3);
    EXPECT_EQ(gm.length, 6);
    auto& gs = static_cast<CTaskFilterConditionState&>(*g0->GetRoot()->children[1]);
    EXPECT_EQ(gs.GetType(), kConditionState);
    EXPECT_TRUE(gs.negate);
    TaskFilterPtr g1 = loaded.Get(1);
    EXPECT_EQ(g1->name, L"second");
    EXPECT_FALSE(g1->remove_empty);
    auto& gd = static_cast<CTaskFilterConditionDate&>(*g1->GetRoot()->children.at(0));
    EXPECT_EQ(gd.begin, Ymd(2024, 2, 29));
    EXPECT_EQ(gd.end, Ymd(2024, 3, 31));

    // Saving the loaded set gives the same bytes.
    ASSERT_TRUE(loaded.Save());
    // Equal bytes show that loading loses nothing the writer would put out, including anything not
    // checked field by field above.
    EXPECT_EQ(ReadBytes(path), bytes);

    // Loading again appends.
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ(Names(loaded), L"first,second,first,second");
    // Clear forgets the path along with the filters, so a Save without an argument then has no
    // target.
    loaded.Clear();
    EXPECT_EQ(loaded.GetCount(), 0);
    EXPECT_EQ(loaded.GetPath(), L"");
    EXPECT_FALSE(loaded.Save()) << "no remembered path";
}

TEST_F(FilterSetTest, LoadingOddFiles)
{
    const std::filesystem::path path = dir_.path() / "filter.xml";
    struct Case {
        const char* what;
        std::string bytes;
        bool result;
        const wchar_t* names;
    };
    // Stray text and unknown elements are skipped. A filter without a name attribute is still
    // loaded, with an empty name, which gives the gap in "a,,c".
    const std::wstring body = L"<filterset>\n <filter name=\"a\" remove_empty=\"0\"/>\n text\n <other/>\n"
                              L" <filter/>\n <filter name=\"c\" remove_empty=\"x\"/>\n</filterset>";
    std::string be = "\xFE\xFF";
    for (char16_t u : std::u16string(Utf16FromWide(L"<filterset><filter name=\"β\"/></filterset>"))) {
        // Big-endian puts the high byte first: β is U+03B2 and becomes 03 B2.
        be += static_cast<char>(u >> 8);
        be += static_cast<char>(u & 0xFF);
    }
    // A true result means only that the XML was well formed, so a foreign root loads successfully
    // with no filters. In the broken file, filter a comes before the error but is not kept: a
    // failed load adds nothing.
    const Case cases[] = {
        {"utf-16le with bom", "\xFF\xFE" + Utf16(body), true, L"a,,c"},
        {"utf-16le without bom", Utf16(L"<filterset><filter name=\"α\"/></filterset>"), true, L"α"},
        {"utf-16be with bom", be, true, L"β"},
        {"utf-8", "<?xml version=\"1.0\"?><filterset><filter name=\"u\"/></filterset>", true, L"u"},
        {"utf-8 with bom", "\xEF\xBB\xBF<filterset><filter name=\"v\"/></filterset>", true, L"v"},
        {"other root", "<filters><filter name=\"a\"/></filters>", true, L""},
        {"broken", "<filterset><filter name=\"a\">", false, L""},
        {"two roots", "<filterset/><filterset/>", false, L""},
        {"empty", "", false, L""},
    };
    for (const Case& c : cases) {
        WriteBytes(path, c.bytes);
        CTaskFilterSet set;
        EXPECT_EQ(set.Load(path.wstring()), c.result) << c.what;
        EXPECT_EQ(Names(set), c.names) << c.what;
        // The path is remembered even when the load fails.
        EXPECT_EQ(set.GetPath(), path.wstring()) << c.what;
    }
    CTaskFilterSet set;
    EXPECT_FALSE(set.Load((dir_.path() / "missing.xml").wstring()));
    EXPECT_EQ(set.GetCount(), 0);

    // The value "1" turns the switch on; an unreadable value such as "x" counts as off and does
    // not fail the load.
    WriteBytes(path, "<filterset><filter remove_empty=\"1\"/><filter name=\"b\" remove_empty=\"x\"/></filterset>");
    ASSERT_TRUE(set.Load(path.wstring()));
    EXPECT_TRUE(set.Get(0)->remove_empty);
    EXPECT_FALSE(set.Get(1)->remove_empty);
}

// An import brings in the file's filters behind the set's own, one filter
// per name: what the set holds already stays single, a different filter of
// a taken name comes in numbered, and the set keeps its path.
TEST_F(FilterSetTest, ImportAddsNoSecondFilterOfAName)
{
    // Builds a filter with one text condition, so two filters can share a name yet differ in their
    // text or only in remove_empty.
    auto with = [](const wchar_t* name, const wchar_t* text, bool removeEmpty = false) {
        TaskFilterPtr f = Named(name);
        f->AddCondition(nullptr, NameContains(text).get(), false);
        f->remove_empty = removeEmpty;
        return f;
    };
    const std::wstring own = (dir_.path() / "own.xml").wstring();
    const std::wstring file = (dir_.path() / "in.vflt").wstring();
    {
        CTaskFilterSet written;
        written.Insert(*with(L"a", L"1"), -1);
        written.Insert(*with(L"b", L"2"), -1);
        ASSERT_TRUE(written.Save(own));
        CTaskFilterSet exported;
        exported.Insert(*with(L"a", L"1"), -1);        // held already
        exported.Insert(*with(L"b", L"other"), -1);    // b taken by another
        exported.Insert(*with(L"b", L"2", true), -1);  // differs by its switch
        exported.Insert(*with(L"c", L"3"), -1);        // new
        ASSERT_TRUE(exported.Save(file));
    }
    CTaskFilterSet set;
    ASSERT_TRUE(set.Load(own));
    ASSERT_EQ(set.Import(file), FilterImport::Imported);
    // The file's a equals the one held and is skipped. Its first b differs from the held b in text
    // and becomes b (2). The second has the same text as the held b but another switch setting,
    // and as b (2) is now taken it becomes b (3). The new c keeps its name.
    EXPECT_EQ(Names(set), L"a,b,b (2),b (3),c");
    // A later Save without a path therefore still writes to the set's own file, not to the
    // imported one.
    EXPECT_EQ(set.GetPath(), own);
    const auto* text = dynamic_cast<const CTaskFilterConditionText*>(set.Get(2)->GetRoot()->children[0].get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, L"other");
    EXPECT_TRUE(set.Get(3)->remove_empty);
    // The same file again adds nothing; a missing one neither.
    ASSERT_EQ(set.Import(file), FilterImport::Imported);
    // The second run has to recognise the file's two b filters in b (2) and b (3). Comparing only
    // with the filter named exactly b would add both again under new numbers.
    EXPECT_EQ(Names(set), L"a,b,b (2),b (3),c");
    EXPECT_EQ(set.Import((dir_.path() / "missing.vflt").wstring()), FilterImport::Unreadable);
    EXPECT_EQ(set.GetCount(), 5);
}

// A file that is no filter file adds nothing and says what it is: no
// well-formed XML (a text, a damaged export, an empty file), or XML of
// another kind (a task file, a calendar).
TEST_F(FilterSetTest, ImportTellsAFileOfAnotherKindFromADamagedOne)
{
    struct Case {
        const char* name;
        std::string bytes;
        FilterImport result;
    };
    // The damaged export passes its length, 10, because a string built from a plain literal would
    // end at the first zero byte, after three bytes. Unlike Load, Import reports a foreign root as
    // a failure of its own, while a filter file with no filters counts as imported.
    const Case cases[] = {
        {"a text", "shopping list: milk, bread\n", FilterImport::Malformed},
        {"an empty file", "", FilterImport::Malformed},
        {"a damaged export", std::string("\xFF\xFE<\0f\0i\0l\0", 10), FilterImport::Malformed},
        {"a task file", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><file><task name=\"a\"/></file>",
         FilterImport::NotFilterFile},
        {"an empty filter file", "<filterset/>", FilterImport::Imported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = dir_.path() / "in.vflt";
        WriteBytes(file, c.bytes);
        CTaskFilterSet set;
        // With one filter already held, a count of 1 shows both that nothing was added and that
        // nothing held was lost.
        set.Insert(*CTaskFilter::Create(), -1);
        EXPECT_EQ(set.Import(file.wstring()), c.result);
        EXPECT_EQ(set.GetCount(), 1);
    }
}

TEST_F(FilterSetTest, DefaultFileLivesInTheSettingsFolder)
{
    // The path has to lie in the fixture's directory, because the Save below really writes there.
    EXPECT_EQ(GetFilterFilePath(), dir_.Wide() + L"filter.xml");
    CTaskFilterSet set;
    Fill(set, {L"one"});
    ASSERT_TRUE(set.Save(GetFilterFilePath()));
    CTaskFilterSet back;
    ASSERT_TRUE(back.Load(GetFilterFilePath()));
    EXPECT_EQ(Names(back), L"one");
}

TEST_F(FilterSetTest, FailedWriteIsReportedAndKeepsTheOldFile)
{
    const std::filesystem::path sub = dir_.path() / "locked";
    std::filesystem::create_directory(sub);
    const std::filesystem::path path = sub / "filter.xml";
    CTaskFilterSet set;
    Fill(set, {L"old"});
    ASSERT_TRUE(set.Save(path.wstring()));
    // Taken before the failing saves, to prove later that the old content survived byte for byte.
    const std::string before = ReadBytes(path);

    // A folder that does not exist.
    EXPECT_FALSE(set.Save((dir_.path() / "nowhere" / "filter.xml").wstring()));

    // Root may write regardless of permission bits, so the save would succeed and this part is
    // skipped.
    if (::geteuid() != 0) {
        // A folder we may not write into: no temporary file, no rename.
        ASSERT_EQ(::chmod(sub.c_str(), 0500), 0);
        // The content must differ from what is on disk, or an overwritten file would look the same
        // as an untouched one.
        Fill(set, {L"new"});
        EXPECT_FALSE(set.Save(path.wstring()));
        ::chmod(sub.c_str(), 0700);
        EXPECT_EQ(ReadBytes(path), before);
        size_t files = 0;
        // The one entry expected is filter.xml itself.
        for (const auto& entry : std::filesystem::directory_iterator(sub)) {
            (void)entry;
            ++files;
        }
        EXPECT_EQ(files, 1u) << "no temporary file is left behind";
    }
    // A path that is a folder.
    EXPECT_FALSE(set.Save(sub.wstring()));
}

} // namespace
