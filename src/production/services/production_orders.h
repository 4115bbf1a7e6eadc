#pragma once

#include "common/services/print_document.h"
#include "common/sql/session.h"
#include "production/notices/notices.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

// Production orders: the elements of a product's formula for a quantity, the order saved with its
// elements and detail text as one unit of work, its notice and its printed form, the order list
// and the product-tree picker of order notes.
namespace production {

// No rounding of the element totals (the "." key); otherwise the digits kept.
inline constexpr int kNoRounding = -1;
// Times the formula is read again after a failed read before the form gives up.
inline constexpr int kFormulaReadAttempts = 3;

// One element of an order: a sub-product or an input of the formula (never an activity).
struct OrderElement {
    qint64 record = 0; // the formula row
    QString type;      // "P" sub-product, "I" input
    QString code;
    QString formula; // of a sub-product
    int order = 0;   // the formula's sequence number
    double perUnit = 0;
    double total = 0; // for the whole order, after the rounding
    QString name;
    QString unit;
    QString lot; // a sub-product's lot code
};

// Whether an input code is an activity (labour), never an element of an order.
bool isActivity(const QString& code);

// The total of an element: per unit × quantity, rounded to the digits asked for; without rounding
// to the 4 decimals the order keeps.
double elementTotal(double perUnit, double quantity, int rounding);

// The elements of a product's formula for a quantity, in one statement: by sequence number,
// sub-products before inputs at equal sequence, then by code; activities left out. A failed read
// shows "Error: " + the server's text and is tried again, kFormulaReadAttempts times at most;
// nothing after the last.
std::optional<std::vector<OrderElement>> orderElements(common::Session& s, const QString& code,
                                                       const QString& formula, double quantity,
                                                       int rounding);

// The screen line of an element.
QString elementLine(const OrderElement& e);

// Writes a new sequence number of an element into its formula row; "Error:" + the text on failure.
bool setElementOrder(common::Session& s, const QString& code, const QString& formula,
                     const OrderElement& e, int order);

// Keeps a product's production procedure in its row; "Error:" + the text on failure.
bool saveProcedure(common::Session& s, const QString& code, const QString& formula,
                   const QString& text);

// What the creation form holds of an order.
struct OrderDraft {
    QString code;
    QString formula;
    QString productName;
    QString formulaName;
    QString unit;
    double quantity = 0;
    int loads = 1;
    int note = 0; // the order note it is made for; 0 none
    QString procedure;
    std::vector<OrderElement> elements;
};

// The order's detail text (lines ended by CR LF) as of date; withNote adds the order-note line
// when there is a note.
QString orderDetail(const OrderDraft& d, const QDate& date, bool withNote);

// Saves the order, its detail and every element as one unit of work; its number is the key its
// own insert generated. "Producto sin fórmula" and nothing written when it has no elements; a
// failure shows "Error:" + the server's text and leaves nothing. Returns the number, 0 when not
// saved.
int saveOrder(common::Session& s, const OrderDraft& d, bool withNote);

// The element table of the notice, as HTML (names escaped).
QString noticeTable(const std::vector<OrderElement>& elements);
// The notice of a saved order to the subscribers of new orders (after the commit).
NoticeResult sendOrderNotice(common::Session& s, int number, const OrderDraft& d);

// The stored detail text of an order: nothing after "ERROR: No se puede encontrar detalle"; an
// empty optional text (has_value, isNull) when the order does not exist.
std::optional<QString> orderDetailText(common::Session& s, int number, bool* found);

// The printed order: "Nº ORDEN: " and the number, a rule, and the detail wrapped at 96 columns,
// 60 lines a page.
common::PrintDocument orderDocument(int number, const QString& detail);
// GENERARPDF without the preview: the PDF file of an order; empty after "No existe orden" or
// "ERROR: al crear PDF".
QString orderPdf(common::Session& s, int number, common::PrintDocument* document = nullptr);

// A row of the order list.
struct OrderRow {
    int number = 0;
    QDate date;
    QString code;
    QString formula;
    QString productName;
    QString formulaName;
    QString unit;
    double quantity = 0;
    int loads = 0;
    QString user;
};
// What the order list shows: all (the last limit orders), the orders up to a number, or the
// orders of one product (without limit).
struct OrderFilter {
    int upTo = 0;     // 0: none
    QString product;  // empty: any
    int limit = 100;  // 0: no limit
};
// The orders, newest first; nothing after "Error:" + the server's text.
std::optional<std::vector<OrderRow>> loadOrders(common::Session& s, const OrderFilter& filter);
// The list line of an order.
QString orderLine(const OrderRow& r);

// A line of the product-tree picker: a product, its formula and quantity at its depth.
struct TreeLine {
    QString code;
    QString formula;
    QString name;
    QString unit;
    double quantity = 0;
    int depth = 0;
};
// The product and, depth first, its sub-products (never its inputs) with their quantities, the
// formulas read one level per statement; a sub-product met again below itself is listed but not
// opened again, so a cycle in the formulas ends. Nothing after "Error:" + the server's text.
std::optional<std::vector<TreeLine>> productTree(common::Session& s, const QString& code,
                                                 const QString& formula, double quantity);
// The picker's line: code, formula, name indented 3 per level and padded to 56, unit, quantity.
QString treeLineText(const TreeLine& l);

} // namespace production
