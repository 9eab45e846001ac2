#!/bin/bash
# The Debian package on this machine, as an administrator uses it: install it, create
# a site with diaryadmin, serve it with lighttpd and the installed configuration, log in,
# add an appointment, then remove the package. Run as root; the exit status is the result.
#
#   tests/package/install_test.sh PACKAGE.deb
set -euo pipefail
deb=$(realpath "$1")
site=/var/lib/orvo
port=18089
[[ $(id -u) -eq 0 ]] || { echo "install_test: needs root" >&2; exit 1; }
if [[ -e $site ]] || dpkg-query -W orvo >/dev/null 2>&1; then
  echo "install_test: $site or an installed orvo package is in the way; not touching it" >&2
  exit 1
fi

work=$(mktemp -d)
server_pid=""
cleanup() {
  [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  dpkg --purge orvo >/dev/null 2>&1 || true
  rm -rf "$site" /run/orvo "$work"
}
trap cleanup EXIT
fail() { echo "install_test: $*" >&2; exit 1; }
# The Location header of an answer, as the server sent it.
location_of() { curl -s -o /dev/null -D - "$@" | sed -n 's/^Location: *//Ip' | tr -d '\r'; }

echo "== installing $deb"
apt-get install -y -qq "$deb" >/dev/null
for program in /usr/sbin/diaryadmin /usr/sbin/diarymon /usr/libexec/orvo/orvo; do
  [[ $("$program" --version) == "$(basename "$program") "* ]] || fail "$program --version"
done
[[ -d /run/orvo ]] || fail "no runtime folder /run/orvo"
[[ $(stat -c %U /run/orvo) == www-data ]] || fail "/run/orvo does not belong to www-data"
man -w diaryadmin >/dev/null 2>&1 || [[ -f /usr/share/man/man8/diaryadmin.8.gz ]] || fail "no diaryadmin(8)"
for unit in diarymon.service diarymon.socket; do
  [[ -f /usr/lib/systemd/system/$unit || -f /lib/systemd/system/$unit ]] || fail "no $unit"
done

echo "== creating a site in $site"
# Without --site-files: the package's own site files.
diaryadmin init --site "$site" --owner www-data \
  --socket /run/orvo/diarymon.sock --monitor-program /usr/sbin/diarymon >/dev/null
printf 'correct horse battery\n' | diaryadmin user add --ini "$site/orvo.ini" --logon maja \
  --name "Andersson, Maja" --password-stdin >/dev/null

echo "== serving it with /etc/orvo/lighttpd.conf"
# The installed configuration as it is, on a port of the test's own.
sed "s/^server.port = .*/server.port = $port/" /etc/orvo/lighttpd.conf >"$work/lighttpd.conf"
# Root's server includes nothing; its folder rule is the package's own script.
! grep -Eq '^\s*include' "$work/lighttpd.conf" || fail "the installed configuration includes a file"
[[ $(stat -c %U /usr/share/orvo/folders.lua) == root ]] || fail "the folder rule does not belong to root"
[[ $(stat -c %U "$site/orvo.ini") == root ]] || fail "the site's settings do not belong to root"
lighttpd -tt -f "$work/lighttpd.conf" >/dev/null
lighttpd -D -f "$work/lighttpd.conf" &
server_pid=$!
base="http://127.0.0.1:$port"
for _ in $(seq 50); do curl -s -o /dev/null "$base/" && break; sleep 0.1; done

status=$(curl -s -o /dev/null -w '%{http_code}' "$base/diary/orvo.cgi?view=Main")
[[ $status == 401 ]] || fail "without a login the diary answered $status, not 401"
# Each answer has a page of its own in the user's page folder.
location=$(location_of -u 'maja:correct horse battery' "$base/diary/orvo.cgi?view=Main")
[[ $location =~ ^/diary/1/p/[0-9a-f]+-diary2\.htm$ ]] || fail "the main page led to '$location'"
curl -sf -u 'maja:correct horse battery' "$base$location" >/dev/null || fail "the main page is not served"
# A form token issued to maja, as each of her forms carries one.
form_token() {
  local page
  page=$(location_of -u 'maja:correct horse battery' "$base/diary/orvo.cgi?view=Edit_Preferences")
  curl -sf -u 'maja:correct horse battery' "$base$page" | grep -o 'name="formtoken" value="[0-9a-f]*"' | cut -d'"' -f4
}

body="action=Add_Appointment&entrytype=1&year=2026&month=March&day=4&yearold=2026&monthold=March&dayold=4"
body+="&timehours=9&timeminutes=0&durationdays=0&durationhours=1&durationminutes=0&startold=None&durationold=None"
body+="&useridlist=1&groupidlist=0&useridlistold=&groupidlistold=&entryidold=None&entry=Package+test"
body+="&viewold=Week&useridlistview=1&groupidlistview=0"
location=$(location_of -u 'maja:correct horse battery' -H "Origin: $base" --data "$body&formtoken=$(form_token)" \
  "$base/diary/orvo.cgi")
[[ $location =~ ^/diary/1/p/[0-9a-f]+-week\.htm$ ]] || fail "adding an appointment led to '$location'"
# 4 March 2026 09:00: day index 60 + 3, slot 63 * 96 + 36.
[[ $(cat "$site/diary/1/2026_6084_1.appt") == "Package test" ]] || fail "the appointment is not in the store"
# Fetched whole before matching: under pipefail, grep -q ending early would fail curl.
week=$(curl -sf -u 'maja:correct horse battery' "$base$location") || fail "the week page is not served"
[[ $week == *"Package test"* ]] || fail "the week page does not show the appointment"
diaryadmin check --ini "$site/orvo.ini" >/dev/null || fail "diaryadmin check finds the site inconsistent"

echo "== a user added while the server runs logs in at once"
printf 'another horse battery\n' | diaryadmin user add --ini "$site/orvo.ini" --logon tom \
  --name "Dahl, Tom" --password-stdin >/dev/null
location=$(location_of -u 'tom:another horse battery' "$base/diary/orvo.cgi?view=Main")
[[ $location =~ ^/diary/2/p/[0-9a-f]+-diary2\.htm$ ]] || fail "tom's main page led to '$location'"
curl -sf -u 'tom:another horse battery' "$base$location" >/dev/null || fail "tom's page is not served"

echo "== backup and restore by root, then the web server writes on"
ini="$site/orvo.ini"
diaryadmin backup --ini "$ini" --to "$work/site.tar.gz" >/dev/null
location=$(location_of -u 'maja:correct horse battery' -H "Origin: $base" \
  --data "${body//day=4/day=5}&formtoken=$(form_token)" "$base/diary/orvo.cgi")
[[ $location =~ ^/diary/1/p/[0-9a-f]+-week\.htm$ ]] || fail "the second appointment led to '$location'"
diaryadmin restore --ini "$ini" --from "$work/site.tar.gz" >/dev/null 2>&1 && fail "restore went back past entry 2"
diaryadmin restore --ini "$ini" --from "$work/site.tar.gz" --force >/dev/null
[[ ! -e $site/diary/entry_2.data ]] || fail "restore kept the entry made after the backup"
# The restored files still belong to the web server's user: the next entry is written.
location=$(location_of -u 'maja:correct horse battery' -H "Origin: $base" \
  --data "${body//day=4/day=6}&formtoken=$(form_token)" "$base/diary/orvo.cgi")
[[ $location =~ ^/diary/1/p/[0-9a-f]+-week\.htm$ ]] || fail "after the restore an appointment led to '$location'"
[[ -e $site/diary/entry_3.data ]] || fail "after the restore the entry is not stored as entry 3"
diaryadmin check --ini "$ini" >/dev/null || fail "diaryadmin check finds the restored site inconsistent"

echo "== removing the package"
kill "$server_pid"; wait "$server_pid" 2>/dev/null || true; server_pid=""
dpkg --purge orvo >/dev/null
[[ ! -e /usr/sbin/diaryadmin && ! -e /etc/orvo/lighttpd.conf ]] || fail "files of the package are left"
echo "Package test passed."
