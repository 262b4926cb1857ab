/*
 * Exercises the filter conditions as nodes of one tree: building them by type, matching a task,
 * cloning and editing, writing to and reading from XML, and putting them into words. Nodes hold
 * their children through shared pointers, and an edit works on clones, so the pointer a caller
 * passes in is not the one that ends up in the tree. On reading, the class attribute decides which
 * condition is built, and missing or unknown values fall back to defaults. Small helpers wrap the
 * XML steps so that the tests can compare whole strings or lists.
 */
#include "model/TaskFilterCondition.h"

#include "FilterConditionSupport.h"
#include "model/XmlDom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// ---- new values and factories ------------------------------------------------------

TEST_F(FilterConditionTest, NewConditionsCarryTheirStartValues)
{
    // Types 0 to 7 give their own class. The values tried outside that range, such as -1 and 8,
    // give a text condition and not a null pointer.
    for (int32_t type = -3; type <= 9; ++type) {
        TaskFilterConditionPtr c = CTaskFilterCondition::CreateByType(type);
        int32_t expected = (type >= 0 && type <= 7) ? type : kConditionText;
        EXPECT_EQ(c->GetType(), expected) << type;
    }
    auto text = std::dynamic_pointer_cast<CTaskFilterConditionText>(CTaskFilterConditionText::Create());
    EXPECT_EQ(text->target, 4);
    EXPECT_FALSE(text->negate);
    EXPECT_FALSE(text->whole_word);
    auto state = std::dynamic_pointer_cast<CTaskFilterConditionState>(CTaskFilterConditionState::Create());
    EXPECT_EQ(state->state, 0);
    EXPECT_TRUE(state->negate);
    auto date = std::dynamic_pointer_cast<CTaskFilterConditionDate>(CTaskFilterConditionDate::Create());
    // The start range is the whole of 2024, the year of the day that the other condition tests use
    // as today.
    EXPECT_EQ(date->begin, Ymd(2024, 1, 1));
    EXPECT_EQ(date->end, Ymd(2024, 12, 31));
    auto d2 = std::dynamic_pointer_cast<CTaskFilterConditionDate2>(CTaskFilterConditionDate2::Create());
    EXPECT_EQ(d2->offset, 0);
    EXPECT_EQ(d2->length, 1);
    auto prio = std::dynamic_pointer_cast<CTaskFilterConditionPriority>(CTaskFilterConditionPriority::Create());
    EXPECT_EQ(prio->priority, 2);
    auto ts = std::dynamic_pointer_cast<CTaskFilterConditionTimestamp>(CTaskFilterConditionTimestamp::Create());
    EXPECT_EQ(ts->which, 0);
    EXPECT_EQ(ts->days, 1);
}

// ---- tree evaluation -----------------------------------------------------------------

TEST_F(FilterConditionTest, TreeCombinesChildrenWithOrAndPathsWithAnd)
{
    auto root = CTaskFilterCondition::Create();
    EXPECT_TRUE(Match(*root, task.get())) << "a root without children passes every task";

    root->children.push_back(TextCond(kTextTargetName, L"report"));
    root->children.push_back(TextCond(kTextTargetName, L"mail"));
    // This name contains only the second child's text, so one passing child is enough for the
    // root.
    task->name = L"mail out";
    EXPECT_TRUE(Match(*root, task.get()));
    task->name = L"report";
    EXPECT_TRUE(Match(*root, task.get()));
    task->name = L"other";
    EXPECT_FALSE(Match(*root, task.get()));

    // A condition with children: its own test AND any child.
    auto parent = TextCond(kTextTargetName, L"weekly");
    parent->children.push_back(TextCond(kTextTargetComment, L"x"));
    parent->children.push_back(TextCond(kTextTargetComment, L"y"));
    // The last two rows fail on one side each: "z" satisfies neither child, and "daily" fails the
    // parent's own test although the child "x" would pass.
    struct Case {
        const wchar_t* name;
        const wchar_t* comment;
        bool pass;
    } cases[] = {
        {L"weekly", L"x", true}, {L"weekly", L"y", true}, {L"weekly", L"z", false}, {L"daily", L"x", false},
    };
    for (const Case& c : cases) {
        task->name = c.name;
        task->comment = c.comment;
        EXPECT_EQ(Match(*parent, task.get()), c.pass) << c.name << " " << c.comment;
    }
}

TEST_F(FilterConditionTest, ContextsWithoutTaskOrCalendar)
{
    struct Case {
        TaskFilterConditionPtr cond;
        bool noTask;
        bool noCalendar;
    };
    // Without a task a text condition passes whether negated or not. A negated priority or
    // timestamp fails without one, so a missing task is decided before negation and is not turned
    // round by it.
    auto negatedText = TextCond(0, L"x", true);
    // Index 2 stands for the task's priority 0: the calendar is not needed.
    auto prio = std::make_shared<CTaskFilterConditionPriority>();
    // This one fails twice for different reasons: with no task there is nothing to test, and with
    // no calendar the priority 0 still hits index 2, which negation turns into false.
    auto negatedPrio = std::make_shared<CTaskFilterConditionPriority>();
    negatedPrio->negate = true;
    auto negatedStamp = std::make_shared<CTaskFilterConditionTimestamp>();
    negatedStamp->negate = true;
    const Case cases[] = {
        {CTaskFilterCondition::Create(), true, true},
        {TextCond(0, L"x"), true, true},
        {negatedText, true, true},
        {CTaskFilterConditionState::Create(), false, false},
        {CTaskFilterConditionDate::Create(), false, false},
        {CTaskFilterConditionDate2::Create(), false, false},
        {CTaskFilterConditionMonth::Create(), false, false},
        {prio, false, true},
        {negatedPrio, false, false},
        {negatedStamp, false, false},
    };
    // The task gets dates so that a false result without a calendar is not simply due to empty
    // ones.
    task->begin = DateValue::Now();
    task->end = DateValue::Now();
    task->ct = DateValue::Now();
    for (const Case& c : cases) {
        EXPECT_EQ(c.cond->MatchTree(TaskMatchContext{nullptr, calendar.get()}), c.noTask) << c.cond->GetType();
        // Base and text conditions are left out of the check without a calendar, so noCalendar has
        // no effect in their rows.
        if (c.cond->GetType() != kConditionText && c.cond->GetType() != kConditionBase) {
            EXPECT_EQ(c.cond->MatchTree(TaskMatchContext{task.get(), nullptr}), c.noCalendar) << c.cond->GetType();
        }
    }
}


// ---- copying and tree edits -----------------------------------------------------------

TEST_F(FilterConditionTest, CloneIsDeepAndKeepsEveryField)
{
    // Builds a chain of three classes, text over month over timestamp, with distinctive values, so
    // that a field or a level lost in cloning shows up.
    auto text = TextCond(7, L"abc", true, true);
    text->name = L"named";
    auto child = std::make_shared<CTaskFilterConditionMonth>();
    child->offset = -6;
    child->length = 3;
    text->children.push_back(child);
    auto grand = std::make_shared<CTaskFilterConditionTimestamp>();
    grand->which = 1;
    grand->days = 14;
    grand->negate = true;
    child->children.push_back(grand);

    TaskFilterConditionPtr copy = text->Clone();
    auto* t = dynamic_cast<CTaskFilterConditionText*>(copy.get());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->name, L"named");
    EXPECT_EQ(t->target, 7);
    EXPECT_TRUE(t->negate);
    EXPECT_TRUE(t->whole_word);
    EXPECT_EQ(t->text, L"abc");
    ASSERT_EQ(t->children.size(), 1u);
    // Equal contents behind a different pointer show that the child was cloned and is not shared
    // with the original.
    EXPECT_NE(t->children[0], child);
    auto* m = dynamic_cast<CTaskFilterConditionMonth*>(t->children[0].get());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->offset, -6);
    EXPECT_EQ(m->length, 3);
    auto* g = dynamic_cast<CTaskFilterConditionTimestamp*>(m->children[0].get());
    ASSERT_TRUE(g);
    EXPECT_EQ(g->which, 1);
    EXPECT_EQ(g->days, 14);
    EXPECT_TRUE(g->negate);

    // Changing the original afterwards must not reach the copy: child moves to 5 while the cloned
    // month stays at -6.
    child->offset = 5;
    EXPECT_EQ(m->offset, -6);

    // CopySettings between different classes changes nothing.
    CTaskFilterConditionPriority prio;
    prio.CopySettings(*text);
    EXPECT_EQ(prio.priority, 2);
}

TEST_F(FilterConditionTest, InsertChildAppendsReplacesAndRefusesOwnChildren)
{
    auto parent = CTaskFilterCondition::Create();
    auto a = TextCond(0, L"a");
    a->children.push_back(TextCond(0, L"a-child"));
    // With no target the clone is appended, and the return value is that clone. Later edits to the
    // tree have to go through it, because a itself stays outside.
    TaskFilterConditionPtr inserted = parent->InsertChild(a.get(), nullptr);
    ASSERT_TRUE(inserted);
    EXPECT_NE(inserted, a);
    EXPECT_TRUE(inserted->children.empty()) << "the clone goes in without children";
    EXPECT_EQ(a->children.size(), 1u);
    ASSERT_EQ(parent->children.size(), 1u);

    // Inserting a node that already is a child does nothing.
    EXPECT_EQ(parent->InsertChild(inserted.get(), nullptr), nullptr);
    EXPECT_EQ(parent->children.size(), 1u);

    // Replacing: the replacement takes the target's place and its children.
    inserted->children.push_back(TextCond(0, L"kept-1"));
    inserted->children.push_back(TextCond(0, L"kept-2"));
    auto b = TextCond(0, L"b");
    parent->InsertChild(b.get(), nullptr);
    auto repl = std::make_shared<CTaskFilterConditionPriority>();
    repl->priority = 0;
    // The target is at index 0 with the clone of b behind it. Afterwards the list still has two
    // entries and the clone of repl is at index 0, so the position is kept and nothing is
    // appended.
    TaskFilterConditionPtr r = parent->InsertChild(repl.get(), inserted.get());
    ASSERT_TRUE(r);
    ASSERT_EQ(parent->children.size(), 2u);
    EXPECT_EQ(parent->children[0], r);
    EXPECT_EQ(r->GetType(), kConditionPriority);
    ASSERT_EQ(r->children.size(), 2u);
    EXPECT_EQ(static_cast<CTaskFilterConditionText&>(*r->children[1]).text, L"kept-2");
    // The children are moved and not copied, so the replaced node ends up empty. The local pointer
    // keeps that node alive for this check after it has left the tree.
    EXPECT_TRUE(inserted->children.empty());
    // A target that is not a child: appended.
    auto elsewhere = TextCond(0, L"x");
    // Only a clone of b went in earlier, so b itself is not a child yet and can be inserted a
    // second time, which makes three.
    parent->InsertChild(b.get(), elsewhere.get());
    EXPECT_EQ(parent->children.size(), 3u);
}

TEST_F(FilterConditionTest, FindParentSearchesTheWholeTree)
{
    auto root = CTaskFilterCondition::Create();
    auto a = TextCond(0, L"a");
    auto b = TextCond(0, L"b");
    auto b1 = TextCond(0, L"b1");
    auto b11 = TextCond(0, L"b11");
    root->children = {a, b};
    b->children = {b1};
    b1->children = {b11};
    TaskFilterConditionPtr out = a;
    // Without a place for the result the search reports false, even though b11 is in the tree.
    EXPECT_FALSE(root->FindParent(b11.get(), nullptr));
    // b11 sits three levels below the root, so this needs the search to descend; the answer is the
    // direct parent b1, not b or the root.
    EXPECT_TRUE(root->FindParent(b11.get(), &out));
    EXPECT_EQ(out, b1);
    EXPECT_TRUE(root->FindParent(a.get(), &out));
    EXPECT_EQ(out, root);
    auto stranger = TextCond(0, L"s");
    // out still holds the root from the search before, so finding null in it shows that a failed
    // search resets it.
    EXPECT_FALSE(root->FindParent(stranger.get(), &out));
    EXPECT_EQ(out, nullptr) << "out is cleared first";
    // The node that the search starts from has no parent within its own tree.
    EXPECT_FALSE(root->FindParent(root.get(), &out));
}

// ---- the condition element ------------------------------------------------------------------

std::string WriteOne(const CTaskFilterCondition& c)
{
    // The condition is written below a scratch parent, which is why the expected strings carry the
    // filter wrapper.
    pugi::xml_document doc;
    pugi::xml_node parent = doc.append_child("filter");
    EXPECT_TRUE(c.WriteElement(parent));
    return SerializeXml(doc);
}

TEST_F(FilterConditionTest, ElementAttributesInOrder)
{
    struct Case {
        TaskFilterConditionPtr cond;
        const char* xml;
    };
    // The quote in the text checks escaping inside an attribute. The flags n and w are written
    // only when set, as the rows with plain text conditions show.
    auto text = TextCond(13, L"a\"b", true, true);
    text->name = L"n1";
    // A state condition starts out negated with make_shared too, so its row has n="1" although the
    // flag is not set here.
    auto state = std::make_shared<CTaskFilterConditionState>();
    state->state = 1;
    // Index 9 names none of the five states. The element is still written, and with negate off it
    // has no n attribute.
    auto stateOut = std::make_shared<CTaskFilterConditionState>();
    stateOut->state = 9;
    stateOut->negate = false;
    auto date = std::make_shared<CTaskFilterConditionDate>();
    date->begin = Ymd(2024, 1, 2);
    // A null date is not left out of the element: each of its parts is written as -1.
    date->end = DateValue::Null();
    auto d2 = std::make_shared<CTaskFilterConditionDate2>();
    d2->offset = -7;
    d2->length = 14;
    auto month = std::make_shared<CTaskFilterConditionMonth>();
    month->offset = 6;
    month->length = 12;
    auto prio = std::make_shared<CTaskFilterConditionPriority>();
    prio->priority = 0;
    prio->negate = true;
    auto ts = std::make_shared<CTaskFilterConditionTimestamp>();
    // Writing does not refuse odd numbers: which 3 comes out as M, and the negative day count goes
    // out as it is.
    ts->which = 3;
    ts->days = -2;
    // Whole strings are compared, so a change in the order of the attributes fails here just as a
    // wrong value does.
    const Case cases[] = {
        {CTaskFilterCondition::Create(), R"(<filter><condition name="" class="base"/></filter>)"},
        {text, R"(<filter><condition name="n1" class="text" c="" n="1" w="1" t="a&quot;b"/></filter>)"},
        {TextCond(0, L""), R"(<filter><condition name="" class="text" c="na" t=""/></filter>)"},
        {TextCond(20, L"x"), R"(<filter><condition name="" class="text" c="" t="x"/></filter>)"},
        {state, R"(<filter><condition name="" class="state" s="遅延" n="1"/></filter>)"},
        {stateOut, R"(<filter><condition name="" class="state" s=""/></filter>)"},
        {date, R"(<filter><condition name="" class="date" b="2024/01/02" e="-001/-1/-1"/></filter>)"},
        {d2, R"(<filter><condition name="" class="date2" b="-7" l="14"/></filter>)"},
        {month, R"(<filter><condition name="" class="month" b="6" l="12"/></filter>)"},
        {prio, R"(<filter><condition name="" class="priority" p="緊急" n="1"/></filter>)"},
        {ts, R"(<filter><condition name="" class="timestamp" t="M" d="-2"/></filter>)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WriteOne(*c.cond), c.xml);
}

// Reads the first condition of a "<filter>...</filter>" text.
std::vector<TaskFilterConditionPtr> ReadAll(const char* xml)
{
    // Gives back the conditions directly below the document element; nested ones hang in the
    // children lists of these. The checks use EXPECT because the fatal ASSERT macros cannot be
    // used in a function that returns a value.
    pugi::xml_document doc;
    EXPECT_TRUE(ParseXmlText(doc, xml, true)) << xml;
    std::vector<TaskFilterConditionPtr> list;
    EXPECT_TRUE(CTaskFilterCondition::ReadChildren(doc.document_element(), list));
    return list;
}

// The cast tests the real class of the node, so each use also checks that the class attribute
// produced the right type.
template <class T>
T& As(const TaskFilterConditionPtr& p)
{
    auto* t = dynamic_cast<T*>(p.get());
    EXPECT_TRUE(t);
    return *t;
}

TEST_F(FilterConditionTest, ReadingDefaultsFallbacksAndClamps)
{
    auto list = ReadAll(R"(<filter>
        <condition class="text" c="" t="x"/>
        <condition class="text" c="zz" n="0" w="2"/>
        <condition class="state"/>
        <condition class="state" s="中止" n="1"/>
        <condition class="state" s="nope"/>
        <condition class="date"/>
        <condition class="date" b="2024/02/03" e="garbage"/>
        <condition class="date2" l="0"/>
        <condition class="date2" b="-3" l="5000"/>
        <condition class="month" l="40"/>
        <condition class="month" b="-12" l="-4"/>
        <condition class="priority" p="X"/>
        <condition class="priority" p="D"/>
        <condition class="timestamp" t="more" d="30"/>
        <condition class="timestamp" t="更新日" n="7"/>
        <condition class="timestamp" t="Creation"/>
    </filter>)");
    // Missing or unknown values do not drop an element, so the index in the list equals the
    // position in the text above.
    ASSERT_EQ(list.size(), 16u);
    EXPECT_EQ(As<CTaskFilterConditionText>(list[0]).target, 13);
    EXPECT_EQ(As<CTaskFilterConditionText>(list[0]).text, L"x");
    // The unknown key "zz" falls back to 4, the target of a new text condition. The flags are read
    // as numbers: 0 is false, and 2 counts as true.
    EXPECT_EQ(As<CTaskFilterConditionText>(list[1]).target, 4);
    EXPECT_FALSE(As<CTaskFilterConditionText>(list[1]).negate);
    EXPECT_TRUE(As<CTaskFilterConditionText>(list[1]).whole_word);
    EXPECT_EQ(As<CTaskFilterConditionState>(list[2]).state, 0);
    EXPECT_FALSE(As<CTaskFilterConditionState>(list[2]).negate) << "reading default differs from a new one";
    EXPECT_EQ(As<CTaskFilterConditionState>(list[3]).state, 3);
    EXPECT_TRUE(As<CTaskFilterConditionState>(list[3]).negate);
    EXPECT_EQ(As<CTaskFilterConditionState>(list[4]).state, 0);
    // Missing dates read as null and not as the 2024 range of a new condition, so such an element
    // matches nothing until it gets both bounds.
    EXPECT_TRUE(As<CTaskFilterConditionDate>(list[5]).begin.IsNull());
    EXPECT_TRUE(As<CTaskFilterConditionDate>(list[5]).end.IsNull());
    EXPECT_EQ(As<CTaskFilterConditionDate>(list[6]).begin, Ymd(2024, 2, 3));
    // A date that cannot be read does not end the element, unlike a bad integer; the begin before
    // it keeps its value.
    EXPECT_FALSE(As<CTaskFilterConditionDate>(list[6]).end.IsValid());
    // Day lengths are held between 1 and 999: 0 becomes 1 and 5000 becomes 999, while the offset
    // -3 is taken as it stands.
    EXPECT_EQ(As<CTaskFilterConditionDate2>(list[7]).length, 1);
    EXPECT_EQ(As<CTaskFilterConditionDate2>(list[8]).offset, -3);
    EXPECT_EQ(As<CTaskFilterConditionDate2>(list[8]).length, 999);
    // Month lengths stop at 12: 40 becomes 12, and -4 is raised to 1.
    EXPECT_EQ(As<CTaskFilterConditionMonth>(list[9]).length, 12);
    EXPECT_EQ(As<CTaskFilterConditionMonth>(list[10]).offset, -12);
    EXPECT_EQ(As<CTaskFilterConditionMonth>(list[10]).length, 1);
    // The unknown letter X falls back to the middle index 2, while D is the last index, 4.
    EXPECT_EQ(As<CTaskFilterConditionPriority>(list[11]).priority, 2);
    EXPECT_EQ(As<CTaskFilterConditionPriority>(list[12]).priority, 4);
    // The word in t need not be exact: "more" gives 1 just as the Japanese name does, and
    // "Creation" gives 0.
    EXPECT_EQ(As<CTaskFilterConditionTimestamp>(list[13]).which, 1);
    EXPECT_EQ(As<CTaskFilterConditionTimestamp>(list[13]).days, 30);
    EXPECT_EQ(As<CTaskFilterConditionTimestamp>(list[14]).which, 1);
    EXPECT_TRUE(As<CTaskFilterConditionTimestamp>(list[14]).negate);
    EXPECT_EQ(As<CTaskFilterConditionTimestamp>(list[15]).which, 0);
}

TEST_F(FilterConditionTest, DamagedElementsAreSkippedOrKeptPartly)
{
    auto list = ReadAll(R"(<filter>
        <condition name="no class"><condition class="text" t="inner"/></condition>
        text between
        <other class="text"/>
        <condition name="odd" class="unknown"><condition class="priority" p="A"/></condition>
        <condition name="bad" class="date2" b="x" l="9"><condition class="text"/></condition>
        <condition name="bad2" class="text" c="co" n="yes" t="never"><condition class="text"/></condition>
        <condition name="after" class="month" b="1" l="2"/>
    </filter>)");
    // Three top-level items leave no entry: the condition without a class, together with its inner
    // condition, the loose text and the element with another name. None of them stops the reading
    // of what follows.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]->GetType(), kConditionBase);
    EXPECT_EQ(list[0]->name, L"odd");
    ASSERT_EQ(list[0]->children.size(), 1u) << "an unknown class still reads its children";
    EXPECT_EQ(As<CTaskFilterConditionPriority>(list[0]->children[0]).priority, 1);
    // A value that is no integer ends that element: what came before stays,
    // no children, and it is still in the list.
    EXPECT_EQ(list[1]->name, L"bad");
    EXPECT_EQ(As<CTaskFilterConditionDate2>(list[1]).offset, 0);
    // l="9" stands after the bad b and is not read, so the length keeps its start value of 1.
    EXPECT_EQ(As<CTaskFilterConditionDate2>(list[1]).length, 1);
    EXPECT_TRUE(list[1]->children.empty());
    // Here c comes before the bad n, so target already holds 1, while t comes after it and text
    // stays empty.
    EXPECT_EQ(As<CTaskFilterConditionText>(list[2]).target, 1);
    EXPECT_EQ(As<CTaskFilterConditionText>(list[2]).text, L"");
    EXPECT_TRUE(list[2]->children.empty());
    // The next sibling is read in full, so the damage stays within its own element.
    EXPECT_EQ(As<CTaskFilterConditionMonth>(list[3]).length, 2);

    CTaskFilterConditionText c;
    pugi::xml_document doc;
    ASSERT_TRUE(ParseXmlText(doc, R"(<cond class="text"/>)", false));
    // The element name is checked as well as the class: "cond" is refused although its class is
    // known.
    EXPECT_FALSE(c.ReadElement(doc.document_element()));
}

TEST_F(FilterConditionTest, WrittenTreesReadBackTheSame)
{
    auto root = CTaskFilterCondition::Create();
    // Covers a line break, an ampersand and angle brackets in the text, which must come back
    // unchanged.
    auto text = TextCond(13, L"line1\nline2 & <tag>", false, true);
    text->name = L"名前";
    auto state = CTaskFilterConditionState::Create(); // negated when new
    auto date = std::make_shared<CTaskFilterConditionDate>();
    date->begin = Ymd(2023, 12, 1);
    date->end = Ymd(2024, 3, 1);
    // Makes a chain of text, state and date, so that writing and reading both have to descend two
    // levels.
    text->children.push_back(state);
    state->children.push_back(date);
    root->children.push_back(text);
    auto ts = std::make_shared<CTaskFilterConditionTimestamp>();
    ts->which = 1;
    ts->days = 7;
    root->children.push_back(ts);

    pugi::xml_document doc;
    pugi::xml_node filter = doc.append_child("filter");
    // The root is not written itself. Its children go straight below the filter element, where
    // ReadChildren looks for them, and each call takes the whole subtree along.
    for (auto& c : root->children)
        ASSERT_TRUE(c->WriteElement(filter));
    // Reads from the same document object that was just written, without a step through serialized
    // text.
    std::vector<TaskFilterConditionPtr> list;
    ASSERT_TRUE(CTaskFilterCondition::ReadChildren(filter, list));
    ASSERT_EQ(list.size(), 2u);
    auto& t = As<CTaskFilterConditionText>(list[0]);
    EXPECT_EQ(t.name, L"名前");
    EXPECT_EQ(t.target, 13);
    EXPECT_EQ(t.text, L"line1\nline2 & <tag>");
    EXPECT_TRUE(t.whole_word);
    ASSERT_EQ(t.children.size(), 1u);
    EXPECT_TRUE(As<CTaskFilterConditionState>(t.children[0]).negate);
    ASSERT_EQ(t.children[0]->children.size(), 1u);
    auto& d = As<CTaskFilterConditionDate>(t.children[0]->children[0]);
    EXPECT_EQ(d.begin, Ymd(2023, 12, 1));
    EXPECT_EQ(d.end, Ymd(2024, 3, 1));
    EXPECT_EQ(As<CTaskFilterConditionTimestamp>(list[1]).which, 1);
    EXPECT_EQ(As<CTaskFilterConditionTimestamp>(list[1]).days, 7);
}

// ---- descriptions ---------------------------------------------------------------------

TEST_F(FilterConditionTest, Descriptions)
{
    // Target 5 takes its label from this profile entry. Target 13, for which no entry is set here,
    // is described with a numbered user-defined label.
    host_.profile[{L"Column02", L"Name"}] = L"担当";
    auto state = std::make_shared<CTaskFilterConditionState>();
    state->state = 1;
    state->negate = false;
    auto stateOut = std::make_shared<CTaskFilterConditionState>();
    // A state outside the known ones leaves the quoted name blank, but the sentence is still
    // built, here in the excluding form because the condition starts negated.
    stateOut->state = 7;
    auto prio = std::make_shared<CTaskFilterConditionPriority>();
    prio->priority = 3;
    auto ts = std::make_shared<CTaskFilterConditionTimestamp>();
    ts->which = 1;
    // 14 days are worded as within two weeks, whereas the single day that ts1 starts with is
    // worded as today.
    ts->days = 14;
    ts->negate = true;
    auto ts1 = std::make_shared<CTaskFilterConditionTimestamp>();
    auto date = std::make_shared<CTaskFilterConditionDate>();
    date->begin = Ymd(2024, 1, 5);
    date->end = Ymd(2024, 12, 31);
    auto dateNull = std::make_shared<CTaskFilterConditionDate>();
    // Only the end is cleared, so the begin keeps its start value, and the null end is spelled out
    // with -1 for year, month and day.
    dateNull->end = DateValue::Null();
    auto d2 = std::make_shared<CTaskFilterConditionDate2>();
    // The offset of -7 is worded as one week ago, but the length of 7 stays in days.
    d2->offset = -7;
    d2->length = 7;
    auto month = std::make_shared<CTaskFilterConditionMonth>();
    month->offset = -3;
    month->length = 2;
    // An empty search text changes the sentence: the plain form speaks of a field without a value
    // and the negated form of a field with one.
    struct Case {
        TaskFilterConditionPtr cond;
        const wchar_t* text;
    } cases[] = {
        {CTaskFilterCondition::Create(), L""},
        {TextCond(0, L"abc"), L"「名称」に「abc」を含む"},
        {TextCond(5, L"abc", true, true), L"「担当」に単語として「abc」を含まない"},
        {TextCond(1, L""), L"「コメント」に値が無い場合"},
        {TextCond(13, L"", true), L"「ユーザ定義１０」に値がある場合"},
        {state, L"タスク状態が「遅延」である場合"},
        {stateOut, L"タスク状態が「」である場合を除く"},
        {prio, L"タスク優先度が「C」である場合"},
        {ts, L"タスク「更新日」が「2週間以内」である場合を除く"},
        {ts1, L"タスク「作成日」が「今日」である場合"},
        {date, L"期間が「2024年 1月 5日」から「2024年 12月 31日」に含まれる場合"},
        {dateNull, L"期間が「2024年 1月 1日」から「-1年-1月-1日」に含まれる場合"},
        {d2, L"期間が「1週間前」からの「7日間」に含まれる場合"},
        {month, L"期間が「3ヶ月前」からの「2ヵ月間」に含まれる場合"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.cond->GetDescription(), c.text);
}

} // namespace
