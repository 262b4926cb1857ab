/*
 * Offers holiday presets as a checkable list and hands back the ticked ones. The setters take
 * effect when they run before the first show; Initialise then reads the list file unless presets
 * were given, reports what could not be loaded and makes a row for each preset. The rows are
 * sorted by their text, so each one carries its index into presets_, and accept turns the indices
 * of the checked rows back into presets.
 */
#include "dialogs/DlgDayValueImport.h"

#include "foundation/app/UiServices.h"
#include "model/CalendarPresets.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Item data with the preset's index in presets_; the row number cannot serve, because sorting
// moves the rows.
constexpr int kPresetRole = Qt::UserRole + 1;

} // namespace

CDlgDayValueImport::CDlgDayValueImport(QWidget* parent) : QDialog(parent), list_path_(GetCalendarListPath())
{
    setObjectName(QStringLiteral("DlgDayValueImport"));
    setWindowTitle(QStringLiteral("休日設定 - プリセット読込"));
    message_edit_ = new QPlainTextEdit(this);
    message_edit_->setReadOnly(true);
    message_edit_->setObjectName(QStringLiteral("message"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("presets"));
    list_->setSortingEnabled(true);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
    connect(ok_, &QPushButton::clicked, this, &CDlgDayValueImport::accept);
    connect(cancel_, &QPushButton::clicked, this, &CDlgDayValueImport::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message_edit_, 1);
    layout->addWidget(list_, 3);
    layout->addLayout(buttons);
    resize(360, 320);
}

void CDlgDayValueImport::showEvent(QShowEvent* event)
{
    Initialise();
    QDialog::showEvent(event);
}

void CDlgDayValueImport::Initialise()
{
    // The rows are filled once: a second show, or a show after a direct call, would otherwise
    // append them all again.
    if (initialised_)
        return;
    initialised_ = true;
    if (!caption_.empty())
        setWindowTitle(QString::fromStdWString(caption_));
    if (!message_.empty()) {
        message_edit_->setPlainText(QString::fromStdWString(message_));
    } else {
        // The list takes the message's place.
        message_edit_->hide();
    }
    if (!ok_text_.empty())
        ok_->setText(QString::fromStdWString(ok_text_));

    if (presets_.empty()) {
        CalendarPresetList loaded = ReadCalendarPresets(list_path_, limit_);
        presets_ = std::move(loaded.presets);
        // An unreadable list is reported alone; refused presets are named only when the list
        // itself could be read.
        if (loaded.unreadable) {
            ShowSystemMessageBox(L"休日設定 - プリセット読込",
                                 L"プリセットの一覧を読み込めませんでした。\n" + list_path_, MsgIcon::Warning,
                                 MsgButtons::Ok);
        } else if (!loaded.refused.empty()) {
            std::wstring names;
            for (const std::wstring& name : loaded.refused)
                names += L"\n" + (name.empty() ? std::wstring(L"(名前なし)") : name);
            ShowSystemMessageBox(L"休日設定 - プリセット読込",
                                 L"次のプリセットは壊れているため読み込めません。" + names, MsgIcon::Warning,
                                 MsgButtons::Ok);
        }
    }
    const bool checkAll = IsDateSet(limit_);
    for (size_t i = 0; i < presets_.size(); ++i) {
        // A null entry gets no row, but i still counts it, so the later rows keep pointing at
        // their own presets.
        if (!presets_[i])
            continue;
        auto* item = new QListWidgetItem(QString::fromStdWString(presets_[i]->name));
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(checkAll ? Qt::Checked : Qt::Unchecked);
        item->setData(kPresetRole, static_cast<qulonglong>(i));
        list_->addItem(item);
    }
}

void CDlgDayValueImport::accept()
{
    chosen_.clear();
    // Goes from the bottom row up. With presets_ holding B, A the rows read A (index 1), B (index
    // 0); with both checked, chosen_ becomes B, A.
    for (int row = list_->count() - 1; row >= 0; --row) {
        const QListWidgetItem* item = list_->item(row);
        if (item->checkState() != Qt::Checked)
            continue;
        const size_t index = static_cast<size_t>(item->data(kPresetRole).toULongLong());
        if (index < presets_.size())
            chosen_.push_back(presets_[index]);
    }
    QDialog::accept();
}
