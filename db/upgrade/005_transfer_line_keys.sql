-- A transfer holds an item at most once: its lines get a unique key on the item, so that a line
-- added twice is refused by the server ("Item repetido - Verifique"). Lines an old installation
-- repeats become one holding their quantities added.
-- Run it after 004_customer_keys.sql and before 099_table_keys.sql, with the company schema as
-- the default schema:
--   mariadb <schema> < 005_transfer_line_keys.sql
-- It can be run any number of times; a schema built from db/schema/company.sql is not changed.
-- A schema without the table is skipped.

SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION';
SET @upg_sql_notes = @@session.sql_notes;
SET SESSION sql_notes = 0;

DELIMITER $$

BEGIN NOT ATOMIC
  IF EXISTS (SELECT 1 FROM information_schema.tables
             WHERE table_schema = DATABASE() AND table_name = 'trfbodi')
     AND NOT EXISTS (SELECT 1 FROM information_schema.statistics
                     WHERE table_schema = DATABASE() AND table_name = 'trfbodi'
                       AND index_name IN ('uk_trfbodi_item', 'PRIMARY')) THEN
    DROP TEMPORARY TABLE IF EXISTS upg_dup;
    CREATE TEMPORARY TABLE upg_dup AS
      SELECT n_transfer, tipo_prd, codi_prod, codi_form,
             SUM(cantidad) AS cantidad, SUM(recibido) AS recibido
      FROM trfbodi
      GROUP BY n_transfer, tipo_prd, codi_prod, codi_form
      HAVING COUNT(*) > 1;
    DELETE x FROM trfbodi x JOIN upg_dup d
      ON d.n_transfer = x.n_transfer AND d.tipo_prd = x.tipo_prd
     AND d.codi_prod = x.codi_prod AND d.codi_form = x.codi_form;
    INSERT INTO trfbodi (n_transfer, tipo_prd, codi_prod, codi_form, cantidad, recibido)
      SELECT n_transfer, tipo_prd, codi_prod, codi_form, cantidad, recibido FROM upg_dup;
    DROP TEMPORARY TABLE upg_dup;
    ALTER TABLE trfbodi
      ADD UNIQUE KEY uk_trfbodi_item (n_transfer, tipo_prd, codi_prod, codi_form);
  END IF;
END$$

DELIMITER ;

SET SESSION sql_notes = @upg_sql_notes;
