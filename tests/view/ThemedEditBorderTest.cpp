/*
 * Attaches the themed border to real QTextEdit controls and reads the result from their frame
 * style and from the registry of attached controls. Attaching and theming are separate results: a
 * control can be registered without getting the theme.
 */
#include "view/ThemedEditBorder.h"

#include <QLabel>
#include <QTextEdit>

#include <gtest/gtest.h>

TEST(ThemedEditBorder, BorderedEditGetsTheStylesFrameOnce)
{
    QTextEdit edit;
    // A plain box differs from the expected sunken panel in both shape and shadow, so each change
    // is visible.
    edit.setFrameStyle(QFrame::Box | QFrame::Plain);
    ASSERT_TRUE(ThemedEditBorder::Attach(&edit));
    EXPECT_TRUE(ThemedEditBorder::IsThemed(&edit));
    EXPECT_EQ(edit.frameShape(), QFrame::StyledPanel);
    EXPECT_EQ(edit.frameShadow(), QFrame::Sunken);
    // A second attach installs nothing.
    EXPECT_FALSE(ThemedEditBorder::Attach(&edit));
    // Applying again keeps the theme: it was themed before.
    ThemedEditBorder::Apply(&edit);
    EXPECT_TRUE(ThemedEditBorder::IsThemed(&edit));
}

TEST(ThemedEditBorder, ControlWithoutBorderKeepsItsLook)
{
    QTextEdit edit;
    edit.setFrameShape(QFrame::NoFrame);
    // True means newly registered; the missing frame only keeps the control from being themed.
    ASSERT_TRUE(ThemedEditBorder::Attach(&edit));
    EXPECT_FALSE(ThemedEditBorder::IsThemed(&edit));
    EXPECT_EQ(edit.frameShape(), QFrame::NoFrame);
    EXPECT_FALSE(ThemedEditBorder::Attach(nullptr));
}

TEST(ThemedEditBorder, DestroyedControlLeavesTheRegistry)
{
    // The count is compared with its starting value, so controls already registered do not matter.
    const size_t before = ThemedEditBorder::AttachedCount();
    {
        QTextEdit edit;
        ASSERT_TRUE(ThemedEditBorder::Attach(&edit));
        EXPECT_EQ(ThemedEditBorder::AttachedCount(), before + 1);
    }
    EXPECT_EQ(ThemedEditBorder::AttachedCount(), before);
    // A new control at possibly the same address attaches again.
    QTextEdit again;
    EXPECT_TRUE(ThemedEditBorder::Attach(&again));
}
