/*
 * Builds the chart's day menu with its enabled and checked states, and carries out the chosen item
 * on a task. The checked state links the two halves: BuildChartMenu ticks an item whose date
 * already lies on the clicked day, and ApplyChartMenuItem then clears that date instead of setting
 * it. Edits go through the document's setters, not straight into the task.
 */
#include "view/ChartMenu.h"

#include "document/VornDoc.h"
#include "model/Task.h"

using namespace chartmenu;

namespace {

bool On(const DateValue& field, const DateValue& day)
{
    // Only the date parts are compared, so a field set to 18:00 still matches its day; an unset
    // field matches none.
    return IsDateSet(field) && field.DatePart() == day.DatePart();
}

} // namespace

std::vector<ChartMenuItem> BuildChartMenu(const ChartMenuInput& in)
{
    std::vector<ChartMenuItem> items = {
        {kPlanBegin, L"予定　ここから"}, {kPlanEnd, L"予定　ここまで"}, {kPlanDay, L"予定"},
        {kActualBegin, L"実績　ここから"}, {kActualEnd, L"実績　ここまで"}, {kActualDay, L"実行 / 完了"},
        {kStop, L"中止"}, {0, L""},
        {32897, L"スクロール"}, {32898, L"予定"}, {32899, L"実績"}, {32900, L"中止"}, {32901, L"消しゴム"},
    };
    // An id not in the list yields the last item, so the ids used below must all appear above.
    auto item = [&items](int id) -> ChartMenuItem& {
        for (ChartMenuItem& i : items)
            if (i.id == id)
                return i;
        return items.back();
    };
    // Today itself is not future, and without a valid today no day is.
    const bool future = in.today.IsValid() && in.day.DatePart() > in.today.DatePart();
    for (ChartMenuItem& i : items) {
        // The separator and the pen items stay enabled whatever the task allows.
        if (i.id == 0 || i.id >= 32897)
            continue;
        const bool actual = i.id == kActualBegin || i.id == kActualEnd || i.id == kActualDay;
        const bool plan = i.id == kPlanBegin || i.id == kPlanEnd || i.id == kPlanDay;
        if (future && actual)
            i.enabled = false;
        if (in.read_only && plan)
            i.enabled = false;
        if (in.folder)
            i.enabled = false;
        if (!in.can_set_actual && (actual || i.id == kStop))
            i.enabled = false;
    }
    // Must follow the loop, as it reads the loop's result: once the plan is locked, by a read-only
    // task or a folder, stop and the whole-day plan go with it.
    if (!item(kPlanBegin).enabled) {
        item(kStop).enabled = false;
        item(kPlanDay).enabled = false;
    }
    // Ticked only when both ends lie on the day; a longer plan that begins here ticks just the
    // begin item.
    item(kPlanDay).checked = On(in.begin, in.day) && On(in.end, in.day);
    item(kActualDay).checked = On(in.begin_act, in.day) && On(in.end_act, in.day);
    item(kPlanBegin).checked = On(in.begin, in.day);
    item(kPlanEnd).checked = On(in.end, in.day);
    item(kActualBegin).checked = On(in.begin_act, in.day);
    item(kActualEnd).checked = On(in.end_act, in.day);
    item(kStop).checked = On(in.stop, in.day);
    for (int pen = 32897; pen <= 32901; ++pen)
        item(pen).checked = in.current_pen == pen - 32896;
    return items;
}

bool ApplyChartMenuItem(CVornDoc& doc, CTask& task, const ChartMenuItem& item, const DateValue& day)
{
    const DateValue value = item.checked ? DateValue::Null() : day;
    switch (item.id) {
    case kPlanBegin: doc.SetTaskBegin(value, &task); return true;
    case kPlanEnd: doc.SetTaskEnd(value, &task); return true;
    case kActualBegin: doc.SetTaskBeginAct(value, false, &task); return true;
    case kActualEnd: doc.SetTaskEndAct(value, false, &task); return true;
    case kStop: doc.SetTaskStop(value, false, &task); return true;
    case kPlanDay:
        // The whole-day items write both ends together and decide by the task's own begin date,
        // not by the value computed above.
        if (On(task.begin, day)) {
            doc.SetTaskBegin(DateValue::Null(), &task);
            doc.SetTaskEnd(DateValue::Null(), &task);
        } else {
            doc.SetTaskBegin(day, &task);
            doc.SetTaskEnd(day, &task);
        }
        return true;
    case kActualDay:
        if (On(task.begin_act, day)) {
            doc.SetTaskBeginAct(DateValue::Null(), false, &task);
            doc.SetTaskEndAct(DateValue::Null(), false, &task);
        } else {
            doc.SetTaskBeginAct(day, false, &task);
            doc.SetTaskEndAct(day, false, &task);
        }
        return true;
    // Pens and the separator change no task; false leaves them to the caller.
    default: return false;
    }
}
