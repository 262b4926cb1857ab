// The dialogs the property pages (and the frame's colour command) open,
// reached through this interface because the dialogs' library sits above the
// panes. The program installs its dialogs at start-up; tests install
// recording doubles. Every method has a harmless default: nothing is shown
// and the answer is "cancelled" (false), the values left as they were.
#pragma once

#include <cstdint>
#include <vector>

class CCalendar;
struct DayValue;
struct ReservationRule;
struct UserNameList;

// The values the task colour dialog exchanges with its caller.
struct TaskColorValues {
    // 0xFF000000 with the colour (red in the low byte) when set, 0 when not;
    // any value above 0xFFFFFF counts as set.
    uint32_t color = 0xFF000000u;
    uint32_t bgcolor = 0xFFFFFFFFu;
    // The task's own colours apply only until it is finished.
    bool color_while_open = false;
    // The item is a folder (read only by the dialog).
    bool folder = false;
    // 0 no icon, 1 to 4 the icons; -1 on entry counts as 0.
    int32_t icon = 0;
};

class PageDialogs {
public:
    virtual ~PageDialogs() = default;

    // The task colour dialog over the main window; true after OK, `values`
    // then holding the results.
    virtual bool EditTaskColor(TaskColorValues& values)
    {
        (void)values;
        return false;
    }
    // The access list as lines of names; true after OK with the edited names
    // in `list` (its mode left as given).
    virtual bool EditPrivileges(UserNameList& list)
    {
        (void)list;
        return false;
    }
    // The recurring-task rule dialog on `rule`; true after OK with the edited
    // rule.
    virtual bool EditReservationRule(ReservationRule& rule)
    {
        (void)rule;
        return false;
    }
    // The holiday dialog in its task mode on `calendar`, a copy of a task's
    // own calendar (empty when the task has none): it shows the calendar's
    // rules and the box that uses the system's holidays too. True after OK
    // with the edited rules in `rules` (none: the task inherits its
    // calendar) and the box's state as the calendar's inherit flag.
    virtual bool EditTaskHolidays(CCalendar& calendar, std::vector<DayValue>& rules)
    {
        (void)calendar;
        (void)rules;
        return false;
    }
};

// The installed dialogs, or a do-nothing instance when none is installed.
PageDialogs& GetPageDialogs();
// Installs (null removes) the dialogs; they must outlive the installation.
void SetPageDialogs(PageDialogs* dialogs);
