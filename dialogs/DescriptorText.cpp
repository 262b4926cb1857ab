/*
 * Converts a text to code page 932 and back and compares the two.
 */
#include "dialogs/DescriptorText.h"

#include "foundation/text/Cp932.h"
#include "foundation/text/TextHelpers.h"
#include "sync/FieldCipher.h"

bool HoldsInCp932(const std::wstring& text)
{
    bool lossless = true;
    std::string narrow = Cp932FromWide(text, lossless);
    // A lossy first step already settles the answer.
    std::wstring back = lossless ? WideFromCp932Bytes(narrow) : std::wstring();
    const bool same = lossless && back == text;
    WipeText(narrow);
    WipeText(back);
    return same;
}
