#!/usr/bin/env bash
# The Debian package: built from this build tree, unpacked into a scratch root, and the program
# it installs prints its build stamp and shows the start screen of a scripted run.
set -euo pipefail
build="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack"; }
deb="$(ls "$scratch"/out/orvan_*.deb)"
depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libqt6widgets6 libmariadb3 libcurl4 libxlsxwriter; do
  [[ "$depends" == *"$lib"* ]] || fail "the package does not depend on $lib: $depends"
done
dpkg -x "$deb" "$scratch/root"
for f in usr/bin/orvan usr/share/applications/orvan.desktop \
         usr/share/icons/hicolor/scalable/apps/orvan.svg usr/share/orvan/orvan.ini.sample \
         usr/share/orvan/db/schema/company.sql usr/share/orvan/db/upgrade/099_table_keys.sql; do
  [ -e "$scratch/root/$f" ] || fail "$f is not in the package"
done

version="$("$scratch/root/usr/bin/orvan" --version)"
[[ "$version" =~ ^ORVAN\ [0-9]+\.[0-9]+\ \([0-9a-f]{7,}\+?,\ [0-9]{4}-[0-9]{2}-[0-9]{2}\)$ ]] ||
  fail "--version printed: $version"
[ "$version" = "$("$build/src/app/orvan" --version)" ] || fail "the package holds another build"

# A scripted run of the installed program: the start screen with its server choices, then Esc.
cd "$scratch"
printf '{Esc}' >keys
QT_QPA_PLATFORM=offscreen timeout 60 "$scratch/root/usr/bin/orvan" --keys keys --screen-log log \
  >"$scratch/run.log" 2>&1 || true
grep -q "Conexión Local" log || { cat "$scratch/run.log" >&2; head -40 log >&2 || true; fail "no start screen"; }
echo "package: ok"
