#!/usr/bin/env bash
# Times whole requests through the built binaries, as the web server runs them, against
# a site populated by the same requests: appointment adds (write lock, conflict check,
# store writes, return week page), then week and day views of one and of many diaries.
#
#   bench/time_requests.sh [BUILD_DIR]      (default: build)
#   ADDS=400 VIEWS=100 USERS=20 bench/time_requests.sh build
set -euo pipefail

build=${1:-build}
adds=${ADDS:-400}
views=${VIEWS:-100}
users=${USERS:-20}
orvo=$(realpath "$build/orvo")
monitor=$(realpath "$build/diarymon")
templates=$(dirname "$(realpath "$0")")/../site

site=$(mktemp -d "${TMPDIR:-/tmp}/orvo-timing-XXXXXX")
trap 'rm -rf "$site"' EXIT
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

months=(January February March April May June July August September October November December)
failures=0

# Runs one request; counts answers that are not a diary page.
request() {
  local answer
  answer=$(env -i ORVO_INI="$site/orvo.ini" REQUEST_METHOD=GET QUERY_STRING="$1" "$orvo")
  [[ $answer == "Location: /diary/"[0-9]* ]] || { failures=$((failures + 1)); echo "unexpected: $answer ($1)" >&2; }
}

now_ns() { date +%s%N; }

# Prints the mean time per request of a timed loop.
report() {
  local label=$1 count=$2 start=$3 end=$4
  printf '%-44s %6d requests  %8.2f ms/request\n' "$label" "$count" "$(echo "($end - $start) / $count / 1000000" | bc -l)"
}

# Appointment k: user k mod USERS with the next user, one hour on a day spread over 2024.
add_query() {
  local k=$1 u=$(($1 % users + 1)) v=$((($1 + 1) % users + 1))
  local day=$((k / users % 28 + 1)) month=${months[$((k / users / 28 % 12))]} hour=$((k % 24))
  echo "action=Add_Appointment&entrytype=1&userid=$u&year=2024&month=$month&day=$day&yearold=2024&monthold=$month&dayold=$day&timehours=$hour&timeminutes=0&durationdays=0&durationhours=1&durationminutes=0&startold=None&durationold=None&useridlist=$u,$v&groupidlist=0&useridlistold=&groupidlistold=&entryidold=None&entry=Meeting+$k&viewold=Week&useridlistview=$u&groupidlistview=0"
}

start=$(now_ns)
for ((k = 0; k < adds; k++)); do request "$(add_query "$k")"; done
end=$(now_ns)
report "add appointment (2 participants)" "$adds" "$start" "$end"

week_one="view=Week&userid=1&year=2024&month=January&day=3&useridlist=1&groupidlist=0"
week_all="view=Week&userid=1&year=2024&month=January&day=3&useridlist=$all_users&groupidlist=0"
day_all="view=Day&userid=1&year=2024&month=January&day=3&useridlist=$all_users&groupidlist=0"
for label in week_one week_all day_all; do
  query=${!label}
  start=$(now_ns)
  for ((k = 0; k < views; k++)); do request "$query"; done
  end=$(now_ns)
  case $label in
    week_one) report "week view, 1 diary" "$views" "$start" "$end" ;;
    week_all) report "week view, $users diaries" "$views" "$start" "$end" ;;
    day_all) report "day view, $users diaries" "$views" "$start" "$end" ;;
  esac
done

entries=$(ls "$site/diary" | grep -c '^entry_.*\.data$' || true)
echo "entries stored: $entries; unexpected answers: $failures"
[[ $failures -eq 0 ]]
