#!/usr/bin/python3
"""Prints the events khal shows from an iCalendar file between two dates, one line per
occurrence in time order, as ical_expand.py prints them: the file is split into one
item per UID in a fresh calendar folder, as a subscribed calendar stores it.

Usage: khal_expand.py FILE FIRST LAST    (dates as YYYY-MM-DD; LAST exclusive)
"""
import datetime
import os
import subprocess
import sys
import tempfile

import icalendar


def main():
    with open(sys.argv[1], "rb") as handle:
        calendar = icalendar.Calendar.from_ical(handle.read())
    zones = [c for c in calendar.walk("VTIMEZONE")]
    zone_name = str(zones[0]["TZID"]) if zones else "UTC"
    items = {}
    for event in calendar.walk("VEVENT"):
        items.setdefault(str(event["UID"]), []).append(event)
    with tempfile.TemporaryDirectory() as work:
        folder = os.path.join(work, "calendar")
        os.mkdir(folder)
        for number, events in enumerate(items.values()):
            item = icalendar.Calendar()
            item.add("VERSION", "2.0")
            item.add("PRODID", "-//test//split//EN")
            for zone in zones:
                item.add_component(zone)
            for event in events:
                item.add_component(event)
            with open(os.path.join(folder, "%d.ics" % number), "wb") as out:
                out.write(item.to_ical())
        config = os.path.join(work, "config")
        with open(config, "w") as out:
            out.write("[calendars]\n[[diary]]\npath = %s\ntype = calendar\n" % folder)
            out.write("[locale]\ntimeformat = %%H:%%M\ndateformat = %%Y-%%m-%%d\nlongdateformat = %%Y-%%m-%%d\n"
                      "datetimeformat = %%Y-%%m-%%d %%H:%%M\nlongdatetimeformat = %%Y-%%m-%%d %%H:%%M\n"
                      "default_timezone = %s\nlocal_timezone = %s\n" % (zone_name, zone_name))
            out.write("[sqlite]\npath = %s\n" % os.path.join(work, "khal.db"))
        first = datetime.date.fromisoformat(sys.argv[2])
        last = datetime.date.fromisoformat(sys.argv[3])
        days = (last - first).days
        listed = subprocess.run(
            ["khal", "-c", config, "list", "--day-format", "", "--format",
             "{start-date} {start-time}-{end-time} {title}", sys.argv[2], "%dd" % days],
            check=True, capture_output=True, text=True, env=dict(os.environ, HOME=work)).stdout
    lines = sorted(line for line in listed.splitlines() if line.strip())
    for line in lines:
        print(line)


if __name__ == "__main__":
    main()
