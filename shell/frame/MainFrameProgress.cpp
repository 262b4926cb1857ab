// MainFrame: the progress of long work on the UI thread. A copy of an
// attachment store, an import or a move of many tasks runs on the UI thread
// while the window's events wait, the user's keys and clicks included (they
// act after the work, in their order: MainFrameInput.cpp). The status bar
// shows how far the work has come meanwhile: it is painted at once each
// time, without the event loop (and the whole window once, when the
// display starts).
#include "shell/frame/MainFrame.h"

#include "shell/frame/VornStatusBar.h"

#include "foundation/base/Clock.h"

#include <QApplication>

void MainFrame::ShowWorkProgress(const std::wstring& text, uint64_t done, uint64_t total)
{
    if (total == 0) {
        if (work_shown_) {
            if (status_bar_ != nullptr)
                status_bar_->EndWork();
            QApplication::restoreOverrideCursor();
        }
        work_running_ = false;
        work_shown_ = false;
        return;
    }
    const uint64_t now = TickCountMs();
    if (!work_running_) {
        work_running_ = true;
        work_started_at_ = now;
    }
    // Quick work shows nothing; a shown display is painted again after a
    // while, and at the work's last step.
    if (!work_shown_ && now - work_started_at_ < kWorkQuietMs)
        return;
    if (work_shown_ && now - work_painted_at_ < kWorkPaintMs && done < total)
        return;
    if (status_bar_ == nullptr)
        return;
    const bool first = !work_shown_;
    if (first) {
        work_shown_ = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    work_painted_at_ = now;
    const int percent = static_cast<int>(done * 100 / total);
    status_bar_->ShowWork(QStringLiteral("%1  %2 / %3").arg(QString::fromStdWString(text)).arg(done).arg(total),
                          percent);
    // The whole window once: what a dialog that started the work (a file
    // chooser, 一括移動) covered until it closed is painted again.
    if (first)
        repaint();
}
