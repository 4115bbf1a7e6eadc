-- Tables of one company schema.
-- Applied to every company schema and to the scratch schemas of the tests, always with the
-- target schema selected as the default one: no schema name appears below.
-- Text is latin1 (Windows-1252 in practice) with a PAD SPACE collation, so codes compare equal
-- with or without trailing blanks. Every boolean is TINYINT(1), and TINYINT is used for nothing else.
-- Zero dates are valid values here ("no date"), so the session must not reject them.

SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION';

-- ---------------------------------------------------------------------------------------------
-- Users, permissions, access log, company parameters
-- ---------------------------------------------------------------------------------------------

-- one row per login: password digest, limits, one column per permission and the pictures.
-- Warehouse permissions hold a comma list of warehouse numbers (NULL = none).
CREATE TABLE usuarios (
  usuario VARCHAR(15) NOT NULL DEFAULT '',
  nombre VARCHAR(40) NOT NULL DEFAULT '',
  mail VARCHAR(50) NOT NULL DEFAULT '',
  passmail VARCHAR(30) NOT NULL DEFAULT '',
  password_md5 VARCHAR(32) NOT NULL DEFAULT '',
  l_activo TINYINT(1) NOT NULL DEFAULT 0,
  l_full_accesos TINYINT(1) NOT NULL DEFAULT 0,
  l_anular_mail TINYINT(1) NOT NULL DEFAULT 0,
  tipo_user_adquisiciones CHAR(1) NOT NULL DEFAULT '0',
  max_credito_otorgable INT NOT NULL DEFAULT 0,
  nivel_condvta_otorgable INT NOT NULL DEFAULT 0,
  acc_plazo_vencido INT NOT NULL DEFAULT 0,
  acc_sistema_orvan TINYINT(1) NOT NULL DEFAULT 0,
  acc_sistema_vales TINYINT(1) NOT NULL DEFAULT 0,
  acc_sistema_marcajes3 TINYINT(1) NOT NULL DEFAULT 0,
  acc_sistema_adquisiciones TINYINT(1) NOT NULL DEFAULT 0,
  acc_sistema_ventas2 TINYINT(1) NOT NULL DEFAULT 0,
  acc_sistema_vales_off_line TINYINT(1) NOT NULL DEFAULT 0,
  acc_ver_ctasctes TINYINT(1) NOT NULL DEFAULT 0,
  acc_ver_condvtas TINYINT(1) NOT NULL DEFAULT 0,
  acc_add_condvtas TINYINT(1) NOT NULL DEFAULT 0,
  acc_deb_cre_interno_ventas TINYINT(1) NOT NULL DEFAULT 0,
  acc_ver_orden_compra TINYINT(1) NOT NULL DEFAULT 0,
  acc_add_orden_compra TINYINT(1) NOT NULL DEFAULT 0,
  acc_ver_fact_compra TINYINT(1) NOT NULL DEFAULT 0,
  acc_add_fact_compra TINYINT(1) NOT NULL DEFAULT 0,
  acc_ver_ctasctes_pro TINYINT(1) NOT NULL DEFAULT 0,
  acc_trans_cmp TINYINT(1) NOT NULL DEFAULT 0,
  acc_deb_cre_interno_compras TINYINT(1) NOT NULL DEFAULT 0,
  acc_ver_productos TINYINT(1) NOT NULL DEFAULT 0,
  acc_add_productos TINYINT(1) NOT NULL DEFAULT 0,
  acc_ver_insumos TINYINT(1) NOT NULL DEFAULT 0,
  acc_add_insumos TINYINT(1) NOT NULL DEFAULT 0,
  acc_mail_nuevos_productos TINYINT(1) NOT NULL DEFAULT 0,
  acc_ver_notas_pedidos TINYINT(1) NOT NULL DEFAULT 0,
  acc_add_notas_pedidos TINYINT(1) NOT NULL DEFAULT 0,
  acc_enviar_nota_pedido TINYINT(1) NOT NULL DEFAULT 0,
  acc_enviar_fechas_prod TINYINT(1) NOT NULL DEFAULT 0,
  acc_add_cambios_pedidos TINYINT(1) NOT NULL DEFAULT 0,
  acc_conf_cambios_pedidos TINYINT(1) NOT NULL DEFAULT 0,
  acc_del_cambios_pedidos TINYINT(1) NOT NULL DEFAULT 0,
  acc_conf_formulas_pedidos TINYINT(1) NOT NULL DEFAULT 0,
  acc_ventas_pedido_cumplido TINYINT(1) NOT NULL DEFAULT 0,
  acc_produc_pedido_cumplido TINYINT(1) NOT NULL DEFAULT 0,
  acc_conf_transf_no_asignadas TINYINT(1) NOT NULL DEFAULT 0,
  acc_mail_transfer_bod TINYINT(1) NOT NULL DEFAULT 0,
  acc_mail_aviso_transfer VARCHAR(100) NULL DEFAULT NULL,
  acc_mail_cambios_pedidos TINYINT(1) NOT NULL DEFAULT 0,
  acc_mail_notas_pedidos TINYINT(1) NOT NULL DEFAULT 0,
  acc_mail_pedido_cumplido TINYINT(1) NOT NULL DEFAULT 0,
  acc_mail_fechas_produc TINYINT(1) NOT NULL DEFAULT 0,
  acc_mail_conf_formulas TINYINT(1) NOT NULL DEFAULT 0,
  acc_mail_asignaciones TINYINT(1) NOT NULL DEFAULT 0,
  acc_ver TINYINT(1) NOT NULL DEFAULT 0,
  acc_ingreso TINYINT(1) NOT NULL DEFAULT 0,
  acc_confirma TINYINT(1) NOT NULL DEFAULT 0,
  acc_ver_transferencias TINYINT(1) NOT NULL DEFAULT 0,
  acc_add_transferencias VARCHAR(100) NULL DEFAULT NULL,
  acc_conf_transferencias VARCHAR(100) NULL DEFAULT NULL,
  acc_ver_toma_inventario VARCHAR(100) NULL DEFAULT NULL,
  acc_add_toma_inventario VARCHAR(100) NULL DEFAULT NULL,
  acc_add_ajustes_stk VARCHAR(100) NULL DEFAULT NULL,
  acc_conf_mov_stock TINYINT(1) NOT NULL DEFAULT 0,
  acc_ver_formulas TINYINT(1) NOT NULL DEFAULT 0,
  acc_edit_formulas TINYINT(1) NOT NULL DEFAULT 0,
  acc_mail_orden_de_produccion TINYINT(1) NOT NULL DEFAULT 0,
  acc_ver_ordenes_produccion TINYINT(1) NOT NULL DEFAULT 0,
  acc_add_ordenes_produccion TINYINT(1) NOT NULL DEFAULT 0,
  acc_ver_ensayos TINYINT(1) NOT NULL DEFAULT 0,
  acc_add_ensayos TINYINT(1) NOT NULL DEFAULT 0,
  acc_cfg_ensayos TINYINT(1) NOT NULL DEFAULT 0,
  acc_mod_ensayos TINYINT(1) NOT NULL DEFAULT 0,
  acc_ver_actividades TINYINT(1) NOT NULL DEFAULT 0,
  acc_add_actividades TINYINT(1) NOT NULL DEFAULT 0,
  acc_ver_puntajes TINYINT(1) NOT NULL DEFAULT 0,
  acc_add_puntajes TINYINT(1) NOT NULL DEFAULT 0,
  acc_ver_grados_dificultad TINYINT(1) NOT NULL DEFAULT 0,
  acc_add_grados_dificultad TINYINT(1) NOT NULL DEFAULT 0,
  acc_ver_grupos_trabajo TINYINT(1) NOT NULL DEFAULT 0,
  acc_add_grupos_trabajo TINYINT(1) NOT NULL DEFAULT 0,
  acc_ver_costos TINYINT(1) NOT NULL DEFAULT 0,
  acc_ver_monedas TINYINT(1) NOT NULL DEFAULT 0,
  acc_add_monedas TINYINT(1) NOT NULL DEFAULT 0,
  acc_cost_ins TINYINT(1) NOT NULL DEFAULT 0,
  acc_modif_costo_insumo TINYINT(1) NOT NULL DEFAULT 0,
  acc_calcular_costos TINYINT(1) NOT NULL DEFAULT 0,
  acc_ver_tablas_codificacion TINYINT(1) NOT NULL DEFAULT 0,
  acc_add_tablas_codificacion TINYINT(1) NOT NULL DEFAULT 0,
  acc_ver_programas_produccion TINYINT(1) NOT NULL DEFAULT 0,
  acc_add_programas_produccion TINYINT(1) NOT NULL DEFAULT 0,
  acc_config_marcajes TINYINT(1) NOT NULL DEFAULT 0,
  acc_add_manual_marcajes TINYINT(1) NOT NULL DEFAULT 0,
  acc_del_reloj_marcajes TINYINT(1) NOT NULL DEFAULT 0,
  acc_add_asignaciones_marcajes TINYINT(1) NOT NULL DEFAULT 0,
  acc_autoasignaciones_marcajes TINYINT(1) NOT NULL DEFAULT 0,
  acc_mod_nivel_condvta TINYINT(1) NOT NULL DEFAULT 0,
  acc_mod_credito_cliente TINYINT(1) NOT NULL DEFAULT 0,
  acc_activa_cliente TINYINT(1) NOT NULL DEFAULT 0,
  acc_autoriza_ventas TINYINT(1) NOT NULL DEFAULT 0,
  acc_mail_autoriza_ventas TINYINT(1) NOT NULL DEFAULT 0,
  acc_admin_usuarios TINYINT(1) NOT NULL DEFAULT 0,
  imagen_usuario MEDIUMTEXT NOT NULL DEFAULT '',
  imagen_firma MEDIUMTEXT NOT NULL DEFAULT '',
  PRIMARY KEY (usuario),
  KEY ix_usuarios_nombre (nombre)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- permission catalogue: one row per permission column of usuarios, l_activo off disables it for all
CREATE TABLE nombre_accesos (
  cod_acceso VARCHAR(40) NOT NULL DEFAULT '',
  des_acceso VARCHAR(55) NOT NULL DEFAULT '',
  l_activo TINYINT(1) NOT NULL DEFAULT 0,
  PRIMARY KEY (cod_acceso)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- access log, one row per login (acceso is "dd/mm/yy  hh:mm", horario set by the server)
CREATE TABLE accesos (
  usuario VARCHAR(15) NOT NULL DEFAULT '',
  acceso VARCHAR(15) NOT NULL DEFAULT '',
  accion VARCHAR(50) NOT NULL DEFAULT '',
  horario TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,
  id_fila BIGINT UNSIGNED NOT NULL AUTO_INCREMENT INVISIBLE,
  PRIMARY KEY (id_fila),
  KEY ix_accesos_usuario (usuario, horario),
  KEY ix_accesos_horario (horario)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- company parameters: exactly one row (reads take the first row, updates have no WHERE)
CREATE TABLE paramet (
  version_sistema_orvan VARCHAR(20) NOT NULL DEFAULT '',
  dif_horaria_servidor INT NOT NULL DEFAULT 0,
  clave_maestra VARCHAR(20) NOT NULL DEFAULT '',
  desactivar_envios_mail TINYINT(1) NOT NULL DEFAULT 0,
  enviar_mail_log TINYINT(1) NOT NULL DEFAULT 0,
  mail_log VARCHAR(60) NOT NULL DEFAULT '',
  famil_c SMALLINT NOT NULL DEFAULT 1,
  subfa_c SMALLINT NOT NULL DEFAULT 2,
  produ_c SMALLINT NOT NULL DEFAULT 6,
  fech_cst DATE NOT NULL DEFAULT '0000-00-00',
  num_vales INT NOT NULL DEFAULT 0,
  id_fila BIGINT UNSIGNED NOT NULL AUTO_INCREMENT INVISIBLE,
  PRIMARY KEY (id_fila)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- ---------------------------------------------------------------------------------------------
-- Inputs, products, formulas (the mapped tables may live in another company's schema:
-- sistemas.origen_datos says where, but every schema gets its own copy)
-- ---------------------------------------------------------------------------------------------

-- inputs and activities (codes beginning with 9), plus family and subfamily heading rows.
-- prec_comp is the cost as typed, with "," or "." as decimal separator.
CREATE TABLE prodcmp (
  codi_prod VARCHAR(9) NOT NULL DEFAULT '',
  desc_prod VARCHAR(50) NOT NULL DEFAULT '',
  unid_med VARCHAR(3) NOT NULL DEFAULT '',
  impuesto INT NOT NULL DEFAULT 0,
  moneda INT NOT NULL DEFAULT 1,
  prec_comp VARCHAR(15) NOT NULL DEFAULT '0',
  cuenta INT NOT NULL DEFAULT 0,
  l_activo TINYINT(1) NOT NULL DEFAULT 1,
  codigo_origen CHAR(1) NOT NULL DEFAULT '',
  num_folio INT NOT NULL DEFAULT 0,
  mes_iva VARCHAR(6) NOT NULL DEFAULT '',
  fecha_ant DATE NOT NULL DEFAULT '0000-00-00',
  moneda_ant INT NOT NULL DEFAULT 0,
  precio_ant DECIMAL(18,5) NOT NULL DEFAULT 0,
  l_ctrl_stk TINYINT(1) NOT NULL DEFAULT 0,
  codigo_ensayo VARCHAR(3) NOT NULL DEFAULT '',
  PRIMARY KEY (codi_prod),
  KEY ix_prodcmp_desc (desc_prod)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- alternative units of an input. Activities keep here their kinds of work (kind code in
-- characters 1-3, rest blank) and the points per work group (kind code + group right-aligned in 3)
CREATE TABLE unidmed (
  codi_prod VARCHAR(9) NOT NULL DEFAULT '',
  codi_unid VARCHAR(6) NOT NULL DEFAULT '',
  desc_unid VARCHAR(30) NOT NULL DEFAULT '',
  equi_unid DECIMAL(16,5) NOT NULL DEFAULT 0,
  prec_unid DECIMAL(16,5) NOT NULL DEFAULT 0,
  cod_dificultad VARCHAR(2) NOT NULL DEFAULT '',
  dif_actividad DECIMAL(10,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (codi_prod, codi_unid)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- products: one row per product code and formula variant (three blanks = base variant)
CREATE TABLE prodvtas (
  codi_prod VARCHAR(9) NOT NULL DEFAULT '',
  codi_form VARCHAR(3) NOT NULL DEFAULT '',
  desc_prod VARCHAR(50) NOT NULL DEFAULT '',
  desc_form VARCHAR(50) NOT NULL DEFAULT '',
  unid_med VARCHAR(3) NOT NULL DEFAULT '',
  cantidad DECIMAL(14,2) NOT NULL DEFAULT 1,
  moneda INT NOT NULL DEFAULT 1,
  cuenta INT NOT NULL DEFAULT 0,
  impuesto VARCHAR(2) NOT NULL DEFAULT '',
  peso DECIMAL(14,2) NOT NULL DEFAULT 0,
  stock_min DECIMAL(14,2) NOT NULL DEFAULT 0,
  stock_max DECIMAL(14,2) NOT NULL DEFAULT 0,
  codi_form_rel VARCHAR(3) NOT NULL DEFAULT '---',
  observ TEXT NOT NULL DEFAULT '',
  observ_produc TEXT NOT NULL DEFAULT '',
  costo_cst DECIMAL(16,4) NOT NULL DEFAULT 0,
  cost01 DECIMAL(16,4) NOT NULL DEFAULT 0,
  cost02 DECIMAL(16,4) NOT NULL DEFAULT 0,
  cost03 DECIMAL(16,4) NOT NULL DEFAULT 0,
  cost04 DECIMAL(16,4) NOT NULL DEFAULT 0,
  cost05 DECIMAL(16,4) NOT NULL DEFAULT 0,
  cost06 DECIMAL(16,4) NOT NULL DEFAULT 0,
  cost07 DECIMAL(16,4) NOT NULL DEFAULT 0,
  cost08 DECIMAL(16,4) NOT NULL DEFAULT 0,
  cost09 DECIMAL(16,4) NOT NULL DEFAULT 0,
  cost10 DECIMAL(16,4) NOT NULL DEFAULT 0,
  cost11 DECIMAL(16,4) NOT NULL DEFAULT 0,
  cost12 DECIMAL(16,4) NOT NULL DEFAULT 0,
  l_activo TINYINT(1) NOT NULL DEFAULT 1,
  l_vigente TINYINT(1) NOT NULL DEFAULT 0,
  l_ctrl_stk TINYINT(1) NOT NULL DEFAULT 0,
  codi_lote VARCHAR(15) NOT NULL DEFAULT '',
  PRIMARY KEY (codi_prod, codi_form),
  KEY ix_prodvtas_desc (desc_prod),
  KEY ix_prodvtas_lote (codi_lote)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- formula items: prd_sale is product code (9) + formula code (3), prd_buy the item used
CREATE TABLE formulas (
  n_registro INT NOT NULL AUTO_INCREMENT,
  prd_sale VARCHAR(12) NOT NULL DEFAULT '',
  prd_buy VARCHAR(9) NOT NULL DEFAULT '',
  tipo_prd CHAR(1) NOT NULL DEFAULT '',
  codi_form VARCHAR(3) NOT NULL DEFAULT '',
  consumo DECIMAL(16,4) NOT NULL DEFAULT 0,
  orden INT NOT NULL DEFAULT 0,
  PRIMARY KEY (n_registro),
  KEY ix_formulas_sale (prd_sale, orden),
  KEY ix_formulas_buy (prd_buy, codi_form)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- change log of formula items ("I" added, "U" changed, "D" deleted)
CREATE TABLE formulas_log (
  prd_sale VARCHAR(12) NOT NULL DEFAULT '',
  c_accion CHAR(1) NOT NULL DEFAULT '',
  tipo_prd_old CHAR(1) NOT NULL DEFAULT '',
  prd_buy_old VARCHAR(9) NOT NULL DEFAULT '',
  codi_form_old VARCHAR(3) NOT NULL DEFAULT '',
  consumo_old DECIMAL(16,4) NOT NULL DEFAULT 0,
  tipo_prd_new CHAR(1) NOT NULL DEFAULT '',
  prd_buy_new VARCHAR(9) NOT NULL DEFAULT '',
  codi_form_new VARCHAR(3) NOT NULL DEFAULT '',
  consumo_new DECIMAL(16,4) NOT NULL DEFAULT 0,
  usuario VARCHAR(15) NOT NULL DEFAULT '',
  fecha DATE NOT NULL DEFAULT '0000-00-00',
  hora VARCHAR(5) NOT NULL DEFAULT '',
  id_fila BIGINT UNSIGNED NOT NULL AUTO_INCREMENT INVISIBLE,
  PRIMARY KEY (id_fila),
  KEY ix_formulas_log_sale (prd_sale, fecha, hora)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- stock movements caused by one unit of a service input ("E" entry, "S" exit)
CREATE TABLE formula_servicios (
  num_registro INT NOT NULL AUTO_INCREMENT,
  cod_servicio VARCHAR(9) NOT NULL DEFAULT '',
  tip_movstock CHAR(1) NOT NULL DEFAULT '',
  tip_producto CHAR(1) NOT NULL DEFAULT '',
  cod_producto VARCHAR(9) NOT NULL DEFAULT '',
  frm_producto VARCHAR(3) NOT NULL DEFAULT '',
  num_cantidad DECIMAL(14,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (num_registro),
  KEY ix_formula_servicios_cod (cod_servicio)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- manual and imported changes of an input's cost
CREATE TABLE prodcmp_log_costos (
  n_registro INT NOT NULL AUTO_INCREMENT,
  cod_insumo VARCHAR(9) NOT NULL DEFAULT '',
  costo_old DECIMAL(18,5) NOT NULL DEFAULT 0,
  costo_new DECIMAL(18,5) NOT NULL DEFAULT 0,
  moneda_old INT NOT NULL DEFAULT 0,
  moneda_new INT NOT NULL DEFAULT 0,
  cod_metodo CHAR(1) NOT NULL DEFAULT '',
  usuario VARCHAR(15) NOT NULL DEFAULT '',
  fecha DATE NOT NULL DEFAULT '0000-00-00',
  hora VARCHAR(5) NOT NULL DEFAULT '',
  observ VARCHAR(250) NOT NULL DEFAULT '',
  PRIMARY KEY (n_registro),
  KEY ix_prodcmp_log_costos_insumo (cod_insumo)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- cost snapshots: one row per save of a period (codi_mes is "MMYYYY")
CREATE TABLE formulas_bak_mov (
  n_registro INT NOT NULL AUTO_INCREMENT,
  codi_mes VARCHAR(6) NOT NULL DEFAULT '',
  fecha DATE NOT NULL DEFAULT '0000-00-00',
  hora VARCHAR(5) NOT NULL DEFAULT '',
  usuario VARCHAR(15) NOT NULL DEFAULT '',
  PRIMARY KEY (n_registro),
  KEY ix_formulas_bak_mov_mes (codi_mes)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- cost snapshots: cost and currency of every input used, per period
CREATE TABLE formulas_bak_ins (
  codi_insumo VARCHAR(9) NOT NULL DEFAULT '',
  codi_mes VARCHAR(6) NOT NULL DEFAULT '',
  costo DECIMAL(18,5) NOT NULL DEFAULT 0,
  moneda INT NOT NULL DEFAULT 0,
  id_fila BIGINT UNSIGNED NOT NULL AUTO_INCREMENT INVISIBLE,
  PRIMARY KEY (id_fila),
  KEY ix_formulas_bak_ins_insumo (codi_insumo, codi_mes),
  KEY ix_formulas_bak_ins_mes (codi_mes)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- cost snapshots: exchange rate of every currency used, per period
CREATE TABLE formulas_bak_mon (
  moneda INT NOT NULL DEFAULT 0,
  codi_mes VARCHAR(6) NOT NULL DEFAULT '',
  valor DECIMAL(16,4) NOT NULL DEFAULT 0,
  id_fila BIGINT UNSIGNED NOT NULL AUTO_INCREMENT INVISIBLE,
  PRIMARY KEY (id_fila),
  KEY ix_formulas_bak_mon_mes (codi_mes, moneda)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- formula snapshots: one header per product key and snapshot
CREATE TABLE formulas_bak_cab (
  n_interno INT NOT NULL AUTO_INCREMENT,
  codi_prod VARCHAR(9) NOT NULL DEFAULT '',
  codi_form VARCHAR(3) NOT NULL DEFAULT '',
  fecha DATE NOT NULL DEFAULT '0000-00-00',
  hora VARCHAR(5) NOT NULL DEFAULT '',
  PRIMARY KEY (n_interno),
  KEY ix_formulas_bak_cab_prod (codi_prod, codi_form)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- formula snapshots: the items copied from formulas (n_interno = formulas_bak_cab.n_interno)
CREATE TABLE formulas_bak_itm (
  n_interno INT NOT NULL DEFAULT 0,
  tipo_prod CHAR(1) NOT NULL DEFAULT '',
  codi_prod VARCHAR(9) NOT NULL DEFAULT '',
  codi_form VARCHAR(3) NOT NULL DEFAULT '',
  consumo DECIMAL(16,4) NOT NULL DEFAULT 0,
  id_fila BIGINT UNSIGNED NOT NULL AUTO_INCREMENT INVISIBLE,
  PRIMARY KEY (id_fila),
  KEY ix_formulas_bak_itm_interno (n_interno)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- ---------------------------------------------------------------------------------------------
-- Code tables, currencies, classification
-- ---------------------------------------------------------------------------------------------

-- generic code table. tipo_tabla: "2" currencies and "4" work groups (code in codigo_tab),
-- "5" adjustment and document types and "B" criticality levels (code in codi_tabla).
-- valor_tab: currency of a work group, sort order of a criticality level.
-- For type "5" a non-zero codigo_tab marks an adjustment type that must be reversed.
CREATE TABLE tablas (
  tipo_tabla CHAR(1) NOT NULL DEFAULT '',
  codigo_tab INT NOT NULL DEFAULT 0,
  codi_tabla VARCHAR(3) NOT NULL DEFAULT '',
  nombre_tab VARCHAR(40) NOT NULL DEFAULT '',
  valor_tab INT NOT NULL DEFAULT 0,
  KEY ix_tablas_codigo (tipo_tabla, codigo_tab),
  KEY ix_tablas_codi (tipo_tabla, codi_tabla),
  PRIMARY KEY (tipo_tabla, codigo_tab, codi_tabla)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- exchange rates: local currency units per unit of the currency, from fecha_c on
CREATE TABLE cambios (
  codigo_c INT NOT NULL DEFAULT 0,
  fecha_c DATE NOT NULL DEFAULT '0000-00-00',
  valor_c DECIMAL(14,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (codigo_c, fecha_c),
  KEY ix_cambios_fecha (fecha_c)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- product families ("00" = the family's own row) and subfamilies
CREATE TABLE familias (
  codi_familia CHAR(1) NOT NULL DEFAULT '',
  codi_subfamilia VARCHAR(2) NOT NULL DEFAULT '',
  descripcion VARCHAR(40) NOT NULL DEFAULT '',
  tipo_estado CHAR(1) NOT NULL DEFAULT '',
  codi_espejo CHAR(1) NOT NULL DEFAULT '',
  codi_espejo_insumos CHAR(1) NOT NULL DEFAULT '',
  tipo_formato CHAR(1) NOT NULL DEFAULT '',
  observaciones TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (codi_familia, codi_subfamilia)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- material types of a product subfamily
CREATE TABLE tipo_material (
  codi_familia CHAR(1) NOT NULL DEFAULT '',
  codi_subfamilia VARCHAR(2) NOT NULL DEFAULT '',
  codi_material VARCHAR(2) NOT NULL DEFAULT '',
  descripcion VARCHAR(40) NOT NULL DEFAULT '',
  PRIMARY KEY (codi_familia, codi_subfamilia, codi_material)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- input families: family row "0"/"0", subfamily rows, sub-subfamily rows
CREATE TABLE familias_insumos (
  codi_familia CHAR(1) NOT NULL DEFAULT '',
  codi_subfamilia CHAR(1) NOT NULL DEFAULT '',
  codi_subsub_familia CHAR(1) NOT NULL DEFAULT '',
  descripcion VARCHAR(40) NOT NULL DEFAULT '',
  codi_espejo CHAR(1) NOT NULL DEFAULT '',
  tipo_formato CHAR(1) NOT NULL DEFAULT '',
  observaciones TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (codi_familia, codi_subfamilia, codi_subsub_familia)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- material types of an input sub-subfamily
CREATE TABLE tipo_material_insumos (
  codi_familia CHAR(1) NOT NULL DEFAULT '',
  codi_subfamilia CHAR(1) NOT NULL DEFAULT '',
  codi_subsub_familia CHAR(1) NOT NULL DEFAULT '',
  codi_material VARCHAR(2) NOT NULL DEFAULT '',
  descripcion VARCHAR(40) NOT NULL DEFAULT '',
  PRIMARY KEY (codi_familia, codi_subfamilia, codi_subsub_familia, codi_material)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- product formats: measures in mm (am..em) and inches as text (ai..ei)
CREATE TABLE formatos (
  codi_formato VARCHAR(2) NOT NULL DEFAULT '',
  nombre_formato VARCHAR(40) NOT NULL DEFAULT '',
  am INT NOT NULL DEFAULT 0,
  bm INT NOT NULL DEFAULT 0,
  cm INT NOT NULL DEFAULT 0,
  dm INT NOT NULL DEFAULT 0,
  em INT NOT NULL DEFAULT 0,
  ai VARCHAR(20) NOT NULL DEFAULT '',
  bi VARCHAR(20) NOT NULL DEFAULT '',
  ci VARCHAR(20) NOT NULL DEFAULT '',
  di VARCHAR(20) NOT NULL DEFAULT '',
  ei VARCHAR(20) NOT NULL DEFAULT '',
  volumen_dm DECIMAL(14,4) NOT NULL DEFAULT 0,
  volumen_eq VARCHAR(20) NOT NULL DEFAULT '',
  plano VARCHAR(60) NOT NULL DEFAULT '',
  factor_quema DECIMAL(10,5) NOT NULL DEFAULT 1,
  observaciones TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (codi_formato)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- meshes
CREATE TABLE mallas (
  codi_malla CHAR(1) NOT NULL DEFAULT '',
  nombre_malla VARCHAR(40) NOT NULL DEFAULT '',
  observaciones TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (codi_malla)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- production processes
CREATE TABLE procesos (
  codi_proceso CHAR(1) NOT NULL DEFAULT '',
  nombre_proceso VARCHAR(40) NOT NULL DEFAULT '',
  observaciones TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (codi_proceso)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- packagings ("0" = the packaging's own row) and sub-packagings
CREATE TABLE embalajes (
  codi_embalaje CHAR(1) NOT NULL DEFAULT '',
  codi_subembalaje CHAR(1) NOT NULL DEFAULT '',
  descripcion VARCHAR(40) NOT NULL DEFAULT '',
  observaciones TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (codi_embalaje, codi_subembalaje)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- ---------------------------------------------------------------------------------------------
-- Replenishment and the purchasing tables it reads (kept by the purchasing programs)
-- ---------------------------------------------------------------------------------------------

-- consumption and replenishment settings, one row per input (saved with ON DUPLICATE KEY UPDATE)
CREATE TABLE cfg_consumo (
  codi_prod VARCHAR(9) NOT NULL DEFAULT '',
  l_calcula_consumo TINYINT(1) NOT NULL DEFAULT 0,
  bodegas_stock VARCHAR(100) NOT NULL DEFAULT '',
  l_consumo_transfer TINYINT(1) NOT NULL DEFAULT 0,
  bodegas_origen_transfer VARCHAR(100) NOT NULL DEFAULT '',
  bodegas_destino_transfer VARCHAR(100) NOT NULL DEFAULT '',
  l_consumo_vales TINYINT(1) NOT NULL DEFAULT 0,
  bodegas_vales VARCHAR(100) NOT NULL DEFAULT '',
  l_consumo_ajustes TINYINT(1) NOT NULL DEFAULT 0,
  bodegas_ajustes VARCHAR(100) NOT NULL DEFAULT '',
  tipos_ajustes VARCHAR(100) NOT NULL DEFAULT '',
  tiempo_reposicion DECIMAL(16,4) NOT NULL DEFAULT 0,
  stock_seguridad DECIMAL(16,4) NOT NULL DEFAULT 0,
  lote_de_compra DECIMAL(16,4) NOT NULL DEFAULT 0,
  criticidad VARCHAR(3) NOT NULL DEFAULT '',
  modo_calculo INT NOT NULL DEFAULT 1,
  PRIMARY KEY (codi_prod)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- purchase order headers (estado "A"/"F" count for lead times)
CREATE TABLE enordcmp (
  num_ord INT NOT NULL DEFAULT 0,
  rut_ord VARCHAR(10) NOT NULL DEFAULT '',
  fec_ord DATE NOT NULL DEFAULT '0000-00-00',
  estado CHAR(1) NOT NULL DEFAULT '',
  PRIMARY KEY (num_ord),
  KEY ix_enordcmp_rut (rut_ord)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- purchase order lines (num_rec = line number)
CREATE TABLE deordcmp (
  num_ord INT NOT NULL DEFAULT 0,
  num_rec INT NOT NULL DEFAULT 0,
  pro_ord VARCHAR(9) NOT NULL DEFAULT '',
  id_fila BIGINT UNSIGNED NOT NULL AUTO_INCREMENT INVISIBLE,
  PRIMARY KEY (id_fila),
  KEY ix_deordcmp_orden (num_ord, num_rec),
  KEY ix_deordcmp_prod (pro_ord),
  KEY ix_deordcmp_rec (num_rec)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- purchase order events ("5", "6" authorisation, "C" mail to the supplier)
CREATE TABLE mvordcmp (
  num_ord INT NOT NULL DEFAULT 0,
  cod_movim CHAR(1) NOT NULL DEFAULT '',
  fecha DATE NOT NULL DEFAULT '0000-00-00',
  id_fila BIGINT UNSIGNED NOT NULL AUTO_INCREMENT INVISIBLE,
  PRIMARY KEY (id_fila),
  KEY ix_mvordcmp_orden (num_ord, cod_movim)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- goods receipt headers
CREATE TABLE ingreso_bodega_cab (
  n_ingreso_bodega INT NOT NULL DEFAULT 0,
  fecha_hora DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (n_ingreso_bodega)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- goods receipt lines (itm_orden_compra = purchase order line number)
CREATE TABLE ingreso_bodega_itm (
  n_ingreso_bodega INT NOT NULL DEFAULT 0,
  itm_orden_compra INT NOT NULL DEFAULT 0,
  id_fila BIGINT UNSIGNED NOT NULL AUTO_INCREMENT INVISIBLE,
  PRIMARY KEY (id_fila),
  KEY ix_ingreso_bodega_itm_ingreso (n_ingreso_bodega),
  KEY ix_ingreso_bodega_itm_orden (itm_orden_compra)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- ---------------------------------------------------------------------------------------------
-- Warehouses and stock
-- ---------------------------------------------------------------------------------------------

-- warehouses (categoria "Quilor" = batch warehouses)
CREATE TABLE bodegas (
  numero_bod INT NOT NULL DEFAULT 0,
  nombre_bod VARCHAR(30) NOT NULL DEFAULT '',
  l_activo TINYINT(1) NOT NULL DEFAULT 0,
  l_pedidos TINYINT(1) NOT NULL DEFAULT 0,
  l_vales TINYINT(1) NOT NULL DEFAULT 0,
  l_ctrl_calidad TINYINT(1) NOT NULL DEFAULT 0,
  l_posiciones TINYINT(1) NOT NULL DEFAULT 0,
  categoria VARCHAR(20) NOT NULL DEFAULT '',
  l_autoinventario_prd TINYINT(1) NOT NULL DEFAULT 0,
  l_autoinventario_ins TINYINT(1) NOT NULL DEFAULT 0,
  PRIMARY KEY (numero_bod)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- balance per warehouse and item, one row per key (codi_form empty for inputs).
-- Balances are added to with INSERT ... ON DUPLICATE KEY UPDATE on the unique key.
CREATE TABLE stock_bodegas (
  numero_bod INT NOT NULL DEFAULT 0,
  tipo_prd CHAR(1) NOT NULL DEFAULT '',
  codi_prod VARCHAR(9) NOT NULL DEFAULT '',
  codi_form VARCHAR(3) NOT NULL DEFAULT '',
  stock DECIMAL(16,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (numero_bod, tipo_prd, codi_prod, codi_form),
  KEY ix_stock_bodegas_item (tipo_prd, codi_prod, codi_form)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- stock movements, one row per change of one balance (tipo_doc: see the stock ledger)
CREATE TABLE mov_stock (
  n_registro INT NOT NULL AUTO_INCREMENT,
  tipo_doc CHAR(1) NOT NULL DEFAULT '',
  nume_doc INT NOT NULL DEFAULT 0,
  fecha_doc DATE NOT NULL DEFAULT '0000-00-00',
  fecha_hora_real DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  rut_doc VARCHAR(10) NOT NULL DEFAULT '',
  sucursal VARCHAR(2) NOT NULL DEFAULT '',
  tipo_prd CHAR(1) NOT NULL DEFAULT '',
  codi_prod VARCHAR(9) NOT NULL DEFAULT '',
  codi_form VARCHAR(3) NOT NULL DEFAULT '',
  cantidad DECIMAL(16,4) NOT NULL DEFAULT 0,
  numero_bod INT NOT NULL DEFAULT 0,
  bodega_rel INT NOT NULL DEFAULT 0,
  l_anular TINYINT(1) NOT NULL DEFAULT 0,
  usuario VARCHAR(15) NOT NULL DEFAULT '',
  observ VARCHAR(250) NOT NULL DEFAULT '',
  PRIMARY KEY (n_registro),
  KEY ix_mov_stock_item (tipo_prd, codi_prod, numero_bod, codi_form),
  KEY ix_mov_stock_fecha (fecha_doc),
  KEY ix_mov_stock_doc (tipo_doc, nume_doc)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- adjustments of a mandatory-reversal type, "P" pending until reversed ("R")
CREATE TABLE ajustes_reversa (
  n_registro INT NOT NULL AUTO_INCREMENT,
  fecha DATE NOT NULL DEFAULT '0000-00-00',
  usuario VARCHAR(15) NOT NULL DEFAULT '',
  tipo_ajuste CHAR(1) NOT NULL DEFAULT '',
  tipo_produc CHAR(1) NOT NULL DEFAULT '',
  codi_produc VARCHAR(9) NOT NULL DEFAULT '',
  form_produc VARCHAR(3) NOT NULL DEFAULT '',
  cantidad DECIMAL(16,4) NOT NULL DEFAULT 0,
  num_bodega INT NOT NULL DEFAULT 0,
  observ TEXT NOT NULL DEFAULT '',
  estado CHAR(1) NOT NULL DEFAULT 'P',
  PRIMARY KEY (n_registro),
  KEY ix_ajustes_reversa_estado (estado, num_bodega)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- transfer headers (c_estado "1" to "7"), log holds HTML rows appended per event
CREATE TABLE trfbodc (
  n_transfer INT NOT NULL AUTO_INCREMENT,
  fecha DATE NOT NULL DEFAULT '0000-00-00',
  bodega_ori INT NOT NULL DEFAULT 0,
  bodega_des INT NOT NULL DEFAULT 0,
  n_orden INT NOT NULL DEFAULT 0,
  asunto VARCHAR(30) NOT NULL DEFAULT '',
  usuario VARCHAR(15) NOT NULL DEFAULT '',
  c_estado CHAR(1) NOT NULL DEFAULT '1',
  log MEDIUMTEXT NOT NULL DEFAULT '',
  l_bloqueado TINYINT(1) NOT NULL DEFAULT 0,
  PRIMARY KEY (n_transfer),
  KEY ix_trfbodc_estado (c_estado),
  KEY ix_trfbodc_fecha (fecha),
  KEY ix_trfbodc_orden (n_orden)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- transfer lines, an item at most once per transfer (recibido stays 0 until accepted)
CREATE TABLE trfbodi (
  n_transfer INT NOT NULL DEFAULT 0,
  tipo_prd CHAR(1) NOT NULL DEFAULT '',
  codi_prod VARCHAR(9) NOT NULL DEFAULT '',
  codi_form VARCHAR(3) NOT NULL DEFAULT '',
  cantidad DECIMAL(16,4) NOT NULL DEFAULT 0,
  recibido DECIMAL(16,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (n_transfer, tipo_prd, codi_prod, codi_form),
  KEY ix_trfbodi_transfer (n_transfer, tipo_prd, codi_prod, codi_form),
  KEY ix_trfbodi_item (tipo_prd, codi_prod, codi_form)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- inventory headers (c_estado "1" pending, "2" confirmed, "3" cancelled)
CREATE TABLE invent_cab (
  n_inventario INT NOT NULL AUTO_INCREMENT,
  num_bodega INT NOT NULL DEFAULT 0,
  usuario VARCHAR(15) NOT NULL DEFAULT '',
  tipo_prd CHAR(1) NOT NULL DEFAULT '',
  c_estado CHAR(1) NOT NULL DEFAULT '1',
  f_cierre DATE NOT NULL DEFAULT '0000-00-00',
  horario DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (n_inventario),
  KEY ix_invent_cab_bodega (num_bodega)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- inventory lines: system quantity frozen at creation and counted quantity; one row per item
CREATE TABLE invent_itm (
  n_inventario INT NOT NULL DEFAULT 0,
  codi_prod VARCHAR(9) NOT NULL DEFAULT '',
  codi_form VARCHAR(3) NOT NULL DEFAULT '',
  stock_sistema DECIMAL(16,4) NOT NULL DEFAULT 0,
  stock_fisico DECIMAL(16,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (n_inventario, codi_prod, codi_form),
  KEY ix_invent_itm_inventario (n_inventario, codi_prod, codi_form)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- inventories generated for a period ("mmyyyy")
CREATE TABLE invent_log (
  periodo VARCHAR(6) NOT NULL DEFAULT '',
  n_inventario INT NOT NULL DEFAULT 0,
  id_fila BIGINT UNSIGNED NOT NULL AUTO_INCREMENT INVISIBLE,
  PRIMARY KEY (id_fila),
  KEY ix_invent_log_periodo (periodo),
  KEY ix_invent_log_inventario (n_inventario)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- storage positions of items (position: two letters blank-padded + number)
CREATE TABLE posicion_productos (
  tipo_producto CHAR(1) NOT NULL DEFAULT '',
  codi_producto VARCHAR(9) NOT NULL DEFAULT '',
  form_producto VARCHAR(3) NOT NULL DEFAULT '',
  num_bodega INT NOT NULL DEFAULT 0,
  posicion VARCHAR(5) NOT NULL DEFAULT '',
  PRIMARY KEY (tipo_producto, codi_producto, form_producto, num_bodega, posicion),
  KEY ix_posicion_productos_item (tipo_producto, codi_producto, form_producto),
  KEY ix_posicion_productos_bodega (num_bodega, posicion)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- positions added ("A") and removed ("E")
CREATE TABLE posicion_log (
  tipo_producto CHAR(1) NOT NULL DEFAULT '',
  codi_producto VARCHAR(9) NOT NULL DEFAULT '',
  form_producto VARCHAR(3) NOT NULL DEFAULT '',
  num_bodega INT NOT NULL DEFAULT 0,
  posicion VARCHAR(5) NOT NULL DEFAULT '',
  usuario VARCHAR(15) NOT NULL DEFAULT '',
  accion CHAR(1) NOT NULL DEFAULT '',
  momento DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  id_fila BIGINT UNSIGNED NOT NULL AUTO_INCREMENT INVISIBLE,
  PRIMARY KEY (id_fila),
  KEY ix_posicion_log_item (tipo_producto, codi_producto, form_producto)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- remark of a position, one row per warehouse and position (saved with ON DUPLICATE KEY UPDATE)
CREATE TABLE posicion_observ (
  num_bodega INT NOT NULL DEFAULT 0,
  posicion VARCHAR(5) NOT NULL DEFAULT '',
  observ VARCHAR(500) NOT NULL DEFAULT '',
  PRIMARY KEY (num_bodega, posicion)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- ---------------------------------------------------------------------------------------------
-- Production: orders, order notes, vouchers, programmes, labour
-- ---------------------------------------------------------------------------------------------

-- production orders
CREATE TABLE ordprodu (
  n_orden INT NOT NULL AUTO_INCREMENT,
  fecha DATE NOT NULL DEFAULT '0000-00-00',
  codi_prod VARCHAR(9) NOT NULL DEFAULT '',
  codi_form VARCHAR(3) NOT NULL DEFAULT '',
  cantidad DECIMAL(16,4) NOT NULL DEFAULT 0,
  cant_cargas INT NOT NULL DEFAULT 0,
  n_pedido_cli INT NOT NULL DEFAULT 0,
  usuario VARCHAR(15) NOT NULL DEFAULT '',
  detalle TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (n_orden),
  KEY ix_ordprodu_prod (codi_prod, codi_form),
  KEY ix_ordprodu_fecha (fecha)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- elements of a production order, written once at creation
CREATE TABLE ordprodu_itm (
  n_orden INT NOT NULL DEFAULT 0,
  tipo_prd CHAR(1) NOT NULL DEFAULT '',
  codi_prd VARCHAR(9) NOT NULL DEFAULT '',
  form_prd VARCHAR(3) NOT NULL DEFAULT '',
  consumo_formula DECIMAL(16,4) NOT NULL DEFAULT 0,
  consumo_total DECIMAL(16,4) NOT NULL DEFAULT 0,
  id_fila BIGINT UNSIGNED NOT NULL AUTO_INCREMENT INVISIBLE,
  PRIMARY KEY (id_fila),
  KEY ix_ordprodu_itm_orden (n_orden)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- order notes (c_estado "1" to "6"), historial is the HTML history of the note's notices
CREATE TABLE pedidoc (
  n_pedido INT NOT NULL AUTO_INCREMENT,
  f_emision DATE NOT NULL DEFAULT '0000-00-00',
  c_ocompra VARCHAR(12) NOT NULL DEFAULT '',
  vendedor VARCHAR(2) NOT NULL DEFAULT '',
  rut VARCHAR(10) NOT NULL DEFAULT '',
  sucursal VARCHAR(1) NOT NULL DEFAULT '',
  c_priorida CHAR(1) NOT NULL DEFAULT '',
  usuario VARCHAR(15) NOT NULL DEFAULT '',
  l_ccalidad TINYINT(1) NOT NULL DEFAULT 0,
  c_estado CHAR(1) NOT NULL DEFAULT '1',
  historial MEDIUMTEXT NOT NULL DEFAULT '',
  n_pedido_cliente INT NULL DEFAULT NULL,
  PRIMARY KEY (n_pedido),
  KEY ix_pedidoc_estado (c_estado),
  KEY ix_pedidoc_cliente (rut, sucursal)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- order-note items, natural key (n_pedido, codi_prod, codi_form, f_ventas): an item appears once per note.
-- Empty dates are zero dates, though older rows may hold NULL in the production-side dates.
CREATE TABLE pedidoi (
  n_registro INT NOT NULL AUTO_INCREMENT,
  n_pedido INT NOT NULL DEFAULT 0,
  codi_prod VARCHAR(9) NOT NULL DEFAULT '',
  codi_form VARCHAR(3) NOT NULL DEFAULT '',
  l_conformula TINYINT(1) NOT NULL DEFAULT 0,
  solicitado DECIMAL(14,2) NOT NULL DEFAULT 0,
  f_ventas DATE NOT NULL DEFAULT '0000-00-00',
  f_produc DATE NULL DEFAULT '0000-00-00',
  f_renego DATE NULL DEFAULT '0000-00-00',
  f_reneg_ventas DATE NULL DEFAULT '0000-00-00',
  f_reneg_produc DATE NULL DEFAULT '0000-00-00',
  ent_produc DECIMAL(16,4) NOT NULL DEFAULT 0,
  ent_client DECIMAL(16,4) NOT NULL DEFAULT 0,
  suspendido TINYINT(1) NOT NULL DEFAULT 0,
  c_estado CHAR(1) NOT NULL DEFAULT '',
  l_activo TINYINT(1) NOT NULL DEFAULT 0,
  n_programa INT NOT NULL DEFAULT 0,
  PRIMARY KEY (n_registro),
  UNIQUE KEY uk_pedidoi_item (n_pedido, codi_prod, codi_form, f_ventas),
  KEY ix_pedidoi_prod (codi_prod, codi_form),
  KEY ix_pedidoi_programa (n_programa)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- change requests of order-note items ("1" entered, "2" sent, "3" applied)
CREATE TABLE pedidom (
  n_pedido INT NOT NULL DEFAULT 0,
  f_ventas DATE NOT NULL DEFAULT '0000-00-00',
  old_prod VARCHAR(9) NOT NULL DEFAULT '',
  old_form VARCHAR(3) NOT NULL DEFAULT '',
  old_cant DECIMAL(14,2) NOT NULL DEFAULT 0,
  new_prod VARCHAR(9) NOT NULL DEFAULT '',
  new_form VARCHAR(3) NOT NULL DEFAULT '',
  new_cant DECIMAL(14,2) NOT NULL DEFAULT 0,
  c_estado CHAR(1) NOT NULL DEFAULT '1',
  id_fila BIGINT UNSIGNED NOT NULL AUTO_INCREMENT INVISIBLE,
  PRIMARY KEY (id_fila),
  KEY ix_pedidom_item (n_pedido, f_ventas, old_prod, old_form)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- transferred goods assigned to order-note items ("1" assigned, "2" delivered)
CREATE TABLE pedidoa (
  n_registro INT NOT NULL AUTO_INCREMENT,
  n_transfer INT NOT NULL DEFAULT 0,
  n_pedido INT NOT NULL DEFAULT 0,
  codi_prod VARCHAR(9) NOT NULL DEFAULT '',
  codi_form VARCHAR(3) NOT NULL DEFAULT '',
  f_ventas DATE NOT NULL DEFAULT '0000-00-00',
  cantidad DECIMAL(16,4) NOT NULL DEFAULT 0,
  c_estado CHAR(1) NOT NULL DEFAULT '1',
  PRIMARY KEY (n_registro),
  KEY ix_pedidoa_transfer (n_transfer),
  KEY ix_pedidoa_pedido (n_pedido, codi_prod, codi_form, f_ventas)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- production vouchers: the rows sharing nume_folio (from paramet.num_vales) are one voucher
CREATE TABLE vales (
  nume_folio INT NOT NULL DEFAULT 0,
  fecha_prod DATE NOT NULL DEFAULT '0000-00-00',
  fecha_hora DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  codi_prod VARCHAR(9) NOT NULL DEFAULT '',
  codi_form VARCHAR(3) NOT NULL DEFAULT '',
  cantidad_orig DECIMAL(16,4) NOT NULL DEFAULT 0,
  cantidad DECIMAL(16,4) NOT NULL DEFAULT 0,
  numero_bod INT NOT NULL DEFAULT 0,
  tipo_insu CHAR(1) NOT NULL DEFAULT '',
  codi_insu VARCHAR(9) NOT NULL DEFAULT '',
  form_insu VARCHAR(3) NOT NULL DEFAULT '',
  consumo DECIMAL(16,4) NOT NULL DEFAULT 0,
  codi_oper INT NOT NULL DEFAULT 0,
  codi_tipo VARCHAR(3) NOT NULL DEFAULT '',
  puntaje_un DECIMAL(16,5) NOT NULL DEFAULT 0,
  h_inicio VARCHAR(5) NOT NULL DEFAULT '',
  h_final VARCHAR(5) NOT NULL DEFAULT '',
  n_pedido INT NOT NULL DEFAULT 0,
  c_estado CHAR(1) NOT NULL DEFAULT '1',
  id_fila BIGINT UNSIGNED NOT NULL AUTO_INCREMENT INVISIBLE,
  PRIMARY KEY (id_fila),
  KEY ix_vales_folio (nume_folio),
  KEY ix_vales_fecha (fecha_prod),
  KEY ix_vales_hora (fecha_hora),
  KEY ix_vales_prod (codi_prod, codi_form),
  KEY ix_vales_insu (tipo_insu, codi_insu),
  KEY ix_vales_pedido (n_pedido)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- vouchers a user left pending: one row per user, with the warehouse chosen
CREATE TABLE vales_pendientes_bod (
  n_registro INT NOT NULL AUTO_INCREMENT,
  usuario VARCHAR(15) NOT NULL DEFAULT '',
  num_bodega INT NOT NULL DEFAULT 0,
  PRIMARY KEY (n_registro),
  KEY ix_vales_pendientes_bod_usuario (usuario)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- pending products (n_interno = vales_pendientes_bod.n_registro)
CREATE TABLE vales_pendientes_cab (
  n_interno INT NOT NULL DEFAULT 0,
  n_item INT NOT NULL DEFAULT 0,
  codi_prod VARCHAR(9) NOT NULL DEFAULT '',
  codi_form VARCHAR(3) NOT NULL DEFAULT '',
  fecha DATE NOT NULL DEFAULT '0000-00-00',
  cantidad DECIMAL(16,4) NOT NULL DEFAULT 0,
  id_fila BIGINT UNSIGNED NOT NULL AUTO_INCREMENT INVISIBLE,
  PRIMARY KEY (id_fila),
  KEY ix_vales_pendientes_cab_interno (n_interno, n_item)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- activities of a pending product (operarios: operator numbers separated by commas)
CREATE TABLE vales_pendientes_itm (
  n_interno INT NOT NULL DEFAULT 0,
  n_item INT NOT NULL DEFAULT 0,
  codi_actividad VARCHAR(9) NOT NULL DEFAULT '',
  codi_especif VARCHAR(3) NOT NULL DEFAULT '',
  operarios VARCHAR(250) NOT NULL DEFAULT '',
  hora_inicio VARCHAR(5) NOT NULL DEFAULT '',
  hora_final VARCHAR(5) NOT NULL DEFAULT '',
  consumo DECIMAL(16,4) NOT NULL DEFAULT 0,
  nombre_especif VARCHAR(30) NOT NULL DEFAULT '',
  nombre_producto VARCHAR(50) NOT NULL DEFAULT '',
  id_fila BIGINT UNSIGNED NOT NULL AUTO_INCREMENT INVISIBLE,
  PRIMARY KEY (id_fila),
  KEY ix_vales_pendientes_itm_interno (n_interno, n_item)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- production programmes (c_estado "1" pending)
CREATE TABLE programa_cab (
  n_programa INT NOT NULL AUTO_INCREMENT,
  c_descrip VARCHAR(30) NOT NULL DEFAULT '',
  f_emision DATE NOT NULL DEFAULT '0000-00-00',
  f_inicio DATE NOT NULL DEFAULT '0000-00-00',
  f_final DATE NOT NULL DEFAULT '0000-00-00',
  usuario VARCHAR(15) NOT NULL DEFAULT '',
  c_estado CHAR(1) NOT NULL DEFAULT '1',
  PRIMARY KEY (n_programa)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- programme items (the same product key may appear more than once)
CREATE TABLE programa_itm (
  n_programa INT NOT NULL DEFAULT 0,
  codi_prod VARCHAR(9) NOT NULL DEFAULT '',
  codi_form VARCHAR(3) NOT NULL DEFAULT '',
  cantidad INT NOT NULL DEFAULT 0,
  producido INT NOT NULL DEFAULT 0,
  n_pedido INT NOT NULL DEFAULT 0,
  l_marca TINYINT(1) NOT NULL DEFAULT 0,
  id_fila BIGINT UNSIGNED NOT NULL AUTO_INCREMENT INVISIBLE,
  PRIMARY KEY (id_fila),
  KEY ix_programa_itm_programa (n_programa, codi_prod, codi_form)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- bonus scale of a work group (group code right-aligned in 3)
CREATE TABLE primas (
  codi_grupo VARCHAR(3) NOT NULL DEFAULT '',
  puntaje INT NOT NULL DEFAULT 0,
  prima INT NOT NULL DEFAULT 0,
  PRIMARY KEY (codi_grupo, puntaje)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- difficulty grades of activities
CREATE TABLE grados_dificultad (
  cod_dificultad VARCHAR(2) NOT NULL DEFAULT '',
  des_dificultad VARCHAR(40) NOT NULL DEFAULT '',
  n_factor DECIMAL(10,4) NOT NULL DEFAULT 1,
  observ TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (cod_dificultad)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- production operators (group 9 = production)
CREATE TABLE operario (
  codi_oper INT NOT NULL DEFAULT 0,
  nom_oper VARCHAR(40) NOT NULL DEFAULT '',
  tipo_oper CHAR(1) NOT NULL DEFAULT '',
  codi_grupo INT NOT NULL DEFAULT 0,
  ope_activo TINYINT(1) NOT NULL DEFAULT 0,
  PRIMARY KEY (codi_oper),
  KEY ix_operario_nombre (nom_oper)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- ---------------------------------------------------------------------------------------------
-- Laboratory
-- ---------------------------------------------------------------------------------------------

-- test types with up to 15 measurements (the first empty name ends the list)
CREATE TABLE ensayos_configuracion (
  codi_ensayo VARCHAR(3) NOT NULL DEFAULT '',
  desc_ensayo VARCHAR(30) NOT NULL DEFAULT '',
  desc_medicion_1 VARCHAR(30) NOT NULL DEFAULT '',
  desc_medicion_2 VARCHAR(30) NOT NULL DEFAULT '',
  desc_medicion_3 VARCHAR(30) NOT NULL DEFAULT '',
  desc_medicion_4 VARCHAR(30) NOT NULL DEFAULT '',
  desc_medicion_5 VARCHAR(30) NOT NULL DEFAULT '',
  desc_medicion_6 VARCHAR(30) NOT NULL DEFAULT '',
  desc_medicion_7 VARCHAR(30) NOT NULL DEFAULT '',
  desc_medicion_8 VARCHAR(30) NOT NULL DEFAULT '',
  desc_medicion_9 VARCHAR(30) NOT NULL DEFAULT '',
  desc_medicion_10 VARCHAR(30) NOT NULL DEFAULT '',
  desc_medicion_11 VARCHAR(30) NOT NULL DEFAULT '',
  desc_medicion_12 VARCHAR(30) NOT NULL DEFAULT '',
  desc_medicion_13 VARCHAR(30) NOT NULL DEFAULT '',
  desc_medicion_14 VARCHAR(30) NOT NULL DEFAULT '',
  desc_medicion_15 VARCHAR(30) NOT NULL DEFAULT '',
  desc_unidmed_1 VARCHAR(10) NOT NULL DEFAULT '',
  desc_unidmed_2 VARCHAR(10) NOT NULL DEFAULT '',
  desc_unidmed_3 VARCHAR(10) NOT NULL DEFAULT '',
  desc_unidmed_4 VARCHAR(10) NOT NULL DEFAULT '',
  desc_unidmed_5 VARCHAR(10) NOT NULL DEFAULT '',
  desc_unidmed_6 VARCHAR(10) NOT NULL DEFAULT '',
  desc_unidmed_7 VARCHAR(10) NOT NULL DEFAULT '',
  desc_unidmed_8 VARCHAR(10) NOT NULL DEFAULT '',
  desc_unidmed_9 VARCHAR(10) NOT NULL DEFAULT '',
  desc_unidmed_10 VARCHAR(10) NOT NULL DEFAULT '',
  desc_unidmed_11 VARCHAR(10) NOT NULL DEFAULT '',
  desc_unidmed_12 VARCHAR(10) NOT NULL DEFAULT '',
  desc_unidmed_13 VARCHAR(10) NOT NULL DEFAULT '',
  desc_unidmed_14 VARCHAR(10) NOT NULL DEFAULT '',
  desc_unidmed_15 VARCHAR(10) NOT NULL DEFAULT '',
  cant_enteros_1 SMALLINT NOT NULL DEFAULT 0,
  cant_enteros_2 SMALLINT NOT NULL DEFAULT 0,
  cant_enteros_3 SMALLINT NOT NULL DEFAULT 0,
  cant_enteros_4 SMALLINT NOT NULL DEFAULT 0,
  cant_enteros_5 SMALLINT NOT NULL DEFAULT 0,
  cant_enteros_6 SMALLINT NOT NULL DEFAULT 0,
  cant_enteros_7 SMALLINT NOT NULL DEFAULT 0,
  cant_enteros_8 SMALLINT NOT NULL DEFAULT 0,
  cant_enteros_9 SMALLINT NOT NULL DEFAULT 0,
  cant_enteros_10 SMALLINT NOT NULL DEFAULT 0,
  cant_enteros_11 SMALLINT NOT NULL DEFAULT 0,
  cant_enteros_12 SMALLINT NOT NULL DEFAULT 0,
  cant_enteros_13 SMALLINT NOT NULL DEFAULT 0,
  cant_enteros_14 SMALLINT NOT NULL DEFAULT 0,
  cant_enteros_15 SMALLINT NOT NULL DEFAULT 0,
  cant_decimales_1 SMALLINT NOT NULL DEFAULT 0,
  cant_decimales_2 SMALLINT NOT NULL DEFAULT 0,
  cant_decimales_3 SMALLINT NOT NULL DEFAULT 0,
  cant_decimales_4 SMALLINT NOT NULL DEFAULT 0,
  cant_decimales_5 SMALLINT NOT NULL DEFAULT 0,
  cant_decimales_6 SMALLINT NOT NULL DEFAULT 0,
  cant_decimales_7 SMALLINT NOT NULL DEFAULT 0,
  cant_decimales_8 SMALLINT NOT NULL DEFAULT 0,
  cant_decimales_9 SMALLINT NOT NULL DEFAULT 0,
  cant_decimales_10 SMALLINT NOT NULL DEFAULT 0,
  cant_decimales_11 SMALLINT NOT NULL DEFAULT 0,
  cant_decimales_12 SMALLINT NOT NULL DEFAULT 0,
  cant_decimales_13 SMALLINT NOT NULL DEFAULT 0,
  cant_decimales_14 SMALLINT NOT NULL DEFAULT 0,
  cant_decimales_15 SMALLINT NOT NULL DEFAULT 0,
  PRIMARY KEY (codi_ensayo)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- test results ("I") and lower/upper limits ("-"/"+") of an item
CREATE TABLE ensayos_ingresos (
  n_ingreso INT NOT NULL AUTO_INCREMENT,
  fecha DATE NOT NULL DEFAULT '0000-00-00',
  hora VARCHAR(5) NOT NULL DEFAULT '',
  usuario VARCHAR(15) NOT NULL DEFAULT '',
  tipo_ensayo CHAR(1) NOT NULL DEFAULT '',
  codi_ensayo VARCHAR(3) NOT NULL DEFAULT '',
  tipo_prod CHAR(1) NOT NULL DEFAULT '',
  codi_prod VARCHAR(9) NOT NULL DEFAULT '',
  codi_form VARCHAR(3) NOT NULL DEFAULT '',
  codi_equipo VARCHAR(4) NOT NULL DEFAULT '',
  num_orden_produc INT NOT NULL DEFAULT 0,
  medicion_1 DECIMAL(16,4) NOT NULL DEFAULT 0,
  medicion_2 DECIMAL(16,4) NOT NULL DEFAULT 0,
  medicion_3 DECIMAL(16,4) NOT NULL DEFAULT 0,
  medicion_4 DECIMAL(16,4) NOT NULL DEFAULT 0,
  medicion_5 DECIMAL(16,4) NOT NULL DEFAULT 0,
  medicion_6 DECIMAL(16,4) NOT NULL DEFAULT 0,
  medicion_7 DECIMAL(16,4) NOT NULL DEFAULT 0,
  medicion_8 DECIMAL(16,4) NOT NULL DEFAULT 0,
  medicion_9 DECIMAL(16,4) NOT NULL DEFAULT 0,
  medicion_10 DECIMAL(16,4) NOT NULL DEFAULT 0,
  medicion_11 DECIMAL(16,4) NOT NULL DEFAULT 0,
  medicion_12 DECIMAL(16,4) NOT NULL DEFAULT 0,
  medicion_13 DECIMAL(16,4) NOT NULL DEFAULT 0,
  medicion_14 DECIMAL(16,4) NOT NULL DEFAULT 0,
  medicion_15 DECIMAL(16,4) NOT NULL DEFAULT 0,
  l_normal TINYINT(1) NOT NULL DEFAULT 0,
  observ VARCHAR(50) NOT NULL DEFAULT '',
  PRIMARY KEY (n_ingreso),
  KEY ix_ensayos_ingresos_item (codi_ensayo, tipo_prod, codi_prod, codi_form, tipo_ensayo),
  KEY ix_ensayos_ingresos_prod (tipo_prod, codi_prod, codi_form),
  KEY ix_ensayos_ingresos_fecha (fecha),
  KEY ix_ensayos_ingresos_orden (num_orden_produc)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- batch candidates ("P" pending, "R" failed, "A" approved, "X" cancelled)
CREATE TABLE ensayos_traspaso_cab (
  n_traspaso INT NOT NULL AUTO_INCREMENT,
  codi_prod VARCHAR(9) NOT NULL DEFAULT '',
  fecha DATE NOT NULL DEFAULT '0000-00-00',
  hora VARCHAR(5) NOT NULL DEFAULT '',
  usuario VARCHAR(15) NOT NULL DEFAULT '',
  series INT NOT NULL DEFAULT 0,
  representativo DECIMAL(16,4) NOT NULL DEFAULT 0,
  codi_lote VARCHAR(15) NOT NULL DEFAULT '',
  bodega_origen INT NOT NULL DEFAULT 0,
  bodega_destino INT NOT NULL DEFAULT 0,
  estado CHAR(1) NOT NULL DEFAULT 'P',
  PRIMARY KEY (n_traspaso),
  KEY ix_ensayos_traspaso_cab_prod (codi_prod),
  KEY ix_ensayos_traspaso_cab_estado (estado)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- test series of a batch candidate
CREATE TABLE ensayos_traspaso_itm (
  n_traspaso INT NOT NULL DEFAULT 0,
  n_ingreso INT NOT NULL DEFAULT 0,
  n_serie INT NOT NULL DEFAULT 0,
  id_fila BIGINT UNSIGNED NOT NULL AUTO_INCREMENT INVISIBLE,
  PRIMARY KEY (id_fila),
  KEY ix_ensayos_traspaso_itm_traspaso (n_traspaso, n_serie),
  KEY ix_ensayos_traspaso_itm_ingreso (n_ingreso)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- ---------------------------------------------------------------------------------------------
-- Customers, suppliers and customer accounts
-- ---------------------------------------------------------------------------------------------

-- customers, one row per RUT and branch (numero_cl right-aligned, blank sucur_cl = main branch).
-- rut_cl may be NULL right after an insert and is filled from numero_cl and digito_cl.
CREATE TABLE cliente (
  numero_cl VARCHAR(8) NOT NULL DEFAULT '',
  digito_cl CHAR(1) NOT NULL DEFAULT '',
  rut_cl VARCHAR(10) NULL DEFAULT NULL,
  sucur_cl VARCHAR(2) NOT NULL DEFAULT '',
  nombre_cl VARCHAR(60) NOT NULL DEFAULT '',
  giro_cl VARCHAR(60) NOT NULL DEFAULT '',
  direcc_cl VARCHAR(60) NOT NULL DEFAULT '',
  comuna_cl VARCHAR(30) NOT NULL DEFAULT '',
  ciudad_cl VARCHAR(30) NOT NULL DEFAULT '',
  fono_cl VARCHAR(30) NOT NULL DEFAULT '',
  fax_cl VARCHAR(30) NOT NULL DEFAULT '',
  email_cl VARCHAR(40) NOT NULL DEFAULT '',
  cta_cont INT NOT NULL DEFAULT 0,
  c_condvta VARCHAR(3) NOT NULL DEFAULT '',
  lim_credit INT NOT NULL DEFAULT 0,
  n_nivel INT NOT NULL DEFAULT 0,
  c_vendedor VARCHAR(2) NOT NULL DEFAULT '',
  l_numitem TINYINT(1) NOT NULL DEFAULT 0,
  l_xml_numitem TINYINT(1) NOT NULL DEFAULT 0,
  l_cod_productos TINYINT(1) NOT NULL DEFAULT 0,
  c_tipo_codigo VARCHAR(10) NOT NULL DEFAULT '',
  margen_min DECIMAL(10,2) NOT NULL DEFAULT 0,
  margen_max DECIMAL(10,2) NOT NULL DEFAULT 0,
  l_activo TINYINT(1) NOT NULL DEFAULT 1,
  direcc_despacho VARCHAR(60) NOT NULL DEFAULT '',
  comuna_despacho VARCHAR(30) NOT NULL DEFAULT '',
  ciudad_despacho VARCHAR(30) NOT NULL DEFAULT '',
  PRIMARY KEY (numero_cl, digito_cl, sucur_cl),
  KEY ix_cliente_rut (rut_cl, sucur_cl),
  KEY ix_cliente_nombre (nombre_cl)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- customers' own codes for our products
CREATE TABLE cliente_codi_prd (
  rut VARCHAR(10) NOT NULL DEFAULT '',
  cod_produc_sis VARCHAR(9) NOT NULL DEFAULT '',
  cod_produc_cli VARCHAR(30) NOT NULL DEFAULT '',
  usuario VARCHAR(15) NOT NULL DEFAULT '',
  momento DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (rut, cod_produc_sis)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- log of changes to a customer's sales condition and credit limit
CREATE TABLE cliente_cvta_log (
  n_registro INT NOT NULL AUTO_INCREMENT,
  momento DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  usuario VARCHAR(15) NOT NULL DEFAULT '',
  rut VARCHAR(10) NOT NULL DEFAULT '',
  sucursal VARCHAR(2) NOT NULL DEFAULT '',
  c_condvta VARCHAR(3) NOT NULL DEFAULT '',
  lim_credito INT NOT NULL DEFAULT 0,
  PRIMARY KEY (n_registro),
  KEY ix_cliente_cvta_log_rut (rut, sucursal)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- documents attached to a sales-condition change (n_rec_doc = documentos.archivos_datos.n_registro)
CREATE TABLE cliente_cvta_doc (
  n_rec_log INT NOT NULL DEFAULT 0,
  n_rec_doc INT NOT NULL DEFAULT 0,
  id_fila BIGINT UNSIGNED NOT NULL AUTO_INCREMENT INVISIBLE,
  PRIMARY KEY (id_fila),
  KEY ix_cliente_cvta_doc_log (n_rec_log)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- suppliers
CREATE TABLE provee (
  codigo_pr VARCHAR(10) NOT NULL DEFAULT '',
  nombre_pr VARCHAR(60) NOT NULL DEFAULT '',
  PRIMARY KEY (codigo_pr)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- salesmen
CREATE TABLE vendedor (
  c_vendedor VARCHAR(2) NOT NULL DEFAULT '',
  n_vendedor VARCHAR(40) NOT NULL DEFAULT '',
  l_activo TINYINT(1) NOT NULL DEFAULT 0,
  PRIMARY KEY (c_vendedor)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- sales conditions (payment terms) with the level needed to grant them
CREATE TABLE condvtas (
  c_condvta VARCHAR(3) NOT NULL DEFAULT '',
  c_descrip VARCHAR(40) NOT NULL DEFAULT '',
  n_nivel INT NOT NULL DEFAULT 0,
  n_dias INT NOT NULL DEFAULT 0,
  l_activo TINYINT(1) NOT NULL DEFAULT 0,
  PRIMARY KEY (c_condvta)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- customer account documents (kept by the accounts program, read here)
CREATE TABLE ctacte_doc_cli (
  n_registro INT NOT NULL AUTO_INCREMENT,
  rut VARCHAR(10) NOT NULL DEFAULT '',
  sucursal VARCHAR(2) NOT NULL DEFAULT '',
  t_docum CHAR(1) NOT NULL DEFAULT '',
  n_docum INT NOT NULL DEFAULT 0,
  f_emision DATE NOT NULL DEFAULT '0000-00-00',
  f_vencim DATE NULL DEFAULT NULL,
  n_importe DECIMAL(16,2) NOT NULL DEFAULT 0,
  c_estado CHAR(1) NOT NULL DEFAULT '',
  l_consaldo TINYINT(1) NOT NULL DEFAULT 0,
  PRIMARY KEY (n_registro),
  KEY ix_ctacte_doc_cli_rut (rut, sucursal, c_estado),
  KEY ix_ctacte_doc_cli_docum (t_docum, n_docum)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- payments applied to customer documents
CREATE TABLE ctacte_apl_cli (
  n_registro INT NOT NULL AUTO_INCREMENT,
  t_docum CHAR(1) NOT NULL DEFAULT '',
  n_docum INT NOT NULL DEFAULT 0,
  t_docum_rel CHAR(1) NOT NULL DEFAULT '',
  n_docum_rel INT NOT NULL DEFAULT 0,
  rut VARCHAR(10) NOT NULL DEFAULT '',
  sucursal VARCHAR(2) NOT NULL DEFAULT '',
  n_importe DECIMAL(16,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (n_registro),
  KEY ix_ctacte_apl_cli_rel (t_docum_rel, n_docum_rel, rut, sucursal),
  KEY ix_ctacte_apl_cli_docum (t_docum, n_docum)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- values (cheques, transfers...) of a payment
CREATE TABLE ctacte_pag_cli (
  n_docum INT NOT NULL DEFAULT 0,
  t_valor VARCHAR(10) NOT NULL DEFAULT '',
  f_cheque DATE NOT NULL DEFAULT '0000-00-00',
  id_fila BIGINT UNSIGNED NOT NULL AUTO_INCREMENT INVISIBLE,
  PRIMARY KEY (id_fila),
  KEY ix_ctacte_pag_cli_docum (n_docum)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- payments left out of the payment statistics (n_rec_ctacte = ctacte_apl_cli.n_registro)
CREATE TABLE ctacte_cli_pag_ignorar (
  n_rec_ctacte INT NOT NULL DEFAULT 0,
  usuario VARCHAR(15) NOT NULL DEFAULT '',
  PRIMARY KEY (n_rec_ctacte)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
