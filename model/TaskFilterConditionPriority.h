// A filter test on the priority of the task.
#pragma once

#include "model/TaskFilterCondition.h"

#include <string>

// Priority index: 0 urgent (2), 1 A (1), 2 B (0), 3 C (-1), 4 D (-2).
class CTaskFilterConditionPriority : public CTaskFilterCondition {
public:
    static TaskFilterConditionPtr Create();
    int32_t GetType() const override { return kConditionPriority; }
    void CopySettings(const CTaskFilterCondition& other) override;
    bool WriteAttributes(pugi::xml_node element) const override;
    bool ReadAttributes(pugi::xml_node element) override;
    bool MatchSelf(const TaskMatchContext& context) const override;
    void Describe(std::wstring& text) const override;

    int32_t priority = 2;
    bool negate = false;
};
