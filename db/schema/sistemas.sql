-- Tables of the shared schema sistemas, common to every company.
-- Applied with sistemas selected as the default schema: no schema name appears below.

SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION';

-- where each company keeps its ten shareable tables: one row per company code, one column
-- per logical table holding the schema name (the table keeps its name in that schema)
CREATE TABLE origen_datos (
  cod_empresa VARCHAR(3) NOT NULL DEFAULT '',
  origen_cliente VARCHAR(64) NOT NULL DEFAULT '',
  origen_cliente_cvta_log VARCHAR(64) NOT NULL DEFAULT '',
  origen_cliente_cvta_doc VARCHAR(64) NOT NULL DEFAULT '',
  origen_cliente_codi_prd VARCHAR(64) NOT NULL DEFAULT '',
  origen_provee VARCHAR(64) NOT NULL DEFAULT '',
  origen_prodvtas VARCHAR(64) NOT NULL DEFAULT '',
  origen_prodcmp VARCHAR(64) NOT NULL DEFAULT '',
  origen_formulas VARCHAR(64) NOT NULL DEFAULT '',
  origen_operario VARCHAR(64) NOT NULL DEFAULT '',
  origen_unidmed VARCHAR(64) NOT NULL DEFAULT '',
  PRIMARY KEY (cod_empresa)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- link to the manual page of a screen (sub_programa empty when the screen has no parts)
CREATE TABLE help_sistemas (
  cod_programa VARCHAR(40) NOT NULL DEFAULT '',
  sub_programa VARCHAR(40) NOT NULL DEFAULT '',
  link_docum VARCHAR(250) NOT NULL DEFAULT '',
  fecha DATE NOT NULL DEFAULT '0000-00-00',
  usuario VARCHAR(15) NOT NULL DEFAULT '',
  PRIMARY KEY (cod_programa, sub_programa)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- company directory: schema of each company code, names, and membership of the
-- group that plans replenishment together
CREATE TABLE empresas (
  cod_empresa VARCHAR(3) NOT NULL DEFAULT '',
  base_datos VARCHAR(64) NOT NULL DEFAULT '',
  nom_empresa VARCHAR(60) NOT NULL DEFAULT '',
  nom_resumido VARCHAR(20) NOT NULL DEFAULT '',
  l_reposicion_grupal TINYINT(1) NOT NULL DEFAULT 0,
  PRIMARY KEY (cod_empresa)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
