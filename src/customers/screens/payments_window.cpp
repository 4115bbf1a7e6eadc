/*
 * Shows payment statistics per customer for a date range, in a dialog with a filter box, a totals
 * box, a customers grid and five tabs (payments, balances, movements, billing, sale conditions).
 * Every search clears all pages and fills the customers grid from searchPayments. Selecting a
 * customer fills the totals and the payments page at once; the other pages load the first time
 * their tab is shown and are listed in m_loaded until the next clear. m_open is fetched once per
 * selection and shared by the totals and the balances page. The condition page changes the sale
 * condition and credit limit and attaches files to log entries, reloading itself after a save.
 */
#include "customers/screens/payments_window.h"

#include "common/core/picture.h"
#include "common/screens/help_links.h"
#include "common/services/companions.h"
#include "common/services/desktop.h"
#include "common/services/lookups.h"
#include "common/window/dialogs.h"
#include "common/window/kit.h"
#include "customers/screens/controls.h"
#include "customers/services/payments.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QTabWidget>

namespace customers {

using namespace customers::controls;
using window::GridColumn;

namespace {

// Screen key handed to the help viewer and to help configuration.
const QString kScreen = QStringLiteral("ESTADISTICA_PAGOS");
// kTotal formats totals and balance columns. kAmount formats the separate debit and credit
// columns.
const QString kTotal = QStringLiteral("@E 99,999,999,999");
const QString kAmount = QStringLiteral("@EZ 99,999,999,999");
constexpr auto kRight = Qt::AlignRight | Qt::AlignVCenter;
const QColor kMagenta(Qt::magenta);
const QColor kGreen(0, 128, 0);

// The picture pads numbers to a fixed width, and trimming removes that padding for the read-only
// total boxes.
QString total(double v) {
    return core::Picture::parse(kTotal).formatNumber(v).trimmed();
}

// Negative values are shown in red; zero and positive values in blue.
QColor signColour(double v) {
    return v < 0 ? QColor(Qt::red) : QColor(Qt::blue);
}

// Owns the dialog m_w. Every widget is created with m_w or one of its children as parent, and the
// members keep plain pointers to them. The grid pointers are null until the build methods run in
// the constructor, so clearPages must not run before then.
class PaymentsWindow {
public:
    // Column indexes of the payments grid, in the same order as the columns in buildPayments and
    // the row values in loadPayments. PIgnore is the only editable column, and PLate and PReal are
    // coloured by sign.
    enum Pay {
        PIgnore,
        PRecord,
        PRut,
        PBranch,
        PName,
        PInvoice,
        PIssued,
        PTerm,
        PDue,
        PAmount,
        PPaid,
        PPercent,
        PValue,
        PCashed,
        PLate,
        PReal
    };

    // The build calls add the tabs in order Pagos 0, Saldos 1, Movim 2, Facturación 3, Condiciones
    // 4. loadPage and run rely on these numbers.
    PaymentsWindow(common::Session& s, const QString& rut, QDate from, QDate to)
        : m_s(s), m_w(kPaymentsWindow, QStringLiteral("Clientes"), QSize(1000, 630), true) {
        m_w.setFont(window::kitFont(window::Face::Arial, 9));
        auto* top = new QGroupBox(&m_w);
        top->setGeometry(5, 2, 700, 80);
        label(QStringLiteral("Desde"), top, 10, 10, 60);
        m_from = datePicker(QStringLiteral("dpk_desde"), from, top, 10, 28);
        label(QStringLiteral("Hasta"), top, 115, 10, 60);
        m_to = datePicker(QStringLiteral("dpk_hasta"), to, top, 115, 28);
        label(QStringLiteral("Cliente"), top, 220, 10, 60);
        m_name = textBox(QStringLiteral("txt_cliente"), top, 220, 28, 220, 60);
        label(QStringLiteral("RUT"), top, 450, 10, 60);
        m_rut = textBox(QStringLiteral("txt_rut"), top, 450, 28, 90, 12);
        m_rut->setText(rut);
        label(QStringLiteral("Orden"), top, 550, 10, 60);
        m_order = combo(QStringLiteral("cmb_orden"), top, 550, 28, 140);
        // filter casts the current index to StatsOrder, so the order of these items must match
        // that enum.
        m_order->addItems({QStringLiteral("RUT"), QStringLiteral("Nombre"),
                           QStringLiteral("Días atraso"), QStringLiteral("Días reales")});
        // The order is set before the signals are connected, so this does not start a search.
        m_order->setCurrentIndex(3);
        m_hide = checkBox(QStringLiteral("chk_ocultarIgnorados"),
                          QStringLiteral("Ocultar pagos marcados a ignorar "), top, 10, 54, 240);
        m_negative =
            checkBox(QStringLiteral("chk_lapsosNegativos"),
                     QStringLiteral("Considerar lapsos días negativos "), top, 260, 54, 240);
        QPushButton* find =
            button(QStringLiteral("btn_procesar"), QStringLiteral("Buscar"), top, 520, 52, 80);
        QPushButton* leave =
            button(QStringLiteral("btn_salir"), QStringLiteral("Salir"), top, 610, 52, 80);

        auto* totals = new QGroupBox(&m_w);
        totals->setGeometry(710, 2, 285, 255);
        // Five boxes in this order: overdue, not yet due, credit, total, average invoice. The
        // values array in selectCustomer fills them by the same index.
        const std::pair<const char*, const char*> boxes[] = {
            {"Total Deuda Vencida", "txt_saldoVencido"},
            {"Total Deuda x Vencer", "txt_saldoxVencer"},
            {"Total Saldos a Favor", "txt_saldoFavor"},
            {"Saldo Total", "txt_saldoTotal"},
            {"Promedio Monto Facturas", "txt_promedioFac"},
        };
        for (int i = 0; i < 5; ++i) {
            label(QString::fromUtf8(boxes[i].first), totals, 10, 12 + i * 48, 200);
            QLineEdit* t =
                textBox(QString::fromLatin1(boxes[i].second), totals, 10, 30 + i * 48, 260);
            t->setReadOnly(true);
            t->setAlignment(Qt::AlignRight);
            m_totals.push_back(t);
        }

        // Columns 0 and 1 hold the RUT and branch that rut() and branch() read. tick rewrites
        // columns 3 and 4 with new averages.
        m_customers = grid(QStringLiteral("grd_pagosAVG"), &m_w, 5, 86, 700, 170);
        m_customers->setUi(s.ui());
        m_customers->setColumns({{QStringLiteral("RUT"), 80},
                                 {QStringLiteral("Suc"), 40},
                                 {QStringLiteral("Cliente"), 290},
                                 {QStringLiteral("Días Atraso"), 100, GridColumn::Kind::Number,
                                  kRight, false, QStringLiteral("9999")},
                                 {QStringLiteral("Días Reales"), 100, GridColumn::Kind::Number,
                                  kRight, false, QStringLiteral("9999")}});
        m_customers->addExportEntries(QStringLiteral("Clientes"));

        m_tabs = new QTabWidget(&m_w);
        m_tabs->setObjectName(QStringLiteral("tab_detalles"));
        m_tabs->setGeometry(5, 262, 990, 362);
        buildPayments();
        buildBalances();
        buildMovements();
        buildBilling();
        buildConditions();

        // A click, Enter in the name or RUT box, a new order or either check box repeats the whole
        // search, which clears every page.
        QObject::connect(find, &QPushButton::clicked, &m_w, [this] { search(); });
        QObject::connect(leave, &QPushButton::clicked, &m_w, &QDialog::reject);
        QObject::connect(m_name, &QLineEdit::returnPressed, &m_w, [this] { search(); });
        QObject::connect(m_rut, &QLineEdit::returnPressed, &m_w, [this] { search(); });
        QObject::connect(m_order, &QComboBox::currentIndexChanged, &m_w, [this] { search(); });
        QObject::connect(m_hide, &QCheckBox::toggled, &m_w, [this] { search(); });
        QObject::connect(m_negative, &QCheckBox::toggled, &m_w, [this] { search(); });
        // Choosing a customer row loads that customer. Switching tabs loads the shown page if it
        // is not loaded yet.
        QObject::connect(m_customers, &window::Grid::rowSelected, &m_w,
                         [this](int row) { selectCustomer(row); });
        QObject::connect(m_tabs, &QTabWidget::currentChanged, &m_w,
                         [this](int page) { loadPage(page); });
        auto* view = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F6), &m_w);
        QObject::connect(view, &QShortcut::activated, &m_w,
                         [this] { common::HELP_SISTEMAS_VER(m_s, kScreen); });
        auto* setUp = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F6), &m_w);
        QObject::connect(setUp, &QShortcut::activated, &m_w,
                         [this] { common::HELP_SISTEMAS_CFG(m_s, kScreen); });
    }

    void run(bool conditionPage, const QString& branch) {
        // The tab is chosen before the search. While nothing is selected, the tab change's
        // loadPage returns at once.
        m_tabs->setCurrentIndex(conditionPage ? 4 : 0);
        search();
        // Selects each later row whose branch equals the trimmed branch, so the selection ends on
        // the last match. The row already selected is skipped. When no row matches, the search's
        // own selection stays.
        for (int r = 0; r < m_customers->rowCount(); ++r)
            if (m_customers->value(r, 1).toString() == branch.trimmed() &&
                r != m_customers->selectedRow())
                m_customers->setSelectedRow(r);
        window::runWindow(m_w);
    }

private:
    // Reads a snapshot of the filter controls; the search, the payments page and the average
    // invoice all use it.
    StatsFilter filter() const {
        StatsFilter f;
        f.from = m_from->date();
        f.to = m_to->date();
        f.words = m_name->text();
        f.rut = m_rut->text();
        f.order = static_cast<StatsOrder>(m_order->currentIndex());
        f.negativeLapses = m_negative->isChecked();
        f.hideIgnored = m_hide->isChecked();
        return f;
    }

    void search() {
        // Clearing the pages also sets m_selected to -1, so no page can load for a customer who is
        // no longer listed.
        m_customers->clearRows();
        clearPages();
        const auto rows = searchPayments(m_s, filter());
        for (const CustomerStats& c : rows) {
            const int at = m_customers->addRow({c.rut, c.branch, c.name, c.daysLate, c.realDays});
            m_customers->setCellColours(at, 2, kMagenta);
            m_customers->setCellColours(at, 3, signColour(c.daysLate));
            m_customers->setCellColours(at, 4, signColour(c.realDays));
        }
        // The first row is selected and focused only when the search found something.
        if (!rows.empty()) {
            m_customers->setSelectedRow(0);
            m_customers->setFocus();
        }
    }

    void clearPages() {
        // With m_selected at -1, loadPage does nothing. Emptying m_loaded makes each page reload
        // for the next customer.
        m_selected = -1;
        m_loaded.clear();
        for (window::Grid* g :
             {m_payments, m_balances, m_movements, m_monthly, m_yearly, m_log, m_documents})
            g->clearRows();
        for (QLineEdit* t : m_totals)
            t->clear();
        m_conditionNow->clear();
        m_limitNow->clear();
        m_open.clear();
    }

    // Both read the selected customer row and are only meaningful while m_selected is not
    // negative.
    QString rut() const { return m_customers->value(m_selected, 0).toString(); }
    QString branch() const { return m_customers->value(m_selected, 1).toString(); }

    void selectCustomer(int row) {
        // Clearing comes first, so a negative row leaves every page and total empty.
        clearPages();
        if (row < 0) return;
        m_selected = row;
        // One statement for every open balance: the totals and the "Saldos" page share it.
        m_open = openDocuments(m_s, rut(), branch());
        // Today's date comes from the session clock, so the overdue and not-due split follows that
        // clock.
        const AccountTotals t = accountTotals(m_open, m_s.clock().now().date());
        // The four account totals are followed by the average invoice amount for the current
        // filter, matching the order of the boxes.
        const double values[] = {t.overdue, t.notDue, t.credit, t.total,
                                 averageInvoice(m_s, filter(), rut(), branch())};
        for (size_t i = 0; i < m_totals.size(); ++i)
            m_totals[i]->setText(total(values[i]));
        // The payments page loads with every selection and is never marked in m_loaded. If another
        // tab is showing, it loads now, because no tab change will happen to trigger it.
        loadPayments();
        if (m_tabs->currentIndex() != 0) loadPage(m_tabs->currentIndex());
    }

    void loadPage(int page) {
        // Each page loads at most once per selection. Page 0 is recorded too but loads nothing
        // here.
        if (m_selected < 0 || m_loaded.contains(page)) return;
        m_loaded << page;
        switch (page) {
        case 1:
            loadBalances();
            break;
        case 2:
            loadMovements();
            break;
        case 3:
            loadBilling();
            break;
        case 4:
            loadConditions();
            break;
        default:
            break;
        }
    }

    void buildPayments() {
        auto* page = new QWidget;
        m_payments = grid(QStringLiteral("grd_pagosDET"), page, 2, 2, 980, 330);
        m_payments->setUi(m_s.ui());
        m_payments->setColumns({
            {QStringLiteral("Ignorar"), 60, GridColumn::Kind::Check, {}, false, {}, {}, true},
            {QStringLiteral("rec_ctacte"), 10, GridColumn::Kind::Number, {}, true},
            {QStringLiteral("RUT"), 80, GridColumn::Kind::Text, {}, true},
            {QStringLiteral("Suc"), 40, GridColumn::Kind::Text, {}, true},
            {QStringLiteral("Cliente"), 10, GridColumn::Kind::Text, {}, true},
            {QStringLiteral("Factura"), 70, GridColumn::Kind::Number, kRight},
            {QStringLiteral("F.Emisión"), 80, GridColumn::Kind::Date},
            {QStringLiteral("Días"), 40, GridColumn::Kind::Number, kRight},
            {QStringLiteral("F.Vencim"), 80, GridColumn::Kind::Date},
            {QStringLiteral("Importe"), 100, GridColumn::Kind::Number, kRight, false, kTotal},
            {QStringLiteral("Pago"), 100, GridColumn::Kind::Number, kRight, false, kTotal},
            {QStringLiteral("%"), 60, GridColumn::Kind::Number, kRight, false,
             QStringLiteral("@E 999.99")},
            {QStringLiteral("Tipo Valor"), 90},
            {QStringLiteral("Pago Real"), 80, GridColumn::Kind::Date},
            {QStringLiteral("Días Atraso"), 80, GridColumn::Kind::Number, kRight},
            {QStringLiteral("Días Reales"), 90, GridColumn::Kind::Number, kRight},
        });
        // Only the Ignorar check column can be edited, and each toggle goes to tick.
        m_payments->setEditGate([](int, int column) { return column == PIgnore; });
        QObject::connect(m_payments, &window::Grid::checkToggled, &m_w,
                         [this](int row, int, bool on) { tick(row, on); });
        m_tabs->addTab(page, QStringLiteral("Pagos"));
    }

    void loadPayments() {
        // m_rows keeps the payments in grid row order, so tick can find a payment by its grid row.
        m_rows = customerPayments(m_s, filter(), rut(), branch());
        for (const Payment& p : m_rows) {
            const int at =
                m_payments->addRow({p.ignored, p.record, p.rut, p.branch, p.name, p.invoice,
                                    p.issued, p.termDays, p.due, p.invoiceAmount, p.paid, p.percent,
                                    p.valueType, p.cashed, p.daysLate, p.realDays});
            m_payments->setCellColours(at, PLate, signColour(p.daysLate));
            m_payments->setCellColours(at, PReal, signColour(p.realDays));
        }
    }

    void tick(int row, bool on) {
        // Rows outside m_rows are ignored. The in-memory flag and the averages change only after
        // setPaymentIgnored reports success.
        if (row < 0 || static_cast<size_t>(row) >= m_rows.size()) return;
        Payment& p = m_rows[static_cast<size_t>(row)];
        if (!setPaymentIgnored(m_s, p.record, on)) return;
        p.ignored = on;
        // The averages are recomputed from every loaded payment and written into the selected
        // customer's late-day and real-day columns.
        const Averages a = paymentAverages(m_rows);
        m_customers->setValue(m_selected, 3, a.daysLate);
        m_customers->setValue(m_selected, 4, a.realDays);
    }

    void buildBalances() {
        auto* page = new QWidget;
        m_balances = grid(QStringLiteral("grd_saldos"), page, 2, 2, 980, 330);
        m_balances->setUi(m_s.ui());
        m_balances->setColumns({
            {QStringLiteral("registro"), 10, GridColumn::Kind::Number, {}, true},
            {QStringLiteral("tipo"), 10, GridColumn::Kind::Text, {}, true},
            {QStringLiteral("Fecha"), 90, GridColumn::Kind::Date},
            {QStringLiteral("Vencim"), 90, GridColumn::Kind::Date},
            {QStringLiteral("Documento"), 90},
            {QStringLiteral("Nº"), 100, GridColumn::Kind::Number, kRight},
            {QStringLiteral("Monto original"), 110, GridColumn::Kind::Number, kRight, false,
             kTotal},
            {QStringLiteral("DEBE"), 110, GridColumn::Kind::Number, kRight, false, kAmount},
            {QStringLiteral("HABER"), 110, GridColumn::Kind::Number, kRight, false, kAmount},
            {QStringLiteral("SALDO"), 120, GridColumn::Kind::Number, kRight, false, kTotal},
        });
        m_balances->addExportEntries(QStringLiteral("Saldos"));
        m_tabs->addTab(page, QStringLiteral("Saldos"));
    }

    void loadBalances() {
        // The running balance adds debit balances and subtracts credit balances in m_open order.
        // For example, a debit of 1000 and then a credit of 300 show 1000 and then 700.
        double running = 0;
        const QDate today = m_s.clock().now().date();
        for (const OpenDocument& d : m_open) {
            running += d.debit ? d.balance : -d.balance;
            const int at = m_balances->addRow(
                {d.record, d.type, d.issued, d.due, DESCRIPDOCUM(d.type, false), d.number, d.amount,
                 d.debit ? d.balance : 0.0, d.debit ? 0.0 : d.balance, running});
            // The due date decides whether a row is past due, or the issue date when there is no
            // due date. Dates on or before today turn column 3 red.
            if ((d.due.isValid() ? d.due : d.issued) <= today)
                m_balances->setCellColours(at, 3, Qt::red);
            m_balances->setCellColours(at, 4, Qt::blue);
            // A debit row shows its balance green in DEBE (column 7); a credit row shows it
            // magenta in HABER (column 8).
            m_balances->setCellColours(at, d.debit ? 7 : 8, d.debit ? kGreen : kMagenta);
            m_balances->setCellColours(at, 9, signColour(running));
        }
    }

    void buildMovements() {
        auto* page = new QWidget;
        m_movements = grid(QStringLiteral("grd_movim"), page, 2, 2, 980, 330);
        m_movements->setUi(m_s.ui());
        m_movements->setColumns({
            {QStringLiteral("Fecha"), 90, GridColumn::Kind::Date},
            {QStringLiteral("Vencim"), 90, GridColumn::Kind::Date},
            {QStringLiteral("Documento"), 120},
            {QStringLiteral("Nº"), 120, GridColumn::Kind::Number, kRight, false,
             QStringLiteral("@Z 9999999999")},
            {QStringLiteral("DEBE"), 120, GridColumn::Kind::Number, kRight, false, kAmount},
            {QStringLiteral("HABER"), 120, GridColumn::Kind::Number, kRight, false, kAmount},
            {QStringLiteral("SALDO"), 120, GridColumn::Kind::Number, kRight, false, kTotal},
        });
        m_movements->addExportEntries(QStringLiteral("Movim"));
        m_tabs->addTab(page, QStringLiteral("Movim"));
    }

    void loadMovements() {
        // A progress box stays open while the movements for the selected customer and date range
        // are fetched and added.
        m_s.ui().progressOpen(QStringLiteral("Clientes"), QStringLiteral("Buscando documentos..."));
        for (const Movement& m : movements(m_s, rut(), branch(), m_from->date(), m_to->date())) {
            const int at = m_movements->addRow(
                {m.issued, m.due, m.description, m.number, m.debit, m.credit, m.balance});
            m_movements->setCellColours(at, 6, signColour(m.balance));
        }
        m_s.ui().progressClose();
    }

    void buildBilling() {
        auto* page = new QWidget;
        m_monthly = grid(QStringLiteral("grd_mensual"), page, 2, 2, 220, 330);
        m_monthly->setUi(m_s.ui());
        m_monthly->setColumns({{QStringLiteral("Mes"), 80},
                               {QStringLiteral("Facturación"), 120, GridColumn::Kind::Number,
                                kRight, false, kTotal}});
        m_monthly->addExportEntries(QStringLiteral("Meses"));
        m_yearly = grid(QStringLiteral("grd_anual"), page, 240, 2, 190, 330);
        m_yearly->setUi(m_s.ui());
        m_yearly->setColumns({{QStringLiteral("Año"), 50},
                              {QStringLiteral("Facturación"), 120, GridColumn::Kind::Number, kRight,
                               false, kTotal}});
        m_yearly->addExportEntries(QStringLiteral("Meses"));
        m_tabs->addTab(page, QStringLiteral("Facturación"));
    }

    void loadBilling() {
        // Monthly billing follows the filter's date range, while yearly billing is asked for the
        // current year of the session clock.
        for (const Billing& b : monthlyBilling(m_s, rut(), branch(), m_from->date(), m_to->date()))
            m_monthly->addRow({b.label, b.total});
        for (const Billing& b :
             yearlyBilling(m_s, rut(), branch(), m_s.clock().now().date().year()))
            m_yearly->addRow({b.label, b.total});
    }

    void buildConditions() {
        auto* page = new QWidget;
        auto* now = new QGroupBox(QStringLiteral("Actual"), page);
        now->setGeometry(2, 2, 400, 90);
        label(QStringLiteral("Cond.Vta:"), now, 10, 22, 80);
        m_conditionNow = textBox(QStringLiteral("txt_condVtaActual"), now, 90, 20, 200);
        m_conditionNow->setReadOnly(true);
        label(QStringLiteral("Lim.Crédito:"), now, 10, 54, 80);
        m_limitNow = textBox(QStringLiteral("txt_limCreditoActual"), now, 90, 52, 120);
        m_limitNow->setReadOnly(true);
        m_limitNow->setAlignment(Qt::AlignRight);
        QPushButton* change = button(QStringLiteral("btn_cambiarCondVta"),
                                     QStringLiteral("Cambiar"), now, 300, 50, 90);
        // Cambiar opens the change dialog for the selected customer.
        QObject::connect(change, &QPushButton::clicked, &m_w, [this] { changeDialog(); });
        label(QStringLiteral("LOG: Cambios en condiciones de venta"), page, 2, 98, 300);
        m_log = grid(QStringLiteral("grd_logCondVta"), page, 2, 118, 600, 215);
        m_log->setUi(m_s.ui());
        m_log->setColumns(
            {{QStringLiteral("registro"), 10, GridColumn::Kind::Number, {}, true},
             {QStringLiteral("Fecha / Hora"), 110},
             {QStringLiteral("Usuario"), 100},
             {QStringLiteral("Cond. de Venta"), 200},
             {QStringLiteral("Lim.Crédito"), 100, GridColumn::Kind::Number, kRight, false, kTotal},
             {QStringLiteral("Docum"), 60, GridColumn::Kind::Number, kRight}});
        // Adding a document works on the log row selected when the menu entry is used.
        m_log->addMenuEntry(QStringLiteral("Agregar documento"), [this] { attachDialog(); });
        m_log->addExportEntries(QStringLiteral("Log"));
        // Selecting a log entry reloads its attached documents.
        QObject::connect(m_log, &window::Grid::rowSelected, &m_w, [this](int) { loadDocuments(); });
        label(QStringLiteral("Documentos adjuntos"), page, 610, 98, 300);
        m_documents = grid(QStringLiteral("grd_documCondVta"), page, 610, 118, 370, 215);
        m_documents->setUi(m_s.ui());
        m_documents->setColumns(
            {{QStringLiteral("registro"), 10, GridColumn::Kind::Number, {}, true},
             {QStringLiteral("Nº"), 30, GridColumn::Kind::Number, kRight},
             {QStringLiteral("Usuario"), 70},
             {QStringLiteral("Asunto"), 230}});
        m_documents->addMenuEntry(QStringLiteral("Ver documento \t<Doble Click>"),
                                  [this] { openDocument(m_documents->selectedRow()); });
        QObject::connect(m_documents, &QTableWidget::cellDoubleClicked, &m_w,
                         [this](int row, int) { openDocument(row); });
        m_tabs->addTab(page, QStringLiteral("Condiciones de Venta"));
    }

    void loadConditions() {
        const CurrentCondition c = currentCondition(m_s, rut(), branch());
        // The current condition and limit are read again on every load, so they show the result of
        // a change made in the dialog.
        m_conditionNow->setText(c.description);
        m_limitNow->setText(total(static_cast<double>(c.limit)));
        m_log->clearRows();
        m_documents->clearRows();
        for (const LogEntry& e : conditionLog(m_s, rut(), branch()))
            m_log->addRow({e.record, e.moment, e.userName, e.condition, e.limit, e.documents});
        // Selecting the first entry brings its documents up for display.
        if (m_log->rowCount() > 0) m_log->setSelectedRow(0);
    }

    void loadDocuments() {
        m_documents->clearRows();
        const int row = m_log->selectedRow();
        if (row < 0) return;
        // Documents are numbered from 1 in the order attachments returns them. Column 0 keeps the
        // record used to open the document.
        int n = 0;
        for (const Attachment& a : attachments(m_s, m_log->value(row, 0).toLongLong()))
            m_documents->addRow({a.record, ++n, a.user, a.subject});
    }

    void openDocument(int row) {
        if (row < 0) return;
        const auto doc = storedDocument(m_s, m_documents->value(row, 0).toLongLong());
        if (!doc) return;
        // The stored name only lends its extension, made safe; the desktop refuses programs.
        QDir().mkpath(m_s.tempFolder());
        // The file name is built from the document's record and the stored name's extension; for
        // example record 57 with "informe.pdf" gives "documento_57." plus safeExtension("pdf").
        const QString path = m_s.tempFolder() + QStringLiteral("documento_") +
                             QString::number(m_documents->value(row, 0).toLongLong()) +
                             QLatin1Char('.') +
                             common::safeExtension(QFileInfo(doc->file).suffix());
        QFile f(path);
        // The file must open and be written in full before it is offered to the desktop; otherwise
        // the path is reported and nothing is opened.
        if (!f.open(QIODevice::WriteOnly) || f.write(doc->bytes) != doc->bytes.size()) {
            m_s.ui().stopBox(QStringLiteral("No se puede escribir el archivo ") + path);
            return;
        }
        // The file is closed so its whole content is on disk before another program opens it.
        f.close();
        if (!common::openWithDesktop(path))
            m_s.ui().stopBox(QStringLiteral("No se puede abrir el documento"));
    }

    void attachDialog() {
        // The log row is captured when the dialog opens, and the save handler uses it even if the
        // log selection changes.
        const int row = m_log->selectedRow();
        if (row < 0) return;
        window::KitDialog d(QStringLiteral("formAgregarArchivo"), QStringLiteral("Agregar archivo"),
                            QSize(530, 170), true);
        label(QStringLiteral("Asunto"), &d, 10, 15, 60);
        QLineEdit* subject = textBox(QStringLiteral("txt_asunto"), &d, 80, 12, 430, 90);
        label(QStringLiteral("Archivo"), &d, 10, 50, 60);
        QLineEdit* file = textBox(QStringLiteral("txt_archivo"), &d, 80, 47, 340);
        file->setReadOnly(true);
        QPushButton* browse =
            button(QStringLiteral("btn_buscar"), QStringLiteral("Buscar"), &d, 430, 45, 80);
        QPushButton* save =
            button(QStringLiteral("btn_grabar"), QStringLiteral("Grabar"), &d, 320, 130, 90);
        QPushButton* leave =
            button(QStringLiteral("btn_salir"), QStringLiteral("Salir"), &d, 420, 130, 90);
        QObject::connect(browse, &QPushButton::clicked, &d, [&] {
            const QString chosen = QFileDialog::getOpenFileName(
                &d, QStringLiteral("Documento a guardar"),
                QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                QStringLiteral("Archivos PDF (*.PDF *.pdf);;Archivos de Excel (*.XLS* *.xls*);;"
                               "Imagenes JPG (*.JPG *.jpg);;Todos (*.*)"));
            if (!chosen.isEmpty()) file->setText(chosen);
        });
        QObject::connect(leave, &QPushButton::clicked, &d, &QDialog::reject);
        QObject::connect(save, &QPushButton::clicked, &d, [&] {
            // attachDocument receives a callback that asks for the root password only if it calls
            // it. On failure the dialog stays open.
            if (!attachDocument(m_s, m_log->value(row, 0).toLongLong(), subject->text(),
                                file->text(), [this] { return window::WINPASSROOT(m_s); }))
                return;
            // The log row's document count goes up by one without reloading the log, and the
            // documents grid is refreshed for that row.
            m_log->setValue(row, 5, m_log->value(row, 5).toInt() + 1);
            loadDocuments();
            d.accept();
        });
        window::runWindow(d);
    }

    void changeDialog() {
        // Without a selected customer there is no RUT or branch to change.
        if (m_selected < 0) {
            m_s.ui().msgInfo2(QStringLiteral("Seleccione cliente"));
            return;
        }
        const CurrentCondition now = currentCondition(m_s, rut(), branch());
        // When the RUT has more than one branch, the dialog is taller to make room for the
        // all-branches check box, which starts checked.
        const bool several = branchCount() > 1;
        window::KitDialog d(QStringLiteral("formCondVenta"), QStringLiteral("Condiciones de Venta"),
                            QSize(430, several ? 200 : 170), true);
        label(QStringLiteral("Condición de Venta"), &d, 10, 15, 120);
        QComboBox* condition = combo(QStringLiteral("cmb_condVta"), &d, 140, 12, 270);
        for (const Choice& c : changeableConditions(m_s))
            condition->addItem(c.name, c.code);
        // If the current code is not among the changeable conditions, findData gives -1 and the
        // combo starts with no selection.
        condition->setCurrentIndex(condition->findData(now.code));
        label(QStringLiteral("Límite de Crédito"), &d, 10, 50, 120);
        QLineEdit* credit = textBox(QStringLiteral("txt_credito"), &d, 140, 47, 130);
        credit->setAlignment(Qt::AlignRight);
        credit->setText(core::Picture::parse(QStringLiteral("@E 9,999,999,999"))
                            .formatNumber(static_cast<double>(now.limit))
                            .trimmed());
        QCheckBox* all = nullptr;
        if (several) {
            all = checkBox(QStringLiteral("chk_todasSucursales"),
                           QStringLiteral("Cambiar en todas las sucursales existentes "), &d, 10,
                           85, 400);
            all->setChecked(true);
        }
        const int y = several ? 160 : 130;
        QPushButton* save =
            button(QStringLiteral("btn_grabar"), QStringLiteral("Grabar"), &d, 220, y, 90);
        QPushButton* leave =
            button(QStringLiteral("btn_salir"), QStringLiteral("Salir"), &d, 320, y, 90);
        QObject::connect(leave, &QPushButton::clicked, &d, &QDialog::reject);
        QObject::connect(save, &QPushButton::clicked, &d, [&] {
            ConditionChange change;
            change.rut = rut();
            change.branch = branch();
            change.code = condition->currentData().toString();
            // Typed with "." between thousands, as it is shown.
            change.limit = credit->text().trimmed().isEmpty()
                               ? -1
                               : static_cast<qint64>(common::STR2NUM(credit->text()));
            // With a single branch there is no check box, so the change always applies to all
            // branches. With several branches it follows the check box.
            change.allBranches = !all || all->isChecked();
            // The dialog closes only on Saved. Page 4 is dropped from m_loaded first, so loadPage
            // reads it again.
            if (changeCondition(m_s, change) != ChangeOutcome::Saved) return;
            m_loaded.removeAll(4);
            loadPage(4);
            d.accept();
        });
        // The branch notice is shown before the dialog itself appears.
        if (several) m_s.ui().msgInfo2(QStringLiteral("Se detectan sucursales"));
        window::runWindow(d);
    }

    // The branches are counted afresh from the database for the selected RUT each time.
    int branchCount() { return static_cast<int>(customerBranches(m_s, rut()).size()); }

    common::Session& m_s;
    window::KitDialog m_w;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_rut = nullptr;
    QComboBox* m_order = nullptr;
    QCheckBox* m_hide = nullptr;
    QCheckBox* m_negative = nullptr;
    std::vector<QLineEdit*> m_totals;
    window::Grid* m_customers = nullptr;
    QTabWidget* m_tabs = nullptr;
    window::Grid* m_payments = nullptr;
    window::Grid* m_balances = nullptr;
    window::Grid* m_movements = nullptr;
    window::Grid* m_monthly = nullptr;
    window::Grid* m_yearly = nullptr;
    window::Grid* m_log = nullptr;
    window::Grid* m_documents = nullptr;
    QLineEdit* m_conditionNow = nullptr;
    QLineEdit* m_limitNow = nullptr;
    // -1 while no customer is selected. m_loaded lists the tabs filled since the last clear.
    int m_selected = -1;
    QList<int> m_loaded;
    // m_open is shared by the totals and the balances page. m_rows mirrors the payments grid row
    // for row.
    std::vector<OpenDocument> m_open;
    std::vector<Payment> m_rows;
};

} // namespace

// Missing dates default to the first day of the month eleven months back and today. For example,
// in the third month of a year the range starts on the first of the fourth month of the year
// before, so it spans twelve calendar months counting the current one. The RUT is passed through
// FORMATORUT before it fills the RUT box.
void ESTADISTICA_PAGOS(common::Session& s, const QString& rut, QDate from, QDate to,
                       bool conditionPage, const QString& branch) {
    const QDate today = s.clock().now().date();
    const QDate back = today.addMonths(-11);
    PaymentsWindow w(s, common::CTACTE_CLI::FORMATORUT(rut),
                     from.isValid() ? from : QDate(back.year(), back.month(), 1),
                     to.isValid() ? to : today);
    w.run(conditionPage, branch);
}

} // namespace customers
