#include "document/CsvImport.h"

#include "document/CsvFormat.h"
#include "foundation/text/Cp932.h"
#include "foundation/text/Unicode.h"
#include "tests/document/CsvSupport.h"
#include "tests/document/DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A file "計画" with the folder "取込" selected as the import target, and
// one change already in the undo history.
class CsvImportTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        file_ = AddFile(L"計画");
        target_ = AddTask(file_, L"取込", true);
        other_ = AddTask(file_, L"既存");
        doc_->SelectTask(target_);
        Rename(other_, L"既存タスク");
        app_.GetProfile().SetString(L"Column01", L"Enable", L"true");
        app_.GetProfile().SetString(L"Column01", L"Name", L"担当");
    }

    std::wstring WriteCsv(const std::string& bytes, const std::string& name = "in.csv")
    {
        testsupport::WriteFile(dir_.file(name), bytes);
        return dir_.wfile(name);
    }
    std::wstring WriteCp932(const std::wstring& text) { return WriteCsv(Cp932FromWide(text)); }

    // The child names of a node, in order.
    static std::vector<std::wstring> Names(const CTask* node)
    {
        std::vector<std::wstring> names;
        for (const TaskPtr& child : node->children)
            names.push_back(child->name);
        return names;
    }
    static CTask* Child(const CTask* node, const std::wstring& name)
    {
        for (const TaskPtr& child : node->children)
            if (child->name == name)
                return child.get();
        return nullptr;
    }

    testsupport::TempDir dir_;
    CTask* file_ = nullptr;
    CTask* target_ = nullptr;
    CTask* other_ = nullptr;
};

std::filesystem::path DataFile(const char* name)
{
    const char* source = std::getenv("VORN_TEST_SOURCE_DIR");
    return std::filesystem::path(source ? source : ".") / "tests" / "data" / "csv" / name;
}

} // namespace

TEST_F(CsvImportTest, SpreadsheetFileLandsInItsFoldersAndFields)
{
    const std::string bytes = testsupport::ReadFile(DataFile("spreadsheet-utf8-bom.csv").string());
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(ImportCsv(WriteCsv(bytes), *doc_));
    EXPECT_TRUE(host_.boxes.empty());

    // The tasks in file order, the folder created before them.
    ASSERT_EQ(Names(target_), (std::vector<std::wstring>{L"開発", L"直下"}));
    CTask* dev = Child(target_, L"開発");
    ASSERT_TRUE(dev->folder);
    ASSERT_EQ(Names(dev), std::vector<std::wstring>{L"設計"});
    CTask* design = Child(dev, L"設計");
    ASSERT_TRUE(design->folder);
    EXPECT_TRUE(design->open);
    ASSERT_EQ(Names(design), (std::vector<std::wstring>{L"要件定義", L"レビュー"}));

    const CTask* spec = Child(design, L"要件定義");
    EXPECT_EQ(spec->priority, 1);
    EXPECT_EQ(spec->begin, DateValue::FromDate(2024, 1, 5));
    EXPECT_EQ(spec->end, DateValue::FromDate(2024, 1, 19));
    EXPECT_FALSE(spec->len.IsValid());
    EXPECT_EQ(spec->begin_act, DateValue::FromDate(2024, 1, 6));
    EXPECT_EQ(spec->end_act, DateValue::FromDate(2024, 1, 18));
    EXPECT_EQ(spec->comment, L"一行目\r\n二行目 \"引用\"");
    EXPECT_EQ(spec->deg, 5.0);
    EXPECT_EQ(spec->deg_min, 0.0);
    EXPECT_EQ(spec->deg_max, 10.0);
    EXPECT_EQ(spec->GetUserValue(1), L"佐藤");
    EXPECT_FALSE(spec->dirty);

    // A begin without an end keeps the days; an end date without a begin
    // date stores no actual dates.
    const CTask* review = Child(design, L"レビュー");
    EXPECT_EQ(review->priority, 2);
    EXPECT_EQ(review->begin, DateValue::FromDate(2024, 2, 1));
    EXPECT_FALSE(IsDateSet(review->end));
    EXPECT_EQ(review->len, (DateSpan{3.0, DateValue::valid}));
    EXPECT_FALSE(IsDateSet(review->begin_act));
    EXPECT_FALSE(IsDateSet(review->end_act));
    EXPECT_EQ(review->deg_max, 100.0);

    // A plan end without a plan begin stores no plan; a value that is no
    // number reads as -9999, empty values keep their defaults.
    const CTask* direct = Child(target_, L"直下");
    EXPECT_EQ(direct->priority, -2);
    EXPECT_FALSE(IsDateSet(direct->begin));
    EXPECT_FALSE(IsDateSet(direct->end));
    EXPECT_FALSE(direct->len.IsValid());
    EXPECT_EQ(direct->stop, DateValue::FromDate(2024, 3, 15));
    EXPECT_EQ(direct->comment, L"カンマ,入り");
    EXPECT_EQ(direct->deg, -9999.0);
    EXPECT_EQ(direct->deg_min, 0.0);
    EXPECT_EQ(direct->deg_max, 100.0);
}

TEST_F(CsvImportTest, ImportIsOneStepOfUndo)
{
    const size_t undoBefore = doc_->undo_list.size();
    ASSERT_EQ(undoBefore, 1u);
    MarkSaved(file_);
    ASSERT_TRUE(ImportCsv(WriteCp932(L"名称,フォルダ\nx,F\\G\ny,\n"), *doc_));
    ASSERT_EQ(Names(target_), (std::vector<std::wstring>{L"F", L"y"}));
    EXPECT_EQ(doc_->undo_list.size(), undoBefore + 1);
    EXPECT_TRUE(doc_->redo_list.empty());
    EXPECT_TRUE(Modified(file_));
    EXPECT_TRUE(doc_->IsModified());

    doc_->Undo();
    EXPECT_TRUE(target_->children.empty());
    EXPECT_EQ(other_->name, L"既存タスク") << "the earlier change stays";
    EXPECT_EQ(doc_->undo_list.size(), undoBefore);

    doc_->Redo();
    ASSERT_EQ(Names(target_), (std::vector<std::wstring>{L"F", L"y"}));
    CTask* f = Child(target_, L"F");
    ASSERT_EQ(Names(f), std::vector<std::wstring>{L"G"});
    EXPECT_EQ(Names(Child(f, L"G")), std::vector<std::wstring>{L"x"});
    EXPECT_EQ(Child(f, L"G")->children[0]->parent, Child(f, L"G"));
}

TEST_F(CsvImportTest, MainWindowIsToldToRebuild)
{
    host_.main_window = true;
    ASSERT_TRUE(ImportCsv(WriteCp932(L"名称\nx\n"), *doc_));
    ASSERT_FALSE(host_.notices.empty());
    EXPECT_EQ(host_.notices.back().sender, nullptr);
    EXPECT_EQ(host_.notices.back().kind, DocChangeKind::Tasks);
}

// Each refusal says its reason in one box of its own, so the command that
// called the import shows nothing more.
TEST_F(CsvImportTest, DamagedOrUnusableFileImportsNothingAndSaysWhy)
{
    const std::wstring notText = L"文字コードがShift-JIS(CP932)ではないか、文字として読めないデータが含まれています";
    struct Case {
        const char* what;
        std::string bytes;
        std::wstring reason;
    };
    const Case cases[] = {
        {"unbalanced quote", Cp932FromWide(L"名称,コメント\na,\"open\nb,c\n"), L"引用符（\"）が閉じられていません"},
        {"byte that is no code page 932 text", Cp932FromWide(L"名称\na\n") + "\xFF" + "b\n", notText},
        {"lead byte without a trail byte", Cp932FromWide(L"名称\na\n") + "b\x81", notText},
        {"zero byte", Cp932FromWide(L"名称\na\n") + std::string(1, '\0') + "b\n", notText},
        // Reads as code page 932 without a bad byte, as other characters.
        {"UTF-8 without a byte-order mark", "\xE5\x90\x8D\xE7\xA7\xB0,x\na,b\n", notText},
        {"invalid UTF-8 behind a UTF-8 mark", "\xEF\xBB\xBF" + std::string("\xE5\x90\x8D\xE7\xA7\xB0\na\xC3\n"), notText},
        {"empty file", "", L"ファイルが空です"},
        {"no name heading", Cp932FromWide(L"タイトル,コメント\na,b\n"), L"1行目に「名称」の列がありません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host_.boxes.clear();
        EXPECT_FALSE(ImportCsv(WriteCsv(c.bytes), *doc_));
        EXPECT_TRUE(target_->children.empty());
        EXPECT_EQ(doc_->undo_list.size(), 1u) << "the history stays";
        ASSERT_EQ(host_.boxes.size(), 1u);
        EXPECT_EQ(host_.boxes[0].caption, L"CSVファイル読込 - Vorn.5 Professional");
        EXPECT_EQ(host_.boxes[0].icon, MsgIcon::Error);
        EXPECT_EQ(host_.boxes[0].text, L"CSVファイルの読込みに失敗しました\nエラー内容：" + c.reason);
    }
}

TEST_F(CsvImportTest, UnreadableFileShowsTheAccessMessage)
{
    EXPECT_FALSE(ImportCsv(dir_.wfile("missing.csv"), *doc_));
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].text, L"CSVファイルの読込みに失敗しました\nエラー内容：ファイルにアクセスできません\n"
                                   L"※Excelでファイルを開いている場合は全て閉じてからお試しください");
}

TEST_F(CsvImportTest, NoTargetOrReadOnlyTargetImportsNothingAndSaysWhy)
{
    const std::wstring path = WriteCp932(L"名称\na\n");
    doc_->ClearSelection();
    EXPECT_FALSE(ImportCsv(path, *doc_));
    doc_->SelectTask(target_);
    Record(file_).writable = false;
    EXPECT_FALSE(ImportCsv(path, *doc_));
    EXPECT_TRUE(target_->children.empty());
    ASSERT_EQ(host_.boxes.size(), 2u);
    EXPECT_EQ(host_.boxes[0].text, L"CSVファイルの読込みに失敗しました\nエラー内容：取り込み先のフォルダが選択されていません");
    EXPECT_EQ(host_.boxes[1].text, L"CSVファイルの読込みに失敗しました\nエラー内容：取り込み先のフォルダは編集が制限されています");
}

TEST_F(CsvImportTest, RowsPastTheTableLimitAreLeftOutWithNotice)
{
    // Heading, two tasks, blank lines up to the limit, then the 65,536th row
    // (which the limit cuts to its first field) and one row more.
    std::wstring text = L"名称,コメント\nfirst,1\nsecond,2\n";
    for (size_t row = 3; row < CsvTable::kMaxRows - 1; ++row)
        text += L"\n";
    text += L"cut,lost\nafter,lost\n";
    ASSERT_TRUE(ImportCsv(WriteCp932(text), *doc_));
    EXPECT_EQ(Names(target_), (std::vector<std::wstring>{L"first", L"second"}));
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].icon, MsgIcon::Warning);
    EXPECT_NE(host_.boxes[0].text.find(L"65536行目以降"), std::wstring::npos) << host_.boxes[0].text;
}

// Many rows beside a large open file: each folder takes its rows in the
// file's order up to its limit of 2,000, the rest are counted in the one
// notice, the other file keeps its tasks, and the status bar is told how
// far the import has come, row by row, from the first row to the last.
TEST_F(CsvImportTest, ManyRowsLandInTheirFoldersWithOneNoticeAndTheirProgress)
{
    CTask* large = AddFile(L"大きな計画");
    for (int i = 0; i < 20000; ++i)
        AddTask(large, L"t" + std::to_wstring(i));
    std::vector<CTask*> before;
    large->CollectTasks(before, false);
    doc_->SelectTask(target_);
    host_.work_steps.clear();

    struct Folder {
        const wchar_t* name;
        int rows;
    };
    const Folder folders[] = {{L"A", 1500}, {L"B", 2000}, {L"C\\D", 2100}, {L"", 400}};
    std::wstring text = L"名称,フォルダ\n";
    int rows = 0;
    for (const Folder& folder : folders)
        for (int i = 0; i < folder.rows; ++i, ++rows)
            text += std::wstring(folder.name) + L"-" + std::to_wstring(i) + L"," + folder.name + L"\n";
    ASSERT_TRUE(ImportCsv(WriteCp932(text), *doc_));

    for (const Folder& folder : folders) {
        const std::wstring name = folder.name;
        CTask* into = target_;
        if (name == L"C\\D")
            into = Child(Child(target_, L"C"), L"D");
        else if (!name.empty())
            into = Child(target_, name);
        ASSERT_NE(into, nullptr) << Utf8FromWide(name);
        std::vector<std::wstring> names;
        for (const std::wstring& child : Names(into))
            if (child.starts_with(name + L"-"))
                names.push_back(child);
        // From the last row up, each row to the front: the last rows of an
        // overfull folder are the ones that came in.
        const int kept = std::min(folder.rows, 2000);
        ASSERT_EQ(names.size(), static_cast<size_t>(kept)) << Utf8FromWide(name);
        for (int i = 0; i < kept; ++i)
            EXPECT_EQ(names[static_cast<size_t>(i)], name + L"-" + std::to_wstring(folder.rows - kept + i));
    }
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_NE(host_.boxes[0].text.find(L"作成できなかった100行"), std::wstring::npos) << host_.boxes[0].text;

    std::vector<CTask*> after;
    large->CollectTasks(after, false);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(IsOneWorkDisplay(host_.work_steps, L"CSVファイルを取り込んでいます...", static_cast<uint64_t>(rows)));
}

TEST_F(CsvImportTest, FieldsPastTheRowLimitAreLeftOutWithNotice)
{
    std::wstring heading = L"名称";
    std::wstring row = L"a";
    for (int i = 1; i < 300; ++i) {
        heading += L",h" + std::to_wstring(i);
        row += L",v";
    }
    ASSERT_TRUE(ImportCsv(WriteCp932(heading + L"\n" + row + L"\n"), *doc_));
    EXPECT_EQ(Names(target_), std::vector<std::wstring>{L"a"});
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_NE(host_.boxes[0].text.find(L"256列目より後ろ"), std::wstring::npos) << host_.boxes[0].text;
}

TEST_F(CsvImportTest, RowsWhoseFolderCannotBeMadeAreCountedInTheNotice)
{
    std::wstring deep;
    for (int level = 0; level < 20; ++level)
        deep += L"L" + std::to_wstring(level) + L"\\";
    ASSERT_TRUE(ImportCsv(WriteCp932(L"名称,フォルダ\nok,\ntoo deep," + deep + L"\n"), *doc_));
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_NE(host_.boxes[0].text.find(L"作成できなかった1行"), std::wstring::npos) << host_.boxes[0].text;
    EXPECT_NE(Child(target_, L"ok"), nullptr);
    // No task of the refused row anywhere on the way down.
    int tasks = 0;
    std::vector<CTask*> all;
    file_->CollectTasks(all, false);
    for (CTask* task : all)
        tasks += task->name == L"too deep";
    EXPECT_EQ(tasks, 0);
}

TEST_F(CsvImportTest, AFolderRestrictedToOthersTakesNoRowAndStaysUnchanged)
{
    const UserNameList me = MakeUsers({L"me"});
    host_.users = &me;
    CTask* secret = AddTask(target_, L"機密", true);
    secret->owners = MakeUsers({L"other"}, kOwnerRestrictEdit);
    AddTask(secret, L"中身");
    const DateValue stamped = DateValue::FromDate(2024, 5, 1);
    secret->mt = stamped;
    // Two rows into the restricted folder (one of them below it), one too
    // deep for any folder: the notice names each cause with its rows.
    std::wstring deep;
    for (int level = 0; level < 20; ++level)
        deep += L"L" + std::to_wstring(level) + L"\\";
    ASSERT_TRUE(ImportCsv(
        WriteCp932(L"名称,フォルダ\nok,\n中へ,機密\nさらに下へ,機密\\\\下\ntoo deep," + deep + L"\n"), *doc_));
    EXPECT_NE(Child(target_, L"ok"), nullptr);
    EXPECT_EQ(Names(secret), std::vector<std::wstring>{L"中身"});
    EXPECT_EQ(secret->mt, stamped) << "not stamped as changed";
    EXPECT_FALSE(secret->dirty);
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].text, L"CSVファイルの次の部分は取り込まれていません。"
                                   L"\n・編集が制限されているフォルダへの2行"
                                   L"\n・フォルダまたはタスクを作成できなかった1行（フォルダの件数・階層の上限など）")
        << Utf8FromWide(host_.boxes[0].text);
    host_.users = nullptr;
}

TEST_F(CsvImportTest, ColumnsFoundByHeading)
{
    // "名称" twice: the first wins. Two user columns with the same name read
    // the same column; one named like a found column is not read.
    app_.GetProfile().SetString(L"Column02", L"Enable", L"true");
    app_.GetProfile().SetString(L"Column02", L"Name", L"担当");
    app_.GetProfile().SetString(L"Column03", L"Enable", L"true");
    app_.GetProfile().SetString(L"Column03", L"Name", L"コメント");
    ASSERT_TRUE(ImportCsv(WriteCp932(L"名称,名称,担当,コメント,状態\nfirst,second,鈴木,c,遅延\n"), *doc_));
    ASSERT_EQ(Names(target_), std::vector<std::wstring>{L"first"});
    const CTask* task = target_->children[0].get();
    EXPECT_EQ(task->GetUserValue(1), L"鈴木");
    EXPECT_EQ(task->GetUserValue(2), L"鈴木");
    EXPECT_EQ(task->GetUserValue(3), L"");
    EXPECT_EQ(task->comment, L"c");
}

TEST_F(CsvImportTest, BlankLinesGiveNoTask)
{
    ASSERT_TRUE(ImportCsv(WriteCp932(L"名称,コメント\r\na,\r\n\r\n,\r\nb,x\r\n\r\n"), *doc_));
    EXPECT_EQ(Names(target_), (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_TRUE(host_.boxes.empty());
}

TEST_F(CsvImportTest, FolderPaths)
{
    // Two backslashes between the names; backslashes alone name the target.
    CTask* b = EnsureFolderPath(L"A\\\\B", target_, *doc_);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->name, L"B");
    EXPECT_EQ(b->parent->name, L"A");
    EXPECT_EQ(b->parent->parent, target_);
    EXPECT_EQ(EnsureFolderPath(L"\\\\", target_, *doc_), target_);
    EXPECT_EQ(EnsureFolderPath(L"", target_, *doc_), target_);
    // Found again, not made twice.
    EXPECT_EQ(EnsureFolderPath(L"\\A\\B\\", target_, *doc_), b);
    EXPECT_EQ(target_->children.size(), 1u);
    // A task target starts from its folder.
    CTask* task = AddTask(target_, L"T");
    EXPECT_EQ(EnsureFolderPath(L"A", task, *doc_), b->parent);
    // A task bearing the name does not stand in for the folder, and the
    // folder made beside it bears exactly the name.
    CTask* x = EnsureFolderPath(L"T", target_, *doc_);
    ASSERT_NE(x, nullptr);
    EXPECT_NE(x, task);
    EXPECT_TRUE(x->folder);
    EXPECT_EQ(x->name, L"T");
    EXPECT_EQ(EnsureFolderPath(L"T", target_, *doc_), x);
    doc_->DiscardTaskChange();
}

// The export read back by the import gives the same tasks.
TEST_F(CsvImportTest, ExportThenImportGivesBackTheTasks)
{
    CTask* source = AddFile(L"元");
    CTask* top = AddTask(source, L"top");
    top->comment = L"quote \" and\nline";
    top->priority = 2;
    top->stop = DateValue::FromDate(2024, 3, 3);
    CTask* a = AddTask(source, L"A", true);
    CTask* b = AddTask(a, L"B", true);
    CTask* deep = AddTask(b, L"deep");
    deep->begin = DateValue::FromDate(2024, 1, 5);
    deep->end = DateValue::FromDate(2024, 2, 10);
    deep->begin_act = DateValue::FromDate(2024, 1, 6);
    deep->end_act = DateValue::FromDate(2024, 2, 1);
    deep->deg = 30.5;
    deep->deg_min = 10;
    deep->deg_max = 50;
    deep->priority = -1;
    deep->SetUserValue(1, L"山田");
    CTask* second = AddTask(b, L"second");
    second->priority = 1;
    host_.shown_tasks = {top, a, b, deep, second};
    doc_->ClearSelection();
    doc_->SelectTask(top);
    ASSERT_TRUE(doc_->ExportCsv(dir_.wfile("export.csv")));

    doc_->ClearSelection();
    doc_->SelectTask(target_);
    ASSERT_TRUE(ImportCsv(dir_.wfile("export.csv"), *doc_));

    ASSERT_EQ(Names(target_), (std::vector<std::wstring>{L"top", L"A"}));
    CTask* copyB = Child(Child(target_, L"A"), L"B");
    ASSERT_NE(copyB, nullptr);
    ASSERT_EQ(Names(copyB), (std::vector<std::wstring>{L"deep", L"second"}));
    const std::pair<const CTask*, const CTask*> pairs[] = {
        {top, Child(target_, L"top")}, {deep, Child(copyB, L"deep")}, {second, Child(copyB, L"second")}};
    for (const auto& [original, copy] : pairs) {
        SCOPED_TRACE(original->name);
        EXPECT_EQ(copy->comment, original->comment);
        EXPECT_EQ(copy->priority, original->priority);
        EXPECT_EQ(copy->begin, original->begin);
        EXPECT_EQ(copy->end, original->end);
        EXPECT_EQ(copy->begin_act, original->begin_act);
        EXPECT_EQ(copy->end_act, original->end_act);
        EXPECT_EQ(copy->stop, original->stop);
        EXPECT_EQ(copy->deg, original->deg);
        EXPECT_EQ(copy->deg_min, original->deg_min);
        EXPECT_EQ(copy->deg_max, original->deg_max);
        EXPECT_EQ(copy->GetUserValue(1), original->GetUserValue(1));
    }
}

// User-defined columns named like built-in columns (the program itself
// names one "優先度" for the priority template): the export writes such a
// heading twice, and the import gives each column back to its own field.
// With the heading once, as another program writes it, the built-in column
// reads it.
TEST_F(CsvImportTest, UserColumnsNamedLikeBuiltInOnesComeBackToTheirOwnFields)
{
    const wchar_t* names[] = {L"優先度", L"状態", L"コメント", L"終了日", L"名称"};
    for (int i = 0; i < 5; ++i) {
        wchar_t section[16];
        swprintf(section, 16, L"Column%02d", i + 2);
        app_.GetProfile().SetString(section, L"Enable", L"true");
        app_.GetProfile().SetString(section, L"Name", names[i]);
    }
    CTask* source = AddFile(L"元");
    CTask* urgent = AddTask(source, L"urgent");
    urgent->priority = 2;
    urgent->comment = L"own comment";
    urgent->begin_act = DateValue::FromDate(2024, 3, 1); // an end is read with a begin
    urgent->end_act = DateValue::FromDate(2024, 4, 1);
    const wchar_t* values[] = {L"高", L"user state", L"user comment", L"user end", L"user name"};
    for (int i = 0; i < 5; ++i)
        urgent->SetUserValue(i + 2, values[i]);
    CTask* plain = AddTask(source, L"plain");
    plain->priority = -2;
    host_.shown_tasks = {urgent, plain};
    doc_->ClearSelection();
    doc_->SelectTask(urgent);
    ASSERT_TRUE(doc_->ExportCsv(dir_.wfile("export.csv")));

    doc_->ClearSelection();
    doc_->SelectTask(target_);
    ASSERT_TRUE(ImportCsv(dir_.wfile("export.csv"), *doc_));
    ASSERT_EQ(Names(target_), (std::vector<std::wstring>{L"urgent", L"plain"}));
    const CTask* copy = Child(target_, L"urgent");
    EXPECT_EQ(copy->priority, 2);
    EXPECT_EQ(copy->comment, L"own comment");
    EXPECT_EQ(copy->end_act, DateValue::FromDate(2024, 4, 1));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(copy->GetUserValue(i + 2), values[i]) << Utf8FromWide(names[i]);
    EXPECT_EQ(Child(target_, L"plain")->priority, -2);

    // Once each, the headings belong to the built-in columns; "状態", which
    // the import does not read itself, goes to the user-defined column.
    target_->RemoveAllChildren();
    ASSERT_TRUE(ImportCsv(WriteCp932(L"名称,優先度,コメント,状態\nother,緊急,c,s\n"), *doc_));
    ASSERT_EQ(Names(target_), std::vector<std::wstring>{L"other"});
    const CTask* other = target_->children[0].get();
    EXPECT_EQ(other->priority, 2);
    EXPECT_EQ(other->comment, L"c");
    EXPECT_EQ(other->GetUserValue(2), L"");
    EXPECT_EQ(other->GetUserValue(3), L"s");
    EXPECT_EQ(other->GetUserValue(4), L"");
}

// A spreadsheet program's CSV of the export (LibreOffice, when installed)
// imports into the same tasks.
TEST_F(CsvImportTest, LibreOfficeCopyOfTheExportImports)
{
    if (!std::filesystem::exists("/usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed";
    CTask* source = AddFile(L"元");
    CTask* a = AddTask(source, L"A", true);
    CTask* deep = AddTask(a, L"深い \"引用\"");
    deep->comment = L"一行目\n二行目, カンマ";
    deep->begin = DateValue::FromDate(2024, 1, 5);
    deep->end = DateValue::FromDate(2024, 12, 31);
    deep->begin_act = DateValue::FromDate(2024, 1, 6);
    deep->deg = 2.5;
    deep->priority = 1;
    CTask* top = AddTask(source, L"top");
    top->stop = DateValue::FromDate(2024, 2, 29);
    host_.shown_tasks = {a, deep, top};
    doc_->ClearSelection();
    doc_->SelectTask(top);
    ASSERT_TRUE(doc_->ExportCsv(dir_.wfile("export.csv")));

    // 60 is LibreOffice's number for code page 932.
    int status = 0;
    const std::string out = testsupport::RunCommand(
        "cd '" + dir_.path() + "' && timeout 180 /usr/bin/soffice --headless -env:UserInstallation=file://" +
            dir_.path() + "/profile --infilter='CSV:44,34,60,1' --convert-to 'csv:Text - txt - csv (StarCalc):44,34,60'" +
            " --outdir '" + dir_.path() + "/lo' export.csv 2>&1",
        status);
    ASSERT_EQ(status, 0) << out;
    ASSERT_TRUE(testsupport::Exists(dir_.file("lo/export.csv"))) << out;
    EXPECT_NE(testsupport::ReadFile(dir_.file("lo/export.csv")), testsupport::ReadFile(dir_.file("export.csv")))
        << "the spreadsheet writes its own form";

    doc_->ClearSelection();
    doc_->SelectTask(target_);
    ASSERT_TRUE(ImportCsv(dir_.wfile("lo/export.csv"), *doc_));
    EXPECT_TRUE(host_.boxes.empty());
    ASSERT_EQ(Names(target_), (std::vector<std::wstring>{L"A", L"top"}));
    const CTask* copy = Child(Child(target_, L"A"), deep->name);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->comment, deep->comment);
    EXPECT_EQ(copy->begin, deep->begin);
    EXPECT_EQ(copy->end, deep->end);
    EXPECT_EQ(copy->begin_act, deep->begin_act);
    EXPECT_EQ(copy->deg, 2.5);
    EXPECT_EQ(copy->priority, 1);
    EXPECT_EQ(Child(target_, L"top")->stop, top->stop);
}
