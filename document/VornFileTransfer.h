// The application's file-transfer worker 0, which serves the document's
// saves: a FileTransfer whose poll hook pumps the splash window and refreshes
// the main frame's transfer progress. A save of the main window polls it in
// turns from the window's timer (CVornDoc::StartSave); the others wait.
#pragma once

#include "sync/FileTransfer.h"

class VornFileTransfer : public FileTransfer {
public:
    VornFileTransfer() = default;
    // Stops the worker before this part of the object goes.
    ~VornFileTransfer() override;
    // Refreshes the transfer-progress display through the document host when
    // the main window exists; true (go on waiting).
    bool OnPoll(TransferRequest& request) override;
};
