-- Programme items are edited, marked and deleted one row at a time, even when a programme holds
-- the same product and formula twice (built from two order-note items): every item gets a row
-- key of its own.
-- Run it after 009_production_keys.sql and before 099_table_keys.sql, with the company schema
-- as the default schema:
--   mariadb <schema> < 011_programme_keys.sql
-- It can be run any number of times; a schema built from db/schema/company.sql is not changed.
-- A schema without the table is skipped.

SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION';
SET @upg_sql_notes = @@session.sql_notes;
SET SESSION sql_notes = 0;

DELIMITER $$

BEGIN NOT ATOMIC
  IF EXISTS (SELECT 1 FROM information_schema.tables
             WHERE table_schema = DATABASE() AND table_name = 'programa_itm')
     AND NOT EXISTS (SELECT 1 FROM information_schema.columns
                     WHERE table_schema = DATABASE() AND table_name = 'programa_itm'
                       AND column_name = 'id_fila')
     AND NOT EXISTS (SELECT 1 FROM information_schema.table_constraints
                     WHERE table_schema = DATABASE() AND table_name = 'programa_itm'
                       AND constraint_type = 'PRIMARY KEY') THEN
    ALTER TABLE programa_itm
      ADD COLUMN id_fila BIGINT UNSIGNED NOT NULL AUTO_INCREMENT INVISIBLE,
      ADD PRIMARY KEY (id_fila);
  END IF;
END$$

DELIMITER ;

SET SESSION sql_notes = @upg_sql_notes;
