#include "shell/VornCommandLineInfo.h"

#include <gtest/gtest.h>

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
        CVornCommandLineInfo info;
        ParseCommandLine(c.argv, info);
        const std::string name = testing::PrintToString(c.argv.size() > 1 ? c.argv[1] : L"");
        EXPECT_EQ(info.file_name, c.file) << name;
        EXPECT_EQ(info.shell_command, c.command) << name;
        EXPECT_EQ(info.switches.size(), c.switches) << name;
    }
}

TEST(StartHidden, OnlyWithATrayThatCanBeShownElseMinimised)
{
    struct Case {
        StartFlags flags;
        bool hidden;
        bool minimised;
    };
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
