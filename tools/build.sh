#!/usr/bin/env bash
# Configures and builds into build/: everything (program, tests, benchmarks), or only the targets
# named as arguments (tools/run.sh builds just the program).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
cmake --preset default >/dev/null
if [ $# -gt 0 ]; then
  cmake --build --preset default --target "$@"
else
  cmake --build --preset default
fi
