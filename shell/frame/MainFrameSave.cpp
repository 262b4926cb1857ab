// MainFrame: saves that wait for the server without holding the window. The
// document's save run (CVornDoc::StartSave) downloads and uploads on the
// transfer worker while the window goes on with its events; a timer carries
// the run on, the status bar shows the transfer, and every command that
// would change the document or the open files waits until the save ends.
#include "shell/frame/MainFrame.h"

#include "shell/frame/AutoSaveClock.h"
#include "shell/frame/FrameTrace.h"

#include "document/DocChange.h"
#include "document/SaveTransfer.h"
#include "document/VornDoc.h"
#include "foundation/app/UiServices.h"
#include "foundation/base/Clock.h"
#include "foundation/text/Cp932.h"
#include "model/Task.h"
#include "view/ViewCommandActions.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QSplitter>
#include <QTimer>

#include <utility>

using namespace frame;

namespace {

// How often the running save looks at its transfer: the window's events
// come in between.
constexpr int kSaveStepMs = 15;
// How long the end of the session waits for the server copies of the
// synchronised files (their merge and upload) once every file is written.
constexpr uint64_t kSessionEndTransferMs = 8000;
// The caption of the box that names the server copies the session manager's
// save left as they were, as that of a failed upload.
constexpr wchar_t kUploadsGivenUpCaption[] = L"Vorn.5 Internet Sync";

} // namespace

bool MainFrame::IsSaving() const { return doc_ != nullptr && doc_->IsSaveRunning(); }

bool MainFrame::RunsDuringSave(int id)
{
    // The close waits for the save.
    return id == kIdAppExit || OnlyShapesTheWindow(id);
}

bool MainFrame::StartFrameSave(CTask* node, std::function<bool()> core, std::function<void(bool)> after)
{
    if (doc_ == nullptr || !ready_ || closing_)
        return false;
    if (!doc_->StartSave(node, std::move(core), std::move(after)))
        return false;
    Trace("StartFrameSave");
    if (save_timer_ == nullptr) {
        save_timer_ = new QTimer(this);
        save_timer_->setInterval(kSaveStepMs);
        connect(save_timer_, &QTimer::timeout, this, [this]() { OnSaveStep(); });
    }
    save_timer_->start();
    ApplySaveLock(true);
    UpdateSyncProgress();
    return true;
}

void MainFrame::OnSaveStep()
{
    // The end of a run may close a file or open one, as a command does.
    const CommandScope scope(*this);
    if (doc_ != nullptr)
        doc_->ContinueSave();
    UpdateSyncProgress();
    // The end of one run may have started the next (the auto-save's).
    if (IsSaving())
        return;
    if (save_timer_ != nullptr)
        save_timer_->stop();
    ApplySaveLock(false);
    // The field enabled again takes the focus a close gave back to it.
    if (const QPointer<QWidget> field = std::exchange(field_after_save_, nullptr);
        field && field->isVisible() && field->isEnabled())
        field->setFocus(Qt::OtherFocusReason);
    if (close_after_save_ || close_resumes_) {
        // The close asked during the save asks its questions now; the
        // close that waited for its own save asks about the files after it.
        const bool resumes = close_resumes_;
        close_after_save_ = false;
        auto_save_queue_.clear();
        const bool exit = resumes ? close_save_exit_ : exit_after_save_;
        QTimer::singleShot(0, this, [this, exit, resumes]() {
            exit_requested_ = exit;
            close_resumes_ = resumes;
            close();
            close_resumes_ = false;
        });
        close_resumes_ = false;
        return;
    }
    for (const std::wstring& path : std::exchange(opens_after_save_, {}))
        OpenDocumentFile(path);
    RunSessionUploads();
    RunAutoSaveQueue();
}

void MainFrame::ApplySaveLock(bool saving)
{
    if (saving == save_locked_) {
        RefreshCommands();
        return;
    }
    save_locked_ = saving;
    // The views and panes change the document at a key or a click: they
    // take no input while the save runs; the window still paints them.
    if (QWidget* centre = centralWidget())
        centre->setEnabled(!saving);
    for (QDockWidget* dock : panes_)
        if (dock != nullptr && dock->widget() != nullptr)
            dock->widget()->setEnabled(!saving);
    RefreshCommands();
}

void MainFrame::RunAutoSaveQueue()
{
    AutoSaveClock& clock = GetAutoSaveClock();
    while (!auto_save_queue_.empty() && doc_ != nullptr && !IsSaving()) {
        CTask* node = auto_save_queue_.front();
        auto_save_queue_.pop_front();
        // The file may have been closed since it was queued.
        if (!doc_->CheckFileInfo(node))
            continue;
        auto core = [this, node, &clock]() {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            clock.idle_auto_save_active = true;
            const bool saved = doc_->SaveDocument(node, L"");
            clock.idle_auto_save_active = false;
            QApplication::restoreOverrideCursor();
            return saved;
        };
        if (StartFrameSave(node, core, {}))
            return;
        core();
    }
}

void MainFrame::AfterSaveCommand(size_t noticesBefore)
{
    router_.SendAppMessage(UM_DOCUMENT_SAVED, reinterpret_cast<uintptr_t>(this), 0);
    // The windows show the saved tasks once: the document already told
    // them when the save changed the tasks (a merge, a new file name).
    if (router_.TaskNoticeCount() == noticesBefore)
        AnnounceTasksChanged();
    router_.SendAppMessage(UM_SELECTION_CHANGED, 0, 0);
}

QPointer<QWidget> MainFrame::LeaveFieldBeforeClose()
{
    QWidget* focus = QApplication::focusWidget();
    // A modal window's field is no field of the window that closes.
    if (focus == nullptr || QApplication::activeModalWidget() != nullptr)
        return nullptr;
    focus->clearFocus();
    return focus;
}

MainFrame::CloseQuestions MainFrame::AskCloseQuestions()
{
    if (!close_resumes_) {
        // Edits in working copies first, so that the files' questions
        // cover what was written back; at the end of the session they stay
        // for the next start.
        if (!unattended_close_ && !doc_->AskChangedWorkingCopies(nullptr))
            return CloseQuestions::kRefused;
        const std::vector<CTask*> files = doc_->BeginCloseQuestions();
        close_questions_.assign(files.begin(), files.end());
    }
    close_resumes_ = false;
    auto start = [this](CTask* node, std::function<bool()> core) {
        const bool exit = exit_requested_;
        if (!StartFrameSave(node, std::move(core), [this](bool saved) { OnCloseSaveEnded(saved); }))
            return false;
        Trace("close waits for the save");
        close_save_ = true;
        close_save_exit_ = exit;
        close_save_node_ = node;
        return true;
    };
    while (!close_questions_.empty()) {
        CTask* node = close_questions_.front();
        close_questions_.pop_front();
        // A file closed meanwhile is not asked about.
        if (!doc_->CheckFileInfo(node))
            continue;
        if (unattended_close_ && (DeclinedAtSessionEnd(node) || KeptAtSessionEnd(node)))
            continue;
        switch (doc_->AskSaveModified(node, start)) {
        case CVornDoc::ModifiedAnswer::kAnswered: break;
        case CVornDoc::ModifiedAnswer::kSaveStarted: return CloseQuestions::kSaving;
        case CVornDoc::ModifiedAnswer::kRefused:
            // Nobody can choose a name or mend a failed save now: the
            // tasks are kept, and the close goes on.
            if (unattended_close_) {
                KeepUnsavedFile(node);
                break;
            }
            close_questions_.clear();
            return CloseQuestions::kRefused;
        }
    }
    // At the end of the session every file was written first; the merge
    // with the server copies and the uploads follow while the time lasts.
    while (unattended_close_ && !session_uploads_.empty()) {
        CTask* node = session_uploads_.front();
        session_uploads_.pop_front();
        if (!doc_->CheckFileInfo(node))
            continue;
        if (doc_->IsSaveTransferTimeOver()) {
            // Nobody is there to read a box: the trace names each file
            // whose server copy stays as it was.
            Trace("the end of the session leaves the server copies as they are");
            TraceUploadGivenUp(node);
            for (CTask* rest : std::exchange(session_uploads_, {}))
                TraceUploadGivenUp(rest);
            break;
        }
        if (start(node, [this, node]() { return doc_->SaveDocument(node, L""); }))
            return CloseQuestions::kSaving;
    }
    return CloseQuestions::kAnswered;
}

void MainFrame::OnCloseSaveEnded(bool saved)
{
    close_save_ = false;
    CTask* const node = std::exchange(close_save_node_, nullptr);
    if (saved || unattended_close_) {
        // A file written before its transfers has nothing left to keep.
        if (!saved && node != nullptr && doc_->CheckFileInfo(node) &&
            doc_->GetFileInfo(node).changes != doc_->GetFileInfo(node).saved_changes)
            KeepUnsavedFile(node);
        // OnSaveStep lets the close go on once the save has ended.
        close_resumes_ = true;
        return;
    }
    // A save that failed or was cancelled keeps the window, as a refused
    // question does, and the edits declined at the close; the next close
    // asks again.
    if (doc_ != nullptr)
        doc_->KeepDeclinedWorkingCopies();
    close_questions_.clear();
    close_save_exit_ = false;
    exit_requested_ = false;
    // The field the close left takes the focus back once the lock lifts.
    field_after_save_ = std::exchange(close_left_field_, nullptr);
}

void MainFrame::CloseUnattended(std::function<void()> closed)
{
    Trace("close at the end of the session");
    unattended_close_ = true;
    unattended_closed_ = std::move(closed);
    exit_requested_ = true;
    if (doc_ != nullptr) {
        doc_->unattended = true;
        // A close asked about before and not gone ahead declined nothing:
        // its edits stay for the next start.
        doc_->KeepDeclinedWorkingCopies();
    }
    if (closing_) {
        if (unattended_closed_)
            std::exchange(unattended_closed_, {})();
        return;
    }
    if (doc_ != nullptr && !session_files_written_) {
        session_files_written_ = true;
        // A save's own core that runs now (its box ran the events) writes
        // its file itself; the close waits for it.
        if (!doc_->IsSaveCoreRunning())
            WriteFilesAtSessionEnd();
        // The bound runs from the session manager's request to save, when
        // that began the transfers.
        if (session_transfer_deadline_ == 0)
            session_transfer_deadline_ = TickCountMs() + kSessionEndTransferMs;
        doc_->LimitSaveTransfers(session_transfer_deadline_);
    }
    // A save that runs now ends first; the close follows it (OnSaveStep).
    close();
}

void MainFrame::WriteFilesAtSessionEnd()
{
    // Nothing waits for the server here: a kill that follows the session
    // manager's wait finds every change on disk, in its own file or kept.
    for (CTask* node : doc_->BeginCloseQuestions()) {
        if (!doc_->CheckFileInfo(node) || DeclinedAtSessionEnd(node))
            continue;
        const OpenFileInfo& record = doc_->GetFileInfo(node);
        if (record.changes == record.saved_changes)
            continue;
        SaveSwitches switches;
        doc_->DecideSaveSwitches(record, node, switches);
        doc_->local_save_only = true;
        const CVornDoc::ModifiedAnswer answer = doc_->AskSaveModified(node, {});
        doc_->local_save_only = false;
        if (!doc_->CheckFileInfo(node))
            continue;
        if (answer == CVornDoc::ModifiedAnswer::kRefused) {
            KeepUnsavedFile(node);
            kept_changes_[node] = doc_->GetFileInfo(node).changes;
        } else if (switches.sync) {
            session_uploads_.push_back(node);
        }
    }
}

bool MainFrame::AskBeforeSessionEnd()
{
    declined_changes_.clear();
    // A running save or a close on its way asks its own questions.
    if (doc_ == nullptr || closing_ || IsSaving() || unattended_close_)
        return true;
    // As at the end without anybody there: a file answered はい is written
    // at once, before anything goes to the server, so that the end that
    // follows finds every change on disk; the synchronised ones then take
    // their server copies in steps, the window going on, within the
    // session's bound.
    std::deque<CTask*> transfers;
    for (CTask* node : doc_->BeginCloseQuestions()) {
        if (!doc_->CheckFileInfo(node))
            continue;
        const OpenFileInfo& before = doc_->GetFileInfo(node);
        const bool changed = before.changes != before.saved_changes;
        SaveSwitches switches;
        doc_->DecideSaveSwitches(before, node, switches);
        doc_->local_save_only = true;
        const CVornDoc::ModifiedAnswer answer = doc_->AskSaveModified(node, {});
        doc_->local_save_only = false;
        if (answer == CVornDoc::ModifiedAnswer::kRefused) {
            declined_changes_.clear();
            // The session goes on: the files answered はい so far were
            // written without their server copies, which follow now as
            // after any save of a synchronised file, as long as they need.
            session_uploads_.insert(session_uploads_.end(), transfers.begin(), transfers.end());
            RunSessionUploads();
            return false;
        }
        if (!doc_->CheckFileInfo(node))
            continue;
        const OpenFileInfo& record = doc_->GetFileInfo(node);
        if (record.changes != record.saved_changes)
            declined_changes_[node] = record.changes;
        else if (changed && switches.sync)
            transfers.push_back(node);
    }
    if (!transfers.empty()) {
        session_uploads_.insert(session_uploads_.end(), transfers.begin(), transfers.end());
        session_transfer_deadline_ = TickCountMs() + kSessionEndTransferMs;
        doc_->LimitSaveTransfers(session_transfer_deadline_);
        RunSessionUploads();
    }
    return true;
}

void MainFrame::RunSessionUploads()
{
    // The close at the end of the session takes them on itself.
    if (doc_ == nullptr || unattended_close_ || closing_)
        return;
    while (!session_uploads_.empty() && !IsSaving()) {
        CTask* node = session_uploads_.front();
        session_uploads_.pop_front();
        if (!doc_->CheckFileInfo(node))
            continue;
        if (doc_->IsSaveTransferTimeOver()) {
            Trace("the session's end leaves the server copies as they are");
            NoteUploadGivenUp(node);
            for (CTask* rest : std::exchange(session_uploads_, {}))
                NoteUploadGivenUp(rest);
            break;
        }
        if (StartFrameSave(node, [this, node]() { return doc_->SaveDocument(node, L""); },
                           [this, node](bool) {
                               if (doc_->SaveTransfersGivenUp())
                                   NoteUploadGivenUp(node);
                           }))
            return;
    }
    if (session_uploads_.empty() && !IsSaving()) {
        // The session went on: the next saves wait for the server as long
        // as they need.
        if (session_transfer_deadline_ != 0) {
            session_transfer_deadline_ = 0;
            doc_->LimitSaveTransfers(0);
        }
        TellUploadsGivenUp();
    }
}

void MainFrame::TraceUploadGivenUp(CTask* node)
{
    if (doc_ != nullptr && doc_->CheckFileInfo(node))
        Trace("the server copy was not brought up to date: " + Cp932FromWide(doc_->GetFileInfo(node).path));
}

void MainFrame::NoteUploadGivenUp(CTask* node)
{
    if (doc_ == nullptr || !doc_->CheckFileInfo(node))
        return;
    TraceUploadGivenUp(node);
    uploads_given_up_.push_back(doc_->GetFileInfo(node).path);
}

void MainFrame::TellUploadsGivenUp()
{
    if (uploads_given_up_.empty())
        return;
    // The box comes once the window is back at its events; a session that
    // ends meanwhile has nobody to read it, and the trace has the files.
    QTimer::singleShot(0, this, [this, files = std::exchange(uploads_given_up_, {})]() {
        if (unattended_close_ || closing_)
            return;
        std::wstring list;
        for (const std::wstring& path : files)
            list += path + L"\n";
        ShowSystemMessageBox(kUploadsGivenUpCaption,
                             L"デスクトップから求められた保存で、サーバーへの転送が時間内に終わりませんでした。\n"
                             L"次のファイルは、サーバー上のファイルが更新されていません。\n\n" +
                                 list + L"\n上書き保存すると、変更がサーバーに送られます。",
                             MsgIcon::Warning, MsgButtons::Ok);
    });
}

bool MainFrame::StartUploadWait()
{
    if (uploads_waited_ || doc_ == nullptr)
        return false;
    uploads_waited_ = true;
    // The pending list is on disk before the wait: a kill during it loses
    // no upload.
    doc_->NoteEndedUploads();
    if (doc_->AttachmentUploadsUnderWay().empty())
        return false;
    Trace("the end waits for the attachments' uploads");
    upload_wait_deadline_ = TickCountMs() + kSessionEndTransferMs;
    if (upload_wait_timer_ == nullptr) {
        upload_wait_timer_ = new QTimer(this);
        upload_wait_timer_->setInterval(kSaveStepMs);
        connect(upload_wait_timer_, &QTimer::timeout, this, [this]() { OnUploadWaitStep(); });
    }
    upload_wait_timer_->start();
    ApplySaveLock(true);
    UpdateSyncProgress();
    return true;
}

void MainFrame::OnUploadWaitStep()
{
    UpdateSyncProgress();
    std::vector<std::wstring> left = doc_ != nullptr ? doc_->AttachmentUploadsUnderWay() : std::vector<std::wstring>{};
    // At the end of the session its own bound counts, when it ends first.
    uint64_t deadline = upload_wait_deadline_;
    if (session_transfer_deadline_ != 0 && session_transfer_deadline_ < deadline)
        deadline = session_transfer_deadline_;
    if (!left.empty() && TickCountMs() < deadline)
        return;
    upload_wait_timer_->stop();
    ApplySaveLock(false);
    if (doc_ != nullptr) {
        doc_->NoteEndedUploads();
        // The uploads still under way at the end may have ended meanwhile.
        left = doc_->AttachmentUploadsUnderWay();
    }
    if (!left.empty()) {
        // They stay in the list of pending uploads, which the next start
        // takes up once their files are open.
        Trace("the end leaves attachments' uploads for the next start");
        for (const std::wstring& line : left)
            Trace("an attachment's upload was given up at the end: " + Cp932FromWide(line));
        if (!unattended_close_) {
            constexpr size_t kNamesShown = 10;
            std::wstring list;
            for (size_t i = 0; i < left.size() && i < kNamesShown; ++i)
                list += left[i] + L"\n";
            if (left.size() > kNamesShown)
                list += L"ほか" + std::to_wstring(left.size() - kNamesShown) + L"件\n";
            ShowSystemMessageBox(kUploadsGivenUpCaption,
                                 L"次の添付ファイルは、終了までにサーバーへの転送が終わりませんでした。\n\n" + list +
                                     L"\n次に起動してタスクファイルを開いたときに、サーバーに送ります。",
                                 MsgIcon::Warning, MsgButtons::Ok);
        }
    }
    // The close goes on with the questions all answered (unless the end
    // of the session closed the window while the box stood).
    QTimer::singleShot(0, this, [this]() {
        if (closing_)
            return;
        close_resumes_ = true;
        close();
        close_resumes_ = false;
    });
}

bool MainFrame::DeclinedAtSessionEnd(CTask* node) const
{
    const auto declined = declined_changes_.find(node);
    return declined != declined_changes_.end() && doc_->GetFileInfo(node).changes == declined->second;
}

bool MainFrame::KeptAtSessionEnd(CTask* node) const
{
    const auto kept = kept_changes_.find(node);
    return kept != kept_changes_.end() && doc_->GetFileInfo(node).changes == kept->second;
}

void MainFrame::KeepUnsavedFile(CTask* node)
{
    if (doc_ == nullptr || !doc_->CheckFileInfo(node))
        return;
    // The document's trace lines say where the tasks went, or that they
    // could not be kept.
    if (!doc_->KeepUnsavedFile(node))
        Trace("the tasks of a file could not be kept");
}
