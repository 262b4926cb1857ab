// A filter test on days counted from today.
#pragma once

#include "model/TaskFilterConditionRelativeRange.h"

#include <string>

// Counted in days from today.
class CTaskFilterConditionDate2 : public CTaskFilterConditionRelativeRange {
public:
    static TaskFilterConditionPtr Create();
    int32_t GetType() const override { return kConditionDate2; }

protected:
    int64_t UnitIndex(const DateValue& date) const override;
    int32_t MaxLength() const override { return 999; }
    std::wstring FormatOffset(int32_t value) const override;
    std::wstring FormatCount(int32_t value) const override;
};
