-- Demo data: the demo customer's account, so that every page of the payment statistics shows
-- something: a second branch, invoices and credit notes over the last ten months (with months
-- without billing), payments made late, early and in part, open balances due and not yet due,
-- and a logged change of sale condition. Dates follow the day the demo is loaded.
-- Loaded with no default schema: every table is named with its schema.

SET NAMES utf8mb4;
SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION';

INSERT INTO test.cliente (numero_cl, digito_cl, rut_cl, sucur_cl, nombre_cl, giro_cl, direcc_cl,
    comuna_cl, ciudad_cl, fono_cl, email_cl, cta_cont, c_condvta, lim_credit, n_nivel, c_vendedor,
    l_activo) VALUES
  ('76123456', '0', '76123456-0', '01', 'Constructora Andina Ltda. (Sucursal Sur)', 'Construcción',
   'Camino a Coronel 455', 'San Pedro de la Paz', 'Concepción', '41 2765432', 'sur@andina.cl', 110,
   '030', 5000000, 1, '01', 1);

INSERT INTO test.ctacte_doc_cli (rut, sucursal, t_docum, n_docum, f_emision, f_vencim, n_importe,
    c_estado, l_consaldo) VALUES
  ('76123456-0', '',   'F', 1001, CURDATE() - INTERVAL 300 DAY, CURDATE() - INTERVAL 270 DAY, 1190000, '2', 0),
  ('76123456-0', '',   'F', 1002, CURDATE() - INTERVAL 240 DAY, CURDATE() - INTERVAL 210 DAY, 2380000, '2', 0),
  ('76123456-0', '',   'E', 2001, CURDATE() - INTERVAL 150 DAY, CURDATE() - INTERVAL 120 DAY,  595000, '2', 0),
  ('76123456-0', '',   'C', 3001, CURDATE() - INTERVAL 100 DAY, NULL,                          119000, '2', 1),
  ('76123456-0', '',   'E', 2002, CURDATE() - INTERVAL  60 DAY, CURDATE() - INTERVAL  30 DAY, 1785000, '2', 1),
  ('76123456-0', '',   'E', 2003, CURDATE() - INTERVAL  20 DAY, CURDATE() + INTERVAL  10 DAY,  952000, '2', 1),
  ('76123456-0', '',   'P', 5001, CURDATE() - INTERVAL 268 DAY, NULL,                         1190000, '2', 0),
  ('76123456-0', '',   'P', 5002, CURDATE() - INTERVAL 205 DAY, NULL,                         2380000, '2', 0),
  ('76123456-0', '',   'P', 5003, CURDATE() - INTERVAL 127 DAY, NULL,                          595000, '2', 0),
  ('76123456-0', '',   'P', 5004, CURDATE() - INTERVAL  22 DAY, NULL,                         1000000, '2', 0),
  ('76123456-0', '01', 'F', 1003, CURDATE() - INTERVAL  90 DAY, CURDATE() - INTERVAL  60 DAY,  500000, '2', 0),
  ('76123456-0', '01', 'P', 5005, CURDATE() - INTERVAL  52 DAY, NULL,                          500000, '2', 0);

INSERT INTO test.ctacte_apl_cli (t_docum, n_docum, t_docum_rel, n_docum_rel, rut, sucursal,
    n_importe) VALUES
  ('P', 5001, 'F', 1001, '76123456-0', '',   1190000),
  ('P', 5002, 'F', 1002, '76123456-0', '',   2380000),
  ('P', 5003, 'E', 2001, '76123456-0', '',    595000),
  ('P', 5004, 'E', 2002, '76123456-0', '',   1000000),
  ('P', 5005, 'F', 1003, '76123456-0', '01',  500000);

INSERT INTO test.ctacte_pag_cli (n_docum, t_valor, f_cheque) VALUES
  (5001, 'CH', CURDATE() - INTERVAL 265 DAY),
  (5002, 'CF', CURDATE() - INTERVAL 200 DAY),
  (5003, 'TR', CURDATE() - INTERVAL 125 DAY),
  (5004, 'CH', CURDATE() - INTERVAL  20 DAY),
  (5005, 'EF', CURDATE() - INTERVAL  50 DAY);

INSERT INTO test.cliente_cvta_log (momento, usuario, rut, sucursal, c_condvta, lim_credito) VALUES
  (NOW() - INTERVAL 200 DAY, 'demo', '76123456-0', '', '030', 5000000);
