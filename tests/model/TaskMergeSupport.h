// Test helpers of the merge tests: trees written as text ("F{T1,T2@10:00}"),
// a document that records the merge's calls, and the fixture with a fixed
// clock, time zone and model host.
#pragma once

#include "model/OpenFileInfo.h"
#include "model/Task.h"
#include "model/TaskMergeDocument.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace mergetest {

// Ids follow from names, so that two copies name the same task alike.
inline GUID IdOf(const std::string& name)
{
    uint64_t h1 = 1469598103934665603ull, h2 = 7809847782465536322ull;
    for (unsigned char c : name) {
        h1 = (h1 ^ c) * 1099511628211ull;
        h2 = (h2 ^ (c + 17u)) * 1099511628211ull;
    }
    GUID g;
    std::memcpy(&g, &h1, 8);
    std::memcpy(reinterpret_cast<char*>(&g) + 8, &h2, 8);
    return g;
}

inline const DateValue kDay = DateValue::FromDate(2024, 5, 15);

inline DateValue At(int h, int m, int s = 0) { return kDay + (h * 3600 + m * 60 + s) / 86400.0; }

// "hh:mm" or "hh:mm:ss".
inline DateValue ParseTime(const std::string& text)
{
    int h = 0, m = 0, s = 0;
    if (std::sscanf(text.c_str(), "%d:%d:%d", &h, &m, &s) < 2)
        ADD_FAILURE() << "bad time " << text;
    return At(h, m, s);
}

// The document side of a merge: records every call.
class RecordingDocument : public TaskMergeDocument {
public:
    void NoteTaskChange(CTask* task) override
    {
        task->dirty = true;
        noted.push_back(Utf8FromWide(task->name));

    }
    TaskPtr NewTask(CTask* folder) override
    {
        TaskPtr task = CTask::Create(folder, folder); // first in the folder
        task->name = L"新しいタスク";
        task->id = NewRandomGuid();
        task->dirty = true;
        created.push_back(task.get());
        return task;
    }
    bool ReqTaskAttachmentDownload(int index, CTask* task, bool force, bool overwrite) override
    {
        downloads.push_back(Utf8FromWide(task->name) + "#" + std::to_string(index) + (force ? "f" : "") +
                            (overwrite ? "o" : ""));
        return true;
    }
    static std::string Utf8FromWide(const std::wstring& w) { return std::string(w.begin(), w.end()); }

    void MeetTwoVersions(const CTask& ours, const CTask& theirs, bool oursKept) override
    {
        met.push_back(Utf8FromWide(ours.name) + "/" + Utf8FromWide(theirs.name) + (oursKept ? ": ours" : ": theirs"));
    }
    void TheirVersionTaken(CTask& ours) override { taken.push_back(Utf8FromWide(ours.name)); }
    void OursRemoved(CTask& ours) override { removed.push_back(Utf8FromWide(ours.name)); }
    void TheyDeleted(const GUID& id) override { deleted.push_back(id); }

    std::vector<std::string> noted;
    std::vector<CTask*> created;
    std::vector<std::string> downloads;
    std::vector<std::string> met;     // "our name/their name: kept"
    std::vector<std::string> taken;   // our tasks' names once they took their version
    std::vector<std::string> removed; // our tasks the merge took out
    std::vector<GUID> deleted;        // the ids their deletions told as new to ours
};

// Reads "Name[~key][!][:version][%hh:mm[:ss]][@hh:mm[:ss]][#ms][{children}]"
// lists into a tree ("~key": the id follows from the key instead of the name,
// as a task's new id after a move; "!": made by a recurring rule; "%": the
// creation moment, 08:00 when not given).
class TreeParser {
public:
    explicit TreeParser(const char* text) : p_(text) {}
    void ParseList(CTask* parent)
    {
        while (*p_ && *p_ != '}') {
            ParseItem(parent);
            if (*p_ == ',')
                ++p_;
        }
    }

private:
    std::string Word()
    {
        std::string w;
        while (std::isalnum(static_cast<unsigned char>(*p_)) || *p_ == '_' || *p_ == ':' || *p_ == '-')
            w += *p_++;
        return w;
    }
    void ParseItem(CTask* parent)
    {
        std::string name;
        while (std::isalnum(static_cast<unsigned char>(*p_)) || *p_ == '_')
            name += *p_++;
        TaskPtr task = CTask::Create(parent, nullptr);
        task->name = std::wstring(name.begin(), name.end());
        task->id = IdOf(name);
        task->mt = At(9, 0);
        task->ct = At(8, 0);
        task->ms = 1;
        if (*p_ == '~') {
            ++p_;
            std::string key;
            while (std::isalnum(static_cast<unsigned char>(*p_)) || *p_ == '_')
                key += *p_++;
            task->id = IdOf(key);
        }
        if (*p_ == '!') {
            ++p_;
            task->res_auto = true;
        }
        if (*p_ == ':') {
            ++p_;
            std::string v;
            while (std::isalnum(static_cast<unsigned char>(*p_)) || *p_ == '_')
                v += *p_++;
            task->comment = std::wstring(v.begin(), v.end());
        }
        if (*p_ == '%') {
            ++p_;
            task->ct = ParseTime(Word());
        }
        if (*p_ == '@') {
            ++p_;
            task->mt = ParseTime(Word());
        }
        if (*p_ == '#') {
            ++p_;
            task->ms = std::stoi(Word());
        }
        if (*p_ == '{') {
            ++p_;
            task->folder = true;
            ParseList(task.get());
            EXPECT_EQ(*p_, '}');
            if (*p_)
                ++p_;
        }
    }
    const char* p_;
};

// "T1@10:00,T2@09:00" into a deletion map.
inline std::map<GUID, DateValue> ParseDeletions(const char* text)
{
    std::map<GUID, DateValue> out;
    std::string all(text ? text : "");
    size_t pos = 0;
    while (pos < all.size()) {
        size_t comma = all.find(',', pos);
        std::string item = all.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        size_t at = item.find('@');
        out[IdOf(item.substr(0, at))] = ParseTime(item.substr(at + 1));
        pos = comma == std::string::npos ? all.size() : comma + 1;
    }
    return out;
}

inline std::string Print(const CTask* parent)
{
    std::string out;
    for (const TaskPtr& c : parent->children) {
        if (!out.empty())
            out += ",";
        out += RecordingDocument::Utf8FromWide(c->name);
        if (!c->comment.empty())
            out += ":" + RecordingDocument::Utf8FromWide(c->comment);
        if (c->folder)
            out += "{" + Print(c.get()) + "}";
    }
    return out;
}

struct Copy {
    TaskPtr root = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    OpenFileInfo info;
};

inline Copy MakeCopy(const char* tree, const char* deletions, DateValue saved)
{
    Copy c;
    c.root->mt = At(9, 0);
    c.root->ms = 1;
    TreeParser(tree).ParseList(c.root.get());
    c.info.deletions = ParseDeletions(deletions);
    c.info.mt = saved;
    return c;
}

inline void CollectIds(const CTask* task, std::map<GUID, int>& ids)
{
    for (const TaskPtr& c : task->children) {
        ++ids[c->id];
        EXPECT_EQ(c->parent, task);
        CollectIds(c.get(), ids);
    }
}

class MergeTest : public ::testing::Test {
protected:
    MergeTest() : zone_("JST-9"), clock_(UnixMsUtc(2024, 5, 15, 4, 0, 0)), use_clock_(clock_), use_host_(host_) {}
    ScopedTimeZone zone_;
    ManualClock clock_; // 13:00 local
    ScopedClock use_clock_;
    FakeModelHost host_;
    ScopedModelHost use_host_;
};

} // namespace mergetest
