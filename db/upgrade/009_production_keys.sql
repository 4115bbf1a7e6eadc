-- A work group's bonus scale holds each number of points once: the bonus steps get a unique key
-- on the group and the points, so that a step added twice is refused by the server ("ERROR:
-- Puntaje ya existe"). Steps an old installation repeats keep their highest bonus. The remarks
-- of difficulty grades become a text column, as their editor holds far more than 250 characters.
-- Work-group codes need nothing here: the code table's key already holds each group once.
-- Run it before 099_table_keys.sql, with the company schema as the default schema:
--   mariadb <schema> < 009_production_keys.sql
-- It can be run any number of times; a schema built from db/schema/company.sql is not changed.
-- A schema without the tables is skipped.

SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION';
SET @upg_sql_notes = @@session.sql_notes;
SET SESSION sql_notes = 0;

DELIMITER $$

BEGIN NOT ATOMIC
  -- A unique key (or the primary key) on exactly the group and the points already there?
  IF EXISTS (SELECT 1 FROM information_schema.tables
             WHERE table_schema = DATABASE() AND table_name = 'primas')
     AND NOT EXISTS (SELECT 1 FROM (
                       SELECT GROUP_CONCAT(column_name ORDER BY seq_in_index) AS cols
                       FROM information_schema.statistics
                       WHERE table_schema = DATABASE() AND table_name = 'primas'
                         AND non_unique = 0
                       GROUP BY index_name) k
                     WHERE k.cols = 'codi_grupo,puntaje') THEN
    DROP TEMPORARY TABLE IF EXISTS upg_dup;
    CREATE TEMPORARY TABLE upg_dup AS
      SELECT codi_grupo, puntaje, MAX(prima) AS prima
      FROM primas
      GROUP BY codi_grupo, puntaje
      HAVING COUNT(*) > 1;
    DELETE x FROM primas x JOIN upg_dup d
      ON d.codi_grupo = x.codi_grupo AND d.puntaje = x.puntaje;
    INSERT INTO primas (codi_grupo, puntaje, prima)
      SELECT codi_grupo, puntaje, prima FROM upg_dup;
    DROP TEMPORARY TABLE upg_dup;
    IF EXISTS (SELECT 1 FROM information_schema.statistics
               WHERE table_schema = DATABASE() AND table_name = 'primas'
                 AND index_name = 'ix_primas_grupo') THEN
      ALTER TABLE primas DROP INDEX ix_primas_grupo;
    END IF;
    ALTER TABLE primas ADD UNIQUE KEY uk_primas_puntaje (codi_grupo, puntaje);
  END IF;

  IF EXISTS (SELECT 1 FROM information_schema.columns
             WHERE table_schema = DATABASE() AND table_name = 'grados_dificultad'
               AND column_name = 'observ' AND data_type <> 'text') THEN
    ALTER TABLE grados_dificultad MODIFY observ TEXT NOT NULL DEFAULT '';
  END IF;
END$$

DELIMITER ;

SET SESSION sql_notes = @upg_sql_notes;
