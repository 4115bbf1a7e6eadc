-- Demo data of company 999 (schema test): more inputs for the "Insumos" screens.
-- Adds to the families, inputs and activities of 20_test_company.sql. Codes are family (1) +
-- subfamily (2) + serial (6); a heading row has a serial of zeros (a family heading also a
-- subfamily of zeros). Costs are texts with "," or "." as decimal separator, never with a
-- thousands separator.

SET NAMES utf8mb4;
SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION';

INSERT INTO test.prodcmp (codi_prod, desc_prod, unid_med, impuesto, moneda, prec_comp, cuenta,
    l_activo, codigo_origen, num_folio, mes_iva, fecha_ant, moneda_ant, precio_ant, l_ctrl_stk) VALUES
  -- family 1: more clays, a subfamily of oxides and an empty one
  ('101000003', 'Chamota 1 mm',                 'KG', 1, 2, '0,28',    110, 1, 'I', 0,      '',       '0000-00-00', 0, 0,      1),
  ('101000004', 'Caolín lavado',                'KG', 1, 1, '185',     110, 1, 'N', 40211,  '102026', '2026-08-14', 1, 172.5,  1),
  ('102000002', 'Dextrina',                     'KG', 1, 1, '1250,75', 110, 1, 'N', 40377,  '112026', '2026-09-30', 1, 1190,   1),
  ('103000000', 'OXIDOS',                       '',   0, 1, '0',       0,   1, '',  0,      '',       '0000-00-00', 0, 0,      0),
  ('103000001', 'Alúmina calcinada',            'KG', 1, 2, '1,35',    110, 1, 'I', 88120,  '112026', '2026-07-02', 2, 1.28,   1),
  ('103000002', 'Óxido de cromo',               'KG', 1, 2, '4.80',    110, 1, 'I', 88154,  '112026', '2026-06-20', 2, 4.65,   1),
  ('103000003', 'Magnesita sinterizada',        'KG', 1, 2, '0.95',    110, 0, 'I', 0,      '',       '0000-00-00', 0, 0,      0),
  ('104000000', 'MATERIAS PRIMAS VARIAS',       '',   0, 1, '0',       0,   1, '',  0,      '',       '0000-00-00', 0, 0,      0),
  -- family 2 has no subfamilies: its inputs are in the subfamily 00
  ('200000000', 'ENVASES Y EMBALAJES',          '',   0, 1, '0',       0,   1, '',  0,      '',       '0000-00-00', 0, 0,      0),
  ('200000001', 'Pallet de madera 1200x1000',   'UN', 1, 1, '4500',    120, 1, 'N', 51230,  '102026', '2026-05-11', 1, 4200,   1),
  ('200000002', 'Film stretch 20 micras',       'KG', 1, 2, '3,20',    120, 1, 'I', 0,      '',       '0000-00-00', 0, 0,      1),
  ('200000003', 'Zuncho plástico',              'MT', 1, 1, '38,5',    120, 1, 'N', 0,      '',       '0000-00-00', 0, 0,      0),
  -- family 3: spare parts
  ('300000000', 'REPUESTOS',                    '',   0, 1, '0',       0,   1, '',  0,      '',       '0000-00-00', 0, 0,      0),
  ('301000000', 'REPUESTOS DE PRENSAS',         '',   0, 1, '0',       0,   1, '',  0,      '',       '0000-00-00', 0, 0,      0),
  ('301000001', 'Placa de desgaste prensa',     'UN', 1, 1, '125000',  130, 1, 'N', 61002,  '092026', '2026-03-03', 1, 118000, 0),
  ('301000002', 'Aceite hidráulico ISO 68',     'LT', 1, 1, '2890,9',  130, 1, 'N', 0,      '',       '0000-00-00', 0, 0,      0),
  -- activities (codes beginning with 9): a second kind of work
  ('902000000', 'SECADO Y COCCION',             '',   0, 3, '0',       0,   1, '',  0,      '',       '0000-00-00', 0, 0,      0),
  ('902000001', 'Secado en cámara',             'HR', 0, 3, '  0.7500', 0,  1, '',  0,      '',       '0000-00-00', 0, 0,      0),
  ('902000002', 'Cocción en horno túnel',       'UN', 0, 3, '  1.2500', 0,  1, '',  0,      '',       '0000-00-00', 0, 0,      0);

-- alternative units: how many base units one holds, and its last price
INSERT INTO test.unidmed (codi_prod, codi_unid, desc_unid, equi_unid, prec_unid) VALUES
  ('101000002', 'SACO',  'Saco de 40 kg',      40,   14),
  ('101000002', 'BB',    'Maxisaco 1000 kg',   1000, 340),
  ('103000001', 'BB',    'Maxisaco 1000 kg',   1000, 1350),
  ('200000002', 'ROLLO', 'Rollo de 17 kg',     17,   54.4),
  ('301000002', 'TB',    'Tambor de 208 lt',   208,  601307.2);

-- cost changes: by hand ("M"), by imports ("I") and by the cost calculation ("P")
INSERT INTO test.prodcmp_log_costos (cod_insumo, costo_old, costo_new, moneda_old, moneda_new,
    cod_metodo, usuario, fecha, hora, observ) VALUES
  ('101000001', 118,   125,   1, 1, 'M', 'demo', '2026-08-03', '09:12', 'Alza de precio del proveedor'),
  ('101000001', 125,   125.5, 1, 1, 'P', 'demo', '2026-10-31', '18:40', ''),
  ('101000002', 0.33,  0.35,  2, 2, 'I', 'demo', '2026-09-15', '11:05', 'Importación 2026-117'),
  ('103000001', 1.28,  1.35,  2, 2, 'I', 'demo', '2026-11-20', '16:22', 'Importación 2026-131'),
  ('102000002', 1190,  1250,  1, 1, 'M', 'demo', '2026-09-30', '08:47', 'Nuevo proveedor nacional'),
  ('200000002', 2950,  3.2,   1, 2, 'M', 'demo', '2026-10-05', '12:30', 'Se compra en dólares desde octubre');

-- monthly input costs saved by the cost calculation (codi_mes is MMYYYY)
INSERT INTO test.formulas_bak_ins (codi_insumo, codi_mes, costo, moneda) VALUES
  ('101000001', '092026', 118,     1),
  ('101000001', '102026', 125,     1),
  ('101000001', '112026', 125.5,   1),
  ('101000002', '092026', 0.33,    2),
  ('101000002', '102026', 0.35,    2),
  ('101000002', '112026', 0.35,    2),
  ('102000001', '102026', 2.10,    2),
  ('102000001', '112026', 2.15,    2),
  ('103000001', '122025', 1.22,    2),
  ('103000001', '102026', 1.28,    2),
  ('103000001', '112026', 1.35,    2),
  ('901000001', '112026', 0.5,     3);
