/*
 * Carries out inventory work against the SQL database through a session: it lists and reads
 * headers, creates an inventory with its frozen reference rows, loads the rows of the count
 * screen, stores counts one at a time or from a counted sheet file, and cancels, copies or
 * processes an inventory. Writes that need a pending inventory go through onPending, which locks
 * the header row and checks state "1" inside one transaction. saveCount and processInventory
 * instead put the state test into their own statements. Items are keyed by code plus formula, and
 * storedFormula blanks the formula for inputs so that rows, movements and keys agree. Failure
 * comes back as false, 0, -1 or an empty value, usually after a message through the session's ui.
 */
#include "stock/services/inventories.h"

#include "common/services/data_source.h"
#include "common/services/permissions.h"
#include "common/sql/sql.h"
#include "common/sql/transaction.h"
#include "products/formulas/cost_text.h"
#include "products/formulas/formula_cost.h"
#include "products/formulas/rates.h"

#include <QFile>
#include <QSet>
#include <algorithm>
#include <functional>

namespace stock {

using sql::Sql;

namespace {

// The message shown when a write finds the inventory outside state "1". It is used by onPending,
// saveCount and processInventory.
const QString kNotPending = QStringLiteral("Inventario debe estar en estado Pendiente");
// How many counted-sheet records go in one statement.
constexpr int kRecordsPerStatement = 500;
// How far back a movement counts as recent activity.
constexpr int kActivityDays = 90;

// Shows the server's text behind a fixed prefix after a failed statement or unit of work.
void showServerError(common::Session& s, const QString& why) {
    s.ui().alert(QStringLiteral("Error:;") + why);
}

// Lists eight columns in the order headerOf reads them. Callers must add the left join that gives
// bodegas the alias b, plus any where and order clauses.
Sql headerSelect() {
    return Sql("select c.n_inventario, c.num_bodega, b.nombre_bod, c.usuario, c.tipo_prd, "
               "c.c_estado, c.f_cierre, date_format(c.horario,'%H:%i') from invent_cab c ");
}

// Result columns are 1-based, as headerSelect lists them: 1 number, 2 warehouse, 3 warehouse name
// from the joined bodegas, 4 user, 5 type, 6 state, 7 closing date, 8 the creation time as
// "hh:mm".
InventoryHeader headerOf(const sql::Result& r) {
    InventoryHeader h;
    h.number = r.value(1).toInt();
    h.warehouse = static_cast<int>(r.value(2).toInt());
    h.warehouseName = r.value(3).trimmed();
    h.user = r.value(4).trimmed();
    h.type = r.value(5).trimmed();
    h.state = r.value(6).trimmed();
    h.closing = r.value(7).toDate();
    h.hour = r.value(8).toString();
    return h;
}

// The state of an inventory read with a lock that holds until the unit of work ends; empty
// when it does not exist or cannot be read.
QString lockedState(common::Session& s, qint64 number) {
    // Because of "for update", a concurrent writer waits at this read until the surrounding
    // transaction ends, so the state checked here cannot change before the work commits.
    sql::Result r =
        s.db().run(Sql("select c_estado from invent_cab where n_inventario=") << number
                                                                              << " for update");
    if (r.errorFlag() || r.rowCount() == 0) return {};
    return r.value(1).trimmed();
}

// Runs work as one unit on an inventory that must still be pending. Shows why it failed.
bool onPending(common::Session& s, qint64 number, const std::function<bool()>& work) {
    // This is set inside the lambda so that, after the unit of work fails, the code can tell a
    // state refusal apart from a server error.
    bool notPending = false;
    const bool done = sql::inTransaction(s.db(), [&] {
        // This is reset at the start of the lambda, so a value left by an earlier run of it cannot
        // leak into the outcome.
        notPending = false;
        // "1" is the pending state, the same test InventoryHeader::pending makes.
        if (lockedState(s, number) != QLatin1String("1")) {
            // A failed read leaves the error flag set, so it is reported with the server's text. A
            // missing inventory, or one in another state, is reported as not pending.
            notPending = !s.db().errorFlag();
            return false;
        }
        return work();
    });
    if (done) return true;
    if (notPending)
        s.ui().msgBox(kNotPending);
    else
        showServerError(s, s.db().errorText());
    return false;
}

// Builds the same key the count screen can build from a row. For example, "A1 " and " 002" give
// "A1|002".
QString itemKey(const QString& code, const QString& formula) {
    return code.trimmed() + QLatin1Char('|') + formula.trimmed();
}

// The formula as the inventory stores it: inputs never carry one.
QString storedFormula(const InventoryHeader& h, const QString& formula) {
    return h.products() ? formula.trimmed() : QString();
}

// A number as a counted sheet writes it: "." thousands, "," decimals.
double sheetNumber(const QString& text) {
    QString t = text.trimmed();
    t.remove(QLatin1Char('.'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble();
}

// This permission also gates cancel, copy and processing. Each of those returns before touching
// the database when it fails.
bool mayManage(common::Session& s, const InventoryHeader& header) {
    return common::SISTEMA_PERMITE_BOD(s, QLatin1String(kInventoryPermission), header.warehouse);
}

// Reads the number that products::costValue finds in the trimmed text; the cast then drops any
// fraction.
int leadingInt(const QString& text) {
    return static_cast<int>(products::costValue(text.trimmed()));
}

} // namespace

// The three known names are padded to ten characters so they line up in the list. Any other state,
// including an empty one, gives "Desconocido".
QString inventoryStateName(const QString& state) {
    const QString st = state.trimmed();
    if (st == QLatin1String("1")) return QStringLiteral("Pendiente ");
    if (st == QLatin1String("2")) return QStringLiteral("Confirmado");
    if (st == QLatin1String("3")) return QStringLiteral("Anulado   ");
    return QStringLiteral("Desconocido");
}

std::vector<InventoryHeader> listInventories(common::Session& s, const QString& period,
                                             bool* ok) {
    // With a period, the inner join with invent_log keeps only inventories that have a log row for
    // it.
    Sql q = headerSelect();
    const QString p = period.trimmed();
    if (!p.isEmpty()) q << "inner join invent_log l on l.n_inventario=c.n_inventario ";
    q << "left join bodegas b on c.num_bodega=b.numero_bod ";
    if (!p.isEmpty()) q << "where l.periodo=" << sql::text(p) << " ";
    q << "order by c.n_inventario desc limit " << kInventoryListLimit;
    sql::Result r = s.db().run(q);
    // ok is written before the result is used, so a caller sees false on error even though an
    // empty list is returned too.
    if (ok) *ok = !r.errorFlag();
    std::vector<InventoryHeader> out;
    if (r.errorFlag()) {
        s.ui().alert(QStringLiteral("Error:") + r.errorText());
        return out;
    }
    // Reading stops at the row limit, newest number first.
    for (; !r.end(); r.skip()) out.push_back(headerOf(r));
    return out;
}

// Returns nothing, without a message, both on error and when no header has that number.
std::optional<InventoryHeader> inventoryHeader(common::Session& s, qint64 number) {
    Sql q = headerSelect();
    q << "left join bodegas b on c.num_bodega=b.numero_bod where c.n_inventario=" << number;
    sql::Result r = s.db().run(q);
    if (r.errorFlag() || r.rowCount() == 0) return std::nullopt;
    return headerOf(r);
}

qint64 createInventory(common::Session& s, const NewInventory& what) {
    // The type is upper-cased once, so the header and the stock_bodegas filters use the same
    // value.
    const QString type = what.type.trimmed().toUpper();
    qint64 number = 0;
    const bool done = sql::inTransaction(s.db(), [&] {
        Sql head("insert into invent_cab set num_bodega=");
        head << what.warehouse << ", usuario=" << sql::text(s.user.codUsuario)
             << ", tipo_prd=" << sql::text(type) << ", c_estado='1', f_cierre=";
        // An immediate inventory gets today's date as its closing date.
        if (what.closing)
            head << sql::date(*what.closing);
        else
            head << "curdate()";
        if (s.db().run(head).errorFlag()) return false;
        // The new header's id becomes the inventory number of every reference row inserted next,
        // inside the same unit of work.
        number = static_cast<qint64>(s.db().lastInsertId());
        Sql rows("insert into invent_itm (n_inventario, codi_prod, codi_form, stock_sistema, "
                 "stock_fisico) ");
        if (!what.closing) {
            // Each non-zero balance of the warehouse and type becomes a row whose reference is
            // today's stock and whose count is 0.
            rows << "select " << number << ", codi_prod, codi_form, stock, 0 from stock_bodegas "
                 << "where stock<>0 and tipo_prd=" << sql::text(type)
                 << " and numero_bod=" << what.warehouse;
        } else {
            // The balance as it stood at the close: today's less what moved after that day.
            rows << "select " << number
                 << ", b.codi_prod, b.codi_form, b.stock-coalesce(m.total,0), 0 "
                    "from stock_bodegas b left join (select codi_prod, codi_form, "
                    "sum(cantidad) as total from mov_stock where tipo_prd="
                 << sql::text(type) << " and numero_bod=" << what.warehouse
                 << " and fecha_doc>" << sql::date(*what.closing)
                 << " group by codi_prod, codi_form) m on m.codi_prod=b.codi_prod "
                    "and m.codi_form=b.codi_form where b.tipo_prd="
                 << sql::text(type) << " and b.numero_bod=" << what.warehouse
                 << " and b.stock-coalesce(m.total,0)<>0";
        }
        return !s.db().run(rows).errorFlag();
    });
    // On failure the number read earlier is discarded, because the header insert is rolled back
    // with the rest.
    if (done) return number;
    showServerError(s, s.db().errorText());
    return 0;
}

bool maySeeSystem(common::Session& s, const InventoryHeader& header) {
    return common::SISTEMA_PERMITE_BOD(s, QLatin1String(kInventoryPermission), header.warehouse,
                                       QString(), false);
}

InventoryItems loadInventoryItems(common::Session& s, const InventoryHeader& header,
                                  ItemsMode mode) {
    InventoryItems out;
    const bool seeSystem = maySeeSystem(s, header);
    out.seeSystem = seeSystem;
    // A currency list is only needed to value inputs, so products skip the lookup.
    const products::CurrencyArray currencies =
        header.products() ? products::CurrencyArray() : products::MONEDAS(s);
    // A user who may not see the reference never receives it.
    Sql q("select ");
    if (seeSystem)
        q << "coalesce(i.stock_sistema,0), ";
    else
        q << "0, ";
    q << "coalesce(i.stock_fisico,0), p.moneda, ";
    if (header.products()) {
        q << "p.cuenta, p.peso, p.codi_prod, p.codi_form, p.desc_prod, p.unid_med, p.costo_cst "
             "from "
          << common::origin(s, QStringLiteral("prodvtas")) << " p";
        // A pending inventory left-joins, so every catalogue item appears and uncounted ones read
        // 0 through coalesce. Otherwise only the inventory's own rows appear.
        q << (header.pending() ? Sql(" left") : Sql(" inner"))
          << " join invent_itm i on p.codi_prod=i.codi_prod and p.codi_form=i.codi_form "
             "and i.n_inventario="
          << header.number;
    } else {
        // Inputs fill the account, weight and formula columns with constants, so both branches
        // give the same ten-column layout the loop reads.
        q << "0, 0, p.codi_prod, '', p.desc_prod, p.unid_med, p.prec_comp from "
          << common::origin(s, QStringLiteral("prodcmp")) << " p";
        q << (header.pending() ? Sql(" left") : Sql(" inner"))
          << " join invent_itm i on p.codi_prod=i.codi_prod and i.n_inventario="
          << header.number;
    }
    // Codes whose last six characters are "000000" never reach the screen.
    q << " where right(p.codi_prod,6)<>'000000' ";
    // Under a left join, a catalogue item without a row compares null here and is dropped too.
    if (mode == ItemsMode::WithStock) q << "and (i.stock_fisico<>0 or i.stock_sistema<>0) ";
    const QString company = s.user.codEmpresa.trimmed();
    // For company codes 333 and 888, only items whose l_ctrl_stk flag is set are listed.
    if (company == QLatin1String("333") || company == QLatin1String("888"))
        q << "and p.l_ctrl_stk=true ";
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        s.ui().alert(QStringLiteral("Error:") + r.errorText());
        return out;
    }
    // Columns: 1 reference, 2 count, 3 currency, 4 account, 5 weight, 6 code, 7 formula, 8
    // description, 9 unit, 10 cost.
    out.rows.reserve(static_cast<size_t>(r.rowCount()));
    for (; !r.end(); r.skip()) {
        InventoryItem it;
        it.system = r.value(1).toDouble();
        it.counted = r.value(2).toDouble();
        it.account = static_cast<int>(r.value(4).toInt());
        it.weight = r.value(5).toDouble();
        it.code = r.value(6).trimmed();
        it.formula = r.value(7).trimmed();
        it.description = r.value(8).trimmed();
        it.unit = r.value(9).trimmed();
        if (header.products()) {
            it.cost = r.value(10).toDouble();
        } else {
            // Inputs are valued by their currency. A known currency goes through inputCost;
            // currency 1 without an entry takes the cost text read as a number; any other leaves
            // cost 0 and names the code in unvalued.
            const qint64 currency = r.value(3).toInt();
            const products::Currency* c = products::findCurrency(currencies, currency);
            if (c) {
                it.cost = products::inputCost(r.value(10).toString(), currency, currencies);
            } else if (currency == 1) {
                it.cost = products::costValue(r.value(10).toString());
            } else {
                out.unvalued << it.code;
            }
        }
        // Unvalued inputs still get a row, so the screen shows every item it queried.
        out.rows.push_back(std::move(it));
    }
    // ok is set only here, so an early return on error leaves it false with empty rows.
    out.ok = true;
    return out;
}

bool saveCount(common::Session& s, const InventoryHeader& header, const QString& code,
               const QString& formula, double counted) {
    const QString form = storedFormula(header, formula);
    // Only while the inventory is pending; the reference of an existing row is kept.
    Sql up("insert into invent_itm (n_inventario, codi_prod, codi_form, stock_sistema, "
           "stock_fisico) select n_inventario, ");
    // A newly inserted row gets reference 0. If the row exists, only stock_fisico changes.
    up << sql::text(code.trimmed()) << ", " << sql::text(form) << ", 0, " << counted
       << " from invent_cab where n_inventario=" << header.number
       << " and c_estado='1' on duplicate key update stock_fisico=values(stock_fisico)";
    sql::Result r = s.db().run(up);
    if (r.errorFlag()) {
        showServerError(s, r.errorText());
        return false;
    }
    // No affected row means either the select found no pending header, or the count stored there
    // was already this value. Rereading the header tells these apart: the second case is still a
    // success.
    if (s.db().affectedRows() == 0) {
        const std::optional<InventoryHeader> now = inventoryHeader(s, header.number);
        if (!now || !now->pending()) {
            s.ui().msgBox(kNotPending);
            return false;
        }
    }
    // The delete removes only a row whose reference and count are both 0. A counted item that has
    // a reference keeps its row with count 0.
    if (counted == 0) {
        Sql drop("delete from invent_itm where n_inventario=");
        drop << header.number << " and codi_prod=" << sql::text(code.trimmed())
             << " and codi_form=" << sql::text(form) << " and stock_sistema=0 and stock_fisico=0";
        s.db().run(drop);
    }
    return true;
}

bool cancelInventory(common::Session& s, const InventoryHeader& header) {
    if (!mayManage(s, header)) return false;
    const qint64 number = header.number;
    return onPending(s, number, [&] {
        // Both statements run in the same onPending unit of work, so the state change and the
        // removal of rows commit or roll back together.
        if (s.db().run(Sql("update invent_cab set c_estado='3' where n_inventario=") << number)
                .errorFlag())
            return false;
        return !s.db().run(Sql("delete from invent_itm where n_inventario=") << number).errorFlag();
    });
}

bool copySystemToCounted(common::Session& s, const InventoryHeader& header) {
    if (!mayManage(s, header)) return false;
    const qint64 number = header.number;
    return onPending(s, number, [&] {
        // After the copy, a row whose reference was 0 also has count 0, even if a count had been
        // entered for it. The next statement removes those rows.
        if (s.db().run(Sql("update invent_itm set stock_fisico=stock_sistema where n_inventario=")
                       << number)
                .errorFlag())
            return false;
        return !s.db().run(Sql("delete from invent_itm where n_inventario=")
                           << number << " and stock_sistema=0")
                    .errorFlag();
    });
}

ProcessOutcome processInventory(common::Session& s, const InventoryHeader& header) {
    ProcessOutcome out;
    if (!mayManage(s, header)) return out;
    const qint64 number = header.number;
    bool notPending = false;
    // All three statements share one unit of work, so the state change, the balances and the
    // movements commit together or not at all.
    const bool done = sql::inTransaction(s.db(), [&] {
        notPending = false;
        out.movements = 0;
        // Taking the inventory first: a second processing waits here and then finds it done,
        // and a count arriving later finds it no longer pending.
        if (s.db().run(Sql("update invent_cab set c_estado='2' where n_inventario=")
                       << number << " and c_estado='1'")
                .errorFlag())
            return false;
        // Exactly one row must change. Zero means another processing or a cancellation got there
        // first, or the number does not exist.
        if (s.db().affectedRows() != 1) {
            notPending = true;
            return false;
        }
        // Differences against the frozen reference, from the rows as stored.
        Sql balances("insert into stock_bodegas (numero_bod, tipo_prd, codi_prod, codi_form, "
                     "stock) select c.num_bodega, c.tipo_prd, i.codi_prod, i.codi_form, "
                     "i.stock_fisico-i.stock_sistema from invent_itm i inner join invent_cab c "
                     "on c.n_inventario=i.n_inventario where i.n_inventario=");
        // Example: reference 8 and count 5 add -3 to the balance, or insert a balance of -3 when
        // the warehouse has no row for the item.
        balances << number
                 << " and i.stock_fisico<>i.stock_sistema "
                    "on duplicate key update stock=stock+values(stock)";
        if (s.db().run(balances).errorFlag()) return false;
        Sql moves("insert into mov_stock (tipo_doc, nume_doc, fecha_doc, rut_doc, tipo_prd, "
                  "codi_prod, codi_form, cantidad, numero_bod, bodega_rel, l_anular, usuario, "
                  "observ) select 'A', c.n_inventario, c.f_cierre, '', c.tipo_prd, i.codi_prod, "
                  "i.codi_form, i.stock_fisico-i.stock_sistema, c.num_bodega, 0, false, ");
        // This writes one movement per differing row, dated at the inventory's closing date and
        // carrying the processing user.
        moves << sql::text(s.user.codUsuario)
              << ", '' from invent_itm i inner join invent_cab c on "
                 "c.n_inventario=i.n_inventario where i.n_inventario="
              << number << " and i.stock_fisico<>i.stock_sistema";
        if (s.db().run(moves).errorFlag()) return false;
        // The count of inserted movements equals the count of rows that differ, because the two
        // statements use the same filter.
        out.movements = static_cast<int>(s.db().affectedRows());
        return true;
    });
    if (done) {
        out.done = true;
        return out;
    }
    out.movements = 0;
    if (notPending) {
        s.ui().msgBox(kNotPending);
    } else {
        // The server's text is taken before any message is shown and then passed to the alert.
        const QString why = s.db().errorText();
        s.ui().msgBox(QStringLiteral("ERROR: No se puede actualizar registro de stock"));
        showServerError(s, why);
    }
    return out;
}

bool TIENEMOV(common::Session& s, const InventoryHeader& header, const QString& code,
              const QString& formula) {
    Sql q("select codi_prod from mov_stock where codi_prod=");
    // The window has no upper bound, so movements dated after the closing date count too. "limit
    // 1" stops at the first match.
    q << sql::text(code.trimmed()) << " and codi_form=" << sql::text(storedFormula(header, formula))
      << " and numero_bod=" << header.warehouse << " and tipo_prd=" << sql::text(header.type)
      << " and fecha_doc>=" << sql::date(header.closing.addDays(-kActivityDays)) << " limit 1";
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        showServerError(s, r.errorText());
        return false;
    }
    return r.rowCount() > 0;
}

QSet<QString> itemsWithRecentMovements(common::Session& s, const InventoryHeader& header,
                                       bool* ok) {
    // One statement covers the whole warehouse and type, so the caller can test many items against
    // the set instead of calling TIENEMOV for each.
    Sql q("select distinct codi_prod, codi_form from mov_stock where numero_bod=");
    q << header.warehouse << " and tipo_prd=" << sql::text(header.type)
      << " and fecha_doc>=" << sql::date(header.closing.addDays(-kActivityDays));
    sql::Result r = s.db().run(q);
    if (ok) *ok = !r.errorFlag();
    QSet<QString> out;
    if (r.errorFlag()) {
        showServerError(s, r.errorText());
        return out;
    }
    for (; !r.end(); r.skip())
        out.insert(itemKey(r.value(1).toString(), storedFormula(header, r.value(2).toString())));
    return out;
}

bool BUSCAPALABRAS(const QString& text, const QStringList& words) {
    const QString upper = text.toUpper();
    // Empty words are skipped, so an empty list, or one with only empty words, matches any text.
    for (const QString& w : words)
        if (!w.isEmpty() && !upper.contains(w.toUpper())) return false;
    return true;
}

CountedSheet parseCountedSheet(const QString& text) {
    CountedSheet out;
    // Splitting on "\n" and chopping a trailing "\r" accepts both line endings.
    const QStringList lines = text.split(QLatin1Char('\n'));
    int number = 0;
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        // Blank lines are neither counted nor numbered, so record numbers in the warning refer to
        // non-empty lines only.
        if (line.trimmed().isEmpty()) continue;
        ++number;
        ++out.read;
        const QStringList f = line.split(QLatin1Char(';'));
        // Records with more than eight fields are flagged here but still parsed below. Records
        // with fewer are flagged and skipped.
        if (f.size() != 8 && out.firstWrongWidth == 0) out.firstWrongWidth = number;
        if (f.size() < 8) continue;
        CountedRecord r;
        // Example: the fields "1;3;p;X10;2;;1.234,5;…" give company "001", warehouse 3, type "P",
        // code "X10", formula "002" and count 1234.5. Field 5 is never read.
        r.company = QStringLiteral("%1").arg(leadingInt(f[0]), 3, 10, QLatin1Char('0'));
        r.warehouse = leadingInt(f[1]);
        r.type = f[2].trimmed().left(1).toUpper();
        r.code = f[3].trimmed();
        const QString form = f[4].trimmed();
        const int formNumber = leadingInt(form);
        // A formula that is empty or reads as 0 is stored as empty, matching how inputs and items
        // without a formula are stored.
        r.formula = form.isEmpty() || formNumber == 0
                        ? QString()
                        : QStringLiteral("%1").arg(formNumber, 3, 10, QLatin1Char('0'));
        r.counted = sheetNumber(f[6]);
        // A date not in the form yyyyMMdd gives an invalid QDate.
        r.closing = QDate::fromString(f[7].trimmed(), QStringLiteral("yyyyMMdd"));
        out.records.push_back(std::move(r));
    }
    return out;
}

int importCountedSheet(common::Session& s, const InventoryHeader& header, const QString& path) {
    // Counting needs kCountPermission, not the permission that create and process use.
    if (!common::SISTEMA_PERMITE_BOD(s, QLatin1String(kCountPermission), header.warehouse))
        return -1;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        s.ui().msgBox(QStringLiteral("ERROR: No se puede abrir archivo ") + path);
        return -1;
    }
    QByteArray bytes = file.readAll();
    file.close();
    // The UTF-8 byte order mark is dropped before decoding, so it cannot stick to the first
    // company field.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    // The user's file stays as it is; its quotes are dropped from what is read.
    bytes.replace('"', QByteArray());
    // A replacement character after UTF-8 decoding is taken as a sign the bytes are not UTF-8, and
    // the text is read as Latin-1 instead.
    const QString text = QString::fromUtf8(bytes).contains(QChar::ReplacementCharacter)
                             ? QString::fromLatin1(bytes)
                             : QString::fromUtf8(bytes);
    // The user confirms before the file is parsed. Declining returns -1 with nothing written.
    if (!s.ui().confirm(QStringLiteral("Confirma actualizar inventario seleccionado ?")))
        return -1;
    const CountedSheet sheet = parseCountedSheet(text);
    if (sheet.firstWrongWidth > 0)
        s.ui().msgBox(QStringLiteral("ADVERTENCIA: Existen registros con mas columnas de las que "
                                     "corresponden (item ") +
                      QString::number(sheet.firstWrongWidth) + QLatin1Char(')'));
    // These pointers into sheet.records stay valid because sheet is const and never changes after
    // this point.
    std::vector<const CountedRecord*> used;
    const QString company = s.user.codEmpresa.trimmed();
    for (const CountedRecord& r : sheet.records)
        if (r.company == company && r.warehouse == header.warehouse && r.type == header.type &&
            r.closing == header.closing && !r.code.isEmpty())
            used.push_back(&r);
    int updated = 0;
    // When no record matches, no unit of work runs and nothing is written, yet the summary still
    // appears with 0 items updated.
    const bool done = used.empty() || onPending(s, header.number, [&] {
        // Batches hold at most kRecordsPerStatement rows. For example, 1234 matching records run
        // as 500, 500 and 234.
        for (size_t from = 0; from < used.size(); from += kRecordsPerStatement) {
            Sql q("insert into invent_itm (n_inventario, codi_prod, codi_form, stock_sistema, "
                  "stock_fisico) values ");
            const size_t to = std::min(used.size(), from + kRecordsPerStatement);
            for (size_t i = from; i < to; ++i) {
                const CountedRecord& r = *used[i];
                const QString form = storedFormula(header, r.formula);
                if (i > from) q << ",";
                // An item not yet in the inventory takes the current balance as reference.
                q << "(" << header.number << "," << sql::text(r.code) << "," << sql::text(form)
                  << ",coalesce((select sum(stock) from stock_bodegas where numero_bod="
                  << header.warehouse << " and tipo_prd=" << sql::text(header.type)
                  << " and codi_prod=" << sql::text(r.code) << " and codi_form="
                  << sql::text(form) << "),0)," << r.counted << ")";
            }
            // On an existing row only the count changes, so the reference subquery only applies to
            // items new to the inventory.
            q << " on duplicate key update stock_fisico=values(stock_fisico)";
            if (s.db().run(q).errorFlag()) return false;
        }
        // This deletes rows left with both reference and count 0, as a new item counted 0 with no
        // balance would be.
        return !s.db().run(Sql("delete from invent_itm where n_inventario=")
                           << header.number << " and stock_sistema=0 and stock_fisico=0")
                    .errorFlag();
    });
    if (!done) return -1;
    // The count is taken from the matching records, so a sheet that lists the same item twice
    // counts it twice.
    updated = static_cast<int>(used.size());
    s.ui().alert(QStringLiteral("Se han leido ") + QString::number(sheet.read) +
                 QStringLiteral(" registros   /  Se han actualizado ") + QString::number(updated) +
                 QStringLiteral(" items de inventario"));
    return updated;
}

} // namespace stock
