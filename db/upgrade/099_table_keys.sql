-- Gives every table of a company schema a primary key, as row-based replication between the
-- servers of a cluster needs one to find a row on the other nodes:
--   1. the tables whose rows already have a natural unique key (balances, exchange rates, the
--      code table, consumption settings, transfer lines, inventory lines, positions and their
--      remarks, customers' product codes, ignored payments, bonus steps) get that key as their
--      primary key;
--   2. every other table without one gets an invisible counter column, id_fila, as its primary
--      key. Invisible columns are left out of "select *" and of "insert ... values (...)"
--      without a column list, so the programs that read and write these tables that way see
--      the same columns as before.
-- Run it last, after the scripts that add those unique keys, with the company schema as the
-- default schema:
--   mariadb <schema> < 099_table_keys.sql
-- It can be run any number of times; a schema built from db/schema/company.sql is not changed.

SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION';
SET @upg_sql_notes = @@session.sql_notes;
SET SESSION sql_notes = 0;

DELIMITER $$

BEGIN NOT ATOMIC
  -- 1. A natural unique key becomes the primary key, when all its columns are NOT NULL.
  FOR k IN (
    SELECT s.table_name AS name, s.index_name AS keyname,
           GROUP_CONCAT(CONCAT('`', s.column_name, '`') ORDER BY s.seq_in_index) AS cols
    FROM information_schema.statistics s
    WHERE s.table_schema = DATABASE()
      AND (s.table_name, s.index_name) IN (
        ('stock_bodegas', 'uk_stock_bodegas'), ('cambios', 'uk_cambios_moneda'),
        ('tablas', 'uk_tablas_codigo'), ('cfg_consumo', 'uk_cfg_consumo_prod'),
        ('posicion_observ', 'uk_posicion_observ'),
        ('posicion_productos', 'uk_posicion_productos'),
        ('cliente_codi_prd', 'uk_cliente_codi_prd'), ('trfbodi', 'uk_trfbodi_item'),
        ('invent_itm', 'uk_invent_itm'),
        ('ctacte_cli_pag_ignorar', 'uk_ctacte_cli_pag_ignorar'),
        ('primas', 'uk_primas_puntaje'))
      AND NOT EXISTS (SELECT 1 FROM information_schema.table_constraints c
                      WHERE c.table_schema = s.table_schema AND c.table_name = s.table_name
                        AND c.constraint_type = 'PRIMARY KEY')
    GROUP BY s.table_name, s.index_name
    HAVING SUM(s.nullable = 'YES') = 0)
  DO
    EXECUTE IMMEDIATE CONCAT('ALTER TABLE `', k.name, '` DROP INDEX `', k.keyname,
                             '`, ADD PRIMARY KEY (', k.cols, ')');
  END FOR;

  -- 2. Any other table without a primary key (and without a counter column of its own) gets
  -- an invisible counter as its key.
  FOR t IN (
    SELECT tb.table_name AS name
    FROM information_schema.tables tb
    WHERE tb.table_schema = DATABASE() AND tb.table_type = 'BASE TABLE'
      AND NOT EXISTS (SELECT 1 FROM information_schema.table_constraints c
                      WHERE c.table_schema = tb.table_schema AND c.table_name = tb.table_name
                        AND c.constraint_type = 'PRIMARY KEY')
      AND NOT EXISTS (SELECT 1 FROM information_schema.columns col
                      WHERE col.table_schema = tb.table_schema AND col.table_name = tb.table_name
                        AND (col.extra LIKE '%auto_increment%' OR col.column_name = 'id_fila')))
  DO
    EXECUTE IMMEDIATE CONCAT('ALTER TABLE `', t.name,
                             '` ADD COLUMN id_fila BIGINT UNSIGNED NOT NULL AUTO_INCREMENT INVISIBLE,',
                             ' ADD PRIMARY KEY (id_fila)');
  END FOR;
END$$

DELIMITER ;

SET SESSION sql_notes = @upg_sql_notes;
