/*
 * Two modal windows manage the positions, within warehouses, where inputs and products are kept.
 * PositionWindow searches items with a filter bar; selecting an item fills three tabs, its
 * positions, its stock per warehouse and its log, each time from the stock services. Its Enter,
 * Ins and menu entries go through AGREGARPOSICION to AddDialog, and after a save the tabs are
 * filled again. As a warehouse and position are typed, AddDialog lists the other items already
 * held there, and it can move or delete them. Moving opens a nested AddDialog that carries the old
 * warehouse and position, so that its save moves the item instead of adding one. The shared
 * lastWarehouse presets the next dialog's warehouse, and configureWarehouses, behind a supervisor
 * password, switches which warehouses record positions.
 */
#include "stock/screens/position_windows.h"

#include "common/screens/entries.h"
#include "common/screens/screen_registry.h"
#include "common/services/companions.h"
#include "common/window/dialogs.h"
#include "common/window/kit.h"
#include "stock/screens/window_parts.h"
#include "stock/services/positions.h"

#include <QGroupBox>
#include <QIntValidator>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabWidget>

namespace stock {

namespace {

using window::GridColumn;
using namespace parts;

constexpr auto kRight = Qt::AlignRight | Qt::AlignVCenter;

// The message is titled "Sistema" and is shown for one second unless a caller passes more.
void notice(common::Session& s, const QString& text, int seconds = 1) {
    s.ui().msgInfo2(text, QStringLiteral("Sistema"), seconds);
}

// The warehouse chosen the last time a position was saved.
int& lastWarehouse() {
    // This function-local static is shared by every AddDialog in the process; it starts at 0,
    // meaning none, and changes only after a successful save.
    static int warehouse = 0;
    return warehouse;
}

// The letters (at most two, upper-cased) and the number (three digits) of a position.
QLineEdit* lettersBox(QWidget* parent, int x, int y) {
    QLineEdit* t = textBox(QStringLiteral("txt_letras"), parent, x, y, 35, 2, true);
    // The pattern accepts zero to two letters of either case, so empty text is valid here; save
    // refuses incomplete positions later.
    t->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z]{0,2}")), t));
    return t;
}
QLineEdit* numberBox(QWidget* parent, int x, int y) {
    QLineEdit* t = textBox(QStringLiteral("txt_numero"), parent, x, y, 45, 3);
    // The validator and the maximum length of 3 keep the number between 0 and 999; empty text
    // converts to 0 through toInt.
    t->setValidator(new QIntValidator(0, 999, t));
    return t;
}

// Enter and Ins on a grid.
void onKeys(window::Grid* grid, const std::function<void()>& action) {
    // Return and the keypad's Enter are separate keys, so both are bound.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter),
                                    QKeySequence(Qt::Key_Insert)}) {
        auto* shortcut = new QShortcut(key, grid);
        // The shortcuts fire only while the grid itself has focus, so Enter in the filter boxes
        // keeps doing its own job.
        shortcut->setContext(Qt::WidgetShortcut);
        QObject::connect(shortcut, &QShortcut::activated, grid, action);
    }
}

// This is the "Agregar Posición" dialog for one item. It stores a new position, or, when
// m_reassignFrom is set, moves the item there from the old one; run reports whether the save
// succeeded.
class AddDialog {
public:
    AddDialog(common::Session& s, const Item& item, const QString& description, int warehouse,
              bool offset)
        : m_s(s), m_item(item),
          m_w(QStringLiteral("frm_agregarPosicion"), QStringLiteral("Agregar Posición de Producto"),
              QSize(355, 300), true) {
        m_w.setFont(window::kitFont(window::Face::Arial, 9));
        label(QStringLiteral("Producto"), &m_w, 10, 10, 70);
        auto* name = new QLabel(description, &m_w);
        name->setObjectName(QStringLiteral("lbl_producto"));
        name->setGeometry(80, 10, 265, 20);
        name->setStyleSheet(QStringLiteral("color: blue"));
        label(QStringLiteral("Bodega"), &m_w, 10, 38, 70);
        m_warehouse = combo(QStringLiteral("cmb_bodega"), {}, &m_w, 80, 36, 265);
        // The blank first entry carries 0, which warehouse() treats as no choice; save refuses it
        // and showOthers skips its query.
        m_warehouse->addItem(QString(), 0);
        for (const PositionWarehouse& b : positionWarehouses(s))
            m_warehouse->addItem(b.name, b.number);
        // The caller's warehouse wins; otherwise the last saved one is used. findData returns -1
        // when the warehouse is absent and 0 for the blank entry, so "> 0" leaves the combo blank
        // in both cases, e.g. preset 0 with no earlier save.
        const int preset = warehouse != 0 ? warehouse : lastWarehouse();
        if (const int at = m_warehouse->findData(preset); at > 0) m_warehouse->setCurrentIndex(at);
        label(QStringLiteral("Posición"), &m_w, 10, 66, 70);
        m_letters = lettersBox(&m_w, 80, 64);
        m_number = numberBox(&m_w, 120, 64);
        m_others = grid(QStringLiteral("grd_otros"), &m_w, 10, 96, 335, 160);
        m_others->setColumns({{QStringLiteral("T"), 20},
                              {QStringLiteral("Código"), 75},
                              {QStringLiteral("Frm"), 35},
                              {QStringLiteral("Descripción"), 190}});
        m_others->addMenuEntry(QStringLiteral("Reasignar Posición"), [this] { reassign(); });
        m_others->addMenuEntry(QStringLiteral("Eliminar Posición"), [this] { remove(); });
        m_others->setUi(s.ui());
        QPushButton* save =
            button(QStringLiteral("btn_grabar"), QStringLiteral("Grabar"), &m_w, 190, 266, 75);
        QPushButton* leave =
            button(QStringLiteral("btn_salir"), QStringLiteral("Salir"), &m_w, 270, 266, 75);

        // These connections are made after the preset, so building the dialog runs no query. From
        // then on every keystroke in the position boxes or change of warehouse lists the holders
        // again.
        QObject::connect(m_warehouse, &QComboBox::currentIndexChanged, &m_w,
                         [this] { showOthers(); });
        QObject::connect(m_letters, &QLineEdit::textChanged, &m_w, [this] { showOthers(); });
        QObject::connect(m_number, &QLineEdit::textChanged, &m_w, [this] { showOthers(); });
        QObject::connect(m_letters, &QLineEdit::returnPressed, &m_w,
                         [this] { m_number->setFocus(); });
        QObject::connect(save, &QPushButton::clicked, &m_w, [this] { this->save(); });
        QObject::connect(leave, &QPushButton::clicked, &m_w, &QDialog::reject);
        window::centre(&m_w);
        // A nested dialog for a reassignment is moved 20 pixels right and down, so the dialog
        // under it stays visible.
        if (offset) m_w.move(m_w.pos() + QPoint(20, 20));
        // When the caller gave a warehouse, typing starts at the letters.
        if (warehouse != 0) m_letters->setFocus();
    }

    bool run() { return window::runWindow(m_w) == QDialog::Accepted; }

private:
    int warehouse() const { return m_warehouse->currentData().toInt(); }
    QString position() const { return positionCode(m_letters->text(), m_number->text().toInt()); }

    void showOthers() {
        m_others->clearRows();
        // No query runs until both a warehouse and a non-empty position code are there.
        if (warehouse() == 0 || position().isEmpty()) return;
        const auto others = positionHolders(m_s, m_item, warehouse(), position());
        for (const PositionHolder& h : others)
            m_others->addRow(
                {h.item.typeCode(), h.item.storedCode(), h.item.storedFormula(), h.description});
        // The warning is shown for two seconds each time the holder list is not empty.
        if (!others.empty())
            notice(m_s,
                   QStringLiteral("ADVERTENCIA: Existen otros produtos/insumos en esta posición"),
                   2);
    }

    // The item is rebuilt from grid columns 0 to 2 (type, code, formula) as they are stored. The
    // result is empty when no row is selected or when fromStored gives nothing.
    std::optional<Item> listed(int row) const {
        if (row < 0) return std::nullopt;
        return Item::fromStored(m_others->value(row, 0).toString(),
                                m_others->value(row, 1).toString(),
                                m_others->value(row, 2).toString());
    }

    // The listed item goes to a position chosen in a nested dialog, leaving this one.
    void reassign() {
        const int row = m_others->selectedRow();
        const auto item = listed(row);
        if (!item) return;
        // The nested dialog starts at this dialog's warehouse, offset on screen, for the listed
        // item and its description from column 3.
        AddDialog nested(m_s, *item, m_others->value(row, 3).toString(), warehouse(), true);
        // This is set after construction but before run, so the nested save moves the item from
        // the warehouse and position shown here instead of adding it.
        nested.m_reassignFrom = std::pair{warehouse(), position()};
        if (!nested.run()) return;
        // The row is dropped only after the nested save succeeded, because only then does the item
        // no longer sit at this position.
        m_others->removeRow(row);
        notice(m_s, QStringLiteral("Posición reasignada"));
    }

    void remove() {
        const int row = m_others->selectedRow();
        const auto item = listed(row);
        if (!item || !m_s.ui().yesNo(QStringLiteral("Confirma eliminar"))) return;
        // When the service refuses, the row stays listed and no notice is shown.
        if (!removePosition(m_s, *item, warehouse(), position())) return;
        m_others->removeRow(row);
        notice(m_s, QStringLiteral("Posición eliminada"));
    }

    void save() {
        if (warehouse() == 0) {
            notice(m_s, QStringLiteral("Seleccione bodega"));
            return;
        }
        if (position().isEmpty()) {
            notice(m_s, QStringLiteral("Complete posición"));
            return;
        }
        // A dialog opened by reassign moves the item away from its old place; any other dialog
        // adds a position.
        const bool saved = m_reassignFrom
                               ? reassignPosition(m_s, m_item, m_reassignFrom->first,
                                                  m_reassignFrom->second, warehouse(), position())
                               : addPosition(m_s, m_item, warehouse(), position());
        if (!saved) return;
        // The warehouse is remembered only once the service accepted the save.
        lastWarehouse() = warehouse();
        m_w.accept();
    }

    common::Session& m_s;
    Item m_item;
    window::KitDialog m_w;
    // Only reassign sets this, on the nested dialog: the warehouse and position the item is moved
    // from.
    std::optional<std::pair<int, QString>> m_reassignFrom;
    QComboBox* m_warehouse = nullptr;
    QLineEdit* m_letters = nullptr;
    QLineEdit* m_number = nullptr;
    window::Grid* m_others = nullptr;
};

// "Configuración de Bodegas": Enter or a double click switches whether a warehouse records
// positions.
void configureWarehouses(common::Session& s) {
    // A separate modal window with no session state of its own; each toggle is written straight
    // through the service.
    window::KitDialog w(QStringLiteral("frm_configBodegas"),
                        QStringLiteral("Configuración de Bodegas"), QSize(420, 430), true);
    w.setFont(window::kitFont(window::Face::Arial, 9));
    window::Grid* g = grid(QStringLiteral("grd_bodegas"), &w, 5, 5, 410, 420);
    g->setColumns({{QStringLiteral("Nº"), 40, GridColumn::Kind::Number},
                   {QStringLiteral("Nombre"), 250},
                   {QStringLiteral("Estado"), 80, GridColumn::Kind::Check}});
    for (const PositionWarehouse& b : positionWarehouses(s))
        g->addRow({b.number, b.name, b.positions});
    // The check is inverted only when setWarehousePositions succeeds, so the grid keeps matching
    // the stored setting; no selected row means nothing happens.
    const auto toggle = [&s, g] {
        const int row = g->selectedRow();
        if (row < 0) return;
        const bool on = !g->isChecked(row, 2);
        if (setWarehousePositions(s, static_cast<int>(g->value(row, 0).toInt()), on))
            g->setValue(row, 2, on);
    };
    onKeys(g, toggle);
    // The double-click's row and column are ignored; the selected row is used, as for the keys.
    QObject::connect(g, &QTableWidget::cellDoubleClicked, &w, toggle);
    window::centre(&w);
    window::runWindow(w);
}

// This is the "Ubicación de Productos e Insumos" window. preset must run before run, because run
// reads m_forCode, which preset sets.
class PositionWindow {
public:
    // These are the column indices of m_items, used with value() to read a row back.
    enum ItemColumn { IType, ITypeName, ICode, IFormula, IDescription, IUnit };

    PositionWindow(console::Console& con, common::Session& s)
        : m_con(con), m_s(s),
          m_w(kPositionWindow, QStringLiteral("Ubicación de Productos e Insumos"), QSize(1015, 455),
              true) {
        m_w.setFont(window::kitFont(window::Face::Arial, 9));
        auto* frame = new QGroupBox(&m_w);
        frame->setGeometry(5, 2, 1005, 56);
        label(QStringLiteral("Tipo"), frame, 5, 6, 60);
        m_type =
            combo(QStringLiteral("cmb_tipo"),
                  {QStringLiteral("TODOS"), QStringLiteral("Insumos"), QStringLiteral("Producto")},
                  frame, 5, 26, 80);
        label(QStringLiteral("Stock"), frame, 90, 6, 60);
        m_stock = combo(QStringLiteral("cmb_stock"),
                        {QStringLiteral("TODOS"), QStringLiteral("Con Stock")}, frame, 90, 26, 80);
        label(QStringLiteral("Producto"), frame, 175, 6, 80);
        m_words = textBox(QStringLiteral("txt_producto"), frame, 175, 26, 180);
        label(QStringLiteral("Código"), frame, 360, 6, 60);
        m_code = textBox(QStringLiteral("txt_codigo"), frame, 360, 26, 80, 9, true);
        label(QStringLiteral("Fórmula"), frame, 445, 6, 50);
        m_formula = textBox(QStringLiteral("txt_formula"), frame, 445, 26, 40, 3, true);
        label(QStringLiteral("Bodega"), frame, 490, 6, 60);
        m_warehouse = combo(QStringLiteral("cmb_bodega"), {}, frame, 490, 26, 140);
        // "TODAS" carries 0, which filterWarehouse and the services read as no warehouse filter.
        m_warehouse->addItem(QStringLiteral("TODAS"), 0);
        for (const Choice& b : activeWarehouses(s))
            m_warehouse->addItem(b.name, b.key.toInt());
        label(QStringLiteral("Posición"), frame, 635, 6, 60);
        // "Existentes" shows the position combo, and "Manual" shows the letter and number boxes in
        // its place (both at 725, 26).
        m_mode =
            combo(QStringLiteral("cmb_modoPosicion"),
                  {QStringLiteral("Existentes"), QStringLiteral("Manual")}, frame, 635, 26, 85);
        m_position =
            combo(QStringLiteral("cmb_posicion"), {QStringLiteral("TODAS")}, frame, 725, 26, 90);
        m_letters = lettersBox(frame, 725, 26);
        m_number = numberBox(frame, 765, 26);
        m_letters->hide();
        m_number->hide();
        QPushButton* configure =
            button(QStringLiteral("btn_configurar"), QStringLiteral("#"), frame, 825, 24, 25);
        configure->setToolTip(QStringLiteral("Configurar bodegas"));
        QPushButton* find =
            button(QStringLiteral("btn_buscar"), QStringLiteral("Buscar"), frame, 855, 24, 70);
        m_leave = button(QStringLiteral("btn_salir"), QStringLiteral("Salir"), frame, 930, 24, 70);

        m_items = grid(QStringLiteral("grd_items"), &m_w, 5, 62, 560, 388);
        m_items->setColumns({
            {QStringLiteral("TipoPrd"), 10, GridColumn::Kind::Text, {}, true},
            {QStringLiteral("Tipo"), 60},
            {QStringLiteral("Código"), 75},
            {QStringLiteral("Frm"), 35},
            {QStringLiteral("Descripción"), 290},
            {QStringLiteral("Unid"), 40},
        });
        m_items->setHeadingSort(true);
        m_items->addMenuEntry(QStringLiteral("Agregar Posición"), [this] { addForRow(); });
        m_items->addMenuSeparator();
        m_items->addExportEntries(QStringLiteral("Posiciones"));
        m_items->setUi(s.ui());
        onKeys(m_items, [this] { addForRow(); });

        auto* pages = new QTabWidget(&m_w);
        pages->setObjectName(QStringLiteral("tab_paginas"));
        pages->setGeometry(570, 62, 440, 388);
        auto* positionsPage = new QWidget;
        m_positions = grid(QStringLiteral("grd_posiciones"), positionsPage, 2, 2, 430, 210);
        m_positions->setColumns({{QStringLiteral("Nº"), 10, GridColumn::Kind::Number, {}, true},
                                 {QStringLiteral("Bodega"), 250},
                                 {QStringLiteral("Posición"), 100}});
        m_positions->addMenuEntry(QStringLiteral("Agregar Posición"), [this] { addForRow(); });
        m_positions->addMenuEntry(QStringLiteral("Eliminar Posición"),
                                  [this] { removeSelected(); });
        m_positions->addMenuSeparator();
        m_positions->addExportEntries(QStringLiteral("Posiciones"));
        m_positions->setUi(s.ui());
        label(QStringLiteral("Observaciones"), positionsPage, 2, 216, 120);
        m_remark = new QPlainTextEdit(positionsPage);
        m_remark->setObjectName(QStringLiteral("edt_observaciones"));
        m_remark->setGeometry(2, 236, 350, 120);
        m_remark->setReadOnly(true);
        m_saveRemark = button(QStringLiteral("btn_grabar"), QStringLiteral("Grabar"), positionsPage,
                              357, 236, 75);
        m_saveRemark->setEnabled(false);
        pages->addTab(positionsPage, QStringLiteral("Posiciones"));

        // The stock and log grids have no parent until addTab reparents them into the tab widget.
        m_stockGrid = grid(QStringLiteral("grd_stock"), nullptr, 0, 0, 430, 350);
        m_stockGrid->setColumns({
            {QStringLiteral("Nº"), 40, GridColumn::Kind::Number},
            {QStringLiteral("Bodega"), 220},
            {QStringLiteral("Stock"), 130, GridColumn::Kind::Number, kRight, false,
             QStringLiteral("@E 99,999,999,999.99")},
        });
        m_stockGrid->addMenuEntry(QStringLiteral("Informe de Stock"), [this] { openReport(); });
        m_stockGrid->addMenuSeparator();
        // Both adjustment entries only show the session's "not available" message.
        const auto unavailable = [this] { common::notAvailable(m_s); };
        m_stockGrid->addMenuEntry(QStringLiteral("Crear/Solicitar Ajuste de Inventario"),
                                  unavailable);
        m_stockGrid->addMenuEntry(QStringLiteral("Ver Solicitudes Pendientes"), unavailable);
        m_stockGrid->addMenuSeparator();
        m_stockGrid->addExportEntries(QStringLiteral("Stock"));
        m_stockGrid->setUi(s.ui());
        pages->addTab(m_stockGrid, QStringLiteral("Stock"));

        m_log = grid(QStringLiteral("grd_log"), nullptr, 0, 0, 430, 350);
        m_log->setColumns({{QStringLiteral("Fecha"), 75},
                           {QStringLiteral("Hora"), 50, GridColumn::Kind::Text, {}, true},
                           {QStringLiteral("Usuario"), 80},
                           {QStringLiteral("*"), 20},
                           {QStringLiteral("Bodega"), 150},
                           {QStringLiteral("Posición"), 60}});
        pages->addTab(m_log, QStringLiteral("Log"));

        // A change in any of these combos searches at once, while the text boxes search only on
        // Enter.
        for (QComboBox* c : {m_type, m_stock, m_position})
            QObject::connect(c, &QComboBox::currentIndexChanged, &m_w, [this] { search(); });
        QObject::connect(m_warehouse, &QComboBox::currentIndexChanged, &m_w,
                         [this] { warehouseChosen(); });
        // Mode 0 is "Existentes" and mode 1 is "Manual".
        QObject::connect(m_mode, &QComboBox::currentIndexChanged, &m_w, [this](int mode) {
            m_position->setVisible(mode == 0);
            m_letters->setVisible(mode == 1);
            m_number->setVisible(mode == 1);
            search();
        });
        // m_letters is left out, because Enter there moves to the number box, and Enter in the
        // number box searches.
        for (QLineEdit* t : {m_words, m_code, m_formula, m_number})
            QObject::connect(t, &QLineEdit::returnPressed, &m_w, [this] { search(); });
        QObject::connect(m_letters, &QLineEdit::returnPressed, &m_w,
                         [this] { m_number->setFocus(); });
        QObject::connect(find, &QPushButton::clicked, &m_w, [this] { search(); });
        // "Salir" accepts the dialog, but POSICIONPRODUCTOS ignores the result.
        QObject::connect(m_leave, &QPushButton::clicked, &m_w, &QDialog::accept);
        QObject::connect(configure, &QPushButton::clicked, &m_w, [this] {
            // Warehouse configuration opens only after the supervisor password is accepted.
            if (window::WINPASSROOT(m_s, QStringLiteral("Password de Supervisor")))
                configureWarehouses(m_s);
        });
        // Every change of item selection fills all three tabs again from the services.
        QObject::connect(m_items, &window::Grid::rowSelected, &m_w, [this] { fillPages(); });
        QObject::connect(m_positions, &window::Grid::rowSelected, &m_w,
                         [this](int row) { showRemark(row); });
        QObject::connect(m_saveRemark, &QPushButton::clicked, &m_w, [this] { saveRemark(); });
    }

    void preset(const QString& type, const QString& code, const QString& formula, int warehouse) {
        // The blockers keep preset's changes from starting search or warehouseChosen before run;
        // this is why refillPositions is called by hand.
        const QSignalBlocker b1(m_type), b2(m_warehouse);
        const QString t = type.trimmed();
        m_type->setCurrentIndex(t == QLatin1String("I") ? 1 : t == QLatin1String("P") ? 2 : 0);
        m_code->setText(code.trimmed().toUpper());
        m_formula->setText(formula.trimmed().toUpper());
        // With a code given, run searches at once and focus later goes to "Salir".
        m_forCode = !code.trimmed().isEmpty();
        if (warehouse != 0) {
            // A warehouse missing from the active list leaves "TODAS", and the positions are still
            // refilled for whatever is selected.
            if (const int at = m_warehouse->findData(warehouse); at >= 0)
                m_warehouse->setCurrentIndex(at);
            refillPositions();
        }
    }

    void run(bool add) {
        if (m_forCode) {
            search();
            // search selects row 0, so with add the first result opens AddDialog straight away.
            if (add && m_items->rowCount() > 0) addForRow();
        } else {
            m_words->setFocus();
        }
        window::runWindow(m_w);
    }

private:
    int filterWarehouse() const { return m_warehouse->currentData().toInt(); }

    std::optional<Item> selectedItem() const {
        const int row = m_items->selectedRow();
        if (row < 0) return std::nullopt;
        return Item::fromStored(m_items->value(row, IType).toString(),
                                m_items->value(row, ICode).toString(),
                                m_items->value(row, IFormula).toString());
    }

    void refillPositions() {
        // The blocker keeps the clearing and refilling from searching once for each change of
        // index.
        const QSignalBlocker block(m_position);
        m_position->clear();
        m_position->addItem(QStringLiteral("TODAS"));
        // "NINGUNA" and "ALGUNA" are offered only when a warehouse is chosen; with "TODAS" the
        // only entry is "TODAS".
        if (filterWarehouse() != 0) {
            m_position->addItem(QStringLiteral("NINGUNA"));
            m_position->addItem(QStringLiteral("ALGUNA"));
            m_position->addItems(warehousePositions(m_s, filterWarehouse()));
        }
    }

    void warehouseChosen() {
        refillPositions();
        if (m_stock->currentIndex() == 1) search();
    }

    void search() {
        PositionFilter f;
        f.kind = m_type->currentIndex() == 1   ? ItemKind::Inputs
                 : m_type->currentIndex() == 2 ? ItemKind::Products
                                               : ItemKind::All;
        f.withStockOnly = m_stock->currentIndex() == 1;
        f.words = m_words->text();
        f.code = m_code->text();
        f.formula = m_formula->text();
        f.warehouse = filterWarehouse();
        // Manual mode always filters on the typed position, even when the boxes are partly filled.
        if (m_mode->currentIndex() == 1) {
            f.position = positionCode(m_letters->text(), m_number->text().toInt());
            f.mode = PositionMode::Position;
        } else if (const QString p = m_position->currentText(); p == QLatin1String("NINGUNA")) {
            f.mode = PositionMode::None;
        } else if (p == QLatin1String("ALGUNA")) {
            f.mode = PositionMode::Some;
        } else if (p != QLatin1String("TODAS") && !p.isEmpty()) {
            f.mode = PositionMode::Position;
            f.position = p;
        }
        m_s.ui().progressOpen();
        const auto items = searchPositionItems(m_s, f);
        m_s.ui().progressClose();
        std::vector<QVariantList> rows;
        for (const PositionItem& i : items)
            rows.push_back({i.item.typeCode(), i.typeName, i.item.storedCode(),
                            i.item.storedFormula(), i.description, i.unit});
        m_items->setRows(rows);
        // fillPages is called even with no rows, so the tabs of an earlier item are cleared.
        if (!rows.empty()) m_items->setSelectedRow(0);
        fillPages();
    }

    void fillPages() {
        m_positions->clearRows();
        m_stockGrid->clearRows();
        m_log->clearRows();
        // -1 empties the remark, makes it read-only and disables "Grabar" until a position row is
        // chosen.
        showRemark(-1);
        const auto item = selectedItem();
        if (!item) return;
        for (const ItemPosition& p : itemPositions(m_s, *item))
            m_positions->addRow({p.warehouse, p.warehouseName, p.position});
        for (const ItemWarehouseBalance& b : itemWarehouses(m_s, *item)) {
            const int at = m_stockGrid->addRow({b.warehouse, b.name, b.stock});
            // Only the row of the filter warehouse is painted blue; under "TODAS" (0) none matches
            // a real warehouse.
            if (b.warehouse == filterWarehouse()) m_stockGrid->setRowColours(at, Qt::blue);
        }
        for (const PositionLogRow& r : positionLog(m_s, *item))
            m_log->addRow({r.moment.date().toString(QStringLiteral("dd/MM/yyyy")),
                           r.moment.time().toString(QStringLiteral("HH:mm")), r.user,
                           r.added ? QStringLiteral("+") : QStringLiteral("-"), r.warehouseName,
                           r.position});
        if (m_forCode && m_positions->rowCount() > 0) m_leave->setFocus();
    }

    void showRemark(int row) {
        // Only a real row of the positions grid makes the remark editable.
        const bool chosen = row >= 0 && row < m_positions->rowCount();
        m_remark->setReadOnly(!chosen);
        m_saveRemark->setEnabled(chosen);
        m_remark->setPlainText(
            chosen ? positionRemark(m_s, static_cast<int>(m_positions->value(row, 0).toInt()),
                                    m_positions->value(row, 2).toString())
                   : QString());
    }

    void saveRemark() {
        const int row = m_positions->selectedRow();
        // The editor's text is written for the selected position, and nothing is reloaded
        // afterwards.
        if (row < 0) return;
        savePositionRemark(m_s, static_cast<int>(m_positions->value(row, 0).toInt()),
                           m_positions->value(row, 2).toString(), m_remark->toPlainText());
    }

    void addForRow() {
        const auto item = selectedItem();
        if (!item) return;
        // The filter warehouse is the preset, and 0 falls back to the last saved one; a cancelled
        // or refused dialog leaves the tabs as they were.
        if (!AGREGARPOSICION(m_s, item->typeCode(), item->storedCode(), item->storedFormula(),
                             m_items->value(m_items->selectedRow(), IDescription).toString(),
                             filterWarehouse()))
            return;
        fillPages();
        notice(m_s, QStringLiteral("Agregado correctamente"));
        if (m_forCode) m_leave->setFocus();
    }

    void removeSelected() {
        const auto item = selectedItem();
        const int row = m_positions->selectedRow();
        if (!item || row < 0) return;
        if (!m_s.ui().yesNo(QStringLiteral("Eliminar posición"))) return;
        // The position to delete comes from columns 0 (warehouse) and 2 (position) of the selected
        // row.
        if (!removePosition(m_s, *item, static_cast<int>(m_positions->value(row, 0).toInt()),
                            m_positions->value(row, 2).toString()))
            return;
        fillPages();
        notice(m_s, QStringLiteral("Posición eliminada"));
    }

    void openReport() {
        const auto item = selectedItem();
        if (!item) return;
        // The stock report opens for the selected item and the filter warehouse, with empty dates.
        common::openScreen(m_con, m_s, entries::INFORMESTOCK, item->typeCode(), item->storedCode(),
                           item->storedFormula(), filterWarehouse(), QDate(), QDate());
    }

    console::Console& m_con;
    common::Session& m_s;
    window::KitDialog m_w;
    bool m_forCode = false;
    QComboBox* m_type = nullptr;
    QComboBox* m_stock = nullptr;
    QLineEdit* m_words = nullptr;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_formula = nullptr;
    QComboBox* m_warehouse = nullptr;
    QComboBox* m_mode = nullptr;
    QComboBox* m_position = nullptr;
    QLineEdit* m_letters = nullptr;
    QLineEdit* m_number = nullptr;
    QPushButton* m_leave = nullptr;
    window::Grid* m_items = nullptr;
    window::Grid* m_positions = nullptr;
    QPlainTextEdit* m_remark = nullptr;
    QPushButton* m_saveRemark = nullptr;
    window::Grid* m_stockGrid = nullptr;
    window::Grid* m_log = nullptr;
};

} // namespace

bool AGREGARPOSICION(common::Session& s, const QString& type, const QString& code,
                     const QString& formula, const QString& description, int warehouse,
                     bool offset) {
    // Code and formula are trimmed before the item is built; a failed build or an empty stored
    // code returns false without showing anything.
    const auto item = Item::fromStored(type, code.trimmed(), formula.trimmed());
    if (!item || item->storedCode().isEmpty()) return false;
    AddDialog dialog(s, *item, description, warehouse, offset);
    return dialog.run();
}

void POSICIONPRODUCTOS(console::Console& con, common::Session& s, const QString& type,
                       const QString& code, const QString& formula, int warehouse, bool add) {
    // Only one position window may be open; a second call returns at once.
    if (window::alreadyOpen(s.ui(), kPositionWindow)) return;
    PositionWindow w(con, s);
    w.preset(type, code, formula, warehouse);
    w.run(add);
}

} // namespace stock
