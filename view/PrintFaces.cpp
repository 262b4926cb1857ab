/*
 * Gives a font whose printed ideographs keep their own code points. Resolve finds the face that
 * serves Japanese text, has CmapWithoutSharedRadicals rewrite its character map, and joins that
 * map, a new name table and the face's other tables into a font file registered with the
 * application. The outcome is kept per face in families_, so the work is done once, and
 * registered_ holds the ids the destructor gives back. The helpers read and write the big-endian
 * numbers of the OpenType format.
 */
#include "view/PrintFaces.h"

#include <QFontDatabase>
#include <QRawFont>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <unordered_set>
#include <utility>

namespace {

// The blocks of the CJK radicals: the supplement and the Kangxi radicals.
bool IsRadical(uint32_t c) { return (c >= 0x2E80 && c <= 0x2EFF) || (c >= 0x2F00 && c <= 0x2FDF); }

// Big-endian: the bytes 0x12 0x34 give 0x1234. A position outside the data gives 0 instead of
// reading past the end, so the table readers can follow offsets taken from the font.
uint32_t Read16(const QByteArray& data, qsizetype at)
{
    if (at < 0 || at + 2 > data.size())
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData()) + at;
    return (uint32_t(p[0]) << 8) | p[1];
}

uint32_t Read32(const QByteArray& data, qsizetype at)
{
    return at < 0 || at + 4 > data.size() ? 0 : (Read16(data, at) << 16) | Read16(data, at + 2);
}

void Put16(QByteArray& out, uint32_t value)
{
    out.append(char((value >> 8) & 0xFF));
    out.append(char(value & 0xFF));
}

void Put32(QByteArray& out, uint32_t value)
{
    Put16(out, value >> 16);
    Put16(out, value & 0xFFFF);
}

using CharMap = std::vector<std::pair<uint32_t, uint32_t>>; // code point, glyph

// A format 12 subtable's pairs; false when it does not read.
bool ReadFormat12(const QByteArray& cmap, qsizetype at, CharMap& out)
{
    const uint32_t length = Read32(cmap, at + 4);
    const uint32_t groups = Read32(cmap, at + 12);
    // The header takes 16 bytes and each group 12. Testing length < 16 first keeps the unsigned
    // subtraction from wrapping, and dividing instead of multiplying keeps a huge group count from
    // overflowing.
    if (length < 16 || at + qsizetype(length) > cmap.size() || (length - 16) / 12 < groups)
        return false;
    for (uint32_t i = 0; i < groups; ++i) {
        const qsizetype g = at + 16 + qsizetype(i) * 12;
        const uint32_t first = Read32(cmap, g);
        const uint32_t last = Read32(cmap, g + 4);
        const uint32_t glyph = Read32(cmap, g + 8);
        // Besides refusing code points beyond Unicode, the upper bound makes sure the loop over c
        // ends: with last at 0xFFFFFFFF, c would wrap to 0 and go on. Pairs already added stay in
        // out, so the caller must drop the map on false.
        if (last < first || last > 0x10FFFF)
            return false;
        for (uint32_t c = first; c <= last; ++c)
            out.emplace_back(c, glyph + (c - first));
    }
    return true;
}

// A format 4 subtable's pairs; false when it does not read.
bool ReadFormat4(const QByteArray& cmap, qsizetype at, CharMap& out)
{
    const uint32_t length = Read16(cmap, at + 2);
    // The field holds twice the number of segments.
    const uint32_t segments = Read16(cmap, at + 6) / 2;
    if (length < 16 + 8 * segments || at + qsizetype(length) > cmap.size())
        return false;
    const qsizetype ends = at + 14;
    // Two reserved bytes lie between the end codes and the start codes. With 2 segments the four
    // arrays begin at 14, 20, 24 and 28 from the subtable's start and end at 32, which is the 16 +
    // 8 * segments tested above.
    const qsizetype starts = ends + 2 * segments + 2;
    const qsizetype deltas = starts + 2 * segments;
    const qsizetype offsets = deltas + 2 * segments;
    for (uint32_t i = 0; i < segments; ++i) {
        const uint32_t first = Read16(cmap, starts + 2 * i);
        const uint32_t last = Read16(cmap, ends + 2 * i);
        const uint32_t delta = Read16(cmap, deltas + 2 * i);
        const uint32_t offset = Read16(cmap, offsets + 2 * i);
        // 0xFFFF is only the mark of the closing segment, not a character, so it gets no pair.
        for (uint32_t c = first; c <= last && c != 0xFFFF; ++c) {
            uint32_t glyph = 0;
            if (offset == 0) {
                // The delta is added modulo 65536, which lets it stand for a negative step: 0x41
                // with delta 0xFFE4 gives 0x10025, cut to glyph 0x25.
                glyph = (c + delta) & 0xFFFF;
            } else {
                // The offset counts from the place of its own entry in the offsets array, hence
                // the 2 * i in the sum. A glyph of 0 there means the character is missing, and the
                // delta must not turn it into a real glyph.
                glyph = Read16(cmap, offsets + 2 * i + offset + 2 * (c - first));
                if (glyph != 0)
                    glyph = (glyph + delta) & 0xFFFF;
            }
            if (glyph != 0)
                out.emplace_back(c, glyph);
        }
    }
    return true;
}

// An OpenType font of the tables (tag, bytes), in the order of their tags.
QByteArray AssembleFont(std::vector<std::pair<QByteArray, QByteArray>> tables)
{
    // The table directory must be in ascending order of tag, and both loops below rely on this one
    // order for their offsets to agree.
    std::sort(tables.begin(), tables.end());
    const bool cff = std::any_of(tables.begin(), tables.end(), [](const auto& table) {
        return table.first == "CFF " || table.first == "CFF2";
    });
    const uint32_t count = static_cast<uint32_t>(tables.size());
    uint32_t power = 1;
    uint32_t selector = 0;
    // Finds the largest power of two not above count, for the directory's binary search fields.
    // For 20 tables power is 16 and selector 4, so the fields written are 256, 4 and 64.
    while (power * 2 <= count) {
        power *= 2;
        ++selector;
    }
    QByteArray font;
    Put32(font, cff ? 0x4F54544Fu : 0x00010000u); // "OTTO" or TrueType outlines
    Put16(font, count);
    Put16(font, power * 16);
    Put16(font, selector);
    Put16(font, count * 16 - power * 16);
    // The first table starts after the 12-byte header and 16 bytes per record. Each record holds
    // the unpadded length, while the offset moves on by the padded one: a table of 54 bytes is
    // recorded as 54 and takes 56.
    uint32_t offset = 12 + 16 * count;
    for (const auto& [tag, bytes] : tables) {
        QByteArray padded = bytes;
        while (padded.size() % 4 != 0)
            padded.append('\0');
        // The checksum adds the table's 32-bit words modulo 2^32. It runs over the padded bytes,
        // since Read32 would give 0 for an incomplete last word.
        uint32_t sum = 0;
        for (qsizetype i = 0; i < padded.size(); i += 4)
            sum += Read32(padded, i);
        font.append(tag.left(4).leftJustified(4, ' '));
        Put32(font, sum);
        Put32(font, offset);
        Put32(font, static_cast<uint32_t>(bytes.size()));
        offset += static_cast<uint32_t>(padded.size());
    }
    for (const auto& table : tables) {
        font.append(table.second);
        // The header and directory are a multiple of 4 long, so padding the whole font adds just
        // the bytes counted for each table above.
        while (font.size() % 4 != 0)
            font.append('\0');
    }
    return font;
}

// A name table of the family and style, in Windows' Unicode records.
QByteArray NameTable(const QString& family, const QString& style)
{
    QString postscript;
    for (QChar c : family + QLatin1Char('-') + style)
        if (c.unicode() < 0x80 && (c.isLetterOrNumber() || c == QLatin1Char('-')))
            postscript.append(c);
    // A PostScript name is limited to 63 characters and, by the filter above, to ASCII letters,
    // digits and hyphens; kanji and spaces of the family drop out.
    postscript = postscript.left(63);
    const std::pair<uint32_t, QString> names[] = {
        {1, family}, {2, style}, {3, family + QLatin1Char(' ') + style}, {4, family + QLatin1Char(' ') + style},
        {6, postscript},
    };
    const uint32_t count = std::size(names);
    QByteArray strings;
    QByteArray table;
    Put16(table, 0);
    Put16(table, count);
    Put16(table, 6 + 12 * count);
    for (const auto& [id, text] : names) {
        QByteArray utf16;
        for (QChar c : text)
            Put16(utf16, c.unicode());
        Put16(table, 3);      // Windows
        Put16(table, 1);      // Unicode BMP
        Put16(table, 0x0409); // the language every reader takes
        Put16(table, id);
        Put16(table, static_cast<uint32_t>(utf16.size()));
        // The offset is the length of the strings so far, so it must be written before this text
        // is appended. A family of 12 UTF-16 units takes 24 bytes, and the style then starts at
        // 24.
        Put16(table, static_cast<uint32_t>(strings.size()));
        strings.append(utf16);
    }
    return table + strings;
}

// The tables a face may carry. The signature ("DSIG") is left out: it would
// not fit the copy.
const char* const kTableTags[] = {
    "BASE", "CBDT", "CBLC", "CFF ", "CFF2", "COLR", "CPAL", "EBDT", "EBLC", "EBSC", "GDEF", "GPOS", "GSUB",
    "HVAR", "JSTF", "LTSH", "MATH", "MVAR", "OS/2", "PCLT", "STAT", "SVG ", "VDMX", "VORG", "VVAR", "avar",
    "cvar", "cvt ", "fpgm", "fvar", "gasp", "glyf", "gvar", "hdmx", "head", "hhea", "hmtx", "kern", "loca",
    "maxp", "meta", "post", "prep", "sbix", "vhea", "vmtx",
};

} // namespace

// Turns the map into sorted pairs of code point and glyph, drops the shared radicals and packs the
// rest into groups again. If U+2F49 and U+6708 both map to glyph 700, U+6708 puts 700 into
// otherGlyphs and the pair of U+2F49 goes. A radical with a glyph of its own stays, as do radicals
// that share one only among themselves.
std::optional<QByteArray> PrintFaces::CmapWithoutSharedRadicals(const QByteArray& cmap)
{
    const uint32_t count = Read16(cmap, 2);
    if (cmap.size() < 4 + qsizetype(count) * 8)
        return std::nullopt;
    // The fullest Unicode map, and the variation sequences.
    qsizetype format12 = -1;
    qsizetype format4 = -1;
    qsizetype format14 = -1;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t platform = Read16(cmap, 4 + 8 * i);
        const uint32_t encoding = Read16(cmap, 6 + 8 * i);
        const qsizetype at = Read32(cmap, 8 + 8 * i);
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        if (!unicode || at + 4 > cmap.size())
            continue;
        switch (Read16(cmap, at)) {
        // The first subtable of a format wins; later ones are passed over.
        case 12: format12 = format12 < 0 ? at : format12; break;
        case 4: format4 = format4 < 0 ? at : format4; break;
        case 14: format14 = format14 < 0 && platform == 0 && encoding == 5 ? at : format14; break;
        default: break;
        }
    }
    CharMap map;
    // Format 12 is preferred because it reaches beyond U+FFFF. One that does not read ends the
    // attempt, without falling back to format 4.
    if (!(format12 >= 0 ? ReadFormat12(cmap, format12, map) : format4 >= 0 && ReadFormat4(cmap, format4, map)))
        return std::nullopt;
    // The groups below need ascending code points. Where a code point occurs twice, the sort puts
    // its lowest glyph first and unique keeps that pair.
    std::sort(map.begin(), map.end());
    map.erase(std::unique(map.begin(), map.end(),
                          [](const auto& a, const auto& b) { return a.first == b.first; }),
              map.end());

    std::unordered_set<uint32_t> otherGlyphs;
    for (const auto& [c, glyph] : map)
        if (!IsRadical(c) && glyph != 0)
            otherGlyphs.insert(glyph);
    const auto shared = [&otherGlyphs](const std::pair<uint32_t, uint32_t>& entry) {
        return IsRadical(entry.first) && otherGlyphs.count(entry.second) != 0;
    };
    if (std::none_of(map.begin(), map.end(), shared))
        return std::nullopt;
    map.erase(std::remove_if(map.begin(), map.end(), shared), map.end());

    QByteArray groups;
    uint32_t groupCount = 0;
    for (size_t i = 0; i < map.size();) {
        size_t j = i + 1;
        // A group needs code point and glyph to rise together: (0x41, 5), (0x42, 6), (0x43, 9)
        // become 0x41 to 0x42 from glyph 5, and 0x43 alone from glyph 9.
        while (j < map.size() && map[j].first == map[j - 1].first + 1 && map[j].second == map[j - 1].second + 1)
            ++j;
        Put32(groups, map[i].first);
        Put32(groups, map[j - 1].first);
        Put32(groups, map[i].second);
        ++groupCount;
        i = j;
    }
    QByteArray subtable;
    Put16(subtable, 12);
    Put16(subtable, 0);
    Put32(subtable, static_cast<uint32_t>(16 + groups.size()));
    Put32(subtable, 0);
    Put32(subtable, groupCount);
    subtable.append(groups);

    QByteArray variations;
    if (format14 >= 0) {
        // Format 14 has its 32-bit length right after the format number, at 2 and not at 4 as in
        // format 12. Its header takes 10 bytes; a subtable that is shorter or runs past the table
        // is left out and the map is still written.
        const uint32_t length = Read32(cmap, format14 + 2);
        if (length >= 10 && format14 + qsizetype(length) <= cmap.size())
            variations = cmap.mid(format14, length);
    }
    // The records in the order of their platform and encoding: Unicode full
    // repertoire, the variation sequences, Windows' full repertoire.
    const uint32_t records = variations.isEmpty() ? 2 : 3;
    // The map starts at 20 with two records and at 28 with three. Both full repertoire records
    // point to this one subtable.
    const uint32_t mapAt = 4 + 8 * records;
    const uint32_t variationsAt = mapAt + static_cast<uint32_t>(subtable.size());
    QByteArray out;
    Put16(out, 0);
    Put16(out, records);
    Put16(out, 0);
    Put16(out, 4);
    Put32(out, mapAt);
    if (!variations.isEmpty()) {
        Put16(out, 0);
        Put16(out, 5);
        Put32(out, variationsAt);
    }
    Put16(out, 3);
    Put16(out, 10);
    Put32(out, mapAt);
    out.append(subtable);
    out.append(variations);
    return out;
}

PrintFaces::~PrintFaces()
{
    for (int id : registered_)
        QFontDatabase::removeApplicationFont(id);
}

QFont PrintFaces::Resolve(const QFont& font)
{
    const QRawFont raw = QRawFont::fromFont(font, QFontDatabase::Japanese);
    if (!raw.isValid())
        return font;
    // The size is no part of the key, so every size of a face shares one copy.
    const auto key = std::make_tuple(raw.familyName(), raw.styleName(), static_cast<int>(raw.weight()));
    auto known = families_.find(key);
    if (known == families_.end()) {
        // Stays empty when no copy is needed or making it fails. That is stored too, so the face's
        // tables are not read again on the next call.
        QString family;
        if (const std::optional<QByteArray> cmap = CmapWithoutSharedRadicals(raw.fontTable("cmap"))) {
            std::vector<std::pair<QByteArray, QByteArray>> tables;
            for (const char* tag : kTableTags) {
                const QByteArray bytes = raw.fontTable(tag);
                if (!bytes.isEmpty())
                    tables.emplace_back(QByteArray(tag), bytes);
            }
            // The copy's own family, so that nothing but the print finds it.
            const QString name = QStringLiteral("VornPrint ") + raw.familyName();
            // kTableTags names neither "cmap" nor "name", so the rewritten tables do not meet the
            // face's own.
            tables.emplace_back(QByteArray("cmap"), *cmap);
            tables.emplace_back(QByteArray("name"), NameTable(name, raw.styleName()));
            const int id = QFontDatabase::addApplicationFontFromData(AssembleFont(std::move(tables)));
            if (id >= 0) {
                // Kept before the families are asked for, so the destructor removes the font even
                // if it reports none.
                registered_.push_back(id);
                const QStringList families = QFontDatabase::applicationFontFamilies(id);
                if (!families.isEmpty())
                    family = families.front();
            }
        }
        known = families_.emplace(key, family).first;
    }
    if (known->second.isEmpty())
        return font;
    // A face of its own for the Latin text (a font without kanji, whose
    // kanji come from another face) stays first.
    QFont copy(font);
    const QRawFont primary = QRawFont::fromFont(font);
    // U+6708 stands in as the test for kanji.
    if (primary.isValid() && !primary.supportsCharacter(QChar(0x6708)))
        copy.setFamilies({primary.familyName(), known->second});
    else
        copy.setFamilies({known->second});
    return copy;
}
