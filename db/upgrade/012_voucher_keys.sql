-- The voucher report searches vouchers by the moment they were entered as well as by their
-- production date: both columns are indexed, so that a search of a few weeks does not read every
-- voucher ever written.
-- Run it after 011_programme_keys.sql and before 099_table_keys.sql, with the company schema
-- as the default schema:
--   mariadb <schema> < 012_voucher_keys.sql
-- It can be run any number of times; a schema built from db/schema/company.sql is not changed.
-- A schema without the table is skipped.

SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION';
SET @upg_sql_notes = @@session.sql_notes;
SET SESSION sql_notes = 0;

DELIMITER $$

BEGIN NOT ATOMIC
  IF EXISTS (SELECT 1 FROM information_schema.tables
             WHERE table_schema = DATABASE() AND table_name = 'vales') THEN
    ALTER TABLE vales ADD KEY IF NOT EXISTS ix_vales_hora (fecha_hora);
  END IF;
END$$

DELIMITER ;

SET SESSION sql_notes = @upg_sql_notes;
