// A filter test on a text of the task: its name, comment, folder names, file
// name or a user column.
#pragma once

#include "model/TaskFilterCondition.h"

#include <string>

class CTaskFilterConditionText : public CTaskFilterCondition {
public:
    static TaskFilterConditionPtr Create();
    int32_t GetType() const override { return kConditionText; }
    void CopySettings(const CTaskFilterCondition& other) override;
    bool WriteAttributes(pugi::xml_node element) const override;
    bool ReadAttributes(pugi::xml_node element) override;
    bool MatchSelf(const TaskMatchContext& context) const override;
    void Describe(std::wstring& text) const override;

    int32_t target = kTextTargetUser1;
    bool negate = false;
    bool whole_word = false;
    std::wstring text;

private:
    bool MatchValue(const std::wstring* value) const;
    // Scratch storage of the whole-word test, kept between calls.
    mutable std::wstring scratch_;
};
