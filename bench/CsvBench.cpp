// The CSV import's parse of a whole file: rows as the export writes them
// (19 quoted or numeric fields, every line ending with a comma), from a
// thousand rows up to the table's row limit, decoded from code page 932 and
// parsed in one pass. Run on a Release build.
#include "document/CsvFormat.h"
#include "foundation/text/Cp932.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string ExportLikeFile(size_t rows)
{
    std::wstring text = L"\"名称\",\"フォルダ\",\"コメント\",\"状態\",\"優先度\",\"進捗率\",\"進捗状況\",\"開始予定日\","
                        L"\"終了予定日\",\"予定日数\",\"開始日\",\"終了日\",\"中止日\",\"現在値\",\"開始値\",\"終了値\",\n";
    for (size_t row = 1; row < rows; ++row)
        text += L"\"タスク" + std::to_wstring(row) +
                L"\",\"開発\\設計\",\"一行目\n二行目 \"\"引用\"\"\",\"進行\",\"B\",0.500000,-10.000000,2024/01/05,"
                L"2024/02/10,12.000000,2024/01/06,,,30.000000,0.000000,100.000000,\n";
    return Cp932FromWide(text);
}

void BM_DecodeAndParseCsv(benchmark::State& state)
{
    const std::string bytes = ExportLikeFile(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        CsvTable table;
        ParseCsvText(table, WideFromCp932Bytes(bytes));
        benchmark::DoNotOptimize(table.rows.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["rows"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_DecodeAndParseCsv)->Arg(1000)->Arg(10000)->Arg(65536)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
