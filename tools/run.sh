#!/usr/bin/env bash
# Installs what is missing, builds the program (only it: the test command builds the tests and
# benchmarks), and starts the diary. The program keeps all its files in its own folder
# (build/diary), as a portable program does.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash tools/install-deps.sh
bash tools/build.sh ledgerleaf
exec build/diary/ledgerleaf
