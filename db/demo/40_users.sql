-- Demo data: more users of company 999 (schema test), each with a different set of permissions,
-- for the users screen and the permission tests. Loaded after the other demo files, with no
-- default schema. Every password is demo1234.

SET NAMES utf8mb4;
SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION';

-- administers users and nothing else: opens "Usuarios" without the supervisor password
INSERT INTO test.usuarios SET
  usuario = 'admusuarios', nombre = 'Administradora de Usuarios', mail = 'admin@orvan.test',
  password_md5 = md5('demo1234'), l_activo = 1, acc_sistema_orvan = 1, acc_admin_usuarios = 1;

-- warehouse work, granted per warehouse
INSERT INTO test.usuarios SET
  usuario = 'bodeguero', nombre = 'Bodeguero Central', mail = 'bodega@orvan.test',
  password_md5 = md5('demo1234'), l_activo = 1, acc_sistema_orvan = 1,
  acc_ver_productos = 1, acc_ver_insumos = 1, acc_ver_transferencias = 1,
  acc_add_transferencias = '1,3', acc_conf_transferencias = '3',
  acc_ver_toma_inventario = '1,2,3', acc_add_toma_inventario = '1',
  acc_add_ajustes_stk = '1,2', acc_mail_aviso_transfer = '1';

-- laboratory: formulas and tests
INSERT INTO test.usuarios SET
  usuario = 'laboratorio', nombre = 'Laboratorio de Calidad', mail = 'lab@orvan.test',
  password_md5 = md5('demo1234'), l_activo = 1, acc_sistema_orvan = 1,
  acc_ver_productos = 1, acc_ver_insumos = 1, acc_ver_formulas = 1, acc_edit_formulas = 1,
  acc_ver_ordenes_produccion = 1, acc_ver_ensayos = 1, acc_add_ensayos = 1,
  acc_cfg_ensayos = 1, acc_mod_ensayos = 1, acc_mail_orden_de_produccion = 1;

-- sales: customers within limits
INSERT INTO test.usuarios SET
  usuario = 'vendedor', nombre = 'Vendedor Zona Sur', mail = 'ventas@orvan.test',
  password_md5 = md5('demo1234'), l_activo = 1, acc_sistema_orvan = 1, acc_sistema_ventas2 = 1,
  acc_ver_ctasctes = 1, acc_ver_condvtas = 1, acc_mod_nivel_condvta = 1,
  nivel_condvta_otorgable = 3, acc_mod_credito_cliente = 1, max_credito_otorgable = 5000000,
  acc_plazo_vencido = 30, acc_activa_cliente = 1, acc_autoriza_ventas = 1,
  tipo_user_adquisiciones = '1';
