// The seams between the layers and the program's own classes: every hook a
// lower layer declares for the GUI with a body of its own (a default that
// answers as if nothing were there) is overridden by the class the program
// installs, or is named below with the reason it needs none. A new hook that
// has neither fails here, so a default that silently does nothing cannot
// stand in for the program's behaviour unnoticed.
//
// The hooks are read from the headers: the interface's `virtual` members
// with a body, and the production class's members marked `override`.
#include "shell/frame/FrameShellHost.h"
#include "shell/frame/FrameViewHost.h"
#include "shell/frame/MainFrame.h"
#include "shell/ShellApp.h"

#include "document/DocumentHost.h"
#include "foundation/app/UiServices.h"
#include "view/VornListCtrl.h"
#include "view/VornView.h"

// The instance worker is not needed here.
#define VORN_INSTANCE_WORKER ""
#include "tests/shell/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::filesystem::path SourceRoot()
{
    if (const char* dir = std::getenv("VORN_TEST_SOURCE_DIR"); dir != nullptr && *dir != '\0')
        return dir;
    // tests/frame/<this file> below the root.
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
}

// The code without its comments and the insides of its literals.
std::string StripComments(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "//") == 0) {
            while (i < text.size() && text[i] != '\n')
                ++i;
            out += '\n';
        } else if (text.compare(i, 2, "/*") == 0) {
            const size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 1;
            out += ' ';
        } else if (text[i] == '"' || text[i] == '\'') {
            const char quote = text[i];
            out += quote;
            for (++i; i < text.size() && text[i] != quote; ++i)
                if (text[i] == '\\')
                    ++i;
            out += quote;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string ReadCode(const std::string& relative)
{
    std::ifstream in(SourceRoot() / relative);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return StripComments(buffer.str());
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The body of `class name` (between its braces), empty when not found.
std::string ClassBody(const std::string& code, const std::string& name)
{
    size_t at = 0;
    while ((at = code.find("class " + name, at)) != std::string::npos) {
        const size_t after = at + 6 + name.size();
        if (after < code.size() && IsWordChar(code[after])) {
            at = after;
            continue;
        }
        size_t i = after;
        while (i < code.size() && code[i] != '{' && code[i] != ';')
            ++i;
        if (i >= code.size() || code[i] == ';') {
            at = i;
            continue; // a forward declaration
        }
        const size_t open = i;
        int depth = 0;
        for (; i < code.size(); ++i) {
            if (code[i] == '{')
                ++depth;
            else if (code[i] == '}' && --depth == 0)
                return code.substr(open + 1, i - open - 1);
        }
        return {};
    }
    return {};
}

// Index just past the parenthesis that closes the one at `open`.
size_t CloseParen(const std::string& code, size_t open)
{
    int depth = 0;
    for (size_t i = open; i < code.size(); ++i) {
        if (code[i] == '(')
            ++depth;
        else if (code[i] == ')' && --depth == 0)
            return i + 1;
    }
    return code.size();
}

// The names of the `virtual` members that have a body of their own.
std::set<std::string> HooksWithDefault(const std::string& body)
{
    std::set<std::string> hooks;
    size_t at = 0;
    while ((at = body.find("virtual", at)) != std::string::npos) {
        at += 7;
        if (at < body.size() && IsWordChar(body[at]))
            continue;
        const size_t open = body.find('(', at);
        if (open == std::string::npos)
            break;
        size_t nameEnd = open;
        while (nameEnd > at && std::isspace(static_cast<unsigned char>(body[nameEnd - 1])))
            --nameEnd;
        size_t nameBegin = nameEnd;
        while (nameBegin > at && IsWordChar(body[nameBegin - 1]))
            --nameBegin;
        const std::string name = body.substr(nameBegin, nameEnd - nameBegin);
        size_t i = CloseParen(body, open);
        while (i < body.size() && body[i] != '{' && body[i] != ';')
            ++i;
        const bool destructor = nameBegin > 0 && body[nameBegin - 1] == '~';
        if (!destructor && i < body.size() && body[i] == '{')
            hooks.insert(name);
        at = i;
    }
    return hooks;
}

// The names of the members declared `override`.
std::set<std::string> Overrides(const std::string& body)
{
    std::set<std::string> names;
    size_t at = 0;
    while ((at = body.find("override", at)) != std::string::npos) {
        const size_t end = at;
        at += 8;
        if ((end > 0 && IsWordChar(body[end - 1])) || (at < body.size() && IsWordChar(body[at])))
            continue;
        // Back over the qualifiers to the parameter list's closing paren.
        size_t i = end;
        while (i > 0 && body[i - 1] != ')')
            --i;
        if (i == 0)
            continue;
        int depth = 0;
        size_t j = i;
        while (j > 0) {
            --j;
            if (body[j] == ')')
                ++depth;
            else if (body[j] == '(' && --depth == 0)
                break;
        }
        size_t nameEnd = j;
        while (nameEnd > 0 && std::isspace(static_cast<unsigned char>(body[nameEnd - 1])))
            --nameEnd;
        size_t nameBegin = nameEnd;
        while (nameBegin > 0 && IsWordChar(body[nameBegin - 1]))
            --nameBegin;
        names.insert(body.substr(nameBegin, nameEnd - nameBegin));
    }
    return names;
}

struct Seam {
    const char* interface_header;
    const char* interface;
    const char* production_header;
    const char* production;
    // Hooks whose default is what the program wants, with the reason.
    std::map<std::string, std::string> needs_none;
};

const std::vector<Seam>& Seams()
{
    static const std::vector<Seam> seams = {
        {"view/ListCtrlOwner.h", "ListCtrlOwner", "view/VornView.h", "CVornView", {}},
        {"view/ListCtrlOwner.h",
         "ChartPenHandler",
         "view/ChartPens.h",
         "ChartPens",
         {}},
        {"view/VornHeaderCtrl.h", "HeaderOwner", "view/VornView.h", "CVornView", {}},
        {"view/ViewHost.h",
         "ViewHost",
         "shell/frame/FrameViewHost.h",
         "FrameViewHost",
         {}},
        {"panes/PaneHost.h", "PaneHost", "shell/frame/FramePaneHost.h", "FramePaneHost", {}},
        {"panes/FilePageHost.h", "FilePageHost", "shell/frame/FrameFilePageHost.h", "FrameFilePageHost", {}},
        {"document/DocumentHost.h",
         "DocumentHost",
         "shell/frame/QtHosts.h",
         "QtDocumentHost",
         {
             {"CloseDocumentWindows", "the program has one document for its whole run: the shell host destroys "
                                      "the frame and its views after the exit steps (DestroyWindows)"},
         }},
        {"foundation/app/UiServices.h", "UiServices", "shell/frame/QtHosts.h", "QtUiServices", {}},
    };
    return seams;
}

TEST(HookWiring, EveryHookWithADefaultIsOverriddenByTheProgramOrNamedAsNeedingNone)
{
    for (const Seam& seam : Seams()) {
        SCOPED_TRACE(std::string(seam.interface) + " -> " + seam.production);
        const std::string interfaceBody = ClassBody(ReadCode(seam.interface_header), seam.interface);
        ASSERT_FALSE(interfaceBody.empty()) << "class " << seam.interface << " not found in " << seam.interface_header;
        const std::string productionBody = ClassBody(ReadCode(seam.production_header), seam.production);
        ASSERT_FALSE(productionBody.empty()) << "class " << seam.production << " not found in "
                                             << seam.production_header;
        const std::set<std::string> hooks = HooksWithDefault(interfaceBody);
        const std::set<std::string> overridden = Overrides(productionBody);
        for (const std::string& hook : hooks) {
            const bool listed = seam.needs_none.count(hook) != 0;
            const bool done = overridden.count(hook) != 0;
            EXPECT_TRUE(done || listed) << seam.interface << "::" << hook << " has a default body, "
                                        << seam.production << " does not override it and it is not named as "
                                        << "needing none";
            EXPECT_FALSE(done && listed) << seam.interface << "::" << hook << " is overridden now: take it off "
                                         << "the list of hooks that need none";
        }
        for (const auto& [hook, reason] : seam.needs_none)
            EXPECT_TRUE(hooks.count(hook) != 0) << seam.interface << "::" << hook << " is listed (" << reason
                                                << ") but is no hook with a default any more";
    }
}

// The reader finds what it must: a hook with a body, not a pure one, and an
// override behind a parameter list with parentheses of its own.
TEST(HookWiring, ReaderTellsDefaultsFromPureHooksAndFindsOverrides)
{
    const std::string interfaceCode = "class A {\n virtual ~A() = default;\n virtual void Pure(int) = 0;\n"
                                      " virtual bool Hook(const std::function<void(int)>& f) const { return f; }\n"
                                      " virtual int Other() { return 0; } // virtual Fake() {}\n};";
    EXPECT_EQ(HooksWithDefault(ClassBody(StripComments(interfaceCode), "A")), (std::set<std::string>{"Hook", "Other"}));
    const std::string productionCode = "class AB;\nclass B : public A {\n void Pure(int) override;\n"
                                       " bool Hook(const std::function<void(int)>& f) const override { return 1; }\n};";
    EXPECT_EQ(Overrides(ClassBody(StripComments(productionCode), "B")), (std::set<std::string>{"Pure", "Hook"}));
}

// Every program message a window handles is sent or posted by some part of
// the program (a handler nobody reaches is a seam left open), or is named
// here with the way its question reaches the window instead.
TEST(HookWiring, EveryHandledProgramMessageHasASender)
{
    const std::map<std::string, std::string> needsNoSender = {
        {"UM_HOVER_HELP", "the hover help asks its owner for the text through its text request "
                          "(CPopupHelp::SetTextRequest); the list's case answers the same question"},
        {"UM_FOCUS_PROPERTY_PAGE", "it would put the focus back into the property page after the window is "
                                   "activated again; Qt gives the focus back to the widget that had it"},
        {"UM_LIST_CONTEXTMENU", "the To-Do list calls its pane directly (CBarList::ShowContextMenu)"},
        {"UM_LIST_ACTIVITY", "the To-Do list calls its pane directly (CBarList::OnListActivity)"},
        {"UM_QUERY_CHECK_VALID", "the To-Do list asks its pane directly (CBarList::IsCheckValid)"},
    };
    const std::filesystem::path root = SourceRoot();
    std::map<std::string, bool> handled; // message -> has a sender
    std::vector<std::string> codes;
    for (const char* folder : {"foundation", "model", "document", "sync", "view", "panes", "dialogs", "shell"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h"))
                codes.push_back(ReadCode(std::filesystem::relative(entry.path(), root).string()));
        }
    }
    ASSERT_GT(codes.size(), 50u);
    // Each mention of a message: handled after "case " or "== ", sent otherwise.
    std::map<std::string, int> handles;
    std::map<std::string, int> others;
    for (const std::string& code : codes) {
        size_t at = 0;
        while ((at = code.find("UM_", at)) != std::string::npos) {
            if (at > 0 && IsWordChar(code[at - 1])) {
                at += 3;
                continue;
            }
            size_t end = at;
            while (end < code.size() && IsWordChar(code[end]))
                ++end;
            const std::string name = code.substr(at, end - at);
            size_t before = at;
            while (before > 0 && code[before - 1] == ' ')
                --before;
            const bool isCase = before >= 4 && code.compare(before - 4, 4, "case") == 0;
            const bool isCompare = before >= 2 && code.compare(before - 2, 2, "==") == 0;
            size_t after = end;
            while (after < code.size() && code[after] == ' ')
                ++after;
            const bool isDefinition = after < code.size() && code[after] == '=' &&
                                      (after + 1 >= code.size() || code[after + 1] != '=');
            if (isCase || isCompare)
                ++handles[name];
            else if (!isDefinition)
                ++others[name];
            at = end;
        }
    }
    ASSERT_GT(handles.count("UM_SELECTION_CHANGED"), 0u);
    for (const auto& [name, count] : handles) {
        const bool sent = others.count(name) != 0;
        const bool listed = needsNoSender.count(name) != 0;
        EXPECT_TRUE(sent || listed) << name << " is handled (" << count << " times) but nothing sends or posts it";
        EXPECT_FALSE(sent && listed) << name << " has a sender now: take it off the list";
    }
}

// The program's start-up installs the production classes the table names:
// the views' host is the frame's, the document host and the services are
// the Qt ones.
TEST(HookWiring, TheProgramInstallsTheProductionHosts)
{
    shelltest::ShellEnv env;
    env.Install();
    env.WriteCurrentSettings();
    ShellApp app;
    FrameShellHost host;
    SetShellHost(&host);
    {
        ScopedUiServices ui(host.Ui());
        ScopedDocumentHost doc(host.DocHost());
        ASSERT_TRUE(app.InitInstance({shelltest::W(env.ExePath())}));
        EXPECT_NE(dynamic_cast<QtDocumentHost*>(GetDocumentHost()), nullptr);
        EXPECT_NE(dynamic_cast<QtUiServices*>(GetUiServices()), nullptr);
        ASSERT_NE(host.Frame(), nullptr);
        FrameViewHost* views = host.Frame()->Views();
        ASSERT_NE(views, nullptr);
        for (int number : {0, 1}) {
            CVornView* view = views->View(number);
            ASSERT_NE(view, nullptr);
            // The list's owner is the view, whose selection notices reach
            // the idle pass's queue through the frame's host.
            EXPECT_EQ(&view->List()->Owner(), static_cast<ListCtrlOwner*>(view));
        }
        // Both lists and the frame take part in the idle pass.
        EXPECT_GE(host.Idle().IdleWindowCount(), 3u);
        app.ExitInstance();
        host.DestroyWindows();
    }
    SetShellHost(nullptr);
}

} // namespace
