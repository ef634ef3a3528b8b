#!/usr/bin/env bash
# Cross-builds the diary and its test programs for 64-bit Windows into build-win/.
# The Windows build root (Qt, SQLite, libsodium, libxlsxwriter, ICU, GoogleTest for mingw-w64)
# comes from ../shared/windows beside the repository and is unpacked once into build-win-root/.
# LEDGERLEAF_WIN_SHARED and LEDGERLEAF_WIN_ROOT override those two places. Optimised as the Linux
# build (-O2; mingw's GCC 12 warns falsely about std::string code at -O3), without debug info.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cd "$top"
shared=${LEDGERLEAF_WIN_SHARED:-$top/../shared/windows}
root=${LEDGERLEAF_WIN_ROOT:-$top/build-win-root}

bash tools/install-deps.sh tools/debian-packages.txt
bash tools/install-deps.sh tools/windows/debian-packages.txt

# Unpack again only when the tarball differs from the one unpacked last time.
if [ -f "$shared/unpack.sh" ]; then
  stamp=$(stat -c '%s %Y' "$shared/ledgerleaf-win-sysroot.tar.xz")
  if [ ! -f "$root/.unpacked" ] || [ "$(cat "$root/.unpacked")" != "$stamp" ]; then
    rm -rf "$root"
    bash "$shared/unpack.sh" "$root"
    echo "$stamp" > "$root/.unpacked"
  fi
fi
if [ ! -f "$root/toolchain.cmake" ]; then
  echo "No Windows build root: neither $shared nor $root holds one." >&2
  exit 1
fi

# shellcheck disable=SC1091
source "$root/wine-env.sh"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build-win -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DLEDGERLEAF_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build build-win -j"${LEDGERLEAF_JOBS:-2}"
