/*
 * Customer records and their lookups. It checks that salesmen and sale conditions exist and reads
 * their names, reads a customer row, and saves a customer in two ways. saveFromWindow validates
 * field by field with messages, asks for confirmation and writes one insert or update.
 * saveFromTextForm skips unchanged records, writes every column, fills in missing formatted RUTs
 * and mails a notice built from changedLines. Rows are keyed either by rutKey on the formatted RUT
 * or by numberKey on the padded number and check digit from splitRut. The per-customer product
 * code mappings are listed, added and deleted at the end.
 */
#include "customers/services/customers.h"

#include "common/core/picture.h"
#include "common/services/companions.h"
#include "common/services/data_source.h"
#include "common/services/field_checks.h"
#include "common/services/mail.h"
#include "common/services/permissions.h"
#include "common/sql/statements.h"
#include "customers/services/rows.h"

#include <QRegularExpression>

namespace customers {

using common::Session;
using sql::Sql;
using sql::text;

namespace {

const QString kCliente = QStringLiteral("cliente");

// A failed query returns Failed without any message. Otherwise only the outcome the caller asked
// to be warned about shows its text.
Lookup exists(Session& s, const Sql& q, bool warnExists, bool warnMissing, const QString& yes,
              const QString& no) {
    bool ok = true;
    const auto rows = rowsOf(s, q, &ok);
    if (!ok) return Lookup::Failed;
    if (!rows.empty() && warnExists) s.ui().msgBox(yes);
    if (rows.empty() && warnMissing) s.ui().msgBox(no);
    return rows.empty() ? Lookup::Missing : Lookup::Found;
}

QString padded(const QString& t, int width) {
    // Trims, then pads or cuts to exactly width characters, so a 60-character name comes back as
    // its first 50.
    return t.trimmed().leftJustified(width, QLatin1Char(' '), true);
}

// The key of a customer row by its formatted RUT: the indexed column, compared as it is.
Sql rutKey(const QString& rut, const QString& branch) {
    Sql q;
    q << " where rut_cl=" << text(rut.trimmed()) << " and sucur_cl=" << text(branch.trimmed());
    return q;
}

// The key by number and check digit, as the primary key holds them.
Sql numberKey(const RutParts& rut, const QString& branch) {
    Sql q;
    // The number is right-justified in eight characters, e.g. "7654321" becomes " 7654321". When
    // splitRut accepted it, the number has at most eight digits, so nothing is lost.
    q << " where numero_cl=" << text(rut.number.rightJustified(8, QLatin1Char(' ')))
      << " and digito_cl=" << text(rut.digit) << " and sucur_cl=" << text(branch.trimmed());
    return q;
}

QString money(double v) {
    return core::Picture::parse(QStringLiteral("@E 999,999,999")).formatNumber(v).trimmed();
}
// Amounts kept as whole pesos; far below the 2^53 a double holds exactly.
QString money(qint64 v) {
    return money(static_cast<double>(v));
}

QString yesNoLetter(bool b) {
    return b ? QStringLiteral("S") : QStringLiteral("N");
}

QString label(const QString& l) {
    // Pads to eleven characters so values line up in the mail bodies. A longer label is kept
    // whole.
    return l.leftJustified(11, QLatin1Char(' '));
}

QString userBlock(Session& s, const Workstation& w) {
    // Each line ends in CR LF, like the rest of the notice bodies.
    return QStringLiteral("Usuario    => ") + s.user.codUsuario + QStringLiteral("\r\n") +
           QStringLiteral("Nombre PC  => ") + w.computer + QStringLiteral("\r\n") +
           QStringLiteral("IP Usuario => ") + w.address + QStringLiteral("\r\n") +
           QStringLiteral("Login User => ") + w.osLogin + QStringLiteral("\r\n");
}

// The settings' recipients: "Name <address>" or bare addresses separated by ";".
std::vector<common::MailAddress> recipients(const Session& s) {
    std::vector<common::MailAddress> out;
    static const QRegularExpression named(QStringLiteral("^(.*)<([^>]+)>$"));
    for (const QString& piece : s.settings().mailCustomerRecipients.split(QLatin1Char(';'))) {
        const QString p = piece.trimmed();
        // Empty pieces, such as the one after a trailing semicolon, are skipped.
        if (p.isEmpty()) continue;
        // A piece ending in an address in angle brackets splits into name and address, both
        // trimmed. Anything else is taken as a bare address.
        const auto m = named.match(p);
        if (m.hasMatch())
            out.emplace_back(m.captured(1).trimmed(), m.captured(2).trimmed());
        else
            out.emplace_back(p);
    }
    return out;
}

// The columns both forms write, in the window's order; the level, fax and active flag are
// added by the caller where it writes them.
Sql customerColumns(const Customer& c, const RutParts& rut) {
    Sql q;
    // rut_cl is rebuilt from the split parts, so every row saved here holds the RUT as formatted()
    // writes it, alongside the padded number and the digit.
    q << "numero_cl=" << text(rut.number.rightJustified(8, QLatin1Char(' ')))
      << ", digito_cl=" << text(rut.digit) << ", rut_cl=" << text(rut.formatted())
      << ", sucur_cl=" << text(c.branch.trimmed()) << ", nombre_cl=" << text(c.name.trimmed())
      << ", giro_cl=" << text(c.businessLine.trimmed())
      << ", direcc_cl=" << text(c.address.trimmed()) << ", comuna_cl=" << text(c.district.trimmed())
      << ", ciudad_cl=" << text(c.city.trimmed()) << ", fono_cl=" << text(c.phone.trimmed())
      << ", email_cl=" << text(c.mail.trimmed()) << ", cta_cont=" << c.account
      << ", c_vendedor=" << text(c.salesman.trimmed())
      << ", l_numitem=" << sql::boolean(c.itemNumber)
      << ", l_xml_numitem=" << sql::boolean(c.xmlItemNumber) << ", margen_min=" << c.marginMin
      << ", margen_max=" << c.marginMax;
    return q;
}

} // namespace

Lookup EXISTE_CONDVTA(Session& s, const QString& code, bool warnExists, bool warnMissing) {
    return exists(s, Sql("select 1 from condvtas where c_condvta=") << text(code.trimmed()),
                  warnExists, warnMissing, QStringLiteral("Cond. de Venta ya existe"),
                  QStringLiteral("Cond. de Venta no existe"));
}

Lookup EXISTE_VENDEDOR(Session& s, const QString& code, bool warnExists, bool warnMissing) {
    return exists(s, Sql("select 1 from vendedor where c_vendedor=") << text(code.trimmed()),
                  warnExists, warnMissing, QStringLiteral("Vendedor ya existe"),
                  QStringLiteral("Vendedor no existe"));
}

QString NOMBRE_VENDEDOR(Session& s, const QString& code, bool warnMissing) {
    bool ok = true;
    const auto rows = rowsOf(
        s, Sql("select n_vendedor from vendedor where c_vendedor=") << text(code.trimmed()), &ok);
    // The warning shows only when the query ran and found nothing. A miss and a failure both
    // return 50 spaces.
    if (rows.empty() && ok && warnMissing) s.ui().msgBox(QStringLiteral("Vendedor no existe"));
    return padded(rows.empty() ? QString() : rows.front().front().toString(), 50);
}

QString NOMBRE_CONDVTA(Session& s, const QString& code, bool warnMissing) {
    bool ok = true;
    const auto rows = rowsOf(
        s, Sql("select c_descrip from condvtas where c_condvta=") << text(code.trimmed()), &ok);
    if (rows.empty() && ok && warnMissing) s.ui().msgBox(QStringLiteral("Cond.Venta no existe"));
    return padded(rows.empty() ? QString() : rows.front().front().toString(), 50);
}

int DIAS_CONDVTA(Session& s, const QString& code, bool warnMissing) {
    bool ok = true;
    const auto rows =
        rowsOf(s, Sql("select n_dias from condvtas where c_condvta=") << text(code.trimmed()), &ok);
    if (rows.empty() && ok && warnMissing) s.ui().msgBox(QStringLiteral("Cond.Venta no existe"));
    // Returns 0 both for an unknown condition and for a failed query.
    return rows.empty() ? 0 : static_cast<int>(rows.front().front().toInt());
}

QStringList DATOS_CLIENTE(Session& s, const QString& rut, const QString& branch, bool warnMissing) {
    Sql q("select c.nombre_cl, c.giro_cl, c.direcc_cl, c.comuna_cl, c.ciudad_cl, c.fono_cl, "
          "c.fax_cl, c.email_cl, c.c_condvta, c.c_vendedor, c.cta_cont, ifnull(v.n_nivel,0), "
          "c.lim_credit, c.direcc_despacho, c.comuna_despacho, c.ciudad_despacho from ");
    q << common::origin(s, kCliente)
      << " c left join condvtas v on v.c_condvta=c.c_condvta where c.rut_cl="
      << text(common::CTACTE_CLI::FORMATORUT(rut)) << " and c.sucur_cl=" << text(branch.trimmed());
    bool ok = true;
    const auto rows = rowsOf(s, q, &ok);
    QStringList out;
    if (rows.empty()) {
        if (ok && warnMissing) s.ui().msgBox(QStringLiteral("Cliente no existe"));
        // Sixteen empty strings match the sixteen selected columns, so callers can index the list
        // the same way whether or not the customer was found. A failed query ends here too,
        // without a message.
        for (int i = 0; i < 16; ++i)
            out << QString();
        return out;
    }
    for (const sql::Value& v : rows.front())
        out << v.trimmed();
    return out;
}

bool CUMPLECONDVTA(Session& s, const QString& rut, const QString& branch,
                   const QString& condition) {
    // Selecting from (select 1) with only left joins gives exactly one row, even when the
    // condition or the customer is missing. ifnull turns those gaps into inactive and level 0.
    Sql q("select ifnull(d.l_activo,0), ifnull(d.n_nivel,0), ifnull(o.n_nivel,0) from (select 1) x "
          "left join condvtas d on d.c_condvta=");
    q << text(condition.trimmed()) << " left join " << common::origin(s, kCliente)
      << " c on c.rut_cl=" << text(common::CTACTE_CLI::FORMATORUT(rut))
      << " and c.sucur_cl=" << text(branch.trimmed())
      << " left join condvtas o on o.c_condvta=c.c_condvta";
    const auto rows = rowsOf(s, q);
    // Only a failed query leaves no row; it then refuses without asking.
    if (rows.empty()) return false;
    const auto& r = rows.front();
    QStringList reasons;
    if (!r[0].toBool()) reasons << QStringLiteral("Cond.venta no activo ");
    // Refused when the requested condition's level is above that of the customer's current
    // condition, e.g. 3 against 2. A customer without a current condition counts as level 0.
    if (r[1].toInt() > r[2].toInt())
        reasons << QStringLiteral("Cond. venta no autorizada a cliente");
    if (reasons.isEmpty()) return true;
    // Either reason can be overridden by the user, so the result is false only when they decline.
    return s.ui().confirm(reasons.join(QStringLiteral(" - ")) +
                          QStringLiteral("  << Desea continuar >>"));
}

bool usesTextForm(const Session& s) {
    // The company code is trimmed before it is looked up in the settings list.
    return s.settings().customerTextFormCompanies.contains(s.user.codEmpresa.trimmed());
}

common::Catalogue customerCatalogue(Session& s) {
    const sql::Ident table = common::origin(s, kCliente);
    common::Catalogue c;
    c.initialQuery = Sql("select nombre_cl, sucur_cl, rut_cl as rut from ")
                     << table << " order by nombre_cl limit 21";
    c.select = Sql("select nombre_cl, sucur_cl, rut_cl as rut from ") << table << " ";
    c.nameColumn = Sql("nombre_cl");
    c.codeColumn = Sql("rut_cl");
    c.order = Sql("nombre_cl");
    return c;
}

std::vector<Choice> salesmen(Session& s, bool activeOnly) {
    Sql q("select c_vendedor, n_vendedor from vendedor ");
    if (activeOnly) q << "where l_activo ";
    q << "order by n_vendedor";
    std::vector<Choice> out;
    for (const auto& r : rowsOf(s, q, nullptr))
        out.push_back({r[0].trimmed(), r[1].trimmed(), 0});
    return out;
}

std::vector<Choice> saleConditions(Session& s, bool activeOnly) {
    Sql q("select c_condvta, c_descrip, n_nivel from condvtas ");
    if (activeOnly) q << "where l_activo ";
    // Ordered by level and then by days, so the least restricted conditions come first.
    q << "order by n_nivel, n_dias";
    std::vector<Choice> out;
    for (const auto& r : rowsOf(s, q, nullptr))
        out.push_back({r[0].trimmed(), r[1].trimmed(), static_cast<int>(r[2].toInt())});
    return out;
}

RutParts splitRut(const QString& rut) {
    RutParts p;
    const QString t = rut.trimmed();
    const qsizetype hyphen = t.indexOf(QLatin1Char('-'));
    // Without a hyphen the parts are returned untouched.
    if (hyphen < 0) return p;
    p.number = t.left(hyphen).trimmed();
    // The check digit is upper-cased, so "k" and "K" compare equal in keys.
    p.digit = t.mid(hyphen + 1).trimmed().toUpper();
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,8}$"));
    // ok needs one to eight plain digits before the hyphen and a single character after it:
    // "12345678-5" passes, while "123456789-5" and "12.345.678-5" do not.
    p.ok = digits.match(p.number).hasMatch() && p.digit.size() == 1;
    return p;
}

std::optional<Customer> readCustomer(Session& s, const QString& rut, const QString& branch) {
    Sql q("select rut_cl, sucur_cl, nombre_cl, giro_cl, direcc_cl, comuna_cl, ciudad_cl, "
          "fono_cl, fax_cl, email_cl, cta_cont, c_condvta, lim_credit, n_nivel, c_vendedor, "
          "l_numitem, l_xml_numitem, l_cod_productos, c_tipo_codigo, margen_min, margen_max, "
          "l_activo, numero_cl, digito_cl from ");
    // By the primary key, which rows written by older programs without rut_cl also have.
    const RutParts parts = splitRut(common::CTACTE_CLI::FORMATORUT(rut));
    // A RUT that splits cleanly is looked up by number and digit; any other is looked up by its
    // rut_cl text as given.
    q << common::origin(s, kCliente) << (parts.ok ? numberKey(parts, branch) : rutKey(rut, branch));
    const auto rows = rowsOf(s, q);
    if (rows.empty()) return std::nullopt;
    const auto& r = rows.front();
    Customer c;
    c.rut = r[0].trimmed();
    // For such rows the RUT is rebuilt from the trimmed number and digit.
    if (c.rut.isEmpty()) c.rut = r[22].trimmed() + QLatin1Char('-') + r[23].trimmed();
    c.branch = r[1].trimmed();
    c.name = r[2].trimmed();
    c.businessLine = r[3].trimmed();
    c.address = r[4].trimmed();
    c.district = r[5].trimmed();
    c.city = r[6].trimmed();
    c.phone = r[7].trimmed();
    c.fax = r[8].trimmed();
    c.mail = r[9].trimmed();
    c.account = static_cast<int>(r[10].toInt());
    c.condition = r[11].trimmed();
    c.creditLimit = r[12].toInt();
    c.level = static_cast<int>(r[13].toInt());
    c.salesman = r[14].trimmed();
    c.itemNumber = r[15].toBool();
    c.xmlItemNumber = r[16].toBool();
    c.ownCodes = r[17].toBool();
    c.codeKind = r[18].trimmed();
    c.marginMin = r[19].toDouble();
    c.marginMax = r[20].toDouble();
    c.active = r[21].toBool();
    return c;
}

SaveOutcome saveFromWindow(Session& s, Customer& c, bool isNew) {
    auto refuse = [&](const QString& m) {
        s.ui().msgInfo2(m);
        return SaveOutcome::Refused;
    };
    // The RUT is normalised first, so the checks, the key and the stored column all see the same
    // text.
    c.rut = common::CTACTE_CLI::FORMATORUT(c.rut);
    if (!c.rut.contains(QLatin1Char('-'))) return refuse(QStringLiteral("RUT Incorrecto"));
    const RutParts rut = splitRut(c.rut);
    // Only a new customer goes through RUT validation and the duplicate check; an update keeps its
    // key.
    if (isNew) {
        if (c.rut.isEmpty()) return refuse(QStringLiteral("Ingrese RUT"));
        if (!common::CTACTE_CLI(s).VALIDARUT(c.rut)) return SaveOutcome::Refused;
        // A number longer than its column is refused rather than cut.
        if (!rut.ok) return refuse(QStringLiteral("RUT Incorrecto"));
        const Lookup there = common::WIN_EXISTECLIENTE(s, c.rut, c.branch, true);
        // A failed lookup ends as Failed, and a RUT and branch already stored end as Refused.
        if (there.failed()) return SaveOutcome::Failed;
        if (there.found()) return SaveOutcome::Refused;
    }
    if (c.rut.isEmpty()) return refuse(QStringLiteral("Ingrese RUT"));
    if (c.name.trimmed().isEmpty()) return refuse(QStringLiteral("Ingrese Nombre"));
    if (c.businessLine.trimmed().isEmpty()) return refuse(QStringLiteral("Ingrese Giro"));
    if (c.address.trimmed().isEmpty()) return refuse(QStringLiteral("Ingrese Dirección"));
    if (c.district.trimmed().isEmpty()) return refuse(QStringLiteral("Ingrese Comuna"));
    if (c.city.trimmed().isEmpty()) return refuse(QStringLiteral("Ingrese Ciudad"));
    if (!c.salesman.trimmed().isEmpty() && !common::VENDEDORACTIVO(s, c.salesman.trimmed()))
        return refuse(QStringLiteral("Vendedor no activo"));
    // Nothing is written unless the user confirms, and declining is a refusal, not a failure.
    if (!s.ui().yesNo(QStringLiteral("Confirma grabar datos"))) return SaveOutcome::Refused;

    // Only a user who may (de)activate customers changes the flag; a new one starts active.
    const bool mayActivate =
        common::SISTEMA_PERMITE(s, QStringLiteral("acc_activa_cliente"), QString(), false);
    Sql q = isNew ? Sql("insert into ") : Sql("update ");
    q << common::origin(s, kCliente) << " set " << customerColumns(c, rut);
    if (isNew)
        q << ", fax_cl='', n_nivel=0, lim_credit=0, c_condvta=" << text(c.condition.trimmed());
    q << ", l_cod_productos=" << sql::boolean(c.ownCodes)
      << ", c_tipo_codigo=" << text(c.codeKind.trimmed());
    // With permission the flag is written as chosen. A new customer saved without permission is
    // written active, and an update without permission leaves the stored flag alone.
    if (mayActivate || isNew) q << ", l_activo=" << sql::boolean(c.active || !mayActivate);
    // An update is keyed by the formatted RUT text, not by number and digit.
    if (!isNew) q << rutKey(c.rut, c.branch);
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        // A duplicate key on insert means a row with this key is already stored, so it is reported
        // as a refusal rather than a failure.
        if (isNew && s.db().lastErrorNumber() == sql::kErrorDuplicateKey) {
            r.errorText();
            s.ui().msgInfo2(QStringLiteral("Cliente/Sucursal ya existe"), QStringLiteral("Sistema"),
                            2);
            return SaveOutcome::Refused;
        }
        r.errorText();
        s.ui().stopBox(QStringLiteral("Error al grabar datos"));
        return SaveOutcome::Failed;
    }
    s.ui().msgInfo2(QStringLiteral("Datos grabados OK"));
    return SaveOutcome::Saved;
}

QString creditRefusal(qint64 limit, std::optional<qint64> stored, double maxCredit) {
    // An unchanged limit is accepted whatever the user's maximum.
    if (stored && *stored == limit) return QString();
    const QString refusal =
        QStringLiteral("Monto de crédito no autorizado - Máximo: ") + money(maxCredit);
    // -1 is the only negative value allowed, and a maximum of -1 means no cap. With a maximum of
    // 500,000, the limits 600,000 and -1 are refused, while 0 and 500,000 are accepted.
    if (limit < -1) return refusal;
    if (maxCredit != -1 && (limit < 0 || static_cast<double>(limit) > maxCredit)) return refusal;
    return QString();
}

QString levelRefusal(int level, std::optional<int> stored, double maxLevel) {
    if (stored && *stored == level) return QString();
    const QString refusal = QStringLiteral("Nivel Cond.Vta. no autorizado - Máximo nivel: ") +
                            QString::number(static_cast<qint64>(maxLevel));
    if (level < -1) return refusal;
    // The same rules as the credit limit: with a maximum of 3, levels 4 and -1 are refused; with
    // no cap (-1), any level from -1 up passes.
    if (maxLevel != -1 && (level < 0 || level > maxLevel)) return refusal;
    return QString();
}

bool newBranchAllowed(Session& s, const QString& rut, const QString& branch,
                      const std::function<bool()>& askPassword) {
    // An empty branch never asks for the password.
    if (branch.trimmed().isEmpty()) return true;
    if (!askPassword()) {
        s.ui().msgBox(QStringLiteral("No permitido agregar sucursales"));
        return false;
    }
    // True only when no row has this number, digit and branch. An existing row is announced, and a
    // failed query also gives false.
    return exists(s,
                  Sql("select 1 from ")
                      << common::origin(s, kCliente) << numberKey(splitRut(rut), branch),
                  true, false, QStringLiteral("Cliente ya existe"), QString()) == Lookup::Missing;
}

QStringList changedLines(const Customer& b, const Customer& a) {
    QStringList lines;
    auto add = [&](const char* l, const QString& before, const QString& after) {
        // Values are compared after trimming, so padding alone produces no line. A line reads e.g.
        // "Nombre     Anterior=> A  Nuevo=> B".
        if (before.trimmed() != after.trimmed())
            lines << label(QString::fromUtf8(l)) + QStringLiteral("Anterior=> ") +
                         before.trimmed() + QStringLiteral("  Nuevo=> ") + after.trimmed();
    };
    add("Nombre", b.name, a.name);
    add("Dirección", b.address, a.address);
    add("Comuna", b.district, a.district);
    add("Ciudad", b.city, a.city);
    add("Fono", b.phone, a.phone);
    add("Fax", b.fax, a.fax);
    add("Mail", b.mail, a.mail);
    add("Giro", b.businessLine, a.businessLine);
    add("Cuenta", QString::number(b.account), QString::number(a.account));
    add("Cond.Vta.", b.condition, a.condition);
    // The limit is compared in its money format, so two amounts that format alike count as
    // unchanged.
    add("Lim.Cred.", money(b.creditLimit), money(a.creditLimit));
    add("Nivel Vta.", QString::number(b.level), QString::number(a.level));
    add("Vendedor", b.salesman, a.salesman);
    add("Activo", yesNoLetter(b.active), yesNoLetter(a.active));
    return lines;
}

Notice newCustomerNotice(Session& s, const Customer& c, const Workstation& w) {
    const QString crlf = QStringLiteral("\r\n");
    QString body = QStringLiteral("Nuevo cliente:") + crlf + crlf;
    const std::pair<const char*, QString> fields[] = {
        {"Rut", c.rut},
        {"Sucursal", c.branch},
        {"Nombre", c.name},
        {"Dirección", c.address},
        {"Comuna", c.district},
        {"Ciudad", c.city},
        {"Fono", c.phone},
        {"Fax", c.fax},
        {"Mail", c.mail},
        {"Giro", c.businessLine},
        {"Cuenta", QString::number(c.account)},
        {"Cond.Vta.", c.condition},
        {"Lim.Cred.", money(c.creditLimit)},
        {"Nivel Vta.", QString::number(c.level)},
        {"Vendedor", c.salesman},
        {"Activo", yesNoLetter(c.active)},
    };
    for (const auto& [l, v] : fields)
        body += label(QString::fromUtf8(l)) + v.trimmed() + crlf;
    body +=
        crlf + crlf + QStringLiteral("----- Datos usuario -----") + crlf + userBlock(s, w) + crlf;
    return {QStringLiteral("Nuevo cliente ") + c.name.trimmed(), body};
}

Notice changedCustomerNotice(Session& s, const Customer& before, const Customer& after,
                             const Workstation& w) {
    const QString crlf = QStringLiteral("\r\n");
    // The header uses the previous RUT and branch, the ones the row was stored under.
    const RutParts rut = splitRut(before.rut);
    QString body = QStringLiteral("Cliente: ") + rut.number + QLatin1Char('-') + rut.digit +
                   QStringLiteral(" Suc:") + before.branch + QStringLiteral("  ") +
                   before.name.trimmed() + crlf + crlf + QStringLiteral("----- Cambios -----") +
                   crlf;
    for (const QString& line : changedLines(before, after))
        body += line + crlf;
    body += crlf + QStringLiteral("----- Datos usuario -----") + crlf + userBlock(s, w) + crlf;
    return {QStringLiteral("Cambio de datos cliente ") + before.name.trimmed(), body};
}

bool saveFromTextForm(Session& s, const Customer& c, const std::optional<Customer>& before,
                      const Workstation& w) {
    const RutParts rut = splitRut(c.rut);
    // A record without number, digit or name is dropped silently. So is an unchanged one, where
    // neither changedLines nor the item-number flags or margins differ.
    if (rut.number.isEmpty() || rut.digit.isEmpty() || c.name.trimmed().isEmpty()) return false;
    if (before && changedLines(*before, c).isEmpty() && before->itemNumber == c.itemNumber &&
        before->xmlItemNumber == c.xmlItemNumber && before->marginMin == c.marginMin &&
        before->marginMax == c.marginMax)
        return false;
    // An ill-formed RUT is reported before VALIDARUT runs.
    if (!rut.ok) {
        s.ui().msgBox(QStringLiteral("RUT no valido"));
        return false;
    }
    if (!common::VALIDARUT(s, rut.formatted())) return false;
    if (!s.ui().confirm(QStringLiteral("Confirma actualizar"))) return false;

    Sql q = before ? Sql("update ") : Sql("Insert into ");
    q << common::origin(s, kCliente) << " set " << customerColumns(c, rut)
      << ", fax_cl=" << text(c.fax.trimmed()) << ", lim_credit=" << c.creditLimit
      << ", c_condvta=" << text(c.condition.trimmed()) << ", n_nivel=" << c.level
      << ", l_activo=" << sql::boolean(c.active);
    // Keyed by the previous RUT and branch, so a changed RUT or branch moves the existing row
    // instead of adding one.
    if (before) q << numberKey(splitRut(before->rut), before->branch);
    if (!sql::EJECUTA_SQL(s, q)) return false;
    // Rows written by older programs may still lack the formatted RUT.
    sql::EJECUTA_SQL(s, Sql("update ") << common::origin(s, kCliente)
                                       << " set rut_cl=concat(trim(numero_cl),'-',digito_cl) "
                                          "where rut_cl is null or rut_cl=''");

    // Mail goes out only when recipients are configured. Its outcome does not change the true
    // returned after a successful write.
    const auto to = recipients(s);
    if (!to.empty()) {
        const Notice n =
            before ? changedCustomerNotice(s, *before, c, w) : newCustomerNotice(s, c, w);
        common::ENVIARMAIL(s, common::MailRecipients(to), n.subject, n.body);
    }
    return true;
}

std::vector<ProductCode> productCodes(Session& s, const QString& rut, bool* ok) {
    Sql q("select c.cod_produc_sis, p.desc_prod, c.cod_produc_cli, c.usuario, "
          "TRIM(DATE_FORMAT(c.momento,'%d/%c/%Y %H:%i')) as momento from ");
    // Grouped by system code, giving one row per product. A mapping whose product is not in
    // prodvtas drops out through the inner join.
    q << common::origin(s, QStringLiteral("cliente_codi_prd")) << " c inner join "
      << common::origin(s, QStringLiteral("prodvtas"))
      << " p on p.codi_prod=c.cod_produc_sis where c.rut="
      << text(common::CTACTE_CLI::FORMATORUT(rut))
      << " group by c.cod_produc_sis order by c.cod_produc_sis";
    std::vector<ProductCode> out;
    for (const auto& r : rowsOf(s, q, ok))
        out.push_back(
            {r[0].trimmed(), r[1].trimmed(), r[2].trimmed(), r[3].trimmed(), r[4].trimmed()});
    return out;
}

bool addProductCode(Session& s, const QString& rut, const QString& systemCode,
                    const QString& customerCode) {
    const QString formatted = common::CTACTE_CLI::FORMATORUT(rut);
    const QString code = systemCode.trimmed();
    auto refuse = [&](const QString& m) {
        s.ui().msgInfo2(m);
        return false;
    };
    bool ok = true;
    // Checks run in order: mapping already present, customer, product, then customer code, each
    // refusal with its own message. Failed queries return false without a message here.
    const auto there =
        rowsOf(s,
               Sql("select 1 from ")
                   << common::origin(s, QStringLiteral("cliente_codi_prd"))
                   << " where rut=" << text(formatted) << " and cod_produc_sis=" << text(code),
               &ok);
    if (!ok) return false;
    if (!there.empty()) return refuse(QStringLiteral("Código ya se encuentra configurado"));
    const Lookup customer = common::EXISTE_RUT(s, formatted);
    if (customer.failed()) return false;
    if (customer.missing()) return refuse(QStringLiteral("RUT no existe en sistema"));
    const Lookup product = common::EXISTE_PRODUCTO(s, code);
    if (product.failed()) return false;
    if (product.missing()) return refuse(QStringLiteral("Código de producto no existe en sistema"));
    if (customerCode.trimmed().isEmpty())
        return refuse(QStringLiteral("Código de cliente no especificado"));
    // The user who configured the code is stored with the mapping.
    sql::Result r = s.db().run(Sql("insert into ")
                               << common::origin(s, QStringLiteral("cliente_codi_prd"))
                               << " set rut=" << text(formatted) << ", cod_produc_sis="
                               << text(code) << ", cod_produc_cli=" << text(customerCode.trimmed())
                               << ", usuario=" << text(s.user.codUsuario));
    if (r.errorFlag()) {
        // Another user configured the same code meanwhile: the unique key says so.
        if (s.db().lastErrorNumber() == sql::kErrorDuplicateKey) {
            r.errorText();
            return refuse(QStringLiteral("Código ya se encuentra configurado"));
        }
        common::showFailure(s);
        return false;
    }
    s.ui().msgInfo2(QStringLiteral("Código agregado OK"));
    return true;
}

bool deleteProductCode(Session& s, const QString& rut, const QString& systemCode) {
    // Asks first; declining returns false with nothing deleted.
    if (!s.ui().yesNo(QStringLiteral("Confirma eliminar código ?"))) return false;
    sql::Result r =
        s.db().run(Sql("delete from ") << common::origin(s, QStringLiteral("cliente_codi_prd"))
                                       << " where rut=" << text(common::CTACTE_CLI::FORMATORUT(rut))
                                       << " and cod_produc_sis=" << text(systemCode.trimmed()));
    // Any statement that runs without an error reports success.
    if (r.errorFlag()) {
        common::showFailure(s);
        return false;
    }
    s.ui().msgInfo2(QStringLiteral("Código eliminado OK"));
    return true;
}

} // namespace customers
