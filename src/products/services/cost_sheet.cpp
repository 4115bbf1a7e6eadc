#include "products/services/cost_sheet.h"

#include "common/services/data_source.h"
#include "common/sql/decimal_value.h"
#include "common/sql/transaction.h"
#include "products/formulas/formula_tree.h"

#include <algorithm>

namespace products {

using sql::Sql;

QString CostRow::key() const {
    return formulaKey(code, formula);
}

double CostRow::variation() const {
    return oldCost == 0 ? 0.0 : (newCost.toDouble() - oldCost) / oldCost * 100.0;
}

namespace {

using core::Decimal;

// The walk of the sheet: rows found by key, each calculated at most once.
class SheetWalk {
public:
    SheetWalk(CostData& data, const CurrencyArray& rates, const CostRowHook& onRow)
        : m_data(data), m_onRow(onRow) {
        m_index.reserve(qsizetype(data.rows.size()));
        for (std::size_t i = 0; i < data.rows.size(); ++i)
            m_index.insert(data.rows[i].key(), i);
        for (const Currency& c : rates)
            if (!m_rates.contains(c.code)) m_rates.insert(c.code, Decimal::fromDouble(c.rate));
    }

    void run() {
        for (CostRow& row : m_data.rows) {
            row.newCost = Decimal();
            row.calculated = false;
            row.note.clear();
            if (!row.batch) continue;
            row.calculated = true;
            if (const auto rate = m_rates.constFind(row.batchCurrency); rate != m_rates.constEnd())
                row.newCost = (row.batchCost * *rate).rounded(2);
            else
                row.note = QStringLiteral("Cotización de moneda en cero:");
        }
        for (std::size_t i = 0; i < m_data.rows.size(); ++i) {
            if (m_data.rows[i].calculated) continue;
            if (m_onRow) m_onRow(m_data.rows[i]);
            m_data.rows[i].calculated = true;
            m_data.rows[i].newCost = cost(i);
        }
    }

private:
    // The cost of row i from its items; its problems are noted in row i.
    Decimal cost(std::size_t i) {
        const QString key = m_data.rows[i].key();
        const auto found = m_data.formulas.constFind(key);
        if (found == m_data.formulas.constEnd() || found->empty()) {
            m_data.rows[i].note = QStringLiteral("Producto sin formula");
            return {};
        }
        const std::vector<CostItem>& items = *found;
        Decimal total;
        QString note;
        for (const CostItem& item : items) {
            if (item.type == QLatin1String("I")) {
                const auto input = m_data.inputs.constFind(item.code);
                const auto rate = input == m_data.inputs.constEnd()
                                      ? m_rates.constEnd()
                                      : m_rates.constFind(input->currency);
                if (input == m_data.inputs.constEnd()) {
                    note = QStringLiteral("No existe insumo:") + item.code;
                } else if (input->cost.isZero()) {
                    note = QStringLiteral("Costo de ") +
                           (item.code.startsWith(QLatin1Char('9')) ? QStringLiteral("actividad")
                                                                   : QStringLiteral("insumo")) +
                           QStringLiteral(" en cero:") + item.code;
                } else if (rate == m_rates.constEnd()) {
                    note = QStringLiteral("Cotización de moneda en cero:");
                } else if (item.consumption.isZero()) {
                    note = QStringLiteral("Consumo nulo:") + m_data.rows[i].code +
                           QLatin1Char('/') + m_data.rows[i].formula;
                } else {
                    total += (input->cost * item.consumption * *rate).rounded(5);
                }
            } else if (item.type == QLatin1String("P")) {
                if (item.consumption.isZero()) {
                    note = QStringLiteral("Consumo nulo");
                    continue;
                }
                const auto sub = m_index.constFind(formulaKey(item.code, item.formula));
                if (sub == m_index.constEnd()) {
                    note = QStringLiteral("Subproducto en formula no existe");
                    continue;
                }
                const std::size_t j = *sub;
                if (!m_data.rows[j].calculated) {
                    m_data.rows[j].calculated = true;
                    m_data.rows[j].newCost = cost(j);
                }
                const Decimal unit = m_data.rows[j].newCost;
                if (unit.isZero()) {
                    note = QStringLiteral("SUBPRODUCTO ") + item.code + QLatin1Char(' ') +
                           item.formula + QStringLiteral("  con costo nulo");
                    continue;
                }
                total += (unit * item.consumption).rounded(5);
            }
        }
        if (!note.isEmpty()) m_data.rows[i].note = note;
        return total.rounded(2);
    }

    CostData& m_data;
    QHash<qint64, Decimal> m_rates; // the first entry of each currency code
    const CostRowHook& m_onRow;
    QHash<QString, std::size_t> m_index;
};

void showFailure(common::Session& s) {
    s.ui().alert(QStringLiteral("Error:;") + s.db().errorText());
}

sql::Ident table(common::Session& s, const char* name) {
    return common::origin(s, QString::fromLatin1(name));
}

// One row per formula with its items packed in one text, in the order the walk takes them
// (inputs first, then the formula's order). Over a slow link the bytes count as much as the
// statements: the key is sent once per formula, not once per item, and each item as its type (1
// character), code (9) and formula code (3) in fixed widths, then its consumption written as
// the server keeps it (as text: 16 digits are more than a double holds) without trailing zero
// decimals, items separated by ";". Half the bytes of a row per item.
constexpr int kPackedCode = 9, kPackedFormula = 3;

bool readFormulas(common::Session& s, CostData& data) {
    sql::Result r = s.db().run(
        Sql("set statement group_concat_max_len=16777216 for "
            "select prd_sale, group_concat(concat(rpad(tipo_prd,1,' '), rpad(prd_buy,9,' '), "
            "rpad(codi_form,3,' '), if(locate('.',consumo)>0, "
            "trim(trailing '.' from trim(trailing '0' from consumo)), consumo)) "
            "order by tipo_prd, orden, n_registro separator ';') from ")
        << table(s, "formulas") << " group by prd_sale");
    if (r.errorFlag()) return false;
    QHash<QString, std::vector<CostItem>> formulas;
    formulas.reserve(qsizetype(r.rowCount()));
    for (; !r.end(); r.skip()) {
        QString key = r.value(1).toString();
        while (key.endsWith(QLatin1Char(' ')))
            key.chop(1);
        const QString packed = r.value(2).toString();
        std::vector<CostItem>& items = formulas[key];
        for (qsizetype at = 0; at + 1 + kPackedCode + kPackedFormula <= packed.size();) {
            const qsizetype number = at + 1 + kPackedCode + kPackedFormula;
            qsizetype end = packed.indexOf(QLatin1Char(';'), number);
            if (end < 0) end = packed.size();
            items.push_back({packed.mid(at, 1).trimmed(), packed.mid(at + 1, kPackedCode).trimmed(),
                             packed.mid(at + 1 + kPackedCode, kPackedFormula),
                             Decimal::parse(QStringView(packed).mid(number, end - number))
                                 .value_or(Decimal())});
            at = end + 1;
        }
    }
    sql::Result i =
        s.db().run(Sql("select codi_prod, prec_comp, moneda from ") << table(s, "prodcmp"));
    if (i.errorFlag()) return false;
    QHash<QString, CostInput> inputs;
    inputs.reserve(qsizetype(i.rowCount()));
    for (; !i.end(); i.skip())
        inputs.insert(
            i.value(1).trimmed(),
            {core::normalisedLeadingNumber(i.value(2).toString()).rounded(5), i.value(3).toInt()});
    data.formulas = std::move(formulas);
    data.inputs = std::move(inputs);
    return true;
}

} // namespace

void calculateCosts(CostData& data, const CurrencyArray& rates, const CostRowHook& onRow) {
    SheetWalk(data, rates, onRow).run();
}

std::optional<CostData> readCostData(common::Session& s) {
    CostData data;
    sql::Result r =
        s.db().run(Sql("select p.codi_prod, p.codi_form, p.desc_prod, p.desc_form, p.costo_cst, "
                       "i.codi_prod, i.prec_comp, i.moneda, p.l_activo from ")
                   << table(s, "prodvtas") << " p left join " << table(s, "prodcmp")
                   << " i on i.codi_prod=p.codi_prod and p.codi_lote<>'' "
                      "where right(p.codi_prod,6)<>'000000' order by p.codi_prod, p.codi_form");
    if (r.errorFlag() || !readFormulas(s, data)) {
        showFailure(s);
        return std::nullopt;
    }
    data.rows.reserve(std::size_t(r.rowCount()));
    for (; !r.end(); r.skip()) {
        CostRow row;
        row.code = r.value(1).trimmed();
        if (row.code.isEmpty()) continue;
        row.formula = r.value(2).toString();
        row.description = r.value(3).toString();
        row.formulaDescription = r.value(4).toString();
        row.oldCost = r.value(5).toDouble();
        row.batch = !r.value(6).trimmed().isEmpty();
        row.batchCost = core::normalisedLeadingNumber(r.value(7).toString()).rounded(5);
        row.batchCurrency = r.value(8).toInt();
        row.active = r.value(9).toBool();
        data.rows.push_back(std::move(row));
    }
    return data;
}

bool rereadFormulas(common::Session& s, CostData& data) {
    if (readFormulas(s, data)) return true;
    showFailure(s);
    return false;
}

QString periodCode(int month, int year) {
    return QStringLiteral("%1%2")
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(year, 4, 10, QLatin1Char('0'));
}

namespace {

// Multi-row inserts are cut at about half a megabyte of text, well inside what a server takes,
// and the sheet's rows at a few thousand, so that the rows counted on screen move as they go.
constexpr qsizetype kInsertChars = qsizetype{512} * 1024;
constexpr std::size_t kRowsPerInsert = 5000;

// The rows of the sheet by upper-cased description (code order among equal ones).
std::vector<std::size_t> descriptionOrder(const CostData& data) {
    std::vector<QString> keys;
    keys.reserve(data.rows.size());
    for (const CostRow& row : data.rows)
        keys.push_back(row.description.toUpper());
    std::vector<std::size_t> order(data.rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    return order;
}

// The sheet's keys and new costs in a temporary table, in description order, a few thousand
// rows per statement; progress is told of each row, and of the rows written so far, once their
// statement has run. Over a slow link the bytes sent count as much as the statements, so a row
// carries only its code, formula code and cost: the server derives the formula key (blanks at
// its end do not count in comparisons).
bool fillCostTable(sql::Connection& db, const CostData& data, const CostSaveProgress& progress) {
    if (db.run(Sql("create or replace temporary table tmp_costos_calc ("
                   "codi_prod varchar(9) not null, codi_form varchar(3) not null, "
                   "costo decimal(16,4) not null, "
                   "prd_sale varchar(12) as (concat(rpad(codi_prod,9,' '),codi_form)) virtual, "
                   "primary key (codi_prod, codi_form)) engine=InnoDB default charset=latin1"))
            .errorFlag())
        return false;
    const std::vector<std::size_t> order = descriptionOrder(data);
    std::size_t at = 0;
    while (at < order.size()) {
        Sql q("insert into tmp_costos_calc (codi_prod, codi_form, costo) values ");
        const std::size_t first = at;
        for (; at < order.size() && at - first < kRowsPerInsert && q.str().size() < kInsertChars;
             ++at) {
            const CostRow& row = data.rows[order[at]];
            if (at > first) q << ",";
            q << "(" << sql::text(row.code) << "," << sql::text(row.formula) << ","
              << sql::decimal(row.newCost) << ")";
        }
        if (db.run(q).errorFlag()) return false;
        if (progress.row)
            for (std::size_t i = first; i < at; ++i)
                progress.row(data.rows[order[i]]);
        if (progress.written) progress.written(at);
    }
    return true;
}

// The inputs used by any formula with their cost and currency.
bool snapshotInputs(common::Session& s, const CostData& data, const QString& period) {
    sql::Connection& db = s.db();
    if (db.run(Sql("delete from formulas_bak_ins where codi_mes=") << sql::text(period))
            .errorFlag())
        return false;
    QStringList used;
    for (const std::vector<CostItem>& items : data.formulas)
        for (const CostItem& item : items)
            if (item.type == QLatin1String("I") && data.inputs.contains(item.code))
                used << item.code;
    used.sort();
    used.removeDuplicates();
    qsizetype at = 0;
    while (at < used.size()) {
        Sql q("insert into formulas_bak_ins (codi_insumo, codi_mes, costo, moneda) values ");
        for (const qsizetype first = at; at < used.size() && q.str().size() < kInsertChars; ++at) {
            const CostInput input = data.inputs.value(used[at]);
            if (at > first) q << ",";
            q << "(" << sql::text(used[at]) << "," << sql::text(period) << ","
              << sql::decimal(input.cost) << "," << input.currency << ")";
        }
        if (db.run(q).errorFlag()) return false;
    }
    return true;
}

bool snapshotRates(sql::Connection& db, const CurrencyArray& rates, const QString& period) {
    if (db.run(Sql("delete from formulas_bak_mon where codi_mes=") << sql::text(period))
            .errorFlag())
        return false;
    if (rates.empty()) return true;
    Sql q("insert into formulas_bak_mon (moneda, codi_mes, valor) values ");
    for (std::size_t i = 0; i < rates.size(); ++i) {
        if (i) q << ",";
        q << "(" << rates[i].code << "," << sql::text(period) << "," << rates[i].rate << ")";
    }
    return !db.run(q).errorFlag();
}

// A new formula snapshot of every key of the sheet that has none, or whose formula log has a
// row later than its latest one; stamped with the save's date and time.
bool snapshotFormulas(common::Session& s, const QDate& date, const QString& time) {
    sql::Connection& db = s.db();
    // The reset of every product row at the start of the save holds other saves off, so the
    // headers above this key are this save's own.
    sql::Result last = db.run(Sql("select coalesce(max(n_interno),0) from formulas_bak_cab"));
    if (last.errorFlag()) return false;
    const qint64 before = last.value(1).toInt();
    if (db.run(Sql("insert into formulas_bak_cab (codi_prod, codi_form, fecha, hora) "
                   "select t.codi_prod, t.codi_form, ")
               << sql::date(date) << "," << sql::text(time)
               << " from tmp_costos_calc t left join ("
                  "select codi_prod, codi_form, "
                  "max(concat(date_format(fecha,'%Y%m%d'),' ',hora)) as ultimo "
                  "from formulas_bak_cab group by codi_prod, codi_form) c "
                  "on c.codi_prod=t.codi_prod and c.codi_form=t.codi_form "
                  "where c.ultimo is null or exists (select 1 from formulas_log l "
                  "where l.prd_sale=t.prd_sale "
                  "and concat(date_format(l.fecha,'%Y%m%d'),' ',l.hora) > c.ultimo) "
                  "order by t.codi_prod, t.codi_form")
            .errorFlag())
        return false;
    return !db.run(Sql("insert into formulas_bak_itm (n_interno, tipo_prod, codi_prod, codi_form, "
                       "consumo) select c.n_interno, f.tipo_prd, f.prd_buy, f.codi_form, "
                       "f.consumo from formulas_bak_cab c join tmp_costos_calc t "
                       "on t.codi_prod=c.codi_prod and t.codi_form=c.codi_form join ")
                   << table(s, "formulas") << " f on f.prd_sale=t.prd_sale where c.n_interno>"
                   << before)
                .errorFlag();
}

} // namespace

bool saveCosts(common::Session& s, CostData& data, const CurrencyArray& rates, int month,
               int year, const CostSaveProgress& progress) {
    if (month < 1 || month > 12) return false;
    const QString period = periodCode(month, year);
    sql::Connection& db = s.db();
    const auto step = [&progress](const char* message) {
        if (progress.step) progress.step(QString::fromUtf8(message));
    };
    const bool done =
        sql::inTransaction(db, [&] {
            step("Reseteando costos actuales...");
            if (db.run(Sql("update ") << table(s, "prodvtas") << " set costo_cst=0").errorFlag())
                return false;
            if (db.run(Sql("insert into formulas_bak_mov set codi_mes=")
                       << sql::text(period) << ", fecha=curdate(), hora=left(curtime(),5), usuario="
                       << sql::text(s.user.codUsuario))
                    .errorFlag())
                return false;
            sql::Result at = db.run(
                Sql("select fecha, hora from formulas_bak_mov where n_registro=last_insert_id()"));
            if (at.errorFlag()) return false;
            const QDate date = at.value(1).toDate();
            const QString time = at.value(2).trimmed();
            step("Creando respaldo insumos...");
            if (!snapshotInputs(s, data, period)) return false;
            step("Creando respaldo monedas...");
            if (!snapshotRates(db, rates, period) || !fillCostTable(db, data, progress))
                return false;
            if (db.run(Sql("update ")
                       << table(s, "prodvtas")
                       << " p join tmp_costos_calc t on t.codi_prod=p.codi_prod "
                          "and t.codi_form=p.codi_form set p.costo_cst=t.costo, p."
                       << sql::ident(QStringLiteral("cost%1").arg(month, 2, 10, QLatin1Char('0')))
                       << "=t.costo")
                    .errorFlag())
                return false;
            if (!snapshotFormulas(s, date, time)) return false;
            return !db.run(Sql("drop temporary table tmp_costos_calc")).errorFlag();
        });
    if (!done) {
        showFailure(s);
        return false;
    }
    for (CostRow& row : data.rows)
        row.oldCost = row.newCost.toDouble();
    return true;
}

} // namespace products
