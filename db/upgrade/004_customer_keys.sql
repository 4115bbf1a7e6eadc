-- Customers:
--   1. every customer row carries its formatted RUT (number without blanks, "-", check digit) in
--      rut_cl, the column the screens look customers up by; rows written by older programs may
--      lack it or carry a leading blank;
--   2. a customer's own code for one of our products is configured once: customer codes are
--      keyed by the formatted RUT and the product code. Codes stored under a padded RUT are
--      trimmed first; where a code is repeated, the latest row is kept.
-- Run it after 003_position_keys.sql, with the company schema as the default schema:
--   mariadb <schema> < 004_customer_keys.sql
-- It can be run any number of times; a schema built from db/schema/company.sql is not changed.
-- Tables that do not exist are skipped.

SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION';
SET @upg_sql_notes = @@session.sql_notes;
SET SESSION sql_notes = 0;

DELIMITER $$

BEGIN NOT ATOMIC
  IF EXISTS (SELECT 1 FROM information_schema.tables
             WHERE table_schema = DATABASE() AND table_name = 'cliente') THEN
    UPDATE cliente SET rut_cl = CONCAT(TRIM(numero_cl), '-', digito_cl)
      WHERE rut_cl IS NULL OR BINARY rut_cl <> BINARY CONCAT(TRIM(numero_cl), '-', digito_cl);
  END IF;
  IF EXISTS (SELECT 1 FROM information_schema.tables
             WHERE table_schema = DATABASE() AND table_name = 'cliente_codi_prd')
     AND NOT EXISTS (SELECT 1 FROM information_schema.statistics
                     WHERE table_schema = DATABASE() AND table_name = 'cliente_codi_prd'
                       AND index_name IN ('uk_cliente_codi_prd', 'PRIMARY')) THEN
    UPDATE cliente_codi_prd SET rut = TRIM(rut) WHERE BINARY rut <> BINARY TRIM(rut);
    DROP TEMPORARY TABLE IF EXISTS upg_dup;
    CREATE TEMPORARY TABLE upg_dup AS
      SELECT x.* FROM cliente_codi_prd x
      JOIN (SELECT rut, cod_produc_sis, MAX(momento) AS momento FROM cliente_codi_prd
            GROUP BY rut, cod_produc_sis HAVING COUNT(*) > 1) k
        ON k.rut = x.rut AND k.cod_produc_sis = x.cod_produc_sis AND k.momento = x.momento
      GROUP BY x.rut, x.cod_produc_sis;
    DELETE x FROM cliente_codi_prd x
      JOIN upg_dup d ON d.rut = x.rut AND d.cod_produc_sis = x.cod_produc_sis;
    INSERT INTO cliente_codi_prd SELECT * FROM upg_dup;
    DROP TEMPORARY TABLE upg_dup;
    ALTER TABLE cliente_codi_prd ADD UNIQUE KEY uk_cliente_codi_prd (rut, cod_produc_sis),
      DROP KEY IF EXISTS ix_cliente_codi_prd_rut;
  END IF;
END$$

DELIMITER ;

SET SESSION sql_notes = @upg_sql_notes;
