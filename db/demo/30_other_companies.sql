-- Demo data: the other five company schemas. Each gets its parameter row, the permission
-- catalogue, the demo logins, currencies, rates and warehouses of the test company, so that a
-- login to any company works. Loaded after 20_test_company.sql, with no default schema.

SET NAMES utf8mb4;
SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION';

-- calmar
INSERT INTO calmar.paramet (version_sistema_orvan, dif_horaria_servidor, clave_maestra,
    desactivar_envios_mail, enviar_mail_log, mail_log, famil_c, subfa_c, produ_c, fech_cst, num_vales)
  VALUES ('0706230906', 0, 'clave99', 1, 0, '', 1, 2, 6, '0000-00-00', 0);
INSERT INTO calmar.nombre_accesos SELECT * FROM test.nombre_accesos;
INSERT INTO calmar.usuarios SELECT * FROM test.usuarios;
INSERT INTO calmar.tablas SELECT * FROM test.tablas;
INSERT INTO calmar.cambios SELECT * FROM test.cambios;
INSERT INTO calmar.bodegas SELECT * FROM test.bodegas;

-- brasca
INSERT INTO brasca.paramet (version_sistema_orvan, dif_horaria_servidor, clave_maestra,
    desactivar_envios_mail, enviar_mail_log, mail_log, famil_c, subfa_c, produ_c, fech_cst, num_vales)
  VALUES ('0706230906', 0, 'clave99', 1, 0, '', 1, 2, 6, '0000-00-00', 0);
INSERT INTO brasca.nombre_accesos SELECT * FROM test.nombre_accesos;
INSERT INTO brasca.usuarios SELECT * FROM test.usuarios;
INSERT INTO brasca.tablas SELECT * FROM test.tablas;
INSERT INTO brasca.cambios SELECT * FROM test.cambios;
INSERT INTO brasca.bodegas SELECT * FROM test.bodegas;

-- fenolia
INSERT INTO fenolia.paramet (version_sistema_orvan, dif_horaria_servidor, clave_maestra,
    desactivar_envios_mail, enviar_mail_log, mail_log, famil_c, subfa_c, produ_c, fech_cst, num_vales)
  VALUES ('0706230906', 0, 'clave99', 1, 0, '', 1, 2, 6, '0000-00-00', 0);
INSERT INTO fenolia.nombre_accesos SELECT * FROM test.nombre_accesos;
INSERT INTO fenolia.usuarios SELECT * FROM test.usuarios;
INSERT INTO fenolia.tablas SELECT * FROM test.tablas;
INSERT INTO fenolia.cambios SELECT * FROM test.cambios;
INSERT INTO fenolia.bodegas SELECT * FROM test.bodegas;

-- dunatec
INSERT INTO dunatec.paramet (version_sistema_orvan, dif_horaria_servidor, clave_maestra,
    desactivar_envios_mail, enviar_mail_log, mail_log, famil_c, subfa_c, produ_c, fech_cst, num_vales)
  VALUES ('0706230906', 0, 'clave99', 1, 0, '', 1, 2, 6, '0000-00-00', 0);
INSERT INTO dunatec.nombre_accesos SELECT * FROM test.nombre_accesos;
INSERT INTO dunatec.usuarios SELECT * FROM test.usuarios;
INSERT INTO dunatec.tablas SELECT * FROM test.tablas;
INSERT INTO dunatec.cambios SELECT * FROM test.cambios;
INSERT INTO dunatec.bodegas SELECT * FROM test.bodegas;

-- veltaro
INSERT INTO veltaro.paramet (version_sistema_orvan, dif_horaria_servidor, clave_maestra,
    desactivar_envios_mail, enviar_mail_log, mail_log, famil_c, subfa_c, produ_c, fech_cst, num_vales)
  VALUES ('0706230906', 0, 'clave99', 1, 0, '', 1, 2, 6, '0000-00-00', 0);
INSERT INTO veltaro.nombre_accesos SELECT * FROM test.nombre_accesos;
INSERT INTO veltaro.usuarios SELECT * FROM test.usuarios;
INSERT INTO veltaro.tablas SELECT * FROM test.tablas;
INSERT INTO veltaro.cambios SELECT * FROM test.cambios;
INSERT INTO veltaro.bodegas SELECT * FROM test.bodegas;

-- the welcome screen of every company lists the user's latest accesses from calmar.accesos
INSERT INTO calmar.accesos (usuario, acceso, accion, horario) VALUES
  ('demo',       '24/11/26  08:02', 'Ingreso sistema ORVAN', '2026-11-24 08:02:11'),
  ('demo',       '27/11/26  14:37', 'Ingreso sistema ORVAN', '2026-11-27 14:37:45'),
  ('demo',       '01/12/26  09:15', 'Ingreso sistema ORVAN', '2026-12-01 09:15:03'),
  ('demo',       '03/12/26  17:48', 'Ingreso sistema ORVAN', '2026-12-03 17:48:30'),
  ('sinpermiso', '02/12/26  10:05', 'Ingreso sistema ORVAN', '2026-12-02 10:05:52');
