-- An inventory holds an item once: its lines get a unique key on (inventory, item, formula), so
-- that a count is stored by one upsert and two counters typing the same item at once leave one
-- row. Lines an old installation repeats become one, keeping the larger reference and count.
-- A schema whose lines already carry the counter key of 099_table_keys.sql loses that counter
-- column, so that the new key becomes the primary key when 099 runs again.
-- Run it after 005_transfer_line_keys.sql and before 099_table_keys.sql, with the company schema
-- as the default schema:
--   mariadb <schema> < 007_inventory_keys.sql
-- It can be run any number of times; a schema built from db/schema/company.sql is not changed.
-- A schema without the table is skipped.

SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION';
SET @upg_sql_notes = @@session.sql_notes;
SET SESSION sql_notes = 0;

DELIMITER $$

BEGIN NOT ATOMIC
  IF EXISTS (SELECT 1 FROM information_schema.tables
             WHERE table_schema = DATABASE() AND table_name = 'invent_itm')
     AND NOT EXISTS (SELECT 1 FROM information_schema.statistics
                     WHERE table_schema = DATABASE() AND table_name = 'invent_itm'
                       AND index_name IN ('uk_invent_itm', 'PRIMARY')
                       AND column_name = 'codi_prod') THEN
    DROP TEMPORARY TABLE IF EXISTS upg_dup;
    CREATE TEMPORARY TABLE upg_dup AS
      SELECT n_inventario, codi_prod, codi_form,
             MAX(stock_sistema) AS stock_sistema, MAX(stock_fisico) AS stock_fisico
      FROM invent_itm
      GROUP BY n_inventario, codi_prod, codi_form
      HAVING COUNT(*) > 1;
    DELETE x FROM invent_itm x JOIN upg_dup d
      ON d.n_inventario = x.n_inventario AND d.codi_prod = x.codi_prod
     AND d.codi_form = x.codi_form;
    INSERT INTO invent_itm (n_inventario, codi_prod, codi_form, stock_sistema, stock_fisico)
      SELECT n_inventario, codi_prod, codi_form, stock_sistema, stock_fisico FROM upg_dup;
    DROP TEMPORARY TABLE upg_dup;
    IF EXISTS (SELECT 1 FROM information_schema.columns
               WHERE table_schema = DATABASE() AND table_name = 'invent_itm'
                 AND column_name = 'id_fila') THEN
      ALTER TABLE invent_itm DROP PRIMARY KEY, DROP COLUMN id_fila;
    END IF;
    ALTER TABLE invent_itm
      ADD UNIQUE KEY uk_invent_itm (n_inventario, codi_prod, codi_form);
  END IF;
END$$

DELIMITER ;

SET SESSION sql_notes = @upg_sql_notes;
