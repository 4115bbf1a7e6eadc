#pragma once

#include "common/sql/session.h"
#include "common/sql/value.h"

#include <QDate>
#include <QString>
#include <optional>

namespace common {

// Code checks and names for input forms. Each is one statement; a failed statement reads as a
// missing row. Messages go to the console message box unless said otherwise.
//
// EXISTE_*: true when the row exists; warnExists shows the "ya existe" message for an existing
// key (when adding), warnMissing the "no existe" message for a missing one (when referring).
bool EXISTE_PRODUCTO(Session& s, const QString& code, bool warnExists = false,
                     bool warnMissing = false);
bool EXISTE_FORMULA(Session& s, const QString& code, const QString& formula,
                    bool warnExists = false, bool warnMissing = false);
// asWindow: "Código ya existe" as a stop box.
bool EXISTE_INSUMO(Session& s, const QString& code, bool warnExists = false,
                   bool warnMissing = false, bool asWindow = false);
// With mustBeActive, an inactive warehouse shows "Bodega no activa" and counts as missing.
bool EXISTE_BODEGA(Session& s, int number, bool warnExists = false, bool warnMissing = false,
                   bool mustBeActive = true);
bool EXISTE_RUT(Session& s, const QString& rut, bool warnExists = false, bool warnMissing = false);
// rut in the fixed form 12345678-9.
bool EXISTE_CLIENTE(Session& s, const QString& rut, const QString& branch, bool warnExists = false,
                    bool warnMissing = false);
// Messages as two-second message windows.
bool WIN_EXISTECLIENTE(Session& s, const QString& rut, const QString& branch,
                       bool warnExists = false, bool warnMissing = false);
bool EXISTE_USUARIO(Session& s, const QString& login, bool warnExists = false,
                    bool warnMissing = false);
bool EXISTE_ENSAYO(Session& s, const QString& code, bool warnExists = false,
                   bool warnMissing = false);
bool EXISTE_ESPECIFICACION(Session& s, const QString& code, const QString& especificacion,
                           bool warnExists = false, bool warnMissing = false);
bool EXISTE_MONEDA(Session& s, int number, bool warnExists = false, bool warnMissing = false);

// NOMBRE_*: the name padded to its width, blanks when there is no row.
QString NOMBRE_PRODUCTO(Session& s, const QString& code, bool warnMissing = false);
QString NOMBRE_FORMULA(Session& s, const QString& code, const QString& formula,
                       bool warnMissing = false);
QString NOMBRE_INSUMO(Session& s, const QString& code, bool warnMissing = false);
QString NOMBRE_BODEGA(Session& s, int number, bool warnMissing = false);
QString NOMBRE_CLIENTE(Session& s, const QString& rut, const QString& branch,
                       bool warnMissing = false);
QString NOMBRE_ENSAYO(Session& s, const QString& code, bool warnMissing = false);
// Trimmed, not padded.
QString NOMBRE_USUARIO(Session& s, const QString& login, bool warnMissing = false);

// *_ACTIVO: the row's active flag; a missing row always shows "Código no existe".
bool PRODUCTO_ACTIVO(Session& s, const QString& code, const QString& formula,
                     bool warnInactive = false);
bool INSUMO_ACTIVO(Session& s, const QString& code, bool warnInactive = false);

// Unit of measure of an input (kind "I") or a product, padded to 3.
QString UNIDAD_MEDIDA(Session& s, const QString& kind, const QString& code,
                      const QString& formula = QString());
// The standard formula of a product.
std::optional<QString> FORMULAVIGENTE(Session& s, const QString& code);
// One column of a product row; the column name must be a plain name.
sql::Value CAMPO_PRODUCTO(Session& s, const QString& code, const QString& formula,
                          const QString& column);
// Leave the product or input row in s.fullRecord (empty when there is none); true when found.
bool RECORD_PRODUCTO(Session& s, const QString& code, const QString& formula);
bool RECORD_INSUMO(Session& s, const QString& code);
bool VENDEDORACTIVO(Session& s, const QString& code);

// "1.234,56" -> 1234.56: "." groups thousands, "," is the decimal mark; the leading number.
double STR2NUM(const QString& text);
// The date and the hh:mm of a server date-time text.
QDate GETFECHA(const QString& dateTime);
QString GETHORA(const QString& dateTime);
bool WRITEFILE(const QString& fileName, const QString& text);
// Chilean tax number check (modulus 11); "ERROR: RUT no valido" when the digit is wrong.
bool VALIDARUT(Session& s, const QString& rut);

} // namespace common
