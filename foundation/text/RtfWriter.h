// Writing an RtfDocument as RTF text in the subset that ReadRtf reads.
#pragma once

#include "foundation/text/RtfDocument.h"

#include <string>

// The RTF text of `document`: ASCII only (tabs and line breaks as "\tab"
// and "\line", every other character outside printable ASCII as "\uN?"
// with "\uc1", characters beyond the BMP as two such escapes), the same
// bytes for the same document, and read back by ReadRtf into an equal
// document (runs of equal format merged, empty runs dropped; a document
// without paragraphs reads back as one empty paragraph). Each paragraph ends
// with "\par" and a line end.
std::string WriteRtf(const RtfDocument& document);
