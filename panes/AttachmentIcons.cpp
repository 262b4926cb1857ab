/*
 * Supplies the small icons for attachment rows, drawing the pending and missing ones in code and
 * taking file types from the icon theme. The drawn icons and the generic one are built on first
 * use and then shared, so the GUI application object must exist before the first call.
 */
#include "panes/AttachmentIcons.h"

#include "panes/AttachmentThumbReader.h"

#include <QFileIconProvider>
#include <QPainter>
#include <QPixmap>

namespace {

// A sheet of paper with a folded corner, 16 × 16.
QPixmap PaperPixmap(const QColor& edge, const QColor& fill)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const QPolygon sheet({QPoint(3, 1), QPoint(10, 1), QPoint(13, 4), QPoint(13, 14), QPoint(3, 14)});
    p.setPen(edge);
    p.setBrush(fill);
    p.drawPolygon(sheet);
    p.drawLine(10, 1, 10, 4);
    p.drawLine(10, 4, 13, 4);
    return pixmap;
}

QIcon GenericFileIcon()
{
    static const QIcon icon = [] {
        // The drawn sheet stands in only when the platform offers no file icon.
        QIcon provided = QFileIconProvider().icon(QFileIconProvider::File);
        return provided.isNull() ? QIcon(PaperPixmap(QColor(96, 96, 96), Qt::white)) : provided;
    }();
    return icon;
}

} // namespace

QIcon PendingAttachmentIcon()
{
    static const QIcon icon = [] {
        QPixmap pixmap = PaperPixmap(QColor(160, 160, 160), QColor(240, 240, 240));
        QPainter p(&pixmap);
        p.setPen(QColor(128, 128, 128));
        // Draws three dots, at x = 5, 8 and 11.
        for (int x = 5; x <= 11; x += 3)
            p.drawPoint(x, 9);
        return QIcon(pixmap);
    }();
    return icon;
}

QIcon MissingAttachmentIcon()
{
    static const QIcon icon = [] {
        QPixmap pixmap = PaperPixmap(QColor(128, 128, 128), QColor(248, 248, 248));
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(QColor(208, 0, 0), 2));
        p.drawLine(5, 6, 11, 12);
        p.drawLine(11, 6, 5, 12);
        return QIcon(pixmap);
    }();
    return icon;
}

QIcon FileTypeIcon(const AttachmentThumbResult& result)
{
    // The null icon is a signal: CAttachmentListCtrl::SetItemIcon turns it into the missing icon.
    if (!result.exists)
        return {};
    // The specific name is tried before the generic one.
    for (const QString& name : {result.icon_name, result.generic_icon_name}) {
        if (!name.isEmpty() && QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    }
    return GenericFileIcon();
}
