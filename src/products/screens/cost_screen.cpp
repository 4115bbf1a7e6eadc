/*
 * Runs the product cost calculation. After a confirmation it loads the rates and the cost data and
 * calculates every row. It then shows the rows in a browse over a work table until the user
 * leaves. The work table holds one record per cost data row and keeps that row's position, so
 * results can be copied back record by record whatever order is active. Seven numbered orders sort
 * or filter the same records. Keys switch orders, open a row's formula, change the rates (which
 * always recalculates), filter by words or save for a chosen month and year.
 */
#include "products/screens/cost_screen.h"

#include "common/console/browse.h"
#include "common/console/codepage.h"
#include "common/console/colors.h"
#include "common/console/console.h"
#include "common/console/form.h"
#include "common/console/keys.h"
#include "common/console/pick_list.h"
#include "common/console/primitives.h"
#include "common/core/picture.h"
#include "common/core/text.h"
#include "common/core/work_table.h"
#include "common/screens/entries.h"
#include "common/screens/screen_registry.h"
#include "common/services/companions.h"
#include "products/screens/currencies_screen.h"
#include "products/services/cost_sheet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cmath>

namespace products {

using console::attr;
using core::WorkTable;

namespace {

// Field names of the work table. kNew, kCalculated and kNote are left unset when the records are
// appended and are filled by copyResults after each calculation.
const QString kCode = QStringLiteral("CODI_PROD");
const QString kFormula = QStringLiteral("CODI_FORM");
const QString kDescription = QStringLiteral("DESC_PROD");
const QString kFormulaDescription = QStringLiteral("DESC_FORM");
const QString kOld = QStringLiteral("COSTO_OLD");
const QString kNew = QStringLiteral("COSTO_NEW");
const QString kCalculated = QStringLiteral("CALCULADO");
const QString kNote = QStringLiteral("OBSERV");
const QString kActive = QStringLiteral("L_ACTIVA");
const QString kIndex = QStringLiteral("N_FILA"); // the row of the sheet

// The row near the bottom where the calculation and the save show the row they are on.
constexpr int kProgressRow = 34;

// Lets the window paint what was drawn before slow work goes on.
void showNow() {
    // User input is left in the queue, so keys pressed during a long walk are not handled until
    // the walk ends.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The row a long walk is on, written for every row and painted every tenth of a second, so the
// walk is not slowed down by painting.
class RowProgress {
public:
    // The row is a band of its own from the start: the calculation runs before the sheet is
    // drawn, over whatever screen called it.
    explicit RowProgress(console::Console& con) : m_con(con) {
        // Clears the whole row, columns 0 to 99, in the band colour, and starts the timer that
        // rations painting.
        m_con.clear(kProgressRow, 0, kProgressRow, 99, attr("+g/b"));
        m_painted.start();
    }
    // Clears the row again when the walk's scope ends, so whatever a caller shows after that scope
    // no longer has the last row under it.
    ~RowProgress() { m_con.clear(kProgressRow, 0, kProgressRow, 99, attr("+g/b")); }
    RowProgress(const RowProgress&) = delete;
    RowProgress& operator=(const RowProgress&) = delete;

    // Every call writes the text, cut or padded to 98 columns. The window is only repainted when
    // at least 100 ms have passed since the last paint, so a walk over thousands of rows paints
    // about ten times a second.
    void show(const QString& text) {
        m_con.write(kProgressRow, 1, text.leftJustified(98, u' ', true), attr("+g/b"));
        if (m_painted.elapsed() >= 100) {
            showNow();
            m_painted.restart();
        }
    }

private:
    console::Console& m_con;
    QElapsedTimer m_painted;
};

// The size of the change from the old cost to the new one, in percent, without sign; 0 when the
// old cost is 0 so there is no division by zero. Example: old 8, new 6 gives |(6-8)/8*100| = 25.
double absVariation(const WorkTable::Record& r) {
    const double old = r.number(kOld);
    return old == 0 ? 0.0 : std::abs((r.number(kNew) - old) / old * 100.0);
}

// The work table and its seven orders over the sheet.
class CostScreen {
public:
    // m_list shows rows 5 to 29 of the work table. Row 31 holds the current formula's description,
    // row 33 the search and filter texts, and row 34 the progress.
    CostScreen(console::Console& con, common::Session& s, CostData data, CurrencyArray rates)
        : m_con(con), m_s(s), m_data(std::move(data)), m_rates(std::move(rates)),
          m_table({WorkTable::Field::character(kCode, 9), WorkTable::Field::character(kFormula, 3),
                   WorkTable::Field::character(kDescription, 50),
                   WorkTable::Field::character(kFormulaDescription, 50),
                   WorkTable::Field::numeric(kOld, 14, 4), WorkTable::Field::numeric(kNew, 14, 4),
                   WorkTable::Field::logical(kCalculated), WorkTable::Field::character(kNote, 50),
                   WorkTable::Field::logical(kActive), WorkTable::Field::numeric(kIndex, 9)}),
          m_list(con, m_table, 5, 0, 29, 99) {
        // Slots 1 to 7 of m_orders hold the work table's order handles; slot 0 stays unused so the
        // order number indexes the array directly.
        m_orders[1] = m_table.addOrder({m_table.fieldsKey({kCode, kFormula})});
        m_orders[2] = m_table.addOrder({m_table.fieldsKey({kDescription}, true)});
        m_orders[3] = m_table.addOrder(
            {[](const WorkTable::Record& r) { return core::Key(r.number(kOld)); }});
        m_orders[4] = m_table.addOrder(
            {[](const WorkTable::Record& r) { return core::Key(r.number(kNew)); }});
        m_orders[5] = m_table.addOrder(
            {[](const WorkTable::Record& r) { return core::Key(absVariation(r)); }});
        // Order 6 sorts like order 5 but keeps only the active records; F2 selects it.
        m_orders[6] = m_table.addOrder(
            {[](const WorkTable::Record& r) { return core::Key(absVariation(r)); }, false,
             [](const WorkTable::Record& r) { return r.logical(kActive); }});
        // Order 7 starts with no words and is redefined by filter() each time a new filter is
        // entered.
        m_orders[7] = m_table.addOrder(filterOrder({}));
        m_table.reserve(int(m_data.rows.size()));
        // kIndex stores the row's position in m_data.rows, which copyResults uses to find the row
        // again after the orders have moved the records.
        for (std::size_t i = 0; i < m_data.rows.size(); ++i) {
            const CostRow& r = m_data.rows[i];
            m_table.append({{kCode, r.code},
                            {kFormula, r.formula},
                            {kDescription, r.description},
                            {kFormulaDescription, r.formulaDescription},
                            {kOld, r.oldCost},
                            {kActive, r.active},
                            {kIndex, double(i)}});
        }
        const core::Picture money = core::Picture::parse(QStringLiteral("@E 999,999.9999"));
        const core::Picture percent = core::Picture::parse(QStringLiteral("@E 999,999.99"));
        m_list
            .column(QStringLiteral("A Código    Frm Producto                               Costo "
                                   "Actual    Calculado  Variación  error"),
                    [money, percent](const WorkTable::Record& r) -> QString {
                        // A record with no code draws as a blank line.
                        if (r.text(kCode).isEmpty()) return QString();
                        const double old = r.number(kOld);
                        // The shown variation keeps its sign, while orders 5 and 6 sort by its
                        // absolute value, so -30% sorts after +20%.
                        const double variation =
                            old == 0 ? 0.0 : (r.number(kNew) - old) / old * 100.0;
                        return (r.logical(kActive) ? QStringLiteral("* ") : QStringLiteral("  ")) +
                               r.padded(kCode) + QLatin1Char(' ') + r.padded(kFormula) +
                               QLatin1Char(' ') +
                               r.text(kDescription).leftJustified(38, u' ', true) +
                               QLatin1Char(' ') + money.formatNumber(old, 4) +
                               money.formatNumber(r.number(kNew), 4) + QLatin1Char(' ') +
                               percent.formatNumber(variation, 2) + QStringLiteral("% ") +
                               (r.text(kNote).isEmpty() ? QStringLiteral("     ")
                                                        : QStringLiteral("ERROR"));
                    })
            .colors(QStringLiteral("w/b,+w/bg"))
            .typeAhead(30, true)
            .onSettle([this](console::Browse&) {
                // Each time the cursor settles, the current row's formula description is written
                // on row 31.
                m_con.write(31, 1, m_table.text(kFormulaDescription).leftJustified(98, u' ', true),
                            attr("+g/b"));
            });
    }

    // Calculates every row, showing the code and description of each row the walk takes up,
    // and copies the results into the work table.
    void calculate() {
        // The start time comes from the session's clock, and the elapsed seconds are taken before
        // the end box, so the time the user spends reading that box is not counted.
        const QDateTime started = m_s.clock().now();
        console::MSG(m_con, QStringLiteral("Calculando costos..."));
        showNow();
        qint64 seconds = 0;
        {
            // The last row stays in view under the end box.
            RowProgress progress(m_con);
            // The callback receives each row as calculateCosts reaches it and only passes it to
            // the progress line.
            calculateCosts(m_data, m_rates, [&progress](const CostRow& r) {
                progress.show(r.code + QLatin1Char(' ') + r.description);
            });
            // Copies the results into the work table while the progress row is still shown, before
            // its scope ends.
            copyResults();
            seconds = started.secsTo(m_s.clock().now());
            console::MSGBOX2(m_con, QStringLiteral("Proceso de calcular costos terminado"));
        }
        console::MSGBOX2(m_con, QStringLiteral("Tiempo de proceso: ") + QString::number(seconds) +
                                    QStringLiteral(" segundos"));
        console::MSG(m_con);
    }

    void run() {
        // Everything from row 2 to the bottom is cleared before the title and frame are drawn. The
        // sheet opens in order 5, sorted by variation.
        m_con.clear(2, 0, m_con.rows() - 1, 99, attr("+g/b"));
        console::TITULO(m_con, QStringLiteral("Calculo de costos"));
        setOrder(5);
        drawFrame();
        for (;;) {
            const int k = m_con.inkey();
            // Orders 1, 2 and 7 are keyed by code or description; these are the only ones where
            // typed characters go to the browse's search.
            const bool textOrder = m_order == 1 || m_order == 2 || m_order == 7;
            const bool typed = (k >= 32 && k <= 122) || k == 164 || k == 165 ||
                               k == console::key::Backspace || k == console::key::Del;
            // Typed text searches the text orders only: the cost orders have numeric keys.
            if (k != console::key::Space || !m_list.searchText().isEmpty()) {
                if ((!typed || textOrder) && m_list.handleKey(k)) {
                    // A key the browse used may have changed the search text, so the search line
                    // is redrawn.
                    drawSearch();
                    continue;
                }
            }
            switch (k) {
            case console::key::Esc:
                if (leave()) return;
                break;
            case console::key::Enter:
                if (!m_table.text(kCode).isEmpty()) {
                    // After the formula screen closes, the list is refreshed and the frame redrawn
                    // even when rereadFormulas returns false. The whole screen is repainted
                    // because the other screen drew over it.
                    common::openScreen(m_con, m_s, entries::ORVAN_FORMULAS, m_table.text(kCode),
                                       m_table.padded(kFormula), false);
                    // The costs follow the formula as it is now, before anything is saved.
                    if (rereadFormulas(m_s, m_data)) calculate();
                    m_list.refreshAll();
                    drawFrame();
                }
                break;
            case console::key::Space:
                if (!m_table.text(kNote).isEmpty()) console::MSGBOX2(m_con, m_table.text(kNote));
                break;
            case console::key::F2:
                // Switching order clears the search and any filter text and moves to the top.
                setOrder(6);
                break;
            case console::key::F3:
                common::INFOCALCULOCOSTOS(m_s);
                break;
            case console::key::F4:
                // The rates may have been edited, so every row is recalculated each time, even if
                // nothing changed.
                VERMONEDAS(m_con, m_rates);
                // The saved costs follow the rates the save stores.
                calculate();
                m_list.refreshAll();
                drawFrame();
                break;
            case console::key::F5:
                // F5 steps through orders 1 to 5 and back to 1. From 4 it goes to 5; from 5, 6 or
                // 7 it goes to 1.
                setOrder(m_order >= 1 && m_order <= 4 ? m_order + 1 : 1);
                break;
            case console::key::F8:
                save();
                break;
            case console::key::F10:
                filter();
                break;
            case console::key::F11:
                // Like Enter, F11 does nothing on a record with no code.
                if (!m_table.text(kCode).isEmpty()) common::COMPARACALCULOFORMULA(m_s);
                break;
            default:
                break;
            }
        }
    }

private:
    // Builds order 7: description order, keeping only records whose description contains every
    // word in the list.
    WorkTable::OrderDefinition filterOrder(QStringList words) {
        return {m_table.fieldsKey({kDescription}, true), false,
                [words = std::move(words)](const WorkTable::Record& r) {
                    return core::containsEveryWord(r.text(kDescription), words);
                }};
    }

    // Walks the records by record number, so the active order does not matter, and restores the
    // table's saved state afterwards. The cursor and order are as before, but every record's kOld,
    // kNew, kCalculated and kNote are refreshed from m_data.rows.
    void copyResults() {
        const WorkTable::State at = m_table.state();
        for (int rec = 1; rec <= m_table.lastRec(); ++rec) {
            m_table.goTo(rec);
            // kIndex was stored as a double; it is cast back to the position it came from.
            const CostRow& r = m_data.rows[std::size_t(m_table.number(kIndex))];
            m_table.replace({{kOld, r.oldCost},
                             {kNew, r.newCost.toDouble()},
                             {kCalculated, r.calculated},
                             {kNote, r.note}});
        }
        m_table.restore(at);
    }

    // The number of rows at the top right, ending in the screen's last column: the work rows, or
    // the rows saved so far.
    void drawCount(qint64 rows) {
        const QString count =
            QStringLiteral("Registros= ") +
            core::Picture::parse(QStringLiteral("@E 999,999,999")).formatNumber(double(rows), 0);
        // The text's width is subtracted from the column count so the text ends in the last column
        // whatever its length.
        m_con.write(2, m_con.cols() - int(count.size()), count, attr("+g/b"));
    }

    void drawFrame() {
        drawCount(m_table.lastRec());
        // The column of the current order.
        static const int columns[] = {0, 2, 16, 55, 69, 82, 82, 16};
        // Row 4 is blanked first so the previous order's arrow does not remain.
        m_con.write(4, 0, QString(100, u' '), attr("+g/b"));
        m_con.write(4, columns[m_order], QString(2, QChar(console::glyph::ArrowDown)),
                    attr("+gr/b"));
        console::MSG(m_con,
                     QStringLiteral("[Espacio]Ver [Enter]Fórmula [F2]Activos [F4]Monedas [F5]Orden "
                                    "[F8]Grabar [F10]Filtrar [F11]Comparar"),
                     35);
        m_list.draw();
        drawSearch();
    }

    void drawSearch() {
        m_con.write(
            33, 1,
            QString(QStringLiteral("Buscar: ") + m_list.searchText().leftJustified(30, u' ')),
            attr("+g/b"));
        // The filter text is drawn at the same place filter() edits it, columns 50 onwards of row
        // 33.
        m_con.write(33, 50, QString(QStringLiteral("Filtro: ") + m_filter.leftJustified(30, u' ')),
                    attr("+g/b"));
    }

    void setOrder(int order) {
        m_order = order;
        m_table.setOrder(m_orders[order]);
        m_list.clearSearch();
        // Every order but 7 drops the filter text, so the filter shown on row 33 matches the
        // active order.
        if (order != 7) m_filter.clear();
        m_list.goTop();
        drawFrame();
    }

    void filter() {
        console::Form form(m_con);
        // The form edits the filter in place on row 33. Its check accepts only non-blank text and
        // otherwise shows a message.
        form.text(QStringLiteral("FILTRO"), 33, 50, QStringLiteral("Filtro: "), m_filter)
            .length(30)
            .check([this](console::Form& f) {
                return !f.text(QStringLiteral("FILTRO")).trimmed().isEmpty() ||
                       console::MSGBOX2(m_con, QStringLiteral("Filtro no puede quedar vacío"));
            });
        // Leaving with Esc or with the text unchanged keeps the current order. Only the search
        // line, which the form drew over, is redrawn.
        if (!form.run() || !form.changed()) {
            drawSearch();
            return;
        }
        m_filter = form.text(QStringLiteral("FILTRO")).trimmed();
        // Words are split on spaces with empty parts dropped, so "TUBO  PVC" becomes ["TUBO",
        // "PVC"] and a record must contain both.
        m_table.redefineOrder(m_orders[7], filterOrder(m_filter.split(u' ', Qt::SkipEmptyParts)));
        m_order = 7;
        m_table.setOrder(m_orders[7]);
        m_list.clearSearch();
        m_list.goTop();
        drawFrame();
    }

    // The period of a save: the year, then the month; nothing after Esc.
    std::optional<std::pair<int, int>> askPeriod() {
        // The defaults come from 30 days before today. This is the previous month on every day but
        // the 31st, when it is the 1st of the same month.
        const QDate ago = m_s.clock().today().addDays(-30);
        // The area under the box is saved and restored on every path, including Esc.
        const console::ScreenArea under = m_con.save(10, 30, 28, 70);
        console::BOX(m_con, 10, 30, 28, 70);
        m_con.write(10, 32, QStringLiteral("Costos correspondientes a:"));
        console::Form year(m_con);
        year.number(QStringLiteral("ANO"), 11, 32, QStringLiteral("Año:"), ago.year(),
                    QStringLiteral("9999"))
            .check([this](console::Form& f) {
                const double y = f.number(QStringLiteral("ANO"));
                return (y >= 1000 && y <= 9999) ||
                       console::MSGBOX2(m_con, QStringLiteral("Año no válido"));
            });
        std::optional<std::pair<int, int>> period;
        if (year.run()) {
            console::PickList months(m_con, 13, 32, 24, 68);
            months.lines(core::MESES());
            const int month = months.run(ago.month());
            // The pair holds the month first, then the year; save passes them to saveCosts in that
            // order. A pick result of 0 or less leaves the period empty.
            if (month > 0) period = std::make_pair(month, int(year.number(QStringLiteral("ANO"))));
        }
        m_con.restore(under);
        return period;
    }

    void save() {
        // The description order is set before the confirmation, so even a cancelled save leaves
        // the sheet in order 2 at the top.
        setOrder(2);
        if (!console::CONFIRMA(m_con,
                               QStringLiteral("Confirma grabar costos calculados de todos los "
                                              "productos")))
            return;
        if (!console::PASSROOT(m_con, m_s)) return;
        const std::optional<std::pair<int, int>> period = askPeriod();
        if (!period) return;
        bool saved = false;
        {
            RowProgress progress(m_con);
            // During the save the count at the top right shows the rows saved so far, starting
            // from 0.
            drawCount(0);
            // The three callbacks show saveCosts' messages, the description of each row it writes,
            // and the running row count, repainting after each message and count.
            saved = saveCosts(m_s, m_data, m_rates, period->first, period->second,
                              {[this](const QString& message) {
                                   console::MSG(m_con, message);
                                   showNow();
                               },
                               [&progress](const CostRow& r) { progress.show(r.description); },
                               [this](std::size_t rows) {
                                   drawCount(qint64(rows));
                                   showNow();
                               }});
        }
        if (!saved) {
            // After a failed save the frame is redrawn, which puts the work table's record count
            // back in place of the saved count.
            drawFrame();
            return;
        }
        // Only a successful save sets m_saved, which lets leave() exit after a single
        // confirmation.
        m_saved = true;
        // The results are copied from m_data again after the save, and the list returns to the top
        // of order 2.
        copyResults();
        m_list.goTop();
        drawFrame();
        console::MSGBOX2(m_con, QStringLiteral("Proceso de grabar costos terminado"));
    }

    bool leave() {
        // Before any successful save, leaving needs a warning and a second confirmation. Refusing
        // it shows how to save and keeps the screen open.
        if (m_saved)
            return console::CONFIRMA(m_con, QStringLiteral("Desea salir de tabla de costos"));
        console::MSGBOX2(m_con, QStringLiteral("ADVERTENCIA: No se han grabado los costos"));
        if (console::CONFIRMA(m_con, QStringLiteral("Desea salir de la tabla sin grabar los costos "
                                                    "calculados")))
            return true;
        console::MSGBOX2(m_con,
                         QStringLiteral("Para grabar los costos calculados debe pulsar <F8>"));
        return false;
    }

    console::Console& m_con;
    common::Session& m_s;
    CostData m_data;
    CurrencyArray m_rates;
    WorkTable m_table;
    console::Browse m_list;
    // The order handles, indexed 1 to 7. m_order is the number of the active order and indexes the
    // arrow column in drawFrame.
    int m_orders[8] = {};
    int m_order = 1;
    QString m_filter;
    bool m_saved = false;
};

} // namespace

void ORVAN_CALC_COSTOS(console::Console& con, common::Session& s) {
    // Runs before the confirmation, so it happens even if the user then declines.
    common::COMPARARCOSTOSINSUMOS(s);
    if (!console::CONFIRMA(con, QStringLiteral("Confirma calcular costos de productos"))) return;
    // The whole screen and the current colour are saved here and restored at the end, whether or
    // not the cost data could be read.
    const console::ScreenArea screen = con.saveScreen();
    const QString colours = con.setColor(QStringLiteral("w/b"));
    CurrencyArray rates = MONEDAS(s);
    console::MSG(con, QStringLiteral("Creando tablas de productos..."));
    showNow();
    // When readCostData returns nothing, no sheet is built and the screen is only restored.
    std::optional<CostData> data = readCostData(s);
    if (data) {
        CostScreen screenOf(con, s, std::move(*data), std::move(rates));
        // Every row is calculated once before the sheet is first drawn; the progress row appears
        // over the calling screen.
        screenOf.calculate();
        screenOf.run();
    }
    con.setColor(colours);
    con.restore(screen);
}

} // namespace products
