-- One row per item, warehouse and position, so that an item placed twice in the same position is
-- refused by the server ("Ya existe posición") however many users add at once. Rows an old
-- installation repeats become one.
-- Run it after 002_code_keys.sql, with the company schema as the default schema:
--   mariadb <schema> < 003_position_keys.sql
-- It can be run any number of times; a schema built from db/schema/company.sql is not changed.
-- A schema without the table is skipped.

SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION';
SET @upg_sql_notes = @@session.sql_notes;
SET SESSION sql_notes = 0;

DELIMITER $$

BEGIN NOT ATOMIC
  IF EXISTS (SELECT 1 FROM information_schema.tables
             WHERE table_schema = DATABASE() AND table_name = 'posicion_productos')
     AND NOT EXISTS (SELECT 1 FROM information_schema.statistics
                     WHERE table_schema = DATABASE() AND table_name = 'posicion_productos'
                       AND index_name IN ('uk_posicion_productos', 'PRIMARY')) THEN
    DROP TEMPORARY TABLE IF EXISTS upg_dup;
    CREATE TEMPORARY TABLE upg_dup AS
      SELECT tipo_producto, codi_producto, form_producto, num_bodega, posicion
      FROM posicion_productos
      GROUP BY tipo_producto, codi_producto, form_producto, num_bodega, posicion
      HAVING COUNT(*) > 1;
    DELETE x FROM posicion_productos x JOIN upg_dup d
      ON d.tipo_producto = x.tipo_producto AND d.codi_producto = x.codi_producto
     AND d.form_producto = x.form_producto AND d.num_bodega = x.num_bodega
     AND d.posicion = x.posicion;
    INSERT INTO posicion_productos (tipo_producto, codi_producto, form_producto, num_bodega, posicion)
      SELECT tipo_producto, codi_producto, form_producto, num_bodega, posicion FROM upg_dup;
    DROP TEMPORARY TABLE upg_dup;
    ALTER TABLE posicion_productos
      ADD UNIQUE KEY uk_posicion_productos (tipo_producto, codi_producto, form_producto, num_bodega, posicion);
  END IF;
END$$

DELIMITER ;

SET SESSION sql_notes = @upg_sql_notes;
