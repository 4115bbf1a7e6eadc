-- Brings the tables of an existing company schema up to what the program expects:
--   1. every table the program writes is InnoDB (documents are saved in transactions),
--   2. the unique keys that INSERT ... ON DUPLICATE KEY UPDATE statements rely on exist
--      (duplicate rows left by older versions are merged first, or the key could not be added),
--   3. the indexes for the usual filters of the large tables exist.
-- Run it with the company schema as the default schema, through the mariadb client:
--   mariadb <schema> < 001_keys_and_engine.sql
-- It can be run any number of times: a second run, or a run on a schema built from
-- db/schema/company.sql, changes nothing. Tables that do not exist are skipped.

SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION';
-- keys that already exist are skipped silently
SET @upg_sql_notes = @@session.sql_notes;
SET SESSION sql_notes = 0;

DELIMITER $$

-- 1. Engine. Only tables still on another engine are rebuilt. Tables this system only reads,
-- kept by the purchasing, sales and accounts programs (orders, receipts, suppliers, operators,
-- salesmen, sales conditions, customer accounts), are left as they are.
BEGIN NOT ATOMIC
  FOR t IN (
    SELECT table_name AS name
    FROM information_schema.tables
    WHERE table_schema = DATABASE()
      AND table_type = 'BASE TABLE'
      AND engine <> 'InnoDB'
      AND table_name IN (
        'usuarios', 'nombre_accesos', 'accesos', 'paramet',
        'prodcmp', 'unidmed', 'prodvtas', 'formulas', 'formulas_log', 'formula_servicios',
        'prodcmp_log_costos', 'formulas_bak_mov', 'formulas_bak_ins', 'formulas_bak_mon',
        'formulas_bak_cab', 'formulas_bak_itm',
        'tablas', 'cambios', 'familias', 'tipo_material', 'familias_insumos',
        'tipo_material_insumos', 'formatos', 'mallas', 'procesos', 'embalajes', 'cfg_consumo',
        'bodegas', 'stock_bodegas', 'mov_stock', 'ajustes_reversa', 'trfbodc', 'trfbodi',
        'invent_cab', 'invent_itm', 'invent_log',
        'posicion_productos', 'posicion_log', 'posicion_observ',
        'ordprodu', 'ordprodu_itm', 'pedidoc', 'pedidoi', 'pedidom', 'pedidoa',
        'vales', 'vales_pendientes_bod', 'vales_pendientes_cab', 'vales_pendientes_itm',
        'programa_cab', 'programa_itm', 'primas', 'grados_dificultad',
        'ensayos_configuracion', 'ensayos_ingresos', 'ensayos_traspaso_cab',
        'ensayos_traspaso_itm',
        'cliente', 'cliente_codi_prd', 'cliente_cvta_log', 'cliente_cvta_doc',
        'ctacte_cli_pag_ignorar'))
  DO
    EXECUTE IMMEDIATE CONCAT('ALTER TABLE `', t.name, '` ENGINE=InnoDB');
  END FOR;
END$$

-- 2a. Balances: two first movements of an item could both insert a balance row. Before the
-- unique key exists, fold every such group into one row holding the sum of the group.
BEGIN NOT ATOMIC
  IF EXISTS (SELECT 1 FROM information_schema.tables
             WHERE table_schema = DATABASE() AND table_name = 'stock_bodegas')
     AND NOT EXISTS (SELECT 1 FROM information_schema.statistics
                     WHERE table_schema = DATABASE() AND table_name = 'stock_bodegas'
                       AND index_name IN ('uk_stock_bodegas', 'PRIMARY')) THEN
    DROP TEMPORARY TABLE IF EXISTS upg_stock_dup;
    CREATE TEMPORARY TABLE upg_stock_dup AS
      SELECT s.*
      FROM stock_bodegas s
      JOIN (SELECT numero_bod, tipo_prd, codi_prod, codi_form
            FROM stock_bodegas
            GROUP BY numero_bod, tipo_prd, codi_prod, codi_form
            HAVING COUNT(*) > 1) g
        ON g.numero_bod <=> s.numero_bod AND g.tipo_prd <=> s.tipo_prd
       AND g.codi_prod <=> s.codi_prod AND g.codi_form <=> s.codi_form
      GROUP BY s.numero_bod, s.tipo_prd, s.codi_prod, s.codi_form;
    UPDATE upg_stock_dup d
      SET d.stock = (SELECT SUM(s.stock) FROM stock_bodegas s
                     WHERE s.numero_bod <=> d.numero_bod AND s.tipo_prd <=> d.tipo_prd
                       AND s.codi_prod <=> d.codi_prod AND s.codi_form <=> d.codi_form);
    DELETE s FROM stock_bodegas s
      JOIN upg_stock_dup d
        ON s.numero_bod <=> d.numero_bod AND s.tipo_prd <=> d.tipo_prd
       AND s.codi_prod <=> d.codi_prod AND s.codi_form <=> d.codi_form;
    INSERT INTO stock_bodegas SELECT * FROM upg_stock_dup;
    DROP TEMPORARY TABLE upg_stock_dup;
  END IF;
END$$

-- 2b. The other upserted tables: keep one row per key.
BEGIN NOT ATOMIC
  IF EXISTS (SELECT 1 FROM information_schema.tables
             WHERE table_schema = DATABASE() AND table_name = 'cfg_consumo')
     AND NOT EXISTS (SELECT 1 FROM information_schema.statistics
                     WHERE table_schema = DATABASE() AND table_name = 'cfg_consumo'
                       AND index_name IN ('uk_cfg_consumo_prod', 'PRIMARY')) THEN
    DROP TEMPORARY TABLE IF EXISTS upg_dup;
    CREATE TEMPORARY TABLE upg_dup AS
      SELECT c.* FROM cfg_consumo c
      JOIN (SELECT codi_prod FROM cfg_consumo GROUP BY codi_prod HAVING COUNT(*) > 1) g
        ON g.codi_prod <=> c.codi_prod
      GROUP BY c.codi_prod;
    DELETE c FROM cfg_consumo c JOIN upg_dup d ON c.codi_prod <=> d.codi_prod;
    INSERT INTO cfg_consumo SELECT * FROM upg_dup;
    DROP TEMPORARY TABLE upg_dup;
  END IF;

  IF EXISTS (SELECT 1 FROM information_schema.tables
             WHERE table_schema = DATABASE() AND table_name = 'posicion_observ')
     AND NOT EXISTS (SELECT 1 FROM information_schema.statistics
                     WHERE table_schema = DATABASE() AND table_name = 'posicion_observ'
                       AND index_name IN ('uk_posicion_observ', 'PRIMARY')) THEN
    DROP TEMPORARY TABLE IF EXISTS upg_dup;
    CREATE TEMPORARY TABLE upg_dup AS
      SELECT o.* FROM posicion_observ o
      JOIN (SELECT num_bodega, posicion FROM posicion_observ
            GROUP BY num_bodega, posicion HAVING COUNT(*) > 1) g
        ON g.num_bodega <=> o.num_bodega AND g.posicion <=> o.posicion
      GROUP BY o.num_bodega, o.posicion;
    DELETE o FROM posicion_observ o
      JOIN upg_dup d ON o.num_bodega <=> d.num_bodega AND o.posicion <=> d.posicion;
    INSERT INTO posicion_observ SELECT * FROM upg_dup;
    DROP TEMPORARY TABLE upg_dup;
  END IF;

  IF EXISTS (SELECT 1 FROM information_schema.tables
             WHERE table_schema = DATABASE() AND table_name = 'ctacte_cli_pag_ignorar')
     AND NOT EXISTS (SELECT 1 FROM information_schema.statistics
                     WHERE table_schema = DATABASE() AND table_name = 'ctacte_cli_pag_ignorar'
                       AND index_name IN ('uk_ctacte_cli_pag_ignorar', 'PRIMARY')) THEN
    DROP TEMPORARY TABLE IF EXISTS upg_dup;
    CREATE TEMPORARY TABLE upg_dup AS
      SELECT i.* FROM ctacte_cli_pag_ignorar i
      JOIN (SELECT n_rec_ctacte FROM ctacte_cli_pag_ignorar
            GROUP BY n_rec_ctacte HAVING COUNT(*) > 1) g
        ON g.n_rec_ctacte <=> i.n_rec_ctacte
      GROUP BY i.n_rec_ctacte;
    DELETE i FROM ctacte_cli_pag_ignorar i JOIN upg_dup d ON i.n_rec_ctacte <=> d.n_rec_ctacte;
    INSERT INTO ctacte_cli_pag_ignorar SELECT * FROM upg_dup;
    DROP TEMPORARY TABLE upg_dup;
  END IF;
END$$

-- 2c. Unique keys and 3. indexes of the large tables. Names are those of db/schema/company.sql,
-- so a schema built from it already has every one of them.
BEGIN NOT ATOMIC
  IF EXISTS (SELECT 1 FROM information_schema.tables
             WHERE table_schema = DATABASE() AND table_name = 'stock_bodegas') THEN
    -- (the key may since have become the table's primary key)
    IF NOT EXISTS (SELECT 1 FROM information_schema.statistics
                   WHERE table_schema = DATABASE() AND table_name = 'stock_bodegas'
                     AND index_name = 'PRIMARY') THEN
      ALTER TABLE stock_bodegas
        ADD UNIQUE KEY IF NOT EXISTS uk_stock_bodegas (numero_bod, tipo_prd, codi_prod, codi_form);
    END IF;
    ALTER TABLE stock_bodegas
      ADD KEY IF NOT EXISTS ix_stock_bodegas_item (tipo_prd, codi_prod, codi_form);
  END IF;
  IF EXISTS (SELECT 1 FROM information_schema.tables
             WHERE table_schema = DATABASE() AND table_name = 'cfg_consumo') THEN
    IF NOT EXISTS (SELECT 1 FROM information_schema.statistics
                   WHERE table_schema = DATABASE() AND table_name = 'cfg_consumo'
                     AND index_name = 'PRIMARY') THEN
      ALTER TABLE cfg_consumo
        ADD UNIQUE KEY IF NOT EXISTS uk_cfg_consumo_prod (codi_prod);
    END IF;
  END IF;
  IF EXISTS (SELECT 1 FROM information_schema.tables
             WHERE table_schema = DATABASE() AND table_name = 'posicion_observ') THEN
    IF NOT EXISTS (SELECT 1 FROM information_schema.statistics
                   WHERE table_schema = DATABASE() AND table_name = 'posicion_observ'
                     AND index_name = 'PRIMARY') THEN
      ALTER TABLE posicion_observ
        ADD UNIQUE KEY IF NOT EXISTS uk_posicion_observ (num_bodega, posicion);
    END IF;
  END IF;
  IF EXISTS (SELECT 1 FROM information_schema.tables
             WHERE table_schema = DATABASE() AND table_name = 'ctacte_cli_pag_ignorar') THEN
    IF NOT EXISTS (SELECT 1 FROM information_schema.statistics
                   WHERE table_schema = DATABASE() AND table_name = 'ctacte_cli_pag_ignorar'
                     AND index_name = 'PRIMARY') THEN
      ALTER TABLE ctacte_cli_pag_ignorar
        ADD UNIQUE KEY IF NOT EXISTS uk_ctacte_cli_pag_ignorar (n_rec_ctacte);
    END IF;
  END IF;
  IF EXISTS (SELECT 1 FROM information_schema.tables
             WHERE table_schema = DATABASE() AND table_name = 'mov_stock') THEN
    ALTER TABLE mov_stock
      ADD KEY IF NOT EXISTS ix_mov_stock_item (tipo_prd, codi_prod, numero_bod, codi_form),
      ADD KEY IF NOT EXISTS ix_mov_stock_fecha (fecha_doc),
      ADD KEY IF NOT EXISTS ix_mov_stock_doc (tipo_doc, nume_doc);
  END IF;
  IF EXISTS (SELECT 1 FROM information_schema.tables
             WHERE table_schema = DATABASE() AND table_name = 'vales') THEN
    ALTER TABLE vales
      ADD KEY IF NOT EXISTS ix_vales_folio (nume_folio),
      ADD KEY IF NOT EXISTS ix_vales_fecha (fecha_prod),
      ADD KEY IF NOT EXISTS ix_vales_prod (codi_prod, codi_form),
      ADD KEY IF NOT EXISTS ix_vales_insu (tipo_insu, codi_insu),
      ADD KEY IF NOT EXISTS ix_vales_pedido (n_pedido);
  END IF;
  IF EXISTS (SELECT 1 FROM information_schema.tables
             WHERE table_schema = DATABASE() AND table_name = 'trfbodc') THEN
    ALTER TABLE trfbodc
      ADD KEY IF NOT EXISTS ix_trfbodc_estado (c_estado),
      ADD KEY IF NOT EXISTS ix_trfbodc_fecha (fecha),
      ADD KEY IF NOT EXISTS ix_trfbodc_orden (n_orden);
  END IF;
  IF EXISTS (SELECT 1 FROM information_schema.tables
             WHERE table_schema = DATABASE() AND table_name = 'trfbodi') THEN
    ALTER TABLE trfbodi
      ADD KEY IF NOT EXISTS ix_trfbodi_transfer (n_transfer, tipo_prd, codi_prod, codi_form),
      ADD KEY IF NOT EXISTS ix_trfbodi_item (tipo_prd, codi_prod, codi_form);
  END IF;
  IF EXISTS (SELECT 1 FROM information_schema.tables
             WHERE table_schema = DATABASE() AND table_name = 'pedidoi') THEN
    ALTER TABLE pedidoi
      ADD KEY IF NOT EXISTS ix_pedidoi_item (n_pedido, codi_prod, codi_form, f_ventas),
      ADD KEY IF NOT EXISTS ix_pedidoi_prod (codi_prod, codi_form),
      ADD KEY IF NOT EXISTS ix_pedidoi_programa (n_programa);
  END IF;
  IF EXISTS (SELECT 1 FROM information_schema.tables
             WHERE table_schema = DATABASE() AND table_name = 'pedidoa') THEN
    ALTER TABLE pedidoa
      ADD KEY IF NOT EXISTS ix_pedidoa_transfer (n_transfer),
      ADD KEY IF NOT EXISTS ix_pedidoa_pedido (n_pedido, codi_prod, codi_form, f_ventas);
  END IF;
  IF EXISTS (SELECT 1 FROM information_schema.tables
             WHERE table_schema = DATABASE() AND table_name = 'ensayos_ingresos') THEN
    ALTER TABLE ensayos_ingresos
      ADD KEY IF NOT EXISTS ix_ensayos_ingresos_item (codi_ensayo, tipo_prod, codi_prod, codi_form, tipo_ensayo),
      ADD KEY IF NOT EXISTS ix_ensayos_ingresos_prod (tipo_prod, codi_prod, codi_form),
      ADD KEY IF NOT EXISTS ix_ensayos_ingresos_fecha (fecha),
      ADD KEY IF NOT EXISTS ix_ensayos_ingresos_orden (num_orden_produc);
  END IF;
  IF EXISTS (SELECT 1 FROM information_schema.tables
             WHERE table_schema = DATABASE() AND table_name = 'accesos') THEN
    ALTER TABLE accesos
      ADD KEY IF NOT EXISTS ix_accesos_usuario (usuario, horario),
      ADD KEY IF NOT EXISTS ix_accesos_horario (horario);
  END IF;
  IF EXISTS (SELECT 1 FROM information_schema.tables
             WHERE table_schema = DATABASE() AND table_name = 'formulas') THEN
    ALTER TABLE formulas
      ADD KEY IF NOT EXISTS ix_formulas_sale (prd_sale, orden),
      ADD KEY IF NOT EXISTS ix_formulas_buy (prd_buy, codi_form);
  END IF;
  IF EXISTS (SELECT 1 FROM information_schema.tables
             WHERE table_schema = DATABASE() AND table_name = 'formulas_log') THEN
    ALTER TABLE formulas_log
      ADD KEY IF NOT EXISTS ix_formulas_log_sale (prd_sale, fecha, hora);
  END IF;
  IF EXISTS (SELECT 1 FROM information_schema.tables
             WHERE table_schema = DATABASE() AND table_name = 'invent_itm') THEN
    ALTER TABLE invent_itm
      ADD KEY IF NOT EXISTS ix_invent_itm_inventario (n_inventario, codi_prod, codi_form);
  END IF;
END$$

DELIMITER ;

SET SESSION sql_notes = @upg_sql_notes;
