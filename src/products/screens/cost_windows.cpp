/*
 * Builds two read-only views of an input's cost history. LOG_COSTOSINSUMOS fills a grid from
 * costLog, one row per entry. It resolves both currency codes through one currencyNames map and
 * the method code through methodName. A double click, Return or Enter then opens the selected
 * row's remark in a memo window. monthlyCostsText turns monthlyCosts into a fixed heading plus one
 * formatted line per period, and PLANILLACOSTOSBAK shows that text, or a "Sin datos" message when
 * it is empty.
 */
#include "products/screens/cost_windows.h"

#include "common/core/picture.h"
#include "common/core/text.h"
#include "common/window/dialogs.h"
#include "common/window/grid.h"
#include "common/window/kit.h"
#include "products/services/costs.h"

#include <QHash>
#include <QLabel>
#include <QShortcut>

namespace products {

namespace {

// The grid's two cost columns and the monthly text share this picture, so both show costs the same
// way.
const QString kCostPicture = QStringLiteral("@E 999,999,999.99999");

QString methodName(const QString& code) {
    if (code == QLatin1String("M")) return QStringLiteral("Manual");
    if (code == QLatin1String("I")) return QStringLiteral("Importaciones");
    if (code == QLatin1String("P")) return QStringLiteral("Proceso Cálculo");
    return QStringLiteral("Desconocido");
}

// Grid column indexes, in the order setColumns declares the columns; showRemark reads Remark (8),
// so a column added or moved must keep this enum in step.
enum Column { Record, User, When, Method, OldCurrency, NewCurrency, OldCost, NewCost, Remark };

} // namespace

void LOG_COSTOSINSUMOS(common::Session& s, const QString& code) {
    window::KitDialog w(QStringLiteral("Form_LogCostos"), QStringLiteral("Log Costos"),
                        QSize(900, 400), true);
    w.setFont(window::kitFont(window::Face::Arial, 9));

    auto* label = new QLabel(inputDescription(s, code), &w);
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
    const QHash<qint64, QString> currencies = currencyNames(s);
    std::vector<QVariantList> rows;
    for (const CostLogEntry& e : costLog(s, code)) {
        // The date as dd/MM/yyyy, a space, then the stored time text as it is.
        const QString when =
            e.date.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') + e.time;
        // A currency code missing from the map gives an empty string from QHash::value, not an
        // error.
        rows.push_back(QVariantList{
            QVariant(e.record), e.user, when, methodName(e.method), currencies.value(e.oldCurrency),
            currencies.value(e.newCurrency), e.oldCost, e.newCost, e.remark});
    }
    grid->setRows(rows);
    // Selecting the first row lets Enter show a remark without a click first; an empty log leaves
    // no selection, and showRemark then returns at row < 0.
    if (!rows.empty()) grid->setSelectedRow(0);

    auto showRemark = [grid] {
        const int row = grid->selectedRow();
        if (row < 0) return;
        window::WINVERMEMO(grid->value(row, Remark).toString(), QStringLiteral("Observaciones"),
                           500, 250);
    };
    QObject::connect(grid, &QTableWidget::cellDoubleClicked, &w, [showRemark] { showRemark(); });
    // Enter is bound twice because the main and keypad keys are different keys; the
    // WidgetWithChildrenShortcut context keeps both shortcuts to the grid.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* enter = new QShortcut(QKeySequence(key), grid);
        enter->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(enter, &QShortcut::activated, &w, [showRemark] { showRemark(); });
    }
    grid->setFocus();
    window::runWindow(w);
}

QString monthlyCostsText(common::Session& s, const QString& code) {
    const std::vector<MonthlyCost> costs = monthlyCosts(s, code);
    if (costs.empty()) return QString();
    // Parsed on the first call and kept for every later call.
    static const core::Picture picture = core::Picture::parse(kCostPicture);
    QStringList lines{QStringLiteral("Periodo  Moneda            Costo")};
    for (const MonthlyCost& c : costs) {
        QString currency;
        // Codes 1 to 3 get a name; any other code leaves the currency column blank rather than
        // failing.
        switch (c.currency) {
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
        // The period's first two characters are read as the month number for core::CODMES and the
        // next four as the year, giving month/year, currency and the cost in kCostPicture.
        lines << core::CODMES(c.period.left(2).toInt()) + QLatin1Char('/') + c.period.mid(2, 4) +
                     QLatin1Char(' ') + currency + QLatin1Char(' ') + picture.formatNumber(c.cost);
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
