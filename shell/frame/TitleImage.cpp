#include "shell/frame/TitleImage.h"

#include "foundation/app/VornApp.h"
#include "foundation/io/FileApi.h"
#include "foundation/text/Unicode.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

QImage g_titleImage;
// A title picture larger than this is not read.
constexpr uint64_t kMaxTitleImageBytes = 8u << 20;

} // namespace

QImage MakeBuiltInTitleImage()
{
    QImage image(480, 201, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 201);
    sky.setColorAt(0.0, QColor(16, 42, 92));
    sky.setColorAt(1.0, QColor(38, 96, 160));
    painter.fillRect(image.rect(), sky);
    // A band of day cells, as on the chart.
    for (int i = 0; i < 24; ++i) {
        const QRect cell(250 + i * 9, 96 + (i % 5) * 6, 8, 8);
        painter.fillRect(cell, QColor(255, 255, 255, 28 + (i % 4) * 10));
    }
    QPainterPath swoosh;
    swoosh.moveTo(0, 150);
    swoosh.cubicTo(160, 110, 300, 190, 480, 120);
    swoosh.lineTo(480, 201);
    swoosh.lineTo(0, 201);
    swoosh.closeSubpath();
    painter.fillPath(swoosh, QColor(255, 255, 255, 26));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(30);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255));
    painter.drawText(QRect(16, 6, 300, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Vorn.5"));
    return image;
}

void LoadTitleImage()
{
    const CVornApp* app = GetVornApp();
    const std::wstring folder = app ? app->GetProgramFolder() : std::wstring();
    g_titleImage = QImage();
    std::string bytes;
    if (!folder.empty() && vt::ReadWholeFile(NativePath(folder + L"title.png"), bytes, kMaxTitleImageBytes))
        g_titleImage.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()), "PNG");
    if (g_titleImage.isNull())
        g_titleImage = MakeBuiltInTitleImage();
}

const QImage& GetTitleImage() { return g_titleImage; }

void FreeTitleImage() { g_titleImage = QImage(); }
