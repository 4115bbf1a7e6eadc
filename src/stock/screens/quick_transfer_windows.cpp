/*
 * Drives the two dialogs behind a quick transfer. TRANSFERBOD checks the item, looks up its name
 * when none is given and shows CreateDialog. On "Aceptar", CreateDialog builds a
 * QuickTransferRequest and passes it to GRABARTRANSFER together with a callback. When the save
 * calls that callback with candidates and a quantity, ASIGNARTRANFER opens AssignDialog, so the
 * assignment window appears while the save is running. AssignDialog keeps the typed quantities
 * only in its grid, and every check, total and result is read back from the Assigned column. Each
 * dialog fills its result only when accepted, and run returns an empty value otherwise.
 */
#include "stock/screens/quick_transfer_windows.h"

#include "common/core/decimal.h"
#include "common/core/picture.h"
#include "common/services/lookups.h"
#include "common/window/kit.h"
#include "stock/screens/window_parts.h"
#include "stock/services/stock_report.h"

#include <QDoubleSpinBox>
#include <QLocale>

namespace stock {

namespace {

constexpr auto kRight = Qt::AlignRight | Qt::AlignVCenter;
// One picture is shared by the total labels and the grid's number columns. Its two decimals and
// its limit of 999,999,999.99 match the quantity spin box in CreateDialog.
const QString kQuantityPicture = QStringLiteral("@E 999,999,999.99");

QString amount(double v) {
    // The picture is parsed on the first call and reused afterwards. trimmed strips the padding
    // around the formatted figure so the right-aligned label holds only the number.
    static const core::Picture picture = core::Picture::parse(kQuantityPicture);
    return picture.formatNumber(v, 2).trimmed();
}

// Builds an empty label, right-aligned and blue. The caller sets its text with a computed amount.
QLabel* valueLabel(const QString& name, QWidget* parent, int x, int y, int w) {
    QLabel* l = parts::label(QString(), parent, x, y, w);
    l->setObjectName(name);
    l->setAlignment(kRight);
    l->setStyleSheet(QStringLiteral("color: blue"));
    return l;
}

// The assignment window: one row per candidate, the quantity to assign typed in "Asignar".
class AssignDialog {
public:
    // The enum values are column indexes and must follow the order of the setColumns list below.
    // Assigned (8) is the only editable column, and Id (9) is hidden.
    enum Column { Note, Sales, Production, Fixed, Formula, Requested, Delivered, Balance, Assigned,
                  Id };

    // candidates is held by reference, so it must outlive the dialog. ASIGNARTRANFER creates and
    // runs the dialog within a single call, which keeps the vector alive for the dialog's whole
    // life.
    AssignDialog(common::Session& s, const std::vector<QuickCandidate>& candidates,
                 double quantity)
        : m_s(s), m_candidates(candidates), m_quantity(quantity),
          m_w(QStringLiteral("frm_asignarTransferencia"), QStringLiteral("Asignar transferencia"),
              QSize(780, 500), true) {
        m_w.setFont(window::kitFont(window::Face::Arial, 9));
        m_grid = parts::grid(QStringLiteral("grd_pedidos"), &m_w, 10, 10, 760, 390);
        // With AnyKeyPressed, typing a digit starts editing the cell at once. Only the Assigned
        // cells accept the edit.
        m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);
        using Kind = window::GridColumn::Kind;
        auto number = [](const QString& heading, bool editable = false) {
            window::GridColumn c{heading, 105, Kind::Number, kRight};
            c.picture = kQuantityPicture;
            c.editable = editable;
            return c;
        };
        window::GridColumn id{QStringLiteral("n_registro"), 0, Kind::Number};
        id.hidden = true;
        m_grid->setColumns({{QStringLiteral("Nº pedido"), 75, Kind::Text, kRight},
                            {QStringLiteral("F.ventas"), 80, Kind::Date},
                            {QStringLiteral("F.Produc"), 80, Kind::Date},
                            {QStringLiteral("Esp"), 35},
                            {QStringLiteral("Frm"), 40},
                            number(QStringLiteral("Solicitado")),
                            number(QStringLiteral("Entregado")),
                            number(QStringLiteral("Saldo")),
                            number(QStringLiteral("Asignar"), true),
                            id});
        m_grid->setUi(s.ui());
        double balances = 0;
        for (const QuickCandidate& c : m_candidates) {
            // Cells are given in column order. An invalid production date becomes an empty cell
            // rather than an invalid date. Assigned starts at 0.0 for every row.
            m_grid->addRow({QString::number(c.note), c.salesDate,
                            c.productionDate.isValid() ? QVariant(c.productionDate) : QVariant(),
                            c.fixedFormula ? QStringLiteral("SI") : QString(), c.formula,
                            c.requested, c.delivered, c.balance, 0.0, c.id});
            // This sum is shown once as "Total Saldos" and is not recalculated afterwards.
            balances += c.balance;
        }
        m_grid->setCellCheck([this](int row, int, const QVariant& value) {
            // The check receives the current Assigned values, the edited row, the proposed value
            // and the quantity to transfer. Returning false refuses the value and the cell keeps
            // its previous content. For example, with 100 to transfer and 60 already in another
            // row, typing 50 would bring the total to 110.
            if (assignmentFits(m_candidates, assigned(), static_cast<size_t>(row),
                               value.toDouble(), m_quantity))
                return true;
            m_s.ui().stopBox(QString::fromLatin1(kAssignmentOutOfBounds));
            return false;
        });
        // "Total Asignado" is refreshed after every accepted edit.
        QObject::connect(m_grid, &window::Grid::cellEdited, &m_w, [this] { showTotal(); });

        parts::label(QStringLiteral("Total a Transferir"), &m_w, 10, 410, 110);
        valueLabel(QStringLiteral("lbl_totalTransferir"), &m_w, 120, 410, 110)
            ->setText(amount(m_quantity));
        parts::label(QStringLiteral("Total Saldos"), &m_w, 10, 435, 110);
        valueLabel(QStringLiteral("lbl_totalSaldos"), &m_w, 120, 435, 110)
            ->setText(amount(balances));
        parts::label(QStringLiteral("Total Asignado"), &m_w, 10, 460, 110);
        m_total = valueLabel(QStringLiteral("lbl_totalAsignado"), &m_w, 120, 460, 110);
        // The first call shows 0, because every row starts unassigned.
        showTotal();

        QObject::connect(parts::button(QStringLiteral("btn_aceptar"), QStringLiteral("Aceptar"),
                                       &m_w, 580, 462, 90),
                         &QPushButton::clicked, &m_w, [this] { accept(); });
        QObject::connect(parts::button(QStringLiteral("btn_cancelar"), QStringLiteral("Cancelar"),
                                       &m_w, 680, 462, 90),
                         &QPushButton::clicked, &m_w, &QDialog::reject);
        window::centre(&m_w);
    }

    std::vector<QuickAssignment> run() {
        // "Cancelar", Esc or closing the window all return an empty vector. An accepted dialog
        // whose rows are all zero also returns an empty vector.
        if (window::runWindow(m_w) != QDialog::Accepted) return {};
        return m_result;
    }

private:
    // Rows were added in candidate order, so index i here matches m_candidates[i]. accept relies
    // on that match.
    std::vector<double> assigned() const {
        std::vector<double> out;
        for (int r = 0; r < m_grid->rowCount(); ++r)
            out.push_back(m_grid->value(r, Assigned).toDouble());
        return out;
    }
    double total() const {
        double t = 0;
        for (const double v : assigned())
            t += v;
        return t;
    }
    void showTotal() { m_total->setText(amount(total())); }

    void accept() {
        // When fullyAssigned does not hold for the total and the quantity, the user must confirm.
        // Answering "No" keeps the dialog open with the entries intact.
        if (!fullyAssigned(total(), m_quantity) &&
            !m_s.ui().yesNo(QStringLiteral(
                "ADVERTENCIA: No se ha asignado completamente a pedidos - Desear continuar?")))
            return;
        m_result.clear();
        const std::vector<double> values = assigned();
        // Rows left at zero are skipped. Each kept row takes its note, sales date and id from the
        // candidate at the same index.
        for (size_t i = 0; i < values.size(); ++i)
            if (values[i] != 0)
                m_result.push_back({m_candidates[i].note, m_candidates[i].salesDate, values[i],
                                    m_candidates[i].id});
        m_w.accept();
    }

    common::Session& m_s;
    const std::vector<QuickCandidate>& m_candidates;
    double m_quantity;
    window::KitDialog m_w;
    window::Grid* m_grid = nullptr;
    QLabel* m_total = nullptr;
    std::vector<QuickAssignment> m_result;
};

// The window "Crear Transferencia".
class CreateDialog {
public:
    CreateDialog(common::Session& s, const Item& item, const QString& description,
                 const QDate& date, int origin, int destination, double quantity)
        : m_s(s), m_item(item), m_description(description),
          m_w(QStringLiteral("frm_crearTransferencia"), QStringLiteral("Crear Transferencia"),
              QSize(400, 280), true) {
        m_w.setFont(window::kitFont(window::Face::Arial, 9));
        parts::label(item.isProduct() ? QStringLiteral("Producto") : QStringLiteral("Insumo"), &m_w,
                     10, 15, 80);
        QLabel* name = parts::label(description, &m_w, 95, 15, 295);
        name->setObjectName(QStringLiteral("lbl_descripcion"));
        name->setStyleSheet(QStringLiteral("color: blue"));
        parts::label(QStringLiteral("Fecha"), &m_w, 10, 52, 80);
        m_date = parts::datePicker(QStringLiteral("dpk_fecha"),
                                   date.isValid() ? date : s.clock().today(), &m_w, 95, 50);
        // Both combos are filled from this single list of active warehouses.
        const std::vector<Choice> warehouses = activeWarehouses(s);
        auto warehouseCombo = [&](const QString& caption, const QString& comboName, int y,
                                  int preset) {
            parts::label(caption, &m_w, 10, y + 2, 80);
            QComboBox* c = parts::combo(comboName, {}, &m_w, 95, y, 295);
            for (const Choice& b : warehouses)
                c->addItem(b.name, b.key.toInt());
            // findData gives -1 when the preset is not an active warehouse, for example 0. The
            // combo then has no selection, and "Aceptar" stays disabled until the user picks one.
            c->setCurrentIndex(c->findData(preset));
            QObject::connect(c, &QComboBox::currentIndexChanged, &m_w, [this] { enable(); });
            return c;
        };
        m_origin = warehouseCombo(QStringLiteral("Bod.Origen"), QStringLiteral("cmb_bodOrigen"), 88,
                                  origin);
        m_destination = warehouseCombo(QStringLiteral("Bod.Destino"),
                                       QStringLiteral("cmb_bodDestino"), 124, destination);
        parts::label(QStringLiteral("Cantidad"), &m_w, 10, 162, 80);
        m_quantity = new QDoubleSpinBox(&m_w);
        m_quantity->setObjectName(QStringLiteral("txt_cantidad"));
        m_quantity->setGeometry(95, 160, 150, 22);
        // The Spanish (Chile) locale sets the separators used when typing and showing the
        // quantity.
        m_quantity->setLocale(QLocale(QLocale::Spanish, QLocale::Chile));
        // The range matches the quantity picture and allows negative values.
        m_quantity->setRange(-999999999.99, 999999999.99);
        m_quantity->setDecimals(2);
        m_quantity->setGroupSeparatorShown(true);
        m_quantity->setButtonSymbols(QAbstractSpinBox::NoButtons);
        m_quantity->setAlignment(Qt::AlignRight);
        m_quantity->setValue(quantity);

        m_accept = parts::button(QStringLiteral("btn_aceptar"), QStringLiteral("Aceptar"), &m_w,
                                 200, 240, 90);
        QObject::connect(m_accept, &QPushButton::clicked, &m_w, [this] { create(); });
        QObject::connect(parts::button(QStringLiteral("btn_cancelar"), QStringLiteral("Cancelar"),
                                       &m_w, 300, 240, 90),
                         &QPushButton::clicked, &m_w, &QDialog::reject);
        // Needed here because m_accept does not exist while the combos are built. Each combo's
        // preset is also set before its signal is connected, so no signal reports it.
        enable();
        window::centre(&m_w);
        m_quantity->setFocus();
    }

    std::optional<QuickTransfer> run() {
        if (window::runWindow(m_w) != QDialog::Accepted) return std::nullopt;
        return m_result;
    }

private:
    // "Aceptar" needs both warehouses.
    void enable() {
        m_accept->setEnabled(m_origin->currentIndex() >= 0 && m_destination->currentIndex() >= 0);
    }

    void create() {
        // Repeats the enable check before anything is saved.
        if (m_origin->currentIndex() < 0 || m_destination->currentIndex() < 0) return;
        QuickTransferRequest r;
        r.date = m_date->date();
        r.origin = m_origin->currentData().toInt();
        r.destination = m_destination->currentData().toInt();
        r.item = m_item;
        r.quantity = m_quantity->value();
        r.description = m_description;
        // The callback turns the save's candidates and quantity into a run of the assignment
        // window. It returns the assignments, or an empty vector when the window is cancelled.
        const auto made =
            GRABARTRANSFER(m_s, r, [this](const std::vector<QuickCandidate>& c, double q) {
                return ASIGNARTRANFER(m_s, c, q);
            });
        // When nothing was created, the dialog stays open so the user can change the values or
        // cancel.
        if (!made) return;
        m_result = QuickTransfer{made->number, made->state};
        m_w.accept();
    }

    common::Session& m_s;
    Item m_item;
    QString m_description;
    window::KitDialog m_w;
    QDateEdit* m_date = nullptr;
    QComboBox* m_origin = nullptr;
    QComboBox* m_destination = nullptr;
    QDoubleSpinBox* m_quantity = nullptr;
    QPushButton* m_accept = nullptr;
    QuickTransfer m_result;
};

} // namespace

std::vector<QuickAssignment> ASIGNARTRANFER(common::Session& s,
                                            const std::vector<QuickCandidate>& candidates,
                                            double quantity) {
    AssignDialog d(s, candidates, quantity);
    return d.run();
}

std::optional<QuickTransfer> TRANSFERBOD(common::Session& s, const QDate& date, int origin,
                                         int destination, const QString& type,
                                         const QString& code, const QString& formula,
                                         double quantity, const QString& description) {
    // A blank type or code yields no item without calling fromStored; fromStored itself may also
    // yield none. Code and formula are trimmed, while type is passed as given.
    const std::optional<Item> item =
        type.trimmed().isEmpty() || code.trimmed().isEmpty()
            ? std::nullopt
            : Item::fromStored(type, code.trimmed(), formula.trimmed());
    if (!item) {
        s.ui().stopBox(QStringLiteral("Datos invalidos"));
        return std::nullopt;
    }
    QString name = description.trimmed();
    // A blank description is replaced by the stored name, taken from the product or the insumo
    // lookup according to the item's kind.
    if (name.isEmpty())
        name = (item->isProduct() ? common::NOMBRE_PRODUCTO(s, item->storedCode())
                                  : common::NOMBRE_INSUMO(s, item->storedCode()))
                   .trimmed();
    // The date, warehouses and quantity are only presets, and the user can change them before
    // accepting.
    CreateDialog d(s, *item, name, date, origin, destination, quantity);
    return d.run();
}

} // namespace stock
