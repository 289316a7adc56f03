#!/bin/sh
# Installs the packages, configures and builds into build/ (Ninja, ccache when present).
# Arguments name the targets to build; none builds everything.
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ $# -gt 0 ]; then
  for t in "$@"; do set -- "$@" --target "$t"; shift; done
fi
cmake --build build -j"$(nproc)" "$@"
