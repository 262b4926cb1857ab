// The crash archive when the disk refuses a step: the failure is reported,
// no partial archive and no temporary file stay, an archive already there is
// kept; and the archive that is written reads back whole.
#include "shell/CrashReport.h"

#include "foundation/io/FileApi.h"
#include "foundation/io/Paths.h"
#include "foundation/text/Unicode.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include <fcntl.h>

namespace {

using testsupport::TempDir;

// Fails the chosen step of writing a file.
class FailingStep : public vt::FileCalls {
public:
    // None is the default, so a FailingStep whose step is not set passes each call through to the
    // base class.
    enum class Step { None, Open, Write, Fsync, Rename };
    Step step = Step::None;

    int Open(const char* path, int flags, mode_t mode) override
    {
        // Opens without O_CREAT pass through, so reading the log files still works and the failure
        // lands on creating a file.
        if (step == Step::Open && (flags & O_CREAT)) {
            errno = EACCES;
            return -1;
        }
        return vt::FileCalls::Open(path, flags, mode);
    }
    ssize_t Write(int fd, const void* data, size_t size) override
    {
        if (step == Step::Write) {
            errno = ENOSPC;
            return -1;
        }
        return vt::FileCalls::Write(fd, data, size);
    }
    int Fsync(int fd) override
    {
        if (step == Step::Fsync) {
            errno = EIO;
            return -1;
        }
        return vt::FileCalls::Fsync(fd);
    }
    int Rename(const char* from, const char* to, bool noReplace) override
    {
        if (step == Step::Rename) {
            errno = EXDEV;
            return -1;
        }
        return vt::FileCalls::Rename(from, to, noReplace);
    }
};

// The installed pointer is not owned: the FailingStep must outlive this object, whose destructor
// passes null so that no later call reaches a dead fake.
struct ScopedCalls {
    explicit ScopedCalls(vt::FileCalls* calls) { vt::SetFileCallsForTests(calls); }
    ~ScopedCalls() { vt::SetFileCallsForTests(nullptr); }
};

// directory_iterator gives no fixed order, so the names are sorted to make comparison with a
// literal list stable.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The script stands between single quotes in a shell command, so it must contain none itself; the
// Python below uses double quotes for that reason. Standard error is joined to the output, so a
// failed assert in the script shows up as a mismatch in the test.
std::string RunPython(const std::string& script, const std::string& archive)
{
    const std::string command = "/usr/bin/python3 -c '" + script + "' '" + archive + "' 2>&1";
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = ::fread(buffer, 1, sizeof(buffer), p)) > 0)
            out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

// Each of the four steps is failed twice, once in an empty folder and once over an existing x.zip,
// which makes eight runs.
TEST(CrashArchiveFaults, AFailingStepIsReportedAndLeavesNoPartialArchive)
{
    struct Case {
        const char* name;
        FailingStep::Step step;
        int error;
    } cases[] = {
        {"create", FailingStep::Step::Open, EACCES},
        {"write", FailingStep::Step::Write, ENOSPC},
        {"flush", FailingStep::Step::Fsync, EIO},
        {"rename", FailingStep::Step::Rename, EXDEV},
    };
    TempDir dir;
    TempDir logs;
    testsupport::WriteFile(logs / "app.log", std::string(200000, 'a'));
    testsupport::WriteFile(logs / "msg.log", "message");
    for (const Case& c : cases) {
        // A new archive, and one written over an older archive of that name.
        for (const bool older : {false, true}) {
            if (older)
                testsupport::WriteFile(dir / "x.zip", "older archive");
            FailingStep calls;
            calls.step = c.step;
            // Clearing errno and starting from true make sure that both results checked below come
            // from this call and not from an earlier round.
            errno = 0;
            bool written = true;
            {
                // The fake covers the archive call alone; the inputs are written before it and the
                // folder is examined after it is gone.
                ScopedCalls scoped(&calls);
                written = WriteZipArchive(dir.wfile("x.zip"), {logs.wfile("app.log"), logs.wfile("msg.log")});
            }
            // errno is saved before the expectations run, because they may overwrite it. The
            // destructor of ScopedCalls runs in between and must leave errno alone.
            const int error = errno;
            EXPECT_FALSE(written) << c.name;
            EXPECT_EQ(error, c.error) << c.name;
            if (older) {
                EXPECT_EQ(testsupport::ReadFile(dir / "x.zip"), "older archive") << c.name;
                // Comparing the whole folder listing, not just x.zip, is what catches a temporary
                // file under whatever name.
                EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"x.zip"}) << c.name;
            } else {
                EXPECT_TRUE(Names(dir.path()).empty()) << c.name;
            }
            // The next round needs an empty folder. Where no archive was left, remove simply
            // returns false.
            std::filesystem::remove(dir / "x.zip");
        }
    }
}

TEST(CrashArchiveFaults, TheWrittenArchiveReadsBackWhole)
{
    TempDir dir;
    TempDir logs;
    std::string big;
    // The numbers 0 to 49999 with their line ends give 288890 bytes, far more than one small
    // buffer, and content that differs from line to line.
    for (int i = 0; i < 50000; ++i)
        big += std::to_string(i) + "\n";
    testsupport::WriteFile(logs / "app.log", big);
    testsupport::WriteFile(logs / "msg.log", "message");
    testsupport::WriteFile(dir / "x.zip", "older archive");
    ASSERT_TRUE(WriteZipArchive(dir.wfile("x.zip"), {logs.wfile("app.log"), logs.wfile("msg.log")}));
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"x.zip"});
    // testzip reads each entry and checks its CRC, returning None when all match, so damage is
    // found even in bytes the script does not print.
    const std::string out = RunPython(
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "assert z.testzip() is None\n"
        "print(z.namelist(), [i.compress_type for i in z.infolist()], len(z.read(\"app.log\")), z.read(\"msg.log\"))\n",
        dir.file("x.zip"));
    // Compression type 8 is deflate in the zip format. The entries carry bare file names in the
    // order they were passed, without the folder.
    EXPECT_EQ(out, "['app.log', 'msg.log'] [8, 8] " + std::to_string(big.size()) + " b'message'\n");
}

} // namespace
