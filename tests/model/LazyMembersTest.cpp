// The task's rarely filled members behave as the containers they stand for,
// and cost one pointer while empty.
#include "model/LazyMembers.h"
#include "model/Task.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

TEST(LazyMembers, EmptyMembersCostOnePointerAndNoStorage)
{
    // Checked at compile time: a field added to either type stops the build here.
    static_assert(sizeof(LazyVector<std::wstring>) == sizeof(void*));
    static_assert(sizeof(LazyBytes) == sizeof(void*));
    TaskPtr task = CTask::Create();
    // Reading empty members makes nothing.
    EXPECT_TRUE(task->rules.empty());
    EXPECT_EQ(task->attachments.size(), 0u);
    // The loop runs zero times on an empty member; a sum other than 0 would mean it visited
    // something.
    size_t seen = 0;
    for (const std::wstring& value : task->properties)
        seen += value.size();
    EXPECT_EQ(seen, 0u);
    EXPECT_EQ(task->properties.begin(), task->properties.end());
    EXPECT_TRUE(task->comment_rtf.view().empty());
    EXPECT_EQ(task->properties.data(), nullptr);
    // This comes after the reads above on purpose: size, iteration, view and data must all have
    // left the members without storage.
    EXPECT_FALSE(task->properties.stored() || task->attachments.stored() || task->rules.stored() ||
                 task->comment_rtf.stored());
    // Emptied again, the storage goes.
    struct Emptying {
        // Names the way in the trace, so a failure inside the shared loop tells which one left
        // storage behind.
        const char* what;
        std::function<void(LazyVector<std::wstring>&)> empty;
    };
    // The ways differ in the overload they reach: shrinking in place, assigning a temporary
    // vector, a named one, an empty brace list, or another LazyVector.
    const Emptying ways[] = {
        {"resize", [](LazyVector<std::wstring>& v) { v.resize(0); }},
        {"clear", [](LazyVector<std::wstring>& v) { v.clear(); }},
        {"an empty vector", [](LazyVector<std::wstring>& v) { v = std::vector<std::wstring>{}; }},
        {"an empty vector copied", [](LazyVector<std::wstring>& v) {
             // A const named vector can't be moved from, so this goes through the copying
             // assignment and not the moving one.
             const std::vector<std::wstring> none;
             v = none;
         }},
        {"an empty list", [](LazyVector<std::wstring>& v) { v = {}; }},
        {"an empty one", [](LazyVector<std::wstring>& v) {
             const LazyVector<std::wstring> none;
             v = none;
         }},
    };
    for (const Emptying& way : ways) {
        SCOPED_TRACE(way.what);
        // Each way starts from a member that really has storage; otherwise the check after it
        // would pass without the way doing anything.
        task->properties.push_back(L"x");
        EXPECT_TRUE(task->properties.stored());
        way.empty(task->properties);
        EXPECT_FALSE(task->properties.stored());
    }
    task->comment_rtf = std::string("x");
    EXPECT_TRUE(task->comment_rtf.stored());
    task->comment_rtf = std::string();
    EXPECT_FALSE(task->comment_rtf.stored());
}

TEST(LazyMembers, EditsGiveWhatTheVectorGives)
{
    // The same edit is kept twice, once for each container type, because a std::function has one
    // fixed parameter type.
    struct Case {
        const char* what;
        std::function<void(std::vector<std::wstring>&)> onVector;
        std::function<void(LazyVector<std::wstring>&)> onLazy;
    };
// Pastes one piece of code into two lambdas, so both containers get literally the same statements
// on a parameter called v. It is variadic because braces don't shield commas from the
// preprocessor: v = {L"p", L"q"} arrives as two arguments and is joined again by __VA_ARGS__.
#define BOTH(what, ...)                                                                                          \
    {what, [](std::vector<std::wstring>& v) { __VA_ARGS__; }, [](LazyVector<std::wstring>& v) { __VA_ARGS__; }}
    const Case cases[] = {
        BOTH("push_back", v.push_back(L"a"); v.push_back(L"b")),
        BOTH("emplace_back", v.emplace_back(3, L'z')),
        BOTH("insert into empty", v.insert(v.begin(), L"first")),
        BOTH("insert at end of empty", v.insert(v.end(), L"last")),
        BOTH("insert in the middle", v.push_back(L"a"); v.push_back(L"c"); v.insert(v.begin() + 1, L"b")),
        BOTH("insert a range into empty",
             const std::vector<std::wstring> more{L"x", L"y"}; v.insert(v.begin(), more.begin(), more.end())),
        BOTH("erase", v.push_back(L"a"); v.push_back(L"b"); v.erase(v.begin())),
        BOTH("erase a range", v.push_back(L"a"); v.push_back(L"b"); v.push_back(L"c");
             v.erase(v.begin(), v.begin() + 2)),
        BOTH("erase an empty range of empty", v.erase(v.begin(), v.end())),
        BOTH("resize up and down", v.resize(3); v[1] = L"m"; v.resize(2)),
        BOTH("resize with a value", v.resize(2, L"f")),
        BOTH("resize to zero", v.push_back(L"a"); v.resize(0)),
        BOTH("clear", v.push_back(L"a"); v.clear()),
        BOTH("back and front", v.push_back(L"a"); v.push_back(L"b"); v.back() += L"!"; v.front() += L"?"),
        BOTH("pop_back", v.push_back(L"a"); v.push_back(L"b"); v.pop_back()),
        BOTH("assign a list", v = {L"p", L"q"}),
        BOTH("assign an empty list", v.push_back(L"a"); v = {}),
        BOTH("edit through iterators", v.push_back(L"a"); v.push_back(L"b");
             for (std::wstring& s : v) s += L"+"),
    };
#undef BOTH
    // Each case starts with two empty containers, edits both and takes the plain vector as the
    // expected result. Several edits begin or end with nothing stored, which is where a lazy
    // container has to make or drop its storage.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        std::vector<std::wstring> plain;
        LazyVector<std::wstring> lazy;
        test.onVector(plain);
        test.onLazy(lazy);
        EXPECT_EQ(lazy.view(), plain);
        EXPECT_EQ(lazy.size(), plain.size());
        EXPECT_EQ(lazy.empty(), plain.empty());
        // Copies and moves carry the values.
        LazyVector<std::wstring> copy = lazy;
        EXPECT_EQ(copy.view(), plain);
        LazyVector<std::wstring> assigned;
        // The target already holds a value, so the assignment has to replace it, also in the cases
        // where the source is empty.
        assigned.push_back(L"old");
        assigned = lazy;
        EXPECT_EQ(assigned.view(), plain);
        // The move takes from `copy`, which is not used again, and leaves `lazy` whole for the
        // comparison below.
        LazyVector<std::wstring> moved = std::move(copy);
        EXPECT_EQ(moved.view(), plain);
        EXPECT_TRUE(moved == lazy);
    }
}

TEST(LazyMembers, BytesBehaveAsAString)
{
    LazyBytes bytes;
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(bytes.size(), 0u);
    // An empty member has no storage to point at, yet c_str must still give a terminated empty
    // string and not null.
    EXPECT_STREQ(bytes.c_str(), "");
    bytes = std::string("{\\rtf1}");
    EXPECT_EQ(bytes.view(), "{\\rtf1}");
    EXPECT_EQ(std::string_view(bytes), "{\\rtf1}");
    LazyBytes copy = bytes;
    EXPECT_TRUE(copy == bytes);
    // Assigning an empty literal empties this object alone; the copy made before it keeps its
    // bytes.
    bytes = "";
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(copy.view(), "{\\rtf1}");
    std::string out = copy;
    EXPECT_EQ(out, "{\\rtf1}");
    copy.clear();
    EXPECT_TRUE(copy.empty());
}

TEST(LazyMembers, TaskCopiesCarryTheMembers)
{
    TaskPtr a = CTask::Create();
    // A leading empty string is a value like any other: the member has size 2 and is not treated
    // as empty.
    a->properties = {L"", L"v"};
    a->comment_rtf = std::string("{\\rtf1 x}");
    ReservationRule rule;
    rule.name = L"r";
    a->rules.push_back(rule);
    AttachmentInfo att;
    att.name = L"f.pdf";
    a->attachments.push_back(att);
    TaskPtr b = CTask::Create();
    // The cast to the TASK base limits the assignment to the record part of the task, so what
    // CTask adds on top is not assigned. The lazy members belong to that record and must be copied
    // with it.
    static_cast<TASK&>(*b) = *a;
    EXPECT_EQ(b->properties.view(), (std::vector<std::wstring>{L"", L"v"}));
    EXPECT_EQ(b->comment_rtf.view(), "{\\rtf1 x}");
    ASSERT_EQ(b->rules.size(), 1u);
    EXPECT_EQ(b->rules[0].name, L"r");
    ASSERT_EQ(b->attachments.size(), 1u);
    EXPECT_EQ(b->attachments[0].name, L"f.pdf");
    // The copy is its own.
    b->properties[1] = L"w";
    EXPECT_EQ(a->properties[1], L"v");
}

} // namespace
