/*
 * Shows the terms of use from an RTF file and, in agreement mode, records whether the user agreed.
 * The constructor lays out the agreement form; the first show loads the file and, for re-display,
 * rearranges the form into a plain text with one button. The path and agreement_mode are therefore
 * read at the first show and must be set before it. If loading fails, the dialog rejects itself
 * once it is running.
 */
#include "dialogs/DlgEula.h"

#include "foundation/app/AppFolders.h"
#include "foundation/app/UiServices.h"
#include "foundation/io/FileApi.h"
#include "foundation/text/Numbers.h"
#include "foundation/text/Unicode.h"
#include "panes/TextDocumentRtf.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>

namespace {

// The terms are a few pages: anything beyond this is no terms file.
constexpr uint64_t kMaxTermsBytes = 4u * 1024 * 1024;

// Dialog units of an 8-point dialog font, as pixels.
struct Units {
    // The average character width (4 horizontal units) and the line height (8 vertical units).
    // Results are rounded to the nearest pixel: with x = 6, X(7) is 10.5 and gives 11; with y =
    // 13, Y(14) is 22.75 and gives 23.
    double x;
    double y;
    int X(int du) const { return static_cast<int>(du * x / 4 + 0.5); }
    int Y(int du) const { return static_cast<int>(du * y / 8 + 0.5); }
};

std::wstring DefaultTermsPath()
{
    // An empty folder adds no slash, which leaves a path relative to the current directory.
    std::wstring folder = GetExeFolder();
    if (!folder.empty() && folder.back() != L'/')
        folder += L'/';
    return folder + L"EULA.rtf";
}

} // namespace

CDlgEula::CDlgEula(QWidget* parent) : QDialog(parent), path_(DefaultTermsPath())
{
    setObjectName(QStringLiteral("205"));
    QFont dialogFont = font();
    dialogFont.setPointSize(8);
    const QFontMetricsF metrics(dialogFont);
    const Units du{metrics.averageCharWidth(), metrics.height()};
    setFixedSize(du.X(316), du.Y(183));

    text_ = new QTextEdit(this);
    text_->setObjectName(QStringLiteral("1306"));
    text_->setReadOnly(true);
    text_->setGeometry(du.X(7), du.Y(6), du.X(300), du.Y(138));
    disagree_ = new QRadioButton(QStringLiteral("同意しない"), this);
    disagree_->setObjectName(QStringLiteral("1307"));
    disagree_->setGeometry(du.X(12), du.Y(148), du.X(58), du.Y(10));
    agree_ = new QRadioButton(QStringLiteral("同意する"), this);
    agree_->setObjectName(QStringLiteral("1308"));
    agree_->setGeometry(du.X(72), du.Y(148), du.X(58), du.Y(10));
    auto* group = new QButtonGroup(this);
    group->addButton(disagree_, 0);
    group->addButton(agree_, 1);
    disagree_->setChecked(true);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("1"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel_->setObjectName(QStringLiteral("2"));
    // Both buttons as wide as the wider caption needs, right-aligned with
    // the text above them.
    const int buttonWidth = std::max({du.X(44), ok_->sizeHint().width(), cancel_->sizeHint().width()});
    // The sum of the two rounded values, exactly as in the text's geometry; X(307) could differ by
    // a pixel. With x = 6 it is 11 + 450 = 461.
    const int right = du.X(7) + du.X(300);
    cancel_->setGeometry(right - buttonWidth, du.Y(162), buttonWidth, du.Y(14));
    ok_->setGeometry(right - 2 * buttonWidth - du.X(4), du.Y(162), buttonWidth, du.Y(14));
    // clicked is not sent for setChecked, so the state of OK at the start is set in Initialise.
    connect(disagree_, &QRadioButton::clicked, this, [this]() { ok_->setEnabled(false); });
    connect(agree_, &QRadioButton::clicked, this, [this]() { ok_->setEnabled(true); });
    connect(ok_, &QPushButton::clicked, this, [this]() { accept(); });
    connect(cancel_, &QPushButton::clicked, this, [this]() { reject(); });
}

CDlgEula::~CDlgEula() = default;

void CDlgEula::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (initialised_)
        return;
    initialised_ = true;
    // Queued, because showEvent runs before exec() has entered its event loop; a direct reject()
    // would have no loop to end.
    if (!Initialise())
        QMetaObject::invokeMethod(this, [this]() { reject(); }, Qt::QueuedConnection);
}

bool CDlgEula::Initialise()
{
    std::string bytes;
    if (!vt::ReadWholeFile(NativePath(path_), bytes, kMaxTermsBytes)) {
        ShowSystemMessageBox(L"Vorn.5 Professional", WFormat(L"ファイルが開けません.\n(%ls)", path_.c_str()), MsgIcon::Error,
                             MsgButtons::Ok);
        return false;
    }
    LoadRtfIntoDocument(bytes, *text_->document());
    // The terms are read from their start: the caret and the scroll bar go
    // to the top, whatever the loading left them at.
    text_->moveCursor(QTextCursor::Start);
    text_->verticalScrollBar()->setValue(text_->verticalScrollBar()->minimum());
    setWindowTitle(QStringLiteral("Vorn.5 Professional - 使用許諾条件"));
    if (agreement_mode) {
        // Follows the current choice, so an agreement ticked before the first show leaves OK
        // enabled.
        ok_->setEnabled(disagree_->isChecked() ? false : true);
    } else {
        disagree_->hide();
        agree_->hide();
        const QRect text = text_->geometry();
        // The text grows down to the bottom edge of the hidden radio buttons. With a line height
        // of 13 it starts at 10 and their last pixel row is 256, so its height goes from 224 to
        // 247.
        text_->setGeometry(QRect(text.topLeft(), QPoint(text.right(), disagree_->geometry().bottom())));
        ok_->setGeometry(cancel_->geometry());
        cancel_->hide();
    }
    if (UiServices* ui = GetUiServices())
        ui->Beep();
    return true;
}

void CDlgEula::accept()
{
    // Stored before the dialog closes. In re-display mode the hidden "同意しない" stays chosen, so OK
    // leaves this false unless code checks the other button.
    agreed = agree_->isChecked();
    QDialog::accept();
}
