#include "document/AttachmentFiles.h"

#include "foundation/app/ErrorBox.h"
#include "foundation/io/Buffer.h"
#include "foundation/io/FileApi.h"
#include "foundation/text/Base64.h"
#include "tests/document/AttachmentTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class AttachmentFilesTest : public AttachmentTest {
protected:
    void SetUp() override
    {
        AttachmentTest::SetUp();
        doc_->SelectTask(task_);
    }
    // Writes new content into a working copy (as an editor saving it).
    void Edit(const std::string& path, const std::string& bytes) { testsupport::WriteFile(path, bytes); }
    // Sets a file's modification time (whole seconds since 1970).
    static void SetModified(const std::string& path, time_t seconds)
    {
        const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    static time_t ModifiedOf(const std::string& path)
    {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_mtim.tv_sec : -1;
    }
    std::string MakeCopy(int index)
    {
        std::wstring path;
        EXPECT_TRUE(VornApp::MakeAttachmentWorkingCopy(task_, index, path));
        return NativePath(path);
    }
};

TEST_F(AttachmentFilesTest, AddAttachesAndReplacesOnlyAfterStoring)
{
    ASSERT_TRUE(VornApp::AddAttachmentFile(Source("a.txt", "one"), false, task_));
    ASSERT_EQ(task_->attachments.size(), 1u);
    const AttachmentInfo first = task_->attachments[0];
    EXPECT_EQ(testsupport::ReadFile(StoredPath(task_, 0)), "one");
    EXPECT_TRUE(doc_->CommitTaskChange()) << "the task was noted";

    // Replacing keeps the origin; the new record goes to the end.
    ASSERT_TRUE(VornApp::AddAttachmentFile(Source("other.txt", "x"), false, task_));
    ASSERT_TRUE(VornApp::AddAttachmentFile(Source("A.TXT", "two"), true, task_));
    ASSERT_EQ(task_->attachments.size(), 2u);
    EXPECT_EQ(task_->attachments[0].name, L"other.txt");
    EXPECT_EQ(task_->attachments[1].name, L"A.TXT");
    EXPECT_EQ(task_->attachments[1].origin, first.origin);
    EXPECT_NE(task_->attachments[1].id, first.id);

    // A replacement whose file cannot be stored keeps the old attachment.
    const AttachmentInfo kept = task_->attachments[1];
    ::unlink(dir_.file("A.TXT").c_str());
    ::mkdir(dir_.file("A.TXT").c_str(), 0700); // a folder: a read error
    EXPECT_FALSE(VornApp::AddAttachmentFile(WidePath(dir_.file("A.TXT")), true, task_));
    ASSERT_EQ(task_->attachments.size(), 2u);
    EXPECT_EQ(task_->attachments[1], kept);
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_NE(host_.boxes[0].text.find(L"読込エラー"), std::wstring::npos);
}

TEST_F(AttachmentFilesTest, RefusedSilentlyWhenAttachingIsNotAllowed)
{
    CTask* other = AddTask(file_, L"other");
    doc_->SelectTask(other);
    ASSERT_EQ(doc_->selection.size(), 2u);
    EXPECT_FALSE(VornApp::AddAttachmentFile(Source("a.txt", "a"), false, task_));
    EXPECT_TRUE(task_->attachments.empty());
    EXPECT_TRUE(host_.boxes.empty());
    EXPECT_FALSE(VornApp::AddAttachmentFile(Source("a.txt", "a"), false, nullptr));
}

TEST_F(AttachmentFilesTest, LimitOf255UnlessReplacing)
{
    AttachmentInfo record;
    record.InitNew();
    for (int i = 0; i < 254; ++i) {
        record.id = NewRandomGuid();
        record.name = L"f" + std::to_wstring(i);
        task_->AddAttachment(record);
    }
    ASSERT_TRUE(VornApp::AddAttachmentFile(Source("last.txt", "255th"), false, task_));
    EXPECT_EQ(task_->attachments.size(), 255u);
    EXPECT_FALSE(VornApp::AddAttachmentFile(Source("more.txt", "256th"), false, task_));
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_NE(host_.boxes[0].text.find(L"ファイル数制限"), std::wstring::npos);
    const GUID origin = task_->attachments.back().origin;
    ASSERT_TRUE(VornApp::AddAttachmentFile(Source("last.txt", "new 255th"), true, task_));
    EXPECT_EQ(task_->attachments.size(), 255u);
    EXPECT_EQ(task_->attachments.back().origin, origin);
    EXPECT_EQ(testsupport::ReadFile(StoredPath(task_, 254)), "new 255th");
}

TEST_F(AttachmentFilesTest, TwoAttachmentsOfTheNameMeanNoReplacement)
{
    Attach(task_, "same.txt", "1");
    Attach(task_, "same.txt", "2");
    ASSERT_TRUE(VornApp::AddAttachmentFile(Source("same.txt", "3"), true, task_));
    EXPECT_EQ(task_->attachments.size(), 3u);
}

TEST_F(AttachmentFilesTest, WorkingCopyIsAPrivateWritableCopyWithTheRecordedTime)
{
    const AttachmentInfo& record = Attach(task_, "doc.txt", "content");
    const std::string copy = MakeCopy(0);
    EXPECT_EQ(copy, TempPath(task_, 0));
    EXPECT_EQ(testsupport::ReadFile(copy), "content");
    struct stat st {};
    ASSERT_EQ(::stat(copy.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(DateValue::FromUnixMs(int64_t(st.st_mtim.tv_sec) * 1000), record.fm);
    const std::string folder = copy.substr(0, copy.rfind('/'));
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(NativePath(folders::OneTimeFolder()).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(testsupport::Exists(folder + "/" + NativePath(kWorkingCopyNotice)));

    // Making it again keeps edits that were not written back.
    Edit(copy, "edited");
    MakeCopy(0);
    EXPECT_EQ(testsupport::ReadFile(copy), "edited");
}

TEST_F(AttachmentFilesTest, WriteBackStoresTheEditAndKeepsWatchingTheSameCopy)
{
    Attach(task_, "first.txt", "a");
    const AttachmentInfo before = Attach(task_, "doc.txt", "content");
    Attach(task_, "last.txt", "z");
    const std::string copy = MakeCopy(1);
    EXPECT_FALSE(VornApp::UpdateAttachmentFiles(task_, true, false)) << "a fresh copy is unchanged";

    Edit(copy, "edited content");
    EXPECT_TRUE(VornApp::UpdateAttachmentFiles(task_, true, false));
    EXPECT_EQ(task_->attachments[1], before) << "checking changes nothing";

    doc_->NoteTaskChange(task_);
    ASSERT_TRUE(VornApp::UpdateAttachmentFiles(task_, false, true));
    ASSERT_EQ(task_->attachments.size(), 3u);
    EXPECT_EQ(task_->attachments[1].name, L"last.txt");
    const AttachmentInfo& after = task_->attachments[2];
    EXPECT_EQ(after.name, L"doc.txt");
    EXPECT_EQ(after.origin, before.origin);
    EXPECT_NE(after.id, before.id);
    EXPECT_EQ(after.size, 14u);
    EXPECT_EQ(DigestOf(after), Digest("edited content"));
    EXPECT_EQ(testsupport::ReadFile(StoredPath(task_, 2)), "edited content");
    EXPECT_EQ(TempPath(task_, 2), copy) << "the same working copy stays watched";
    EXPECT_FALSE(VornApp::UpdateAttachmentFiles(task_, true, true));

    // A second save of the still open copy is caught too.
    Edit(copy, "edited again");
    EXPECT_TRUE(VornApp::UpdateAttachmentFiles(task_, true, true));
    ASSERT_TRUE(VornApp::UpdateAttachmentFiles(task_, false, true));
    EXPECT_EQ(DigestOf(task_->attachments[2]), Digest("edited again"));
    EXPECT_TRUE(doc_->CommitTaskChange());
    doc_->Undo();
    EXPECT_EQ(task_->attachments[1], before) << "one undo brings the old record back";
}

// Two task files whose tasks hold the same attachment (the same task id,
// attachment id and origin, and a store of the same bytes): a copy saved
// under another name, and one copied by hand that keeps the file id too. An
// edit of the first file's working copy stays the first file's: the other
// file opens its own bytes and finds nothing to write back.
TEST_F(AttachmentFilesTest, FilesSharingAnAttachmentEachHaveTheirOwnWorkingCopy)
{
    const std::string bytes = "the attachment bytes";
    Attach(task_, "alpha.txt", bytes);
    const AttachmentInfo record = task_->attachments[0];
    Record(file_).id = NewRandomGuid();
    const std::string edited = "edited through the first file, not written back yet";
    const std::string mine = MakeCopy(0);
    Edit(mine, edited);

    struct Case {
        const char* what;
        const char* folder;
        bool same_file_id;
    };
    const Case cases[] = {{"saved under another name", "saved-as", false}, {"copied by hand", "by-hand", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = dir_.file(c.folder);
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        CTask* other = AddFile(L"plan", WidePath(folder + "/plan.xhc5"));
        Record(other).id = c.same_file_id ? Record(file_).id : NewRandomGuid();
        CTask* twin = AddTask(other, L"task");
        twin->id = task_->id;
        twin->AddAttachment(record);
        const std::string stored = StoredPath(twin, 0);
        std::filesystem::create_directories(std::filesystem::path(stored).parent_path());
        testsupport::WriteFile(stored, bytes);

        std::wstring theirs;
        ASSERT_TRUE(VornApp::MakeAttachmentWorkingCopy(twin, 0, theirs));
        EXPECT_NE(NativePath(theirs), mine);
        EXPECT_EQ(testsupport::ReadFile(NativePath(theirs)), bytes) << "the other file opens its own bytes";
        EXPECT_FALSE(VornApp::UpdateAttachmentFiles(twin, true, false));
        doc_->NoteTaskChange(twin);
        EXPECT_FALSE(VornApp::UpdateAttachmentFiles(twin, false, false)) << "nothing of the first is stored";
        ASSERT_EQ(twin->attachments.size(), 1u);
        EXPECT_EQ(twin->attachments[0], record);
        EXPECT_EQ(testsupport::ReadFile(stored), bytes);

        EXPECT_EQ(testsupport::ReadFile(mine), edited);
        EXPECT_TRUE(VornApp::UpdateAttachmentFiles(task_, true, false)) << "the first file's edit still waits";
    }
    EXPECT_TRUE(host_.boxes.empty());
}

// The places where earlier versions put working copies, named by the
// attachment alone or by the task file's path and the attachment: lower-case
// Base32 without fill.
std::string EarlierBase32(const std::vector<uint8_t>& bytes)
{
    std::string key;
    for (const char c : Base32Encode(bytes))
        if (c != '=')
            key += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return key;
}
// CRC-32 (no final inversion) over the task id and the origin, four bytes
// little-endian, then the origin's last byte.
std::string EarlierAttachmentKey(const GUID& task, const GUID& origin)
{
    uint8_t ids[32];
    std::memcpy(ids, GuidBytes(task), 16);
    std::memcpy(ids + 16, GuidBytes(origin), 16);
    const uint32_t crc = CalcCrc32(sizeof ids, ids);
    return EarlierBase32({static_cast<uint8_t>(crc), static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc >> 16),
                          static_cast<uint8_t>(crc >> 24), GuidBytes(origin)[15]});
}
// The first ten bytes of the SHA-1 of the file's path.
std::string EarlierFileKey(const std::string& path)
{
    Sha1Hash sha(path.data(), path.size());
    return EarlierBase32(std::vector<uint8_t>(sha.Digest(), sha.Digest() + 10));
}

// Working copies that earlier versions left at places named by the
// attachment, or by the task file's path (also set aside beside such a
// place), after a run that ended without clearing its temporary folder,
// cannot be told to belong to this task: none is handed out or written
// back, and each stays where it is.
TEST_F(AttachmentFilesTest, EditsLeftAtTheFormerPlacesAreLeftAlone)
{
    Attach(task_, "alpha.txt", "the attachment bytes");
    const AttachmentInfo record = task_->attachments[0];
    const std::string once = NativePath(folders::OneTimeFolder());
    const std::string attachmentKey = EarlierAttachmentKey(task_->id, record.origin);
    const std::string fileKey = EarlierFileKey(dir_.file("plan.xhc5"));
    const std::vector<std::string> places = {
        once + attachmentKey + "/alpha.txt",
        once + fileKey + "/" + attachmentKey + "/alpha.txt",
        once + fileKey + "-1/" + attachmentKey + "/alpha.txt",
    };
    for (const std::string& place : places) {
        ASSERT_TRUE(EnsurePrivateFolder(WidePath(place.substr(0, place.rfind('/')))));
        testsupport::WriteFile(place, "an edit of some earlier run");
    }

    const std::string copy = MakeCopy(0);
    for (const std::string& place : places)
        EXPECT_NE(copy, place);
    EXPECT_EQ(testsupport::ReadFile(copy), "the attachment bytes");
    EXPECT_FALSE(VornApp::UpdateAttachmentFiles(task_, true, false));
    EXPECT_EQ(task_->attachments[0], record);
    for (const std::string& place : places)
        EXPECT_EQ(testsupport::ReadFile(place), "an edit of some earlier run") << place;
}

TEST_F(AttachmentFilesTest, ChangeIsTheContentNotTheTime)
{
    const AttachmentInfo& record = Attach(task_, "doc.txt", "content");
    const std::string copy = MakeCopy(0);
    const time_t fm = ModifiedOf(copy);
    // Touched later without a change of content: nothing to write back.
    SetModified(copy, fm + 1);
    EXPECT_FALSE(VornApp::UpdateAttachmentFiles(task_, true, true));
    // Same size, other content, and the time put back to fm: changed.
    Edit(copy, "CONTENT");
    SetModified(copy, fm);
    EXPECT_TRUE(VornApp::UpdateAttachmentFiles(task_, true, true));
    // An edit dated before fm (a clock behind the one that stored it).
    Edit(copy, "older");
    SetModified(copy, fm - 3600);
    EXPECT_TRUE(VornApp::UpdateAttachmentFiles(task_, true, true));
    (void)record;
}

TEST_F(AttachmentFilesTest, RecordsWithoutDigestCompareTheTime)
{
    Attach(task_, "doc.txt", "content");
    std::memset(task_->attachments[0].hash, 0, 20);
    const std::string copy = MakeCopy(0);
    const time_t fm = ModifiedOf(copy);
    EXPECT_FALSE(VornApp::UpdateAttachmentFiles(task_, true, true)) << "the time equals fm";
    SetModified(copy, fm + 1);
    EXPECT_TRUE(VornApp::UpdateAttachmentFiles(task_, true, true)) << "one second later";
}

TEST_F(AttachmentFilesTest, FailedWriteBackKeepsTheOldRecord)
{
    const AttachmentInfo before = Attach(task_, "doc.txt", "content");
    const std::string copy = MakeCopy(0);
    Edit(copy, "edited");
    // Two selected tasks: the document refuses the new record.
    doc_->SelectTask(AddTask(file_, L"other"));
    EXPECT_FALSE(VornApp::UpdateAttachmentFiles(task_, false, true));
    ASSERT_EQ(task_->attachments.size(), 1u);
    EXPECT_EQ(task_->attachments[0], before);
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_NE(host_.boxes[0].text.find(L"添付ファイル情報異常"), std::wstring::npos);
    // The idle pass does not try the same state again; the user's request does.
    EXPECT_FALSE(VornApp::UpdateAttachmentFiles(task_, true, true));
    EXPECT_TRUE(VornApp::UpdateAttachmentFiles(task_, true, false));
    Edit(copy, "edited once more");
    EXPECT_TRUE(VornApp::UpdateAttachmentFiles(task_, true, true));
}

TEST_F(AttachmentFilesTest, MissingCopiesArePassedOverWithoutAQuestion)
{
    Attach(task_, "doc.txt", "content");
    EXPECT_FALSE(VornApp::UpdateAttachmentFiles(task_, true, false));
    EXPECT_FALSE(VornApp::UpdateAttachmentFiles(task_, false, false));
    EXPECT_TRUE(host_.boxes.empty());
    EXPECT_FALSE(VornApp::UpdateAttachmentFiles(AddTask(file_, L"none"), true, false));
}

// Opening a file whose path holds the marker fails (as a file another
// program holds locked, or one without read permission).
class RefusedOpens : public vt::FileCalls {
public:
    int Open(const char* path, int flags, mode_t mode) override
    {
        if (std::string(path).find(marker) != std::string::npos) {
            errno = EACCES;
            return -1;
        }
        return vt::FileCalls::Open(path, flags, mode);
    }
    std::string marker = "/temp/once/";
};

TEST_F(AttachmentFilesTest, UnreadableCopiesAskOncePerCallAndNeverQuietly)
{
    std::vector<std::string> copies;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        Attach(task_, name, name);
        copies.push_back(MakeCopy(static_cast<int>(task_->attachments.size()) - 1));
        Edit(copies.back(), "changed");
    }
    RefusedOpens refused;
    vt::SetFileCallsForTests(&refused);
    host_.answer = MsgAnswer::No;
    EXPECT_FALSE(VornApp::UpdateAttachmentFiles(task_, true, false));
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].caption, L"Vorn.5 Professional");
    EXPECT_EQ(host_.boxes[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(host_.boxes[0].icon, MsgIcon::Error);
    EXPECT_EQ(host_.boxes[0].text,
              L"一時ファイルの更新の有無を確認できませんでした。\n再試行しますか？\n\n詳細:" +
                  FormatWin32ErrorText(EACCES) + L"\n他のソフトウェアでファイルを開いている場合は閉じてください。");

    EXPECT_FALSE(VornApp::UpdateAttachmentFiles(task_, true, true));
    EXPECT_FALSE(VornApp::UpdateAttachmentFiles(task_, false, true));
    EXPECT_EQ(host_.boxes.size(), 1u) << "quiet calls never ask";

    // Yes examines the same copy again; once readable it counts.
    int asked = 0;
    struct Answering : public testsupport::FakeUiServices {
        std::function<void()> on_ask;
        MsgAnswer MessageBox(const std::wstring& c, const std::wstring& t, MsgIcon i, MsgButtons b,
                             MsgDefault f) override
        {
            FakeUiServices::MessageBox(c, t, i, b, f);
            on_ask();
            return MsgAnswer::Yes;
        }
    } answering;
    answering.on_ask = [&] {
        ++asked;
        refused.marker = "no such path";
    };
    ScopedUiServices scoped(answering);
    const bool changed = VornApp::UpdateAttachmentFiles(task_, true, false);
    vt::SetFileCallsForTests(nullptr);
    EXPECT_TRUE(changed);
    EXPECT_EQ(asked, 1);
}

TEST_F(AttachmentFilesTest, OpeningGoesThroughTheDesktopHost)
{
    Attach(task_, "doc.txt", "content");
    ASSERT_TRUE(VornApp::OpenAttachmentWorkingCopy(task_, 0, true));
    ASSERT_EQ(host_.desktop_opens.size(), 1u);
    EXPECT_EQ(NativePath(host_.desktop_opens[0]), TempPath(task_, 0));
    EXPECT_EQ(testsupport::ReadFile(TempPath(task_, 0)), "content");
    // The opened copy is watched; the desktop never says when its program ends.
    ASSERT_EQ(doc_->attachment_watch_list.size(), 1u);
    const AttachmentWatchEntry& watched = doc_->attachment_watch_list[0];
    EXPECT_EQ(NativePath(watched.working_path), TempPath(task_, 0));
    EXPECT_EQ(watched.attachment.origin, task_->GetAttachment(0)->origin);
    uint32_t code = 0;
    ASSERT_TRUE(watched.process->GetExitCode(code));
    EXPECT_EQ(code, WatchedProcess::kStillActive);

    host_.desktop_open_works = false;
    EXPECT_FALSE(VornApp::OpenAttachmentWorkingCopy(task_, 0, true));
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].text.rfind(L"[添付ファイル]プロセスの起動に失敗しました(", 0), 0u);

    // A working copy that cannot be made (a file stands where its folder
    // goes) gives the error report.
    testsupport::WriteFile(dir_.file("blocked"), "");
    folders::SetOneTimeFolder(WidePath(dir_.file("blocked")) + L"/");
    EXPECT_FALSE(VornApp::OpenAttachmentWorkingCopy(task_, 0, true));
    ASSERT_EQ(host_.boxes.size(), 2u);
    EXPECT_EQ(host_.boxes[1].text.rfind(L"[添付ファイル]一時ファイルの作成に失敗しました.(", 0), 0u);
    EXPECT_EQ(host_.desktop_opens.size(), 2u);
}

// An attachment whose stored file is not on this computer is told in plain
// words, not with the error report: the box of a synchronised file offers
// the download, which Yes queues (forced past a download that found
// nothing); one under way is only told; a file not synchronised is told
// where the file should be.
TEST_F(AttachmentFilesTest, AMissingAttachmentIsToldAndItsDownloadOffered)
{
    Attach(task_, "doc.txt", "content");
    ASSERT_EQ(::unlink(StoredPath(task_, 0).c_str()), 0);
    const wchar_t* const offer = L"添付ファイル \"doc.txt\" はこのコンピュータにありません。\nサーバーからダウンロードしますか？";
    struct Case {
        const char* what;
        bool synchronised;
        bool online;
        JobState listed; // the state of a download of it already listed (0: none)
        MsgAnswer answer;
        const wchar_t* says; // the first box starts so
        MsgIcon icon;
        size_t downloads; // download jobs listed afterwards
        const wchar_t* then; // a second box starts so (null: none)
    };
    const Case cases[] = {
        {"a file not synchronised", false, true, 0, MsgAnswer::Yes, L"添付ファイル \"doc.txt\" が見つかりません。",
         MsgIcon::Warning, 0, nullptr},
        {"declined", true, true, 0, MsgAnswer::No, offer, MsgIcon::Question, 0, nullptr},
        {"accepted", true, true, 0, MsgAnswer::Yes, offer, MsgIcon::Question, 1, nullptr},
        {"accepted after a download that found nothing", true, true, kJobNotFound, MsgAnswer::Yes, offer,
         MsgIcon::Question, 2, nullptr},
        {"accepted offline", true, false, 0, MsgAnswer::Yes, offer, MsgIcon::Question, 0,
         L"ダウンロードを開始できませんでした。"},
        {"a download under way", true, true, kJobRunning, MsgAnswer::Yes,
         L"添付ファイル \"doc.txt\" はサーバーからダウンロード中です。", MsgIcon::Information, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CJobQueue jobs;
        doc_->job_queue = &jobs;
        GoOnline();
        if (c.listed != 0) {
            ASSERT_TRUE(doc_->ReqTaskAttachmentDownload(0, task_, true, false));
            CJobInfo job = jobs.Entries().at(0);
            job.state = c.listed;
            ASSERT_TRUE(jobs.UpdateJob(job, kJobChangeState));
        }
        Record(file_).inet = c.synchronised;
        host_.connected = c.online;
        host_.answer = c.answer;
        host_.boxes.clear();
        host_.desktop_opens.clear();

        EXPECT_FALSE(VornApp::OpenAttachmentWorkingCopy(task_, 0, true));
        ASSERT_EQ(host_.boxes.size(), c.then ? 2u : 1u);
        EXPECT_EQ(host_.boxes[0].text.rfind(c.says, 0), 0u) << Utf8FromWide(host_.boxes[0].text);
        EXPECT_EQ(host_.boxes[0].icon, c.icon);
        if (!c.synchronised) {
            EXPECT_NE(host_.boxes[0].text.find(WidePath(StoredPath(task_, 0))), std::wstring::npos);
        }
        if (c.then) {
            EXPECT_EQ(host_.boxes[1].text.rfind(c.then, 0), 0u) << Utf8FromWide(host_.boxes[1].text);
        }
        EXPECT_TRUE(host_.reports.empty());
        EXPECT_TRUE(host_.desktop_opens.empty());
        size_t downloads = 0;
        for (const CJobInfo& job : jobs.Entries())
            downloads += job.direction == kJobDownload && job.object_id == task_->attachments[0].id ? 1 : 0;
        EXPECT_EQ(downloads, c.downloads);
        doc_->job_queue = &queue_;
    }
}

TEST_F(AttachmentFilesTest, OpeningWithoutWatchRegistersNothing)
{
    Attach(task_, "doc.txt", "content");
    ASSERT_TRUE(VornApp::OpenAttachmentWorkingCopy(task_, 0, false));
    EXPECT_EQ(host_.desktop_opens.size(), 1u);
    EXPECT_EQ(testsupport::ReadFile(TempPath(task_, 0)), "content");
    EXPECT_TRUE(doc_->attachment_watch_list.empty());
}

} // namespace
