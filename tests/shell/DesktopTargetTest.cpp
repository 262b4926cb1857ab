/*
 * Checks which texts may be handed to the desktop to open. ClassifyDesktopTarget sorts a text into
 * web or mail address, local file, local folder or refused, first on fixed strings and then on
 * real files in a temporary folder. Whatever would run a program is refused, even through a link
 * or a file address.
 */
#include "shell/DesktopTarget.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

TEST(DesktopTarget, OnlyWebAndMailAddressesAreOpened)
{
    struct Case {
        std::wstring text;
        DesktopTargetKind kind;
    };
    // Blanks around an address are ignored and the scheme may be in capitals, but a host or mail
    // recipient must follow. Relative and missing paths are refused like unknown schemes.
    const Case cases[] = {
        {L"https://example.com/a?b=1", DesktopTargetKind::Address},
        {L"  http://example.com/  ", DesktopTargetKind::Address},
        {L"HTTPS://EXAMPLE.COM/", DesktopTargetKind::Address},
        {L"mailto:someone@example.com", DesktopTargetKind::Address},
        {L"http:///nohost", DesktopTargetKind::Refused},
        {L"mailto:", DesktopTargetKind::Refused},
        {L"javascript:alert(1)", DesktopTargetKind::Refused},
        {L"ftp://example.com/file", DesktopTargetKind::Refused},
        {L"smb://server/share", DesktopTargetKind::Refused},
        {L"help://index", DesktopTargetKind::Refused},
        {L"relative/file.txt", DesktopTargetKind::Refused},
        {L"", DesktopTargetKind::Refused},
        {L"/no/such/file", DesktopTargetKind::Refused},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyDesktopTarget(c.text).kind, c.kind) << std::string(c.text.begin(), c.text.end());
}

TEST(DesktopTarget, LocalFilesAndFoldersOpenButNothingThatRuns)
{
    testsupport::TempDir dir;
    const std::string document = dir.file("memo.txt");
    const std::string program = dir.file("tool.sh");
    const std::string launcher = dir.file("start.desktop");
    const std::string link = dir.file("link-to-tool");
    // All three files get the same script text, so the differing results come from the name and
    // the mode, not from the content.
    for (const std::string& path : {document, program, launcher})
        std::ofstream(path) << "#!/bin/sh\necho hi\n";
    ::chmod(program.c_str(), 0744);
    // The link's own name says nothing about a program; it is refused because of the executable
    // file it leads to.
    ASSERT_EQ(::symlink(program.c_str(), link.c_str()), 0);
    // Widening byte by byte is right only for ASCII paths.
    auto wide = [](const std::string& s) { return std::wstring(s.begin(), s.end()); };

    struct Case {
        std::wstring text;
        DesktopTargetKind kind;
    };
    const Case cases[] = {
        {wide(document), DesktopTargetKind::LocalFile},
        {L"file://" + wide(document), DesktopTargetKind::LocalFile},
        {wide(dir.path()), DesktopTargetKind::LocalFolder},
        {wide(program), DesktopTargetKind::Refused},
        {wide(launcher), DesktopTargetKind::Refused},
        {wide(link), DesktopTargetKind::Refused},
        {L"file://" + wide(program), DesktopTargetKind::Refused},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyDesktopTarget(c.text).kind, c.kind) << std::string(c.text.begin(), c.text.end());
    // The kind alone is not enough for a caller: the path to open is returned as well, here
    // unchanged.
    EXPECT_EQ(ClassifyDesktopTarget(wide(document)).target, wide(document));
}
