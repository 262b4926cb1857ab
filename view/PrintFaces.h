// PrintFaces: the faces the printed pages draw their text with, so that a
// printed PDF file reads back the characters that were printed.
//
// Qt's PDF engine names the character of each glyph it embeds (the font's
// ToUnicode map) by the lowest code point the font maps to that glyph. The
// CJK fonts map a Kangxi radical (U+2F00..U+2FDF) or a supplementary radical
// (U+2E80..U+2EFF) to the very glyph of the ideograph it looks like: "⽉"
// U+2F49 and "月" U+6708 share one, and a printed "月" would be found, copied
// and read as "⽉". A face that maps any radical to an ideograph's glyph is
// printed through a copy of it, registered with the application's fonts
// while the PrintFaces object lives, whose character map leaves out those
// radicals; its glyphs, metrics and layout tables are the face's own. A
// radical typed as such then comes from the fallback faces, as any
// character a face lacks. UI thread only; the object must outlive the
// painter that draws with its fonts (up to QPainter::end, where the engine
// writes the fonts).
#pragma once

#include <QByteArray>
#include <QFont>
#include <QString>

#include <map>
#include <optional>
#include <tuple>
#include <vector>

class PrintFaces {
public:
    PrintFaces() = default;
    // Removes the copies it registered.
    ~PrintFaces();
    PrintFaces(const PrintFaces&) = delete;
    PrintFaces& operator=(const PrintFaces&) = delete;

    // `font` drawn through the copy of the face it takes for Japanese text,
    // when that face maps a radical to an ideograph's glyph (after the
    // font's own face, when that is another one, such as a face without
    // kanji); `font` itself when it maps none, or the copy could not be made
    // or registered.
    QFont Resolve(const QFont& font);

    // The character map table (OpenType "cmap") of a face without the
    // radicals that share a glyph with a character outside the radicals'
    // blocks: the Unicode map as a format 12 subtable (platforms 0 and 3),
    // with the variation sequences (format 14) of the face's own table.
    // Nothing when the table holds no Unicode map, or no radical shares a
    // glyph so.
    static std::optional<QByteArray> CmapWithoutSharedRadicals(const QByteArray& cmap);

private:
    std::map<std::tuple<QString, QString, int>, QString> families_; // face -> the family of its copy
    std::vector<int> registered_;
};
