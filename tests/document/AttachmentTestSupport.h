// A document with one saved task file in a temporary folder, the program's
// temporary and one-time folders there too, and helpers that write source
// files and attach them: the fixture of the attachment tests.
#pragma once

#include "document/AttachmentPaths.h"
#include "document/AttachmentStore.h"
#include "foundation/app/AppFolders.h"
#include "foundation/crypto/Sha1.h"
#include "model/AttachmentInfo.h"
#include "sync/JobQueue.h"
#include "tests/document/DocumentTestSupport.h"

#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include <dirent.h>
#include <sys/stat.h>

// Entries of the folder besides "." and ".." (0 when it cannot be read).
inline size_t CountEntries(const std::string& folder)
{
    size_t n = 0;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                ++n;
        ::closedir(d);
    }
    return n;
}

// Every file below the folder by its path inside it, with its bytes and
// its permission bits ("0444 hello"): what a store holds.
inline std::map<std::string, std::string> StoreContents(const std::string& folder)
{
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
        if (!entry.is_regular_file())
            continue;
        struct stat st {};
        ::stat(entry.path().c_str(), &st);
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o ", static_cast<unsigned>(st.st_mode & 07777));
        files[std::filesystem::relative(entry.path(), folder).string()] =
            mode + testsupport::ReadFile(entry.path().string());
    }
    return files;
}

class AttachmentTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        ASSERT_TRUE(folders::SetTempFolder(WidePath(dir_.file("temp")) + L"/"));
        folders::SetOneTimeFolder(WidePath(dir_.file("temp/once")) + L"/");
        file_ = AddFile(L"plan", WidePath(dir_.file("plan.xhc5")));
        task_ = AddTask(file_, L"task");
        doc_->job_queue = &queue_;
        // The attachment requests need the network allowed (off unless set).
        app_.GetProfile().SetString(L"System", L"InternetAccess", L"true");
    }
    void TearDown() override
    {
        ::chmod(dir_.file("temp").c_str(), 0700);
        VornDocTest::TearDown();
    }

    // The file's attachment folder on disk.
    std::string AttachmentFolder() const { return dir_.file("plan(attachment)"); }
    // Writes a source file and returns its wide path.
    std::wstring Source(const std::string& name, const std::string& bytes)
    {
        testsupport::WriteFile(dir_.file(name), bytes);
        return WidePath(dir_.file(name));
    }
    // Stores the bytes as a new attachment of the task (through the store).
    const AttachmentInfo& Attach(CTask* task, const std::string& name, const std::string& bytes)
    {
        AttachmentInfo record;
        EXPECT_EQ(StoreAttachmentFile(task, Source(name, bytes), record, nullptr, nullptr, nullptr), kAttachOk);
        task->AddAttachment(record);
        return task->attachments.back();
    }
    // The SHA-1 of the bytes.
    static std::string Digest(const std::string& bytes)
    {
        Sha1Hash sha(bytes.data(), bytes.size());
        return std::string(reinterpret_cast<const char*>(sha.Digest()), 20);
    }
    static std::string DigestOf(const AttachmentInfo& record)
    {
        return std::string(reinterpret_cast<const char*>(record.hash), 20);
    }
    std::string StoredPath(CTask* task, int index)
    {
        std::wstring path;
        EXPECT_TRUE(VornApp::GetAttachmentPathAt(path, task, index));
        return NativePath(path);
    }
    std::string TempPath(CTask* task, int index)
    {
        std::wstring path;
        EXPECT_TRUE(VornApp::GetAttachmentTempPath(path, task, index));
        return NativePath(path);
    }
    // Makes the task's file synchronised and the program online.
    void GoOnline(const std::wstring& server = L"descriptor")
    {
        Record(file_).inet = true;
        Record(file_).server = server;
        host_.connected = true;
    }
    size_t JobCount()
    {
        queue_.Lock();
        const size_t n = queue_.Entries().size();
        queue_.Unlock();
        return n;
    }
    CJobInfo Job(size_t i)
    {
        queue_.Lock();
        CJobInfo job = queue_.Entries().at(i);
        queue_.Unlock();
        return job;
    }

    testsupport::TempDir dir_;
    CJobQueue queue_;
    CTask* file_ = nullptr;
    CTask* task_ = nullptr;
};
