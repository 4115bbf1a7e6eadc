/*
 * Loads, edits and saves product formulas. A formula is the set of items (inputs "I" or products
 * "P", each with a consumption) stored in formulas under a key made of a product code and a
 * formula code, plus the product row in prodvtas that holds the calculated cost. loadFormula turns
 * a tree read by readFormulaLevels into a FormulaSheet and remembers the record numbers it read.
 * saveFormula rechecks those numbers in one transaction, logs insertions, updates and deletions in
 * formulas_log, replaces every item and rewrites the cost. New formula codes go through
 * writeVariant, which writes the items, their log rows and a copied product row as one unit of
 * work. Line costs add up in exact decimals; the other functions mostly run one statement and show
 * any failure through the session's UI.
 */
#include "products/services/formulas.h"

#include "common/core/decimal.h"
#include "common/services/data_source.h"
#include "common/sql/transaction.h"
#include "products/formulas/cost_text.h"

#include <algorithm>
#include <functional>
#include <cmath>

namespace products {

using sql::Sql;

namespace {

// Messages of the editor's checks before a save and of outcome.
const QString kNoChanges = QStringLiteral("No se registran modificaciones");
const QString kZeroConsumption = QStringLiteral("ERROR: Existen items con consumo nulo");
const QString kTaken = QStringLiteral("Código ya existe");
const QString kMissing = QStringLiteral("Código no existe");

// Tables named through here are resolved for the session by common::origin; formulas_log,
// familias, stock_bodegas and formula_servicios are named directly in their statements instead.
sql::Ident table(common::Session& s, const char* name) {
    return common::origin(s, QString::fromLatin1(name));
}

void alertFailure(common::Session& s) {
    s.ui().alert(QStringLiteral("Error:;") + s.db().errorText());
}

// The code is trimmed but the formula code is not, so the formula code must match the stored value
// exactly as it is.
Sql productWhere(const QString& code, const QString& formula) {
    return Sql(" where codi_prod=") << sql::text(code.trimmed())
                                    << " and codi_form=" << sql::text(formula);
}

// A stored item, as the log keeps it.
struct Stored {
    QString type;
    QString code;
    QString formula;
    double consumption = 0;
};

Stored stored(const FormulaItem& item) {
    return {item.type, item.code.trimmed(),
            item.type == QLatin1String("P") ? item.formula : QString(),
            core::roundHalfAway(item.consumption, 4)};
}

// Rows read back in saveFormula keep their formula code untrimmed, hence the trim on both sides.
// Consumption can be compared exactly because both sides are already rounded to four places.
bool sameItem(const Stored& a, const Stored& b) {
    return a.type == b.type && a.code == b.code && a.formula.trimmed() == b.formula.trimmed() &&
           a.consumption == b.consumption;
}

// One log row's values.
void logRow(Sql& values, bool& first, common::Session& s, const QString& key, const char* action,
            const Stored& was, const Stored& now) {
    // The first tuple gets no leading comma. After it, first stays false, which tells the caller
    // that the insert has rows to run.
    if (!first) values << ",";
    values << "(";
    first = false;
    // Values follow kLogColumns: key, action, old item, new item, user, the server's date, and its
    // time cut to hours and minutes. An insertion passes an empty old item and a deletion an empty
    // new one.
    values << sql::text(key) << "," << sql::text(QString::fromLatin1(action)) << ","
           << sql::text(was.type) << "," << sql::text(was.code) << "," << sql::text(was.formula)
           << "," << was.consumption << "," << sql::text(now.type) << "," << sql::text(now.code)
           << "," << sql::text(now.formula) << "," << now.consumption << ","
           << sql::text(s.user.codUsuario) << ",curdate(),left(curtime(),5))";
}

const char* const kLogColumns =
    "insert into formulas_log (prd_sale, c_accion, tipo_prd_old, prd_buy_old, codi_form_old, "
    "consumo_old, tipo_prd_new, prd_buy_new, codi_form_new, consumo_new, usuario, fecha, hora) ";

Sql logInsert() {
    return Sql::trusted(QString::fromLatin1(kLogColumns)) << "values ";
}

// Inserts the items of a list under a key (blank lines left out); true when there was none.
bool insertItems(common::Session& s, const QString& key, const std::vector<FormulaItem>& items) {
    // Builds one multi-row insert, with orden taken from each item as it is. When every item is
    // blank nothing runs and the answer is true, so false means only that the statement failed.
    Sql q("insert into ");
    q << table(s, "formulas") << " (prd_sale, prd_buy, tipo_prd, codi_form, orden, consumo) values ";
    bool any = false;
    for (const FormulaItem& item : items) {
        if (item.isBlank()) continue;
        const Stored v = stored(item);
        if (any) q << ",";
        q << "(" << sql::text(key) << "," << sql::text(v.code) << ","
          << sql::text(v.type) << "," << sql::text(v.formula) << "," << item.order << ","
          << v.consumption << ")";
        any = true;
    }
    return !any || !s.db().run(q).errorFlag();
}

// An "I" log row for every item stored under a key.
bool logInsertions(common::Session& s, const QString& key) {
    // The log rows are read from what was just stored under the key, in the editor's order, with
    // an empty old side and an old consumption of 0.
    Sql q = Sql::trusted(QString::fromLatin1(kLogColumns));
    q << "select prd_sale, 'I', '', '', '', 0, tipo_prd, prd_buy, codi_form, consumo, "
      << sql::text(s.user.codUsuario) << ", curdate(), left(curtime(),5) from "
      << table(s, "formulas") << " where prd_sale=" << sql::text(key)
      << " order by orden, n_registro";
    return !s.db().run(q).errorFlag();
}

// The calculated cost of a key inside a unit of work; nothing after a server error.
std::optional<double> costInside(common::Session& s, const QString& key, const ProductRow& row,
                                 const CurrencyArray& rates) {
    // The product row is put in the tree so treeCost can find it. A batch input's levels are not
    // read. Otherwise they are read inside the unit of work on the same connection, so the items
    // just written count, and any failure is left for outcome to show.
    FormulaTree tree;
    tree.products.insert(key, row);
    if (!row.batchInput && !readFormulaLevels(s, tree, {key}, false, Report::Quiet))
        return std::nullopt;
    return treeCost(tree, key, false, rates);
}

bool hasZeroConsumption(const std::vector<FormulaItem>& items) {
    return std::any_of(items.begin(), items.end(), [](const FormulaItem& i) {
        // Only lines with content count. A consumption of 0.00004 rounds to 0 at four decimals and
        // refuses the save, using the same rounding that stored applies.
        return !i.isBlank() && core::roundHalfAway(i.consumption, 4) == 0;
    });
}

// Ends a unit of work of the editor: shows what it came to.
FormulaWrite outcome(common::Session& s, bool done, bool taken, bool missing, bool stale) {
    // Checked in this order: done, then stale, then a taken or missing key (taken first), then the
    // server error. Each caller sets only the flags its own writes can raise.
    if (done) return FormulaWrite::Done;
    if (stale) {
        s.ui().msgBox(kStaleFormula);
        return FormulaWrite::Stale;
    }
    if (taken || missing) {
        s.db().errorText(); // read, so that it does not linger
        s.ui().msgBox(taken ? kTaken : kMissing);
        return FormulaWrite::Refused;
    }
    alertFailure(s);
    return FormulaWrite::Failed;
}

} // namespace

QString FormulaItem::kind() const {
    if (type == QLatin1String("P")) return QStringLiteral("P");
    // Input codes starting with '9' give kind "A"; any type other than "P" or "I" gives "?".
    if (type == QLatin1String("I"))
        return code.startsWith(QLatin1Char('9')) ? QStringLiteral("A") : QStringLiteral("I");
    return QStringLiteral("?");
}

std::optional<FormulaSheet> loadFormula(common::Session& s, const QString& code,
                                        const QString& formula, const CurrencyArray& rates) {
    FormulaSheet sheet;
    sheet.code = code.trimmed();
    sheet.formula = formula;
    const QString key = sheet.key();
    FormulaTree tree;
    if (!readFormulaLevels(s, tree, {key})) return std::nullopt;
    for (const TreeItem& t : tree.items(key)) {
        FormulaItem item;
        item.type = t.type;
        item.code = t.code;
        item.formula = t.formula;
        item.consumption = t.consumption;
        item.order = t.order;
        item.record = t.record;
        item.name = t.name;
        item.unit = t.unit;
        // An item counts as active only when it still exists and is active; a single inactive item
        // marks the whole sheet.
        item.active = t.exists && t.active;
        // A product item's unit cost is calculated from its own subtree and is already in currency
        // 1. An input's cost is parsed from its stored text and keeps its own currency.
        if (t.type == QLatin1String("P")) {
            item.unitCost = treeCost(tree, t.key(), false, rates);
            item.currency = 1;
        } else {
            item.unitCost = costValue(t.costText);
            item.currency = t.currency;
        }
        if (!item.active) sheet.inactiveItems = true;
        // saveFormula compares these record numbers with the rows found at save time to detect
        // another user's save.
        sheet.loaded.push_back(t.record);
        sheet.items.push_back(std::move(item));
    }
    // An empty formula still opens with one blank line; blank lines are left out when saving.
    if (sheet.items.empty()) sheet.items.emplace_back();
    return sheet;
}

namespace {

// An item's cost in exact decimals: unit cost times consumption (times the rate for an input).
core::Decimal exactLineCost(const FormulaItem& item, const CurrencyArray& rates) {
    using core::Decimal;
    // Each factor becomes a Decimal before multiplying, so a unit cost of 2.5 times a consumption
    // of 0.2 gives 0.5, and an input in a currency at rate 3 then costs 1.5. A product line takes
    // no rate because its cost is in currency 1. An unknown currency or type gives zero.
    const Decimal share =
        Decimal::fromDouble(item.unitCost) * Decimal::fromDouble(item.consumption);
    if (item.type == QLatin1String("P")) return share;
    if (item.type != QLatin1String("I")) return {};
    const Currency* c = findCurrency(rates, item.currency);
    return c ? share * Decimal::fromDouble(c->rate) : Decimal();
}

} // namespace

double lineCost(const FormulaItem& item, const CurrencyArray& rates) {
    return exactLineCost(item, rates).toDouble();
}

// Lines are added as Decimals and turned into a double once, so the total does not gather each
// line's binary rounding.
double totalCost(const FormulaSheet& sheet, const CurrencyArray& rates) {
    core::Decimal total;
    for (const FormulaItem& item : sheet.items)
        total += exactLineCost(item, rates);
    return total.toDouble();
}

std::optional<FormulaItem> completeItem(common::Session& s, FormulaItem item,
                                        const CurrencyArray& rates) {
    // A code with no row answers nothing and shows no message; only a server error is shown. For a
    // product, the unit cost is calculated by CALCULACOSTO and set in currency 1.
    item.code = item.code.trimmed();
    if (item.type == QLatin1String("P")) {
        sql::Result r = s.db().run(Sql("select desc_prod, unid_med, l_activo from ")
                                   << table(s, "prodvtas") << productWhere(item.code, item.formula));
        if (r.errorFlag()) {
            alertFailure(s);
            return std::nullopt;
        }
        if (r.rowCount() == 0) return std::nullopt;
        item.name = r.value(1).trimmed();
        item.unit = r.value(2).trimmed();
        item.active = r.value(3).toBool();
        const std::optional<double> cost = CALCULACOSTO(s, item.code, item.formula, false, rates);
        if (!cost) return std::nullopt;
        item.unitCost = *cost;
        item.currency = 1;
        return item;
    }
    // An input keeps no formula code, and its cost is parsed from the text in prec_comp.
    item.formula.clear();
    sql::Result r = s.db().run(Sql("select desc_prod, unid_med, l_activo, prec_comp, moneda from ")
                               << table(s, "prodcmp")
                               << " where codi_prod=" << sql::text(item.code));
    if (r.errorFlag()) {
        alertFailure(s);
        return std::nullopt;
    }
    if (r.rowCount() == 0) return std::nullopt;
    item.name = r.value(1).trimmed();
    item.unit = r.value(2).trimmed();
    item.active = r.value(3).toBool();
    item.unitCost = costValue(r.value(4).trimmed());
    item.currency = r.value(5).toInt();
    return item;
}

std::optional<bool> treeContains(common::Session& s, const QString& key, const QString& other) {
    // A key contains itself without any read. Otherwise every level read under key is scanned for
    // a product item whose key is other.
    if (key == other) return true;
    FormulaTree tree;
    if (!readFormulaLevels(s, tree, {key}, true)) return std::nullopt;
    for (const auto& items : std::as_const(tree.formulas))
        for (const TreeItem& item : items)
            if (item.type == QLatin1String("P") && item.key() == other) return true;
    return false;
}

FormulaWrite saveFormula(common::Session& s, const FormulaSheet& sheet, const CurrencyArray& rates) {
    if (!sheet.changed) {
        s.ui().msgBox(kNoChanges);
        return FormulaWrite::NoChanges;
    }
    // Both checks run before anything is written, so a refused save leaves the server untouched.
    if (hasZeroConsumption(sheet.items)) {
        s.ui().msgBox(kZeroConsumption);
        return FormulaWrite::Refused;
    }
    sql::Connection& db = s.db();
    const QString key = sheet.key();
    std::vector<qint64> loaded = sheet.loaded;
    // Sorted so that it can be compared with the record numbers found at save time, whatever their
    // order.
    std::sort(loaded.begin(), loaded.end());
    bool missing = false;
    bool stale = false;
    const bool done = sql::inTransaction(db, [&] {
        // Reset at the start so that each run of the body begins with clean flags.
        missing = stale = false;
        // The product row is the lock every save of this formula waits on.
        const auto rows = readProductRows(s, {key}, true, Report::Quiet);
        if (!rows) return false;
        if (!rows->contains(key)) {
            missing = true;
            return false;
        }
        // The for update clause holds the item rows until the unit of work ends.
        sql::Result r = db.run(Sql("select n_registro, tipo_prd, prd_buy, codi_form, consumo from ")
                               << table(s, "formulas") << " where prd_sale=" << sql::text(key)
                               << " for update");
        if (r.errorFlag()) return false;
        QHash<qint64, Stored> now;
        std::vector<qint64> records;
        for (; !r.end(); r.skip()) {
            // Consumption is rounded the same way stored rounds it, so sameItem can compare
            // exactly.
            records.push_back(r.value(1).toInt());
            now.insert(records.back(),
                       {r.value(2).trimmed(), r.value(3).trimmed(), r.value(4).toString(),
                        core::roundHalfAway(r.value(5).toDouble(), 4)});
        }
        std::sort(records.begin(), records.end());
        // Another save that added or removed rows changes the set of record numbers, which makes
        // this save stale instead of letting it overwrite that one.
        if (records != loaded) {
            stale = true;
            return false;
        }
        Sql log = logInsert();
        bool first = true;
        // The log is written from the rows read under lock, before they are deleted. New lines
        // (record 0) log "I", changed ones log "U" with their old values, and lines removed in the
        // editor log "D"; unchanged lines log nothing.
        for (const FormulaItem& item : sheet.items) {
            if (item.isBlank()) continue;
            if (item.record == 0) {
                logRow(log, first, s, key, "I", {}, stored(item));
            } else if (const auto it = now.constFind(item.record); it != now.constEnd()) {
                if (!sameItem(*it, stored(item))) logRow(log, first, s, key, "U", *it, stored(item));
            }
        }
        for (const FormulaItem& item : sheet.deleted)
            if (const auto it = now.constFind(item.record); it != now.constEnd())
                logRow(log, first, s, key, "D", *it, {});
        // With no log rows, first is still true and the empty insert is not run.
        if (!first && db.run(log).errorFlag()) return false;
        // Every item under the key is replaced rather than updated, so order and contents come
        // only from the sheet.
        if (db.run(Sql("delete from ") << table(s, "formulas") << " where prd_sale="
                                       << sql::text(key))
                .errorFlag())
            return false;
        if (!insertItems(s, key, sheet.items)) return false;
        // The cost is calculated from the items just written, inside the same unit of work; a
        // false at any step here leaves no partial save.
        const std::optional<double> cost = costInside(s, key, rows->value(key), rates);
        if (!cost) return false;
        return !db.run(Sql("update ") << table(s, "prodvtas") << " set costo_cst=" << *cost
                                      << productWhere(sheet.code, sheet.formula))
                    .errorFlag();
    });
    // A save writes no new product row, so a taken key cannot arise here.
    const FormulaWrite result = outcome(s, done, false, missing, stale);
    if (result == FormulaWrite::Done)
        s.ui().msgBox(QStringLiteral("Se han grabado correctamente los datos en el servidor"));
    return result;
}

namespace {

// A new formula code of a product in one unit of work: the items storeItems writes under the new
// key (whatever was left under it removed first), an "I" log row each, and the product row copied
// from (code, from) with the description, the weight (the copied one when none) and the
// calculated cost. The row is written last, so that a code another user took meanwhile undoes
// everything.
FormulaWrite writeVariant(common::Session& s, const QString& code, const QString& from,
                          const QString& newFormula, const QString& description,
                          std::optional<double> weight, const CurrencyArray& rates,
                          const std::function<bool(const QString& newKey)>& storeItems) {
    sql::Connection& db = s.db();
    const QString newKey = formulaKey(code, newFormula);
    bool taken = false;
    bool missing = false;
    const bool done = sql::inTransaction(db, [&] {
        taken = missing = false;
        if (db.run(Sql("delete from ") << table(s, "formulas") << " where prd_sale="
                                       << sql::text(newKey))
                .errorFlag())
            return false;
        if (!storeItems(newKey) || !logInsertions(s, newKey)) return false;
        // The new product row does not exist yet: it is no batch product.
        const std::optional<double> cost = costInside(s, newKey, {}, rates);
        if (!cost) return false;
        Sql insert("insert into ");
        insert << table(s, "prodvtas")
               << " (codi_prod, codi_form, desc_prod, desc_form, unid_med, cuenta, moneda, "
                  "impuesto, cantidad, peso, costo_cst, l_activo) select codi_prod, "
               << sql::text(newFormula) << ", desc_prod, " << sql::text(description.trimmed())
               << ", unid_med, cuenta, moneda, impuesto, cantidad, ";
        if (weight)
            insert << *weight;
        else
            insert << "peso";
        insert << ", " << *cost << ", true from " << table(s, "prodvtas")
               << productWhere(code, from);
        if (db.run(insert).errorFlag()) {
            // Only a duplicate key counts as a taken code; any other error is shown as a server
            // failure.
            taken = db.lastErrorNumber() == sql::kErrorDuplicateKey;
            return false;
        }
        // The insert copies no row when the source (code, from) has none. That counts as a missing
        // code, and the false undoes the items and log rows written before it.
        missing = db.affectedRows() == 0;
        return !missing;
    });
    const FormulaWrite result = outcome(s, done, taken, missing, false);
    if (result == FormulaWrite::Done)
        s.ui().msgBox(QStringLiteral("Se ha grabado producto con nueva fórmula correctamente"));
    return result;
}

} // namespace

FormulaWrite saveAlternative(common::Session& s, const FormulaSheet& sheet,
                             const QString& newFormula, double weight, const QString& observation,
                             const CurrencyArray& rates) {
    if (!sheet.changed) {
        s.ui().msgBox(kNoChanges);
        return FormulaWrite::NoChanges;
    }
    if (hasZeroConsumption(sheet.items)) {
        s.ui().msgBox(kZeroConsumption);
        return FormulaWrite::Refused;
    }
    // The weight is always given here, so the new row never copies the source's weight; the
    // observation becomes the new row's formula description.
    return writeVariant(s, sheet.code, sheet.formula, newFormula, observation, weight, rates,
                        [&](const QString& newKey) { return insertItems(s, newKey, sheet.items); });
}

std::optional<double> productWeight(common::Session& s, const QString& code,
                                    const QString& formula) {
    sql::Result r = s.db().run(Sql("select peso from ") << table(s, "prodvtas")
                                                        << productWhere(code, formula));
    if (r.errorFlag()) {
        alertFailure(s);
        return std::nullopt;
    }
    return r.value(1).toDouble();
}

bool finishedProductFamily(common::Session& s, const QString& code) {
    // The family is the first character of the trimmed code, looked up with subfamily '00' and
    // state 'T'. A server error answers false and shows no message.
    sql::Result r = s.db().run(Sql("select 1 from familias where codi_familia=")
                               << sql::text(code.trimmed().left(1))
                               << " and codi_subfamilia='00' and tipo_estado='T'");
    return !r.errorFlag() && r.rowCount() > 0;
}

std::optional<std::vector<Dependant>> dependants(common::Session& s, const QString& code,
                                                 const QString& formula) {
    // A key holds the product code in its first nine characters and the formula code in the next
    // three; both the join and the loop below use this split. The left join keeps a key listed
    // even when it has no product row.
    sql::Result r = s.db().run(
        Sql("select distinct f.prd_sale, p.desc_prod from ")
        << table(s, "formulas") << " f left join " << table(s, "prodvtas")
        << " p on p.codi_prod=left(f.prd_sale,9) and p.codi_form=substring(f.prd_sale,10,3) "
           "where f.tipo_prd='P' and f.prd_buy="
        << sql::text(code.trimmed()) << " and f.codi_form=" << sql::text(formula)
        << " order by f.prd_sale");
    if (r.errorFlag()) {
        s.db().errorText();
        s.ui().msgBox(QStringLiteral("ERROR: No se pueden leer registros"));
        return std::nullopt;
    }
    std::vector<Dependant> out;
    for (; !r.end(); r.skip()) {
        const QString key = r.value(1).toString();
        // A key whose first nine characters are a padded code and whose next three are 002 gives
        // the trimmed code, formula 002 and the description.
        out.push_back({key.left(9).trimmed(), key.mid(9, 3), r.value(2).trimmed()});
    }
    return out;
}

FormulaWrite createDependantAlternative(common::Session& s, const Dependant& dependant,
                                        const QString& newFormula, const QString& description,
                                        const QString& parentCode, const QString& parentOld,
                                        const QString& parentNew, const CurrencyArray& rates) {
    // The dependant's items are copied under the new key, and only product items of parentCode
    // with formula parentOld switch to parentNew. No weight is given, so the new row copies the
    // dependant's weight.
    const QString oldKey = formulaKey(dependant.code, dependant.formula);
    // The items copied, the parent's old formula replaced by its new one.
    return writeVariant(
        s, dependant.code, dependant.formula, newFormula, description, std::nullopt, rates,
        [&](const QString& newKey) {
            return !s.db()
                        .run(Sql("insert into ")
                             << table(s, "formulas")
                             << " (prd_sale, prd_buy, tipo_prd, codi_form, orden, consumo) select "
                             << sql::text(newKey) << ", prd_buy, tipo_prd, if(tipo_prd='P' and "
                             << "prd_buy=" << sql::text(parentCode)
                             << " and codi_form=" << sql::text(parentOld) << ", "
                             << sql::text(parentNew) << ", codi_form), orden, consumo from "
                             << table(s, "formulas") << " where prd_sale=" << sql::text(oldKey)
                             << " order by orden, n_registro")
                        .errorFlag();
        });
}

bool markStandard(common::Session& s, const QString& code, const QString& formula) {
    // One update marks the given formula and clears every other formula of the product: marking
    // 002 on a product with formulas 001 and 002 sets 001 to false.
    if (s.db()
            .run(Sql("update ") << table(s, "prodvtas") << " set l_vigente=(codi_form="
                                << sql::text(formula) << ") where codi_prod="
                                << sql::text(code.trimmed()))
            .errorFlag()) {
        s.db().errorText();
        s.ui().msgBox(QStringLiteral("ERROR: Sistema no puede registrar fórmula como estandard"));
        return false;
    }
    s.ui().msgBox(QStringLiteral("El sistema ha registrado esta fórmula como estandard"));
    return true;
}

std::optional<bool> productActive(common::Session& s, const QString& code, const QString& formula) {
    sql::Result r = s.db().run(Sql("select l_activo from ") << table(s, "prodvtas")
                                                            << productWhere(code, formula));
    if (r.errorFlag()) {
        s.ui().textViewer(QStringLiteral("ERROR: No se puede registrar en base de datos\n") +
                          s.db().errorText());
        return std::nullopt;
    }
    return r.value(1).toBool();
}

bool setProductActive(common::Session& s, const QString& code, const QString& formula, bool on) {
    Sql q("update ");
    q << table(s, "prodvtas") << " set l_activo=" << sql::boolean(on)
      << productWhere(code, formula);
    // Made inactive only while no warehouse holds stock of it, in the same statement.
    if (!on)
        q << " and not exists (select 1 from stock_bodegas where tipo_prd='P' and codi_prod="
          << sql::text(code.trimmed()) << " and codi_form=" << sql::text(formula)
          << " and stock<>0)";
    if (s.db().run(q).errorFlag()) {
        s.ui().textViewer(QStringLiteral("ERROR: No se puede registrar en base de datos\n") +
                          s.db().errorText());
        return false;
    }
    // When a deactivation changes no row, that is read as the stock guard having stopped it; an
    // activation is not checked this way.
    if (!on && s.db().affectedRows() == 0) {
        s.ui().msgBox(QStringLiteral("ERROR: Producto figura con stock no nulo"));
        return false;
    }
    return true;
}

std::optional<QString> readProcedure(common::Session& s, const QString& code,
                                     const QString& formula) {
    sql::Result r = s.db().run(Sql("select observ_produc from ") << table(s, "prodvtas")
                                                                 << productWhere(code, formula));
    if (r.errorFlag()) {
        s.db().errorText();
        s.ui().msgBox(
            QStringLiteral("ERROR: Sistema no puede recuperar procedimiento de producción"));
        return std::nullopt;
    }
    return r.value(1).toString();
}

bool writeProcedure(common::Session& s, const QString& code, const QString& formula,
                    const QString& text) {
    if (s.db()
            .run(Sql("update ") << table(s, "prodvtas") << " set observ_produc=" << sql::text(text)
                                << productWhere(code, formula))
            .errorFlag()) {
        s.db().errorText();
        s.ui().msgBox(
            QStringLiteral("ERROR: Sistema no puede registrar procedimiento de producción"));
        return false;
    }
    return true;
}

bool writeProductCost(common::Session& s, const QString& code, const QString& formula,
                      double cost) {
    if (s.db()
            .run(Sql("update ") << table(s, "prodvtas") << " set costo_cst=" << cost
                                << productWhere(code, formula))
            .errorFlag()) {
        alertFailure(s);
        return false;
    }
    return true;
}

std::optional<InputFolio> inputFolio(common::Session& s, const QString& code) {
    sql::Result r = s.db().run(Sql("select num_folio, mes_iva from ")
                               << table(s, "prodcmp") << " where codi_prod="
                               << sql::text(code.trimmed()));
    if (r.errorFlag()) {
        alertFailure(s);
        return std::nullopt;
    }
    // An input with no row answers nothing and shows no message.
    if (r.rowCount() == 0) return std::nullopt;
    return InputFolio{r.value(1).toInt(), r.value(2).trimmed()};
}

std::optional<std::vector<ServiceLine>> serviceLines(common::Session& s, const QString& service) {
    // Each line's description comes from prodcmp for an input or from prodvtas for a product,
    // matched by tip_producto. Lines are sorted by movement type descending, then by record.
    sql::Result r = s.db().run(
        Sql("select f.num_registro, f.tip_producto, f.cod_producto, f.frm_producto, "
            "f.tip_movstock, f.num_cantidad, i.desc_prod, p.desc_prod from formula_servicios f "
            "left join ")
        << table(s, "prodcmp") << " i on f.tip_producto='I' and i.codi_prod=f.cod_producto "
        << "left join " << table(s, "prodvtas")
        << " p on f.tip_producto='P' and p.codi_prod=f.cod_producto and "
           "p.codi_form=f.frm_producto where f.cod_servicio="
        << sql::text(service.trimmed()) << " order by f.tip_movstock desc, f.num_registro");
    if (r.errorFlag()) {
        s.db().errorText();
        s.ui().stopBox(QStringLiteral("Error: No se pueden recuperar datos"));
        return std::nullopt;
    }
    std::vector<ServiceLine> lines;
    for (; !r.end(); r.skip()) {
        ServiceLine l;
        l.record = r.value(1).toInt();
        l.type = r.value(2).trimmed();
        l.code = r.value(3).trimmed();
        l.formula = r.value(4).toString();
        l.movement = r.value(5).trimmed();
        l.quantity = r.value(6).toDouble();
        l.description = (l.type == QLatin1String("P") ? r.value(8) : r.value(7)).trimmed();
        lines.push_back(std::move(l));
    }
    return lines;
}

bool saveServiceLine(common::Session& s, const QString& service, ServiceLine& line) {
    const bool product = line.type == QLatin1String("P");
    line.code = line.code.trimmed();
    if (!product) line.formula.clear();
    // The item must exist before the line is written. Its table depends on the type, and its
    // description is copied into the line.
    Sql exists("select ");
    if (product)
        exists << "desc_prod from " << table(s, "prodvtas") << productWhere(line.code, line.formula);
    else
        exists << "desc_prod from " << table(s, "prodcmp")
               << " where codi_prod=" << sql::text(line.code);
    sql::Result r = s.db().run(exists);
    if (r.errorFlag()) {
        alertFailure(s);
        return false;
    }
    if (r.rowCount() == 0) {
        s.ui().stopBox(product ? QStringLiteral("No existe formula de producto")
                               : QStringLiteral("No existe insumo"));
        return false;
    }
    line.description = r.value(1).trimmed();
    // Record 0 means a new line. Insert and update share one set list, and after an insert the new
    // record number is stored in the line, so the next save updates it.
    Sql q(line.record == 0 ? Sql("insert into") : Sql("update"));
    q << " formula_servicios set cod_servicio=" << sql::text(service.trimmed())
      << ", tip_movstock=" << sql::text(line.movement) << ", tip_producto=" << sql::text(line.type)
      << ", cod_producto=" << sql::text(line.code) << ", frm_producto=" << sql::text(line.formula)
      << ", num_cantidad=" << line.quantity;
    if (line.record != 0) q << " where num_registro=" << line.record;
    if (s.db().run(q).errorFlag()) {
        alertFailure(s);
        return false;
    }
    if (line.record == 0) line.record = qint64(s.db().lastInsertId());
    return true;
}

bool deleteServiceLine(common::Session& s, qint64 record) {
    if (s.db().run(Sql("delete from formula_servicios where num_registro=") << record).errorFlag()) {
        alertFailure(s);
        return false;
    }
    return true;
}

} // namespace products
