// What a target taken from task data (a link in a comment, a shortcut's
// address) may open on the desktop: only http, https and mailto addresses and
// existing local files or folders. A file that could run (any execute bit, a
// ".desktop" launcher) is refused: opening a target never executes anything.
#pragma once

#include <string>

enum class DesktopTargetKind { Refused, Address, LocalFile, LocalFolder };

struct DesktopTarget {
    DesktopTargetKind kind = DesktopTargetKind::Refused;
    // The address as parsed, or the absolute local path.
    std::wstring target;
};

// Classifies the text (blanks around it ignored): an address whose parsed
// scheme is http or https (with a host) or mailto; a "file:" address or an
// absolute path naming an existing folder, or an existing file without any
// execute bit that is no ".desktop" launcher. Everything else is refused.
DesktopTarget ClassifyDesktopTarget(const std::wstring& text);
