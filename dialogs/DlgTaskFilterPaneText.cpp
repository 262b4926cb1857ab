/*
 * Edits a text comparison laid out as one row of controls. The constructor builds the row around a
 * fresh condition and then calls Load; StoreControls copies the controls back into that same
 * condition, and Valid does so on demand.
 */
#include "dialogs/DlgTaskFilterPaneText.h"

#include "model/FilterNames.h"
#include "model/TaskFilterConditionText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>

namespace {

TaskFilterConditionPtr NewCondition()
{
    TaskFilterConditionPtr condition = CTaskFilterConditionText::Create();
    auto* text = static_cast<CTaskFilterConditionText*>(condition.get());
    text->target = kTextTargetUser1;
    text->text.clear();
    text->negate = false;
    text->whole_word = false;
    return condition;
}

} // namespace

CDlgTaskFilterPaneText::CDlgTaskFilterPaneText(QWidget* parent)
    : CDlgTaskFilterPane(parent, NewCondition(), QStringLiteral("文字比較"))
{
    setObjectName(QStringLiteral("DlgTaskFilterPaneText"));
    target_ = AddList(filterpane::TextTargetItems(), "target");
    AddLabel(QStringLiteral("に"));
    text_ = new QLineEdit(this);
    text_->setObjectName(QStringLiteral("text"));
    Row()->addWidget(text_, 1);
    AddLabel(QStringLiteral("を"));
    compare_ = AddList(filterpane::ContainsItems(), "compare");
    whole_word_ = new QCheckBox(QStringLiteral("単語単位"), this);
    whole_word_->setObjectName(QStringLiteral("wholeWord"));
    Row()->addWidget(whole_word_);
    // Load touches all four controls, so it comes after the last one is created.
    Load();
}

void CDlgTaskFilterPaneText::Load()
{
    const auto& c = static_cast<const CTaskFilterConditionText&>(*Condition());
    // The target is found by an entry that begins with its name, not by its number.
    Select(target_, filterpane::IndexOfPrefix(filterpane::TextTargetItems(), GetTextTargetName(c.target)));
    Select(compare_, c.negate ? 1 : 0);
    text_->setText(QString::fromStdWString(c.text));
    whole_word_->setChecked(c.whole_word);
}

void CDlgTaskFilterPaneText::StoreControls()
{
    auto& c = static_cast<CTaskFilterConditionText&>(*Condition());
    ReadData(target_, c.target);
    // Index 0 means contains and 1 means does not contain; with nothing selected (-1) the old
    // negate value stays.
    if (compare_->currentIndex() >= 0)
        c.negate = compare_->currentIndex() != 0;
    c.text = text_->text().toStdWString();
    c.whole_word = whole_word_->isChecked();
}

// No input is refused, not even an empty text.
bool CDlgTaskFilterPaneText::Valid()
{
    StoreControls();
    return true;
}
