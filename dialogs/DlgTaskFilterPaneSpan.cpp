/*
 * Builds the offset and length lists for the day and month panes and converts between their item
 * data and plain numbers.
 */
#include "dialogs/DlgTaskFilterPaneSpan.h"

#include <QComboBox>

CDlgTaskFilterPaneSpan::CDlgTaskFilterPaneSpan(QWidget* parent, TaskFilterConditionPtr condition,
                                               const QString& caption, const std::vector<filterpane::Item>& offsets,
                                               const std::vector<filterpane::Item>& lengths)
    : CDlgTaskFilterPane(parent, std::move(condition), caption)
{
    offset_ = AddList(offsets, "offset");
    AddLabel(QStringLiteral("から"));
    length_ = AddList(lengths, "length");
}

void CDlgTaskFilterPaneSpan::LoadSpan(int32_t offset, int32_t length)
{
    SelectComboByValue(offset_, offset);
    SelectComboByValue(length_, length);
}

void CDlgTaskFilterPaneSpan::StoreSpan(int32_t& offset, int32_t& length) const
{
    // Item data is the value plus 1000, which keeps negative offsets positive: data 998 gives
    // offset -2. Each list is read on its own.
    int32_t value = 0;
    if (ReadData(offset_, value))
        offset = value - filterpane::kValueBias;
    if (ReadData(length_, value))
        length = value - filterpane::kValueBias;
}
