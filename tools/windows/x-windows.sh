# Sourced by the scripts that drive the Windows program under Wine on an X server (Xvfb): finding
# its windows and answering its message boxes with xdotool. Wine names the program's X windows'
# class after the executable, ledgerleaf.exe. LEDGERLEAF_WIN_FAIL_SCREEN names a PNG file that
# gets the screen when an awaited window does not come.

# The visible top-level window of the program whose title is $1 (any title: "*") and, given,
# whose size is $2, waited for up to $3 seconds; prints its id.
wait_window() {
  local title=$1 size=${2:-} seconds=$3 id
  local until=$((SECONDS + seconds))
  while [ "$SECONDS" -lt "$until" ]; do
    for id in $(xdotool search --onlyvisible --class 'ledgerleaf\.exe' 2>/dev/null || true); do
      if [ "$title" != "*" ]; then
        [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$title" ] || continue
      fi
      if [ -n "$size" ]; then
        xdotool getwindowgeometry "$id" 2>/dev/null | grep -q "Geometry: $size\$" || continue
      fi
      echo "$id"
      return 0
    done
    sleep 0.2
  done
  echo "no window \"$title\" ${size:+of $size }within $seconds s; the program's windows:" >&2
  for id in $(xdotool search --onlyvisible --class 'ledgerleaf\.exe' 2>/dev/null || true); do
    echo "  \"$(xdotool getwindowname "$id")\" $(xdotool getwindowgeometry "$id" | tail -1)" >&2
  done
  [ -z "${LEDGERLEAF_WIN_FAIL_SCREEN:-}" ] || import -window root "$LEDGERLEAF_WIN_FAIL_SCREEN"
  return 1
}

# Answers the box $1 with Enter (its only button, OK) and waits for it to go.
answer_box() {
  local id=$1
  for _ in $(seq 1 50); do
    xdotool key --clearmodifiers Return
    sleep 0.2
    xdotool getwindowname "$id" >/dev/null 2>&1 || return 0
    xdotool search --onlyvisible --class 'ledgerleaf\.exe' 2>/dev/null | grep -qx "$id" || return 0
  done
  echo "the box did not close on Enter" >&2
  return 1
}

# Starts the program $1 (ledgerleaf.exe in a folder without a diary) and takes it through a first
# start: the box "信息：" (no diary found, one is made), then "注意！", then the desk (940 by 550).
# $2: seconds to wait for the first window (a new Wine prefix is set up first). Prints the steps.
first_start() {
  local program=$1 first_wait=$2 box
  wine "$program" >/dev/null 2>&1 &
  disown
  box=$(wait_window "信息：" "" "$first_wait")
  echo "first window after ${SECONDS} s: the box \"信息：\""
  answer_box "$box"
  box=$(wait_window "注意！" "" 30)
  echo "then: the box \"注意！\""
  answer_box "$box"
  wait_window "*" "940x550" 30 >/dev/null
  echo "then: the desk, 940x550"
}
