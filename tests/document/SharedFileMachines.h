// SharedFileMachines: two computers sharing one synchronised task file
// through a loopback FTP server. Each machine has its own settings and
// temporary folders, its own document and its own copy of the file; both
// send their transfers through one worker and one job queue. The proxy
// variables are cleared so that the transfers go straight to the server.
#pragma once

#include "document/ServerCopyTransfer.h"
#include "document/VornDoc.h"
#include "foundation/app/AppFolders.h"
#include "sync/JobQueue.h"
#include "sync/TaskFtpFile.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/sync/ServerCopySupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

// One computer.
struct Machine {
    TempDir settings;
    TempDir temp;
    TempDir documents;
    std::unique_ptr<CVornDoc> doc;
    std::unique_ptr<ServerCopyTransfer> transfer;
    std::wstring path;
    CTask* file = nullptr;
};

class SharedFileMachines {
protected:
    SharedFileMachines()
        : tz_("UTC0"), clock_(1715331600000), scoped_clock_(clock_), ui_(host_), doc_host_(host_),
          proxies_{{"ftp_proxy", std::nullopt},
                   {"https_proxy", std::nullopt},
                   {"HTTPS_PROXY", std::nullopt},
                   {"all_proxy", std::nullopt},
                   {"ALL_PROXY", std::nullopt}}
    {
    }
    ~SharedFileMachines()
    {
        for (Machine* m : {&a_, &b_}) {
            if (m->doc)
                m->doc->save_transfer = nullptr;
            m->transfer.reset();
            m->doc.reset();
        }
        VornApp::SetSleepForTests(nullptr);
        folders::Reset();
    }

    // No waits between tries, the worker running, a connected machine that
    // may use the Internet.
    void PrepareMachines()
    {
        VornApp::SetSleepForTests([](uint32_t) {});
        ASSERT_TRUE(worker_.started());
        host_.connected = true;
        app_.GetProfile().SetString(L"System", L"InternetAccess", L"true");
    }
    // The server started; each machine gets its document and its transfer.
    void StartServer(const FtpTestServer::Options& options)
    {
        ASSERT_TRUE(ftp_.Start(options)) << ftp_.error();
        for (Machine* m : {&a_, &b_}) {
            Use(*m);
            m->doc = std::make_unique<CVornDoc>();
            m->doc->job_queue = &queue_;
            m->transfer = std::make_unique<ServerCopyTransfer>(*m->doc, &worker_.get());
            m->doc->save_transfer = m->transfer.get();
            m->path = m->documents.wfile("plan.xhc5");
        }
    }
    // Works as the machine: its folders, its document as the model's host.
    void Use(Machine& m)
    {
        folders::SetSettingsFolder(m.settings.Wide());
        folders::SetOneTimeFolder(WidePath(m.temp.file("OneTime")) + L"/");
        if (m.doc)
            SetModelHost(m.doc.get());
    }
    // The machine's user adds a task at the end of the file.
    void Add(Machine& m, const std::wstring& name, int64_t advanceMs = 1000)
    {
        Use(m);
        clock_.Advance(advanceMs);
        m.doc->NoteTaskChange(m.file);
        CTask* last = m.file->children.empty() ? nullptr : m.file->children.back().get();
        TaskPtr task = CTask::Create(m.file, last);
        task->name = name;
        task->EnsureIdentity();
        task->mt = DateValue::Now();
        task->SetDirty();
        ASSERT_TRUE(m.doc->CommitTaskChange());
    }
    // The file's top-level task of that name (null without one).
    static CTask* Find(Machine& m, const std::wstring& name)
    {
        for (const TaskPtr& child : m.file->children)
            if (child->name == name)
                return child.get();
        return nullptr;
    }
    // The top-level tasks of the server copy of the machine's file, in
    // their order, as the copy on the server reads (none when it is
    // missing or does not read).
    std::vector<std::wstring> ServerCopyOrder(const Machine& m)
    {
        const OpenFileInfo& record = m.doc->file_infos[m.file];
        const std::string path = ftp_.file(Utf8FromWide(record.GetAttachmentFolder()) + ".dat");
        std::vector<std::wstring> names;
        if (!Exists(path))
            return names;
        const std::string bytes = ReadFile(path);
        CTaskFtpFile copy;
        copy.file_info = record;
        vt::buffer buffer;
        buffer.write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        if (copy.Parse(buffer))
            for (const TaskPtr& child : copy.root->children)
                names.push_back(child->name);
        return names;
    }
    // The names of the file's top-level tasks.
    static std::set<std::wstring> Names(const Machine& m)
    {
        std::set<std::wstring> names;
        for (const TaskPtr& child : m.file->children)
            names.insert(child->name);
        return names;
    }

    ScopedTimeZone tz_;
    ManualClock clock_;
    ScopedClock scoped_clock_;
    FakeDocumentHost host_;
    ScopedUiServices ui_;
    ScopedDocumentHost doc_host_;
    CVornApp app_;
    EnvOverride proxies_[5];
    ScopedServiceSettings settings_;
    TestWorker worker_;
    FtpTestServer ftp_;
    CJobQueue queue_;
    Machine a_;
    Machine b_;
};

} // namespace testsupport
