#!/usr/bin/env bash
# Start-up time of the diary: from starting the process to its desk window on the screen, on an
# X server of its own (Xvfb), with a diary that already exists and has no password (so the cover
# shows as splash picture for its fixed pause of 1000 ms before the desk opens). Prints each run
# and the median, with and without that pause.
#
#   bash bench/startup-time.sh linux     # build/diary/ledgerleaf (the Linux build; its measured
#                                        # starts still fail: Qt's xcb plugin cannot connect to
#                                        # the Xvfb display after the first start was killed)
#   bash bench/startup-time.sh windows   # the portable package build-win/ledgerleaf-windows.zip
#                                        # (tools/windows/package.sh) under Wine, code page 936
#
# The Wine prefix is made (and its server started) before the first run, so the runs measure the
# program, not Wine setting itself up. LEDGERLEAF_STARTUP_RUNS sets the number of runs (5).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
kind=${1:-}
runs=${LEDGERLEAF_STARTUP_RUNS:-5}
splash_ms=1000

if [ "${2:-}" != --under-x ]; then
  case $kind in
    linux | windows) ;;
    *)
      echo "usage: $0 linux|windows" >&2
      exit 2
      ;;
  esac
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  LEDGERLEAF_STARTUP_WORK=$work xvfb-run -a -s "-screen 0 1600x900x24" bash "$0" "$kind" --under-x
  exit
fi

work=$LEDGERLEAF_STARTUP_WORK
folder=$work/diary
mkdir -p "$folder"
unset QT_QPA_PLATFORM
if [ "$kind" = linux ]; then
  cp build/diary/ledgerleaf build/diary/readme.txt "$folder/"
  start=("$folder/ledgerleaf")
  class='^ledgerleaf$'
else
  root=${LEDGERLEAF_WIN_ROOT:-$top/build-win-root}
  unzip -q build-win/ledgerleaf-windows.zip -d "$work"
  folder=$work/ledgerleaf
  unset WINEPATH QT_PLUGIN_PATH
  export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  export LANG=zh_CN.UTF-8
  # shellcheck source=tools/windows/wine-locale.sh
  source tools/windows/wine-locale.sh
  wineserver -p 2>/dev/null || true
  wine cmd /c exit >/dev/null 2>&1 || true
  trap 'wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true' EXIT
  start=(wine "$folder/ledgerleaf.exe")
  class='^ledgerleaf\.exe$'
fi

# A visible window of the program of the size $1, polled every 10 ms.
visible() {
  local id
  for id in $(xdotool search --onlyvisible --class "$class" 2>/dev/null || true); do
    xdotool getwindowgeometry "$id" 2>/dev/null | grep -q "Geometry: $1\$" && return 0
  done
  return 1
}

# The first start makes the diary (answering its two boxes); it is not measured.
if [ "$kind" = linux ]; then
  "${start[@]}" >/dev/null 2>&1 &
  pid=$!
  # Without a window manager nothing gives the boxes the keyboard: focus each, then Enter.
  until visible 940x550; do
    for id in $(xdotool search --onlyvisible --class "$class" 2>/dev/null || true); do
      xdotool windowfocus "$id" key Return 2>/dev/null || true
    done
    sleep 0.5
  done
  kill "$pid"
  wait "$pid" 2>/dev/null || true
else
  # shellcheck source=tools/windows/x-windows.sh
  source tools/windows/x-windows.sh
  first_start "${start[1]}" 150 >/dev/null
  wineserver -k || true
  wineserver -w || true
  wineserver -p 2>/dev/null || true
fi
test -f "$folder/ledgerleaf.edb"

ms() { echo $(($(date +%s%N) / 1000000)); }
cover_times=()
desk_times=()
for run in $(seq 1 "$runs"); do
  t0=$(ms)
  "${start[@]}" >/dev/null 2>&1 &
  pid=$!
  until visible 380x500; do sleep 0.01; done
  t_cover=$(($(ms) - t0))
  until visible 940x550; do sleep 0.01; done
  t_desk=$(($(ms) - t0))
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  sleep 1
  echo "run $run: cover after $t_cover ms, desk after $t_desk ms"
  cover_times+=("$t_cover")
  desk_times+=("$t_desk")
done
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
m=$(median "${desk_times[@]}")
echo "$kind: median of $runs: cover after $(median "${cover_times[@]}") ms, desk after $m ms," \
  "$((m - splash_ms)) ms without the ${splash_ms} ms splash pause"
