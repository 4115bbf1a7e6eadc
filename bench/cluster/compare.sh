#!/usr/bin/env bash
# The 50-change stock document and the login to the main menu behind a 20 ms link, against the
# single server and against node 1 of the cluster (scripts/db start; scripts/db cluster start):
# statements sent (the same on both) and milliseconds, with the cluster's time as a ratio.
#   bench/cluster/compare.sh [build folder]
set -euo pipefail
source "$(dirname "$0")/../../scripts/env.sh"
build="${1:-$ORVAN_BUILD}"
single="$ORVAN_DB_DIR/orvan.ini"
cluster="$ORVAN_DB_DIR/cluster/orvan.ini"
[ -f "$cluster" ] || { echo "start the cluster first: scripts/db cluster start" >&2; exit 1; }

# "<statements> <ms>" of a run: the unit of work on existing balances, or the login.
document() { ORVAN_CONFIG="$1" "$build/bench/stock/bench_stock_document" |
               awk '/^existing/{print $(NF-3), $(NF-1)}'; }
login() { ORVAN_CONFIG="$1" QT_QPA_PLATFORM=offscreen "$build/bench/startup/bench_login" 2>/dev/null |
            sed -n 's/.*: \([0-9]*\) statements, \([0-9]*\) ms.*/\1 \2/p'; }

for what in document login; do
  read -r s1 t1 < <($what "$single")
  read -r s2 t2 < <($what "$cluster")
  printf '%-9s single server: %3s statements %5s ms | cluster node 1: %3s statements %5s ms | ratio %s\n' \
    "$what" "$s1" "$t1" "$s2" "$t2" "$(awk -v a="$t2" -v b="$t1" 'BEGIN{printf "%.2f", a/b}')"
done
