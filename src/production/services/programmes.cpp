/*
 * Reads and writes production programmes and their items, lists the pending order-note items a
 * programme can be built from, and totals what a set of items needs with its cost. Each function
 * builds its SQL text, runs it on the session's connection and maps result columns, read from
 * index 1, onto the structs of programmes.h. A failed read shows a message and gives an empty
 * optional; a failed write shows an alert. createProgramme runs saveProgramme and the item writes
 * as one unit of work, locking the note items it moves. programmeRequirements reads the formula
 * tree of all chosen items at once, flags cycles, then explodes each item and merges its element
 * lines.
 */
#include "production/services/programmes.h"

#include "common/core/decimal.h"
#include "common/services/data_source.h"
#include "common/sql/sql.h"
#include "common/sql/transaction.h"
#include "products/formulas/formula_cost.h"
#include "products/formulas/formula_tree.h"
#include "products/formulas/rates.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace production {

using sql::Sql;

namespace {

// A date the driver cannot turn into a valid QDate, such as a zero date, becomes a null QDate,
// which pendingRows sorts before every real date.
QDate dateOf(const sql::Value& v) {
    const QDate d = v.toDate();
    return d.isValid() ? d : QDate();
}

// Failed reads use the message box with "Error:" and no separator; the write functions below use
// the alert with "Error:;" instead.
void showError(common::Session& s, const QString& text) {
    s.ui().msgBox(QStringLiteral("Error:") + text);
}

// An activity is a trimmed code starting with 9, the same test voucher_lookups makes on the server
// with left(...,1)='9'.
bool isActivityCode(const QString& code) {
    return code.trimmed().startsWith(u'9');
}

// The keys below root whose formula leads back to themselves: a depth-first walk that stops
// where a key is already on the way down.
void findCycles(const products::FormulaTree& tree, const QString& key, QStringList& path,
                QSet<QString>& done, QStringList& cycles) {
    // path holds the keys on the current descent, so meeting one again means the walk came back to
    // it through sub-products; it is recorded once, however often the loop is met.
    if (path.contains(key)) {
        if (!cycles.contains(key)) cycles << key;
        return;
    }
    // done holds keys whose subtree was already walked, so a sub-product shared by several
    // formulas or roots is explored once; a key enters done only after it leaves path.
    if (done.contains(key)) return;
    path << key;
    // Only sub-product rows (type P) lead further down; inputs end the walk.
    for (const products::TreeItem& i : tree.items(key))
        if (i.type.trimmed() == QLatin1String("P"))
            findCycles(tree, i.key(), path, done, cycles);
    path.removeLast();
    done.insert(key);
}

} // namespace

// The names are padded to 15 characters so list columns line up; any trimmed state other than 1, 2
// or 3 gives the dotted unknown name.
QString programmeStateName(const QString& state) {
    const QString st = state.trimmed();
    if (st == QLatin1String("1")) return QStringLiteral("Pendiente      ");
    if (st == QLatin1String("2")) return QStringLiteral("Confirmado     ");
    if (st == QLatin1String("3")) return QStringLiteral("Anulado        ");
    return QStringLiteral("Desconocido....");
}

std::optional<std::vector<Programme>> loadProgrammes(common::Session& s, const ProgrammeQuery& q) {
    Sql sql("select n_programa, c_descrip, f_emision, f_inicio, f_final, usuario, c_estado from ");
    sql << "programa_cab ";
    // pendingOnly wins over atMost, so the two filters never apply together; the limit comes after
    // the ordering, so it keeps the highest numbers.
    if (q.pendingOnly) sql << "where c_estado='1' ";
    else if (q.atMost > 0) sql << "where n_programa <= " << q.atMost << " ";
    sql << "order by n_programa desc";
    if (q.limit > 0) sql << " limit " << q.limit;
    sql::Result r = s.db().run(sql);
    if (r.errorFlag()) {
        showError(s, r.errorText());
        return std::nullopt;
    }
    std::vector<Programme> rows;
    // Result columns are read from index 1: value(1) is n_programa and value(7) is c_estado.
    for (; !r.end(); r.skip())
        rows.push_back({static_cast<int>(r.value(1).toInt()), r.value(2).trimmed(),
                        dateOf(r.value(3)), dateOf(r.value(4)), dateOf(r.value(5)),
                        r.value(6).trimmed(), r.value(7).trimmed()});
    return rows;
}

QString headerProblem(const ProgrammeHeader& h) {
    // The checks run in this order and only the first failing one is reported; an end equal to the
    // start passes.
    if (h.description.trimmed().isEmpty()) return QStringLiteral("Detalle no puede quedar vacío");
    if (!h.start.isValid()) return QStringLiteral("Fecha de inicio no puede quedar vacía");
    if (!h.end.isValid() || h.end < h.start)
        return QStringLiteral("Fecha de finalización no puede ser anterior al inicio");
    return {};
}

int saveProgramme(common::Session& s, int number, const ProgrammeHeader& h) {
    Sql q;
    // Insert and update share one set list, so a new header and an edited one store the same
    // fields, the current user included.
    if (number == 0) q << "insert into ";
    else q << "update ";
    q << "programa_cab set f_inicio=" << sql::date(h.start)
      << ", f_final=" << sql::date(h.end) << ", c_descrip=" << sql::text(h.description.trimmed())
      << ", usuario=" << sql::text(s.user.codUsuario);
    // Only a new programme gets state 1 and the server's current date as its issue date; an edit
    // leaves both of them and the number unchanged.
    if (number == 0) q << ", c_estado='1', f_emision=curdate()";
    else q << " where n_programa=" << number;
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        s.ui().alert(QStringLiteral("Error:;") + r.errorText());
        return 0;
    }
    // For an insert, the number is the key the server generated for this statement, so it is read
    // right after the run on the same connection.
    return number != 0 ? number : static_cast<int>(s.db().lastInsertId());
}

std::optional<std::vector<ProgrammeItem>> loadProgrammeItems(common::Session& s, int programme) {
    Sql q("select i.id_fila, i.n_programa, i.codi_prod, i.codi_form, p.desc_prod, p.unid_med, "
          "i.cantidad, i.producido, i.n_pedido, i.l_marca from ");
    // The left join keeps items whose product and formula have no master row; their name and unit
    // come back empty.
    q << "programa_itm i left join "
      << common::origin(s, QStringLiteral("prodvtas"))
      << " p on i.codi_prod=p.codi_prod and i.codi_form=p.codi_form where i.n_programa="
      << programme << " order by i.id_fila";
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        showError(s, r.errorText());
        return std::nullopt;
    }
    std::vector<ProgrammeItem> items;
    for (; !r.end(); r.skip())
        items.push_back({r.value(1).toInt(), static_cast<int>(r.value(2).toInt()),
                         r.value(3).trimmed(), r.value(4).trimmed(), r.value(5).trimmed(),
                         r.value(6).trimmed(), r.value(7).toInt(), r.value(8).toInt(),
                         static_cast<int>(r.value(9).toInt()), r.value(10).toBool()});
    return items;
}

bool markProgrammeItem(common::Session& s, qint64 row, bool marked) {
    sql::Result r = s.db().run(Sql("update ")
                               << "programa_itm"
                               << " set l_marca=" << sql::boolean(marked) << " where id_fila=" << row);
    // Returns true whenever the statement ran without error.
    if (r.errorFlag()) s.ui().alert(QStringLiteral("Error:;") + r.errorText());
    return !r.errorFlag();
}

bool deleteProgrammeItem(common::Session& s, qint64 row) {
    sql::Result r = s.db().run(Sql("delete from ")
                               << "programa_itm"
                               << " where id_fila=" << row);
    if (r.errorFlag()) s.ui().alert(QStringLiteral("Error:;") + r.errorText());
    return !r.errorFlag();
}

bool saveProgrammeItem(common::Session& s, int programme, qint64 row, const ItemEntry& e) {
    // The code is matched upper-cased and trimmed, the formula only trimmed, and these same values
    // are written below.
    const QString code = e.code.trimmed().toUpper();
    const QString formula = e.formula.trimmed();
    // The product's formulas and the items of the programme with the same key, in one statement.
    Sql check("select (select count(*) from ");
    check << common::origin(s, QStringLiteral("prodvtas")) << " where codi_prod=" << sql::text(code)
          << "), (select ifnull(max(l_activo),-1) from " << common::origin(s, QStringLiteral("prodvtas"))
          << " where codi_prod=" << sql::text(code) << " and codi_form=" << sql::text(formula)
          << "), (select count(*) from " << "programa_itm"
          << " where n_programa=" << programme << " and codi_prod=" << sql::text(code)
          << " and codi_form=" << sql::text(formula) << " and id_fila<>" << row << ")";
    // Column 1 counts the product's formulas. Column 2 is the highest active flag of the exact
    // formula, or -1 when it has no row. Column 3 counts other items of this programme with the
    // same key; id_fila<>row leaves out the item being edited.
    sql::Result r = s.db().run(check);
    if (r.errorFlag()) {
        s.ui().alert(QStringLiteral("Error:;") + r.errorText());
        return false;
    }
    QString problem;
    // Example: a formula row with l_activo 0 gives column 2 = 0 and "Producto inactivo", while no
    // row at all gives -1 and "Fórmula no existe". A zero quantity with produced 0 stops at the
    // quantity check.
    if (code.isEmpty() || r.value(1).toInt() == 0) problem = QStringLiteral("Producto no existe");
    else if (r.value(2).toInt() < 0) problem = QStringLiteral("Fórmula no existe");
    else if (r.value(2).toInt() == 0) problem = QStringLiteral("Producto inactivo");
    else if (r.value(3).toInt() > 0) problem = QStringLiteral("Item repetido - Verifique");
    else if (e.quantity == 0) problem = QStringLiteral("Cantidad no puede ser cero");
    else if (e.produced < 0 || e.produced > e.quantity)
        problem = QStringLiteral("Producido debe estar entre 0 y la cantidad");
    if (!problem.isEmpty()) {
        s.ui().msgBox(problem);
        return false;
    }
    Sql q;
    if (row == 0) q << "insert into ";
    else q << "update ";
    q << "programa_itm set codi_prod=" << sql::text(code)
      << ", codi_form=" << sql::text(formula) << ", cantidad=" << e.quantity
      << ", producido=" << e.produced;
    // Only a new item gets the programme number and an unmarked state; an edit never moves an item
    // to another programme or clears its mark.
    if (row == 0) q << ", n_programa=" << programme << ", l_marca=0";
    else q << " where id_fila=" << row;
    sql::Result w = s.db().run(q);
    if (w.errorFlag()) {
        s.ui().alert(QStringLiteral("Error:;") + w.errorText());
        return false;
    }
    return true;
}

std::optional<std::vector<PendingItem>> loadPendingItems(common::Session& s) {
    // The due date is the renegotiated one unless that is null or the zero date; otherwise it is
    // the production date. The same expression is used in the select and in the ordering, so rows
    // come sorted by the date shown.
    const Sql due("if(i.f_renego is not null and i.f_renego<>'0000-00-00',i.f_renego,i.f_produc)");
    Sql q("select i.n_registro, i.n_pedido, i.codi_prod, i.codi_form, "
          "i.solicitado-i.ent_produc, i.n_programa, i.f_ventas, ");
    // The inner join with the note headers drops items whose note is missing or still in state 1;
    // suspended items and those fully delivered to production are left out too.
    q << "cast(" << due << " as date), p.desc_prod, p.unid_med from "
      << "pedidoi i left join "
      << common::origin(s, QStringLiteral("prodvtas"))
      << " p on i.codi_prod=p.codi_prod and i.codi_form=p.codi_form inner join "
      << "pedidoc"
      << " c on i.n_pedido=c.n_pedido where i.suspendido=0 and i.ent_produc<i.solicitado"
         " and c.c_estado<>'1' order by "
      << due << ", p.desc_prod, i.n_registro";
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        showError(s, r.errorText());
        return std::nullopt;
    }
    std::vector<PendingItem> items;
    for (; !r.end(); r.skip()) {
        PendingItem p;
        p.noteRow = r.value(1).toInt();
        p.note = static_cast<int>(r.value(2).toInt());
        p.code = r.value(3).trimmed();
        p.formula = r.value(4).trimmed();
        // The open quantity, requested minus delivered, is rounded half away from zero to a whole
        // number; 12.5 becomes 13.
        p.pending = qint64(core::roundHalfAway(r.value(5).toDouble(), 0));
        p.programme = static_cast<int>(r.value(6).toInt());
        p.sales = dateOf(r.value(7));
        p.due = dateOf(r.value(8));
        p.name = r.value(9).trimmed();
        p.unit = r.value(10).trimmed();
        items.push_back(p);
    }
    return items;
}

// F5 cycles through the four orders; the final return serves only values outside the enum.
PendingOrder nextPendingOrder(PendingOrder o) {
    switch (o) {
    case PendingOrder::Description: return PendingOrder::DueDate;
    case PendingOrder::DueDate: return PendingOrder::Programme;
    case PendingOrder::Programme: return PendingOrder::Marked;
    case PendingOrder::Marked: return PendingOrder::Description;
    }
    return PendingOrder::Description;
}

std::vector<int> pendingRows(const std::vector<PendingItem>& items, PendingOrder o) {
    std::vector<int> rows;
    // Only the Marked order drops rows; every other order keeps all indexes.
    for (int i = 0; i < static_cast<int>(items.size()); ++i)
        if (o != PendingOrder::Marked || items[static_cast<std::size_t>(i)].marked) rows.push_back(i);
    // A missing date (a zero date on the server) comes before every date.
    auto byDate = [](const QDate& a, const QDate& b) {
        // A missing date is smaller than any date, and two missing dates compare equal.
        if (a.isValid() != b.isValid()) return !a.isValid();
        return a < b;
    };
    // stable_sort keeps the load order (due date, description, row key) among equal keys; two
    // items of the same programme stay in due-date order in the Programme view.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        const PendingItem& x = items[static_cast<std::size_t>(a)];
        const PendingItem& y = items[static_cast<std::size_t>(b)];
        switch (o) {
        case PendingOrder::Description: return x.name.toUpper() < y.name.toUpper();
        case PendingOrder::Programme: return x.programme > y.programme;
        case PendingOrder::DueDate:
        case PendingOrder::Marked: return byDate(x.due, y.due);
        }
        return false;
    });
    return rows;
}

std::optional<NewProgramme> createProgramme(common::Session& s, const ProgrammeHeader& h,
                                            const std::vector<PendingItem>& marked,
                                            bool moveProgrammed) {
    NewProgramme made;
    QString failure;
    // The body's result decides the unit of work: false leaves none of it written, true keeps what
    // was written.
    const bool ok = sql::inTransaction(s.db(), [&] {
        // made and failure are reset at the start of the body, so the result reflects only this
        // run of it.
        made = NewProgramme();
        failure.clear();
        Sql ids;
        for (const PendingItem& p : marked) {
            if (!ids.isEmpty()) ids << ",";
            ids << p.noteRow;
        }
        // The note items as they stand now, locked until the programme is written.
        QHash<qint64, int> current;
        if (!marked.empty()) {
            // for update locks the note items until the unit of work ends, so their programme
            // numbers cannot change before they are moved. The current number comes from this
            // read, not from PendingItem::programme.
            sql::Result r = s.db().run(Sql("select n_registro, n_programa from ")
                                       << "pedidoi"
                                       << " where n_registro in (" << ids << ") for update");
            if (r.errorFlag()) return false;
            for (; !r.end(); r.skip())
                current.insert(r.value(1).toInt(), static_cast<int>(r.value(2).toInt()));
        }
        for (const PendingItem& p : marked) {
            const int other = current.value(p.noteRow, 0);
            if (other != 0)
                made.alreadyProgrammed << QStringLiteral("Pedido %1 %2/%3 programa %4")
                                              .arg(p.note)
                                              .arg(p.code, p.formula)
                                              .arg(other);
        }
        // When any item belongs to another programme and moving is not allowed, the body ends with
        // only the list filled, number 0 and nothing written.
        if (!made.alreadyProgrammed.isEmpty() && !moveProgrammed) return true;
        const int number = saveProgramme(s, 0, h);
        if (number == 0) {
            // saveProgramme has already alerted; this marker keeps the caller from alerting a
            // second time.
            failure = QStringLiteral("-");
            return false;
        }
        made.number = number;
        // With no marked items the programme is only a header, and items stays 0.
        if (marked.empty()) return true;
        // All items go in one multi-row insert, each with its pending quantity, produced 0, its
        // note number and no mark.
        Sql rows("insert into ");
        rows << "programa_itm"
             << " (n_programa, codi_prod, codi_form, cantidad, producido, n_pedido, l_marca) values ";
        for (std::size_t i = 0; i < marked.size(); ++i) {
            const PendingItem& p = marked[i];
            if (i) rows << ",";
            rows << "(" << number << "," << sql::text(p.code) << ","
                 << sql::text(p.formula) << "," << p.pending << ",0," << p.note << ",0)";
        }
        if (s.db().run(rows).errorFlag()) return false;
        // The same id list then points every note item at the new number, which moves those that
        // belonged to another programme.
        sql::Result u = s.db().run(Sql("update ") << "pedidoi"
                                                  << " set n_programa=" << number
                                                  << " where n_registro in (" << ids << ")");
        if (u.errorFlag()) return false;
        made.items = static_cast<int>(marked.size());
        return true;
    });
    if (!ok) {
        // saveProgramme already showed its own alert
        if (failure.isEmpty()) s.ui().alert(QStringLiteral("Error:;") + s.db().errorText());
        return std::nullopt;
    }
    return made;
}

qint64 RequirementElement::total() const {
    // The product of consumption and cost, rounded to a whole number: 2.5 × 3.25 = 8.125 gives 8.
    return qint64(core::roundedProduct(consumption, cost, 0));
}

std::optional<RequirementView> programmeRequirements(common::Session& s,
                                                     const std::vector<ProgrammeItem>& items,
                                                     int current, ItemScope scope,
                                                     QuantityBasis basis, ElementKind kind) {
    std::vector<const ProgrammeItem*> chosen;
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const ProgrammeItem& it = items[static_cast<std::size_t>(i)];
        // Current picks only the item at index current, All takes every item, and Marked and
        // Unmarked follow each item's mark.
        const bool in = scope == ItemScope::All || (scope == ItemScope::Current && i == current) ||
                        (scope == ItemScope::Marked && it.marked) ||
                        (scope == ItemScope::Unmarked && !it.marked);
        if (in) chosen.push_back(&it);
    }
    RequirementView view;
    // When no item is chosen, an empty view is returned without any server call.
    if (chosen.empty()) return view;
    QStringList roots;
    // Each distinct product and formula becomes a root once, so the tree is read for all roots
    // together.
    for (const ProgrammeItem* it : chosen) {
        const QString key = products::formulaKey(it->code, it->formula);
        if (!roots.contains(key)) roots << key;
    }
    products::FormulaTree tree;
    if (!products::readFormulaLevels(s, tree, roots, true)) return std::nullopt;
    const products::CurrencyArray rates = products::MONEDAS(s);
    {
        // done is shared across roots, so a subtree reached from two roots is walked once; each
        // root starts with a fresh path.
        QSet<QString> done;
        for (const QString& key : roots) {
            QStringList path;
            findCycles(tree, key, path, done, view.cycles);
        }
    }
    // The rows of the inputs met in the tree: their name, unit and cost.
    QHash<QString, const products::TreeItem*> inputs;
    // Every non-sub-product row of the tree supplies the name, unit and cost text for its trimmed
    // code; the first row met for a code is kept.
    for (auto f = tree.formulas.cbegin(); f != tree.formulas.cend(); ++f)
        for (const products::TreeItem& i : f.value())
            if (i.type.trimmed() != QLatin1String("P") && !inputs.contains(i.code.trimmed()))
                inputs.insert(i.code.trimmed(), &i);
    QHash<QString, std::size_t> at;
    for (const ProgrammeItem* it : chosen) {
        // Balance is the programmed quantity minus what was produced.
        const double quantity = basis == QuantityBasis::Programmed ? double(it->quantity)
                                : basis == QuantityBasis::Produced
                                    ? double(it->produced)
                                    : double(it->quantity - it->produced);
        const products::Explosion e = products::explode(
            tree, products::formulaKey(it->code, it->formula), quantity, false);
        for (const products::Requirement& req : e.inputs) {
            // The kind filter drops activity codes or keeps only them.
            const bool activity = isActivityCode(req.code);
            if ((kind == ElementKind::InputsOnly && activity) ||
                (kind == ElementKind::ActivitiesOnly && !activity))
                continue;
            // Elements are merged by type, trimmed code and formula; the bar keeps the code and
            // formula parts apart.
            const QString id = req.type + req.code.trimmed() + u'|' + req.formula;
            // Each contribution is rounded to 3 decimals before it is added: 0.1236 and 0.2 add up
            // to 0.124 + 0.2 = 0.324.
            const double q = core::roundHalfAway(req.quantity, 3);
            if (auto found = at.find(id); found != at.end()) {
                view.elements[found.value()].consumption += q;
                continue;
            }
            RequirementElement el;
            el.type = req.type;
            el.code = req.code.trimmed();
            el.formula = req.formula;
            el.consumption = q;
            // An element with no input row keeps an empty name and unit and a cost of 0, so its
            // total is 0.
            if (const products::TreeItem* row = inputs.value(el.code)) {
                el.name = row->name;
                el.unit = row->unit;
                el.cost = core::roundHalfAway(
                    products::inputCost(row->costText, row->currency, rates), 2);
            }
            // at stores the element's index in view.elements; the index stays valid because
            // elements are only appended until the sort below.
            at.insert(id, view.elements.size());
            view.elements.push_back(el);
        }
    }
    std::sort(view.elements.begin(), view.elements.end(), [](const auto& a, const auto& b) {
        if (a.type != b.type) return a.type < b.type;
        if (a.code != b.code) return a.code < b.code;
        return a.formula < b.formula;
    });
    for (RequirementElement& el : view.elements) {
        // The sums are rounded again to 3 decimals to drop floating error. view.total adds each
        // line's rounded total, so it equals the sum of the lines shown.
        el.consumption = core::roundHalfAway(el.consumption, 3);
        view.total += el.total();
    }
    return view;
}

} // namespace production
