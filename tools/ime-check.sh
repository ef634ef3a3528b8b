#!/usr/bin/env bash
# Types Chinese into the real diary through a real pinyin input method (ibus with libpinyin)
# under a virtual X server, keys and clicks sent with xdotool, and prints what the diary stores
# per day after each case:
#   1  pinyin typed on one day, then 转到今日 / one wheel notch over the calendar, then Space
#   2  pinyin cancelled with Escape or deleted with Backspace, then hover, 转到今日, hover
#   3  the close button while composing, and after a cancelled composition (no box may appear)
#   4  composing on a day without a record, then a click on a month-list row
#   5  composing, hovering the calendar, typing on
#   and a plain sentence.
# The diary runs from a folder of its own in a temporary directory; nothing else is touched.
# Usage: tools/ime-check.sh [PROGRAM]   (installs what is missing, builds, runs this tree's
#        program, or the diary program file given, e.g. an older build to compare with)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

bash tools/install-deps.sh tools/debian-packages.txt
bash tools/install-deps.sh tools/ime-check-packages.txt
[ -d build ] || cmake --preset default >/dev/null
cmake --build build --target ledgerleaf diary-dump >/dev/null

work=$(mktemp -d /tmp/ledgerleaf-ime.XXXXXX)
mkdir -p "$work/diary" "$work/home"
cp "${1:-build/diary/ledgerleaf}" "$work/diary/ledgerleaf"
cp build/diary/readme.txt "$work/diary/"
dump=build/tools/diary-dump/diary-dump

pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
}
trap cleanup EXIT

# A display of our own.
display=99
while [ -e /tmp/.X11-unix/X$display ] || [ -e /tmp/.X$display-lock ]; do display=$((display + 1)); done
export DISPLAY=:$display
Xvfb "$DISPLAY" -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# A session bus and ibus on it, with the libpinyin engine, as a desktop session would have.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")
ibus-daemon --replace --panel=disable --config=/usr/libexec/ibus-memconf >"$work/ibus.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do ibus address >/dev/null 2>&1 && ibus list-engine >/dev/null 2>&1 && break; sleep 0.1; done
ibus engine libpinyin || true
export QT_IM_MODULE=ibus QT_QPA_PLATFORM=xcb
unset QT_SCALE_FACTOR

echo "ibus $(ibus version | sed 's/.* //'), engine: $(ibus engine), display $DISPLAY"
echo "today: $(date +%F)"

# ---- the diary window ----
diary_pid=
desk=
desk_x=0
desk_y=0
find_desk() {
  desk=
  for w in $(xdotool search --onlyvisible --pid "$diary_pid" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null || true)"
    if [ "$HEIGHT" = 550 ] && { [ "$WIDTH" = 940 ] || [ "$WIDTH" = 1240 ]; }; then
      desk=$w
      desk_x=$X
      desk_y=$Y
      return 0
    fi
  done
  return 1
}
# The program's visible windows other than the desk that carry a title of their own (message
# boxes; the cover, the closed-book picture, carries the program's name), as "id name".
boxes() {
  local w name
  for w in $(xdotool search --onlyvisible --pid "$diary_pid" 2>/dev/null); do
    [ "$w" = "$desk" ] && continue
    name=$(xdotool getwindowname "$w" 2>/dev/null || true)
    if [ -n "$name" ] && [ "$name" != ledgerleaf ]; then echo "$w $name"; fi
  done
  return 0
}
start_diary() {
  (cd "$work/diary" && exec ./ledgerleaf) >>"$work/diary.log" 2>&1 &
  diary_pid=$!
  # The first start creates the diary and says so in two boxes: Enter answers them.
  for _ in $(seq 150); do
    if find_desk; then break; fi
    box=$(boxes | head -1)
    if [ -n "$box" ]; then
      echo "  box at start: ${box#* }"
      # Through the keyboard (a key sent to a window alone stays pressed and repeats).
      xdotool windowfocus --sync "${box%% *}" 2>/dev/null || true
      xdotool key Return 2>/dev/null || true
      xdotool keyup Return 2>/dev/null || true
      sleep 0.8
    fi
    sleep 0.2
  done
  find_desk || { echo "the desk did not appear"; exit 1; }
  sleep 1
}
wait_end() {
  local seen=""
  for _ in $(seq 100); do
    kill -0 "$diary_pid" 2>/dev/null || break
    local b
    b=$(boxes | cut -d' ' -f2-)
    [ -n "$b" ] && seen+="$b"$'\n'
    sleep 0.1
  done
  if [ -n "$seen" ]; then
    echo "  boxes seen while closing: $(echo "$seen" | sort -u | sed '/^$/d' | tr '\n' ';')"
  else
    echo "  no box appeared while closing"
  fi
  if kill -0 "$diary_pid" 2>/dev/null; then
    echo "  the program did not end within 10 s: stopped"
    kill "$diary_pid" 2>/dev/null || true
  fi
  wait "$diary_pid" 2>/dev/null || true
}

# Places on the desk, in its own coordinates.
at() {  # at X Y: moves the mouse there
  find_desk >/dev/null || true
  xdotool mousemove $((desk_x + $1)) $((desk_y + $2))
  sleep 0.3
}
click_at() { at "$1" "$2"; xdotool click 1; sleep 0.5; }
editor_end() { click_at 698 400; xdotool key ctrl+End; sleep 0.2; }
today_button() { click_at 207 315; }
close_button() { click_at 924 15; }
# The calendar's cell of day D of the month it shows (the current month unless moved).
day_cell() {
  local d=$1 y m first offset index r c
  y=$(date +%Y)
  m=$(date +%m)
  first=$(date -d "$y-$m-01" +%w)
  offset=$first
  index=$((offset + d - 1))
  r=$((index / 7))
  c=$((index % 7))
  cell_x=$((56 + (c * 365 / 7 + (c + 1) * 365 / 7) / 2))
  cell_y=$((63 + 48 + (r * 194 / 6 + (r + 1) * 194 / 6) / 2))
}
click_day() { day_cell "$1"; click_at "$cell_x" "$cell_y"; }
hover_calendar() {  # moves over a few days of the calendar, as a hand does
  for d in 9 10 11 16 17; do day_cell $d; at "$cell_x" "$cell_y"; done
}
wheel_up() { day_cell 15; at "$cell_x" "$cell_y"; xdotool click 4; sleep 0.6; }
# Month-list row N (0-based); the list's rows are 17 pixels high in its 9-point font.
month_row() { click_at 120 $((352 + 3 + $1 * 17 + 8)); }
pinyin() { xdotool type --delay 120 "$1"; sleep 0.5; }
key() { xdotool key --delay 120 "$@"; sleep 0.5; }

stored() {
  echo "  stored:"
  "$dump" "$work/diary" 2>&1 | sed 's/^/    /'
}

# Days of this month the cases use, away from today.
t=$((10#$(date +%d)))
pick() { local d; for d in "$@"; do [ "$d" != "$t" ] && { echo "$d"; return; }; done; }
dayA=$(pick 18 19)
dayB=$(pick 6 7)
dayC=$(pick 26 27)
ym=$(date +%Y-%m)

start_diary
echo "== at start"
stored
echo "== case 1: 'shijie' on $ym-$dayA, click on 转到今日, Space (then Backspace for the space)"
click_day "$dayA"; editor_end; pinyin shijie; today_button; key space BackSpace
stored
echo "== case 1: 'pengyou' on $ym-$dayA, one wheel notch over the calendar, Space"
click_day "$dayA"; editor_end; pinyin pengyou; wheel_up; key space BackSpace
today_button
stored
echo "== case 2: 'ceshi' on today, Escape, hover; 转到今日, hover"
editor_end; pinyin ceshi; key Escape; hover_calendar; today_button; hover_calendar
stored
echo "== case 2: 'ceshi' on today, Backspace over all of it, hover, click in the editor"
editor_end; pinyin ceshi; key BackSpace BackSpace BackSpace BackSpace BackSpace; hover_calendar; editor_end
stored
echo "== case 5: 'zhong' on today, hover over the calendar, 'guo', Space"
editor_end; pinyin zhong; hover_calendar; pinyin guo; key space
stored
echo "== case 4: 'riji' on $ym-$dayB (no record), click on month-list row 2 ($ym-$dayA), then 'kai' Space there"
click_day "$dayB"; editor_end; pinyin riji; month_row 1; editor_end; pinyin kai; key space
stored
echo "== plain sentence: 'jintiantianqihenhao' Space on $ym-$dayC"
click_day "$dayC"; editor_end; pinyin jintiantianqihenhao; key space
stored
echo "== case 3: 'nihao' on $ym-$dayC, then the close button"
editor_end; pinyin nihao; close_button; wait_end
stored
echo "== case 3: 'ceshi' on today, Escape, then the close button"
start_diary
editor_end; pinyin ceshi; key Escape; close_button; wait_end
stored
echo
echo "program output:"; sed 's/^/  /' "$work/diary.log"
rm -rf "$work"
