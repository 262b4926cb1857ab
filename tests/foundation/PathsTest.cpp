/*
 * Checks path handling at three levels: plain text work such as splitting, normalising and
 * relative forms; functions that depend on the program path or the environment; and functions that
 * create, find or list files on disk. The text tests use invented paths that need not exist, while
 * the disk tests build what they need in temporary folders. The program path is shared state, so
 * the test that sets it resets it afterwards. The last two tests cover the rules for attachment
 * names: which names may become part of a path, and which paths lie inside a folder.
 */
#include "foundation/app/AppFolders.h"
#include "foundation/io/Paths.h"
#include "foundation/text/Unicode.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::EnvOverride;
using testsupport::TempDir;
using testsupport::WriteFile;

TEST(Paths, SplitterTable)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* folder;
        const wchar_t* title;
        const wchar_t* ext;
    } cases[] = {
        {L"/a/b/file.xhc5", L"/a/b/", L"file", L".xhc5"},
        {L"/a/b/archive.tar.gz", L"/a/b/", L"archive.tar", L".gz"},
        {L"/a/b/noext", L"/a/b/", L"noext", L""},
        {L"/a/.hidden", L"/a/", L"", L".hidden"},
        {L"/a/b.d/name", L"/a/b.d/", L"name", L""},
        {L"/a/b/", L"/a/b/", L"", L""},
        {L"name.", L"", L"name", L"."},
        {L"plain", L"", L"plain", L""},
        {L"", L"", L"", L""},
        {L"/", L"/", L"", L""},
        {L"rel/dir/x.y", L"rel/dir/", L"x", L".y"},
        {L"/a/\u65e5\u672c.txt", L"/a/", L"\u65e5\u672c", L".txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8FromWide(c.path));
        EXPECT_EQ(GetPathFolder(c.path), c.folder);
        EXPECT_EQ(GetPathTitle(c.path), c.title);
        EXPECT_EQ(GetPathExt(c.path), c.ext);
        // Title and extension must join up to the full name. The last dot starts the extension and
        // belongs to it, so ".hidden" has an empty title and "name." has the extension ".".
        EXPECT_EQ(GetPathFileName(c.path), std::wstring(c.title) + c.ext);
        // The narrow version has to cut the same path at the same place, also where characters
        // take several bytes.
        EXPECT_EQ(GetPathTitleA(NativePath(c.path)), NativePath(c.title));
    }
}

TEST(Paths, ChangePathExtTable)
{
    struct Case {
        const wchar_t* ext;
        const wchar_t* path;
        const wchar_t* expected;
    } cases[] = {
        {L".bak", L"/a/file.xhc5", L"/a/file.bak"},
        {L"bak", L"/a/file.xhc5", L"/a/file.bak"},
        {L".xhc5", L"/a/file", L"/a/file.xhc5"},
        {L"", L"/a/file.xhc5", L"/a/file"},
        {L".x", L"/a/b.c.d", L"/a/b.c.x"},
    };
    // The new extension may come with or without its dot, and an empty one removes the old. Only
    // the last extension is replaced: "b.c.d" with ".x" becomes "b.c.x".
    for (const Case& c : cases)
        EXPECT_EQ(ChangePathExt(c.ext, c.path), c.expected) << Utf8FromWide(c.path);
}

TEST(Paths, MakeWildcardPathAppendsAStar)
{
    EXPECT_EQ(MakeWildcardPath(L"/a/b/"), L"/a/b/*");
}

TEST(Paths, NormalizeTable)
{
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"/a/./b//c", L"/a/b/c"},    {L"/a/b/../c", L"/a/c"},      {L"/../a", L"/a"},
        {L"/a/b/", L"/a/b/"},         {L"a/../../b", L"../b"},      {L"/", L"/"},
        {L"./x", L"x"},               {L"/a/b/..", L"/a"},
    };
    // A ".." removes the component before it, vanishes at the root and stays at the head of a
    // relative path: in "a/../../b" the first one cancels "a" and the second is kept, which gives
    // "../b". A trailing slash is kept too.
    for (const Case& c : cases)
        EXPECT_EQ(NormalizePathLexically(c.in), c.out) << Utf8FromWide(c.in);
}

TEST(Paths, ExeRelativeAndAbsoluteTable)
{
    const std::wstring exe = L"/opt/vorn/bin/vorn";
    struct Case {
        const wchar_t* absolute;
        const wchar_t* relative;
    } cases[] = {
        {L"/opt/vorn/bin/data/a.xhc5", L"./data/a.xhc5"},
        {L"/opt/vorn/bin/a.xhc5", L"./a.xhc5"},
        {L"/opt/vorn/other/a.xhc5", L"../other/a.xhc5"},
        {L"/home/u/a.xhc5", L"../../../home/u/a.xhc5"},
        {L"/opt/vornx/a", L"../../vornx/a"}, // components, not text prefixes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8FromWide(c.absolute));
        // This direction takes the program file itself and counts from its folder, while the way
        // back below takes the folder. From /opt/vorn/bin/ to /home/u only the root is shared,
        // hence three "..".
        EXPECT_EQ(MakeRelativePathFrom(exe, c.absolute), c.relative);
        EXPECT_EQ(MakeAbsolutePathFrom(L"/opt/vorn/bin/", c.relative), c.absolute);
    }
    // Already relative, or empty: unchanged.
    EXPECT_EQ(MakeRelativePathFrom(exe, L"data/a"), L"data/a");
    EXPECT_EQ(MakeRelativePathFrom(exe, L""), L"");
    EXPECT_EQ(MakeAbsolutePathFrom(L"/opt/vorn/bin/", L""), L"");
    // An absolute path ignores the base folder but is still normalised.
    EXPECT_EQ(MakeAbsolutePathFrom(L"/opt/vorn/bin/", L"/x/./y"), L"/x/y");
}

TEST(Paths, ExeFunctionsFollowTheProgramPathAndKeepTheCurrentFolder)
{
    // Drops a program path that was set earlier, so that the path of the running program is
    // returned.
    folders::Reset();
    std::wstring live = GetExePath();
    ASSERT_FALSE(live.empty());
    EXPECT_EQ(live.front(), L'/');
    EXPECT_TRUE(FileExists(live));

    // The current folder belongs to the whole process; resolving a path by changing into the
    // program folder would show up as a difference here.
    char before[PATH_MAX];
    ASSERT_NE(::getcwd(before, sizeof before), nullptr);
    folders::SetExePath(L"/opt/vorn/vorn");
    EXPECT_EQ(GetExeFolder(), L"/opt/vorn/");
    EXPECT_EQ(MakeExeAbsolutePath(L"./UserData/a.xhc5"), L"/opt/vorn/UserData/a.xhc5");
    EXPECT_EQ(MakeExeRelativePath(L"/opt/vorn/UserData/a.xhc5"), L"./UserData/a.xhc5");
    char after[PATH_MAX];
    ASSERT_NE(::getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(before, after);
    // The path set above would otherwise stay in force for the tests that run later.
    folders::Reset();
}

TEST(Paths, FileExists)
{
    TempDir dir;
    WriteFile(dir / "f", "x");
    EXPECT_TRUE(FileExists(WidePath(dir / "f")));
    EXPECT_TRUE(FileExists(WidePath(dir.path())));
    EXPECT_FALSE(FileExists(WidePath(dir / "missing")));
    EXPECT_FALSE(FileExists(nullptr));
    EXPECT_FALSE(FileExists(L""));
}

TEST(Paths, CreatePathFolderCreatesTheWholeChain)
{
    TempDir dir;
    // The last component counts as a file name, so the folders a, b and c are made but file.txt is
    // not. With a trailing slash, as in "x/y/" below, every component is a folder.
    EXPECT_TRUE(CreatePathFolder(WidePath(dir / "a/b/c/file.txt")));
    struct stat st {};
    EXPECT_EQ(::stat((dir / "a/b/c").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_FALSE(testsupport::Exists(dir / "a/b/c/file.txt"));
    EXPECT_TRUE(CreatePathFolderA(dir / "x/y/"));
    EXPECT_TRUE(testsupport::Exists(dir / "x/y"));
    // A file in the way.
    WriteFile(dir / "blocker", "");
    EXPECT_FALSE(CreatePathFolderA(dir / "blocker/sub/f"));
}

TEST(Paths, ListFilesOrderHiddenAndSymlinks)
{
    TempDir dir;
    TempDir outside;
    std::string r = dir.path();
    for (const char* sub : {"/sub", "/sub/deeper", "/zsub", "/.hsub"})
        ::mkdir((r + sub).c_str(), 0755);
    for (const char* f : {"/b.xhc5", "/A.xhc5", "/c.txt", "/.hidden.xhc5", "/UPPER.XHC5", "/sub/d.xhc5",
                          "/sub/deeper/f.xhc5", "/zsub/g.xhc5", "/.hsub/e.xhc5", "/sub/not.xhc5x"})
        WriteFile(r + f, "x");
    WriteFile(outside / "h.xhc5", "x");
    // The link leads to a folder outside that holds a matching file; h.xhc5 is absent from the
    // expected list because linked folders are not entered.
    ASSERT_EQ(::symlink(outside.path().c_str(), (r + "/linkdir").c_str()), 0);
    ASSERT_EQ(::mkdir((r + "/dir.xhc5").c_str(), 0755), 0); // a folder that matches the pattern

    // An entry that is already there shows that ListFiles appends and does not clear the list.
    std::vector<std::wstring> list{L"kept"};
    ListFiles(list, WidePath(r + "/*.xhc5"), true);
    // A folder's own files come before those of its subfolders, and names sort without regard to
    // case: A, b, UPPER. The pattern ignores case as well, but ".xhc5x" does not match it. Hidden
    // files, hidden folders and the folder named dir.xhc5 are left out.
    std::vector<std::wstring> expected{
        L"kept",
        WidePath(r + "/A.xhc5"),
        WidePath(r + "/b.xhc5"),
        WidePath(r + "/UPPER.XHC5"),
        WidePath(r + "/sub/d.xhc5"),
        WidePath(r + "/sub/deeper/f.xhc5"),
        WidePath(r + "/zsub/g.xhc5"),
    };
    EXPECT_EQ(list, expected);

    std::vector<std::wstring> flat;
    ListFiles(flat, WidePath(r + "/*.xhc5"), false);
    EXPECT_EQ(flat.size(), 3u);

    std::vector<std::wstring> none;
    ListFiles(none, WidePath(r + "/missing/*.xhc5"), true);
    EXPECT_TRUE(none.empty());
}

TEST(Paths, SpecialFoldersFollowXdg)
{
    TempDir home;
    EnvOverride h("HOME", home.path());
    EnvOverride c("XDG_CONFIG_HOME", std::string("/x/cfg"));
    // A relative value does not count, so the lookup falls back to .local/share below HOME.
    EnvOverride d("XDG_DATA_HOME", std::string("relative/ignored"));
    // Removes the variable, which makes the documents folder fall back to Documents below HOME.
    EnvOverride doc("XDG_DOCUMENTS_DIR", std::nullopt);
    EnvOverride desk("XDG_DESKTOP_DIR", std::string("/x/desk/"));
    EXPECT_EQ(GetSpecialFolderPath(kCsidlAppData), L"/x/cfg/");
    EXPECT_EQ(GetSpecialFolderPath(kCsidlLocalAppData), WidePath(home.path() + "/.local/share/"));
    EXPECT_EQ(GetSpecialFolderPath(kCsidlPersonal), WidePath(home.path() + "/Documents/"));
    EXPECT_EQ(GetSpecialFolderPath(kCsidlDesktopDirectory), L"/x/desk/");
    EXPECT_EQ(GetSpecialFolderPath(kCsidlProfile), WidePath(home.path() + "/"));
    EXPECT_EQ(GetSpecialFolderPath(0x7777), L"");
}

// Attachment names come from task files that other people write: a name is
// used in a path only when it is one plain component inside its folder.
TEST(AttachmentName, OnlyPlainPathComponentsAreSafe)
{
    struct Case {
        std::wstring name;
        bool safe;
    };
    const Case cases[] = {
        {L"report.pdf", true},
        {L"予定 2024.xlsx", true},
        {L"..hidden", true},
        {L"a..b", true},
        {L".bashrc", true},
        {L"", false},
        {L".", false},
        {L"..", false},
        {L"../x", false},
        {L"/etc/passwd", false},
        {L"a/b", false},
        {L"a\\b", false},
        {L"..\\x", false},
        {std::wstring(L"a\0b", 3), false},
        {L"line\nbreak", false},
        {L"tab\there", false},
        {L"del\x7f", false},
        {L"c1\x85", false},
    };
    // Dots are refused only when they are the whole name, "." or "..", so "..hidden" and "a..b"
    // pass. Both kinds of slash are refused, and so are control characters, among them an embedded
    // zero, which would end the name early in a C call.
    for (const Case& c : cases)
        EXPECT_EQ(IsSafeAttachmentName(c.name), c.safe) << Utf8FromWide(c.name);
}

TEST(AttachmentName, PathInsideFolderComparesWholeComponents)
{
    struct Case {
        const wchar_t* path;
        bool inside;
    };
    const Case cases[] = {
        {L"/d/f(attachment)/id/a.txt", true},
        {L"/d/f(attachment)/a", true},
        {L"/d/f(attachment)/", false},
        {L"/d/f(attachment)", false},
        {L"/d/f(attachment)x/a", false},
        {L"/d/f(attachment)/../a", false},
        {L"/d/f(attachment)/id/../../etc", false},
        {L"/d/f(attachment)/./id/a", true},
    };
    // The path is normalised before it is compared: "id/../../etc" ends up as /d/etc, outside the
    // folder. The folder itself does not count as inside, and "f(attachment)x" shares only its
    // first letters with it.
    for (const Case& c : cases)
        EXPECT_EQ(IsPathInsideFolder(c.path, L"/d/f(attachment)/"), c.inside) << Utf8FromWide(c.path);
}
