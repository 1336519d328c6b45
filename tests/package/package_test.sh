#!/usr/bin/env bash
# The Debian package made from this build: what it holds and declares, its
# desktop entries validated, and the programs run from it, unpacked into a
# temporary root, on a demo store found through the example drive map.
# Usage: package_test.sh CPACK BUILD_DIR
set -euo pipefail
cpack=$1 build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cpack" --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; fail "cpack"; }
debs=("$tmp"/out/velmora_*_amd64.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single velmora_<version>_amd64.deb: $(ls "$tmp/out")"
deb=${debs[0]}
echo "package: $(basename "$deb")"

dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$tmp/contents"
cat "$tmp/contents"
want=(/usr/bin/velmora /usr/bin/velmora-store /usr/share/applications/velmora-recover.desktop
      /usr/share/icons/hicolor/scalable/apps/velmora.svg /usr/share/doc/velmora/drives.conf.example
      /usr/share/doc/velmora/copyright)
menu_entry=(/usr/bin/velmora-menu /usr/share/applications/velmora-menu.desktop)
if [ -x "$build/apps/velmora-menu" ]; then want+=("${menu_entry[@]}"); else
  for f in "${menu_entry[@]}"; do ! grep -qx "$f" "$tmp/contents" || fail "$f without the menu program built"; done
fi
for f in "${want[@]}"; do grep -qx "$f" "$tmp/contents" || fail "$f missing from the package"; done

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for p in fonts-liberation2 libsqlite3-0 libqt6widgets6 libqt6printsupport6 libqt6dbus6 libmdb3; do
  [[ ",$depends," == *[\ ,]$p[\ ,\(]* ]] || fail "Depends lacks $p"
done

root="$tmp/root"
dpkg-deb -x "$deb" "$root"
for d in "$root"/usr/share/applications/*.desktop; do
  desktop-file-validate "$d" || fail "$(basename "$d") does not validate"
  exe=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$d")
  [ -x "$root/usr/bin/$exe" ] || fail "$(basename "$d") starts $exe, which the package does not hold"
  grep -qx 'Icon=velmora' "$d" || fail "$(basename "$d") names another icon"
done
grep -qx 'Name=Velmora — Recover store databases' "$root/usr/share/applications/velmora-recover.desktop" ||
  fail "the recovery entry's name"

# The installed programs on a demo store, its data directory given by the
# example drive map with the store's directory put in.
export XDG_CONFIG_HOME="$tmp/cfg" XDG_DATA_HOME="$tmp/data" XDG_RUNTIME_DIR="$tmp/run" QT_QPA_PLATFORM=offscreen
unset VELMORA_DRIVE_M VELMORA_DRIVE_G DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
mkdir -p "$tmp/cfg/velmora" "$tmp/run" "$tmp/store"
chmod 700 "$tmp/run"
sed "s|^M=.*|M=$tmp/store|" "$root/usr/share/doc/velmora/drives.conf.example" >"$tmp/cfg/velmora/drives.conf"
"$root/usr/bin/velmora-store" demo --accounts 20 >"$tmp/demo.log" 2>&1 || { cat "$tmp/demo.log"; fail "velmora-store demo"; }
[ -f "$tmp/store/cusfile.mdb" ] || fail "the demo store is not where the drive map says"
status=0
"$root/usr/bin/velmora" >"$tmp/pass.log" 2>&1 || status=$?
cat "$tmp/pass.log"
[ $status -eq 0 ] || fail "the installed velmora ended with $status"
[ "$(grep -c ' - Done\.$' "$tmp/pass.log")" -eq 12 ] || fail "not twelve Done lines"
grep -q 'Recovery pass complete\.' "$tmp/store/Recovery.log" || fail "no complete report in M:\\Recovery.log"
echo "the installed package ran the recovery pass"
