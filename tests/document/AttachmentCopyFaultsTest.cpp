// The copy of a file into the attachment store when the disk refuses a step:
// each failure comes back as its code, with the reason in errno, and leaves
// no stored file, no half-written file and no temporary file behind.
#include "document/AttachmentStore.h"

#include "foundation/io/FileApi.h"
#include "tests/document/AttachmentTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>

namespace {

// Refuses one step of the copy.
class RefusedStep : public vt::FileCalls {
public:
    enum class Step { Folder, Create, Write, Flush, Rename, Times };
    explicit RefusedStep(Step step) : step_(step) {}

    // Only the attachment's own folder inside the store.
    int MakeFolder(const char* path, mode_t mode) override
    {
        return step_ == Step::Folder && std::string(path).find("(attachment)/") != std::string::npos
                   ? Fail(EACCES)
                   : vt::FileCalls::MakeFolder(path, mode);
    }
    int Open(const char* path, int flags, mode_t mode) override
    {
        return step_ == Step::Create && (flags & O_CREAT) ? Fail(EDQUOT) : vt::FileCalls::Open(path, flags, mode);
    }
    ssize_t Write(int fd, const void* data, size_t size) override
    {
        return step_ == Step::Write ? Fail(ENOSPC) : vt::FileCalls::Write(fd, data, size);
    }
    int Fsync(int fd) override { return step_ == Step::Flush ? Fail(EIO) : vt::FileCalls::Fsync(fd); }
    int Rename(const char* from, const char* to, bool noReplace) override
    {
        return step_ == Step::Rename ? Fail(EROFS) : vt::FileCalls::Rename(from, to, noReplace);
    }
    int SetTimes(int fd, const struct timespec times[2]) override
    {
        return step_ == Step::Times ? Fail(EPERM) : vt::FileCalls::SetTimes(fd, times);
    }

private:
    static int Fail(int error)
    {
        errno = error;
        return -1;
    }
    Step step_;
};

// Every file below the folder (folders left out), relative to it.
std::vector<std::string> FilesBelow(const std::string& folder)
{
    std::vector<std::string> files;
    if (!std::filesystem::exists(folder))
        return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (!entry.is_directory())
            files.push_back(std::filesystem::relative(entry.path(), folder).string());
    return files;
}

using AttachmentCopyFaultsTest = AttachmentTest;

TEST_F(AttachmentCopyFaultsTest, ARefusedStepIsReportedAndLeavesNoFile)
{
    struct Case {
        const char* name;
        RefusedStep::Step step;
        int code;
        int error;
    } cases[] = {
        {"id folder", RefusedStep::Step::Folder, kAttachFolderError, EACCES},
        {"create", RefusedStep::Step::Create, kAttachCreateError, EDQUOT},
        {"write", RefusedStep::Step::Write, kAttachWriteFailed, ENOSPC},
        {"flush", RefusedStep::Step::Flush, kAttachWriteFailed, EIO},
        {"rename", RefusedStep::Step::Rename, kAttachWriteFailed, EROFS},
        {"times", RefusedStep::Step::Times, kAttachWriteFailed, EPERM},
    };
    const std::wstring source = Source("report.pdf", std::string(100000, 'r'));
    for (const Case& c : cases) {
        RefusedStep calls(c.step);
        AttachmentInfo record;
        std::wstring stored;
        vt::SetFileCallsForTests(&calls);
        errno = 0;
        const int code = StoreAttachmentFile(task_, source, record, nullptr, &stored, nullptr);
        const int error = errno;
        vt::SetFileCallsForTests(nullptr);
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(FilesBelow(AttachmentFolder()), std::vector<std::string>{}) << c.name;
    }
    // With nothing refused the same copy is stored.
    AttachmentInfo record;
    std::wstring stored;
    ASSERT_EQ(StoreAttachmentFile(task_, source, record, nullptr, &stored, nullptr), kAttachOk);
    EXPECT_EQ(testsupport::ReadFile(NativePath(stored)), std::string(100000, 'r'));
}

} // namespace
