/*
 * Fills a grid of name and value edits from the selected task's properties and writes typed text
 * back into them. UpdatePage loads the values and remembers their task in shown_; StoreToTask runs
 * on user typing and stores nothing unless the selection is still that task. Changes go through
 * deferred_, which is told of the task before the write. A notification from elsewhere first
 * commits the pending burst and then reloads, so typed text is settled before the fields are
 * refilled.
 */
#include "panes/PropPageDetails.h"

#include "document/VornDoc.h"
#include "foundation/app/AppFolders.h"
#include "foundation/app/ErrorBox.h"
#include "foundation/app/VornApp.h"
#include "foundation/settings/Profile.h"
#include "foundation/text/Numbers.h"
#include "model/Task.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr QSize kTemplateSize(240, 216);

// The grid's colours: the header (COLOR_3DLIGHT), the names (the tooltip
// background lightened by 60 %) and the values (the window).
QColor Lighten(const QColor& c)
{
    // Moves a channel 60 % of the way towards 255 and cuts the fraction: 201 gives 201 + 32 = 233,
    // and 255 stays 255.
    auto up = [](int v) { return v + static_cast<int>(0.6 * (255 - v)); };
    return QColor(up(c.red()), up(c.green()), up(c.blue()));
}

QLineEdit* MakeCell(QWidget* parent, const QColor& background, bool readOnly)
{
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    edit->setReadOnly(readOnly);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, background);
    edit->setPalette(palette);
    edit->setAutoFillBackground(true);
    return edit;
}

void SetText(QLineEdit* edit, const QString& text)
{
    // setText moves the cursor to the end and clears the edit's own undo history, so a field that
    // already shows the text is left alone.
    if (edit->text() != text)
        edit->setText(text);
}

} // namespace

CPropPageDetails::CPropPageDetails(CVornDoc* doc, QWidget* parent)
    : CPropPage(kDialogId, kTemplateSize, doc, parent),
      deferred_(doc, static_cast<const CPropPage*>(this),
                [](const CTask& task, const TASK_BASE& before) { return !(task.properties == before.properties); })
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    grid_ = new QWidget(this);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setAutoFillBackground(true);
    auto* cells = new QGridLayout(grid_);
    cells->setContentsMargins(1, 1, 1, 1);
    cells->setSpacing(1);
    const QPalette system = palette();
    const QColor header = system.color(QPalette::Midlight);
    const QColor names = Lighten(system.color(QPalette::ToolTipBase));
    const QColor values = system.color(QPalette::Base);
    QLineEdit* nameHeader = MakeCell(grid_, header, true);
    nameHeader->setObjectName(QStringLiteral("edit1116"));
    nameHeader->setText(QStringLiteral("項目名"));
    QLineEdit* valueHeader = MakeCell(grid_, header, true);
    valueHeader->setObjectName(QStringLiteral("edit1117"));
    valueHeader->setText(QStringLiteral("設定値"));
    cells->addWidget(nameHeader, 0, 0);
    cells->addWidget(valueHeader, 0, 1);
    for (int k = 1; k <= detailspage::kShownValues; ++k) {
        names_[k - 1] = MakeCell(grid_, names, true);
        // The ids run on from the two headers in steps of two: row 1 is edit1118 and edit1119, row
        // 10 is edit1136 and edit1137.
        names_[k - 1]->setObjectName(QStringLiteral("edit%1").arg(1116 + 2 * k));
        values_[k - 1] = MakeCell(grid_, values, false);
        values_[k - 1]->setObjectName(QStringLiteral("edit%1").arg(1117 + 2 * k));
        cells->addWidget(names_[k - 1], k, 0);
        cells->addWidget(values_[k - 1], k, 1);
        // textEdited comes from typing and not from setText, so filling the fields in UpdatePage
        // does not run the store.
        connect(values_[k - 1], &QLineEdit::textEdited, this, [this]() { StoreToTask(); });
    }
    cells->setColumnStretch(1, 1);
    layout->addWidget(grid_);
    layout->addStretch(1);
    // enabled_ starts as true, so this call passes the early return and really disables the cells.
    // It has to follow the loop, because it finds the edits as children of the grid.
    SetEditsEnabled(false);
    deferred_.Attach(this);
    LoadColumnNames();
    UpdatePage();
}

// A burst that is still pending is committed here, while the page's members still exist.
CPropPageDetails::~CPropPageDetails() { deferred_.Commit(); }

void CPropPageDetails::LoadColumnNames()
{
    CVornApp* app = GetVornApp();
    for (int k = 1; k <= detailspage::kShownValues; ++k) {
        const std::wstring name =
            app != nullptr ? app->GetProfile().Get(WFormat(L"Column%02d", k), keys::UserColumnName) : std::wstring();
        SetText(names_[k - 1], QString::fromStdWString(name));
    }
}

void CPropPageDetails::SetEditsEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    // This reaches the two headers and the name cells as well as the values, as they are line
    // edits in the same grid.
    for (QLineEdit* edit : grid_->findChildren<QLineEdit*>())
        edit->setEnabled(enabled);
    // The grid lines are drawn darker while the edits take input.
    QPalette palette = grid_->palette();
    palette.setColor(QPalette::Window, enabled ? QColor(110, 110, 110) : palette.color(QPalette::Disabled, QPalette::WindowText));
    grid_->setPalette(palette);
    update();
}

void CPropPageDetails::OnModifiedTask(const void* sender)
{
    if (sender == SenderAddress())
        return;
    // Committed before the reload, which may replace both the shown values and shown_.
    deferred_.Commit();
    RefreshOrMarkStale();
}

void CPropPageDetails::OnSelchangeTask(uintptr_t sender)
{
    if (sender == SenderId())
        return;
    deferred_.Commit();
    RefreshOrMarkStale();
}

void CPropPageDetails::OnSettingsChanged() { LoadColumnNames(); }

void CPropPageDetails::UpdatePage()
{
    CVornDoc* doc = Document();
    CTask* task = EditedTask();
    // Without a task the last texts stay in the disabled cells; the null shown_ makes StoreToTask
    // refuse them.
    if (doc == nullptr || task == nullptr) {
        SetEditsEnabled(false);
        shown_ = nullptr;
        return;
    }
    SetEditsEnabled(!doc->IsTaskReadOnly(task) && !task->folder);
    const detailspage::ShownValues values = detailspage::ValuesOf(task->properties);
    for (int k = 0; k < detailspage::kShownValues; ++k)
        SetText(values_[k], QString::fromStdWString(values[k]));
    shown_ = task;
}

void CPropPageDetails::StoreToTask()
{
    CVornDoc* doc = Document();
    CTask* task = EditedTask();
    if (doc == nullptr || task == nullptr)
        return;
    // The typed text belongs to the task that filled the fields. Writing it into another one would
    // overwrite that task's values, so the change is dropped; the message about it appears in
    // debug mode only.
    if (task != shown_) {
        if (folders::DebugMode())
            ShowErrorBox(0, L"内部処理にエラーを検出しました\nデータ保護のためタスクの更新をキャンセルします(437)");
        return;
    }
    // The edits are disabled for these; a change that arrives anyway is not
    // stored.
    if (doc->IsTaskReadOnly(task) || task->folder)
        return;
    detailspage::ShownValues values;
    for (int k = 0; k < detailspage::kShownValues; ++k)
        values[k] = values_[k]->text().toStdWString();
    // Text equal to the stored values starts no burst and does not mark the task as changed.
    if (detailspage::ValuesOf(task->properties) == values)
        return;
    // The list never shrinks below the length it had when the burst began.
    if (!deferred_.IsPending())
        burst_floor_ = task->properties.size();
    // Noted ahead of StoreValues, so that the task is still in its state before this change.
    deferred_.Note(task, -1);
    detailspage::StoreValues(task->properties.get(), values, burst_floor_);
    task->SetDirty();
    doc->AddModifiedTask(task);
}
