// The main window's title text, and the file whose state the title shows.
#pragma once

#include "model/Task.h"

#include <string>

class CVornDoc;

namespace frame {

// The marks of the title: those of the file it names.
struct TitleFileState {
    bool modified = false;  // the file holds changes not yet saved
    bool read_only = false; // the file is open read-only
    bool operator==(const TitleFileState&) const = default;
};

// The file the title names: the current file, or, while nothing is
// selected (no current file), the file `named` recorded as current last;
// null when there is none or it is no longer open.
CTask* TitleFileOf(const CVornDoc& doc, const TaskRef& named);

// The state of the file the title names: the current file, or, while
// nothing is selected (no current file), the file that was current last,
// whose name the title still shows; `named` keeps that file from one call
// to the next. No marks when the named file is no longer open.
TitleFileState TitleFileStateOf(CVornDoc& doc, TaskRef& named);

// With a document: its title, " *" while the current file is modified,
// " [読み取り専用]" while it is read-only, then " - " and the product name;
// without one the product name alone. The product name carries
// " (Portable)" in portable mode.
std::wstring FrameTitleText(bool hasDocument, const std::wstring& title, bool modified, bool readOnly);

} // namespace frame
