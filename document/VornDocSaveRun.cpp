// The save that does not hold the UI thread: its transfers run on the
// worker while the UI thread goes back to its events, and the save itself
// runs in one piece between them.
#include "document/VornDoc.h"

#include "document/DocumentLog.h"
#include "document/SaveTransfer.h"
#include "foundation/base/Clock.h"
#include "foundation/io/FileApi.h"
#include "foundation/text/Cp932.h"
#include "foundation/text/Unicode.h"


bool CVornDoc::StartSave(CTask* node, std::function<bool()> core, std::function<void(bool)> done)
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::StartSave");
    if (!node)
        node = current_file;
    if (save_run_ || !save_transfer || !node || !CheckFileInfo(node) || IsFileReadOnly(node) || save_as_active)
        return false;
    const OpenFileInfo& record = GetFileInfo(node);
    // A file that is gone or read-only goes through Save As, which
    // transfers nothing.
    if (record.path.empty() || !record.writable || !vt::IsRegularFile(NativePath(record.path)))
        return false;
    SaveSwitches switches;
    DecideSaveSwitches(record, node, switches);
    if (!switches.sync)
        return false;
    if (!save_transfer->BeginRun(record.path, record, switches))
        return false;
    save_transfers_given_up_ = false;
    save_run_ = std::make_unique<SaveRun>();
    save_run_->node = TaskPtr(node);
    save_run_->core = std::move(core);
    save_run_->done = std::move(done);
    return true;
}

bool CVornDoc::ContinueSave()
{
    if (!save_run_)
        return false;
    SaveRun& run = *save_run_;
    // A box the save shows runs the events, and with them the caller's
    // timer: the save goes on once the box is answered.
    if (run.stepping)
        return true;
    run.stepping = true;
    bool pending = save_transfer && save_transfer->StepRun();
    if (pending && IsSaveTransferTimeOver()) {
        // The end of the session does not wait for the server any longer:
        // the file was written before the transfers began. The trace says
        // whose server copy stays as it was. What follows an upload that
        // went through (the digest, the listing of the copy's folder) is
        // cut without a word: the server copy is up to date.
        if (!run.core_ran || save_transfer->RunWaitsForServerCopy()) {
            if (app::logfile* log = DocumentLog()) {
                const std::wstring path =
                    CheckFileInfo(run.node.get()) ? GetFileInfo(run.node.get()).path : std::wstring();
                log->write("the save's transfers are given up at the end of the session: %s",
                           Cp932FromWide(path).c_str());
            }
            run.given_up = true;
        }
        pending = false;
        if (!run.core_ran) {
            run.core_ran = true;
            const OpenFileInfo* record = CheckFileInfo(run.node.get()) ? &GetFileInfo(run.node.get()) : nullptr;
            run.saved = record != nullptr && record->changes == record->saved_changes;
        }
    }
    if (!pending && !run.core_ran) {
        // The server copy is here (or will not come): the save itself, in
        // one piece. Its upload only starts.
        run.core_ran = true;
        ScopeTrace trace(DocumentLog(), "CVornDoc::ContinueSave");
        run.saved = CheckFileInfo(run.node.get()) && run.core && run.core();
        pending = save_transfer && save_transfer->StepRun();
    }
    run.stepping = false;
    if (pending)
        return true;
    if (save_transfer)
        save_transfer->EndRun();
    const std::unique_ptr<SaveRun> ended = std::move(save_run_);
    save_transfers_given_up_ = ended->given_up;
    if (ended->done)
        ended->done(ended->saved);
    return false;
}

bool CVornDoc::IsSaveTransferTimeOver() const
{
    return save_transfer_limit_ != 0 && TickCountMs() >= save_transfer_limit_;
}
