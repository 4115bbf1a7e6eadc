/*
 * Draws an item's stock balance per warehouse as a boxed panel on the text console, and keeps one
 * saved image of the screen area the panel covers so it can be put back later. VERSTK draws the
 * whole panel between beginUpdate and endUpdate. GRABAPANTALLASTOCK and RECUPERAPANTALLASTOCK
 * share the image held by heldImage, so a save belongs before the panel is drawn and a restore
 * after it is no longer wanted. PERMITEMOVIM asks for the movement code in a temporary box and
 * puts the screen underneath back before comparing.
 */
#include "stock/screens/stock_panel.h"

#include "common/console/console.h"
#include "common/console/primitives.h"
#include "common/core/picture.h"
#include "common/services/lookups.h"
#include "stock/ledger/ledger.h"

#include <optional>

namespace stock {

using console::Attr;
using console::attr;

namespace {

constexpr int kTop = 3, kLeft = 1, kBottom = 34, kRight = 25;

// The one saved image of the panel area.
std::optional<console::ScreenArea>& heldImage() {
    // Function-local static, so a single image is shared by every save and restore call for the
    // life of the program.
    static std::optional<console::ScreenArea> image;
    return image;
}

} // namespace

void VERSTK(console::Console& con, common::Session& s, const QString& type, const QString& code,
            const QString& formula, bool onlyNonZero) {
    const Attr box = attr("w/g");
    con.beginUpdate();
    console::BOX(con, kTop, kLeft, kBottom, kRight, box);
    const QString unit = common::UNIDAD_MEDIDA(s, type, code, formula).trimmed();
    con.write(kTop + 1, 2, QStringLiteral("Bodega       Stock("), box);
    con.write(kTop + 1, 21, unit, attr("+w/g"));
    // The closing parenthesis goes right after the unit, so a two-character unit puts it at column
    // 23.
    con.write(kTop + 1, 21 + static_cast<int>(unit.size()), QStringLiteral(")"), box);
    console::DISPLINEA(con, kTop + 2, kLeft, kRight, box);
    int row = kTop + 3;

    const auto item = Item::fromStored(type, code, formula);
    static const core::Picture picture = core::Picture::parse(QStringLiteral("@E 9,999,999.99"));
    // Warehouses beyond the box are left out rather than drawn over its frame.
    const std::vector<WarehouseBalance> balances =
        item ? warehouseBalances(s, *item, onlyNonZero) : std::vector<WarehouseBalance>();
    for (const WarehouseBalance& w : balances) {
        // Balance rows start at row 6 and stop before the bottom frame at row 34, so at most 28
        // warehouses are listed.
        if (row >= kBottom) break;
        con.write(row, 2, w.warehouse.left(11).leftJustified(11), attr("+gr/g"));
        con.write(row, 13, picture.formatNumber(w.balance),
                  w.balance < 0 ? attr("+bg/g") : attr("+w/g"));
        ++row;
    }

    auto warning = [&](const QStringList& lines) {
        // A warning needs a separator line plus its text lines, and it is skipped whole if they
        // would reach the bottom frame: at row 28 a four-line warning fits (separator at 28, text
        // at 29 to 32), at row 30 it is dropped.
        if (row + static_cast<int>(lines.size()) >= kBottom) return;
        console::DISPLINEA(con, row++, kLeft, kRight, box);
        for (const QString& line : lines)
            con.write(row++, 2, line, attr("+w/g"));
    };
    if (item && EXISTEN_TRANSF_PEND(s, *item))
        warning({QStringLiteral("ATENCION"), QStringLiteral("Existen transferencias"),
                 QStringLiteral("pendientes de este"), QStringLiteral("producto")});
    // This second check runs only for products and passes Formula::Other, which the message text
    // ties to pending transfers under different formulas.
    if (item && item->isProduct() && EXISTEN_TRANSF_PEND(s, *item, Formula::Other))
        warning({QStringLiteral("ATENCION"), QStringLiteral("Existen transferencias"),
                 QStringLiteral("pendientes de este"), QStringLiteral("producto con fórmulas"),
                 QStringLiteral("diferentes")});
    con.endUpdate();
}

void GRABAPANTALLASTOCK(console::Console& con, bool reset) {
    auto& image = heldImage();
    if (reset) {
        image.reset();
        return;
    }
    // If an image is already held, the area is not saved again, so the image from before the first
    // panel survives repeated panel redraws.
    if (!image) image = con.save(kTop, kLeft, kBottom, kRight);
}

bool RECUPERAPANTALLASTOCK(console::Console& con) {
    auto& image = heldImage();
    // With no saved image nothing is redrawn; the function still returns true.
    if (image) con.restore(*image);
    image.reset();
    return true;
}

bool PERMITEMOVIM(console::Console& con, common::Session& s) {
    // The area under the prompt box is saved first so the prompt leaves no trace once it is
    // restored.
    const console::ScreenArea under = con.save(15, 50, 19, 80);
    console::BOX(con, 15, 50, 19, 80, attr("n/w"));
    con.write(17, 51, QStringLiteral("Ingrese password:"), attr("n/w"));
    const QString typed = console::GETPASS(con, 17, 68, 4, 11, attr("+w/w"));
    con.restore(under);
    const QString code = s.settings().movementCode;
    // An empty configured code always refuses, even when nothing was typed.
    return !code.isEmpty() && typed == code;
}

} // namespace stock
