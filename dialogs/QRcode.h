// A QR symbol of a narrow text (code page 932 bytes) through libqrencode:
// the smallest version that holds the text, error correction level L, the
// 8-bit mode hint, case-sensitive. The picture has one pixel per module and
// a white border one module wide: its width and height are the symbol's
// width plus 2.
#pragma once

#include <QImage>

#include <string>

class CQRcode {
public:
    // Builds the symbol; a text the encoder cannot hold (longer than a
    // version 40 symbol at level L carries, 2953 bytes) gives no symbol.
    explicit CQRcode(const std::string& text);
    virtual ~CQRcode() = default;

    bool IsValid() const { return size_ > 0; }
    // The picture: black modules on white, size x size pixels (null without
    // a symbol).
    const QImage& Image() const { return image_; }
    int Size() const { return size_; }

private:
    QImage image_;
    int size_ = 0;
};
