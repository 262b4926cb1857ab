/*
 * Lays out a line edit beside two small arrow buttons and steps the number in it. Both buttons go
 * through Step, which reads the edit's text afresh each time, so the edit is the only place where
 * the number is held.
 */
#include "dialogs/NumberSpinEdit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

NumberSpinEdit::NumberSpinEdit(int spinLow, int spinHigh, QWidget* parent)
    : QWidget(parent), low_(spinLow), high_(spinHigh)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    edit_ = new QLineEdit(this);
    edit_->setMaximumWidth(56);
    edit_->setAlignment(Qt::AlignRight);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(0);
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    // With auto-repeat, a button held down keeps sending clicked, and each one runs Step.
    for (QToolButton* b : {up_, down_}) {
        b->setAutoRepeat(true);
        b->setFixedSize(16, 11);
        buttons->addWidget(b);
    }
    layout->addWidget(edit_);
    layout->addLayout(buttons);
    layout->addStretch(1);
    connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

QString NumberSpinEdit::Text() const { return edit_->text(); }

void NumberSpinEdit::SetNumber(int value) { edit_->setText(QString::number(value)); }

void NumberSpinEdit::Step(int delta)
{
    bool ok = false;
    const int value = edit_->text().trimmed().toInt(&ok);
    // The clamp follows the step: in a range of 1 to 31, typed 40 stepped down is 39 and becomes
    // 31.
    SetNumber(std::clamp(ok ? value + delta : low_, low_, high_));
}
