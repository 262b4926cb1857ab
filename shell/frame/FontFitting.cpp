/*
 * Measures text with Qt's font metrics and shrinks a font step by step until the text fits,
 * counting sizes in tenths of a point.
 */
#include "shell/frame/FontFitting.h"

#include <QFontMetrics>

namespace {

constexpr int kStep = 10;
constexpr int kSmallest = 40;

} // namespace

QFont MakePointFont(const QString& face, int tenths)
{
    QFont font(face);
    font.setPointSizeF(tenths / 10.0);
    return font;
}

QRect MeasureText(const QFont& font, const QString& text)
{
    const QFontMetrics metrics(font);
    // The huge rectangle keeps the measurement free of any width limit, while line breaks in the
    // text still count.
    return metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::AlignLeft | Qt::AlignTop, text);
}

int FitFontToRect(const QString& face, QRect& space, QFont& font, int startSize, const QString& text)
{
    if (face.isEmpty() || space.isEmpty())
        return 0;
    int size = startSize;
    if (size <= kSmallest)
        return size;
    // The available room is saved because the loop overwrites space with each measurement.
    const QSize room = space.size();
    // Starting at 90, the sizes tried are 90, 80, 70, 60 and 50; the last is kept even if the text
    // is still too large.
    for (;;) {
        font = MakePointFont(face, size);
        const QRect measured = MeasureText(font, text);
        space = QRect(space.topLeft(), measured.size());
        if (measured.width() <= room.width() && measured.height() <= room.height())
            break;
        // The smallest size tried is 5.0 points; the font stays at it.
        if (size - kStep <= kSmallest)
            break;
        size -= kStep;
    }
    return size;
}
