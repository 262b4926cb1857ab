// Start-up to the first painted frame: the document opens a task file, the
// main frame is created and shown, and the event loop runs until the window
// has painted once. Two files: the sample task file and a file of 100,000
// tasks (1,000 folders of 99 tasks). Goals: under 1 s and under 2 s. Runs on
// the offscreen platform; the files live in /dev/shm when there is one.
#include "shell/frame/MainFrame.h"

#include "document/SampleTaskFile.h"
#include "document/VornDoc.h"
#include "foundation/app/AppFolders.h"
#include "foundation/app/VornApp.h"
#include "foundation/io/FileApi.h"
#include "foundation/text/Unicode.h"
#include "model/TaskFile.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Notes the first paint of any widget of the window.
class PaintWatch : public QObject {
public:
    // Goes to true once and is not set back, so each iteration needs a fresh watch.
    bool painted = false;
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // An application-wide filter sees an event before its receiver does, so the flag is set
        // just before the widget handles its paint. The base call returns false, which lets the
        // event go on to the widget.
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(object, event);
    }
};

struct Files {
    std::string folder;
    std::wstring sample;
    std::wstring large;
    std::unique_ptr<CVornApp> app;

    Files()
    {
        std::string tmpl = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/vorn-frame-XXXXXX";
        folder = ::mkdtemp(tmpl.data()) ? tmpl : "/tmp";
        // Set before the app is made, overwriting values from the caller's environment, so that
        // lookups through these variables lead into the bench's own folder.
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR", "VORN_REGISTRY_DIR"})
            ::setenv(name, (folder + "/" + name).c_str(), 1);
        folders::SetSettingsFolder(WidePath(folder) + L"/settings/");
        app = std::make_unique<CVornApp>();
        // An empty path means failure and is caught together with the large file's result below.
        sample = VornApp::CreateSampleTaskFile();
        large = WidePath(folder) + L"/large.xhc5";
        TaskPtr root = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
        root->type = L"file";
        root->name = L"large";
        root->folder = true;
        root->EnsureIdentity();
        for (int f = 0; f < 1000; ++f) {
            TaskPtr folderTask =
                CTask::Create(root.get(), root->children.empty() ? nullptr : root->children.back().get());
            folderTask->folder = true;
            folderTask->name = L"フォルダ " + std::to_wstring(f);
            folderTask->EnsureIdentity();
            // 99 tasks and their folder are 100 nodes, so 1,000 folders give 100,000 nodes below
            // the root, 99,000 of them tasks.
            for (int t = 0; t < 99; ++t) {
                TaskPtr task = CTask::Create(folderTask.get(), folderTask->children.empty()
                                                                   ? nullptr
                                                                   : folderTask->children.back().get());
                task->name = L"タスク " + std::to_wstring(f) + L"." + std::to_wstring(t);
                task->EnsureIdentity();
            }
        }
        OpenFileInfo record;
        record.RenewIds(true);
        CTaskFile file;
        file.SetContent(root, record);
        VornApp::FileHandle handle = VornApp::CreateFileRetry(VornApp::kOpenAlways, VornApp::kFileAttributeNormal,
                                                              large, VornApp::kGenericRead | VornApp::kGenericWrite, false);
        // Save is tried only with a valid handle. Without both files there is nothing to measure,
        // so the program stops here.
        if (sample.empty() || !handle || !file.Save(handle, false, large.c_str()))
            std::abort();
    }
    ~Files()
    {
        const std::string command = "rm -rf '" + folder + "'";
        // The length test protects the fallback: "/tmp" has 4 characters and is left alone, while
        // a folder made under it has 22.
        if (folder.size() > 8 && std::system(command.c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", folder.c_str());
    }
};

Files& GetFiles()
{
    // Built when a benchmark first asks for a path, which happens before the timed loop starts, so
    // writing the large file is not counted.
    static Files files;
    return files;
}

// Times each pass from constructing the document to the first paint event, with a new document and
// frame every time; only the teardown is left out.
void StartUpToFirstPaint(benchmark::State& state, const std::wstring& path)
{
    for (auto _ : state) {
        auto doc = std::make_unique<CVornDoc>();
        if (!doc->OnOpenDocument(path))
            state.SkipWithError("the file did not open");
        auto frame = std::make_unique<MainFrame>(doc.get());
        PaintWatch watch;
        // Installed before the frame is created and shown, so that the first paint cannot be
        // missed.
        QApplication::instance()->installEventFilter(&watch);
        frame->resize(1280, 800);
        frame->Create();
        frame->show();
        QElapsedTimer guard;
        guard.start();
        // Handles events in short turns of about 5 ms at most, so the flag is looked at often. The
        // 10-second guard keeps a window that never paints from hanging the run.
        while (!watch.painted && guard.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        QApplication::instance()->removeEventFilter(&watch);
        state.PauseTiming();
        // The frame was given a plain pointer to the document, so it must go first. Timing is
        // paused around both.
        frame.reset();
        doc.reset();
        state.ResumeTiming();
    }
}

void BM_StartUpSampleFile(benchmark::State& state) { StartUpToFirstPaint(state, GetFiles().sample); }
void BM_StartUp100kTasks(benchmark::State& state) { StartUpToFirstPaint(state, GetFiles().large); }

BENCHMARK(BM_StartUpSampleFile)->Unit(benchmark::kMillisecond)->UseRealTime();
// Five passes are fixed here instead of letting the library choose a count; wall-clock time is
// what a user waits for.
BENCHMARK(BM_StartUp100kTasks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Widgets need the application object, so it is made before any benchmark runs. It also takes
    // Qt's own options out of argv before the benchmark library reads the rest. The platform
    // variable must be set earlier still, and a value the caller has set is kept.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
