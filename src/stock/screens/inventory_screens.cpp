/*
 * Inventory-count screens on a text console: a list of inventories fetched from the server, a form
 * that creates one, and a count screen for a single inventory, plus a tab-separated sheet writer
 * and a printable listing. The entry function at the end runs ListScreen's key loop. Enter there
 * goes to inventoryCountScreen, which asks for a load mode when the inventory is pending and then
 * runs CountScreen's load and run. Both screens copy server rows into a WorkTable that a Browse
 * draws. CountScreen keeps six order slots, and slot 6 is redefined in place as a filter. Counts
 * and copies go to the server first and reach the table only when the call succeeds.
 */
#include "stock/screens/inventory_screens.h"

#include "common/console/browse.h"
#include "common/console/codepage.h"
#include "common/console/colors.h"
#include "common/console/console.h"
#include "common/console/form.h"
#include "common/console/keys.h"
#include "common/console/pick_list.h"
#include "common/console/primitives.h"
#include "common/core/decimal.h"
#include "common/core/picture.h"
#include "common/core/text.h"
#include "common/core/work_table.h"
#include "common/screens/entries.h"
#include "common/screens/screen_registry.h"
#include "common/services/lookups.h"
#include "common/services/permissions.h"
#include "common/services/print_document.h"
#include "common/window/print_preview.h"
#include "stock/screens/inventory_windows.h"
#include "stock/services/positions.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <cmath>

namespace stock {

using console::attr;
using core::WorkTable;
namespace key = console::key;

namespace {

// Column names of the inventory list's work table; ListScreen::reload writes through them and its
// column lambda reads through them.
const QString kNumber = QStringLiteral("N_INVENT");
const QString kDate = QStringLiteral("FECHA");
const QString kHour = QStringLiteral("HORA");
const QString kWarehouse = QStringLiteral("NUM_BODEGA");
const QString kWarehouseName = QStringLiteral("NOM_BODEGA");
const QString kType = QStringLiteral("TIPO_PRD");
const QString kUser = QStringLiteral("USUARIO");
const QString kState = QStringLiteral("C_ESTADO");

// Column names of the count table; the constructor's Field list, load, rowText, rows, drawTotals
// and copy all go through these, so a rename must hold in every one of them.
const QString kCode = QStringLiteral("CODI_PROD");
const QString kFormula = QStringLiteral("CODI_FORM");
const QString kDescription = QStringLiteral("DESC_PROD");
const QString kUnit = QStringLiteral("UNID_MED");
const QString kSystem = QStringLiteral("STK_SISTEM");
const QString kCounted = QStringLiteral("STK_FISICO");
const QString kCost = QStringLiteral("COSTO");
const QString kAccount = QStringLiteral("CUENTA");
const QString kWeight = QStringLiteral("PESO");

// Put in place of the system stock and difference columns when the session may not see system
// stock; its twelve characters match the length of the mask 9,999,999.99, so the columns keep
// their place.
const QString kHidden = QStringLiteral("############");
// Shared by enterCount and copy, which refuse to change counts when only rows with stock were
// loaded.
const QString kFilterMode = QStringLiteral("En modo filtro no se pueden modificar cantidades");

// Parses each mask once and caches it by its text in a function-local static, so rows formatted
// over and over do not parse the mask again.
const core::Picture& pic(const char* mask) {
    static QHash<QString, core::Picture> cache;
    const QString m = QString::fromLatin1(mask);
    auto it = cache.find(m);
    if (it == cache.end()) it = cache.insert(m, core::Picture::parse(m));
    return *it;
}

// Two decimals with thousands separators; used for stock both on screen and in the printed list.
QString quantity(double v) {
    return pic("@E 9,999,999.99").formatNumber(v, 2);
}
// Zero decimals; used for totals of quantity times cost.
QString money(double v) {
    return pic("@E 9,999,999,999").formatNumber(v, 0);
}
QString unitCost(double v) {
    return pic("@E 999,999.99").formatNumber(v, 2);
}

// Day/month/year text of the closing date; an invalid QDate gives an empty string, as
// QDate::toString does.
QString closingText(const InventoryHeader& h) {
    return h.closing.toString(QStringLiteral("dd/MM/yyyy"));
}

// A light-bar choice in a box; 0 after Esc.
// A light-bar choice in a box from (top, left) to (bottom, right), one line inside per choice.
int choose(console::Console& con, int top, int left, int bottom, int right,
           const QStringList& lines) {
    // Declared before the pick list so that it outlives the list, because locals are destroyed in
    // reverse order.
    const console::ScopedScreen under(con, top, left, bottom, right);
    console::BOX(con, top, left, bottom, right);
    // The list sits one cell inside the frame on every side. Callers compare the result with 1 and
    // 2, so choices count from 1.
    console::PickList list(con, top + 1, left + 1, bottom - 1, right - 1);
    list.lines(lines);
    return list.run(1);
}

// The count screen.
class CountScreen {
public:
    // Builds the nine-column work table and the browse over screen rows 6 to 31. Order slots 1 to
    // 6 are created here and indexed directly by m_order, so slot 0 is never used.
    CountScreen(console::Console& con, common::Session& s, const InventoryHeader& h)
        : m_con(con), m_s(s), m_h(h),
          m_table({WorkTable::Field::character(kCode, 9), WorkTable::Field::character(kFormula, 3),
                   WorkTable::Field::character(kDescription, 50),
                   WorkTable::Field::character(kUnit, 3), WorkTable::Field::numeric(kSystem, 12, 2),
                   WorkTable::Field::numeric(kCounted, 12, 2),
                   WorkTable::Field::numeric(kCost, 12, 2), WorkTable::Field::numeric(kAccount, 3),
                   WorkTable::Field::numeric(kWeight, 10, 2)}),
          // The rows under the heading of row 5.
          m_list(con, m_table, 6, 1, 31, 98) {
        m_orders[1] = m_table.addOrder({m_table.fieldsKey({kCode, kFormula})});
        m_orders[2] = m_table.addOrder({m_table.fieldsKey({kDescription}, true)});
        // Orders 3 to 5 sort by system stock, counted stock and counted minus system. For example,
        // counted 8 against system 10 sorts under -2.
        m_orders[3] = m_table.addOrder(
            {[](const WorkTable::Record& r) { return core::Key(r.number(kSystem)); }});
        m_orders[4] = m_table.addOrder(
            {[](const WorkTable::Record& r) { return core::Key(r.number(kCounted)); }});
        m_orders[5] = m_table.addOrder({[](const WorkTable::Record& r) {
            return core::Key(r.number(kCounted) - r.number(kSystem));
        }});
        // Slot 6 starts as a word filter with no words. filterWords and filterActivity redefine it
        // in place, so the slot handle stays the same.
        m_orders[6] = m_table.addOrder(wordFilter({}));
        // One untitled column whose text comes from rowText, so it follows m_costView and
        // m_seeSystem at each draw; 30 matches the width drawSearch leaves for the search text.
        m_list.column(QString(), [this](const WorkTable::Record& r) { return rowText(r); })
            .colors(QStringLiteral("w/b,+w/bg"))
            .typeAhead(30, true);
    }

    // Loads the items; false when the user stopped or the server failed.
    bool load(ItemsMode mode) {
        // Kept because filtered() reads it later to refuse count edits in the with-stock mode.
        m_mode = mode;
        // The wait box stays up until load returns, and so also while the warning and the
        // warehouse-position lookup run.
        const console::ScopedScreen box(m_con, 17, 17, 19, 84);
        console::BOX(m_con, 17, 17, 19, 84, attr("r/r"));
        m_con.write(18, 19,
                    QStringLiteral("Recuperando detalle de toma de inventario desde el servidor..."),
                    attr("+w/r"));
        InventoryItems items = loadInventoryItems(m_s, m_h, mode);
        // On failure the table stays empty and inventoryCountScreen does not call run.
        if (!items.ok) return false;
        // Returned with the items by the server. It decides whether system stock and difference
        // are shown, whether the system valuation may be chosen, and whether a sheet may be made.
        m_seeSystem = items.seeSystem;
        m_table.reserve(int(items.rows.size()));
        for (const InventoryItem& it : items.rows)
            m_table.append({{kCode, it.code},
                            {kFormula, it.formula},
                            {kDescription, it.description},
                            {kUnit, it.unit},
                            {kSystem, it.system},
                            {kCounted, it.counted},
                            {kCost, it.cost}, // the table keeps it with its 2 decimals
                            {kAccount, it.account},
                            {kWeight, it.weight}});
        // Only the first 40 characters of the comma-joined codes are shown, so a long list is cut
        // off, possibly in the middle of a code.
        if (!items.unvalued.isEmpty())
            console::MSGBOX2(m_con, QStringLiteral("ADVERTENCIA: Insumos sin tipo de cambio "
                                                   "valorizados en 0: ") +
                                        items.unvalued.join(QLatin1Char(',')).left(40));
        // Stays false when the warehouse is not among the position warehouses; if it is listed
        // more than once, the last entry wins.
        for (const PositionWarehouse& w : positionWarehouses(m_s))
            if (w.number == m_h.warehouse) m_positions = w.positions;
        return true;
    }

    void run() {
        // Clears from row 2 to the bottom; setOrder then draws the frame, so run needs no separate
        // draw.
        m_con.clear(2, 0, m_con.rows() - 1, 99, attr("w/b"));
        setOrder(2);
        for (;;) {
            const int k = m_con.inkey();
            // Right switches to the cost view and Left back to quantities; the loop goes on
            // without passing these keys to the browse.
            if (k == key::Right || k == key::Left) {
                switchView(k == key::Right);
                continue;
            }
            // In the numeric orders 3 to 5, typed characters are not given to the browse for
            // type-ahead, so they fall through to the switch and do nothing. A key the browse does
            // handle never reaches the switch.
            const bool textOrder = m_order == 1 || m_order == 2 || m_order == 6;
            const bool typed = (k >= 32 && k <= 122) || k == key::Backspace || k == key::Del;
            if ((!typed || textOrder) && m_list.handleKey(k)) {
                // Redrawn after every key the browse takes, since type-ahead may have changed the
                // search text.
                drawSearch();
                continue;
            }
            switch (k) {
            case key::Esc:
                // Leaving loses no work: enterCount saves each count to the server as it is
                // entered.
                if (console::CONFIRMA(m_con, QStringLiteral("Salir de inventario"))) return;
                break;
            case key::Enter:
                enterCount();
                break;
            case key::F2:
                // F2 and F8 leave the screen only when the cancel or the processing went through.
                if (cancel()) return;
                break;
            case key::F3:
                if (console::CONFIRMA(m_con, QStringLiteral("Confirma impresión"))) print();
                break;
            case key::F4:
                sheet();
                break;
            case key::F5:
                nextOrder();
                break;
            case key::F6:
                formula();
                break;
            case key::F7:
                positions();
                break;
            case key::F8:
                if (process()) return;
                break;
            case key::F10:
                filterWords();
                break;
            case key::F11:
                filterActivity();
                break;
            case key::F12:
                copy();
                break;
            default:
                break;
            }
        }
    }

private:
    // A blank code counts as no row; rowText draws such a record as an empty line.
    bool hasRow() const { return !m_list.isEmpty() && !m_table.text(kCode).isEmpty(); }
    // True when only records with stock were loaded, a mode in which counts may not be edited or
    // copied.
    bool filtered() const { return m_mode == ItemsMode::WithStock; }

    // Two layouts. The quantity view shows system, counted and their difference, with system and
    // difference masked unless m_seeSystem. The cost view shows unit cost, system value and
    // counted value. For example, counted 3 at cost 1234.50 shows 3,704 through the zero-decimal
    // money picture.
    QString rowText(const WorkTable::Record& r) const {
        if (r.text(kCode).isEmpty()) return QString();
        const QString head = r.padded(kCode) + QLatin1Char(' ') + r.padded(kFormula) +
                             QLatin1Char(' ') + core::fitColumn(r.text(kDescription), 41).text +
                             QLatin1Char(' ') + r.padded(kUnit) + QLatin1Char(' ');
        const double system = r.number(kSystem);
        const double counted = r.number(kCounted);
        if (!m_costView)
            return head + (m_seeSystem ? quantity(system) : kHidden) + QLatin1Char(' ') +
                   quantity(counted) + QLatin1Char(' ') +
                   (m_seeSystem ? quantity(counted - system) : kHidden);
        const double cost = r.number(kCost);
        // Products are taken in Decimal so that the value shown is rounded only once, by the
        // picture.
        const core::Decimal exactCost = core::Decimal::fromDouble(cost);
        return head + unitCost(cost) + QLatin1Char(' ') +
               money((core::Decimal::fromDouble(system) * exactCost).toDouble()) +
               QLatin1Char(' ') +
               money((core::Decimal::fromDouble(counted) * exactCost).toDouble());
    }

    // The words are moved into the predicate, so a later change of m_filter does not alter an
    // order already defined; BUSCAPALABRAS decides which descriptions stay.
    WorkTable::OrderDefinition wordFilter(QStringList words) {
        return {m_table.fieldsKey({kDescription}, true), false,
                [words = std::move(words)](const WorkTable::Record& r) {
                    return BUSCAPALABRAS(r.text(kDescription), words);
                }};
    }

    // Redraws everything around the list and then the list itself; called after any other screen
    // or box may have drawn over it.
    void drawFrame() {
        m_con.clear(3, 0, 3, 99, attr("w/b"));
        m_con.write(3, 1,
                    QString(QStringLiteral("Toma de inventario Nº ") + QString::number(m_h.number)),
                    attr("+gr/b"));
        m_con.write(3, 35, QString(QStringLiteral("Bodega: ") + m_h.warehouseName), attr("w/b"));
        const QString count = QStringLiteral("Registros= ") + QString::number(m_table.count());
        // Right-aligned to end at column 98; for example, "Registros= 125" is 14 characters and
        // starts at column 85.
        m_con.write(3, 99 - int(count.size()), count, attr("+bg/b"));
        console::DISPLINEA(m_con, 4, 0, 99);
        console::DISPLINEA(m_con, 32, 0, 99);
        console::DISPLINEA(m_con, 34, 0, 99);
        // Marker columns indexed by m_order, with slot 0 unused; order 6 shares the description
        // column with order 2.
        static const int markers[] = {0, 3, 20, 66, 79, 92, 20};
        m_con.writeOnFrame(4, markers[m_order], QString(2, QChar(console::glyph::ArrowDown)),
                           attr("+gr/b"));
        // Padded to 98 characters so that switching views overwrites the whole previous heading.
        m_con.write(5, 1,
                    (m_costView ? QStringLiteral("Código    Frm Descripción                      "
                                                 "         Uni Costo Unid Total Sistema  Total "
                                                 "Físico")
                                : QStringLiteral("Código    Frm Descripción                      "
                                                 "         Uni  Stk Sistema   Stk Fisico   "
                                                 "Diferencia"))
                        .leftJustified(98),
                    attr("+w/b"));
        console::MSG(m_con,
                     QStringLiteral("[F2]Anular [F3]Imprimir [F4]Planilla [F5]Ordenar [F6]Formula "
                                    "[F7]Ubicación [F8]Procesar [F10]Filtrar"),
                     35, 0, 100, attr("w/b"), attr("+bg/b"));
        m_list.draw();
        drawSearch();
        drawTotals();
    }

    // Both texts are padded to 30 so that a shorter new text hides the old one.
    void drawSearch() {
        m_con.write(33, 1, QString(QStringLiteral("Buscar: ") + m_list.searchText().leftJustified(30)),
                    attr("w/b"));
        m_con.write(33, 50, QString(QStringLiteral("Filtro: ") + m_filter.leftJustified(30)),
                    attr("w/b"));
    }

    // Row 32 from column 70 is cleared first, so in the quantity view the totals simply disappear.
    void drawTotals() {
        m_con.clear(32, 70, 32, 99, attr("w/b"));
        if (!m_costView) return;
        // Summed in exact decimals: the picture then rounds the true total.
        core::Decimal system;
        core::Decimal counted;
        // The record position is saved and restored around the walk, so the browse cursor is where
        // it was before.
        const WorkTable::State at = m_table.state();
        for (int rec = 1; rec <= m_table.lastRec(); ++rec) {
            m_table.goTo(rec);
            const core::Decimal cost = core::Decimal::fromDouble(m_table.number(kCost));
            system += core::Decimal::fromDouble(m_table.number(kSystem)) * cost;
            counted += core::Decimal::fromDouble(m_table.number(kCounted)) * cost;
        }
        m_table.restore(at);
        m_con.write(32, 72, money(system.toDouble()), attr("+w/g"));
        m_con.write(32, 86, money(counted.toDouble()), attr("+w/g"));
    }

    // The search text is always dropped; the filter text is kept only when entering order 6, and
    // filterWords sets it just after.
    void setOrder(int order) {
        m_order = order;
        m_table.setOrder(m_orders[order]);
        m_list.clearSearch();
        if (order != 6) m_filter.clear();
        m_list.goTop();
        drawFrame();
    }

    // The cost view offers no stock orders, so from orders 3 to 5 it falls back to description
    // order, whose setOrder also redraws.
    void switchView(bool costs) {
        m_costView = costs;
        if (costs && m_order >= 3 && m_order <= 5) {
            setOrder(2);
            return;
        }
        drawFrame();
    }

    // Quantity view cycles 1, 2, 3, 4, 5, 1; cost view cycles 1, 2, 1; orders 3 to 5 in the cost
    // view go to 2, and order 6 goes to 1.
    void nextOrder() {
        // A slot-6 filter that matched no rows is reset to the empty word filter before it is
        // left.
        if (m_order == 6 && m_table.count() == 0) m_table.redefineOrder(m_orders[6], wordFilter({}));
        int next = 1;
        if ((m_costView && m_order >= 3 && m_order <= 5) || m_order == 1)
            next = 2;
        else if (m_order == 2)
            next = m_costView ? 1 : 3;
        else if (m_order >= 3 && m_order <= 4)
            next = m_order + 1;
        m_filter.clear();
        setOrder(next);
    }

    // Refused in with-stock mode, without a row, in the cost view, or when the inventory is not
    // pending. The new count is saved to the server first and written into the table only when
    // that succeeds.
    void enterCount() {
        if (filtered()) {
            console::MSGBOX2(m_con, kFilterMode);
            return;
        }
        if (!hasRow() || m_costView || !m_h.pending()) return;
        console::Form form(m_con);
        form.number(QStringLiteral("CUENTA"), m_list.currentScreenRow(), 72, QString(),
                    m_table.number(kCounted), QStringLiteral("@E 9,999,999.99"))
            .at(m_list.currentScreenRow(), 73);
        // After Esc or an unchanged value, only the current row is redrawn, to erase the entry
        // field.
        if (!form.run() || !form.changed()) {
            m_list.refreshCurrent();
            return;
        }
        const double counted = form.number(QStringLiteral("CUENTA"));
        const QString code = m_table.text(kCode);
        const QString formula = m_table.text(kFormula);
        if (!saveCount(m_s, m_h, code, formula, counted)) {
            m_list.refreshCurrent();
            return;
        }
        // All rows are refreshed, not only this one, because in orders 4 and 5 the edited row may
        // move.
        m_table.replace(kCounted, counted);
        m_list.refreshAll();
        drawTotals();
        // A position is asked for only when the count is nonzero and the warehouse keeps
        // positions.
        if (counted != 0 && m_positions) askPosition(code, formula);
    }

    void askPosition(const QString& code, const QString& formula) {
        // Products are looked up by code and formula, inputs by code alone. Any existing position
        // in this warehouse means nothing is asked.
        const Item item = m_h.products() ? Item::product(code, formula) : Item::input(code);
        for (const ItemPosition& p : itemPositions(m_s, item))
            if (p.warehouse == m_h.warehouse) return;
        common::openScreen(m_con, m_s, entries::AGREGARPOSICION, m_h.type, code, formula,
                           m_table.text(kDescription), m_h.warehouse, false);
    }

    // Needs a pending inventory and maySeeSystem; it returns true only when cancelInventory
    // succeeds, and run then leaves the screen.
    bool cancel() {
        if (!m_h.pending() || !maySeeSystem(m_s, m_h)) return false;
        if (!console::CONFIRMA(m_con, QStringLiteral("ATENCION: Desea anular por completo la "
                                                     "toma de inventario")))
            return false;
        return cancelInventory(m_s, m_h);
    }

    // A snapshot of every record, taken by record number; the position is restored afterwards.
    // Account is truncated to int.
    std::vector<InventoryItem> rows() {
        std::vector<InventoryItem> out;
        const WorkTable::State at = m_table.state();
        for (int rec = 1; rec <= m_table.lastRec(); ++rec) {
            m_table.goTo(rec);
            InventoryItem it;
            it.code = m_table.text(kCode);
            it.formula = m_table.text(kFormula);
            it.description = m_table.text(kDescription);
            it.unit = m_table.text(kUnit);
            it.system = m_table.number(kSystem);
            it.counted = m_table.number(kCounted);
            it.cost = m_table.number(kCost);
            it.account = int(m_table.number(kAccount));
            it.weight = m_table.number(kWeight);
            out.push_back(std::move(it));
        }
        m_table.restore(at);
        return out;
    }

    // The valuation choice of the cost view; nothing after Esc or "Cancelar".
    std::optional<Valued> askValued() {
        const int c = choose(m_con, 10, 38, 14, 62,
                             {QStringLiteral("Valorizar stock sistema"),
                              QStringLiteral("Valorizar stock físico "),
                              QStringLiteral("       Cancelar        ")});
        // Without m_seeSystem, the first choice gives nothing, just like Cancelar or Esc.
        if (c == 1 && m_seeSystem) return Valued::System;
        if (c == 2) return Valued::Counted;
        return std::nullopt;
    }

    void print() {
        std::optional<Valued> valued;
        bool counted = true;
        // The cost view asks for a valuation and stops on cancel. Otherwise, a user who may see
        // system stock is asked whether to list counted stock, and for anyone else counted stays
        // true.
        if (m_costView) {
            valued = askValued();
            if (!valued) return;
        } else if (m_seeSystem) {
            counted = console::CONFIRMA(m_con, QStringLiteral("Listar stock físico"));
        }
        const common::PrintDocument doc =
            inventoryList(m_s, m_h, rows(), m_seeSystem, counted, valued);
        window::printDocument(m_s, doc);
        // The frame is redrawn after the document is handed to printDocument.
        drawFrame();
    }

    void sheet() {
        if (!m_seeSystem) {
            console::MSGBOX2(m_con, QStringLiteral("No autorizado para crear planilla"));
            return;
        }
        // Allowed only with m_seeSystem. An empty path from writeInventorySheet means the file
        // could not be made or written.
        if (!console::CONFIRMA(m_con, QStringLiteral("Confirma crear planilla"))) return;
        const std::optional<Valued> valued = askValued();
        if (!valued) return;
        const QString path = writeInventorySheet(m_s, m_h, rows(), *valued);
        if (path.isEmpty()) {
            console::MSGBOX2(m_con, QStringLiteral("ERROR: No se puede crear planilla"));
            return;
        }
        console::alertBox(m_con, QStringLiteral("Se he creado la planilla;") +
                                     QDir::toNativeSeparators(path));
    }

    void formula() {
        // Only for inventories of products. The formula screen opens first, and then the cost
        // calculation, whose result may be empty.
        if (!hasRow() || !m_h.products()) return;
        const QString code = m_table.text(kCode);
        const QString form = m_table.text(kFormula);
        common::openScreen(m_con, m_s, entries::ORVAN_FORMULAS, code, form, false);
        const std::optional<double> cost =
            common::openScreen(m_con, m_s, entries::CALCULACOSTO, code, form, false);
        drawFrame();
        if (!cost) return;
        // Unchanged when it agrees with the table to the 2 decimals the table keeps.
        if (core::compareAt(*cost, m_table.number(kCost), 2) == 0) return;
        if (!console::CONFIRMA(m_con, QStringLiteral("El costo ha variado - Desea recalcular")))
            return;
        // This method puts the new cost only into the work table, then refreshes the rows and
        // totals that depend on it.
        m_table.replace(kCost, *cost);
        m_list.refreshAll();
        drawTotals();
    }

    void positions() {
        if (!hasRow()) return;
        // Only warehouses flagged in positionWarehouses during load accept positions.
        if (!m_positions) {
            console::MSGBOX2(m_con,
                             QStringLiteral("Bodega no configurada para ingreso de posiciones"));
            return;
        }
        common::openScreen(m_con, m_s, entries::POSICIONPRODUCTOS, m_h.type, m_table.text(kCode),
                           m_table.text(kFormula), m_h.warehouse, false);
        drawFrame();
    }

    bool process() {
        // Refused while the slot-6 filter is active. The steps are pending state, maySeeSystem,
        // confirmation and the root password, in that order; a true result from processInventory
        // makes run return.
        if (m_order == 6) {
            console::MSGBOX2(m_con,
                             QStringLiteral("ERROR: Debe cambiar el orden para anular filtro "
                                            "activo"));
            return false;
        }
        if (!m_h.pending() || !maySeeSystem(m_s, m_h)) return false;
        if (!console::CONFIRMA(m_con,
                               QStringLiteral("Desea procesar y crear ajustes de inventario")))
            return false;
        if (!console::PASSROOT(m_con, m_s)) return false;
        const console::ScopedScreen box(m_con, 17, 43, 19, 66);
        console::BOX(m_con, 17, 43, 19, 66, attr("r/r"));
        m_con.write(18, 45, QStringLiteral("Procesando datos..."), attr("+w/r"));
        return processInventory(m_s, m_h).done;
    }

    void copy() {
        if (!m_h.pending()) return;
        if (filtered()) {
            console::MSGBOX2(m_con, kFilterMode);
            return;
        }
        if (!maySeeSystem(m_s, m_h)) {
            console::MSGBOX2(m_con, QStringLiteral("No autorizado para copiar stock sistema"));
            return;
        }
        if (!console::CONFIRMA(m_con, QStringLiteral("Copiar stock sistema a stock físico")))
            return;
        if (!console::PASSROOT(m_con, m_s)) return;
        // The server copy comes first. Only when it succeeds is every local record set to its
        // system stock, so the screen matches without a reload.
        if (!copySystemToCounted(m_s, m_h)) return;
        const WorkTable::State at = m_table.state();
        for (int rec = 1; rec <= m_table.lastRec(); ++rec) {
            m_table.goTo(rec);
            m_table.replace(kCounted, m_table.number(kSystem));
        }
        m_table.restore(at);
        m_list.refreshAll();
        drawTotals();
        console::MSGBOX2(m_con, QStringLiteral("Proceso terminado"));
    }

    void filterWords() {
        console::Form form(m_con);
        // The field sits on the filter label of row 33. The check shows a message when the text is
        // empty after trimming.
        form.text(QStringLiteral("FILTRO"), 33, 50, QStringLiteral("Filtro: "), m_filter)
            .length(30)
            .check([this](console::Form& f) {
                return !f.text(QStringLiteral("FILTRO")).trimmed().isEmpty() ||
                       console::MSGBOX2(m_con, QStringLiteral("Filtro no puede quedar vacío"));
            });
        // After Esc, the previous order stays and only the search line is redrawn.
        if (!form.run()) {
            drawSearch();
            return;
        }
        const QString words = form.text(QStringLiteral("FILTRO")).trimmed();
        // CTOARR splits the text into the words handed to wordFilter.
        m_table.redefineOrder(m_orders[6], wordFilter(core::CTOARR(words)));
        setOrder(6);
        // Set after setOrder, whose drawFrame showed the old text; hence the second drawSearch.
        m_filter = words;
        drawSearch();
    }

    void filterActivity() {
        bool ok = false;
        QSet<QString> active;
        {
            const console::ScopedScreen box(m_con, 16, 42, 18, 59);
            console::BOX(m_con, 16, 42, 18, 59, attr("+gr/r"));
            m_con.write(17, 44, QStringLiteral("Procesando..."), attr("+gr/r"));
            active = itemsWithRecentMovements(m_s, m_h, &ok);
        }
        if (!ok) return;
        m_table.redefineOrder(
            m_orders[6],
            {m_table.fieldsKey({kCode, kFormula}), false,
             [active = std::move(active)](const WorkTable::Record& r) {
                 // A record stays when it has counted or system stock, or when its code, a
                 // vertical bar and its formula are in the set. For example, code 123 with formula
                 // 01 is looked up as 123|01.
                 return r.number(kCounted) != 0 || r.number(kSystem) != 0 ||
                        active.contains(r.text(kCode) + QLatin1Char('|') + r.text(kFormula));
             }});
        setOrder(6);
    }

    console::Console& m_con;
    common::Session& m_s;
    // A copy of the header, so the screen keeps its own values for the whole session.
    InventoryHeader m_h;
    WorkTable m_table;
    console::Browse m_list;
    // Handles of orders 1 to 6; index 0 is never set.
    int m_orders[7] = {};
    int m_order = 2;
    ItemsMode m_mode = ItemsMode::All;
    bool m_seeSystem = false;
    bool m_positions = false;
    bool m_costView = false;
    QString m_filter;
};

// The creation form; true when an inventory was created.
bool createForm(console::Console& con, common::Session& s) {
    // Colours are swapped here and restored before return, on both the created and the cancelled
    // path.
    const console::ScopedScreen under(con, 10, 5, 14, 94);
    const QString colours = con.setColor(QStringLiteral("w/n,+w/r,,,+w/n"));
    console::MSG(con, QStringLiteral("Ingrese bodega y tipo de stock a inventariar    [Escape] "
                                     "Cancela"));
    console::BOX(con, 10, 5, 14, 94);
    console::Form form(con);
    form.number(QStringLiteral("BODEGA"), 11, 8, QStringLiteral("Bodega :"), 0,
                QStringLiteral("9999"))
        .check([&s, &con](console::Form& f) {
            const int w = int(f.number(QStringLiteral("BODEGA")));
            if (!common::EXISTE_BODEGA(s, w, false, true).found()) return false;
            con.write(11, 22, common::NOMBRE_BODEGA(s, w).left(30));
            return common::SISTEMA_PERMITE_BOD(s, QLatin1String(kInventoryPermission), w);
        });
    form.text(QStringLiteral("TIPO"), 12, 8, QStringLiteral("Tipo stock (P/I):"),
              QStringLiteral("P"), QStringLiteral("!"))
        .check([](console::Form& f) {
            const QString t = f.text(QStringLiteral("TIPO"));
            return t == QLatin1String("P") || t == QLatin1String("I");
        });
    form.text(QStringLiteral("DIFERIDO"), 13, 8, QStringLiteral("Diferido (S/N):"),
              QStringLiteral("N"), QStringLiteral("!"))
        .check([](console::Form& f) {
            const QString t = f.text(QStringLiteral("DIFERIDO"));
            return t == QLatin1String("S") || t == QLatin1String("N");
        });
    // Asked only when the deferred field is S, and then only a valid date passes.
    form.date(QStringLiteral("CIERRE"), 13, 27, QStringLiteral("Fecha de cierre:"), QDate())
        .activeWhen([](console::Form& f) {
            return f.text(QStringLiteral("DIFERIDO")) == QLatin1String("S");
        })
        .check([](console::Form& f) { return f.date(QStringLiteral("CIERRE")).isValid(); });
    bool created = false;
    if (form.run() &&
        console::CONFIRMA(con, QStringLiteral("Confirma crear planilla de inventario"))) {
        const console::ScopedScreen box(con, 17, 38, 19, 79);
        console::BOX(con, 17, 38, 19, 79, attr("r/r"));
        con.write(18, 40, QStringLiteral("Creando toma de inventario..."), attr("+w/r"));
        // The closing date stays at its default unless the inventory is deferred; creation counts
        // as done when createInventory returns more than 0.
        NewInventory what;
        what.warehouse = int(form.number(QStringLiteral("BODEGA")));
        what.type = form.text(QStringLiteral("TIPO"));
        if (form.text(QStringLiteral("DIFERIDO")) == QLatin1String("S"))
            what.closing = form.date(QStringLiteral("CIERRE"));
        created = createInventory(s, what) > 0;
    }
    con.setColor(colours);
    return created;
}

// The inventory list.
class ListScreen {
public:
    // Eight-column table over screen rows 4 to 32. A row with number 0 draws as blank, and any
    // type other than P shows as inputs.
    ListScreen(console::Console& con, common::Session& s)
        : m_con(con), m_s(s),
          m_table({WorkTable::Field::numeric(kNumber, 8), WorkTable::Field::date(kDate),
                   WorkTable::Field::character(kHour, 5),
                   WorkTable::Field::numeric(kWarehouse, 4),
                   WorkTable::Field::character(kWarehouseName, 30),
                   WorkTable::Field::character(kType, 1), WorkTable::Field::character(kUser, 15),
                   WorkTable::Field::character(kState, 1)}),
          m_list(con, m_table, 4, 0, 32, 99) {
        m_list
            .column(QStringLiteral("NºInvent    Fecha     Hora   Bodega                         "
                                   "Tipo       Usuario          Estado"),
                    [](const WorkTable::Record& r) -> QString {
                        if (r.number(kNumber) == 0) return QString();
                        return QStringLiteral("%1").arg(qint64(r.number(kNumber)), 8) +
                               QStringLiteral("  ") +
                               r.date(kDate).toString(QStringLiteral("dd/MM/yyyy")) +
                               QStringLiteral("  ") + r.padded(kHour) + QStringLiteral("  ") +
                               QStringLiteral("%1").arg(int(r.number(kWarehouse)), 3) +
                               QLatin1Char(' ') + core::fitColumn(r.text(kWarehouseName), 25).text +
                               QStringLiteral("  ") +
                               (r.text(kType) == QLatin1String("P") ? QStringLiteral("Productos")
                                                                    : QStringLiteral("Insumos  ")) +
                               QStringLiteral("  ") + r.padded(kUser) + QStringLiteral("  ") +
                               inventoryStateName(r.text(kState));
                    })
            .colors(QStringLiteral("w/b,+w/bg"));
    }

    // The key set limits what inkey returns. The browse takes navigation first, and the switch
    // handles the rest.
    void run() {
        // F1 is the monthly generation here, not the program's help key.
        static const console::KeySet keys{key::Esc, key::Ins, key::Enter, key::F1,
                                          key::F2,  key::F3,  key::F4,    key::F5};
        reload();
        for (;;) {
            const int k = m_con.inkey(keys);
            if (m_list.handleKey(k)) continue;
            switch (k) {
            case key::Esc:
                return;
            case key::Ins:
                if (createForm(m_con, m_s)) reload();
                draw();
                break;
            case key::Enter:
                open();
                break;
            case key::F1:
                // Generation needs the root password, and the list reloads only when
                // AUTOINVENTARIO reports success.
                if (console::PASSROOT(m_con, m_s) && AUTOINVENTARIO(m_s)) reload();
                draw();
                break;
            case key::F2:
                if (console::PASSROOT(m_con, m_s)) PLANILLASAUTOINVENTARIO(m_s);
                draw();
                break;
            case key::F3:
                // The chosen period is kept and passed to listInventories by every later reload.
                m_period = PERIODOINVENTARIO(m_s);
                reload();
                break;
            case key::F4:
                importSheet();
                break;
            case key::F5:
                INFORMEPLANILLASAUTOINVENTARIO(m_s);
                draw();
                break;
            default:
                break;
            }
        }
    }

private:
    // The table holds only the listed columns, so the full header is found in m_rows by number;
    // the result is nullopt for an empty list, a blank row or a number not in m_rows.
    std::optional<InventoryHeader> current() const {
        if (m_list.isEmpty() || m_table.number(kNumber) == 0) return std::nullopt;
        for (const InventoryHeader& h : m_rows)
            if (h.number == qint64(m_table.number(kNumber))) return h;
        return std::nullopt;
    }

    // The inner block removes the wait box before the table is rebuilt. The date column is filled
    // from each header's closing date.
    void reload() {
        {
            // One column wider than the transfers' box: the text is one character longer.
            const console::ScopedScreen box(m_con, 17, 28, 19, 90);
            console::BOX(m_con, 17, 28, 19, 90, attr("r/r"));
            m_con.write(18, 29,
                        QStringLiteral("Recuperando ultimas tomas de inventarios desde el "
                                       "servidor..."),
                        attr("+w/r"));
            m_rows = listInventories(m_s, m_period);
        }
        m_table.zap();
        for (const InventoryHeader& h : m_rows)
            m_table.append({{kNumber, double(h.number)},
                            {kDate, h.closing},
                            {kHour, h.hour},
                            {kWarehouse, h.warehouse},
                            {kWarehouseName, h.warehouseName},
                            {kType, h.type},
                            {kUser, h.user},
                            {kState, h.state}});
        // The screen first: the list is drawn on it, not over what was there before.
        draw();
        m_list.goTop();
    }

    void draw() {
        m_con.clear(2, 0, m_con.rows() - 1, 99, attr("w/b"));
        m_con.write(2, 34, QStringLiteral("Toma de inventarios"), attr("+w/b"));
        console::DISPLINEA(m_con, 33, 0, 99);
        console::MSG(m_con,
                     QStringLiteral(" [F1]Generar Inventarios [F2]Generar Planillas [F3]Buscar "
                                    "Periodo [F4]Leer planilla [F5]Inventarios"),
                     34);
        console::MSG(m_con,
                     QStringLiteral("[") + QChar(console::glyph::ArrowUp) + QStringLiteral("][") +
                         QChar(console::glyph::ArrowDown) +
                         QStringLiteral("] [Enter]Editar [INS]Agregar"),
                     35);
        m_list.draw();
    }

    void open() {
        const std::optional<InventoryHeader> h = current();
        // Inventories in state 3 never open, and a warehouse without the count permission is
        // skipped silently.
        if (!h || h->state == QLatin1String("3")) return;
        if (!common::SISTEMA_PERMITE_BOD(m_s, QLatin1String(kCountPermission), h->warehouse))
            return;
        inventoryCountScreen(m_con, m_s, *h);
        // Reloaded because the count screen may have changed the inventory's state.
        reload();
    }

    void importSheet() {
        const std::optional<InventoryHeader> h = current();
        if (!h) return;
        // Only a pending inventory takes a sheet; an empty path from the file chooser means
        // cancel.
        if (!h->pending()) {
            console::MSGBOX2(m_con, QStringLiteral("Inventario debe estar en estado Pendiente"));
            return;
        }
        const QString path = chooseCountedSheet();
        if (path.isEmpty()) return;
        importCountedSheet(m_s, *h, path);
        draw();
    }

    console::Console& m_con;
    common::Session& m_s;
    WorkTable m_table;
    console::Browse m_list;
    std::vector<InventoryHeader> m_rows;
    QString m_period;
};

} // namespace

// Writes tab-separated lines ended by CRLF in Latin-1 under the session's temp folder. There are
// five heading lines, then one line per item with nonzero chosen quantity, then a total.
// Characters outside Latin-1 become '?', as QString::toLatin1 does. Any failure gives an empty
// path.
QString writeInventorySheet(common::Session& s, const InventoryHeader& h,
                            const std::vector<InventoryItem>& rows, Valued valued) {
    const QString path =
        QDir(s.tempFolder()).filePath(console::NOMARCH(s.clock(), QStringLiteral("XLS")));
    QStringList lines;
    lines << s.user.empresa << QStringLiteral("Inventario de sistema Nº ") + QString::number(h.number)
          << QStringLiteral("Fecha y hora de sistema: ") + closingText(h) + QStringLiteral("  ") +
                 h.hour + QStringLiteral("Hs.")
          << QStringLiteral("Bodega: ") + h.warehouseName << QString();
    QStringList head = {QStringLiteral("Código"), QStringLiteral("Frm"),
                        QStringLiteral("Descripción")};
    // Products add Cuenta and Peso, giving 9 columns; inputs have 7.
    if (h.products()) head << QStringLiteral("Cuenta") << QStringLiteral("Peso");
    head << QStringLiteral("Uni")
         << (valued == Valued::System ? QStringLiteral("Stk Sistema") : QStringLiteral("Stk Físico"))
         << QStringLiteral("Costo Unit.") << QStringLiteral("Total Costo");
    lines << head.join(QLatin1Char('\t'));
    const core::Picture& two = pic("@E 999999.99");
    const core::Picture& stock = pic("@E 9999999.99");
    const core::Picture& cost = pic("@E 999999999.99");
    const core::Picture& total = pic("@E 9999999999");
    double sum = 0;
    for (const InventoryItem& it : rows) {
        const double q = valued == Valued::System ? it.system : it.counted;
        if (q == 0) continue;
        // Summed in doubles. For example, quantity 3 at cost 12.50 adds 37.5, which the line shows
        // as 38 or 37 according to the picture's rounding.
        sum += q * it.cost;
        QStringList cells = {QLatin1Char(' ') + it.code, QLatin1Char(' ') + it.formula,
                             it.description.trimmed()};
        if (h.products())
            cells << QString::number(it.account) << two.formatNumber(it.weight, 2).trimmed();
        cells << it.unit << stock.formatNumber(q, 2).trimmed()
              << cost.formatNumber(it.cost, 2).trimmed()
              << total.formatNumber(q * it.cost, 0).trimmed();
        lines << cells.join(QLatin1Char('\t'));
    }
    // Empty cells put the total under Total Costo: 8 blanks plus the total fill the 9 product
    // columns, and 6 plus the total fill the 7 input columns.
    QStringList last(h.products() ? 8 : 6, QString());
    last << total.formatNumber(sum, 0).trimmed();
    lines << last.join(QLatin1Char('\t'));
    QFile f(path);
    // The folder is created if needed; a failure there or at open returns an empty path.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !f.open(QIODevice::WriteOnly))
        return {};
    f.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    return f.error() == QFileDevice::NoError ? path : QString();
}

// Heading lines at fixed column offsets, then either a valued listing with a total or a quantity
// listing. In the quantity listing, columns the caller may not see or did not ask for are left
// blank.
common::PrintDocument inventoryList(common::Session& s, const InventoryHeader& h,
                                    const std::vector<InventoryItem>& rows, bool seeSystem,
                                    bool counted, std::optional<Valued> valued) {
    common::PrintDocument doc(QStringLiteral("inventario_%1").arg(h.number));
    const QDateTime now = s.clock().now();
    const common::PrintDocument::Font bold{QStringLiteral("Arial"), 10, true};
    doc.addLine({{0, s.user.empresa},
                 {84, now.toString(QStringLiteral("dd/MM/yyyy  hh:mm")) + QStringLiteral("Hs")}});
    doc.addLine({{0, QStringLiteral("Inventario de sistema Nº ") + QString::number(h.number)},
                 {85, QStringLiteral("Sistema ORVAN")}});
    doc.addLine({{0, QStringLiteral("Fecha y hora de sistema: ") + closingText(h) +
                         QStringLiteral("  ") + h.hour + QStringLiteral("Hs.")},
                 {76, h.user.rightJustified(20)}});
    doc.addLine(QStringLiteral("Bodega: ") + h.warehouseName, bold);
    doc.addLine(QString(96, u'-'));
    if (valued)
        doc.addLine(QStringLiteral("Código    Frm Descripción                              Uni  "
                                   "Costo Uni        Stock   Total Costo"));
    else
        doc.addLine(QStringLiteral("Código    Frm Descripción                             Uni  "
                                   "Stk Sistema   Stk Fisico   ") +
                    (counted ? QStringLiteral("Diferencia") : QStringLiteral("Observ.   ")));
    doc.addLine(QString(96, u'-'));
    // Twelve spaces, as wide as a quantity.
    const QString blank(12, u' ');
    double sum = 0;
    for (const InventoryItem& it : rows) {
        const QString head = it.code.leftJustified(9) + QLatin1Char(' ') +
                             it.formula.leftJustified(3) + QLatin1Char(' ');
        if (valued) {
            const double q = *valued == Valued::System ? it.system : it.counted;
            // Valued listings skip items whose chosen quantity is zero.
            if (q == 0) continue;
            sum += q * it.cost;
            doc.addLine(head + core::fitColumn(it.description, 40).text + QLatin1Char(' ') +
                        it.unit.leftJustified(3) + QLatin1Char(' ') + unitCost(it.cost) +
                        QLatin1Char(' ') + quantity(q) + QLatin1Char(' ') + money(q * it.cost));
            continue;
        }
        // An item is skipped when counted is zero, unless the user may see system stock and system
        // is nonzero. Without counted, the counted and difference columns stay blank under the
        // Observ. heading.
        if (it.counted == 0 && !(seeSystem && it.system != 0)) continue;
        doc.addLine(head + core::fitColumn(it.description, 39).text + QLatin1Char(' ') +
                    it.unit.leftJustified(3) + QLatin1Char(' ') +
                    (seeSystem ? quantity(it.system) : blank) + QLatin1Char(' ') +
                    (counted ? quantity(it.counted) : blank) + QLatin1Char(' ') +
                    (counted && seeSystem ? quantity(it.difference()) : blank));
    }
    // Only valued listings get a total line, at column 76 in bold.
    if (valued) doc.addLine({{76, QStringLiteral("Total: ") + money(sum).trimmed()}}, bold);
    doc.addLine(QStringLiteral("Fin listado."));
    return doc;
}

void inventoryCountScreen(console::Console& con, common::Session& s, const InventoryHeader& h) {
    const console::ScopedScreen screen(con);
    const QString colours = con.setColor(QStringLiteral("w/b"));
    ItemsMode mode = ItemsMode::All;
    // A pending inventory asks which records to load, and Esc leaves with colours restored. Any
    // other state always loads all records.
    if (h.pending()) {
        const int c = choose(con, 10, 0, 13, 26,
                             {QStringLiteral(" Todos los registros     "),
                              QStringLiteral(" Solo regitros con stock ")});
        if (c == 0) {
            con.setColor(colours);
            return;
        }
        mode = c == 2 ? ItemsMode::WithStock : ItemsMode::All;
    }
    // run is reached only when load succeeded.
    CountScreen counting(con, s, h);
    if (counting.load(mode)) counting.run();
    con.setColor(colours);
}

bool ORVAN_INVENTARIOS(console::Console& con, common::Session& s) {
    const console::ScopedScreen screen(con);
    const QString colours = con.setColor(QStringLiteral("w/b"));
    ListScreen list(con, s);
    list.run();
    con.setColor(colours);
    // Always returns true, whatever happened on the screens.
    return true;
}

} // namespace stock
