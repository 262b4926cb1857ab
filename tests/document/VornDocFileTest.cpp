/*
 * Checks what a document does with task files on disk: opening, the restore list at start-up,
 * saving, Save As, backups and the questions asked on closing. The tests write real files into a
 * temporary folder, let the document act on them, then compare its nodes and records, the bytes on
 * disk and the settings with what is expected. host_ plays the user: a test sets its answer or
 * chosen path before the call and reads the boxes it collected after it. The clock is the test's
 * own, so a future save moment or a new day is made by moving it. Many tests run a table of cases,
 * some on a fresh document for each case and some on one whose state carries over.
 */
#include "DocumentTestSupport.h"
#include "TaskFileWriting.h"

#include "foundation/io/FileApi.h"
#include "model/ReservationRule.h"

#include <cstdlib>
#include <functional>
#include <set>

#include <sys/stat.h>
#include <utime.h>

namespace {

using testsupport::ReadTaskFile;
using testsupport::TaskNames;
using testsupport::WriteTaskFile;

// The ASCII text as UTF-16LE bytes.
std::string Wide16(const std::string& text)
{
    std::string out;
    // Each character becomes its own byte and a zero byte, so "22" gives 32 00 32 00 in hex. This
    // holds for ASCII alone and doubles the length.
    for (char c : text) {
        out += c;
        out += '\0';
    }
    return out;
}

// Replaces an ASCII text inside a UTF-16LE file.
bool ReplaceInFile(const std::string& path, const std::string& from, const std::string& to)
{
    std::string bytes = testsupport::ReadFile(path);
    // Only the first match is replaced. When the text is not there the file is left alone and
    // false comes back, so a caller that asserts the result cannot go on testing an unchanged
    // file.
    const size_t at = bytes.find(Wide16(from));
    if (at == std::string::npos)
        return false;
    bytes.replace(at, Wide16(from).size(), Wide16(to));
    testsupport::WriteFile(path, bytes);
    return true;
}

class VornDocFileTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        VornApp::SetSleepForTests([](uint32_t) {});
    }
    void TearDown() override
    {
        // The sleep hook is global and outlives the fixture, so the real one is put back before
        // the base class finishes.
        VornApp::SetSleepForTests(nullptr);
        VornDocTest::TearDown();
    }
    // The open file nodes (the bin left out).
    std::vector<CTask*> Files()
    {
        // The recycle bin is a child of the root like the files and is told apart by its type. The
        // pointers belong to the tree, so one is stale once its file is closed.
        std::vector<CTask*> files;
        for (const TaskPtr& child : doc_->root->children)
            if (child->type != L"recycler")
                files.push_back(child.get());
        return files;
    }
    bool HasBox(const std::wstring& part)
    {
        // Looks in both text and caption of the boxes collected since host_.boxes was last
        // cleared. A test that shows several boxes has to clear the list between them.
        for (const auto& box : host_.boxes)
            if (box.text.find(part) != std::wstring::npos || box.caption.find(part) != std::wstring::npos)
                return true;
        return false;
    }
    testsupport::TempDir dir_;
};

// ---- opening ----------------------------------------------------------------------------------

TEST_F(VornDocFileTest, OpenMakesAFileNodeWithTheFilesTasks)
{
    const std::wstring path = dir_.wfile("plan.xhc5");
    // The record as written is kept, so the id can be compared: opening must take over the file's
    // own id and not give it a new one.
    const OpenFileInfo written = WriteTaskFile(path, {L"a", L"b"});
    ASSERT_TRUE(doc_->OnOpenDocument(path));
    ASSERT_EQ(Files().size(), 1u);
    CTask* file = Files()[0];
    EXPECT_EQ(file->name, L"plan");
    EXPECT_EQ(file->type, L"file");
    EXPECT_EQ(TaskNames(file), (std::vector<std::wstring>{L"a", L"b"}));
    const OpenFileInfo& record = Record(file);
    EXPECT_EQ(record.id, written.id);
    EXPECT_EQ(record.path, path);
    // Both change counts start at zero, and being equal they mean that nothing is waiting to be
    // saved.
    EXPECT_EQ(record.changes, 0);
    EXPECT_EQ(record.saved_changes, 0);
    EXPECT_TRUE(record.writable);
    ASSERT_NE(record.calendar, nullptr);
    EXPECT_EQ(doc_->current_file, file);
    EXPECT_EQ(doc_->GetPathName(), path);
    EXPECT_TRUE(doc_->open_attempted);
    EXPECT_TRUE(doc_->IsPathOfOpenFile(path));
    EXPECT_NE(doc_->GetRecycler(), nullptr);
    EXPECT_TRUE(host_.boxes.empty());
}

// The result does not say whether a file node was made. A path already open and the recycle bin's
// title both answer true, yet the number of files stays at one in each case.
TEST_F(VornDocFileTest, OpenAnswersWithoutOpeningForTheseFiles)
{
    const std::wstring open = dir_.wfile("open.xhc5");
    WriteTaskFile(open, {L"x"});
    ASSERT_TRUE(doc_->OnOpenDocument(open));
    const std::wstring oneTime = dir_.Wide() + L"once/";
    // A global setting, undone at the end of the test so that it does not reach later ones.
    folders::SetOneTimeFolder(oneTime);
    ::mkdir(dir_.file("once").c_str(), 0700);
    // This file and the next two exist and hold tasks, so it is the folder, the extension or the
    // title that stops them and not a missing file.
    WriteTaskFile(oneTime + L"attached.xhc5", {L"y"});
    WriteTaskFile(dir_.wfile("plan.txt"), {L"z"});
    WriteTaskFile(dir_.wfile("ごみ箱.xhc5"), {L"w"});
    struct Case {
        const char* name;
        std::wstring path;
        bool result;
    } cases[] = {
        {"already open", open, true},
        {"other letter case, no such file", dir_.wfile("OPEN.xhc5"), false},
        {"in the one-time folder", oneTime + L"attached.xhc5", false},
        {"wrong extension", dir_.wfile("plan.txt"), false},
        {"the recycle bin's title", dir_.wfile("ごみ箱.xhc5"), true},
        {"missing", dir_.wfile("missing.xhc5"), false},
        {"empty path", L"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(doc_->OnOpenDocument(c.path), c.result) << c.name;
        EXPECT_EQ(Files().size(), 1u) << c.name;
    }
    folders::SetOneTimeFolder(L"");
}

// An open that opens nothing leaves the document as it was: the undo and
// redo history (an edit undone, another standing), the selection and the
// current file.
TEST_F(VornDocFileTest, AnOpenThatOpensNothingKeepsTheHistoryAndTheSelection)
{
    const std::wstring plan = dir_.wfile("plan.xhc5");
    WriteTaskFile(plan, {L"a", L"b"});
    ASSERT_TRUE(doc_->OnOpenDocument(plan));
    CTask* file = Files()[0];
    // Two edits and one undo leave one entry in each history. An open that wrongly cleared either
    // of them would show.
    Rename(file->children.at(0).get(), L"a2");
    Rename(file->children.at(1).get(), L"b2");
    doc_->Undo();
    CTask* selected = file->children.at(1).get();
    doc_->ClearSelection();
    doc_->SelectTask(selected);
    ASSERT_EQ(doc_->undo_list.size(), 1u);
    ASSERT_EQ(doc_->redo_list.size(), 1u);

    WriteTaskFile(dir_.wfile("plan.txt"), {L"z"});
    WriteTaskFile(dir_.wfile("ごみ箱.xhc5"), {L"w"});
    testsupport::WriteFile(dir_.file("damaged.xhc5"), "shopping list: milk, bread, eggs, butter, apples\n");
    const std::wstring future = dir_.wfile("future.xhc5");
    // The file is written with the clock 2 * 60 * 1000 = 120,000 ms ahead and the clock is then
    // set back, so its save moment lies two minutes in the future.
    clock_.Set(clock_.NowUnixMs() + 2 * 60 * 1000);
    WriteTaskFile(future, {L"f"});
    clock_.Set(clock_.NowUnixMs() - 2 * 60 * 1000);
    host_.answer = MsgAnswer::No; // the clock's question is declined
    struct Case {
        const char* name;
        std::wstring path;
    } cases[] = {
        {"wrong extension", dir_.wfile("plan.txt")},
        {"the recycle bin's title", dir_.wfile("ごみ箱.xhc5")},
        {"missing", dir_.wfile("missing.xhc5")},
        {"damaged", dir_.wfile("damaged.xhc5")},
        {"the clock's question declined", future},
    };
    for (const Case& c : cases) {
        // The result is not checked here, as it differs between the cases: the bin's title answers
        // true although nothing opens.
        doc_->OnOpenDocument(c.path);
        EXPECT_EQ(Files(), std::vector<CTask*>{file}) << c.name;
        EXPECT_EQ(doc_->undo_list.size(), 1u) << c.name;
        EXPECT_EQ(doc_->redo_list.size(), 1u) << c.name;
        EXPECT_EQ(doc_->selection, std::vector<CTask*>{selected}) << c.name;
        EXPECT_EQ(doc_->current_file, file) << c.name;
        EXPECT_EQ(doc_->GetPathName(), plan) << c.name;
    }
    // The histories still act on the file.
    doc_->Redo();
    // The redo brings back "b2". The two undos after it then take away both renames, the last one
    // first.
    EXPECT_EQ(TaskNames(file), (std::vector<std::wstring>{L"a2", L"b2"}));
    doc_->Undo();
    doc_->Undo();
    EXPECT_EQ(TaskNames(file), (std::vector<std::wstring>{L"a", L"b"}));
}

TEST_F(VornDocFileTest, OldFormatOpensReadOnly)
{
    // Written by the same helper as the other plans; the .xhc extension in place of .xhc5 is what
    // makes the difference. Read-only then holds for the file and for the tasks in it.
    const std::wstring path = dir_.wfile("old.xhc");
    WriteTaskFile(path, {L"a"});
    ASSERT_TRUE(doc_->OnOpenDocument(path));
    CTask* file = Files().at(0);
    EXPECT_FALSE(Record(file).writable);
    EXPECT_TRUE(doc_->IsFileReadOnly(file));
    EXPECT_TRUE(doc_->IsTaskReadOnly(file->children.at(0).get()));
}

TEST_F(VornDocFileTest, NewerFormatOpensOnlyWhenTheUserAgrees)
{
    const std::wstring path = dir_.wfile("newer.xhc5");
    WriteTaskFile(path, {L"a"});
    // The version is patched in the written bytes, and the assert stops the test if that text is
    // not found. Otherwise the file would open without the question.
    ASSERT_TRUE(ReplaceInFile(NativePath(path), "version=\"22.0\"", "version=\"99.0\""));
    host_.answer = MsgAnswer::No;
    EXPECT_FALSE(doc_->OnOpenDocument(path));
    EXPECT_TRUE(Files().empty());
    EXPECT_TRUE(HasBox(L"新しいバージョンのデータ"));
    // The same document is asked a second time: declining once does not block a later attempt.
    host_.answer = MsgAnswer::Yes;
    EXPECT_TRUE(doc_->OnOpenDocument(path));
    EXPECT_EQ(Files().size(), 1u);
}

TEST_F(VornDocFileTest, RenamedFileOpensReadOnlyAfterTheWarning)
{
    const std::wstring path = dir_.wfile("first.xhc5");
    WriteTaskFile(path, {L"a"});
    ASSERT_TRUE(doc_->OnOpenDocument(path));
    ASSERT_TRUE(doc_->SaveDocument(nullptr, L"")); // the record's name is written
    // A fresh document, because the first one still has the file open under its old name.
    doc_ = std::make_unique<CVornDoc>();
    const std::wstring renamed = dir_.wfile("second.xhc5");
    ASSERT_EQ(::rename(NativePath(path).c_str(), NativePath(renamed).c_str()), 0);
    // The save and the first open may have shown boxes of their own; the warning looked for must
    // come from the open below.
    host_.boxes.clear();
    ASSERT_TRUE(doc_->OnOpenDocument(renamed));
    EXPECT_TRUE(HasBox(L"ファイル名の変更を検出しました。"));
    EXPECT_FALSE(Record(Files().at(0)).writable);
}

// A file whose task holds a name longer than the list's editor takes opens
// with the name cut, and says so once, naming the file: the file stays as it
// is on disk, also when the open's own generation of recurring tasks would
// save it at once (auto-save on); it is written, cut, only when saved.
TEST_F(VornDocFileTest, AnOverLongNameIsCutWithOneWordAndWrittenOnlyWhenSaved)
{
    // The second case switches on auto-save and a due rule, the combination in which opening a
    // file could write it back at once.
    struct Case {
        const char* what;
        bool autoSaveWithADueRule;
    };
    const Case cases[] = {{"a plain open", false}, {"auto-save and a due rule", true}};
    // A rule generates for a user.
    const UserNameList users = MakeUsers({L"me"});
    host_.users = &users;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc_ = std::make_unique<CVornDoc>();
        host_.boxes.clear();
        const std::wstring path = dir_.wfile(std::string(c.autoSaveWithADueRule ? "rule" : "plain") + ".xhc5");
        // 5,000 units over the limit, so the cut is plain to see. The character is a single
        // wchar_t, so the substr below cuts between characters.
        const std::wstring longName(kMaxTaskTextUnits + 5000, L'長');
        {
            // The tree is built by hand in a scope of its own and is gone before the open, which
            // leaves the file as the one source of what is read.
            TaskPtr root = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
            root->type = L"file";
            root->folder = true;
            root->EnsureIdentity();
            TaskPtr task = CTask::Create(root.get());
            task->name = longName;
            task->EnsureIdentity();
            if (c.autoSaveWithADueRule) {
                task->folder = true;
                ReservationRule rule;
                rule.id = NewRandomGuid();
                rule.name = L"rule";
                rule.tn = L"made";
                rule.dm = 0;
                rule.w = -1;
                task->SetReservationRule(-1, rule);
            }
            OpenFileInfo record;
            record.RenewIds(true);
            ASSERT_TRUE(testsupport::WriteTaskTree(path, root, record));
        }
        // The bytes on disk before the open, which the open must leave exactly as they are.
        const std::string before = testsupport::ReadFile(NativePath(path));
        app_.GetProfile().SetString(L"File", L"AutoSave", c.autoSaveWithADueRule ? L"true" : L"false");
        doc_->reservation_enabled = c.autoSaveWithADueRule;
        // Ready for the length of the open, then reset: the state is global and would otherwise
        // carry over into the next case.
        if (c.autoSaveWithADueRule)
            SetProgramReady();

        ASSERT_TRUE(doc_->OnOpenDocument(path));
        ResetProgramReadyForTests();
        CTask* file = doc_->FindFileByPath(path);
        ASSERT_NE(file, nullptr);
        ASSERT_FALSE(file->children.empty());
        EXPECT_EQ(file->children[0]->name, longName.substr(0, kMaxTaskTextUnits));
        // Exactly one box, with the path, the number of names cut and the limit in it.
        ASSERT_EQ(host_.boxes.size(), 1u);
        EXPECT_NE(host_.boxes[0].text.find(path), std::wstring::npos) << Utf8FromWide(host_.boxes[0].text);
        EXPECT_NE(host_.boxes[0].text.find(L"1件"), std::wstring::npos);
        EXPECT_NE(host_.boxes[0].text.find(L"32,767文字"), std::wstring::npos);
        EXPECT_EQ(testsupport::ReadFile(NativePath(path)), before) << "not written by the open";
        // In the rule case one task must have been generated. This shows that the rule did run, so
        // the unchanged file does not merely mean that nothing happened.
        EXPECT_EQ(file->children[0]->children.size(), c.autoSaveWithADueRule ? 1u : 0u) << "generated in memory";

        ASSERT_TRUE(doc_->SaveDocument(file, L""));
        CTaskFile saved;
        ASSERT_TRUE(testsupport::ReadTaskFile(path, saved));
        // Reading the saved file back cuts nothing, as the name in it is already at the limit.
        EXPECT_EQ(saved.texts_cut, 0u);
        EXPECT_EQ(saved.GetRoot()->children.at(0)->name, longName.substr(0, kMaxTaskTextUnits));
    }
    // host_.users points at a local of this test and must be cleared before that local goes.
    app_.GetProfile().SetString(L"File", L"AutoSave", L"false");
    host_.users = nullptr;
}

// Two copies of one file carry the same id: the warning names both paths,
// and the second file node gets an id of its own. Each pair is told once,
// when the file that makes it opens: an unrelated open later says nothing,
// a third copy is told again, and so is a copy closed and opened again.
TEST_F(VornDocFileTest, DuplicateFileIdsAreReported)
{
    const std::wstring a = dir_.wfile("a.xhc5");
    const std::wstring b = dir_.wfile("b.xhc5");
    const std::wstring c = dir_.wfile("c.xhc5");
    const std::wstring other = dir_.wfile("other.xhc5");
    WriteTaskFile(a, {L"x"});
    WriteTaskFile(other, {L"y"});
    // Copied as bytes and not written anew, since a second WriteTaskFile would not give the copies
    // the same id.
    testsupport::WriteFile(NativePath(b), testsupport::ReadFile(NativePath(a)));
    testsupport::WriteFile(NativePath(c), testsupport::ReadFile(NativePath(a)));
    // The texts of the duplicate boxes shown since the last look.
    const auto told = [this]() {
        // Collects the texts of the duplicate warnings and then empties the whole list, so the
        // next look sees its own step's boxes only.
        std::vector<std::wstring> texts;
        for (const auto& box : host_.boxes)
            if (box.caption == L"Vorn.5 Professional - 識別番号の重複")
                texts.push_back(box.text);
        host_.boxes.clear();
        return texts;
    };
    // The steps run in order on one document and build on each other: the unrelated file, for
    // instance, opens while the pair a and b is already known.
    struct Step {
        const char* what;
        std::function<bool()> run;
        std::vector<std::wstring> pairs; // "\n\n<first>\n<second>\n\n" of each box
    };
    // The third copy gives one box, naming a and c. It does not bring up a and b again, nor a
    // second box for b and c.
    const Step steps[] = {
        {"the first copy", [&]() { return doc_->OnOpenDocument(a); }, {}},
        {"the second copy", [&]() { return doc_->OnOpenDocument(b); }, {a + L"\n" + b}},
        {"an unrelated file", [&]() { return doc_->OnOpenDocument(other); }, {}},
        {"a file already open", [&]() { return doc_->OnOpenDocument(b); }, {}},
        {"a missing file", [&]() { return !doc_->OnOpenDocument(dir_.wfile("gone.xhc5")); }, {}},
        {"a third copy", [&]() { return doc_->OnOpenDocument(c); }, {a + L"\n" + c}},
        {"the unrelated file again",
         [&]() {
             return doc_->RemoveFileNode(doc_->FindFileByPath(other)) && doc_->OnOpenDocument(other);
         },
         {}},
        {"the second copy closed and opened again",
         [&]() {
             return doc_->RemoveFileNode(doc_->FindFileByPath(b)) && doc_->OnOpenDocument(b);
         },
         {a + L"\n" + b}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(step.run());
        const std::vector<std::wstring> texts = told();
        ASSERT_EQ(texts.size(), step.pairs.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            // The pair is looked for with the blank lines around it, so a further path in the same
            // list would make the match fail.
            EXPECT_NE(texts[i].find(L"\n\n" + step.pairs[i] + L"\n\n"), std::wstring::npos) << Utf8FromWide(texts[i]);
            EXPECT_NE(texts[i].find(L"ファイルマネージャ等でコピーした場合"), std::wstring::npos);
            EXPECT_EQ(texts[i].find(L"エクスプローラ"), std::wstring::npos);
        }
    }
    std::set<GUID> ids;
    // insert reports false for an id already in the set, so each pair of file nodes is compared.
    for (CTask* file : Files())
        EXPECT_TRUE(ids.insert(file->id).second) << "two file nodes share an id";
}

TEST_F(VornDocFileTest, FutureSaveMomentAsksBeforeOpening)
{
    const std::wstring path = dir_.wfile("future.xhc5");
    // The clock stands ahead while the file is written and is put back before the open. With the
    // clock left ahead the save moment would not be in the future and no question would come.
    clock_.Set(clock_.NowUnixMs() + 2 * 60 * 1000);
    WriteTaskFile(path, {L"a"});
    clock_.Set(clock_.NowUnixMs() - 2 * 60 * 1000);
    host_.answer = MsgAnswer::No;
    EXPECT_FALSE(doc_->OnOpenDocument(path));
    EXPECT_TRUE(Files().empty());
    EXPECT_TRUE(HasBox(L"コンピュータの時計を確認してください。"));
    host_.answer = MsgAnswer::Yes;
    EXPECT_TRUE(doc_->OnOpenDocument(path));
    EXPECT_EQ(Files().size(), 1u);
}

// The start-up list opens the files of the last run that still exist,
// without selecting them one by one; once they are open, the first of them
// is the current file.
TEST_F(VornDocFileTest, StartupOpensTheRestoreList)
{
    const std::wstring a = dir_.wfile("a.xhc5");
    const std::wstring b = dir_.wfile("b.xhc5");
    WriteTaskFile(a, {L"x"});
    WriteTaskFile(b, {L"y"});
    CProfile& profile = app_.GetProfile();
    // Count covers the missing file as well, and the keys are numbered with two digits from "00".
    // The gap at "01" must not end the list before "02" is read.
    profile.SetString(L"Restore", L"Count", L"3");
    profile.SetString(L"Restore", L"00", a);
    profile.SetString(L"Restore", L"01", dir_.wfile("gone.xhc5"));
    profile.SetString(L"Restore", L"02", b);
    doc_->OpenStartup();
    ASSERT_EQ(Files().size(), 2u);
    EXPECT_EQ(Record(Files()[0]).path, a);
    EXPECT_EQ(Record(Files()[1]).path, b);
    EXPECT_FALSE(doc_->startup_open_active);
    EXPECT_EQ(doc_->selection, std::vector<CTask*>{Files()[0]});
    EXPECT_EQ(doc_->current_file, Files()[0]);
    EXPECT_EQ(doc_->GetPathName(), a);
    // Written back for the next start, the missing file no longer listed.
    doc_->SaveProfile();
    // The list is numbered afresh: b moves from "02" to "01", and the count drops from 3 to 2.
    EXPECT_EQ(profile.GetString(L"Restore", L"Count", L""), L"2");
    EXPECT_EQ(profile.GetString(L"Restore", L"01", L""), b);
}

// ---- saving -----------------------------------------------------------------------------------

TEST_F(VornDocFileTest, SaveAsWritesANewCopyWithFreshIdentities)
{
    const std::wstring path = dir_.wfile("plan.xhc5");
    WriteTaskFile(path, {L"a"});
    ASSERT_TRUE(doc_->OnOpenDocument(path));
    CTask* file = doc_->current_file;
    const GUID oldId = Record(file).id;
    // The original's bytes, compared at the end. The rename below is not saved, so it must reach
    // the copy and not this file.
    const std::string before = testsupport::ReadFile(NativePath(path));
    Rename(file->children.at(0).get(), L"a2");
    ASSERT_FALSE(doc_->undo_list.empty());

    const std::wstring copy = dir_.wfile("copy.xhc5");
    host_.chosen_path = copy;
    EXPECT_TRUE(doc_->OnFileSaveAs());
    ASSERT_EQ(host_.suggested_paths.size(), 1u);
    // The suggested path is the file's folder and title without the extension.
    EXPECT_EQ(host_.suggested_paths[0], dir_.Wide() + L"plan");
    EXPECT_FALSE(doc_->save_as_active);
    EXPECT_EQ(Record(file).path, copy);
    // The copy gets an id of its own; keeping the old one would make the two files duplicates of
    // each other when both are opened.
    EXPECT_NE(Record(file).id, oldId);
    EXPECT_FALSE(Modified(file));
    EXPECT_EQ(file->name, L"copy");
    // The undo history is emptied, so the rename can no longer be undone once the copy is written.
    EXPECT_TRUE(doc_->undo_list.empty());
    EXPECT_EQ(doc_->GetPathName(), copy);
    EXPECT_EQ(testsupport::ReadFile(NativePath(path)), before);
    CTaskFile written;
    ASSERT_TRUE(ReadTaskFile(copy, written));
    // The new id is in the file too, not just in memory.
    EXPECT_EQ(written.file_info.id, Record(file).id);
    EXPECT_EQ(TaskNames(written.root.get()), (std::vector<std::wstring>{L"a2"}));
}

// The copies a forced renewal makes (Save As, the kept copy at a session's
// end) carry no server account: a copy handed to someone must not hold the
// synchronised file's descriptor. The original keeps it.
TEST_F(VornDocFileTest, CopiesOfASynchronisedFileCarryNoServerAccount)
{
    const std::wstring descriptor = L"AAAAserverdescriptorwithaccountandpassword";
    const std::wstring path = dir_.wfile("plan.xhc5");
    OpenFileInfo record;
    record.RenewIds(true);
    record.inet = true;
    record.server = descriptor;
    ASSERT_TRUE(testsupport::WriteTaskFileWithRecord(path, record, {L"a"}));
    ASSERT_TRUE(doc_->OnOpenDocument(path));
    CTask* file = doc_->current_file;
    ASSERT_EQ(Record(file).server, descriptor);
    Rename(file->children.at(0).get(), L"a2");

    // Made before the Save As, while the record still holds the descriptor. Afterwards it would be
    // gone from the record, and the kept copy would prove nothing.
    ASSERT_TRUE(doc_->KeepUnsavedFile(file));
    std::vector<std::string> kept;
    ASSERT_TRUE(vt::ListFolder(NativePath(CVornDoc::KeptFilesFolder()), kept));
    // The kept task file, beside the note of the file it was kept from.
    std::erase_if(kept, [](const std::string& name) { return !name.ends_with(".xhc5"); });
    ASSERT_EQ(kept.size(), 1u);
    // The Save As below takes the kept file's place: it is looked at here.
    const std::wstring keptCopy = dir_.wfile("kept.xhc5");
    testsupport::WriteFile(NativePath(keptCopy),
                           testsupport::ReadFile(NativePath(CVornDoc::KeptFilesFolder()) + kept[0]));
    const std::wstring copy = dir_.wfile("copy.xhc5");
    host_.chosen_path = copy;
    ASSERT_TRUE(doc_->OnFileSaveAs());

    struct Case {
        const char* what;
        std::wstring path;
        bool hasServer;
    } cases[] = {
        {"Save As copy", copy, false},
        {"kept copy", keptCopy, false},
        {"original", path, true},
    };
    // The three files are read back from disk, so what counts is what was written and not what the
    // open record says.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTaskFile written;
        ASSERT_TRUE(ReadTaskFile(c.path, written));
        EXPECT_EQ(written.file_info.server, c.hasServer ? descriptor : L"");
        EXPECT_EQ(written.file_info.inet, c.hasServer);
    }
    // After Save As the open node stands for the copy, so its record has lost the descriptor as
    // well.
    EXPECT_TRUE(Record(file).server.empty());
}

TEST_F(VornDocFileTest, SaveAsRefusals)
{
    const std::wstring a = dir_.wfile("a.xhc5");
    const std::wstring b = dir_.wfile("b.xhc5");
    WriteTaskFile(a, {L"x"});
    WriteTaskFile(b, {L"y"});
    ASSERT_TRUE(doc_->OnOpenDocument(a));
    ASSERT_TRUE(doc_->OnOpenDocument(b));
    CTask* file = doc_->current_file;
    // An unsaved change, so that a refusal can be seen to keep the file modified.
    Rename(file->children.at(0).get(), L"y2");
    struct Case {
        const char* name;
        std::wstring chosen;
        // The capital letters in "c.XHC" show that the old extension is recognised in either case.
        const wchar_t* box; // null: no box
    } cases[] = {
        {"cancelled", L"", nullptr},
        {"another open file", a, L"既に開かれているファイルのパス名と重複しています。"},
        {"old extension", dir_.wfile("c.XHC"), L"古いファイル形式の拡張子が指定されています。"},
    };
    for (const Case& c : cases) {
        // Cleared when a case starts and not when it ends, so the last case's boxes are still
        // there for the check after the loop.
        host_.boxes.clear();
        host_.chosen_path = c.chosen;
        EXPECT_FALSE(doc_->OnFileSaveAs()) << c.name;
        // A refused Save As must leave the title path, the record's path and the modified state as
        // they were.
        EXPECT_EQ(doc_->GetPathName(), b) << c.name;
        EXPECT_EQ(Record(file).path, b) << c.name;
        EXPECT_TRUE(Modified(file)) << c.name;
        EXPECT_EQ(host_.boxes.empty(), c.box == nullptr) << c.name;
        if (c.box) {
            EXPECT_TRUE(HasBox(c.box)) << c.name;
        }
    }
    // The old extension is followed by the failure box.
    EXPECT_TRUE(HasBox(L"ファイルの保存が正しく完了しませんでした。"));
    // Onto its own path Save As goes on.
    host_.chosen_path = b;
    EXPECT_TRUE(doc_->OnFileSaveAs());
    EXPECT_FALSE(Modified(file));
}

TEST_F(VornDocFileTest, PortableSaveStaysOnTheDataFolderFileSystem)
{
    const std::wstring path = dir_.wfile("plan.xhc5");
    WriteTaskFile(path, {L"a"});
    ASSERT_TRUE(doc_->OnOpenDocument(path));
    // The check needs portable mode and the setting together; the data folder then gives the file
    // system a save has to stay on.
    host_.portable = true;
    app_.GetProfile().SetString(L"File", L"UsbModeCheckPath", L"true");
    folders::SetDataFolder(dir_.Wide());
    Rename(doc_->current_file->children.at(0).get(), L"a2");
    // A new file in a folder that does not exist yet counts by its nearest folder.
    EXPECT_TRUE(doc_->OnSaveDocument(path));
    struct stat tmp {};
    struct stat proc {};
    ASSERT_EQ(::stat(dir_.path().c_str(), &tmp), 0);
    ASSERT_EQ(::stat("/proc", &proc), 0);
    // The test rests on /proc being a file system of its own on Linux. If the device numbers were
    // equal, the refusal below could not be expected.
    ASSERT_NE(tmp.st_dev, proc.st_dev);
    host_.boxes.clear();
    EXPECT_FALSE(doc_->OnSaveDocument(L"/proc/plan.xhc5"));
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].caption, L"Vorn.5 Professional - ポータブル版のファイル保存場所");
    EXPECT_NE(host_.boxes[0].text.find(L"推奨保存先 \"" + WidePath(dir_.path()) + L"\""), std::wstring::npos);
}

// [File] "Backup" 3 and one save a day: generation 1 holds the previous
// version, the others shift, the oldest goes; a second save on one day
// leaves them alone.
TEST_F(VornDocFileTest, BackupsRotateOncePerDay)
{
    // RotateBackups is static and works on the path alone, so plain text files will do and no
    // document is opened.
    const std::wstring path = dir_.wfile("plan.xhc5");
    const std::string native = NativePath(path);
    auto gen = [&](int k) { return dir_.file("plan.bk" + std::to_string(k)); };
    // Each day's version, written with that day's clock time as its moment.
    auto writeVersion = [&](const std::string& text) {
        testsupport::WriteFile(native, text);
        // Writing a file stamps it with the machine's real time, while the days here pass on the
        // test clock. The modification time is therefore set by hand, in whole seconds.
        const time_t seconds = static_cast<time_t>(clock_.NowUnixMs() / 1000);
        struct utimbuf times {seconds, seconds};
        ::utime(native.c_str(), &times);
    };
    // What each generation holds after the day's first rotation. On the fourth day v4 enters bk1,
    // v3 and v2 move up by one, and v1 drops out.
    struct Day {
        const char* version;
        const char* bk1;
        const char* bk2;
        const char* bk3;
    } days[] = {
        {"v1", "v1", nullptr, nullptr},
        {"v2", "v2", "v1", nullptr},
        {"v3", "v3", "v2", "v1"},
        {"v4", "v4", "v3", "v2"},
    };
    for (const Day& d : days) {
        writeVersion(d.version);
        CVornDoc::RotateBackups(path, 3);
        // Indexed from 0 while the generations count from 1, hence expected[k - 1]; null means
        // that the generation must not exist yet.
        const char* expected[] = {d.bk1, d.bk2, d.bk3};
        for (int k = 1; k <= 3; ++k) {
            if (expected[k - 1])
                EXPECT_EQ(testsupport::ReadFile(gen(k)), expected[k - 1]) << d.version << " bk" << k;
            else
                EXPECT_FALSE(testsupport::Exists(gen(k))) << d.version << " bk" << k;
        }
        // Another save later that day changes no generation.
        clock_.Set(clock_.NowUnixMs() + 3600 * 1000);
        // The changed text makes a second rotation visible: had it taken place, bk1 would hold
        // "v1b" and not "v1".
        writeVersion(std::string(d.version) + "b");
        CVornDoc::RotateBackups(path, 3);
        EXPECT_EQ(testsupport::ReadFile(gen(1)), d.bk1) << d.version;
        // With the hour above this makes 24 hours, so the next round runs at the same time on the
        // following day.
        clock_.Set(clock_.NowUnixMs() + 23 * 3600 * 1000);
    }
    EXPECT_FALSE(testsupport::Exists(gen(4)));
    // Generation 1 carries the moment of the version it holds (the day's
    // first, one hour before the file's last save).
    struct stat first {};
    struct stat file {};
    ASSERT_EQ(::stat(gen(1).c_str(), &first), 0);
    ASSERT_EQ(::stat(native.c_str(), &file), 0);
    // Both versions were stamped on the same day, 3,600 seconds apart. A backup stamped with the
    // moment of copying would fail here.
    EXPECT_EQ(first.st_mtime, file.st_mtime - 3600);
    // No backups: nothing is made.
    const std::wstring other = dir_.wfile("other.xhc5");
    testsupport::WriteFile(NativePath(other), "x");
    CVornDoc::RotateBackups(other, 0);
    EXPECT_FALSE(testsupport::Exists(dir_.file("other.bk1")));
}

// The help's answer on backups says what the saves do: none by default, and
// with [File] "Backup" set, at most one a day as "<title>.bk1" beside the
// file, not one per save.
TEST_F(VornDocFileTest, TheHelpSaysWhatTheBackupsAre)
{
    // The help page is read from the source tree; without the variable the current folder is
    // taken.
    const char* source = std::getenv("VORN_TEST_SOURCE_DIR");
    const std::string faq = testsupport::ReadFile(std::string(source ? source : ".") + "/resources/help/main_faq.htm");
    // An empty text would pass the next check, which asks that a sentence be absent, so reading
    // the page is checked first.
    ASSERT_FALSE(faq.empty());
    EXPECT_EQ(faq.find("保存のたびに、直前のファイルがバックアップとして残されます"), std::string::npos);
    EXPECT_NE(faq.find("既定ではバックアップは作成されません"), std::string::npos);
    EXPECT_NE(faq.find("「バックアップの作成(日毎)」"), std::string::npos);
    EXPECT_NE(faq.find("「ファイル名.bk1」"), std::string::npos);
    EXPECT_NE(faq.find("バックアップは一日に一つまで"), std::string::npos);

    const std::wstring path = dir_.wfile("plan.xhc5");
    WriteTaskFile(path, {L"a"});
    ASSERT_TRUE(doc_->OnOpenDocument(path));
    CTask* task = doc_->current_file->children.at(0).get();
    // (Another day's backup is BackupsRotateOncePerDay's.)
    struct Step {
        int backups; // [File] "Backup"; -1: the default
        bool backupMade;
    } steps[] = {{-1, false}, {-1, false}, {3, true}, {3, false}};
    // All the saves fall on one day. Two at the default make nothing, the first with "Backup" at 3
    // makes bk1, and the next leaves it as it is.
    int saves = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(++saves);
        if (step.backups >= 0)
            app_.GetProfile().SetString(L"File", L"Backup", std::to_wstring(step.backups));
        // Both files are read before the save. A backup made by it must equal the file's previous
        // content, and where none is due bk1 must read the same as before, also when it does not
        // exist.
        const std::string before = testsupport::ReadFile(NativePath(path));
        const std::string bk1Before = testsupport::ReadFile(dir_.file("plan.bk1"));
        Rename(task, L"a" + std::to_wstring(saves));
        ASSERT_TRUE(doc_->OnSaveDocument(path));
        const std::string bk1 = testsupport::ReadFile(dir_.file("plan.bk1"));
        if (step.backupMade)
            EXPECT_EQ(bk1, before);
        else
            EXPECT_EQ(bk1, bk1Before);
    }
}

TEST_F(VornDocFileTest, SaveModifiedAsksPerFile)
{
    const std::wstring path = dir_.wfile("plan.xhc5");
    WriteTaskFile(path, {L"a"});
    // The auto-save case has Cancel as its answer: had a question been asked, the result would be
    // false. In the last case the second box follows the question because the save failed.
    struct Case {
        const char* name;
        MsgAnswer answer;
        bool autoSave;
        bool lockFile; // the save fails
        bool result;
        bool saved;
        size_t boxes;
    } cases[] = {
        {"yes saves", MsgAnswer::Yes, false, false, true, true, 1},
        {"no keeps the changes", MsgAnswer::No, false, false, true, false, 1},
        {"cancel cancels", MsgAnswer::Cancel, false, false, false, false, 1},
        {"auto-save saves without asking", MsgAnswer::Cancel, true, false, true, true, 0},
        {"a failed save cancels the close", MsgAnswer::Yes, false, true, false, false, 2},
    };
    for (const Case& c : cases) {
        // A fresh document reads the file as the last case left it. After the first case the task
        // is already called "x", and renaming it to "x" still counts as a change.
        doc_ = std::make_unique<CVornDoc>();
        ASSERT_TRUE(doc_->OnOpenDocument(path)) << c.name;
        CTask* file = doc_->current_file;
        Rename(file->children.at(0).get(), L"x");
        app_.GetProfile().SetString(L"File", L"AutoSave", c.autoSave ? L"true" : L"false");
        // Declared inside the loop, so the held file is let go before the next case opens it.
        VornApp::FileHandle held;
        if (c.lockFile)
            held = VornApp::CreateFileRetry(VornApp::kOpenExisting, VornApp::kFileAttributeNormal, path,
                                            VornApp::kGenericRead, false);
        host_.boxes.clear();
        host_.answer = c.answer;
        // With no current file SaveModified has to find the changed file by itself, and it must
        // leave current_file null afterwards.
        doc_->current_file = nullptr;
        EXPECT_EQ(doc_->SaveModified(), c.result) << c.name;
        EXPECT_EQ(Modified(file), !c.saved) << c.name;
        EXPECT_EQ(host_.boxes.size(), c.boxes) << c.name;
        if (!host_.boxes.empty()) {
            EXPECT_EQ(host_.boxes[0].text, L"plan への変更を保存しますか?") << c.name;
        }
        EXPECT_EQ(doc_->current_file, nullptr) << c.name;
        EXPECT_EQ(doc_->GetPathName(), path) << c.name;
    }
    app_.GetProfile().SetString(L"File", L"AutoSave", L"false");
}

TEST_F(VornDocFileTest, SaveProfileWritesTheOpenFiles)
{
    // Set by hand, because AddFile puts nodes in the tree without going through OnOpenDocument.
    doc_->open_attempted = true;
    doc_->LoadRecycler();
    for (int i = 0; i < 70; ++i)
        AddFile(L"f" + std::to_wstring(i), L"/d/f" + std::to_wstring(i) + L".xhc5");
    doc_->SaveProfile();
    CProfile& profile = app_.GetProfile();
    EXPECT_EQ(profile.GetString(L"Restore", L"Enable", L""), L"true");
    // 70 files are open but the list stops at 64, numbered "00" to "63", so f63 is the last one
    // written.
    EXPECT_EQ(profile.GetString(L"Restore", L"Count", L""), L"64");
    EXPECT_EQ(profile.GetString(L"Restore", L"00", L""), L"/d/f0.xhc5");
    EXPECT_EQ(profile.GetString(L"Restore", L"63", L""), L"/d/f63.xhc5");
    EXPECT_EQ(profile.GetString(L"Restore", L"64", L"none"), L"none");

    // Switched off, the setting itself stays while the list written before is removed, count and
    // paths alike.
    profile.SetString(L"Restore", L"Enable", L"false");
    doc_->SaveProfile();
    EXPECT_EQ(profile.GetString(L"Restore", L"Enable", L""), L"false");
    EXPECT_EQ(profile.GetString(L"Restore", L"Count", L"none"), L"none");
    EXPECT_EQ(profile.GetString(L"Restore", L"00", L"none"), L"none");
}

TEST_F(VornDocFileTest, ClosingTheWindowWritesTheRestoreListAndAsksAboutEachFile)
{
    const std::wstring path = dir_.wfile("plan.xhc5");
    WriteTaskFile(path, {L"a"});
    ASSERT_TRUE(doc_->OnOpenDocument(path));
    CTask* file = doc_->current_file;
    Rename(file->children.at(0).get(), L"x");
    app_.GetProfile().SetString(L"File", L"AutoSave", L"false");
    CProfile& profile = app_.GetProfile();
    profile.SetString(L"Restore", L"Enable", L"true");

    // The restore list is written before the question is answered: even after Cancel the path is
    // stored, although the window stays and the change is still unsaved.
    host_.answer = MsgAnswer::Cancel;
    EXPECT_FALSE(doc_->CanCloseFrame()) << "a cancelled question keeps the window";
    EXPECT_EQ(profile.GetString(L"Restore", L"00", L""), path);
    EXPECT_TRUE(Modified(file));

    host_.answer = MsgAnswer::Yes;
    EXPECT_TRUE(doc_->CanCloseFrame());
    EXPECT_FALSE(Modified(file));

    // CanCloseFrame merely answers whether closing may go on; the host's window close is counted
    // after this call.
    doc_->OnCloseDocument();
    EXPECT_EQ(host_.window_closes, 1);
}

TEST_F(VornDocFileTest, ModifiedFlagRefreshesTheTitle)
{
    doc_->SetTitle(L"plan.xhc5");
    // SetTitle may have told the host a title of its own. Cleared here, the list shows one refresh
    // for setting the flag and one for taking it away.
    host_.titles.clear();
    doc_->SetModifiedFlag(true);
    doc_->SetModifiedFlag(false);
    EXPECT_EQ(host_.titles, (std::vector<std::wstring>{L"plan.xhc5", L"plan.xhc5"}));
}

} // namespace

// Closing before the main window was ever shown writes the settings first,
// but only for the run that may write them.
TEST_F(VornDocFileTest, SaveModifiedWritesTheSettingsBeforeTheWindowIsShown)
{
    // Written just where the window has not been shown and this run may save. No file is open, so
    // SaveModified has nothing to ask and answers true in each case.
    struct Case {
        const char* name;
        bool shown;
        bool allowed;
        bool written;
    } cases[] = {
        {"not shown yet", false, true, true},
        {"shown", true, true, false},
        {"another run holds the settings", false, false, false},
    };
    for (const Case& c : cases) {
        // &c - cases is the case's index, which gives config-0.ini to config-2.ini. With one
        // shared name, the file from the first case would still exist when the later ones are
        // checked.
        const std::wstring path = settings_.Wide() + L"config-" + std::to_wstring(&c - cases) + L".ini";
        app_.GetProfile().SetFileName(path);
        app_.SetMainWindowShown(c.shown);
        app_.SetSettingsSaveAllowed(c.allowed);
        EXPECT_TRUE(doc_->SaveModified()) << c.name;
        EXPECT_EQ(testsupport::Exists(NativePath(path)), c.written) << c.name;
    }
    // Saving is switched off again before teardown, so nothing after this test writes to the last
    // case's path.
    app_.SetSettingsSaveAllowed(false);
}
