/*
 * Keeps the storage positions of products and inputs in each warehouse: lookups, searches, remarks
 * and changes. Each change runs through positionWork, which writes the position rows in
 * posicion_productos and their history in posicion_log in one transaction, so a row and its log
 * entry are written together or not at all. Searches join the product and input tables chosen
 * through common::origin and rebuild Item values with Item::fromStored. Items are matched in SQL
 * through itemKey on type, stored code and stored formula.
 */
#include "stock/services/positions.h"

#include "common/services/data_source.h"
#include "common/sql/sql.h"
#include "common/sql/transaction.h"

#include <QRegularExpression>

namespace stock {

using sql::Sql;

namespace {

// Compared against the last database error number to tell a duplicate position row from other
// failures.
constexpr unsigned kDuplicateKey = 1062;
const QString kExists = QStringLiteral("Ya existe posición");

// Splits on any run of whitespace and drops empties, so "  red  box " gives "red" and "box".
QStringList wordsOf(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.split(blanks, Qt::SkipEmptyParts);
}

// The product part or the input part of the search. The balance is a subquery, so that an item
// in several positions is neither listed nor summed more than once.
Sql searchPart(common::Session& s, const PositionFilter& f, bool product) {
    // Table alias, "p" for products and "i" for inputs, used by the word and code filters.
    const Sql a = product ? Sql("p") : Sql("i");
    Sql q("(SELECT ");
    if (product)
        q << "'P' AS tipo_prod, 'Producto' as desc_tipo, p.codi_prod, p.codi_form, p.desc_prod, "
             "p.unid_med";
    else
        q << "'I' AS tipo_prod, 'Insumo' as desc_tipo, i.codi_prod, '' AS codi_form, i.desc_prod, "
             "i.unid_med";
    if (f.withStockOnly) {
        q << ", (SELECT sum(k.stock) FROM stock_bodegas k WHERE k.tipo_prd="
          << (product ? Sql("'P' AND k.codi_prod=p.codi_prod AND k.codi_form=p.codi_form ")
                      : Sql("'I' AND k.codi_prod=i.codi_prod "));
        if (f.warehouse != 0) q << "AND k.numero_bod=" << f.warehouse << " ";
        q << ") AS stock";
    }
    q << " FROM "
      << common::origin(s, product ? QStringLiteral("prodvtas") : QStringLiteral("prodcmp")) << " "
      << a << " ";
    // Any joins no position table. Position uses an inner join to keep only items at the chosen
    // place. None and Some use a left join, so items without positions survive and are then
    // filtered on null below.
    if (f.mode != PositionMode::Any) {
        q << (f.mode == PositionMode::Position ? Sql("INNER JOIN ") : Sql("LEFT JOIN "))
          << "posicion_productos t ON t.tipo_producto="
          << (product ? Sql("'P' AND t.codi_producto=p.codi_prod AND t.form_producto=p.codi_form ")
                      : Sql("'I' AND t.codi_producto=i.codi_prod AND t.form_producto='' "));
    }
    // Inputs whose code starts with '9' are always left out; products start from an always-true
    // condition so each filter can begin with AND.
    q << (product ? Sql("where true ") : Sql("where left(i.codi_prod,1)<>'9' "));
    // Each word must occur somewhere in the description, in any order.
    for (const QString& word : wordsOf(f.words))
        q << "AND INSTR(" << a << ".desc_prod," << sql::text(word) << ") ";
    if (!f.code.trimmed().isEmpty())
        q << "and " << a << ".codi_prod=" << sql::text(f.code.trimmed()) << " ";
    // Inputs carry no formula, so a formula filter makes the input part return nothing.
    if (!f.formula.trimmed().isEmpty()) {
        if (product)
            q << "and p.codi_form=" << sql::text(f.formula.trimmed()) << " ";
        else
            q << "and false ";
    }
    if (f.mode == PositionMode::None) q << "and t.posicion is null ";
    if (f.mode == PositionMode::Some) q << "and t.posicion is not null ";
    if (f.mode == PositionMode::Position)
        q << "and t.num_bodega=" << f.warehouse << " and t.posicion=" << sql::text(f.position)
          << " ";
    // Folds the extra rows a left join yields when an item has several positions, so each item is
    // listed once.
    q << (product ? Sql("GROUP BY p.codi_prod, p.codi_form ") : Sql("GROUP BY i.codi_prod "));
    // With the stock filter on, items whose summed stock is zero drop out. An item with no stock
    // rows sums to null and drops out too, since null<>0 is not true.
    if (f.withStockOnly) q << "HAVING stock<>0 ";
    q << ") ";
    return q;
}

// The row of an item in the position table.
Sql itemKey(const Item& item, const char* prefix = "") {
    Sql q;
    // Any non-empty prefix writes "t."; the prefix's own text is not used.
    if (*prefix) q << "t.";
    q << "tipo_producto=" << sql::text(item.typeCode()) << " and ";
    if (*prefix) q << "t.";
    q << "codi_producto=" << sql::text(item.storedCode()) << " and ";
    if (*prefix) q << "t.";
    // Ends with a space so callers can append "and ..." directly.
    q << "form_producto=" << sql::text(item.storedFormula()) << " ";
    return q;
}

bool insertRow(common::Session& s, const Item& item, int warehouse, const QString& position) {
    return !s.db()
                .run(Sql("insert into posicion_productos set tipo_producto=")
                     << sql::text(item.typeCode())
                     << ", codi_producto=" << sql::text(item.storedCode())
                     << ", form_producto=" << sql::text(item.storedFormula())
                     << ", num_bodega=" << warehouse << ", posicion=" << sql::text(position))
                .errorFlag();
}

bool deleteRow(common::Session& s, const Item& item, int warehouse, const QString& position) {
    if (s.db()
            .run(Sql("delete from posicion_productos where ")
                 << itemKey(item) << "and num_bodega=" << warehouse
                 << " and posicion=" << sql::text(position))
            .errorFlag())
        return false;
    // Deleting nothing counts as failure, so removing an absent position rolls back and writes no
    // log entry.
    return s.db().affectedRows() > 0;
}

bool logRow(common::Session& s, const Item& item, int warehouse, const QString& position,
            bool added) {
    return !s.db()
                .run(Sql("insert into posicion_log set tipo_producto=")
                     << sql::text(item.typeCode())
                     << ", codi_producto=" << sql::text(item.storedCode())
                     << ", form_producto=" << sql::text(item.storedFormula())
                     << ", num_bodega=" << warehouse << ", posicion=" << sql::text(position)
                     << ", usuario=" << sql::text(s.user.codUsuario)
                     << ", accion=" << (added ? Sql("'A'") : Sql("'E'")))
                .errorFlag();
}

// Runs a change of positions in one unit of work; a duplicate row is "Ya existe posición".
bool positionWork(common::Session& s, const std::function<bool()>& work) {
    // Duplicate keys get the fixed message. Other failures show the database text only when it is
    // not empty.
    if (sql::inTransaction(s.db(), work)) return true;
    if (s.db().lastErrorNumber() == kDuplicateKey) {
        s.db().errorText();
        s.ui().stopBox(kExists);
    } else if (const QString why = s.db().errorText(); !why.isEmpty()) {
        s.ui().stopBox(QStringLiteral("Error:") + why);
    }
    return false;
}

} // namespace

// Letters are trimmed and uppercased, one or two of them, and padded to two with a space before
// the number: ("a", 5) gives "A 5" and ("ab", 12) gives "AB12". No letters, more than two letters,
// or a number of zero or less give empty text.
QString positionCode(const QString& letters, int number) {
    const QString l = letters.trimmed().toUpper();
    if (l.isEmpty() || l.size() > 2 || number <= 0) return QString();
    return l.leftJustified(2) + QString::number(number);
}

std::vector<PositionItem> searchPositionItems(common::Session& s, const PositionFilter& f,
                                              bool* ok) {
    // Products part, inputs part, or both joined by UNION, which also drops identical rows.
    Sql q;
    if (f.kind != ItemKind::Inputs) q << searchPart(s, f, true);
    if (f.kind == ItemKind::All) q << "UNION ";
    if (f.kind != ItemKind::Products) q << searchPart(s, f, false);
    // Descriptions matching the likePrefix pattern of the typed words sort first, then by
    // description and formula. The search returns at most kPositionSearchLimit rows.
    q << "ORDER BY IF(desc_prod LIKE " << sql::likePrefix(f.words.trimmed())
      << ",0,1), desc_prod, codi_form limit " << kPositionSearchLimit;
    sql::Result r = s.db().run(q);
    if (ok) *ok = !r.errorFlag();
    std::vector<PositionItem> out;
    // Columns from 1: type letter, type name, code, formula, description, unit.
    for (; !r.errorFlag() && !r.end(); r.skip()) {
        const auto item =
            Item::fromStored(r.value(1).toString(), r.value(3).trimmed(), r.value(4).trimmed());
        // Rows that fromStored cannot turn into an Item are skipped.
        if (!item) continue;
        out.push_back({*item, r.value(2).trimmed(), r.value(5).trimmed(), r.value(6).trimmed()});
    }
    return out;
}

QStringList warehousePositions(common::Session& s, int warehouse) {
    sql::Result r = s.db().run(Sql("select posicion from posicion_productos where num_bodega=")
                               << warehouse << " group by posicion order by posicion");
    QStringList out;
    for (; !r.errorFlag() && !r.end(); r.skip())
        out << r.value(1).trimmed();
    return out;
}

std::vector<ItemPosition> itemPositions(common::Session& s, const Item& item) {
    sql::Result r = s.db().run(Sql("select t.num_bodega, b.nombre_bod, t.posicion "
                                   "from posicion_productos t "
                                   "inner join bodegas b on b.numero_bod=t.num_bodega where ")
                               << itemKey(item, "t") << "order by t.posicion");
    std::vector<ItemPosition> out;
    for (; !r.errorFlag() && !r.end(); r.skip())
        out.push_back(
            {static_cast<int>(r.value(1).toInt()), r.value(2).trimmed(), r.value(3).trimmed()});
    return out;
}

std::vector<PositionLogRow> positionLog(common::Session& s, const Item& item) {
    sql::Result r = s.db().run(Sql("select t.momento, t.usuario, t.accion, b.nombre_bod, "
                                   "t.posicion from posicion_log t "
                                   "inner join bodegas b on b.numero_bod=t.num_bodega where ")
                               << itemKey(item, "t") << "order by t.momento");
    std::vector<PositionLogRow> out;
    for (; !r.errorFlag() && !r.end(); r.skip())
        out.push_back(
            {QDateTime::fromString(r.value(1).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss")),
             r.value(2).trimmed(), r.value(3).trimmed() == QLatin1String("A"), r.value(4).trimmed(),
             r.value(5).trimmed()});
    return out;
}

QString positionRemark(common::Session& s, int warehouse, const QString& position) {
    sql::Result r = s.db().run(Sql("select observ from posicion_observ where num_bodega=")
                               << warehouse << " and posicion=" << sql::text(position));
    // Empty text on a query error.
    return r.errorFlag() ? QString() : r.value(1).toString();
}

bool savePositionRemark(common::Session& s, int warehouse, const QString& position,
                        const QString& remark) {
    // The remark is cut to kPositionRemarkWidth characters; the insert updates the existing remark
    // when the warehouse and position already have one.
    const QString text = remark.left(kPositionRemarkWidth);
    sql::Result r = s.db().run(Sql("insert into posicion_observ set num_bodega=")
                               << warehouse << ", posicion=" << sql::text(position)
                               << ", observ=" << sql::text(text)
                               << " ON DUPLICATE KEY UPDATE observ=" << sql::text(text));
    if (!r.errorFlag()) return true;
    s.ui().stopBox(QStringLiteral("Error:") + r.errorText());
    return false;
}

std::vector<PositionHolder> positionHolders(common::Session& s, const Item& item, int warehouse,
                                            const QString& position) {
    // Lists the other items at the same warehouse and position. The given item is excluded by
    // comparing the concatenated type, code and formula, and the description comes from the
    // product or the input table according to the type.
    sql::Result r =
        s.db().run(Sql("select t.tipo_producto, t.codi_producto, t.form_producto, "
                       "if(t.tipo_producto='P',p.desc_prod,i.desc_prod) as descrip "
                       "from posicion_productos t left join ")
                   << common::origin(s, QStringLiteral("prodvtas"))
                   << " p on t.tipo_producto='P' and p.codi_prod=t.codi_producto and "
                      "p.codi_form=t.form_producto left join "
                   << common::origin(s, QStringLiteral("prodcmp"))
                   << " i on t.tipo_producto='I' and i.codi_prod=t.codi_producto "
                      "where CONCAT(t.tipo_producto,t.codi_producto,t.form_producto)<>"
                   << sql::text(item.typeCode() + item.storedCode() + item.storedFormula())
                   << " and t.num_bodega=" << warehouse << " and t.posicion=" << sql::text(position)
                   << " ORDER BY descrip");
    std::vector<PositionHolder> out;
    for (; !r.errorFlag() && !r.end(); r.skip()) {
        const auto held =
            Item::fromStored(r.value(1).toString(), r.value(2).trimmed(), r.value(3).trimmed());
        if (held) out.push_back({*held, r.value(4).trimmed()});
    }
    return out;
}

bool addPosition(common::Session& s, const Item& item, int warehouse, const QString& position) {
    return positionWork(s, [&] {
        // The log entry is written only after the insert succeeds; a duplicate position fails the
        // insert and positionWork shows "Ya existe posición".
        return insertRow(s, item, warehouse, position) &&
               logRow(s, item, warehouse, position, true);
    });
}

bool removePosition(common::Session& s, const Item& item, int warehouse, const QString& position) {
    return positionWork(s, [&] {
        return deleteRow(s, item, warehouse, position) &&
               logRow(s, item, warehouse, position, false);
    });
}

bool reassignPosition(common::Session& s, const Item& item, int fromWarehouse,
                      const QString& fromPosition, int toWarehouse, const QString& toPosition) {
    // Inserts at the new place first: if the target is already taken, the work stops before the
    // old row is deleted and everything rolls back, leaving the item where it was. A missing old
    // row also rolls back the new one.
    return positionWork(s, [&] {
        return insertRow(s, item, toWarehouse, toPosition) &&
               logRow(s, item, toWarehouse, toPosition, true) &&
               deleteRow(s, item, fromWarehouse, fromPosition) &&
               logRow(s, item, fromWarehouse, fromPosition, false);
    });
}

std::vector<PositionWarehouse> positionWarehouses(common::Session& s) {
    // Only active warehouses, ordered by name, each with its positions flag.
    sql::Result r = s.db().run("select numero_bod, nombre_bod, l_posiciones from bodegas "
                               "where l_activo order by nombre_bod");
    std::vector<PositionWarehouse> out;
    for (; !r.errorFlag() && !r.end(); r.skip())
        out.push_back(
            {static_cast<int>(r.value(1).toInt()), r.value(2).trimmed(), r.value(3).toBool()});
    return out;
}

bool setWarehousePositions(common::Session& s, int warehouse, bool on) {
    sql::Result r = s.db().run(Sql("update bodegas set l_posiciones=")
                               << sql::boolean(on) << " where numero_bod=" << warehouse);
    if (!r.errorFlag()) return true;
    s.ui().stopBox(QStringLiteral("Error:") + r.errorText());
    return false;
}

} // namespace stock
