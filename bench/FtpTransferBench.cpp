// Upload and download of a 50 MB file over FTPS on loopback through a
// transfer worker, against curl's command-line tool moving the same file to
// and from the same server (the test fixture's pyftpdlib server with a
// throw-away CA). The goal: the worker within twice the tool's time. Run on a
// Release build.
#include "foundation/text/Unicode.h"
#include "sync/FileTransfer.h"
#include "tests/sync/FtpServerSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>

namespace {

// 52,428,800 bytes, a multiple of 8, so the fill loop below reaches every byte.
constexpr size_t kFileSize = 50u * 1024 * 1024;

// Members are destroyed in reverse order: the worker goes first, while the local folder and the
// server it uses still exist.
struct Setup {
    testsupport::FtpTestServer server;
    testsupport::TempDir local;
    FileTransfer worker;
    // Stays false when the server or the worker does not start; each benchmark tests it before it
    // transfers anything.
    bool ok = false;

    Setup()
    {
        testsupport::FtpTestServer::Options options;
        options.tls = testsupport::FtpTestServer::Tls::Trusted;
        if (!server.Start(options)) {
            std::fprintf(stderr, "%s\n", server.error().c_str());
            return;
        }
        std::string content(kFileSize, '\0');
        // The fixed seed gives the same bytes on every run, and random content leaves nothing for
        // compression to gain.
        std::mt19937_64 gen(7);
        for (size_t i = 0; i + 8 <= content.size(); i += 8) {
            uint64_t v = gen();
            std::memcpy(&content[i], &v, 8);
        }
        // Each direction has its source ready on its own side: the upload's in the local folder,
        // the download's in the server's.
        testsupport::WriteFile(local.file("upload.bin"), content);
        testsupport::WriteFile(server.file("download.bin"), content);
        TransferSettings settings;
        // The worker gets the same CA file that curl is given, so both check the server's
        // certificate against it.
        settings.ca_file = WidePath(testsupport::TestCertificates::Get().CaFile());
        worker.SetSettings(settings);
        ok = worker.Start();
    }

    std::string Url(const std::string& name) const
    {
        // The scheme is plain ftp because curl's --ssl-reqd option asks for TLS on that connection
        // and fails if the server refuses it.
        return "ftp://127.0.0.1:" + std::to_string(server.port()) + "/" + name;
    }

    // One request through the worker, polled as the document's save polls.
    bool Transfer(int32_t kind, const std::string& localName, const std::wstring& remote)
    {
        // The request is built once and handed over again unchanged, since Submit both starts the
        // transfer and reports its state.
        TransferRequest r;
        r.Set(L"bench", kind, WidePath(local.file(localName)), remote, L"127.0.0.1", server.port(), true,
              WidePath(server.user()), WidePath(server.password()));
        r.ftps = 1;
        r.targets = std::make_shared<TransferTargets>();
        int32_t status = worker.Submit(r);
        // Waits without a time limit until the status is no longer pending. The 1 ms sleep can
        // delay noticing the end by about that much, little against a 50 MB transfer.
        while (status == kTransferPending) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            status = worker.Submit(r);
        }
        // Any final status other than done counts as a failure.
        return status == kTransferDone;
    }

    // Runs the tool once per transfer, so its process start and login are part of the measured
    // time. The caller's arguments follow the common ones.
    bool Curl(const std::vector<std::string>& extra)
    {
        std::vector<std::string> args = {"curl", "-sS", "--ssl-reqd", "--cacert",
                                         testsupport::TestCertificates::Get().CaFile(), "-u",
                                         server.user() + ":" + server.password()};
        args.insert(args.end(), extra.begin(), extra.end());
        return testsupport::RunQuiet(args);
    }
};

Setup& Get()
{
    static Setup setup;
    return setup;
}

void BM_WorkerUploadFtps(benchmark::State& state)
{
    Setup& s = Get();
    for (auto _ : state)
        if (!s.ok || !s.Transfer(kTransferKindUpload, "upload.bin", L"/up-worker.bin"))
            state.SkipWithError("upload failed");
    // Three iterations count as 157,286,400 bytes, from which the library works out the rate.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_CurlToolUploadFtps(benchmark::State& state)
{
    Setup& s = Get();
    // Writes to another remote name than the worker does, so neither upload replaces the other's
    // file.
    for (auto _ : state)
        if (!s.ok || !s.Curl({"-T", s.local.file("upload.bin"), s.Url("up-curl.bin")}))
            state.SkipWithError("curl upload failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_WorkerDownloadFtps(benchmark::State& state)
{
    Setup& s = Get();
    // For a download the local name is the destination and the remote path the source.
    for (auto _ : state)
        if (!s.ok || !s.Transfer(kTransferKindDownload, "down-worker.bin", L"/download.bin"))
            state.SkipWithError("download failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_CurlToolDownloadFtps(benchmark::State& state)
{
    Setup& s = Get();
    for (auto _ : state)
        if (!s.ok || !s.Curl({"-o", s.local.file("down-curl.bin"), s.Url("download.bin")}))
            state.SkipWithError("curl download failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

// Wall-clock time is needed: the bench thread mostly sleeps between polls or waits for curl, so
// its own CPU time would say little about the transfer.
BENCHMARK(BM_WorkerUploadFtps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CurlToolUploadFtps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_WorkerDownloadFtps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CurlToolDownloadFtps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
