#!/bin/sh
# Builds the Debian packages chenglan and chenglan-server from the build tree into build/packages/
# (CHENGLAN_BUILD names another build tree). Only the installed programs are built; a tree that
# has them already is reused as it is.
set -e
cd "$(dirname "$0")/.."
BUILD=${CHENGLAN_BUILD:-build}
./scripts/install-deps.sh
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$BUILD" -j"$(nproc)" --target chenglan chenglan-admin chenglan-server chenglan_package_files
rm -f "$BUILD"/packages/*.deb
(cd "$BUILD" && cpack -G DEB --config CPackConfig.cmake >/dev/null)
ls "$BUILD"/packages/*.deb
