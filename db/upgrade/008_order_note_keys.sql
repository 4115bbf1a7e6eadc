-- An order note holds an item (product, formula, sales date) at most once: its items get a unique
-- key, so that an item added twice, or changed into a copy of another, is refused by the server
-- ("Item repetido - Verifique"). Items an old installation repeats become the first of them,
-- holding their quantities added; the unique key replaces the plain item key.
-- Run it after 005_transfer_line_keys.sql and before 099_table_keys.sql, with the company schema
-- as the default schema:
--   mariadb <schema> < 008_order_note_keys.sql
-- It can be run any number of times; a schema built from db/schema/company.sql is not changed.
-- A schema without the table is skipped.

SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION';
SET @upg_sql_notes = @@session.sql_notes;
SET SESSION sql_notes = 0;

DELIMITER $$

BEGIN NOT ATOMIC
  IF EXISTS (SELECT 1 FROM information_schema.tables
             WHERE table_schema = DATABASE() AND table_name = 'pedidoi') THEN
    IF NOT EXISTS (SELECT 1 FROM information_schema.statistics
                   WHERE table_schema = DATABASE() AND table_name = 'pedidoi'
                     AND index_name = 'uk_pedidoi_item') THEN
      DROP TEMPORARY TABLE IF EXISTS upg_dup;
      CREATE TEMPORARY TABLE upg_dup AS
        SELECT MIN(n_registro) AS keep, n_pedido, codi_prod, codi_form, f_ventas,
               SUM(solicitado) AS solicitado, SUM(ent_produc) AS ent_produc,
               SUM(ent_client) AS ent_client
        FROM pedidoi
        GROUP BY n_pedido, codi_prod, codi_form, f_ventas
        HAVING COUNT(*) > 1;
      UPDATE pedidoi x JOIN upg_dup d ON d.keep = x.n_registro
        SET x.solicitado = d.solicitado, x.ent_produc = d.ent_produc,
            x.ent_client = d.ent_client;
      DELETE x FROM pedidoi x JOIN upg_dup d
        ON d.n_pedido = x.n_pedido AND d.codi_prod = x.codi_prod
       AND d.codi_form = x.codi_form AND d.f_ventas = x.f_ventas AND x.n_registro <> d.keep;
      DROP TEMPORARY TABLE upg_dup;
      ALTER TABLE pedidoi
        ADD UNIQUE KEY uk_pedidoi_item (n_pedido, codi_prod, codi_form, f_ventas);
    END IF;
    ALTER TABLE pedidoi DROP KEY IF EXISTS ix_pedidoi_item;
  END IF;
END$$

DELIMITER ;

SET SESSION sql_notes = @upg_sql_notes;
