/*
 * Turns the font settings into the set of fonts and row measures that the user interface shares.
 * GetSharedFonts hands out one object, which holds default fonts and a row height of 16 until
 * Update fills it. Update can run again after a settings change, but the caption, header and large
 * fonts keep what the first run gave them.
 */
#include "view/SharedFonts.h"

#include "foundation/settings/Profile.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>

namespace fonts {

namespace {

const QString kMono = QStringLiteral("Noto Sans Mono CJK JP");
const QString kSans = QStringLiteral("Noto Sans CJK JP");

// The size is in tenths of a point, so 125 gives 12.5 points; anything below 10 becomes 1 point,
// because Qt rejects sizes of 0 or less.
QFont PointFont(const QString& face, int tenths)
{
    QFont font(face);
    font.setPointSizeF(std::max(tenths, 10) / 10.0);
    return font;
}

} // namespace

void InstallFontSubstitutions()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), kMono);
    QFont::insertSubstitution(QStringLiteral("MS Gothic"), kMono);
    QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), kSans);
    QFont::insertSubstitution(QStringLiteral("MS PGothic"), kSans);
    QFont::insertSubstitution(QStringLiteral("MS UI Gothic"), kSans);
    QFont::insertSubstitution(QStringLiteral("メイリオ"), kSans);
    QFont::insertSubstitution(QStringLiteral("Meiryo"), kSans);
}

// Two points smaller than the setting: 10 gives 80 tenths. Settings up to 3 are not reduced, as
// the result would come close to zero.
int SmallFontTenths(int fontSize) { return fontSize > 3 ? fontSize * 10 - 20 : fontSize * 10; }

// Four points smaller but at least 9 points: 14 gives 100, 12 gives 90 instead of 80.
int LargeFontTenths(int fontSize) { return std::max(fontSize * 10 - 40, 90); }

int ListRowHeight(int textHeight, int extraHeight) { return std::max(16, textHeight + 3 + extraHeight); }

void SharedFonts::Update(const CProfile& profile)
{
    const QString face = QString::fromStdWString(profile.Get(keys::AmbientFont));
    const int s = profile.Get(keys::AmbientFontSize);
    const int extra = profile.Get(keys::AmbientHSize);
    // An empty face or size takes the application's font.
    const QFont base = QGuiApplication::font();
    const QString mainFace = face.isEmpty() ? base.family() : face;
    // Set before the medium and small fonts and the metrics, which are derived from it.
    main = s > 0 ? PointFont(mainFace, s * 10) : QFont(mainFace, base.pointSize());
    main_medium = main;
    main_medium.setWeight(QFont::Medium);
    small = s > 0 ? PointFont(mainFace, SmallFontTenths(s)) : main;
    fixed = PointFont(QStringLiteral("ＭＳ ゴシック"), 120);
    ui = PointFont(QStringLiteral("MS UI Gothic"), 100);
    font_size = s;
    // `caption` stands for all four fonts of this block: they are created together, so one null
    // test is enough.
    if (!caption) {
        const QFont gui = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        // The height is capped at 16, so the caption has at most 20 pixels and the header at most
        // 12 points. A height of 14 gives 18 pixels and 10 points.
        const int c = std::min(QFontMetrics(gui).height(), 16);
        caption = std::make_unique<QFont>(gui);
        caption->setPixelSize(c + 4);
        caption_bold = std::make_unique<QFont>(*caption);
        caption_bold->setWeight(QFont::DemiBold);
        header = std::make_unique<QFont>(gui);
        header->setPointSize(std::max(c - 4, 9));
        large_main = std::make_unique<QFont>(PointFont(mainFace, LargeFontTenths(s)));
    }
    const QFontMetrics metrics(main);
    row_height = ListRowHeight(metrics.height(), extra);
    wide_char_width = metrics.horizontalAdvance(QStringLiteral("金"));
}

SharedFonts& GetSharedFonts()
{
    static SharedFonts fonts;
    return fonts;
}

} // namespace fonts
