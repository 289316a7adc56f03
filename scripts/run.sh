#!/bin/sh
# Builds the program and starts it in local mode on the embedded engine, with a ready account set.
set -e
cd "$(dirname "$0")/.."
./scripts/build.sh chenglan chenglan-admin
./build/bin/chenglan-admin init
if ! ./build/bin/chenglan-admin list | grep -q .; then
  ./build/bin/chenglan-admin create 演示账套 --note "示例账套"
fi
if [ -z "$DISPLAY" ] && [ -z "$WAYLAND_DISPLAY" ]; then
  exec xvfb-run -a ./build/bin/chenglan "$@"
fi
exec ./build/bin/chenglan "$@"
