/*
 * Reads stock reports from the database. reportItems joins a product part and an input part built
 * by reportPart into one ordered, limited list. itemWarehouses gives an item's balance in every
 * active warehouse, and itemMovements gives its opening balance with each later movement and a
 * running balance. MovementLog keeps the last filter and the record numbers already returned, so
 * refresh re-reads only a window below the highest record and skips rows it has already returned.
 * Result columns are read from 1, and a query error ends the reading loops.
 */
#include "stock/services/stock_report.h"

#include "common/services/data_source.h"
#include "common/sql/sql.h"

#include <QRegularExpression>

namespace stock {

using sql::Sql;

namespace {

// Splits on runs of whitespace and drops empty parts, so "  a  b " gives two words and a blank
// text adds no word conditions.
QStringList wordsOf(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.split(blanks, Qt::SkipEmptyParts);
}

// A recorded date-time as stored ("yyyy-mm-dd hh:mm:ss") shown as dd/mm/yyyy hh:mm.
QString recordedText(const QString& stored) {
    // Text shorter than 16 characters is returned unchanged. Otherwise characters 8–9, 5–6, 0–3
    // and 11–15 are rearranged into day/month/year and hours:minutes.
    if (stored.size() < 16) return stored;
    return stored.mid(8, 2) + QLatin1Char('/') + stored.mid(5, 2) + QLatin1Char('/') +
           stored.left(4) + QLatin1Char(' ') + stored.mid(11, 5);
}

// The product part or the input part of the report's search.
Sql reportPart(common::Session& s, const ReportFilter& f, bool product, bool withCosts) {
    // Each part is bracketed and both list their columns in the same order, so they can be joined
    // with UNION ALL and sorted together by the caller.
    Sql q("(SELECT ");
    if (product) {
        q << "'P' AS tipo_prod, 'Producto' as desc_tipo, p.codi_prod, p.codi_form, p.desc_prod, "
             "p.unid_med, sum(s.stock) as stock, ";
        q << (withCosts ? Sql("p.costo_cst as costo, 1 as cotiza_moneda ")
                        : Sql("0 as costo, 1 as cotiza_moneda "));
        q << "FROM " << common::origin(s, QStringLiteral("prodvtas"))
          << " p LEFT JOIN stock_bodegas s ON s.tipo_prd='P' AND s.codi_prod=p.codi_prod "
             "AND s.codi_form=p.codi_form ";
    } else {
        q << "'I' AS tipo_prod, 'Insumo' as desc_tipo, i.codi_prod, '' AS codi_form, i.desc_prod, "
             "i.unid_med, sum(s.stock) as stock, ";
        // The purchase price is stored as text. A comma becomes a dot, +0 makes it a number, it is
        // rounded to 5 places and a null becomes 0. The rate is the most recent valor_c for the
        // input's currency, while products use rate 1.
        q << (withCosts ? Sql("IFNULL(ROUND(REPLACE(i.prec_comp,',','.')+0,5),0) AS costo, "
                              "(SELECT valor_c FROM cambios m WHERE m.codigo_c=i.moneda "
                              "ORDER BY fecha_c DESC LIMIT 1) AS cotiza_moneda ")
                        : Sql("0 as costo, 1 as cotiza_moneda "));
        q << "FROM " << common::origin(s, QStringLiteral("prodcmp"))
          << " i LEFT JOIN stock_bodegas s ON s.tipo_prd='I' AND s.codi_prod=i.codi_prod ";
    }
    // This lands in the LEFT JOIN's ON clause, before WHERE. An item without a row in that
    // warehouse therefore still appears, with a null stock, unless withStockOnly removes it.
    if (f.warehouse != 0) q << "and s.numero_bod=" << f.warehouse << " ";
    // Inputs whose code begins with '9' never appear.
    q << (product ? Sql("where true ") : Sql("where left(i.codi_prod,1)<>'9' "));
    // One INSTR condition per word, so every word must occur in the description, in any order.
    for (const QString& word : wordsOf(f.words))
        q << (product ? Sql("AND INSTR(p.desc_prod,") : Sql("AND INSTR(i.desc_prod,"))
          << sql::text(word) << ") ";
    if (!f.code.trimmed().isEmpty())
        q << (product ? Sql("and p.codi_prod=") : Sql("and i.codi_prod="))
          << sql::text(f.code.trimmed()) << " ";
    if (!f.formula.trimmed().isEmpty()) {
        if (product)
            q << "and p.codi_form=" << sql::text(f.formula.trimmed()) << " ";
        else
            q << "and false ";
    }
    q << (product ? Sql("GROUP BY p.codi_prod, p.codi_form ") : Sql("GROUP BY i.codi_prod "));
    // An item with no stock rows sums to null, which fails stock > 0, just as zero does.
    if (f.withStockOnly) q << "HAVING stock>0 ";
    q << ") ";
    return q;
}

// The counterparty of a movement and the name of its document type. Subqueries rather than
// joins: a customer, supplier or type row that matches twice must not list a movement twice,
// and the rows this system writes (no counterparty) never meet a customer with an empty key.
Sql namesOfMovement(common::Session& s) {
    Sql q("(SELECT t.nombre_tab FROM tablas t WHERE t.tipo_tabla='5' "
          "AND LEFT(t.codi_tabla,1)=m.tipo_doc ORDER BY t.codigo_tab LIMIT 1) AS nombre_tab, "
          "CASE WHEN m.tipo_doc IN('0','1','2','3','4','9') THEN (SELECT c.nombre_cl FROM ");
    q << common::origin(s, QStringLiteral("cliente"))
      << " c WHERE c.rut_cl=m.rut_doc AND c.sucur_cl=m.sucursal LIMIT 1) "
         "WHEN m.tipo_doc='5' THEN (SELECT pr.nombre_pr FROM "
      << common::origin(s, QStringLiteral("provee"))
      << " pr WHERE pr.codigo_pr=m.rut_doc LIMIT 1) "
         "WHEN m.tipo_doc='6' THEN b2.nombre_bod ELSE '' END AS origen_destino ";
    return q;
}

// The condition that picks an item's movements.
Sql itemCondition(const Item& item) {
    Sql q("m.tipo_prd=");
    q << sql::text(item.typeCode()) << " AND m.codi_prod=" << sql::text(item.storedCode()) << " ";
    if (item.isProduct()) q << "and m.codi_form=" << sql::text(item.storedFormula()) << " ";
    return q;
}

} // namespace

std::vector<ReportItem> reportItems(common::Session& s, const ReportFilter& filter, bool withCosts,
                                    bool* ok) {
    Sql q;
    // Products kind gives only the product part, Inputs only the input part, and any other kind
    // both joined with UNION ALL.
    const bool products = filter.kind != ItemKind::Inputs;
    const bool inputs = filter.kind != ItemKind::Products;
    if (products) q << reportPart(s, filter, true, withCosts);
    if (products && inputs) q << "UNION ALL ";
    if (inputs) q << reportPart(s, filter, false, withCosts);
    // Descriptions beginning with the trimmed words sort first, then the rest by description and
    // formula, capped at kReportLimit rows.
    q << "ORDER BY IF(desc_prod LIKE " << sql::likePrefix(filter.words.trimmed())
      << ",0,1), desc_prod, codi_form limit " << kReportLimit;

    sql::Result r = s.db().run(q);
    if (ok) *ok = !r.errorFlag();
    std::vector<ReportItem> items;
    for (; !r.errorFlag() && !r.end(); r.skip()) {
        ReportItem it;
        it.item =
            *Item::fromStored(r.value(1).trimmed(), r.value(3).trimmed(), r.value(4).trimmed());
        it.typeName = r.value(2).trimmed();
        it.description = r.value(5).trimmed();
        it.unit = r.value(6).trimmed();
        it.stock = r.value(7).toDouble();
        if (withCosts) {
            // The last cost is the stored cost times the currency rate, and the total multiplies
            // that by the stock. For example, cost 2.5 at rate 1 with stock 4 gives 2.5 and 10.
            it.lastCost = r.value(8).toDouble() * r.value(9).toDouble();
            it.totalCost = it.lastCost * it.stock;
        }
        items.push_back(std::move(it));
    }
    return items;
}

std::vector<ItemWarehouseBalance> itemWarehouses(common::Session& s, const Item& item) {
    // The item's conditions sit in the ON clause, so each active warehouse appears once, with 0
    // when it has no row.
    Sql q("SELECT b.numero_bod, b.nombre_bod, IFNULL(s.stock,0) as stock FROM bodegas b "
          "LEFT JOIN stock_bodegas s ON s.numero_bod=b.numero_bod AND s.tipo_prd=");
    q << sql::text(item.typeCode()) << " AND s.codi_prod=" << sql::text(item.storedCode()) << " ";
    if (item.isProduct()) q << "AND s.codi_form=" << sql::text(item.storedFormula()) << " ";
    // Warehouses holding a nonzero balance come first, largest balance first, and the rest follow
    // by number.
    q << "WHERE b.l_activo ORDER BY IFNULL(s.stock,0)<>0 DESC, s.stock DESC, b.numero_bod";
    sql::Result r = s.db().run(q);
    std::vector<ItemWarehouseBalance> balances;
    for (; !r.errorFlag() && !r.end(); r.skip())
        balances.push_back(
            {static_cast<int>(r.value(1).toInt()), r.value(2).trimmed(), r.value(3).toDouble()});
    return balances;
}

ItemMovements itemMovements(common::Session& s, const Item& item, int warehouse, QDate from,
                            QDate to, LogOrder order) {
    ItemMovements out;
    // The opening balance is the signed sum of all the item's movements dated before from, for one
    // warehouse or all of them.
    Sql previous("select sum(m.cantidad) as total_suma from mov_stock m WHERE ");
    previous << itemCondition(item) << "and m.fecha_doc<" << sql::date(from) << " ";
    if (warehouse != 0) previous << "and m.numero_bod=" << warehouse << " ";
    sql::Result p = s.db().run(previous);
    if (p.errorFlag()) {
        out.ok = false;
        return out;
    }
    // With no row the opening balance is 0.
    out.previous = p.end() ? 0 : p.value(1).toDouble();

    // Each signed quantity splits into entrada (positive part) and salida (the negated negative
    // part), so one of the two is always 0.
    Sql q("SELECT m.fecha_doc, m.fecha_hora_real, m.usuario, b.nombre_bod, m.nume_doc, "
          "IF(m.cantidad>0,m.cantidad,0) AS entrada, IF(m.cantidad<0,m.cantidad*-1,0) AS salida, ");
    q << namesOfMovement(s)
      << "FROM mov_stock m LEFT JOIN bodegas b ON m.numero_bod=b.numero_bod "
         "LEFT JOIN bodegas b2 ON m.bodega_rel=b2.numero_bod WHERE "
      << itemCondition(item) << "and m.fecha_doc>=" << sql::date(from)
      << " and m.fecha_doc<=" << sql::date(to) << " ";
    if (warehouse != 0) q << "and m.numero_bod=" << warehouse << " ";
    q << (order == LogOrder::DocumentDate
              ? Sql("order by m.fecha_doc, m.fecha_hora_real, m.n_registro")
              : Sql("order by m.fecha_hora_real, m.n_registro"));
    sql::Result r = s.db().run(q);
    out.ok = !r.errorFlag();
    double balance = out.previous;
    for (; !r.errorFlag() && !r.end(); r.skip()) {
        ItemMovement m;
        m.date = r.value(1).toDate();
        m.recorded = recordedText(r.value(2).trimmed());
        m.user = r.value(3).trimmed();
        m.warehouseName = r.value(4).trimmed();
        m.docNumber = r.value(5).toInt();
        m.in = r.value(6).toDouble();
        m.out = r.value(7).toDouble();
        m.docTypeName = r.value(8).trimmed();
        m.counterparty = r.value(9).trimmed();
        // The running balance starts at the opening balance. For example, an opening of 5, then an
        // entry of 3 and an exit of 2, gives rows with balances 8 and 6.
        balance += m.in - m.out;
        m.balance = balance;
        out.rows.push_back(std::move(m));
    }
    return out;
}

namespace {

// Each row becomes a pair of its first and second columns, trimmed; the statements below put the
// name first. An error gives an empty list.
std::vector<Choice> choices(common::Session& s, const Sql& statement) {
    sql::Result r = s.db().run(statement);
    std::vector<Choice> out;
    for (; !r.errorFlag() && !r.end(); r.skip())
        out.push_back({r.value(1).trimmed(), r.value(2).trimmed()});
    return out;
}

} // namespace

std::vector<Choice> activeWarehouses(common::Session& s) {
    return choices(
        s, Sql("select nombre_bod, numero_bod from bodegas where l_activo order by nombre_bod"));
}

std::vector<Choice> activeUsers(common::Session& s) {
    return choices(s, Sql("select nombre, usuario from usuarios where l_activo order by nombre"));
}

namespace {

struct Group {
    const char* name;
    const char* types;
};
constexpr Group kGroups[] = {
    {"TODOS", ""},
    {"Ventas", "0,1,2,3,4,9"},
    {"Compras", "5"},
    {"Transferencias", "6"},
    {"Producción", "7,8"},
    {"Consumo Pañol", "P"},
    {"Autoajuste Inventario", "A"},
    {"Ajustes Stock", "B,C,D,E,F,G,H,I,J,K,L,M,R,N,O"},
    {"Generación Lotes", "S"},
};

} // namespace

QStringList movementGroups() {
    QStringList names;
    for (const Group& g : kGroups)
        names << QString::fromUtf8(g.name);
    return names;
}

QStringList movementGroupTypes(const QString& group) {
    for (const Group& g : kGroups)
        if (QString::fromUtf8(g.name) == group)
            return QString::fromLatin1(g.types).split(QLatin1Char(','), Qt::SkipEmptyParts);
    return {};
}

std::vector<LogRow> MovementLog::search(common::Session& s, const LogFilter& filter, bool* ok) {
    // A new search clears the highest record and the received set, so the new filter reads its
    // whole date range.
    m_filter = filter;
    m_highest = 0;
    m_received.clear();
    return run(s, ok);
}

std::vector<LogRow> MovementLog::refresh(common::Session& s, bool* ok) {
    // refresh keeps the filter, the highest record and the received set, so only rows not yet
    // returned come back.
    return run(s, ok);
}

std::vector<LogRow> MovementLog::run(common::Session& s, bool* ok) {
    const LogFilter& f = m_filter;
    Sql q("SELECT m.n_registro, m.fecha_doc, m.fecha_hora_real, m.usuario, m.numero_bod, "
          "b.nombre_bod, m.nume_doc, m.observ, IF(m.cantidad>0,m.cantidad,0) AS entrada, "
          "IF(m.cantidad<0,m.cantidad*-1,0) AS salida, m.tipo_prd, m.codi_prod, m.codi_form, "
          "if(m.tipo_prd='P',p.desc_prod,i.desc_prod) as descripcion, "
          "ifnull(s.stock,0) as stock_actual, ");
    q << namesOfMovement(s) << "FROM mov_stock m LEFT JOIN "
      << common::origin(s, QStringLiteral("prodvtas"))
      << " p ON m.tipo_prd='P' AND p.codi_prod=m.codi_prod AND p.codi_form=m.codi_form "
         "LEFT JOIN "
      << common::origin(s, QStringLiteral("prodcmp"))
      << " i ON m.tipo_prd='I' AND i.codi_prod=m.codi_prod "
         // The balance of the movement's own item: its formula for products, none for inputs.
         "LEFT JOIN stock_bodegas s ON s.tipo_prd=m.tipo_prd AND s.codi_prod=m.codi_prod "
         "AND if(m.tipo_prd='P',s.codi_form=m.codi_form,TRUE) AND s.numero_bod=m.numero_bod "
         "LEFT JOIN bodegas b ON m.numero_bod=b.numero_bod "
         "LEFT JOIN bodegas b2 ON m.bodega_rel=b2.numero_bod "
         "where m.fecha_doc>="
      << sql::date(f.from) << " and m.fecha_doc<=" << sql::date(f.to) << " ";
    // Once records have been read, with m_highest at H, only records above H − kLookBack are
    // requested. Rows inserted late with slightly lower numbers are still caught by this window.
    if (m_highest > kLookBack) q << "and m.n_registro>" << m_highest - kLookBack << " ";
    if (f.warehouse != 0) q << "and m.numero_bod=" << f.warehouse << " ";
    if (f.kind == ItemKind::Products) q << "and m.tipo_prd='P' ";
    if (f.kind == ItemKind::Inputs) q << "and m.tipo_prd='I' ";
    if (const QStringList types = movementGroupTypes(f.group); !types.isEmpty()) {
        q << "and m.tipo_doc in(";
        // Each code is quoted separately and comma-separated inside the IN list.
        for (int k = 0; k < types.size(); ++k)
            q << (k ? Sql(",") : Sql()) << sql::text(types[k]);
        q << ") ";
    }
    if (!f.user.trimmed().isEmpty()) q << "and m.usuario=" << sql::text(f.user.trimmed()) << " ";
    for (const QString& word : wordsOf(f.words))
        q << "AND INSTR(if(m.tipo_prd='P',p.desc_prod,i.desc_prod)," << sql::text(word) << ") ";
    if (!f.code.trimmed().isEmpty()) q << "and m.codi_prod=" << sql::text(f.code.trimmed()) << " ";
    if (!f.formula.trimmed().isEmpty())
        q << "and m.codi_form=" << sql::text(f.formula.trimmed()) << " ";
    q << "order by m.fecha_hora_real, m.n_registro";

    sql::Result r = s.db().run(q);
    if (ok) *ok = !r.errorFlag();
    std::vector<LogRow> rows;
    for (; !r.errorFlag() && !r.end(); r.skip()) {
        LogRow row;
        row.record = r.value(1).toInt();
        // A record already returned inside the window is skipped, so a refresh yields only new
        // rows.
        if (m_received.contains(row.record)) continue;
        row.date = r.value(2).toDate();
        row.recorded = recordedText(r.value(3).trimmed());
        row.user = r.value(4).trimmed();
        row.warehouse = static_cast<int>(r.value(5).toInt());
        row.warehouseName = r.value(6).trimmed();
        row.docNumber = r.value(7).toInt();
        row.remark = r.value(8).trimmed();
        row.in = r.value(9).toDouble();
        row.out = r.value(10).toDouble();
        // When Item::fromStored gives no item, the row falls back to an input built from column
        // 12's code.
        row.item =
            Item::fromStored(r.value(11).trimmed(), r.value(12).trimmed(), r.value(13).trimmed())
                .value_or(Item::input(r.value(12).trimmed()));
        row.description = r.value(14).trimmed();
        row.currentStock = r.value(15).toDouble();
        row.docTypeName = r.value(16).trimmed();
        row.counterparty = r.value(17).trimmed();
        m_received.insert(row.record);
        m_highest = std::max(m_highest, row.record);
        rows.push_back(std::move(row));
    }
    // Keys at or below the window's lower edge can no longer be returned by the query, so they are
    // dropped to keep the set small.
    m_received.removeIf([this](qint64 key) { return key <= m_highest - kLookBack; });
    return rows;
}

} // namespace stock
