/*
 * Checks how arguments are sorted into file name, find text and switches, and how file names are
 * made absolute before they are kept or handed to a running instance. Most tests are tables of
 * inputs and expected results, fed to the parser as whole command lines or one argument at a time.
 * The link test builds real folders, because its expected names depend on where a link leads. The
 * last test covers the choice between a hidden, a minimised and a normal start.
 */
#include "shell/VornCommandLineInfo.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

// The two kinds of argument follow opposite rules: the later find text replaces the earlier one,
// while the first file name stays and other.xhc5 is ignored.
TEST(VornCommandLineInfo, HashArgumentIsTheWholeFindTextAndTheLaterOneWins)
{
    CVornCommandLineInfo info;
    ParseCommandLine({L"vorn", L"#first", L"/home/u/plan.xhc5", L"#second term", L"other.xhc5"}, info);
    EXPECT_EQ(info.find_text, L"#second term");
    EXPECT_EQ(info.file_name, L"/home/u/plan.xhc5");
    EXPECT_EQ(info.shell_command, CCommandLineInfo::FileOpen);
}

TEST(VornCommandLineInfo, SwitchesAndAbsolutePaths)
{
    struct Case {
        std::vector<std::wstring> argv;
        std::wstring file;
        CCommandLineInfo::ShellCommand command;
        size_t switches;
    };
    // Without a file the command stays FileNew, even with a switch; a file makes it FileOpen, and
    // "-p" before it FilePrint. A lone "#" counts neither as a file nor as a switch.
    const Case cases[] = {
        {{L"vorn"}, L"", CCommandLineInfo::FileNew, 0},
        {{L"vorn", L"/Tasktray"}, L"", CCommandLineInfo::FileNew, 1},
        {{L"vorn", L"-p", L"a.xhc5"}, L"a.xhc5", CCommandLineInfo::FilePrint, 1},
        // An absolute path is a file, not a switch.
        {{L"vorn", L"/home/u/a.xhc5"}, L"/home/u/a.xhc5", CCommandLineInfo::FileOpen, 0},
        {{L"vorn", L"/a.xhc5"}, L"/a.xhc5", CCommandLineInfo::FileOpen, 0},
        {{L"vorn", L"#"}, L"", CCommandLineInfo::FileNew, 0},
    };
    for (const Case& c : cases) {
        // Results collect in the object, so each row needs a new one.
        CVornCommandLineInfo info;
        ParseCommandLine(c.argv, info);
        const std::string name = testing::PrintToString(c.argv.size() > 1 ? c.argv[1] : L"");
        EXPECT_EQ(info.file_name, c.file) << name;
        EXPECT_EQ(info.shell_command, c.command) << name;
        EXPECT_EQ(info.switches.size(), c.switches) << name;
    }
}

// A second start hands its arguments over one by one.
TEST(VornCommandLineInfo, OneHandedOverArgumentAtATime)
{
    struct Case {
        std::wstring argument;
        bool isFile;
        std::wstring file;
        std::wstring findText;
        std::vector<std::wstring> switches;
    };
    // Switches are kept without their leading character, whereas the find text keeps its "#".
    const Case cases[] = {
        {L"/Tasktray", false, L"", L"", {L"Tasktray"}},
        {L"-p", false, L"", L"", {L"p"}},
        // The whole text, "#" included, is the find text.
        {L"#報告 書", false, L"", L"#報告 書", {}},
        // Absolute paths begin with "/" and are files, not switches.
        {L"/home/u/plan.xhc5", true, L"/home/u/plan.xhc5", L"", {}},
        {L"plan.xhc5", true, L"plan.xhc5", L"", {}},
    };
    for (const Case& c : cases) {
        CVornCommandLineInfo info;
        // The return value tells whether the argument was a file name, so it is false for switches
        // and find text.
        EXPECT_EQ(ParseCommandLineEx(c.argument, info), c.isFile) << testing::PrintToString(c.argument);
        EXPECT_EQ(info.file_name, c.file) << testing::PrintToString(c.argument);
        EXPECT_EQ(info.find_text, c.findText) << testing::PrintToString(c.argument);
        EXPECT_EQ(info.switches, c.switches) << testing::PrintToString(c.argument);
    }
}

TEST(VornCommandLineInfo, HandedOverFileNamesAreAbsolute)
{
    // Nine entries go in and eight come out, since the program name is dropped. "../d.xhc5" climbs
    // from /home/u/work to /home/u/d.xhc5, while the "./" inside the find text stays, as that
    // argument is no path.
    const std::vector<std::wstring> argv = {L"vorn",        L"plan.xhc5", L"sub/b.xhc5", L"./c.xhc5",
                                            L"../d.xhc5",   L"/srv/./e/../f.xhc5",       L"#text ./x",
                                            L"-p",          L"/Tasktray"};
    const std::vector<std::wstring> expected = {
        L"/home/u/work/plan.xhc5", L"/home/u/work/sub/b.xhc5", L"/home/u/work/c.xhc5", L"/home/u/d.xhc5",
        L"/srv/f.xhc5",            L"#text ./x",               L"-p",                  L"/Tasktray"};
    EXPECT_EQ(HandOffArguments(argv, L"/home/u/work"), expected);
    // A slash at the end of the folder must not show up doubled in the results.
    EXPECT_EQ(HandOffArguments(argv, L"/home/u/work/"), expected);
    EXPECT_TRUE(HandOffArguments({L"vorn"}, L"/home/u").empty());
}

// A ".." after a link leads out of the folder the link leads to, as the
// system opens the path: "A/lnk/../plan.xhc5" with A/lnk leading to B/sub
// names B's plan, not A's; a path without ".." keeps its link.
TEST(VornCommandLineInfo, HandedOverNamesThroughALinkNameTheFileTheSystemOpens)
{
    testsupport::TempDir tmp;
    char real[PATH_MAX];
    // The temporary folder may itself lie behind a link. The expected names are built from its
    // resolved path, because resolving ".." would replace such a link as well.
    ASSERT_NE(::realpath(tmp.path().c_str(), real), nullptr);
    const std::string root = real;
    ASSERT_EQ(::mkdir((root + "/A").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((root + "/B").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((root + "/B/sub").c_str(), 0700), 0);
    ASSERT_EQ(::symlink((root + "/B/sub").c_str(), (root + "/A/lnk").c_str()), 0);
    testsupport::WriteFile(root + "/A/plan.xhc5", "A");
    testsupport::WriteFile(root + "/B/plan.xhc5", "B");
    const std::wstring r = WidePath(root);
    struct Case {
        const char* what;
        std::wstring argument;
        std::wstring folder;
        std::wstring named;
    };
    // In the third row, A/lnk leads to B/sub, "." stays there, ".." goes to B, "sub" returns to
    // B/sub and the last ".." ends in B again. The fourth row shows that the file itself need not
    // exist.
    const Case cases[] = {
        {"absolute", r + L"/A/lnk/../plan.xhc5", L"", r + L"/B/plan.xhc5"},
        {"relative", L"lnk/../plan.xhc5", r + L"/A", r + L"/B/plan.xhc5"},
        {"dots after the link", r + L"/A/lnk/./../sub/../plan.xhc5", L"", r + L"/B/plan.xhc5"},
        {"a missing file", r + L"/A/lnk/../gone.xhc5", L"", r + L"/B/gone.xhc5"},
        {"without ..", r + L"/A/lnk/./p.xhc5", L"", r + L"/A/lnk/p.xhc5"},
        {".. before the link", r + L"/B/../A/plan.xhc5", L"", r + L"/A/plan.xhc5"},
    };
    for (const Case& c : cases) {
        const std::vector<std::wstring> handed = HandOffArguments({L"vorn", c.argument}, c.folder);
        // Stops here on a wrong count, as the next line reads the first element.
        ASSERT_EQ(handed.size(), 1u) << c.what;
        EXPECT_EQ(handed[0], c.named) << c.what;
    }
}

// The first start keeps its command line with the program path first and
// the file names absolute, as a second start hands them over.
TEST(VornCommandLineInfo, TheFirstStartsFileNamesAreAbsolute)
{
    // Unlike HandOffArguments, this keeps the program path at the front and leaves it as typed, so
    // the result can go straight into ParseCommandLine.
    const std::vector<std::wstring> line =
        AbsoluteCommandLine({L"./vorn", L"./plan.xhc5", L"#find", L"-p"}, L"/home/u/work");
    EXPECT_EQ(line, (std::vector<std::wstring>{L"./vorn", L"/home/u/work/plan.xhc5", L"#find", L"-p"}));
    CVornCommandLineInfo info;
    ParseCommandLine(line, info);
    EXPECT_EQ(info.file_name, L"/home/u/work/plan.xhc5");
    EXPECT_EQ(info.find_text, L"#find");
    // An empty line stays empty; there need not be a program path.
    EXPECT_TRUE(AbsoluteCommandLine({}, L"/home/u").empty());
}

TEST(StartHidden, OnlyWithATrayThatCanBeShownElseMinimised)
{
    struct Case {
        StartFlags flags;
        bool hidden;
        bool minimised;
    };
    // The first row is hidden; clearing only its last flag turns that into minimised. Setting
    // either middle flag, or clearing the first, gives a normal start. No row is hidden and
    // minimised at once.
    const Case cases[] = {
        {{true, false, false, true}, true, false},
        {{true, false, false, false}, false, true},
        {{true, true, false, true}, false, false},
        {{true, false, true, true}, false, false},
        {{false, false, false, true}, false, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(IsStartHidden(cases[i].flags), cases[i].hidden) << i;
        EXPECT_EQ(StartsMinimised(cases[i].flags), cases[i].minimised) << i;
    }
}
