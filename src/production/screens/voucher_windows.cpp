/*
 * Runs the production voucher entry window, in which each voucher is a row of m_items shown in a
 * product grid, together with an activity grid that flattens every row's activities and a
 * requirements grid with the needs of pending rows. Each of the product and requirement grids has
 * a pair of stock panels: stock per warehouse and stock in other companies. Every fill call
 * rebuilds its grid from m_items, and m_activityRows maps each activity grid row back to its item
 * and activity. PROCESOVALES reads the rows kept last time and calls restore before run. Closing
 * the window or changing company hands the rows to GRABARPENDIENTES to keep them.
 */
#include "production/screens/voucher_windows.h"

#include "common/screens/entries.h"
#include "common/screens/screen_registry.h"
#include "common/services/companions.h"
#include "common/window/grid.h"
#include "common/window/kit.h"
#include "production/screens/voucher_dialogs.h"
#include "production/services/voucher_lookups.h"
#include "production/services/vouchers.h"
#include "stock/screens/quick_transfer_windows.h"
#include "stock/screens/window_parts.h"

#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabWidget>

#include <functional>
#include <utility>

namespace production {

namespace {

using window::GridColumn;
using namespace stock::parts;

// Grey marks rows that can no longer be edited (annulled products, activities of rows that are not
// pending); light green marks the pending activities of the selected product.
const QColor kGreyText(128, 128, 128);
const QColor kGreyBack(224, 224, 224);
const QColor kLightGreen(204, 255, 204);

// The window itself: leaving it first keeps the pending rows; when that fails the user may stay.
class ClosingDialog : public window::KitDialog {
public:
    using KitDialog::KitDialog;
    // Called from reject, which covers Escape and closing the window; a false result keeps the
    // dialog open, and an empty function lets it close.
    std::function<bool()> beforeClose;
    void reject() override {
        if (beforeClose && !beforeClose()) return;
        KitDialog::reject();
    }
};

// Keeps the three grids, the requirement combo and both pairs of stock panels in step with
// m_items; grid row r of the products and combo entry r + 1 both stand for m_items[r].
class VoucherWindow {
public:
    // The order must match the columns set in buildProducts and the list built in fillProducts,
    // since values are read and written by these indexes.
    enum ProductColumn { PCode, PFormula, PDescription, PUnit, PQuantity, PDate, PState, PNumber };
    // Matches the columns of buildActivities and the row list of fillActivities; ACode holds the
    // activity code that the activity report reads.
    enum ActivityColumn {
        AItem,
        ACode,
        AProduct,
        AActivity,
        AOperator,
        ASpecification,
        AStart,
        AEnd,
        AOperators,
        ASpecCode,
        APerUnit,
        AState
    };
    // StockColumn indexes the grids made by stockGrid (Nº, Bodega, Stock) and CompanyColumn those
    // of companyGrid; transfer reads SNumber and SStock from a stock panel.
    enum StockColumn { SNumber, SName, SStock };
    enum CompanyColumn { CCompany, CNumber, CName, CStock };
    // Indexes read from the requirements grid: RType "P" marks a product, and RRequired minus
    // RBalance gives the quantity addMissing proposes.
    enum RequirementColumn { RType, RCode, RFormula, RDescription, RUnit, RRequired, RBalance };

    // fillWarehouses leaves no warehouse selected, so warehouse() is 0 until restore or the user
    // picks one.
    VoucherWindow(console::Console& con, common::Session& s)
        : m_con(con), m_s(s),
          m_w(kVoucherWindow, QStringLiteral("Ingreso de Vales de Producción - ") + s.user.empresa,
              QSize(1200, 680), true) {
        m_w.setFont(window::kitFont(window::Face::Arial, 9));
        // The dialog is a member of this object, so the captured this stays valid for as long as
        // the dialog can call it.
        m_w.beforeClose = [this] { return keepPending(); };
        label(QStringLiteral("Bodega"), &m_w, 10, 10, 50);
        m_warehouse = combo(QStringLiteral("cmb_bodegas"), {}, &m_w, 60, 8, 220);
        QPushButton* refreshButton = button(QStringLiteral("btn_actualizaStk"),
                                            QStringLiteral("Actualizar Stock"), &m_w, 300, 6, 120);
        QPushButton* add = button(QStringLiteral("btn_nuevoVale"), QStringLiteral("Nuevo Vale"),
                                  &m_w, 430, 6, 110);
        QPushButton* company = button(QStringLiteral("btn_cambiarEmpresa"),
                                      QStringLiteral("Cambiar de Empresa"), &m_w, 550, 6, 140);

        // The signal connections below are made only after the grids exist and the warehouses are
        // filled, so building and filling fire no recompute on half-built widgets.
        buildProducts();
        buildActivities();
        buildRequirements();
        fillWarehouses();

        // A new warehouse changes the requirements and the yellow row of the product stock panel;
        // the requirement panels follow only if recompute moves their selected row.
        QObject::connect(m_warehouse, &QComboBox::currentIndexChanged, &m_w, [this] {
            recompute();
            fillProductPanels();
        });
        QObject::connect(refreshButton, &QPushButton::clicked, &m_w, [this] { refresh(); });
        QObject::connect(add, &QPushButton::clicked, &m_w, [this] { newVoucher({}); });
        QObject::connect(company, &QPushButton::clicked, &m_w, [this] { changeCompany(); });
        // Insert adds a voucher from anywhere in the window, not only from the product grid.
        auto* insert = new QShortcut(QKeySequence(Qt::Key_Insert), &m_w);
        insert->setContext(Qt::WindowShortcut);
        QObject::connect(insert, &QShortcut::activated, &m_w, [this] { newVoucher({}); });
    }

    // Shows the pending rows kept by the user.
    void restore(const std::optional<PendingVouchers>& pending) {
        // The rows are replaced as a whole; with nothing kept the window starts empty.
        m_items.clear();
        if (pending) {
            // Blocked so that choosing the kept warehouse does not recompute against the rows
            // being replaced; the requirements are computed once at the end.
            const QSignalBlocker block(m_warehouse);
            const int at = m_warehouse->findData(pending->warehouse);
            // A kept warehouse of 0, or one no longer in the list, leaves the combo with no
            // selection.
            if (pending->warehouse != 0 && at >= 0) m_warehouse->setCurrentIndex(at);
            m_items = pending->items;
        }
        // Products come first, then activities, then the combo, because the combo entries follow
        // m_items. An unchanged combo index emits no change signal, so index 0 calls recompute
        // directly, and any other index reaches recompute through the signal.
        fillProducts();
        fillActivities();
        fillCombo();
        if (!m_items.empty()) m_products->setSelectedRow(0);
        // The requirements of every pending row first.
        if (m_requirementChoice->currentIndex() == 0)
            recompute();
        else
            m_requirementChoice->setCurrentIndex(0);
    }

    void run() { window::runWindow(m_w); }

private:
    // ---- building ----

    void buildProducts() {
        // Product rows can only be edited in the Cantidad and Fecha columns; what an edit changes
        // in m_items is handled by productEdited.
        m_products = voucherGrid(QStringLiteral("grd_productos"), &m_w, 10, 40, 765, 125, m_s.ui());
        m_products->setColumns({
            {QStringLiteral("Código"), 75},
            {QStringLiteral("Fórmula"), 50},
            {QStringLiteral("Descripción"), 250},
            {QStringLiteral("Unid"), 40},
            quantityColumn(QStringLiteral("Cantidad"), 110, true),
            {QStringLiteral("Fecha"), 85, GridColumn::Kind::Date, {}, false, {}, {}, true},
            {QStringLiteral("Estado"), 90},
            {QStringLiteral("Vale"), 60, GridColumn::Kind::Number, {}, true},
        });
        // Only pending rows are editable; saved and annulled rows, and row numbers outside
        // m_items, are refused.
        m_products->setEditGate([this](int row, int) { return pendingRow(row); });
        QObject::connect(m_products, &window::Grid::rowSelected, &m_w,
                         [this](int row) { selectProduct(row); });
        QObject::connect(m_products, &window::Grid::cellEdited, &m_w,
                         [this](int row, int column) { productEdited(row, column); });
        // The shortcut is scoped to the grid and its children, so Delete elsewhere in the window
        // does not annul a row.
        auto* del = new QShortcut(QKeySequence(Qt::Key_Delete), m_products);
        del->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(del, &QShortcut::activated, &m_w,
                         [this] { annulPending(m_products->selectedRow()); });
        // Captions are UTF-8 literals with accents, so they are read with fromUtf8.
        const auto entry = [this](const char* caption, std::function<void()> action) {
            m_products->addMenuEntry(QString::fromUtf8(caption), std::move(action));
        };
        entry("Agregar Item (Nuevo Vale de Producción)", [this] { newVoucher({}); });
        entry("Duplicar Item", [this] { duplicate(); });
        entry("Anular Item (Vale de Producción sin grabar)",
              [this] { annulPending(m_products->selectedRow()); });
        m_products->addMenuSeparator();
        entry("Grabar Vale de Producción Seleccionado", [this] { saveSelected(); });
        // saveAll(true) walks from the first row to the last, and saveAll(false) from the last to
        // the first.
        entry("Grabar Vales Pendientes (Descendente)", [this] { saveAll(true); });
        entry("Grabar Vales Pendientes (Ascendente)", [this] { saveAll(false); });
        m_products->addMenuSeparator();
        entry("Eliminar Vale de Producción grabado", [this] { annulSaved(); });
        entry("Eliminar Vale indicando número", [this] { annulByNumber(); });
        m_products->addMenuSeparator();
        const auto missing = [this] { m_s.ui().infoBox(QStringLiteral("Falta implementar")); };
        entry("Sugerir Vales de Producción", missing);
        entry("Grabar Grupo de Productos", missing);
        entry("Admin. Grupos de  Productos", missing);
        m_products->addMenuSeparator();
        // Each report uses the selected product row and does nothing when none is selected.
        entry("Ver Informe de Vales: Producto", [this] {
            if (const VoucherItem* i = currentItem())
                voucherReport(i->product, i->formula, 0, QString(), QString());
        });
        entry("Ver informe Vales: Requerimiento", [this] {
            if (const VoucherItem* i = currentItem())
                voucherReport(QString(), QString(), 0, QString(), i->description);
        });
        entry("Ver Informe Stock", [this] {
            if (const VoucherItem* i = currentItem())
                stockReport(QStringLiteral("P"), i->product, i->formula);
        });

        m_productTabs = new QTabWidget(&m_w);
        m_productTabs->setObjectName(QStringLiteral("tab_stkProduc"));
        m_productTabs->setGeometry(785, 34, 405, 131);
        // The product stock panel shows the Nº column, while the requirement stock panel hides it.
        m_productStock = stockGrid(QStringLiteral("grd_stock"), m_productTabs, false);
        m_productCompanies = companyGrid(QStringLiteral("grd_stockEmpPrd"), m_productTabs);
        // The transfer moves the selected product, from the warehouse selected in this panel.
        m_productStock->addMenuEntry(QStringLiteral("Crear Transferencia de Stock"),
                                     [this] { transfer(m_productStock, currentProductItem()); });
        m_productStock->addMenuEntry(QStringLiteral("Crear/Solicitar Ajuste de Inventario"),
                                     [this] { common::notAvailable(m_s); });
        m_productStock->addMenuEntry(QStringLiteral("Ver Solicitudes Pendientes"),
                                     [this] { common::notAvailable(m_s); });
    }

    void buildActivities() {
        label(QStringLiteral("Actividades"), &m_w, 10, 170, 100);
        // The Item column is the 1-based product row, so several activity rows share one value.
        m_activities =
            voucherGrid(QStringLiteral("grd_actividades"), &m_w, 10, 188, 1180, 170, m_s.ui());
        m_activities->setColumns({
            {QStringLiteral("Item"), 30, GridColumn::Kind::Number, {}, true},
            {QStringLiteral("Cod.Actividad"), 75, GridColumn::Kind::Text, {}, true},
            {QStringLiteral("Producto"), 280},
            {QStringLiteral("Actividad"), 250},
            {QStringLiteral("Operario"), 200},
            {QStringLiteral("Especificación"), 180},
            {QStringLiteral("H.Inicio"), 60},
            {QStringLiteral("H.Final"), 60},
            {QStringLiteral("Operarios"), 60, GridColumn::Kind::Text, {}, true},
            {QStringLiteral("Cod.Esp"), 40, GridColumn::Kind::Text, {}, true},
            {QStringLiteral("Consumo"), 60, GridColumn::Kind::Number, {}, true},
            {QStringLiteral("Estado"), 90},
        });
        // Activities change only through the EDITARACTIVIDAD dialog that editActivity opens, never
        // by inline editing.
        m_activities->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // The column of the double click is dropped; the whole row is edited.
        QObject::connect(m_activities, &QTableWidget::cellDoubleClicked, &m_w,
                         [this](int row) { editActivity(row); });
        // Both the main Return key and the keypad Enter open the selected activity.
        for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
            auto* enter = new QShortcut(QKeySequence(key), m_activities);
            enter->setContext(Qt::WidgetWithChildrenShortcut);
            QObject::connect(enter, &QShortcut::activated, &m_w,
                             [this] { editActivity(m_activities->selectedRow()); });
        }
        m_activities->addMenuEntry(QStringLiteral("Ver informe Vales: Actividad"), [this] {
            const int row = m_activities->selectedRow();
            if (row >= 0)
                voucherReport(QString(), QString(), 0, m_activities->value(row, ACode).toString(),
                              QString());
        });
        // The operator report needs exactly one operator number on the activity; rows with none or
        // with several are refused.
        m_activities->addMenuEntry(QStringLiteral("Ver informe Vales: Operario"), [this] {
            const int row = m_activities->selectedRow();
            if (row < 0) return;
            const VoucherActivity& a = activityAt(row);
            if (a.operators.size() != 1) {
                m_s.ui().stopBox(QStringLiteral("Debe ser un operario"));
                return;
            }
            voucherReport(QString(), QString(), a.operators.front(), QString(), QString());
        });
    }

    void buildRequirements() {
        label(QStringLiteral("Requerimientos"), &m_w, 10, 368, 100);
        // Entry 0 stands for all pending rows, and entry n for m_items[n - 1].
        m_requirementChoice = combo(QStringLiteral("cmb_productos"), {}, &m_w, 110, 364, 320);
        QPushButton* all = button(QStringLiteral("btn_reqTodos"),
                                  QStringLiteral("Todos los requerimientos"), &m_w, 440, 362, 180);
        m_requirements =
            voucherGrid(QStringLiteral("grd_insumos"), &m_w, 10, 394, 765, 276, m_s.ui());
        setRequirementColumns(m_requirements);
        m_requirements->setEditTriggers(QAbstractItemView::NoEditTriggers);
        QObject::connect(m_requirementChoice, &QComboBox::currentIndexChanged, &m_w,
                         [this] { recompute(); });
        // Returns to entry 0, which recomputes through the combo's change signal unless the index
        // is already 0.
        QObject::connect(all, &QPushButton::clicked, &m_w,
                         [this] { m_requirementChoice->setCurrentIndex(0); });
        // Only the requirement panels follow the selected requirement; the requirements themselves
        // stay.
        QObject::connect(m_requirements, &window::Grid::rowSelected, &m_w,
                         [this] { fillRequirementPanels(); });
        m_requirements->addMenuEntry(QStringLiteral("Agregar a Vales de Producción"),
                                     [this] { addMissing(); });
        m_requirements->addMenuEntry(QStringLiteral("Ver informe Vales: Producto"), [this] {
            const int row = m_requirements->selectedRow();
            if (row < 0) return;
            // Only rows of type "P" are products with a code and formula that the product report
            // can take.
            if (m_requirements->value(row, RType).toString() != QLatin1String("P")) {
                m_s.ui().stopBox(QStringLiteral("Debe ser un producto"));
                return;
            }
            voucherReport(m_requirements->value(row, RCode).toString(),
                          m_requirements->value(row, RFormula).toString(), 0, QString(), QString());
        });
        m_requirements->addMenuEntry(QStringLiteral("Ver informe Vales: Requerimiento"), [this] {
            const int row = m_requirements->selectedRow();
            if (row >= 0)
                voucherReport(QString(), QString(), 0, QString(),
                              m_requirements->value(row, RDescription).toString());
        });
        m_requirements->addMenuEntry(QStringLiteral("Ver Informe Stock"), [this] {
            const int row = m_requirements->selectedRow();
            if (row >= 0)
                stockReport(m_requirements->value(row, RType).toString(),
                            m_requirements->value(row, RCode).toString(),
                            m_requirements->value(row, RFormula).toString());
        });

        m_requirementTabs = new QTabWidget(&m_w);
        m_requirementTabs->setObjectName(QStringLiteral("tab_stkInsumos"));
        m_requirementTabs->setGeometry(785, 388, 405, 282);
        // Requirement stock hides the Nº column; transfer still reads it by SNumber.
        m_requirementStock = stockGrid(QStringLiteral("grd_stockReq"), m_requirementTabs, true);
        m_requirementCompanies = companyGrid(QStringLiteral("grd_stockEmp"), m_requirementTabs);
        m_requirementStock->addMenuEntry(
            QStringLiteral("Crear Transferencia entre bodegas"),
            [this] { transfer(m_requirementStock, currentRequirementItem()); });
        m_requirementStock->addMenuEntry(QStringLiteral("Crear Ajuste de Inventario"),
                                         [this] { common::notAvailable(m_s); });
        m_requirementStock->addMenuEntry(QStringLiteral("Ver Solicitudes Pendientes"),
                                         [this] { common::notAvailable(m_s); });
    }

    // The grid is made without a parent and handed to the tab widget, which takes it as a page.
    window::Grid* stockGrid(const QString& name, QTabWidget* tabs, bool numberHidden) {
        window::Grid* g = voucherGrid(name, nullptr, 0, 0, 0, 0, m_s.ui());
        g->setColumns({
            {QStringLiteral("Nº"), 35, GridColumn::Kind::Number, {}, numberHidden},
            {QStringLiteral("Bodega"), 190},
            quantityColumn(QStringLiteral("Stock"), 120),
        });
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tabs->addTab(g, QStringLiteral("Stock"));
        return g;
    }

    // Column order matches CompanyColumn; the Nº column is hidden.
    window::Grid* companyGrid(const QString& name, QTabWidget* tabs) {
        window::Grid* g = voucherGrid(name, nullptr, 0, 0, 0, 0, m_s.ui());
        g->setColumns({
            {QStringLiteral("Emp"), 40},
            {QStringLiteral("Nº"), 35, GridColumn::Kind::Number, {}, true},
            {QStringLiteral("Bodega"), 170},
            quantityColumn(QStringLiteral("Stock"), 120),
        });
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Transfers between companies are made elsewhere.
        g->addMenuEntry(QStringLiteral("Crear Transferencia entre empresas"), [] {});
        tabs->addTab(g, QStringLiteral("Stock Empresas"));
        return g;
    }

    // Signals are blocked and the selection is cleared at the end, so filling never recomputes and
    // warehouse() is 0 afterwards.
    void fillWarehouses() {
        const QSignalBlocker block(m_warehouse);
        m_warehouse->clear();
        for (const VoucherWarehouse& w : voucherWarehouses(m_s))
            m_warehouse->addItem(w.name, w.number);
        m_warehouse->setCurrentIndex(-1);
    }

    // ---- the model shown ----

    int warehouse() const {
        // 0 stands for "no warehouse": recompute then shows no requirements, and fillPanels
        // highlights no row.
        return m_warehouse->currentIndex() < 0 ? 0 : m_warehouse->currentData().toInt();
    }

    // Bounds are checked here, so the edit gate and saveAll can pass any row number.
    bool pendingRow(int row) const {
        return row >= 0 && row < static_cast<int>(m_items.size()) &&
               m_items[static_cast<std::size_t>(row)].pending();
    }

    // The pointer lives only until m_items next grows, because push_back may reallocate the
    // vector.
    VoucherItem* currentItem() {
        const int row = m_products->selectedRow();
        if (row < 0 || row >= static_cast<int>(m_items.size())) return nullptr;
        return &m_items[static_cast<std::size_t>(row)];
    }

    // at throws on an out-of-range grid row, so callers check the row first.
    VoucherActivity& activityAt(int gridRow) {
        const auto [item, activity] = m_activityRows.at(static_cast<std::size_t>(gridRow));
        return m_items[item].activities[activity];
    }

    // The rows follow m_items in order, so grid row r shows m_items[r].
    void fillProducts() {
        std::vector<QVariantList> rows;
        for (const VoucherItem& i : m_items)
            rows.push_back({i.product, i.formula, i.description, i.unit, i.quantity, i.date,
                            i.state, i.number});
        {
            // Blocked so that replacing the rows emits no cellEdited or rowSelected back into this
            // class.
            const QSignalBlocker block(m_products);
            m_products->setRows(rows);
        }
        for (int r = 0; r < m_products->rowCount(); ++r) {
            const QString state = m_items[static_cast<std::size_t>(r)].state;
            // Annulled rows are grey throughout; otherwise only the Estado cell is coloured, blue
            // for saved and red for the rest.
            if (state == QLatin1String(kVoucherAnnulled))
                m_products->setRowColours(r, kGreyText, kGreyBack);
            else
                m_products->setCellColours(r, PState,
                                           state == QLatin1String(kVoucherSaved) ? QColor(Qt::blue)
                                                                                 : QColor(Qt::red));
        }
    }

    // Flattens all activities. Items with 2 and 3 activities give five rows, m_activityRows (0,0),
    // (0,1), (1,0), (1,1), (1,2), and Item values 1, 1, 2, 2, 2.
    void fillActivities() {
        const int current = m_products->selectedRow();
        std::vector<QVariantList> rows;
        m_activityRows.clear();
        for (std::size_t n = 0; n < m_items.size(); ++n) {
            const VoucherItem& i = m_items[n];
            for (std::size_t k = 0; k < i.activities.size(); ++k) {
                const VoucherActivity& a = i.activities[k];
                QStringList numbers;
                for (const int o : a.operators)
                    numbers << QString::number(o);
                rows.push_back({static_cast<int>(n) + 1, a.activity, i.description, a.activityName,
                                a.operatorName, a.specificationName,
                                a.start.isEmpty() ? QStringLiteral("  :  ") : a.start,
                                a.end.isEmpty() ? QStringLiteral("  :  ") : a.end,
                                numbers.join(QLatin1Char(',')), a.specification, a.perUnit,
                                i.state});
                m_activityRows.emplace_back(n, k);
            }
        }
        const QSignalBlocker block(m_activities);
        m_activities->setRows(rows);
        // The selection is cleared on every refill; editActivity and newVoucher select a row again
        // afterwards.
        m_activities->setSelectedRow(-1);
        for (int r = 0; r < m_activities->rowCount(); ++r) {
            const std::size_t item = m_activityRows[static_cast<std::size_t>(r)].first;
            // Rows of items that are not pending are grey; the pending rows of the selected
            // product are light green.
            if (!m_items[item].pending())
                m_activities->setRowColours(r, kGreyText, kGreyBack);
            else if (static_cast<int>(item) == current)
                m_activities->setRowColours(r, QColor(), kLightGreen);
        }
    }

    // Blocked, so the caller must recompute. The old index is kept when it still exists: index 3
    // with only two items (count 3) falls back to 0.
    void fillCombo() {
        const QSignalBlocker block(m_requirementChoice);
        const int at = m_requirementChoice->currentIndex();
        m_requirementChoice->clear();
        m_requirementChoice->addItem(QStringLiteral("Todos (Vales Pendientes)"));
        for (const VoucherItem& i : m_items)
            m_requirementChoice->addItem(i.description);
        m_requirementChoice->setCurrentIndex(at >= 0 && at < m_requirementChoice->count() ? at : 0);
    }

    // The requirements of the combo's choice in the chosen warehouse.
    void recompute() {
        const int w = warehouse();
        const int choice = m_requirementChoice->currentIndex();
        std::vector<VoucherItem> items;
        if (choice <= 0) {
            for (const VoucherItem& i : m_items)
                if (i.pending()) items.push_back(i);
        } else if (choice - 1 < static_cast<int>(m_items.size())) {
            items.push_back(m_items[static_cast<std::size_t>(choice - 1)]);
        }
        const int before = m_requirements->selectedRow();
        std::vector<VoucherRequirement> requirements;
        if (w != 0 && !items.empty()) requirements = INSUMOS(m_s, w, items);
        showRequirements(m_requirements, requirements);
        if (m_requirements->selectedRow() != before) fillRequirementPanels();
    }

    // ---- stock panels ----

    std::optional<stock::Item> currentProductItem() const {
        const int row = m_products->selectedRow();
        if (row < 0 || row >= static_cast<int>(m_items.size())) return std::nullopt;
        const VoucherItem& i = m_items[static_cast<std::size_t>(row)];
        return stock::Item::product(i.product, i.formula);
    }

    // Built from the type, code and formula stored in the requirement row.
    std::optional<stock::Item> currentRequirementItem() const {
        const int row = m_requirements->selectedRow();
        if (row < 0) return std::nullopt;
        return stock::Item::fromStored(m_requirements->value(row, RType).toString(),
                                       m_requirements->value(row, RCode).toString(),
                                       m_requirements->value(row, RFormula).toString());
    }

    // Both panels are cleared first, so with no item they stay empty. Each warehouse holding the
    // item is listed, and the voucher warehouse is yellow.
    void fillPanels(window::Grid* here, window::Grid* companies,
                    const std::optional<stock::Item>& item) {
        here->clearRows();
        companies->clearRows();
        if (!item) return;
        const int w = warehouse();
        for (const WarehouseStock& b : itemStock(m_s, *item)) {
            const int at = here->addRow({b.number, b.name, b.stock});
            if (b.number == w && w != 0) here->setRowColours(at, QColor(), Qt::yellow);
        }
        // When no company list comes back, the companies panel stays empty; an empty list shows a
        // single yellow "Sin stock" row.
        const std::optional<std::vector<CompanyStock>> others = otherCompaniesStock(m_s, *item);
        if (!others) return;
        for (const CompanyStock& c : *others)
            companies->addRow({c.company, c.number, c.name, c.stock});
        if (others->empty())
            companies->setRowColours(
                companies->addRow({QString(), 0, QStringLiteral("Sin stock"), QVariant()}),
                QColor(), Qt::yellow);
    }

    void fillProductPanels() {
        fillPanels(m_productStock, m_productCompanies, currentProductItem());
    }
    void fillRequirementPanels() {
        fillPanels(m_requirementStock, m_requirementCompanies, currentRequirementItem());
    }

    // The four panels again and the requirements of the combo's choice.
    void refresh() {
        // fillRequirementPanels runs after recompute so it reads the new requirement rows even
        // when the selected index stayed the same.
        fillProductPanels();
        recompute();
        fillRequirementPanels();
    }

    // ---- events ----

    void selectProduct(int row) {
        fillProductPanels();
        fillActivities();
        if (row >= 0 && row + 1 < m_requirementChoice->count())
            m_requirementChoice->setCurrentIndex(row + 1);
    }

    // Only quantity and date are copied back into m_items; edits in other columns are not stored.
    void productEdited(int row, int column) {
        if (!pendingRow(row)) return;
        VoucherItem& i = m_items[static_cast<std::size_t>(row)];
        if (column == PQuantity) i.quantity = m_products->value(row, PQuantity).toDouble();
        if (column == PDate) i.date = m_products->value(row, PDate).toDate();
        recompute();
    }

    // Adds pending rows with their activities; the index of the first, -1 when none was added.
    int addItems(std::vector<VoucherItem> items) {
        // ACTIVIDADES gives one activity list per item, in the same order; when it gives nothing,
        // no row is added.
        const std::optional<std::vector<std::vector<VoucherActivity>>> activities =
            ACTIVIDADES(m_s, items);
        if (!activities) return -1;
        const int first = static_cast<int>(m_items.size());
        for (std::size_t n = 0; n < items.size(); ++n) {
            // Every added row starts pending with number 0, even when its fields come from another
            // row.
            items[n].state = QString::fromLatin1(kVoucherPending);
            items[n].number = 0;
            items[n].activities = (*activities)[n];
            m_items.push_back(std::move(items[n]));
        }
        fillProducts();
        fillCombo();
        // The first new row is selected, so the caller can find it at the returned index.
        m_products->setSelectedRow(first);
        return first;
    }

    // Linear search over the mapping; -1 when the item has no activities, which ends newVoucher
    // without an edit.
    int firstActivityRow(int item) const {
        for (std::size_t r = 0; r < m_activityRows.size(); ++r)
            if (static_cast<int>(m_activityRows[r].first) == item) return static_cast<int>(r);
        return -1;
    }

    // Runs AGREGARPRODUCTO, adds the rows, edits the first activity and offers to save. Stopping
    // at any step leaves the row pending in the grid.
    void newVoucher(const AddProductDefaults& defaults) {
        const AddedProducts added = AGREGARPRODUCTO(m_s, warehouse(), defaults, &m_w);
        if (added.items.empty()) return;
        const int row = addItems(added.items);
        if (row < 0) return;
        const int activity = firstActivityRow(row);
        if (activity < 0) return;
        m_activities->setSelectedRow(activity);
        // Evaluated in order: the save question appears only after a confirmed edit, and the
        // refresh happens only when a number came back.
        if (editActivity(activity) && m_s.ui().yesNo(QStringLiteral("Grabar Vale de Producción")) &&
            save(row, true) > 0)
            refresh();
    }

    // The selected row's product, formula, quantity and date become the defaults of the new
    // voucher dialog; the pointer is read before any row is added.
    void duplicate() {
        const VoucherItem* i = currentItem();
        if (!i) return;
        newVoucher({i->product, i->formula, i->quantity, i->date});
    }

    // A copy is edited, so cancelling the dialog leaves the activity as it was; the result is
    // written back through activityAt.
    bool editActivity(int gridRow) {
        if (gridRow < 0 || gridRow >= static_cast<int>(m_activityRows.size())) return false;
        const std::size_t item = m_activityRows[static_cast<std::size_t>(gridRow)].first;
        if (!m_items[item].pending()) return false;
        VoucherActivity edited = activityAt(gridRow);
        if (!EDITARACTIVIDAD(m_s, m_items[item], edited, &m_w)) return false;
        activityAt(gridRow) = std::move(edited);
        // Refilling clears the activity selection, so the edited row is selected again.
        fillActivities();
        m_activities->setSelectedRow(gridRow);
        return true;
    }

    // GRABARVALE of one row; the number saved, 0 when nothing was.
    int save(int row, bool messages) {
        if (row < 0 || row >= static_cast<int>(m_items.size())) return 0;
        // With messages false, as in saveAll, per-row messages are left out; askOrderNote is
        // passed for GRABARVALE to call as it needs.
        const int number = GRABARVALE(m_s, warehouse(), m_items[static_cast<std::size_t>(row)],
                                      messages, [] { return askOrderNote(); });
        // Both grids are refilled after each attempt, whether it succeeded or not.
        fillProducts();
        fillActivities();
        return number;
    }

    void saveSelected() {
        if (save(m_products->selectedRow(), true) > 0) refresh();
    }

    // Only pending rows are tried; failures are reported once at the end, and the panels are
    // refreshed once if anything was saved.
    void saveAll(bool firstToLast) {
        const int count = static_cast<int>(m_items.size());
        int saved = 0;
        bool failed = false;
        for (int n = 0; n < count; ++n) {
            const int row = firstToLast ? n : count - 1 - n;
            if (!pendingRow(row)) continue;
            if (save(row, false) > 0)
                ++saved;
            else
                failed = true;
        }
        if (failed)
            m_s.ui().stopBox(
                QStringLiteral("Error: No se han podido grabar todos los vales pendientes"));
        if (saved > 0) refresh();
    }

    // Pending rows are annulled only here, in the window; no service is called.
    void annulPending(int row) {
        if (row < 0 || row >= static_cast<int>(m_items.size())) return;
        VoucherItem& i = m_items[static_cast<std::size_t>(row)];
        if (!i.pending()) {
            m_s.ui().stopBox(QStringLiteral("Item debe estar en estado Pendiente"));
            return;
        }
        markAnnulled(i);
        recompute();
    }

    // Clearing the activities removes the row's lines from the activity grid as well.
    void markAnnulled(VoucherItem& i) {
        i.state = QString::fromLatin1(kVoucherAnnulled);
        i.activities.clear();
        fillProducts();
        fillActivities();
    }

    // Only a saved row with a number is annulled, and it is marked only when ANULARVALEPRODUC
    // succeeds.
    void annulSaved() {
        VoucherItem* i = currentItem();
        if (!i || i->state != QLatin1String(kVoucherSaved) || i->number == 0) return;
        if (!ANULARVALEPRODUC(m_s, i->number)) return;
        markAnnulled(*i);
        refresh();
    }

    // 0 from the question means nothing to annul. Every saved row carrying that number is marked,
    // and the refresh happens even when no row matches.
    void annulByNumber() {
        const int number = askVoucherToAnnul();
        if (number == 0 || !ANULARVALEPRODUC(m_s, number)) return;
        for (VoucherItem& i : m_items)
            if (i.number == number && i.state == QLatin1String(kVoucherSaved)) markAnnulled(i);
        refresh();
    }

    // A requirement that is a product, made for what the warehouse lacks.
    void addMissing() {
        const int row = m_requirements->selectedRow();
        if (row < 0) return;
        if (m_requirements->value(row, RType).toString() != QLatin1String("P")) {
            m_s.ui().stopBox(QStringLiteral("Debe ser un producto"));
            return;
        }
        VoucherItem i;
        i.product = m_requirements->value(row, RCode).toString();
        i.formula = m_requirements->value(row, RFormula).toString();
        i.description = m_requirements->value(row, RDescription).toString();
        i.unit = m_requirements->value(row, RUnit).toString();
        // Proposes what is lacking: required 10 and balance 4 give 6; a balance of 12 gives -2,
        // clamped to 0.
        i.quantity = m_requirements->value(row, RRequired).toDouble() -
                     m_requirements->value(row, RBalance).toDouble();
        if (i.quantity < 0) i.quantity = 0;
        i.date = m_s.clock().now().date();
        const int added = addItems({i});
        if (added < 0) return;
        // The new pending row changes the requirements when the combo shows all pending rows.
        recompute();
        m_products->setCurrentCell(added, PQuantity);
        // The quantity cell is opened for editing so the proposal can be corrected at once.
        m_products->editItem(m_products->item(added, PQuantity));
    }

    void voucherReport(const QString& code, const QString& formula, int operatorNumber,
                       const QString& activity, const QString& requirement) {
        // Empty dates, strings and operator 0 leave those filters unset; the warehouse is always
        // the voucher warehouse.
        common::openScreen(m_con, m_s, entries::INFORMEVALES, QDate(), QDate(), warehouse(), code,
                           formula, operatorNumber, activity, QString(), requirement);
    }

    void stockReport(const QString& type, const QString& code, const QString& formula) {
        // The stock report is filtered by type, code and formula, and by the voucher warehouse.
        common::openScreen(m_con, m_s, entries::INFORMESTOCK, type, code, formula, warehouse(),
                           QDate(), QDate());
    }

    // The quick transfer of the item out of the warehouse selected in its panel, of what it holds
    // there, into the voucher warehouse.
    void transfer(window::Grid* panel, const std::optional<stock::Item>& item) {
        const int row = panel->selectedRow();
        if (!item || row < 0) return;
        const std::optional<stock::QuickTransfer> made = stock::TRANSFERBOD(
            m_s, m_s.clock().now().date(), static_cast<int>(panel->value(row, SNumber).toInt()),
            warehouse(), item->typeCode(), item->storedCode(), item->storedFormula(),
            panel->value(row, SStock).toDouble());
        // Panels and requirements are refreshed only when a transfer comes back with state "2".
        if (made && made->state == QLatin1String("2")) refresh();
    }

    // Leaving the window keeps the pending rows; when they cannot be kept the user chooses
    // between staying (and trying again later) and leaving without them.
    bool keepPending() {
        // The warehouse is kept with the rows so restore can select it again.
        if (GRABARPENDIENTES(m_s, warehouse(), m_items)) return true;
        return m_s.ui().yesNo(QStringLiteral(
            "No se han podido guardar los vales pendientes - Desea salir de todos modos ?"));
    }

    void changeCompany() {
        // The rows of this company are kept while the session still works in it; when they
        // cannot be kept the company stays as it is.
        if (!GRABARPENDIENTES(m_s, warehouse(), m_items)) return;
        if (!common::CAMBIAREMPRESA(m_s)) return;
        bool ok = true;
        // When the kept rows cannot be read, the window restores an empty list for the new
        // company.
        const std::optional<PendingVouchers> pending = RECUPERARPENDIENTES(m_s, &ok);
        m_w.setWindowTitle(QStringLiteral("Ingreso de Vales de Producción - ") + m_s.user.empresa);
        // Warehouses are refilled before restore so the kept warehouse can be found in the list.
        fillWarehouses();
        restore(ok ? pending : std::nullopt);
    }

    // Held by reference: the console and session must outlive the window.
    console::Console& m_con;
    common::Session& m_s;
    // Parent of every widget below, which are destroyed with it.
    ClosingDialog m_w;
    // Index n is product grid row n and requirement combo entry n + 1; rows are never removed
    // except by restore.
    std::vector<VoucherItem> m_items;
    // Each activity row: its product row and the activity's place in that row.
    std::vector<std::pair<std::size_t, std::size_t>> m_activityRows;
    // Raw pointers to widgets owned by their Qt parents; all are set during construction.
    QComboBox* m_warehouse = nullptr;
    window::Grid* m_products = nullptr;
    QTabWidget* m_productTabs = nullptr;
    window::Grid* m_productStock = nullptr;
    window::Grid* m_productCompanies = nullptr;
    window::Grid* m_activities = nullptr;
    QComboBox* m_requirementChoice = nullptr;
    window::Grid* m_requirements = nullptr;
    QTabWidget* m_requirementTabs = nullptr;
    window::Grid* m_requirementStock = nullptr;
    window::Grid* m_requirementCompanies = nullptr;
};

} // namespace

// Only one such window is open at a time.
void PROCESOVALES(console::Console& con, common::Session& s) {
    if (window::alreadyOpen(s.ui(), kVoucherWindow)) return;
    // Without the rows kept last time the window does not open: closing it would replace them.
    bool ok = true;
    const std::optional<PendingVouchers> pending = RECUPERARPENDIENTES(s, &ok);
    if (!ok) {
        s.ui().stopBox(QStringLiteral("No se han podido recuperar los vales pendientes"));
        return;
    }
    // The window lives on the stack, and run returns once it is closed.
    VoucherWindow w(con, s);
    w.restore(pending);
    w.run();
}

} // namespace production
