/*
 * Copies the values of one task into a flat record and writes that record as one JSON object.
 * SetTask fills the fields from the task and its calendar, the caller adds state and group, and
 * ToJson turns each value into text. The helpers in namespace digest answer an unset date or a
 * zero number with an empty string, and ToJson relies on this to leave such pairs out.
 */
#include "sync/Digest.h"

#include "foundation/app/AppFormat.h"
#include "foundation/text/Numbers.h"
#include "model/Calendar.h"
#include "sync/DigestPropertyList.h"

#include <algorithm>
#include <cmath>

namespace {

// Makes up for rounding in the day fraction: 2.999999 days plus this is 3.0000048 and is cut to 3,
// not 2.
constexpr double kHalfSecond = 0.5 / 86400.0;

} // namespace

namespace digest {

std::wstring TimestampText(const DateValue& date)
{
    if (!IsDateSet(date))
        return {};
    std::wstring text = FormatUtcTimestamp(date);
    std::replace(text.begin(), text.end(), L'/', L'-');
    return text;
}

std::wstring NumberText(double value) { return value == 0.0 ? std::wstring() : VornApp::FormatDecimal(value); }

std::wstring DayOffsetText(const DateValue& created, const DateValue& date)
{
    if (!IsDateSet(created) || !IsDateSet(date))
        return {};
    // Only the creation date loses its time of day. Created on the 10th at 18:00 and due on the
    // 12th at 09:00 gives 2.375, written as 2.
    double days = date - created.DatePart();
    days += days < 0 ? -kHalfSecond : kHalfSecond;
    days = std::trunc(days);
    // Dates of the civil range are at most some 3.6 million days apart.
    if (!(std::fabs(days) < 2147483647.0))
        return {};
    return FormatInt(static_cast<long long>(days));
}

} // namespace digest

CDigest::CDigest() = default;

CDigest::~CDigest() = default;

void CDigest::SetTask(CTask* task)
{
    CCalendar& calendar = CCalendar::ForTask(*task);
    ct = task->ct;
    mt = task->mt;
    len = task->len;
    begin = task->begin;
    end = task->end;
    calendar.GetPlanRange(task, &plan_begin, &plan_end, false);
    begin_act = task->begin_act;
    end_act = task->end_act;
    stop = task->stop;
    check = task->check;
    reminder = task->GetReminderDate(calendar.GetToday(), &calendar);
    id = task->id;
    name = task->name;
    comment = task->comment;
    revision = task->ms;
    progress_on = task->p;
    deg = task->deg;
    deg_min = task->deg_min;
    deg_max = task->deg_max;
}

std::wstring CDigest::ToJson() const
{
    using namespace digest;
    DigestPropertyList list;
    list.Put("id", GuidToBase64(id));
    list.PutInt(L"sn", revision);
    list.Put("ct", TimestampText(ct));
    list.Put("mt", TimestampText(mt));
    list.Put("len", len.IsValid() ? NumberText(len.days) : std::wstring());
    list.Put("b", DayOffsetText(ct, begin));
    list.Put("e", DayOffsetText(ct, end));
    list.Put("ba", DayOffsetText(ct, begin_act));
    list.Put("ea", DayOffsetText(ct, end_act));
    list.Put("bc", DayOffsetText(ct, plan_begin));
    list.Put("ec", DayOffsetText(ct, plan_end));
    list.Put("sp", DayOffsetText(ct, stop));
    list.Put("ck", DayOffsetText(ct, check));
    list.Put("rem", TimestampText(reminder));
    list.Put("na", name);
    list.Put("co", comment);
    list.PutInt(L"st", state);
    list.PutInt(L"gp", group);
    list.Put("d", progress_on ? L"1" : L"");
    // The three numbers go out only with progress on, and a zero among them is still dropped as
    // empty.
    if (progress_on) {
        list.Put("dval", NumberText(deg));
        list.Put("dmin", NumberText(deg_min));
        list.Put("dmax", NumberText(deg_max));
    }
    // Has to follow the last Put, since it can only drop pairs already in the list.
    list.DropEmpty();
    return list.ToJson();
}
