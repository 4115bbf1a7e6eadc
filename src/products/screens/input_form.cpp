#include "products/screens/input_form.h"

#include "common/console/console.h"
#include "common/console/form.h"
#include "common/console/keyboard.h"
#include "common/console/keys.h"
#include "common/console/primitives.h"
#include "common/services/data_source.h"
#include "common/services/permissions.h"
#include "common/sql/statements.h"
#include "common/window/dialogs.h"
#include "products/screens/family_picker.h"
#include "products/screens/units_screen.h"

namespace products {

using console::attr;
using sql::Sql;

namespace {

constexpr int kTop = 8, kLeft = 22, kRight = 92;
constexpr int kNewBottom = 19, kBottom = 29;
constexpr int kLabel = 24;

// What the form shows of an input besides its editable columns.
struct Shown {
    int folio = 0;
    QString taxPeriod; // MMYYYY
    QDate previousDate;
    int previousCurrency = 0;
    double previousCost = 0;
};

struct Widths {
    int description = 50;
    int unit = 3;
    int cost = 15;
};

int widthOf(const sql::Result& r, const char* column, int fallback) {
    const int i = r.fieldIndex(QString::fromLatin1(column));
    if (i < 0) return fallback;
    const int w = static_cast<int>(r.fields().at(std::size_t(i)).width);
    return w > 0 ? w : fallback;
}

bool isOneOf(double value, std::initializer_list<int> allowed) {
    for (const int a : allowed)
        if (value == a) return true;
    return false;
}

} // namespace

bool EDIT_INSUMOS(console::Console& con, common::Session& s, const QString& code, bool editable,
                  Input* written) {
    const bool adding = code.trimmed().isEmpty();
    const console::ScopedScreen keep(con);
    const QString newCode = adding ? GENCODIGO(con, s) : code.trimmed();
    if (newCode.isEmpty()) return false;

    Sql read("select codi_prod, desc_prod, unid_med, impuesto, moneda, prec_comp, cuenta, "
             "l_activo, codigo_origen, num_folio, mes_iva, fecha_ant, moneda_ant, precio_ant "
             "from ");
    read << common::origin(s, QStringLiteral("prodcmp"));
    if (adding)
        read << " limit 1";
    else
        read << " where codi_prod=" << sql::text(newCode);
    sql::Result r = s.db().run(read);
    if (r.errorFlag()) {
        s.ui().msgBox(QStringLiteral("Error:") + r.errorText());
        return false;
    }
    // A new input reads the table only to learn the column widths.
    if (!adding && r.rowCount() != 1) {
        s.ui().msgBox(QStringLiteral("Error en base de datos..."));
        return false;
    }
    const Widths widths{widthOf(r, "desc_prod", 50), widthOf(r, "unid_med", 3),
                        widthOf(r, "prec_comp", 15)};

    std::optional<Input> before;
    Input input;
    Shown shown;
    input.code = newCode;
    if (!adding) {
        input.description = r.value(2).trimmed();
        input.unit = r.value(3).trimmed();
        input.tax = static_cast<int>(r.value(4).toInt());
        input.currency = static_cast<int>(r.value(5).toInt());
        input.cost = r.value(6).trimmed();
        input.account = static_cast<int>(r.value(7).toInt());
        input.active = r.value(8).toBool();
        input.origin = r.value(9).trimmed();
        shown = {static_cast<int>(r.value(10).toInt()), r.value(11).trimmed(), r.value(12).toDate(),
                 static_cast<int>(r.value(13).toInt()), r.value(14).toDouble()};
        before = input;
    }

    const int bottom = adding ? kNewBottom : kBottom;
    const console::ColorSet colours = con.colors();
    con.setColor(u"w/b,+w/r,,,+gr/b");
    console::BOX(con, kTop, kLeft, bottom, kRight);
    const QString heading = adding ? QStringLiteral("<Agregar>") : QStringLiteral("<Modificar>");
    con.write(kTop, kLeft + (kRight - kLeft + 1 - int(heading.size())) / 2, heading, attr("+w/b"));

    console::Form form(con);
    form.text(QStringLiteral("CODIGO"), kTop + 2, kLabel, QStringLiteral("Codigo:"), input.code)
        .active(false);
    form.text(QStringLiteral("DESCRIPCION"), kTop + 3, kLabel, QStringLiteral("Descripción:"),
              input.description.leftJustified(widths.description, QLatin1Char(' '), true))
        .length(widths.description)
        .check([](console::Form& f) {
            return !f.text(QStringLiteral("DESCRIPCION")).trimmed().isEmpty();
        });
    form.text(QStringLiteral("UNIDAD"), kTop + 4, kLabel, QStringLiteral("U.Medida:"),
              input.unit.leftJustified(widths.unit, QLatin1Char(' '), true))
        .length(widths.unit)
        .check(
            [](console::Form& f) { return !f.text(QStringLiteral("UNIDAD")).trimmed().isEmpty(); });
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

    int row = kTop + 10;
    if (!adding) {
        if (common::SISTEMA_PERMITE(s, QStringLiteral("acc_ver_costos"), QString(), false)) {
            const bool mayChange = common::SISTEMA_PERMITE(
                s, QStringLiteral("acc_modif_costo_insumo"), QString(), false);
            con.write(row++, kLabel, QStringLiteral("Ultimo costo procesado:"));
            form.number(QStringLiteral("FOLIO"), row++, kLabel + 2, QStringLiteral("Nº Folio:"),
                        shown.folio, QStringLiteral("99999999"))
                .active(false);
            const QString period =
                shown.taxPeriod.isEmpty()
                    ? QString()
                    : shown.taxPeriod.left(2) + QLatin1Char('/') + shown.taxPeriod.mid(2);
            form.text(QStringLiteral("PERIODO"), row++, kLabel + 2, QStringLiteral("Periodo :"),
                      period.leftJustified(7))
                .active(false);
            form.text(QStringLiteral("COSTO"), row++, kLabel + 2, QStringLiteral("Costo   :"),
                      input.cost.leftJustified(widths.cost, QLatin1Char(' '), true))
                .length(widths.cost)
                .active(editable && mayChange);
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
        row = kBottom - 1;
    }
    form.text(QStringLiteral("ACTIVO"), row, kLabel, QStringLiteral("Activo (S/N) :"),
              input.active ? QStringLiteral("S") : QStringLiteral("N"), QStringLiteral("!"))
        .check([](console::Form& f) {
            const QString a = f.text(QStringLiteral("ACTIVO"));
            return a == QLatin1String("S") || a == QLatin1String("N");
        });

    if (!editable) {
        form.draw();
        console::MSG(con, QStringLiteral("Pulse una tecla para continuar..."));
        con.inkey(console::kForever, console::Bindings::Ignore);
        con.setColors(colours);
        return false;
    }

    bool ended = false;
    {
        std::optional<console::ScopedKey> units;
        if (!adding) {
            const QString foot = QStringLiteral("< [F4] Unidades de medidas >");
            con.write(bottom, kLeft + (kRight - kLeft + 1 - int(foot.size())) / 2, foot);
            units.emplace(con.keyboard(), console::key::F4, [&] {
                ORVAN_UNID(con, s, input.code, form.text(QStringLiteral("UNIDAD")).trimmed());
            });
        }
        ended = form.run();
    }
    con.setColors(colours);
    if (!ended || !form.changed() || !console::CONFIRMA(con, QStringLiteral("Confirma actualizar")))
        return false;

    input.description = form.text(QStringLiteral("DESCRIPCION")).trimmed();
    input.unit = form.text(QStringLiteral("UNIDAD")).trimmed();
    input.tax = static_cast<int>(form.number(QStringLiteral("IMPUESTO")));
    input.currency = static_cast<int>(form.number(QStringLiteral("MONEDA")));
    input.account = static_cast<int>(form.number(QStringLiteral("CUENTA")));
    input.origin = form.text(QStringLiteral("ORIGEN")).trimmed();
    input.active = form.text(QStringLiteral("ACTIVO")) == QLatin1String("S");
    if (form.hasField(QStringLiteral("COSTO")))
        input.cost = form.text(QStringLiteral("COSTO")).trimmed();

    // The remark is asked before the write so that the input and its log row go together.
    QString remark;
    if (costLogNeeded(before, input))
        remark = window::WINVERMEMO(QString(),
                                    QStringLiteral("Observaciones por cambio de costo y/o moneda"),
                                    300, 200, false, true);
    if (!saveInput(s, input, before, remark)) return false;
    if (input.code != newCode)
        s.ui().msgBox(QStringLiteral("Insumo grabado con código ") + input.code);
    if (written) *written = input;
    return true;
}

} // namespace products
