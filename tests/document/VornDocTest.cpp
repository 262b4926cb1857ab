/*
 * Checks the life of a CVornDoc: construction, reset, new files, the calendars in force, looking
 * up files by path, and the start-up that reopens stored files. The document also serves as the
 * global document and the model's host, so the tests look at those accessors next to its own
 * state. The start-up tests replace the real document with one that records paths instead of
 * reading them. They drive it through profile settings and host flags: CollectStartupFiles turns
 * these into a list of paths, and OpenStartup opens that list, applies the closing settings and
 * marks the program ready. Folders and readiness are process-wide state, which the start-up
 * fixture resets before and after a test.
 */
#include "tests/document/DocumentTestSupport.h"

#include "document/ProgramState.h"
#include "foundation/io/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

// One day is 24 * 60 * 60 * 1000 = 86400000 milliseconds, the unit in which the test clock is
// advanced.
constexpr int64_t kDayMs = 86400000;

TEST_F(VornDocTest, ConstructionMakesTheRootAndTheDefaultRecord)
{
    // The constructor registers the document in both global places, as the current document and as
    // the model's host.
    EXPECT_EQ(GetVornDoc(), doc_.get());
    EXPECT_EQ(GetModelHost(), doc_.get());
    ASSERT_TRUE(doc_->root);
    EXPECT_EQ(doc_->root->name, L"~root");
    EXPECT_EQ(GuidToWString(doc_->root->id), L"11111111-2222-3333-a354-7eaf5ae71648");
    EXPECT_TRUE(doc_->root->dirty);
    EXPECT_EQ(doc_->root->GetNodeKind(), TaskNodeKind::Root);
    ASSERT_EQ(doc_->file_infos.size(), 1u);
    // The entry under the null key is the default record, which belongs to no file node. Code that
    // walks file_infos has to expect it.
    ASSERT_TRUE(doc_->file_infos.count(nullptr));
    EXPECT_NE(doc_->GetDefaultCalendar(), nullptr);
    EXPECT_EQ(ModelDefaultCalendar(), doc_->GetDefaultCalendar());
    EXPECT_TRUE(doc_->visible_columns.none());
    EXPECT_EQ(doc_->visible_columns.size(), 22u);
    EXPECT_EQ(doc_->GetTitle(), L"Untitled");

    doc_.reset();
    EXPECT_EQ(GetVornDoc(), nullptr);
    // Once the document is gone a fallback host answers, so model code still gets a host and has
    // to ask HasDocument instead of testing for null.
    EXPECT_NE(GetModelHost(), nullptr);
    EXPECT_FALSE(GetModelHost()->HasDocument());
}

TEST_F(VornDocTest, InitDropsHistorySelectionAndQueueButKeepsTheFiles)
{
    CTask* file = AddFile(L"A", L"/x/a.xhc5");
    CTask* task = AddTask(file, L"t");
    doc_->SelectTask(task);
    // A rename, its undo, a second rename, a noted change and a queued task leave something behind
    // for Init to drop.
    Rename(task, L"u");
    doc_->Undo();
    Rename(task, L"v");
    doc_->NoteTaskChange(task);
    doc_->AddModifiedTask(task);
    const uint32_t generation = doc_->cache_generation;

    doc_->Init();
    EXPECT_TRUE(doc_->undo_list.empty());
    EXPECT_TRUE(doc_->redo_list.empty());
    EXPECT_TRUE(doc_->pending_change.IsEmpty());
    EXPECT_TRUE(doc_->modified_tasks.empty());
    EXPECT_TRUE(doc_->selection.empty());
    EXPECT_EQ(doc_->current_file, nullptr);
    EXPECT_EQ(doc_->GetPathName(), L"");
    EXPECT_EQ(doc_->GetTitle(), L"Untitled");
    // The generation has to move on, so that results computed under the old number are recognised
    // as out of date.
    EXPECT_GT(doc_->cache_generation, generation);
    // The file stays; the recycle bin is made behind it.
    ASSERT_EQ(doc_->root->children.size(), 2u);
    EXPECT_EQ(doc_->root->children[0].get(), file);
    EXPECT_EQ(doc_->root->children[1].get(), doc_->GetRecycler());
}

TEST_F(VornDocTest, ClearDetachesEveryFileNode)
{
    CTask* file = AddFile(L"A");
    // Clear makes the root let go of the node. This extra reference keeps it alive for the checks
    // that follow.
    TaskPtr keep(file);
    AddTask(file, L"t");
    EXPECT_TRUE(doc_->Clear());
    EXPECT_TRUE(doc_->root->children.empty());
    EXPECT_EQ(file->parent, nullptr);
    // Clear cuts the link between root and file; the file's own subtree stays whole.
    EXPECT_EQ(file->children.size(), 1u);
}

TEST_F(VornDocTest, NewFileNodeNumbersTakenNames)
{
    // The last argument decides whether the node is attached to the root. The attached nodes are
    // what the next call finds as taken names.
    TaskPtr first = doc_->NewFileNode(L"file", L"無題ファイル", true);
    TaskPtr second = doc_->NewFileNode(L"file", L"無題ファイル", true);
    TaskPtr third = doc_->NewFileNode(L"file", L"無題ファイル", true);
    EXPECT_EQ(first->name, L"無題ファイル");
    EXPECT_EQ(second->name, L"無題ファイル(1)");
    EXPECT_EQ(third->name, L"無題ファイル(2)");
    EXPECT_EQ(third->type, L"file");
    EXPECT_TRUE(IsDateSet(third->mt)); // made dirty, then stamped with its identity
    EXPECT_EQ(third->parent, doc_->root.get());
    EXPECT_EQ(doc_->root->children.back(), third);
    EXPECT_FALSE(IsNullGuid(third->id)); // every node gets an identity

    TaskPtr detached = doc_->NewFileNode(L"file", L"無題ファイル", false);
    // A detached node is numbered against the names under the root too, although it does not join
    // them: three names are taken, so it gets (3) and the root still has three children.
    EXPECT_EQ(detached->name, L"無題ファイル(3)");
    EXPECT_EQ(detached->parent, nullptr);
    EXPECT_EQ(doc_->root->children.size(), 3u);
    EXPECT_EQ(detached->GetNodeKind(), TaskNodeKind::File);
}

TEST_F(VornDocTest, NewDocumentAtStartUpOnlyPreparesTheDocument)
{
    // A rule only in memory: loading the application calendar drops it.
    DayValue stale;
    stale.name = L"stale";
    const std::vector<DayValue> rules{stale};
    doc_->GetDefaultCalendar()->SetRules(&rules);
    // This flag decides what OnNewDocument does. While it is false the call just prepares the
    // document and sets it; later calls add a file.
    ASSERT_FALSE(doc_->open_attempted);

    EXPECT_TRUE(doc_->OnNewDocument());
    EXPECT_TRUE(doc_->open_attempted);
    ASSERT_EQ(doc_->root->children.size(), 1u);
    EXPECT_EQ(doc_->root->children[0].get(), doc_->GetRecycler());
    EXPECT_EQ(doc_->current_file, nullptr);
    // The stale rule is gone, which shows that the calendar was loaded again rather than kept.
    EXPECT_TRUE(doc_->GetDefaultCalendar()->GetRules().empty());
}

TEST_F(VornDocTest, EachLaterNewAddsAnUntitledModifiedFile)
{
    CTask* open = AddFile(L"A", L"/x/a.xhc5");
    AddTask(open, L"t");
    doc_->open_attempted = true; // a file was opened before
    const std::vector<std::wstring> names{L"無題ファイル", L"無題ファイル(1)", L"無題ファイル(2)"};
    std::vector<CTask*> made;
    for (const std::wstring& name : names) {
        ASSERT_TRUE(doc_->OnNewDocument());
        CTask* node = doc_->current_file;
        ASSERT_NE(node, nullptr) << name;
        SCOPED_TRACE(name);
        EXPECT_EQ(node->name, name);
        EXPECT_EQ(node->type, L"file");
        EXPECT_TRUE(node->folder);
        EXPECT_EQ(node->icon_index, 4);
        EXPECT_EQ(node->parent, doc_->root.get());
        EXPECT_FALSE(IsNullGuid(node->id));
        ASSERT_EQ(doc_->selection.size(), 1u);
        EXPECT_EQ(doc_->selection[0], node);
        ASSERT_TRUE(doc_->CheckFileInfo(node));
        const OpenFileInfo& record = Record(node);
        // An unsaved file has a real id but no path, so the id is what tells several untitled
        // files apart.
        EXPECT_TRUE(IsRealFileId(record.id));
        EXPECT_TRUE(record.path.empty());
        EXPECT_NE(record.changes, record.saved_changes); // never saved: modified
        ASSERT_NE(record.calendar, nullptr);
        // A new file gets a calendar object of its own. Sharing the open file's calendar would let
        // an edit in one file change the other.
        EXPECT_NE(record.calendar, Record(open).calendar);
        // An exact match needs the fixture's clock to stand still between the two readings.
        EXPECT_EQ(record.ct, DateValue::Now());
        for (CTask* earlier : made)
            EXPECT_NE(Record(earlier).id, record.id);
        made.push_back(node);
    }
    // New never empties the document: the open file stays first, the bin
    // (made by the first New, kept on top) next, the new files in order.
    ASSERT_EQ(doc_->root->children.size(), 5u);
    EXPECT_EQ(doc_->root->children[0].get(), open);
    EXPECT_EQ(doc_->root->children[1].get(), doc_->GetRecycler());
    for (size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(doc_->root->children[i + 2].get(), made[i]) << i;
    // Making a file leaves no undo step.
    EXPECT_TRUE(doc_->undo_list.empty());
}

TEST_F(VornDocTest, NewFileNodeTakesTheLastSuffixWhenAllAreTaken)
{
    doc_->NewFileNode(L"file", L"n", true);
    // Takes every name from n(1) up to the limit, with plain "n" taken just before, so the search
    // for a free suffix finds none.
    for (int i = 1; i <= CVornDoc::kNameSuffixLimit; ++i) {
        TaskPtr node = CTask::Create(doc_->root.get());
        node->name = L"n(" + std::to_wstring(i) + L")";
    }
    TaskPtr made = doc_->NewFileNode(L"file", L"n", true);
    // The last suffix is used a second time instead of failing. Names under the root can therefore
    // repeat, and code must not rely on them as keys.
    EXPECT_EQ(made->name, L"n(2000)");
}

TEST_F(VornDocTest, TheBinGoesLastUnlessItIsKeptOnTop)
{
    CTask* bin = AddRecycler();
    // Giving the parent as the third argument too places the bin before the other children.
    CTask::InsertChild(bin, doc_->root.get(), doc_->root.get()); // on top
    // Adding a file puts the bin in its place again. With the setting untouched it stays in front;
    // after the setting is turned off, the next file sends it to the end.
    AddFile(L"A");
    EXPECT_EQ(doc_->root->children.front().get(), bin);
    app_.GetProfile().SetString(L"Recycler", L"Top", L"FALSE");
    AddFile(L"B");
    EXPECT_EQ(doc_->root->children.back().get(), bin);
    EXPECT_EQ(doc_->FindTaskByType(L"recycler"), bin);
    EXPECT_EQ(doc_->FindTaskByType(L"nothing"), nullptr);
}

TEST_F(VornDocTest, CalendarsInForce)
{
    CTask* file = AddFile(L"A");
    CTask* folder = AddTask(file, L"f", true);
    CTask* task = AddTask(folder, L"t");
    CCalendar* fileCalendar = Record(file).calendar.get();
    // With false the nearest calendar on the way up counts, so one set on the folder takes over
    // from the file's. With true calendars below the file are passed over.
    EXPECT_EQ(doc_->GetCalendar(task, false), fileCalendar);
    EXPECT_EQ(doc_->GetFileCalendar(file), fileCalendar);
    EXPECT_EQ(doc_->GetFileCalendar(nullptr), nullptr);
    folder->calendar = std::make_shared<CCalendar>();
    EXPECT_EQ(doc_->GetCalendar(task, false), folder->calendar.get());
    EXPECT_EQ(doc_->GetCalendar(task, true), fileCalendar);
    // A null task stands for the selection. Nothing is selected yet, so the default calendar
    // answers; after the selection below, the calendar of that task's file does.
    EXPECT_EQ(doc_->GetCalendar(nullptr, false), doc_->GetDefaultCalendar());
    doc_->SelectTask(task);
    EXPECT_EQ(doc_->GetCalendar(nullptr, true), fileCalendar);
    EXPECT_EQ(doc_->GetCalendar(doc_->root.get(), false), doc_->GetDefaultCalendar());
    doc_->root->calendar = std::make_shared<CCalendar>();
    EXPECT_EQ(doc_->GetCalendar(doc_->root.get(), false), doc_->root->calendar.get());
    // The root lies above the files, so the request for a file calendar ends at the default one,
    // even though the root now has its own.
    EXPECT_EQ(doc_->GetCalendar(doc_->root.get(), true), doc_->GetDefaultCalendar());
}

TEST_F(VornDocTest, ResetTaskCacheMovesEveryCalendarToTodayAndDropsTheCaches)
{
    CTask* file = AddFile(L"A");
    CTask* task = AddTask(file, L"t");
    task->calendar = std::make_shared<CCalendar>();
    // Stands for a wait state worked out earlier. The reset puts back -1, which marks it as not
    // computed.
    task->wait_state = 2;
    // Fills the task cache, so that finding it empty later means something.
    doc_->GetTaskCache();
    doc_->reminder_cache.push_back(task);
    // The calendars still hold the day on which they were set up, three days behind the clock,
    // until the reset moves them on.
    clock_.Advance(3 * kDayMs);
    const uint32_t generation = doc_->cache_generation;

    doc_->ResetTaskCache();
    const DateValue today = DateValue::Today();
    EXPECT_TRUE(Record(file).calendar->GetToday() == today);
    EXPECT_TRUE(doc_->GetDefaultCalendar()->GetToday() == today);
    EXPECT_TRUE(task->calendar->GetToday() == today);
    EXPECT_EQ(task->wait_state, -1);
    EXPECT_TRUE(doc_->task_cache.empty());
    EXPECT_TRUE(doc_->reminder_cache.empty());
    // One reset raises the generation by exactly one, even though several calendars and caches are
    // touched.
    EXPECT_EQ(doc_->cache_generation, generation + 1);
}

TEST_F(VornDocTest, EditedDayValuesAreWrittenAndEveryOtherCalendarReloadsThem)
{
    testsupport::TempDir dir;
    CTask* a = AddFile(L"A", dir.wfile("a.xhc5"));
    CTask* b = AddFile(L"B", dir.wfile("b.xhc5"));
    // Selecting a node of A makes A the current document, whose folder decides where the other
    // calendars look for the file.
    doc_->SelectTask(a);
    // Points the save at the temporary directory, the folder that also holds a.xhc5. In another
    // folder the reload would not find what was written.
    Record(a).calendar->save_path = dir.wfile("calendar.ini");
    DayValue sunday;
    sunday.name = L"日曜";
    sunday.value = 0.0;
    sunday.week = 0;
    ASSERT_TRUE(doc_->UpdateDayValue({sunday}));
    EXPECT_TRUE(testsupport::Exists(dir / "calendar.ini"));
    ASSERT_EQ(Record(a).calendar->GetRules().size(), 1u);
    // The others load the calendar beside the current document: the new file.
    ASSERT_EQ(Record(b).calendar->GetRules().size(), 1u);
    EXPECT_EQ(Record(b).calendar->GetRules()[0].name, L"日曜");
    EXPECT_EQ(doc_->GetDefaultCalendar()->GetRules().size(), 1u);
}

TEST_F(VornDocTest, DayValuesWithoutAFileToWriteReportFailure)
{
    CTask* a = AddFile(L"A");
    doc_->SelectTask(a);
    // Without a save path there is nowhere to write, and the caller learns that from the return
    // value.
    Record(a).calendar->save_path.clear();
    EXPECT_FALSE(doc_->UpdateDayValue({}));
}

TEST_F(VornDocTest, FindFileByPathKnowsTheSameFileUnderAnotherSpelling)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "plan.xhc5", "x");
    // Differs from the first file in one capital letter. The test needs a case-sensitive file
    // system; elsewhere this write would replace the first file and the lookup below would not
    // come back null.
    testsupport::WriteFile(dir / "Plan.xhc5", "y");
    // The directory has to exist, because a path through sub/.. leads nowhere on disk without it.
    ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0700), 0);
    ASSERT_EQ(::symlink((dir / "plan.xhc5").c_str(), (dir / "link.xhc5").c_str()), 0);
    CTask* file = AddFile(L"plan", dir.wfile("plan.xhc5"));

    EXPECT_EQ(doc_->FindFileByPath(dir.wfile("plan.xhc5")), file);
    EXPECT_EQ(doc_->FindFileByPath(dir.wfile("sub/../plan.xhc5")), file);
    EXPECT_EQ(doc_->FindFileByPath(dir.wfile("./sub//../plan.xhc5")), file);
    // The link has a different name, so comparing cleaned-up path texts would miss it; the file
    // behind the path has to be compared.
    EXPECT_EQ(doc_->FindFileByPath(dir.wfile("link.xhc5")), file);
    EXPECT_EQ(doc_->FindFileByPath(dir.wfile("Plan.xhc5")), nullptr);
    EXPECT_EQ(doc_->FindFileByPath(dir.wfile("missing.xhc5")), nullptr);
    // An empty path must match nothing, since untitled files have an empty path in their records
    // too.
    EXPECT_EQ(doc_->FindFileByPath(L""), nullptr);
}

TEST_F(VornDocTest, InternetSyncNeedsTheConnectionAndTheSetting)
{
    struct Case {
        bool connected;
        const wchar_t* access; // null: not set
        bool available;
    };
    const Case cases[] = {
        {true, nullptr, true}, {false, nullptr, false}, {true, L"false", false},
        {true, L"0", false},   {true, L"TRUE", true},   {false, L"true", false},
    };
    // Both conditions must hold. A connection with "TRUE" is enough, as case does not matter;
    // "true" without a connection is not, and "false" or "0" switches it off.
    for (const Case& c : cases) {
        host_.connected = c.connected;
        app_.GetProfile().SetString(L"System", L"InternetAccess", c.access ? c.access : L"true");
        EXPECT_EQ(doc_->IsInternetSyncAvailable(), c.available) << c.connected << " " << (c.access ? 1 : 0);
    }
}

TEST_F(VornDocTest, TheDocumentAnswersTheModel)
{
    UserNameList me = MakeUsers({L"alice"});
    host_.users = &me;
    // The document passes on the host's own list, so the same pointer comes back rather than a
    // copy.
    EXPECT_EQ(GetModelHost()->GetCurrentUserNames(), &me);
    EXPECT_TRUE(GetModelHost()->HasDocument());
    CTask* file = AddFile(L"A", L"/x/a.xhc5");
    doc_->SelectTask(file);
    // The document path is that of the file to which the selection belongs.
    EXPECT_EQ(GetModelHost()->GetDocumentPath(), L"/x/a.xhc5");
}

// ---- start-up ----------------------------------------------------------------------------

// Opens nothing from disk: each path becomes a file node with its record.
class RecordingDoc : public CVornDoc {
public:
    // Stands in for loading. The path is recorded first, then the parts the start-up code looks at
    // are built: an attached file node, a folder inside it and a record with the path. Returning
    // true reports a successful open.
    bool OnOpenDocument(const std::wstring& path) override
    {
        opened.push_back(path);
        TaskPtr node = NewFileNode(L"file", GetPathTitle(path), true);
        node->folder = true;
        // The closing tests read this folder as the file's first child.
        TaskPtr folder = CTask::Create(node.get());
        folder->folder = true;
        OpenFileInfo record;
        record.path = path;
        file_infos[node.get()] = record;
        return true;
    }
    // Paths in the order in which they were opened.
    std::vector<std::wstring> opened;
};

class VornDocStartupTest : public VornDocTest {
protected:
    // Does the whole set-up itself instead of calling the base version. The folders are set before
    // the document is made, and readiness is cleared because an earlier test in the process may
    // have left it set.
    void SetUp() override
    {
        folders::Reset();
        folders::SetExePath(L"/opt/vorn/vorn");
        folders::SetDataFolder(data_.Wide());
        folders::SetSettingsFolder(settings_.Wide());
        ResetProgramReadyForTests();
        doc_ = std::make_unique<RecordingDoc>();
    }
    void TearDown() override
    {
        VornDocTest::TearDown();
        folders::Reset();
        ResetProgramReadyForTests();
    }
    // The cast holds as long as doc_ was made as a RecordingDoc, which this fixture does. It must
    // not be used after doc_ has been reset.
    RecordingDoc& Doc() { return static_cast<RecordingDoc&>(*doc_); }
    void Set(const std::wstring& section, const std::wstring& key, const std::wstring& value)
    {
        app_.GetProfile().SetString(section, key, value);
    }

    // Serves as the data folder, so the sample file is written here and goes away with the
    // directory.
    testsupport::TempDir data_;
};

TEST_F(VornDocStartupTest, RestoreEntries)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::wstring, std::wstring>> settings;
        bool portable;
        std::vector<std::wstring> expected;
    };
    // The count is read from leading digits: "1x" gives 1 and "abc" gives 0. A missing entry is
    // skipped without ending the list, so count 3 with 00 and 02 gives two files. A bare name is
    // looked up beside the program, while ../data/a.xhc5 becomes /opt/data/a.xhc5 in portable
    // mode, resolved from /opt/vorn, and stays relative otherwise.
    const Case cases[] = {
        {"nothing set", {}, false, {}},
        {"two entries, an empty one skipped",
         {{L"Count", L"3"}, {L"00", L"/d/a.xhc5"}, {L"02", L"/d/c.xhc5"}},
         false,
         {L"/d/a.xhc5", L"/d/c.xhc5"}},
        {"bare name from the program folder", {{L"Count", L"1"}, {L"00", L"b.xhc5"}}, false, {L"/opt/vorn/b.xhc5"}},
        {"count as text", {{L"Count", L"abc"}, {L"00", L"/d/a.xhc5"}}, false, {}},
        {"digits at the start", {{L"Count", L"1x"}, {L"00", L"/d/a.xhc5"}}, false, {L"/d/a.xhc5"}},
        {"disabled", {{L"Enable", L"FALSE"}, {L"Count", L"1"}, {L"00", L"/d/a.xhc5"}}, false, {}},
        {"disabled by 0", {{L"Enable", L"0"}, {L"Count", L"1"}, {L"00", L"/d/a.xhc5"}}, false, {}},
        {"portable makes relative paths absolute",
         {{L"Count", L"1"}, {L"00", L"../data/a.xhc5"}},
         true,
         {L"/opt/data/a.xhc5"}},
        {"installed leaves relative paths", {{L"Count", L"1"}, {L"00", L"../data/a.xhc5"}}, false, {L"../data/a.xhc5"}},
    };
    for (const Case& c : cases) {
        // Removes the whole section, so that keys from one case do not leak into the next.
        app_.GetProfile().Delete(L"Restore");
        for (const auto& [key, value] : c.settings)
            Set(L"Restore", key, value);
        host_.portable = c.portable;
        EXPECT_EQ(doc_->CollectStartupFiles(), c.expected) << c.what;
    }
}

TEST_F(VornDocStartupTest, AtMost64RestoreEntries)
{
    Set(L"Restore", L"Count", L"70");
    for (int i = 0; i < 70; ++i) {
        wchar_t key[8];
        // The keys have two digits, 00 to 69, matching the form in which the entries are read.
        std::swprintf(key, 8, L"%02d", i);
        Set(L"Restore", key, L"/d/" + std::to_wstring(i));
    }
    const std::vector<std::wstring> files = doc_->CollectStartupFiles();
    ASSERT_EQ(files.size(), 64u);
    // Entries 00 to 63 make 64 files; a stored count of 70 does not raise the limit.
    EXPECT_EQ(files.back(), L"/d/63");
}

TEST_F(VornDocStartupTest, FirstStartWritesTheSampleAndUpdateAddsReadMe)
{
    host_.first_start = true;
    host_.updated = true;
    // Switches the restore list off, so what remains comes from the two host flags alone. The
    // sample comes before the ReadMe.
    Set(L"Restore", L"Enable", L"false");
    std::vector<std::wstring> files = doc_->CollectStartupFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], data_.Wide() + L"予定.xhc5");
    EXPECT_EQ(files[1], L"/opt/vorn/ReadMe.xhc5");
    // The sample exists now: it is not written or offered again.
    files = doc_->CollectStartupFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0], L"/opt/vorn/ReadMe.xhc5");
}

TEST_F(VornDocStartupTest, OpensTheListPumpsEventsAndBecomesReady)
{
    host_.main_window = true;
    host_.pending_events = 3;
    Set(L"Restore", L"Count", L"2");
    Set(L"Restore", L"00", L"/d/a.xhc5");
    Set(L"Restore", L"01", L"/d/b.xhc5");
    doc_->NoteTaskChange(doc_->root.get());
    doc_->CommitTaskChange();
    EXPECT_FALSE(IsProgramReady());

    doc_->OpenStartup();
    EXPECT_EQ(Doc().opened, (std::vector<std::wstring>{L"/d/a.xhc5", L"/d/b.xhc5"}));
    // One text for each of the two files, plus the final empty one.
    ASSERT_EQ(host_.statuses.size(), 3u);
    EXPECT_EQ(host_.statuses[0], L"自動読込中...    (/d/a.xhc5)");
    // The loading text does not outlive the start-up.
    EXPECT_EQ(host_.statuses[2], L"");
    EXPECT_EQ(host_.pumped_events, 3);
    EXPECT_TRUE(IsProgramReady());
    EXPECT_FALSE(doc_->startup_open_active);
    // The window hears about the new tasks once, after the whole list, not once per file.
    ASSERT_EQ(host_.notices.size(), 1u);
    EXPECT_EQ(host_.notices[0].kind, DocChangeKind::Tasks);
    // Whatever was done before or during the start-up cannot be undone afterwards.
    EXPECT_TRUE(doc_->undo_list.empty());
    // Two files: AutoCloseTop is off by default, nothing closed.
    for (const TaskPtr& node : doc_->root->children)
        EXPECT_TRUE(node->open);
}

TEST_F(VornDocStartupTest, ADelayedSyncKeepsTheProgramWaiting)
{
    // An entry waiting in this queue holds readiness back, although OpenStartup itself has
    // returned.
    doc_->delayed_sync_queue.push_back(doc_->root.get());
    doc_->OpenStartup();
    EXPECT_FALSE(IsProgramReady());
    EXPECT_TRUE(host_.notices.empty()); // no main window
}

TEST_F(VornDocStartupTest, AutoCloseSettings)
{
    struct Case {
        const char* what;
        int files;
        const wchar_t* closeTop;
        const wchar_t* closeAll;
        bool updated;
        bool nodesOpen;
        bool foldersOpen;
    };
    // The bin does not count for closing the top level: one file beside it stays open, two files
    // are closed while their folders stay open. Closing all has no such threshold and closes the
    // single file together with its folder.
    const Case cases[] = {
        {"defaults", 2, L"false", L"false", false, true, true},
        {"close top with one file beside the bin", 1, L"true", L"false", false, true, true},
        {"close top with two files", 2, L"true", L"false", false, false, true},
        {"close all", 1, L"false", L"true", false, false, false},
    };
    for (const Case& c : cases) {
        doc_ = std::make_unique<RecordingDoc>();
        AddRecycler();
        app_.GetProfile().Delete(L"Restore");
        Set(L"Restore", L"Count", std::to_wstring(c.files));
        for (int i = 0; i < c.files; ++i)
            Set(L"Restore", L"0" + std::to_wstring(i), L"/d/f" + std::to_wstring(i) + L".xhc5");
        Set(L"Chart", L"AutoCloseTop", c.closeTop);
        Set(L"Chart", L"AutoCloseAll", c.closeAll);
        doc_->OpenStartup();
        for (const TaskPtr& node : doc_->root->children) {
            // The bin is passed over, because the check below reads a first child, which
            // RecordingDoc gives to its file nodes.
            if (node->type != L"file")
                continue;
            EXPECT_EQ(node->open, c.nodesOpen) << c.what;
            EXPECT_EQ(node->children[0]->open, c.foldersOpen) << c.what;
        }
    }
}

TEST_F(VornDocStartupTest, AfterAnUpdateTheFirstFileBelowTheBinIsOpen)
{
    host_.updated = true;
    AddRecycler();
    // Would leave the file closed on an ordinary start. After an update the first file below the
    // bin is opened all the same, so the ReadMe can be seen.
    Set(L"Chart", L"AutoCloseAll", L"true");
    doc_->OpenStartup();
    ASSERT_EQ(doc_->root->children.size(), 2u);
    EXPECT_EQ(Doc().opened[0], L"/opt/vorn/ReadMe.xhc5");
    // Index 0 is the bin, so index 1 is the ReadMe.
    EXPECT_TRUE(doc_->root->children[1]->open);
}

TEST_F(VornDocStartupTest, AMissingRestoreFileLeavesOnlyTheRecycleBin)
{
    // The recording document goes first, so that the plain one is the sole document while it
    // starts up and really tries to read the path.
    doc_.reset();
    CVornDoc plain;
    Set(L"Restore", L"Count", L"1");
    Set(L"Restore", L"00", data_.wfile("missing.xhc5"));
    plain.OpenStartup();
    ASSERT_EQ(plain.root->children.size(), 1u);
    EXPECT_EQ(plain.root->children[0]->type, L"recycler");
    // A file that cannot be opened leaves no node behind and does not keep the program from
    // becoming ready.
    EXPECT_TRUE(IsProgramReady());
}

} // namespace
