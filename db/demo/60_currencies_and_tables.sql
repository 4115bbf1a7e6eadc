-- Demo data of company 999 (schema test): the classification tables the product code is made
-- of (the currencies, their rates and the other codes are in 20_test_company.sql). Rows whose
-- key 20_test_company.sql already fills keep that file's values.

SET NAMES utf8mb4;
SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION';

-- family L has its own subfamilies; family T uses L's (a product mirror) and keeps its own
-- format kind for subfamily 02; family M takes its levels from the input family A
INSERT IGNORE INTO test.familias (codi_familia, codi_subfamilia, descripcion, tipo_estado, codi_espejo,
    codi_espejo_insumos, tipo_formato, observaciones) VALUES
  ('L', '00', 'LADRILLOS REFRACTARIOS', 'T', '', '', '', ''),
  ('L', '01', 'Sílico-aluminosos', '', '', '', 'F', ''),
  ('L', '02', 'Alta alúmina', '', '', '', 'F', ''),
  ('T', '00', 'PIEZAS ESPECIALES', 'T', 'L', '', '', ''),
  ('T', '02', '(espejo)', '', '', '', 'M', ''),
  ('M', '00', 'MEZCLAS EN PROCESO', 'P', '', 'A', '', '');

INSERT IGNORE INTO test.tipo_material (codi_familia, codi_subfamilia, codi_material, descripcion) VALUES
  ('L', '01', '01', 'Arcilla 40% alúmina'),
  ('L', '01', '02', 'Arcilla 45% alúmina'),
  ('L', '02', '01', 'Bauxita calcinada');

INSERT IGNORE INTO test.familias_insumos (codi_familia, codi_subfamilia, codi_subsub_familia, descripcion,
    codi_espejo, tipo_formato, observaciones) VALUES
  ('A', '0', '0', 'ARIDOS', '', '', ''),
  ('A', '1', '0', 'Chamotas', '', 'F', ''),
  ('A', '1', '1', 'Chamota fina', '', '', ''),
  ('A', '1', '2', 'Chamota gruesa', '', '', '');

INSERT IGNORE INTO test.tipo_material_insumos (codi_familia, codi_subfamilia, codi_subsub_familia,
    codi_material, descripcion) VALUES
  ('A', '1', '1', '01', 'Chamota 0-1 mm'),
  ('A', '1', '2', '01', 'Chamota 1-3 mm');

INSERT IGNORE INTO test.formatos (codi_formato, nombre_formato, am, bm, cm, dm, em, ai, bi, ci, di, ei,
    volumen_dm, volumen_eq, plano, factor_quema, observaciones) VALUES
  ('01', 'Recto 230x114x64', 230, 114, 64, 0, 0, '9', '4 1/2', '2 1/2', '', '', 1.6781, '', 'recto_230.dwg', 1, ''),
  ('02', 'Cuña 230x114x64/54', 230, 114, 64, 54, 0, '9', '4 1/2', '2 1/2', '2 1/8', '', 1.5470, '', '', 1.02, '');

INSERT IGNORE INTO test.mallas (codi_malla, nombre_malla, observaciones) VALUES
  ('1', 'Malla 0-1 mm', ''),
  ('2', 'Malla 0-3 mm', '');

INSERT IGNORE INTO test.procesos (codi_proceso, nombre_proceso, observaciones) VALUES
  ('1', 'Prensado', ''),
  ('2', 'Extruido', ''),
  ('3', 'Colado', '');

INSERT IGNORE INTO test.embalajes (codi_embalaje, codi_subembalaje, descripcion, observaciones) VALUES
  ('P', '0', 'PALLET', ''),
  ('P', '1', 'Pallet 1000 kg', ''),
  ('P', '2', 'Pallet 500 kg', ''),
  ('S', '0', 'SACO', ''),
  ('S', '1', 'Saco 25 kg', '');
