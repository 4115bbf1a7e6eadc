#include "products/screens/service_formula_window.h"

#include "common/core/picture.h"
#include "common/window/dialogs.h"
#include "common/window/grid.h"
#include "common/window/kit.h"
#include "products/services/formulas.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace products {

namespace {

enum Column { Record, Type, Code, Formula, Description, Movement, Quantity };

template <class W> W* make(QWidget* parent, const char* name, const QRect& at) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(at);
    return w;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QRect& at) {
    auto* b = make<QPushButton>(parent, name, at);
    b->setText(caption);
    b->setAutoDefault(false);
    return b;
}

void label(QWidget* parent, const QString& text, const QRect& at) {
    (new QLabel(text, parent))->setGeometry(at);
}

QVariantList rowOf(const ServiceLine& l) {
    return {QVariant(l.record),
            l.type == QLatin1String("P") ? QStringLiteral("Producto") : QStringLiteral("Insumo"),
            l.code,
            l.formula,
            l.description,
            l.movement == QLatin1String("S") ? QStringLiteral("Salida") : QStringLiteral("Entrada"),
            l.quantity};
}

// The item window; true when the line was written.
bool editLine(common::Session& s, const QString& service, ServiceLine& line, bool adding) {
    window::KitDialog w(QStringLiteral("Form_FormulaServicioItem"),
                        (adding ? QStringLiteral("Agregar") : QStringLiteral("Editar")) +
                            QStringLiteral(" item"),
                        QSize(550, 300), true);
    label(&w, QStringLiteral("Tipo"), QRect(20, 20, 100, 22));
    auto* type = make<QComboBox>(&w, "cmb_tipo", QRect(130, 20, 150, 24));
    type->addItems({QStringLiteral("Insumo"), QStringLiteral("Producto")});
    label(&w, QStringLiteral("Código"), QRect(20, 55, 100, 22));
    auto* code = make<QLineEdit>(&w, "txt_codigo", QRect(130, 55, 110, 22));
    code->setMaxLength(9);
    label(&w, QStringLiteral("Formula"), QRect(20, 90, 100, 22));
    auto* formula = make<QLineEdit>(&w, "txt_formula", QRect(130, 90, 50, 22));
    formula->setMaxLength(3);
    label(&w, QStringLiteral("Descripción"), QRect(20, 125, 100, 22));
    auto* description = make<QLineEdit>(&w, "txt_descripcion", QRect(130, 125, 390, 22));
    description->setReadOnly(true);
    label(&w, QStringLiteral("Tipo Mov."), QRect(20, 160, 100, 22));
    auto* movement = make<QComboBox>(&w, "cmb_tipoMov", QRect(130, 160, 150, 24));
    movement->addItems({QStringLiteral("Entrada"), QStringLiteral("Salida")});
    label(&w, QStringLiteral("Cantidad"), QRect(20, 195, 100, 22));
    auto* quantity = make<QDoubleSpinBox>(&w, "txt_cantidad", QRect(130, 195, 150, 22));
    quantity->setRange(0, 99999999.99);
    quantity->setDecimals(2);
    quantity->setButtonSymbols(QAbstractSpinBox::NoButtons);
    quantity->setAlignment(Qt::AlignRight);
    auto* save = button(&w, "btn_grabar", QStringLiteral("Grabar"), QRect(330, 240, 90, 28));
    auto* leave = button(&w, "btn_salir", QStringLiteral("Salir"), QRect(430, 240, 90, 28));

    type->setCurrentIndex(line.type == QLatin1String("P") ? 1 : 0);
    code->setText(line.code);
    formula->setText(line.formula.trimmed());
    formula->setEnabled(line.type == QLatin1String("P"));
    description->setText(line.description);
    movement->setCurrentIndex(line.movement == QLatin1String("S") ? 1 : 0);
    quantity->setValue(line.quantity);

    QObject::connect(type, &QComboBox::currentIndexChanged, &w, [=](int index) {
        code->clear();
        formula->clear();
        description->clear();
        formula->setEnabled(index == 1);
    });
    QObject::connect(code, &QLineEdit::textEdited, &w, [=](const QString& text) {
        code->setText(text.toUpper());
    });
    QObject::connect(formula, &QLineEdit::textEdited, &w, [=](const QString& text) {
        formula->setText(text.toUpper());
    });
    bool written = false;
    QObject::connect(save, &QPushButton::clicked, &w, [&] {
        ServiceLine typed = line;
        typed.type = type->currentIndex() == 1 ? QStringLiteral("P") : QStringLiteral("I");
        typed.code = code->text().trimmed().toUpper();
        typed.formula = formula->text().toUpper();
        typed.movement = movement->currentIndex() == 1 ? QStringLiteral("S") : QStringLiteral("E");
        typed.quantity = quantity->value();
        if (!saveServiceLine(s, service, typed)) return;
        line = typed;
        written = true;
        w.accept();
    });
    QObject::connect(leave, &QPushButton::clicked, &w, [&w] { w.reject(); });
    window::runWindow(w);
    return written;
}

} // namespace

void ORVAN_FORMULASERVICIOS(common::Session& s, const QString& service, const QString& description,
                            bool editable) {
    window::KitDialog w(QStringLiteral("Form_FormulaServicios"),
                        service.trimmed() + QStringLiteral("  ") + description.trimmed(),
                        QSize(730, 500), true);
    auto* grid = make<window::Grid>(&w, "grd_movimientos", QRect(10, 10, 710, 430));
    const QString quantityPicture = QStringLiteral("@E 9,999,999.99");
    grid->setColumns({
        {QString(), 0, window::GridColumn::Kind::Number, {}, true},
        {QStringLiteral("Tipo Prd"), 70},
        {QStringLiteral("Código"), 75},
        {QStringLiteral("Frm"), 40},
        {QStringLiteral("Descripción"), 335},
        {QStringLiteral("Mov. Stk"), 65},
        {QStringLiteral("Cantidad"), 90, window::GridColumn::Kind::Number,
         Qt::AlignRight | Qt::AlignVCenter, false, quantityPicture},
    });
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* add = button(&w, "btn_agregar", QStringLiteral("Agregar"), QRect(10, 455, 90, 30));
    auto* edit = button(&w, "btn_editar", QStringLiteral("Editar"), QRect(110, 455, 90, 30));
    auto* remove = button(&w, "btn_eliminar", QStringLiteral("Eliminar"), QRect(210, 455, 90, 30));
    auto* leave = button(&w, "btn_salir", QStringLiteral("Salir"), QRect(630, 455, 90, 30));
    for (QPushButton* b : {add, edit, remove})
        b->setEnabled(editable);

    std::vector<ServiceLine> lines = serviceLines(s, service).value_or(std::vector<ServiceLine>());
    std::vector<QVariantList> rows;
    for (const ServiceLine& l : lines)
        rows.push_back(rowOf(l));
    grid->setRows(rows);

    QObject::connect(add, &QPushButton::clicked, &w, [&] {
        ServiceLine line;
        if (!editLine(s, service, line, true)) return;
        lines.push_back(line);
        grid->addRow(rowOf(line));
    });
    QObject::connect(edit, &QPushButton::clicked, &w, [&] {
        const int row = grid->selectedRow();
        if (row < 0 || row >= int(lines.size())) return;
        ServiceLine& line = lines[std::size_t(row)];
        if (!editLine(s, service, line, false)) return;
        const QVariantList values = rowOf(line);
        for (int c = 0; c < values.size(); ++c)
            grid->setValue(row, c, values[c]);
    });
    QObject::connect(remove, &QPushButton::clicked, &w, [&] {
        const int row = grid->selectedRow();
        if (row < 0 || row >= int(lines.size())) return;
        if (!deleteServiceLine(s, lines[std::size_t(row)].record)) return;
        lines.erase(lines.begin() + row);
        grid->removeRow(row);
    });
    QObject::connect(leave, &QPushButton::clicked, &w, [&w] { w.reject(); });
    window::runWindow(w);
}

} // namespace products
