// The trace log: a narrow-text (code page 932) file of time-stamped lines,
// indented by the current call depth, rotating over three files of 16 KB and
// keeping the number of the file in use in a small index file beside them.
// A line reaches the file at once, except in a burst: past kFlushBudget
// lines within one second of the tick the lines stay buffered until the next
// second's first line, a change of file, flush() or the log's end.
//
// Files of a log named N in folder D: D + N + "_0.log" .. "_2.log" and the
// index file D + N + ".ini" (section "[]", key "index").
#pragma once

#include "foundation/settings/IniFile.h"

#include "foundation/base/Thread.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

namespace app {

class logfile {
public:
    logfile();
    virtual ~logfile();
    logfile(const logfile&) = delete;
    logfile& operator=(const logfile&) = delete;

    // Opens the log named `name` in `folder` (a folder text ending with "/").
    void open(const std::wstring& folder, const std::wstring& name);
    // The same with native (UTF-8) path bytes.
    void open_narrow(const std::string& folder, const std::string& name);

    // One line without / with the source position ("title(line) "); the
    // message is printf-style narrow text, cut to 1023 bytes.
    void write(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void write_at(const char* sourcePath, int line, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    void vwrite(const char* format, va_list args);
    void vwrite_at(const char* sourcePath, int line, const char* format, va_list args);
    // One line naming a window message, unless it is on the skip list.
    void write_message(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // The text that write_message writes for the message; empty for a
    // message on the skip list.
    static std::string message_text(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // Writes out the lines a burst left buffered.
    void flush();

    bool enabled() const;
    uint32_t index() const;
    std::string base_name() const;
    int32_t depth() const { return depth_.load(std::memory_order_relaxed); }
    void raise_depth() { depth_.fetch_add(1, std::memory_order_relaxed); }
    void lower_depth() { depth_.fetch_sub(1, std::memory_order_relaxed); }

    static constexpr uint32_t kSizeLimit = 16384;
    static constexpr uint32_t kFileCount = 3;
    static constexpr size_t kMaxMessageBytes = 1023;
    static constexpr uint32_t kFlushBudget = 64;

private:
    std::string compose(const char* sourcePath, int line, const char* format, va_list args) const;
    void write_line(const std::string& line);
    FILE* get_file(uint32_t n);
    std::string file_path(uint32_t index) const;
    std::string index_path() const;
    void close_file();

    mutable CriticalSection lock_;
    FILE* file_ = nullptr;
    uint32_t size_ = 0;
    // The second of the tick the flush budget counts in, the lines flushed in
    // it and whether lines wait in the buffer.
    uint64_t flush_second_ = 0;
    uint32_t flushed_in_second_ = 0;
    bool unflushed_ = false;
    bool enabled_ = false;
    std::atomic<int32_t> depth_{0};
    std::string baseName_;
    uint32_t sizeLimit_ = kSizeLimit;
    uint32_t fileCount_ = kFileCount;
    uint32_t index_ = 0;
    // The index file's contents (section -> key -> value).
    inifile indexStore_;
};

// The application log that the application object opens at start-up (null
// until it is installed).
logfile* GetAppLog();
void SetAppLog(logfile* log);

} // namespace app

// The name of a window message; null for a number without a name.
const char* WindowMessageName(uint32_t message);
// Number of names in the table.
size_t WindowMessageNameCount();

// Traces a function: "name {" when made, "} <elapsed>ms" when destroyed, the
// lines in between one level deeper. A null log traces nothing.
class ScopeTrace {
public:
    ScopeTrace(app::logfile* log, const char* name);
    ~ScopeTrace();
    ScopeTrace(const ScopeTrace&) = delete;
    ScopeTrace& operator=(const ScopeTrace&) = delete;

private:
    app::logfile* log_;
    const char* name_;
    uint32_t start_;
};
