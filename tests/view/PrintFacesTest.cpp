// The faces printed text is drawn through: a face that maps a CJK radical
// to an ideograph's glyph is copied without those radicals, the rest of its
// character map and its glyphs as they were; the copy lives as long as the
// PrintFaces object.
#include "view/PrintFaces.h"

#include "view/SharedFonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QRawFont>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace {

void Put16(QByteArray& out, uint32_t value)
{
    out.append(char((value >> 8) & 0xFF));
    out.append(char(value & 0xFF));
}

uint32_t Read16(const QByteArray& data, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData()) + at;
    return (uint32_t(p[0]) << 8) | p[1];
}

uint32_t Read32(const QByteArray& data, qsizetype at) { return (Read16(data, at) << 16) | Read16(data, at + 2); }

// A character map table with one Windows format 4 subtable of the pairs
// (code point, glyph), one segment a pair.
QByteArray Format4Cmap(const std::map<uint32_t, uint32_t>& pairs)
{
    const uint32_t segments = static_cast<uint32_t>(pairs.size()) + 1;
    QByteArray sub;
    Put16(sub, 4);
    Put16(sub, 16 + 8 * segments);
    Put16(sub, 0);
    Put16(sub, 2 * segments);
    Put16(sub, 0);
    Put16(sub, 0);
    Put16(sub, 0);
    for (const auto& entry : pairs)
        Put16(sub, entry.first);
    Put16(sub, 0xFFFF);
    Put16(sub, 0);
    for (const auto& entry : pairs)
        Put16(sub, entry.first);
    Put16(sub, 0xFFFF);
    for (const auto& [c, glyph] : pairs)
        Put16(sub, (glyph - c) & 0xFFFF);
    Put16(sub, 1);
    for (uint32_t i = 0; i < segments; ++i)
        Put16(sub, 0);
    QByteArray cmap;
    Put16(cmap, 0);
    Put16(cmap, 1);
    Put16(cmap, 3);
    Put16(cmap, 1);
    Put16(cmap, 0);
    Put16(cmap, 12);
    return cmap + sub;
}

// The pairs of the format 12 subtable of Windows' full repertoire, and
// whether the Unicode platform's record names the same subtable.
std::map<uint32_t, uint32_t> Format12Pairs(const QByteArray& cmap, bool* unicodeToo)
{
    std::map<uint32_t, uint32_t> pairs;
    const uint32_t count = Read16(cmap, 2);
    qsizetype windows = -1;
    qsizetype unicode = -1;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t platform = Read16(cmap, 4 + 8 * i);
        const uint32_t encoding = Read16(cmap, 6 + 8 * i);
        if (platform == 3 && encoding == 10)
            windows = Read32(cmap, 8 + 8 * i);
        if (platform == 0 && encoding == 4)
            unicode = Read32(cmap, 8 + 8 * i);
    }
    *unicodeToo = unicode >= 0 && unicode == windows;
    if (windows < 0 || Read16(cmap, windows) != 12)
        return pairs;
    const uint32_t groups = Read32(cmap, windows + 12);
    for (uint32_t g = 0; g < groups; ++g) {
        const qsizetype at = windows + 16 + 12 * g;
        for (uint32_t c = Read32(cmap, at); c <= Read32(cmap, at + 4); ++c)
            pairs[c] = Read32(cmap, at + 8) + (c - Read32(cmap, at));
    }
    return pairs;
}

std::vector<quint32> Glyphs(const QFont& font, const QString& text)
{
    const QList<quint32> glyphs = QRawFont::fromFont(font, QFontDatabase::Japanese).glyphIndexesForString(text);
    return {glyphs.begin(), glyphs.end()};
}

} // namespace

// Only a radical whose glyph another character also maps to goes; a radical
// with a glyph of its own, the ideographs and the rest stay as they were. A
// map where no radical shares a glyph, or no Unicode map, gives nothing.
TEST(PrintFaces, TheCharacterMapLosesOnlyTheRadicalsThatShareAGlyph)
{
    struct Case {
        const char* name;
        std::map<uint32_t, uint32_t> pairs;
        std::optional<std::map<uint32_t, uint32_t>> kept;
    };
    const Case cases[] = {
        {"moon and sun",
         {{0x41, 3}, {0x2F47, 20}, {0x2F49, 21}, {0x65E5, 20}, {0x6708, 21}, {0x2F00, 30}, {0x2E9F, 40}, {0x6BCD, 40}},
         std::map<uint32_t, uint32_t>{{0x41, 3}, {0x2F00, 30}, {0x65E5, 20}, {0x6708, 21}, {0x6BCD, 40}}},
        {"consecutive", {{0x30, 5}, {0x31, 6}, {0x32, 7}, {0x2F00, 9}, {0x4E00, 9}},
         std::map<uint32_t, uint32_t>{{0x30, 5}, {0x31, 6}, {0x32, 7}, {0x4E00, 9}}},
        {"radicals of their own", {{0x41, 3}, {0x2F49, 21}, {0x6708, 22}}, std::nullopt},
        {"no radicals", {{0x41, 3}, {0x6708, 22}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QByteArray> cmap = PrintFaces::CmapWithoutSharedRadicals(Format4Cmap(c.pairs));
        ASSERT_EQ(cmap.has_value(), c.kept.has_value());
        if (!cmap)
            continue;
        bool unicodeToo = false;
        EXPECT_EQ(Format12Pairs(*cmap, &unicodeToo), *c.kept);
        EXPECT_TRUE(unicodeToo);
    }
    EXPECT_FALSE(PrintFaces::CmapWithoutSharedRadicals(QByteArray()).has_value());
    EXPECT_FALSE(PrintFaces::CmapWithoutSharedRadicals(QByteArray("\0\0\0\5junk", 9)).has_value());
}

// The installed CJK faces, named as such or through the program's
// substitutions (the print options' default "ＭＳ ゴシック"): the copy draws
// "月" and "日" with the face's own glyphs and advances and maps no glyph to
// "⽉"; a font whose own face has no kanji keeps it for the rest of the
// text. The copies are gone with the PrintFaces object.
TEST(PrintFaces, ACjkFaceIsPrintedThroughACopyWithoutItsRadicals)
{
    fonts::InstallFontSubstitutions();
    QStringList copies;
    {
        PrintFaces faces;
        for (const char* name : {"Noto Sans CJK JP", "ＭＳ ゴシック", "ＭＳ Ｐゴシック"}) {
            SCOPED_TRACE(name);
            QFont cjk(QString::fromUtf8(name));
            cjk.setPixelSize(12);
            const std::vector<quint32> own = Glyphs(cjk, QStringLiteral("月日⽉"));
            ASSERT_EQ(own.size(), 3u);
            if (own[2] == 0 || own[2] != own[0])
                GTEST_SKIP() << "the installed face has no radical sharing a glyph";
            const QFont printed = faces.Resolve(cjk);
            ASSERT_EQ(printed.families().size(), 1);
            const QString copy = printed.families().front();
            EXPECT_TRUE(copy.startsWith(QStringLiteral("VornPrint "))) << copy.toStdString();
            EXPECT_TRUE(QFontDatabase::families().contains(copy));
            EXPECT_EQ(QFontInfo(printed).family(), copy);
            EXPECT_EQ(printed.pixelSize(), 12);
            EXPECT_EQ(Glyphs(printed, QStringLiteral("月日⽉")), (std::vector<quint32>{own[0], own[1], 0}));
            EXPECT_EQ(QFontMetricsF(printed).horizontalAdvance(QStringLiteral("月日")),
                      QFontMetricsF(cjk).horizontalAdvance(QStringLiteral("月日")));
            // The same face again takes the same copy.
            EXPECT_EQ(faces.Resolve(cjk).families(), printed.families());
            copies.append(copy);
        }
        const QFont latin(QStringLiteral("DejaVu Sans"));
        if (QRawFont::fromFont(latin).familyName() == QStringLiteral("DejaVu Sans")) {
            const QFont mixed = faces.Resolve(latin);
            ASSERT_EQ(mixed.families().size(), 2);
            EXPECT_EQ(mixed.families().front(), QStringLiteral("DejaVu Sans"));
            EXPECT_TRUE(mixed.families().back().startsWith(QStringLiteral("VornPrint ")));
        }
    }
    for (const QString& copy : copies)
        EXPECT_FALSE(QFontDatabase::families().contains(copy)) << copy.toStdString();
}
