-- Tables of the shared schema documentos.
-- Applied with documentos selected as the default schema: no schema name appears below.

SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION';

-- stored files: the file's bytes as Base64 text, with who stored it and when
CREATE TABLE archivos_datos (
  n_registro INT NOT NULL AUTO_INCREMENT,
  usuario VARCHAR(15) NOT NULL DEFAULT '',
  momento DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  asunto VARCHAR(90) NOT NULL DEFAULT '',
  archivo VARCHAR(250) NOT NULL DEFAULT '',
  data_doc LONGTEXT NOT NULL DEFAULT '',
  PRIMARY KEY (n_registro),
  KEY ix_archivos_datos_usuario (usuario)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
