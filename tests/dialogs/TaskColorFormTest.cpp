/*
 * Checks the form state for choosing a task's text colour, background colour and icon. A
 * TaskColorForm is built from stored values and two default colours, its members are changed as a
 * dialog would, and Result turns them back into values. A set colour is stored with 0xFF in its
 * top byte while the form holds the plain 24 bits, so black, 0xFF000000, differs from no colour,
 * 0.
 */
#include "dialogs/TaskColorForm.h"

#include <gtest/gtest.h>

TEST(TaskColorForm, OpeningReadsTheChecksColoursAndIcon)
{
    struct Case {
        const char* label;
        TaskColorValues in;
        bool textCheck, backgroundCheck;
        uint32_t textColor, backgroundColor;
        int icon;
        bool whileOpenEnabled;
    };
    // Unset colours show the defaults given to the constructor. Icon -1 opens as 0. A folder opens
    // with icon 0 whatever was stored, and its two set colours do not enable the while-open
    // choice.
    const Case cases[] = {
        {"no own colours", {0, 0, false, false, -1}, false, false, 0x112233, 0x445566, 0, false},
        {"black text counts as set", {0xFF000000u, 0, false, false, 2}, true, false, 0, 0x445566, 2, true},
        {"background only", {0, 0xFF00FF00u, true, false, 4}, false, true, 0x112233, 0x00FF00, 4, true},
        {"values at 0xFFFFFF are not set", {0xFFFFFFu, 0x800000u, false, false, 1}, false, false, 0x112233,
         0x445566, 1, false},
        {"folder", {0xFF0000FFu, 0xFF00FFFFu, false, true, 9}, true, true, 0x0000FF, 0x00FFFF, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TaskColorForm form(c.in, 0x112233, 0x445566);
        EXPECT_EQ(form.text_check, c.textCheck);
        EXPECT_EQ(form.background_check, c.backgroundCheck);
        EXPECT_EQ(form.text_color, c.textColor);
        EXPECT_EQ(form.background_color, c.backgroundColor);
        EXPECT_EQ(form.CurrentIcon(), c.icon);
        EXPECT_EQ(form.TextButtonEnabled(), c.textCheck);
        EXPECT_EQ(form.BackgroundButtonEnabled(), c.backgroundCheck);
        EXPECT_EQ(form.WhileOpenEnabled(), c.whileOpenEnabled);
    }
}

TEST(TaskColorForm, IconsComeFromColumnEightForTasksAndZeroForFolders)
{
    TaskColorValues task;
    TaskColorValues folder;
    folder.folder = true;
    const TaskColorForm t(task, 0, 0);
    const TaskColorForm f(folder, 0, 0);
    for (int i = 0; i < TaskColorForm::kIconCount; ++i) {
        // Icon 2, for example, is number 208 for a task and 200 for a folder.
        EXPECT_EQ(t.IconNumber(i), i * 100 + 8);
        EXPECT_EQ(f.IconNumber(i), i * 100);
    }
}

TEST(TaskColorForm, SelectingTheCurrentIconChangesNothing)
{
    TaskColorForm form(TaskColorValues{0, 0, false, false, 3}, 0, 0);
    EXPECT_FALSE(form.SelectIcon(3));
    EXPECT_TRUE(form.SelectIcon(0));
    EXPECT_EQ(form.Result().icon, 0);
    // 5 is not accepted, and the icon chosen before stays.
    EXPECT_FALSE(form.SelectIcon(5));
    EXPECT_EQ(form.CurrentIcon(), 0);
}

TEST(TaskColorForm, ResultClearsUncheckedColoursAndTheFlagWithoutColours)
{
    TaskColorForm form(TaskColorValues{0xFF0000FFu, 0xFF00FF00u, true, false, 1}, 0, 0);
    TaskColorValues out = form.Result();
    EXPECT_EQ(out.color, 0xFF0000FFu);
    EXPECT_EQ(out.bgcolor, 0xFF00FF00u);
    EXPECT_TRUE(out.color_while_open);
    EXPECT_EQ(out.icon, 1);

    form.text_check = false;
    // Set without the top byte; Result adds it, giving 0xFFA0FFFF. The background alone is enough
    // to keep color_while_open.
    form.background_color = 0xA0FFFF;
    out = form.Result();
    EXPECT_EQ(out.color, 0u);
    EXPECT_EQ(out.bgcolor, 0xFFA0FFFFu);
    EXPECT_TRUE(out.color_while_open);

    form.background_check = false;
    out = form.Result();
    EXPECT_EQ(out.bgcolor, 0u);
    EXPECT_FALSE(out.color_while_open);
}
