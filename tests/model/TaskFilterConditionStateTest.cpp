/*
 * Checks how a task's planned, actual and stop dates decide which state conditions it meets. A
 * table pairs each kind of task with the five state indexes, and a second test covers a task that
 * waits for its predecessor. That test goes on to write a condition to XML and read it back.
 */
#include "model/TaskFilterConditionState.h"

#include "FilterConditionSupport.h"

#include <string>

namespace {

TEST_F(FilterConditionTest, StateConditionTable)
{
    const DateValue today = Ymd(2024, 5, 15);
    enum Kind { Done, LateStarted, LateNotStarted, Running, Stopped, NoDates, Future };
    struct Case {
        Kind kind;
        bool pass[5]; // by state index 0..4
    } cases[] = {
        {Done, {true, false, false, false, true}}, // no plan dates either
        {LateStarted, {false, true, false, false, false}},
        {LateNotStarted, {false, true, false, false, false}},
        {Running, {false, false, true, false, true}},
        {Stopped, {false, false, false, true, false}},
        {NoDates, {false, false, false, false, true}},
        {Future, {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        TaskPtr t = Add(file.get(), L"t");
        switch (c.kind) {
        // Both actual dates are set, which is what index 0 looks for.
        case Done:
            t->begin_act = today - 5;
            t->end_act = today - 1;
            break;
        case LateStarted:
            t->begin = today - 10;
            t->end = today - 3;
            t->begin_act = today - 9;
            break;
        // Late although the planned end is still ahead: the begin has passed and there is no
        // actual begin.
        case LateNotStarted:
            t->begin = today - 2;
            t->end = today + 3;
            break;
        // No plan dates are set, so this kind passes index 4 as well as index 2.
        case Running:
            t->begin_act = today - 1;
            break;
        case Stopped:
            t->begin = today - 10;
            t->stop = today - 2;
            break;
        case NoDates:
            break;
        case Future:
            t->begin = today + 40;
            t->end = today + 50;
            break;
        }
        for (int32_t index = 0; index <= 5; ++index) {
            for (bool negate : {false, true}) {
                CTaskFilterConditionState cond;
                cond.state = index;
                cond.negate = negate;
                // Index 5 is no known state: it never hits, so its negated form matches each kind.
                bool hit = index <= 4 && c.pass[index];
                EXPECT_EQ(Match(cond, t.get()), hit != negate) << "kind " << c.kind << " index " << index;
            }
        }
        // Takes the task out again so that the next kind starts without it.
        CTask::RemoveChild(t.get(), file.get());
    }
}

TEST_F(FilterConditionTest, WaitingTaskIsNotLate)
{
    const DateValue today = Ymd(2024, 5, 15);
    TaskPtr chain = Add(file.get(), L"chain", true);
    chain->relationship = 1; // each task waits for the one before it
    TaskPtr first = Add(chain.get(), L"first");
    TaskPtr second = Add(chain.get(), L"second");
    // These are the dates that make LateNotStarted late, so only the wait can hold this task back.
    second->begin = today - 3;
    second->end = today + 3;
    CTaskFilterConditionState late;
    late.state = 1;
    late.negate = false;
    EXPECT_FALSE(Match(late, second.get())) << "waits for an unfinished predecessor";
    // With first finished and wait_state set to -1, the unchanged dates of second now count as
    // late.
    first->end_act = today - 1;
    second->wait_state = -1;
    EXPECT_TRUE(Match(late, second.get()));
    // A new state condition selects the unfinished tasks; written and read
    // back it keeps its negation.
    TaskFilterConditionPtr fresh = CTaskFilterConditionState::Create();
    EXPECT_FALSE(Match(*fresh, first.get()));
    EXPECT_TRUE(Match(*fresh, second.get()));
    pugi::xml_document doc;
    pugi::xml_node parent = doc.append_child("filter");
    ASSERT_TRUE(fresh->WriteElement(parent));
    std::vector<TaskFilterConditionPtr> back;
    CTaskFilterCondition::ReadChildren(parent, back);
    ASSERT_EQ(back.size(), 1u);
    // An element without n reads as not negated, so losing the attribute would turn the selection
    // round.
    EXPECT_TRUE(static_cast<CTaskFilterConditionState&>(*back[0]).negate);
    EXPECT_FALSE(Match(*back[0], first.get()));
}

} // namespace
