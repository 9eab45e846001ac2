#!/usr/bin/python3
"""Prints every event a calendar client shows from an iCalendar file between two dates,
as recurring_ical_events expands repeating events: one line per occurrence, in time order.

Usage: ical_expand.py FILE FIRST LAST    (dates as YYYY-MM-DD; LAST exclusive)
"""
import datetime
import sys

import icalendar
import recurring_ical_events


def main():
    with open(sys.argv[1], "rb") as handle:
        calendar = icalendar.Calendar.from_ical(handle.read())
    first = datetime.date.fromisoformat(sys.argv[2])
    last = datetime.date.fromisoformat(sys.argv[3])
    lines = []
    for event in recurring_ical_events.of(calendar).between(first, last):
        start = event["DTSTART"].dt
        end = event["DTEND"].dt if "DTEND" in event else start
        lines.append("%s %s-%s %s" % (start.strftime("%Y-%m-%d %a"), start.strftime("%H:%M"),
                                      end.strftime("%H:%M"), str(event.get("SUMMARY"))))
    for line in sorted(lines):
        print(line)


if __name__ == "__main__":
    main()
