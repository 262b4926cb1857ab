// Checks on the texts the server dialogs put into a server descriptor, which
// stores its fields in code page 932.
#pragma once

#include <string>

// Whether the text reads back unchanged from code page 932: no character
// becomes "?", and none maps to another one on the way back (U+2212 reads
// back as U+FF0D). The converted copies are wiped.
bool HoldsInCp932(const std::wstring& text);
