/*
 * Cuts single icons out of one sheet image and paints them. Painters go through DrawChartIcon,
 * whose shared sheet is loaded at first use and then kept for the run.
 */
#include "view/ChartIcons.h"

#include "foundation/io/Paths.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>

bool ChartIconSheet::Load(const QString& path)
{
    // Decoded into a local first, so a failed read does not disturb sheet_.
    QImage image(path);
    if (image.isNull())
        return false;
    sheet_ = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return true;
}

bool ChartIconSheet::LoadBuiltIn() { return Load(QStringLiteral(":/view/icons.png")); }

int ChartIconSheet::IconCount() const
{
    if (sheet_.isNull())
        return 0;
    const int columns = std::min(sheet_.width() / kChartIconSize, kChartIconsPerRow);
    const int rows = sheet_.height() / kChartIconSize;
    if (rows <= 0 || columns <= 0)
        return 0;
    // Every full row holds 100 tiles; the last row as many as it is wide.
    return (rows - 1) * kChartIconsPerRow + columns;
}

void ChartIconSheet::Draw(QPainter& painter, int icon, int alpha, int x, int y) const
{
    if (sheet_.isNull() || icon < 0 || icon >= IconCount() || alpha <= 0)
        return;
    const QRect source((icon % kChartIconsPerRow) * kChartIconSize, (icon / kChartIconsPerRow) * kChartIconSize,
                       kChartIconSize, kChartIconSize);
    if (source.right() >= sheet_.width() || source.bottom() >= sheet_.height())
        return;
    const qreal previous = painter.opacity();
    // Multiplied into the painter's own opacity, which is put back afterwards so that later
    // drawing is not faded.
    if (alpha < 255)
        painter.setOpacity(previous * alpha / 255.0);
    painter.drawImage(QRect(x, y, kChartIconSize, kChartIconSize), sheet_, source);
    painter.setOpacity(previous);
}

ChartIconSheet& SharedChartIcons()
{
    static ChartIconSheet sheet = [] {
        ChartIconSheet s;
        const QString local = QCoreApplication::applicationDirPath() + QStringLiteral("/icons.png");
        // A local file that exists but cannot be decoded also falls back to the built-in sheet.
        if (!(QCoreApplication::instance() && FileExists(local.toStdWString()) && s.Load(local)))
            s.LoadBuiltIn();
        return s;
    }();
    return sheet;
}

void LoadChartIcons() { (void)SharedChartIcons(); }

void DrawChartIcon(int icon, QPainter& painter, int alpha, int x, int y)
{
    SharedChartIcons().Draw(painter, icon, alpha, x, y);
}
