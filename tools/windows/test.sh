#!/usr/bin/env bash
# Runs every test program of the Windows build (tools/windows/build.sh) under Wine, one program
# after the other, in the code page of the diary's users: LANG=zh_CN.UTF-8 gives Wine's ANSI code
# page 936 (GBK). LEDGERLEAF_WIN_LANG=C.UTF-8 runs them in code page 1252 instead (plain LANG=C
# would also make Wine keep file names in ASCII on the Linux side, so no Chinese name could exist).
# Each program's output goes to build-win/test-logs/LANG/; the failing cases are listed and the
# last line reads "Windows: N passed, N failed".
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cd "$top"
root=${LEDGERLEAF_WIN_ROOT:-$top/build-win-root}
build=$top/build-win
if [ ! -f "$root/wine-env.sh" ] || [ ! -f "$build/test-programs.txt" ]; then
  echo "No Windows build: run tools/windows/build.sh first." >&2
  exit 1
fi
bash tools/install-deps.sh tools/windows/debian-packages.txt
# shellcheck disable=SC1091
source "$root/wine-env.sh"
export LANG=${LEDGERLEAF_WIN_LANG:-zh_CN.UTF-8}
# shellcheck source=tools/windows/wine-locale.sh
source tools/windows/wine-locale.sh
export QT_QPA_PLATFORM=offscreen
# The offscreen platform reads its fonts from one folder, here the one of the desk font chain's
# WenQuanYi Micro Hei, so the text-fit tests measure under Wine too. (Wine gives Windows programs
# none of the Linux side's QT_* variables; WINEQT_QPA_FONTDIR reaches them as QT_QPA_FONTDIR.)
wqy=$(fc-list -f '%{file}\n' 'WenQuanYi Micro Hei' 2>/dev/null | head -1)
if [ -n "$wqy" ]; then
  wqy=$(dirname "$wqy")
  export WINEQT_QPA_FONTDIR="Z:${wqy//\//\\}"
fi
# The ANSI code page Wine should give for that LANG; a test checks it really does.
case $LANG in
  zh_CN*) export LEDGERLEAF_EXPECT_CODE_PAGE=windows-936 ;;
  C | C.* | POSIX | en_*) export LEDGERLEAF_EXPECT_CODE_PAGE=windows-1252 ;;
  *) unset LEDGERLEAF_EXPECT_CODE_PAGE ;;
esac
logs=$build/test-logs/$LANG
rm -rf "$logs"
mkdir -p "$logs"

# One Wine server for the whole run instead of one per program; the first start creates the
# private Wine prefix.
wineserver -p 10 2>/dev/null || true  # already running is fine
wine cmd /c exit >/dev/null 2>&1 || true

passed=0
failed=0
broken=()
# LEDGERLEAF_WIN_SKIP names test programs (without .exe, separated by spaces) to leave out.
skip=" ${LEDGERLEAF_WIN_SKIP:-} "
while read -r program; do
  [ -z "$program" ] && continue
  name=$(basename "$program" .exe)
  if [[ "$skip" == *" $name "* ]]; then
    echo "$name: left out (LEDGERLEAF_WIN_SKIP)"
    continue
  fi
  log=$logs/$name.log
  status=0
  timeout "${LEDGERLEAF_WIN_TEST_TIMEOUT:-900}" wine "$program" --gtest_brief=1 </dev/null >"$log" 2>&1 || status=$?
  # Wine itself sometimes loses a program (seen: "wine client error:0: recvmsg" and the program
  # ends with no result). Such a run closed no test run and failed no test: run it once more,
  # saying so. A program in which a test failed is never run again.
  if [ "$status" -ne 0 ] && ! grep -q '^\[==========\] .* ran\.' "$log" &&
    ! grep -q '^\[  FAILED  \]' "$log" && [ "$status" -ne 124 ]; then
    echo "$name: Wine ended it without a result (exit status $status, $(grep -m1 -i 'wine.*error' "$log" || echo 'no test summary')); running it once more"
    mv "$log" "$logs/$name.first-run.log"
    status=0
    timeout "${LEDGERLEAF_WIN_TEST_TIMEOUT:-900}" wine "$program" --gtest_brief=1 </dev/null >"$log" 2>&1 || status=$?
  fi
  p=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' "$log" | tail -1)
  # Each failed test has one line with its time (the brief output lists them only once).
  f=$(grep -c '^\[  FAILED  \] .* ([0-9]* ms)' "$log" || true)
  passed=$((passed + ${p:-0}))
  failed=$((failed + f))
  if [ "$status" -ne 0 ] && [ "$f" -eq 0 ]; then
    broken+=("$name (exit status $status, see $log)")
  fi
  echo "$name: ${p:-0} passed, $f failed"
  if [ "$f" -gt 0 ]; then
    grep '^\[  FAILED  \] [A-Za-z]' "$log" | sed 's/^/  /' | sort -u
  fi
done < "$build/test-programs.txt"

for b in "${broken[@]}"; do
  echo "program stopped without finishing its tests: $b"
done
echo "Windows tests run with LANG=$LANG"
echo "Windows: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ ${#broken[@]} -eq 0 ]
