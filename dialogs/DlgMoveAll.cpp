#include "dialogs/DlgMoveAll.h"

#include "document/RestrictedEdits.h"
#include "document/VornDoc.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

// A spin box whose arrows stop at ±365 while typed counts may go further.
class DaysSpinBox : public QSpinBox {
public:
    DaysSpinBox()
    {
        setRange(-99999, 99999);
        setAlignment(Qt::AlignRight);
    }
    void stepBy(int steps) override
    {
        setValue(std::clamp(value() + steps, -CDlgMoveAll::kStepLimit, CDlgMoveAll::kStepLimit));
    }

protected:
    StepEnabled stepEnabled() const override
    {
        StepEnabled enabled = StepNone;
        if (value() < CDlgMoveAll::kStepLimit)
            enabled |= StepUpEnabled;
        if (value() > -CDlgMoveAll::kStepLimit)
            enabled |= StepDownEnabled;
        return enabled;
    }
};

QCheckBox* TwoLineCheck(const char* first, const char* second)
{
    return new QCheckBox(QString::fromUtf8(first) + QLatin1Char('\n') + QString::fromUtf8(second));
}

} // namespace

CDlgMoveAll::CDlgMoveAll(CVornDoc* doc, QWidget* parent) : QDialog(parent), doc_(doc)
{
    setObjectName(QStringLiteral("DlgMoveAll"));
    setWindowTitle(QStringLiteral("一括移動"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("選択しているフォルダに含まれるタスクの予定日を、指定した日数移動します。"));
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("移動日数:")));
    days_ = new DaysSpinBox;
    days_->setMinimumWidth(80);
    row->addWidget(days_);
    row->addStretch();
    layout->addLayout(row);
    subfolders_ = TwoLineCheck("サブフォルダを含める", "(サブフォルダに含まれるタスクも移動します。)");
    unfinished_ = TwoLineCheck("未完了タスクのみ移動", "(完了または中止タスクは移動しません。)");
    unfinished_->setChecked(true);
    layout->addWidget(subfolders_);
    layout->addWidget(unfinished_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    run_ = new QPushButton(QStringLiteral("実行"));
    run_->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"));
    buttons->addWidget(run_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(run_, &QPushButton::clicked, this, &CDlgMoveAll::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgMoveAll::reject);
}

int32_t CDlgMoveAll::ReadDays(std::wstring_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - L'0'), std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(negative ? -value : value);
}

void CDlgMoveAll::accept()
{
    // The dialog leaves the screen before the tasks move: the keys typed
    // while they move then wait for the list, and act there once they
    // have moved (a dialog that stayed took them, and went with them).
    hide();
    MoveAllOptions options;
    options.days = ReadDays(days_->text().toStdWString());
    size_t restricted = 0;
    if (options.days != 0 && doc_ != nullptr) {
        options.include_subfolders = subfolders_->isChecked();
        options.only_unfinished = unfinished_->isChecked();
        result_ = MoveSelectedFolder(*doc_, options, &restricted);
    }
    QDialog::accept();
    // A folder restricted to others keeps every date, and tasks that stayed
    // where they were are not taken for moved.
    if (result_ == MoveAllResult::ReadOnly)
        TellIfRestricted(doc_->FolderRestriction(doc_->GetSelectedTask()), RestrictedEdit::Move);
    else if (restricted > 0)
        TellRestricted(RestrictedLeftAloneText(restricted, RestrictedEdit::Move));
}
