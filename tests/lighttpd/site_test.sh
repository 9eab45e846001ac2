#!/bin/bash
# A site as scripts/run makes it, served by lighttpd as root serves it: a user added
# with diaryadmin logs in at once, without a restart; each user's folder is served to
# that user alone; and nothing the web server's user can write is read by root's
# lighttpd as configuration. Needs root, lighttpd and its Lua module; else skipped (77).
#
#   tests/lighttpd/site_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
if [[ $(id -u) -ne 0 ]] || ! command -v lighttpd >/dev/null || ! getent passwd www-data >/dev/null ||
   [[ -z $(find /usr/lib -name mod_magnet.so -path '*lighttpd*' 2>/dev/null) ]]; then
  echo "needs root, lighttpd with mod_magnet and the user www-data: skipped"
  exit 77
fi

site=$(mktemp -d)
logs=$(mktemp -d)
chown www-data "$logs"
server_pid=""
marker=$(mktemp -u /tmp/lighttpd-test-marker.XXXXXX)
cleanup() {
  [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  rm -rf "$site" "$logs" "$marker"
}
trap cleanup EXIT
fail() { echo "site_test: $*" >&2; [[ -f $logs/error.log ]] && cat "$logs/error.log" >&2; exit 1; }
chmod 0755 "$site"
install -d -m 0755 "$site/bin"
install -m 0755 "$build/orvo" "$build/diarymon" "$site/bin/"
install -m 0644 "$source/packaging/folders.lua" "$site/folders.lua"
admin="$build/diaryadmin"
ini="$site/orvo.ini"
"$admin" init --site "$site" --site-files "$source/site" --owner www-data --monitor-program "$site/bin/diarymon" >/dev/null
add_user() { printf '%s\n' "$2" | "$admin" user add --ini "$ini" --logon "$1" --name "$3" --password-stdin >/dev/null; }
add_user maja maja-password-1 "Andersson, Maja"
group=$("$admin" group add --ini "$ini" --name "Team" | sed -n 's/^Added group \(-[0-9]*\) .*/\1/p')

port=$((20000 + $$ % 20000))
bash "$source/scripts/lighttpd-conf.sh" --port "$port" --ini "$ini" --diary "$site/diary" --root "$site/root" \
  --admin "$site/admin" --passwd "$site/htpasswd" --cgi "$site/bin/orvo" --folders "$site/folders.lua" \
  --user www-data --group www-data >"$site/lighttpd.conf"
echo "server.errorlog = \"$logs/error.log\"" >>"$site/lighttpd.conf"
! grep -Eq '^\s*include' "$site/lighttpd.conf" || fail "the configuration includes a file"
lighttpd -D -f "$site/lighttpd.conf" &
server_pid=$!
base="http://127.0.0.1:$port"
for _ in $(seq 50); do curl -s -o /dev/null "$base/" && break; sleep 0.1; done

location_of() { curl -s -o /dev/null -D - -u "$1" "$base/diary/orvo.cgi?view=Main" | sed -n 's/^Location: *//Ip' | tr -d '\r'; }
status_of() { curl -s -o /dev/null -w '%{http_code}' -u "$1" "$base$2"; }

# Each answer's page has an address of its own in the user's page folder.
maja_main=$(location_of maja:maja-password-1)
[[ $maja_main =~ ^/diary/1/p/[0-9a-f]+-diary2\.htm$ ]] || fail "maja's main page"
[[ $(status_of maja:maja-password-1 "$maja_main") == 200 ]] || fail "maja's own page is not served"

echo "== a user added while the server runs logs in at once"
add_user tom tom-password-1 "Dahl, Tom"
tom_main=$(location_of tom:tom-password-1)
[[ $tom_main =~ ^/diary/2/p/[0-9a-f]+-diary2\.htm$ ]] || fail "tom's main page"
[[ $(status_of tom:tom-password-1 "$tom_main") == 200 ]] || fail "tom's own page is not served without a restart"
[[ $(status_of tom:tom-password-1 "$maja_main") == 401 ]] || fail "tom is served maja's folder"
[[ $(status_of maja:maja-password-1 "$tom_main") == 401 ]] || fail "maja is served tom's folder"
[[ $(status_of maja:maja-password-1 "/diary/$group/diary2.htm") == 403 ]] || fail "a group's folder is served"
[[ $(status_of maja:maja-password-1 /diary/3/diary2.htm) == 403 ]] || fail "a folder of nobody is served"
[[ $(status_of maja:maja-password-1 /diary/01/diary2.htm) == 403 ]] || fail "a folder named otherwise is served"
"$admin" user rename --ini "$ini" --logon tom --new-logon thomas >/dev/null
[[ $(status_of thomas:tom-password-1 "$tom_main") == 200 ]] || fail "a renamed logon is not served its folder"
"$admin" user remove --ini "$ini" --logon thomas >/dev/null
[[ $(status_of maja:maja-password-1 "$tom_main") == 403 ]] || fail "a removed user's folder is served"

echo "== root's lighttpd reads nothing the web server's user writes"
writable=$(setpriv --reuid=www-data --regid=www-data --clear-groups \
  find "$site" -user www-data -type f -print)
[[ -n $writable ]] || fail "the web server's user owns no file: the attack proves nothing"
while read -r file; do
  setpriv --reuid=www-data --regid=www-data --clear-groups \
    sh -c 'printf "\ninclude_shell \"touch %s\"\n" "$2" >>"$1"' - "$file" "$marker"
done <<<"$writable"
lighttpd -tt -f "$site/lighttpd.conf" >/dev/null 2>&1 || fail "lighttpd refuses its configuration"
[[ ! -e $marker ]] || fail "root ran what the web server's user planted"
echo "lighttpd site test passed"
