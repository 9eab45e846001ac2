#!/bin/bash
# Runs the browser tests: installs chromium, lighttpd and the npm packages when
# missing, then `node --test` over tests/browser/*.test.mjs.
#
#   tests/browser/run.sh [BUILD_DIR]
#
# BUILD_DIR holds orvo, diarymon and diaryadmin (default: the repository's build/).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
export ORVO_BUILD=$(realpath "${1:-$repo/build}")

# Only what is really missing: a node from elsewhere brings its own npm, and Debian's
# npm package would conflict with it.
missing=()
[[ -x /usr/bin/chromium ]] || missing+=(chromium)
command -v lighttpd >/dev/null || [[ -x /usr/sbin/lighttpd ]] || missing+=(lighttpd)
# Its Lua module runs the rule that serves each user's folder to that user alone.
[[ -e /usr/lib/lighttpd/mod_magnet.so ]] || compgen -G '/usr/lib/*/lighttpd/mod_magnet.so' >/dev/null ||
  missing+=(lighttpd-modules-lua)
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
# The calendar client that subscribes to the feed.
command -v vdirsyncer >/dev/null || missing+=(vdirsyncer)
command -v khal >/dev/null || missing+=(khal)
if [[ ${#missing[@]} -gt 0 && $(id -u) -eq 0 ]]; then
  bash "$repo/scripts/install-deps.sh" "${missing[@]}"
fi
for tool in /usr/bin/chromium node npm vdirsyncer khal; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is missing" >&2; exit 1; }
done
for binary in orvo diarymon diaryadmin; do
  [[ -x "$ORVO_BUILD/$binary" ]] || { echo "run.sh: $ORVO_BUILD/$binary is missing: build first" >&2; exit 1; }
done

cd "$here"
# Installed anew when the lock file changed since the last install (npm keeps its own
# copy in node_modules).
if [[ ! -f node_modules/.package-lock.json || package-lock.json -nt node_modules/.package-lock.json ]]; then
  npm ci --no-audit --no-fund
fi
# One file at a time: each starts its own web server and browsers on 2 cores
# (node 18, Debian 12's own, has no such option and runs them side by side).
concurrency=()
if (( $(node -p 'process.versions.node.split(".")[0]') >= 20 )); then
  concurrency=(--test-concurrency=1)
fi
exec node --test "${concurrency[@]}" ./*.test.mjs
