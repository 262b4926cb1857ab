// The file page "ファイル" of the file property: the open task file that
// holds the one selected task (name, folder as a link, size, creation and
// modification time, identification text) and its two switches, the
// file's holiday calendar and the synchronisation with a server, with the
// button that opens the sync settings. A switch or changed settings save
// the file at once through FilePageHost. The page reloads on a selection
// change even while hidden and ignores task changes.
#pragma once

#include "panes/PropPage.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CHyperLink;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CPropPageFile : public CPropPage {
public:
    static constexpr int kDialogId = 5107;

    explicit CPropPageFile(CVornDoc* doc, QWidget* parent = nullptr);
    ~CPropPageFile() override;

    // The controls by their dialog ids (1196 name, 1235 location link,
    // 1198 size, 1199 creation, 1200 modification, 1212 identification).
    QString FieldText(int id) const;
    QCheckBox* HolidayCheck() const { return holiday_; }
    QCheckBox* SyncCheck() const { return sync_; }
    QPushButton* SettingsButton() const { return settings_; }
    CHyperLink* Link() const { return link_.get(); }

    // The handlers of the two switches and the button.
    void ToggleHoliday();
    void ToggleSync();
    void EditSyncSettings();

protected:
    void OnModifiedTask(const void* sender) override;
    void OnSelchangeTask(uintptr_t sender) override;
    void OnSettingsChanged() override;
    void OnDocumentSaved() override;
    void UpdatePage() override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The file node of the first selected task, when the task may change
    // its file's settings (a task, a file node that is not read-only).
    CTask* EditableFileTask() const;
    // What every switch does after changing the record: no undo across the
    // change, the file saved.
    void SaveAfterSwitch();
    void SetLinkColours();
    void Layout();

    QLabel* icon_;
    QLineEdit* name_;
    QLabel* location_label_;
    QLabel* location_;
    std::unique_ptr<CHyperLink> link_;
    QLabel* labels_[4];
    QLineEdit* size_;
    QLineEdit* created_;
    QLineEdit* modified_;
    QLineEdit* identification_;
    QCheckBox* holiday_;
    QCheckBox* sync_;
    QPushButton* settings_;
    std::vector<std::pair<QPoint, QPoint>> separators_;
    bool initialised_ = false;
};
