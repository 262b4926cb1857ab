// Test helper of the CSV tests: reads a CSV file with Python's csv module
// (Debian's /usr/bin/python3) in a chosen codec, so that the program's files
// are checked by a reader that is not our own.
#pragma once

#include "foundation/text/Unicode.h"
#include "tests/support/TestSupport.h"

#include <cstdio>
#include <string>
#include <vector>

namespace testsupport {

using CsvRows = std::vector<std::vector<std::wstring>>;

inline std::string RunCommand(const std::string& command, int& status)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return out;
    }
    char chunk[4096];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        out.append(chunk, n);
    status = ::pclose(pipe);
    return out;
}

// The rows Python's csv.reader gives for the file read with the codec; false
// (with the reader's complaint in `error`) when Python fails.
inline bool ReadCsvWithPython(const std::string& path, const std::string& codec, CsvRows& rows, std::string& error)
{
    TempDir scratch;
    const std::string script = scratch / "read.py";
    WriteFile(script, "import csv, sys\n"
                      "with open(sys.argv[1], encoding=sys.argv[2], newline='') as f:\n"
                      "    for row in csv.reader(f):\n"
                      "        print('\\t'.join('x' + field.encode('utf-8').hex() for field in row))\n");
    int status = 0;
    const std::string out =
        RunCommand("/usr/bin/python3 '" + script + "' '" + path + "' '" + codec + "' 2>&1", status);
    if (status != 0) {
        error = out;
        return false;
    }
    rows.clear();
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos)
            end = out.size();
        const std::string line = out.substr(start, end - start);
        start = end + 1;
        std::vector<std::wstring> fields;
        size_t at = 0;
        while (!line.empty() && at <= line.size()) {
            size_t tab = line.find('\t', at);
            if (tab == std::string::npos)
                tab = line.size();
            // Each field is "x" followed by the hex of its UTF-8 bytes.
            std::string hex = line.substr(at + 1, tab - at - 1);
            std::string bytes;
            for (size_t i = 0; i + 1 < hex.size(); i += 2)
                bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
            fields.push_back(WideFromUtf8(bytes));
            at = tab + 1;
        }
        rows.push_back(std::move(fields));
    }
    return true;
}

} // namespace testsupport
