#!/usr/bin/env bash
# Checks the portable Windows package the way a user meets it. tools/windows/package.sh makes it;
# it is unzipped into a new folder with a Chinese name and a space (as on many a USB stick) and
# started under Wine, in code page 936, from an empty new Wine prefix, under Xvfb, with nothing of
# the build root on the library or plugin search path. A first start in an empty folder must show
# the box "信息：" (no diary found, one is made), then "注意！", then the desk (940 by 550), and
# leave the new diary beside the program. Then the code page tests run from inside the package
# folder, against its trimmed ICU data. Ends with "Windows package: passed" or the failed step.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cd "$top"
root=${LEDGERLEAF_WIN_ROOT:-$top/build-win-root}
build=$top/build-win

if [ "${1:-}" != --under-x ]; then
  bash tools/windows/package.sh
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  status=0
  LEDGERLEAF_PACKAGE_WORK=$work timeout "${LEDGERLEAF_PACKAGE_TEST_TIMEOUT:-240}" \
    xvfb-run -a -s "-screen 0 1600x900x24" bash "$0" --under-x || status=$?
  if [ "$status" -ne 0 ]; then
    echo "Windows package: FAILED (status $status)"
    exit 1
  fi
  echo "Windows package: passed"
  exit 0
fi

# --- Under Xvfb ----------------------------------------------------------------------------------
work=$LEDGERLEAF_PACKAGE_WORK
folder="$work/我的 日记"
mkdir -p "$folder" "$work/prefix"
unzip -q "$build/ledgerleaf-windows.zip" -d "$folder"
program="$folder/ledgerleaf/ledgerleaf.exe"

unset WINEPATH QT_PLUGIN_PATH QT_QPA_PLATFORM QT_QPA_PLATFORM_PLUGIN_PATH
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
# No Mono and no Gecko installers on the prefix's first start.
export WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=zh_CN.UTF-8
# shellcheck source=tools/windows/wine-locale.sh
source tools/windows/wine-locale.sh
trap 'wineserver -k 2>/dev/null || true' EXIT

# shellcheck source=tools/windows/x-windows.sh
source tools/windows/x-windows.sh

# The first start of a new prefix sets the prefix up first, which takes most of the time.
first_start "$program" 150
for f in ledgerleaf.edb ledgerleaf.edt; do
  if [ ! -f "$folder/ledgerleaf/$f" ]; then
    echo "no $f beside the program" >&2
    exit 1
  fi
done
echo "the new diary lies beside the program"
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true

# The code page conversions, with the package's libraries and its trimmed ICU data only.
cp "$build/tests/platform/platform_tests.exe" "$folder/ledgerleaf/"
LEDGERLEAF_EXPECT_CODE_PAGE=windows-936 wine "$folder/ledgerleaf/platform_tests.exe" \
  --gtest_brief=1 --gtest_filter='CodePage*:*TextFileDecoding*:Ini*' >"$work/tests.log" 2>&1 || {
  cat "$work/tests.log" >&2
  exit 1
}
grep '^\[  PASSED  \]' "$work/tests.log"
