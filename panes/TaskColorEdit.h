// The colours and icon of the one selected task: whether it has any of its
// own (the frame's colour command shows that as its check), and the edit
// through the task colour dialog with one undo step.
#pragma once

class CVornDoc;

// True when exactly one task is selected and it has its own text colour,
// background colour or icon.
bool SelectedTaskHasOwnColor(const CVornDoc& doc);

// Opens the task colour dialog (GetPageDialogs) for the one selected task
// when the document lets its properties be edited (not a file node, not
// read-only), and after OK stores colours, flag and icon when any of them
// differs, as one committed change announced with no sender and hint -1.
// The flag goes to the dialog off for a folder and is stored as the dialog
// answers it, so OK on a folder clears a flag it carried. True when the task
// changed.
bool EditSelectedTaskColor(CVornDoc& doc);
