/*
 * Checks how a link in a task's comment is recognised, resolved and opened, from the stored
 * settings to the call on the host. The plain tests feed tables of input to the single steps:
 * loading the kinds, classifying a text, parsing an address and judging a file name. The fixture
 * tests send whole links through FollowCommentLink against real files in a temporary folder. A
 * recording host takes the place of the desktop, so nothing is launched and a test reads what
 * would have opened. Questions to the user go to a fake whose answer the test sets before it
 * follows the link.
 */
#include "panes/CommentLinks.h"

#include "tests/support/TestSupport.h"
#include "foundation/settings/Profile.h"
#include "panes/RichEditCtrl2.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each opening call reports success, so when following a link gives None, the link's own checks
// stopped it and not a failing host.
class RecordingLinkHost : public CommentLinkHost {
public:
    std::vector<QUrl> urls;
    std::vector<std::wstring> files;
    std::vector<QUrl> help_pages;
    std::vector<FindRequest> finds;

    bool OpenUrl(const QUrl& url) override
    {
        urls.push_back(url);
        return true;
    }
    bool OpenFile(const std::wstring& path) override
    {
        files.push_back(path);
        return true;
    }
    bool OpenHelpPage(const QUrl& page) override
    {
        help_pages.push_back(page);
        return true;
    }
    // Stores a copy rather than the pointer, so a test reads the request as it stood at the call,
    // even if the same object is filled again.
    void PostFind(FindRequest* request) override { finds.push_back(*request); }
};

// The kinds as the comment has them with the settings' defaults.
LinkKinds CommentKinds()
{
    LinkKinds kinds;
    // Both arrays are indexed by the kLinkKind constants, so their order is fixed: http, https,
    // help, file, mailto, task. Swapping two prefixes would give links the wrong kind.
    kinds.enabled = {true, true, true, true, true, true};
    kinds.prefix = {L"http://", L"https://", L"help://", L"file:", L"mailto:", L"#"};
    return kinds;
}

// The stream is a temporary and closes at the end of its statement, so the content is on disk
// before the mode changes. The mode is set separately because a newly created file gets its bits
// through the umask, which could drop some.
void WriteFile(const std::string& path, const std::string& text, mode_t mode = 0644)
{
    std::ofstream(path) << text;
    ::chmod(path.c_str(), mode);
}

class CommentLinksTest : public ::testing::Test {
protected:
    // Builds one folder with plan.xhc5 as the task file, its neighbours as link targets and a help
    // folder below it. The programs each carry a single mark, so a test that asks about one of
    // them proves that mark by itself.
    void SetUp() override
    {
        WriteFile(dir.file("plan.xhc5"), "<x/>");
        WriteFile(dir.file("notes.txt"), "notes");
        WriteFile(dir.file("next.xhc5"), "<x/>");
        // Marked by its extension alone, in mixed case and without an execute bit.
        WriteFile(dir.file("setup.Bat"), "echo");
        // Marked by the execute bit alone: no extension, and content that is no script.
        WriteFile(dir.file("tool"), "binary", 0755);
        // Marked by the #! at its start alone: no extension and no execute bit. INSTALL below is
        // the same with a name in capitals.
        WriteFile(dir.file("setupstep"), "#!/bin/sh\necho hi\n", 0644);
        WriteFile(dir.file("INSTALL"), "#!/bin/sh\necho hi\n", 0644);
        context.task_file = dir.wfile("plan.xhc5");
        context.help_folder = dir.wfile("help");
        context.find_request = &request;
        ::mkdir(dir.file("help").c_str(), 0755);
        ::mkdir(dir.file("help/sub").c_str(), 0755);
        WriteFile(dir.file("help/index.htm"), "<html/>");
        WriteFile(dir.file("help/sub/page.htm"), "<html/>");
        // Lies beside the help folder, not in it. The symlink escape.htm made next points here
        // from inside, so a check of the path's text alone would take it for a help page.
        WriteFile(dir.file("secret.htm"), "<html/>");
        ::symlink(dir.file("secret.htm").c_str(), dir.file("help/escape.htm").c_str());
    }

    // Reads the fixture's kinds and context at the time of the call, so a test may change them
    // between two links.
    CommentLinkAction Follow(const std::wstring& text) { return FollowCommentLink(text, kinds, context, host); }

    testsupport::TempDir dir;
    testsupport::FakeUiServices ui;
    // Must stay below ui: members are built in this order and destroyed in reverse, so the fake
    // exists before it is handed over and outlives its user.
    ScopedUiServices scopedUi{ui};
    RecordingLinkHost host;
    // The context holds a pointer to this from SetUp on, so it has to live as long as the context
    // is used.
    FindRequest request;
    CommentLinkContext context;
    LinkKinds kinds = CommentKinds();
};

} // namespace

TEST(CommentLinks, SettingsFillTheConfigurableKindsAndTheWrap)
{
    CProfile profile;
    LinkKinds kinds;
    // Switched off beforehand to show that loading leaves https and help as the caller had them;
    // only the four kinds listed below come from the settings.
    kinds.enabled[kLinkKindHttps] = false;
    // An empty store: the settings table's defaults, every kind on with its
    // prefix, and word wrap on.
    EXPECT_TRUE(LoadCommentLinkSettings(profile, kinds));
    const std::pair<int, const wchar_t*> defaults[] = {
        {kLinkKindUrl, L"http://"}, {kLinkKindFile, L"file:"}, {kLinkKindMailto, L"mailto:"}, {kLinkKindTask, L"#"}};
    for (const auto& [kind, prefix] : defaults) {
        EXPECT_TRUE(kinds.IsActive(kind)) << kind;
        EXPECT_EQ(kinds.prefix[kind], prefix) << kind;
    }
    EXPECT_FALSE(kinds.enabled[kLinkKindHttps]);
    EXPECT_TRUE(kinds.enabled[kLinkKindHelp]);

    // Not switched on again further down, so the file kind must still be inactive after the last
    // load, while the url and task kinds come back with new prefixes.
    profile.SetBool(L"Property.Comment", L"LinkFile", 0);
    profile.SetBool(L"Property.Comment", L"LinkMailto", 0);
    // TargetDevice holds the word wrap. The load returns it instead of putting it into the kinds,
    // hence the false result next.
    profile.SetBool(L"Property.Comment", L"TargetDevice", 0);
    EXPECT_FALSE(LoadCommentLinkSettings(profile, kinds));
    EXPECT_FALSE(kinds.IsActive(kLinkKindMailto));
    profile.SetBool(L"Property.Comment", L"LinkUrl", 1);
    profile.SetString(L"Property.Comment", L"LinkUrlKeywords", L"www.");
    profile.SetBool(L"Property.Comment", L"LinkTask", 1);
    profile.SetString(L"Property.Comment", L"LinkTaskKeywords", L"task:");
    profile.SetBool(L"Property.Comment", L"TargetDevice", 1);
    EXPECT_TRUE(LoadCommentLinkSettings(profile, kinds));
    EXPECT_TRUE(kinds.IsActive(kLinkKindUrl));
    EXPECT_EQ(kinds.prefix[kLinkKindUrl], L"www.");
    EXPECT_EQ(kinds.prefix[kLinkKindTask], L"task:");
    EXPECT_FALSE(kinds.IsActive(kLinkKindFile));

    CRichEditCtrl2 comment(true);
    comment.setPlainText(QStringLiteral("www.a\ntask:b\nfile:c"));
    // Off before the settings are applied, so that finding it on afterwards shows the stored value
    // was used.
    comment.SetWordWrap(false);
    ApplyCommentLinkSettings(profile, comment);
    EXPECT_TRUE(comment.IsWordWrap());
    EXPECT_EQ(comment.GetLinkRanges(), (std::vector<std::pair<int, int>>{{0, 5}, {6, 12}}));

    // The setters above may have marked the profile, so the mark is cleared to show that storing
    // the wrap sets it.
    profile.SetModified(false);
    StoreCommentWordWrap(profile, false);
    EXPECT_TRUE(profile.IsModified());
    // Read as a string to pin the stored spelling, the word false.
    EXPECT_EQ(profile.GetString(L"Property.Comment", L"TargetDevice", L""), L"false");
}

TEST(CommentLinks, ThePrefixAtTheLinksStartDecidesItsKind)
{
    struct Case {
        const wchar_t* text;
        CommentLinkAction action;
        int kind;
        // File, help and task links lose their prefix here. Web and mail links keep the whole
        // text, since the scheme is part of the address.
        const wchar_t* target;
    };
    const Case cases[] = {
        {L"file:docs/a.txt", CommentLinkAction::OpenFile, kLinkKindFile, L"docs/a.txt"},
        {L"file:http://x", CommentLinkAction::OpenFile, kLinkKindFile, L"http://x"},
        {L"http://x file:y", CommentLinkAction::OpenUrl, kLinkKindUrl, L"http://x file:y"},
        {L"https://x", CommentLinkAction::OpenUrl, kLinkKindHttps, L"https://x"},
        {L"mailto:a@b.example", CommentLinkAction::OpenUrl, kLinkKindMailto, L"mailto:a@b.example"},
        {L"help://index.htm", CommentLinkAction::OpenHelp, kLinkKindHelp, L"index.htm"},
        {L"#Task name", CommentLinkAction::FindTask, kLinkKindTask, L"Task name"},
        {L"#", CommentLinkAction::None, -1, L""},
        {L"see http://x", CommentLinkAction::None, -1, L""},
        {L"HTTP://x", CommentLinkAction::None, -1, L""},
    };
    const LinkKinds kinds = CommentKinds();
    for (const Case& c : cases) {
        const CommentLink link = ClassifyCommentLink(c.text, kinds);
        EXPECT_EQ(link.action, c.action) << c.text;
        EXPECT_EQ(link.kind, c.kind) << c.text;
        EXPECT_EQ(link.target, c.target) << c.text;
    }

    // An empty prefix disables its kind instead of matching every link.
    LinkKinds empty = CommentKinds();
    empty.prefix[kLinkKindFile] = L"";
    EXPECT_EQ(ClassifyCommentLink(L"http://x", empty).action, CommentLinkAction::OpenUrl);
    // Any text starts with an empty string, so without this rule the word would become a file
    // link.
    EXPECT_EQ(ClassifyCommentLink(L"anything", empty).action, CommentLinkAction::None);
    LinkKinds disabled = CommentKinds();
    disabled.enabled[kLinkKindUrl] = false;
    EXPECT_EQ(ClassifyCommentLink(L"http://x", disabled).action, CommentLinkAction::None);
}

TEST(CommentLinks, OnlyWebAndMailAddressesOpen)
{
    struct Case {
        const wchar_t* text;
        const char* expected; // null: refused
    };
    const Case cases[] = {
        {L"http://example.com/a?b=1#c", "http://example.com/a?b=1#c"},
        {L"https://example.com", "https://example.com"},
        {L"HTTPS://Example.com/x", "https://example.com/x"},
        {L"mailto:someone@example.com", "mailto:someone@example.com"},
        {L"http://example.com/p  ", "http://example.com/p"},
        {L"http://example.com/p more words", "http://example.com/p%20more%20words"},
        {L"http://", nullptr},
        {L"mailto:", nullptr},
        {L"javascript:alert(1)", nullptr},
        {L"file:///etc/passwd", nullptr},
        {L"ftp://example.com", nullptr},
        {L"www.example.com", nullptr},
        {L"/usr/bin/xterm", nullptr},
        {L"", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<QUrl> url = ParseCommentUrl(c.text);
        if (c.expected == nullptr)
            EXPECT_FALSE(url.has_value()) << c.text;
        else {
            EXPECT_TRUE(url.has_value()) << c.text;
            // EXPECT_TRUE lets the test run on, so this guard keeps a failing case from reading an
            // empty optional.
            if (url) {
                // Compared fully encoded, because the default text form shows %20 as a plain
                // blank.
                EXPECT_EQ(url->toString(QUrl::FullyEncoded), QString::fromLatin1(c.expected)) << c.text;
            }
        }
    }
}

TEST_F(CommentLinksTest, FileTargetsResolveBesideTheTaskFileOnly)
{
    // The working directory belongs to the whole process, so resolving against a base must leave
    // it as it was. It is compared at the end.
    char before[4096];
    ASSERT_NE(::getcwd(before, sizeof before), nullptr);
    struct Case {
        std::wstring target;
        std::wstring base;
        bool resolved;
        std::wstring result;
    };
    const std::wstring base = dir.wfile("");
    // An absolute target needs no base, a relative one does, and sh is found only in the given
    // folder, not along the PATH. Leading slashes written as // are dropped even when nothing is
    // found: for a file /t/notes.txt the target //t/notes.txt becomes t/notes.txt, which is
    // relative and fails without a base.
    const Case cases[] = {
        {L"notes.txt", base, true, dir.wfile("notes.txt")},
        {L"//notes.txt", base, true, dir.wfile("notes.txt")},
        {L"./help/../notes.txt", base, true, dir.wfile("notes.txt")},
        {dir.wfile("notes.txt"), L"", true, dir.wfile("notes.txt")},
        {L"//" + dir.wfile("notes.txt").substr(1), L"", false, dir.wfile("notes.txt").substr(1)},
        {L"notes.txt", L"", false, L"notes.txt"},
        {L"missing.txt", base, false, L"missing.txt"},
        {L"sh", L"/usr/bin", true, L"/usr/bin/sh"},
        {L"sh", base, false, L"sh"},
        {L"", base, false, L""},
    };
    for (const Case& c : cases) {
        // ResolveLinkPath rewrites its first argument, so each case works on a copy.
        std::wstring target = c.target;
        EXPECT_EQ(ResolveLinkPath(target, c.base), c.resolved) << QString::fromStdWString(c.target).toStdString();
        EXPECT_EQ(target, c.result) << QString::fromStdWString(c.target).toStdString();
    }
    char after[4096];
    ASSERT_NE(::getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(before, after);
}

TEST_F(CommentLinksTest, FileLinksOpenBesideTheTaskFileAndExecutablesAskFirst)
{
    EXPECT_EQ(Follow(L"file:notes.txt"), CommentLinkAction::OpenFile);
    // No file has this bare name; the link reaches next.xhc5 by adding the extension.
    EXPECT_EQ(Follow(L"file:next"), CommentLinkAction::OpenFile);
    EXPECT_EQ(Follow(L"file://notes.txt"), CommentLinkAction::OpenFile);
    EXPECT_EQ(host.files, (std::vector<std::wstring>{dir.wfile("notes.txt"), dir.wfile("next.xhc5"),
                                                     dir.wfile("notes.txt")}));
    // Neither a text file nor another task file raises the question about programs.
    EXPECT_TRUE(ui.boxes.empty());

    // Without the task file, or for a file that is not there, nothing opens.
    host.files.clear();
    EXPECT_EQ(Follow(L"file:missing.txt"), CommentLinkAction::None);
    // A copy, so that the fixture's context keeps its task file for the loop below.
    CommentLinkContext noFile = context;
    noFile.task_file.clear();
    EXPECT_EQ(FollowCommentLink(L"file:notes.txt", kinds, noFile, host), CommentLinkAction::None);
    EXPECT_TRUE(host.files.empty());

    // An executable extension in any case, an execute bit and a script's
    // content ask; No opens nothing, Yes opens.
    for (const char* name : {"setup.Bat", "tool", "setupstep", "INSTALL"}) {
        // The Yes pass of the name before leaves a box of its own, which would spoil the count of
        // one.
        ui.boxes.clear();
        ui.answer = MsgAnswer::No;
        EXPECT_EQ(Follow(L"file:" + QString::fromLatin1(name).toStdWString()), CommentLinkAction::None) << name;
        ASSERT_EQ(ui.boxes.size(), 1u) << name;
        EXPECT_EQ(ui.boxes[0].caption, L"実行ファイル形式");
        EXPECT_EQ(ui.boxes[0].text, dir.wfile(name) +
                                        L"\nこのファイルを実行してもよろしいですか？\n"
                                        L"安全なファイルであるか分からない場合は実行しないでください。");
        EXPECT_EQ(ui.boxes[0].icon, MsgIcon::Warning);
        EXPECT_EQ(ui.boxes[0].buttons, MsgButtons::YesNo);
        // The second button is No, so pressing Enter without reading does not run the file.
        EXPECT_EQ(ui.boxes[0].focus, MsgDefault::Second);
        EXPECT_TRUE(host.files.empty()) << name;
        ui.answer = MsgAnswer::Yes;
        EXPECT_EQ(Follow(L"file:" + QString::fromLatin1(name).toStdWString()), CommentLinkAction::OpenFile);
        ASSERT_EQ(host.files.size(), 1u);
        EXPECT_EQ(host.files[0], dir.wfile(name));
        // Emptied so that the No pass of the next name can expect an empty list.
        host.files.clear();
    }
}

TEST_F(CommentLinksTest, WebMailHelpAndTaskLinksGoWhereTheyBelong)
{
    EXPECT_EQ(Follow(L"http://example.com/x y"), CommentLinkAction::OpenUrl);
    EXPECT_EQ(Follow(L"mailto:a@example.com"), CommentLinkAction::OpenUrl);
    ASSERT_EQ(host.urls.size(), 2u);
    EXPECT_EQ(host.urls[0].toString(QUrl::FullyEncoded), QStringLiteral("http://example.com/x%20y"));
    EXPECT_EQ(host.urls[1].scheme(), QStringLiteral("mailto"));

    // A prefix configured for another scheme still opens nothing but the web
    // and mail.
    kinds.prefix[kLinkKindUrl] = L"javascript:";
    kinds.prefix[kLinkKindMailto] = L"smb:";
    // Both texts now match the prefix of an enabled kind, so it is the check of the parsed scheme
    // that turns them down.
    EXPECT_EQ(Follow(L"javascript:alert(1)"), CommentLinkAction::None);
    EXPECT_EQ(Follow(L"smb://server/share"), CommentLinkAction::None);
    EXPECT_EQ(host.urls.size(), 2u);

    EXPECT_EQ(Follow(L"help://index.htm"), CommentLinkAction::OpenHelp);
    // The part after # is split off before the file is looked up, and travels as the address's
    // fragment.
    EXPECT_EQ(Follow(L"help://sub/page.htm#part"), CommentLinkAction::OpenHelp);
    ASSERT_EQ(host.help_pages.size(), 2u);
    // Built from the canonical folder, since the temporary folder may itself be reached through a
    // symlink and the two addresses would then differ.
    EXPECT_EQ(host.help_pages[0], QUrl::fromLocalFile(QDir(QString::fromStdString(dir.file("help"))).canonicalPath() +
                                                      QStringLiteral("/index.htm")));
    EXPECT_EQ(host.help_pages[1].fragment(), QStringLiteral("part"));
    EXPECT_TRUE(host.help_pages[1].path().endsWith(QStringLiteral("/help/sub/page.htm")));
    // Each of these fails to name an existing file inside the help folder: climbing out with ..,
    // leaving through the symlink, an absolute path, another address, a backslash, no name at all,
    // a missing page and a folder.
    for (const wchar_t* refused : {L"help://../secret.htm", L"help://sub/../../secret.htm", L"help://escape.htm",
                                   L"help://" L"/etc/passwd", L"help://http://example.com/", L"help://sub\\page.htm",
                                   L"help://", L"help://#x", L"help://missing.htm", L"help://sub"})
        EXPECT_EQ(Follow(refused), CommentLinkAction::None) << QString::fromWCharArray(refused).toStdString();
    EXPECT_EQ(host.help_pages.size(), 2u);

    EXPECT_EQ(Follow(L"#Weekly report"), CommentLinkAction::FindTask);
    ASSERT_EQ(host.finds.size(), 1u);
    EXPECT_EQ(host.finds[0].text, L"Weekly report");
    // The link names one task, so the search wants the full text and looks in names only, not in
    // comments or user columns.
    EXPECT_EQ(host.finds[0].whole_text, 1);
    EXPECT_EQ(host.finds[0].names, 1);
    EXPECT_EQ(host.finds[0].comments, 0);
    EXPECT_EQ(host.finds[0].user_columns, 0);
    EXPECT_EQ(host.finds[0].open_folder, 1);
    EXPECT_EQ(host.finds[0].empty_text, 0);
    // With no name there is nothing to search for, so no request is posted and the count stays at
    // one.
    EXPECT_EQ(Follow(L"#"), CommentLinkAction::None);
    EXPECT_EQ(host.finds.size(), 1u);
}

TEST(CommentLinks, ExecutableExtensionsAskInAnyCase)
{
    // None of these paths exists, so no mode or content can be read and the extension alone
    // decides.
    for (const wchar_t* name : {L"a.exe", L"b.COM", L"c.bat", L"d.Cmd", L"e.pif", L"f.scr", L"g.vbs", L"h.vbe",
                                L"i.js", L"j.jse", L"k.wsf", L"l.wsh", L"m.sh", L"n.desktop", L"o.py"})
        EXPECT_TRUE(IsExecutableFile(std::wstring(L"/nonexistent/") + name)) << QString::fromWCharArray(name).toStdString();
    // The extension has to match as a whole and belong to the last part of the path: jsx is not
    // js, and the dot in d.exe/e is in a folder's name.
    for (const wchar_t* name : {L"a.txt", L"b.xhc5", L"c", L"d.exe/e", L"f.jsx"})
        EXPECT_FALSE(IsExecutableFile(std::wstring(L"/nonexistent/") + name)) << QString::fromWCharArray(name).toStdString();
}
