/*
 * Checks what the DocumentHost base class answers by itself, first with no application object and
 * then with a CVornApp alive, and how ScopedDocumentHost swaps the installed host.
 */
#include "document/DocumentHost.h"

#include "foundation/app/VornApp.h"
#include "tests/document/DocumentTestSupport.h"

namespace {

TEST(DocumentHost, WithoutAnApplicationTheBaseGivesNeutralAnswers)
{
    DocumentHost host;
    EXPECT_FALSE(host.HasMainWindow());
    EXPECT_FALSE(host.IsFirstStart());
    EXPECT_FALSE(host.IsUpdated());
    EXPECT_FALSE(host.IsSplashCancelled());
    EXPECT_FALSE(host.IsConnected());
    EXPECT_EQ(host.GetCurrentUserNames(), nullptr);
    EXPECT_FALSE(host.CopyTextToClipboard(L"x"));
    EXPECT_FALSE(host.OpenWithDesktop(L"/tmp/x")) << "no desktop: nothing is launched";
    // Starts with one null entry, so an empty vector afterwards proves that the base clears the
    // caller's list and does not merely add nothing to it.
    std::vector<CTask*> rows{nullptr};
    host.CollectShownTasks(rows, -1, nullptr);
    EXPECT_TRUE(rows.empty());
    // Without a view the bars count as filled across days off.
    EXPECT_TRUE(host.IsFillHolidayOn());
}

TEST(DocumentHost, TheBaseAnswersTheApplicationsFlags)
{
    CVornApp app;
    DocumentHost host;
    EXPECT_FALSE(host.IsSplashCancelled());
    app.SetSplashCancelled(true);
    // The same host object now answers differently, so the flag is read from the application at
    // each call and not kept from construction.
    EXPECT_TRUE(host.IsSplashCancelled());
    EXPECT_EQ(host.GetCurrentUserNames(), nullptr); // the application holds no names yet
}

TEST(DocumentHost, InstallingAndRemoving)
{
    DocumentHost* fallback = GetDocumentHost();
    ASSERT_NE(fallback, nullptr);
    FakeDocumentHost fake;
    {
        ScopedDocumentHost scoped(fake);
        EXPECT_EQ(GetDocumentHost(), &fake);
    }
    EXPECT_NE(GetDocumentHost(), &fake);
}

} // namespace
