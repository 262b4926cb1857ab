#!/usr/bin/env python3
"""Writes the calendar files that lie beside the program
(resources/distribution/calendar.ini and calendar_list.ini): Japan's national
holidays worked out by rule for a range of years, in the calendar XML the
program reads (Shift-JIS text, CRLF lines).

- calendar.ini: the default calendar: Saturdays and Sundays off and every
  national holiday of the range.
- calendar_list.ini: the holiday presets, one calendar per year named
  "日本の祝日 YYYY年" with that year's holidays.

Both carry the same issue date as timestamp, so a fresh installation has no
newer presets to offer. Run again after changing the years or a rule:

    scripts/make-holiday-calendars.py [OUTPUT_DIR]
"""
import datetime
import os
import sys

FIRST_YEAR = 2019
LAST_YEAR = 2035
# The issue date of the calendars (raise it when the holidays change, so
# that an updated installation offers the new presets).
ISSUE = datetime.date(2026, 12, 1)

SUBSTITUTE = "振替休日"
CITIZENS = "国民の休日"


def nth_monday(year, month, n):
    first = datetime.date(year, month, 1)
    offset = (7 - first.weekday()) % 7  # weekday(): Monday 0
    return first + datetime.timedelta(days=offset + 7 * (n - 1))


def vernal_equinox(year):
    # The usual approximation, valid 1980-2099.
    return int(20.8431 + 0.242194 * (year - 1980) - int((year - 1980) / 4))


def autumnal_equinox(year):
    return int(23.2488 + 0.242194 * (year - 1980) - int((year - 1980) / 4))


def national_holidays(year):
    """The holidays the law names, before substitutes: {date: name}."""
    d = datetime.date
    days = {
        d(year, 1, 1): "元日",
        nth_monday(year, 1, 2): "成人の日",
        d(year, 2, 11): "建国記念の日",
        d(year, 3, vernal_equinox(year)): "春分の日",
        d(year, 4, 29): "昭和の日",
        d(year, 5, 3): "憲法記念日",
        d(year, 5, 4): "みどりの日",
        d(year, 5, 5): "こどもの日",
        nth_monday(year, 9, 3): "敬老の日",
        d(year, 9, autumnal_equinox(year)): "秋分の日",
        d(year, 11, 3): "文化の日",
        d(year, 11, 23): "勤労感謝の日",
    }
    if year >= 2020:
        days[d(year, 2, 23)] = "天皇誕生日"
    elif year <= 2018:
        days[d(year, 12, 23)] = "天皇誕生日"
    # The Olympic years moved three holidays.
    if year == 2020:
        days[d(2020, 7, 23)] = "海の日"
        days[d(2020, 7, 24)] = "スポーツの日"
        days[d(2020, 8, 10)] = "山の日"
    elif year == 2021:
        days[d(2021, 7, 22)] = "海の日"
        days[d(2021, 7, 23)] = "スポーツの日"
        days[d(2021, 8, 8)] = "山の日"
    else:
        days[nth_monday(year, 7, 3)] = "海の日"
        days[d(year, 8, 11)] = "山の日"
        days[nth_monday(year, 10, 2)] = "スポーツの日" if year >= 2020 else "体育の日"
    # The enthronement year.
    if year == 2019:
        days[d(2019, 5, 1)] = "天皇の即位の日"
        days[d(2019, 10, 22)] = "即位礼正殿の儀の行われる日"
    return days


def holidays(year):
    """Every day off of the year: {date: name}, with the citizens' holidays
    (a day between two holidays) and the substitute holidays (the first
    following day that is no holiday, for a holiday on a Sunday)."""
    one = datetime.timedelta(days=1)
    named = {}
    for y in (year - 1, year, year + 1):
        named.update(national_holidays(y))
    days = dict(named)
    for day in sorted(named):
        between = day + one
        if between not in named and between + one in named and between.weekday() != 6:
            days[between] = CITIZENS
    for day in sorted(named):
        if day.weekday() == 6:
            substitute = day + one
            while substitute in days:
                substitute += one
            days[substitute] = SUBSTITUTE
    return {day: name for day, name in days.items() if day.year == year}


def esc(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace('"', "&quot;")


def date_text(day):
    return "%04d/%02d/%02d" % (day.year, day.month, day.day)


def rules(year, indent):
    return "".join('%s<dayval date="%s" name="%s"/>\r\n' % (indent, date_text(day), esc(name))
                   for day, name in sorted(holidays(year).items()))


DECLARATION = "<?xml version='1.0' encoding='shift_jis'?>\r\n"


def calendar_ini():
    text = DECLARATION + '<calendar timestamp="%s">\r\n' % date_text(ISSUE)
    text += '\t<dayval week="0"/>\r\n'
    text += '\t<dayval week="6"/>\r\n'
    for year in range(FIRST_YEAR, LAST_YEAR + 1):
        text += rules(year, "\t")
    return text + "</calendar>\r\n"


def calendar_list_ini():
    text = DECLARATION + "<calendar_list>\r\n"
    for year in range(FIRST_YEAR, LAST_YEAR + 1):
        text += '\t<calendar name="日本の祝日 %d年" timestamp="%s">\r\n' % (year, date_text(ISSUE))
        text += rules(year, "\t\t")
        text += "\t</calendar>\r\n"
    return text + "</calendar_list>\r\n"


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "resources", "distribution")
    os.makedirs(out, exist_ok=True)
    for name, text in (("calendar.ini", calendar_ini()), ("calendar_list.ini", calendar_list_ini())):
        with open(os.path.join(out, name), "wb") as f:
            f.write(text.encode("cp932"))


if __name__ == "__main__":
    main()
