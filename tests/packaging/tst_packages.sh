#!/bin/sh
# The Debian packages as a shop gets them: built from the build tree, checked (lintian,
# desktop-file-validate, no build-tree paths, no development packages in Depends), installed with
# apt, and run by a fresh unprivileged user: chenglan-admin init/create/list/backup from PATH with
# the data in that user's home, the program's account-set window under Xvfb (a screenshot), the
# user's data kept when the packages are removed.
#
#   tst_packages.sh SOURCE_DIR BUILD_DIR
#
# Needs root (apt, useradd); exits 77 (skipped) otherwise. Removes the packages, the user and
# whatever the server package made on the way out.
set -eu
SRC=$(cd "$1" && pwd)
BUILD=$(cd "$2" && pwd)
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: installing packages needs root"
  exit 77
fi

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

WORK=$(mktemp -d /tmp/chenglan-pkgtest.XXXXXX)
chmod 755 "$WORK"
USER_NAME="cltest$$"
HAD_SERVICE_USER=no
getent passwd chenglan >/dev/null && HAD_SERVICE_USER=yes
HAD_VARLIB=no
[ -e /var/lib/chenglan ] && HAD_VARLIB=yes
APT="apt-get -y -q -o DPkg::Lock::Timeout=300"
export DEBIAN_FRONTEND=noninteractive

SERVER_PID=""
stop_server() {
  [ -n "$SERVER_PID" ] || return 0
  kill "$SERVER_PID" 2>/dev/null || true
  for _ in $(seq 1 50); do
    kill -0 "$SERVER_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$SERVER_PID" 2>/dev/null || true
  wait "$SERVER_PID" 2>/dev/null || true
  SERVER_PID=""
}

cleanup() {
  set +e
  stop_server
  $APT purge chenglan chenglan-server >/dev/null 2>&1
  getent passwd "$USER_NAME" >/dev/null && userdel -r "$USER_NAME" >/dev/null 2>&1
  rm -rf "/tmp/runtime-$USER_NAME"
  if [ "$HAD_SERVICE_USER" = no ] && getent passwd chenglan >/dev/null; then
    userdel chenglan >/dev/null 2>&1
    getent group chenglan >/dev/null && groupdel chenglan >/dev/null 2>&1
  fi
  [ "$HAD_VARLIB" = no ] && rm -rf /var/lib/chenglan
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# ---- build and check the packages
CHENGLAN_BUILD="$BUILD" "$SRC/scripts/package.sh" >"$WORK/package.log" 2>&1 || { cat "$WORK/package.log"; fail "package.sh"; }
VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
ARCH=$(dpkg --print-architecture)
DEB="$BUILD/packages/chenglan_${VERSION}_${ARCH}.deb"
SERVER_DEB="$BUILD/packages/chenglan-server_${VERSION}_${ARCH}.deb"
[ -f "$DEB" ] && [ -f "$SERVER_DEB" ] || { ls -l "$BUILD/packages"; fail "packages not named as expected"; }

lintian --fail-on error --tag-display-limit 0 "$DEB" "$SERVER_DEB" >"$WORK/lintian.log" 2>&1 || {
  cat "$WORK/lintian.log"
  fail "lintian reports errors"
}
grep '^[EW]:' "$WORK/lintian.log" || true

for deb in "$DEB" "$SERVER_DEB"; do
  dpkg-deb -x "$deb" "$WORK/root"
done
desktop-file-validate "$WORK/root/usr/share/applications/chenglan.desktop" || fail "desktop-file-validate"
grep -q '^Name=澄岚库存管理软件$' "$WORK/root/usr/share/applications/chenglan.desktop" || fail "menu name"
for program in chenglan chenglan-admin chenglan-server; do
  [ -x "$WORK/root/usr/bin/$program" ] || fail "no /usr/bin/$program"
  if readelf -d "$WORK/root/usr/bin/$program" | grep -Eq 'RPATH|RUNPATH'; then fail "$program has an RPATH"; fi
done
for tree in "$BUILD" "$SRC"; do
  if grep -rlaF "$tree" "$WORK/root"; then fail "build-tree path $tree inside the packages"; fi
done
[ -f "$WORK/root/usr/share/chenglan/manual/index.html" ] || fail "manual missing"
grep -q '^ExecStart=/usr/bin/chenglan-server ' "$WORK/root/lib/systemd/system/chenglan-server.service" ||
  fail "unit does not start /usr/bin/chenglan-server"
DEPENDS=$(dpkg-deb -f "$DEB" Depends)
echo "chenglan Depends: $DEPENDS"
echo "$DEPENDS" | grep -q 'firebird3.0-server-core' || fail "chenglan does not depend on the embedded engine"
echo "$DEPENDS" | grep -q 'libfbclient2' || fail "shared-library dependencies missing"
for deb in "$DEB" "$SERVER_DEB"; do
  if dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | grep -Eq -- '-dev( |$)'; then fail "$deb depends on a -dev package"; fi
done
dpkg-deb -f "$SERVER_DEB" Depends | grep -q 'firebird3.0-server' || fail "server package without the Firebird server"

# ---- install
$APT install "$DEB" "$SERVER_DEB" >"$WORK/apt.log" 2>&1 || { cat "$WORK/apt.log"; fail "apt install"; }
[ "$(stat -c '%a %G' /etc/chenglan/chenglan-server.ini)" = "640 chenglan" ] || fail "settings file mode/group: $(stat -c '%a %G' /etc/chenglan/chenglan-server.ini)"
for folder in /var/lib/chenglan/data /var/lib/chenglan/backup; do
  [ "$(stat -c '%U' "$folder")" = firebird ] || fail "$folder not owned by firebird"
done
[ ! -e /etc/systemd/system/multi-user.target.wants/chenglan-server.service ] || fail "the unit was enabled"

# ---- the service as its unit runs it (user chenglan, group firebird), on a free port
setpriv --reuid=chenglan --regid=firebird --init-groups test -r /etc/chenglan/chenglan-server.ini ||
  fail "the service cannot read its settings"
sed 's/^Port=.*/Port=0/' /etc/chenglan/chenglan-server.ini >"$WORK/server.ini"
chgrp chenglan "$WORK/server.ini"
chmod 0640 "$WORK/server.ini"
setpriv --reuid=chenglan --regid=firebird --init-groups chenglan-server --config "$WORK/server.ini" \
  >"$WORK/server.log" 2>&1 &
SERVER_PID=$!
PORT=""
for _ in $(seq 1 100); do
  PORT=$(sed -n 's/.*listening on port \([0-9]*\).*/\1/p' "$WORK/server.log")
  [ -n "$PORT" ] && break
  kill -0 "$SERVER_PID" 2>/dev/null || break
  sleep 0.1
done
[ -n "$PORT" ] || { cat "$WORK/server.log"; fail "chenglan-server did not start"; }
ANSWER=$(perl -MIO::Socket::INET -e '
  my $s = IO::Socket::INET->new(PeerAddr => "127.0.0.1", PeerPort => $ARGV[0], Timeout => 10) or die "connect: $!";
  print $s "dir\r\n"; my $line = <$s>; $line =~ s/\r?\n$//; print $line;' "$PORT") || true
stop_server
[ "$ANSWER" = /var/lib/chenglan/data/ ] || { cat "$WORK/server.log"; fail "dir answered '$ANSWER'"; }

# ---- a fresh user
useradd -m -d "$WORK/home" -s /bin/sh "$USER_NAME"
H="$WORK/home"
as_user() {
  runuser -u "$USER_NAME" -- env -i HOME="$H" PATH=/usr/bin:/bin LANG=C.UTF-8 USER="$USER_NAME" "$@"
}
[ "$(as_user sh -c 'command -v chenglan-admin')" = /usr/bin/chenglan-admin ] || fail "chenglan-admin not on PATH"
as_user chenglan-admin init || fail "init"
as_user chenglan-admin create 测试账套 --note 安装测试 || fail "create"
as_user chenglan-admin list >"$WORK/list.txt" || fail "list"
grep -q '^测试账套	' "$WORK/list.txt" || { cat "$WORK/list.txt"; fail "list does not show the new set"; }
as_user chenglan-admin backup 测试账套 "$H/测试备份" || fail "backup"
[ -s "$H/测试备份.fbz" ] || fail "no backup file"
HOME_DATA="$H/.local/share/chenglan"
for f in data/MUTILDB.FDB data/ziZido.FDB data/测试账套.FDB GridDB Backup; do
  [ -e "$HOME_DATA/$f" ] || fail "$HOME_DATA/$f missing"
done
[ "$(stat -c '%U' "$HOME_DATA/data/测试账套.FDB")" = "$USER_NAME" ] || fail "account set not the user's own"
[ -d "$H/.cache/chenglan/firebird" ] || fail "the engine did not lock in the user's own folder"
if ls /usr/bin | grep -q 'FDB\|SysSet'; then fail "data written beside the program"; fi

# ---- the program's first window under Xvfb
as_user CHENGLAN_SCREENSHOT="$H/shot.png" timeout 180 xvfb-run -a -s '-screen 0 1280x1024x24' chenglan \
  >"$WORK/gui.log" 2>&1 || { cat "$WORK/gui.log"; fail "chenglan under Xvfb"; }
LINE=$(grep '^screenshot ' "$WORK/gui.log") || { cat "$WORK/gui.log"; fail "no screenshot"; }
echo "$LINE"
[ "$(echo "$LINE" | cut -d' ' -f2)" = frmSelectDB ] || fail "first window is not the account-set window: $LINE"
SIZE=$(identify -format '%wx%h' "$H/shot.png")
[ "$SIZE" = "$(echo "$LINE" | cut -d' ' -f3)" ] || fail "screenshot $SIZE, window $(echo "$LINE" | cut -d' ' -f3)"
W=${SIZE%x*}
HGT=${SIZE#*x}
[ "$W" -ge 300 ] && [ "$HGT" -ge 200 ] || fail "window too small: $SIZE"

# ---- the data of a year's work before the upgrade: a set with an audited bill (user), a set on
# the server host (user firebird, in the service's data folder) and an edited settings file
BILL=RK.20240105-00001
as_user chenglan-admin sql 测试账套 "INSERT INTO BUSBILL (BILLCODE, BILLTYPE, DDATE, CKNAME, ISSH) VALUES ('$BILL', 'RK', '2024-01-05', '主仓', FALSE)" >/dev/null || fail "bill header"
as_user chenglan-admin sql 测试账套 "INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPNAME, SPQTY, JKPRICE, SPMONEY) VALUES ('$BILL', 1, 'A', '商品A', 10, 5, 50)" >/dev/null || fail "bill line"
as_user chenglan-admin audit 测试账套 "$BILL" >/dev/null || fail "audit"
schema_version() { # the version of the user's set
  as_user chenglan-admin sql "$1" 'SELECT MAX(NUM) AS V FROM SCHEMAVERSION' | sed -n 2p
}
V1=$(schema_version 测试账套)
[ -n "$V1" ] || fail "no schema version in the first version's set"
FB_HOME=$(getent passwd firebird | cut -d: -f6)
install -d -o firebird -g firebird -m 0700 "$WORK/fblock"
as_firebird() {
  runuser -u firebird -- env -i HOME="$FB_HOME" FIREBIRD_LOCK="$WORK/fblock" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"
}
as_firebird chenglan-admin --home /var/lib/chenglan init >/dev/null || fail "init on the host"
as_firebird chenglan-admin --home /var/lib/chenglan create 总店 >/dev/null || fail "create on the host"
echo '; edited by the shop' >>/etc/chenglan/chenglan-server.ini
SERVICE_PID=""
if [ -d /run/systemd/system ]; then
  systemctl start chenglan-server || fail "service start"
  SERVICE_PID=$(systemctl show -p MainPID --value chenglan-server)
fi

# ---- the second version: a higher version number and one more schema change, from ccache
NEXT=$(echo "$VERSION" | awk -F. -v OFS=. '{ $NF = $NF + 1; print }')
BUILD2="$BUILD-upgrade"
TYPE=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$BUILD/CMakeCache.txt")
cmake -S "$SRC" -B "$BUILD2" -G Ninja -DCMAKE_BUILD_TYPE="$TYPE" -DCHENGLAN_TEST_SCHEMA_CHANGE=ON \
  -DCHENGLAN_PACKAGE_VERSION="$NEXT" >"$WORK/package2.log" 2>&1 || { cat "$WORK/package2.log"; fail "configure the second version"; }
CHENGLAN_BUILD="$BUILD2" "$SRC/scripts/package.sh" >>"$WORK/package2.log" 2>&1 || { cat "$WORK/package2.log"; fail "package.sh (second version)"; }
DEB2="$BUILD2/packages/chenglan_${NEXT}_${ARCH}.deb"
SERVER_DEB2="$BUILD2/packages/chenglan-server_${NEXT}_${ARCH}.deb"
[ -f "$DEB2" ] && [ -f "$SERVER_DEB2" ] || { ls -l "$BUILD2/packages"; fail "second packages not named as expected"; }
(cd "$BUILD2/packages" && $APT install "./chenglan_${NEXT}_${ARCH}.deb" "./chenglan-server_${NEXT}_${ARCH}.deb") \
  >"$WORK/apt.log" 2>&1 || { cat "$WORK/apt.log"; fail "apt install of the second version"; }
for p in chenglan chenglan-server; do
  [ "$(dpkg-query -W -f '${Version}' $p)" = "$NEXT" ] || fail "$p not upgraded to $NEXT"
done

# ---- what the upgrade keeps
grep -qx '; edited by the shop' /etc/chenglan/chenglan-server.ini || fail "the server's settings file was replaced"
[ "$(stat -c '%a %G' /etc/chenglan/chenglan-server.ini)" = "640 chenglan" ] || fail "settings file mode/group after the upgrade"
for f in data/MUTILDB.FDB data/ziZido.FDB data/测试账套.FDB; do
  [ -s "$HOME_DATA/$f" ] || fail "$f lost in the upgrade"
done
[ -s "$H/测试备份.fbz" ] || fail "the user's own file lost in the upgrade"
[ -s /var/lib/chenglan/data/总店.FDB ] || fail "the host's set lost in the upgrade"
if [ -n "$SERVICE_PID" ]; then
  systemctl is-active --quiet chenglan-server || fail "service not running after the upgrade"
  [ "$(systemctl show -p MainPID --value chenglan-server)" != "$SERVICE_PID" ] || fail "service not restarted"
  systemctl stop chenglan-server
else
  # No systemd here (a container): the unit's restart cannot be seen; the new program is run from
  # the kept settings file instead, as the restarted unit would run it.
  echo "no systemd: the service's restart by the package is not checked here"
  sed 's/^Port=.*/Port=0/' /etc/chenglan/chenglan-server.ini >"$WORK/server.ini"
  setpriv --reuid=chenglan --regid=firebird --init-groups chenglan-server --config "$WORK/server.ini" \
    >"$WORK/server2.log" 2>&1 &
  SERVER_PID=$!
  for _ in $(seq 1 100); do
    grep -qs 'listening on port' "$WORK/server2.log" && break
    kill -0 "$SERVER_PID" 2>/dev/null || break
    sleep 0.1
  done
  stop_server
  grep -qs 'listening on port' "$WORK/server2.log" || { cat "$WORK/server2.log"; fail "the new chenglan-server does not start from the kept settings"; }
fi

# ---- the sets are upgraded by the new program: the user's as opening it does (backup, changes),
# the host's by upgrade as the server's administrator
as_user chenglan-admin verify 测试账套 >/dev/null || fail "verify before the upgrade of the set"
as_user chenglan-admin upgrade --all >"$WORK/upgrade.txt" 2>&1 || { cat "$WORK/upgrade.txt"; fail "upgrade (user)"; }
cat "$WORK/upgrade.txt"
V2=$(schema_version 测试账套)
[ "$V2" -eq $((V1 + 1)) ] || fail "the user's set is at version $V2, expected $((V1 + 1))"
grep -q "^测试账套	已从版本$V1升级到版本$V2" "$WORK/upgrade.txt" || fail "upgrade did not report the set"
as_user chenglan-admin sql 测试账套 'SELECT COUNT(*) FROM UPGRADECHECK' >/dev/null || fail "the new version's change is missing"
[ "$(as_user chenglan-admin sql 测试账套 'SELECT SHMAN, SPQTY FROM STOCKINFO, BUSBILL' | sed -n 2p)" = "admin	10.0000" ] ||
  fail "the bill or its stock changed in the upgrade"
as_user chenglan-admin verify 测试账套 >/dev/null || fail "verify after the upgrade"
ls "$HOME_DATA/Backup/测试账套_升级前_v${V1}_"*.fbz >/dev/null || fail "no backup before the upgrade"
as_firebird chenglan-admin --home /var/lib/chenglan upgrade --all --backup /var/lib/chenglan/backup \
  >"$WORK/upgrade-host.txt" 2>&1 || { cat "$WORK/upgrade-host.txt"; fail "upgrade on the host"; }
grep -q "^总店	已从版本$V1升级到版本$V2" "$WORK/upgrade-host.txt" || { cat "$WORK/upgrade-host.txt"; fail "upgrade on the host did not report the set"; }
ls /var/lib/chenglan/backup/总店_升级前_v${V1}_*.fbz >/dev/null || fail "no backup before the host's upgrade"

# ---- removing the packages keeps the user's data
$APT remove chenglan chenglan-server >"$WORK/apt.log" 2>&1 || { cat "$WORK/apt.log"; fail "apt remove"; }
[ ! -e /usr/bin/chenglan ] || fail "program left after remove"
for f in data/MUTILDB.FDB data/测试账套.FDB; do
  [ -s "$HOME_DATA/$f" ] || fail "$f lost with the packages"
done
[ -d /var/lib/chenglan/data ] || fail "the server's data folder went with the package"
echo "packages: all checks passed"
