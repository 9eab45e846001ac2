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

if [[ $(id -u) -eq 0 ]]; then
  bash "$repo/scripts/install-deps.sh" chromium lighttpd nodejs npm
fi
for tool in /usr/bin/chromium node npm; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is missing" >&2; exit 1; }
done
for binary in orvo diarymon diaryadmin; do
  [[ -x "$ORVO_BUILD/$binary" ]] || { echo "run.sh: $ORVO_BUILD/$binary is missing: build first" >&2; exit 1; }
done

cd "$here"
if [[ ! -d node_modules/playwright-core ]]; then
  npm ci --no-audit --no-fund
fi
# One file at a time: each starts its own web server and browsers on 2 cores.
exec node --test --test-concurrency=1 ./*.test.mjs
