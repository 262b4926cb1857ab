// A filter test on the days a task covers against a fixed range.
#pragma once

#include "model/TaskFilterCondition.h"

#include <string>

// The task's span meets the closed range from begin to end.
class CTaskFilterConditionDate : public CTaskFilterCondition {
public:
    CTaskFilterConditionDate();
    static TaskFilterConditionPtr Create();
    int32_t GetType() const override { return kConditionDate; }
    void CopySettings(const CTaskFilterCondition& other) override;
    bool WriteAttributes(pugi::xml_node element) const override;
    bool ReadAttributes(pugi::xml_node element) override;
    bool MatchSelf(const TaskMatchContext& context) const override;
    void Describe(std::wstring& text) const override;

    DateValue begin = DateValue::Null();
    DateValue end = DateValue::Null();
};
