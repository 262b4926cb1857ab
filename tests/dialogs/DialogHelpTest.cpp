/*
 * Runs OpenHelpTopic on a temporary folder that holds one page, and records the URLs it passes to
 * the page opener instead of starting a browser.
 */
#include "dialogs/DialogHelp.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

TEST(DialogHelp, TopicsOpenOnlyPagesInsideTheHelpFolder)
{
    testsupport::TempDir help;
    testsupport::WriteFile(help.file("howto_privilage.htm"), "<html></html>");
    std::vector<QUrl> opened;
    SetHelpFolder(help.Wide());
    SetHelpPageOpener([&opened](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    struct Case {
        const wchar_t* topic;
        bool opens;
    };
    // The "::/" prefix is optional. A missing page, a path that climbs to the parent folder and an
    // empty name must open nothing.
    const Case cases[] = {{L"::/howto_privilage.htm", true},
                          {L"howto_privilage.htm", true},
                          {L"::/missing.htm", false},
                          {L"::/../howto_privilage.htm", false},
                          {L"::/", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.topic).toStdString());
        opened.clear();
        EXPECT_EQ(OpenHelpTopic(c.topic), c.opens);
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
    }
    // Folder and opener are set through free functions and outlast the test, while the lambda
    // refers to the local vector, so both are reset here.
    SetHelpPageOpener(nullptr);
    SetHelpFolder(L"");
}
