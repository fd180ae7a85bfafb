#!/usr/bin/env bash
# Installs the build into a temporary prefix and builds the DEB and TGZ packages,
# then checks what they hold: the files in their places, a valid desktop entry and
# AppStream metainfo, an installed copy that starts and finds both pictures, and
# an installed tarnex-cli that reads real files and answers with its exit codes.
#   check_installation.sh BUILD_DIR APP_ID VERSION
set -euo pipefail
build="$1" app_id="$2" version="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
passes=0 failures=0
check() { # check DESCRIPTION COMMAND...
  local what="$1"
  shift
  if "$@" >/dev/null 2>&1; then
    echo "ok: $what"
    passes=$((passes + 1))
  else
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}
expect_files() { # expect_files ROOT PREFIX
  local root="$1" prefix="$2"
  for file in bin/tarnex bin/tarnex-cli share/tarnex/Morvax.png share/tarnex/bic.png share/tarnex/bic@2x.png share/tarnex/Morvax@3x.png \
      "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" \
      "share/icons/hicolor/16x16/apps/$app_id.png" "share/icons/hicolor/32x32/apps/$app_id.png" \
      "share/icons/hicolor/48x48/apps/$app_id.png" "share/icons/hicolor/256x256/apps/$app_id.png" \
      "share/icons/hicolor/scalable/apps/$app_id.svg"; do
    check "$prefix/$file" test -s "$root$prefix/$file"
  done
}

echo "== cmake --install"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
expect_files "$work/prefix" ""
check "desktop entry is valid" desktop-file-validate --no-hints "$work/prefix/share/applications/$app_id.desktop"
check "metainfo is valid" appstreamcli validate --no-net "$work/prefix/share/metainfo/$app_id.metainfo.xml"

# Started from another folder, the installed copy must find its pictures beside itself.
(cd / && QT_QPA_PLATFORM=offscreen timeout 3 strace -f -e trace=openat -o "$work/openat.log" \
  "$work/prefix/bin/tarnex" >/dev/null 2>&1 || true)
for picture in Morvax.png bic.png; do
  check "installed copy reads $picture" \
    grep -Eq "\"$work/prefix/share/tarnex/$picture\", O_RDONLY.* = [0-9]+$" "$work/openat.log"
done

fixtures="$(cd "$(dirname "$0")/../fixtures" && pwd)"
check_cli() { # check_cli PATH_TO_TARNEX_CLI WHERE
  local cli="$1" where="$2"
  check "$where tarnex-cli reads an Mplus output (exit 0)" \
    bash -c 'cd / && "$1" "$2" >"$3"' - "$cli" "$fixtures/three-classes.out" "$work/cli.out"
  check "$where tarnex-cli writes the model it read" grep -q "8396.164" "$work/cli.out"
  (cd / && "$cli" --format json "$fixtures/three-classes.out" "$work/missing.tsv" >"$work/cli.json" 2>"$work/cli.err") || echo $? >"$work/cli.rc"
  check "$where tarnex-cli: an unreadable file gives exit 1" test "$(cat "$work/cli.rc")" = 1
  check "$where tarnex-cli names the unreadable file" grep -q "missing.tsv: cannot be read" "$work/cli.err"
  check "$where tarnex-cli still writes what it read" grep -q '"BIC": 8396.164' "$work/cli.json"
  ("$cli" --format nope </dev/null >/dev/null 2>&1) || echo $? >"$work/cli.rc"
  check "$where tarnex-cli: wrong usage gives exit 2" test "$(cat "$work/cli.rc")" = 2
  check "$where tarnex-cli --help tells the exit status" grep -q "Exit status" <("$cli" --help)
}
check_cli "$work/prefix/bin/tarnex-cli" installed

echo "== cpack"
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G "DEB;TGZ" -B "$work/packages" >/dev/null)
deb="$(ls "$work"/packages/*.deb)"
tgz="$(ls "$work"/packages/*.tar.gz)"
check "DEB package name" test "$(dpkg-deb -f "$deb" Package)" = tarnex
check "DEB version $version" test "$(dpkg-deb -f "$deb" Version)" = "$version"
check "DEB depends on Qt widgets" grep -q libqt6widgets6 <(dpkg-deb -f "$deb" Depends)
check "DEB depends on the platform plugins" grep -q qt6-qpa-plugins <(dpkg-deb -f "$deb" Depends)
dpkg-deb -x "$deb" "$work/root"
expect_files "$work/root" /usr
check "DEB binary is stripped" grep -q "stripped" <(file -L "$work/root/usr/bin/tarnex")
check "DEB tarnex-cli is stripped" grep -q "stripped" <(file -L "$work/root/usr/bin/tarnex-cli")
check_cli "$work/root/usr/bin/tarnex-cli" "DEB's"
check "TGZ holds the executable" grep -q "/bin/tarnex$" <(tar tzf "$tgz")
check "TGZ holds tarnex-cli" grep -q "/bin/tarnex-cli$" <(tar tzf "$tgz")
check "TGZ holds the pictures" grep -q "/share/tarnex/bic.png$" <(tar tzf "$tgz")
echo "DEB contents:"
dpkg-deb -c "$deb" | awk '{print "  " $6}'

echo "installation checks: $passes passed, $failures failed"
exit $((failures > 0))
