/*
 * Reads a product's formula components, turns them into order drafts, and saves, prints, lists and
 * mails production orders through the session's database and UI. The typical path is this:
 * orderElements fills the elements of an OrderDraft, and orderDetail renders the draft as CR LF
 * text. saveOrder stores that text with the header and inserts one item row per element in a
 * single transaction. Later, orderDetailText reads the stored text back for orderDocument and
 * orderPdf. Every database failure is reported through a message box, and the caller gets an empty
 * result.
 */
#include "production/services/production_orders.h"

#include "common/core/decimal.h"
#include "common/core/picture.h"
#include "common/services/data_source.h"
#include "common/sql/transaction.h"
#include "products/formulas/formula_tree.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <functional>

namespace production {

using sql::Sql;

namespace {

// Stored order detail uses CR LF line ends, and orderDocument turns them back into plain newlines
// before splitting.
const QString kCrLf = QStringLiteral("\r\n");

// The picture is parsed again on every call, and decimals fixes how many fractional digits the
// formatted number gets.
QString pictured(const char* picture, double v, int decimals) {
    return core::Picture::parse(QString::fromLatin1(picture)).formatNumber(v, decimals);
}

// One fixed four-decimal picture is shared by the text detail and the HTML notice, so both show
// the same rounding and width.
QString amount(double v) {
    return pictured("@E 999,999.9999", v, 4);
}

// Multi-row inserts are cut before this many characters, well below the server's packet size.
constexpr qsizetype kInsertSize = qsizetype(512) * 1024;

} // namespace

// Leading blanks are ignored, so both "9001" and " 9001" count as activities. Any code that does
// not start with '9' does not.
bool isActivity(const QString& code) {
    return code.trimmed().startsWith(QLatin1Char('9'));
}

// kNoRounding falls back to four digits. Any other value is passed straight through as the digit
// count, so rounding 2 means the product is rounded to 2 digits.
double elementTotal(double perUnit, double quantity, int rounding) {
    const int digits = rounding == kNoRounding ? 4 : rounding;
    return core::roundedProduct(perUnit, quantity, digits);
}

std::optional<std::vector<OrderElement>> orderElements(common::Session& s, const QString& code,
                                                       const QString& formula, double quantity,
                                                       int rounding) {
    Sql q("select f.n_registro, f.prd_buy, f.codi_form, f.tipo_prd, f.orden, f.consumo, "
          "p.unid_med, i.unid_med, p.desc_prod, i.desc_prod, ifnull(p.codi_lote,'') from ");
    q << common::origin(s, QStringLiteral("formulas")) << " f left join "
      << common::origin(s, QStringLiteral("prodvtas"))
      << " p on f.tipo_prd='P' and p.codi_prod=f.prd_buy and p.codi_form=f.codi_form left join "
      << common::origin(s, QStringLiteral("prodcmp"))
      << " i on f.tipo_prd='I' and i.codi_prod=f.prd_buy where f.prd_sale="
      << sql::text(products::formulaKey(code, formula))
      << " order by f.orden, f.tipo_prd desc, f.prd_buy";
    // On a query error the message box is shown and the query is run again. After
    // kFormulaReadAttempts failures the function gives up.
    for (int attempt = 0; attempt < kFormulaReadAttempts; ++attempt) {
        sql::Result r = s.db().run(q);
        if (r.errorFlag()) {
            s.ui().msgBox(QStringLiteral("Error: ") + r.errorText());
            continue;
        }
        std::vector<OrderElement> out;
        for (; !r.end(); r.skip()) {
            OrderElement e;
            e.record = r.value(1).toInt();
            e.code = r.value(2).trimmed();
            e.type = r.value(4).trimmed();
            if (e.type == QLatin1String("I") && isActivity(e.code)) continue;
            const bool product = e.type == QLatin1String("P");
            // Only products carry a formula and a lot, and every other component gets empty
            // strings there.
            e.formula = product ? r.value(3).trimmed() : QString();
            e.order = int(r.value(5).toInt());
            e.perUnit = r.value(6).toDouble();
            e.total = elementTotal(e.perUnit, quantity, rounding);
            e.unit = (product ? r.value(7) : r.value(8)).trimmed();
            e.name = (product ? r.value(9) : r.value(10)).trimmed();
            e.lot = product ? r.value(11).trimmed() : QString();
            out.push_back(std::move(e));
        }
        return out;
    }
    return std::nullopt;
}

// Builds one fixed-width row split by vertical box characters. The name is cut and padded to 48
// characters, so the columns stay aligned.
QString elementLine(const OrderElement& e) {
    const QChar bar(0x2502);
    return pictured("99", e.order, 0) + QLatin1Char(' ') + e.code.leftJustified(9) +
           QLatin1Char(' ') + e.formula.leftJustified(3) + bar + e.name.left(48).leftJustified(48) +
           bar + pictured("@E 999,999.99999", e.perUnit, 5) + QLatin1Char(' ') +
           e.unit.leftJustified(3) + bar + pictured("@E 999,999.99999", e.total, 5);
}

// The key is matched together with the record number, so a record belonging to another product or
// formula is not renumbered.
bool setElementOrder(common::Session& s, const QString& code, const QString& formula,
                     const OrderElement& e, int order) {
    Sql up("update ");
    up << common::origin(s, QStringLiteral("formulas")) << " set orden=" << order
       << " where n_registro=" << e.record
       << " and prd_sale=" << sql::text(products::formulaKey(code, formula));
    sql::Result r = s.db().run(up);
    if (r.errorFlag()) {
        s.ui().msgBox(QStringLiteral("Error:") + r.errorText());
        return false;
    }
    return true;
}

// The code is trimmed here but the formula is matched exactly as given.
bool saveProcedure(common::Session& s, const QString& code, const QString& formula,
                   const QString& text) {
    Sql up("update ");
    up << common::origin(s, QStringLiteral("prodvtas")) << " set observ_produc=" << sql::text(text)
       << " where codi_prod=" << sql::text(code.trimmed()) << " and codi_form=" << sql::text(formula);
    sql::Result r = s.db().run(up);
    if (r.errorFlag()) {
        s.ui().msgBox(QStringLiteral("Error:") + r.errorText());
        return false;
    }
    return true;
}

// The quantity shows up to four decimals, with trailing zeros and a bare point removed. For
// example, 12.5000 becomes "12.5" and 3.0000 becomes "3".
QString orderDetail(const OrderDraft& d, const QDate& date, bool withNote) {
    QString t;
    auto line = [&](const QString& text) { t += text + kCrLf; };
    line(QStringLiteral("Fecha   : ") + date.toString(QStringLiteral("dd/MM/yyyy")));
    line(QStringLiteral("Producto: ") + d.code + QLatin1Char(' ') + d.productName.trimmed());
    line(QStringLiteral("Fórmula : ") + d.formula + QLatin1Char(' ') + d.formulaName.trimmed());
    line(QStringLiteral("Cantidad: ") +
         core::Decimal::fromDouble(d.quantity)
             .toString(4)
             .remove(QRegularExpression(QStringLiteral("\\.?0+$"))) +
         QLatin1Char(' ') + d.unit.trimmed());
    line(QStringLiteral("NºCargas: ") + QString::number(d.loads));
    line(QString(86, QLatin1Char('-')));
    // The customer order number is printed only when requested and nonzero.
    if (withNote && d.note != 0) line(QStringLiteral("Nº Pedido: ") + QString::number(d.note));
    line(QString());
    line(QStringLiteral("Descripción                                     Lote             "
                        "Cantidad Cant.x Carga"));
    line(QString(86, QLatin1Char('=')));
    // A load count of zero or less is treated as one, so the per-load column never divides by
    // zero. For example, a total of 10 with 4 loads gives 2.5 per load.
    const int loads = d.loads > 0 ? d.loads : 1;
    for (const OrderElement& e : d.elements)
        line(e.name.left(47).leftJustified(47) + QLatin1Char(' ') + e.lot + QLatin1Char(' ') +
             amount(e.total) + QLatin1Char(' ') + amount(e.total / loads));
    line(QString());
    line(QString());
    line(QStringLiteral("Procedimiento de producción"));
    line(QString(27, QLatin1Char('=')));
    // The procedure text is appended as is, with no line end after it.
    t += d.procedure;
    return t;
}

// Returns the new order number, or 0 when nothing was saved. The header and all item rows are
// written in one transaction, so a failing item insert leaves no partial order.
int saveOrder(common::Session& s, const OrderDraft& d, bool withNote) {
    if (d.elements.empty()) {
        s.ui().msgBox(QStringLiteral("Producto sin fórmula"));
        return 0;
    }
    const QString detail = orderDetail(d, s.clock().today(), withNote);
    int number = 0;
    const bool saved = sql::inTransaction(s.db(), [&] {
        Sql head("insert into ordprodu set fecha=curdate(), codi_prod=");
        head << sql::text(d.code) << ", codi_form=" << sql::text(d.formula)
             << ", cantidad=" << d.quantity << ", cant_cargas=" << d.loads
             << ", n_pedido_cli=" << d.note << ", usuario=" << sql::text(s.user.codUsuario)
             << ", detalle=" << sql::text(detail);
        if (s.db().run(head).errorFlag()) return false;
        // A zero insert id is treated as failure, since item rows need a real order number.
        number = static_cast<int>(s.db().lastInsertId());
        if (number == 0) return false;
        Sql rows;
        for (std::size_t i = 0; i < d.elements.size(); ++i) {
            const OrderElement& e = d.elements[i];
            if (rows.isEmpty())
                rows << "insert into ordprodu_itm (n_orden, tipo_prd, codi_prd, form_prd, "
                        "consumo_formula, consumo_total) values ";
            else
                rows << ",";
            rows << "(" << number << "," << sql::text(e.type) << "," << sql::text(e.code) << ","
                 << sql::text(e.formula) << "," << e.perUnit << "," << e.total << ")";
            // Rows are flushed at the last element or once the text passes kInsertSize. The row
            // that crosses the limit is already in the statement, so one insert can exceed the
            // limit by a single row. Resetting rows makes the next element start a new insert
            // statement.
            if (i + 1 == d.elements.size() || rows.str().size() > kInsertSize) {
                if (s.db().run(rows).errorFlag()) return false;
                rows = Sql();
            }
        }
        return true;
    });
    if (!saved) {
        // The error text is read from the connection, because the failing statement's result is
        // not kept outside the transaction.
        s.ui().msgBox(QStringLiteral("Error:") + s.db().errorText());
        return 0;
    }
    return number;
}

// Names are cut to 47 characters and HTML-escaped, and amounts lose their picture padding so the
// cells are not filled with blanks.
QString noticeTable(const std::vector<OrderElement>& elements) {
    QString t = QStringLiteral("<table border='1' cellpadding='1' cellspacing='0'>"
                               "<tr bgcolor='#999999'><td>Descripción</td>"
                               "<td align='right'>Cantidad</td></tr>");
    for (const OrderElement& e : elements)
        t += QStringLiteral("<tr bgcolor='#A8B09F'><td>") + e.name.left(47).toHtmlEscaped() +
             QStringLiteral("</td><td align='right'>") + amount(e.total).trimmed() +
             QStringLiteral("</td></tr>");
    return t + QStringLiteral("</table>");
}

// The order number is expected to be the one saveOrder returned. The element list is sent as a
// ready-made HTML table.
NoticeResult sendOrderNotice(common::Session& s, int number, const OrderDraft& d) {
    ProductionOrderNotice n;
    n.number = number;
    n.code = d.code;
    n.formula = d.formula;
    n.productName = d.productName;
    n.formulaName = d.formulaName;
    n.quantity = d.quantity;
    n.unit = d.unit;
    n.elements = noticeTable(d.elements);
    n.procedure = d.procedure;
    return MAILORDENPRODUC(s, n);
}

// There are three outcomes. A query error gives nullopt, a missing order gives an empty string
// with found false, and an existing order gives its detail with found true. found may be null.
std::optional<QString> orderDetailText(common::Session& s, int number, bool* found) {
    sql::Result r = s.db().run(Sql("select detalle from ordprodu where n_orden=") << number);
    // The flag is cleared before the query, so callers also see false after an error.
    if (found) *found = false;
    if (r.errorFlag()) {
        s.ui().msgBox(QStringLiteral("ERROR: No se puede encontrar detalle"));
        return std::nullopt;
    }
    if (r.rowCount() == 0) return QString();
    if (found) *found = true;
    return r.value(1).toString();
}

common::PrintDocument orderDocument(int number, const QString& detail) {
    common::PrintDocument doc(QStringLiteral("ordenProd_") + QString::number(number));
    // The layout uses 96 characters per line, and the slicing below uses the same width.
    doc.setLayout(96, 60, -2, 0);
    doc.addLine(QStringLiteral("Nº ORDEN: ") + QString::number(number),
                common::PrintFont{QStringLiteral("Arial"), 16, true});
    doc.addRule();
    QString text = detail;
    text.replace(kCrLf, QStringLiteral("\n"));
    // Empty lines become vertical skips. Longer lines are cut into 96-character pieces, so a
    // 200-character line prints as 96, 96 and 8 characters.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.isEmpty()) {
            doc.skipLine();
            continue;
        }
        for (qsizetype at = 0; at < line.size(); at += 96)
            doc.addLine(line.mid(at, 96));
    }
    return doc;
}

// Returns the written PDF path, or an empty string on any failure. The target folder is created
// first, and the document is moved into the caller's object only after a successful write.
QString orderPdf(common::Session& s, int number, common::PrintDocument* document) {
    bool found = false;
    const auto detail = orderDetailText(s, number, &found);
    if (!detail) return {};
    if (!found) {
        s.ui().msgBox(QStringLiteral("No existe orden"));
        return {};
    }
    common::PrintDocument doc = orderDocument(number, *detail);
    const QString path = doc.pathIn(s);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !doc.writePdf(path)) {
        s.ui().msgBox(QStringLiteral("ERROR: al crear PDF"));
        return {};
    }
    if (document) *document = std::move(doc);
    return path;
}

std::optional<std::vector<OrderRow>> loadOrders(common::Session& s, const OrderFilter& filter) {
    Sql q("select o.n_orden, o.fecha, o.codi_prod, o.codi_form, p.desc_prod, p.desc_form, "
          "p.unid_med, o.cantidad, o.cant_cargas, o.usuario from ordprodu o left join ");
    q << common::origin(s, QStringLiteral("prodvtas"))
      << " p on o.codi_prod=p.codi_prod and o.codi_form=p.codi_form";
    // An upTo limit takes precedence, and the product filter is ignored whenever upTo is positive.
    if (filter.upTo > 0)
        q << " where o.n_orden<=" << filter.upTo;
    else if (!filter.product.isEmpty())
        q << " where o.codi_prod=" << sql::text(filter.product);
    q << " order by o.n_orden desc";
    // The row limit applies only when no product is set, even if upTo already replaced the product
    // filter.
    if (filter.limit > 0 && filter.product.isEmpty()) q << " limit " << filter.limit;
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        s.ui().msgBox(QStringLiteral("Error:") + r.errorText());
        return std::nullopt;
    }
    std::vector<OrderRow> out;
    // Values are placed positionally into OrderRow, so this order must match the struct's field
    // order.
    for (; !r.end(); r.skip())
        out.push_back({int(r.value(1).toInt()), r.value(2).toDate(), r.value(3).trimmed(),
                       r.value(4).trimmed(), r.value(5).trimmed(), r.value(6).trimmed(),
                       r.value(7).trimmed(), r.value(8).toDouble(), int(r.value(9).toInt()),
                       r.value(10).trimmed()});
    return out;
}

// The user name is cut to 12 characters but padded to 15.
QString orderLine(const OrderRow& r) {
    return pictured("99999999", r.number, 0) + QLatin1Char(' ') +
           r.date.toString(QStringLiteral("dd/MM/yy")) + QLatin1Char(' ') +
           r.user.left(12).leftJustified(15) + QLatin1Char(' ') + r.code.leftJustified(9) +
           QLatin1Char(' ') + r.formula.leftJustified(3) + QLatin1Char(' ') +
           r.productName.left(30).leftJustified(30) + QLatin1Char(' ') + r.unit.leftJustified(3) +
           QLatin1Char(' ') + pictured("@E 999,999,999.9999", r.quantity, 4);
}

// The root line has depth 0 and the given quantity. Each product below it gets its consumption
// times its parent's quantity. For example, a root of 100 with consumption 0.2 gives 20, and a
// child with consumption 0.5 under it gives 10.
std::optional<std::vector<TreeLine>> productTree(common::Session& s, const QString& code,
                                                 const QString& formula, double quantity) {
    sql::Result root = s.db().run(Sql("select desc_prod, unid_med from ")
                                  << common::origin(s, QStringLiteral("prodvtas"))
                                  << " where codi_prod=" << sql::text(code.trimmed())
                                  << " and codi_form=" << sql::text(formula.trimmed()));
    if (root.errorFlag()) {
        // Unlike the other functions, this failure is shown with alert instead of msgBox.
        s.ui().alert(QStringLiteral("Error:;") + root.errorText());
        return std::nullopt;
    }
    const QString rootKey = products::formulaKey(code, formula);
    products::FormulaTree tree;
    if (!products::readFormulaLevels(s, tree, {rootKey}, true)) return std::nullopt;
    std::vector<TreeLine> out;
    out.push_back({code.trimmed(), formula.trimmed(), root.value(1).trimmed(),
                   root.value(2).trimmed(), quantity, 0});
    // The path holds only the keys on the current branch. Removing a key after recursion lets the
    // same subproduct be opened again under a different branch.
    QSet<QString> path{rootKey};
    const std::function<void(const QString&, double, int)> walk = [&](const QString& key,
                                                                      double qty, int depth) {
        for (const products::TreeItem& item : tree.items(key)) {
            // Only products are expanded and listed. Components of other types are skipped.
            if (item.type != QLatin1String("P")) continue;
            const double q = item.consumption * qty;
            out.push_back({item.code, item.formula.trimmed(), item.name, item.unit, q, depth});
            const QString sub = item.key();
            if (path.contains(sub)) continue; // a product inside itself: listed, not opened again
            path.insert(sub);
            walk(sub, q, depth + 1);
            path.remove(sub);
        }
    };
    walk(rootKey, quantity, 1);
    return out;
}

// The name is indented three spaces per depth level before being cut to 56 characters, so depth 2
// loses six characters of name. The quantity is shown with two decimals, right-aligned in 13
// characters.
QString treeLineText(const TreeLine& l) {
    const QString name = QString(qsizetype(3) * l.depth, QLatin1Char(' ')) + l.name;
    return l.code.leftJustified(9) + QLatin1Char(' ') + l.formula.leftJustified(3) +
           QLatin1Char(' ') + name.left(56).leftJustified(56) + QLatin1Char(' ') +
           l.unit.leftJustified(3) + QLatin1Char(' ') +
           core::Decimal::fromDouble(l.quantity).toString(2).rightJustified(13);
}

} // namespace production
