// RTF to and from a QTextDocument, over the program's RTF subset reader and
// writer: the rich edit's stored comments, the notice text and the terms of
// use. Widget-free; needs only Qt Gui.
#pragma once

#include "foundation/text/RtfDocument.h"

#include <string>
#include <string_view>

class QTextDocument;

// Indents are twips in RTF and pixels at 96 dots per inch in the document.
inline constexpr double kTwipsPerPixel = 15.0;

// Fills `document` from the RTF model: one block per paragraph with its
// indents, the runs with their bold, italic, underline, strike-out and
// colours. Fonts and sizes stay those of the document.
void RtfToTextDocument(const RtfDocument& rtf, QTextDocument& document);
// The RTF model of the document's text and the formats the subset knows;
// other formats and embedded objects are left out.
RtfDocument RtfFromTextDocument(const QTextDocument& document);

// Reads RTF text into the document (ReadRtf); false, leaving the document
// empty, when the text is not RTF.
bool LoadRtfIntoDocument(std::string_view rtf, QTextDocument& document);
// The document as RTF text (WriteRtf): ASCII only, the same bytes for the
// same content.
std::string SaveDocumentAsRtf(const QTextDocument& document);
