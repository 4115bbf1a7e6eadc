-- Demo data: company 999 (schema test), enough to log in and use every screen.
-- Loaded with no default schema: every table is named with its schema.
-- Logins: demo / demo1234 (every permission), sinpermiso / demo1234 (may only log in),
-- inactivo / demo1234 (inactive). Supervisor password: clave99.

SET NAMES utf8mb4;
SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION';

-- parameters: the installed version, mail switched off
INSERT INTO test.paramet (version_sistema_orvan, dif_horaria_servidor, clave_maestra,
    desactivar_envios_mail, enviar_mail_log, mail_log, famil_c, subfa_c, produ_c, fech_cst, num_vales)
  VALUES ('0706230906', 0, 'clave99', 1, 0, '', 1, 2, 6, '2026-11-30', 0);

-- permission catalogue: one active row per permission column of usuarios
INSERT INTO test.nombre_accesos (cod_acceso, des_acceso, l_activo) VALUES
  ('acc_sistema_orvan', 'Acceso al sistema ORVAN', 1),
  ('acc_sistema_vales', 'Acceso al sistema de vales', 1),
  ('acc_sistema_marcajes3', 'Acceso al sistema de marcajes', 1),
  ('acc_sistema_adquisiciones', 'Acceso al sistema de adquisiciones', 1),
  ('acc_sistema_ventas2', 'Acceso al sistema de ventas', 1),
  ('acc_sistema_vales_off_line', 'Acceso al sistema de vales fuera de línea', 1),
  ('l_full_accesos', 'Todos los accesos', 1),
  ('l_anular_mail', 'No recibir avisos por correo', 1),
  ('acc_ver_ctasctes', 'Ver cuentas corrientes de clientes', 1),
  ('acc_ver_condvtas', 'Ver condiciones de venta', 1),
  ('acc_add_condvtas', 'Modificar condiciones de venta', 1),
  ('acc_deb_cre_interno_ventas', 'Débitos y créditos internos de ventas', 1),
  ('acc_ver_orden_compra', 'Ver órdenes de compra', 1),
  ('acc_add_orden_compra', 'Crear órdenes de compra', 1),
  ('acc_ver_fact_compra', 'Ver facturas de compra', 1),
  ('acc_add_fact_compra', 'Ingresar facturas de compra', 1),
  ('acc_ver_ctasctes_pro', 'Ver cuentas corrientes de proveedores', 1),
  ('acc_trans_cmp', 'Transacciones de compras', 1),
  ('acc_deb_cre_interno_compras', 'Débitos y créditos internos de compras', 1),
  ('acc_ver_productos', 'Ver productos', 1),
  ('acc_add_productos', 'Agregar y modificar productos', 1),
  ('acc_ver_insumos', 'Ver insumos', 1),
  ('acc_add_insumos', 'Agregar y modificar insumos', 1),
  ('acc_mail_nuevos_productos', 'Recibir aviso de productos nuevos', 1),
  ('acc_ver_notas_pedidos', 'Ver notas de pedido', 1),
  ('acc_add_notas_pedidos', 'Crear y modificar notas de pedido', 1),
  ('acc_enviar_nota_pedido', 'Enviar notas de pedido a producción', 1),
  ('acc_enviar_fechas_prod', 'Enviar fechas de producción', 1),
  ('acc_add_cambios_pedidos', 'Solicitar cambios en pedidos', 1),
  ('acc_conf_cambios_pedidos', 'Confirmar cambios en pedidos', 1),
  ('acc_del_cambios_pedidos', 'Eliminar cambios en pedidos', 1),
  ('acc_conf_formulas_pedidos', 'Confirmar fórmulas de pedidos', 1),
  ('acc_ventas_pedido_cumplido', 'Declarar pedido cumplido (ventas)', 1),
  ('acc_produc_pedido_cumplido', 'Declarar pedido cumplido (producción)', 1),
  ('acc_conf_transf_no_asignadas', 'Confirmar transferencias no asignadas', 1),
  ('acc_mail_transfer_bod', 'Recibir aviso de transferencias confirmadas', 1),
  ('acc_mail_aviso_transfer', 'Recibir aviso de transferencias por bodega', 1),
  ('acc_mail_cambios_pedidos', 'Recibir aviso de cambios en pedidos', 1),
  ('acc_mail_notas_pedidos', 'Recibir aviso de notas de pedido', 1),
  ('acc_mail_pedido_cumplido', 'Recibir aviso de pedido cumplido', 1),
  ('acc_mail_fechas_produc', 'Recibir aviso de fechas de producción', 1),
  ('acc_mail_conf_formulas', 'Recibir aviso de fórmulas confirmadas', 1),
  ('acc_mail_asignaciones', 'Recibir aviso de asignaciones a pedidos', 1),
  ('acc_ver', 'Ver vales de producción', 1),
  ('acc_ingreso', 'Ingresar vales de producción', 1),
  ('acc_confirma', 'Confirmar vales de producción', 1),
  ('acc_ver_transferencias', 'Ver transferencias entre bodegas', 1),
  ('acc_add_transferencias', 'Crear transferencias (bodegas de origen)', 1),
  ('acc_conf_transferencias', 'Confirmar transferencias (bodegas de destino)', 1),
  ('acc_ver_toma_inventario', 'Ver tomas de inventario (bodegas)', 1),
  ('acc_add_toma_inventario', 'Crear y procesar inventarios (bodegas)', 1),
  ('acc_add_ajustes_stk', 'Ajustar stock (bodegas)', 1),
  ('acc_conf_mov_stock', 'Confirmar movimientos de stock', 1),
  ('acc_ver_formulas', 'Ver fórmulas', 1),
  ('acc_edit_formulas', 'Modificar fórmulas', 1),
  ('acc_mail_orden_de_produccion', 'Recibir aviso de órdenes de producción', 1),
  ('acc_ver_ordenes_produccion', 'Ver órdenes de producción', 1),
  ('acc_add_ordenes_produccion', 'Crear órdenes de producción', 1),
  ('acc_ver_ensayos', 'Ver ensayos de laboratorio', 1),
  ('acc_add_ensayos', 'Ingresar ensayos y control de calidad', 1),
  ('acc_cfg_ensayos', 'Configurar ensayos', 1),
  ('acc_mod_ensayos', 'Modificar ensayos', 1),
  ('acc_ver_actividades', 'Ver actividades', 1),
  ('acc_add_actividades', 'Agregar y modificar actividades', 1),
  ('acc_ver_puntajes', 'Ver puntajes', 1),
  ('acc_add_puntajes', 'Modificar puntajes', 1),
  ('acc_ver_grados_dificultad', 'Ver grados de dificultad', 1),
  ('acc_add_grados_dificultad', 'Modificar grados de dificultad', 1),
  ('acc_ver_grupos_trabajo', 'Ver grupos de trabajo', 1),
  ('acc_add_grupos_trabajo', 'Modificar grupos de trabajo', 1),
  ('acc_ver_costos', 'Ver costos', 1),
  ('acc_ver_monedas', 'Ver monedas', 1),
  ('acc_add_monedas', 'Modificar monedas y cambios', 1),
  ('acc_cost_ins', 'Costos de insumos', 1),
  ('acc_modif_costo_insumo', 'Modificar costo de insumos', 1),
  ('acc_calcular_costos', 'Calcular costos', 1),
  ('acc_ver_tablas_codificacion', 'Ver tablas de codificación', 1),
  ('acc_add_tablas_codificacion', 'Modificar tablas de codificación', 1),
  ('acc_ver_programas_produccion', 'Ver programas de producción', 1),
  ('acc_add_programas_produccion', 'Crear programas de producción', 1),
  ('acc_config_marcajes', 'Configurar reloj control', 1),
  ('acc_add_manual_marcajes', 'Ingresar marcajes manuales', 1),
  ('acc_del_reloj_marcajes', 'Eliminar marcajes del reloj', 1),
  ('acc_add_asignaciones_marcajes', 'Asignar marcajes', 1),
  ('acc_autoasignaciones_marcajes', 'Autoasignar marcajes', 1),
  ('acc_mod_nivel_condvta', 'Cambiar nivel de condición de venta a clientes', 1),
  ('acc_mod_credito_cliente', 'Cambiar crédito de clientes', 1),
  ('acc_activa_cliente', 'Activar y desactivar clientes', 1),
  ('acc_autoriza_ventas', 'Autorizar ventas', 1),
  ('acc_mail_autoriza_ventas', 'Recibir aviso de ventas autorizadas', 1),
  ('acc_admin_usuarios', 'Administrar usuarios', 1);

-- users
INSERT INTO test.usuarios SET
  usuario = 'demo', nombre = 'Usuario Demo', mail = 'demo@orvan.test',
  password_md5 = md5('demo1234'), l_activo = 1, l_full_accesos = 1, l_anular_mail = 0,
  tipo_user_adquisiciones = '0', max_credito_otorgable = -1, nivel_condvta_otorgable = -1,
  acc_plazo_vencido = -1,
  acc_sistema_orvan = 1, acc_sistema_vales = 1, acc_sistema_marcajes3 = 1,
  acc_sistema_adquisiciones = 1, acc_sistema_ventas2 = 1, acc_sistema_vales_off_line = 1,
  acc_ver_ctasctes = 1, acc_ver_condvtas = 1, acc_add_condvtas = 1,
  acc_deb_cre_interno_ventas = 1, acc_ver_orden_compra = 1, acc_add_orden_compra = 1,
  acc_ver_fact_compra = 1, acc_add_fact_compra = 1, acc_ver_ctasctes_pro = 1,
  acc_trans_cmp = 1, acc_deb_cre_interno_compras = 1, acc_ver_productos = 1,
  acc_add_productos = 1, acc_ver_insumos = 1, acc_add_insumos = 1,
  acc_mail_nuevos_productos = 1, acc_ver_notas_pedidos = 1, acc_add_notas_pedidos = 1,
  acc_enviar_nota_pedido = 1, acc_enviar_fechas_prod = 1, acc_add_cambios_pedidos = 1,
  acc_conf_cambios_pedidos = 1, acc_del_cambios_pedidos = 1, acc_conf_formulas_pedidos = 1,
  acc_ventas_pedido_cumplido = 1, acc_produc_pedido_cumplido = 1, acc_conf_transf_no_asignadas = 1,
  acc_mail_transfer_bod = 1, acc_mail_cambios_pedidos = 1, acc_mail_notas_pedidos = 1,
  acc_mail_pedido_cumplido = 1, acc_mail_fechas_produc = 1, acc_mail_conf_formulas = 1,
  acc_mail_asignaciones = 1, acc_ver = 1, acc_ingreso = 1,
  acc_confirma = 1, acc_ver_transferencias = 1, acc_conf_mov_stock = 1,
  acc_ver_formulas = 1, acc_edit_formulas = 1, acc_mail_orden_de_produccion = 1,
  acc_ver_ordenes_produccion = 1, acc_add_ordenes_produccion = 1, acc_ver_ensayos = 1,
  acc_add_ensayos = 1, acc_cfg_ensayos = 1, acc_mod_ensayos = 1,
  acc_ver_actividades = 1, acc_add_actividades = 1, acc_ver_puntajes = 1,
  acc_add_puntajes = 1, acc_ver_grados_dificultad = 1, acc_add_grados_dificultad = 1,
  acc_ver_grupos_trabajo = 1, acc_add_grupos_trabajo = 1, acc_ver_costos = 1,
  acc_ver_monedas = 1, acc_add_monedas = 1, acc_cost_ins = 1,
  acc_modif_costo_insumo = 1, acc_calcular_costos = 1, acc_ver_tablas_codificacion = 1,
  acc_add_tablas_codificacion = 1, acc_ver_programas_produccion = 1, acc_add_programas_produccion = 1,
  acc_config_marcajes = 1, acc_add_manual_marcajes = 1, acc_del_reloj_marcajes = 1,
  acc_add_asignaciones_marcajes = 1, acc_autoasignaciones_marcajes = 1, acc_mod_nivel_condvta = 1,
  acc_mod_credito_cliente = 1, acc_activa_cliente = 1, acc_autoriza_ventas = 1,
  acc_mail_autoriza_ventas = 1, acc_admin_usuarios = 1,
  acc_mail_aviso_transfer = '1,2,3,4,5', acc_add_transferencias = '1,2,3,4,5',
  acc_conf_transferencias = '1,2,3,4,5', acc_ver_toma_inventario = '1,2,3,4,5',
  acc_add_toma_inventario = '1,2,3,4,5', acc_add_ajustes_stk = '1,2,3,4,5';

INSERT INTO test.usuarios SET
  usuario = 'sinpermiso', nombre = 'Usuario Sin Permisos', mail = '',
  password_md5 = md5('demo1234'), l_activo = 1, acc_sistema_orvan = 1;

INSERT INTO test.usuarios SET
  usuario = 'inactivo', nombre = 'Usuario Inactivo', mail = '',
  password_md5 = md5('demo1234'), l_activo = 0, acc_sistema_orvan = 1;

-- warehouses: central (serves order notes), production (vouchers), dispatch with quality
-- control, the batch warehouse, and an old one no longer in use
INSERT INTO test.bodegas (numero_bod, nombre_bod, l_activo, l_pedidos, l_vales, l_ctrl_calidad,
    l_posiciones, categoria, l_autoinventario_prd, l_autoinventario_ins) VALUES
  (1, 'Bodega Central',          1, 1, 0, 0, 1, '',       1, 1),
  (2, 'Bodega Producción',       1, 0, 1, 0, 0, '',       0, 1),
  (3, 'Bodega Despacho',         1, 1, 0, 1, 1, '',       1, 0),
  (4, 'Bodega Quilor',           1, 0, 0, 0, 0, 'Quilor', 0, 0),
  (5, 'Bodega Antigua Coronel',  0, 0, 0, 0, 0, '',       0, 0);

-- currencies
INSERT INTO test.tablas (tipo_tabla, codigo_tab, codi_tabla, nombre_tab, valor_tab) VALUES
  ('2', 1, '', 'Pesos', 0),
  ('2', 2, '', 'Dólar', 0),
  ('2', 3, '', 'Euro', 0);

-- work groups (valor_tab = currency of the bonus)
INSERT INTO test.tablas (tipo_tabla, codigo_tab, codi_tabla, nombre_tab, valor_tab) VALUES
  ('4', 1, '', 'Mantención', 1),
  ('4', 9, '', 'Operarios de producción', 1);

-- document types of the stock movements ("0" to "9" and "A" belong to the system) and the
-- adjustment types. "R" must be reversed later (codigo_tab not 0).
INSERT INTO test.tablas (tipo_tabla, codigo_tab, codi_tabla, nombre_tab, valor_tab) VALUES
  ('5', 0, '0', 'Factura', 0),
  ('5', 0, '1', 'Boleta', 0),
  ('5', 0, '2', 'Guía de despacho', 0),
  ('5', 0, '3', 'Nota de crédito', 0),
  ('5', 0, '4', 'Nota de débito', 0),
  ('5', 0, '5', 'Factura de compra', 0),
  ('5', 0, '6', 'Transferencia', 0),
  ('5', 0, '7', 'Ingreso producción', 0),
  ('5', 0, '8', 'Consumo producción', 0),
  ('5', 0, '9', 'Factura de exportación', 0),
  ('5', 0, 'A', 'Autoajuste inventario', 0),
  ('5', 0, 'P', 'Consumo pañol', 0),
  ('5', 0, 'S', 'Generación de lotes', 0),
  ('5', 0, 'B', 'Ajuste por merma', 0),
  ('5', 0, 'C', 'Ajuste por rotura', 0),
  ('5', 0, 'D', 'Ajuste por muestras', 0),
  ('5', 1, 'R', 'Préstamo con reversa', 0);

-- criticality levels of the replenishment settings (valor_tab = sort order)
INSERT INTO test.tablas (tipo_tabla, codigo_tab, codi_tabla, nombre_tab, valor_tab) VALUES
  ('B', 0, 'A', 'Alta', 1),
  ('B', 0, 'M', 'Media', 2),
  ('B', 0, 'B', 'Baja', 3);

-- exchange rates (the local currency has its rate of 1 too)
INSERT INTO test.cambios (codigo_c, fecha_c, valor_c) VALUES
  (1, '2026-10-01', 1.00),
  (2, '2026-10-01', 945.30), (2, '2026-11-02', 952.10), (2, '2026-12-01', 948.75),
  (3, '2026-10-01', 1095.40), (3, '2026-11-02', 1101.20), (3, '2026-12-01', 1098.60);

-- product classification: one family with one subfamily, material, format, mesh,
-- process and packaging
INSERT INTO test.familias (codi_familia, codi_subfamilia, descripcion, tipo_estado, codi_espejo,
    codi_espejo_insumos, tipo_formato) VALUES
  ('1', '00', 'LADRILLOS REFRACTARIOS', 'T', '', '', ''),
  ('1', '01', 'Ladrillos sílico-aluminosos', '', '', '', 'F');
INSERT INTO test.tipo_material (codi_familia, codi_subfamilia, codi_material, descripcion) VALUES
  ('1', '01', '01', 'Alta alúmina');
INSERT INTO test.formatos (codi_formato, nombre_formato, am, bm, cm, ai, bi, ci, volumen_dm) VALUES
  ('01', 'Recto 230 x 114 x 65', 230, 114, 65, '9', '4 1/2', '2 1/2', 1.7043);
INSERT INTO test.mallas (codi_malla, nombre_malla) VALUES ('A', 'Malla 4 mm');
INSERT INTO test.procesos (codi_proceso, nombre_proceso) VALUES ('1', 'Prensado y cocido');
INSERT INTO test.embalajes (codi_embalaje, codi_subembalaje, descripcion) VALUES
  ('1', '0', 'Pallet'),
  ('1', '1', 'Pallet retractilado');
INSERT INTO test.familias_insumos (codi_familia, codi_subfamilia, codi_subsub_familia,
    descripcion, tipo_formato) VALUES
  ('1', '0', '0', 'MATERIAS PRIMAS', ''),
  ('1', '1', '0', 'Arcillas y chamotas', ''),
  ('1', '2', '0', 'Aditivos', '');

-- inputs with their headings, and activities (codes beginning with 9).
-- 910000036 is the fixed second component of every batch formula.
INSERT INTO test.prodcmp (codi_prod, desc_prod, unid_med, impuesto, moneda, prec_comp, cuenta,
    l_activo, codigo_origen, l_ctrl_stk) VALUES
  ('100000000', 'MATERIAS PRIMAS',                 '',   0, 1, '0',        0,   1, '', 0),
  ('101000000', 'ARCILLAS Y CHAMOTAS',             '',   0, 1, '0',        0,   1, '', 0),
  ('101000001', 'Arcilla refractaria',             'KG', 1, 1, '125,50',   110, 1, 'N', 1),
  ('101000002', 'Chamota 3 mm',                    'KG', 1, 2, '0.35',     110, 1, 'I', 1),
  ('102000000', 'ADITIVOS',                        '',   0, 1, '0',        0,   1, '', 0),
  ('102000001', 'Ligante fenólico',                'LT', 1, 2, '2,15',     110, 1, 'I', 1),
  ('900000000', 'ACTIVIDADES',                     '',   0, 3, '0',        0,   1, '', 0),
  ('901000000', 'MOLDEO',                          '',   0, 3, '0',        0,   1, '', 0),
  ('901000001', 'Prensado de ladrillos',           'UN', 0, 3, '  0.5000', 0,   1, '', 0),
  ('910000000', 'LABORATORIO',                     '',   0, 3, '0',        0,   1, '', 0),
  ('910000036', 'Análisis de lote',                'UN', 0, 3, '  0.0000', 0,   1, '', 0);

-- an alternative unit of an input, and the kind of work and group points of the activity
INSERT INTO test.unidmed (codi_prod, codi_unid, desc_unid, equi_unid, prec_unid, cod_dificultad) VALUES
  ('101000001', 'SACO',   'Saco de 25 kg',   25, 3137.5, ''),
  ('901000001', 'PRE   ', 'Prensado manual', 1,  100,    ''),
  ('901000001', 'PRE  9', '',                100, 1.5,   '01');

INSERT INTO test.grados_dificultad (cod_dificultad, des_dificultad, n_factor, observ) VALUES
  ('01', 'Normal', 1.0000, ''),
  ('02', 'Difícil', 1.2500, 'Piezas de forma');

INSERT INTO test.primas (codi_grupo, puntaje, prima) VALUES
  ('  9', 100, 15000),
  ('  9', 200, 35000);

-- a product with its standard formula and an alternative one
INSERT INTO test.prodvtas (codi_prod, codi_form, desc_prod, desc_form, unid_med, cantidad, moneda,
    cuenta, impuesto, peso, codi_form_rel, costo_cst, l_activo, l_vigente, l_ctrl_stk) VALUES
  ('101010110', '   ', 'Ladrillo alta alúmina recto', 'Fórmula estándar', 'UN', 1, 1, 310, '1',
   3.45, '---', 850.0000, 1, 1, 1),
  ('101010110', 'A01', 'Ladrillo alta alúmina recto', 'Fórmula con más chamota', 'UN', 1, 1, 310, '1',
   3.45, '---', 0, 1, 0, 1);

INSERT INTO test.formulas (prd_sale, prd_buy, tipo_prd, codi_form, consumo, orden) VALUES
  ('101010110   ', '101000001', 'I', '', 2.5000, 1),
  ('101010110   ', '101000002', 'I', '', 1.2000, 2),
  ('101010110   ', '102000001', 'I', '', 0.0500, 3),
  ('101010110   ', '901000001', 'I', '', 1.0000, 4),
  ('101010110A01', '101000001', 'I', '', 2.0000, 1),
  ('101010110A01', '101000002', 'I', '', 1.7000, 2),
  ('101010110A01', '102000001', 'I', '', 0.0500, 3),
  ('101010110A01', '901000001', 'I', '', 1.0000, 4);

-- production operators (group 9)
INSERT INTO test.operario (codi_oper, nom_oper, tipo_oper, codi_grupo, ope_activo) VALUES
  (1, 'Juan Pérez',     'O', 9, 1),
  (2, 'María González', 'O', 9, 1),
  (3, 'Pedro Muñoz',    'O', 9, 0);

-- laboratory test type
INSERT INTO test.ensayos_configuracion SET
  codi_ensayo = 'DEN', desc_ensayo = 'Densidad y porosidad',
  desc_medicion_1 = 'Densidad aparente', desc_unidmed_1 = 'g/cm3', cant_enteros_1 = 1, cant_decimales_1 = 2,
  desc_medicion_2 = 'Porosidad', desc_unidmed_2 = '%', cant_enteros_2 = 2, cant_decimales_2 = 1;

-- sales side: salesman, sales conditions, one customer, one supplier
INSERT INTO test.vendedor (c_vendedor, n_vendedor, l_activo) VALUES
  ('01', 'Carlos Rojas', 1);
INSERT INTO test.condvtas (c_condvta, c_descrip, n_nivel, n_dias, l_activo) VALUES
  ('001', 'Contado', 0, 0, 1),
  ('030', 'Crédito 30 días', 1, 30, 1),
  ('060', 'Crédito 60 días', 2, 60, 1);
INSERT INTO test.cliente (numero_cl, digito_cl, rut_cl, sucur_cl, nombre_cl, giro_cl, direcc_cl,
    comuna_cl, ciudad_cl, fono_cl, email_cl, cta_cont, c_condvta, lim_credit, n_nivel, c_vendedor,
    l_activo) VALUES
  ('76123456', '0', '76123456-0', '', 'Constructora Andina Ltda.', 'Construcción',
   'Av. Los Carrera 1234', 'Concepción', 'Concepción', '41 2345678', 'compras@andina.cl', 110,
   '030', 5000000, 1, '01', 1);
INSERT INTO test.provee (codigo_pr, nombre_pr) VALUES
  ('96543210-K', 'Minera Arcillas del Sur S.A.');
