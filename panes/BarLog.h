// The transfer log: the content of the pane "Network", a list of the jobs of
// the job queue (CBarLogListCtrl) that fills the pane. It polls the queue's
// change counter every 500 ms and whenever the frame reports transfer
// progress (UM_TRANSFER_LOG_CHANGED), at most one refresh per 500 ms, and
// rewrites only the rows of jobs that changed since its last look.
#pragma once

#include "shell/AppWindow.h"

#include <QFont>
#include <QWidget>

#include <cstdint>

class CBarLogListCtrl;
class CJobQueue;
class QTimer;

class CBarLog : public QWidget, public frame::AppWindow {
public:
    static constexpr uint64_t kRefreshMs = 500;

    // `queue` (may be null: the log stays empty) must outlive the log.
    explicit CBarLog(CJobQueue* queue, QWidget* parent = nullptr);
    ~CBarLog() override;

    // UM_TRANSFER_LOG_CHANGED refreshes when due, UM_FOCUS_NETWORK moves the
    // focus into the list when the log is visible; every message answers 0.
    intptr_t OnAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    // Refreshes when the last refresh lies 500 ms or more back (or the tick
    // went backwards); true when it refreshed.
    bool RefreshWhenDue();

    CBarLogListCtrl* List() const { return list_; }

private:
    void Refresh();

    bool ready_ = false;
    CBarLogListCtrl* list_ = nullptr;
    CJobQueue* queue_;
    uint32_t last_counter_ = 0;
    QTimer* timer_ = nullptr;
    uint64_t last_refresh_ = 0;
    QFont font_;
};
