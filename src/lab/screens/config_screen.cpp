/*
 * Runs the laboratory menu and the screens that configure test types. The menu is a light-bar loop
 * that opens the result, limit, configuration and batch screens. The configuration screen reads
 * the test types from testTypes into a local work table sorted by description, and opens
 * EDIT_ENSAYO to add or change one. EDIT_ENSAYO builds a form with a code, a description and a
 * column of measurement slots, and writes it through saveTestConfig. It then hands back what was
 * stored, so the list can update its own row without reading again. In selection mode the list
 * pushes the chosen code into the keyboard queue instead of editing.
 */
#include "lab/screens/config_screen.h"

#include "common/console/browse.h"
#include "common/console/codepage.h"
#include "common/console/console.h"
#include "common/console/form.h"
#include "common/console/keys.h"
#include "common/console/menu.h"
#include "common/console/primitives.h"
#include "common/core/work_table.h"
#include "common/screens/entries.h"
#include "common/services/permission_names.h"
#include "common/services/permissions.h"
#include "lab/screens/screen_rows.h"

namespace lab {

using console::attr;
namespace key = console::key;

namespace {

const QString kCode = QStringLiteral("C_ENSAYO");
const QString kDescription = QStringLiteral("D_ENSAYO");

// Builds the numbered form field names; for example ("UNIDAD_", 4) gives "UNIDAD_4". Every field
// of a measurement slot is found again by this name when the form is read back.
QString fieldName(const char* prefix, int n) {
    return QLatin1String(prefix) + QString::number(n);
}

// A slot counts as named when its name field holds more than spaces. Slot numbers below 1 are
// never named, so slot 1 has no predecessor to test.
bool named(console::Form& f, int n) {
    return n >= 1 && !f.text(fieldName("MEDICION_", n)).trimmed().isEmpty();
}

} // namespace

// Loops until an option outside 1 to 5 comes back. The box is redrawn on each pass because the
// opened screens draw over it. chosen is passed back into the menu, so the bar starts on the
// option used last.
void ORVAN_ENSAYOS_MENU(console::Console& con, common::Session& s) {
    const console::ScopedScreen keep(con);
    const QStringList captions = {
        QStringLiteral("Ensayos - Ingresos"),      QStringLiteral("Ensayos - Parámetros"),
        QStringLiteral("Ensayos - Configuración"), QStringLiteral("Equipos de producción"),
        QStringLiteral("Procesar Lotes"),          QStringLiteral("Salir")};
    // Each caption is padded to 23 columns, the exact space between the box borders at columns 19
    // and 43, so every bar has the same width.
    QStringList padded;
    for (const QString& c : captions)
        padded << c.leftJustified(23);
    const int top = 24, left = 19, bottom = 34, right = 43;
    int chosen = 1;
    for (;;) {
        console::BOX(con, top, left, bottom, right, attr("+g/n"));
        const console::LightBarMenu menu =
            console::LightBarMenu::column(top + 1, left + 1, padded, {2, 4, 5}, left, right)
                .colors(attr("+g/n"), attr("+w/g"));
        chosen = menu.run(con, chosen);
        switch (chosen) {
        // Options 1 and 2 open the same entry screen; its last argument picks results (false) or
        // limits (true).
        case 1:
            common::openScreen(con, s, entries::ORVAN_ENSAYOS_INGRESO, false);
            break;
        case 2:
            common::openScreen(con, s, entries::ORVAN_ENSAYOS_INGRESO, true);
            break;
        case 3:
            common::openScreen(con, s, entries::ORVAN_ENSAYOS_CONFIG, false);
            break;
        // "Equipos de producción" has no action here, so the menu simply comes back.
        case 4:
            break;
        case 5:
            common::openScreen(con, s, entries::PROCESOLOTES);
            break;
        // Any other value, including 6 for "Salir", leaves the menu.
        default:
            return;
        }
    }
}

bool EDIT_ENSAYO(console::Console& con, common::Session& s, bool adding, const QString& code,
                 TestConfig* written) {
    TestConfig c;
    if (!adding) {
        bool failed = false;
        std::optional<TestConfig> read = readTestConfig(s, code, &failed);
        // The "Ensayo no existe" message is shown only when the read did not fail, that is, when
        // the code has no row. Either way nothing is edited and false is returned.
        if (!read) {
            if (!failed) s.ui().msgBox(QStringLiteral("Ensayo no existe"));
            return false;
        }
        c = *read;
    }
    const int top = 4, left = 38, bottom = 51, right = 98;
    const console::ScopedScreen keep(con);
    const QString colours = con.setColor(u"w/bg,+w/r,,,+w/bg");
    console::MSG(con, QStringLiteral("Configuración de ensayos    [Escape] Salir"), con.rows() - 1);
    console::BOX(con, top, left, bottom, right);

    console::Form form(con);
    // The code can be typed only when adding, so an existing test's code cannot be changed here.
    // It must not be blank.
    form.text(QStringLiteral("CODIGO"), top + 1, left + 2, QStringLiteral("Código:"),
              c.code.leftJustified(3), QStringLiteral("@!"))
        .length(3)
        .active(adding)
        .check(
            [](console::Form& f) { return !f.text(QStringLiteral("CODIGO")).trimmed().isEmpty(); });
    form.text(QStringLiteral("DESCRIPCION"), top + 1, left + 15, QStringLiteral("Descripción:"),
              c.description.leftJustified(30))
        .length(30)
        .check([](console::Form& f) {
            return !f.text(QStringLiteral("DESCRIPCION")).trimmed().isEmpty();
        });
    // Each measurement slot takes three rows, starting from row 7. Slot n has its name on row 7 +
    // 3(n-1), a separator line above it, and its unit, integers and decimals on the row below.
    // Slot 2, for example, uses rows 9 to 11.
    for (int n = 1; n <= kMeasurements; ++n) {
        const Measurement& m = c.measurements[std::size_t(n - 1)];
        const int row = top + 3 + 3 * (n - 1);
        console::DISPLINEA(con, row - 1, left, right);
        // A name can be typed only when the slot before it is named, so names fill the slots in
        // order with no gaps. Only slot 1's name is required.
        form.text(fieldName("MEDICION_", n), row, left + 2,
                  QStringLiteral("Descripción de Medición ") + QString::number(n) +
                      QLatin1Char(':'),
                  m.name.leftJustified(30))
            .length(30)
            .activeWhen([n](console::Form& f) { return n == 1 || named(f, n - 1); })
            .check([n](console::Form& f) { return n > 1 || named(f, 1); });
        // Unit, integers and decimals are open only for a named slot whose predecessor is also
        // named. Clearing a name therefore closes the rest of that slot.
        auto inUse = [n](console::Form& f) { return named(f, n) && (n == 1 || named(f, n - 1)); };
        form.text(fieldName("UNIDAD_", n), row + 1, left + 2, QStringLiteral("Unidad de Medida:"),
                  m.unit.leftJustified(10))
            .length(10)
            .activeWhen(inUse)
            .check([n](console::Form& f) {
                return !f.text(fieldName("UNIDAD_", n)).trimmed().isEmpty();
            });
        // Integer digits must be from 1 to 6 and decimals from 0 to 3.
        form.number(fieldName("ENTEROS_", n), row + 1, left + 32, QStringLiteral("Enteros:"),
                    m.integers, QStringLiteral("9"))
            .activeWhen(inUse)
            .check([n](console::Form& f) {
                const double v = f.number(fieldName("ENTEROS_", n));
                return v >= 1 && v <= 6;
            });
        form.number(fieldName("DECIMALES_", n), row + 1, left + 45, QStringLiteral("Decimales:"),
                    m.decimals, QStringLiteral("9"))
            .activeWhen(inUse)
            .check([n](console::Form& f) {
                const double v = f.number(fieldName("DECIMALES_", n));
                return v >= 0 && v <= 3;
            });
    }

    // A code taken meanwhile goes back to the form with what was typed.
    bool done = false;
    for (;;) {
        // Escape, or leaving the form without any change, stores nothing, and the function returns
        // false.
        if (!form.run() || !form.changed()) break;
        c.code = form.text(QStringLiteral("CODIGO")).trimmed();
        c.description = form.text(QStringLiteral("DESCRIPCION")).trimmed();
        for (int n = 1; n <= kMeasurements; ++n) {
            Measurement& m = c.measurements[std::size_t(n - 1)];
            m.name = form.text(fieldName("MEDICION_", n)).trimmed();
            m.unit = form.text(fieldName("UNIDAD_", n)).trimmed();
            m.integers = int(form.number(fieldName("ENTEROS_", n)));
            m.decimals = int(form.number(fieldName("DECIMALES_", n)));
        }
        // saveTestConfig adds or updates according to adding. Done marks success and fills
        // written. Refused reruns the form with what was typed. Any other result ends the loop
        // with done still false.
        const Write w = saveTestConfig(s, c, adding);
        if (w == Write::Done) {
            done = true;
            if (written) {
                *written = c;
                // What was stored: nothing after the first measurement without a name.
                for (int n = c.count(); n < kMeasurements; ++n)
                    written->measurements[std::size_t(n)] = Measurement{};
            }
        }
        if (w != Write::Refused) break;
    }
    con.setColor(colours);
    return done;
}

// The list exists only in a local work table that is filled once. Edits are copied into it by edit
// rather than reloaded, and a failed testTypes read leaves the list empty.
void ORVAN_ENSAYOS_CONFIG(console::Console& con, common::Session& s, bool selection) {
    core::WorkTable table({core::WorkTable::Field::character(kCode, 3),
                           core::WorkTable::Field::character(kDescription, 30)});
    // Rows are kept in description order, so an added type shows up under its own description
    // rather than at the end.
    table.setOrder(table.addOrder({table.fieldsKey({kDescription}, true)}));
    for (const TestType& t : testTypes(s).value_or(std::vector<TestType>()))
        table.append({{kCode, t.code}, {kDescription, t.description}});
    table.goTop();

    const ScreenRows rows(con, 54);
    const QString colours = con.setColor(u"w/b,+w/bg");
    con.clear(2, 0, con.rows() - 1, 99);
    con.write(2, 28, QStringLiteral("Laboratorio / Ensayos  /  Configuración"), attr("+gr/b"));
    console::BOX(con, 4, 0, 34, 36, attr("w/b"));
    auto status = [&] {
        console::MSG(con,
                     QStringLiteral("[") + QChar(console::glyph::ArrowUp) + QStringLiteral("][") +
                         QChar(console::glyph::ArrowDown) +
                         QStringLiteral("]    [Enter] Seleccionar    [Control+Enter] Editar    "
                                        "[INS] Agregar"),
                     35, 0, 100, attr("w/b"), attr("+gr/b"));
    };
    status();
    console::Browse list(con, table, 5, 1, 33, 35);
    list.column(QStringLiteral("Cod  Descripción"),
                [](const core::WorkTable::Record& r) -> QString {
                    return r.padded(kCode) + QStringLiteral("  ") + r.text(kDescription).left(30);
                })
        .colors(QStringLiteral("w/b,+w/bg"));
    list.draw();

    // Editing needs acc_cfg_ensayos; without it, Ins and Control+Enter do nothing. After a
    // successful write, the copy returned by EDIT_ENSAYO is appended, or it replaces the current
    // row. The status line and all rows are then redrawn, since the form covered them.
    auto edit = [&](bool adding) {
        if (!common::SISTEMA_PERMITE(s, perm::acc_cfg_ensayos)) return;
        TestConfig written;
        if (!EDIT_ENSAYO(con, s, adding, adding ? QString() : table.text(kCode), &written)) return;
        if (adding)
            table.append({{kCode, written.code}, {kDescription, written.description}});
        else
            table.replace({{kCode, written.code}, {kDescription, written.description}});
        status();
        list.refreshAll();
    };
    for (;;) {
        const int k = con.inkey();
        if (list.handleKey(k)) continue;
        if (k == key::Esc) break;
        // In selection mode Enter pushes Home, the code and Enter into the keyboard queue and
        // closes the list. The caller's field then receives the code as if it had been typed. On
        // an empty list, or outside selection mode, Enter does nothing.
        if (k == key::Enter) {
            if (selection && !list.isEmpty()) {
                const QString code = table.text(kCode);
                console::Keyboard& keys = con.keyboard();
                keys.push(key::Home);
                keys.push(code);
                keys.push(key::Enter);
                break;
            }
        } else if (k == key::Ins) {
            edit(true);
        } else if (k == key::CtrlEnter && !list.isEmpty()) {
            edit(false);
        }
    }
    con.setColor(colours);
}

} // namespace lab
