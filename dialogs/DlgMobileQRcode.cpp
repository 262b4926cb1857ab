/*
 * Shows one text as a QR symbol beside its readable form and can copy it to the clipboard. SetText
 * feeds all of it: it keeps the text for Copy, fills the read-only edit and builds a new symbol
 * from the CP932 bytes. The dialog keeps the symbol and the view only borrows a pointer to it, so
 * both must be changed together. When no valid symbol results, the view draws an empty frame and a
 * message appears below it.
 */
#include "dialogs/DlgMobileQRcode.h"

#include "foundation/app/ErrorBox.h"
#include "foundation/text/Cp932.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Side of the symbol in pixels, and the widest the message below it may get, so that it wraps
// instead of widening the column.
constexpr int kSquareSide = 240;

// The symbol stretched into the widget's square (its height), module by
// module without smoothing.
class QrSymbolView : public QWidget {
public:
    explicit QrSymbolView(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("symbol"));
        setFixedSize(kSquareSide, kSquareSide);
    }
    // The symbol is not copied: it must outlive its use here or be replaced by another call. Null
    // shows the empty frame.
    void SetSymbol(const CQRcode* symbol)
    {
        symbol_ = symbol;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect square(0, 0, height(), height());
        if (symbol_ != nullptr && symbol_->IsValid()) {
            // Keeps the module edges sharp. An image 30 pixels wide is drawn at 8 times its size;
            // at 29 pixels the factor is about 8.3, so some modules come out a pixel wider than
            // others.
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter.drawImage(square, symbol_->Image());
        } else {
            painter.setPen(QColor(0, 0, 0));
            // A one-pixel pen draws the right and bottom lines just past the rectangle, so it is
            // made one smaller to keep them at pixel 239, inside the widget.
            painter.drawRect(square.adjusted(0, 0, -1, -1));
        }
    }

private:
    const CQRcode* symbol_ = nullptr;
};

} // namespace

CDlgMobileQRcode::CDlgMobileQRcode(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgMobileQRcode"));
    setWindowTitle(QStringLiteral("スマートフォンアプリ 接続QRコード"));

    auto* view = new QrSymbolView(this);
    view_ = view;
    no_symbol_ = new QLabel(QStringLiteral("接続テキストが長すぎるため、QRコードを表示できません。"), this);
    no_symbol_->setObjectName(QStringLiteral("noSymbol"));
    no_symbol_->setWordWrap(true);
    no_symbol_->setMaximumWidth(kSquareSide);
    no_symbol_->hide();

    edit_ = new QPlainTextEdit(this);
    edit_->setObjectName(QStringLiteral("text"));
    edit_->setReadOnly(true);
    // Long runs without blanks (the code, the key text) wrap at the edge.
    edit_->setWordWrapMode(QTextOption::WrapAnywhere);
    edit_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit_->setMinimumWidth(220);

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("ok"));
    ok_->setDefault(true);
    copy_ = new QPushButton(QStringLiteral("クリップボードにコピー"), this);
    copy_->setObjectName(QStringLiteral("copy"));
    // With the focus on this button, Enter still goes to the default OK button.
    copy_->setAutoDefault(false);
    cancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel_->setObjectName(QStringLiteral("cancel"));
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(copy_, &QPushButton::clicked, this, [this]() { Copy(); });

    auto* left = new QVBoxLayout;
    left->addWidget(view_);
    left->addWidget(no_symbol_);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(edit_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copy_);
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    setLayout(layout);
}

CDlgMobileQRcode::~CDlgMobileQRcode() = default;

void CDlgMobileQRcode::SetText(const std::wstring& text)
{
    text_ = text;
    edit_->setPlainText(QString::fromStdWString(text));
    // This destroys the previous symbol while the view still points to it. The next line must
    // follow at once, with nothing between them that could repaint the view.
    symbol_ = std::make_unique<CQRcode>(Cp932FromWide(text));
    static_cast<QrSymbolView*>(view_)->SetSymbol(symbol_.get());
    no_symbol_->setVisible(!symbol_->IsValid());
}

QRect CDlgMobileQRcode::DrawingSquare() const
{
    // The square that the view paints, in dialog coordinates; its position is right only once the
    // layout has placed the view.
    return QRect(view_->mapTo(this, QPoint(0, 0)), QSize(view_->height(), view_->height()));
}

// Converts the kept text just as SetText does for the symbol, so both carry the same bytes.
void CDlgMobileQRcode::Copy() { CopyAnsiTextToClipboard(Cp932FromWide(text_)); }

void ShowMobileQRcode(QWidget* owner, const std::wstring& text)
{
    CDlgMobileQRcode dialog(owner);
    dialog.SetText(text);
    // Blocks until the dialog is closed; the result is dropped, so OK and Cancel end alike.
    dialog.exec();
}
