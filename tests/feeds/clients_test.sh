#!/bin/bash
# Calendar clients against a feed served by lighttpd at a secret address: vdirsyncer
# (an http storage synced into a folder) listed with khal, and Python's icalendar. An
# appointment made through orvo appears; moved through orvo, the next sync has the same
# event (same UID) at the new time; deleted, it is gone.
#
#   tests/feeds/clients_test.sh BUILD_DIR REPOSITORY
#
# Exit 77 (skipped) where lighttpd, vdirsyncer, khal or Python's icalendar is missing.
set -euo pipefail
build=$(realpath "$1")
repo=$(realpath "$2")
for tool in lighttpd vdirsyncer khal curl /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done
/usr/bin/python3 -c 'import icalendar' 2>/dev/null || { echo "skipped: python3-icalendar is missing"; exit 77; }

work=$(mktemp -d)
server=""
cleanup() {
  [[ -n "$server" ]] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
[[ -n "${KEEP_WORK:-}" ]] && trap - EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

site="$work/site"
admin="$build/diaryadmin"
"$admin" init --site "$site" --site-files "$repo/site" --monitor-program "$build/diarymon" \
  --socket "$work/mon.sock" --time-zone Europe/Berlin --site-name diary.test >/dev/null
export ORVO_INI="$site/orvo.ini"
"$admin" user add --logon anna --name "Berg, Anna" --password-stdin <<<"anna-secret-1" >/dev/null
"$admin" user add --logon per --name "Alm, Per" --password-stdin <<<"per-secret-12" >/dev/null

port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
bash "$repo/scripts/lighttpd-conf.sh" --port "$port" --ini "$ORVO_INI" --diary "$site/diary" --root "$site/root" --admin "$site/admin" \
  --passwd "$site/htpasswd" --cgi "$build/orvo" >"$work/lighttpd.conf"
lighttpd -D -f "$work/lighttpd.conf" 2>"$work/lighttpd.log" &
server=$!
base="http://127.0.0.1:$port"
for _ in $(seq 50); do curl -s -o /dev/null "$base/" && break; sleep 0.1; done

# An appointment form as the diary's page posts it, for entry "old" (None: a new one).
month_name() { date -d "$1" +%B; }
form_token() {  # form_token LOGON: a token issued to the user, as the preferences form carries
  local page
  page=$(curl -s -i -u "$1" "$base/diary/orvo.cgi?view=Edit_Preferences" | tr -d '\r' | sed -n 's/^Location: //p')
  curl -s -u "$1" "$base$page" | grep -o 'name="formtoken" value="[0-9a-f]\{32\}"' | head -1 | cut -d'"' -f4
}
post() {  # post LOGON BODY: prints the answer's headers and body (with a fresh form token)
  curl -s -i -u "$1" --data "$2&formtoken=$(form_token "$1")" "$base/diary/orvo.cgi"
}
appointment() {  # appointment ACTION DAY HOURS OLD_DAY OLD_SLOT OLD_ID
  local day=$2 old=$4
  printf 'action=%s&entrytype=1&userid=1&year=%s&month=%s&day=%s&yearold=%s&monthold=%s&dayold=%s' \
    "$1" "$(date -d "$day" +%Y)" "$(month_name "$day")" "$(date -d "$day" +%-d)" \
    "$(date -d "$old" +%Y)" "$(month_name "$old")" "$(date -d "$old" +%-d)"
  printf '&timehours=%s&timeminutes=0&durationdays=0&durationhours=1&durationminutes=0' "$3"
  printf '&startold=%s&durationold=4&entryidold=%s&useridlist=1,2&groupidlist=0&useridlistold=1,2' "$5" "$6"
  printf '&groupidlistold=0&entry=Budget+review%%0D%%0Awith+the+figures&viewold=Week&useridlistview=1&groupidlistview=0'
}
day=$(TZ=Europe/Berlin date -d tomorrow +%Y-%m-%d)
post anna:anna-secret-1 "$(appointment Add_Appointment "$day" 10 "$day" None None)" | grep -Eq '^Location: /diary/1/p/[0-9a-f]+-week.htm' ||
  fail "the appointment was not added"

# Another entry stays throughout: vdirsyncer refuses to sync a calendar that was emptied.
later=$(TZ=Europe/Berlin date -d "$day + 3 days" +%Y-%m-%d)
post anna:anna-secret-1 "$(appointment Add_Appointment "$later" 9 "$later" None None | sed 's/Budget+review/Standing/')" |
  grep -Eq '^Location: /diary/1/p/[0-9a-f]+-week.htm' || fail "the second appointment was not added"

address=$(post anna:anna-secret-1 "action=Create_Feed&selection=own" | grep -o '/diary/feed/[A-Za-z0-9_-]\{43\}\.ics' | head -1)
[[ -n "$address" ]] || fail "the subscribe page showed no new address"
feed="$base$address"

# The address needs no login; the rest of the diary still does.
[[ $(curl -s -o /dev/null -w '%{http_code}' "$feed") == 200 ]] || fail "the secret address needs a login"
[[ $(curl -s -o /dev/null -w '%{http_code}' "$base/diary/orvo.cgi?view=Feed") == 401 ]] || fail "the plain feed needs no login"
# Anything else under /diary/feed/ is refused; its refusal goes through the server's error
# handler, which asks for a login (401) like every other address.
refused() { [[ $1 == 401 || $1 == 403 || $1 == 404 ]]; }
code=$(curl -s -o /dev/null -w "%{http_code}" "$base/diary/feed/x.ics")
refused "$code" || fail "a malformed address is served ($code)"
code=$(curl -s -o /dev/null -w "%{http_code}" "$base/diary/feed/${address:12:43}")
refused "$code" || fail "an address without .ics is served ($code)"
[[ $(curl -s -o /dev/null -w "%{http_code}" "$base/diary/1/week.htm") == 401 ]] || fail "a user's page needs no login"
curl -s -D "$work/headers" -o /dev/null "$feed"
grep -qi '^Content-Type: text/calendar; charset=utf-8' "$work/headers" || fail "the feed's content type"

# vdirsyncer into a folder, khal reading that folder.
mkdir -p "$work/cal" "$work/status" "$work/home"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
cat >"$work/vdirsyncer.conf" <<CONF
[general]
status_path = "$work/status/"

[pair diary]
a = "diary_remote"
b = "diary_local"
collections = null
conflict_resolution = "a wins"

[storage diary_remote]
type = "http"
url = "$feed"

[storage diary_local]
type = "filesystem"
path = "$work/cal/"
fileext = ".ics"
CONF
cat >"$work/khal.conf" <<CONF
[calendars]
[[diary]]
path = $work/cal/
[locale]
timeformat = %H:%M
dateformat = %Y-%m-%d
longdateformat = %Y-%m-%d
datetimeformat = %Y-%m-%d %H:%M
longdatetimeformat = %Y-%m-%d %H:%M
local_timezone = Europe/Berlin
default_timezone = Europe/Berlin
[sqlite]
path = $work/khal.db
CONF
sync() { vdirsyncer -c "$work/vdirsyncer.conf" sync >"$work/sync.log" 2>&1 || { cat "$work/sync.log" >&2; fail "vdirsyncer sync"; }; }
listed() { khal -c "$work/khal.conf" list -f '{start-time} {end-time} {title}' "$day" 1d 2>&1 | grep -v "^$"; }
# vdirsyncer's http storage names every item by a hash of its content (it does not trust
# a subscription's UIDs), so the UID itself is checked through icalendar below; here the
# synced folder holds exactly one such event, and its SEQUENCE tells which version.
events() { cat "$work"/cal/*.ics 2>/dev/null | grep -c '^SUMMARY:Budget review' || true; }

vdirsyncer -c "$work/vdirsyncer.conf" discover >"$work/discover.log" 2>&1 || { cat "$work/discover.log" >&2; fail "vdirsyncer discover"; }
sync
[[ $(events) == 1 ]] || fail "after the first sync: $(events) events"
listed | grep -qx '10:00 11:00 Budget review' || fail "khal lists: $(listed)"

# Python's icalendar reads the same address: summary the first line, description the text.
/usr/bin/python3 - "$feed" "$day" <<'PY' || fail "icalendar"
import sys, urllib.request, icalendar
calendar = icalendar.Calendar.from_ical(urllib.request.urlopen(sys.argv[1]).read())
events = [e for e in calendar.walk("VEVENT") if str(e["SUMMARY"]) != "Standing"]
assert len(events) == 1, events
event = events[0]
assert str(event["UID"]) == "1@diary.test", event["UID"]
assert str(event["SUMMARY"]) == "Budget review", event["SUMMARY"]
assert str(event["DESCRIPTION"]) == "Budget review\nwith the figures", repr(str(event["DESCRIPTION"]))
start = event.decoded("DTSTART")
assert start.isoformat().startswith(sys.argv[2] + "T10:00:00+0"), start
assert str(start.tzinfo) == "Europe/Berlin" or "Berlin" in str(event["DTSTART"].params["TZID"]), start.tzinfo
names = sorted(str(a.params["CN"]) for a in event["ATTENDEE"])
assert names == ["Anna Berg", "Per Alm"], names
assert int(event["SEQUENCE"]) == 0
PY

# Moved through orvo: the same event at the new time.
post anna:anna-secret-1 "$(appointment Edit_Appointment "$day" 14 "$day" 40 1)" | grep -Eq '^Location: /diary/1/p/[0-9a-f]+-week.htm' ||
  fail "the appointment was not moved"
sync
[[ $(events) == 1 ]] || fail "after the move: $(events) events"
listed | grep -qx '14:00 15:00 Budget review' || fail "khal lists after the move: $(listed)"
[[ $(listed | grep -c 'Budget review') == 1 ]] || fail "khal lists the moved entry twice: $(listed)"
grep -q '^SEQUENCE:1' "$work"/cal/*.ics || fail "the moved entry's sequence"
/usr/bin/python3 - "$feed" "$day" <<'PY' || fail "icalendar after the move"
import sys, urllib.request, icalendar
events = list(icalendar.Calendar.from_ical(urllib.request.urlopen(sys.argv[1]).read()).walk("VEVENT"))
# The moved entry is stored as entry 3 but keeps the UID of entry 1.
assert [str(e["UID"]) for e in events] == ["1@diary.test", "2@diary.test"], events
assert events[0].decoded("DTSTART").isoformat().startswith(sys.argv[2] + "T14:00:00"), events[0].decoded("DTSTART")
assert int(events[0]["SEQUENCE"]) == 1
PY

# Deleted through orvo: gone at the next sync.
post anna:anna-secret-1 "$(appointment Delete_Appointment "$day" 14 "$day" 56 3)" | grep -Eq '^Location: /diary/1/p/[0-9a-f]+-week.htm' ||
  fail "the appointment was not deleted"
sync
[[ $(events) == 0 ]] || fail "after the delete: $(events) events"
[[ -z $(listed | grep 'Budget' || true) ]] || fail "khal still lists: $(listed)"
/usr/bin/python3 - "$feed" <<'PY' || fail "icalendar after the delete"
import sys, urllib.request, icalendar
events = icalendar.Calendar.from_ical(urllib.request.urlopen(sys.argv[1]).read()).walk("VEVENT")
assert [str(e["SUMMARY"]) for e in events] == ["Standing"], events
PY

# Revoked, and a hidden user's address: both answer nothing at once.
id=$("$admin" feed list --logon anna | awk '{print $1; exit}')
"$admin" feed revoke --logon anna --address "$id" >/dev/null
[[ $(curl -s -o /dev/null -w '%{http_code}' "$feed") == 404 ]] || fail "a revoked address still answers"
"$admin" feed add --logon anna >"$work/added"
second="$base$(grep -o "/diary/feed/[A-Za-z0-9_-]\{43\}\.ics" "$work/added" | head -1)"
[[ $(curl -s -o /dev/null -w '%{http_code}' "$second") == 200 ]] || fail "diaryadmin's address does not answer"
"$admin" user hide --logon anna >/dev/null
[[ $(curl -s -o /dev/null -w '%{http_code}' "$second") == 404 ]] || fail "a hidden user's address still answers"

# No address is written in full to any log.
token="${address:12:43}"
if grep -rq -- "$token" "$work/lighttpd.log" "$site/diary/errorcode.txt" 2>/dev/null; then fail "a log holds the address"; fi
echo "Calendar clients: all checks passed"
