// The help: every help context and topic the program opens names a page
// (and anchor) that exists in the help folder; opening goes through the
// host, falls back to the index page, and never leaves the folder.
#include "panes/HelpTopics.h"

#include "tests/support/TestSupport.h"

#include <QFile>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace {

// Stands in for the real help viewer: it keeps each URL in order and reports success, so a test
// can see what would have been opened.
class RecordingHelp : public HelpHost {
public:
    bool OpenHelpPage(const QUrl& page) override
    {
        pages.push_back(page);
        return true;
    }
    QList<QUrl> pages;
};

class HelpTopicsTest : public ::testing::Test {
protected:
    // The help folder and host are set through free functions and outlast a single test, so the
    // constructor sets them and the destructor resets them. Without the environment variable the
    // path is taken relative to the working directory.
    HelpTopicsTest()
    {
        const char* source = std::getenv("VORN_TEST_SOURCE_DIR");
        folder_ = WidePath(std::string(source != nullptr ? source : ".") + "/resources/help");
        SetHelpFolder(folder_);
        SetHelpHost(&host_);
    }
    ~HelpTopicsTest() override
    {
        // host_ is destroyed with the fixture, so the pointer to it has to be withdrawn first.
        SetHelpHost(nullptr);
        SetHelpFolder(std::wstring());
    }
    // The page opened last, as "file.htm#anchor".
    QString Last() const
    {
        // An empty result means that nothing was opened. The folder part of the URL is left out,
        // which keeps the expected names independent of where the sources lie.
        if (host_.pages.isEmpty())
            return QString();
        const QUrl& url = host_.pages.back();
        const QString name = url.fileName();
        return url.hasFragment() ? name + QLatin1Char('#') + url.fragment() : name;
    }

    std::wstring folder_;
    RecordingHelp host_;
};

// The page exists in the folder and, when the topic has an anchor, carries
// an element with that id.
void ExpectTopicExists(const std::wstring& topic)
{
    const std::optional<QUrl> url = HelpTopicUrl(topic);
    // A failed ASSERT leaves only this helper. The caller's loop goes on, so one run reports each
    // broken topic.
    ASSERT_TRUE(url.has_value()) << "no page for \"" << QString::fromStdWString(topic).toStdString() << "\"";
    QFile page(url->toLocalFile());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << url->toLocalFile().toStdString();
    const QString html = QString::fromUtf8(page.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("<title>"))) << url->toLocalFile().toStdString();
    if (url->hasFragment()) {
        // For the fragment print the page must contain id="print", with double quotes exactly as
        // written here.
        EXPECT_TRUE(html.contains(QStringLiteral("id=\"%1\"").arg(url->fragment())))
            << "no anchor " << url->fragment().toStdString() << " in " << url->fileName().toStdString();
    }
}

} // namespace

TEST_F(HelpTopicsTest, EveryContextAndTopicOfTheProgramHasItsPage)
{
    std::set<uint32_t> contexts;
    for (const HelpContextTopic& entry : HelpContextTable()) {
        // insert reports false in second when the value is already in the set, which exposes a
        // context listed twice in the table.
        EXPECT_TRUE(contexts.insert(entry.context).second) << "context " << entry.context << " twice";
        ExpectTopicExists(entry.topic);
    }
    for (const std::wstring& topic : HelpTopicPaths())
        ExpectTopicExists(topic);
    // The options dialog asks for each page's id, the holiday dialog for its
    // own.
    for (uint32_t dialog : {5109u, 165u, 5126u, 5111u, 164u, 5101u, 5102u, 5104u, 5103u, 5120u, 149u})
        EXPECT_TRUE(contexts.count(kHelpContextBase + dialog)) << "dialog " << dialog;
}

TEST_F(HelpTopicsTest, TopicsAndContextsOpenThroughTheHost)
{
    // The cases run on one fixture, and after each one Last() looks at the page recorded most
    // recently. The fallback cases still expect true, because opening the index page counts as
    // success. 0x95 in the holiday case is 149, the last id in the list of the test above.
    struct Case {
        const char* name;
        std::function<bool()> open;
        const char* page;
    } cases[] = {
        {"the index", [] { return ShowHelpTopic(); }, "index.htm"},
        {"a topic path", [] { return ShowHelpTopic(L"::/howto_flt.htm#fltset_dlg"); }, "howto_flt.htm#fltset_dlg"},
        {"a plain page name", [] { return ShowHelpTopic(L"howto_netsync.htm"); }, "howto_netsync.htm"},
        {"a context", [] { return ShowHelpContext(kHelpContextBase + 5103); }, "options.htm#print"},
        {"the holiday dialog", [] { return ShowHelpContext(0x20095); }, "holiday.htm"},
        {"an unknown context", [] { return ShowHelpContext(kHelpContextBase + 1); }, "index.htm"},
        {"a missing page", [] { return ShowHelpTopic(L"::/nothing.htm"); }, "index.htm"},
        {"a way out of the folder", [] { return ShowHelpTopic(L"::/../EULA.rtf"); }, "index.htm"},
        {"an absolute path", [] { return ShowHelpTopic(L"::/" L"/etc/passwd"); }, "index.htm"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.open()) << c.name;
        EXPECT_EQ(Last().toStdString(), c.page) << c.name;
        // The page must be a file on disk, also when the topic asked for was refused and the index
        // took its place.
        EXPECT_TRUE(host_.pages.back().isLocalFile()) << c.name;
    }
}

TEST_F(HelpTopicsTest, WithoutPagesNothingOpens)
{
    testsupport::TempDir empty;
    // This replaces the fixture's folder with an empty one. Even the index page is missing there,
    // so the fallback fails too: both calls return false and the host is not asked at all.
    SetHelpFolder(empty.Wide());
    EXPECT_FALSE(ShowHelpTopic(L"::/howto_flt.htm"));
    EXPECT_FALSE(ShowHelpContext(kHelpContextBase + 149));
    EXPECT_TRUE(host_.pages.isEmpty());
}
