// A filter test on the state of the task.
#pragma once

#include "model/TaskFilterCondition.h"

#include <string>

// State index: 0 finished, 1 late, 2 in progress, 3 stopped, 4 no dates.
class CTaskFilterConditionState : public CTaskFilterCondition {
public:
    static TaskFilterConditionPtr Create();
    int32_t GetType() const override { return kConditionState; }
    void CopySettings(const CTaskFilterCondition& other) override;
    bool WriteAttributes(pugi::xml_node element) const override;
    bool ReadAttributes(pugi::xml_node element) override;
    bool MatchSelf(const TaskMatchContext& context) const override;
    void Describe(std::wstring& text) const override;

    int32_t state = 0;
    bool negate = true;
};
