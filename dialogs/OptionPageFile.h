// The file page of the options dialog: saving at exit, after a change and at
// intervals, opening the last files at start-up, syncing at start-up, write
// verification, recurring tasks, the portable location check, daily backups,
// the encoding of saved files and the update of edited attachments.
#pragma once

#include "dialogs/OptionPage.h"

#include <cstdint>

class QCheckBox;
class QComboBox;

class COptionPageFile : public COptionPage {
public:
    static constexpr int kDialogId = 5111;

    explicit COptionPageFile(OptionsHost& host, QWidget* parent = nullptr);

    void SaveToProfile(CProfile& store) override;

    // The idle seconds before a save after a change: the typed text as a
    // number, 0 (also no number) giving 30, limited to 10..3600.
    static int32_t IdleSecondsOf(const QString& text);
    // The minutes between periodic saves: limited to 1..60.
    static int32_t IntervalMinutesOf(const QString& text);

    QCheckBox* Restore() const { return restore_; }
    QCheckBox* SaveAtExit() const { return save_at_exit_; }
    QCheckBox* SaveAfterChange() const { return save_after_change_; }
    QComboBox* IdleSeconds() const { return idle_seconds_; }
    QCheckBox* SaveAtIntervals() const { return save_at_intervals_; }
    QComboBox* IntervalMinutes() const { return interval_minutes_; }
    QCheckBox* AutoSync() const { return auto_sync_; }
    QCheckBox* Verify() const { return verify_; }
    QCheckBox* NoRecurring() const { return no_recurring_; }
    QCheckBox* NoLocationCheck() const { return no_location_check_; }
    QComboBox* Backup() const { return backup_; }
    QComboBox* Encoding() const { return encoding_; }
    QCheckBox* UpdateAttachments() const { return update_attachments_; }

private:
    void Load();
    void Refresh();

    QCheckBox* restore_ = nullptr;
    QCheckBox* save_at_exit_ = nullptr;
    QCheckBox* save_after_change_ = nullptr;
    QComboBox* idle_seconds_ = nullptr;
    QCheckBox* save_at_intervals_ = nullptr;
    QComboBox* interval_minutes_ = nullptr;
    QCheckBox* auto_sync_ = nullptr;
    QCheckBox* verify_ = nullptr;
    QCheckBox* no_recurring_ = nullptr;
    QCheckBox* no_location_check_ = nullptr;
    QComboBox* backup_ = nullptr;
    QComboBox* encoding_ = nullptr;
    QCheckBox* update_attachments_ = nullptr;
    QList<QWidget*> idle_row_;
    QList<QWidget*> interval_row_;
    // The stored backup count, kept for a list left without a choice.
    int32_t backup_read_ = 0;
};
