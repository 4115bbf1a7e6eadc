#!/usr/bin/env bash
# The upgrade script on a fresh schema (twice: nothing changes) and on an old-style schema
# (MyISAM, no unique key, duplicate balance rows): afterwards InnoDB, keyed, one row per key.
set -euo pipefail
root="$1"
scratch="${2:-t_upgrade}" # the scratch schema, one per checkout
ini="${ORVAN_CONFIG:?ORVAN_CONFIG must point at the test settings}"
value() { awk -F= -v s="[$1]" -v k="$2" '$0==s{f=1;next} /^\[/{f=0} f && $1==k {sub(/^[^=]*=/,""); print; exit}' "$ini"; }
export MYSQL_PWD
MYSQL_PWD="$(value database password)"
db() { mariadb --no-defaults -h "$(value servers local)" -P "$(value servers port)" -u "$(value database user)" -N -B "$@"; }
fail() { echo "FAIL: $*" >&2; exit 1; }

db -e "drop database if exists ${scratch}; create database ${scratch}"
db ${scratch} <"$root/db/schema/company.sql"
before="$(db -e "select table_name, index_name, column_name from information_schema.statistics where table_schema='${scratch}' order by 1,2,3" | md5sum)"
for _ in 1 2; do
  out="$(db --show-warnings ${scratch} <"$root/db/upgrade/001_keys_and_engine.sql" 2>&1)"
  [ -z "$out" ] || fail "upgrade printed: $out"
done
after="$(db -e "select table_name, index_name, column_name from information_schema.statistics where table_schema='${scratch}' order by 1,2,3" | md5sum)"
[ "$before" = "$after" ] || fail "upgrade changed the keys of a fresh schema"

# An old installation: the balance table without its key, on MyISAM, with a duplicate pair.
db ${scratch} -e "drop table stock_bodegas;
  create table stock_bodegas (numero_bod int not null default 0, tipo_prd char(1) not null default '',
    codi_prod varchar(9) not null default '', codi_form varchar(3) not null default '',
    stock decimal(16,4) not null default 0) engine=MyISAM default charset=latin1;
  insert into stock_bodegas values (1,'I','INS000001','',5),(1,'I','INS000001','   ',7),(2,'I','INS000001','',1);"
db ${scratch} <"$root/db/upgrade/001_keys_and_engine.sql"
engine="$(db -e "select engine from information_schema.tables where table_schema='${scratch}' and table_name='stock_bodegas'")"
[ "$engine" = "InnoDB" ] || fail "stock_bodegas is $engine"
rows="$(db ${scratch} -e "select numero_bod, stock from stock_bodegas order by numero_bod")"
[ "$rows" = "$(printf '1\t12.0000\n2\t1.0000')" ] || fail "balances after merge: $rows"
if db ${scratch} -e "insert into stock_bodegas values (2,'I','INS000001','',1)" 2>/dev/null; then
  fail "duplicate balance row accepted after upgrade"
fi
db -e "drop database ${scratch}"
echo "upgrade: ok"
