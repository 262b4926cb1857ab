/*
 * Folds width before case, so full-width ａ matches half-width A.
 */
#include "document/SearchText.h"

#include "foundation/text/HalfWidth.h"

void NormalizeSearchText(std::wstring& text)
{
    if (text.empty())
        return;
    text = ToUpperSimple(ToHalfWidth(text));
}
