#include "products/screens/units_screen.h"

#include "common/console/console.h"
#include "common/console/form.h"
#include "common/console/keys.h"
#include "common/console/pick_list.h"
#include "common/console/primitives.h"
#include "common/core/picture.h"
#include "products/services/units.h"

#include <vector>

namespace products {

using console::attr;

namespace {

constexpr int kTop = 6, kLeft = 7, kBottom = 30, kRight = 92;
constexpr int kCodeWidth = 6, kDescriptionWidth = 30;

const core::Picture& listPicture() {
    static const core::Picture p = core::Picture::parse(QStringLiteral("@E 99,999,999.99999"));
    return p;
}

QString lineOf(const Unit& u) {
    return u.code.leftJustified(kCodeWidth, QLatin1Char(' '), true) + QLatin1Char(' ') +
           u.description.leftJustified(kDescriptionWidth, QLatin1Char(' '), true) +
           QLatin1Char(' ') + listPicture().formatNumber(u.equivalence) + QStringLiteral("   ") +
           listPicture().formatNumber(u.price);
}

QString baseLine(const QString& baseUnit) {
    return QString(kCodeWidth, QLatin1Char(' ')) + QLatin1Char(' ') +
           baseUnit.leftJustified(kDescriptionWidth, QLatin1Char(' '), true) + QLatin1Char(' ') +
           listPicture().formatNumber(1);
}

// The unit form; true when the unit was written (u then holds what was written).
bool editUnit(console::Console& con, common::Session& s, const QString& code,
              const QString& baseUnit, Unit& u, bool adding) {
    const int top = 12, left = 25, bottom = 20, right = 80;
    const console::ScopedScreen keep(con, top, left, bottom, right);
    const console::ColorSet colours = con.colors();
    con.setColor(u"w/b,+w/r,,,+w/b");
    console::BOX(con, top, left, bottom, right);
    con.write(top, left + 2,
              QString((adding ? QStringLiteral("Alta") : QStringLiteral("Edición")) +
                      QStringLiteral(" de unidad de medida")),
              attr("+gr/b"));
    con.write(bottom - 1, left + 2, QStringLiteral("[Enter] Confirma     [Escape] Cancela"),
              attr("+gr/b"));

    console::Form form(con);
    form.text(QStringLiteral("CODIGO"), top + 2, left + 2, QStringLiteral("Código      :"),
              u.code.leftJustified(kCodeWidth, QLatin1Char(' '), true), QStringLiteral("@!"))
        .length(kCodeWidth)
        .active(adding)
        .check([&](console::Form& f) {
            const QString typed = f.text(QStringLiteral("CODIGO")).trimmed();
            if (typed.isEmpty()) return false;
            const common::Lookup exists = unitExists(s, code, typed);
            if (exists.found()) s.ui().msgBox(QStringLiteral("Código ya existe"));
            return exists.missing();
        });
    form.text(QStringLiteral("DESCRIPCION"), top + 3, left + 2, QStringLiteral("Descripción :"),
              u.description.leftJustified(kDescriptionWidth, QLatin1Char(' '), true))
        .length(kDescriptionWidth)
        .check([](console::Form& f) {
            return !f.text(QStringLiteral("DESCRIPCION")).trimmed().isEmpty();
        });
    form.number(QStringLiteral("EQUIVALENCIA"), top + 4, left + 2, QStringLiteral("Equivalencia:"),
                u.equivalence, QStringLiteral("99999999.99999"))
        .check([](console::Form& f) { return f.number(QStringLiteral("EQUIVALENCIA")) != 0; });
    form.number(QStringLiteral("PRECIO"), top + 5, left + 2, QStringLiteral("Ult. Precio :"),
                u.price, QStringLiteral("99999999.99999"));
    const int after = form.field(QStringLiteral("EQUIVALENCIA")).col() +
                      form.field(QStringLiteral("EQUIVALENCIA")).width() + 1;
    con.write(top + 4, after, QString(QLatin1Char('[') + baseUnit.trimmed() + QLatin1Char(']')));

    const bool ended = form.run();
    con.setColors(colours);
    if (!ended || !form.changed() ||
        !console::CONFIRMA(con, QStringLiteral("Confirma actualización de registro ?")))
        return false;

    Unit out{form.text(QStringLiteral("CODIGO")).trimmed(),
             form.text(QStringLiteral("DESCRIPCION")).trimmed(),
             form.number(QStringLiteral("EQUIVALENCIA")), form.number(QStringLiteral("PRECIO"))};
    if (!(adding ? addUnit(s, code, out) : changeUnit(s, code, u.code, out))) return false;
    u = out;
    return true;
}

} // namespace

void ORVAN_UNID(console::Console& con, common::Session& s, const QString& code,
                const QString& baseUnit) {
    const console::ScopedScreen keep(con, kTop, kLeft, kBottom, kRight);
    const console::Attr frame = attr("w/bg");
    console::BOX(con, kTop, kLeft, kBottom, kRight, frame);
    con.write(kTop + 1, kLeft + 2,
              QString(QStringLiteral("Código Descripción                    Equivalencia ") +
                      baseUnit.trimmed().leftJustified(3) + QStringLiteral("      Ult. Precio")),
              attr("+w/bg"));
    console::DISPLINEA(con, kTop + 2, kLeft, kRight, frame);
    console::DISPLINEA(con, kBottom - 2, kLeft, kRight, frame);
    con.write(kBottom - 1, kLeft + 2,
              QStringLiteral("[Ins] Agregar   [Enter] Modificar   [Escape] Salir"), frame);

    std::vector<Unit> units = inputUnits(s, code);
    QStringList lines{baseLine(baseUnit.trimmed())};
    for (const Unit& u : units)
        lines << lineOf(u);

    console::PickList list(con, kTop + 3, kLeft + 2, kBottom - 3, kRight - 2);
    list.lines(lines).colors(frame, attr("+w/r"), frame);
    list.handler([&](console::PickList& pl, const console::PickList::Event& e) {
        using Reply = console::PickList::Reply;
        if (e.mode != console::PickList::Mode::Key) return Reply::Continue;
        if (e.key == console::key::Esc) return Reply::Close;
        if (e.key == console::key::Ins) {
            Unit u;
            if (!editUnit(con, s, code.trimmed(), baseUnit, u, true)) return Reply::Continue;
            units.push_back(u);
            pl.insertLine(pl.count() + 1, lineOf(u));
            pl.setCurrent(pl.count());
            return Reply::Rebuild;
        }
        if (e.key == console::key::Enter && e.entry > 1) {
            Unit& u = units[std::size_t(e.entry - 2)];
            if (editUnit(con, s, code.trimmed(), baseUnit, u, false)) {
                pl.setLine(e.entry, lineOf(u));
                return Reply::Rebuild;
            }
        }
        return Reply::Continue;
    });
    list.run();
}

} // namespace products
