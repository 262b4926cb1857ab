/*
 * Holds the field access that needs more than a lookup: replacing a field and reading the port and
 * FTPS fields.
 */
#include "sync/ServerDescriptor.h"

#include "foundation/text/TextHelpers.h"

void ServerDescriptor::Set(DescriptorField field, std::wstring_view text)
{
    std::wstring& slot = fields_[static_cast<size_t>(field)];
    // Wiped before the assignment, which may release the old memory. The new text must therefore
    // not be a view of this same field.
    WipeText(slot);
    slot.assign(text);
}

int32_t ServerDescriptor::Port() const
{
    int64_t value = 0;
    for (wchar_t c : Get(DescriptorField::Port)) {
        if (c < L'0' || c > L'9')
            break;
        value = value * 10 + (c - L'0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the field is.
        if (value > INT32_MAX)
            return INT32_MAX;
    }
    return static_cast<int32_t>(value);
}

bool ServerDescriptor::IsFtps() const
{
    return IsNonZeroText(Get(DescriptorField::Ftps));
}
