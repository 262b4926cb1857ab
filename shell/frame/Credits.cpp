/*
 * Draws two fixed texts in fonts that are fitted on first use. DrawCredits sets a font and pen for
 * each text and gives the painter its previous ones back before returning.
 */
#include "shell/frame/Credits.h"

#include "shell/frame/FontFitting.h"

#include "foundation/app/Copyright.h"

#include <QPainter>

namespace {

struct CreditFonts {
    QFont acknowledgement;
    QFont notice;
    QRect acknowledgement_size;
};

// Fitted at the first use and kept for the rest of the run.
const CreditFonts& Fonts()
{
    // Creating fonts needs the Qt GUI application, so the first call must come after it has been
    // constructed.
    static const CreditFonts fonts = []() {
        CreditFonts f;
        QRect space(0, 0, 464, 200);
        // Sizes are tenths of a point: the fit starts at 7.5 and goes down in whole points.
        FitFontToRect(QStringLiteral("Arial"), space, f.acknowledgement, 75, OpenSslAcknowledgement());
        f.acknowledgement_size = space;
        // A fresh rectangle is needed because the first fit has replaced the other one with its
        // measured text size.
        QRect noticeSpace(0, 0, 480, 200);
        FitFontToRect(QStringLiteral("Arial"), noticeSpace, f.notice, 90, CopyrightNotice());
        return f;
    }();
    return fonts;
}

} // namespace

QString CopyrightNotice()
{
    return QString::fromWCharArray(kCopyrightNotice);
}

QString OpenSslAcknowledgement()
{
    return QStringLiteral("This product includes software developed by the OpenSSL Project\n"
                          "for use in the OpenSSL Toolkit (http://www.openssl.org/)");
}

void DrawCredits(QPainter& painter)
{
    const CreditFonts& fonts = Fonts();
    const QFont previous = painter.font();
    const QPen previousPen = painter.pen();
    painter.setBackgroundMode(Qt::TransparentMode);

    painter.setFont(fonts.acknowledgement);
    painter.setPen(QColor(219, 240, 255));
    painter.drawText(QRect(14, 40, 464, 200), Qt::AlignLeft | Qt::AlignTop, OpenSslAcknowledgement());

    painter.setFont(fonts.notice);
    painter.setPen(Qt::white);
    // Within a 480 by 200 picture this leaves 12 pixels free on the right and 4 below.
    painter.drawText(QRect(0, 0, 468, 196), Qt::AlignRight | Qt::AlignBottom | Qt::TextSingleLine, CopyrightNotice());

    painter.setFont(previous);
    painter.setPen(previousPen);
}
