/*
 * Builds two modal stock dialogs: a report listing items with their balance in each warehouse and
 * their movement history, and a movement log that can refresh itself on a timer. INFORMESTOCK and
 * LOGSTOCK return at once if their window is already open. Otherwise they work out a default
 * period, build the window, preset its filters with signals blocked, and run it, searching
 * immediately only when at least two arguments were given. In the report, a search fills the item
 * grid, then fillItem fills the balance and movement grids for the selected row. In the log,
 * MovementLog carries state from a full search to later automatic refreshes.
 */
#include "stock/screens/stock_report_windows.h"

#include "common/screens/entries.h"
#include "common/screens/screen_registry.h"
#include "common/services/permissions.h"
#include "common/window/grid.h"
#include "common/window/kit.h"
#include "stock/screens/window_parts.h"
#include "stock/services/stock_report.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include <optional>
#include <utility>

namespace stock {

namespace {

using window::GridColumn;
using namespace parts;

const QString kStockPicture = QStringLiteral("@E 99,999,999,999.99");
const QString kCostPicture = QStringLiteral("@E 999,999,999.99");
const QString kDocPicture = QStringLiteral("@EZ 99,999,999");
const QString kQuantityPicture = QStringLiteral("@EZ 99,999,999,999.99");
const QString kBalancePicture = QStringLiteral("@E 999,999,999,999.99");
const QColor kBand1(255, 255, 255);
const QColor kBand2(226, 236, 248);
constexpr auto kRight = Qt::AlignRight | Qt::AlignVCenter;

// The warehouse filter: "TODAS" (0), then the active warehouses by name.
QComboBox* warehouseCombo(common::Session& s, QWidget* parent, int x, int y, int w) {
    // Each entry's data is the warehouse number as an int and TODAS carries 0; the windows pass
    // currentData().toInt() on as the warehouse filter.
    QComboBox* c = combo(QStringLiteral("cmb_bodega"), {}, parent, x, y, w);
    c->addItem(QStringLiteral("TODAS"), 0);
    for (const Choice& b : activeWarehouses(s))
        c->addItem(b.name, b.key.toInt());
    return c;
}

ItemKind kindOf(int index) {
    return index == 1 ? ItemKind::Inputs : index == 2 ? ItemKind::Products : ItemKind::All;
}
int kindIndex(const QString& type) {
    const QString t = type.trimmed();
    return t == QLatin1String("I") ? 1 : t == QLatin1String("P") ? 2 : 0;
}

void selectWarehouse(QComboBox* c, int warehouse) {
    // A warehouse not in the combo, for example an inactive one, leaves the current selection
    // unchanged.
    const int at = c->findData(warehouse);
    if (at >= 0) c->setCurrentIndex(at);
}

void notice(common::Session& s, const QString& text) {
    s.ui().msgInfo2(text, QStringLiteral("Sistema"), 1);
}

// The stock report window and its state.
class ReportWindow {
public:
    // The order must match the column list given to setColumns and the row lists built in search,
    // because cells are read back by these indexes.
    enum ItemColumn {
        IType,
        ITypeName,
        ICode,
        IFormula,
        IDescription,
        IUnit,
        IStock,
        ILastCost,
        ITotalCost
    };
    // Same rule for the movement grid: the order must match its setColumns list and the rows built
    // in fillMovements.
    enum MoveColumn {
        MDate,
        MRecorded,
        MUser,
        MWarehouse,
        MDocType,
        MDocNumber,
        MCounterparty,
        MIn,
        MOut,
        MBalance
    };

    ReportWindow(common::Session& s, QDate from, QDate to)
        : m_s(s), m_w(kStockReportWindow, QStringLiteral("Informe Stock - ") + s.user.empresa,
                      QSize(1155, 650), true) {
        m_w.setFont(window::kitFont(window::Face::Arial, 9));
        // Read once when the window opens; every later attempt to show costs is checked against
        // this flag.
        m_costsAllowed =
            common::SISTEMA_PERMITE(s, QStringLiteral("acc_ver_costos"), QString(), false);
        auto* frame = new QGroupBox(&m_w);
        frame->setGeometry(5, 2, 1145, 82);
        label(QStringLiteral("Tipo"), frame, 10, 12, 60);
        m_type =
            combo(QStringLiteral("cmb_tipo"),
                  {QStringLiteral("TODOS"), QStringLiteral("Insumos"), QStringLiteral("Producto")},
                  frame, 10, 30, 90);
        label(QStringLiteral("Stock"), frame, 110, 12, 60);
        m_stock = combo(QStringLiteral("cmb_stock"),
                        {QStringLiteral("TODOS"), QStringLiteral("Con Stock")}, frame, 110, 30, 90);
        // Starts on "Con Stock", so a plain search lists only items with stock unless preset
        // switches it.
        m_stock->setCurrentIndex(1);
        label(QStringLiteral("Producto"), frame, 210, 12, 80);
        m_words = textBox(QStringLiteral("txt_producto"), frame, 210, 30, 200);
        label(QStringLiteral("Código"), frame, 420, 12, 80);
        m_code = textBox(QStringLiteral("txt_codigo"), frame, 420, 30, 90, 9, true);
        label(QStringLiteral("Fórmula"), frame, 520, 12, 60);
        m_formula = textBox(QStringLiteral("txt_formula"), frame, 520, 30, 50, 3, true);
        label(QStringLiteral("Bodega"), frame, 580, 12, 80);
        m_warehouse = warehouseCombo(s, frame, 580, 30, 150);
        label(QStringLiteral("Periodo"), frame, 740, 12, 80);
        m_from = datePicker(QStringLiteral("dpk_desde"), from, frame, 740, 30);
        m_to = datePicker(QStringLiteral("dpk_hasta"), to, frame, 845, 30);
        label(QStringLiteral("Orden Log"), frame, 950, 12, 80);
        m_order = combo(QStringLiteral("cmb_ordenLog"),
                        {QStringLiteral("Fecha Documento"), QStringLiteral("Fecha y Hora Real")},
                        frame, 950, 30, 120);
        m_costs = checkBox(QStringLiteral("chk_verCostos"), QStringLiteral("Ver Costos "), frame,
                           10, 56, 100);
        button(QStringLiteral("btn_cambiarEmpresa"), QStringLiteral("Cambiar Empresa"), &m_w, 850,
               618, 110);
        QPushButton* find =
            button(QStringLiteral("btn_buscar"), QStringLiteral("Buscar"), frame, 1075, 28, 65);
        QPushButton* leave =
            button(QStringLiteral("btn_salir"), QStringLiteral("Salir"), &m_w, 1070, 618, 75);

        m_items = grid(QStringLiteral("grd_items"), &m_w, 5, 90, 760, 260);
        // The cost columns are shown or hidden by showCosts when the Ver Costos box changes.
        m_items->setColumns({
            {QStringLiteral("TipoPrd"), 10, GridColumn::Kind::Text, {}, true},
            {QStringLiteral("Tipo"), 60},
            {QStringLiteral("Código"), 75},
            {QStringLiteral("Frm"), 35},
            {QStringLiteral("Descripción"), 260},
            {QStringLiteral("Unid"), 40},
            {QStringLiteral("Stock"), 120, GridColumn::Kind::Number, kRight, false, kStockPicture},
            {QStringLiteral("Ult.Costo"), 100, GridColumn::Kind::Number, kRight, true,
             kCostPicture},
            {QStringLiteral("Total Costo"), 110, GridColumn::Kind::Number, kRight, true,
             kCostPicture},
        });
        m_items->setHeadingSort(true);
        // The replenishment entry has an empty action, so choosing it does nothing.
        m_items->addMenuEntry(QStringLiteral("Reposición de Insumo"), [] {});
        m_items->addMenuSeparator();
        m_items->addExportEntries(QStringLiteral("Stock"));
        m_items->setUi(s.ui());

        m_balances = grid(QStringLiteral("grd_bodegas"), &m_w, 770, 90, 380, 260);
        m_balances->setColumns({
            {QStringLiteral("Nº"), 40, GridColumn::Kind::Number},
            {QStringLiteral("Bodega"), 190},
            {QStringLiteral("Stock"), 120, GridColumn::Kind::Number, kRight, false, kStockPicture},
        });
        m_balances->addMenuEntry(QStringLiteral("Ver Movimientos de Stock"),
                                 [this] { showWarehouseMovements(); });
        // Each menu entry given this action only shows a notice.
        const auto unavailable = [this] { notice(m_s, QStringLiteral("OPCION NO DISPONIBLE")); };
        m_balances->addMenuEntry(QStringLiteral("Crear/Solicitar Ajuste de Inventario"),
                                 unavailable);
        m_balances->addMenuEntry(QStringLiteral("Ver Solicitudes Pendientes"), unavailable);
        m_balances->addMenuSeparator();
        m_balances->addExportEntries(QStringLiteral("Stock"));
        m_balances->setUi(s.ui());

        m_moves = grid(QStringLiteral("grd_movimientos"), &m_w, 5, 355, 1145, 258);
        m_moves->setColumns({
            {QStringLiteral("Fecha"), 85},
            {QStringLiteral("Ingreso"), 110, GridColumn::Kind::Text, {}, true},
            {QStringLiteral("Usuario"), 80, GridColumn::Kind::Text, {}, true},
            {QStringLiteral("Bodega"), 170},
            {QStringLiteral("Tipo Doc"), 150},
            {QStringLiteral("Nº Doc"), 80, GridColumn::Kind::Number, kRight, false, kDocPicture},
            {QStringLiteral("Cliente/Proveedor/Bodega"), 230},
            {QStringLiteral("Entrada"), 120, GridColumn::Kind::Number, kRight, false,
             kQuantityPicture},
            {QStringLiteral("Salida"), 120, GridColumn::Kind::Number, kRight, false,
             kQuantityPicture},
            {QStringLiteral("Saldo"), 130, GridColumn::Kind::Number, kRight, false,
             kBalancePicture},
        });
        m_moves->addExportEntries(QStringLiteral("Stock"));
        m_moves->setUi(s.ui());

        // Every filter change searches; the order refills only the movements.
        for (QComboBox* c : {m_type, m_stock, m_warehouse})
            QObject::connect(c, &QComboBox::currentIndexChanged, &m_w, [this] { search(); });
        // Text boxes trigger a search only on Enter, not on each keystroke.
        for (QDateEdit* d : {m_from, m_to})
            QObject::connect(d, &QDateEdit::dateChanged, &m_w, [this] { search(); });
        for (QLineEdit* t : {m_words, m_code, m_formula})
            QObject::connect(t, &QLineEdit::returnPressed, &m_w, [this] { search(); });
        // Changing the order keeps the selected item and its balances and only rebuilds the
        // movement grid.
        QObject::connect(m_order, &QComboBox::currentIndexChanged, &m_w,
                         [this] { fillMovements(); });
        QObject::connect(m_costs, &QCheckBox::toggled, &m_w, [this](bool on) { showCosts(on); });
        QObject::connect(find, &QPushButton::clicked, &m_w, [this] { search(); });
        QObject::connect(leave, &QPushButton::clicked, &m_w, &QDialog::accept);
        QObject::connect(m_items, &window::Grid::rowSelected, &m_w, [this](int row) {
            // Picking another item drops any warehouse chosen by double-click, so its movements
            // follow the Bodega filter again.
            m_movesWarehouse = -1;
            fillItem(row);
        });
        QObject::connect(m_balances, &QTableWidget::cellDoubleClicked, &m_w,
                         [this] { showWarehouseMovements(); });
        QObject::connect(m_moves, &QTableWidget::cellDoubleClicked, &m_w,
                         [this](int row) { showEntry(row); });
    }

    // Sets the filters a caller gives, without searching.
    void preset(const QString& type, const QString& code, const QString& formula, int warehouse) {
        // The blockers keep these index changes from firing search, so run alone decides whether
        // the window searches on opening.
        const QSignalBlocker b1(m_type), b2(m_stock), b3(m_warehouse);
        m_type->setCurrentIndex(kindIndex(type));
        if (!code.trimmed().isEmpty()) m_stock->setCurrentIndex(0);
        m_code->setText(code.trimmed().toUpper());
        m_formula->setText(formula.trimmed().toUpper());
        // Warehouse 0 keeps TODAS selected.
        if (warehouse != 0) selectWarehouse(m_warehouse, warehouse);
    }

    void run(bool searchNow) {
        if (searchNow)
            search();
        else
            m_words->setFocus();
        window::runWindow(m_w);
    }

private:
    // Costs need both the permission read at construction and the box being checked.
    bool costsShown() const { return m_costsAllowed && m_costs->isChecked(); }

    void showCosts(bool on) {
        // Without permission the box is unchecked again with its signal blocked, so showCosts does
        // not run a second time and the cost columns keep their state.
        if (on && !m_costsAllowed) {
            notice(m_s, QStringLiteral("No autorizado"));
            const QSignalBlocker block(m_costs);
            m_costs->setChecked(false);
            return;
        }
        m_items->setColumnHidden(ILastCost, !on);
        m_items->setColumnHidden(ITotalCost, !on);
        // Searches again because reportItems takes costsShown() as an argument.
        search();
    }

    void search() {
        ReportFilter f;
        f.kind = kindOf(m_type->currentIndex());
        f.withStockOnly = m_stock->currentIndex() == 1;
        f.words = m_words->text();
        f.code = m_code->text().trimmed().toUpper();
        f.formula = m_formula->text().trimmed().toUpper();
        f.warehouse = m_warehouse->currentData().toInt();
        m_s.ui().progressOpen(QStringLiteral("Sistema ORVAN"),
                              QStringLiteral("Procesando informe de stock..."));
        const std::vector<ReportItem> items = reportItems(m_s, f, costsShown());
        m_s.ui().progressClose();
        std::vector<QVariantList> rows;
        rows.reserve(items.size());
        for (const ReportItem& i : items)
            rows.push_back({i.item.typeCode(), i.typeName, i.item.storedCode(),
                            i.item.storedFormula(), i.description, i.unit, i.stock, i.lastCost,
                            i.totalCost});
        {
            // Blocks rowSelected while the grid is refilled; fillItem is called once afterwards
            // with row 0, or -1 when nothing was found.
            const QSignalBlocker block(m_items);
            m_items->setRows(rows);
            m_items->setSelectedRow(rows.empty() ? -1 : 0);
        }
        // A result as large as kReportLimit is reported as reaching the record limit.
        if (static_cast<int>(items.size()) >= kReportLimit)
            notice(m_s, QStringLiteral("ADVERTENCIA: limite de registros ") +
                            QString::number(kReportLimit));
        // A new search drops any double-clicked warehouse, so movements follow the Bodega filter.
        m_movesWarehouse = -1;
        fillItem(rows.empty() ? -1 : 0);
    }

    // Rebuilds the item from the type, code and formula cells of the selected row; nullopt when no
    // row is selected or fromStored gives no item.
    std::optional<Item> selectedItem() const {
        const int row = m_items->selectedRow();
        if (row < 0) return std::nullopt;
        return Item::fromStored(m_items->value(row, IType).toString(),
                                m_items->value(row, ICode).toString(),
                                m_items->value(row, IFormula).toString());
    }

    // row is only checked for -1; the item itself comes from the grid's current selection through
    // selectedItem.
    void fillItem(int row) {
        m_balances->clearRows();
        if (row < 0) {
            m_moves->clearRows();
            return;
        }
        if (const std::optional<Item> item = selectedItem()) {
            const int filter = m_warehouse->currentData().toInt();
            const std::vector<ItemWarehouseBalance> balances = itemWarehouses(m_s, *item);
            for (const ItemWarehouseBalance& b : balances) {
                const int at = m_balances->addRow({b.warehouse, b.name, b.stock});
                // Warehouses with non-zero stock are coloured in the Stock column, and the
                // warehouse chosen in the filter in the name column.
                if (b.stock != 0) m_balances->setCellColours(at, 2, QColor(), Qt::white);
                if (b.warehouse == filter) m_balances->setCellColours(at, 1, QColor(), Qt::yellow);
            }
        }
        // Runs even when no item could be rebuilt; fillMovements then clears its grid and returns.
        fillMovements();
    }

    void showWarehouseMovements() {
        const int row = m_balances->selectedRow();
        if (row < 0) return;
        // The first column holds the warehouse number, which overrides the filter until another
        // item is picked or a new search runs.
        m_movesWarehouse = static_cast<int>(m_balances->value(row, 0).toInt());
        fillMovements();
    }

    void fillMovements() {
        m_moves->clearRows();
        const std::optional<Item> item = selectedItem();
        if (!item) return;
        // Index 1 is "Fecha y Hora Real": the log is ordered by recording time, and the date
        // column shows that recorded text.
        const bool byRecord = m_order->currentIndex() == 1;
        // The date column grows from 85 to 110 to fit the recorded text, and the warehouse column
        // shrinks from 170 to 150 to make room.
        m_moves->setColumnWidth(MDate, byRecord ? 110 : 85);
        m_moves->setColumnWidth(MWarehouse, byRecord ? 150 : 170);
        // A double-clicked warehouse (0 or more) wins over the Bodega combo; -1 means use the
        // combo.
        const int warehouse =
            m_movesWarehouse >= 0 ? m_movesWarehouse : m_warehouse->currentData().toInt();
        const ItemMovements moves =
            itemMovements(m_s, *item, warehouse, m_from->date(), m_to->date(),
                          byRecord ? LogOrder::RecordedAt : LogOrder::DocumentDate);
        std::vector<QVariantList> rows;
        // A leading row shows the earlier balance when it is not zero, or the "no movements" text
        // when the period is empty: previous 0 with movements adds no row, previous 0 and none
        // adds the message row with balance 0.
        if (moves.previous != 0 || moves.rows.empty())
            rows.push_back({QString(), QString(), QString(),
                            moves.rows.empty() ? QStringLiteral("- Sin movimientos en periodo -")
                                               : QStringLiteral("Saldo Anterior..."),
                            QString(), 0, QString(), 0.0, 0.0, moves.previous});
        for (const ItemMovement& m : moves.rows)
            rows.push_back({byRecord ? m.recorded : m.date.toString(QStringLiteral("dd/MM/yyyy")),
                            m.recorded, m.user, m.warehouseName, m.docTypeName, m.docNumber,
                            m.counterparty, m.in, m.out, m.balance});
        for (const QVariantList& r : rows)
            m_moves->addRow(r);
        // Rows alternate two background colours by index, counting the leading row, and negative
        // balances are coloured red.
        for (int r = 0; r < m_moves->rowCount(); ++r) {
            m_moves->setRowColours(r, QColor(), r % 2 ? kBand2 : kBand1);
            if (m_moves->value(r, MBalance).toDouble() < 0)
                m_moves->setCellColours(r, MBalance, Qt::red);
        }
        // With no movements, row 0 is the only row, the message row, and it is coloured red.
        if (moves.rows.empty()) m_moves->setRowColours(0, Qt::red);
        // Selects the last row, the latest movement or the leading row when it stands alone.
        m_moves->setSelectedRow(m_moves->rowCount() - 1);
    }

    void showEntry(int row) {
        const QString user = m_moves->value(row, MUser).toString();
        // The leading row has an empty user, so double-clicking it does nothing.
        if (user.isEmpty()) return;
        m_s.ui().msgInfo2(QStringLiteral("Usuario: ") + user + QStringLiteral("\nIngreso: ") +
                              m_moves->value(row, MRecorded).toString(),
                          QStringLiteral("Sistema"), 0);
    }

    common::Session& m_s;
    window::KitDialog m_w;
    bool m_costsAllowed = false;
    int m_movesWarehouse = -1; // the warehouse double-clicked; -1: the filter's
    QComboBox* m_type = nullptr;
    QComboBox* m_stock = nullptr;
    QLineEdit* m_words = nullptr;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_formula = nullptr;
    QComboBox* m_warehouse = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QComboBox* m_order = nullptr;
    QCheckBox* m_costs = nullptr;
    window::Grid* m_items = nullptr;
    window::Grid* m_balances = nullptr;
    window::Grid* m_moves = nullptr;
};

// The movement log window and its state.
class LogWindow {
public:
    // The order must match the column list given to setColumns and the row lists added in search,
    // because cells are read back by these indexes.
    enum Column {
        CRecorded,
        CUser,
        CNumber,
        CWarehouse,
        CDocType,
        CDate,
        CDocNumber,
        CType,
        CCode,
        CFormula,
        CDescription,
        CCounterparty,
        CIn,
        COut,
        CStock,
        CRemark
    };
    static constexpr int kWidth = 1205;
    // Seconds between automatic refreshes while Actualizable is checked.
    static constexpr int kRefreshSeconds = 30;

    LogWindow(console::Console& con, common::Session& s, QDate from, QDate to)
        : m_con(con), m_s(s),
          m_w(kLogWindow, QStringLiteral("Log Movimientos de Stock"), QSize(kWidth, 650), true) {
        m_w.setFont(window::kitFont(window::Face::Arial, 9));
        auto* frame = new QGroupBox(&m_w);
        frame->setGeometry(5, 2, 1195, 82);
        label(QStringLiteral("Tipo"), frame, 10, 12, 60);
        m_type =
            combo(QStringLiteral("cmb_tipo"),
                  {QStringLiteral("TODOS"), QStringLiteral("Insumos"), QStringLiteral("Producto")},
                  frame, 10, 30, 85);
        label(QStringLiteral("Movim"), frame, 100, 12, 60);
        // The filter passes the group's visible text, not an index.
        m_group = combo(QStringLiteral("cmb_movim"), movementGroups(), frame, 100, 30, 140);
        label(QStringLiteral("Producto"), frame, 245, 12, 80);
        m_words = textBox(QStringLiteral("txt_producto"), frame, 245, 30, 170);
        label(QStringLiteral("Código"), frame, 420, 12, 80);
        m_code = textBox(QStringLiteral("txt_codigo"), frame, 420, 30, 85, 9, true);
        label(QStringLiteral("Fórmula"), frame, 510, 12, 60);
        m_formula = textBox(QStringLiteral("txt_formula"), frame, 510, 30, 45, 3, true);
        label(QStringLiteral("Bodega"), frame, 560, 12, 80);
        m_warehouse = warehouseCombo(s, frame, 560, 30, 140);
        label(QStringLiteral("Periodo"), frame, 705, 12, 80);
        m_from = datePicker(QStringLiteral("dpk_desde"), from, frame, 705, 30);
        m_to = datePicker(QStringLiteral("dpk_hasta"), to, frame, 810, 30);
        label(QStringLiteral("Usuario"), frame, 915, 12, 80);
        m_user = combo(QStringLiteral("cmb_usuario"), {}, frame, 915, 30, 160);
        m_user->addItem(QStringLiteral("TODOS"), QString());
        for (const Choice& u : activeUsers(s))
            m_user->addItem(u.name, u.key);
        m_bicolour =
            checkBox(QStringLiteral("chk_bicolor"), QStringLiteral("Bicolor "), frame, 10, 56, 90);
        m_bicolour->setToolTip(QStringLiteral("Mostrar lista de resultados en colores diferentes"));
        m_wide =
            checkBox(QStringLiteral("chk_ampliar"), QStringLiteral("Ampliar "), frame, 110, 56, 90);
        m_wide->setToolTip(QStringLiteral("Ocupar ancho de pantalla"));
        m_live = checkBox(QStringLiteral("chk_actualizable"), QStringLiteral("Actualizable "),
                          frame, 210, 56, 110);
        m_live->setToolTip(QStringLiteral("Auto actualizar resultados"));
        m_find =
            button(QStringLiteral("btn_buscar"), QStringLiteral("Buscar"), frame, 1085, 28, 100);

        m_grid = grid(QStringLiteral("grd_movimientos"), &m_w, 5, 90, 1195, 520);
        const auto number = GridColumn::Kind::Number;
        m_grid->setColumns({
            {QStringLiteral("Ingreso"), 110},
            {QStringLiteral("Usuario"), 80},
            {QStringLiteral("Bod"), 40, number},
            {QStringLiteral("Bodega"), 170, GridColumn::Kind::Text, {}, true},
            {QStringLiteral("Tipo Doc"), 140},
            {QStringLiteral("Fecha"), 79, GridColumn::Kind::Date, {}, true},
            {QStringLiteral("Nº Doc"), 80, number, kRight, true, kDocPicture},
            {QStringLiteral("Tipo"), 35},
            {QStringLiteral("Código"), 75},
            {QStringLiteral("Frm"), 35},
            {QStringLiteral("Descripción"), 250},
            {QStringLiteral("Cliente/Proveedor/Bodega"), 250, GridColumn::Kind::Text, {}, true},
            {QStringLiteral("Entrada"), 110, number, kRight, false, kQuantityPicture},
            {QStringLiteral("Salida"), 110, number, kRight, false, kQuantityPicture},
            {QStringLiteral("Stk Actual"), 110, number, kRight, false, kBalancePicture},
            {QStringLiteral("Observ"), 100, GridColumn::Kind::Text, {}, true},
        });
        m_grid->addExportEntries(QStringLiteral("Log Stock"));
        m_grid->setUi(s.ui());
        m_remark = label(QString(), &m_w, 5, 615, 1195, 30);
        m_remark->setObjectName(QStringLiteral("lbl_observ"));

        for (QComboBox* c : {m_type, m_group, m_warehouse, m_user})
            QObject::connect(c, &QComboBox::currentIndexChanged, &m_w, [this] { search(false); });
        for (QDateEdit* d : {m_from, m_to})
            QObject::connect(d, &QDateEdit::dateChanged, &m_w, [this] { search(false); });
        for (QLineEdit* t : {m_words, m_code, m_formula})
            QObject::connect(t, &QLineEdit::returnPressed, &m_w, [this] { search(false); });
        QObject::connect(m_find, &QPushButton::clicked, &m_w, [this] { search(false); });
        QObject::connect(m_wide, &QCheckBox::toggled, &m_w, [this](bool on) { widen(on); });
        QObject::connect(m_live, &QCheckBox::toggled, &m_w, [this](bool on) {
            // Checking the box schedules the first refresh kRefreshSeconds from now; unchecking
            // needs nothing here because the timer checks the box on each tick.
            if (on) m_next = m_s.clock().now().addSecs(kRefreshSeconds);
        });
        QObject::connect(m_grid, &window::Grid::rowSelected, &m_w, [this](int row) {
            // The label under the grid shows the Observ cell of the selected row, or nothing when
            // no row is selected.
            m_remark->setText(row < 0 ? QString() : m_grid->value(row, CRemark).toString());
        });
        QObject::connect(m_grid, &QTableWidget::cellDoubleClicked, &m_w,
                         [this](int row) { openReport(row); });
        // The refresh follows the session's clock, so a test's manual clock drives it too.
        m_tick.setObjectName(QStringLiteral("tmr_actualizar"));
        QObject::connect(&m_tick, &QTimer::timeout, &m_w, [this] {
            // The timer polls every 200 ms but refreshes only when Actualizable is checked, no
            // report opened from the grid is in progress, and the clock has reached m_next.
            // Checked at second 0, the first refresh comes on the first tick at or after second
            // 30.
            if (!m_live->isChecked() || m_paused || m_s.clock().now() < m_next) return;
            // The next refresh time is set before searching, so the interval counts from the start
            // of this refresh.
            m_next = m_s.clock().now().addSecs(kRefreshSeconds);
            search(true);
        });
        m_tick.start(200);
    }

    void preset(const QString& type, const QString& code, const QString& formula, int warehouse) {
        const QSignalBlocker b1(m_type), b2(m_warehouse);
        m_type->setCurrentIndex(kindIndex(type));
        m_code->setText(code.trimmed().toUpper());
        m_formula->setText(formula.trimmed().toUpper());
        if (warehouse != 0) selectWarehouse(m_warehouse, warehouse);
    }

    void run(bool searchNow) {
        if (searchNow)
            search(false);
        else
            m_words->setFocus();
        window::runWindow(m_w);
    }

private:
    LogFilter filter() const {
        LogFilter f;
        f.kind = kindOf(m_type->currentIndex());
        f.group = m_group->currentText();
        f.words = m_words->text();
        f.code = m_code->text().trimmed().toUpper();
        f.formula = m_formula->text().trimmed().toUpper();
        f.warehouse = m_warehouse->currentData().toInt();
        f.from = m_from->date();
        f.to = m_to->date();
        f.user = m_user->currentData().toString();
        return f;
    }

    // A manual search clears the grid and asks m_log.search with the current filters inside a
    // progress dialog. An automatic one asks m_log.refresh and appends its rows below the existing
    // ones.
    void search(bool automatic) {
        const QString caption = m_find->text();
        QFont bold = m_find->font();
        bold.setBold(true);
        const QFont plain = m_find->font();
        // The button shows a bold busy caption and stays disabled during the search; its caption
        // and font are put back at the end.
        m_find->setText(QStringLiteral("BUSCANDO..."));
        m_find->setFont(bold);
        m_find->setEnabled(false);
        std::vector<LogRow> rows;
        if (automatic) {
            rows = m_log.refresh(m_s);
        } else {
            m_grid->clearRows();
            m_placeholder = false;
            m_s.ui().progressOpen(QStringLiteral("Sistema ORVAN"), QStringLiteral("Procesando..."));
            rows = m_log.search(m_s, filter());
            m_s.ui().progressClose();
        }
        // The first rows to arrive replace the placeholder in row 0, so it never sits above real
        // rows.
        if (!rows.empty() && m_placeholder) {
            m_grid->removeRow(0);
            m_placeholder = false;
        }
        for (const LogRow& r : rows) {
            const int at = m_grid->addRow(
                {r.recorded, r.user, r.warehouse, r.warehouseName, r.docTypeName, r.date,
                 r.docNumber, r.item.typeCode(), r.item.storedCode(), r.item.storedFormula(),
                 r.description, r.counterparty, r.in, r.out, r.currentStock, r.remark});
            // Banding uses each row's grid index as it is added, so the Bicolor box only affects
            // rows added while it is checked.
            if (m_bicolour->isChecked())
                m_grid->setRowColours(at, QColor(), at % 2 ? kBand2 : kBand1);
            m_grid->setCellColours(at, CDescription, Qt::blue);
            if (r.currentStock < 0) m_grid->setCellColours(at, CStock, Qt::red);
            // Rows added by an automatic refresh are marked red in the Ingreso column.
            if (automatic) m_grid->setCellColours(at, CRecorded, Qt::red);
        }
        // The placeholder is added only after a manual search; an empty refresh leaves the grid as
        // it was.
        if (!automatic && rows.empty()) {
            QVariantList empty;
            for (int c = 0; c < m_grid->columnCount(); ++c)
                empty << QVariant();
            // The list was sized to the column count first, so the CRecorded index is valid.
            empty[CRecorded] = QStringLiteral("- Sin movimientos -");
            m_grid->setRowColours(m_grid->addRow(empty), Qt::red);
            m_placeholder = true;
        }
        if (m_grid->rowCount() > 0) m_grid->setSelectedRow(m_grid->rowCount() - 1);
        m_find->setText(caption);
        m_find->setFont(plain);
        m_find->setEnabled(true);
    }

    void widen(bool on) {
        // These four columns are visible only in the wide layout and get their usual widths back
        // when shown.
        for (const auto& [column, width] :
             {std::pair{CWarehouse, 170}, std::pair{CDate, 79}, std::pair{CDocNumber, 80},
              std::pair{CCounterparty, 250}}) {
            m_grid->setColumnHidden(column, !on);
            if (on) m_grid->setColumnWidth(column, width);
        }
        // Wide mode uses the full desktop width. The grid keeps a margin of 10, so at the normal
        // 1205 it is 1195 wide, as built.
        const int width = on ? window::desktopSize().width() : kWidth;
        m_w.setFixedWidth(width);
        m_grid->resize(width - 10, m_grid->height());
        if (on)
            m_w.move(0, m_w.y());
        else
            window::centre(&m_w);
    }

    void openReport(int row) {
        // The placeholder row has no item to report on.
        if (m_placeholder) return;
        // m_paused stops timer refreshes until openScreen returns; the next refresh is then
        // scheduled a full kRefreshSeconds later.
        m_paused = true;
        // Passes the row's type, code, formula and warehouse number with invalid dates, so the
        // report uses its default period. With a non-empty type and code, the report counts at
        // least two given arguments and searches at once.
        common::openScreen(m_con, m_s, entries::INFORMESTOCK, m_grid->value(row, CType).toString(),
                           m_grid->value(row, CCode).toString(),
                           m_grid->value(row, CFormula).toString(),
                           static_cast<int>(m_grid->value(row, CNumber).toInt()), QDate(), QDate());
        m_paused = false;
        m_next = m_s.clock().now().addSecs(kRefreshSeconds);
    }

    console::Console& m_con;
    common::Session& m_s;
    window::KitDialog m_w;
    MovementLog m_log;
    QTimer m_tick;
    QDateTime m_next;
    // Set only while openReport is inside openScreen.
    bool m_paused = false;
    bool m_placeholder = false; // the grid shows "- Sin movimientos -"
    QComboBox* m_type = nullptr;
    QComboBox* m_group = nullptr;
    QLineEdit* m_words = nullptr;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_formula = nullptr;
    QComboBox* m_warehouse = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QComboBox* m_user = nullptr;
    QCheckBox* m_bicolour = nullptr;
    QCheckBox* m_wide = nullptr;
    QCheckBox* m_live = nullptr;
    QPushButton* m_find = nullptr;
    window::Grid* m_grid = nullptr;
    QLabel* m_remark = nullptr;
};

} // namespace

void INFORMESTOCK(common::Session& s, const QString& type, const QString& code,
                  const QString& formula, int warehouse, QDate from, QDate to) {
    // Only one report window at a time: a second call returns without doing anything.
    if (window::alreadyOpen(s.ui(), kStockReportWindow)) return;
    const QDate today = s.clock().now().date();
    const QDate earlier = today.addDays(-90);
    // The default period starts on the first day of the month that lies 90 days back and ends on
    // the last day of the current month, covering three or four whole months.
    const QDate defaultFrom(earlier.year(), earlier.month(), 1);
    const QDate defaultTo(today.year(), today.month(), today.daysInMonth());
    // Each bool adds 0 or 1, so this counts the arguments given. A code and a formula give 2, so
    // the window searches at once; a type alone gives 1, and the window opens with focus on the
    // product text box.
    const int given = !type.trimmed().isEmpty() + !code.trimmed().isEmpty() +
                      !formula.trimmed().isEmpty() + (warehouse != 0) + from.isValid() +
                      to.isValid();
    ReportWindow w(s, from.isValid() ? from : defaultFrom, to.isValid() ? to : defaultTo);
    w.preset(type, code, formula, warehouse);
    w.run(given >= 2);
}

void LOGSTOCK(console::Console& con, common::Session& s, const QString& type, const QString& code,
              const QString& formula, int warehouse, QDate from, QDate to) {
    if (window::alreadyOpen(s.ui(), kLogWindow)) return;
    const QDate today = s.clock().now().date();
    const int given = !type.trimmed().isEmpty() + !code.trimmed().isEmpty() +
                      !formula.trimmed().isEmpty() + (warehouse != 0) + from.isValid() +
                      to.isValid();
    // The log's default period is the current month, from its first to its last day.
    LogWindow w(con, s, from.isValid() ? from : QDate(today.year(), today.month(), 1),
                to.isValid() ? to : QDate(today.year(), today.month(), today.daysInMonth()));
    w.preset(type, code, formula, warehouse);
    w.run(given >= 2);
}

} // namespace stock
