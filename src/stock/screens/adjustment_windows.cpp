/*
 * A dialog that lists stock adjustments and lets the user reverse the selected one or open the
 * stock report for its item. Rows can be filtered by an optional date range, words of the product
 * and reversal state. ReversalWindow builds its widgets in the constructor and wires every filter
 * change to search(), which asks searchReversals for rows and refills the grid; the selected row's
 * remark shows at the right. Some columns exist to carry the record number, user, remark, item
 * type and warehouse number that the context-menu actions read back. AJUSTESREVERSA does nothing
 * when a window under the same name is already open.
 */
#include "stock/screens/adjustment_windows.h"

#include "common/screens/entries.h"
#include "common/screens/screen_registry.h"
#include "common/window/dialogs.h"
#include "common/window/kit.h"
#include "stock/screens/window_parts.h"
#include "stock/services/adjustments.h"

#include <QGroupBox>
#include <QPlainTextEdit>

namespace stock {

namespace {

using window::GridColumn;
using namespace parts;

constexpr auto kRight = Qt::AlignRight | Qt::AlignVCenter;

class ReversalWindow {
public:
    // Grid column indexes, in the same order as setColumns and as the values passed to addRow; a
    // column must take the same place in all three.
    enum Column {
        CRecord,
        CDate,
        CUser,
        CTypeName,
        CKind,
        CCode,
        CFormula,
        CDescription,
        CQuantity,
        CWarehouse,
        CState,
        CRemark,
        CType,
        CNumber
    };

    ReversalWindow(console::Console& con, common::Session& s)
        : m_con(con), m_s(s),
          m_w(kReversalWindow, QStringLiteral("Ajustes con reversa obligatoria"), QSize(1280, 490),
              true) {
        m_w.setFont(window::kitFont(window::Face::Arial, 9));
        const QDate today = s.clock().now().date();
        auto* frame = new QGroupBox(&m_w);
        frame->setObjectName(QStringLiteral("frm_filtros"));
        frame->setGeometry(5, 2, 1270, 56);
        label(QStringLiteral("Desde"), frame, 10, 8, 60);
        m_fromOn = checkBox(QStringLiteral("chk_desde"), QString(), frame, 10, 26, 20);
        m_fromOn->setToolTip(QStringLiteral("Aplicar fecha desde"));
        m_fromOn->setChecked(true);
        // The from date starts on 1 January of the year before today and is applied. The to date
        // starts on today but stays unchecked and disabled until its box is ticked.
        m_from =
            datePicker(QStringLiteral("dpk_desde"), QDate(today.year() - 1, 1, 1), frame, 30, 26);
        label(QStringLiteral("Hasta"), frame, 140, 8, 60);
        m_toOn = checkBox(QStringLiteral("chk_hasta"), QString(), frame, 140, 26, 20);
        m_toOn->setToolTip(QStringLiteral("Aplicar fecha hasta"));
        m_to = datePicker(QStringLiteral("dpk_hasta"), today, frame, 160, 26);
        m_to->setEnabled(false);
        label(QStringLiteral("Producto"), frame, 270, 8, 80);
        m_words = textBox(QStringLiteral("txt_producto"), frame, 270, 26, 300);
        label(QStringLiteral("Estado"), frame, 580, 8, 80);
        m_state = combo(QStringLiteral("cmb_estado"),
                        {QStringLiteral("TODOS"), QStringLiteral("Sin Reversar"),
                         QStringLiteral("Ya Reversados")},
                        frame, 580, 26, 130);
        // This is set before the signals are connected, so it triggers no search; run() does the
        // first one. search maps indexes 0, 1 and 2 to All, Pending and Reversed, so the entries'
        // order matters.
        m_state->setCurrentIndex(1);
        QPushButton* find =
            button(QStringLiteral("btn_buscar"), QStringLiteral("Buscar"), frame, 720, 24, 75);

        m_grid = grid(QStringLiteral("grd_ajustes"), &m_w, 5, 62, 1000, 423);
        // The Registro, Usuario, Observ, TipoPrd and Nº columns hold the values that reverse and
        // openReport read back.
        m_grid->setColumns({
            {QStringLiteral("Registro"), 10, GridColumn::Kind::Number, {}, true},
            {QStringLiteral("Fecha"), 75, GridColumn::Kind::Date},
            {QStringLiteral("Usuario"), 10, GridColumn::Kind::Text, {}, true},
            {QStringLiteral("Ajuste"), 130},
            {QStringLiteral("Tipo"), 60},
            {QStringLiteral("Código"), 75},
            {QStringLiteral("Form"), 40},
            {QStringLiteral("Descripción"), 230},
            {QStringLiteral("Cantidad"), 110, GridColumn::Kind::Number, kRight, false,
             QStringLiteral("@E 999,999,999.99")},
            {QStringLiteral("Bodega"), 130},
            {QStringLiteral("Estado"), 75},
            {QStringLiteral("Observ"), 10, GridColumn::Kind::Text, {}, true},
            {QStringLiteral("TipoPrd"), 10, GridColumn::Kind::Text, {}, true},
            {QStringLiteral("Nº"), 10, GridColumn::Kind::Number, {}, true},
        });
        // Rows are keyed by the adjustment's record number, the value reverse passes to the
        // service.
        m_grid->setKeyColumn(CRecord);
        m_grid->addMenuEntry(QStringLiteral("Reversar Ajuste"), [this] { reverse(); });
        m_grid->addMenuSeparator();
        m_grid->addMenuEntry(QStringLiteral("Informe de Stock"), [this] { openReport(); });
        m_grid->setUi(s.ui());

        m_remark = new QPlainTextEdit(&m_w);
        m_remark->setObjectName(QStringLiteral("edt_observ"));
        m_remark->setGeometry(1010, 62, 265, 423);
        m_remark->setReadOnly(true);

        // Each connection uses the dialog as its context, so it ends with the dialog. Toggling a
        // date box enables or disables its picker and searches again at once.
        QObject::connect(m_fromOn, &QCheckBox::toggled, &m_w, [this](bool on) {
            m_from->setEnabled(on);
            search();
        });
        QObject::connect(m_toOn, &QCheckBox::toggled, &m_w, [this](bool on) {
            m_to->setEnabled(on);
            search();
        });
        QObject::connect(m_words, &QLineEdit::returnPressed, &m_w, [this] { search(); });
        QObject::connect(m_state, &QComboBox::currentIndexChanged, &m_w, [this] { search(); });
        QObject::connect(find, &QPushButton::clicked, &m_w, [this] { search(); });
        QObject::connect(m_grid, &window::Grid::rowSelected, &m_w, [this](int row) {
            m_remark->setPlainText(m_grid->value(row, CRemark).toString());
        });
    }

    void run() {
        search();
        window::runWindow(m_w);
    }

private:
    // Each search starts from an empty grid and remark panel. An unchecked date leaves that bound
    // unset in the filter.
    void search() {
        ReversalFilter f;
        if (m_fromOn->isChecked()) f.from = m_from->date();
        if (m_toOn->isChecked()) f.to = m_to->date();
        f.words = m_words->text();
        f.state = m_state->currentIndex() == 0   ? ReversalState::All
                  : m_state->currentIndex() == 1 ? ReversalState::Pending
                                                 : ReversalState::Reversed;
        m_grid->clearRows();
        m_remark->clear();
        const std::vector<ReversalRow> rows = searchReversals(m_s, f);
        for (const ReversalRow& r : rows)
            m_grid->addRow(
                {r.record, r.date, r.user, r.typeName,
                 r.item.isProduct() ? QStringLiteral("Producto") : QStringLiteral("Insumo"),
                 r.item.storedCode(), r.item.storedFormula(), r.description, r.quantity,
                 r.warehouseName,
                 r.pending ? QStringLiteral("Pendiente") : QStringLiteral("Reversado"),
                 remarkShown(r.user, r.remark), r.item.typeCode(), r.warehouse});
        // A result of kReversalLimit rows or more is taken as cut off, and the user is told.
        if (rows.size() >= static_cast<size_t>(kReversalLimit))
            m_s.ui().msgInfo2(QStringLiteral("Límite 1000 registros"), QStringLiteral("Sistema"),
                              1);
        if (!rows.empty()) m_grid->setSelectedRow(0);
    }

    // The user goes on the first line and the remark on the next: user U1 with remark "roto" gives
    // "Usuario: U1" and then "roto".
    static QString remarkShown(const QString& user, const QString& remark) {
        return QStringLiteral("Usuario: ") + user + QLatin1Char('\n') + remark;
    }

    void reverse() {
        const int row = m_grid->selectedRow();
        if (row < 0) return;
        // The service gets the row's record number and a callback that asks for the root password
        // through WINPASSROOT when the service calls it.
        const ReversalOutcome done =
            reverseAdjustment(m_s, m_grid->value(row, CRecord).toLongLong(),
                              [this] { return window::WINPASSROOT(m_s); });
        // On success only this row is updated, in place, with its new state and a remark rebuilt
        // from the row's user and the returned remark. The row stays even under the pending-only
        // filter until the next search.
        if (!done.done) return;
        m_grid->setValue(row, CState, QStringLiteral("Reversado"));
        m_grid->setValue(row, CRemark,
                         remarkShown(m_grid->value(row, CUser).toString(), done.remark));
        m_remark->setPlainText(m_grid->value(row, CRemark).toString());
        m_s.ui().msgInfo2(QStringLiteral("Reversa de ajuste realizado correctamente"),
                          QStringLiteral("Sistema"), 1);
    }

    void openReport() {
        const int row = m_grid->selectedRow();
        if (row < 0) return;
        // Opens the stock report for the row's item type, code, formula and warehouse number, with
        // null dates as both bounds.
        common::openScreen(m_con, m_s, entries::INFORMESTOCK, m_grid->value(row, CType).toString(),
                           m_grid->value(row, CCode).toString(),
                           m_grid->value(row, CFormula).toString(),
                           static_cast<int>(m_grid->value(row, CNumber).toInt()), QDate(), QDate());
    }

    console::Console& m_con;
    common::Session& m_s;
    window::KitDialog m_w;
    // These widgets are created with the dialog as parent, so Qt deletes them with m_w; the
    // pointers do not own them.
    QCheckBox* m_fromOn = nullptr;
    QDateEdit* m_from = nullptr;
    QCheckBox* m_toOn = nullptr;
    QDateEdit* m_to = nullptr;
    QLineEdit* m_words = nullptr;
    QComboBox* m_state = nullptr;
    window::Grid* m_grid = nullptr;
    QPlainTextEdit* m_remark = nullptr;
};

} // namespace

void AJUSTESREVERSA(console::Console& con, common::Session& s) {
    if (window::alreadyOpen(s.ui(), kReversalWindow)) return;
    ReversalWindow w(con, s);
    w.run();
}

} // namespace stock
