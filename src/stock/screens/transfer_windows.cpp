/*
 * Shows the other transfers out of an origin warehouse that still carry an item, by turning the
 * rows of the service-level REVISATRANSFER overload into a read-only grid in a modal kit dialog.
 * Below those rows come a dashed rule, their total quantity in blue, the origin's balance from
 * STOCK, and what that balance leaves available, also in blue. The dialog is built only when there
 * are rows and window::openWindow answers false for its name, and the function returns true
 * whichever way it goes.
 */
#include "stock/screens/transfer_windows.h"

#include "common/core/picture.h"
#include "common/window/kit.h"
#include "stock/ledger/ledger.h"
#include "stock/screens/window_parts.h"
#include "stock/services/transfers.h"

#include <algorithm>

namespace stock {

namespace {

constexpr auto kRight = Qt::AlignRight | Qt::AlignVCenter;
const QString kPendingWindow = QStringLiteral("frm_transf_pendientes");

} // namespace

bool REVISATRANSFER(console::Console& /*con*/, common::Session& s, int origin, int number,
                    const Item& item) {
    const std::vector<PendingTransfer> rows = REVISATRANSFER(s, origin, number, item);
    // Returns before anything is built when nothing is pending or window::openWindow answers true
    // for this window's name, so the caller cannot tell from the result whether the window
    // appeared.
    if (rows.empty() || window::openWindow(kPendingWindow)) return true;
    // Static, so each picture is parsed once and then reused by every later call.
    static const core::Picture numberPicture = core::Picture::parse(QStringLiteral("@E 999,999"));
    static const core::Picture quantityPicture =
        core::Picture::parse(QStringLiteral("@E 999,999,999.99"));

    window::KitDialog w(kPendingWindow, QStringLiteral("Transferencias pendientes para este producto"),
                        QSize(665, 505), true);
    w.setFont(window::kitFont(window::Face::Arial, 9));
    window::Grid* grid = parts::grid(QStringLiteral("grd_transferencias"), &w, 5, 5, 655, 455);
    grid->setColumns({{QStringLiteral("Nº Transf"), 80, window::GridColumn::Kind::Text, kRight},
                      {QStringLiteral("Fecha"), 80, window::GridColumn::Kind::Date},
                      {QStringLiteral("Bodega Destino"), 180},
                      {QStringLiteral("Cantidad"), 130, window::GridColumn::Kind::Text, kRight},
                      {QStringLiteral("Frm"), 40},
                      {QStringLiteral("Estado"), 100}});
    grid->setUi(s.ui());
    double total = 0;
    for (const PendingTransfer& p : rows) {
        grid->addRow({numberPicture.formatNumber(p.number).trimmed(), p.date, p.destinationName,
                      quantityPicture.formatNumber(p.quantity).trimmed(), p.formula,
                      transferStateName(p.state)});
        total += p.quantity;
    }
    const QColor blue(0, 0, 255);
    // The 0-based index of the "Cantidad" column, the fifth entry given to setColumns (index 3),
    // which is the only cell coloured in the total rows.
    constexpr int kQuantity = 3;
    grid->addRow({QString(), QVariant(), QString(), QStringLiteral("--------------")});
    grid->setCellColours(grid->addRow({QString(), QVariant(), QString(),
                                       quantityPicture.formatNumber(total).trimmed()}),
                         kQuantity, blue);
    const double balance = STOCK(s, origin, item);
    grid->addRow({QString(), QVariant(), QStringLiteral("Stock Bodega de Origen"),
                  quantityPicture.formatNumber(balance).trimmed()});
    // Available stock is clamped at zero: a balance of 100 against 150 pending shows 0, not -50.
    grid->setCellColours(grid->addRow({QString(), QVariant(), QStringLiteral("Stock Disponible"),
                                       quantityPicture.formatNumber(std::max(0.0, balance - total))
                                           .trimmed()}),
                         kQuantity, blue);
    // Salir only accepts the dialog; parts::button turns off autoDefault, so Enter elsewhere in
    // the dialog does not close it through this button.
    QObject::connect(parts::button(QStringLiteral("btn_salir"), QStringLiteral("Salir"), &w, 575,
                                   470, 80),
                     &QPushButton::clicked, &w, [&w] { w.accept(); });
    window::centre(&w);
    window::runWindow(w);
    return true;
}

} // namespace stock
