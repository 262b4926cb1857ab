// A guard that holds the automatic save off for its lifetime: made when an
// edit or a drag begins, it arms the countdown again however the edit ends
// (commit, focus loss, capture loss, the window closing).
#pragma once

class AutoSaveHold {
public:
    // Holds the countdown off through the document host.
    AutoSaveHold();
    // Arms the countdown again.
    ~AutoSaveHold();
    AutoSaveHold(const AutoSaveHold&) = delete;
    AutoSaveHold& operator=(const AutoSaveHold&) = delete;
};
