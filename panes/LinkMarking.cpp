#include "panes/LinkMarking.h"

namespace {

int LineEnd(const QString& text, int from)
{
    for (int i = from; i < text.size(); ++i)
        if (text[i] == QLatin1Char('\n') || text[i] == QChar::LineSeparator || text[i] == QChar::ParagraphSeparator)
            return i;
    return static_cast<int>(text.size());
}

} // namespace

std::vector<LinkRange> FindLinkRanges(const QString& text, const LinkKinds& kinds)
{
    std::vector<LinkRange> ranges;
    for (int kind = 0; kind < kLinkKindCount; ++kind) {
        if (!kinds.IsActive(kind))
            continue;
        const QString prefix = QString::fromStdWString(kinds.prefix[kind]);
        int from = 0;
        for (int count = 0; count < kMaxLinksPerKind; ++count) {
            const int found = static_cast<int>(text.indexOf(prefix, from, Qt::CaseSensitive));
            if (found < 0)
                break;
            const int end = LineEnd(text, found);
            ranges.push_back(LinkRange{found, end, kind});
            // A prefix holding a line end could otherwise be found again at
            // the same place.
            from = end > found ? end : found + 1;
        }
    }
    return ranges;
}
