#pragma once

#include "common/sql/session.h"
#include "common/sql/value.h"

#include <QDate>
#include <QString>
#include <optional>

namespace common {

// The answer of an existence check. A failed statement is neither found nor missing: the check
// has shown the access layer's error, and the caller stops whatever it wanted the answer for
// (adding a code that must be new as much as referring to one that must exist).
class Lookup {
public:
    enum State { Missing, Found, Failed };
    constexpr Lookup(State state) : m_state(state) {} // NOLINT(google-explicit-constructor)
    bool found() const { return m_state == Found; }
    bool missing() const { return m_state == Missing; }
    bool failed() const { return m_state == Failed; }
    State state() const { return m_state; }
    friend bool operator==(Lookup, Lookup) = default;

private:
    State m_state;
};

// Code checks and names for input forms. Each is one statement. Messages go to the console
// message box unless said otherwise; so does the access layer's error when a statement fails.
//
// EXISTE_*: whether the row exists; warnExists shows the "ya existe" message for an existing
// key (when adding), warnMissing the "no existe" message for a missing one (when referring).
Lookup EXISTE_PRODUCTO(Session& s, const QString& code, bool warnExists = false,
                       bool warnMissing = false);
Lookup EXISTE_FORMULA(Session& s, const QString& code, const QString& formula,
                      bool warnExists = false, bool warnMissing = false);
Lookup EXISTE_INSUMO(Session& s, const QString& code, bool warnExists = false,
                     bool warnMissing = false);
// With mustBeActive, an inactive warehouse shows "Bodega no activa" and counts as missing.
Lookup EXISTE_BODEGA(Session& s, int number, bool warnExists = false, bool warnMissing = false,
                     bool mustBeActive = true);
Lookup EXISTE_RUT(Session& s, const QString& rut, bool warnExists = false,
                  bool warnMissing = false);
// rut in the fixed form 12345678-9.
Lookup EXISTE_CLIENTE(Session& s, const QString& rut, const QString& branch,
                      bool warnExists = false, bool warnMissing = false);
// Messages as two-second message windows; a failure as a stop box.
Lookup WIN_EXISTECLIENTE(Session& s, const QString& rut, const QString& branch,
                         bool warnExists = false, bool warnMissing = false);
Lookup EXISTE_USUARIO(Session& s, const QString& login, bool warnExists = false,
                      bool warnMissing = false);
Lookup EXISTE_ENSAYO(Session& s, const QString& code, bool warnExists = false,
                     bool warnMissing = false);
Lookup EXISTE_ESPECIFICACION(Session& s, const QString& code, const QString& especificacion,
                             bool warnExists = false, bool warnMissing = false);
Lookup EXISTE_MONEDA(Session& s, int number, bool warnExists = false, bool warnMissing = false);

// NOMBRE_*: the name padded to its width, blanks when there is no row or the statement failed
// (which is shown whether or not a missing row would be).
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

// *_ACTIVO: the row's active flag; a missing row always shows "Código no existe", a failed
// statement the access layer's error, and both read as not active.
bool PRODUCTO_ACTIVO(Session& s, const QString& code, const QString& formula,
                     bool warnInactive = false);
bool INSUMO_ACTIVO(Session& s, const QString& code, bool warnInactive = false);

// The readers below show a failed statement's error and give what they give for a missing row.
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
