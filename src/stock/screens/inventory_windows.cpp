/*
 * Each public entry point opens the same modal period window with its own action and callback, and
 * takes its result back through a local variable that the callback captures by reference, because
 * the window itself returns nothing. The window checks that the year is between 1900 and 9999. In
 * the sheets variant it also checks that a "Planilla" entry is chosen. It then calls the callback
 * with the month (1 to 12), the year and the choice, and closes. chooseCountedSheet is a plain csv
 * open-file dialog and uses no session.
 */
#include "stock/screens/inventory_windows.h"

#include "common/core/text.h"
#include "common/sql/session.h"
#include "common/window/kit.h"
#include "stock/screens/window_parts.h"
#include "stock/services/inventories.h"
#include "products/services/cost_sheet.h"
#include "stock/services/monthly_inventories.h"

#include <QDir>
#include <QFileDialog>
#include <functional>

namespace stock {

namespace {

using namespace parts;

enum class PeriodAction { Generate, Choose, Sheets, Report };

// A period window: "Mes", "Año", the action's button and "Salir". The action runs with the
// month and year (and the sheet choice, 1 to 3, in the sheets window); a true result closes the
// window.
void periodWindow(common::Session& s, const QString& name, const QString& title,
                  PeriodAction action,
                  const std::function<bool(int month, int year, int choice)>& act) {
    // A second window of the same name is never opened, so the caller gets its default result,
    // such as false or an empty period.
    if (window::alreadyOpen(s.ui(), name)) return;
    // The sheets and report windows are 700 wide and the others 560; only the sheets window uses
    // the extra width for its "Planilla" combo.
    const bool wide = action == PeriodAction::Sheets || action == PeriodAction::Report;
    window::KitDialog w(name, title, QSize(wide ? 700 : 560, 90), true);
    const QDate today = s.clock().now().date();
    label(QStringLiteral("Mes"), &w, 10, 10, 40);
    QStringList months;
    for (const QString& m : core::MESES()) months << m.trimmed();
    QComboBox* month = combo(QStringLiteral("cmb_mes"), months, &w, 50, 10, 120);
    // Combo index 0 to 11 stands for months 1 to 12, so today's month m is shown at index m - 1.
    month->setCurrentIndex(today.month() - 1);
    label(QStringLiteral("Año"), &w, 190, 10, 40);
    QLineEdit* year = textBox(QStringLiteral("txt_ano"), &w, 230, 10, 60, 4);
    // The mask only limits the year to digits; the range is checked when the button is clicked.
    year->setInputMask(QStringLiteral("9999"));
    year->setText(QString::number(today.year()));
    QComboBox* sheets = nullptr;
    // The buttons normally start at x 310, but in the sheets window they move to 520 so they sit
    // past the combo, which spans 370 to 510.
    int x = 310;
    if (action == PeriodAction::Sheets) {
        label(QStringLiteral("Planilla"), &w, 310, 10, 60);
        sheets = combo(QStringLiteral("cmb_planilla"),
                       {QStringLiteral("Individuales"), QStringLiteral("Unica Gral."),
                        QStringLiteral("Ambas opciones")},
                       &w, 370, 10, 140);
        // Starting with no entry forces an explicit choice; an index of -1 becomes choice 0 below
        // and is refused.
        sheets->setCurrentIndex(-1);
        x = 520;
    }
    const QString caption =
        action == PeriodAction::Choose ? QStringLiteral("Aceptar") : QStringLiteral("Generar");
    QPushButton* go = button(action == PeriodAction::Choose ? QStringLiteral("btn_aceptar")
                                                            : QStringLiteral("btn_generar"),
                             caption, &w, x, 50, 80);
    QPushButton* leave = button(QStringLiteral("btn_salir"), QStringLiteral("Salir"), &w,
                                x + 90, 50, 80);
    QObject::connect(leave, &QPushButton::clicked, &w, &QDialog::reject);
    // The lambda captures the dialog's locals by reference; they live until runWindow returns,
    // because the window is modal.
    QObject::connect(go, &QPushButton::clicked, &w, [&] {
        // Empty or partial text converts to a number below 1900 and is refused, e.g. "" gives 0
        // and "202" gives 202.
        const int y = year->text().trimmed().toInt();
        if (y < 1900 || y > 9999) {
            s.ui().stopBox(QStringLiteral("Año no válido"));
            return;
        }
        // The combo indices 0, 1 and 2 become choices 1, 2 and 3. Without the sheets combo the
        // choice is always 0.
        const int choice = sheets ? sheets->currentIndex() + 1 : 0;
        if (sheets && choice == 0) {
            s.ui().stopBox(QStringLiteral("Seleccione planillas a generar"));
            return;
        }
        // For example, "Marzo" at index 2 is passed as month 3.
        act(month->currentIndex() + 1, y, choice);
        w.accept();
    });
    window::runWindow(w);
}

} // namespace

bool AUTOINVENTARIO(common::Session& s) {
    bool generated = false;
    periodWindow(s, kGenerateWindow, QStringLiteral("Generar inventarios"),
                 PeriodAction::Generate, [&](int month, int year, int) {
                     // This is true only when PROCESAR reports more than zero; it stays false
                     // after "Salir" or when the window was already open.
                     generated = PROCESAR(s, month, year) > 0;
                     return true;
                 });
    return generated;
}

QString PERIODOINVENTARIO(common::Session& s) {
    QString period;
    periodWindow(s, kPeriodWindow, QStringLiteral("Periodo inventarios"), PeriodAction::Choose,
                 [&](int month, int year, int) {
                     // The period stays empty unless "Aceptar" was clicked with a valid year.
                     period = products::periodCode(month, year);
                     return true;
                 });
    return period;
}

void PLANILLASAUTOINVENTARIO(common::Session& s) {
    periodWindow(s, kSheetsWindow, QStringLiteral("Generar planillas de inventarios"),
                 PeriodAction::Sheets, [&](int month, int year, int choice) {
                     // The choice reaching here is always 1, 2 or 3, because 0 was refused before
                     // the callback ran.
                     writePeriodSheets(s, month, year, static_cast<SheetChoice>(choice));
                     return true;
                 });
}

void INFORMEPLANILLASAUTOINVENTARIO(common::Session& s) {
    periodWindow(s, kInventoryReportWindow, QStringLiteral("Generar planillas de inventarios"),
                 PeriodAction::Report, [&](int month, int year, int) {
                     writePeriodReport(s, month, year);
                     return true;
                 });
}

QString chooseCountedSheet() {
    // The dialog opens in the process's current directory, and Qt returns a null string when it is
    // cancelled.
    return QFileDialog::getOpenFileName(nullptr, QStringLiteral("Archivo a procesar"),
                                        QDir::currentPath(),
                                        QStringLiteral("Ficheros csv (*.csv)"));
}

} // namespace stock
