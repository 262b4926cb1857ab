// Task file load and save against pugixml's bare parse and save of the same
// bytes, for files of 1,000, 10,000 and 100,000 tasks.
#include "model/TaskFile.h"

#include "foundation/text/Unicode.h"
#include "model/XmlDom.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

namespace {

const wchar_t* const kWords[] = {L"顧客", L"打合せ", L"資料", L"作成", L"確認", L"見積", L"レビュー", L"設計",
                                 L"テスト", L"release", L"report", L"予算", L"会議", L"調整", L"発注"};

std::wstring Phrase(uint32_t seed, int words)
{
    std::wstring out;
    for (int i = 0; i < words; ++i) {
        seed = seed * 1103515245u + 12345u;
        if (i)
            out += L' ';
        out += kWords[(seed >> 16) % std::size(kWords)];
    }
    return out + L" #" + std::to_wstring(seed % 1000);
}

// Folders of 20 tasks, two folder levels.
TaskPtr MakeTree(int tasks)
{
    TaskPtr file = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    file->id = NewRandomGuid();
    file->folder = true;
    file->todo = true;
    file->mt = DateValue::FromDateTime(2024, 5, 1, 9, 0, 0);
    int made = 0;
    uint32_t seed = 1;
    TaskPtr group;
    while (made < tasks) {
        if (!group || group->children.size() >= 10) {
            group = CTask::Create(file.get());
            group->id = NewRandomGuid();
            group->folder = true;
            group->name = Phrase(seed++, 2);
            group->ct = group->mt = DateValue::FromDateTime(2024, 1, 1, 9, 0, 0);
            ++made;
        }
        TaskPtr folder = CTask::Create(group.get());
        folder->id = NewRandomGuid();
        folder->folder = true;
        folder->open = made % 3 != 0;
        folder->name = Phrase(seed++, 3);
        folder->ct = folder->mt = DateValue::FromDateTime(2024, 1, 2, 9, 0, 0);
        if (made % 200 == 0) {
            ReservationRule rule;
            rule.id = NewRandomGuid();
            rule.name = L"毎週の定例";
            rule.tn = L"定例会議";
            rule.dm = 1;
            rule.w = 2;
            folder->rules.push_back(rule);
        }
        ++made;
        for (int i = 0; i < 20 && made < tasks; ++i, ++made) {
            TaskPtr t = CTask::Create(folder.get());
            t->id = NewRandomGuid();
            t->name = Phrase(seed++, 4);
            t->ct = DateValue::FromDateTime(2024, 1 + made % 12, 1 + made % 28, 9, made % 60, 0);
            t->mt = t->ct + 3.25;
            t->ms = made % 255;
            t->begin = DateValue::FromDate(2024, 1 + made % 12, 1 + made % 28);
            t->end = t->begin + 3.0;
            t->len = DateSpan{3.0, DateValue::valid};
            if (made % 4 == 0)
                t->end_act = t->end;
            if (made % 3 == 0)
            {
                std::wstring first = Phrase(seed++, 12);
                t->comment = first + L"\r\n" + Phrase(seed++, 8);
            }
            t->deg = made % 7;
            t->deg_max = 10;
            t->p = true;
            t->priority = made % 3 - 1;
            if (made % 5 == 0)
                t->properties = {L"", L"担当: 山田", L"A-" + std::to_wstring(made)};
            if (made % 50 == 0) {
                AttachmentInfo att;
                att.InitNew();
                att.name = L"資料" + std::to_wstring(made) + L".pdf";
                att.size = 123456;
                t->attachments.push_back(att);
            }
        }
    }
    return file;
}

struct Sample {
    TaskPtr tree;
    vt::buffer bytes;
};

Sample& GetSample(int tasks)
{
    static std::map<int, Sample> samples;
    auto it = samples.find(tasks);
    if (it == samples.end()) {
        Sample s;
        s.tree = MakeTree(tasks);
        CTaskFile file;
        OpenFileInfo info;
        info.id = NewRandomGuid();
        file.SetContent(s.tree, info);
        file.Serialize(s.bytes);
        it = samples.emplace(tasks, std::move(s)).first;
    }
    return it->second;
}

std::string TempPath()
{
    return (std::filesystem::temp_directory_path() / ("vorn-bench-" + std::to_string(::getpid()) + ".xhc5"))
        .string();
}

void BM_Load(benchmark::State& state)
{
    Sample& s = GetSample(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CTaskFile file;
        bool ok = file.Parse(s.bytes);
        benchmark::DoNotOptimize(ok);
        if (!ok)
            state.SkipWithError("parse failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * s.bytes.size());
    state.counters["bytes"] = s.bytes.size();
}

void BM_PugiParse(benchmark::State& state)
{
    Sample& s = GetSample(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        pugi::xml_document doc;
        auto result = doc.load_buffer(s.bytes.data(), s.bytes.size(), pugi::parse_default, pugi::encoding_auto);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * s.bytes.size());
}

void BM_Save(benchmark::State& state)
{
    Sample& s = GetSample(static_cast<int>(state.range(0)));
    const std::string path = TempPath();
    const std::wstring wpath = WidePath(path);
    OpenFileInfo info;
    info.id = NewRandomGuid();
    for (auto _ : state) {
        CTaskFile file;
        file.SetContent(s.tree, info);
        VornApp::FileHandle h = VornApp::CreateFileRetry(VornApp::kCreateAlways, VornApp::kFileAttributeNormal,
                                                         wpath, VornApp::kGenericRead | VornApp::kGenericWrite,
                                                         false);
        bool ok = file.Save(h, false, wpath.c_str());
        benchmark::DoNotOptimize(ok);
        if (!ok)
            state.SkipWithError("save failed");
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * s.bytes.size());
}

// pugixml's save of the same document to a file in the same encoding,
// flushed to the disk as the program's save is.
void BM_PugiSave(benchmark::State& state)
{
    Sample& s = GetSample(static_cast<int>(state.range(0)));
    pugi::xml_document doc;
    doc.load_buffer(s.bytes.data(), s.bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata,
                    pugi::encoding_auto);
    const std::string path = TempPath();
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "wb");
        pugi::xml_writer_file writer(f);
        doc.save(writer, "", pugi::format_raw | pugi::format_write_bom, pugi::encoding_utf16_le);
        std::fflush(f);
        ::fsync(::fileno(f));
        std::fclose(f);
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * s.bytes.size());
}

// The serialization alone (tree to bytes in memory).
void BM_Serialize(benchmark::State& state)
{
    Sample& s = GetSample(static_cast<int>(state.range(0)));
    OpenFileInfo info;
    info.id = NewRandomGuid();
    vt::buffer out;
    for (auto _ : state) {
        CTaskFile file;
        file.SetContent(s.tree, info);
        benchmark::DoNotOptimize(file.Serialize(out));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * s.bytes.size());
}

#define SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Load) SIZES;
BENCHMARK(BM_PugiParse) SIZES;
BENCHMARK(BM_Save) SIZES;
BENCHMARK(BM_PugiSave) SIZES;
BENCHMARK(BM_Serialize) SIZES;

} // namespace

BENCHMARK_MAIN();
