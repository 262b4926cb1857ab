#include "dialogs/DlgTaskFilterPane.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

#include <cstdint>

CDlgTaskFilterPane::CDlgTaskFilterPane(QWidget* parent, TaskFilterConditionPtr condition, const QString& caption)
    : QWidget(parent), condition_(std::move(condition)), caption_(caption)
{
    setWindowTitle(caption_);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
}

TaskFilterConditionPtr CDlgTaskFilterPane::Store()
{
    StoreControls();
    return condition_;
}

void CDlgTaskFilterPane::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape stay in the pane: the editor's OK and Cancel are its
    // buttons, not keys typed into a condition.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: event->accept(); return;
    default: QWidget::keyPressEvent(event);
    }
}

QComboBox* CDlgTaskFilterPane::AddList(const std::vector<filterpane::Item>& items, const char* name)
{
    auto* list = new QComboBox(this);
    list->setObjectName(QString::fromLatin1(name));
    for (const filterpane::Item& item : items)
        list->addItem(QString::fromStdWString(item.label), item.data);
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    row_->addWidget(list);
    return list;
}

void CDlgTaskFilterPane::AddLabel(const QString& text) { row_->addWidget(new QLabel(text, this)); }

bool CDlgTaskFilterPane::ReadData(const QComboBox* list, int32_t& value)
{
    if (list->currentIndex() < 0)
        return false;
    value = list->currentData().toInt();
    return true;
}

void CDlgTaskFilterPane::Select(QComboBox* list, int index) { list->setCurrentIndex(index); }

void CDlgTaskFilterPane::SelectComboByValue(QComboBox* list, int32_t value, int32_t bias)
{
    // A value read from a filter file may lie anywhere in its range.
    const int64_t data = static_cast<int64_t>(value) + bias;
    int index = data >= INT32_MIN && data <= INT32_MAX ? list->findData(static_cast<int>(data)) : -1;
    if (index < 0)
        index = list->findData(bias);
    list->setCurrentIndex(index);
}
