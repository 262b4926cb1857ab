#include "shell/frame/TitleImage.h"

#include "foundation/app/VornApp.h"
#include "foundation/io/FileApi.h"
#include "foundation/text/Unicode.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

QImage g_titleImage;
// A title picture larger than this is not read.
constexpr uint64_t kMaxTitleImageBytes = 8u << 20;

} // namespace

QImage MakeBuiltInTitleImage()
{
    // Written pixel by pixel: Qt would hand large painter fills to its pooled
    // threads, which then idle on after the start-up.
    constexpr int kWidth = 480;
    constexpr int kHeight = 201;
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // A night-blue sky, lighter towards the bottom, and a pale swoosh.
        const int r = 16 + (38 - 16) * y / kHeight;
        const int g = 42 + (96 - 42) * y / kHeight;
        const int b = 92 + (160 - 92) * y / kHeight;
        for (int x = 0; x < kWidth; ++x) {
            const double t = x / double(kWidth);
            const double curve = 150 - 40 * std::sin(t * 3.14159 * 1.3) + 25 * t;
            const int lift = y > curve ? 14 : 0;
            line[x] = qRgb(std::min(255, r + lift), std::min(255, g + lift), std::min(255, b + lift));
        }
    }
    // A band of day cells, as on the chart.
    for (int i = 0; i < 24; ++i) {
        const int left = 250 + i * 9;
        const int top = 96 + (i % 5) * 6;
        const int add = 28 + (i % 4) * 10;
        for (int y = top; y < top + 8; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = left; x < left + 8; ++x) {
                const QRgb c = line[x];
                line[x] = qRgb(std::min(255, qRed(c) + add), std::min(255, qGreen(c) + add), std::min(255, qBlue(c) + add));
            }
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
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
