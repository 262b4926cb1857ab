#include "panes/DeferredTaskCommit.h"

#include "document/DocChange.h"
#include "document/TaskSnapshot.h"
#include "document/VornDoc.h"
#include "foundation/app/AppMessages.h"
#include "foundation/base/Clock.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QTextEdit>

#include <utility>
#include <vector>

namespace {

// The controls whose loss of focus ends a burst: the text edits.
bool IsEditControl(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) != nullptr || qobject_cast<const QTextEdit*>(widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

} // namespace

DeferredTaskCommit::DeferredTaskCommit(CVornDoc* doc, const void* sender, Differs differs)
    : doc_(doc), sender_(sender), differs_(std::move(differs))
{
    timer_.setInterval(kCheckPeriodMs);
    QObject::connect(&timer_, &QTimer::timeout, [this]() { Check(); });
}

DeferredTaskCommit::~DeferredTaskCommit()
{
    QObject::disconnect(focus_watch_);
    timer_.stop();
    // Closing the page is a way out of the edit as well: nothing noted is
    // left without its commit.
    Commit();
}

void DeferredTaskCommit::Attach(QWidget* page)
{
    timer_.start();
    focus_watch_ = QObject::connect(qApp, &QApplication::focusChanged, page, [this, page](QWidget* old, QWidget*) {
        if (old != nullptr && page->isAncestorOf(old) && IsEditControl(old))
            Commit();
    });
}

void DeferredTaskCommit::Note(CTask* task, intptr_t hint)
{
    if (doc_ == nullptr || task == nullptr)
        return;
    last_change_ms_ = TickCountMs();
    if (!pending_) {
        doc_->NoteTaskChange(task);
        task_ = task;
        pending_ = true;
        hold_.emplace();
    }
    hint_ |= hint;
}

bool DeferredTaskCommit::Commit()
{
    if (!pending_)
        return false;
    const intptr_t hint = hint_;
    const bool unchanged = EndsWhereItBegan();
    pending_ = false;
    hint_ = 0;
    task_ = nullptr;
    // Another change may have committed the noted image already; then there
    // is nothing left to announce.
    bool committed = false;
    if (unchanged)
        doc_->DiscardTaskChange();
    else
        committed = doc_->CommitTaskChange();
    hold_.reset();
    if (committed)
        AnnounceDocChange({hint == 1 ? DocChangeKind::Comment : DocChangeKind::Tasks, sender_, nullptr, nullptr});
    return true;
}

bool DeferredTaskCommit::EndsWhereItBegan() const
{
    if (!differs_)
        return false;
    // Only a change that holds nothing but this burst's task is dropped; one
    // that took in other tasks meanwhile is committed as it stands.
    const std::vector<TaskSnapshot>& images = doc_->pending_change.before_images;
    if (images.empty())
        return false;
    for (const TaskSnapshot& image : images)
        if (image.GetTask() != task_)
            return false;
    return !differs_(*images.front().GetTask(), images.front().data);
}

bool DeferredTaskCommit::Check()
{
    if (!pending_ || TickCountMs() - last_change_ms_ < kQuietMs)
        return false;
    return Commit();
}
