// Helpers of the mobile digest tests: a task-tree fixture (the model alone, no
// document) that makes tasks with dates, a real JSON reader (Debian's Python)
// that reads digest text back pair by pair, an opener of the digest's AES
// envelope and of the whole digest file, and service settings with a
// descriptor key.
#pragma once

#include "foundation/app/AppFolders.h"
#include "foundation/app/UiServices.h"
#include "foundation/app/VornApp.h"
#include "foundation/base/Clock.h"
#include "foundation/crypto/Aes.h"
#include "foundation/crypto/Cipher.h"
#include "foundation/text/Unicode.h"
#include "model/Calendar.h"
#include "model/ModelHost.h"
#include "model/OpenFileInfo.h"
#include "model/Task.h"
#include "model/TodoThreshold.h"
#include "sync/MobileDigestFormat.h"
#include "sync/ServerDescriptor.h"
#include "sync/ServiceSettings.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace digesttest {

using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;

// What the reader makes of a digest text: one list of pairs per line, in the
// order written (duplicates kept); `error` holds the reader's complaint.
struct ReadBack {
    std::vector<Pairs> lines;
    std::string error;
    bool ok = false;
};

inline std::string HexOf(const std::string& bytes)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 15]);
    }
    return out;
}

inline std::string BytesOfHex(const std::string& hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Reads UTF-8 bytes (lines split at line feeds) with Python's json module:
// the bytes must decode as strict UTF-8, every line must be one JSON object
// whose values are strings. Each pair comes back as UTF-8 in hexadecimal.
inline ReadBack ReadJsonLines(const std::string& utf8)
{
    static const char kScript[] = R"PY(
import json, sys
data = open(sys.argv[1], 'rb').read()
text = data.decode('utf-8', errors='strict')
out = []
for line in text.split('\n'):
    pairs = json.loads(line, object_pairs_hook=lambda p: p, strict=True)
    if not isinstance(pairs, list):
        raise SystemExit('not an object: %r' % line)
    out.append('L')
    for k, v in pairs:
        if not isinstance(v, str):
            raise SystemExit('value of %r is not a string' % k)
        out.append('P %s %s' % (k.encode('utf-8').hex(), v.encode('utf-8').hex()))
open(sys.argv[2], 'w').write('\n'.join(out) + '\n')
)PY";
    ReadBack result;
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.file("read.py"), kScript);
    testsupport::WriteFile(dir.file("in.txt"), utf8);
    const std::string command = "/usr/bin/python3 " + dir.file("read.py") + " " + dir.file("in.txt") + " " +
                                dir.file("out.txt") + " 2>" + dir.file("err.txt");
    const int status = std::system(command.c_str());
    if (status != 0) {
        result.error = testsupport::ReadFile(dir.file("err.txt"));
        return result;
    }
    const std::string out = testsupport::ReadFile(dir.file("out.txt"));
    size_t pos = 0;
    while (pos < out.size()) {
        size_t eol = out.find('\n', pos);
        if (eol == std::string::npos)
            eol = out.size();
        const std::string line = out.substr(pos, eol - pos);
        pos = eol + 1;
        if (line == "L") {
            result.lines.emplace_back();
        } else if (line.rfind("P ", 0) == 0 && !result.lines.empty()) {
            const size_t space = line.find(' ', 2);
            result.lines.back().emplace_back(WideFromUtf8(BytesOfHex(line.substr(2, space - 2))),
                                             WideFromUtf8(BytesOfHex(line.substr(space + 1))));
        }
    }
    result.ok = true;
    return result;
}

inline ReadBack ReadJsonLines(const std::wstring& text) { return ReadJsonLines(Utf8FromWide(text)); }

// The value of a key in one line's pairs; `found` tells whether it is there.
inline std::wstring ValueOf(const Pairs& pairs, const std::wstring& key, bool* found = nullptr)
{
    for (const auto& [k, v] : pairs)
        if (k == key) {
            if (found)
                *found = true;
            return v;
        }
    if (found)
        *found = false;
    return {};
}

inline bool HasKey(const Pairs& pairs, const std::wstring& key)
{
    bool found = false;
    ValueOf(pairs, key, &found);
    return found;
}

// URL-safe Base64 without padding to bytes; false for a character outside
// the alphabet or an impossible length.
inline bool DecodeBase64Url(const std::string& text, std::string& out)
{
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '-')
            return 62;
        if (c == '_')
            return 63;
        return -1;
    };
    if (text.size() % 4 == 1)
        return false;
    out.clear();
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        const int v = value(c);
        if (v < 0)
            return false;
        bits = (bits << 6) | static_cast<uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    return true;
}

// Undoes EncryptBufferAes (4 random bytes, the masked length, the body through
// the keystream and the AES passes) for the key; false when the envelope is
// malformed.
inline bool OpenAesEnvelope(const std::string& sealed, const std::string& key, std::string& plain)
{
    if (sealed.size() < 8 || (sealed.size() - 8) % 16 != 0)
        return false;
    const auto* h = reinterpret_cast<const uint8_t*>(sealed.data());
    uint32_t length = 0;
    for (int k = 0; k < 4; ++k)
        length = (length << 8) | static_cast<uint8_t>(h[4 + k] ^ kLengthMask[h[k]]);
    vt::buffer working;
    working.write(h, 4);
    working.write(key.data(), static_cast<uint32_t>(key.size()));
    vt::buffer body;
    body.write(sealed.data() + 8, static_cast<uint32_t>(sealed.size() - 8));
    if (working.size() <= 32) {
        Aes256EcbPass(working, body, false);
    } else {
        const uint32_t passes = (working.size() + 31) / 32;
        for (uint32_t i = passes; i-- > 0;) {
            vt::buffer piece;
            piece.resize(32);
            const uint32_t take = working.size() - 32 * i < 32 ? working.size() - 32 * i : 32;
            std::memcpy(piece.data(), working.data() + 32 * i, take);
            Aes256EcbPass(piece, body, i % 2 != 0);
        }
    }
    XorSha1Keystream(body, working);
    if (length > body.size())
        return false;
    plain.assign(reinterpret_cast<const char*>(body.data()), length);
    return true;
}

// The digest file's plain bytes: checks the layout (magic, zero word, length
// and CRC, the Base64Url alphabet) and opens the envelope with the key text
// (the file's GetKeyText); empty after a failed check.
inline std::string OpenDigestFile(const std::string& bytes, const std::wstring& keyText)
{
    EXPECT_GE(bytes.size(), kMobileDigestHeaderSize);
    if (bytes.size() < kMobileDigestHeaderSize)
        return {};
    EXPECT_EQ(bytes.substr(0, 8), std::string("V5P0\0\0\0\0", 8));
    auto be = [&](size_t at) {
        return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
               (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint8_t(bytes[at + 3]);
    };
    const std::string text = bytes.substr(kMobileDigestHeaderSize);
    EXPECT_EQ(be(8), text.size());
    EXPECT_EQ(be(12), MobileDigestCrc32(text));
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    std::string sealed, plain;
    EXPECT_TRUE(DecodeBase64Url(text, sealed));
    const std::string key = Utf8FromWide(keyText);
    EXPECT_EQ(key.size(), 86u);
    EXPECT_TRUE(OpenAesEnvelope(sealed, key, plain));
    return plain;
}

// The plain bytes without their one closing zero, read as JSON lines.
inline ReadBack ReadPlain(const std::string& plain)
{
    EXPECT_FALSE(plain.empty());
    EXPECT_EQ(plain.back(), '\0');
    EXPECT_EQ(plain.find('\0'), plain.size() - 1);
    if (plain.empty())
        return {};
    return ReadJsonLines(plain.substr(0, plain.size() - 1));
}

// Installs service settings with a descriptor key for the guard's lifetime
// and makes descriptors under that key.
class ScopedDescriptorKey {
public:
    ScopedDescriptorKey() : previous_(GetServiceSettings())
    {
        auto settings = std::make_shared<ServiceSettings>();
        EXPECT_TRUE(ParseServiceKey(L"0badc0de,13572468,deadbeef,02468ace,a5a5a5a5,5a5a5a5a,0f0f0f0f,f0f0f0f0",
                                    settings->descriptor_key));
        key_ = settings->descriptor_key;
        SetServiceSettings(settings);
    }
    ~ScopedDescriptorKey() { SetServiceSettings(previous_); }

    // Installs other settings (a connection-query configuration) with the
    // same descriptor key.
    void Install(const std::shared_ptr<ServiceSettings>& settings)
    {
        settings->descriptor_key = key_;
        SetServiceSettings(settings);
    }
    ScopedDescriptorKey(const ScopedDescriptorKey&) = delete;
    ScopedDescriptorKey& operator=(const ScopedDescriptorKey&) = delete;

    // The descriptor text of the fields (index, text) under the key.
    std::wstring Descriptor(std::initializer_list<std::pair<DescriptorField, const wchar_t*>> fields) const
    {
        ServerDescriptor descriptor;
        for (const auto& [field, text] : fields)
            descriptor.Set(field, text);
        return descriptor.Encipher(key_);
    }
    // A file kept through the sync service under the connection id, with a
    // mobile digest.
    std::wstring ServiceDescriptor(const wchar_t* connectionId) const
    {
        return Descriptor({{DescriptorField::Service, L"A"},
                           {DescriptorField::ConnectionId, connectionId},
                           {DescriptorField::Mobile, L"1"}});
    }

private:
    std::shared_ptr<const ServiceSettings> previous_;
    vt::buffer key_;
};

// Restores the To-Do threshold when it goes.
class ScopedTodoThreshold {
public:
    explicit ScopedTodoThreshold(int32_t code) : previous_(GetTodoThreshold()) { SetTodoThreshold(code); }
    ~ScopedTodoThreshold() { SetTodoThreshold(previous_); }
    ScopedTodoThreshold(const ScopedTodoThreshold&) = delete;
    ScopedTodoThreshold& operator=(const ScopedTodoThreshold&) = delete;

private:
    int32_t previous_;
};

// Answers the calendars of the open files as the document does: the file
// node's record's calendar, the default record's calendar.
class DigestModelHost : public ModelHost {
public:
    CCalendar* GetDefaultCalendar() override { return default_calendar; }
    CCalendar* GetFileCalendar(const CTask* fileNode) override
    {
        auto it = file_calendars.find(fileNode);
        return it == file_calendars.end() ? nullptr : it->second;
    }

    CCalendar* default_calendar = nullptr;
    std::map<const CTask*, CCalendar*> file_calendars;
};

// A task tree with one open file whose tasks tests give dates, at a fixed
// clock (2024-05-10 09:00, a Friday, TZ UTC), built from the model alone:
// a root, file nodes with their records and calendars (answered through the
// model host), an application object for the settings. The To-Do threshold
// is "all" so that every task with a plan and not started is due.
class DigestTreeTest : public ::testing::Test {
protected:
    DigestTreeTest()
        : tz_("UTC0"), clock_(1715331600000), scoped_clock_(clock_), ui_(ui_host_), threshold_(8),
          scoped_host_(host_)
    {
        folders::SetSettingsFolder(settings_.Wide());
        host_.default_calendar = &default_calendar_;
    }
    ~DigestTreeTest() override
    {
        root_.reset();
        folders::Reset();
    }

    void SetUp() override
    {
        root_ = CTask::Create(nullptr, nullptr, TaskNodeKind::Root);
        root_->name = L"~root";
        file_ = AddFile(L"計画", L"/tmp/計画.xhc5");
        current_file_ = file_;
    }

    // A file node under the root, with a record and its calendar (a path
    // when given).
    CTask* AddFile(const std::wstring& name, const std::wstring& path = L"")
    {
        TaskPtr node = CTask::Create(root_.get(), nullptr, TaskNodeKind::File);
        node->name = name;
        node->type = L"file";
        node->folder = true;
        OpenFileInfo& record = records_[node.get()];
        record.path = path;
        record.calendar = std::make_shared<CCalendar>();
        host_.file_calendars[node.get()] = record.calendar.get();
        return node.get();
    }
    // A task (or folder) under the parent, with an id.
    CTask* AddTask(CTask* parent, const std::wstring& name, bool folder = false)
    {
        TaskPtr task = CTask::Create(parent);
        task->name = name;
        task->folder = folder;
        task->EnsureIdentity();
        return task.get();
    }
    OpenFileInfo& Record(CTask* file) { return records_[file]; }

    static DateValue Day(int year, int month, int day) { return DateValue::FromDate(year, month, day); }
    // The fixture's today plus a number of days.
    static DateValue Today(int days = 0) { return Day(2024, 5, 10) + static_cast<double>(days); }
    // Today of the current file: what the program gives the digest's groups.
    DateValue GroupToday() { return Record(current_file_).calendar->GetToday(); }

    // A task with a plan from begin to end (null: not set).
    CTask* AddPlanned(CTask* parent, const std::wstring& name, const DateValue& begin, const DateValue& end,
                      int32_t priority = 0)
    {
        CTask* task = AddTask(parent, name);
        task->begin = begin;
        task->end = end;
        task->priority = priority;
        task->ct = Today(-3) + 0.5;
        return task;
    }
    // The calendars' caches emptied, as after any change of tasks.
    void Refresh()
    {
        default_calendar_.UpdateToday();
        root_->InvalidateCache();
        for (auto& [node, record] : records_)
            if (record.calendar)
                record.calendar->UpdateToday();
    }

    testsupport::TempDir settings_;
    testsupport::ScopedTimeZone tz_;
    ManualClock clock_;
    ScopedClock scoped_clock_;
    testsupport::FakeUiServices ui_host_;
    ScopedUiServices ui_;
    CVornApp app_;
    ScopedTodoThreshold threshold_;
    CCalendar default_calendar_;
    DigestModelHost host_;
    ScopedModelHost scoped_host_;
    std::map<const CTask*, OpenFileInfo> records_;
    TaskPtr root_;
    CTask* file_ = nullptr;
    CTask* current_file_ = nullptr;
};

} // namespace digesttest
