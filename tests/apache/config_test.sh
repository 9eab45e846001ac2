#!/bin/bash
# Apache accepts the README's virtual host together with the folder rules diaryadmin
# writes (admin/apache-folders.conf), and refuses them when they are broken.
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
trap 'rm -rf "$work"' EXIT
site="$work/site"
"$diaryadmin" init --site "$site" --site-files "$source/site" >/dev/null
for logon in alice bob.smith; do
  echo "password-$logon" | "$diaryadmin" user add --ini "$site/admin/orvo.ini" --logon "$logon" \
    --name "Test, $logon" --password-stdin >/dev/null
done
grep -q 'Require user bob.smith' "$site/admin/apache-folders.conf"

# The README's example, moved to this site: the indented block after its heading.
awk '/^### The same site under Apache httpd/ { inside = 1; next }
     inside && /^## / { exit }
     inside && /^    / { print substr($0, 5) }' "$source/README.md" |
  sed "s#/var/lib/orvo-demo#$site#g; s#127.0.0.1:8080#127.0.0.1:18080#g" >"$work/site.conf"
grep -q 'Include .*apache-folders.conf' "$work/site.conf"

{
  echo "ServerRoot $work"
  echo "ServerName localhost"
  echo "PidFile $work/httpd.pid"
  echo "ErrorLog $work/error.log"
  for module in mpm_event authz_core authz_user authn_core authn_file auth_basic alias dir env headers cgid mime; do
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
echo '<Location "/diary/9/">Require usr nobody</Location>' >>"$site/admin/apache-folders.conf"
if check >/dev/null; then
  echo "Apache accepted a broken rule: the check proves nothing"
  exit 1
fi
echo "Apache accepts the folder rules"
