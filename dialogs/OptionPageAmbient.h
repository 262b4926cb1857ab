// The environment page of the options dialog: start with the session, stay
// in the notification area, the size and clearing of the search history,
// the first day of the week, the hour at which the date changes, and
// network access.
#pragma once

#include "dialogs/OptionPage.h"

#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

class COptionPageAmbient : public COptionPage {
public:
    static constexpr int kDialogId = 165;

    explicit COptionPageAmbient(OptionsHost& host, QWidget* parent = nullptr);

    void SaveToProfile(CProfile& store) override;

    // The item of the date-change list for an offset of -12 to 12 hours.
    static std::wstring TimeOffsetItem(int hours);
    // The typed number of search-history entries, limited to 0..32 (text
    // that is no number gives 0).
    static int32_t HistorySizeOf(const QString& text);

    QGroupBox* SystemGroup() const { return system_group_; }
    QCheckBox* Startup() const { return startup_; }
    QCheckBox* Tray() const { return tray_; }
    QLineEdit* HistorySize() const { return history_size_; }
    QPushButton* ClearHistory() const { return clear_history_; }
    QComboBox* WeekStart() const { return week_start_; }
    QComboBox* TimeOffset() const { return time_offset_; }
    QCheckBox* InternetAccess() const { return internet_; }
    QCheckBox* CheckConnection() const { return check_connection_; }

private:
    void Load();
    void CoupleStartup();
    void OnStartupClicked();

    QGroupBox* system_group_ = nullptr;
    QCheckBox* startup_ = nullptr;
    QCheckBox* tray_ = nullptr;
    QLineEdit* history_size_ = nullptr;
    QPushButton* clear_history_ = nullptr;
    QComboBox* week_start_ = nullptr;
    QComboBox* time_offset_ = nullptr;
    QCheckBox* internet_ = nullptr;
    QCheckBox* check_connection_ = nullptr;
    int32_t week_read_ = 0;
    int32_t offset_read_ = 0;
};
