#!/usr/bin/env bash
# Makes the portable Windows package build-win/ledgerleaf-windows.zip from the Windows build
# (tools/windows/build.sh): one folder "ledgerleaf" with ledgerleaf.exe, readme.txt and the
# libraries and Qt plugins it needs, as listed in tools/windows/package-files.txt. The user unzips
# it anywhere (a USB stick included) and starts ledgerleaf.exe; the diary keeps its files in that
# folder.
#
# ICU's full data library (icudt72.dll, 30 MB) is replaced by one that holds only the data items
# of tools/windows/icu-data-items.txt, cut out of the full one with ICU's icupkg.
# The program files are stripped of symbols. Before zipping, every library a packed program file
# imports is checked to be either packed or part of Windows, and every packed library to be
# needed. Prints the zip's path and size.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cd "$top"
root=${LEDGERLEAF_WIN_ROOT:-$top/build-win-root}
build=$top/build-win
list=$top/tools/windows/package-files.txt
if [ ! -f "$build/diary/ledgerleaf.exe" ] || [ ! -d "$root/qt6" ]; then
  echo "No Windows build: run tools/windows/build.sh first." >&2
  exit 1
fi
bash tools/install-deps.sh tools/windows/debian-packages.txt

target=x86_64-w64-mingw32
gcc_dir=/usr/lib/gcc/$target/12-posix
mingw_dir=/usr/$target/lib
out=$build/package
folder=$out/ledgerleaf
zipfile=$build/ledgerleaf-windows.zip
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$out" "$zipfile"
mkdir -p "$folder"

# --- The trimmed ICU data library -------------------------------------------------------------
# icuuc finds its data through the one symbol icudt<version>_dat that the data library exports;
# the new library exports the same symbol over a data package of just the chosen items.
full_dll=$root/sysroot/bin/icudt72.dll
icu_name=icudt72
# Where the exported symbol lies in the file: its RVA, the section holding it, its file offset.
pe_info=$("$target-objdump" -p "$full_dll")
image_base=$((16#$(sed -n 's/^ImageBase[[:space:]]*\([0-9a-fA-F]*\)$/\1/p' <<<"$pe_info")))
data_rva=$((16#$(sed -n '/^Export Address Table --/{n;s/.*\] *\([0-9a-fA-F]*\) Export RVA.*/\1/p}' <<<"$pe_info")))
offset=
while read -r _ _ size vma _ fileoff _; do
  start=$((16#$vma - image_base))
  if [ "$data_rva" -ge "$start" ] && [ "$data_rva" -lt $((start + 16#$size)) ]; then
    offset=$((16#$fileoff + data_rva - start))
    length=$((start + 16#$size - data_rva))
  fi
done < <("$target-objdump" -h "$full_dll" | grep -E '^ +[0-9]+ ')
if [ -z "$offset" ]; then
  echo "cannot find the ICU data in $full_dll" >&2
  exit 1
fi
mkdir -p "$work/icu/items" "$work/icu/full" "$work/icu/small"
# icupkg takes the package's item prefix (icudt72l: little-endian) from the file name.
dd if="$full_dll" of="$work/icu/full/${icu_name}l.dat" bs=64K iflag=skip_bytes,count_bytes \
  skip="$offset" count="$length" status=none
grep -v '^#' tools/windows/icu-data-items.txt | sed '/^[[:space:]]*$/d' >"$work/icu/items.txt"
icupkg -x "$work/icu/items.txt" -d "$work/icu/items" "$work/icu/full/${icu_name}l.dat"
icupkg -s "$work/icu/items" -a "$work/icu/items.txt" new "$work/icu/small/${icu_name}l.dat"
cat >"$work/icu/small/data.S" <<EOF
    .text
    .globl data_library_entry
data_library_entry:
    movl \$1, %eax
    ret
    .section .rdata,"dr"
    .globl ${icu_name}_dat
    .p2align 4
${icu_name}_dat:
    .incbin "${icu_name}l.dat"
EOF
printf 'LIBRARY %s.dll\nEXPORTS\n    %s_dat DATA\n' "$icu_name" "$icu_name" >"$work/icu/small/data.def"
(cd "$work/icu/small" && "$target-gcc" -shared -nostdlib -Wl,-e,data_library_entry -s \
  -o "$work/$icu_name.dll" data.S data.def)

# --- The files of the list ---------------------------------------------------------------------
places=()
while read -r place source; do
  case $source in
    build:*) from=$build/${source#build:} ;;
    qt:*) from=$root/qt6/${source#qt:} ;;
    sysroot:*) from=$root/sysroot/${source#sysroot:} ;;
    gcc:*) from=$gcc_dir/${source#gcc:} ;;
    mingw:*) from=$mingw_dir/${source#mingw:} ;;
    host:*) from=${source#host:} ;;
    made:*) from=$work/${source#made:} ;;
    *)
      echo "$list: no known source in '$place $source'" >&2
      exit 1
      ;;
  esac
  if [ ! -f "$from" ]; then
    echo "missing: $from (for $place)" >&2
    exit 1
  fi
  mkdir -p "$(dirname "$folder/$place")"
  cp "$from" "$folder/$place"
  case $place in
    *.exe) "$target-strip" --strip-all "$folder/$place" ;;
    *.dll) "$target-strip" --strip-unneeded "$folder/$place" ;;
  esac
  places+=("$place")
done < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$list")

# --- Every import is packed or part of Windows; every packed library is imported ----------------
# A library counts as part of Windows when none of the places the build takes libraries from
# has it.
declare -A packed needed
for place in "${places[@]}"; do
  [[ $place == *.dll && $place != */* ]] && packed[${place,,}]=$place
done
faults=0
for place in "${places[@]}"; do
  [[ $place == *.exe || $place == *.dll ]] || continue
  while read -r dll; do
    key=${dll,,}
    if [ -n "${packed[$key]:-}" ]; then
      needed[$key]=1
      continue
    fi
    for dir in "$root/qt6/bin" "$root/sysroot/bin" "$gcc_dir" "$mingw_dir"; do
      if [ -f "$dir/$dll" ]; then
        echo "$place imports $dll, which is not in $list" >&2
        faults=$((faults + 1))
      fi
    done
  done < <("$target-objdump" -p "$folder/$place" | sed -n 's/^\tDLL Name: //p')
done
for key in "${!packed[@]}"; do
  if [ -z "${needed[$key]:-}" ]; then
    echo "${packed[$key]} is packed but nothing imports it" >&2
    faults=$((faults + 1))
  fi
done
[ "$faults" -eq 0 ] || exit 1

(cd "$out" && zip -q -r -9 -X "$zipfile" ledgerleaf)
echo "$zipfile: $(stat -c %s "$zipfile") bytes ($(du -sb "$folder" | cut -f1) bytes unpacked)"
