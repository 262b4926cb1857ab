// The side records of the temporary backups and the removal of the backups
// that saves killed half-way left behind: only what is provably this
// program's leftover of that very task file goes; a user's own file of a
// backup's name stays.
#include "model/BackupOwner.h"

#include "foundation/base/Clock.h"
#include "foundation/base/LogFile.h"
#include "foundation/io/FileApi.h"
#include "foundation/text/Cp932.h"
#include "foundation/text/Unicode.h"
#include "model/TaskFile.h"

#include "TaskFileSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string HostName()
{
    // The zeroed buffer and the length of one less keep a terminating zero even when the host name
    // is cut off.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    return host;
}

std::string BootId()
{
    // The kernel makes this id anew at each boot, so a process number recorded under another id
    // cannot belong to a process that still runs. The trailing newline has to go because the
    // record puts one field on a line and would otherwise get an empty line after this one.
    std::string boot;
    vt::ReadWholeFile("/proc/sys/kernel/random/boot_id", boot);
    while (!boot.empty() && boot.back() == '\n')
        boot.pop_back();
    return boot;
}

// Field 22 of /proc/self/stat: this process's start.
std::string OwnStart()
{
    std::string bytes;
    vt::ReadWholeFile("/proc/self/stat", bytes);
    // The command name, field 2, stands in parentheses and may itself hold spaces or parentheses,
    // so counting starts after the last closing one. The first word there is field 3; the loop
    // extracts 20 words, fields 3 to 22, and the last one stays in the variable.
    std::istringstream fields(bytes.substr(bytes.rfind(')') + 1));
    std::string field;
    for (int i = 3; i <= 22; ++i)
        fields >> field;
    return field;
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    // An existing file is emptied and written again in place, so it keeps its inode while its size
    // and modification time may change. Cases that need a new inode therefore unlink or rename
    // instead.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Gives the file this modification time (seconds since 1970).
void SetModified(const std::string& path, time_t when)
{
    // The first entry is the access time, the second the modification time. With the no-follow
    // flag a symbolic link gets the time itself and its target keeps its own. A failed assertion
    // leaves only this helper; the calling test goes on with the failure noted.
    struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// The record a save of this program writes, with its fields given.
struct RecordText {
    // The defaults describe this running test process, so a record left as it is reads as that of
    // a live save. A case changes just the field it is about; another boot text, for example,
    // turns the same record into that of a gone process.
    std::string host = HostName();
    std::string boot = BootId();
    long pid = static_cast<long>(::getpid());
    std::string start = OwnStart();
    std::string file = "plan.xhc5";
    std::string backup; // the backup's name
    std::string identityOf; // the path whose status gives device, inode, size and time; empty: the backup's

    // The file's status is read at the moment of this call, so the file must already have its
    // final content and time. When the path does not exist, the status stays zeroed and the record
    // carries zeros for device, inode, size and time.
    std::string Text(const std::string& folder) const
    {
        struct stat st {};
        ::lstat((folder + "/" + (identityOf.empty() ? backup : identityOf)).c_str(), &st);
        // The modification time is one count of nanoseconds: 1700000000 seconds and 5 nanoseconds
        // give 1700000000000000005. Two files written within the same second can thus still
        // differ.
        return "vorn-backup-owner 2\nhost " + host + "\nboot " + boot + "\npid " + std::to_string(pid) + "\nstart " +
               start + "\nfile " + file + "\nbackup " + backup + "\ndevice " + std::to_string(st.st_dev) +
               "\ninode " + std::to_string(st.st_ino) + "\nsize " + std::to_string(st.st_size) + "\nmtime " +
               std::to_string(static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec) + "\n";
    }
};

// Gives each test a temporary folder with the paths of a task file in it, and a clock set ahead of
// the real one. The members are initialised in the order they stand, and the folder must come
// before the directory text and that before the task file's path, as each is built from the one
// above.
struct BackupOwnerTest : TaskFileFixture {
    TempFolder folder;
    std::string dir = folder.path().string();
    std::wstring plan = WidePath(dir + "/plan.xhc5");
    GUID planId = TestGuid(0x41);
    time_t planTime = ::time(nullptr) - 3600;

    BackupOwnerTest()
    {
        // "Now" is two days on: every file made here is older than a day.
        clock.Set((static_cast<int64_t>(::time(nullptr)) + 2 * 24 * 3600) * 1000);
        // The random hook is static and outlives a test, so it is cleared here and again in the
        // destructor. A value set by one test, such as 0x2a2b, would otherwise decide the backup
        // names of the next.
        CTaskFile::SetBackupRandomForTests(nullptr);
    }
    ~BackupOwnerTest() override { CTaskFile::SetBackupRandomForTests(nullptr); }

    std::string File(const std::string& name) const { return dir + "/" + name; }

    // Writes a task file with this file id and one task.
    void WriteTaskFile(const std::string& path, const GUID& id, const std::wstring& taskName)
    {
        // The tree is the smallest one needed: a root of the file kind and one task whose name
        // tells one saved content from another. The id goes into the file record, so two files can
        // share an id and differ in content, or the other way round.
        TaskPtr root = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
        root->type = L"file";
        root->name = L"plan";
        root->folder = true;
        root->EnsureIdentity();
        TaskPtr task = CTask::Create(root.get());
        task->name = taskName;
        task->EnsureIdentity();
        OpenFileInfo record;
        record.id = id;
        CTaskFile file;
        file.SetContent(root, record);
        VornApp::FileHandle handle = VornApp::CreateFileRetry(
            VornApp::kCreateAlways, VornApp::kFileAttributeNormal, WidePath(path),
            VornApp::kGenericRead | VornApp::kGenericWrite, false);
        ASSERT_TRUE(handle.IsValid()) << path;
        ASSERT_TRUE(file.Save(handle, false, WidePath(path).c_str())) << path;
    }

    bool Exists(const std::string& name) const
    {
        // The link itself is looked at, not its target, so a symbolic link counts as present even
        // when what it points to is gone.
        struct stat st {};
        return ::lstat(File(name).c_str(), &st) == 0;
    }
};

// A file of a backup's name goes only when a record of this program proves
// it a leftover backup of plan.xhc5: the record names this backup of this
// file, as it was made, and a saving process that is gone. Every other file
// of such a name may be the user's own and stays, however old (the clock is
// two days on), whatever it holds; each removal is a trace-log line.
TEST_F(BackupOwnerTest, OnlyBackupsARecordProvesLeftoverGo)
{
    WriteTaskFile(File("plan.xhc5"), planId, L"now");
    SetModified(File("plan.xhc5"), planTime);
    const time_t older = planTime - 3600;
    const GUID userId = TestGuid(0x42);
    // These pieces make up a task file by hand for the code page 932 case, where the names are
    // written as bytes of that code page. It carries the file id of plan.xhc5, so neither a
    // matching id nor matching content is enough for removal.
    const std::string footprint = "<?xml version=\"1.0\"?>\r\n<footprint generator=\"Vorn.5\" version=\"22.0\">\r\n";
    const std::string fileElement = "<file id=\"" + Utf8FromWide(GuidToWString(planId)) + "\" name=\"plan\"/>\r\n";
    const std::string tail = "</footprint>\r\n";
    auto copyPlan = [](BackupOwnerTest& t, const std::string& p) {
        fs::copy_file(t.File("plan.xhc5"), p);
    };

    // One row is one file of a backup's name: how it is made and whether the clean-up may take it.
    // The rows share one folder and one clean-up run, so their hexadecimal digits must differ. A
    // row with a record writes the file first and the record after it, unless the mismatch between
    // them is the point.
    struct Case {
        const char* name;
        const char* file;
        std::function<void(BackupOwnerTest&, const std::string& path)> make;
        bool goes;
        // Made after plan.xhc5 is saved once more (the others before).
        bool afterLastSave = false;
    } cases[] = {
        // The user's own files: each stays.
        {"a cp copy", "plan~0701.xhc5", copyPlan, false},
        {"a cp -p copy", "plan~0702.xhc5",
         [&](BackupOwnerTest& t, const std::string& p) {
             copyPlan(t, p);
             // The copy now has the same content and modification time as the task file, and still
             // no record, so a matching time proves nothing.
             SetModified(p, planTime);
         },
         false},
        {"a read-only copy", "plan~0703.xhc5",
         [&](BackupOwnerTest& t, const std::string& p) {
             copyPlan(t, p);
             SetModified(p, older);
             ASSERT_EQ(::chmod(p.c_str(), 0444), 0);
         },
         false},
        {"a damaged copy", "plan~0704.xhc5",
         [&](BackupOwnerTest& t, const std::string& p) {
             // Half of the bytes is a task file cut off in the middle, as a broken write might
             // leave it. Being damaged does not make it a leftover.
             const std::string bytes = testsupport::ReadFile(t.File("plan.xhc5"));
             WriteBytes(p, bytes.substr(0, bytes.size() / 2));
             SetModified(p, older);
         },
         false},
        {"a hard link made before the file's last save", "plan~0705.xhc5",
         [&](BackupOwnerTest& t, const std::string& p) { ASSERT_EQ(::link(t.File("plan.xhc5").c_str(), p.c_str()), 0); },
         false},
        {"a hard link of the file as it is", "plan~0706.xhc5",
         [&](BackupOwnerTest& t, const std::string& p) { ASSERT_EQ(::link(t.File("plan.xhc5").c_str(), p.c_str()), 0); },
         false, true},
        {"a copy whose task was edited and saved", "plan~0707.xhc5",
         [&](BackupOwnerTest& t, const std::string& p) {
             copyPlan(t, p);
             t.WriteTaskFile(p, planId, L"july-only-task");
         },
         false},
        {"an earlier version of this file", "plan~0001.xhc5",
         [&](BackupOwnerTest& t, const std::string& p) {
             t.WriteTaskFile(p, planId, L"before");
             SetModified(p, older);
         },
         false},
        {"this file's content in code page 932", "plan~0004.xhc5",
         [&](BackupOwnerTest&, const std::string& p) {
             WriteBytes(p, footprint + "<att name=\"" + Cp932FromWide(L"添付") + "\"/>\r\n" + fileElement +
                               "<task name=\"" + Cp932FromWide(L"作業") + "\"/>\r\n" + tail);
             SetModified(p, older);
         },
         false},
        {"the user's own task file (another file id)", "plan~2024.xhc5",
         [&](BackupOwnerTest& t, const std::string& p) {
             t.WriteTaskFile(p, userId, L"mine");
             SetModified(p, older);
         },
         false},
        {"the user's own file of any other content", "plan~beef.xhc5",
         [&](BackupOwnerTest&, const std::string& p) {
             WriteBytes(p, "notes of 2024");
             SetModified(p, older);
         },
         false},
        {"this file's content, but newer than it", "plan~0002.xhc5",
         [&](BackupOwnerTest& t, const std::string& p) {
             t.WriteTaskFile(p, planId, L"later");
             // This is an hour past the real time but still well before the test's clock, which
             // stands two days on.
             SetModified(p, ::time(nullptr) + 3600);
         },
         false},
        {"a link to an earlier version", "plan~0008.xhc5",
         [&](BackupOwnerTest& t, const std::string& p) {
             t.WriteTaskFile(t.File("elsewhere.xhc5"), planId, L"before");
             SetModified(t.File("elsewhere.xhc5"), older);
             ASSERT_EQ(::symlink(t.File("elsewhere.xhc5").c_str(), p.c_str()), 0);
         },
         false},
        {"a backup without a record (an earlier version killed before writing it)", "plan~0010.xhc5",
         [&](BackupOwnerTest& t, const std::string& p) { ASSERT_EQ(::link(t.File("plan.xhc5").c_str(), p.c_str()), 0); },
         false, true},
        {"a backup beside an empty record (an earlier version killed writing it)", "plan~0011.xhc5",
         [&](BackupOwnerTest& t, const std::string& p) {
             ASSERT_EQ(::link(t.File("plan.xhc5").c_str(), p.c_str()), 0);
             WriteBytes(t.File(".plan~0011.xhc5.owner"), "");
         },
         false, true},
        {"a running save's backup", "plan~000a.xhc5",
         [&](BackupOwnerTest& t, const std::string& p) {
             t.WriteTaskFile(p, planId, L"before");
             SetModified(p, older);
             // Host, boot, process number and start keep their defaults, so the record names this
             // test process, which is running. The backup must stay although its record fits it in
             // full.
             RecordText r;
             r.backup = "plan~000a.xhc5";
             WriteBytes(t.File(".plan~000a.xhc5.owner"), r.Text(t.dir));
         },
         false},
        {"the user's file under a gone save's record naming another backup", "plan~000b.xhc5",
         [&](BackupOwnerTest& t, const std::string& p) {
             t.WriteTaskFile(p, userId, L"mine");
             RecordText r;
             r.boot = "an earlier boot";
             r.backup = "plan~0fff.xhc5";
             // The identity is taken from the user's file itself, so device, inode, size and time
             // all fit. The backup name inside the record, plan~0fff.xhc5, is the one thing that
             // speaks against removal.
             r.identityOf = "plan~000b.xhc5";
             WriteBytes(t.File(".plan~000b.xhc5.owner"), r.Text(t.dir));
         },
         false},
        {"the user's file under a gone save's record for another task file", "plan~000c.xhc5",
         [&](BackupOwnerTest& t, const std::string& p) {
             t.WriteTaskFile(p, userId, L"mine");
             RecordText r;
             r.boot = "an earlier boot";
             // Here the backup name and the identity fit and the process is gone; the record just
             // belongs to plan.xhc, a task file with the same title and another extension.
             r.file = "plan.xhc";
             r.backup = "plan~000c.xhc5";
             WriteBytes(t.File(".plan~000c.xhc5.owner"), r.Text(t.dir));
         },
         false},
        {"the user's file made after a gone save's backup went", "plan~000d.xhc5",
         [&](BackupOwnerTest& t, const std::string& p) {
             // The record is taken from this ten-byte file, which is then unlinked and replaced.
             // The file system may give the freed inode to the new file, but its size is not ten
             // bytes, so the record no longer fits.
             WriteBytes(p, "the backup");
             RecordText r;
             r.boot = "an earlier boot";
             r.backup = "plan~000d.xhc5";
             const std::string record = r.Text(t.dir);
             ::unlink(p.c_str());
             t.WriteTaskFile(p, userId, L"mine");
             WriteBytes(t.File(".plan~000d.xhc5.owner"), record);
         },
         false},
        {"the user's hard link under a record that names another file", "plan~000e.xhc5",
         [&](BackupOwnerTest& t, const std::string& p) {
             // As a save killed before its backup leaves it, and the user's
             // link made after.
             RecordText r;
             r.boot = "an earlier boot";
             r.backup = "plan~000e.xhc5";
             // This file exists by now because the row with the symbolic link made it in the first
             // pass. The record therefore holds a real identity, and it is not that of plan.xhc5,
             // to which the hard link below leads.
             r.identityOf = "elsewhere.xhc5";
             WriteBytes(t.File(".plan~000e.xhc5.owner"), r.Text(t.dir));
             ASSERT_EQ(::link(t.File("plan.xhc5").c_str(), p.c_str()), 0);
         },
         false, true},
        {"the user's file under a record of the earlier form", "plan~00e1.xhc5",
         [&](BackupOwnerTest& t, const std::string& p) {
             t.WriteTaskFile(p, userId, L"mine");
             // The earlier form has no task file, backup name or identity, so it cannot tell whose
             // the file beside it is, even with a boot that is over.
             WriteBytes(t.File(".plan~00e1.xhc5.owner"),
                        "vorn-backup-owner 1\nhost " + HostName() + "\nboot an earlier boot\npid 1\n");
         },
         false},
        {"the user's file under another computer's record", "plan~000f.xhc5",
         [&](BackupOwnerTest& t, const std::string& p) {
             t.WriteTaskFile(p, userId, L"mine");
             RecordText r;
             // The boot differs as well, which on this computer would mean a gone process. The
             // host has to be compared first: process numbers and boots of another computer tell
             // nothing here.
             r.host = "elsewhere.example";
             r.boot = "an earlier boot";
             r.backup = "plan~000f.xhc5";
             WriteBytes(t.File(".plan~000f.xhc5.owner"), r.Text(t.dir));
         },
         false},
        // This program's leftovers: each goes.
        {"a killed save's backup (its record names a gone process)", "plan~0009.xhc5",
         [&](BackupOwnerTest& t, const std::string& p) {
             // The content is no task file at all. With a fitting record of a gone process the
             // removal does not depend on what the backup holds.
             WriteBytes(p, "whatever a killed save left");
             RecordText r;
             r.boot = "an earlier boot";
             r.backup = "plan~0009.xhc5";
             WriteBytes(t.File(".plan~0009.xhc5.owner"), r.Text(t.dir));
         },
         true},
        {"a backup whose save was killed before the file was replaced", "plan~0012.xhc5",
         [&](BackupOwnerTest& t, const std::string& p) {
             // This link is made after the last save, so it shares its inode with the present
             // plan.xhc5. Removing it takes away a second name and leaves the task file's content
             // in place.
             ASSERT_EQ(::link(t.File("plan.xhc5").c_str(), p.c_str()), 0);
             RecordText r;
             r.boot = "an earlier boot";
             r.backup = "plan~0012.xhc5";
             WriteBytes(t.File(".plan~0012.xhc5.owner"), r.Text(t.dir));
         },
         true, true},
        {"the record of a save killed before it made its backup", ".plan~0013.xhc5.owner",
         [&](BackupOwnerTest& t, const std::string& p) {
             RecordText r;
             r.boot = "an earlier boot";
             r.backup = "plan~0013.xhc5";
             // The save died with its record written and no backup made. The backup would have
             // been a hard link, so the identity noted is that of plan.xhc5 itself.
             r.identityOf = "plan.xhc5";
             WriteBytes(p, r.Text(t.dir));
         },
         true, true},
    };
    for (Case& c : cases)
        if (!c.afterLastSave)
            c.make(*this, File(c.file));
    // plan.xhc5 is saved once more, as the program saves: a new file renamed
    // over it.
    WriteTaskFile(File("plan.new"), planId, L"now");
    // The rename puts a new inode under the task file's name. Hard links made in the first pass
    // now hold the content from before, while those made in the second pass are further names of
    // the file as it is; the two passes are needed to have both kinds.
    fs::rename(File("plan.new"), File("plan.xhc5"));
    for (Case& c : cases)
        if (c.afterLastSave)
            c.make(*this, File(c.file));

    TempFolder logFolder;
    app::logfile log;
    log.open_narrow(logFolder.path().string() + "/", "app");
    app::SetAppLog(&log);
    int asked = 0;
    // The callback answers whether the task file is whole. It is counted because the answer is
    // wanted once for the run, not once for each backup.
    const StaleBackupRemoval removal = RemoveStaleBackups(plan, [&asked]() {
        ++asked;
        return true;
    });
    // The log is a local object, so it must be detached before it goes out of scope, or later log
    // lines would reach a destroyed one.
    app::SetAppLog(nullptr);
    const std::string logged = testsupport::ReadFile((logFolder.path() / "app_0.log").string());
    int goes = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(Exists(c.file), !c.goes) << c.name;
        // The blank and parenthesis after the path end the match, so a longer name that starts the
        // same way does not count as this file's line.
        EXPECT_EQ(logged.find(File(c.file) + " (") != std::string::npos, c.goes) << c.name << "\n" << logged;
        // Names starting with a dot are records and are counted apart. Two backups remain, 0009
        // and 0012.
        goes += c.goes && c.file[0] != '.' ? 1 : 0;
    }
    EXPECT_EQ(removal.backups, goes);
    // Of the two backups removed, 0012 is the one that is a hard link of the present task file;
    // 0009 is a file of its own. The three records are those of 0009, 0012 and 0013, the last
    // without a backup.
    EXPECT_EQ(removal.second_names, 1);
    EXPECT_EQ(removal.records, 3);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(Exists(".plan~0009.xhc5.owner")) << "the record goes with its backup";
    EXPECT_NE(logged.find(File(".plan~0009.xhc5.owner") + " ("), std::string::npos) << logged;
    for (const char* kept : {".plan~000a.xhc5.owner", ".plan~0011.xhc5.owner", ".plan~000b.xhc5.owner",
                             ".plan~000e.xhc5.owner", ".plan~00e1.xhc5.owner", ".plan~000f.xhc5.owner"})
        EXPECT_TRUE(Exists(kept)) << kept << ": its backup is still there";
    EXPECT_TRUE(Exists("plan.xhc5"));
    EXPECT_TRUE(ui.boxes.empty()) << "the clean-up is quiet";
}

// However long a file of a backup's name without a record waits, it stays.
TEST_F(BackupOwnerTest, ABackupWithoutARecordStaysHoweverOld)
{
    WriteTaskFile(File("plan.xhc5"), planId, L"now");
    ASSERT_EQ(::link(File("plan.xhc5").c_str(), File("plan~0001.xhc5").c_str()), 0);
    for (const int64_t days : {0, 2, 400}) {
        // The file keeps its real times and the clock moves instead: today, two days on and 400
        // days on. The clock counts milliseconds, hence the factor of 1000.
        clock.Set((static_cast<int64_t>(::time(nullptr)) + days * 24 * 3600) * 1000);
        EXPECT_EQ(RemoveStaleBackups(plan, []() { return true; }).backups, 0) << days;
        EXPECT_TRUE(Exists("plan~0001.xhc5")) << days;
    }
}

// A record whose backup is gone is removed when its name and its content are
// provably this program's for this task file's title, or when it is an empty
// file of such a name.
TEST_F(BackupOwnerTest, RecordsWhoseBackupIsGoneGo)
{
    WriteTaskFile(File("plan.xhc5"), planId, L"now");
    struct Case {
        const char* name;
        const char* file;
        // The function returns the record's text for the loop to write. When it returns an empty
        // text it has already made the file itself, as the links and the empty files need.
        std::function<std::string(BackupOwnerTest&)> text; // empty text: made otherwise
        bool goes;
    } cases[] = {
        {"a gone save's record", ".plan~00aa.xhc5.owner",
         [](BackupOwnerTest& t) {
             // No backup of this name exists, so the record holds zeros for the identity. That
             // does not keep it: without a backup there is nothing for the identity to be compared
             // with.
             RecordText r;
             r.boot = "an earlier boot";
             r.backup = "plan~00aa.xhc5";
             return r.Text(t.dir);
         },
         true},
        {"another computer's record", ".plan~00ab.xhc5.owner",
         [](BackupOwnerTest& t) {
             RecordText r;
             // Beside an existing backup another computer's record protects it and stays. With the
             // backup gone it goes, although its process cannot be looked up from here.
             r.host = "elsewhere.example";
             r.backup = "plan~00ab.xhc5";
             return r.Text(t.dir);
         },
         true},
        {"a record of the earlier form", ".plan~00ac.xhc5.owner",
         [](BackupOwnerTest&) { return "vorn-backup-owner 1\nhost h\nboot b\npid 12\n"; }, true},
        {"a running save's record", ".plan~00ad.xhc5.owner",
         [](BackupOwnerTest& t) {
             RecordText r;
             // A save writes its record before it makes the backup, so a record without a backup
             // may belong to a save at work. It must stay while that process runs.
             r.backup = "plan~00ad.xhc5";
             return r.Text(t.dir);
         },
         false},
        {"a record that names another backup", ".plan~00ae.xhc5.owner",
         [](BackupOwnerTest& t) {
             RecordText r;
             r.boot = "an earlier boot";
             r.backup = "plan~0fff.xhc5";
             return r.Text(t.dir);
         },
         false},
        {"the user's own file of a record's name", ".plan~00af.xhc5.owner",
         [](BackupOwnerTest&) { return "my notes\n"; }, false},
        {"another title's record", ".other~00b0.xhc5.owner",
         [](BackupOwnerTest& t) {
             RecordText r;
             r.boot = "an earlier boot";
             r.backup = "other~00b0.xhc5";
             return r.Text(t.dir);
         },
         false},
        {"a record name that is a link", ".plan~00b1.xhc5.owner",
         [](BackupOwnerTest& t) {
             RecordText r;
             r.boot = "an earlier boot";
             r.backup = "plan~00b1.xhc5";
             // The target holds a record that would be removed under its own name. The link is not
             // followed: both it and the target must be there afterwards.
             WriteBytes(t.File("target"), r.Text(t.dir));
             EXPECT_EQ(::symlink(t.File("target").c_str(), t.File(".plan~00b1.xhc5.owner").c_str()), 0);
             return std::string();
         },
         false},
        {"an empty record (a kill while an earlier version wrote it)", ".plan~00b3.xhc5.owner",
         [](BackupOwnerTest& t) {
             WriteBytes(t.File(".plan~00b3.xhc5.owner"), "");
             return std::string();
         },
         true},
        {"an empty file of another title's record name", ".other~00b4.xhc5.owner",
         [](BackupOwnerTest& t) {
             WriteBytes(t.File(".other~00b4.xhc5.owner"), "");
             return std::string();
         },
         false},
        {"an empty file of a name that is no record's", ".plan~00B5.xhc5.owner",
         [](BackupOwnerTest& t) {
             // The digits of a backup's name are lower case, so 00B5 is no record's name and the
             // file stays although it is empty like the one of 00b3.
             WriteBytes(t.File(".plan~00B5.xhc5.owner"), "");
             return std::string();
         },
         false},
        {"an empty record name that is a link", ".plan~00b6.xhc5.owner",
         [](BackupOwnerTest& t) {
             WriteBytes(t.File("empty target"), "");
             EXPECT_EQ(::symlink(t.File("empty target").c_str(), t.File(".plan~00b6.xhc5.owner").c_str()), 0);
             return std::string();
         },
         false},
        {"a record whose backup is still there", ".plan~00b2.xhc5.owner",
         [](BackupOwnerTest& t) {
             RecordText r;
             // Without its backup this record would go, as that of 00ab does. The file made below
             // is what keeps it.
             r.host = "elsewhere.example";
             r.backup = "plan~00b2.xhc5";
             WriteBytes(t.File("plan~00b2.xhc5"), "a backup of another computer's save");
             return r.Text(t.dir);
         },
         false},
    };
    for (const Case& c : cases) {
        // Called once for each row, since several of these functions also create files and links;
        // a second call would fail on a link that exists already.
        const std::string text = c.text(*this);
        if (!text.empty())
            WriteBytes(File(c.file), text);
    }
    // Whether the task file is whole does not matter for records alone.
    const StaleBackupRemoval removal = RemoveStaleBackups(plan, []() { return false; });
    int goes = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(Exists(c.file), !c.goes) << c.name;
        goes += c.goes ? 1 : 0;
    }
    // Four rows go: 00aa, 00ab, 00ac and the empty 00b3.
    EXPECT_EQ(removal.records, goes);
    EXPECT_EQ(removal.backups, 0);
    EXPECT_TRUE(Exists("target"));
    EXPECT_TRUE(Exists("empty target"));
}

// The record names this backup of this task file as it was made; any other
// record tells nothing.
TEST_F(BackupOwnerTest, TheOwnerRecordTellsWhoseBackupItIs)
{
    const std::wstring backup = WidePath(File("plan~0001.xhc5"));
    WriteBytes(File("plan~0001.xhc5"), "x");
    // Both files are one byte long, so the size cannot tell them apart; the record made for the
    // other file differs in its inode.
    WriteBytes(File("other.xhc5"), "y");
    const std::string record = File(".plan~0001.xhc5.owner");
    // Starts from a record that fits the backup and a live process, and changes one field. The
    // identity is not read here but when the text is made, after both files were written.
    auto with = [](std::function<void(RecordText&)> change) {
        RecordText r;
        r.backup = "plan~0001.xhc5";
        change(r);
        return r;
    };
    // A record that does not fit, or is from another computer, gives Unknown and never Gone,
    // because Gone allows removal. The same process number with another start time means the
    // number was given to a new process, so the save itself is gone.
    struct Case {
        const char* name;
        std::optional<RecordText> record; // none: no record
        const char* text;                 // a record's text as it is, when not null
        BackupOwnerState state;
    } cases[] = {
        {"no record", std::nullopt, nullptr, BackupOwnerState::Unknown},
        {"not a record", std::nullopt, "hello\n", BackupOwnerState::Unknown},
        {"a record of the earlier form", std::nullopt, "vorn-backup-owner 1\nhost h\npid 1\n",
         BackupOwnerState::Unknown},
        {"another computer", with([](RecordText& r) { r.host = "elsewhere.example"; }), nullptr,
         BackupOwnerState::Unknown},
        {"an earlier boot", with([](RecordText& r) { r.boot = "earlier"; }), nullptr, BackupOwnerState::Gone},
        {"this process", with([](RecordText&) {}), nullptr, BackupOwnerState::Live},
        {"its number reused", with([](RecordText& r) { r.start = "1"; }), nullptr, BackupOwnerState::Gone},
        {"another backup named", with([](RecordText& r) { r.backup = "plan~0002.xhc5"; }), nullptr,
         BackupOwnerState::Unknown},
        {"another task file named", with([](RecordText& r) { r.file = "plan.xhc"; }), nullptr,
         BackupOwnerState::Unknown},
        {"made for another file", with([](RecordText& r) { r.identityOf = "other.xhc5"; }), nullptr,
         BackupOwnerState::Unknown},
    };
    // The record of the row before is unlinked first, so that a row starts from a folder without
    // one.
    for (const Case& c : cases) {
        ::unlink(record.c_str());
        if (c.record)
            WriteBytes(record, c.record->Text(dir));
        else if (c.text)
            WriteBytes(record, c.text);
        EXPECT_EQ(GetBackupOwnerState(backup, plan), c.state) << c.name;
    }
}

// The record a backup gets names it as made: the owner reads it back.
TEST_F(BackupOwnerTest, ABackupsOwnRecordNamesItsSave)
{
    WriteTaskFile(File("plan.xhc5"), planId, L"now");
    // The hook fixes the four digits: 0x2a2b makes the backup's name plan~2a2b.xhc5.
    CTaskFile::SetBackupRandomForTests([]() { return 0x2a2bu; });
    CTaskFile save;
    ASSERT_TRUE(save.MakeBackup(plan.c_str()));
    ASSERT_EQ(save.backup_path, WidePath(File("plan~2a2b.xhc5")));
    EXPECT_EQ(GetBackupOwnerState(save.backup_path, plan), BackupOwnerState::Live);
    // The same record asked about for plan.xhc does not fit, since it names plan.xhc5 as its task
    // file.
    EXPECT_EQ(GetBackupOwnerState(save.backup_path, WidePath(File("plan.xhc"))), BackupOwnerState::Unknown);
    EXPECT_EQ(RemoveStaleBackups(plan, []() { return true; }).backups, 0);
    save.DeleteBackup(true);
    EXPECT_FALSE(Exists("plan~2a2b.xhc5"));
    EXPECT_FALSE(Exists(".plan~2a2b.xhc5.owner"));
}

// A file system without hard links (FAT, SMB): a link fails as there, and a
// save is killed once its backup copy has its name, before anything else
// could write the record again (any later write of the record fails as the
// kill would leave it). The copy and its record stay while the save's
// process runs; once it is gone, the next clean-up proves the copy by its
// record and removes both, but a file of that name changed since is not
// the copy and stays.
TEST_F(BackupOwnerTest, AKilledSavesCopyOnAFileSystemWithoutLinksGoes)
{
    // Stands in for the file calls during one backup. Links fail, so the save has to copy, and a
    // rename onto a record's name fails once the backup exists. The record written before the copy
    // gets through and a later one does not, which leaves the disk as a kill at that moment would.
    class NoLinksKilledAfterTheCopy : public vt::FileCalls {
    public:
        explicit NoLinksKilledAfterTheCopy(std::string backup) : backup_(std::move(backup)) {}
        int Link(const char*, const char*) override
        {
            errno = EPERM;
            return -1;
        }
        int Rename(const char* from, const char* to, bool noReplace) override
        {
            struct stat st {};
            const std::string target = to;
            // The suffix has six characters; the length is tested first because subtracting six
            // from a shorter length would wrap around.
            if (target.size() > 6 && target.compare(target.size() - 6, 6, ".owner") == 0 &&
                ::lstat(backup_.c_str(), &st) == 0) {
                // Failing without touching anything leaves the record that is already there in
                // place. Other renames are passed on to the real calls.
                errno = EIO;
                return -1;
            }
            return vt::FileCalls::Rename(from, to, noReplace);
        }

    private:
        std::string backup_;
    };
    struct Case {
        const char* name;
        bool changedSince; // the user wrote into the file of the backup's name
        bool goes;
    } cases[] = {
        {"the copy as the save made it", false, true},
        {"a file of that name changed since", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteTaskFile(File("plan.xhc5"), planId, L"before");
        SetModified(File("plan.xhc5"), planTime);
        CTaskFile::SetBackupRandomForTests([]() { return 0x2a2bu; });
        const std::string backup = File("plan~2a2b.xhc5");
        const std::string record = File(".plan~2a2b.xhc5.owner");
        NoLinksKilledAfterTheCopy calls(backup);
        vt::SetFileCallsForTests(&calls);
        CTaskFile save;
        const bool made = save.MakeBackup(plan.c_str());
        // The real calls come back before the result is asserted. A failed assertion returns from
        // the test at once, and the hook would then still point to a local object that is gone.
        vt::SetFileCallsForTests(nullptr);
        ASSERT_TRUE(made);
        ASSERT_EQ(save.backup_path, WidePath(backup));
        // Killed here: nobody removes the backup.
        save.backup_path.clear();
        struct stat copy {};
        struct stat file {};
        ASSERT_EQ(::lstat(backup.c_str(), &copy), 0);
        ASSERT_EQ(::lstat(File("plan.xhc5").c_str(), &file), 0);
        EXPECT_NE(copy.st_ino, file.st_ino) << "a copy, not a second name";
        EXPECT_EQ(testsupport::ReadFile(backup), testsupport::ReadFile(File("plan.xhc5")));
        ASSERT_TRUE(Exists(".plan~2a2b.xhc5.owner"));
        // The record was written before the copy existed and could not be written again, yet it
        // must already fit the copy as it was made.
        EXPECT_EQ(GetBackupOwnerState(WidePath(backup), plan), BackupOwnerState::Live);
        EXPECT_EQ(RemoveStaleBackups(plan, []() { return true; }).backups, 0) << "its save still runs";

        // The save's process is gone (its record names an earlier boot), and
        // the file was saved since.
        std::string text = testsupport::ReadFile(record);
        const size_t boot = text.find("\nboot ");
        ASSERT_NE(boot, std::string::npos);
        // Six is the length of the newline, the word and the blank, so the value starts at boot +
        // 6 and runs up to the next newline. With boot at 20 and a value of three characters that
        // newline is at 29, and 29 - 20 - 6 gives 3.
        text.replace(boot + 6, text.find('\n', boot + 1) - boot - 6, "an earlier boot");
        WriteBytes(record, text);
        if (c.changedSince) {
            // The old bytes are read before the file is emptied for writing. The added blank makes
            // it one byte longer than the record says, so the size gives the change away whatever
            // the time is set to below.
            WriteBytes(backup, testsupport::ReadFile(backup) + " ");
            SetModified(backup, planTime);
        }
        WriteTaskFile(File("plan.new"), planId, L"after");
        // The task file gets new content and a new inode, so the copy can no longer be recognised
        // by comparing it with the file. What is left to prove it is its record.
        fs::rename(File("plan.new"), File("plan.xhc5"));

        const StaleBackupRemoval removal = RemoveStaleBackups(plan, []() { return true; });
        EXPECT_EQ(removal.backups, c.goes ? 1 : 0);
        EXPECT_EQ(Exists("plan~2a2b.xhc5"), !c.goes);
        EXPECT_EQ(Exists(".plan~2a2b.xhc5.owner"), !c.goes);
        ::unlink(backup.c_str());
        ::unlink(record.c_str());
    }
}

TEST(BackupNames, OnlyTheTitleTildeFourHexDigitsAndTheExtension)
{
    // The whole name is compared, and with its case: capital digits, a capital first letter or a
    // character in front are enough to refuse it, as are three or five digits. The extension must
    // be .xhc5 in full, so a name ending in .xhc is no match.
    struct Case {
        const wchar_t* name;
        bool match;
    } cases[] = {
        {L"plan~0a9f.xhc5", true}, {L"plan~0A9F.xhc5", false}, {L"plan~0a9.xhc5", false},
        {L"plan~0a9fa.xhc5", false}, {L"plan~0a9g.xhc5", false}, {L"plan-0a9f.xhc5", false},
        {L"plan~0a9f.xhc", false},  {L"Plan~0a9f.xhc5", false}, {L"xplan~0a9f.xhc5", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsTemporaryBackupName(L"plan", c.name), c.match) << Utf8FromWide(c.name);
}

} // namespace
