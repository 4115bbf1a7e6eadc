/*
 * Shows the add or modify box for one input and writes the result back. EDIT_INSUMOS gets the code
 * (from GENCODIGO when adding) and reads the sheet that holds the stored input and its column
 * widths. It then lays out a console::Form whose checks gate each field and, after run(), copies
 * the fields into the Input and saves it with saveInput. The cost block appears only when
 * modifying, and its contents depend on the cost permissions. When costLogNeeded says so, a remark
 * is asked for before the save. Once the colours are changed, every exit puts them back.
 */
#include "products/screens/input_form.h"

#include "common/console/console.h"
#include "common/console/form.h"
#include "common/console/keyboard.h"
#include "common/console/keys.h"
#include "common/console/primitives.h"
#include "common/services/field_checks.h"
#include "common/services/permission_names.h"
#include "common/services/permissions.h"
#include "common/window/dialogs.h"
#include "products/screens/family_picker.h"
#include "products/screens/units_screen.h"

namespace products {

using console::attr;

namespace {

// Box geometry. A new input has no cost block, so its box ends at row 19 instead of 29.
constexpr int kTop = 8, kLeft = 22, kRight = 92;
constexpr int kNewBottom = 19, kBottom = 29;
constexpr int kLabel = 24;

// Compares a double against whole numbers by exact equality. For example, 2.0 passes {0, 1, 2} but
// 1.5 passes nothing.
bool isOneOf(double value, std::initializer_list<int> allowed) {
    for (const int a : allowed)
        if (value == a) return true;
    return false;
}

} // namespace

bool EDIT_INSUMOS(console::Console& con, common::Session& s, const QString& code, bool editable,
                  Input* written) {
    // A blank or all-space code means a new input.
    const bool adding = code.trimmed().isEmpty();
    // Restores the screen on every return below.
    const console::ScopedScreen keep(con);
    // An empty generated code means the generator was cancelled, so nothing is shown.
    const QString newCode = adding ? GENCODIGO(con, s) : code.trimmed();
    if (newCode.isEmpty()) return false;

    // When adding, the sheet is read with an empty code, so it supplies widths but no input. An
    // empty optional means the read failed.
    const std::optional<InputSheet> sheet = readInputSheet(s, adding ? QString() : newCode);
    if (!sheet) return false;
    const InputSheet& shown = *sheet;
    // Kept untouched so that costLogNeeded and saveInput can compare the edited input against the
    // stored one.
    const std::optional<Input> before = sheet->input;
    Input input = before.value_or(Input());
    input.code = newCode;

    const int bottom = adding ? kNewBottom : kBottom;
    const console::ColorSet colours = con.colors();
    con.setColor(u"w/b,+w/r,,,+gr/b");
    console::BOX(con, kTop, kLeft, bottom, kRight);
    const QString heading = adding ? QStringLiteral("<Agregar>") : QStringLiteral("<Modificar>");
    // Centres the heading across the 71 columns from 22 to 92. For "<Agregar>" (9 characters), the
    // column is 22 + (71 - 9) / 2 = 53.
    con.write(kTop, kLeft + (kRight - kLeft + 1 - int(heading.size())) / 2, heading, attr("+w/b"));

    console::Form form(con);
    form.text(QStringLiteral("CODIGO"), kTop + 2, kLabel, QStringLiteral("Codigo:"), input.code)
        .active(false);
    // Truncating leftJustified pads or cuts stored text to the column width, so the field never
    // starts longer than it may be saved.
    form.text(QStringLiteral("DESCRIPCION"), kTop + 3, kLabel, QStringLiteral("Descripción:"),
              input.description.leftJustified(shown.descriptionWidth, QLatin1Char(' '), true))
        .length(shown.descriptionWidth)
        .check([](console::Form& f) {
            return !f.text(QStringLiteral("DESCRIPCION")).trimmed().isEmpty();
        });
    form.text(QStringLiteral("UNIDAD"), kTop + 4, kLabel, QStringLiteral("U.Medida:"),
              input.unit.leftJustified(shown.unitWidth, QLatin1Char(' '), true))
        .length(shown.unitWidth)
        .check(
            [](console::Form& f) { return !f.text(QStringLiteral("UNIDAD")).trimmed().isEmpty(); });
    // A one-digit field whose check allows only 0, 1 or 2.
    form.number(QStringLiteral("IMPUESTO"), kTop + 5, kLabel, QStringLiteral("Impuesto:"),
                input.tax, QStringLiteral("9"))
        .check([](console::Form& f) {
            return isOneOf(f.number(QStringLiteral("IMPUESTO")), {0, 1, 2});
        });
    form.number(QStringLiteral("MONEDA"), kTop + 6, kLabel, QStringLiteral("Moneda  :"),
                input.currency, QStringLiteral("9"))
        .check([](console::Form& f) {
            return isOneOf(f.number(QStringLiteral("MONEDA")), {1, 2});
        });
    form.number(QStringLiteral("CUENTA"), kTop + 7, kLabel, QStringLiteral("Cuenta  :"),
                input.account, QStringLiteral("999"))
        .check([](console::Form& f) { return f.number(QStringLiteral("CUENTA")) >= 0; });
    form.text(QStringLiteral("ORIGEN"), kTop + 8, kLabel, QStringLiteral("Cod.Origen :"),
              input.origin.leftJustified(1, QLatin1Char(' '), true), QStringLiteral("@!"))
        .length(1);

    // The optional blocks start two rows below the origin line.
    int row = kTop + 10;
    if (!adding) {
        if (common::SISTEMA_PERMITE(s, perm::acc_ver_costos, QString(), false)) {
            const bool mayChange =
                common::SISTEMA_PERMITE(s, perm::acc_modif_costo_insumo, QString(), false);
            con.write(row++, kLabel, QStringLiteral("Ultimo costo procesado:"));
            form.number(QStringLiteral("FOLIO"), row++, kLabel + 2, QStringLiteral("Nº Folio:"),
                        shown.folio, QStringLiteral("99999999"))
                .active(false);
            // Inserts a slash after the first two characters of the stored period. An empty period
            // stays empty rather than becoming a lone slash.
            const QString period =
                shown.taxPeriod.isEmpty()
                    ? QString()
                    : shown.taxPeriod.left(2) + QLatin1Char('/') + shown.taxPeriod.mid(2);
            form.text(QStringLiteral("PERIODO"), row++, kLabel + 2, QStringLiteral("Periodo :"),
                      period.leftJustified(7))
                .active(false);
            form.text(QStringLiteral("COSTO"), row++, kLabel + 2, QStringLiteral("Costo   :"),
                      input.cost.leftJustified(shown.costWidth, QLatin1Char(' '), true))
                .length(shown.costWidth)
                .active(editable && mayChange)
                .check([&s, stored = input.cost.trimmed()](console::Form& f) {
                    // A changed cost is stored and logged as a number: it must be one.
                    const QString typed = f.text(QStringLiteral("COSTO")).trimmed();
                    return typed == stored || costTextFits(s, typed);
                });
            console::DISPLINEA(con, row++, kLeft, kRight);
            con.write(row++, kLabel, QStringLiteral("Costo anterior:"));
            form.date(QStringLiteral("FECHA_ANT"), row++, kLabel + 2, QStringLiteral("Fecha :"),
                      shown.previousDate)
                .active(false);
            form.number(QStringLiteral("MONEDA_ANT"), row++, kLabel + 2, QStringLiteral("Moneda:"),
                        shown.previousCurrency, QStringLiteral("99"))
                .active(false);
            form.number(QStringLiteral("COSTO_ANT"), row++, kLabel + 2, QStringLiteral("Costo :"),
                        shown.previousCost, QStringLiteral("@E 999,999,999.99999"))
                .active(false);
        } else {
            con.write(row++, kLabel, QStringLiteral("Costos:"));
            con.write(row++, kLabel + 2, QStringLiteral("(No autorizado para ver costos)"));
        }
        // Puts ACTIVO on the last row inside the box whichever block was drawn. When adding, row
        // is still 8 + 10 = 18, which is kNewBottom - 1.
        row = kBottom - 1;
    }
    form.text(QStringLiteral("ACTIVO"), row, kLabel, QStringLiteral("Activo (S/N) :"),
              input.active ? QStringLiteral("S") : QStringLiteral("N"), QStringLiteral("!"))
        .check([](console::Form& f) {
            const QString a = f.text(QStringLiteral("ACTIVO"));
            return a == QLatin1String("S") || a == QLatin1String("N");
        });

    // Read-only view: draw, wait for any key, restore colours and report that nothing was written.
    if (!editable) {
        form.draw();
        console::MSG(con, QStringLiteral("Pulse una tecla para continuar..."));
        con.inkey(console::kForever, console::Bindings::Ignore);
        con.setColors(colours);
        return false;
    }

    bool ended = false;
    {
        // The inner block limits the F4 binding to the lifetime of form.run().
        std::optional<console::ScopedKey> units;
        if (!adding) {
            const QString foot = QStringLiteral("< [F4] Unidades de medidas >");
            con.write(bottom, kLeft + (kRight - kLeft + 1 - int(foot.size())) / 2, foot);
            // F4 passes the unit currently typed in the form, not the stored one.
            units.emplace(con.keyboard(), console::key::F4, [&] {
                ORVAN_UNID(con, s, input.code, form.text(QStringLiteral("UNIDAD")).trimmed());
            });
        }
        ended = form.run();
    }
    con.setColors(colours);
    // Nothing is saved when the form was left without ending, nothing changed, or the question was
    // declined.
    if (!ended || !form.changed() || !console::CONFIRMA(con, QStringLiteral("Confirma actualizar")))
        return false;

    input.description = form.text(QStringLiteral("DESCRIPCION")).trimmed();
    input.unit = form.text(QStringLiteral("UNIDAD")).trimmed();
    // The field checks only accept whole numbers, so these casts lose nothing.
    input.tax = static_cast<int>(form.number(QStringLiteral("IMPUESTO")));
    input.currency = static_cast<int>(form.number(QStringLiteral("MONEDA")));
    input.account = static_cast<int>(form.number(QStringLiteral("CUENTA")));
    input.origin = form.text(QStringLiteral("ORIGEN")).trimmed();
    input.active = form.text(QStringLiteral("ACTIVO")) == QLatin1String("S");
    // COSTO exists only when modifying with permission to see costs. Otherwise the cost read from
    // the sheet is kept.
    if (form.hasField(QStringLiteral("COSTO")))
        input.cost = form.text(QStringLiteral("COSTO")).trimmed();

    // The remark is asked before the write so that the input and its log row go together.
    QString remark;
    // The remark length is bounded by the column length reported for the remark column of the cost
    // log table.
    if (costLogNeeded(before, input))
        remark = window::WINVERMEMO(QString(),
                                    QStringLiteral("Observaciones por cambio de costo y/o moneda"),
                                    300, 200, false, true, false, 9, QColor(0, 0, 0), QColor(),
                                    common::columnLength(s, QStringLiteral("prodcmp_log_costos"),
                                                         QStringLiteral("observ"), 250),
                                    &s.ui());
    if (!saveInput(s, input, before, remark)) return false;
    // saveInput may store the input under another code. The message tells the user which one.
    if (input.code != newCode)
        s.ui().msgBox(QStringLiteral("Insumo grabado con código ") + input.code);
    if (written) *written = input;
    return true;
}

} // namespace products
