/*
 * Answers lookups by code for products, inputs, warehouses, customers, users, tests,
 * specifications and currencies, and provides small text, date and file helpers. Tables a company
 * may take from another schema are named through origin(); the rest have fixed names. Most lookups
 * share one path: a statement runs, a failure is shown with showFailure, and the row count or
 * first value decides the answer, with an optional message box when the code is found or missing.
 * Name lookups return text padded or cut to a fixed width, and the RECORD_ functions leave the row
 * in the session's fullRecord.
 */
#include "common/services/lookups.h"

#include "common/services/data_source.h"
#include "common/services/field_checks.h"
#include "common/sql/statements.h"

#include <QFile>
#include <QRegularExpression>

namespace common {

using sql::Sql;
using sql::text;

namespace {

// The default messages for a code that is found where it should not be, or that is missing.
const QString kCodeExists = QStringLiteral("Código ya existe");
const QString kCodeMissing = QStringLiteral("Código no existe");

// Whether the statement finds a row; a failure is shown and answered as such.
Lookup found(Session& s, const Sql& q) {
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        showFailure(s);
        // Failed is neither found nor missing, so the callers' found and missing warnings stay
        // silent after the error box.
        return Lookup::Failed;
    }
    return r.rowCount() > 0 ? Lookup::Found : Lookup::Missing;
}

// Found and Missing each get their optional message. Failed gets none here because found has
// already shown the error.
Lookup existence(Session& s, const Sql& q, bool warnExists, bool warnMissing,
                 const QString& existsMessage, const QString& missingMessage) {
    const Lookup answer = found(s, q);
    if (answer.found() && warnExists) s.ui().msgBox(existsMessage);
    if (answer.missing() && warnMissing) s.ui().msgBox(missingMessage);
    return answer;
}

// The first column of the first row, or nothing: when there is no row, and after showing the
// error when the statement failed.
std::optional<sql::Value> firstValue(Session& s, const Sql& q, bool* failed = nullptr) {
    sql::Result r = s.db().run(q);
    // Tells the caller whether a missing value came from an error or from an empty result, so a
    // missing-code warning is not shown on top of an error.
    if (failed) *failed = r.errorFlag();
    if (r.errorFlag()) {
        showFailure(s);
        return std::nullopt;
    }
    if (r.rowCount() == 0) return std::nullopt;
    return r.value(1);
}

// The result is padded with blanks or cut to width, so every outcome has exactly width characters.
// Example: with width 30, "Bodega Central " is trimmed to "Bodega Central" and followed by 16
// blanks.
QString name(Session& s, const Sql& q, int width, bool warnMissing,
             const QString& missingMessage = kCodeMissing) {
    bool failed = false;
    const auto v = firstValue(s, q, &failed);
    if (!v) {
        // The missing-code message appears only when the statement succeeded and returned no row.
        if (warnMissing && !failed) s.ui().msgBox(missingMessage);
        return QString(width, QLatin1Char(' '));
    }
    return v->trimmed().leftJustified(width, QLatin1Char(' '), true);
}

// Both key parts are trimmed before quoting.
Sql productKey(const QString& code, const QString& formula) {
    Sql q;
    q << " where codi_prod=" << text(code.trimmed())
      << " and codi_form=" << text(formula.trimmed());
    return q;
}

Sql codeKey(const QString& code) {
    Sql q;
    q << " where codi_prod=" << text(code.trimmed());
    return q;
}

// A customer key in the fixed form 12345678-9.
Sql customerKey(const QString& rut, const QString& branch) {
    Sql q;
    q << " where numero_cl=" << text(rut.left(8)) << " and digito_cl=" << text(rut.mid(9, 1))
      << " and sucur_cl=" << text(branch);
    return q;
}

// Reads the first value as a flag. No row shows the missing-code message whatever warnInactive
// says; a failure shows only the error; both cases answer false.
bool active(Session& s, const Sql& q, bool warnInactive, const QString& inactiveMessage) {
    bool failed = false;
    const auto v = firstValue(s, q, &failed);
    if (!v) {
        if (!failed) s.ui().msgBox(kCodeMissing);
        return false;
    }
    const bool isActive = v->toBool();
    // The inactive message appears only when warnInactive is set.
    if (!isActive && warnInactive) s.ui().msgBox(inactiveMessage);
    return isActive;
}

} // namespace

Lookup EXISTE_PRODUCTO(Session& s, const QString& code, bool warnExists, bool warnMissing) {
    return existence(s,
                     Sql("select 1 from ")
                         << origin(s, QStringLiteral("prodvtas")) << codeKey(code) << " limit 1",
                     warnExists, warnMissing, kCodeExists, kCodeMissing);
}

Lookup EXISTE_FORMULA(Session& s, const QString& code, const QString& formula, bool warnExists,
                    bool warnMissing) {
    return existence(s,
                     Sql("select 1 from ") << origin(s, QStringLiteral("prodvtas"))
                                           << productKey(code, formula) << " limit 1",
                     warnExists, warnMissing, kCodeExists, kCodeMissing);
}

Lookup EXISTE_INSUMO(Session& s, const QString& code, bool warnExists, bool warnMissing) {
    return existence(s,
                     Sql("select 1 from ")
                         << origin(s, QStringLiteral("prodcmp")) << codeKey(code) << " limit 1",
                     warnExists, warnMissing, kCodeExists, kCodeMissing);
}

// Checks run in this order: a failure answers Failed; no row answers Missing; when mustBeActive is
// set, an inactive warehouse answers Missing with "Bodega no activa", whether or not warnMissing
// is set; only after that is the warehouse Found.
Lookup EXISTE_BODEGA(Session& s, int number, bool warnExists, bool warnMissing, bool mustBeActive) {
    bool failed = false;
    const auto v =
        firstValue(s, Sql("select l_activo from bodegas where numero_bod=") << number, &failed);
    if (failed) return Lookup::Failed;
    if (!v) {
        if (warnMissing) s.ui().msgBox(kCodeMissing);
        return Lookup::Missing;
    }
    if (mustBeActive && !v->toBool()) {
        s.ui().msgBox(QStringLiteral("Bodega no activa"));
        return Lookup::Missing;
    }
    if (warnExists) s.ui().msgBox(kCodeExists);
    return Lookup::Found;
}

// Compares the trimmed rut_cl column with the trimmed typed RUT and ignores the branch, so any
// branch of the customer counts.
Lookup EXISTE_RUT(Session& s, const QString& rut, bool warnExists, bool warnMissing) {
    return existence(
        s,
        Sql("select 1 from ") << origin(s, QStringLiteral("cliente"))
                              << " where trim(rut_cl)=" << text(rut.trimmed()) << " limit 1",
        warnExists, warnMissing, QStringLiteral("RUT ya existe"), QStringLiteral("RUT no existe"));
}

Lookup EXISTE_CLIENTE(Session& s, const QString& rut, const QString& branch, bool warnExists,
                    bool warnMissing) {
    return existence(s,
                     Sql("select 1 from ") << origin(s, QStringLiteral("cliente"))
                                           << customerKey(rut, branch) << " limit 1",
                     warnExists, warnMissing, QStringLiteral("Cliente ya existe"),
                     QStringLiteral("Cliente no existe"));
}

// Like EXISTE_CLIENTE, but it matches the trimmed RUT and branch columns as text and warns with
// msgInfo2 notices instead of message boxes.
Lookup WIN_EXISTECLIENTE(Session& s, const QString& rut, const QString& branch, bool warnExists,
                       bool warnMissing) {
    const Lookup exists = found(
        s, Sql("select 1 from ") << origin(s, QStringLiteral("cliente"))
                                 << " where trim(rut_cl)=" << text(rut.trimmed())
                                 << " and trim(sucur_cl)=" << text(branch.trimmed()) << " limit 1");
    if (exists.found() && warnExists)
        s.ui().msgInfo2(QStringLiteral("Cliente/Sucursal ya existe"), QStringLiteral("Sistema"), 2);
    if (exists.missing() && warnMissing)
        s.ui().msgInfo2(QStringLiteral("Cliente/Sucursal no existe"), QStringLiteral("Sistema"), 2);
    return exists;
}

Lookup EXISTE_USUARIO(Session& s, const QString& login, bool warnExists, bool warnMissing) {
    return existence(s, Sql("select 1 from usuarios where usuario=") << text(login) << " limit 1",
                     warnExists, warnMissing, QStringLiteral("Usuario ya existe"),
                     QStringLiteral("Usuario no existe"));
}

Lookup EXISTE_ENSAYO(Session& s, const QString& code, bool warnExists, bool warnMissing) {
    return existence(s,
                     Sql("select 1 from ensayos_configuracion where codi_ensayo=")
                         << text(code) << " limit 1",
                     warnExists, warnMissing, QStringLiteral("Ensayo ya existe"),
                     QStringLiteral("Ensayo no existe"));
}

// Matches rows whose unit code starts with the three-character specification and whose next three
// characters are blanks.
Lookup EXISTE_ESPECIFICACION(Session& s, const QString& code, const QString& especificacion,
                           bool warnExists, bool warnMissing) {
    return existence(s,
                     Sql("select 1 from ")
                         << origin(s, QStringLiteral("unidmed"))
                         << " where codi_prod =" << text(code.trimmed())
                         << " and substring(codi_unid,1,3)=" << text(especificacion)
                         << " and substring(codi_unid,4,3)=space(03)"
                         << " limit 1",
                     warnExists, warnMissing, QStringLiteral("Especificación ya existe"),
                     QStringLiteral("Especificación no existe"));
}

// Looks in the shared tablas table, restricted to tipo_tabla '2', with the number as the code.
Lookup EXISTE_MONEDA(Session& s, int number, bool warnExists, bool warnMissing) {
    return existence(
        s, Sql("select 1 from tablas where tipo_tabla='2' and codigo_tab=") << number << " limit 1",
        warnExists, warnMissing, QStringLiteral("Moneda ya existe"),
        QStringLiteral("Moneda no existe"));
}

// Width 50, so a missing product gives 50 blanks.
QString NOMBRE_PRODUCTO(Session& s, const QString& code, bool warnMissing) {
    return name(
        s, Sql("select desc_prod from ") << origin(s, QStringLiteral("prodvtas")) << codeKey(code),
        50, warnMissing);
}

QString NOMBRE_FORMULA(Session& s, const QString& code, const QString& formula, bool warnMissing) {
    return name(s,
                Sql("select desc_form from ")
                    << origin(s, QStringLiteral("prodvtas")) << productKey(code, formula),
                50, warnMissing);
}

QString NOMBRE_INSUMO(Session& s, const QString& code, bool warnMissing) {
    return name(
        s, Sql("select desc_prod from ") << origin(s, QStringLiteral("prodcmp")) << codeKey(code),
        50, warnMissing);
}

// Warehouse names are 30 characters wide.
QString NOMBRE_BODEGA(Session& s, int number, bool warnMissing) {
    return name(s, Sql("select nombre_bod from bodegas where numero_bod=") << number, 30,
                warnMissing);
}

// Uses the fixed-form customer key and a missing message of its own.
QString NOMBRE_CLIENTE(Session& s, const QString& rut, const QString& branch, bool warnMissing) {
    return name(s,
                Sql("select nombre_cl from ")
                    << origin(s, QStringLiteral("cliente")) << customerKey(rut, branch),
                50, warnMissing, QStringLiteral("Cliente no existe"));
}

QString NOMBRE_ENSAYO(Session& s, const QString& code, bool warnMissing) {
    return name(
        s, Sql("select desc_ensayo from ensayos_configuracion where codi_ensayo=") << text(code),
        30, warnMissing);
}

// Unlike the other name lookups, the result is only trimmed, not padded, and an empty string means
// missing or failed.
QString NOMBRE_USUARIO(Session& s, const QString& login, bool warnMissing) {
    bool failed = false;
    const auto v =
        firstValue(s, Sql("select nombre from usuarios where usuario=") << text(login), &failed);
    if (!v) {
        if (warnMissing && !failed) s.ui().msgBox(QStringLiteral("Usuario no existe"));
        return QString();
    }
    return v->trimmed();
}

// The product key includes the formula. A missing product shows the missing-code box even when
// warnInactive is false.
bool PRODUCTO_ACTIVO(Session& s, const QString& code, const QString& formula, bool warnInactive) {
    return active(s,
                  Sql("select l_activo from ")
                      << origin(s, QStringLiteral("prodvtas")) << productKey(code, formula),
                  warnInactive, QStringLiteral("Producto no activo en el sistema"));
}

bool INSUMO_ACTIVO(Session& s, const QString& code, bool warnInactive) {
    return active(
        s, Sql("select l_activo from ") << origin(s, QStringLiteral("prodcmp")) << codeKey(code),
        warnInactive, QStringLiteral("Insumo no activo en el sistema"));
}

QString UNIDAD_MEDIDA(Session& s, const QString& kind, const QString& code,
                      const QString& formula) {
    // Kind "I" reads the input table by code alone; any other kind reads the product table by code
    // and formula.
    const bool input = kind.trimmed() == QLatin1String("I");
    Sql q("select unid_med from ");
    if (input)
        q << origin(s, QStringLiteral("prodcmp")) << codeKey(code);
    else
        q << origin(s, QStringLiteral("prodvtas")) << productKey(code, formula);
    const auto v = firstValue(s, q);
    // Always three characters wide. No row or a failure gives three blanks, and a failure is shown
    // first.
    return (v ? v->trimmed() : QString()).leftJustified(3, QLatin1Char(' '), true);
}

std::optional<QString> FORMULAVIGENTE(Session& s, const QString& code) {
    // If several formulas are current, the first row returned is the one taken.
    const auto v =
        firstValue(s, Sql("select codi_form from ") << origin(s, QStringLiteral("prodvtas"))
                                                    << codeKey(code) << " and l_vigente=true");
    if (!v) return std::nullopt;
    return v->toString();
}

sql::Value CAMPO_PRODUCTO(Session& s, const QString& code, const QString& formula,
                          const QString& column) {
    // The column name is passed as an identifier through sql::ident, not as quoted text.
    sql::Result r = s.db().run(Sql("select ") << sql::ident(column) << " from "
                                              << origin(s, QStringLiteral("prodvtas"))
                                              << productKey(code, formula));
    if (r.errorFlag()) {
        showFailure(s);
        return sql::Value();
    }
    return r.row(1).at(0); // an empty value of the column's kind when there is no row
}

namespace {

// fullRecord is cleared before the outcome is looked at, so a failed or empty lookup never leaves
// an earlier row behind.
bool keepRecord(Session& s, const Sql& q) {
    sql::Result r = s.db().run(q);
    s.fullRecord.clear();
    if (r.errorFlag()) showFailure(s);
    if (r.errorFlag() || r.rowCount() == 0) return false;
    // Only the first row is kept.
    s.fullRecord = r.row(1).record();
    return true;
}

} // namespace

bool RECORD_PRODUCTO(Session& s, const QString& code, const QString& formula) {
    return keepRecord(s, Sql("select * from ")
                             << origin(s, QStringLiteral("prodvtas")) << productKey(code, formula));
}

bool RECORD_INSUMO(Session& s, const QString& code) {
    return keepRecord(s, Sql("select * from ")
                             << origin(s, QStringLiteral("prodcmp")) << codeKey(code));
}

bool VENDEDORACTIVO(Session& s, const QString& code) {
    const auto rows =
        sql::SQL_SELECTARR(s, Sql("select l_activo from vendedor where c_vendedor=") << text(code));
    // False when the seller has no row; otherwise the first column of the first row decides.
    return !rows.empty() && rows.front().front().toBool();
}

// Reads numbers written with dots for thousands and a comma for decimals, keeping only the leading
// numeric part. "1.234,5 kg" becomes "1234.5 kg" and gives 1234.5. A dot is always taken as a
// thousands separator, so "3.5" gives 35, and text with no leading number gives 0.
double STR2NUM(const QString& textValue) {
    QString t = textValue.trimmed();
    t.remove(QLatin1Char('.'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression leading(QStringLiteral("^[-+]?(\\d+\\.?\\d*|\\.\\d+)"));
    const auto m = leading.match(t);
    return m.hasMatch() ? m.captured(0).toDouble() : 0.0;
}

// Reads fixed positions of a "YYYY-MM-DD" layout: the year from characters 0-3, the month from 5-6
// and the day from 8-9. Blank text gives a null QDate.
QDate GETFECHA(const QString& dateTime) {
    if (dateTime.trimmed().isEmpty()) return QDate();
    return QDate(dateTime.mid(0, 4).toInt(), dateTime.mid(5, 2).toInt(),
                 dateTime.mid(8, 2).toInt());
}

// Takes the hours from characters 11-12 and the minutes from 14-15 of the same layout and joins
// them as "HH:MM"; the seconds are dropped.
QString GETHORA(const QString& dateTime) {
    if (dateTime.trimmed().isEmpty()) return QString();
    return dateTime.mid(11, 2) + QLatin1Char(':') + dateTime.mid(14, 2);
}

// Writes the text as UTF-8 and replaces any earlier content; true only when every byte was written
// and flushed.
bool WRITEFILE(const QString& fileName, const QString& textValue) {
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray bytes = textValue.toUtf8();
    return f.write(bytes) == bytes.size() && f.flush();
}

// Text without a hyphen is refused with no message. The number before the hyphen is cut to its
// last nine digits, zero-padded and weighted 4,3,2,7,6,5,4,3,2, and the remainder of the sum by 11
// picks the expected digit. For "12345678-5" the weighted digits are 0,3,4,21,24,25,24,21,16,
// which sum to 138; 138 mod 11 is 6, and position 6 holds '5', so the RUT passes.
bool VALIDARUT(Session& s, const QString& rut) {
    const qsizetype hyphen = rut.indexOf(QLatin1Char('-'));
    if (hyphen < 0) return false;
    // The leading number before the hyphen, as nine digits.
    static const QRegularExpression leadingDigits(QStringLiteral("^\\d*"));
    const QString number = leadingDigits.match(rut.left(hyphen).trimmed()).captured(0);
    const QString digits = number.right(9).rightJustified(9, QLatin1Char('0'));
    QString typed = rut.mid(hyphen + 1).trimmed();
    // An empty check digit becomes "*", which matches no position, so the check fails and the
    // message is shown.
    if (typed.isEmpty()) typed = QStringLiteral("*");
    static const int weights[9] = {4, 3, 2, 7, 6, 5, 4, 3, 2};
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += weights[i] * digits.at(i).digitValue();
    const QChar expected = QStringLiteral("0K987654321").at(sum % 11);
    // The comparison is case-sensitive against an upper-case K.
    if (typed == QString(expected)) return true;
    s.ui().msgBox(QStringLiteral("ERROR: RUT no valido"));
    return false;
}

} // namespace common
