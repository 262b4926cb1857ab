// The base of the filter tests on ranges counted from today.
#pragma once

#include "model/TaskFilterCondition.h"

#include <string>

// The span's first or last unit (day or month) lies in
// [today's + offset, today's + offset + length).
class CTaskFilterConditionRelativeRange : public CTaskFilterCondition {
public:
    void CopySettings(const CTaskFilterCondition& other) override;
    bool WriteAttributes(pugi::xml_node element) const override;
    bool ReadAttributes(pugi::xml_node element) override;
    bool MatchSelf(const TaskMatchContext& context) const override;
    void Describe(std::wstring& text) const override;

    int32_t offset = 0;
    int32_t length = 1;

protected:
    virtual int64_t UnitIndex(const DateValue& date) const = 0;
    virtual int32_t MaxLength() const = 0;
    virtual std::wstring FormatOffset(int32_t value) const = 0;
    virtual std::wstring FormatCount(int32_t value) const = 0;
};
