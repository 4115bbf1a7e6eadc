#!/usr/bin/env bash
# The upgrade scripts on a fresh schema (twice: nothing changes) and on an old-style schema
# (MyISAM, no unique or primary keys, duplicate balance, rate and position rows): afterwards
# InnoDB, one row per key, and a primary key on every table.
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
upgrade() { for f in "$root"/db/upgrade/*.sql; do db --show-warnings ${scratch} <"$f" 2>&1; done; }
for _ in 1 2; do
  out="$(upgrade)"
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
# Rates: an exact duplicate pair and a pair that differs in the rate, without the unique key.
db ${scratch} -e "drop table cambios;
  create table cambios (codigo_c int not null default 0, fecha_c date not null default '0000-00-00',
    valor_c decimal(14,2) not null default 0, key ix_cambios_moneda (codigo_c, fecha_c)) engine=MyISAM;
  insert into cambios values (2,'2026-01-05',950),(2,'2026-01-05',950),(2,'2026-02-01',940),
    (2,'2026-02-01',945),(3,'2026-02-01',1);"
# A classification table of an old installation: no primary key, a code given twice.
db ${scratch} -e "drop table procesos;
  create table procesos (codi_proceso char(1) not null default '', nombre_proceso varchar(40) not null default '',
    observaciones text not null default '') engine=MyISAM default charset=latin1;
  insert into procesos values ('A','Prensado',''),('A','Prensado',''),('B','Horneado','');"
# A table of an old installation with no key at all and a row in it.
db ${scratch} -e "drop table paramet;
  create table paramet (version_sistema_orvan varchar(20) not null default '', dif_horaria_servidor int not null default 0,
    clave_maestra varchar(20) not null default '', desactivar_envios_mail tinyint(1) not null default 0,
    enviar_mail_log tinyint(1) not null default 0, mail_log varchar(60) not null default '',
    famil_c smallint not null default 1, subfa_c smallint not null default 2, produ_c smallint not null default 6,
    fech_cst date not null default '0000-00-00', num_vales int not null default 0) engine=MyISAM default charset=latin1;
  insert into paramet values ('old',0,'',0,0,'',1,2,6,'2026-01-01',7);"
upgrade >/dev/null
[ "$(db ${scratch} -e "select num_vales from paramet where version_sistema_orvan='old'")" = "7" ] ||
  fail "paramet row lost by the upgrade"
# Positions of an old installation: no unique key, an item placed twice in one position.
db ${scratch} -e "alter table posicion_productos drop primary key;
  insert into posicion_productos values ('I','101000001','',1,'B 7'),('I','101000001','',1,'B 7'),
    ('I','101000001','',1,'BC7'),('P','LAD000001','001',1,'B 7');"
# Order-note items of an old installation: no unique key, an item entered twice.
db ${scratch} -e "alter table pedidoi drop key uk_pedidoi_item, add key ix_pedidoi_item (n_pedido, codi_prod, codi_form, f_ventas);
  insert into pedidoi (n_registro, n_pedido, codi_prod, codi_form, solicitado, ent_produc, f_ventas) values
    (1,7,'LAD000001','001',10,2,'2026-12-20'),(2,7,'LAD000001','001',5,1,'2026-12-20'),(3,7,'LAD000001','001',4,0,'2026-12-21');"
upgrade >/dev/null
places="$(db ${scratch} -e "select codi_producto, posicion, count(*) from posicion_productos group by 1,2 order by 1,2")"
[ "$places" = "$(printf '101000001\tB 7\t1\n101000001\tBC7\t1\nLAD000001\tB 7\t1')" ] ||
  fail "positions after merge: $places"
items="$(db ${scratch} -e "select n_registro, solicitado, ent_produc from pedidoi where n_pedido=7 order by 1")"
[ "$items" = "$(printf '1\t15.00\t3.0000\n3\t4.00\t0.0000')" ] || fail "note items after merge: $items"
if db ${scratch} -e "insert into pedidoi (n_pedido, codi_prod, codi_form, f_ventas) values (7,'LAD000001','001','2026-12-21')" 2>/dev/null; then
  fail "item entered twice in a note after upgrade"
fi
if db ${scratch} -e "insert into posicion_productos values ('I','101000001','',1,'BC7')" 2>/dev/null; then
  fail "item placed twice in one position after upgrade"
fi
engine="$(db -e "select engine from information_schema.tables where table_schema='${scratch}' and table_name='stock_bodegas'")"
[ "$engine" = "InnoDB" ] || fail "stock_bodegas is $engine"
rows="$(db ${scratch} -e "select numero_bod, stock from stock_bodegas order by numero_bod")"
[ "$rows" = "$(printf '1\t12.0000\n2\t1.0000')" ] || fail "balances after merge: $rows"
if db ${scratch} -e "insert into stock_bodegas values (2,'I','INS000001','',1)" 2>/dev/null; then
  fail "duplicate balance row accepted after upgrade"
fi
rates="$(db ${scratch} -e "select codigo_c, fecha_c, valor_c from cambios order by 1,2")"
[ "$rates" = "$(printf '2\t2026-01-05\t950.00\n2\t2026-02-01\t945.00\n3\t2026-02-01\t1.00')" ] ||
  fail "rates after merge: $rates"
if db ${scratch} -e "insert into cambios values (3,'2026-02-01',2)" 2>/dev/null; then
  fail "second rate of a currency on one date accepted after upgrade"
fi
procs="$(db ${scratch} -e "select codi_proceso, count(*) from procesos group by 1")"
[ "$procs" = "$(printf 'A\t1\nB\t1')" ] || fail "processes after merge: $procs"
if db ${scratch} -e "insert into procesos values ('B','Otro','')" 2>/dev/null; then
  fail "process code accepted twice after upgrade"
fi
# Inventory lines of an installation upgraded before they had their key: the counter key, and
# an item counted twice in one inventory.
db ${scratch} -e "alter table invent_itm drop primary key,
    add column id_fila bigint unsigned not null auto_increment invisible, add primary key (id_fila);
  insert into invent_itm (n_inventario, codi_prod, codi_form, stock_sistema, stock_fisico) values
    (1,'LAD000001','001',10,4),(1,'LAD000001','001',10,6),(1,'LAD000001','002',3,0);"
upgrade >/dev/null
lines="$(db ${scratch} -e "select codi_form, stock_sistema, stock_fisico from invent_itm order by 1")"
[ "$lines" = "$(printf '001\t10.0000\t6.0000\n002\t3.0000\t0.0000')" ] ||
  fail "inventory lines after merge: $lines"
pk="$(db -e "select group_concat(column_name order by seq_in_index) from information_schema.statistics where table_schema='${scratch}' and table_name='invent_itm' and index_name='PRIMARY'")"
[ "$pk" = "n_inventario,codi_prod,codi_form" ] || fail "inventory line key: $pk"
keys="$(db -e "select index_name, group_concat(column_name order by seq_in_index) from information_schema.statistics where table_schema='${scratch}' and table_name in ('cambios','stock_bodegas') group by table_name, index_name order by table_name, index_name")"
[ "$keys" = "$(printf 'PRIMARY\tcodigo_c,fecha_c\nix_stock_bodegas_item\ttipo_prd,codi_prod,codi_form\nPRIMARY\tnumero_bod,tipo_prd,codi_prod,codi_form')" ] ||
  fail "natural keys: $keys"
# Every table has a primary key; a table without a natural one got an invisible counter that
# "select *" and an insert without a column list do not see.
keyless="$(db -e "select table_name from information_schema.tables t where table_schema='${scratch}' and not exists (select 1 from information_schema.table_constraints c where c.table_schema=t.table_schema and c.table_name=t.table_name and c.constraint_type='PRIMARY KEY')")"
[ -z "$keyless" ] || fail "tables without a primary key: $keyless"
db ${scratch} -e "insert into procesos values ('C','Cortado','')" # keyed by code already: untouched
db ${scratch} -e "insert into paramet values ('x',0,'',0,0,'',1,2,6,'2026-01-01',0),('y',0,'',0,0,'',1,2,6,'2026-01-01',0)"
cols="$(db ${scratch} -e "select * from paramet where version_sistema_orvan='y'" | awk -F'\t' '{print NF}')"
[ "$cols" = "11" ] || fail "select * of a table with a counter key shows $cols columns"
ids="$(db ${scratch} -e "select count(distinct id_fila) from paramet where version_sistema_orvan in ('x','y')")"
[ "$ids" = "2" ] || fail "counter key of paramet: $ids"
db -e "drop database ${scratch}"
echo "upgrade: ok"
