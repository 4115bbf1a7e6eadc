/*
 * Runs the voucher report window: a frame of filters, a grid of the vouchers found and a tab of
 * six grids, namely the rows of the selected voucher and five summaries. Each search copies the
 * filters into m_searched. It fills the voucher grid, loads the first voucher's rows and rebuilds
 * every summary from that same filter. Selecting another voucher reloads only the rows tab. The
 * voucher grid's menu confirms or annuls the selected voucher and recolours its state cell. The
 * item grids' menus open the stock report. INFORMEVALES refuses a second copy of the window, picks
 * the default dates, applies the caller's filters and runs one search before showing the window.
 */
#include "production/screens/voucher_report_window.h"

#include "common/screens/entries.h"
#include "common/screens/screen_registry.h"
#include "common/window/grid.h"
#include "common/window/kit.h"
#include "production/services/voucher_lookups.h"
#include "production/services/voucher_report.h"
#include "production/services/vouchers.h"
#include "stock/screens/window_parts.h"

#include <QGroupBox>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTabWidget>

#include <functional>

namespace production {

namespace {

using window::GridColumn;
using namespace stock::parts;

// Quantity pictures: the wider one for voucher and item quantities, the narrower one for the
// operator/activity summary; the two points pictures differ only in the Z flag, which only the
// voucher rows' points column uses.
const QString kQuantityPicture = QStringLiteral("@E 999,999,999,999.99");
const QString kShareQuantityPicture = QStringLiteral("@E 9,999,999,999.99");
const QString kPointsPicture = QStringLiteral("@E 999,999,999.9999");
const QString kRowPointsPicture = QStringLiteral("@EZ 999,999,999.9999");
// Shorthands for the right-aligned numeric columns built below.
constexpr auto kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr auto kNumber = GridColumn::Kind::Number;

// A read-only, right-aligned numeric column; the picture defaults to the wide quantity one.
GridColumn quantityColumn(const QString& heading, int width,
                          const QString& picture = kQuantityPicture) {
    return {heading, width, kNumber, kRight, false, picture};
}
// The 120-wide "Puntaje" column, kept to 4 decimals; the rows tab passes kRowPointsPicture, the
// operator summaries take the default.
GridColumn pointsColumn(const QString& picture = kPointsPicture) {
    GridColumn c{QStringLiteral("Puntaje"), 120, kNumber, kRight, false, picture};
    c.decimals = 4;
    return c;
}
// A 10-wide hidden text column; the item grids put the element type code here at column kItemType,
// where addStockEntry reads it back.
GridColumn hiddenColumn(const QString& heading) {
    return {heading, 10, GridColumn::Kind::Text, {}, true};
}

// Selects the entry with that key, adding one when the list does not hold it (an inactive
// operator or activity given by the caller still filters).
void selectKey(QComboBox* c, const QVariant& key, const QString& caption) {
    // An added entry goes at the end, so its index is count() - 1; for example preset(7, ...) with
    // no warehouse 7 listed appends "Bodega 7" with key 7, and filter() then reads 7 from
    // currentData().
    int at = c->findData(key);
    if (at < 0) {
        c->addItem(caption, key);
        at = c->count() - 1;
    }
    c->setCurrentIndex(at);
}

// Owns the dialog by value and parents every widget to it; the field pointers stay valid for the
// dialog's life and are null only before the constructor sets them.
class ReportWindow {
public:
    // The columns the menus read.
    enum VoucherColumn { VNumber, VDate, VEntered, VWarehouse, VCode, VFormula, VState = 10 };
    // The item grids: the type code hidden first, the item's code and formula side by side.
    static constexpr int kItemType = 0;
    // The code column of each item grid; addStockEntry reads the formula at the next column, for
    // example in the rows tab code 2 ("Código") and formula 3 ("Frm"), and in the product summary
    // code 1 and formula 2.
    enum RowColumn { RCode = 2 };
    enum ProductColumn { PCode = 1 };
    enum RequirementColumn { QCode = 2 };

    // Builds the filter frame, the voucher grid, its menu, the six tab grids and the signal
    // connections; from and to become the pickers' starting dates. The column lists must keep the
    // order the enums above name, since the menus read cells by those indices.
    ReportWindow(console::Console& con, common::Session& s, QDate from, QDate to)
        : m_con(con), m_s(s),
          m_w(kVoucherReportWindow, QStringLiteral("Informe Vales de Producción"), QSize(1155, 650),
              true) {
        m_w.setFont(window::kitFont(window::Face::Arial, 9));
        auto* frame = new QGroupBox(&m_w);
        frame->setGeometry(5, 2, 1145, 96);
        label(QStringLiteral("Fecha"), frame, 10, 8, 90);
        // Index 0 filters on the voucher date and index 1 on the entry date; filter() sets byEntry
        // only for index 1.
        m_dateKind =
            combo(QStringLiteral("cmb_fecha"),
                  {QStringLiteral("de Vale"), QStringLiteral("de Ingreso")}, frame, 10, 24, 95);
        label(QStringLiteral("Desde"), frame, 110, 8, 100);
        m_from = datePicker(QStringLiteral("dtp_desde"), from, frame, 110, 24);
        label(QStringLiteral("Hasta"), frame, 215, 8, 100);
        m_to = datePicker(QStringLiteral("dtp_hasta"), to, frame, 215, 24);
        label(QStringLiteral("Bodega"), frame, 320, 8, 150);
        m_warehouse = combo(QStringLiteral("cmb_bodega"), {}, frame, 320, 24, 150);
        // Key 0 stands for every warehouse; filter() passes that 0 on as the warehouse.
        m_warehouse->addItem(QStringLiteral("TODAS"), 0);
        for (const VoucherWarehouse& w : voucherWarehouses(s, WarehouseOrder::Name))
            m_warehouse->addItem(w.name, w.number);
        label(QStringLiteral("Producto"), frame, 475, 8, 220);
        m_product = textBox(QStringLiteral("txt_producto"), frame, 475, 24, 220, 50);
        label(QStringLiteral("Código"), frame, 700, 8, 85);
        m_code = textBox(QStringLiteral("txt_codigo"), frame, 700, 24, 85, 9, true);
        label(QStringLiteral("Fórmula"), frame, 790, 8, 50);
        m_formula = textBox(QStringLiteral("txt_formula"), frame, 790, 24, 45, 3, true);
        label(QStringLiteral("Nº Pedido"), frame, 840, 8, 100);
        m_note = textBox(QStringLiteral("txt_pedido"), frame, 840, 24, 100, 10);
        // Only up to ten digits can be typed, so filter() can turn the text into a number; an
        // empty box gives 0.
        m_note->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9]{0,10}")), m_note));
        m_note->setAlignment(Qt::AlignRight);

        label(QStringLiteral("Operario"), frame, 10, 50, 200);
        m_operator = combo(QStringLiteral("cmb_operario"), {}, frame, 10, 66, 200);
        m_operator->addItem(QStringLiteral("TODOS"), 0);
        for (const VoucherChoice& c : voucherOperators(s))
            m_operator->addItem(c.name, c.key.toInt());
        label(QStringLiteral("Actividad"), frame, 215, 50, 255);
        m_activity = combo(QStringLiteral("cmb_actividad"), {}, frame, 215, 66, 255);
        // An empty key means any activity; the real activity keys are kept as strings.
        m_activity->addItem(QStringLiteral("TODAS"), QString());
        for (const VoucherChoice& c : voucherActivities(s))
            m_activity->addItem(c.name, c.key);
        label(QStringLiteral("Requerim."), frame, 475, 50, 220);
        m_requirement = textBox(QStringLiteral("txt_requerim"), frame, 475, 66, 220, 50);
        label(QStringLiteral("Estado"), frame, 700, 50, 135);
        m_state = combo(QStringLiteral("cmb_estado"), {}, frame, 700, 66, 135);
        m_state->addItem(QStringLiteral("TODOS"), QString());
        // Each of the three states is shown by its name and keyed by its raw code, so preset can
        // match either form.
        for (const char* st : {kVoucherEntered, kVoucherConfirmed, kVoucherAnnulledState})
            m_state->addItem(voucherStateName(QString::fromLatin1(st)), QString::fromLatin1(st));
        QPushButton* find =
            button(QStringLiteral("btn_buscar"), QStringLiteral("Buscar"), frame, 1055, 22, 80);
        QPushButton* leave =
            button(QStringLiteral("btn_salir"), QStringLiteral("Salir"), frame, 1055, 62, 80);

        m_vouchers = grid(QStringLiteral("grd_vales"), &m_w, 5, 102, 1145, 230);
        m_vouchers->setColumns({
            {QStringLiteral("Nº Vale"), 60, kNumber},
            {QStringLiteral("Fecha"), 80, GridColumn::Kind::Date},
            {QStringLiteral("Ingreso"), 130},
            {QStringLiteral("Bod"), 40, kNumber},
            {QStringLiteral("Código"), 75},
            {QStringLiteral("Frm"), 35},
            {QStringLiteral("Descripción"), 260},
            {QStringLiteral("Nº Pedido"), 75, kNumber},
            {QStringLiteral("Unid"), 40},
            quantityColumn(QStringLiteral("Cantidad"), 110),
            {QStringLiteral("Estado"), 85},
            quantityColumn(QStringLiteral("Stock"), 110),
        });
        // Both entries act on the selected voucher row and do nothing when none is selected.
        m_vouchers->addMenuEntry(QStringLiteral("Confirmar Vale de Producción"),
                                 [this] { confirmSelected(); });
        m_vouchers->addMenuEntry(QStringLiteral("Anular    Vale de Producción"),
                                 [this] { annulSelected(); });
        m_vouchers->addMenuEntry(QStringLiteral("Informe de Stock"), [this] {
            const int row = m_vouchers->selectedRow();
            if (row < 0) return;
            // The voucher's own product, always of type "P", in that voucher's warehouse.
            stockReport(QStringLiteral("P"), m_vouchers->value(row, VCode).toString(),
                        m_vouchers->value(row, VFormula).toString(),
                        static_cast<int>(m_vouchers->value(row, VWarehouse).toInt()));
        });
        m_vouchers->addMenuSeparator();
        m_vouchers->addExportEntries(QStringLiteral("Informe Vales"));
        m_vouchers->setUi(s.ui());

        // Every page is a holder widget with one grid, added to this tab widget in the order built
        // below.
        m_pages = new QTabWidget(&m_w);
        m_pages->setObjectName(QStringLiteral("tab_informe"));
        m_pages->setGeometry(5, 336, 1145, 309);
        m_rows = page(QStringLiteral("grd_requerim"), QStringLiteral("Requerimientos"));
        m_rows->setColumns({
            hiddenColumn(QStringLiteral("TipoPrd")),
            {QStringLiteral("Tipo"), 70},
            {QStringLiteral("Código"), 75},
            {QStringLiteral("Frm"), 35},
            {QStringLiteral("Descripción"), 300},
            {QStringLiteral("Unid"), 40},
            quantityColumn(QStringLiteral("Cantidad"), 130),
            {QStringLiteral("Operario"), 220},
            pointsColumn(kRowPointsPicture),
        });
        // The rows tab reports stock in the warehouse of the selected voucher, or 0 when no
        // voucher is selected.
        addStockEntry(m_rows, RCode, [this] {
            const int voucher = m_vouchers->selectedRow();
            return voucher < 0 ? 0
                               : static_cast<int>(m_vouchers->value(voucher, VWarehouse).toInt());
        });
        m_rows->addMenuSeparator();
        m_rows->addExportEntries(QStringLiteral("Detalle Vale"));

        m_products =
            page(QStringLiteral("grd_resumenProductos"), QStringLiteral("Resumen Producción"));
        m_products->setColumns({
            hiddenColumn(QStringLiteral("TipoPrd")),
            {QStringLiteral("Código"), 75},
            {QStringLiteral("Frm"), 35},
            {QStringLiteral("Descripción"), 300},
            {QStringLiteral("Unid"), 40},
            quantityColumn(QStringLiteral("Cantidad"), 130),
        });
        // The summaries were built from m_searched, so their stock report uses the warehouse of
        // the last search and not the combo's current choice.
        addStockEntry(m_products, PCode, [this] { return m_searched.warehouse; });
        m_products->addMenuSeparator();
        m_products->addExportEntries(QStringLiteral("Resumen Produccion"));

        m_requirements =
            page(QStringLiteral("grd_resumenRequerim"), QStringLiteral("Resumen Requerimientos"));
        m_requirements->setColumns({
            hiddenColumn(QStringLiteral("TipoPrd")),
            {QStringLiteral("Tipo"), 70},
            {QStringLiteral("Código"), 75},
            {QStringLiteral("Frm"), 35},
            {QStringLiteral("Descripción"), 300},
            {QStringLiteral("Unid"), 40},
            quantityColumn(QStringLiteral("Cantidad"), 130),
        });
        addStockEntry(m_requirements, QCode, [this] { return m_searched.warehouse; });
        m_requirements->addMenuSeparator();
        m_requirements->addExportEntries(QStringLiteral("Resumen Requerimientos"));

        m_activities =
            page(QStringLiteral("grd_resumenActividad"), QStringLiteral("Resumen Actividades"));
        m_activities->setColumns({
            {QStringLiteral("Código"), 75},
            {QStringLiteral("Descripción"), 300},
            {QStringLiteral("Unid"), 40},
            quantityColumn(QStringLiteral("Cantidad"), 130),
        });
        m_activities->addExportEntries(QStringLiteral("Resumen Actividades"));

        m_operators =
            page(QStringLiteral("grd_resumenOperario"), QStringLiteral("Resumen Operarios"));
        m_operators->setColumns({{QStringLiteral("Operario"), 250}, pointsColumn()});
        m_operators->addExportEntries(QStringLiteral("Resumen Operarios"));

        m_operatorActivities = page(QStringLiteral("grd_resumenOperarioActividad"),
                                    QStringLiteral("Resumen Operarios/Actividades"));
        m_operatorActivities->setColumns({
            {QStringLiteral("Operario"), 250},
            {QStringLiteral("Actividad"), 300},
            quantityColumn(QStringLiteral("Cantidad"), 130, kShareQuantityPicture),
            pointsColumn(),
        });
        m_operatorActivities->addExportEntries(QStringLiteral("Resumen Operarios Actividades"));

        // "Buscar" and Enter in any of the five text boxes run the same search; "Salir" accepts
        // the dialog.
        QObject::connect(find, &QPushButton::clicked, &m_w, [this] { search(); });
        QObject::connect(leave, &QPushButton::clicked, &m_w, &QDialog::accept);
        for (QLineEdit* t : {m_product, m_code, m_formula, m_requirement, m_note})
            QObject::connect(t, &QLineEdit::returnPressed, &m_w, [this] { search(); });
        // Only user selection changes reach fillRows here; search() blocks this signal and calls
        // fillRows itself.
        QObject::connect(m_vouchers, &window::Grid::rowSelected, &m_w,
                         [this](int row) { fillRows(row); });
    }

    // Sets the caller's filters before the first search; a 0 or blank argument leaves the control
    // as built. Code and formula are trimmed and upper-cased like filter() does; product words and
    // the order note are not set.
    void preset(int warehouse, const QString& code, const QString& formula, int operatorNumber,
                const QString& activity, const QString& state, const QString& requirement) {
        if (warehouse != 0)
            selectKey(m_warehouse, warehouse,
                      QStringLiteral("Bodega ") + QString::number(warehouse));
        m_code->setText(code.trimmed().toUpper());
        m_formula->setText(formula.trimmed().toUpper());
        if (operatorNumber != 0)
            selectKey(m_operator, operatorNumber,
                      QStringLiteral("Operario ") + QString::number(operatorNumber));
        if (!activity.trimmed().isEmpty())
            selectKey(m_activity, activity.trimmed(), activity.trimmed());
        if (!state.trimmed().isEmpty()) {
            const int byKey = m_state->findData(state.trimmed());
            const int byName = m_state->findText(state.trimmed(), Qt::MatchFixedString);
            if (byKey >= 0 || byName >= 0) m_state->setCurrentIndex(byKey >= 0 ? byKey : byName);
        }
        m_requirement->setText(requirement.trimmed());
    }

    // Searches first so the window opens already showing results for the preset filters.
    void run() {
        search();
        window::runWindow(m_w);
    }

private:
    // The holder has no parent until addTab reparents it into the tab widget, which then owns it
    // and its grid.
    window::Grid* page(const QString& name, const QString& caption) {
        auto* holder = new QWidget;
        window::Grid* g = grid(name, holder, 2, 2, 1135, 278);
        g->setUi(m_s.ui());
        m_pages->addTab(holder, caption);
        return g;
    }

    // Reads the filters as the controls now show them; code and formula are trimmed and
    // upper-cased, the word filters are passed untrimmed, and an empty order note becomes 0.
    VoucherFilter filter() const {
        VoucherFilter f;
        f.byEntry = m_dateKind->currentIndex() == 1;
        f.from = m_from->date();
        f.to = m_to->date();
        f.warehouse = m_warehouse->currentData().toInt();
        f.productWords = m_product->text();
        f.code = m_code->text().trimmed().toUpper();
        f.formula = m_formula->text().trimmed().toUpper();
        f.operatorNumber = m_operator->currentData().toInt();
        f.activity = m_activity->currentData().toString();
        f.state = m_state->currentData().toString();
        f.requirementWords = m_requirement->text();
        f.note = m_note->text().trimmed().toLongLong();
        return f;
    }

    // BUSCARVALES: the vouchers, the rows of the first, the five summaries.
    void search() {
        m_searched = filter();
        m_s.ui().progressOpen(QStringLiteral("Sistema ORVAN"), QStringLiteral("Procesando..."));
        const auto lines = findVouchers(m_s, m_searched);
        std::vector<QVariantList> rows;
        // A failed read leaves rows empty, which clears the grid, skips the detail load and leaves
        // every summary empty.
        if (lines) {
            rows.reserve(lines->size());
            for (const VoucherLine& l : *lines)
                rows.push_back({l.number, l.date, l.entered, l.warehouse, l.code, l.formula,
                                l.description, l.note, l.unit, l.quantity,
                                voucherStateName(l.state), l.stock});
        }
        {
            // Without the blocker setRows and setSelectedRow would emit rowSelected and load
            // details while the progress window is open, and fillRows below would load them a
            // second time.
            const QSignalBlocker block(m_vouchers);
            m_vouchers->setRows(rows);
            for (int r = 0; r < m_vouchers->rowCount(); ++r)
                paintState(r);
            m_vouchers->setSelectedRow(rows.empty() ? -1 : 0);
        }
        m_s.ui().progressClose();
        // Loads the first voucher's rows, or just clears the rows tab when nothing was found.
        fillRows(rows.empty() ? -1 : 0);
        fillSummaries(!rows.empty());
    }

    // Colours by the displayed state name: confirmed blue, annulled red, and an entered voucher
    // keeps the default colour.
    void paintState(int row) {
        const QString state = m_vouchers->value(row, VState).toString();
        if (state == voucherStateName(QString::fromLatin1(kVoucherConfirmed)))
            m_vouchers->setCellColours(row, VState, Qt::blue);
        else if (state == voucherStateName(QString::fromLatin1(kVoucherAnnulledState)))
            m_vouchers->setCellColours(row, VState, Qt::red);
    }

    void fillRows(int row) {
        // Cleared first, so an unselected row or a failed read leaves an empty tab and no stale
        // rows.
        m_rows->clearRows();
        if (row < 0) return;
        const auto details =
            DETALLEVALE(m_s, static_cast<int>(m_vouchers->value(row, VNumber).toInt()));
        if (!details) return;
        std::vector<QVariantList> rows;
        for (const VoucherDetail& d : *details)
            rows.push_back({d.type, voucherElementTypeName(d.type, d.code), d.code, d.formula,
                            d.description, d.unit, d.quantity, d.operatorName, d.points});
        m_rows->setRows(rows);
    }

    // Each summary under its own progress window; one that cannot be read stays empty. Nothing
    // is asked when no voucher was found.
    void fillSummaries(bool found) {
        // All five grids are cleared before any query, so a search that finds nothing leaves no
        // summary from an earlier search.
        for (window::Grid* g :
             {m_products, m_requirements, m_activities, m_operators, m_operatorActivities})
            g->clearRows();
        if (!found) return;
        summary(m_products, "Generando resumen producción...", [this] {
            std::vector<QVariantList> rows;
            // A summary whose read fails gives no rows, so only that grid stays empty.
            if (const auto r = productSummary(m_s, m_searched))
                for (const ProductSummary& p : *r)
                    rows.push_back({QStringLiteral("P"), p.code, p.formula, p.description, p.unit,
                                    p.quantity});
            return rows;
        });
        summary(m_requirements, "Generando resumen requerimientos...", [this] {
            std::vector<QVariantList> rows;
            if (const auto r = requirementSummary(m_s, m_searched))
                for (const RequirementSummary& q : *r)
                    rows.push_back({q.type, voucherElementTypeName(q.type, q.code), q.code,
                                    q.formula, q.description, q.unit, q.quantity});
            return rows;
        });
        summary(m_activities, "Generando resumen actividades...", [this] {
            std::vector<QVariantList> rows;
            if (const auto r = activitySummary(m_s, m_searched))
                for (const ActivitySummary& a : *r)
                    rows.push_back({a.code, a.description, a.unit, a.quantity});
            return rows;
        });
        summary(m_operators, "Generando resumen operarios...", [this] {
            std::vector<QVariantList> rows;
            if (const auto r = operatorSummary(m_s, m_searched))
                for (const OperatorSummary& o : *r)
                    rows.push_back({operatorName(o.name, o.operatorNumber), o.points});
            return rows;
        });
        summary(m_operatorActivities, "Generando resumen operarios y actividades...", [this] {
            std::vector<QVariantList> rows;
            if (const auto r = operatorActivitySummary(m_s, m_searched))
                for (const OperatorActivitySummary& o : *r)
                    rows.push_back({operatorName(o.name, o.operatorNumber),
                                    o.activityName.isEmpty() ? o.activity : o.activityName,
                                    o.quantity, o.points});
            return rows;
        });
    }

    // Runs fill between opening and closing the progress window, so the window stays up while that
    // summary is read.
    template <class Fill> void summary(window::Grid* g, const char* text, Fill fill) {
        m_s.ui().progressOpen(QStringLiteral("Sistema ORVAN"), QString::fromUtf8(text));
        g->setRows(fill());
        m_s.ui().progressClose();
    }

    // An operator missing from the operator table is shown by number.
    static QString operatorName(const QString& name, int number) {
        // For example an empty name with number 12 shows "12".
        return name.isEmpty() ? QString::number(number) : name;
    }

    // The state cell changes only when the confirmation succeeds; the rest of the row is not read
    // again.
    void confirmSelected() {
        const int row = m_vouchers->selectedRow();
        if (row < 0) return;
        if (!confirmVoucher(m_s, static_cast<int>(m_vouchers->value(row, VNumber).toInt()))) return;
        m_vouchers->setValue(row, VState, voucherStateName(QString::fromLatin1(kVoucherConfirmed)));
        paintState(row);
    }

    // Same as confirmSelected, through ANULARVALEPRODUC and the annulled state.
    void annulSelected() {
        const int row = m_vouchers->selectedRow();
        if (row < 0) return;
        if (!ANULARVALEPRODUC(m_s, static_cast<int>(m_vouchers->value(row, VNumber).toInt())))
            return;
        m_vouchers->setValue(row, VState,
                             voucherStateName(QString::fromLatin1(kVoucherAnnulledState)));
        paintState(row);
    }

    // "Informe de Stock" of an item grid's selected row, nothing for an activity.
    void addStockEntry(window::Grid* g, int codeColumn, std::function<int()> warehouse) {
        // g and the warehouse function are copied into the entry, so the entry keeps working after
        // this call returns.
        g->addMenuEntry(QStringLiteral("Informe de Stock"), [this, g, codeColumn, warehouse] {
            const int row = g->selectedRow();
            if (row < 0) return;
            const QString type = g->value(row, kItemType).toString();
            const QString code = g->value(row, codeColumn).toString();
            // Activities have no stock, so rows whose type name is "Actividad" open nothing.
            if (voucherElementTypeName(type, code) == QLatin1String("Actividad")) return;
            // The formula is always taken from the column right after the code.
            stockReport(type, code, g->value(row, codeColumn + 1).toString(), warehouse());
        });
    }

    // Opens the stock report screen for that item with both dates left invalid.
    void stockReport(const QString& type, const QString& code, const QString& formula,
                     int warehouse) {
        common::openScreen(m_con, m_s, entries::INFORMESTOCK, type, code, formula, warehouse,
                           QDate(), QDate());
    }

    console::Console& m_con;
    common::Session& m_s;
    window::KitDialog m_w;
    VoucherFilter m_searched; // the filter of the last search, which the summaries repeat
    QComboBox* m_dateKind = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QComboBox* m_warehouse = nullptr;
    QLineEdit* m_product = nullptr;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_formula = nullptr;
    QLineEdit* m_note = nullptr;
    QComboBox* m_operator = nullptr;
    QComboBox* m_activity = nullptr;
    QLineEdit* m_requirement = nullptr;
    QComboBox* m_state = nullptr;
    window::Grid* m_vouchers = nullptr;
    QTabWidget* m_pages = nullptr;
    window::Grid* m_rows = nullptr;
    window::Grid* m_products = nullptr;
    window::Grid* m_requirements = nullptr;
    window::Grid* m_activities = nullptr;
    window::Grid* m_operators = nullptr;
    window::Grid* m_operatorActivities = nullptr;
};

} // namespace

// Returns at once when the report window is already open. Otherwise the range defaults to the
// first day of the month that held the day 60 days ago, through the last day of the current month,
// so it spans at least 61 days; for example, with today the 10th, the day 60 days back lies two
// months earlier and the range starts on the 1st of that month.
void INFORMEVALES(console::Console& con, common::Session& s, QDate from, QDate to, int warehouse,
                  const QString& code, const QString& formula, int operatorNumber,
                  const QString& activity, const QString& state, const QString& requirement) {
    if (window::alreadyOpen(s.ui(), kVoucherReportWindow)) return;
    const QDate today = s.clock().now().date();
    const QDate earlier = today.addDays(-60);
    ReportWindow w(con, s, from.isValid() ? from : QDate(earlier.year(), earlier.month(), 1),
                   to.isValid() ? to : QDate(today.year(), today.month(), today.daysInMonth()));
    w.preset(warehouse, code, formula, operatorNumber, activity, state, requirement);
    w.run();
}

} // namespace production
