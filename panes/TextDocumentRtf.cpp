/*
 * Converts between the RTF model and a QTextDocument, with ReadRtf and WriteRtf at the text end.
 * Loading turns each paragraph into a block and each run into inserted text with a character
 * format; saving walks the blocks and their fragments back into paragraphs and runs. Only indents,
 * bold, italic, underline, strike-out and the two colours cross, so other formatting is lost on a
 * round trip.
 */
#include "panes/TextDocumentRtf.h"

#include "foundation/text/RtfReader.h"
#include "foundation/text/RtfWriter.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace {

QColor ToQColor(const RtfColor& color) { return QColor(color.red, color.green, color.blue); }

std::optional<RtfColor> FromBrush(const QTextCharFormat& format, QTextFormat::Property property)
{
    if (!format.hasProperty(property))
        return std::nullopt;
    const QBrush brush = format.brushProperty(property);
    // A brush without a style still has a colour, black by default, which would be saved as if it
    // had been chosen.
    if (brush.style() == Qt::NoBrush)
        return std::nullopt;
    const QColor color = brush.color().toRgb();
    return RtfColor{static_cast<uint8_t>(color.red()), static_cast<uint8_t>(color.green()),
                    static_cast<uint8_t>(color.blue())};
}

QTextCharFormat ToCharFormat(const RtfCharFormat& rtf)
{
    QTextCharFormat format;
    format.setFontWeight(rtf.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(rtf.italic);
    format.setFontUnderline(rtf.underline);
    format.setFontStrikeOut(rtf.strike);
    if (rtf.text_color)
        format.setForeground(ToQColor(*rtf.text_color));
    if (rtf.back_color)
        format.setBackground(ToQColor(*rtf.back_color));
    return format;
}

RtfCharFormat FromCharFormat(const QTextCharFormat& format)
{
    RtfCharFormat rtf;
    // Weights from 600 up count as bold and come back as 700 after a reload.
    rtf.bold = format.fontWeight() >= QFont::DemiBold;
    rtf.italic = format.fontItalic();
    rtf.underline = format.fontUnderline();
    rtf.strike = format.fontStrikeOut();
    rtf.text_color = FromBrush(format, QTextFormat::ForegroundBrush);
    rtf.back_color = FromBrush(format, QTextFormat::BackgroundBrush);
    return rtf;
}

QTextBlockFormat ToBlockFormat(const RtfParagraph& paragraph)
{
    QTextBlockFormat format;
    // The divisor is a double, so no fraction is cut: 100 twips become 6.67 pixels and ToTwips
    // rounds them back to 100.
    format.setLeftMargin(paragraph.left_indent / kTwipsPerPixel);
    format.setRightMargin(paragraph.right_indent / kTwipsPerPixel);
    format.setTextIndent(paragraph.first_indent / kTwipsPerPixel);
    return format;
}

int32_t ToTwips(qreal pixels) { return static_cast<int32_t>(std::lround(pixels * kTwipsPerPixel)); }

} // namespace

void RtfToTextDocument(const RtfDocument& rtf, QTextDocument& document)
{
    document.clear();
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    bool first = true;
    for (const RtfParagraph& paragraph : rtf.paragraphs) {
        // A cleared document still has one empty block. The first paragraph takes it over;
        // inserting a block for it would leave a blank line on top.
        if (first)
            cursor.setBlockFormat(ToBlockFormat(paragraph));
        else
            cursor.insertBlock(ToBlockFormat(paragraph), ToCharFormat(RtfCharFormat{}));
        first = false;
        for (const RtfRun& run : paragraph.runs)
            cursor.insertText(QString::fromStdWString(run.text), ToCharFormat(run.format));
    }
    cursor.endEditBlock();
}

RtfDocument RtfFromTextDocument(const QTextDocument& document)
{
    RtfDocument rtf;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        RtfParagraph paragraph;
        const QTextBlockFormat blockFormat = block.blockFormat();
        paragraph.left_indent = ToTwips(blockFormat.leftMargin());
        paragraph.right_indent = ToTwips(blockFormat.rightMargin());
        paragraph.first_indent = ToTwips(blockFormat.textIndent());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            QString text = fragment.text();
            // An embedded object stands in the text as this character; a fragment that held
            // nothing else is skipped below.
            text.remove(QChar::ObjectReplacementCharacter);
            if (text.isEmpty())
                continue;
            const RtfCharFormat format = FromCharFormat(fragment.charFormat());
            const std::wstring wide = text.toStdWString();
            // Fragments that differ only in something the model does not hold, such as font size,
            // have equal formats here and join into one run.
            if (!paragraph.runs.empty() && paragraph.runs.back().format == format)
                paragraph.runs.back().text += wide;
            else
                paragraph.runs.push_back(RtfRun{wide, format});
        }
        rtf.paragraphs.push_back(std::move(paragraph));
    }
    if (rtf.paragraphs.empty())
        rtf.paragraphs.emplace_back();
    return rtf;
}

bool LoadRtfIntoDocument(std::string_view rtf, QTextDocument& document)
{
    RtfDocument model;
    const bool read = ReadRtf(rtf, model);
    // Runs after a failed read as well, so the previous content is gone either way.
    RtfToTextDocument(model, document);
    return read;
}

std::string SaveDocumentAsRtf(const QTextDocument& document) { return WriteRtf(RtfFromTextDocument(document)); }
