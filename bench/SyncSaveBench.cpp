// A synchronised save of a 10,000-task file against the loopback FTPS server
// (the tests' pyftpdlib server with a throw-away CA): each save downloads the
// server copy, merges it, writes the file and uploads the new copy through
// the transfer worker, as the program's save does. Reported: the time per
// save and the bytes sent per save (the server copy's size). Two cases: a
// save with one task changed here, and a save after another computer changed
// 1% of the tasks (so the merge has work). Run on a Release build.
#include "document/DocumentHost.h"
#include "document/VornDoc.h"
#include "foundation/app/AppFolders.h"
#include "foundation/app/VornApp.h"
#include "foundation/io/FileApi.h"
#include "foundation/text/Unicode.h"
#include "model/Calendar.h"
#include "sync/JobQueue.h"
#include "document/ServerCopyTransfer.h"
#include "tests/sync/ServerCopySupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <sys/stat.h>

namespace {

constexpr int kFolders = 100;
constexpr int kTasksPerFolder = 99; // with the folders: 10,000 tasks

// The program is online.
class OnlineHost : public DocumentHost {
public:
    bool IsConnected() override { return true; }
};

struct Setup {
    testsupport::TempDir dir;
    testsupport::FtpTestServer server;
    OnlineHost host;
    std::unique_ptr<ScopedDocumentHost> scopedHost;
    std::unique_ptr<CVornApp> app;
    std::unique_ptr<testsupport::ScopedServiceSettings> service;
    std::unique_ptr<testsupport::TestWorker> worker;
    CJobQueue queue;
    std::unique_ptr<CVornDoc> doc;
    std::unique_ptr<ServerCopyTransfer> transfer;
    std::wstring path;
    CTask* file = nullptr;
    bool ok = false;

    Setup()
    {
        testsupport::FtpTestServer::Options options;
        options.tls = testsupport::FtpTestServer::Tls::Trusted;
        if (!server.Start(options)) {
            std::fprintf(stderr, "%s\n", server.error().c_str());
            return;
        }
        ::mkdir(dir.file("settings").c_str(), 0700);
        folders::SetSettingsFolder(WidePath(dir.file("settings")) + L"/");
        folders::SetOneTimeFolder(WidePath(dir.file("OneTime")) + L"/");
        scopedHost = std::make_unique<ScopedDocumentHost>(host);
        app = std::make_unique<CVornApp>();
        app->GetProfile().SetString(L"System", L"InternetAccess", L"true");
        service = std::make_unique<testsupport::ScopedServiceSettings>();
        worker = std::make_unique<testsupport::TestWorker>();
        if (!worker->started())
            return;
        doc = std::make_unique<CVornDoc>();
        doc->job_queue = &queue;
        transfer = std::make_unique<ServerCopyTransfer>(*doc, &worker->get());
        doc->save_transfer = transfer.get();

        path = WidePath(dir.file("plan.xhc5"));
        TaskPtr node = doc->NewFileNode(L"file", L"plan", true);
        node->folder = true;
        for (int f = 0; f < kFolders; ++f) {
            TaskPtr folder = CTask::Create(node.get(), node->children.empty() ? nullptr : node->children.back().get());
            folder->folder = true;
            folder->name = L"フォルダ " + std::to_wstring(f);
            folder->EnsureIdentity();
            for (int t = 0; t < kTasksPerFolder; ++t) {
                TaskPtr task =
                    CTask::Create(folder.get(), folder->children.empty() ? nullptr : folder->children.back().get());
                task->name = L"タスク " + std::to_wstring(f) + L"." + std::to_wstring(t);
                task->comment = L"説明文 " + std::to_wstring(t);
                task->EnsureIdentity();
            }
        }
        file = node.get();
        OpenFileInfo record;
        record.RenewIds(true);
        record.path = path;
        record.calendar = std::make_shared<CCalendar>();
        record.inet = true;
        record.server = service->Descriptor(testsupport::OwnServerFields(server));
        doc->file_infos[file] = record;
        // The first save puts the copy on the server.
        ok = doc->SaveDocument(file, L"") && RemoteSize() > 0;
        if (!ok)
            std::fprintf(stderr, "the first synchronised save failed\n");
    }
    ~Setup()
    {
        if (doc)
            doc->save_transfer = nullptr;
        transfer.reset();
        doc.reset();
        folders::Reset();
    }

    uint64_t RemoteSize() const
    {
        const std::string name = Utf8FromWide(doc->file_infos.at(file).GetAttachmentFolder()) + ".dat";
        std::error_code ec;
        const auto size = std::filesystem::file_size(server.file(name), ec);
        return ec ? 0 : static_cast<uint64_t>(size);
    }

    void Change(CTask* task, const std::wstring& suffix)
    {
        doc->NoteTaskChange(task);
        task->name += suffix;
        task->mt = DateValue::Now();
        task->SetDirty();
        doc->CommitTaskChange();
    }
};

Setup& Get()
{
    static Setup setup;
    return setup;
}

void BM_SyncSaveOneChange(benchmark::State& state)
{
    Setup& s = Get();
    if (!s.ok) {
        state.SkipWithError("no server");
        return;
    }
    uint64_t sent = 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.Change(s.file->children.front()->children.front().get(), L"+");
        state.ResumeTiming();
        if (!s.doc->SaveDocument(s.file, L""))
            state.SkipWithError("save failed");
        sent += s.RemoteSize();
        ++n;
    }
    state.counters["bytes_sent_per_save"] = n ? static_cast<double>(sent) / n : 0.0;
    state.SetBytesProcessed(static_cast<int64_t>(sent));
}

// Another computer changed every hundredth task and uploaded its copy: the
// save downloads and merges those changes before it writes and uploads.
void BM_SyncSaveMergingOtherChanges(benchmark::State& state)
{
    Setup& s = Get();
    if (!s.ok) {
        state.SkipWithError("no server");
        return;
    }
    uint64_t sent = 0;
    int n = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The other computer: a second document on a copy of the file.
        {
            testsupport::TempDir other;
            const std::wstring otherPath = WidePath(other.file("plan.xhc5"));
            std::string bytes;
            vt::ReadWholeFile(Utf8FromWide(s.path), bytes, 1 << 28);
            testsupport::WriteFile(Utf8FromWide(otherPath), bytes);
            CVornDoc second;
            second.job_queue = &s.queue;
            ServerCopyTransfer secondTransfer(second, &s.worker->get());
            second.save_transfer = &secondTransfer;
            if (second.OnOpenDocument(otherPath)) {
                CTask* node = second.FindFileByPath(otherPath);
                int i = 0;
                std::vector<CTask*> tasks;
                node->CollectTasks(tasks, true);
                second.NoteTaskChange(node);
                for (CTask* task : tasks)
                    if (++i % 100 == 0) {
                        second.NoteTaskChange(task);
                        task->name += L" (" + std::to_wstring(round) + L")";
                        task->mt = DateValue::Now();
                        task->SetDirty();
                    }
                second.CommitTaskChange();
                second.SaveDocument(node, L"");
            }
            second.save_transfer = nullptr;
            SetModelHost(s.doc.get());
        }
        ++round;
        state.ResumeTiming();
        if (!s.doc->SaveDocument(s.file, L""))
            state.SkipWithError("save failed");
        sent += s.RemoteSize();
        ++n;
    }
    state.counters["bytes_sent_per_save"] = n ? static_cast<double>(sent) / n : 0.0;
    state.SetBytesProcessed(static_cast<int64_t>(sent));
}

BENCHMARK(BM_SyncSaveOneChange)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SyncSaveMergingOtherChanges)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
