/*
 * Builds the laboratory's batch screens from the kit widgets. The main window searches inputs,
 * lists the candidates of the chosen input, and searches batch products, showing the selected
 * batch's fields alongside. Nested windows list an input's candidates, show a candidate's test
 * series with their statistics, and run the dialogs that create series, associate a test and
 * approve a candidate into a batch. Rows come from the lab services into grids, and edits and
 * decisions go back through writeMeasurement, decideCandidate and approveCandidate. Every screen
 * is a modal KitDialog run by window::runWindow, and callers reload their grids after a nested
 * window closes.
 */
#include "lab/screens/batch_windows.h"

#include "common/core/picture.h"
#include "common/services/permission_names.h"
#include "common/services/permissions.h"
#include "common/window/dialogs.h"
#include "common/window/kit.h"
#include "lab/services/batches.h"
#include "stock/screens/window_parts.h"

#include <QButtonGroup>
#include <QDoubleValidator>
#include <QGroupBox>
#include <QIntValidator>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>

namespace lab {

namespace {

using window::GridColumn;
using namespace stock::parts;

constexpr auto kRight = Qt::AlignRight | Qt::AlignVCenter;
// Display pictures for batch quantities and for measured values. Where a formatted number goes
// into a text box it is trimmed first, so only the digits, separators and decimals remain.
const QString kQuantityPicture = QStringLiteral("@E 999,999,999,999.99");
const QString kValuePicture = QStringLiteral("@E 999,999.999");

// Puts a leading entry whose data is 0 above one entry per warehouse, keyed by its number. When
// that first entry is chosen, the searches get 0 through currentData().toInt() instead of a
// warehouse number.
void warehouseChoices(QComboBox* c, const std::vector<Warehouse>& all, const QString& first) {
    c->addItem(first, 0);
    for (const Warehouse& w : all)
        c->addItem(w.name, w.number);
}

// A kit text box the user can't type into, for values a screen only shows.
QLineEdit* readOnlyBox(const QString& name, QWidget* parent, int x, int y, int w) {
    QLineEdit* t = textBox(name, parent, x, y, w);
    t->setReadOnly(true);
    return t;
}

// Day/month/year text, or an empty string for an invalid date, so a box shows nothing rather than
// a malformed date.
QString dateText(const QDate& d) {
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// The read-only boxes of a candidate: date and time, user, quantity, lot, warehouses, state.
struct CandidateBoxes {
    QLineEdit* date = nullptr;
    QLineEdit* user = nullptr;
    QLineEdit* quantity = nullptr;
    QLineEdit* lot = nullptr;
    QLineEdit* origin = nullptr;
    QLineEdit* destination = nullptr;
    QLineEdit* state = nullptr;

    // Lays out the seven caption/box pairs from the table, one every 26 pixels down from y, with
    // captions 75 wide at x and boxes 200 wide at x + 80. Each new box is stored through the
    // table's pointer to its member, so build must run before clear or show use them. For example,
    // the lot box, the fourth entry, sits at y + 78.
    void build(QWidget* parent, int x, int y) {
        const struct {
            const char* caption;
            const char* name;
            QLineEdit** box;
        } fields[] = {{"Fecha", "txt_fechaLote", &date},       {"Usuario", "txt_usuario", &user},
                      {"Cantidad", "txt_cantidad", &quantity}, {"Lote", "txt_codigoLote", &lot},
                      {"Bod.Origen", "txt_bodOrigen", &origin},
                      {"Bod.Destino", "txt_bodDestino", &destination},
                      {"Estado", "txt_estado", &state}};
        int row = 0;
        for (const auto& f : fields) {
            label(QString::fromUtf8(f.caption), parent, x, y + row * 26, 75);
            *f.box = readOnlyBox(QString::fromLatin1(f.name), parent, x + 80, y + row * 26, 200);
            ++row;
        }
    }
    // Empties every box; all seven pointers must have been set by build.
    void clear() {
        for (QLineEdit* b : {date, user, quantity, lot, origin, destination, state})
            b->clear();
    }
    // A candidate's values; empty until it has warehouses.
    void show(const Candidate& c) {
        // Clearing first means a candidate that lacks either warehouse name leaves every box blank
        // instead of showing the previous candidate's values.
        clear();
        if (c.originName.isEmpty() || c.destinationName.isEmpty()) return;
        // The date text, a space, then the time as the candidate holds it; with an invalid date
        // the box starts with the space.
        date->setText(dateText(c.date) + QLatin1Char(' ') + c.time);
        user->setText(c.user);
        quantity->setText(core::Picture::parse(kQuantityPicture).formatNumber(c.quantity).trimmed());
        lot->setText(c.lot);
        origin->setText(c.originName);
        destination->setText(c.destinationName);
        state->setText(stateName(c.state));
    }
};

// "Detalles Ensayos" and the "Detalle" page: one row per series, then the statistics.
void fillDetail(window::Grid* g, const SeriesSheet& sheet) {
    // Column 0 numbers the series, then comes one column per measurement in sheet order.
    // sheet.measurements holds 1-based measurement numbers, hence n - 1 into config.measurements
    // and into each series' values; for example, measurements {2, 5} give columns named from
    // config entries 1 and 4.
    std::vector<GridColumn> columns{{QStringLiteral("Ensayo"), 70}};
    for (int n : sheet.measurements)
        columns.push_back({sheet.config.measurements[std::size_t(n - 1)].name, 90,
                           GridColumn::Kind::Number, kRight, false, kValuePicture});
    g->setColumns(columns);
    // The grid is refilled every time SeriesWindow stores a new value, so old rows must go first.
    g->clearRows();
    // One row per series, labelled from 1, with series i's value for each listed measurement.
    for (std::size_t i = 0; i < sheet.values.size(); ++i) {
        QVariantList row{QString::number(i + 1)};
        for (int n : sheet.measurements)
            row << sheet.values[i][std::size_t(n - 1)];
        g->addRow(row);
    }
    const QColor lightBlue(173, 216, 230);
    // Three summary rows follow the series: kind 0 is the mean, 1 the variance and 2 the
    // deviation, each taken per column from sheet.of(n). They are coloured light blue, with the
    // other colour left as an invalid QColor.
    for (int kind = 0; kind < 3; ++kind) {
        QVariantList row{kind == 0   ? QStringLiteral("Promedio")
                         : kind == 1 ? QStringLiteral("Varianza")
                                     : QStringLiteral("Desv.Std.")};
        for (int n : sheet.measurements) {
            const Statistics st = sheet.of(n);
            row << (kind == 0 ? st.mean : kind == 1 ? st.variance : st.deviation);
        }
        g->setRowColours(g->addRow(row), QColor(), lightBlue);
    }
    // The widths given above are starting values; the grid then fits its columns to what was
    // written.
    g->resizeColumnsToContents();
}

// Shows the same rows as the Detalle page in a dialog as wide as the desktop, with a spreadsheet
// export button. The dialog and its widgets live only for this call, and Salir closes it by
// rejecting.
void detailWindow(common::Session& s, const SeriesSheet& sheet) {
    const int width = window::desktopSize().width();
    window::KitDialog w(QStringLiteral("frm_detallesEnsayos"), QStringLiteral("Detalles Ensayos"),
                        QSize(width, 480), true);
    // The grid spans width - 10 pixels, leaving a 5-pixel margin on each side, and its height of
    // 430 leaves room for the buttons at y 445.
    window::Grid* g = grid(QStringLiteral("grd_detalle"), &w, 5, 5, width - 10, 430);
    g->setUi(s.ui());
    fillDetail(g, sheet);
    QPushButton* sheetButton =
        button(QStringLiteral("btn_planilla"), QStringLiteral("Planilla"), &w, 5, 445, 90);
    QPushButton* leave =
        button(QStringLiteral("btn_salir"), QStringLiteral("Salir"), &w, 100, 445, 90);
    QObject::connect(sheetButton, &QPushButton::clicked, &w,
                     [g] { g->exportSpreadsheet(QStringLiteral("Detalles Ensayos")); });
    QObject::connect(leave, &QPushButton::clicked, &w, &QDialog::reject);
    window::centre(&w);
    window::runWindow(w);
}

// "Crear Lote": the choices of an approval; true when the batch was made.
class BatchDialog {
public:
    // Builds the approval dialog over a copy of base. Neither radio button starts checked, so
    // pressing Aceptar without choosing sends CodeChoice::None to approveCandidate.
    BatchDialog(common::Session& s, const Approval& base)
        : m_s(s), m_a(base),
          m_w(QStringLiteral("frm_crearLote"), QStringLiteral("Crear Lote"), QSize(400, 300),
              true) {
        m_w.setFont(window::kitFont(window::Face::Arial, 9));
        auto* group = new QGroupBox(QStringLiteral("Código Interno"), &m_w);
        group->setGeometry(10, 5, 380, 70);
        m_reuse = new QRadioButton(QStringLiteral("Reutilizar Código interno"), group);
        m_reuse->setObjectName(QStringLiteral("rad_reutilizar"));
        m_reuse->setGeometry(10, 20, 300, 20);
        m_new = new QRadioButton(QStringLiteral("Nuevo Código Interno"), group);
        m_new->setObjectName(QStringLiteral("rad_nuevo"));
        m_new->setGeometry(10, 44, 300, 20);
        label(QStringLiteral("Fecha Lote"), &m_w, 10, 90, 110);
        // The lot date starts at the session clock's day.
        m_date = datePicker(QStringLiteral("dtp_fechaLote"), s.clock().today(), &m_w, 125, 88);
        label(QStringLiteral("Cantidad Lote"), &m_w, 10, 122, 110);
        QLineEdit* quantity = readOnlyBox(QStringLiteral("txt_cantidadLote"), &m_w, 125, 120, 150);
        // The quantity is shown only; accept() never reads it back, so base.quantity is what
        // approveCandidate gets.
        quantity->setText(core::Picture::parse(kQuantityPicture).formatNumber(base.quantity).trimmed());
        label(QStringLiteral("Bodega Destino"), &m_w, 10, 154, 110);
        m_destination = combo(QStringLiteral("cmb_bodegaDestino"), {}, &m_w, 125, 152, 200);
        for (const Warehouse& b : batchWarehouses(s))
            m_destination->addItem(b.name, b.number);
        // No destination is preselected, and accept() turns index -1 into destination 0.
        m_destination->setCurrentIndex(-1);
        QPushButton* ok =
            button(QStringLiteral("btn_aceptar"), QStringLiteral("Aceptar"), &m_w, 200, 260, 90);
        QPushButton* cancel =
            button(QStringLiteral("btn_cancelar"), QStringLiteral("Cancelar"), &m_w, 300, 260, 90);
        // Aceptar doesn't close the dialog by itself; accept() closes it only after an Approved
        // outcome.
        QObject::connect(ok, &QPushButton::clicked, &m_w, [this] { accept(); });
        QObject::connect(cancel, &QPushButton::clicked, &m_w, &QDialog::reject);
        window::centre(&m_w);
    }

    // Gives the approval result only when the dialog ended accepted, which only happens after an
    // Approved outcome; Cancel or closing the window gives nullopt.
    std::optional<ApprovalResult> run() {
        if (window::runWindow(m_w) != QDialog::Accepted) return std::nullopt;
        return m_result;
    }

private:
    // Copies the user's choices into m_a and calls approveCandidate until one of three things
    // happens. An Approved outcome closes the dialog; any outcome other than NeedsCode returns
    // with the dialog still open, so the user can change the choices; or the user gives up. On
    // NeedsCode the user types a code, and the next attempt sends it as typedCode.
    void accept() {
        m_a.choice = m_reuse->isChecked() ? CodeChoice::Reuse
                     : m_new->isChecked() ? CodeChoice::New
                                          : CodeChoice::None;
        m_a.lotDate = m_date->date();
        m_a.destination = m_destination->currentIndex() < 0
                              ? 0
                              : m_destination->currentData().toInt();
        // A code typed during an earlier press is dropped, so each press starts with an attempt
        // that has no typed code.
        m_a.typedCode.clear();
        for (;;) {
            const ApprovalResult r = approveCandidate(m_s, m_a);
            if (r.outcome == ApprovalOutcome::Approved) {
                m_result = r;
                m_w.accept();
                return;
            }
            if (r.outcome != ApprovalOutcome::NeedsCode) return;
            // Every code up to 999 is taken: the user names the new one.
            const QString typed =
                window::INPUTBOX(QStringLiteral("Fórmula a crear"), QStringLiteral("Fórmula"))
                    .trimmed();
            if (typed.isEmpty()) {
                // Yes to Salir leaves with the dialog still open; no asks for the code again.
                if (m_s.ui().yesNo(QStringLiteral("Salir"))) return;
                continue;
            }
            m_a.typedCode = typed;
        }
    }

    common::Session& m_s;
    // The working approval: candidate, input, origin and quantity come from base, while choice,
    // lotDate, destination and typedCode are rewritten on each Aceptar.
    Approval m_a;
    window::KitDialog m_w;
    QRadioButton* m_reuse = nullptr;
    QRadioButton* m_new = nullptr;
    QDateEdit* m_date = nullptr;
    QComboBox* m_destination = nullptr;
    // Set only by an Approved outcome and returned by run().
    std::optional<ApprovalResult> m_result;
};

// "Serie de Ensayos": a page per series, the statistics, the detail and (read-only) the batch.
class SeriesWindow {
public:
    // Editing happens only when it is asked for and the candidate is still kPending. Any other
    // state shows the sheet read-only, with a Lote page in place of the decision buttons. input
    // and origin are used only when approving.
    SeriesWindow(common::Session& s, SeriesSheet sheet, bool edit, QString input, int origin)
        : m_s(s), m_sheet(std::move(sheet)), m_edit(edit && m_sheet.candidate.state == kPending),
          m_input(std::move(input)), m_origin(origin),
          m_w(QStringLiteral("frm_serieEnsayos"), QStringLiteral("Serie de Ensayos"),
              QSize(870, 500), true) {
        m_w.setFont(window::kitFont(window::Face::Arial, 9));
        auto* pages = new QTabWidget(&m_w);
        pages->setObjectName(QStringLiteral("tab_series"));
        pages->setGeometry(5, 5, 860, 490);
        const QColor red(Qt::red);
        // One page per series record. Page i lists the sheet's measurements in order, with series
        // i's stored values.
        for (std::size_t i = 0; i < m_sheet.records.size(); ++i) {
            auto* page = new QWidget;
            const QString number = QString::number(i + 1);
            auto* title = label(QStringLiteral("Ensayo Nº ") + number, page, 5, 5, 300, 22);
            title->setObjectName(QStringLiteral("lbl_ensayo") + number);
            title->setFont(window::kitFont(window::Face::Arial, 11, true));
            title->setStyleSheet(QStringLiteral("color: red"));
            window::Grid* g = grid(QStringLiteral("grd_ensayo") + number, page, 5, 32, 840, 420);
            g->setColumns({{QStringLiteral("Descripción"), 300},
                           {QStringLiteral("Unidad"), 100},
                           {QStringLiteral("Cantidad"), 120, GridColumn::Kind::Number, kRight,
                            false, kValuePicture, {}, m_edit, 0, std::nullopt, std::nullopt, 3}});
            g->setUi(s.ui());
            for (int n : m_sheet.measurements) {
                const Measurement& m = m_sheet.config.measurements[std::size_t(n - 1)];
                g->addRow({m.name, m.unit, m_sheet.values[i][std::size_t(n - 1)]});
            }
            if (m_edit) {
                g->setEditTriggers(QAbstractItemView::DoubleClicked |
                                   QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed);
                // Each page's edits are bound to its own grid and its series index i, both
                // captured by value, so edited() can write the right record and restore the right
                // cell.
                QObject::connect(g, &window::Grid::cellEdited, &m_w,
                                 [this, g, i](int row, int column) { edited(g, i, row, column); });
            }
            pages->addTab(page, QStringLiteral("Ensayo ") + number);
        }

        auto* results = new QWidget;
        auto* resultsTitle = label(QStringLiteral("Resultados"), results, 5, 5, 300, 22);
        resultsTitle->setObjectName(QStringLiteral("lbl_resultados"));
        resultsTitle->setFont(window::kitFont(window::Face::Arial, 11, true));
        m_results = grid(QStringLiteral("grd_resultados"), results, 5, 32, 840, 380);
        m_results->setColumns({{QStringLiteral("Descripción"), 300},
                               {QStringLiteral("Unidad"), 100},
                               {QStringLiteral("Promedio"), 120, GridColumn::Kind::Number, kRight,
                                false, kValuePicture},
                               {QStringLiteral("Varianza"), 120, GridColumn::Kind::Number, kRight,
                                false, kValuePicture},
                               {QStringLiteral("Desv. Std."), 120, GridColumn::Kind::Number,
                                kRight, false, kValuePicture}});
        m_results->addExportEntries(QStringLiteral("Resultados"));
        m_results->setUi(s.ui());
        if (m_edit) {
            // The decision number passed to decide() is 0 to approve, 1 to reject and 2 to annul.
            // The buttons are placed 270 pixels apart, at x 5, 275 and 545.
            const struct {
                const char* name;
                const char* caption;
                int decision;
            } buttons[] = {{"btn_aprobar", "APROBAR: Aceptar Lote", 0},
                           {"btn_reprobar", "REPROBAR: No Aceptar Lote", 1},
                           {"btn_anular", "ANULAR: No registrar", 2}};
            int x = 5;
            for (const auto& b : buttons) {
                QPushButton* p = button(QString::fromLatin1(b.name), QString::fromUtf8(b.caption),
                                        results, x, 420, 260);
                const int decision = b.decision;
                QObject::connect(p, &QPushButton::clicked, &m_w,
                                 [this, decision] { decide(decision); });
                x += 270;
            }
        }
        pages->addTab(results, QStringLiteral("Resultados"));

        auto* detail = new QWidget;
        m_detail = grid(QStringLiteral("grd_detalle"), detail, 5, 5, 840, 410);
        // The menu entry and the Ampliar button both open detailWindow over the current m_sheet,
        // so values edited in this window appear there too.
        m_detail->addMenuEntry(QStringLiteral("Ampliar Pantalla"),
                               [this] { detailWindow(m_s, m_sheet); });
        m_detail->addMenuSeparator();
        m_detail->addExportEntries(QStringLiteral("Detalle Ensayos"));
        m_detail->setUi(s.ui());
        QPushButton* widen =
            button(QStringLiteral("btn_ampliar"), QStringLiteral("Ampliar"), detail, 5, 420, 90);
        QObject::connect(widen, &QPushButton::clicked, &m_w,
                         [this] { detailWindow(m_s, m_sheet); });
        pages->addTab(detail, QStringLiteral("Detalle"));

        // Read-only sheets also show the candidate's batch fields. A local CandidateBoxes is
        // enough because its boxes are parented to the page and its pointers are needed only for
        // this one show().
        if (!m_edit) {
            auto* lot = new QWidget;
            CandidateBoxes boxes;
            boxes.build(lot, 10, 10);
            boxes.show(m_sheet.candidate);
            pages->addTab(lot, QStringLiteral("Lote"));
        }
        // Fills Resultados and Detalle once at opening; edited() calls this again after each
        // stored value.
        showStatistics();
        window::centre(&m_w);
    }

    // True only when decide() stored a decision; closing the window any other way returns false.
    bool run() {
        window::runWindow(m_w);
        return m_decided;
    }

private:
    // Rebuilds the results grid, one row per measurement in sheet order with mean, variance and
    // deviation from sheet.of(n), and then refills the detail grid. Both read m_sheet, which must
    // already hold any new value.
    void showStatistics() {
        m_results->clearRows();
        for (int n : m_sheet.measurements) {
            const Measurement& m = m_sheet.config.measurements[std::size_t(n - 1)];
            const Statistics st = m_sheet.of(n);
            m_results->addRow({m.name, m.unit, st.mean, st.variance, st.deviation});
        }
        fillDetail(m_detail, m_sheet);
    }

    // The grid row is the position in sheet.measurements, because the rows were added in that
    // order; a row beyond them is ignored. The value is written through writeMeasurement for this
    // candidate and series record before m_sheet changes, so the sheet only takes values that were
    // stored. For example, with measurements {2, 5}, editing row 1 stores measurement 5 into
    // values[series][4].
    void edited(window::Grid* g, std::size_t series, int row, int column) {
        if (row < 0 || std::size_t(row) >= m_sheet.measurements.size()) return;
        const int n = m_sheet.measurements[std::size_t(row)];
        const double value = g->value(row, column).toDouble();
        if (!writeMeasurement(m_s, m_sheet.candidate.number, m_sheet.records[series], n, value)) {
            // Decided meanwhile or not written: the cell shows the stored value again.
            g->setValue(row, column, m_sheet.values[series][std::size_t(n - 1)]);
            return;
        }
        m_sheet.values[series][std::size_t(n - 1)] = value;
        showStatistics();
    }

    // Decision 0 opens BatchDialog with the candidate's number and whole quantity plus the input
    // code and origin passed into the window. Decisions 1 and 2 go to decideCandidate as kRejected
    // or kAnnulled. Only a stored decision marks the window decided and closes it; otherwise it
    // stays open as it was.
    void decide(int decision) {
        bool done = false;
        if (decision == 0) {
            // Without an input code and a non-zero origin there is no stock to approve from, so
            // the press does nothing.
            if (m_input.isEmpty() || m_origin == 0) return; // no input row chosen
            Approval a;
            a.candidate = m_sheet.candidate.number;
            a.input = m_input;
            a.origin = m_origin;
            a.quantity = m_sheet.candidate.quantity;
            BatchDialog dialog(m_s, a);
            done = dialog.run().has_value();
        } else {
            done = decideCandidate(m_s, m_sheet.candidate.number, decision == 1 ? kRejected
                                                                                : kAnnulled);
        }
        if (!done) return;
        m_decided = true;
        m_w.accept();
    }

    common::Session& m_s;
    SeriesSheet m_sheet;
    bool m_edit;
    QString m_input;
    int m_origin;
    window::KitDialog m_w;
    window::Grid* m_results = nullptr;
    window::Grid* m_detail = nullptr;
    bool m_decided = false;
};

// "Crear Serie": the number of series and the quantity they represent.
void createSeriesDialog(common::Session& s, const QString& input, const QString& test,
                        const QString& unit) {
    // Asks how many series to create and the quantity they stand for, in the input's unit. The
    // count accepts only integers from 0 to kMaxSeries.
    window::KitDialog w(QStringLiteral("frm_crearSerie"), QStringLiteral("Crear Serie"),
                        QSize(350, 160), true);
    w.setFont(window::kitFont(window::Face::Arial, 9));
    label(QStringLiteral("Cantidad Serie de Ensayos"), &w, 10, 12, 180);
    QLineEdit* series = textBox(QStringLiteral("txt_series"), &w, 195, 10, 50, 2);
    series->setValidator(new QIntValidator(0, kMaxSeries, series));
    label(QStringLiteral("Representativo (") + unit + QLatin1Char(')'), &w, 10, 44, 180);
    QLineEdit* quantity = textBox(QStringLiteral("txt_representativo"), &w, 195, 42, 140);
    QPushButton* ok =
        button(QStringLiteral("btn_aceptar"), QStringLiteral("Aceptar"), &w, 150, 120, 90);
    QPushButton* cancel =
        button(QStringLiteral("btn_cancelar"), QStringLiteral("Cancelar"), &w, 250, 120, 90);
    // A quantity that readNumber can't read is sent as 0. The dialog closes only when createSeries
    // succeeds, so after a refusal the typed values stay for correction. The reference captures
    // stay valid because the lambda runs only while runWindow below holds the dialog open.
    QObject::connect(ok, &QPushButton::clicked, &w, [&] {
        const double q = window::readNumber(quantity->text()).value_or(0);
        if (createSeries(s, input, test, series->text().toInt(), q)) w.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &w, &QDialog::reject);
    window::centre(&w);
    window::runWindow(w);
}

// "Lotes": the candidates of an input.
class CandidatesWindow {
public:
    // Lists the candidates of one input, titled with its description. Column 0 holds the candidate
    // number, the grid's key, which edit() reads back to open that candidate's sheet.
    CandidatesWindow(common::Session& s, const StockRow& input)
        : m_s(s), m_input(input),
          m_w(QStringLiteral("frm_lotes"), QStringLiteral("Lotes"), QSize(1030, 420), true) {
        m_w.setFont(window::kitFont(window::Face::Arial, 9));
        auto* title = label(input.description, &m_w, 5, 5, 1000, 22);
        title->setObjectName(QStringLiteral("lbl_insumo"));
        title->setFont(window::kitFont(window::Face::Arial, 11, true));
        title->setStyleSheet(QStringLiteral("color: red"));
        m_grid = grid(QStringLiteral("grd_series"), &m_w, 5, 32, 1020, 380);
        m_grid->setColumns({
            {QStringLiteral("Nº"), 10, GridColumn::Kind::Number, {}, true},
            {QStringLiteral("Fecha"), 80, GridColumn::Kind::Date},
            {QStringLiteral("Hora"), 50},
            {QStringLiteral("Usuario"), 90},
            {QStringLiteral("Series"), 50, GridColumn::Kind::Number, kRight, false,
             QStringLiteral("999")},
            {QStringLiteral("Representar"), 130, GridColumn::Kind::Number, kRight, false,
             kQuantityPicture},
            {QStringLiteral("Unid"), 40},
            {QStringLiteral("Lote"), 100},
            {QStringLiteral("Bod.Origen"), 140},
            {QStringLiteral("Bod.Destino"), 140},
            {QStringLiteral("Estado"), 80},
        });
        m_grid->setKeyColumn(0);
        m_grid->setUi(s.ui());
        m_grid->addMenuEntry(QStringLiteral("Crear Serie de Ensayos"), [this] { create(); });
        m_grid->addMenuEntry(QStringLiteral("Editar Ensayos"), [this] { edit(); });
        m_grid->addMenuSeparator();
        m_grid->addMenuEntry(QStringLiteral("Agregar a lote existente"),
                             [this] { m_s.ui().infoBox(QStringLiteral("Falta....")); });
        m_grid->addMenuSeparator();
        m_grid->addExportEntries(QStringLiteral("Lotes"));
        // A double-click does the same as the Editar Ensayos menu entry.
        QObject::connect(m_grid, &QTableWidget::cellDoubleClicked, &m_w, [this] { edit(); });
        reload();
        window::centre(&m_w);
    }

    void run() { window::runWindow(m_w); }

private:
    // A failed read leaves the previous rows in place. Every row shows the input's unit, since
    // candidates are listed for that input only.
    void reload() {
        const auto rows = candidatesOf(m_s, m_input.code);
        if (!rows) return;
        std::vector<QVariantList> values;
        for (const Candidate& c : *rows)
            values.push_back({c.number, c.date, c.time, c.user, c.series, c.quantity,
                              m_input.unit, c.lot, c.originName, c.destinationName,
                              stateName(c.state)});
        m_grid->setRows(values);
    }

    // Series can be created only for an input that has an associated test code; without one, the
    // user is told so and nothing opens.
    void create() {
        const std::optional<QString> test = inputTest(m_s, m_input.code);
        if (!test) {
            m_s.ui().stopBox(QStringLiteral("No contiene código de ensayo asociado"));
            return;
        }
        createSeriesDialog(m_s, m_input.code, *test, m_input.unit);
        // The list is read again whether or not the dialog created anything.
        reload();
    }

    // Opens the selected candidate's sheet in edit mode, passing the input code and its warehouse
    // as the approval's origin. The list reloads only when a decision was stored.
    void edit() {
        const int row = m_grid->selectedRow();
        if (row < 0) return;
        if (seriesWindow(m_s, m_grid->value(row, 0).toLongLong(), true, m_input.code,
                         m_input.warehouse))
            reload();
    }

    common::Session& m_s;
    StockRow m_input;
    window::KitDialog m_w;
    window::Grid* m_grid = nullptr;
};

// Lists the test types by description with the input's current test preselected. When it has none,
// findData gives -1, nothing is selected, and Aceptar then does nothing until a test is picked.
// The dialog closes only when associateTest succeeds.
void associateDialog(common::Session& s, const QString& input) {
    window::KitDialog w(QStringLiteral("frm_asociarEnsayo"), QStringLiteral("Asociar Ensayo"),
                        QSize(400, 160), true);
    w.setFont(window::kitFont(window::Face::Arial, 9));
    label(QStringLiteral("Ensayo"), &w, 10, 22, 60);
    QComboBox* tests = combo(QStringLiteral("cmb_ensayo"), {}, &w, 75, 20, 310);
    // A failed read gives an empty list, so the combo stays empty.
    std::vector<TestType> all = testTypes(s).value_or(std::vector<TestType>());
    std::sort(all.begin(), all.end(),
              [](const TestType& a, const TestType& b) { return a.description < b.description; });
    for (const TestType& t : all)
        tests->addItem(t.description, t.code);
    tests->setCurrentIndex(tests->findData(inputTest(s, input).value_or(QString())));
    QPushButton* ok =
        button(QStringLiteral("btn_aceptar"), QStringLiteral("Aceptar"), &w, 190, 120, 90);
    QPushButton* cancel =
        button(QStringLiteral("btn_cancelar"), QStringLiteral("Cancelar"), &w, 290, 120, 90);
    QObject::connect(ok, &QPushButton::clicked, &w, [&] {
        if (tests->currentIndex() < 0) return;
        if (associateTest(s, input, tests->currentData().toString())) w.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &w, &QDialog::reject);
    window::centre(&w);
    window::runWindow(w);
}

// A read-only listing of the batch costs with export entries. The input cost is shown as text
// aligned right, while the product cost is formatted as a number with its own picture.
void costsWindow(common::Session& s) {
    window::KitDialog w(QStringLiteral("frm_revisarCostos"), QStringLiteral("Revisar Costos"),
                        QSize(1000, 500), true);
    w.setFont(window::kitFont(window::Face::Arial, 9));
    window::Grid* g = grid(QStringLiteral("grd_costos"), &w, 5, 5, 990, 490);
    g->setColumns({{QStringLiteral("Código"), 80},
                   {QStringLiteral("Lote"), 100},
                   {QStringLiteral("Descripción"), 300},
                   {QStringLiteral("Unid"), 40},
                   {QStringLiteral("Moneda"), 60},
                   {QStringLiteral("Costo Insumo"), 110, GridColumn::Kind::Text, kRight},
                   {QStringLiteral("Costo Producto $"), 130, GridColumn::Kind::Number, kRight,
                    false, QStringLiteral("@E 999,999,999.99")}});
    g->addExportEntries(QStringLiteral("Costos"));
    g->setUi(s.ui());
    // A failed read shows an empty grid.
    for (const CostRow& c : batchCosts(s).value_or(std::vector<CostRow>()))
        g->addRow({c.code, c.lot, c.description, c.unit, c.currency, c.inputCost,
                   c.productCost});
    window::centre(&w);
    window::runWindow(w);
}

class BatchWindow {
public:
    // Lays out three areas: inputs at the upper left, the selected input's candidates at the upper
    // right, and batch products at the lower left, with the selected batch's fields at the lower
    // right. Both warehouse combos are filled from the one list read from batchWarehouses here.
    explicit BatchWindow(common::Session& s)
        : m_s(s), m_w(kBatchWindow, QStringLiteral("Procesar Lotes"), QSize(1200, 680), true) {
        m_w.setFont(window::kitFont(window::Face::Arial, 9));
        const std::vector<Warehouse> warehouses = batchWarehouses(s);
        const QString all = QStringLiteral("Todas Quilor");

        // Inputs, upper left.
        label(QStringLiteral("Bodega"), &m_w, 5, 7, 50);
        m_inputWarehouse = combo(QStringLiteral("cmb_bodegaInsumo"), {}, &m_w, 55, 5, 170);
        warehouseChoices(m_inputWarehouse, warehouses, all);
        label(QStringLiteral("Buscar"), &m_w, 235, 7, 45);
        m_inputWords = textBox(QStringLiteral("txt_buscarInsumo"), &m_w, 280, 5, 230);
        m_inputNonZero = checkBox(QStringLiteral("chk_stockInsumo"),
                                  QStringLiteral("Stock no nulo "), &m_w, 520, 5, 120);
        // Both areas start filtered to non-zero stock.
        m_inputNonZero->setChecked(true);
        m_inputs = grid(QStringLiteral("grd_insumos"), &m_w, 5, 32, 680, 300);
        m_inputs->setColumns({
            {QStringLiteral("Código"), 80},
            {QStringLiteral("Descripción"), 260},
            {QStringLiteral("Bodega"), 130},
            {QStringLiteral("Unid"), 40},
            {QStringLiteral("Stock"), 130, GridColumn::Kind::Number, kRight, false,
             kQuantityPicture},
            {QStringLiteral("Nº"), 10, GridColumn::Kind::Number, {}, true},
        });
        m_inputs->setUi(s.ui());
        m_inputs->addMenuEntry(QStringLiteral("Ver/Crear lotes"), [this] { openCandidates(); });
        m_inputs->addMenuSeparator();
        m_inputs->addMenuEntry(QStringLiteral("Asociar ensayo"), [this] {
            if (const auto row = selectedInput()) associateDialog(m_s, row->code);
        });
        m_inputs->addMenuSeparator();
        const auto disabled = [this] { m_s.ui().infoBox(QStringLiteral("Desactivado")); };
        m_inputs->addMenuEntry(QStringLiteral("Actualizar costo producto seleccionado"), disabled);
        m_inputs->addMenuEntry(QStringLiteral("Actualizar costo de todos los productos"),
                               disabled);
        m_inputs->addMenuEntry(QStringLiteral("Revisar costo de productos"),
                               [this] { costsWindow(m_s); });
        m_inputs->addMenuSeparator();
        m_inputs->addExportEntries(QStringLiteral("Insumos"));
        m_inputs->addMenuSeparator();
        m_inputs->addMenuEntry(QStringLiteral("Generar fórmulas para productos"), [this] {
            if (const auto n = generateBatchFormulas(m_s))
                m_s.ui().infoBox(QStringLiteral("Se han generado ") + QString::number(*n) +
                                 QStringLiteral(" fórmulas"));
        });

        // Lot list of the selected input, upper right.
        m_lots = grid(QStringLiteral("grd_lotesInsumo"), &m_w, 690, 32, 505, 300);
        m_lots->setColumns({
            {QStringLiteral("Nº"), 10, GridColumn::Kind::Number, {}, true},
            {QStringLiteral("Fecha"), 80, GridColumn::Kind::Date},
            {QStringLiteral("Lote"), 110},
            {QStringLiteral("Cantidad"), 140, GridColumn::Kind::Number, kRight, false,
             kQuantityPicture},
            {QStringLiteral("Estado"), 90},
        });
        m_lots->setUi(s.ui());
        // A double-click opens the candidate's sheet read-only; nothing reloads, since no decision
        // can be taken there.
        QObject::connect(m_lots, &QTableWidget::cellDoubleClicked, &m_w, [this](int row) {
            seriesWindow(m_s, m_lots->value(row, 0).toLongLong(), false);
        });

        // Batches, lower part.
        label(QStringLiteral("Bodega"), &m_w, 5, 342, 50);
        m_productWarehouse = combo(QStringLiteral("cmb_bodegaProducto"), {}, &m_w, 55, 340, 170);
        warehouseChoices(m_productWarehouse, warehouses, all);
        label(QStringLiteral("Buscar"), &m_w, 235, 342, 45);
        m_productWords = textBox(QStringLiteral("txt_buscarProducto"), &m_w, 280, 340, 200);
        label(QStringLiteral("Lote"), &m_w, 490, 342, 35);
        m_lot = textBox(QStringLiteral("txt_lote"), &m_w, 525, 340, 100);
        m_productNonZero = checkBox(QStringLiteral("chk_stockProducto"),
                                    QStringLiteral("Stock no nulo "), &m_w, 635, 340, 120);
        m_productNonZero->setChecked(true);
        m_products = grid(QStringLiteral("grd_productos"), &m_w, 5, 367, 850, 308);
        m_products->setColumns({
            {QStringLiteral("Código"), 80},
            {QStringLiteral("Frm"), 35},
            {QStringLiteral("Lote"), 100},
            {QStringLiteral("Descripción"), 260},
            {QStringLiteral("Bodega"), 130},
            {QStringLiteral("Unid"), 40},
            {QStringLiteral("Stock"), 130, GridColumn::Kind::Number, kRight, false,
             kQuantityPicture},
        });
        m_products->setUi(s.ui());
        m_products->addMenuEntry(QStringLiteral("Ver detalles de lote"), [this] { lotDetails(); });
        const auto missing = [this] { m_s.ui().infoBox(QStringLiteral("Falta...")); };
        m_products->addMenuEntry(QStringLiteral("Utilizar Para Generar Poductos"), missing);
        m_products->addMenuEntry(QStringLiteral("Generar Vale de Producción"), missing);
        m_products->addMenuSeparator();
        m_products->addExportEntries(QStringLiteral("Lotes"));
        QObject::connect(m_products, &QTableWidget::cellDoubleClicked, &m_w,
                         [this] { lotDetails(); });

        auto* frame = new QGroupBox(QStringLiteral("Detalle"), &m_w);
        frame->setObjectName(QStringLiteral("grp_detalle"));
        frame->setGeometry(860, 340, 335, 335);
        m_boxes.build(frame, 10, 22);

        // Every input filter change reruns the input search. Every product filter change reruns
        // the product search with an empty input code, so the products are no longer limited to
        // the input chosen earlier.
        for (QComboBox* c : {m_inputWarehouse})
            QObject::connect(c, &QComboBox::currentIndexChanged, &m_w, [this] { searchInputs(); });
        QObject::connect(m_inputWords, &QLineEdit::textChanged, &m_w, [this] { searchInputs(); });
        QObject::connect(m_inputNonZero, &QCheckBox::toggled, &m_w, [this] { searchInputs(); });
        QObject::connect(m_productWarehouse, &QComboBox::currentIndexChanged, &m_w,
                         [this] { searchProducts(QString()); });
        for (QLineEdit* t : {m_productWords, m_lot})
            QObject::connect(t, &QLineEdit::textChanged, &m_w,
                             [this] { searchProducts(QString()); });
        QObject::connect(m_productNonZero, &QCheckBox::toggled, &m_w,
                         [this] { searchProducts(QString()); });
        // Selecting an input refreshes the products and candidates below and beside it, and
        // selecting a product refreshes the detail boxes.
        QObject::connect(m_inputs, &window::Grid::rowSelected, &m_w, [this] { inputChosen(); });
        QObject::connect(m_inputs, &QTableWidget::cellDoubleClicked, &m_w,
                         [this] { openCandidates(); });
        QObject::connect(m_products, &window::Grid::rowSelected, &m_w,
                         [this] { productChosen(); });
        // The first search runs after every connection is in place, so the screen opens with
        // inputs listed.
        searchInputs();
        window::centre(&m_w);
    }

    void run() { window::runWindow(m_w); }

private:
    // Rebuilds a StockRow from the grid cells in the column order searchInputs writes them. Column
    // 5 is the warehouse number, which openCandidates passes on as the approval's origin.
    std::optional<StockRow> selectedInput() const {
        const int row = m_inputs->selectedRow();
        if (row < 0) return std::nullopt;
        StockRow r;
        r.code = m_inputs->value(row, 0).toString();
        r.description = m_inputs->value(row, 1).toString();
        r.warehouseName = m_inputs->value(row, 2).toString();
        r.unit = m_inputs->value(row, 3).toString();
        r.stock = m_inputs->value(row, 4).toDouble();
        r.warehouse = m_inputs->value(row, 5).toInt();
        return r;
    }

    // Searches with the warehouse, words and non-zero choice of the upper filters. When the search
    // fails, the grid keeps its previous rows.
    void searchInputs() {
        const auto rows = lab::searchInputs(
            m_s, {m_inputWarehouse->currentData().toInt(), m_inputWords->text(), QString(),
                  m_inputNonZero->isChecked(), QString()});
        if (!rows) return;
        std::vector<QVariantList> values;
        for (const StockRow& r : *rows)
            values.push_back(
                {r.code, r.description, r.warehouseName, r.unit, r.stock, r.warehouse});
        m_inputs->setRows(values);
    }

    // Resets the product filters to all warehouses, no words, no lot and any stock, then lists the
    // input's products and its candidates. The blockers keep each of the four resets from starting
    // its own product search with half-reset filters; a single search with the input's code
    // follows.
    void inputChosen() {
        const auto input = selectedInput();
        if (!input) return;
        {
            // The batch filters start afresh for the input.
            const QSignalBlocker b1(m_productWarehouse), b2(m_productWords), b3(m_lot),
                b4(m_productNonZero);
            m_productWarehouse->setCurrentIndex(0);
            m_productWords->clear();
            m_lot->clear();
            m_productNonZero->setChecked(false);
        }
        searchProducts(input->code);
        const auto candidates = candidatesOf(m_s, input->code);
        if (!candidates) return;
        std::vector<QVariantList> values;
        for (const Candidate& c : *candidates)
            values.push_back({c.number, c.date, c.lot, c.quantity, stateName(c.state)});
        m_lots->setRows(values);
    }

    // An empty input searches by the filters alone; a code limits the products to that input.
    // After filling, the first row is selected and productChosen runs even when nothing was found,
    // so the detail boxes are cleared.
    void searchProducts(const QString& input) {
        const auto rows = lab::searchProducts(
            m_s, {m_productWarehouse->currentData().toInt(), m_productWords->text(), m_lot->text(),
                  m_productNonZero->isChecked(), input});
        if (!rows) return;
        std::vector<QVariantList> values;
        for (const StockRow& r : *rows)
            values.push_back(
                {r.code, r.formula, r.lot, r.description, r.warehouseName, r.unit, r.stock});
        m_products->setRows(values);
        if (!values.empty()) m_products->setSelectedRow(0);
        productChosen();
    }

    // Looks up the approved candidate behind the selected product by its code (column 0) and lot
    // (column 2).
    std::optional<Candidate> selectedBatch() {
        const int row = m_products->selectedRow();
        if (row < 0) return std::nullopt;
        return approvedCandidate(m_s, m_products->value(row, 0).toString(),
                                 m_products->value(row, 2).toString());
    }

    void productChosen() {
        m_boxes.clear();
        if (const auto c = selectedBatch()) m_boxes.show(*c);
    }

    // A product with no approved candidate behind it reports that it has no tests instead of
    // opening a sheet.
    void lotDetails() {
        if (m_products->selectedRow() < 0) return;
        const auto c = selectedBatch();
        if (!c) {
            m_s.ui().infoBox(QStringLiteral("Sin ensayos asociados"));
            return;
        }
        seriesWindow(m_s, c->number, false);
    }

    void openCandidates() {
        const auto input = selectedInput();
        if (!input) return;
        // The candidate window is modal, so run returns only once it has been closed.
        CandidatesWindow w(m_s, *input);
        w.run();
        // An approval moved stock: the input's balances and its batches again.
        searchInputs();
        inputChosen();
    }

    common::Session& m_s;
    window::KitDialog m_w;
    QComboBox* m_inputWarehouse = nullptr;
    QLineEdit* m_inputWords = nullptr;
    QCheckBox* m_inputNonZero = nullptr;
    window::Grid* m_inputs = nullptr;
    window::Grid* m_lots = nullptr;
    QComboBox* m_productWarehouse = nullptr;
    QLineEdit* m_productWords = nullptr;
    QLineEdit* m_lot = nullptr;
    QCheckBox* m_productNonZero = nullptr;
    window::Grid* m_products = nullptr;
    CandidateBoxes m_boxes;
};

} // namespace

// Reads one candidate's series and shows them. Returns false when the sheet can't be read or the
// window closes without a stored decision; edit takes effect only for pending candidates.
bool seriesWindow(common::Session& s, qint64 candidate, bool edit, const QString& input,
                  int origin) {
    std::optional<SeriesSheet> sheet = readSeries(s, candidate);
    if (!sheet) return false;
    SeriesWindow w(s, std::move(*sheet), edit, input, origin);
    return w.run();
}

void PROCESOLOTES(common::Session& s) {
    // The Aplicaciones button reaches this window without the laboratory menu's gate.
    if (!common::SISTEMA_PERMITE(s, perm::acc_ver_ensayos)) return;
    // Returns at once when window::alreadyOpen reports the kBatchWindow form, so a second request
    // doesn't open another copy.
    if (window::alreadyOpen(s.ui(), kBatchWindow)) return;
    BatchWindow w(s);
    w.run();
}

} // namespace lab
