# Shared by the scripts: where the private server keeps its data and the settings file.
export ORVAN_DB_DIR="${ORVAN_DB_DIR:-$HOME/.local/share/orvan-db}"
export ORVAN_DB_PORT="${ORVAN_DB_PORT:-3377}"
# The demo's mail server (scripts/mail.sh), beside the database server's port.
export ORVAN_MAIL_PORT="${ORVAN_MAIL_PORT:-$((ORVAN_DB_PORT + 1000))}"
export ORVAN_CONFIG="${ORVAN_CONFIG:-$ORVAN_DB_DIR/orvan.ini}"
ORVAN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ORVAN_BUILD="${ORVAN_BUILD:-$ORVAN_ROOT/build}"
# ccache: the programs share one precompiled header, which ccache takes only with these
# sloppiness flags; paths are hashed relative to the checkout so two checkouts share the cache.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$ORVAN_ROOT")}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
# Builds the targets given (none: everything, the tests and benchmarks too).
orvan_build() {
  cmake -S "$ORVAN_ROOT" -B "$ORVAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$ORVAN_BUILD" ${1:+--target "$@"}
}
