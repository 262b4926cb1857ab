// A filter test on when the task was created or last changed.
#pragma once

#include "model/TaskFilterCondition.h"

#include <string>

// The creation (which 0) or modification time lies within the last `days`
// days (or after today).
class CTaskFilterConditionTimestamp : public CTaskFilterCondition {
public:
    static TaskFilterConditionPtr Create();
    int32_t GetType() const override { return kConditionTimestamp; }
    void CopySettings(const CTaskFilterCondition& other) override;
    bool WriteAttributes(pugi::xml_node element) const override;
    bool ReadAttributes(pugi::xml_node element) override;
    bool MatchSelf(const TaskMatchContext& context) const override;
    void Describe(std::wstring& text) const override;

    int32_t which = 0;
    int32_t days = 1;
    bool negate = false;
};
