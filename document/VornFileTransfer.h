// The application's file-transfer worker 0, which serves the document's
// saves: a FileTransfer whose poll hook pumps the splash window and refreshes
// the main frame's transfer progress, so that both move while the UI thread
// waits for a transfer.
#pragma once

#include "sync/FileTransfer.h"

#include <functional>

class VornFileTransfer : public FileTransfer {
public:
    // What a requester does at each poll while it waits for a transfer: the
    // frame installs a hook that lets the window paint and its timers run
    // while the user's input waits (a save's transfers would otherwise hold
    // the window still for as long as the server takes). The hook is called
    // on every requester's thread and must itself do nothing off the UI
    // thread. Null: nothing.
    static void SetWaitHook(std::function<void()> hook);

    VornFileTransfer() = default;
    // Stops the worker before this part of the object goes.
    ~VornFileTransfer() override;
    // Refreshes the transfer-progress display through the document host when
    // the main window exists; true (go on waiting).
    bool OnPoll(TransferRequest& request) override;
};
