// The filter editor's pane for a text condition: target, text, "含む" or
// "含まない", and the whole-word switch (DlgTaskFilterPane.h).
#pragma once

#include "dialogs/DlgTaskFilterPane.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class CDlgTaskFilterPaneText : public CDlgTaskFilterPane {
public:
    explicit CDlgTaskFilterPaneText(QWidget* parent = nullptr);
    void Load() override;
    // Stores first, so that the editor sees the typed text.
    bool Valid() override;

    QComboBox* TargetList() const { return target_; }
    QLineEdit* TextEdit() const { return text_; }
    QComboBox* CompareList() const { return compare_; }
    QCheckBox* WholeWordCheck() const { return whole_word_; }

protected:
    void StoreControls() override;

private:
    QComboBox* target_ = nullptr;
    QLineEdit* text_ = nullptr;
    QComboBox* compare_ = nullptr;
    QCheckBox* whole_word_ = nullptr;
};
