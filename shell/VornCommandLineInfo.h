// The command line of a start: the framework's reading of the arguments
// (switches, the file to open) plus the find text of a "#" argument, and the
// rule that decides whether the program starts hidden in the tray.
#pragma once

#include <string>
#include <vector>

// The framework's part: what the start does with the command line.
class CCommandLineInfo {
public:
    enum ShellCommand { FileNew, FileOpen, FilePrint, FilePrintTo, FileNothing };

    CCommandLineInfo() = default;
    virtual ~CCommandLineInfo() = default;

    // One argument; `isSwitch` when it began with "/" or "-" (already
    // removed), `isLast` for the last one.
    virtual void ParseParam(const std::wstring& param, bool isSwitch, bool isLast);

    ShellCommand shell_command = FileNew;
    // The first argument that is no switch.
    std::wstring file_name;
    // The switches seen (without their "/" or "-").
    std::vector<std::wstring> switches;
};

class CVornCommandLineInfo : public CCommandLineInfo {
public:
    CVornCommandLineInfo() = default;
    ~CVornCommandLineInfo() override = default;

    // A text that begins with "#" is the find text, stored whole (also when
    // given as a switch); a later one wins. Everything else goes to the
    // framework's reading.
    void ParseParam(const std::wstring& param, bool isSwitch, bool isLast) override;

    std::wstring find_text;
};

// Feeds every argument after the program path (argv[0]) to the object. A
// switch ("-" and more, or "/" and a word of letters only, since paths begin
// with "/") goes without its first character and marked as a switch.
void ParseCommandLine(const std::vector<std::wstring>& argv, CCommandLineInfo& info);

// One argument handed over by a second start: a switch goes without its
// first character and a "#" text whole, both as switches (false); anything
// else is a file name given as the last parameter (true).
bool ParseCommandLineEx(const std::wstring& argument, CCommandLineInfo& info);

// The arguments a second start hands over (argv without the program path),
// with every file name made absolute against `currentFolder` and its "." and
// ".." resolved, since the running instance has a working folder of its own:
// a ".." after a link leads where the system takes it (out of the folder the
// link leads to), so the name still names the file it named.
// Switches and "#" texts stay as they are; without a folder the names stay
// as given.
std::vector<std::wstring> HandOffArguments(const std::vector<std::wstring>& argv, const std::wstring& currentFolder);

// The command line of this start as the program keeps it: the program path,
// then the arguments as HandOffArguments gives them, so that no file name
// is stored or shown relative to a working folder that a later start does
// not share.
std::vector<std::wstring> AbsoluteCommandLine(const std::vector<std::wstring>& argv,
                                              const std::wstring& currentFolder);

// The working folder of the process; empty when it cannot be read.
std::wstring CurrentWorkingFolder();

// What the tray-start decision reads.
struct StartFlags {
    bool tray_start_requested = false; // the first argument held "/Tasktray"
    bool first_start = false;          // no build number was stored
    bool updated = false;              // the stored build differs
    bool tray_available = false;       // a tray icon can really be shown
};

// True when the program starts hidden behind its tray icon: requested, not
// the first start, not right after an update, and a tray icon can be shown.
// Without a tray the window starts minimised instead (StartsMinimised), so
// that no invisible process holds the instance lock.
bool IsStartHidden(const StartFlags& flags);
// The tray start was asked for and is in force by the rules of the settings,
// but no tray icon can be shown.
bool StartsMinimised(const StartFlags& flags);
