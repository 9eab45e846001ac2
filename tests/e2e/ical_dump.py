#!/usr/bin/python3
"""Checks an iCalendar file's form and prints what a calendar client reads from it.

Usage: ical_dump.py FILE

Form: every line ends in CR LF, no line is longer than 75 octets, every line alone is
valid UTF-8 (folding split no character). Then the file is parsed with icalendar and
each event printed on one line, in file order; for every time with a TZID, the offset
the file's VTIMEZONE gives is compared with the system's tz database.
"""
import sys
import zoneinfo

import icalendar


def fail(message):
    print("INVALID " + message)
    sys.exit(1)


def check_form(data):
    if not data.endswith(b"\r\n"):
        fail("last line without CR LF")
    for number, line in enumerate(data[:-2].split(b"\r\n"), 1):
        if b"\n" in line or b"\r" in line:
            fail("bare line break in line %d" % number)
        if len(line) > 75:
            fail("line %d has %d octets" % (number, len(line)))
        try:
            line.decode("utf-8")
        except UnicodeDecodeError:
            fail("line %d is not UTF-8 on its own" % number)


def text(value):
    return repr(str(value)) if value is not None else "-"


def when(component, name):
    """The wall-clock time as written, and its TZID."""
    if name not in component:
        return "-"
    value = component.decoded(name)
    if hasattr(value, "hour"):
        value = value.replace(tzinfo=None)
    tzid = component[name].params.get("TZID")
    return value.isoformat() + (" " + str(tzid) if tzid else "")


def attendees(event):
    value = event.get("ATTENDEE", [])
    return value if isinstance(value, list) else [value]


def attendee(value):
    """CN and type, and whether the address is a name-based UUID URN."""
    urn = str(value).startswith("urn:uuid:") and str(value)[23] == "5"
    return "%s/%s/%s" % (value.params.get("CN"), value.params.get("CUTYPE"), "urn" if urn else str(value))


def main():
    data = open(sys.argv[1], "rb").read()
    check_form(data)
    calendar = icalendar.Calendar.from_ical(data.decode("utf-8"))
    print("VERSION " + str(calendar.get("VERSION")))
    print("PRODID " + ("yes" if calendar.get("PRODID") else "no"))
    print("CALNAME " + text(calendar.get("X-WR-CALNAME")))
    zones = {str(zone["TZID"]): zone.to_tz() for zone in calendar.walk("VTIMEZONE")}
    print("ZONES " + ",".join(sorted(zones)))
    for event in calendar.walk("VEVENT"):
        offsets = "ok"
        for name in ("DTSTART", "DTEND"):
            if name in event and "TZID" in event[name].params:
                tzid = str(event[name].params["TZID"])
                local = event[name].dt.replace(tzinfo=None)
                given = zones[tzid].localize(local).utcoffset()
                expected = local.replace(tzinfo=zoneinfo.ZoneInfo(tzid)).utcoffset()
                if given != expected:
                    offsets = "%s %s gives %s, the tz database %s" % (name, local, given, expected)
        print("|".join([
            "EVENT " + str(event.get("UID")),
            "start=" + when(event, "DTSTART"),
            "end=" + when(event, "DTEND"),
            "transp=" + str(event.get("TRANSP", "-")),
            "stamp=" + ("utc" if event.decoded("DTSTAMP").utcoffset() is not None
                        and event.decoded("DTSTAMP").utcoffset().total_seconds() == 0 else "bad"),
            "offsets=" + offsets,
            "summary=" + text(event.get("SUMMARY")),
            "description=" + text(event.get("DESCRIPTION")),
            "sequence=" + str(event.get("SEQUENCE", "-")),
            "modified=" + ("utc" if "LAST-MODIFIED" in event
                           and event.decoded("LAST-MODIFIED") == event.decoded("DTSTAMP") else "bad"),
            "attendees=" + ";".join(attendee(value) for value in attendees(event)),
        ]))


main()
