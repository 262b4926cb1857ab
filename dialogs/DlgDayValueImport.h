// CDlgDayValueImport: the dialog "休日設定 - プリセット読込" in which the user
// checks holiday presets of the preset list. It only chooses; merging the
// presets' rules is the opener's work. Presets that cannot be read are not
// offered, and a message box (through UiServices) names them when the list
// is loaded. UI thread only.
#pragma once

#include "model/Calendar.h"

#include <QDialog>

#include <string>
#include <vector>

class QListWidget;
class QPlainTextEdit;
class QPushButton;

class CDlgDayValueImport : public QDialog {
public:
    explicit CDlgDayValueImport(QWidget* parent = nullptr);

    // Before the dialog is shown (all optional): the caption, the message
    // above the list (hidden when empty), the OK button's text, the date
    // limit (only newer presets are loaded, and every row starts checked),
    // the presets to offer (loaded from the list file when empty) and the
    // list file (GetCalendarListPath() by default).
    void SetCaption(const std::wstring& caption) { caption_ = caption; }
    void SetMessage(const std::wstring& message) { message_ = message; }
    void SetOkText(const std::wstring& text) { ok_text_ = text; }
    void SetDateLimit(const DateValue& limit) { limit_ = limit; }
    void SetPresets(std::vector<CalendarPtr> presets) { presets_ = std::move(presets); }
    void SetListPath(const std::wstring& path) { list_path_ = path; }

    // The presets of the checked rows, from the last row shown up to the
    // first, after OK; empty otherwise.
    const std::vector<CalendarPtr>& Chosen() const { return chosen_; }

    // Fills the controls (also done when the dialog is first shown).
    void Initialise();
    QListWidget* List() const { return list_; }
    QPlainTextEdit* MessageEdit() const { return message_edit_; }
    QPushButton* OkButton() const { return ok_; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::wstring caption_;
    std::wstring message_;
    std::wstring ok_text_;
    DateValue limit_ = DateValue::Null();
    std::vector<CalendarPtr> presets_;
    std::wstring list_path_;
    std::vector<CalendarPtr> chosen_;
    bool initialised_ = false;
    QPlainTextEdit* message_edit_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
