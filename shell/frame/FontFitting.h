// Fitting a font to a space: the largest size, in steps of a point from a
// start size down, at which a text (line breaks honoured, no wrapping) fits
// a rectangle. The About box and the splash window size their texts with it.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>

// Sizes are in tenths of a point (90 = 9.0 points). Returns the chosen size
// and leaves the font made at it in `font`; `space` becomes the measured
// text rectangle (at the space's top left). Without a face or with an empty
// space: 0, nothing changed. A start size of 40 or less comes back
// unchanged without a font being made. When the text does not fit even at
// 5.0 points, the result is 50 with the font at 5.0 points.
int FitFontToRect(const QString& face, QRect& space, QFont& font, int startSize, const QString& text);

// The font of a face at a size in tenths of a point.
QFont MakePointFont(const QString& face, int tenths);
// The rectangle the text takes in the font (line breaks honoured).
QRect MeasureText(const QFont& font, const QString& text);
