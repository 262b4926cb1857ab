// Helpers of the filter tests: named filters, a text condition, the names of
// a set, raw file access and a fixture whose settings folder is temporary.
#pragma once

#include "model/TaskFilterConditionText.h"
#include "model/TaskFilterSet.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

// A path that cannot be opened gives an empty string, the same as an empty file, so a test that
// has to tell the two apart must check that the file exists.
inline std::string ReadBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

inline std::string Utf16(const std::wstring& text) { return Utf16LEFromWide(text); }

inline TaskFilterPtr Named(const wchar_t* name)
{
    TaskFilterPtr f = CTaskFilter::Create();
    f->name = name;
    return f;
}

inline std::wstring Names(const CTaskFilterSet& set)
{
    std::wstring out;
    for (int i = 0; i < set.GetCount(); ++i) {
        // The comma goes before each name but the first: a set of a and b gives "a,b", and an
        // empty set gives an empty string.
        if (i)
            out += L",";
        out += set.Get(i)->name;
    }
    return out;
}

inline std::shared_ptr<CTaskFilterConditionText> NameContains(const wchar_t* text)
{
    auto c = std::make_shared<CTaskFilterConditionText>();
    c->target = kTextTargetName;
    c->text = text;
    return c;
}

class FilterSetTest : public ::testing::Test {
protected:
    // Members are built in the order of their declarations, so dir_ exists before its path is
    // handed to the host, and use_host_ is destroyed before the host_ it was given.
    FilterSetTest() : use_host_(host_) { host_.settings_folder = dir_.Wide(); }
    void Fill(CTaskFilterSet& set, std::initializer_list<const wchar_t*> names)
    {
        for (const wchar_t* n : names)
            set.Insert(*Named(n), -1);
    }
    TempFolder dir_;
    FakeModelHost host_;
    ScopedModelHost use_host_;
};

