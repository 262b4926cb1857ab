/*
 * Finds the links in a text by searching for each active kind's prefix and measuring how far the
 * link runs. FindLinkRanges scans kind by kind and asks LinkEnd for the end of each hit; LinkEnd
 * stops names at the line's end and walks addresses one code point at a time through
 * MayGoOnInAddress. Positions are UTF-16 units throughout.
 */
#include "panes/LinkMarking.h"

#include <algorithm>

namespace {

bool IsLineEnd(QChar c) { return c == QLatin1Char('\n') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator; }

int LineEnd(const QString& text, int from)
{
    for (int i = from; i < text.size(); ++i)
        if (IsLineEnd(text[i]))
            return i;
    return static_cast<int>(text.size());
}

// Whether the character (a whole code point) may go on in an address;
// `inQueryOrFragment`: after the address's "?" or "#".
bool MayGoOnInAddress(char32_t c, bool inQueryOrFragment)
{
    if (c < 0x80) {
        if (c <= 0x20 || c == 0x7F)
            return false;
        switch (c) {
        case '"': case '<': case '>': case '\\': case '^': case '`': case '{': case '|': case '}': return false;
        default: return true;
        }
    }
    if (!inQueryOrFragment)
        return false;
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing: return true;
    default: return false;
    }
}

} // namespace

bool IsAddressLinkKind(int kind)
{
    return kind == kLinkKindUrl || kind == kLinkKindHttps || kind == kLinkKindHelp || kind == kLinkKindMailto;
}

int LinkEnd(const QString& text, int start, int prefixLength, int kind)
{
    const int size = static_cast<int>(text.size());
    // Clamped so that a start or prefix outside the text cannot index past it.
    int i = std::clamp(start + std::max(prefixLength, 0), 0, size);
    // A prefix never reaches past its own line.
    for (int p = std::clamp(start, 0, size); p < i; ++p)
        if (IsLineEnd(text[p]))
            return p;
    if (!IsAddressLinkKind(kind))
        return LineEnd(text, i);
    bool inQueryOrFragment = false;
    while (i < size) {
        char32_t c = text[i].unicode();
        int width = 1;
        // A surrogate without its partner stays a single unit, belongs to no letter category, and
        // so ends the address.
        if (QChar::isHighSurrogate(c) && i + 1 < size && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            width = 2;
        }
        // Line ends need no test of their own: "\n" is a control character and U+2028 and U+2029
        // are separators, all refused here.
        if (!MayGoOnInAddress(c, inQueryOrFragment))
            break;
        if (c == '?' || c == '#')
            inQueryOrFragment = true;
        i += width;
    }
    return i;
}

std::vector<LinkRange> FindLinkRanges(const QString& text, const LinkKinds& kinds)
{
    std::vector<LinkRange> ranges;
    for (int kind = 0; kind < kLinkKindCount; ++kind) {
        // An empty prefix must not get through, as indexOf would find it at every position.
        if (!kinds.IsActive(kind))
            continue;
        const QString prefix = QString::fromStdWString(kinds.prefix[kind]);
        int from = 0;
        for (int count = 0; count < kMaxLinksPerKind; ++count) {
            const int found = static_cast<int>(text.indexOf(prefix, from, Qt::CaseSensitive));
            if (found < 0)
                break;
            const int end = LinkEnd(text, found, static_cast<int>(prefix.size()), kind);
            ranges.push_back(LinkRange{found, end, kind});
            // A prefix holding a line end could otherwise be found again at
            // the same place.
            from = end > found ? end : found + 1;
        }
    }
    return ranges;
}
