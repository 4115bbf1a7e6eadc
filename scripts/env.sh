# Shared by the scripts: where the private server keeps its data and the settings file.
export ORVAN_DB_DIR="${ORVAN_DB_DIR:-$HOME/.local/share/orvan-db}"
export ORVAN_DB_PORT="${ORVAN_DB_PORT:-3377}"
export ORVAN_CONFIG="${ORVAN_CONFIG:-$ORVAN_DB_DIR/orvan.ini}"
ORVAN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ORVAN_BUILD="${ORVAN_BUILD:-$ORVAN_ROOT/build}"
orvan_build() {
  cmake -S "$ORVAN_ROOT" -B "$ORVAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$ORVAN_BUILD"
}
