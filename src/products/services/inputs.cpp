#include "products/services/inputs.h"

#include "common/services/data_source.h"
#include "common/sql/statements.h"
#include "common/sql/transaction.h"

#include <QRegularExpression>
#include <algorithm>

namespace products {

using sql::Sql;

double costValue(const QString& costText) {
    QString t = costText.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return leadingNumber(t);
}

double leadingNumber(const QString& costText) {
    static const QRegularExpression number(QStringLiteral("^[-+]?(\\d+\\.?\\d*|\\.\\d+)"));
    const auto m = number.match(costText.trimmed());
    return m.hasMatch() ? m.captured(0).toDouble() : 0.0;
}

CodeLengths codeLengths(common::Session& s) {
    CodeLengths l;
    sql::Result r = s.db().run("select famil_c, subfa_c, produ_c from paramet limit 1");
    if (!r.errorFlag() && r.rowCount() > 0) {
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
    const qint64 last = r.rowCount() > 0 ? r.value(1).trimmed().mid(prefix.size()).toLongLong() : 0;
    return prefix + QString::number(last + 1).rightJustified(lengths.serial, QLatin1Char('0'));
}

namespace {

QString zeros(int count) {
    return QString(count, QLatin1Char('0'));
}

} // namespace

std::vector<FamilyHeading> familyHeadings(common::Session& s, const CodeLengths& l) {
    const auto rows = sql::SQL_SELECTARR(
        s, Sql("select codi_prod, desc_prod from ")
               << common::origin(s, QStringLiteral("prodcmp")) << " where codi_prod like "
               << sql::text(QLatin1Char('%') + zeros(l.subfamily + l.serial))
               << " and substring(codi_prod,1,1)<>'9' order by codi_prod");
    std::vector<FamilyHeading> out;
    for (const auto& row : rows)
        out.push_back({row.at(0).trimmed().left(l.family), row.at(1).trimmed()});
    return out;
}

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
    if (r.errorFlag() || r.rowCount() != 1) return std::nullopt;
    return inputOfRow(r);
}

std::optional<InputSheet> readInputSheet(common::Session& s, const QString& code) {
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
    if (adding) return sheet;
    Input in = inputOfRow(r);
    in.code = code; // the key as the form was opened with it
    sheet.input = in;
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

bool costLogNeeded(const std::optional<Input>& before, const Input& after) {
    const int oldCurrency = before ? before->currency : 1;
    const double oldCost = before ? leadingNumber(before->cost) : 0.0;
    return oldCurrency != after.currency || oldCost != leadingNumber(after.cost);
}

namespace {

// Characters prodcmp_log_costos.observ holds.
constexpr qsizetype kCostRemarkWidth = 250;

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
    const CodeLengths lengths = before ? CodeLengths() : codeLengths(s);
    bool done = false;
    for (int attempt = 0; attempt < 5 && !done; ++attempt) {
        bool duplicate = false;
        done = sql::inTransaction(db, [&] {
            Sql write;
            if (before)
                write << "update " << table << " set " << inputColumns(input)
                      << " where codi_prod=" << sql::text(before->code);
            else
                write << "insert into " << table << " set " << inputColumns(input);
            if (db.run(write).errorFlag()) {
                duplicate = !before && db.lastErrorNumber() == sql::kErrorDuplicateKey;
                return false;
            }
            if (!log) return true;
            return !db.run(Sql("insert into prodcmp_log_costos (cod_insumo, costo_old, costo_new, "
                               "moneda_old, moneda_new, cod_metodo, usuario, fecha, hora, observ) "
                               "values (")
                           << sql::text(input.code) << ","
                           << (before ? leadingNumber(before->cost) : 0.0) << ","
                           << leadingNumber(input.cost) << "," << (before ? before->currency : 1)
                           << "," << input.currency << ",'M'," << sql::text(s.user.codUsuario)
                           << ", curdate(), left(curtime(),5), "
                           << sql::text(remark.trimmed().left(kCostRemarkWidth)) << ")")
                        .errorFlag();
        });
        if (done || !duplicate) break;
        // Somebody else took this code: take the next one of the same subfamily.
        const QString next = nextInputCode(s, input.code.left(lengths.prefix()), lengths);
        if (next.isEmpty()) break;
        input.code = next;
    }
    if (!done) s.ui().alert(QStringLiteral("Error:;") + db.errorText());
    return done;
}

int openingBalances(common::Session& s, std::vector<OpeningMovement>* inserted) {
    sql::Connection& db = s.db();
    int count = -1;
    std::vector<OpeningMovement> rows;
    // Balances and movement sums of every input in every warehouse side by side; an opening
    // movement for each difference.
    const bool ok = sql::inTransaction(db, [&] {
        Sql q("insert into mov_stock (nume_doc, fecha_doc, tipo_prd, codi_prod, codi_form, "
              "cantidad, numero_bod) "
              "select 99999999, '19800101', 'I', x.codi_prod, '   ', sum(x.bal) - sum(x.mov), "
              "x.numero_bod from ("
              " select numero_bod, codi_prod, stock as bal, 0 as mov from stock_bodegas"
              " where tipo_prd='I'"
              " union all"
              " select numero_bod, codi_prod, 0, cantidad from mov_stock where tipo_prd='I'"
              ") as x where x.numero_bod in (select numero_bod from bodegas)"
              " and x.codi_prod in (select codi_prod from ");
        q << common::origin(s, QStringLiteral("prodcmp")) << ")"
          << " group by x.numero_bod, x.codi_prod having sum(x.bal) <> sum(x.mov)";
        if (db.run(q).errorFlag()) return false;
        count = static_cast<int>(db.affectedRows());
        if (!inserted || count == 0) return true;
        // The rows just written: the first opening movements from the first key made.
        const qint64 first = static_cast<qint64>(db.lastInsertId());
        sql::Result r = db.run(Sql("select numero_bod, codi_prod, cantidad from mov_stock "
                                   "where n_registro>=")
                               << first << " and nume_doc=99999999 and tipo_prd='I' "
                               << "order by n_registro limit " << count);
        if (r.errorFlag()) return false;
        rows.clear();
        for (; !r.end(); r.skip())
            rows.push_back({static_cast<int>(r.value(1).toInt()), r.value(2).trimmed(),
                            r.value(3).toDouble()});
        std::sort(rows.begin(), rows.end(), [](const OpeningMovement& a, const OpeningMovement& b) {
            return a.warehouse != b.warehouse ? a.warehouse < b.warehouse : a.code < b.code;
        });
        return true;
    });
    if (!ok) {
        s.ui().alert(QStringLiteral("Error:;") + db.errorText());
        return -1;
    }
    if (inserted) *inserted = std::move(rows);
    return count;
}

} // namespace products
