/*
 * Shows the console customer search list and a full-screen text form for adding or editing a
 * customer. ORVAN_CLIENTES configures a SearchList over the customer catalogue. Its add and modify
 * hooks call EDIT_CLIENTE or the windowed form, depending on usesTextForm, and then put the
 * returned RUT, branch and name back into the list row. EDIT_CLIENTE reads the stored row unless
 * the customer is new and builds a Form whose fields are checked through lookups, permissions and
 * refusal rules. On acceptance it copies every field back into the Customer and saves it together
 * with the workstation's name, IP and login. The pick helper draws a boxed pick list for the
 * condition and salesman fields and restores the screen under it.
 */
#include "customers/screens/customers_screen.h"

#include "common/console/codepage.h"
#include "common/console/colors.h"
#include "common/console/console.h"
#include "common/console/form.h"
#include "common/console/keys.h"
#include "common/console/pick_list.h"
#include "common/console/primitives.h"
#include "common/screens/help_links.h"
#include "common/screens/search_list.h"
#include "common/services/permissions.h"
#include "common/window/dialogs.h"
#include "customers/screens/customer_window.h"

namespace customers {

using console::attr;

namespace {

// Record keys shared by the search list's fields, its display column, handBack and the rows that
// onAdd and onModify write back; all of these must use the same keys.
const QString kRut = QStringLiteral("RUT");
const QString kBranch = QStringLiteral("SUCURSAL");
const QString kName = QStringLiteral("NOMBRE");
const QString kScreen = QStringLiteral("ORVAN_CLIENTES");

// A pick list of codes and names in a box; the chosen code, or nothing after Esc.
std::optional<QString> pick(console::Console& con, const std::vector<Choice>& choices,
                            const QString& current, int top, int left, int bottom, int right,
                            bool codeFirst) {
    QStringList lines;
    // The pick list counts from 1, so row 1 is highlighted unless a code matches the field's
    // current value.
    int start = 1;
    for (size_t i = 0; i < choices.size(); ++i) {
        const Choice& c = choices[i];
        // With codeFirst each line is the code padded to four columns followed by the name; for
        // example, code "30" gives "30  " plus the name. Otherwise only the name is shown, but the
        // code is still what gets returned.
        lines << (codeFirst ? c.code.leftJustified(4) + c.name : c.name);
        // The current value is trimmed before the comparison, so "CO " matches code "CO". If
        // several codes match, the last one decides the starting row.
        if (c.code == current.trimmed()) start = static_cast<int>(i) + 1;
    }
    // With nothing to pick, it returns before saving or drawing anything, so there is no screen
    // region to restore.
    if (lines.isEmpty()) return std::nullopt;
    // The region under the box is saved first so that restore removes the box whichever way the
    // list ends.
    const auto saved = con.save(top, left, bottom, right);
    console::BOX(con, top, left, bottom, right, attr("+w/b"));
    console::PickList list(con, top + 1, left + 1, bottom - 1, right - 1);
    list.lines(lines).colors(QStringLiteral("w/b,+gr/r"));
    const int chosen = list.run(start);
    con.restore(saved);
    // A result of zero or less means no choice. Otherwise the 1-based row maps to index chosen - 1
    // in the same choices vector the lines were built from.
    if (chosen <= 0) return std::nullopt;
    return choices[static_cast<size_t>(chosen - 1)].code;
}

std::vector<Choice> activeConditionsByLevel(common::Session& s) {
    return saleConditions(s, true);
}

} // namespace

bool EDIT_CLIENTE(console::Console& con, common::Session& s, bool isNew, const QString& rut,
                  const QString& branch, Customer* written) {
    // The maximum credit and level that may be granted are read once, before the form runs, and
    // the credit and level checks compare against them.
    const double maxCredit = common::MAXCRED_OTORGABLE(s);
    const double maxLevel = common::MAXNIVEL_OTORGABLE(s);
    std::optional<Customer> before;
    Customer c;
    // When editing, the stored row supplies both the form's starting values and the old limit and
    // level that the refusal rules need. If the read fails, an error box is shown and the function
    // returns false before drawing.
    if (!isNew) {
        before = readCustomer(s, rut, branch);
        if (!before) {
            console::MSGBOX2(con, QStringLiteral("Error de en base de datos"));
            return false;
        }
        c = *before;
    }
    // For a new customer c.rut is empty, so the number and digit fields start from whatever
    // splitRut yields for an empty RUT.
    const RutParts parts = splitRut(c.rut);
    // The whole screen is saved and restored at the end whether the form is accepted, escaped or
    // fails to save.
    const auto saved = con.saveScreen();
    console::BOX(con, 7, 25, 32, 95, attr("+bg/n"));
    con.write(7, 52, isNew ? QStringLiteral("<Agregar>") : QStringLiteral("<Modificar>"),
              attr("+gr/n"));

    // These three permissions decide which fields are editable: the credit field, the level field,
    // and the margin and active fields.
    const bool mayCredit =
        common::SISTEMA_PERMITE(s, QStringLiteral("acc_mod_credito_cliente"), QString(), false);
    const bool mayLevel =
        common::SISTEMA_PERMITE(s, QStringLiteral("acc_mod_nivel_condvta"), QString(), false);
    const bool mayActivate =
        common::SISTEMA_PERMITE(s, QStringLiteral("acc_activa_cliente"), QString(), false);

    console::Form f(con);
    f.colors(QStringLiteral("+bg/n,n/w,w/n"));
    // Number, digit and branch form the customer's key, so they are editable only for a new
    // customer.
    f.text(QStringLiteral("NUMERO"), 9, 27, QStringLiteral("Número:"),
           parts.number.rightJustified(8), QStringLiteral("99999999"))
        .active(isNew)
        .afterCheck([](console::Form& form) {
            // After checking, the number is right-justified to eight columns; for example
            // "1234567" becomes " 1234567".
            form.field(QStringLiteral("NUMERO"))
                .setText(form.text(QStringLiteral("NUMERO")).trimmed().rightJustified(8));
        });
    f.text(QStringLiteral("DIGITO"), 9, 46, QStringLiteral("-"), parts.digit, QStringLiteral("!"))
        .active(isNew)
        .check([&s](console::Form& form) {
            const QString d = form.text(QStringLiteral("DIGITO")).trimmed();
            // The digit must be one of 0-9 or K before VALIDARUT checks the whole "number-digit"
            // string.
            if (d.isEmpty() || !QStringLiteral("0123456789K").contains(d)) return false;
            return common::VALIDARUT(s, form.text(QStringLiteral("NUMERO")).trimmed() +
                                            QLatin1Char('-') + d);
        });
    f.text(QStringLiteral("SUCURSAL"), 9, 55, QStringLiteral("Sucursal:"), c.branch,
           QStringLiteral("!!"))
        .active(isNew)
        .check([&](console::Form& form) {
            // The RUT is rebuilt from the typed fields, because the customer's own RUT is empty
            // while adding. newBranchAllowed receives a callback that asks for the root password
            // only when it decides to call it.
            const QString typed = form.text(QStringLiteral("NUMERO")).trimmed() + QLatin1Char('-') +
                                  form.text(QStringLiteral("DIGITO")).trimmed();
            return newBranchAllowed(s, typed, form.text(QStringLiteral("SUCURSAL")),
                                    [&] { return console::PASSROOT(con, s); });
        });
    // Places a plain text field at column 27 with its value fitted to the width and returns the
    // field, so that a check can be chained onto it.
    auto textField = [&](const char* name, int row, const char* caption, const QString& value,
                         int width) -> console::FormField& {
        return f.text(QString::fromLatin1(name), row, 27, QString::fromUtf8(caption),
                      con.fitColumn(value, width));
    };
    textField("NOMBRE", 11, "Nombre:", c.name, 40).check([](console::Form& form) {
        return !form.text(QStringLiteral("NOMBRE")).trimmed().isEmpty();
    });
    textField("DIRECCION", 12, "Dirección:", c.address, 40);
    textField("COMUNA", 13, "Comuna:", c.district, 20);
    textField("CIUDAD", 14, "Ciudad:", c.city, 20);
    textField("FONO", 15, "Fono:", c.phone, 20);
    textField("FAX", 16, "Fax:", c.fax, 20);
    textField("MAIL", 17, "Mail:", c.mail, 30);
    textField("GIRO", 18, "Giro:", c.businessLine, 20);
    f.number(QStringLiteral("CUENTA"), 19, 27, QStringLiteral("NºCuenta:"), c.account,
             QStringLiteral("999"));
    // Codes are padded to three columns to fill the "!!!" picture. Enter opens the pick list, and
    // an empty code passes the check.
    f.text(QStringLiteral("CONDVTA"), 20, 27, QStringLiteral("Cond. Venta"),
           c.condition.leftJustified(3), QStringLiteral("!!!"))
        .onEnter([&](console::Form& form) {
            const auto code = pick(con, activeConditionsByLevel(s),
                                   form.text(QStringLiteral("CONDVTA")), 5, 48, 33, 73, true);
            if (code) {
                form.field(QStringLiteral("CONDVTA")).setText(code->leftJustified(3));
                form.redraw(QStringLiteral("CONDVTA"));
            }
        })
        .check([&s](console::Form& form) {
            const QString code = form.text(QStringLiteral("CONDVTA")).trimmed();
            return code.isEmpty() || EXISTE_CONDVTA(s, code, false, true).found();
        });
    // Salesman codes work like the condition field but use a two-column picture and a name-only
    // pick list.
    f.text(QStringLiteral("VENDEDOR"), 21, 27, QStringLiteral("Vendedor Asignado:"),
           c.salesman.leftJustified(2), QStringLiteral("!!"))
        .onEnter([&](console::Form& form) {
            const auto code = pick(con, salesmen(s, true), form.text(QStringLiteral("VENDEDOR")), 5,
                                   15, 25, 36, false);
            if (code) {
                form.field(QStringLiteral("VENDEDOR")).setText(code->leftJustified(2));
                form.redraw(QStringLiteral("VENDEDOR"));
            }
        })
        .check([&s](console::Form& form) {
            const QString code = form.text(QStringLiteral("VENDEDOR")).trimmed();
            return code.isEmpty() || EXISTE_VENDEDOR(s, code, false, true).found();
        });
    // These hold no value for a new customer, which lets creditRefusal and levelRefusal tell a new
    // customer from a changed limit or level.
    const std::optional<qint64> storedLimit =
        before ? std::optional<qint64>(before->creditLimit) : std::nullopt;
    const std::optional<int> storedLevel =
        before ? std::optional<int>(before->level) : std::nullopt;
    f.number(QStringLiteral("CREDITO"), 22, 27, QStringLiteral("Límite de crédito:"),
             static_cast<double>(c.creditLimit), QStringLiteral("@E 999,999,999"))
        .active(mayCredit)
        .check([&](console::Form& form) {
            // A non-empty refusal is shown to the user and keeps the cursor on the field. An empty
            // refusal accepts the value.
            const QString refusal =
                creditRefusal(static_cast<qint64>(form.number(QStringLiteral("CREDITO"))),
                              storedLimit, maxCredit);
            if (!refusal.isEmpty()) console::MSGBOX2(con, refusal);
            return refusal.isEmpty();
        });
    f.number(QStringLiteral("NIVEL"), 23, 27, QStringLiteral("Nivel Cond.Venta:"), c.level,
             QStringLiteral("999"))
        .active(mayLevel)
        .check([&](console::Form& form) {
            const QString refusal = levelRefusal(
                static_cast<int>(form.number(QStringLiteral("NIVEL"))), storedLevel, maxLevel);
            if (!refusal.isEmpty()) console::MSGBOX2(con, refusal);
            return refusal.isEmpty();
        });
    // Only "S" or "N", after trimming, is accepted for the yes/no fields.
    auto yesNo = [](console::Form& form, const QString& name) {
        const QString v = form.text(name).trimmed();
        return v == QLatin1String("S") || v == QLatin1String("N");
    };
    f.text(QStringLiteral("NUMITEM"), 25, 27,
           QStringLiteral("Nº de item en Descripción de Productos (S/N):"),
           c.itemNumber ? QStringLiteral("S") : QStringLiteral("N"), QStringLiteral("!"))
        .check([yesNo](console::Form& form) { return yesNo(form, QStringLiteral("NUMITEM")); });
    f.text(QStringLiteral("XMLITEM"), 26, 27, QStringLiteral("Nº de item en Etiqueta XML (S/N):"),
           c.xmlItemNumber ? QStringLiteral("S") : QStringLiteral("N"), QStringLiteral("!"))
        .check([yesNo](console::Form& form) { return yesNo(form, QStringLiteral("XMLITEM")); });
    // The margins are editable under the same permission as activation and must not be negative.
    f.number(QStringLiteral("MARGENMIN"), 28, 27,
             QStringLiteral("Margen de venta mínimo de cliente:"), c.marginMin,
             QStringLiteral("@E 999.99"))
        .active(mayActivate)
        .check([](console::Form& form) { return form.number(QStringLiteral("MARGENMIN")) >= 0; });
    f.number(QStringLiteral("MARGENMAX"), 29, 27,
             QStringLiteral("Margen de venta máximo de cliente:"), c.marginMax,
             QStringLiteral("@E 999.99"))
        .active(mayActivate)
        .check([](console::Form& form) { return form.number(QStringLiteral("MARGENMAX")) >= 0; });
    f.text(QStringLiteral("ACTIVO"), 30, 27, QStringLiteral("Cliente activo (S/N):"),
           c.active ? QStringLiteral("S") : QStringLiteral("N"), QStringLiteral("!"))
        .active(mayActivate)
        .check([yesNo](console::Form& form) { return yesNo(form, QStringLiteral("ACTIVO")); });

    // The help-key object is built before the form runs and lives until the function returns.
    const common::HelpKeys help(con, s, QStringLiteral("EDIT_CLIENTE"));
    f.draw();
    // The form counts as accepted only when run succeeds and the user did not leave with Esc.
    const bool accepted = f.run() && !f.escaped();
    bool done = false;
    if (accepted) {
        // The stored RUT is the trimmed number and digit joined by "-"; for example " 1234567" and
        // "K" give "1234567-K".
        c.rut = f.text(QStringLiteral("NUMERO")).trimmed() + QLatin1Char('-') +
                f.text(QStringLiteral("DIGITO")).trimmed();
        c.branch = f.text(QStringLiteral("SUCURSAL")).trimmed();
        c.name = f.text(QStringLiteral("NOMBRE")).trimmed();
        c.address = f.text(QStringLiteral("DIRECCION")).trimmed();
        c.district = f.text(QStringLiteral("COMUNA")).trimmed();
        c.city = f.text(QStringLiteral("CIUDAD")).trimmed();
        c.phone = f.text(QStringLiteral("FONO")).trimmed();
        c.fax = f.text(QStringLiteral("FAX")).trimmed();
        c.mail = f.text(QStringLiteral("MAIL")).trimmed();
        c.businessLine = f.text(QStringLiteral("GIRO")).trimmed();
        c.account = static_cast<int>(f.number(QStringLiteral("CUENTA")));
        c.condition = f.text(QStringLiteral("CONDVTA")).trimmed();
        c.salesman = f.text(QStringLiteral("VENDEDOR")).trimmed();
        c.creditLimit = static_cast<qint64>(f.number(QStringLiteral("CREDITO")));
        c.level = static_cast<int>(f.number(QStringLiteral("NIVEL")));
        c.itemNumber = f.text(QStringLiteral("NUMITEM")).trimmed() == QLatin1String("S");
        c.xmlItemNumber = f.text(QStringLiteral("XMLITEM")).trimmed() == QLatin1String("S");
        c.marginMin = f.number(QStringLiteral("MARGENMIN"));
        c.marginMax = f.number(QStringLiteral("MARGENMAX"));
        c.active = f.text(QStringLiteral("ACTIVO")).trimmed() == QLatin1String("S");
        console::MSG(con, QStringLiteral(" Procesando... "), con.rows() - 1, 84, 16, attr("+gr/r"));
        // The saved-before row (empty for a new customer) goes with the new values, together with
        // this workstation's name, IP and login.
        done = saveFromTextForm(
            s, c, before, {window::GET_NOMBREPC(), window::IP_USER(true), window::LOGIN_USER()});
        // written is filled only after a successful save, so callers can rely on it only when true
        // is returned.
        if (done && written) *written = c;
    }
    con.restore(saved);
    return done;
}

void ORVAN_CLIENTES(console::Console& con, common::Session& s, bool selection) {
    using Params = common::SearchListParams;
    using Record = Params::Record;
    using Field = Params::Field;
    Params p(customerCatalogue(s));
    p.name = QStringLiteral("clientes");
    // Each list field pairs a record key and its width with a catalogue column.
    p.fields = {{Field::character(kRut, 10), QStringLiteral("rut")},
                {Field::character(kBranch, 2), QStringLiteral("sucur_cl")},
                {Field::character(kName, 40), QStringLiteral("nombre_cl")}};
    p.nameField = kName;
    p.codeField = kRut;
    // One display column shows the padded RUT, the padded branch and the name, under a heading
    // aligned to those widths.
    p.columns = {{QStringLiteral("RUT        Suc Nombre"), 0, [](const Record& r) -> QString {
                      return r.padded(kRut) + u' ' + r.padded(kBranch) + u"  " + r.text(kName);
                  }}};
    p.legends = {
        {31, QStringLiteral("[") + QChar(console::glyph::ArrowLeft) +
                 QStringLiteral("] Seleccionar   [F8] Filtro")},
        {32, QStringLiteral("[Enter] Buscar    [INS] Agregar    [Control+Enter] Modificar")}};
    // In selection mode the chosen row's RUT and branch are pushed to the keyboard for the calling
    // field.
    p.handBack = [](console::Keyboard& kb, const Record& r) {
        common::SearchList::pushFields(kb, r, {kRut, kBranch});
    };
    // The text-form setting is read once, and both hooks use it for the whole life of the list.
    const bool textForm = usesTextForm(s);
    p.onAdd = [&](common::SearchList& list) {
        if (textForm) {
            Customer made;
            if (EDIT_CLIENTE(con, s, true, QString(), QString(), &made))
                list.appendRow({{kRut, made.rut}, {kBranch, made.branch}, {kName, made.name}});
            return;
        }
        // In the windowed form the out-arguments are filled only when a customer was written, and
        // only then is a row added.
        QString rut, branch, name;
        if (WIN_ORVANCLIENTES(s, QString(), QString(), &rut, &branch, &name))
            list.appendRow({{kRut, rut}, {kBranch, branch}, {kName, name}});
    };
    // Both editors report success through the name. An empty name leaves the row untouched. RUT
    // and branch are copied from the row itself, since the text form does not allow them to change
    // while editing.
    p.onModify = [&](common::SearchList& list, const Record& row) {
        QString name;
        if (textForm) {
            Customer changed;
            if (EDIT_CLIENTE(con, s, false, row.text(kRut), row.text(kBranch), &changed))
                name = changed.name;
        } else {
            WIN_ORVANCLIENTES(s, row.text(kRut), row.text(kBranch), nullptr, nullptr, &name);
        }
        if (!name.isEmpty())
            list.replaceCurrent(
                {{kRut, row.text(kRut)}, {kBranch, row.text(kBranch)}, {kName, name}});
    };
    p.keys[console::key::CtrlF6] = [&](common::SearchList&, const Record&) {
        common::HELP_SISTEMAS_VER(s, kScreen);
        return true;
    };
    p.keys[console::key::AltF6] = [&](common::SearchList&, const Record&) {
        common::HELP_SISTEMAS_CFG(s, kScreen);
        return true;
    };
    p.selecting = selection;
    common::runSearchList(con, s, std::move(p));
}

} // namespace customers
