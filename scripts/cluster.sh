# The replicated cluster of scripts/db: three MariaDB nodes joined by the server's own Galera
# replication, all on this machine. Node N listens on 127.0.0.N (the whole 127/8 network is
# loopback), so the nodes share the port numbers: the client port $ORVAN_CLUSTER_PORT, 4567 for
# replication, 4568 for incremental state transfer and 4444 for full state transfer, which
# mariadb-backup does (the rsync method's daemon drops to a user that cannot write the data
# folder). Sourced by scripts/db, whose helpers (admin, running, load, write_settings) it uses
# with sock/data/cnf pointed at one node.

cluster_port="${ORVAN_CLUSTER_PORT:-3381}"
cluster_dir="$dir/cluster"
cluster_ini="$cluster_dir/orvan.ini"
cluster_nodes=(1 2 3)

node_use() { # N: the admin helpers talk to node N
  ndir="$cluster_dir/node$1"
  data="$ndir/data"
  sock="$ndir/mysqld.sock"
  cnf="$ndir/my.cnf"
}

galera_provider() {
  local lib
  for lib in /usr/lib/galera/libgalera_smm.so /usr/lib/galera-4/libgalera_smm.so \
             /usr/lib/libgalera_smm.so; do
    [ -e "$lib" ] && { echo "$lib"; return 0; }
  done
  echo "db: the Galera provider (package galera-4) is not installed; run scripts/setup" >&2
  return 1
}

node_cnf() { # N
  local provider peers
  provider=$(galera_provider)
  peers="127.0.0.1:4567,127.0.0.2:4567,127.0.0.3:4567"
  cat >"$cnf" <<CNF
[mariadbd]
user=$(id -un)
datadir=$data
socket=$sock
pid-file=$ndir/mysqld.pid
log-error=$ndir/error.log
port=$cluster_port
bind-address=127.0.0.$1
skip-name-resolve
sql-mode=NO_ENGINE_SUBSTITUTION
character-set-server=latin1
collation-server=latin1_swedish_ci
default-storage-engine=InnoDB
innodb-buffer-pool-size=128M
innodb-flush-log-at-trx-commit=2
innodb-log-file-size=64M
max-connections=200
binlog-format=ROW
innodb-autoinc-lock-mode=2
wsrep-on=ON
wsrep-provider=$provider
wsrep-cluster-name=orvan
wsrep-cluster-address=gcomm://$peers
wsrep-node-name=node$1
wsrep-node-address=127.0.0.$1
wsrep-provider-options="gmcast.listen_addr=tcp://127.0.0.$1:4567;ist.recv_addr=127.0.0.$1:4568;gcache.size=64M"
wsrep-sst-receive-address=127.0.0.$1:4444
wsrep-sst-method=mariabackup
wsrep-sst-auth=root:
CNF
}

node_pid() { cat "$ndir/mysqld.pid" 2>/dev/null || true; }

node_synced() {
  [ "$(admin -N -B -e "select variable_value from information_schema.global_status
                        where variable_name='wsrep_local_state_comment'" 2>/dev/null)" = "Synced" ]
}

node_launch() { # N [extra server options]
  local n="$1"; shift
  mkdir -p "$data"
  node_cnf "$n"
  mariadbd --defaults-file="$cnf" "$@" >/dev/null 2>&1 &
  # A joining node opens its socket only after the state transfer.
  for _ in $(seq 1 1800); do
    running && node_synced && return 0
    sleep 0.1
  done
  echo "db: cluster node $n did not start; see $ndir/error.log" >&2
  tail -20 "$ndir/error.log" >&2 || true
  return 1
}

node_stop() {
  local pid
  running || return 0
  pid=$(node_pid)
  mariadb-admin --no-defaults -uroot -S "$sock" shutdown || true
  for _ in $(seq 1 600); do
    [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
}

# The node a stopped cluster starts from: the one that stopped last (its state file says it is
# safe to bootstrap from), else node 1.
cluster_first() {
  local n
  for n in "${cluster_nodes[@]}"; do
    grep -qs '^safe_to_bootstrap: *1' "$cluster_dir/node$n/data/grastate.dat" && { echo "$n"; return; }
  done
  sed -i 's/^safe_to_bootstrap: *0/safe_to_bootstrap: 1/' "$cluster_dir/node1/data/grastate.dat" 2>/dev/null || true
  echo 1
}

cluster_settings() {
  sed -e "/^\[servers\]/,/^\[/{
            s/^localhost=.*/localhost=127.0.0.1/
            s/^local=.*/local=127.0.0.1/
            s/^remote1=.*/remote1=127.0.0.2/
            s/^remote2=.*/remote2=127.0.0.3/
            s/^port=.*/port=$cluster_port/
          }" "$ini" >"$cluster_ini.new"
  chmod 600 "$cluster_ini.new"
  mv "$cluster_ini.new" "$cluster_ini"
}

cluster_start() {
  local n any=""
  galera_provider >/dev/null
  command -v mariadb-backup >/dev/null || { echo "db: mariadb-backup is not installed; run scripts/setup" >&2; return 1; }
  mkdir -p "$cluster_dir"
  write_settings
  for n in "${cluster_nodes[@]}"; do node_use "$n"; running && any=1; done
  if [ -z "$any" ] && [ ! -d "$cluster_dir/node1/data/mysql" ]; then
    rm -rf "$cluster_dir"/node*
    node_use 1
    mkdir -p "$ndir"
    mariadb-install-db --no-defaults --user="$(id -un)" --datadir="$data" \
      --auth-root-authentication-method=normal --skip-test-db >"$ndir/install.log" 2>&1 \
      || { cat "$ndir/install.log" >&2; return 1; }
    node_launch 1 --wsrep-new-cluster
    load || { echo "db: loading the cluster failed; run 'scripts/db cluster reset'" >&2; return 1; }
    any=1
  elif [ -z "$any" ]; then
    n=$(cluster_first)
    node_use "$n"
    node_launch "$n" --wsrep-new-cluster
    upgrade
  fi
  for n in "${cluster_nodes[@]}"; do
    node_use "$n"
    running || node_launch "$n"
  done
  cluster_settings
  echo "db: cluster of ${#cluster_nodes[@]} nodes on 127.0.0.1-3:$cluster_port (settings: $cluster_ini)"
}

cluster_stop() {
  local n
  for n in 3 2 1; do node_use "$n"; node_stop; done
}

cluster_status() {
  local n state bad=""
  for n in "${cluster_nodes[@]}"; do
    node_use "$n"
    if running; then
      state=$(admin -N -B -e "select group_concat(variable_value order by variable_name separator ' ')
                from information_schema.global_status where variable_name in
                ('wsrep_cluster_size','wsrep_local_state_comment')")
      echo "node $n: 127.0.0.$n:$cluster_port pid $(node_pid) cluster size/state: $state"
    else
      echo "node $n: stopped"; bad=1
    fi
  done
  [ -z "$bad" ]
}

cluster() {
  case "${1:-}" in
    start) cluster_start ;;
    stop) cluster_stop ;;
    status) cluster_status ;;
    reset) cluster_stop; rm -rf "$cluster_dir"; cluster_start ;;
    *) echo "usage: scripts/db cluster start|stop|status|reset" >&2; return 2 ;;
  esac
}
