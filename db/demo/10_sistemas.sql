-- Demo data: shared schemas. Loaded once, right after the schemas are created, with no
-- default schema (every table is named with its schema).

SET NAMES utf8mb4;
SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION';

-- the six companies and their schemas; Calmar and Brasca plan replenishment together
INSERT INTO sistemas.empresas (cod_empresa, base_datos, nom_empresa, nom_resumido, l_reposicion_grupal) VALUES
  ('007', 'calmar',  'Refractarios Calmar Ltda.',  'Calmar',  1),
  ('225', 'brasca',  'Brasca refractarios S.A.',   'Brasca',  1),
  ('333', 'fenolia', 'FENOLIA CHILE S.P.A.',       'Fenolia', 0),
  ('555', 'dunatec', 'Dunatec Chile S.A.',         'Dunatec', 0),
  ('021', 'veltaro', 'Veltaro S.P.A.',             'Veltaro', 0),
  ('999', 'test',    'Empresa de pruebas',         'Pruebas', 0);

-- every company keeps its ten shareable tables in its own schema
INSERT INTO sistemas.origen_datos (cod_empresa, origen_cliente, origen_cliente_cvta_log,
    origen_cliente_cvta_doc, origen_cliente_codi_prd, origen_provee, origen_prodvtas,
    origen_prodcmp, origen_formulas, origen_operario, origen_unidmed)
  SELECT cod_empresa, base_datos, base_datos, base_datos, base_datos, base_datos, base_datos,
         base_datos, base_datos, base_datos, base_datos
  FROM sistemas.empresas;
