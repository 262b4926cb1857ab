// The connection QR code: the symbol drawn by the dialog is read back with
// zbarimg (package zbar-tools) and must give the text.
#include "dialogs/DlgMobileQRcode.h"

#include "foundation/text/Cp932.h"
#include "tests/support/TestSupport.h"

#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace testsupport;

namespace {

// What zbarimg reads from the picture; nullopt when it is not installed.
std::optional<std::string> ZbarRead(const std::string& png)
{
    // Looks for the tool first, so that a missing zbarimg gives nullopt. An empty string means
    // that it could not be started or read nothing.
    if (::access("/usr/bin/zbarimg", X_OK) != 0)
        return std::nullopt;
    // The output is compared with the text as it stands, so these options have to leave the bare
    // bytes, without a symbol type in front or a line break after them.
    const std::string command = "/usr/bin/zbarimg --quiet --raw -Sbinary '" + png + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return std::string();
    std::string out;
    char buffer[4096];
    size_t n = 0;
    // A read may return less than a full buffer, so exactly n bytes are appended each time and the
    // loop ends at the first read of none.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// The dialog's symbol as painted, on a white page with a quiet zone.
QImage PaintedSymbol(CDlgMobileQRcode& dialog)
{
    // Grabbing the widget tests the dialog's own painting and not just the picture held by
    // CQRcode.
    const QImage symbol = dialog.SymbolView()->grab().toImage();
    // The extra 80 pixels leave a margin of 40 on each side of the symbol. A reader needs such a
    // blank area to find the code's edges.
    QImage page(symbol.width() + 80, symbol.height() + 80, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(40, 40, symbol);
    return page;
}

// Sends the text through the dialog, a PNG file and zbarimg. Without the tool it returns a
// sentence that matches none of the texts, so the test fails and its output names the reason.
std::string Decoded(const std::wstring& text)
{
    CDlgMobileQRcode dialog;
    dialog.SetText(text);
    dialog.show();
    TempDir dir;
    const std::string png = dir.file("symbol.png");
    EXPECT_TRUE(PaintedSymbol(dialog).save(QString::fromStdString(png)));
    const std::optional<std::string> read = ZbarRead(png);
    if (!read)
        return "zbarimg is not installed";
    return *read;
}

} // namespace

TEST(CQRcode, SymbolIsSquareWithAWhiteBorder)
{
    for (const std::string& text : {std::string("A"), std::string(300, 'x'), std::string("0123456789")}) {
        const CQRcode code(text);
        ASSERT_TRUE(code.IsValid()) << text.size();
        const QImage& image = code.Image();
        EXPECT_EQ(image.width(), code.Size());
        EXPECT_EQ(image.height(), code.Size());
        // The smallest QR code is 21 modules wide. The image has one pixel per module and a border
        // of one on each side, so 21 + 2 = 23 is the least size.
        EXPECT_GE(code.Size(), 21 + 2);
        for (int i = 0; i < code.Size(); ++i) {
            EXPECT_EQ(image.pixel(i, 0), qRgb(255, 255, 255));
            EXPECT_EQ(image.pixel(0, i), qRgb(255, 255, 255));
            EXPECT_EQ(image.pixel(i, code.Size() - 1), qRgb(255, 255, 255));
            EXPECT_EQ(image.pixel(code.Size() - 1, i), qRgb(255, 255, 255));
        }
        // The finder pattern's corner module is dark.
        EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 0));
    }
}

TEST(CQRcode, LongerTextsGiveLargerSymbolsAndTooLongGivesNone)
{
    const CQRcode small("abc");
    const CQRcode large(std::string(1000, 'q'));
    EXPECT_LT(small.Size(), large.Size());
    // In byte mode a QR code holds at most 2953 bytes, in its largest version with the lowest
    // error correction. One byte more gives no symbol.
    EXPECT_TRUE(CQRcode(std::string(2953, 'q')).IsValid());
    EXPECT_FALSE(CQRcode(std::string(2954, 'q')).IsValid());
}

TEST(DlgMobileQRcode, DrawnSymbolDecodesToTheText)
{
    // QR codes can pack digits more tightly than other text, so mixed, lower-case and digit-only
    // texts are tried. Each has to come back unchanged, byte for byte, in code page 932.
    const std::wstring texts[] = {
        L"AbCdEf0123456789012345678901234567890123@0b6a1f3e-5c2d-4e8f-9a7b-1c2d3e4f5a6b@"
        L"1a2b3c4d-0b6a1f3e-5c2d-4e8f-9a7b-1c2d3e4f5a6b-9f8e7d6c",
        L"lower case stays lower case",
        L"12345678901234567890",
    };
    for (const std::wstring& text : texts)
        EXPECT_EQ(Decoded(text), Cp932FromWide(text)) << Cp932FromWide(text);
}

TEST(DlgMobileQRcode, TextTooLongForASymbolIsShownWithoutOne)
{
    // Each k is one byte in code page 932, so 3000 of them exceed the limit of 2953 bytes.
    const std::wstring text(3000, L'k');
    CDlgMobileQRcode dialog;
    dialog.SetText(text);
    dialog.show();
    // A text that is too long still leaves a symbol object behind, so it takes IsValid() and not a
    // null check to learn whether there is something to draw.
    ASSERT_NE(dialog.Symbol(), nullptr);
    EXPECT_FALSE(dialog.Symbol()->IsValid());
    EXPECT_TRUE(dialog.NoSymbolLabel()->isVisible());
    EXPECT_EQ(dialog.TextEdit()->toPlainText().toStdWString(), text);

    // A second dialog with a short text shows that the label depends on the failure and is not
    // simply always visible.
    CDlgMobileQRcode fits;
    fits.SetText(L"short");
    fits.show();
    EXPECT_FALSE(fits.NoSymbolLabel()->isVisible());
}

TEST(DlgMobileQRcode, SquareAndWrappingAndCopy)
{
    FakeUiServices ui;
    // While this scope lives, copied text goes to the fake's list and not to the desktop's
    // clipboard. It is declared after ui so that it ends first.
    ScopedUiServices scope(ui);
    CDlgMobileQRcode dialog;
    const std::wstring text = std::wstring(200, L'Z') + L"@key";
    dialog.SetText(text);
    dialog.show();
    const QRect square = dialog.DrawingSquare();
    EXPECT_EQ(square.width(), square.height());
    EXPECT_EQ(dialog.TextEdit()->wordWrapMode(), QTextOption::WrapAnywhere);
    EXPECT_TRUE(dialog.TextEdit()->isReadOnly());
    // The run without blanks wraps: the text takes several lines.
    EXPECT_EQ(dialog.TextEdit()->document()->blockCount(), 1);
    // lineCount() counts the lines of the finished layout, so it needs the shown dialog's width,
    // whereas blockCount() counts paragraphs and stays at 1 however the text wraps.
    EXPECT_GT(dialog.TextEdit()->document()->lineCount(), 2);
    QTest::mouseClick(dialog.CopyButton(), Qt::LeftButton);
    ASSERT_EQ(ui.clipboard.size(), 1u);
    EXPECT_EQ(ui.clipboard[0], text);
}
