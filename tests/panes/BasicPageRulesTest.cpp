/*
 * Runs a table of text box heights through NameLinesFor and compares whole lines, leftover pixels
 * and wrapping, with one line as the minimum.
 */
#include "panes/BasicPageRules.h"

#include <gtest/gtest.h>

TEST(BasicPageRules, TheNameBoxShowsWholeLinesAndWrapsOnlyWithTwoOrMore)
{
    struct Case {
        const char* name;
        int textArea;
        int topMargin;
        int lineHeight;
        // Expected lines, blank pixels and wrapping: 78 less the margin of 4 leaves 74, four lines
        // of 17 and 6 over.
        basicpage::NameLines lines;
    } cases[] = {
        {"the usual box: one line, the rest blank", 24, 4, 17, {1, 3, false}},
        {"just one line", 21, 4, 17, {1, 0, false}},
        {"a pixel short of two lines", 37, 4, 17, {1, 16, false}},
        {"two lines exactly", 38, 4, 17, {2, 0, true}},
        {"the tallest box", 78, 4, 17, {4, 6, true}},
        {"less than a line: one line all the same", 12, 4, 17, {1, 0, false}},
        {"no line height known", 40, 4, 0, {1, 0, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(basicpage::NameLinesFor(c.textArea, c.topMargin, c.lineHeight), c.lines) << c.name;
}
