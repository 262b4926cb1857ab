// The deferred commit of typing in a property page: the first stored change
// of a burst notes the task, later ones only join their hints, and the burst
// is committed as one undo step when an edit control of the page loses the
// focus, at the first check more than 299 ms after the last change, or when
// the owner commits it (before it reloads for a broadcast, and when it is
// destroyed). A burst that ends with its task holding what it held when the
// burst began (a letter typed and deleted again) changed nothing: it is
// dropped, with no undo step, no new version and no mark on the file. While a
// change is pending the automatic save is held off.
#pragma once

#include "panes/AutoSaveHold.h"

#include <QMetaObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>

class CTask;
class CVornDoc;
class QWidget;
struct TASK_BASE;

class DeferredTaskCommit {
public:
    // The quiet time after the last change before the check commits, and
    // the period of the check.
    static constexpr uint64_t kQuietMs = 300;
    static constexpr int kCheckPeriodMs = 100;

    // Whether the task holds, in a field its page writes, anything else than
    // `before`, its image from the burst's start.
    using Differs = std::function<bool(const CTask& task, const TASK_BASE& before)>;

    // `doc` (may be null) must outlive the object; `sender` names the page
    // in its announcements; `differs` tells a burst that changed nothing
    // (without it every burst is a step).
    DeferredTaskCommit(CVornDoc* doc, const void* sender, Differs differs = {});
    // Commits a pending change.
    ~DeferredTaskCommit();
    DeferredTaskCommit(const DeferredTaskCommit&) = delete;
    DeferredTaskCommit& operator=(const DeferredTaskCommit&) = delete;

    // Runs the periodic check on a timer, and commits when the focus leaves
    // an edit control inside `page`.
    void Attach(QWidget* page);

    // One stored change of the burst, the task's fields already about to
    // change: notes the task unless a change is pending, joins the hint
    // (bitwise or) and restarts the quiet time.
    void Note(CTask* task, intptr_t hint);
    bool IsPending() const { return pending_; }
    intptr_t Hint() const { return hint_; }

    // Ends a pending burst: the document commits (one undo step) and, when it
    // committed, the change is announced with the joined hint. A burst whose
    // task holds what it held at the start is dropped unannounced. False when
    // nothing was pending.
    bool Commit();
    // The periodic check: commits when more than 299 ms have passed since
    // the last change.
    bool Check();

private:
    // The pending change is this burst's alone and its task holds what the
    // noted image holds.
    bool EndsWhereItBegan() const;

    CVornDoc* doc_;
    const void* sender_;
    Differs differs_;
    const CTask* task_ = nullptr; // the burst's task, while one is pending
    bool pending_ = false;
    intptr_t hint_ = 0;
    uint64_t last_change_ms_ = 0;
    std::optional<AutoSaveHold> hold_;
    QTimer timer_;
    QMetaObject::Connection focus_watch_;
};
