#!/bin/bash
# Apache accepts the README's virtual host, refuses it when it is broken, and, run as
# root, serves a user's folder to that user alone from the group file diaryadmin keeps
# (admin/folder-groups), with a user added while it runs served at once, and without
# including anything of the site's own.
# Usage: tests/apache/config_test.sh DIARYADMIN SOURCE_DIR
# Apache is installed when missing and this runs as root; otherwise the test is skipped (77).
set -euo pipefail
diaryadmin=$1
source=$2

if ! command -v apache2 >/dev/null && [ ! -x /usr/sbin/apache2 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Apache httpd is not installed and installing it needs root: skipped"
    exit 77
  fi
  bash "$source/scripts/install-deps.sh" apache2
fi
apache=/usr/sbin/apache2
modules=/usr/lib/apache2/modules

work=$(mktemp -d)
chmod 0755 "$work"
trap '[ -f "$work/httpd.pid" ] && kill "$(cat "$work/httpd.pid")" 2>/dev/null; rm -rf "$work"' EXIT
site="$work/site"
ini="$site/orvo.ini"
owner=()
[ "$(id -u)" -eq 0 ] && owner=(--owner www-data)
"$diaryadmin" init --site "$site" --site-files "$source/site" "${owner[@]}" >/dev/null
add_user() {
  echo "password-$1" | "$diaryadmin" user add --ini "$ini" --logon "$1" --name "Test, $1" --password-stdin >/dev/null
}
for logon in alice bob.smith; do add_user "$logon"; done
grep -q '^folder-2: bob.smith$' "$site/admin/folder-groups"

# The README's example, moved to this site: the indented block after its heading.
awk '/^### The same site under Apache httpd/ { inside = 1; next }
     inside && /^## / { exit }
     inside && /^    / { print substr($0, 5) }' "$source/README.md" |
  sed "s#/var/lib/orvo-demo#$site#g; s#127.0.0.1:8080#127.0.0.1:18080#g" >"$work/site.conf"
! grep -q 'Include' "$work/site.conf" || { echo "the virtual host includes a file"; exit 1; }

{
  echo "ServerRoot $work"
  echo "ServerName localhost"
  echo "PidFile $work/httpd.pid"
  echo "ErrorLog $work/error.log"
  echo "TypesConfig /etc/mime.types"
  if [ "$(id -u)" -eq 0 ]; then echo "User www-data"; echo "Group www-data"; fi
  for module in mpm_event authz_core authz_user authz_groupfile authn_core authn_file auth_basic alias dir env \
                headers cgid mime; do
    echo "LoadModule ${module}_module $modules/mod_${module}.so"
  done
  echo "Include $work/site.conf"
} >"$work/httpd.conf"

check() { "$apache" -t -f "$work/httpd.conf" 2>&1; }
if ! output=$(check); then
  echo "Apache refuses the configuration:"
  echo "$output"
  exit 1
fi
echo "$output" | grep -q 'Syntax OK'

# The check is real: a broken rule is refused.
cp "$work/site.conf" "$work/site.conf.good"
echo '<Location "/diary/9/">Require usr nobody</Location>' >>"$work/site.conf"
if check >/dev/null; then
  echo "Apache accepted a broken rule: the check proves nothing"
  exit 1
fi
cp "$work/site.conf.good" "$work/site.conf"
echo "Apache accepts the virtual host"

[ "$(id -u)" -eq 0 ] || exit 0
"$apache" -f "$work/httpd.conf" -k start || { cat "$work/error.log"; exit 1; }
base=http://127.0.0.1:18080
for _ in $(seq 50); do curl -s -o /dev/null "$base/" && break; sleep 0.1; done
status_of() { curl -s -o /dev/null -w '%{http_code}' -u "$1:password-$1" "$base$2"; }
fail() { echo "apache: $*"; cat "$work/error.log"; exit 1; }
page=/diary/1/page.htm
for id in 1 2 3; do
  setpriv --reuid=www-data --regid=www-data --clear-groups sh -c "mkdir -p $site/diary/$id && echo page >$site/diary/$id/page.htm"
done
[ "$(status_of alice $page)" = 200 ] || fail "alice is not served her folder"
[ "$(status_of bob.smith $page)" = 401 ] || fail "bob.smith is served alice's folder"
[ "$(status_of alice /diary/1/session.ini)" = 401 ] || [ "$(status_of alice /diary/1/session.ini)" = 403 ] ||
  fail "a store file is served"
add_user carol
[ "$(status_of carol /diary/3/page.htm)" = 200 ] || fail "a user added while Apache runs is not served her folder"
[ "$(status_of alice /diary/3/page.htm)" = 401 ] || fail "alice is served carol's folder"
echo "Apache serves each folder to its user alone"
