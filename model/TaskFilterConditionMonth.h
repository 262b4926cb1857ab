// A filter test on months counted from the current month.
#pragma once

#include "model/TaskFilterConditionRelativeRange.h"

#include <string>

// Counted in months from the current month.
class CTaskFilterConditionMonth : public CTaskFilterConditionRelativeRange {
public:
    static TaskFilterConditionPtr Create();
    int32_t GetType() const override { return kConditionMonth; }

protected:
    int64_t UnitIndex(const DateValue& date) const override;
    int32_t MaxLength() const override { return 12; }
    std::wstring FormatOffset(int32_t value) const override;
    std::wstring FormatCount(int32_t value) const override;
};
