// The widget-free rules of the basic page: the mode of the shown task and
// what it enables, the priority of a radio button, the name text as stored,
// the name height, the state check boxes' dates, and whether the values the
// page holds differ from the task's.
#pragma once

#include "model/Task.h"

#include <string>

class CVornDoc;

namespace basicpage {

// 0 no single task, 1 read-only, 2 folder, 3 waiting on an unfinished
// predecessor, 4 an editable task.
enum Mode { kNoTask = 0, kReadOnly = 1, kFolder = 2, kWaiting = 3, kEditable = 4 };
Mode TaskMode(CVornDoc& doc, CTask* task);

struct Enabling {
    bool progress_check; // modes 2 and 4
    bool state_checks;   // mode 4
    bool text_editable;  // name and comment: modes 2 and 4
    bool priority;       // modes 0, 3 and 4: a read-only task shows it greyed
};
Enabling EnablingFor(Mode mode);

// Radio button index 0 to 4 for priority 2 down to -2 (-1: none).
inline int PriorityIndex(TaskPriority priority) { return 2 - priority; }
inline TaskPriority PriorityOfIndex(int index) { return static_cast<TaskPriority>(2 - index); }

// The name without "\r", "\n", "\t" and paragraph or line separators.
std::wstring StripName(const std::wstring& text);

// The name's height: at least the text height + 12, then within 20 to 80.
int ClampNameHeight(int height, int textHeight);

// How the name box shows the name in the `textArea` pixels inside its frame,
// with the text `topMargin` pixels down and lines `lineHeight` pixels high:
// as many whole lines as fit (at least one), the pixels below the last of
// them left blank so that no line shows cut in half, and whether the name
// wraps: only a box of two lines or more wraps; in a box of one line the
// name stays on its line and scrolls sideways to the caret.
struct NameLines {
    int lines = 1;
    int spare = 0; // blank pixels below the last whole line
    bool wrap = false;
    bool operator==(const NameLines&) const = default;
};
NameLines NameLinesFor(int textArea, int topMargin, int lineHeight);

// A value field's text: half-width, then its leading decimal number (0).
double ParseValueText(const std::wstring& text);

// What the page holds for the task.
struct PageValues {
    std::wstring name;
    std::wstring comment;
    bool formatted = false;
    std::string rtf;            // only when formatted
    int priority_index = -1;    // -1: none selected
    double current = 0.0;
    double start = 0.0;
    double end = 0.0;
};

struct Differences {
    bool name = false;
    bool comment = false;
    bool priority = false;
    bool values = false;
    bool Any() const { return name || comment || priority || values; }
    // 1 when only the comment differs, else -1.
    intptr_t Hint() const { return comment && !name && !priority && !values ? 1 : -1; }
};
Differences Compare(const PageValues& page, const CTask& task);

// Whether the task holds, in a field the page writes, anything else than
// `before`, as a task file holds the fields (the comment's caret and scroll,
// which no file holds, left out; a comment's line breaks with or without
// "\r" alike): a burst of typing that ends on what the task held changed
// nothing.
bool DiffersFrom(const CTask& task, const TASK_BASE& before);

// The state check boxes: which date they switch, and the change of a click
// (set: cleared; not set: today), made through the document's setters so
// that the actual dates stay consistent. False when the task may not take it.
enum class StateCheck { Begin, End, Stop };
bool IsStateSet(const CTask& task, StateCheck check);
bool ToggleState(CVornDoc& doc, CTask& task, StateCheck check);

} // namespace basicpage
