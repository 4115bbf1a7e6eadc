-- Unique keys on the codes users type, so that a code or a rate date given twice is refused by
-- the server ("Código ya existe", "ERROR: Fecha ya existe") however many users add at once:
--   1. exchange rates: one row per currency and date. Rows of a currency and date that differ
--      only in the rate keep the highest rate (a lower one would value inputs too low); exact
--      duplicates become one row;
--   2. the code table: one row per type and code;
--   3. the classification tables: their primary keys.
-- Where the code table or a classification table repeats a key, one of its rows is kept.
-- Run it after 001_keys_and_engine.sql, with the company schema as the default schema:
--   mariadb <schema> < 002_code_keys.sql
-- It can be run any number of times; a schema built from db/schema/company.sql is not changed.
-- Tables that do not exist are skipped.

SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION';
SET @upg_sql_notes = @@session.sql_notes;
SET SESSION sql_notes = 0;

DELIMITER $$

BEGIN NOT ATOMIC
  IF EXISTS (SELECT 1 FROM information_schema.tables
             WHERE table_schema = DATABASE() AND table_name = 'cambios')
     AND NOT EXISTS (SELECT 1 FROM information_schema.statistics
                     WHERE table_schema = DATABASE() AND table_name = 'cambios'
                       AND index_name IN ('uk_cambios_moneda', 'PRIMARY')) THEN
    DROP TEMPORARY TABLE IF EXISTS upg_dup;
    CREATE TEMPORARY TABLE upg_dup AS
      SELECT codigo_c, fecha_c, MAX(valor_c) AS valor_c FROM cambios
      GROUP BY codigo_c, fecha_c HAVING COUNT(*) > 1;
    DELETE c FROM cambios c JOIN upg_dup d ON d.codigo_c = c.codigo_c AND d.fecha_c = c.fecha_c;
    INSERT INTO cambios (codigo_c, fecha_c, valor_c) SELECT codigo_c, fecha_c, valor_c FROM upg_dup;
    DROP TEMPORARY TABLE upg_dup;
    ALTER TABLE cambios ADD UNIQUE KEY uk_cambios_moneda (codigo_c, fecha_c);
  END IF;
  IF EXISTS (SELECT 1 FROM information_schema.tables
             WHERE table_schema = DATABASE() AND table_name = 'cambios') THEN
    ALTER TABLE cambios DROP KEY IF EXISTS ix_cambios_moneda;
  END IF;

  -- The other tables: the key's columns and their join condition, and the key to add.
  FOR t IN (
    SELECT k.name, k.cols, k.matching, k.addition
    FROM (SELECT 'tablas' AS name, 'tipo_tabla, codigo_tab, codi_tabla' AS cols,
                 'd.tipo_tabla <=> x.tipo_tabla AND d.codigo_tab <=> x.codigo_tab AND d.codi_tabla <=> x.codi_tabla' AS matching,
                 'UNIQUE KEY uk_tablas_codigo (tipo_tabla, codigo_tab, codi_tabla)' AS addition,
                 'uk_tablas_codigo' AS keyname
          UNION ALL SELECT 'familias', 'codi_familia, codi_subfamilia',
                 'd.codi_familia <=> x.codi_familia AND d.codi_subfamilia <=> x.codi_subfamilia',
                 'PRIMARY KEY (codi_familia, codi_subfamilia)', 'PRIMARY'
          UNION ALL SELECT 'tipo_material', 'codi_familia, codi_subfamilia, codi_material',
                 'd.codi_familia <=> x.codi_familia AND d.codi_subfamilia <=> x.codi_subfamilia AND d.codi_material <=> x.codi_material',
                 'PRIMARY KEY (codi_familia, codi_subfamilia, codi_material)', 'PRIMARY'
          UNION ALL SELECT 'familias_insumos', 'codi_familia, codi_subfamilia, codi_subsub_familia',
                 'd.codi_familia <=> x.codi_familia AND d.codi_subfamilia <=> x.codi_subfamilia AND d.codi_subsub_familia <=> x.codi_subsub_familia',
                 'PRIMARY KEY (codi_familia, codi_subfamilia, codi_subsub_familia)', 'PRIMARY'
          UNION ALL SELECT 'tipo_material_insumos',
                 'codi_familia, codi_subfamilia, codi_subsub_familia, codi_material',
                 'd.codi_familia <=> x.codi_familia AND d.codi_subfamilia <=> x.codi_subfamilia AND d.codi_subsub_familia <=> x.codi_subsub_familia AND d.codi_material <=> x.codi_material',
                 'PRIMARY KEY (codi_familia, codi_subfamilia, codi_subsub_familia, codi_material)',
                 'PRIMARY'
          UNION ALL SELECT 'formatos', 'codi_formato', 'd.codi_formato <=> x.codi_formato',
                 'PRIMARY KEY (codi_formato)', 'PRIMARY'
          UNION ALL SELECT 'mallas', 'codi_malla', 'd.codi_malla <=> x.codi_malla',
                 'PRIMARY KEY (codi_malla)', 'PRIMARY'
          UNION ALL SELECT 'procesos', 'codi_proceso', 'd.codi_proceso <=> x.codi_proceso',
                 'PRIMARY KEY (codi_proceso)', 'PRIMARY'
          UNION ALL SELECT 'embalajes', 'codi_embalaje, codi_subembalaje',
                 'd.codi_embalaje <=> x.codi_embalaje AND d.codi_subembalaje <=> x.codi_subembalaje',
                 'PRIMARY KEY (codi_embalaje, codi_subembalaje)', 'PRIMARY') k
    WHERE EXISTS (SELECT 1 FROM information_schema.tables
                  WHERE table_schema = DATABASE() AND table_name = k.name)
      AND NOT EXISTS (SELECT 1 FROM information_schema.statistics
                      WHERE table_schema = DATABASE() AND table_name = k.name
                        AND index_name IN (k.keyname, 'PRIMARY')))
  DO
    DROP TEMPORARY TABLE IF EXISTS upg_dup;
    EXECUTE IMMEDIATE CONCAT('CREATE TEMPORARY TABLE upg_dup AS SELECT * FROM `', t.name,
                             '` GROUP BY ', t.cols, ' HAVING COUNT(*) > 1');
    EXECUTE IMMEDIATE CONCAT('DELETE x FROM `', t.name, '` x JOIN upg_dup d ON ', t.matching);
    EXECUTE IMMEDIATE CONCAT('INSERT INTO `', t.name, '` SELECT * FROM upg_dup');
    DROP TEMPORARY TABLE upg_dup;
    EXECUTE IMMEDIATE CONCAT('ALTER TABLE `', t.name, '` ADD ', t.addition);
  END FOR;
END$$

DELIMITER ;

SET SESSION sql_notes = @upg_sql_notes;
