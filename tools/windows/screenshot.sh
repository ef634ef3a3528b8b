#!/usr/bin/env bash
# Pictures of the diary as Windows draws it: the screenshot tool (tools/screenshot) of the Windows
# build runs under Wine with Qt's windows platform plugin (fonts through GDI, the Windows style)
# on an X server of its own (Xvfb), in code page 936, and writes its PNG files to OUTDIR
# (build-win/screenshots when none is given). Besides those, screen-desk.png and
# screen-desk-panel.png are the X screen while the program itself shows the desk of a new diary,
# with the picture panel closed and open: the window's shape as the window system applied it (the
# screen is black where the shape cuts the window away).
#
#   bash tools/windows/screenshot.sh [OUTDIR]
#
# Wine has no Chinese font of its own; it sees the fonts of the system it runs on (fontconfig),
# so what it draws Chinese with depends on that system (Debian: WenQuanYi Micro Hei, from the
# package fonts-wqy-microhei). The run uses a Wine prefix of its own, build-win/wineprefix-screens.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cd "$top"
root=${LEDGERLEAF_WIN_ROOT:-$top/build-win-root}
build=$top/build-win
out=$(realpath -m "${1:-$build/screenshots}")
tool=$build/tools/screenshot/ledgerleaf-screenshot.exe

if [ "${2:-}" != --under-x ]; then
  if [ ! -f "$tool" ] || [ ! -f "$root/wine-env.sh" ]; then
    echo "No Windows build: run tools/windows/build.sh first." >&2
    exit 1
  fi
  bash tools/install-deps.sh tools/windows/debian-packages.txt
  exec xvfb-run -a -s "-screen 0 1600x900x24" bash "$0" "$out" --under-x
fi

# shellcheck disable=SC1091
source "$root/wine-env.sh"
export WINEPREFIX=$build/wineprefix-screens
export LANG=zh_CN.UTF-8
# shellcheck source=tools/windows/wine-locale.sh
source tools/windows/wine-locale.sh
# Wine keeps the Linux side's QT_* variables from Windows programs; WINEQT_QPA_PLATFORM reaches
# them as QT_QPA_PLATFORM (the screenshot tool would draw offscreen without it).
export WINEQT_QPA_PLATFORM=windows
mkdir -p "$out" "$WINEPREFIX"
wineserver -p 2>/dev/null || true
trap 'wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true' EXIT

wine "$tool" "$(winepath -w "$out")"

# The program itself, started in an empty folder: the screen while it shows the desk.
# shellcheck source=tools/windows/x-windows.sh
source tools/windows/x-windows.sh
folder=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true; rm -rf "$folder"' EXIT
cp "$build/diary/ledgerleaf.exe" "$build/diary/readme.txt" "$folder/"
first_start "$folder/ledgerleaf.exe" 150 >/dev/null
sleep 1
desk=$(wait_window "*" "940x550" 5)
geometry=$(xdotool getwindowgeometry --shell "$desk")
x=$(sed -n 's/^X=//p' <<<"$geometry")
y=$(sed -n 's/^Y=//p' <<<"$geometry")
# The desk with a margin of 20 pixels of the screen around it; then with the picture panel open
# (the panel button sits at 872,47 on the desk).
import -window root -crop "980x590+$((x - 20))+$((y - 20))" +repage "$out/screen-desk.png"
echo "wrote $out/screen-desk.png"
xdotool mousemove $((x + 872)) $((y + 47)) click 1
wait_window "*" "1240x550" 10 >/dev/null
sleep 1
import -window root -crop "1280x590+$((x - 20))+$((y - 20))" +repage "$out/screen-desk-panel.png"
echo "wrote $out/screen-desk-panel.png"
