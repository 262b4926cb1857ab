/*
 * Ties a job list to a timer and to the frame's messages. Both end in RefreshWhenDue, which limits
 * the rate, and Refresh then hands the list the counter value kept from the pass before. ready_ is
 * set only once the list exists, since a refresh works on it.
 */
#include "panes/BarLog.h"

#include "foundation/app/AppMessages.h"
#include "foundation/base/Clock.h"
#include "panes/BarLogListCtrl.h"
#include "sync/JobQueue.h"
#include "view/SharedFonts.h"

#include <QTimer>
#include <QVBoxLayout>

CBarLog::CBarLog(CJobQueue* queue, QWidget* parent) : QWidget(parent), queue_(queue)
{
    setObjectName(QStringLiteral("5115"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    list_ = new CBarLogListCtrl(queue, this);
    layout->addWidget(list_);
    ready_ = true;
    fonts::InstallFontSubstitutions();
    font_ = QFont(QStringLiteral("MS UI Gothic"), 9);
    list_->setFont(font_);
    // Measures the shared widths; the first size of the list then chooses
    // the columns and lists the jobs.
    list_->SetupColumns(&font_);
    timer_ = new QTimer(this);
    timer_->setInterval(static_cast<int>(kRefreshMs));
    connect(timer_, &QTimer::timeout, this, [this]() { RefreshWhenDue(); });
    timer_->start();
}

CBarLog::~CBarLog() = default;

intptr_t CBarLog::OnAppMessage(uint32_t message, uintptr_t, intptr_t)
{
    switch (message) {
    case UM_TRANSFER_LOG_CHANGED: RefreshWhenDue(); break;
    case UM_FOCUS_NETWORK:
        if (isVisible())
            list_->setFocus();
        break;
    default: break;
    }
    return 0;
}

bool CBarLog::RefreshWhenDue()
{
    if (!ready_)
        return false;
    const uint64_t now = TickCountMs();
    // A tick at or below the last one skips this limit and refreshes, so a clock that went
    // backwards can't stall the log. After a refresh at 1000, 1499 is refused and 1500 passes.
    if (last_refresh_ < now && now - last_refresh_ < kRefreshMs)
        return false;
    last_refresh_ = now;
    Refresh();
    return true;
}

void CBarLog::Refresh()
{
    if (queue_ == nullptr)
        return;
    queue_->Lock();
    // Read before the rows are written and kept as the next threshold, so a job that changes in
    // between is written again rather than missed.
    const auto counter = static_cast<uint32_t>(queue_->GetChangeCounter());
    queue_->Unlock();
    if (list_->UpdateRows(last_counter_))
        list_->viewport()->update();
    last_counter_ = counter;
}
