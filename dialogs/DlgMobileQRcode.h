// The smartphone app's connection QR code: the connection text the sync
// settings dialog builds, as a QR symbol on the left and as plain text on the
// right, with a button that copies the text to the clipboard. A text too
// long for a QR symbol shows no symbol and says so in its place.
#pragma once

#include "dialogs/QRcode.h"

#include <QDialog>

#include <memory>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class CDlgMobileQRcode : public QDialog {
public:
    explicit CDlgMobileQRcode(QWidget* parent = nullptr);
    ~CDlgMobileQRcode() override;

    // Before the dialog is shown.
    void SetText(const std::wstring& text);

    const CQRcode* Symbol() const { return symbol_.get(); }
    // The square the symbol is drawn into, in the dialog's coordinates.
    QRect DrawingSquare() const;
    QWidget* SymbolView() const { return view_; }
    QPlainTextEdit* TextEdit() const { return edit_; }
    QLabel* NoSymbolLabel() const { return no_symbol_; }
    QPushButton* CopyButton() const { return copy_; }
    QPushButton* OkButton() const { return ok_; }

private:
    void Copy();

    std::wstring text_;
    std::unique_ptr<CQRcode> symbol_;
    QWidget* view_ = nullptr;
    QPlainTextEdit* edit_ = nullptr;
    QLabel* no_symbol_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Runs the dialog modally over `owner` with the connection text.
void ShowMobileQRcode(QWidget* owner, const std::wstring& text);
