/*
 * Reads a customer's account. A fixed table of document kinds decides which letters are debits and
 * how they are named. Open balances are built in three steps: appliedAmounts gives a grouped
 * subquery of what was applied to each document, the caller appends the join condition and filter,
 * and readOpen prefixes the select and left join and runs it. SUMATOTALDOCUM_2 instead sums signed
 * amounts straight from the documents.
 */
#include "customers/services/account.h"

#include "common/sql/statements.h"

#include <utility>

namespace customers {

using sql::Sql;
using sql::text;

// Built once on the first call as a function-local static and returned by reference, so the
// pointers findType hands out stay valid. Each letter appears once, so the first match is the only
// one.
const std::vector<DocumentType>& documentTypes() {
    static const std::vector<DocumentType> types = {
        {u'F', true, QStringLiteral("Factura"), QStringLiteral("FAC")},
        {u'B', true, QStringLiteral("Boleta"), QStringLiteral("BOL")},
        {u'J', true, QStringLiteral("Factura exenta"), QStringLiteral("FEX")},
        {u'E', true, QStringLiteral("Factura electrónica"), QStringLiteral("FEL")},
        {u'H', true, QStringLiteral("Factura de exportación"), QStringLiteral("FEXP")},
        {u'D', true, QStringLiteral("Nota de débito"), QStringLiteral("NDB")},
        {u'Y', true, QStringLiteral("Nota de débito electrónica"), QStringLiteral("NDE")},
        {u'+', true, QStringLiteral("Ajuste de cargo"), QStringLiteral("AJ+")},
        {u'I', true, QStringLiteral("Intereses"), QStringLiteral("INT")},
        {u'R', true, QStringLiteral("Cheque protestado"), QStringLiteral("PRO")},
        {u'S', true, QStringLiteral("Saldo inicial"), QStringLiteral("SIN")},
        {u'C', false, QStringLiteral("Nota de crédito"), QStringLiteral("NCR")},
        {u'N', false, QStringLiteral("Nota de crédito electrónica"), QStringLiteral("NCE")},
        {u'Z', false, QStringLiteral("Nota de crédito de exportación"), QStringLiteral("NCX")},
        {u'P', false, QStringLiteral("Pago"), QStringLiteral("PAG")},
        {u'-', false, QStringLiteral("Ajuste de abono"), QStringLiteral("AJ-")},
        {u'V', false, QStringLiteral("Devolución"), QStringLiteral("DEV")},
        {u'G', false, QStringLiteral("Anticipo"), QStringLiteral("ANT")},
    };
    return types;
}

namespace {

const DocumentType* findType(const QString& type) {
    const QString t = type.trimmed();
    // Blank or multi-character input finds nothing, and the match is case-sensitive: "F " finds
    // Factura, but "f" does not.
    if (t.size() != 1) return nullptr;
    for (const DocumentType& d : documentTypes())
        if (d.letter == t.at(0)) return &d;
    return nullptr;
}

// The amounts applied to each of the branch's documents, from either side of an application.
Sql appliedAmounts(const QString& rut, const QString& branch) {
    // Each application row counts for both documents it joins: the related one through its _rel
    // columns, and the applying one through its own. If payment P 10 applied 1000 to invoice F 5,
    // both get 1000 applied. The text ends at alias s with no join condition, which the caller
    // must append.
    Sql q("(select x.t_docum, x.n_docum, sum(x.n_importe) as aplicado from ("
          "select t_docum_rel as t_docum, n_docum_rel as n_docum, n_importe "
          "from ctacte_apl_cli where rut=");
    q << text(rut) << " and sucursal=" << text(branch)
      << " union all select t_docum, n_docum, n_importe from ctacte_apl_cli where rut=" << text(rut)
      << " and sucursal=" << text(branch) << ") x group by x.t_docum, x.n_docum) s";
    return q;
}

std::vector<OpenDocument> readOpen(common::Session& s, const Sql& condition, bool* ok) {
    Sql q("select d.n_registro, d.f_emision, d.f_vencim, d.t_docum, d.n_docum, d.n_importe, "
          "d.n_importe-ifnull(s.aplicado,0) as saldo from ctacte_doc_cli d left join ");
    // The condition starts with the parenthesised subquery and carries its own on and where
    // clauses, so it must follow left join directly.
    q << condition;
    std::vector<OpenDocument> out;
    const auto rows = sql::SQL_SELECTARR(s, q);
    if (ok) *ok = !s.db().errorFlag();
    for (const auto& r : rows) {
        OpenDocument d;
        d.record = r[0].toInt();
        d.issued = r[1].toDate();
        d.due = r[2].toDate();
        d.type = r[3].trimmed();
        d.number = r[4].toInt();
        d.amount = r[5].toDouble();
        d.balance = r[6].toDouble();
        d.debit = ESDEBITO(d.type);
        // Only an exactly zero balance is dropped. The balance is amount less applied for debits
        // and credits alike.
        if (d.balance != 0) out.push_back(std::move(d));
    }
    return out;
}

} // namespace

bool ESDEBITO(const QString& type) {
    const DocumentType* d = findType(type);
    return d && d->debit;
}

QString DESCRIPDOCUM(const QString& type, bool shortName) {
    const DocumentType* d = findType(type);
    if (!d) return type.trimmed();
    return shortName ? d->shortName : d->name;
}

QString DESCRIPTIPOVALOR(const QString& valueType) {
    static const std::pair<const char*, const char*> kinds[] = {
        {"EF", "Efectivo"},       {"CH", "Cheque"},   {"CF", "Cheque a fecha"},
        {"TR", "Transferencia"},  {"DP", "Depósito"}, {"TC", "Tarjeta de crédito"},
        {"TD", "Tarjeta débito"}, {"LT", "Letra"},    {"VV", "Vale vista"},
    };
    // Trimmed and upper-cased, so " ch" gives Cheque. An unknown code comes back trimmed but in
    // its own case.
    const QString code = valueType.trimmed().toUpper();
    for (const auto& [c, name] : kinds)
        if (code == QLatin1String(c)) return QString::fromUtf8(name);
    return valueType.trimmed();
}

std::vector<OpenDocument> openDocuments(common::Session& s, const QString& rut,
                                        const QString& branch, bool* ok) {
    Sql q = appliedAmounts(rut.trimmed(), branch);
    q << " on s.t_docum=d.t_docum and s.n_docum=d.n_docum where d.rut=" << text(rut.trimmed())
      << " and d.sucursal=" << text(branch)
      << " and d.l_consaldo and d.c_estado='2' order by ifnull(d.f_vencim,d.f_emision), "
         "d.n_registro";
    return readOpen(s, q, ok);
}

double SALDODOCUM(common::Session& s, const QString& rut, const QString& branch,
                  const QString& type, qint64 number) {
    Sql q = appliedAmounts(rut.trimmed(), branch);
    q << " on s.t_docum=d.t_docum and s.n_docum=d.n_docum where d.rut=" << text(rut.trimmed())
      << " and d.sucursal=" << text(branch) << " and d.t_docum=" << text(type.trimmed())
      << " and d.n_docum=" << number << " and d.c_estado='2'";
    // Unlike openDocuments this does not require l_consaldo. A zero balance is dropped by
    // readOpen, so it yields 0, as does a failed statement.
    const auto docs = readOpen(s, q, nullptr);
    return docs.empty() ? 0 : docs.front().balance;
}

double SUMATOTALDOCUM_2(common::Session& s, const QString& rut, const QString& branch,
                        const QDate& until) {
    // The debit letters come from the table above, so the sum agrees with ESDEBITO.
    QString debits;
    for (const DocumentType& d : documentTypes())
        if (d.debit) debits += d.letter;
    Sql q("select ifnull(sum(if(instr(");
    // Debit letters add and all others subtract: a 1000 invoice and a 400 payment give 600. No
    // matching row gives 0 through ifnull, and the issue-date bound is inclusive.
    q << text(debits) << ",t_docum)>0,n_importe,-n_importe)),0) from ctacte_doc_cli where rut="
      << text(rut.trimmed()) << " and sucursal=" << text(branch)
      << " and c_estado='2' and f_emision<=" << sql::date(until)
      << " and t_docum in ('F','E','H','C','P','D','+','-','I','N','Y','Z','R','S','V','G')"
         " and (t_docum<>'G' or l_consaldo)";
    const auto rows = sql::SQL_SELECTARR(s, q);
    return rows.empty() ? 0 : rows.front().front().toDouble();
}

} // namespace customers
