-- Demo data: mail notices of company 999 (schema test) go to the demo's own mail server
-- (scripts/db starts it; every message it accepts is kept as a file in the working folder's
-- mail/ folder). Loaded last, with no default schema. The test fixture leaves this file out:
-- its scratch companies keep mail switched off.

SET NAMES utf8mb4;
SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION';

UPDATE test.paramet SET desactivar_envios_mail = 0, enviar_mail_log = 0, mail_log = '';

-- Who triggers a notice never receives it, so every kind of notice has a subscriber besides the
-- demo login: whatever the demo login does, someone is told.
UPDATE test.usuarios SET acc_mail_notas_pedidos = 1, acc_mail_conf_formulas = 1,
    acc_mail_cambios_pedidos = 1, acc_mail_orden_de_produccion = 1,
    acc_mail_nuevos_productos = 1
  WHERE usuario = 'laboratorio';
UPDATE test.usuarios SET acc_mail_fechas_produc = 1, acc_mail_pedido_cumplido = 1,
    acc_mail_conf_formulas = 1, acc_mail_asignaciones = 1
  WHERE usuario = 'vendedor';
UPDATE test.usuarios SET acc_mail_transfer_bod = 1, acc_mail_asignaciones = 1,
    acc_mail_aviso_transfer = '1,2,3,4'
  WHERE usuario = 'bodeguero';
