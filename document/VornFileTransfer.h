// The poll hook of the application's file-transfer worker 0: while the UI
// thread waits for a transfer, each poll refreshes the main frame's transfer
// progress. The transfer workers themselves come with the sync layer; their
// worker 0 asks this hook.
#pragma once

class VornFileTransfer {
public:
    virtual ~VornFileTransfer() = default;
    // Refreshes the transfer-progress display through the document host when
    // the main window exists; true (go on waiting).
    virtual bool OnPoll();
};
