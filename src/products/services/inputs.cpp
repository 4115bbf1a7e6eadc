/*
 * Reads and writes the purchase inputs of the prodcmp table, reached through the session's origin
 * for it. It covers the code lengths from paramet, the next free code of a family and subfamily
 * prefix, the family and subfamily headings, an input or its form sheet, its stock-control mark
 * and its catalogue. Saving checks the cost and remark against the log table first. It then writes
 * the input row and, when the cost or currency moved, a prodcmp_log_costos row in one transaction.
 * A new input whose insert hits a duplicate key is retried with a later code built from
 * nextInputCode and the lengths read before the loop.
 */
#include "products/services/inputs.h"

#include "common/core/decimal.h"
#include "common/services/data_source.h"
#include "common/services/field_checks.h"
#include "common/sql/decimal_value.h"
#include "common/sql/statements.h"
#include "common/sql/transaction.h"

#include <QElapsedTimer>

namespace products {

using sql::Sql;

// Columns are numbered from 1 in value(). With no paramet row the struct's defaults are returned
// unchanged; only a failed query gives nothing.
std::optional<CodeLengths> codeLengths(common::Session& s) {
    CodeLengths l;
    sql::Result r = s.db().run("select famil_c, subfa_c, produ_c from paramet limit 1");
    if (r.errorFlag()) {
        common::showFailure(s);
        return std::nullopt;
    }
    if (r.rowCount() > 0) {
        l.family = static_cast<int>(r.value(1).toInt());
        l.subfamily = static_cast<int>(r.value(2).toInt());
        l.serial = static_cast<int>(r.value(3).toInt());
    }
    return l;
}

QString nextInputCode(common::Session& s, const QString& prefix, const CodeLengths& lengths) {
    sql::Result r = s.db().run(Sql("select codi_prod from ")
                               << common::origin(s, QStringLiteral("prodcmp"))
                               << " where left(codi_prod," << static_cast<int>(prefix.size())
                               << ")=" << sql::text(prefix) << " order by codi_prod desc limit 1");
    if (r.errorFlag()) return QString();
    // The serial is what follows the prefix in the highest matching code, and none found counts as
    // 0. Example: prefix "102", serial length 6, highest "102000041" gives 41, so the result is
    // "102000042"; with no code yet it is "102000001".
    const qint64 last = r.rowCount() > 0 ? r.value(1).trimmed().mid(prefix.size()).toLongLong() : 0;
    return prefix + QString::number(last + 1).rightJustified(lengths.serial, QLatin1Char('0'));
}

namespace {

QString zeros(int count) {
    return QString(count, QLatin1Char('0'));
}

} // namespace

// A heading row is one whose code ends in subfamily plus serial zeros. Example with lengths 1, 2,
// 6: "300000000" matches the pattern of eight zeros and yields family "3". The first character 9
// separates activities from the other inputs.
std::vector<FamilyHeading> familyHeadings(common::Session& s, const CodeLengths& l,
                                          bool activities) {
    const auto rows = sql::SQL_SELECTARR(
        s, Sql("select codi_prod, desc_prod from ")
               << common::origin(s, QStringLiteral("prodcmp")) << " where codi_prod like "
               << sql::text(QLatin1Char('%') + zeros(l.subfamily + l.serial))
               << (activities ? Sql(" and substring(codi_prod,1,1)='9'")
                              : Sql(" and substring(codi_prod,1,1)<>'9'"))
               << " order by codi_prod");
    std::vector<FamilyHeading> out;
    for (const auto& row : rows)
        out.push_back({row.at(0).trimmed().left(l.family), row.at(1).trimmed()});
    return out;
}

// Rows under the family prefix whose subfamily part is not all zeros, which keeps the family
// heading out, and whose serial part is all zeros. Example with lengths 1, 2, 6: "312000000" under
// family "3" yields "12".
std::vector<FamilyHeading> subfamilyHeadings(common::Session& s, const QString& family,
                                             const CodeLengths& l) {
    const auto rows = sql::SQL_SELECTARR(
        s, Sql("select codi_prod, desc_prod from ")
               << common::origin(s, QStringLiteral("prodcmp")) << " where codi_prod like "
               << sql::likePrefix(family) << " and substring(codi_prod," << l.family + 1 << ","
               << l.subfamily << ")<>" << sql::text(zeros(l.subfamily)) << " and codi_prod like "
               << sql::text(QLatin1Char('%') + zeros(l.serial)) << " order by codi_prod");
    std::vector<FamilyHeading> out;
    for (const auto& row : rows)
        out.push_back({row.at(0).trimmed().mid(l.family, l.subfamily), row.at(1).trimmed()});
    return out;
}

namespace {

// The columns every read of an input starts with, in this order.
constexpr const char kInputColumns[] = "select codi_prod, desc_prod, unid_med, impuesto, moneda, "
                                       "prec_comp, cuenta, l_activo, codigo_origen";

// The input of the result's current row, read from those first columns.
Input inputOfRow(const sql::Result& r) {
    // Reads columns 1 to 9 in the order of kInputColumns. The cost stays text as stored, while
    // tax, currency and account are read as integers.
    Input in;
    in.code = r.value(1).trimmed();
    in.description = r.value(2).trimmed();
    in.unit = r.value(3).trimmed();
    in.tax = static_cast<int>(r.value(4).toInt());
    in.currency = static_cast<int>(r.value(5).toInt());
    in.cost = r.value(6).trimmed();
    in.account = static_cast<int>(r.value(7).toInt());
    in.active = r.value(8).toBool();
    in.origin = r.value(9).trimmed();
    return in;
}

} // namespace

std::optional<Input> readInput(common::Session& s, const QString& code) {
    sql::Result r =
        s.db().run(Sql(kInputColumns) << " from " << common::origin(s, QStringLiteral("prodcmp"))
                                      << " where codi_prod=" << sql::text(code.trimmed()));
    // A missing code and a failed read look alike to the caller, and neither shows a message.
    if (r.errorFlag() || r.rowCount() != 1) return std::nullopt;
    return inputOfRow(r);
}

std::optional<InputSheet> readInputSheet(common::Session& s, const QString& code) {
    // An empty code reads any one row only so that fieldWidth can be used; an empty table still
    // gives the width defaults of InputSheet.
    const bool adding = code.isEmpty();
    Sql read(kInputColumns);
    read << ", num_folio, mes_iva, fecha_ant, moneda_ant, precio_ant from "
         << common::origin(s, QStringLiteral("prodcmp"));
    if (adding)
        read << " limit 1";
    else
        read << " where codi_prod=" << sql::text(code);
    sql::Result r = s.db().run(read);
    if (r.errorFlag()) {
        s.ui().msgBox(QStringLiteral("Error:") + r.errorText());
        return std::nullopt;
    }
    // A new input reads the table only to learn the column widths.
    if (!adding && r.rowCount() != 1) {
        s.ui().msgBox(QStringLiteral("Error en base de datos..."));
        return std::nullopt;
    }
    InputSheet sheet;
    sheet.descriptionWidth = r.fieldWidth(QStringLiteral("desc_prod"), sheet.descriptionWidth);
    sheet.unitWidth = r.fieldWidth(QStringLiteral("unid_med"), sheet.unitWidth);
    sheet.costWidth = r.fieldWidth(QStringLiteral("prec_comp"), sheet.costWidth);
    // A new input gets nothing but widths, because the row read, if any, belongs to some other
    // input.
    if (adding) return sheet;
    Input in = inputOfRow(r);
    in.code = code; // the key as the form was opened with it
    sheet.input = in;
    // Columns 10 to 14 are the ones appended after kInputColumns above, in that order.
    sheet.folio = static_cast<int>(r.value(10).toInt());
    sheet.taxPeriod = r.value(11).trimmed();
    sheet.previousDate = r.value(12).toDate();
    sheet.previousCurrency = static_cast<int>(r.value(13).toInt());
    sheet.previousCost = r.value(14).toDouble();
    return sheet;
}

std::optional<bool> stockControl(common::Session& s, const QString& code) {
    sql::Result r = s.db().run(Sql("select l_ctrl_stk from ")
                               << common::origin(s, QStringLiteral("prodcmp"))
                               << " where codi_prod=" << sql::text(code.trimmed()));
    if (r.errorFlag()) {
        s.ui().msgBox(QStringLiteral("Error:") + r.errorText());
        return std::nullopt;
    }
    // An input that does not exist gives nothing with no message, unlike a failed read.
    if (r.rowCount() == 0) return std::nullopt;
    return r.value(1).toBool();
}

bool setStockControl(common::Session& s, const QString& code, bool on) {
    return sql::EJECUTA_SQL(s, Sql("update ") << common::origin(s, QStringLiteral("prodcmp"))
                                              << " set l_ctrl_stk=" << sql::boolean(on)
                                              << " where codi_prod=" << sql::text(code.trimmed()));
}

common::Catalogue inputCatalogue(common::Session& s) {
    const sql::Ident table = common::origin(s, QStringLiteral("prodcmp"));
    common::Catalogue c;
    c.initialQuery = Sql("select * from ") << table << " where desc_prod like 'a%' limit 21";
    c.select = Sql("select codi_prod, desc_prod, l_activo from ") << table << " ";
    c.nameColumn = Sql("desc_prod");
    c.codeColumn = Sql("codi_prod");
    c.condition = Sql("and substring(codi_prod,06,04)<>'0000' ");
    c.filterCode = common::Catalogue::FilterCode::SingleWord;
    return c;
}

bool costTextFits(common::Session& s, const QString& costText) {
    // The text is read the normalised way first. Only a number reaches the width check of
    // costo_new in the log table, so a cost that passes here can be logged as typed.
    const std::optional<core::Decimal> cost = core::normalisedNumber(costText);
    if (!cost) {
        s.ui().msgBox(QStringLiteral("Costo: no es un número"));
        return false;
    }
    return common::valuesFit(
        s, QStringLiteral("prodcmp_log_costos"),
        {{QStringLiteral("costo_new"), QStringLiteral("Costo"), cost->toDouble()}});
}

bool costLogNeeded(const std::optional<Input>& before, const Input& after) {
    // A new input is compared with currency 1 and cost 0, so one saved with a nonzero cost or
    // another currency gets a log row.
    const int oldCurrency = before ? before->currency : 1;
    const double oldCost = before ? costValue(before->cost) : 0.0;
    return oldCurrency != after.currency || oldCost != costValue(after.cost);
}

namespace {

Sql inputColumns(const Input& in) {
    Sql q;
    q << "codi_prod=" << sql::text(in.code) << ", desc_prod=" << sql::text(in.description.trimmed())
      << ", unid_med=" << sql::text(in.unit.trimmed()) << ", impuesto=" << in.tax
      << ", moneda=" << in.currency << ", prec_comp=" << sql::text(in.cost.trimmed())
      << ", cuenta=" << in.account << ", l_activo=" << sql::boolean(in.active)
      << ", codigo_origen=" << sql::text(in.origin);
    return q;
}

} // namespace

bool saveInput(common::Session& s, Input& input, const std::optional<Input>& before,
               const QString& remark) {
    sql::Connection& db = s.db();
    const sql::Ident table = common::origin(s, QStringLiteral("prodcmp"));
    const bool log = costLogNeeded(before, input);
    // A cost typed now must be a number, the same one the log records; a stored text kept as it
    // was is not judged again. What the log row would change on the way is refused too.
    const bool typed = !before || before->cost.trimmed() != input.cost.trimmed();
    if (typed && !costTextFits(s, input.cost)) return false;
    // The remark only goes into a log row, so its length is checked against observ only when one
    // will be written.
    if (log && !common::valuesFit(
                   s, QStringLiteral("prodcmp_log_costos"),
                   {{QStringLiteral("observ"), QStringLiteral("Observaciones"), remark.trimmed()}}))
        return false;
    // An update keeps its code and never looks for another, so the defaults suffice. Only a new
    // input reads the company's lengths, and a failed read stops before anything is written, with
    // codeLengths having shown the error.
    std::optional<CodeLengths> lengths = CodeLengths();
    if (!before) lengths = codeLengths(s);
    if (!lengths) return false;
    bool done = false;
    // Each lost race means another user took the code just read; with many adding to one
    // subfamily at once (on several servers, the nodes learn of each other's codes a moment
    // later) a code may be lost many times in a row. The losers pause a random moment before
    // the next code, so that they stop meeting on one code, and give up only after a while.
    constexpr int kCodeAttempts = 100;
    QElapsedTimer since;
    since.start();
    for (int attempt = 1; attempt <= kCodeAttempts && !done; ++attempt) {
        bool duplicate = false;
        // Each attempt is its own transaction: the input row and its log row are written together
        // or not at all. A failed statement makes the lambda return false.
        done = sql::inTransaction(db, [&] {
            Sql write;
            if (before)
                write << "update " << table << " set " << inputColumns(input)
                      << " where codi_prod=" << sql::text(before->code);
            else
                write << "insert into " << table << " set " << inputColumns(input);
            if (db.run(write).errorFlag()) {
                // Only an insert's duplicate key counts as a lost code. Any other failure,
                // including a failed update, ends the loop and leads to the alert.
                duplicate = !before && db.lastErrorNumber() == sql::kErrorDuplicateKey;
                return false;
            }
            if (!log) return true;
            // The log stores the leading number of each cost text. A new input logs a default
            // Decimal as the old cost and currency 1 as the old currency, matching costLogNeeded.
            return !db.run(Sql("insert into prodcmp_log_costos (cod_insumo, costo_old, costo_new, "
                               "moneda_old, moneda_new, cod_metodo, usuario, fecha, hora, observ) "
                               "values (")
                           << sql::text(input.code) << ","
                           << sql::decimal(before ? core::normalisedLeadingNumber(before->cost)
                                                  : core::Decimal())
                           << "," << sql::decimal(core::normalisedLeadingNumber(input.cost)) << ","
                           << (before ? before->currency : 1) << "," << input.currency << ",'M',"
                           << sql::text(s.user.codUsuario) << ", curdate(), left(curtime(),5), "
                           << sql::text(remark.trimmed()) << ")")
                        .errorFlag();
        });
        if (done || !duplicate) break;
        // Somebody else took this code: take the next one of the same subfamily. A server that
        // has not yet applied the other's insert still reads the lost code as free, so the
        // next code is never below the one after it.
        const QString prefix = input.code.left(lengths->prefix());
        QString next = nextInputCode(s, prefix, *lengths);
        // An error while reading the next code stops the retries; the alert after the loop then
        // reports it.
        if (next.isEmpty()) break;
        // Example: "102000042" was lost while this server still reads "102000041" as highest. Then
        // next is "102000042" and after is "102000043", so the code becomes "102000043". Both are
        // padded to the serial length, so the text comparison follows the numbers while they fit.
        const QString after =
            prefix + QString::number(input.code.mid(prefix.size()).toLongLong() + 1)
                         .rightJustified(lengths->serial, QLatin1Char('0'));
        if (next < after) next = after;
        input.code = next;
        // The loop ends after kCodeAttempts or once kRetryWindowMs has passed, whichever comes
        // first. The pause length is chosen by retryPause from the attempt number.
        if (since.elapsed() >= sql::kRetryWindowMs) break;
        sql::retryPause(attempt);
    }
    // This is reached after any failure, including a lost race that was given up on; input.code
    // then holds the last code tried.
    if (!done) s.ui().alert(QStringLiteral("Error:;") + db.errorText());
    return done;
}

} // namespace products
