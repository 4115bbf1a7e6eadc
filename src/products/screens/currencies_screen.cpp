/*
 * Drives the currency catalogue and its exchange rates on the console. ORVAN_MONEDAS sets up a
 * common search list over currencyCatalogue, kept in code order. It hooks Ins and Ctrl+Enter to
 * EDIT_MONEDA and F9 to rateList, and each database edit checks acc_add_monedas first. EDIT_MONEDA
 * and rateList write through the currency services and return to their form, keeping what was
 * typed, when a write comes back Refused. VERMONEDAS works only on a caller's CurrencyArray,
 * patching one entry's rate and its line in place.
 */
#include "products/screens/currencies_screen.h"

#include "common/console/codepage.h"
#include "common/console/console.h"
#include "common/console/form.h"
#include "common/console/keys.h"
#include "common/console/pick_list.h"
#include "common/console/primitives.h"
#include "common/core/picture.h"
#include "common/screens/search_list.h"
#include "common/services/field_checks.h"
#include "common/services/permission_names.h"
#include "common/services/permissions.h"

#include <vector>

namespace products {

using console::attr;

namespace {

const QString kCode = QStringLiteral("CODIGO");
const QString kDescription = QStringLiteral("DESCRIP");

const core::Picture& ratePicture() {
    // Same picture as the CAMBIO fields, so a listed rate is formatted like the typed one.
    static const core::Picture p = core::Picture::parse(QStringLiteral("@E 999,999,999.99"));
    return p;
}

const core::Picture& overridePicture() {
    static const core::Picture p = core::Picture::parse(QStringLiteral("@E 999,999.9999"));
    return p;
}

QString arrows() {
    return QStringLiteral("[") + QChar(console::glyph::ArrowUp) + QStringLiteral("][") +
           QChar(console::glyph::ArrowDown) + QStringLiteral("]");
}

QString dayMonthYear(const QDate& d) {
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// The rate list's line of a rate: date, two blanks, rate.
QString rateLine(const Rate& r) {
    return dayMonthYear(r.date) + QStringLiteral("  ") + ratePicture().formatNumber(r.value);
}

// Where a rate of that date goes among rates kept newest first.
std::size_t newestFirstPlace(const std::vector<Rate>& rates, const QDate& date) {
    // Walks past every rate dated later than date and stops at the first dated the same or
    // earlier, so a new rate goes ahead of existing rates of its own date; with rates on days 10,
    // 8 and 5 and a new one on day 8 it returns 1.
    std::size_t at = 0;
    while (at < rates.size() && rates[at].date > date)
        ++at;
    return at;
}

bool positive(console::Form& f, const QString& field) {
    return f.number(field) > 0;
}

// The form that edits a rate in place on its line, starting from what was typed last; the rate
// typed, or nothing after Esc or when it is the row's own.
std::optional<Rate> editRateInPlace(console::Console& con, int row, int col, const Rate& start,
                                    const Rate& was) {
    // The fields sit on the list line itself: the date at col and the rate twelve columns right,
    // past rateLine's ten-character date and two blanks.
    console::Form form(con);
    form.date(QStringLiteral("FECHA"), row, col, QString(), start.date)
        .at(row, col)
        .check([](console::Form& f) { return f.date(QStringLiteral("FECHA")).isValid(); });
    form.number(QStringLiteral("CAMBIO"), row, col + 12, QString(), start.value,
                QStringLiteral("@E 999,999,999.99"))
        .at(row, col + 12)
        .check([](console::Form& f) { return positive(f, QStringLiteral("CAMBIO")); });
    if (!form.run()) return std::nullopt;
    const Rate typed{form.date(QStringLiteral("FECHA")), form.number(QStringLiteral("CAMBIO"))};
    // Retyping the row's own date and rate counts as no change, so the caller makes no write.
    if (typed.date == was.date && typed.value == was.value) return std::nullopt;
    return typed;
}

// The "<Nuevo>" box; the rate typed, or nothing after Esc.
std::optional<Rate> askNewRate(console::Console& con, const Rate& start) {
    const int top = 15, left = 54, bottom = 19, right = 79;
    // ScopedScreen restores the box's area when the function returns; the colours are put back by
    // hand after the form.
    const console::ScopedScreen keep(con, top, left, bottom, right);
    const console::ColorSet colours = con.colors();
    con.setColor(u"w/b,+w/r,,,+w/b");
    console::BOX(con, top, left, bottom, right);
    con.write(top, left + 2, QStringLiteral("<Nuevo>"), attr("+w/b"));
    console::Form form(con);
    form.date(QStringLiteral("FECHA"), top + 2, left + 2, QStringLiteral("Fecha:"), start.date)
        .check([](console::Form& f) { return f.date(QStringLiteral("FECHA")).isValid(); });
    form.number(QStringLiteral("CAMBIO"), top + 3, left + 2, QStringLiteral("Cambio :"),
                start.value, QStringLiteral("@E 999,999,999.99"))
        .check([](console::Form& f) { return positive(f, QStringLiteral("CAMBIO")); });
    const bool ended = form.run();
    // Colours go back before the early return, so Esc also leaves the console's colours as they
    // were.
    con.setColors(colours);
    if (!ended) return std::nullopt;
    return Rate{form.date(QStringLiteral("FECHA")), form.number(QStringLiteral("CAMBIO"))};
}

std::vector<common::SearchList::Assignment> rowOf(const Currency& c) {
    // The code goes in as a double because CODIGO is a numeric field of the search list.
    return {{kCode, double(c.code)}, {kDescription, c.name}};
}

} // namespace

std::optional<Currency> EDIT_MONEDA(console::Console& con, common::Session& s, qint64 code) {
    // Code 0 means a new currency; any other code must have a stored name, or nothing is returned
    // before the box is drawn.
    const bool adding = code == 0;
    Currency c;
    c.code = code;
    if (!adding) {
        const std::optional<QString> name = readCurrencyName(s, code);
        if (!name) return std::nullopt;
        c.name = *name;
    }
    const int nameWidth =
        common::columnLength(s, QStringLiteral("tablas"), QStringLiteral("nombre_tab"), 40);

    const int top = 8, left = 22, bottom = 11, right = 92;
    const console::ScopedScreen keep(con, top, left, bottom, right);
    const console::ColorSet colours = con.colors();
    con.setColor(u"w/b,+w/r,,,+w/b");
    console::BOX(con, top, left, bottom, right);
    const QString heading = adding ? QStringLiteral("<Agregar>") : QStringLiteral("<Modificar>");
    // Centres the heading across the box's 71 columns: "<Agregar>" has 9 characters, so it starts
    // at 22 + (71 - 9) / 2 = 53.
    con.write(top, left + (right - left + 1 - int(heading.size())) / 2, heading, attr("+w/b"));

    console::Form form(con);
    // The code can be typed only when adding, and 0 is refused because 0 is what marks a new
    // currency.
    form.number(QStringLiteral("CODIGO"), top + 1, left + 2, QStringLiteral("Codigo:"),
                double(code), QStringLiteral("999"))
        .active(adding)
        .check([](console::Form& f) { return f.number(QStringLiteral("CODIGO")) != 0; });
    // The name is padded or cut to nameWidth so the field opens at its full width.
    form.text(QStringLiteral("DESCRIPCION"), top + 2, left + 2, QStringLiteral("Descripción:"),
              c.name.leftJustified(nameWidth, QLatin1Char(' '), true))
        .length(nameWidth)
        .check([](console::Form& f) {
            return !f.text(QStringLiteral("DESCRIPCION")).trimmed().isEmpty();
        });

    // A refused write (a code already taken, a name the table cannot hold) goes back to the
    // form with what was typed.
    std::optional<Currency> written;
    for (;;) {
        // Esc, or a form ended with no change, leaves with nothing written.
        if (!form.run() || !form.changed()) break;
        c.code = qint64(form.number(QStringLiteral("CODIGO")));
        c.name = form.text(QStringLiteral("DESCRIPCION")).trimmed();
        // The write's result decides what follows: Done keeps the currency to return, Refused goes
        // back to the form, and any other result stops with nothing.
        const Write w = adding ? addCurrency(s, c.code, c.name) : renameCurrency(s, c.code, c.name);
        if (w == Write::Done) written = c;
        if (w != Write::Refused) break;
    }
    con.setColors(colours);
    return written;
}

void rateList(console::Console& con, common::Session& s, qint64 code) {
    const int top = 2, left = 52, bottom = 34, right = 81;
    // Keeps the whole screen, not only the box, since the message line is also written.
    const console::ScopedScreen keep(con);
    const console::Attr frame = attr("+gr/g");
    console::BOX(con, top, left, bottom, right, frame);
    con.write(top + 1, left + 1, QStringLiteral("Fecha             $ Cambio"), frame);
    console::DISPLINEA(con, top + 2, left, right, frame);
    console::MSG(con, arrows() + QStringLiteral("   [Enter] Modifica   [Ins] Nuevo   "
                                                "[Escape] Cancela"));

    // A failed read gives an empty list rather than leaving; rates stays parallel to the pick
    // list, entry n being rates[n - 1].
    std::vector<Rate> rates = currencyRates(s, code).value_or(std::vector<Rate>());
    QStringList lines;
    for (const Rate& r : rates)
        lines << rateLine(r);

    const int listLeft = left + 1;
    console::PickList list(con, top + 3, listLeft, bottom - 1, right - 1);
    list.lines(lines).colors(frame, attr("+w/r"), frame);
    list.handler([&](console::PickList& pl, const console::PickList::Event& e) {
        using Reply = console::PickList::Reply;
        // Empty events are handled too, so Ins works for a currency with no rates yet.
        if (e.mode != console::PickList::Mode::Key && e.mode != console::PickList::Mode::Empty)
            return Reply::Continue;
        if (e.key == console::key::Esc) return Reply::Close;
        // Enter needs a highlighted line (entry > 0); Ins does not.
        if (e.key == console::key::Enter && e.entry > 0) {
            if (!common::SISTEMA_PERMITE(s, perm::acc_add_monedas)) return Reply::Continue;
            // was refers into rates, so after a Done write the kept copy holds the new value that
            // changeRate is given next time.
            Rate& was = rates[std::size_t(e.entry - 1)];
            // A refused rate comes back as it was typed.
            Rate start = was;
            for (;;) {
                const std::optional<Rate> typed =
                    editRateInPlace(con, pl.screenRow(), listLeft, start, was);
                if (!typed) break;
                const Write w = changeRate(s, code, was, *typed);
                if (w == Write::Done) {
                    was = *typed;
                    pl.setLine(e.entry, rateLine(was));
                }
                if (w != Write::Refused) break;
                // After a Refused write the form reopens with the rejected values rather than the
                // stored ones.
                start = *typed;
            }
            return Reply::Rebuild;
        }
        if (e.key == console::key::Ins) {
            if (!common::SISTEMA_PERMITE(s, perm::acc_add_monedas)) return Reply::Continue;
            // A new rate starts from today and a zero rate, which the positive check refuses until
            // a rate is typed.
            Rate start{s.clock().today(), 0};
            for (;;) {
                const std::optional<Rate> typed = askNewRate(con, start);
                if (!typed) return Reply::Rebuild;
                const Write w = addRate(s, code, *typed);
                if (w == Write::Done) {
                    // rates and the list stay newest first together; vector index at is list line
                    // at + 1 because list lines count from 1.
                    const std::size_t at = newestFirstPlace(rates, typed->date);
                    rates.insert(rates.begin() + std::ptrdiff_t(at), *typed);
                    pl.insertLine(int(at) + 1, rateLine(*typed));
                    pl.setCurrent(int(at) + 1);
                    return Reply::Rebuild;
                }
                if (w != Write::Refused) return Reply::Rebuild;
                start = *typed;
            }
        }
        return Reply::Continue;
    });
    list.run();
}

void VERMONEDAS(console::Console& con, CurrencyArray& currencies,
                const std::function<void()>& changed) {
    // The lines are 56 characters wide; the frame sits just outside them.
    const int top = 12, left = 23, bottom = 18, right = 80;
    const console::ScopedScreen keep(con, top, left, bottom, right);
    const console::Attr frame = attr("w/b");
    console::BOX(con, top, left, bottom, right, frame);

    QStringList lines;
    // Each line is the name padded with dots or cut to 30, " (" at 30, the date at 32 to 41, ") ",
    // and the 12-character rate, 56 characters in all.
    for (const Currency& c : currencies)
        lines << c.name.leftJustified(30, QLatin1Char('.'), true) + QStringLiteral(" (") +
                     dayMonthYear(c.date) + QStringLiteral(") ") +
                     overridePicture().formatNumber(c.rate);

    console::PickList list(con, top + 1, left + 1, bottom - 1, right - 1);
    list.lines(lines).colors(frame, attr("+w/r"), frame);
    list.handler([&](console::PickList& pl, const console::PickList::Event& e) {
        using Reply = console::PickList::Reply;
        if (e.mode != console::PickList::Mode::Key && e.mode != console::PickList::Mode::Empty)
            return Reply::Continue;
        if (e.key == console::key::Esc) return Reply::Close;
        // Only Enter on an actual entry opens the override box.
        if (e.key != console::key::Enter || e.entry == 0) return Reply::Continue;
        Currency& c = currencies[std::size_t(e.entry - 1)];
        const int bTop = 18, bLeft = 70, bBottom = 20, bRight = 95;
        double rate = 0;
        {
            // The inner scope restores the area under the small box before the list line is
            // redrawn.
            const console::ScopedScreen under(con, bTop, bLeft, bBottom, bRight);
            console::BOX(con, bTop, bLeft, bBottom, bRight, frame);
            console::Form form(con);
            form.number(QStringLiteral("COTIZACION"), bTop + 1, bLeft + 1,
                        QStringLiteral("Cotización:"), c.rate, QStringLiteral("@E 999,999.9999"))
                .check([](console::Form& f) { return positive(f, QStringLiteral("COTIZACION")); });
            if (!form.run()) return Reply::Continue;
            rate = form.number(QStringLiteral("COTIZACION"));
        }
        // Only the caller's array changes; no service is called.
        c.rate = rate;
        QString line = pl.line(e.entry);
        // Puts "Modificado" over the ten date characters at 32, then keeps the first 44 (name, "
        // (", the word, ") ") and adds the new rate right-aligned in 12, keeping the 56-character
        // width.
        line.replace(32, 10, QStringLiteral("Modificado"));
        line = line.left(44) + overridePicture().formatNumber(rate).rightJustified(12);
        pl.setLine(e.entry, line);
        // An empty changed function is skipped.
        if (changed) changed();
        return Reply::Rebuild;
    });
    list.run();
}

void ORVAN_MONEDAS(console::Console& con, common::Session& s) {
    // Without acc_ver_monedas the screen does not open at all; editing checks acc_add_monedas
    // separately.
    if (!common::SISTEMA_PERMITE(s, perm::acc_ver_monedas)) return;
    using Params = common::SearchListParams;
    using Record = Params::Record;
    using Field = Params::Field;
    namespace key = console::key;

    Params p(currencyCatalogue());
    p.name = QStringLiteral("MONEDAS");
    p.fields = {{Field::numeric(kCode, 3), QStringLiteral("codigo_tab")},
                {Field::character(kDescription, 40), QStringLiteral("nombre_tab")}};
    p.nameField = kDescription;
    p.codeField = kCode;
    p.frame = Params::Rect{4, 26, 33, 91};
    p.list = Params::Rect{5, 27, 27, 90};
    // One column: the code right-aligned in three places, a space, then the name.
    p.columns = {{QStringLiteral("Cód   Descripción"), 0, [](const Record& r) -> QString {
                      return QString::number(qint64(r.number(kCode))).rightJustified(3) +
                             QLatin1Char(' ') + r.text(kDescription);
                  }}};
    p.legends = {
        {31, arrows() + QStringLiteral("   [") + QChar(console::glyph::ArrowLeft) +
                 QStringLiteral("]Seleccionar   [F8]Filtro  [F9]Cambios")},
        {32, QStringLiteral("[Enter] Buscar    [INS] Agregar    [Control+Enter] Modificar")}};
    // The list is kept in code order.
    p.onOpen = [](common::SearchList& list) {
        core::WorkTable& t = list.table();
        // Adds an order on the code field and makes it the current one.
        t.setOrder(t.addOrder({t.fieldsKey({kCode})}));
    };

    auto add = [&](common::SearchList& list) {
        if (!common::SISTEMA_PERMITE(s, perm::acc_add_monedas)) return;
        // Only a currency that was actually written is appended to the list.
        if (const auto c = EDIT_MONEDA(con, s, 0)) list.appendRow(rowOf(*c));
    };
    p.onAdd = add;
    p.onModify = [&](common::SearchList& list, const Record& row) {
        if (!common::SISTEMA_PERMITE(s, perm::acc_add_monedas)) return;
        if (const auto c = EDIT_MONEDA(con, s, qint64(row.number(kCode))))
            list.replaceCurrent(rowOf(*c));
    };
    // On an empty list Ctrl+Enter adds.
    p.keys[key::CtrlEnter] = [add](common::SearchList& list, const Record&) {
        // On a non-empty list the handler returns false without acting.
        if (!list.isEmpty()) return false;
        add(list);
        return true;
    };
    p.keys[key::F9] = [&](common::SearchList& list, const Record& row) {
        // An empty list has no row to read a code from, so F9 does nothing there; it returns true
        // either way.
        if (!list.isEmpty()) rateList(con, s, qint64(row.number(kCode)));
        return true;
    };
    common::runSearchList(con, s, std::move(p));
}

} // namespace products
