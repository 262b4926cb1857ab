// The main window's title text.
#pragma once

#include <string>

namespace frame {

// With a document: its title, " *" while the current file is modified,
// " [読み取り専用]" while it is read-only, then " - " and the product name;
// without one the product name alone. The product name carries
// " (Portable)" in portable mode.
std::wstring FrameTitleText(bool hasDocument, const std::wstring& title, bool modified, bool readOnly);

} // namespace frame
