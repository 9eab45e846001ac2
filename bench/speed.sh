#!/usr/bin/env bash
# The speed of whole requests, side by side with floors, in one run:
#   floor     a minimal C CGI program that writes one page file and answers its
#             Location line (what any request costs at least);
#   store IO  a minimal C program that does the folder listings and file reads of the
#             20-diary week view and nothing else;
#   add IO    a minimal C program that does the synced store writes of an add for three
#             diaries and nothing else, in the same rounds of syncs as orvo.
# The floors are linked as orvo is (statically) and built with the same flags.
# It builds its own sites: 20 diaries with about 1,000 entries a year each, with 1, 5
# and 10 years of history, and the 1-year site again with a fifth of the people away
# some days of the shown week, and prints the median of ROUNDS rounds of RUNS requests each;
# every case is run right after a round of the floor, and each ratio is the median of the
# ratios within the rounds, with their range (lowest-highest) in brackets.
#
#   bench/speed.sh [BUILD_DIR]                (default: build; configured with
#                                              -DORVO_BENCHMARKS=ON, Release)
#   ROUNDS=7 RUNS=30 bench/speed.sh build
#   BASELINE=/path/to/other/orvo bench/speed.sh build
#                  times every orvo case also with another orvo (say the one built before
#                  a change) in the same rounds, in turn with it (after it in odd rounds,
#                  before it in even ones), and adds the ratios
#   BASELINE_ENV="VAR=VALUE ..."   environment added to the baseline's runs only
#   ONLY_ADDS=1    builds only the adds' site and times only the floors and the adds
set -euo pipefail

build=$(realpath "${1:-build}")
source_dir=$(dirname "$(realpath "$0")")/..
rounds=${ROUNDS:-5}
runs=${RUNS:-20}
users=20
entries=1000
year=2026

cmake --build "$build" --target orvo diarymon diaryadmin make_store run_requests floor_cgi floor_store_io \
  floor_add_io >/dev/null
orvo=$build/orvo
monitor=$build/diarymon
runner=$build/bench/run_requests
baseline=${BASELINE:-}
only_adds=${ONLY_ADDS:-0}
read -r -a baseline_env <<<"${BASELINE_ENV:-}"
# Runs of each orvo case in a round: twice with a baseline.
passes=$((${baseline:+2} + 0))
((passes > 0)) || passes=1

work=$(mktemp -d "${TMPDIR:-/tmp}/orvo-speed-XXXXXX")
monitor_pid=""
cleanup() {
  if [[ -n $monitor_pid ]]; then kill "$monitor_pid" 2>/dev/null || true; wait "$monitor_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A site with USERS diaries and YEARS years of entries, the last one $year.
make_site() {
  local name=$1 years=$2 site=$work/$1 last
  "$build/diaryadmin" init --site "$site" --site-files "$source_dir/site" --socket "$site/diarymon.sock" \
    --monitor-program "$monitor" >/dev/null
  for ((u = 1; u <= users; u++)); do
    ORVO_INI=$site/orvo.ini "$build/diaryadmin" user add --logon "user$u" --name "User, Number $u" \
      --no-password >/dev/null
  done
  last=$("$build/bench/make_store" "$site/diary" "$users" "$year" "$years" "$entries")
  printf '[ids]\nLastEntry=%s\n' "$last" >"$site/admin/counter.ini"
}

echo "Building the sites (20 diaries, $entries entries a year; 1, 5 and 10 years)..."
make_site adds 1
if ((!only_adds)); then
  make_site year1 1
  make_site year5 5
  make_site year10 10
  make_site seriesadds 1
  make_site serieswk 1
  make_site spans 1
fi

# form_token SITE: a form token issued to user1, read from the preferences page orvo
# writes for them, as every form of the diary carries one.
form_token() {
  local page
  page=$(QUERY_STRING="view=Edit_Preferences" REMOTE_USER=user1 REQUEST_METHOD=GET ORVO_INI="$work/$1/orvo.ini" \
    "$orvo" | tr -d '\r' | sed -n 's#^Location: /diary/##p')
  grep -o 'name="formtoken" value="[0-9a-f]*"' "$work/$1/diary/$page" | cut -d'"' -f4
}

if ((!only_adds)); then
  # A span through orvo, as the daily form adds it: add_span USERS FIRST_DAY DAYS ENTRY_TYPE
  # (the first day in March; 4 away, 5 all day).
  add_span() {
    QUERY_STRING="action=Add_Daily&entrytype=$4&year=$year&month=March&day=$2&yearold=$year&monthold=March&dayold=$2&duration=$3&durationold=None&useridlist=$1&groupidlist=0&useridlistold=&groupidlistold=&entryidold=None&entry=Holiday&viewold=Week&useridlistview=$1&groupidlistview=0&formtoken=$(form_token spans)" \
      REMOTE_USER=user1 REQUEST_METHOD=GET ORVO_INI="$work/spans/orvo.ini" "$orvo" >/dev/null
  }
  # Four of the twenty away on some days of 2 to 8 March, two of them in the weeks around
  # too, and an all-day event for three.
  add_span 4 3 2 4
  add_span 8 5 4 4
  add_span 12 1 3 4
  add_span 12 6 5 4
  add_span 16 24 10 4
  add_span 16 7 1 4
  add_span 1,2,3 4 1 5
  ls "$work"/spans/diary/{4,8,12,16}/*_span_*.away >/dev/null || { echo "speed.sh: the spans were not stored" >&2; exit 1; }

fi

all_users=$(seq -s, 1 "$users")
echo "view=Day&year=$year&month=March&day=4&useridlist=1&groupidlist=0" >"$work/day.q"
# The same view of another day at every request: its page always changes.
for ((d = 1; d <= 28; d++)); do
  echo "view=Day&year=$year&month=March&day=$d&useridlist=1&groupidlist=0"
done >"$work/day_other.q"
echo "view=Week&year=$year&month=March&day=4&useridlist=$all_users&groupidlist=0" >"$work/week.q"
# Add k: three diaries, one hour on an evening (the stored entries end by 16:00), a
# different day or hour for every k, so that no add clashes; the day page follows. Each
# carries a token of its own, as each form would.
months=(January February March April May June July August September October November December)
month_days=(31 28 31 30 31 30 31 31 30 31 30 31)
adds_needed=$((2 * passes * rounds * runs))
((adds_needed <= 1460)) || { echo "speed.sh: at most 1460 adds (ROUNDS x RUNS x passes <= 730)" >&2; exit 2; }
for ((k = 0; k < adds_needed; k++)); do
  d=$((k % 365)) m=0
  while ((d >= month_days[m])); do d=$((d - month_days[m])); m=$((m + 1)); done
  a=$((k % users + 1)) b=$(((k + 1) % users + 1)) c=$(((k + 2) % users + 1))
  echo "action=Add_Appointment&entrytype=1&year=$year&month=${months[m]}&day=$((d + 1))&yearold=$year&monthold=${months[m]}&dayold=$((d + 1))&timehours=$((19 + k / 365 % 4))&timeminutes=0&durationdays=0&durationhours=1&durationminutes=0&startold=None&durationold=None&useridlist=$a,$b,$c&groupidlist=0&useridlistold=&groupidlistold=&entryidold=None&entry=Meeting+$k&viewold=Day&useridlistview=$a&groupidlistview=0&formtoken=$(form_token adds)"
done >"$work/add.q"
if ((!only_adds)); then
  # Series k: weekly, 52 times, three diaries, a quarter hour from 16:00 on, each on its own
  # weekday and quarter hour so that no series clashes with another.
  ((passes * rounds * runs <= 224)) || { echo "speed.sh: at most 224 series (ROUNDS x RUNS x passes)" >&2; exit 2; }
  for ((k = 0; k < passes * rounds * runs; k++)); do
    a=$((k % users + 1)) b=$(((k + 1) % users + 1)) c=$(((k + 2) % users + 1))
    slot=$((64 + k / 7))
    echo "action=Add_Appointment&entrytype=1&year=$year&month=January&day=$((5 + k % 7))&yearold=$year&monthold=January&dayold=$((5 + k % 7))&timehours=$((slot / 4))&timeminutes=$((slot % 4 * 15))&durationdays=0&durationhours=0&durationminutes=15&startold=None&durationold=None&useridlist=$a,$b,$c&groupidlist=0&useridlistold=&groupidlistold=&entryidold=None&entry=Weekly+$k&viewold=Day&useridlistview=$a&groupidlistview=0&repeat=weekly&repeatdays=$((k % 7 + 1))&repeatend=count&repeatcount=52&formtoken=$(form_token seriesadds)"
  done >"$work/series.q"
  # A diary site holding 40 weekly series of 52 (two a diary, 16:00 and 16:30), and a copy of
  # it holding the same appointments singly (without the series records and index).
  for ((u = 1; u <= users; u++)); do
    for half in 0 2; do
      echo "action=Add_Appointment&entrytype=1&year=$year&month=January&day=5&yearold=$year&monthold=January&dayold=5&timehours=16&timeminutes=$((half * 15))&durationdays=0&durationhours=0&durationminutes=15&startold=None&durationold=None&useridlist=$u&groupidlist=0&useridlistold=&groupidlistold=&entryidold=None&entry=Weekly&viewold=Day&useridlistview=$u&groupidlistview=0&repeat=weekly&repeatdays=1,2,3,4,5&repeatend=count&repeatcount=52&formtoken=$(form_token serieswk)"
    done
  done >"$work/serieswk.q"
  sed 's/^\[monitor\]$/[monitor]\nLingerSeconds=0/' "$work/serieswk/orvo.ini" >"$work/serieswk/orvo-nolinger.ini"
  "$runner" "$((users * 2))" 0 "$work/serieswk.q" REMOTE_USER=user1 REQUEST_METHOD=GET \
    ORVO_INI="$work/serieswk/orvo-nolinger.ini" "$orvo" >/dev/null
  test -f "$work/serieswk/diary/series.index"
  cp -a "$work/serieswk" "$work/singlewk"
  sed -i "s|$work/serieswk|$work/singlewk|g" "$work/singlewk/orvo.ini"
  rm -f "$work/singlewk/diary/series.index" "$work/singlewk/diary"/series_*.series
  echo "view=Week&year=$year&month=January&day=14&useridlist=$all_users&groupidlist=0" >"$work/serieswk_view.q"
fi
# The same site without a lingering monitor: every add starts one.
sed 's/^\[monitor\]$/[monitor]\nLingerSeconds=0/' "$work/adds/orvo.ini" >"$work/adds/orvo-nolinger.ini"

# Day index 61 is 2 March: the shown week is 2 to 8 March.
week_slots="$((61 * 96)) $((68 * 96 - 1))"

# run CASE COUNT FIRST QUERIES [VAR=VALUE...] PROGRAM [ARG...]: appends "cpu_ms wall_ms peak_kb"
# to the case's file, and the floor measured just before it to CASE.floor: on a machine whose
# load drifts, a case is compared with the floor of its own moment. With a baseline, an orvo
# case is timed again with it (queries from FIRST + COUNT on) into CASE.base: right after it
# in odd rounds and right before it in even ones, since the second of two runs in a row
# tends to be the quicker (an orvo timed against itself shows 1.05-1.09 without the turns).
run() {
  local case=$1 arg
  shift
  # The floor writes its page into a folder of the same size that no view reads (the adding
  # user's folder), so that it leaves the folders of the case as they were.
  "$runner" "$runs" 0 - "$build/bench/floor_cgi" "$work/adds/diary" 1 >>"$work/$case.floor"
  if [[ -z $baseline ]]; then
    "$runner" "$@" >>"$work/$case.times"
    return 0
  fi
  local again=("$1" "$(($2 + $1))") timed_orvo=0
  for arg in "${@:3}"; do
    if [[ $arg == "$orvo" ]]; then
      again+=("${baseline_env[@]}" "$baseline")
      timed_orvo=1
    else
      again+=("$arg")
    fi
  done
  if ((!timed_orvo)); then
    "$runner" "$@" >>"$work/$case.times"
  elif ((round % 2)); then
    "$runner" "$@" >>"$work/$case.times"
    "$runner" "${again[@]}" >>"$work/$case.base"
  else
    "$runner" "${again[@]}" >>"$work/$case.base"
    "$runner" "$@" >>"$work/$case.times"
  fi
}
# The add's own floor: its synced store writes alone, timed in the same round.
run_add_io() {
  "$runner" "$runs" 0 - "$build/bench/floor_add_io" "$work/adds/diary" "$work/adds/admin" 1 2 3 >>"$work/$1.addio"
}
wait_for_socket() {
  for ((k = 0; k < 200; k++)); do [[ -S $1 ]] && return 0; sleep 0.01; done
  return 1
}

added=0
series_added=0
for ((round = 1; round <= rounds; round++)); do
  printf 'Round %d of %d\r' "$round" "$rounds"
  if ((!only_adds)); then
    # shellcheck disable=SC2086
    run store_io "$runs" 0 - "$build/bench/floor_store_io" "$work/year1/diary" "$year" $week_slots $(seq 1 "$users")
    run day1 "$runs" 0 "$work/day.q" REMOTE_USER=user1 REQUEST_METHOD=GET \
      ORVO_INI="$work/year1/orvo.ini" "$orvo"
    run day_other "$runs" 0 "$work/day_other.q" REMOTE_USER=user1 REQUEST_METHOD=GET \
      ORVO_INI="$work/year1/orvo.ini" "$orvo"
    # The same with 10 years of history: every page is a new file, but in the user's page
    # folder, so the diary folder's name index stays valid either way.
    run day10 "$runs" 0 "$work/day.q" REMOTE_USER=user1 REQUEST_METHOD=GET \
      ORVO_INI="$work/year10/orvo.ini" "$orvo"
    run day_other10 "$runs" 0 "$work/day_other.q" REMOTE_USER=user1 REQUEST_METHOD=GET \
      ORVO_INI="$work/year10/orvo.ini" "$orvo"
    run week_series "$runs" 0 "$work/serieswk_view.q" REMOTE_USER=user1 REQUEST_METHOD=GET \
      ORVO_INI="$work/serieswk/orvo.ini" "$orvo"
    run week_single "$runs" 0 "$work/serieswk_view.q" REMOTE_USER=user1 REQUEST_METHOD=GET \
      ORVO_INI="$work/singlewk/orvo.ini" "$orvo"
    for years in 1 5 10; do
      run "week$years" "$runs" 0 "$work/week.q" REMOTE_USER=user1 REQUEST_METHOD=GET \
        ORVO_INI="$work/year$years/orvo.ini" "$orvo"
    done
    run week_spans "$runs" 0 "$work/week.q" REMOTE_USER=user1 REQUEST_METHOD=GET \
      ORVO_INI="$work/spans/orvo.ini" "$orvo"
  fi
  # The floor again, syncing its page and folder as every store write must.
  run floor_sync "$runs" 0 - "$build/bench/floor_cgi" "$work/adds/diary" 1 sync
  # Adds with a monitor started by hand and running throughout.
  "$monitor" --socket "$work/adds/diarymon.sock" &
  monitor_pid=$!
  wait_for_socket "$work/adds/diarymon.sock"
  run_add_io add_running
  run add_running "$runs" "$added" "$work/add.q" REMOTE_USER=user1 REQUEST_METHOD=GET \
    ORVO_INI="$work/adds/orvo.ini" "$orvo"
  added=$((added + passes * runs))
  kill "$monitor_pid"
  wait "$monitor_pid" 2>/dev/null || true
  monitor_pid=""
  if ((!only_adds)); then
    # A weekly series of 52 for three diaries, against the single add of the same round.
    "$monitor" --socket "$work/seriesadds/diarymon.sock" &
    monitor_pid=$!
    wait_for_socket "$work/seriesadds/diarymon.sock"
    run series_add "$runs" "$series_added" "$work/series.q" REMOTE_USER=user1 REQUEST_METHOD=GET \
      ORVO_INI="$work/seriesadds/orvo.ini" "$orvo"
    series_added=$((series_added + passes * runs))
    kill "$monitor_pid"
    wait "$monitor_pid" 2>/dev/null || true
    monitor_pid=""
  fi
  # Adds that each start the monitor on demand (it ends as soon as it falls idle).
  run_add_io add_started
  run add_started "$runs" "$added" "$work/add.q" REMOTE_USER=user1 REQUEST_METHOD=GET \
    ORVO_INI="$work/adds/orvo-nolinger.ini" "$orvo"
  added=$((added + passes * runs))
done
echo

# median FILE FIELD: the median over the rounds of field 1 (CPU ms), 2 (wall ms) or 3 (peak kB).
median() { cut -d' ' -f"$2" "$work/$1" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# range FILE FIELD: the lowest and highest of that field over the rounds, "lo-hi".
range() {
  cut -d' ' -f"$2" "$work/$1" | sort -g | awk '{ v[NR] = $1 } END { printf "%.2f-%.2f", v[1], v[NR] }'
}
# ratio FILE REFERENCE [FIELD]: the median over the rounds of the CPU time (or FIELD) in FILE
# over that in REFERENCE in the same round, with the range of those ratios in brackets.
ratio() {
  [[ -f $work/$1 && -f $work/$2 ]] || return 0
  paste -d' ' <(cut -d' ' -f"${3:-1}" "$work/$1") <(cut -d' ' -f"${3:-1}" "$work/$2") |
    awk '{ print $1 / $2 }' | sort -g |
    awk '{ v[NR] = $1 } END { printf "%.2f (%.2f-%.2f)", v[int((NR + 1) / 2)], v[1], v[NR] }'
}
floor_ratio() { ratio "$1.times" "$1.floor" "${2:-1}"; }

cat "$work"/*.floor >"$work/floor.all"
echo "CPU time is user + system of the request's process, wall time the request's from start to"
echo "end, in ms, each the median over the rounds; every ratio is the median over the rounds of"
echo "the ratio within a round (the floor measured just before each case), its range in brackets."
printf '%-50s %7s %8s  %-40s %s\n' request "CPU ms" "wall ms" "measured" "goal"
# A row of a case that was timed (ONLY_ADDS leaves some out).
row() {
  [[ -f $work/$2 ]] || return 0
  printf '%-50s %7.2f %8.2f  %-40s %s\n' "$1" "$(median "$2" 1)" "$(median "$2" 2)" "$3" "$4"
}
row "floor: C CGI writing one page" floor.all "CPU $(range floor.all 1), wall $(range floor.all 2)" \
  "(its own range over all rounds)"
row "store IO: C reads of the 20-diary week (1 year)" store_io.times "" ""
row "add IO: C synced store writes of a 3-diary add" add_running.addio "CPU $(range add_running.addio 1), wall $(range add_running.addio 2)" ""
row "day view, 1 diary" day1.times "$(floor_ratio day1) x floor" "<= 1.3 x floor"
# Each round, the same day each time, then another day each time: the pages differ, and
# neither changes the diary folder the view reads.
row "  the same, another day each time (page changes)" day_other.times \
  "$(ratio day_other.times day1.times) x same day" "<= 1.1 x same day"
row "day view, 1 diary, 10 years of history" day10.times "$(floor_ratio day10) x floor" "(for reference)"
row "  the same, another day each time (page changes)" day_other10.times \
  "$(ratio day_other10.times day10.times) x same day" "<= 1.1 x same day"
row "week view, 20 diaries, 1 year" week1.times "$(floor_ratio week1) x floor" "<= 3 x floor"
row "  against its store IO" week1.times "$(ratio week1.times store_io.times) x store IO" "<= 1.3 x store IO"
row "week view, 20 diaries, 5 years" week5.times "$(ratio week5.times week1.times) x 1 year" "<= 1.2 x 1 year"
row "week view, 20 diaries, 10 years" week10.times "$(ratio week10.times week1.times) x 1 year" "<= 1.2 x 1 year"
row "week view, 20 diaries, 1 year, a fifth away" week_spans.times \
  "$(ratio week_spans.times week1.times) x without" "<= 1.1 x without spans"
row "add, 3 diaries + conflict check, monitor running" add_running.times "$(floor_ratio add_running) x floor" \
  "<= 2 x floor"
row "  wall time against the floor" add_running.times "$(floor_ratio add_running 2) x floor" "<= 5 x floor"
row "  wall time against its store IO" add_running.times "$(ratio add_running.times add_running.addio 2) x add IO" \
  "(for reference)"
row "add, 3 diaries + conflict check, monitor per add" add_started.times "$(floor_ratio add_started) x floor" \
  "<= 2 x floor"
row "  wall time against the floor" add_started.times "$(floor_ratio add_started 2) x floor" "<= 5 x floor"
row "  wall time against its store IO" add_started.times "$(ratio add_started.times add_started.addio 2) x add IO" \
  "(for reference)"
row "add of a weekly series of 52, 3 diaries + check" series_add.times \
  "$(ratio series_add.times add_running.times) x one add" "<= 5 x one add"
row "week view, 20 diaries holding 40 series" week_series.times \
  "$(ratio week_series.times week_single.times) x singly" "<= 1 x the same singly"
row "floor syncing its page, as store writes must" floor_sync.times "$(floor_ratio floor_sync) x floor" \
  "(for reference)"
((only_adds)) || printf '%-50s %17s  %-40s %s\n' "peak memory, 20-diary week (1 / 5 / 10 years)" "" \
  "$(median week1.times 3) / $(median week5.times 3) / $(median week10.times 3) kB" "no growth with history"

if [[ -n $baseline ]]; then
  echo
  echo "Against the baseline $baseline ${BASELINE_ENV:+($BASELINE_ENV)}, timed in turn with each case"
  echo "(after it, then before it) in the same rounds: this orvo's time over the baseline's (below 1:"
  echo "this one is faster)."
  printf '%-50s %-26s %-26s %s\n' request "CPU" "wall" "baseline CPU / wall ms"
  for case in day1 day_other day10 day_other10 week1 week5 week10 week_spans week_series week_single add_running \
    add_started series_add; do
    [[ -f $work/$case.base ]] || continue
    printf '%-50s %-26s %-26s %.2f / %.2f\n' "$case" "$(ratio "$case.times" "$case.base" 1)" \
      "$(ratio "$case.times" "$case.base" 2)" "$(median "$case.base" 1)" "$(median "$case.base" 2)"
  done
fi
