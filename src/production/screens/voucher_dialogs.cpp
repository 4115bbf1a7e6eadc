/*
 * Builds the production-voucher dialogs. The add-product dialog either takes one typed product or
 * turns checked search results into a batch of voucher items. The activity editor records
 * operators, specification and hours into an activity owned by the caller. Each dialog is a class
 * in an anonymous namespace that builds its widgets in the constructor, connects Qt signals to its
 * private methods and hands back a result once its KitDialog is accepted; AGREGARPRODUCTO and
 * EDITARACTIVIDAD are the entry points. Shared helpers build and colour the requirement grid, and
 * small prompts read a positive order-note or voucher number.
 */
#include "production/screens/voucher_dialogs.h"

#include "common/core/decimal.h"
#include "common/window/dialogs.h"
#include "common/window/grid.h"
#include "common/window/kit.h"
#include "production/services/voucher_lookups.h"
#include "stock/screens/window_parts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include <set>

namespace production {

namespace {

using window::GridColumn;
using namespace stock::parts;

// Picture used both by the quantity grid columns and to format the search total.
const QString kQuantityPicture = QStringLiteral("@E 999,999,999.99");
constexpr auto kRight = Qt::AlignRight | Qt::AlignVCenter;

// Copies the widget's palette, changes its WindowText role and assigns it back, which is how label
// text is coloured in these dialogs.
void setTextColour(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    w->setPalette(p);
}

// A number typed in a text box; none when it does not read as one.
std::optional<double> typedNumber(const QLineEdit* t) {
    // Surrounding spaces are trimmed before reading, so a padded entry still reads as a number.
    return window::readNumber(t->text().trimmed());
}

// The requirements of one product made in the warehouse.
std::vector<VoucherRequirement> requirementsOf(common::Session& s, int warehouse,
                                               const QString& code, const QString& formula,
                                               double quantity) {
    // No warehouse or a blank code gives an empty list without any lookup, and showRequirements
    // then fills the grid with no rows.
    if (warehouse == 0 || code.trimmed().isEmpty()) return {};
    VoucherItem item;
    item.product = code.trimmed();
    item.formula = formula.trimmed();
    item.quantity = quantity;
    // INSUMOS takes a list of items; a one-item list gives the requirements of just this product,
    // with quantity 0 when the caller's typed number did not read.
    return INSUMOS(s, warehouse, {item});
}

// The add dialog and its state.
class AddDialog {
public:
    // Column indexes of the search grid, in the order passed to setColumns; the handlers read
    // cells by these.
    enum SearchColumn { SChecked, SCode, SFormula, SDescription, SQuantity, SUnit };

    // Builds the typed-product side and the search frame, fills the typed fields from the
    // defaults, then connects the signals. The date falls back to today by the session clock when
    // the default date is invalid.
    AddDialog(common::Session& s, int warehouse, const AddProductDefaults& d, QWidget* parent)
        : m_s(s), m_warehouse(warehouse), m_w(kAddProductWindow, QStringLiteral("Agregar Producto"),
                                              QSize(885, 430), true, parent) {
        m_w.setFont(window::kitFont(window::Face::Arial, 9));
        label(QStringLiteral("Producto"), &m_w, 10, 10, 80);
        m_code = textBox(QStringLiteral("txt_producto"), &m_w, 90, 10, 90, 9, true);
        label(QStringLiteral("Formula"), &m_w, 190, 10, 60);
        m_formula = textBox(QStringLiteral("txt_formula"), &m_w, 250, 10, 40, 3, true);
        label(QStringLiteral("Cantidad"), &m_w, 10, 38, 80);
        m_quantity = textBox(QStringLiteral("txt_cantidad"), &m_w, 90, 38, 120);
        m_quantity->setAlignment(Qt::AlignRight);
        label(QStringLiteral("Fecha"), &m_w, 10, 66, 80);
        const QDate today = s.clock().now().date();
        m_date = datePicker(QStringLiteral("dtp_fecha"), d.date.isValid() ? d.date : today, &m_w,
                            90, 66);
        m_accept =
            button(QStringLiteral("btn_aceptar"), QStringLiteral("Aceptar"), &m_w, 300, 36, 110);
        QPushButton* cancel =
            button(QStringLiteral("btn_cancelar"), QStringLiteral("Cancelar"), &m_w, 300, 66, 110);
        m_requirements =
            voucherGrid(QStringLiteral("grd_requerimientos"), &m_w, 10, 100, 420, 320, s.ui());
        setRequirementColumns(m_requirements);

        auto* frame = new QGroupBox(QStringLiteral("Buscar"), &m_w);
        frame->setGeometry(440, 4, 438, 418);
        label(QStringLiteral("Producto"), frame, 10, 20, 60);
        m_words = textBox(QStringLiteral("txt_buscar"), frame, 70, 20, 358, 40);
        m_found = voucherGrid(QStringLiteral("grd_buscar"), frame, 10, 48, 418, 300, s.ui());
        m_found->setColumns({
            {QString(), 24, GridColumn::Kind::Check, {}, false, {}, {}, true},
            {QStringLiteral("Código"), 75},
            {QStringLiteral("Form"), 35},
            {QStringLiteral("Descripción"), 170},
            quantityColumn(QStringLiteral("Cantidad"), 90, true),
            {QStringLiteral("Unid"), 30, GridColumn::Kind::Text, {}, true},
        });
        m_found->addMenuEntry(QStringLiteral("Asignar Producto"), [this] { assign(); });
        label(QStringLiteral("Total"), frame, 10, 354, 40);
        m_total = label(QString(), frame, 50, 354, 120);
        m_total->setObjectName(QStringLiteral("lbl_total"));
        setTextColour(m_total, Qt::red);
        m_warning = label(QString(), frame, 180, 354, 250);
        m_warning->setObjectName(QStringLiteral("lbl_advertencia"));
        setTextColour(m_warning, Qt::red);
        m_decimals = checkBox(QStringLiteral("chk_conDecimales"), QStringLiteral("Con decimales"),
                              frame, 10, 384, 110);
        QPushButton* suggest = button(QStringLiteral("btn_sugerir"),
                                      QStringLiteral("Sugerir Cantidad"), frame, 130, 382, 140);
        QPushButton* generate = button(QStringLiteral("btn_generar"),
                                       QStringLiteral("Generar Vales"), frame, 280, 382, 140);

        m_code->setText(d.product.trimmed().toUpper());
        m_formula->setText(d.formula.trimmed().toUpper());
        // A default quantity of 0 leaves the box blank; any other value is shown with two
        // decimals.
        if (d.quantity != 0) m_quantity->setText(core::Decimal::fromDouble(d.quantity).toString(2));

        // Enter moves from one box to the next, and from the date to "Aceptar".
        QObject::connect(m_code, &QLineEdit::returnPressed, &m_w,
                         [this] { m_formula->setFocus(); });
        QObject::connect(m_formula, &QLineEdit::returnPressed, &m_w,
                         [this] { m_quantity->setFocus(); });
        QObject::connect(m_quantity, &QLineEdit::returnPressed, &m_w,
                         [this] { m_date->setFocus(); });
        // editingFinished also fires when focus leaves the date, so the focus check keeps a click
        // elsewhere from being pulled back to Aceptar.
        QObject::connect(m_date, &QDateEdit::editingFinished, &m_w, [this] {
            if (m_date->hasFocus()) m_accept->setFocus();
        });
        // Each change to the quantity text recomputes the requirements, so the grid follows the
        // typed amount.
        QObject::connect(m_quantity, &QLineEdit::textChanged, &m_w, [this] { showTyped(); });
        QObject::connect(m_accept, &QPushButton::clicked, &m_w, [this] { accept(); });
        QObject::connect(cancel, &QPushButton::clicked, &m_w, &QDialog::reject);
        QObject::connect(m_words, &QLineEdit::textChanged, &m_w, [this] { search(); });
        // Enter repeats the search and moves the selection to the first hit when there is one.
        QObject::connect(m_words, &QLineEdit::returnPressed, &m_w, [this] {
            search();
            if (m_found->rowCount() > 0) m_found->setSelectedRow(0);
        });
        QObject::connect(m_found, &window::Grid::rowSelected, &m_w,
                         [this](int row) { showFound(row); });
        // Any edit refreshes the total; the requirement grid is recomputed only when the edited
        // quantity is in the selected row, since the grid shows that row's product.
        QObject::connect(m_found, &window::Grid::cellEdited, &m_w, [this](int row, int column) {
            if (column == SQuantity && row == m_found->selectedRow()) showFound(row);
            showTotal();
        });
        QObject::connect(suggest, &QPushButton::clicked, &m_w, [this] { suggestQuantities(); });
        QObject::connect(generate, &QPushButton::clicked, &m_w, [this] { generateVouchers(); });

        // With a product preset, focus starts on the quantity so only the amount needs typing.
        if (d.product.trimmed().isEmpty())
            m_code->setFocus();
        else
            m_quantity->setFocus();
    }

    // Blocks until the dialog closes; the result holds what accept or generateVouchers stored, or
    // its default-constructed value after Cancel.
    AddedProducts run() {
        window::runWindow(m_w);
        return m_result;
    }

private:
    // The requirements of the typed product and quantity.
    void showTyped() {
        // Without a warehouse nothing is looked up and the grid keeps its previous rows.
        if (m_warehouse == 0) return;
        showRequirements(m_requirements,
                         requirementsOf(m_s, m_warehouse, m_code->text(), m_formula->text(),
                                        typedNumber(m_quantity).value_or(0)));
    }

    // A negative row, as with no selection, is ignored.
    void showFound(int row) {
        if (row < 0 || m_warehouse == 0) return;
        showRequirements(m_requirements,
                         requirementsOf(m_s, m_warehouse, m_found->value(row, SCode).toString(),
                                        m_found->value(row, SFormula).toString(),
                                        m_found->value(row, SQuantity).toDouble()));
    }

    // Checks run in order: code and quantity silently, then existence, active state and
    // VERIFICAFORMULA, each with its own stop message. When ok comes back false the lookup itself
    // failed, and the dialog returns with no message of its own.
    void accept() {
        const QString code = m_code->text().trimmed().toUpper();
        const QString formula = m_formula->text().trimmed().toUpper();
        const std::optional<double> quantity = typedNumber(m_quantity);
        // An empty code, an unreadable quantity or one of 0 or less keeps the dialog open with no
        // message.
        if (code.isEmpty() || !quantity || *quantity <= 0) return;
        bool ok = true;
        const std::optional<VoucherProduct> p = voucherProduct(m_s, code, formula, &ok);
        if (!ok) return;
        if (!p) {
            m_s.ui().stopBox(QStringLiteral("Producto y/o formula no existe"));
            return;
        }
        if (!p->active) {
            m_s.ui().stopBox(QStringLiteral("Producto no se encuentra activo"));
            return;
        }
        if (!VERIFICAFORMULA(m_s, code, formula)) {
            m_s.ui().stopBox(QStringLiteral("Existen errores en fórmula de producto"));
            return;
        }
        // Code and formula are stored trimmed and upper-cased; description and unit come from the
        // looked-up product, and the date from the picker.
        m_result.items = {item(code, formula, p->description, p->unit, *quantity, m_date->date())};
        m_result.generated = false;
        m_w.accept();
    }

    static VoucherItem item(const QString& code, const QString& formula, const QString& name,
                            const QString& unit, double quantity, const QDate& date) {
        VoucherItem i;
        i.product = code;
        i.formula = formula;
        i.description = name;
        i.unit = unit;
        i.quantity = quantity;
        i.date = date;
        return i;
    }

    // Fewer than three non-blank characters, or a failed search, leaves the previous results in
    // place. Each hit starts unchecked with quantity 1.
    void search() {
        const QString text = m_words->text();
        if (text.trimmed().size() < 3) return;
        const std::optional<std::vector<VoucherProduct>> found = searchVoucherProducts(m_s, text);
        if (!found) return;
        std::vector<QVariantList> rows;
        rows.reserve(found->size());
        for (const VoucherProduct& p : *found)
            rows.push_back({false, p.code, p.formula, p.description, 1.0, p.unit});
        {
            // Signals are blocked while rows are replaced, so filling the grid and clearing the
            // selection trigger neither showFound nor showTotal; the total is refreshed once at
            // the end.
            const QSignalBlocker block(m_found);
            m_found->setRows(rows);
            m_found->setSelectedRow(-1);
        }
        // The formulas of one product share a colour; products alternate blue and black.
        bool blue = true;
        for (int r = 0; r < m_found->rowCount(); ++r) {
            // The colour flips whenever the code differs from the row above, so codes A, A, B, C
            // give blue, blue, black, blue. This groups a product only if the search returns its
            // formulas next to each other.
            if (r > 0 && m_found->value(r, SCode) != m_found->value(r - 1, SCode)) blue = !blue;
            m_found->setRowColours(r, blue ? QColor(Qt::blue) : QColor(Qt::black));
        }
        showTotal();
    }

    // Sums the quantities of checked rows only and collects their distinct codes. For example,
    // checking A with 5 and B with 3 shows 8 and the warning, because that total mixes different
    // products.
    void showTotal() {
        double total = 0;
        std::set<QString> codes;
        for (int r = 0; r < m_found->rowCount(); ++r)
            if (m_found->isChecked(r, SChecked)) {
                total += m_found->value(r, SQuantity).toDouble();
                codes.insert(m_found->value(r, SCode).toString());
            }
        static const core::Picture picture = core::Picture::parse(kQuantityPicture);
        m_total->setText(picture.formatNumber(total).trimmed());
        m_warning->setText(codes.size() > 1
                               ? QStringLiteral("ADVERTENCIA: Existen productos distintos")
                               : QString());
    }

    // Copies the selected search row into the typed fields, with the quantity at two decimals.
    // Setting the quantity text fires textChanged, which refreshes the requirement grid, and focus
    // moves to the date so Enter then reaches Aceptar.
    void assign() {
        const int row = m_found->selectedRow();
        if (row < 0) return;
        m_code->setText(m_found->value(row, SCode).toString());
        m_formula->setText(m_found->value(row, SFormula).toString());
        m_quantity->setText(
            core::Decimal::fromDouble(m_found->value(row, SQuantity).toDouble()).toString(2));
        m_date->setFocus();
    }

    // Sends every search row, checked or not, to the service with the decimals option. The
    // suggested quantities are then written back by position, so entry r of the result goes to row
    // r, and every row is unchecked.
    void suggestQuantities() {
        if (m_warehouse == 0) {
            m_s.ui().stopBox(QStringLiteral("No hay bodega seleccionada"));
            return;
        }
        std::vector<VoucherProduct> products;
        for (int r = 0; r < m_found->rowCount(); ++r)
            products.push_back({m_found->value(r, SCode).toString(),
                                m_found->value(r, SFormula).toString(), QString(), QString(),
                                true});
        // The progress box is closed before the result is checked, so it also closes when the
        // suggestion fails.
        m_s.ui().progressOpen(QStringLiteral("Sistema ORVAN"), QStringLiteral("Procesando..."));
        const std::optional<std::vector<double>> q =
            production::suggestQuantities(m_s, m_warehouse, products, m_decimals->isChecked());
        m_s.ui().progressClose();
        if (!q) return;
        {
            const QSignalBlocker block(m_found);
            for (int r = 0; r < m_found->rowCount(); ++r) {
                m_found->setValue(r, SChecked, false);
                m_found->setValue(r, SQuantity, (*q)[static_cast<std::size_t>(r)]);
            }
        }
        showTotal();
    }

    // Each checked row with a non-zero quantity becomes an item dated today by the session clock;
    // the date picker is not used here. When no row qualifies the dialog stays open. generated is
    // set true, unlike the single item from accept.
    void generateVouchers() {
        const QDate today = m_s.clock().now().date();
        std::vector<VoucherItem> items;
        for (int r = 0; r < m_found->rowCount(); ++r) {
            const double quantity = m_found->value(r, SQuantity).toDouble();
            if (!m_found->isChecked(r, SChecked) || quantity == 0) continue;
            items.push_back(item(m_found->value(r, SCode).toString(),
                                 m_found->value(r, SFormula).toString(),
                                 m_found->value(r, SDescription).toString(),
                                 m_found->value(r, SUnit).toString(), quantity, today));
        }
        if (items.empty()) return;
        m_result.items = std::move(items);
        m_result.generated = true;
        m_w.accept();
    }

    common::Session& m_s;
    // 0 means no warehouse: requirement lookups are skipped and suggestions are refused with a
    // message.
    int m_warehouse = 0;
    // The widget pointers below point at children of this dialog.
    window::KitDialog m_w;
    AddedProducts m_result;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_formula = nullptr;
    QLineEdit* m_quantity = nullptr;
    QDateEdit* m_date = nullptr;
    QPushButton* m_accept = nullptr;
    window::Grid* m_requirements = nullptr;
    QLineEdit* m_words = nullptr;
    window::Grid* m_found = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_warning = nullptr;
    QCheckBox* m_decimals = nullptr;
};

// The activity editor and its state.
class ActivityDialog {
public:
    // Column indexes of the operator grid, in the order passed to setColumns.
    enum OperatorColumn { OChecked, OName, ONumber };

    // m_activity is a reference to the caller's activity, which must outlive the dialog; it is
    // written only when Aceptar passes every check.
    ActivityDialog(common::Session& s, const VoucherItem& item, VoucherActivity& activity,
                   const ActivityChoices& choices, QWidget* parent)
        : m_s(s), m_activity(activity),
          m_w(kActivityWindow, QStringLiteral("Editar Actividad"), QSize(400, 500), true, parent) {
        m_w.setFont(window::kitFont(window::Face::Arial, 9));
        const QFont bold = window::kitFont(window::Face::Arial, 9, true);
        label(QStringLiteral("Producto"), &m_w, 10, 10, 80);
        QLabel* product = label(item.description, &m_w, 90, 10, 300);
        product->setObjectName(QStringLiteral("lbl_producto"));
        label(QStringLiteral("Actividad"), &m_w, 10, 34, 80);
        QLabel* name = label(activity.activityName, &m_w, 90, 34, 300);
        name->setObjectName(QStringLiteral("lbl_actividad"));
        for (QLabel* l : {product, name}) {
            l->setFont(bold);
            setTextColour(l, Qt::blue);
        }
        label(QStringLiteral("Operario"), &m_w, 10, 60, 80);
        m_operators = voucherGrid(QStringLiteral("grd_operarios"), &m_w, 10, 80, 380, 270, s.ui());
        m_operators->setColumns({
            {QString(), 24, GridColumn::Kind::Check, {}, false, {}, {}, true},
            {QStringLiteral("Nombre"), 300},
            {QStringLiteral("Nº"), 40, GridColumn::Kind::Number, {}, true},
        });
        std::vector<QVariantList> rows;
        for (const VoucherOperator& o : choices.operators) {
            const bool chosen = std::find(activity.operators.begin(), activity.operators.end(),
                                          o.number) != activity.operators.end();
            rows.push_back({chosen, o.name, o.number});
        }
        // With no operators recorded yet, the first listed operator is checked by default.
        if (activity.operators.empty() && !rows.empty()) rows.front()[OChecked] = true;
        m_operators->setRows(rows);

        label(QStringLiteral("Especificación"), &m_w, 10, 362, 90);
        m_specification = combo(QStringLiteral("cmb_especificacion"), {}, &m_w, 110, 360, 280);
        for (const VoucherSpecification& sp : choices.specifications)
            m_specification->addItem(sp.name, sp.code);
        const int at = m_specification->findData(activity.specification);
        // A blank or unknown specification selects the first entry. With no specifications at all
        // the combo stays at index -1, which accept rejects.
        m_specification->setCurrentIndex(activity.specification.isEmpty() || at < 0 ? 0 : at);
        label(QStringLiteral("Hora: Desde"), &m_w, 10, 396, 90);
        m_start = textBox(QStringLiteral("txt_horaDesde"), &m_w, 110, 394, 60, 5);
        label(QStringLiteral("Hora: Hasta"), &m_w, 190, 396, 90);
        m_end = textBox(QStringLiteral("txt_horaHasta"), &m_w, 290, 394, 60, 5);
        // A stored time is kept only when it has exactly five characters, as in 07:30; otherwise
        // 08:00 to 18:00 is offered.
        m_start->setText(activity.start.size() == 5 ? activity.start : QStringLiteral("08:00"));
        m_end->setText(activity.end.size() == 5 ? activity.end : QStringLiteral("18:00"));
        QPushButton* accept =
            button(QStringLiteral("btn_aceptar"), QStringLiteral("Aceptar"), &m_w, 80, 450, 110);
        QPushButton* cancel =
            button(QStringLiteral("btn_cancelar"), QStringLiteral("Cancelar"), &m_w, 210, 450, 110);
        QObject::connect(accept, &QPushButton::clicked, &m_w, [this] { this->accept(); });
        QObject::connect(cancel, &QPushButton::clicked, &m_w, &QDialog::reject);
    }

    bool run() { return window::runWindow(m_w) == QDialog::Accepted; }

private:
    // Collects the numbers and names of checked operators in grid order. It then checks operators,
    // specification and the two times in that order, stopping at the first failure. Cancel or a
    // failed check leaves the caller's activity untouched.
    void accept() {
        std::vector<int> numbers;
        std::vector<QString> names;
        for (int r = 0; r < m_operators->rowCount(); ++r)
            if (m_operators->isChecked(r, OChecked)) {
                numbers.push_back(static_cast<int>(m_operators->value(r, ONumber).toInt()));
                names.push_back(m_operators->value(r, OName).toString());
            }
        const QString start = m_start->text().trimmed();
        const QString end = m_end->text().trimmed();
        if (numbers.empty()) {
            m_s.ui().stopBox(QStringLiteral("Debe seleccionar operarios"));
            return;
        }
        if (m_specification->currentIndex() < 0) {
            m_s.ui().stopBox(QStringLiteral("Debe seleccionar especificación"));
            return;
        }
        if (!validVoucherTime(start)) {
            m_s.ui().stopBox(QStringLiteral("Hora inicio erronea"));
            return;
        }
        if (!validVoucherTime(end)) {
            m_s.ui().stopBox(QStringLiteral("Hora final erronea"));
            return;
        }
        m_activity.operators = numbers;
        m_activity.operatorName = operatorCaption(names);
        m_activity.specification = m_specification->currentData().toString();
        m_activity.specificationName = m_specification->currentText().trimmed();
        m_activity.start = start;
        m_activity.end = end;
        m_w.accept();
    }

    common::Session& m_s;
    VoucherActivity& m_activity;
    window::KitDialog m_w;
    window::Grid* m_operators = nullptr;
    QComboBox* m_specification = nullptr;
    QLineEdit* m_start = nullptr;
    QLineEdit* m_end = nullptr;
};

// Returns the typed number only when it reads as an integer above 0; an empty answer, text, or a
// value such as -3 gives 0, which callers take as nothing entered.
int askNumber(const QString& prompt, const QString& title) {
    bool ok = false;
    const int n = window::INPUTBOX(prompt, title).trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}

} // namespace

// The grid is parented to the given widget, and setUi passes it the session's ui.
window::Grid* voucherGrid(const QString& name, QWidget* parent, int x, int y, int w, int h,
                          core::Ui& ui) {
    auto* g = new window::Grid(parent);
    g->setObjectName(name);
    g->setGeometry(x, y, w, h);
    g->setUi(ui);
    return g;
}

// A right-aligned number column drawn with the quantity picture; an editable one also gets a
// minimum of 0, so negative quantities cannot be typed into it.
window::GridColumn quantityColumn(const QString& heading, int width, bool editable) {
    GridColumn c{heading, width, GridColumn::Kind::Number, kRight, false, kQuantityPicture};
    c.editable = editable;
    if (editable) c.minimum = 0.0;
    return c;
}

// Eight columns in the order showRequirements fills them; column 1, the code, is the key column.
void setRequirementColumns(window::Grid* grid) {
    grid->setColumns({
        {QStringLiteral("Tp"), 25},
        {QStringLiteral("Código"), 75},
        {QStringLiteral("Frm"), 35},
        {QStringLiteral("Descripción"), 250},
        {QStringLiteral("Unid"), 40},
        quantityColumn(QStringLiteral("Requerido"), 100),
        quantityColumn(QStringLiteral("Stock"), 100),
        quantityColumn(QStringLiteral("Faltante"), 100),
    });
    grid->setKeyColumn(1);
}

// Signals are blocked while the rows are set. Column 7 holds missing(), and a shortage above 0 is
// painted red.
void showRequirements(window::Grid* grid, const std::vector<VoucherRequirement>& requirements) {
    std::vector<QVariantList> rows;
    rows.reserve(requirements.size());
    for (const VoucherRequirement& r : requirements)
        rows.push_back(
            {r.type, r.code, r.formula, r.description, r.unit, r.required, r.balance, r.missing()});
    {
        const QSignalBlocker block(grid);
        grid->setRows(rows);
    }
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->value(r, 7).toDouble() > 0) grid->setCellColours(r, 7, Qt::red);
}

// Runs the add dialog until it closes and returns its result; a warehouse of 0 disables the
// requirement views and quantity suggestions.
AddedProducts AGREGARPRODUCTO(common::Session& s, int warehouse, const AddProductDefaults& defaults,
                              QWidget* parent) {
    AddDialog d(s, warehouse, defaults, parent);
    return d.run();
}

bool EDITARACTIVIDAD(common::Session& s, const VoucherItem& item, VoucherActivity& activity,
                     QWidget* parent) {
    // Only a pending item can have its activity edited. When it is not pending, or the choices
    // cannot be loaded, no dialog opens and false is returned; true means Aceptar validated and
    // wrote the activity.
    if (!item.pending()) return false;
    const std::optional<ActivityChoices> choices = activityChoices(s, activity.activity);
    if (!choices) return false;
    ActivityDialog d(s, item, activity, *choices, parent);
    return d.run();
}

int askOrderNote() {
    return askNumber(QStringLiteral("Ingrese Número de Pedido Asociado"),
                     QStringLiteral("Nº de Pedido"));
}

int askVoucherToAnnul() {
    return askNumber(QStringLiteral("Ingrese número de vale a anular"),
                     QStringLiteral("Vale de Producción Nº"));
}

} // namespace production
