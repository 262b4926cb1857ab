/*
 * Shows an error report in a read-only edit and lets the user copy it or close the dialog. The
 * constructor only builds the widgets; the first show calls Initialise, which settles the report
 * and title, fills the edit and centres the dialog over its parent. The texts must therefore be
 * set before that show. The edit gets its text once, while the copy button reads report_ at each
 * click.
 */
#include "dialogs/DlgMsgBox.h"

#include "foundation/app/ErrorBox.h"
#include "foundation/app/SystemInfo.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

CDlgMsgBox::CDlgMsgBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dialog229"));
    // 310 × 186 dialog units of the dialog's 10-point font.
    resize(560, 340);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 11, 9, 9);
    edit_ = new QPlainTextEdit(this);
    edit_->setObjectName(QStringLiteral("edit1326"));
    edit_->setReadOnly(true);
    edit_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit_->installEventFilter(this);
    layout->addWidget(edit_, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    // The default button is hidden: Enter still closes the dialog through it.
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("button1"));
    ok_->setDefault(true);
    ok_->hide();
    copy_ = new QPushButton(QStringLiteral("クリップボードにコピー"), this);
    copy_->setObjectName(QStringLiteral("button1338"));
    // Without auto-default a focused button does not take over as the dialog's default, so ok_
    // keeps that role.
    copy_->setAutoDefault(false);
    close_ = new QPushButton(QStringLiteral("閉じる"), this);
    close_->setObjectName(QStringLiteral("button2"));
    close_->setAutoDefault(false);
    buttons->addWidget(copy_);
    buttons->addWidget(close_);
    layout->addLayout(buttons);

    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    // The copy's result is not shown.
    connect(copy_, &QPushButton::clicked, this, [this]() { CopyErrorReportToClipboard(report_); });
}

void CDlgMsgBox::Initialise()
{
    // A report set by the caller wins, and message_ is then not used.
    if (report_.empty())
        report_ = BuildErrorReport(message_, GetSystemInfoText(), GetCommandLineText());
    setWindowTitle(QString::fromStdWString(title_.empty() ? std::wstring(kProductName) : title_));
    edit_->setPlainText(QString::fromStdWString(report_));
    if (QWidget* owner = parentWidget()) {
        const QRect area = owner->frameGeometry();
        // For an owner centred at (800, 500) the 560 × 340 dialog has its own centre at (279,
        // 169), so its top left goes to (521, 331).
        move(area.center() - rect().center());
    }
}

void CDlgMsgBox::showEvent(QShowEvent* event)
{
    if (!initialised_) {
        initialised_ = true;
        Initialise();
    }
    QDialog::showEvent(event);
}

bool CDlgMsgBox::eventFilter(QObject* watched, QEvent* event)
{
    // The report is read-only: Enter in it goes to the default button.
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // click() works on a hidden button as long as it is enabled; returning true keeps the
            // key from the edit.
            ok_->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
