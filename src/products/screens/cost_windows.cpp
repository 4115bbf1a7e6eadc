#include "products/screens/cost_windows.h"

#include "common/core/picture.h"
#include "common/core/text.h"
#include "common/services/data_source.h"
#include "common/sql/statements.h"
#include "common/window/dialogs.h"
#include "common/window/grid.h"
#include "common/window/kit.h"

#include <QHash>
#include <QLabel>
#include <QShortcut>

namespace products {

using sql::Sql;

namespace {

const QString kCostPicture = QStringLiteral("@E 999,999,999.99999");

QString methodName(const QString& code) {
    if (code == QLatin1String("M")) return QStringLiteral("Manual");
    if (code == QLatin1String("I")) return QStringLiteral("Importaciones");
    if (code == QLatin1String("P")) return QStringLiteral("Proceso Cálculo");
    return QStringLiteral("Desconocido");
}

enum Column { Record, User, When, Method, OldCurrency, NewCurrency, OldCost, NewCost, Remark };

} // namespace

void LOG_COSTOSINSUMOS(common::Session& s, const QString& code) {
    window::KitDialog w(QStringLiteral("Form_LogCostos"), QStringLiteral("Log Costos"),
                        QSize(900, 400), true);
    w.setFont(window::kitFont(window::Face::Arial, 9));

    sql::Result name = s.db().run(Sql("select desc_prod from ")
                                  << common::origin(s, QStringLiteral("prodcmp"))
                                  << " where codi_prod=" << sql::text(code.trimmed()));
    auto* label = new QLabel(name.errorFlag() ? QString() : name.value(1).trimmed(), &w);
    label->setObjectName(QStringLiteral("lbl_insumo"));
    label->setGeometry(10, 8, 880, 20);
    label->setFont(window::kitFont(window::Face::Arial, 10, true));

    auto* grid = new window::Grid(&w);
    grid->setObjectName(QStringLiteral("grd_logCostos"));
    grid->setGeometry(10, 34, 880, 356);
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    grid->setColumns({
        {QStringLiteral("Registro"), 60, window::GridColumn::Kind::Number, {}, true},
        {QStringLiteral("Usuario"), 80},
        {QStringLiteral("Fecha / Hora"), 110},
        {QStringLiteral("Método"), 105},
        {QStringLiteral("Moneda Ant"), 75},
        {QStringLiteral("Moneda Act"), 75},
        {QStringLiteral("Costo Ant"), 125, window::GridColumn::Kind::Number, right, false,
         kCostPicture},
        {QStringLiteral("Costo Act"), 125, window::GridColumn::Kind::Number, right, false,
         kCostPicture},
        {QStringLiteral("Observ"), 170},
    });
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // Currency names in one statement rather than one per row.
    QHash<qint64, QString> currencies;
    sql::Result names =
        s.db().run("select codigo_tab, nombre_tab from tablas where tipo_tabla='2'");
    for (; !names.errorFlag() && !names.end(); names.skip())
        currencies.insert(names.value(1).toInt(), names.value(2).trimmed());

    sql::Result r = s.db().run(
        Sql("select n_registro, usuario, fecha, hora, cod_metodo, moneda_old, moneda_new, "
            "costo_old, costo_new, observ from prodcmp_log_costos where cod_insumo=")
        << sql::text(code.trimmed()) << " order by n_registro limit 1000");
    std::vector<QVariantList> rows;
    for (; !r.errorFlag() && !r.end(); r.skip()) {
        const QString when = r.value(3).toDate().toString(QStringLiteral("dd/MM/yyyy")) +
                             QLatin1Char(' ') + r.value(4).trimmed();
        rows.push_back(QVariantList{QVariant(r.value(1).toInt()), r.value(2).trimmed(), when,
                                    methodName(r.value(5).trimmed()),
                                    currencies.value(r.value(6).toInt()),
                                    currencies.value(r.value(7).toInt()), r.value(8).toDouble(),
                                    r.value(9).toDouble(), r.value(10).trimmed()});
    }
    grid->setRows(rows);
    if (!rows.empty()) grid->setSelectedRow(0);

    auto showRemark = [grid] {
        const int row = grid->selectedRow();
        if (row < 0) return;
        window::WINVERMEMO(grid->value(row, Remark).toString(), QStringLiteral("Observaciones"),
                           500, 250);
    };
    QObject::connect(grid, &QTableWidget::cellDoubleClicked, &w, [showRemark] { showRemark(); });
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* enter = new QShortcut(QKeySequence(key), grid);
        enter->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(enter, &QShortcut::activated, &w, [showRemark] { showRemark(); });
    }
    grid->setFocus();
    w.exec();
}

QString monthlyCostsText(common::Session& s, const QString& code) {
    sql::Result r = s.db().run(Sql("SELECT codi_mes, costo, moneda FROM formulas_bak_ins WHERE "
                                   "codi_insumo=")
                               << sql::text(code.trimmed())
                               << " ORDER BY RIGHT(codi_mes,4) desc, LEFT(codi_mes,2) desc "
                                  "limit 30");
    if (r.errorFlag() || r.rowCount() == 0) return QString();
    static const core::Picture picture = core::Picture::parse(kCostPicture);
    QStringList lines{QStringLiteral("Periodo  Moneda            Costo")};
    for (; !r.end(); r.skip()) {
        const QString period = r.value(1).trimmed();
        QString currency;
        switch (r.value(3).toInt()) {
        case 1:
            currency = QStringLiteral("Pesos");
            break;
        case 2:
            currency = QStringLiteral("Dolar");
            break;
        case 3:
            currency = QStringLiteral("Prod.");
            break;
        default:
            break;
        }
        lines << core::CODMES(period.left(2).toInt()) + QLatin1Char('/') + period.mid(2, 4) +
                     QLatin1Char(' ') + currency + QLatin1Char(' ') +
                     picture.formatNumber(r.value(2).toDouble());
    }
    return lines.join(QLatin1Char('\n'));
}

void PLANILLACOSTOSBAK(common::Session& s, const QString& code) {
    const QString text = monthlyCostsText(s, code);
    if (text.isEmpty()) {
        s.ui().msgInfo2(QStringLiteral("Sin datos"), QStringLiteral("Sistema"), 0);
        return;
    }
    window::MSGINFO2(text, QStringLiteral("Costos"), 0, QColor(204, 216, 124), true, &s.clock());
}

} // namespace products
