/*
 * Builds three modal Qt dialogs for input replenishment: an adjustment-type picker, one input's
 * consumption settings and a lead-time calculator from past purchase orders. Each dialog lives on
 * the stack, and small helpers place widgets at fixed pixel rectangles. Signals go to lambdas that
 * capture locals by reference, and runWindow blocks until the dialog closes, after which the
 * captured result is returned. The settings dialog opens the other two: its See button replaces
 * the types text with the picker's result, and its lead Calculate button writes the calculator's
 * day count into the lead time.
 */
#include "products/screens/replenishment_windows.h"

#include "common/sql/session.h"
#include "common/window/grid.h"
#include "common/window/kit.h"
#include "products/services/replenishment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <cmath>

namespace products {

namespace {

// The widget is owned by parent, so Qt deletes it with the dialog; the object name identifies it.
template <class W> W* make(QWidget* parent, const char* name, const QRect& at) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(at);
    return w;
}

QLabel* label(QWidget* parent, const QString& text, const QRect& at) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(at);
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QRect& at) {
    auto* b = make<QPushButton>(parent, name, at);
    b->setText(caption);
    // With auto-default off, pressing Enter in a field does not trigger this button.
    b->setAutoDefault(false);
    return b;
}

// Spin box for numbers from 0 to maximum, with group separators, no arrows and right alignment.
QDoubleSpinBox* numberBox(QWidget* parent, const char* name, const QRect& at, double maximum,
                          int decimals) {
    auto* n = make<QDoubleSpinBox>(parent, name, at);
    n->setRange(0, maximum);
    n->setDecimals(decimals);
    n->setGroupSeparatorShown(true);
    n->setButtonSymbols(QAbstractSpinBox::NoButtons);
    n->setAlignment(Qt::AlignRight);
    return n;
}

} // namespace

// Shows every adjustment type, checks those already listed in current and returns the new text.
// current comes back unchanged when the types can't be read or the user leaves.
QString chooseAdjustmentTypes(common::Session& s, const QString& current) {
    const std::optional<std::vector<CodeName>> types = adjustmentTypes(s);
    if (!types) {
        s.ui().stopBox(QStringLiteral("No se pueden obtenet datos"));
        return current;
    }
    // A current text that cannot be parsed starts with nothing checked.
    const QStringList chosen = adjustmentTypeList(current).value_or(QStringList());
    window::KitDialog w(QStringLiteral("Form_TiposAjustes"), QStringLiteral("Tipos de Ajustes"),
                        QSize(565, 430), true);
    w.setFont(window::kitFont(window::Face::Arial, 9));
    auto* grid = make<window::Grid>(&w, "grd_tiposAjustes", QRect(10, 10, 545, 370));
    grid->setColumns({{QStringLiteral("Cod"), 60},
                      {QStringLiteral("Descripción"), 380},
                      {QString(), 60, window::GridColumn::Kind::Check, {}, false, {}, {}, true}});
    grid->setUi(s.ui());
    std::vector<QVariantList> rows;
    for (const CodeName& t : *types)
        rows.push_back({t.code, t.name, chosen.contains(t.code)});
    grid->setRows(rows);

    // result starts as current, so leaving with Salir returns the text unchanged.
    QString result = current;
    QObject::connect(button(&w, "btn_asignar", QStringLiteral("Asignar"), QRect(360, 390, 90, 28)),
                     &QPushButton::clicked, &w, [&] {
                         QStringList codes;
                         // Column 2 is the check column; each checked row adds its code from
                         // column 0, in grid order.
                         for (int r = 0; r < grid->rowCount(); ++r)
                             if (grid->isChecked(r, 2)) codes << grid->value(r, 0).toString();
                         // At least one type must be marked; otherwise a message is shown and the
                         // dialog stays open.
                         if (codes.isEmpty()) {
                             s.ui().stopBox(QStringLiteral("No hay ajustes marcados"));
                             return;
                         }
                         result = adjustmentTypeText(codes);
                         w.accept();
                     });
    QObject::connect(button(&w, "btn_salir", QStringLiteral("Salir"), QRect(460, 390, 90, 28)),
                     &QPushButton::clicked, &w, [&w] { w.reject(); });
    window::runWindow(w);
    return result;
}

// Edits and stores one input's consumption settings. Grabar does not close the dialog, so it can
// save several times; the result is true if any save succeeded before Salir.
bool CONFIGINSUMO(common::Session& s, const QString& code, const QString& description,
                  const QString& unit, bool style, const QString& titleSuffix, bool group) {
    const std::vector<CodeName> levels = criticalityLevels(s);
    window::KitDialog w(QStringLiteral("Form_ConfigInsumo"),
                        QStringLiteral("Configurar cálculo de consumo: ") + titleSuffix,
                        QSize(636, 654), true);
    // style selects a 10-point font instead of 9.
    w.setFont(window::kitFont(window::Face::Arial, style ? 10 : 9));

    auto* process = make<QCheckBox>(&w, "chk_procesar", QRect(15, 12, 600, 24));
    process->setText(QStringLiteral("Procesar consumo de (") + code + QStringLiteral(") ") +
                     description);
    process->setToolTip(QStringLiteral("Especificar si se realiza calculo de consumo"));

    // Every setting below the process check sits in body, so unchecking process disables all of
    // them with one call.
    auto* body = new QWidget(&w);
    body->setGeometry(0, 40, 636, 614);
    auto* byConsumption = make<QRadioButton>(body, "rdg_porConsumos", QRect(30, 5, 180, 22));
    byConsumption->setText(QStringLiteral("Por Consumos"));
    auto* bySafety = make<QRadioButton>(body, "rdg_porStock", QRect(220, 5, 220, 22));
    bySafety->setText(QStringLiteral("Por Stock de Seguridad"));
    // Consumption mode is the default until stored settings say otherwise.
    byConsumption->setChecked(true);

    label(body, QStringLiteral("Stock (bodegas a considerar)"), QRect(30, 40, 220, 22));
    auto* stock = make<QLineEdit>(body, "txt_bodegasStock", QRect(260, 40, 340, 22));

    auto* transfers = make<QCheckBox>(body, "chk_transferencias", QRect(30, 80, 400, 22));
    transfers->setText(QStringLiteral("Consumo por transferencias"));
    label(body, QStringLiteral("Bodegas de Origen"), QRect(60, 108, 190, 22));
    auto* origin = make<QLineEdit>(body, "txt_bodegasOrigen", QRect(260, 108, 340, 22));
    label(body, QStringLiteral("Bodegas de Destino"), QRect(60, 136, 190, 22));
    auto* destination = make<QLineEdit>(body, "txt_bodegasDestino", QRect(260, 136, 340, 22));

    auto* vouchers = make<QCheckBox>(body, "chk_vales", QRect(30, 176, 400, 22));
    vouchers->setText(QStringLiteral("Consumo por vales de producción"));
    label(body, QStringLiteral("Bodegas a considerar"), QRect(60, 204, 190, 22));
    auto* voucherStores = make<QLineEdit>(body, "txt_bodegasVales", QRect(260, 204, 340, 22));

    auto* adjustments = make<QCheckBox>(body, "chk_ajustes", QRect(30, 244, 400, 22));
    adjustments->setText(QStringLiteral("Consumo por ajustes de stock"));
    label(body, QStringLiteral("Bodegas a considerar"), QRect(60, 272, 190, 22));
    auto* adjustmentStores = make<QLineEdit>(body, "txt_bodegasAjustes", QRect(260, 272, 340, 22));
    label(body, QStringLiteral("Tipos Ajustes a considerar"), QRect(60, 300, 190, 22));
    auto* types = make<QLineEdit>(body, "txt_tiposAjustes", QRect(260, 300, 270, 22));
    types->setReadOnly(true);
    auto* seeTypes = button(body, "btn_verAjustes", QStringLiteral("Ver"), QRect(540, 299, 60, 24));

    label(body, QStringLiteral("Tiempo de reposición"), QRect(30, 350, 190, 22));
    auto* leadTime = numberBox(body, "txt_tiempoReposicion", QRect(260, 350, 120, 22), 9999, 0);
    label(body, QStringLiteral("(en días)"), QRect(390, 350, 90, 22));
    auto* calculateLead = button(body, "btn_calcularReposicion", QStringLiteral("Calcular"),
                                 QRect(500, 349, 100, 24));
    label(body, QStringLiteral("Stock de Seguridad"), QRect(30, 384, 190, 22));
    auto* safety = numberBox(body, "txt_stockSeguridad", QRect(260, 384, 120, 22), 999999999, 0);
    auto* safetyUnit = make<QLabel>(body, "lbl_unidadSeguridad", QRect(390, 384, 100, 22));
    auto* calculateSafety =
        button(body, "btn_calcularSeguridad", QStringLiteral("Calcular"), QRect(500, 383, 100, 24));
    label(body, QStringLiteral("Lote de Compra [") + unit + QStringLiteral("]"),
          QRect(30, 418, 220, 22));
    auto* lot = numberBox(body, "txt_loteCompra", QRect(260, 418, 160, 22), 999999999999.0, 0);
    label(body, QStringLiteral("Criticidad"), QRect(30, 452, 190, 22));
    auto* criticality = make<QComboBox>(body, "cmb_criticidad", QRect(260, 452, 200, 24));
    for (const CodeName& l : levels)
        criticality->addItem(l.name, l.code);
    // No criticality is selected at first. A stored code that is not in the list gives findData
    // -1, which also leaves it empty.
    criticality->setCurrentIndex(-1);

    auto* save = button(&w, "btn_grabar", QStringLiteral("Grabar"), QRect(400, 610, 100, 30));
    auto* leave = button(&w, "btn_salir", QStringLiteral("Salir"), QRect(515, 610, 100, 30));

    // The safety-stock unit depends on the mode: a quantity with safety stock, days with
    // consumption.
    auto relabel = [=] {
        safetyUnit->setText(bySafety->isChecked() ? QStringLiteral("(En Cantidad)")
                                                  : QStringLiteral("(En Días)"));
    };
    // Each store or type field is enabled only while its own check is on.
    auto enable = [=] {
        body->setEnabled(process->isChecked());
        origin->setEnabled(transfers->isChecked());
        destination->setEnabled(transfers->isChecked());
        voucherStores->setEnabled(vouchers->isChecked());
        adjustmentStores->setEnabled(adjustments->isChecked());
        types->setEnabled(adjustments->isChecked());
        seeTypes->setEnabled(adjustments->isChecked());
    };

    // Stored settings, when any can be read, replace the defaults; mode 2 selects safety stock and
    // any other value selects consumption.
    if (const auto c = readConsumptionConfig(s, code)) {
        process->setChecked(c->calculate);
        (c->mode == 2 ? bySafety : byConsumption)->setChecked(true);
        stock->setText(c->stockWarehouses);
        transfers->setChecked(c->transfers);
        origin->setText(c->originWarehouses);
        destination->setText(c->destinationWarehouses);
        vouchers->setChecked(c->vouchers);
        voucherStores->setText(c->voucherWarehouses);
        adjustments->setChecked(c->adjustments);
        adjustmentStores->setText(c->adjustmentWarehouses);
        types->setText(c->adjustmentTypes);
        leadTime->setValue(c->leadTime);
        safety->setValue(c->safetyStock);
        lot->setValue(c->purchaseLot);
        criticality->setCurrentIndex(criticality->findData(c->criticality));
    }
    // Both run once here because the toggled signals are connected only afterwards, so the
    // setChecked calls above triggered no handler.
    relabel();
    enable();
    for (QAbstractButton* b :
         {static_cast<QAbstractButton*>(process), static_cast<QAbstractButton*>(transfers),
          static_cast<QAbstractButton*>(vouchers), static_cast<QAbstractButton*>(adjustments)})
        QObject::connect(b, &QAbstractButton::toggled, &w, enable);
    QObject::connect(bySafety, &QRadioButton::toggled, &w, relabel);

    QObject::connect(seeTypes, &QPushButton::clicked, &w,
                     [&] { types->setText(chooseAdjustmentTypes(s, types->text())); });
    QObject::connect(calculateLead, &QPushButton::clicked, &w, [&] {
        const int days = CALCULO_TIEMPOREPOSICION(s, code, description, true);
        // Only a positive day count replaces the lead time; the calculator returns 0 when it is
        // left.
        if (days > 0) leadTime->setValue(days);
    });
    QObject::connect(calculateSafety, &QPushButton::clicked, &w,
                     [&] { s.ui().infoBox(QStringLiteral("Función no disponible...")); });

    bool saved = false;
    QObject::connect(save, &QPushButton::clicked, &w, [&] {
        ConsumptionConfig c;
        c.calculate = process->isChecked();
        // Written as 2 or 1, the same coding read when loading.
        c.mode = bySafety->isChecked() ? 2 : 1;
        c.stockWarehouses = stock->text();
        c.transfers = transfers->isChecked();
        c.originWarehouses = origin->text();
        c.destinationWarehouses = destination->text();
        c.vouchers = vouchers->isChecked();
        c.voucherWarehouses = voucherStores->text();
        c.adjustments = adjustments->isChecked();
        c.adjustmentWarehouses = adjustmentStores->text();
        c.adjustmentTypes = types->text();
        c.leadTime = leadTime->value();
        c.safetyStock = safety->value();
        c.purchaseLot = lot->value();
        c.criticality = criticality->currentData().toString();
        // A failed save leaves saved unchanged and the dialog open.
        if (saveConsumptionConfig(s, code, c, group)) saved = true;
    });
    QObject::connect(leave, &QPushButton::clicked, &w, [&w] { w.reject(); });
    window::runWindow(w);
    return saved;
}

// Lists deliveries of purchase orders for this input, averages the lead days of the checked rows
// and returns that average when assigned, else 0. With assign false the Asignar button is
// disabled, so the dialog only shows the data.
int CALCULO_TIEMPOREPOSICION(common::Session& s, const QString& code, const QString& description,
                             bool assign) {
    window::KitDialog w(QStringLiteral("Form_TiempoReposicion"),
                        QStringLiteral("Calculo tiempo de Reposición: ") + description,
                        QSize(950, 350), true);
    w.setFont(window::kitFont(window::Face::Arial, 9));
    label(&w, QStringLiteral("Ultimas O.C."), QRect(10, 10, 90, 22));
    auto* last = make<QSpinBox>(&w, "txt_ultimasOC", QRect(100, 10, 60, 22));
    last->setRange(0, 999);
    // Three rows start checked by default.
    last->setValue(3);
    last->setButtonSymbols(QAbstractSpinBox::NoButtons);
    auto* search = button(&w, "btn_buscar", QStringLiteral("Buscar"), QRect(170, 9, 90, 24));
    search->setToolTip(QStringLiteral("Buscar entregas de insumo"));

    auto* grid = make<window::Grid>(&w, "grd_ordenes", QRect(10, 40, 930, 250));
    using K = window::GridColumn::Kind;
    grid->setColumns(
        {{QString(), 30, K::Check, {}, false, {}, {}, true},
         {QStringLiteral("Emp"), 50},
         {QStringLiteral("RUT"), 90},
         {QStringLiteral("Proveedor"), 230},
         {QStringLiteral("Nº O.C."), 70, K::Number, {}, false, QStringLiteral("@Z 99999999")},
         {QStringLiteral("F.Emisión"), 80, K::Date},
         {QStringLiteral("F.Autoriza"), 80, K::Date},
         {QStringLiteral("F.Mail"), 80, K::Date},
         {QStringLiteral("F.Entrega"), 80, K::Date},
         {QStringLiteral("Días"), 60, K::Number, {}, false, QStringLiteral("9999")}});
    grid->setUi(s.ui());
    grid->addMenuEntry(QStringLiteral("Opción 1"),
                       [&s] { s.ui().infoBox(QStringLiteral("Opcion 1...")); });

    label(&w, QStringLiteral("Promedio calculado"), QRect(560, 300, 130, 22));
    auto* average = make<QLabel>(&w, "lbl_promedio", QRect(700, 300, 60, 22));
    average->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* assignButton =
        button(&w, "btn_asignar", QStringLiteral("Asignar"), QRect(770, 298, 80, 26));
    assignButton->setEnabled(assign);
    auto* leave = button(&w, "btn_salir", QStringLiteral("Salir"), QRect(860, 298, 80, 26));

    auto showAverage = [=] {
        std::vector<int> days;
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->isChecked(r, 0)) days.push_back(int(grid->value(r, 9).toInt()));
        average->setText(QString::number(averageDays(days)));
    };
    // load copies showAverage and captures the rest by reference. When inReplenishmentGroup gives
    // nothing, the grid is emptied.
    auto load = [&, showAverage] {
        const std::optional<bool> group = inReplenishmentGroup(s);
        std::vector<QVariantList> rows;
        if (group) {
            const auto found =
                orderDeliveries(s, code, *group).value_or(std::vector<OrderDelivery>());
            for (const OrderDelivery& d : found)
                rows.push_back({int(rows.size()) < last->value(), d.company, d.supplierRut,
                                d.supplier, d.order, d.issued, d.authorised, d.mailed, d.received,
                                leadDays(d)});
        }
        grid->setRows(rows);
        showAverage();
    };
    QObject::connect(grid, &window::Grid::checkToggled, &w, showAverage);
    QObject::connect(search, &QPushButton::clicked, &w, load);

    int result = 0;
    QObject::connect(assignButton, &QPushButton::clicked, &w, [&] {
        // Asignar reads the shown average back as an integer, so text that does not convert to a
        // positive number is refused and the dialog stays open.
        const int days = average->text().toInt();
        if (days <= 0) {
            s.ui().stopBox(QStringLiteral("No se puede asignar valor nulo o negativo"));
            return;
        }
        result = days;
        w.accept();
    });
    QObject::connect(leave, &QPushButton::clicked, &w, [&] {
        // Leaving always returns 0, even after an earlier average was shown.
        result = 0;
        w.reject();
    });
    // The grid is filled once before the dialog appears; Buscar refills it using the current
    // count.
    load();
    window::runWindow(w);
    return result;
}

} // namespace products
