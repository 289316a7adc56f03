#!/bin/sh
# Installs every Debian package the build, the program and the tests need.
# Safe to run again: apt-get skips what is already there.
set -e
PKGS="cmake ninja-build g++ ccache pkg-config qt6-base-dev qt6-base-dev-tools libqt6sql6 qt6-translations-l10n \
 libfbclient2 firebird-dev firebird3.0-server-core firebird3.0-utils firebird3.0-common firebird3.0-server \
 zlib1g-dev libxlsxwriter-dev libminizip-dev libzint-dev unicode-data \
 fonts-wqy-microhei xvfb xauth x11-utils imagemagick unzip poppler-utils qt6-charts-dev libqt6opengl6-dev libgl-dev libegl-dev iproute2 \
 dpkg-dev lintian desktop-file-utils qt6-qpa-plugins"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq || true
  $SUDO apt-get install -y -qq --no-install-recommends $missing
fi
