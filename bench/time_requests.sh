#!/usr/bin/env bash
# Times whole requests through the built binaries, as the web server runs them, against
# a site populated by the same requests: appointment adds (write lock, conflict check,
# store writes, return week page), then week, day and month views of one and of many
# diaries.
#
#   bench/time_requests.sh [BUILD_DIR]      (default: build)
#   ADDS=400 VIEWS=100 USERS=20 bench/time_requests.sh build
#   RESIDENT_MONITOR=1 ...   starts the monitor by hand first, so that writers do not
#                            start one on demand (it ends whenever it falls idle)
set -euo pipefail

build=${1:-build}
adds=${ADDS:-400}
views=${VIEWS:-100}
users=${USERS:-20}
orvo=$(realpath "$build/orvo")
monitor=$(realpath "$build/diarymon")
templates=$(dirname "$(realpath "$0")")/../site

site=$(mktemp -d "${TMPDIR:-/tmp}/orvo-timing-XXXXXX")
monitor_pid=""
cleanup() {
  [[ -n $monitor_pid ]] && kill "$monitor_pid" 2>/dev/null && wait "$monitor_pid" 2>/dev/null
  rm -rf "$site"
}
trap cleanup EXIT
mkdir -p "$site/admin" "$site/diary"
cp "$templates"/*.htm "$templates"/*.css "$site/diary/" 2>/dev/null || true
cat >"$site/orvo.ini" <<EOF
[paths]
Admin=$site/admin/
Orvo=$site/diary/
[server]
Type=WebSite
[monitor]
Socket=$site/diarymon.sock
Program=$monitor
EOF

# A 112-byte user record: name and logon as length-prefixed strings, the id, two flags.
user_record() {
  local id=$1 name=$2 logon=$3
  printf "\\x$(printf %02x ${#name})%s" "$name"
  head -c $((50 - ${#name})) /dev/zero
  printf "\\x$(printf %02x ${#logon})%s" "$logon"
  head -c $((52 - ${#logon})) /dev/zero
  printf "\\x$(printf %02x $((id & 255)))\\x$(printf %02x $((id >> 8 & 255)))\\x00\\x00"
  head -c 4 /dev/zero
}
all_users=""
for ((u = 1; u <= users; u++)); do
  user_record "$u" "User, Number $u" "user$u" >>"$site/admin/users.data"
  mkdir -p "$site/diary/$u"
  all_users+="${all_users:+,}$u"
done
cp "$site/admin/users.data" "$site/admin/users_alpha.data"

if [[ ${RESIDENT_MONITOR:-0} == 1 ]]; then
  "$monitor" --socket "$site/diarymon.sock" &
  monitor_pid=$!
  for ((k = 0; k < 100; k++)); do
    [[ -S $site/diarymon.sock ]] && break
    sleep 0.05
  done
fi

months=(January February March April May June July August September October November December)
failures=$site/failures
: >"$failures"

# Runs one request as user1; notes answers that are not a diary page (the loops run in
# subshells).
request() {
  local answer
  answer=$(env -i ORVO_INI="$site/orvo.ini" REMOTE_USER=user1 REQUEST_METHOD=GET QUERY_STRING="$1" "$orvo")
  [[ $answer == "Location: /diary/"[0-9]* ]] || echo "unexpected: $answer ($1)" | tee -a "$failures" >&2
}

# A form token issued to user1, read from the preferences page orvo writes for them, as
# every form of the diary carries one; an add uses it up.
form_token() {
  local page
  page=$(env -i ORVO_INI="$site/orvo.ini" REMOTE_USER=user1 REQUEST_METHOD=GET QUERY_STRING="view=Edit_Preferences" \
    "$orvo" | tr -d '\r' | sed -n 's#^Location: /diary/##p')
  grep -o 'name="formtoken" value="[0-9a-f]*"' "$site/diary/$page" | cut -d'"' -f4
}

# Runs a command (a loop of requests) and prints its wall-clock and CPU time per request;
# the CPU time (of this shell and the programs it started) does not grow with the load
# that other work puts on the machine.
timed() {
  local label=$1 count=$2 times
  shift 2
  times=$( { TIMEFORMAT='%R %U %S'; time "$@" 2>&3; } 3>&2 2>&1 )
  read -r real user sys <<<"$times"
  awk -v l="$label" -v n="$count" -v r="$real" -v u="$user" -v s="$sys" \
    'BEGIN { printf "%-36s %5d requests  %8.2f ms wall  %7.2f ms CPU per request\n", l, n, r * 1000 / n, (u + s) * 1000 / n }'
}

# Appointment k: user k mod USERS with the next user, one hour on a day spread over 2024.
add_query() {
  local k=$1 u=$(($1 % users + 1)) v=$((($1 + 1) % users + 1))
  local day=$((k / users % 28 + 1)) month=${months[$((k / users / 28 % 12))]} hour=$((k % 24))
  echo "action=Add_Appointment&entrytype=1&userid=1&year=2024&month=$month&day=$day&yearold=2024&monthold=$month&dayold=$day&timehours=$hour&timeminutes=0&durationdays=0&durationhours=1&durationminutes=0&startold=None&durationold=None&useridlist=$u,$v&groupidlist=0&useridlistold=&groupidlistold=&entryidold=None&entry=Meeting+$k&viewold=Week&useridlistview=$u&groupidlistview=0"
}

# The adds' queries with their tokens, made before the timing starts.
add_queries=()
for ((k = 0; k < adds; k++)); do add_queries+=("$(add_query "$k")&formtoken=$(form_token)"); done
adds_loop() { for ((k = 0; k < adds; k++)); do request "${add_queries[k]}"; done; }
views_loop() { for ((k = 0; k < views; k++)); do request "$1"; done; }

# What starting any program costs here, for comparison.
baseline_loop() { for ((k = 0; k < views; k++)); do true_answer=$(env -i /bin/true); done; }
timed "start of a trivial program" "$views" baseline_loop
timed "add appointment (2 participants)" "$adds" adds_loop
timed "week view, 1 diary" "$views" views_loop \
  "view=Week&userid=1&year=2024&month=January&day=3&useridlist=1&groupidlist=0"
timed "week view, $users diaries" "$views" views_loop \
  "view=Week&userid=1&year=2024&month=January&day=3&useridlist=$all_users&groupidlist=0"
timed "day view, $users diaries" "$views" views_loop \
  "view=Day&userid=1&year=2024&month=January&day=3&useridlist=$all_users&groupidlist=0"
timed "month view, 1 diary" "$views" views_loop \
  "view=Month&userid=1&year=2024&month=January&useridlist=1&groupidlist=0"
timed "month view, $users diaries" "$views" views_loop \
  "view=Month&userid=1&year=2024&month=January&useridlist=$all_users&groupidlist=0"

entries=$(ls "$site/diary" | grep -c '^entry_.*\.data$' || true)
unexpected=$(wc -l <"$failures")
echo "entries stored: $entries; unexpected answers: $unexpected"
[[ $unexpected -eq 0 ]]
