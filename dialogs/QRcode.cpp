/*
 * Encodes the text once, in the constructor, and copies libqrencode's modules into an image; if
 * encoding fails, the size stays 0.
 */
#include "dialogs/QRcode.h"

#include <qrencode.h>

CQRcode::CQRcode(const std::string& text)
{
    QRcode* code = QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_L, QR_MODE_8, 1);
    if (code == nullptr)
        return;
    const int width = code->width;
    size_ = width + 2;
    image_ = QImage(size_, size_, QImage::Format_RGB32);
    image_.fill(QColor(255, 255, 255));
    const QRgb black = qRgb(0, 0, 0);
    for (int r = 0; r < width; ++r) {
        for (int c = 0; c < width; ++c) {
            // Only the lowest bit tells black from white; the +1 offsets leave the border white.
            if (code->data[r * width + c] & 1)
                image_.setPixel(c + 1, r + 1, black);
        }
    }
    QRcode_free(code);
}
