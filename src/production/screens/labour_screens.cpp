/*
 * Provides console screens for the labour-costing catalogues: activities with their specifications
 * and each specification's points per work group, work groups with their bonus scale, and
 * difficulty grades. The ORVAN_ functions set up common::runSearchList with field definitions,
 * columns and key handlers, and these open the EDIT_ forms. Each form reads the current record,
 * runs a console::Form, asks for confirmation where needed, saves, and hands the saved record
 * back, so the search list can append or replace its row. The pick-list editors change their
 * in-memory vector and the displayed line only after a save succeeds. A ScopedScreen restores the
 * covered area on every return path.
 */
#include "production/screens/labour_screens.h"

#include "common/console/codepage.h"
#include "common/console/console.h"
#include "common/console/form.h"
#include "common/console/keys.h"
#include "common/console/memo_editor.h"
#include "common/console/pick_list.h"
#include "common/console/primitives.h"
#include "common/core/picture.h"
#include "common/screens/search_list.h"
#include "common/services/lookups.h"
#include "common/services/permission_names.h"
#include "common/services/permissions.h"
#include "products/screens/family_picker.h"

#include <QRegularExpression>

namespace production {

using console::attr;
namespace key = console::key;
using Reply = console::PickList::Reply;
using Params = common::SearchListParams;
using Record = Params::Record;
using Field = Params::Field;

namespace {

void writeAt(console::Console& con, int row, int col, const QString& text, console::Attr a) {
    con.write(row, col, text, a);
}

// These field names are shared by each search list's field definitions, its column builders and
// the rows passed back after an edit. A rename must change all of these uses together.
const QString kCode = QStringLiteral("CODIGO");
const QString kDescription = QStringLiteral("DESCRIP");
const QString kCurrency = QStringLiteral("MONEDA");
const QString kFactor = QStringLiteral("FACTOR");

// Builds the "[up][down]" key legend from the console's arrow glyphs, for use in the help lines.
QString arrows() {
    return QStringLiteral("[") + QChar(console::glyph::ArrowUp) + QStringLiteral("][") +
           QChar(console::glyph::ArrowDown) + QStringLiteral("]");
}

// Parses the picture again on every call and formats v with it.
QString pictured(const char* picture, double v) {
    return core::Picture::parse(QString::fromLatin1(picture)).formatNumber(v);
}

// Centres the text over the inclusive width right-left+1, using integer division. For example,
// left 50, right 98 and "Nuevo" give (49-5)/2 = 22, so the text starts at column 72.
void title(console::Console& con, int top, int left, int right, const QString& text) {
    writeAt(con, top, left + (right - left + 1 - int(text.size())) / 2, text, attr("+w/b"));
}

// The code and name widths, 3 and 30, match the header written in EDIT_ESPECIFICACIONES and the
// 30-character limit on the name field.
QString specLine(const Specification& sp) {
    return sp.code.leftJustified(3) + QLatin1Char(' ') + sp.name.leftJustified(30) +
           QLatin1Char(' ') + pictured("@E 999.99", sp.share);
}

// The group number, a space, the 40-wide name and another space take 45 columns. EDIT_PUNTAJES
// opens its in-place PUNTAJE field at left+1+45, so the two must change together.
QString pointsLine(const GroupPoints& p) {
    return QString::number(p.group).rightJustified(3) + QLatin1Char(' ') +
           p.groupName.leftJustified(40) + QLatin1Char(' ') +
           pictured("@E 99,999.99999", p.points) + QLatin1Char(' ') +
           pictured("@E 999.99", p.share) + QStringLiteral("  ") + p.grade;
}

// BROWPRIMAS edits a step in place with PUNTAJE at the line start and PRIMA nine columns to the
// right. This layout and those offsets must move together.
QString stepLine(const BonusStep& b) {
    return pictured("@E 999,999", b.points) + QStringLiteral("  ") +
           pictured("@E 999,999", b.bonus);
}

// A specification's form: the one typed and kept, or nothing.
std::optional<Specification> specificationForm(console::Console& con, common::Session& s,
                                               const QString& activity,
                                               const std::optional<Specification>& was) {
    const int top = 10, left = 50, bottom = 14, right = 98;
    // Saves the box area and restores it on any return, including when the form is cancelled.
    const console::ScopedScreen keep(con, top, left, bottom, right);
    console::BOX(con, top, left, bottom, right, attr("w/b"));
    title(con, top, left, right, was ? QStringLiteral("Edición") : QStringLiteral("Nuevo"));
    const Specification start = was.value_or(Specification{});
    console::Form form(con);
    // The code is editable only for a new specification. The check accepts a non-blank code that
    // EXISTE_ESPECIFICACION reports missing for this activity, so a code that already exists keeps
    // the form open.
    form.text(QStringLiteral("CODIGO"), top + 1, left + 2, QStringLiteral("Código :"),
              start.code.leftJustified(3, QLatin1Char(' '), true), QStringLiteral("@!"))
        .active(!was)
        .check([&](console::Form& f) {
            const QString c = f.text(QStringLiteral("CODIGO")).trimmed();
            return !c.isEmpty() && common::EXISTE_ESPECIFICACION(s, activity, c, true).missing();
        });
    form.text(QStringLiteral("NOMBRE"), top + 2, left + 2, QStringLiteral("Nombre :"),
              start.name.leftJustified(30, QLatin1Char(' '), true))
        .length(30)
        .check([](console::Form& f) { return !f.text(QStringLiteral("NOMBRE")).trimmed().isEmpty(); });
    // The share is a percentage, so the check keeps it between 0 and 100 inclusive.
    form.number(QStringLiteral("COSTO"), top + 3, left + 2, QStringLiteral("% Costo:"), start.share,
                QStringLiteral("@E 999.99"))
        .check([](console::Form& f) {
            const double v = f.number(QStringLiteral("COSTO"));
            return v >= 0 && v <= 100;
        });
    // Escaping, or leaving the form unchanged, returns nothing without asking for confirmation or
    // saving.
    if (!form.run() || !form.changed()) return std::nullopt;
    if (!s.ui().confirm(QStringLiteral("Confirma actualizar"), false)) return std::nullopt;
    Specification sp{form.text(QStringLiteral("CODIGO")).trimmed(),
                     form.text(QStringLiteral("NOMBRE")).trimmed(),
                     form.number(QStringLiteral("COSTO"))};
    // The last argument, true only when there was no previous specification, tells the save to
    // insert rather than update. A failed save returns nothing, so the caller's list keeps its old
    // entry.
    if (!saveSpecification(s, activity, sp, !was)) return std::nullopt;
    return sp;
}

} // namespace

std::optional<Activity> EDIT_ACTIVIDADES(console::Console& con, common::Session& s,
                                         const QString& code) {
    // A blank code means adding. When adding, the new code comes from GENCODIGO, and an empty
    // result there cancels the whole edit.
    const bool adding = code.trimmed().isEmpty();
    Activity a;
    if (adding) {
        a.code = products::GENCODIGO(con, s, true);
        if (a.code.isEmpty()) return std::nullopt;
    } else {
        // Returns nothing when the activity cannot be read, so no form is shown for it.
        const auto read = readActivity(s, code);
        if (!read) return std::nullopt;
        a = *read;
    }
    const int top = 8, left = 22, bottom = 15, right = 92;
    const console::ScopedScreen keep(con, top, left, bottom, right);
    console::BOX(con, top, left, bottom, right, attr("w/b"));
    title(con, top, left, right, adding ? QStringLiteral("<Agregar>") : QStringLiteral("<Modificar>"));
    // The code is written as plain text rather than a form field, so it can never be changed here.
    writeAt(con, top + 1, left + 2, QStringLiteral("Codigo: ") + a.code, attr("w/b"));
    console::DISPLINEA(con, top + 3, left, right, attr("w/b"));
    console::Form form(con);
    form.text(QStringLiteral("DESCRIPCION"), top + 2, left + 2, QStringLiteral("Descripción:"),
              a.description.leftJustified(50, QLatin1Char(' '), true))
        .length(50)
        .check([](console::Form& f) {
            return !f.text(QStringLiteral("DESCRIPCION")).trimmed().isEmpty();
        });
    form.text(QStringLiteral("UNIDAD"), top + 4, left + 2, QStringLiteral("U.Medida:"),
              a.unit.leftJustified(3, QLatin1Char(' '), true))
        .length(3)
        .check([](console::Form& f) { return !f.text(QStringLiteral("UNIDAD")).trimmed().isEmpty(); });
    // The check accepts only the value 3. Any other currency keeps the form open.
    form.number(QStringLiteral("MONEDA"), top + 5, left + 2, QStringLiteral("Moneda  :"), a.currency,
                QStringLiteral("9"))
        .check([](console::Form& f) { return f.number(QStringLiteral("MONEDA")) == 3; });
    form.number(QStringLiteral("COSTO"), top + 6, left + 2, QStringLiteral("Costo   :"), a.cost,
                QStringLiteral("@E 999,999,999.9999"));
    // A new activity is saved even if nothing was typed, because its code has already been
    // generated. An existing activity that was left unchanged returns nothing.
    if (!form.run() || (!adding && !form.changed())) return std::nullopt;
    if (!s.ui().confirm(QStringLiteral("Confirma actualizar"), false)) return std::nullopt;
    a.description = form.text(QStringLiteral("DESCRIPCION")).trimmed();
    a.unit = form.text(QStringLiteral("UNIDAD")).trimmed();
    a.currency = int(form.number(QStringLiteral("MONEDA")));
    a.cost = form.number(QStringLiteral("COSTO"));
    // The fields above are copied into a before saving. If the save fails, the caller still
    // receives nothing and keeps its row as it was.
    if (!saveActivity(s, a, adding)) return std::nullopt;
    s.ui().msgBox(adding ? QStringLiteral("Actividad agregada: ") + a.code
                         : QStringLiteral("Actividad actualizada"));
    return a;
}

void EDIT_PUNTAJES(console::Console& con, common::Session& s, const QString& activity,
                   const QString& specification) {
    // Nothing is shown when the points cannot be read.
    auto lines = readPoints(s, activity, specification);
    if (!lines) return;
    const int top = 20, left = 22, bottom = 34, right = 93;
    // Saves the whole screen, since the box and the message line written by MSG are both outside
    // any single region.
    const console::ScopedScreen keep(con);
    console::BOX(con, top, left, bottom, right, attr("w/b"));
    writeAt(con, top + 1, left + 1,
              QStringLiteral("Cod Grupo de trabajo                              Puntaje %Costo Dif"),
              attr("+w/b"));
    console::MSG(con, arrows() + QStringLiteral("   [Enter]Modificar   [Escape]Salir"));
    QStringList texts;
    for (const GroupPoints& p : *lines)
        texts << pointsLine(p);
    console::PickList list(con, top + 2, left + 1, bottom - 1, right - 1);
    list.lines(texts).colors(attr("w/b"), attr("+w/r"), attr("w/b"));
    list.handler([&](console::PickList& pl, const console::PickList::Event& e) {
        if (e.mode != console::PickList::Mode::Key) return Reply::Continue;
        // F12 closes at once. Esc closes only when sharesComplete accepts every group's current
        // share; otherwise it shows kSharesMessage and stays in the list.
        if (e.key == key::F12) return Reply::Close;
        if (e.key == key::Esc) {
            std::vector<double> shares;
            for (const GroupPoints& p : *lines)
                shares.push_back(p.share);
            if (sharesComplete(shares)) return Reply::Close;
            s.ui().msgBox(kSharesMessage);
            return Reply::Continue;
        }
        // Entry 0 means no line is current, so Enter does nothing there.
        if (e.key != key::Enter || e.entry == 0) return Reply::Continue;
        // Permission is checked on each edit. A user who may only view can still move through the
        // list.
        if (!common::SISTEMA_PERMITE(s, perm::acc_add_puntajes)) return Reply::Continue;
        // Entries are 1-based, so entry 1 is index 0 of lines.
        GroupPoints& p = (*lines)[std::size_t(e.entry - 1)];
        const int row = pl.screenRow(), col = left + 1 + 45;
        console::Form form(con);
        form.number(QStringLiteral("PUNTAJE"), row, col, QString(), p.points,
                    QStringLiteral("@E 99,999.99999"))
            .at(row, col);
        form.number(QStringLiteral("COSTO"), row, col + 16, QString(), p.share,
                    QStringLiteral("@E 999.99"))
            .at(row, col + 16)
            .check([](console::Form& f) {
                const double v = f.number(QStringLiteral("COSTO"));
                return v >= 0 && v <= 100;
            });
        // The grade must be non-blank and readable through readGrade. Otherwise the form shows
        // "Código no existe" and stays open.
        form.text(QStringLiteral("CXDIFICULTAD"), row, col + 24, QString(),
                  p.grade.leftJustified(2, QLatin1Char(' '), true), QStringLiteral("!!"))
            .at(row, col + 24)
            .check([&](console::Form& f) {
                const QString g = f.text(QStringLiteral("CXDIFICULTAD")).trimmed();
                if (!g.isEmpty() && readGrade(s, g)) return true;
                s.ui().msgBox(QStringLiteral("Código no existe"));
                return false;
            });
        if (!form.run() || !form.changed()) return Reply::Rebuild;
        // Edits a copy. p and the screen line change only after savePoints succeeds, so both keep
        // matching what is stored.
        GroupPoints typed = p;
        typed.points = form.number(QStringLiteral("PUNTAJE"));
        typed.share = form.number(QStringLiteral("COSTO"));
        typed.grade = form.text(QStringLiteral("CXDIFICULTAD")).trimmed();
        if (savePoints(s, activity, specification, typed)) {
            p = typed;
            pl.setLine(e.entry, pointsLine(p));
        }
        return Reply::Rebuild;
    });
    list.run();
}

void EDIT_ESPECIFICACIONES(console::Console& con, common::Session& s, const QString& activity) {
    auto specs = readSpecifications(s, activity);
    if (!specs) return;
    const int top = 2, left = 55, bottom = 29, right = 97;
    const console::ScopedScreen keep(con);
    console::BOX(con, top, left, bottom, right, attr("w/b"));
    title(con, top, left, right, QStringLiteral("<Especificaciones>"));
    writeAt(con, top + 1, left + 1, QStringLiteral("Cod Descripción                   % Costo"),
              attr("+w/b"));
    writeAt(con, bottom - 3, left + 2, QStringLiteral("[Enter] Puntajes"), attr("w/b"));
    writeAt(con, bottom - 2, left + 2, QStringLiteral("[Control+Enter] Editar"), attr("w/b"));
    writeAt(con, bottom - 1, left + 2, QStringLiteral("[Escape] Salir"), attr("w/b"));
    // Each pass builds a new pick list. Ins sets again so the list is rebuilt from a fresh read,
    // with the cursor on the new code.
    for (bool again = true; again;) {
        again = false;
        QStringList texts;
        for (const Specification& sp : *specs)
            texts << specLine(sp);
        // A blank placeholder line lets the list open with no specifications. Its entry maps to no
        // specification, so sp is null for it.
        if (texts.isEmpty()) texts << QString();
        console::PickList list(con, top + 2, left + 1, bottom - 4, right - 1);
        list.lines(texts).colors(attr("w/b"), attr("+w/r"), attr("w/b"));
        QString select;
        list.handler([&](console::PickList& pl, const console::PickList::Event& e) {
            // Empty-mode events are also handled so that Ins and Esc still work while the list has
            // no lines.
            if (e.mode != console::PickList::Mode::Key && e.mode != console::PickList::Mode::Empty)
                return Reply::Continue;
            // sp is null for the placeholder and for entry 0. The bounds test stops entry 1 of an
            // empty list from indexing specs.
            const Specification* sp =
                e.entry > 0 && std::size_t(e.entry) <= specs->size()
                    ? &(*specs)[std::size_t(e.entry - 1)]
                    : nullptr;
            if (e.key == key::F12) return Reply::Close;
            if (e.key == key::Esc) {
                std::vector<double> shares;
                for (const Specification& x : *specs)
                    shares.push_back(x.share);
                if (sharesComplete(shares)) return Reply::Close;
                s.ui().msgBox(kSharesMessage);
                return Reply::Continue;
            }
            // Enter opens the specification's points only with the viewing permission. It returns
            // Rebuild in either case.
            if (e.key == key::Enter && sp) {
                if (common::SISTEMA_PERMITE(s, perm::acc_ver_puntajes))
                    EDIT_PUNTAJES(con, s, activity, sp->code);
                return Reply::Rebuild;
            }
            // Ins adds a specification and Control+Enter edits the current one. Both require the
            // activity-adding permission.
            if (e.key == key::Ins || (e.key == key::CtrlEnter && sp)) {
                if (!common::SISTEMA_PERMITE(s, perm::acc_add_actividades)) return Reply::Continue;
                const bool adding = e.key == key::Ins;
                const auto typed = specificationForm(
                    con, s, activity, adding ? std::nullopt : std::optional<Specification>(*sp));
                if (!typed) return Reply::Rebuild;
                if (!adding) {
                    (*specs)[std::size_t(e.entry - 1)] = *typed;
                    pl.setLine(e.entry, specLine(*typed));
                    return Reply::Rebuild;
                }
                // After an add, the whole list is read again. If that read fails, the old list
                // stays, the new code is not found, and the cursor starts at entry 1.
                if (auto read = readSpecifications(s, activity)) *specs = std::move(*read);
                select = typed->code;
                again = true;
                return Reply::Close;
            }
            return Reply::Continue;
        });
        // Finds the 1-based position of the newly added code. With no code to find, the list
        // starts on its first entry.
        int start = 1;
        if (!select.isEmpty())
            for (std::size_t i = 0; i < specs->size(); ++i)
                if ((*specs)[i].code.trimmed() == select) start = int(i) + 1;
        list.run(start);
    }
}

void ORVAN_ACTIVIDADES(console::Console& con, common::Session& s, bool selection) {
    // Without the viewing permission nothing opens. Adding and modifying each check their own
    // permission separately.
    if (!common::SISTEMA_PERMITE(s, perm::acc_ver_actividades)) return;
    Params p(activityCatalogue(s));
    p.name = QStringLiteral("ACTIVIDADES");
    // Each pair links a work-table field to the catalogue column it is filled from.
    p.fields = {{Field::character(kCode, 9), QStringLiteral("codi_prod")},
                {Field::character(kDescription, 50), QStringLiteral("desc_prod")}};
    p.nameField = kDescription;
    p.codeField = kCode;
    p.frame = Params::Rect{4, 28, 33, 89};
    p.list = Params::Rect{5, 29, 27, 88};
    p.columns = {{QStringLiteral("Código    Nombre                        "), 0,
                  [](const Record& r) -> QString {
                      return r.padded(kCode) + QLatin1Char(' ') + r.text(kDescription);
                  }}};
    p.legends = {{31, arrows() + QStringLiteral("   [") + QChar(console::glyph::ArrowLeft) +
                          QStringLiteral("]Seleccionar   [F4]Especificaciones   [F8]Filtro")},
                 {32, QStringLiteral("[Enter] Buscar    [INS] Agregar    [Control+Enter] Modificar")}};
    p.selecting = selection;
    auto rowOf = [](const Activity& a) -> std::vector<common::SearchList::Assignment> {
        return {{kCode, a.code}, {kDescription, a.description}};
    };
    // Shared by the Ins handler and the Control+Enter handler below. The new activity is appended
    // only if EDIT_ACTIVIDADES returns it.
    auto add = [&](common::SearchList& list) {
        if (!common::SISTEMA_PERMITE(s, perm::acc_add_actividades)) return;
        if (const auto a = EDIT_ACTIVIDADES(con, s, QString())) list.appendRow(rowOf(*a));
    };
    p.onAdd = add;
    p.onModify = [&](common::SearchList& list, const Record& row) {
        if (!common::SISTEMA_PERMITE(s, perm::acc_add_actividades)) return;
        if (const auto a = EDIT_ACTIVIDADES(con, s, row.text(kCode))) list.replaceCurrent(rowOf(*a));
    };
    // On an empty list there is no row to modify, so Control+Enter adds instead. On a non-empty
    // list it returns false and leaves the key to the search list.
    p.keys[key::CtrlEnter] = [add](common::SearchList& list, const Record&) {
        if (!list.isEmpty()) return false;
        add(list);
        return true;
    };
    // Opens the specifications of the current row's activity, and only when the list has a row.
    p.keys[key::F4] = [&](common::SearchList& list, const Record& row) {
        if (!list.isEmpty()) EDIT_ESPECIFICACIONES(con, s, row.text(kCode));
        return true;
    };
    // Replaces the list with activities used in the last 60 days, counted from the session clock's
    // today. The table is cleared with zap before the found rows are appended. Declining the
    // confirmation or a failed read leaves the list as it was.
    p.keys[key::F12] = [&](common::SearchList& list, const Record&) {
        if (!s.ui().confirm(QStringLiteral("Buscar actividades utilizadas los ultimos 60 dias"),
                            false))
            return true;
        console::MSG(con, QStringLiteral("Buscando actividades..."));
        const auto used = activitiesUsedSince(s, s.clock().today().addDays(-60));
        if (!used) return true;
        s.ui().msgBox(QStringLiteral("Se han encontrado ") + QString::number(used->size()) +
                      QStringLiteral(" actividades"));
        core::WorkTable& t = list.table();
        t.zap();
        for (const Activity& a : *used)
            t.append(rowOf(a));
        list.redraw();
        return true;
    };
    common::runSearchList(con, s, std::move(p));
}

std::optional<WorkGroup> EDIT_GRUPO(console::Console& con, common::Session& s,
                                    const std::optional<WorkGroup>& group) {
    const bool adding = !group;
    WorkGroup g = group.value_or(WorkGroup{});
    const console::ScopedScreen keep(con);
    // The currencies beside the form.
    console::BOX(con, 13, 50, 25, 99, attr("w/b"));
    const QStringList currencies = currencyLines(s);
    // Writes at most 11 currency lines, rows 14 to 24, so they stay inside the box that spans rows
    // 13 to 25.
    for (int i = 0; i < currencies.size() && 14 + i < 25; ++i)
        writeAt(con, 14 + i, 52, currencies[i], attr("w/b"));
    const int top = 8, left = 22, bottom = 12, right = 92;
    console::BOX(con, top, left, bottom, right, attr("w/b"));
    title(con, top, left, right, adding ? QStringLiteral("<Agregar>") : QStringLiteral("<Modificar>"));
    console::Form form(con);
    // The code is typed only when adding and must not be zero. An existing group keeps its code.
    form.number(QStringLiteral("CODIGO"), top + 1, left + 2, QStringLiteral("Codigo:"), g.code,
                QStringLiteral("999"))
        .active(adding)
        .check([](console::Form& f) { return f.number(QStringLiteral("CODIGO")) != 0; });
    form.text(QStringLiteral("DESCRIPCION"), top + 2, left + 2, QStringLiteral("Descripción:"),
              g.name.leftJustified(40, QLatin1Char(' '), true))
        .length(40)
        .check([](console::Form& f) {
            return !f.text(QStringLiteral("DESCRIPCION")).trimmed().isEmpty();
        });
    // The currency must be non-zero and known to EXISTE_MONEDA.
    form.number(QStringLiteral("MONEDA"), top + 3, left + 2, QStringLiteral("Moneda:"), g.currency,
                QStringLiteral("999"))
        .check([&s](console::Form& f) {
            const int c = int(f.number(QStringLiteral("MONEDA")));
            return c != 0 && common::EXISTE_MONEDA(s, c, false, true).found();
        });
    // A code already taken goes back to the form with what was typed.
    for (;;) {
        if (!form.run() || !form.changed()) return std::nullopt;
        g.code = int(form.number(QStringLiteral("CODIGO")));
        g.name = form.text(QStringLiteral("DESCRIPCION")).trimmed();
        g.currency = int(form.number(QStringLiteral("MONEDA")));
        // A failed update of an existing group returns nothing. A failed insert runs the form
        // again with the values that were typed.
        if (saveWorkGroup(s, g, adding)) return g;
        if (!adding) return std::nullopt;
    }
}

void BROWPRIMAS(console::Console& con, common::Session& s, int group) {
    auto scale = readBonusScale(s, group);
    if (!scale) return;
    const int top = 2, left = 52, bottom = 34, right = 69;
    const console::ScopedScreen keep(con);
    console::BOX(con, top, left, bottom, right, attr("+gr/g"));
    writeAt(con, top + 1, left + 1, QStringLiteral("Puntaje  $ Prima"), attr("+gr/g"));
    console::MSG(con, arrows() + QStringLiteral("   [Enter] Modifica   [Ins] Nuevo   [Del] Elimina   "
                                                "[Escape] Cancela"));
    QStringList texts;
    for (const BonusStep& b : *scale)
        texts << stepLine(b);
    // Asks for one bonus step. In place, both fields sit on the current screen row without labels,
    // with PRIMA nine columns right of PUNTAJE. In the popup they are labelled and on two rows.
    // Both values must be non-zero and are stored as whole numbers.
    auto ask = [&](int row, int col, const BonusStep& start, bool inPlace) -> std::optional<BonusStep> {
        console::Form form(con);
        form.number(QStringLiteral("PUNTAJE"), row, col, inPlace ? QString() : QStringLiteral("Puntaje:"),
                    start.points, QStringLiteral("999999"))
            .check([](console::Form& f) { return f.number(QStringLiteral("PUNTAJE")) != 0; });
        form.number(QStringLiteral("PRIMA"), row + (inPlace ? 0 : 1), inPlace ? col + 9 : col,
                    inPlace ? QString() : QStringLiteral("Primas :"), start.bonus,
                    QStringLiteral("999999"))
            .check([](console::Form& f) { return f.number(QStringLiteral("PRIMA")) != 0; });
        if (inPlace) {
            form.field(QStringLiteral("PUNTAJE")).at(row, col);
            form.field(QStringLiteral("PRIMA")).at(row, col + 9);
        }
        if (!form.run() || !form.changed()) return std::nullopt;
        return BonusStep{int(form.number(QStringLiteral("PUNTAJE"))),
                         int(form.number(QStringLiteral("PRIMA")))};
    };
    console::PickList list(con, top + 3, left + 1, bottom - 1, right - 1);
    list.lines(texts).colors(attr("+gr/g"), attr("+w/r"), attr("+gr/g"));
    list.handler([&](console::PickList& pl, const console::PickList::Event& e) {
        // Empty-mode events are handled as well, so Ins can add the first step to an empty scale.
        if (e.mode != console::PickList::Mode::Key && e.mode != console::PickList::Mode::Empty)
            return Reply::Continue;
        if (e.key == key::Esc) return Reply::Close;
        if (e.key == key::Enter && e.entry > 0) {
            BonusStep& was = (*scale)[std::size_t(e.entry - 1)];
            const auto typed = ask(pl.screenRow(), left + 1, was, true);
            // The step as it was before the edit is passed along with the typed one. Only a
            // successful save updates the vector and the line.
            if (typed && saveBonusStep(s, group, was, *typed)) {
                was = *typed;
                pl.setLine(e.entry, stepLine(was));
            }
            return Reply::Rebuild;
        }
        if (e.key == key::Del && e.entry > 0) {
            // Copied, because the element is erased from the vector once the delete succeeds.
            const BonusStep was = (*scale)[std::size_t(e.entry - 1)];
            if (s.ui().confirm(QStringLiteral("Confirma eliminar"), false) &&
                deleteBonusStep(s, group, was)) {
                scale->erase(scale->begin() + (e.entry - 1));
                pl.removeLine(e.entry);
            }
            return Reply::Rebuild;
        }
        if (e.key == key::Ins) {
            std::optional<BonusStep> typed;
            {
                const console::ScopedScreen under(con, 15, 54, 18, 75);
                console::BOX(con, 15, 54, 18, 75, attr("w/b"));
                title(con, 15, 54, 75, QStringLiteral("<Nuevo>"));
                typed = ask(16, 56, BonusStep{}, false);
            }
            if (typed && saveBonusStep(s, group, std::nullopt, *typed)) {
                // Inserts before the first step with at least as many points, which keeps the
                // scale ascending. For example, with 100 and 500 a new 300 lands at index 1 and
                // becomes entry 2, and is made current there.
                std::size_t at = 0;
                while (at < scale->size() && (*scale)[at].points < typed->points)
                    ++at;
                scale->insert(scale->begin() + std::ptrdiff_t(at), *typed);
                pl.insertLine(int(at) + 1, stepLine(*typed));
                pl.setCurrent(int(at) + 1);
            }
            return Reply::Rebuild;
        }
        return Reply::Continue;
    });
    list.run();
}

void ORVAN_GRUPOS(console::Console& con, common::Session& s) {
    Params p(workGroupCatalogue());
    p.name = QStringLiteral("TABLAS");
    p.fields = {{Field::numeric(kCode, 3), QStringLiteral("codigo_tab")},
                {Field::character(kDescription, 40), QStringLiteral("nombre_tab")},
                {Field::character(kCurrency, 5), QStringLiteral("valor_tab")}};
    p.nameField = kDescription;
    p.codeField = kCode;
    p.frame = Params::Rect{4, 26, 33, 91};
    p.list = Params::Rect{5, 27, 27, 90};
    p.columns = {{QStringLiteral("Cód   Descripción                           Moneda"), 0,
                  [](const Record& r) -> QString {
                      return QString::number(qint64(r.number(kCode))).rightJustified(3) +
                             QLatin1Char(' ') + r.padded(kDescription) + QLatin1Char(' ') +
                             r.text(kCurrency).rightJustified(5);
                  }}};
    p.legends = {{31, arrows() + QStringLiteral("   [") + QChar(console::glyph::ArrowLeft) +
                          QStringLiteral("]Seleccionar   [F8]Filtro  [F9]Primas")},
                 {32, QStringLiteral("[Enter] Buscar    [INS] Agregar    [Control+Enter] Modificar")}};
    // Adds an ordering on the code when the list opens, so the groups are listed by code.
    p.onOpen = [](common::SearchList& list) {
        core::WorkTable& t = list.table();
        t.setOrder(t.addOrder({t.fieldsKey({kCode})}));
    };
    auto rowOf = [](const WorkGroup& g) -> std::vector<common::SearchList::Assignment> {
        // The code goes in as a number because CODIGO is a numeric field here. The currency goes
        // in as text in a five-character field.
        return {{kCode, double(g.code)}, {kDescription, g.name}, {kCurrency, QString::number(g.currency)}};
    };
    auto add = [&](common::SearchList& list) {
        if (const auto g = EDIT_GRUPO(con, s, std::nullopt)) list.appendRow(rowOf(*g));
    };
    p.onAdd = add;
    p.onModify = [&](common::SearchList& list, const Record& row) {
        // Rebuilds the group from the row. A currency text that is not a number gives 0, which the
        // form's check then rejects until a valid currency is typed.
        const WorkGroup was{int(row.number(kCode)), row.text(kDescription),
                            row.text(kCurrency).trimmed().toInt()};
        if (const auto g = EDIT_GRUPO(con, s, was)) list.replaceCurrent(rowOf(*g));
    };
    p.keys[key::CtrlEnter] = [add](common::SearchList& list, const Record&) {
        if (!list.isEmpty()) return false;
        add(list);
        return true;
    };
    // Opens the bonus scale of the current row's group, and only when the list has a row.
    p.keys[key::F9] = [&](common::SearchList& list, const Record& row) {
        if (!list.isEmpty()) BROWPRIMAS(con, s, int(row.number(kCode)));
        return true;
    };
    common::runSearchList(con, s, std::move(p));
}

std::optional<DifficultyGrade> EDIT_GRADOS(console::Console& con, common::Session& s,
                                           const QString& code, bool editable) {
    const bool adding = code.trimmed().isEmpty();
    DifficultyGrade g;
    if (!adding) {
        const auto read = readGrade(s, code);
        if (!read) return std::nullopt;
        g = *read;
    }
    const int top = 8, left = 32, bottom = 30, right = 92;
    const console::ScopedScreen keep(con);
    console::BOX(con, top, left, bottom, right, attr("w/b"));
    title(con, top, left, right, adding ? QStringLiteral("<Agregar>") : QStringLiteral("<Modificar>"));
    console::DISPLINEA(con, top + 4, left, right, attr("w/b"));
    writeAt(con, top + 5, left + 2, QStringLiteral("Observaciones:"), attr("w/b"));
    console::Form form(con);
    // The code must be exactly two characters and not already exist. It is typed only when adding
    // in an editable form.
    form.text(QStringLiteral("CODIGO"), top + 1, left + 2, QStringLiteral("Codigo:"),
              g.code.leftJustified(2, QLatin1Char(' '), true), QStringLiteral("!!"))
        .active(adding && editable)
        .check([&s](console::Form& f) {
            const QString c = f.text(QStringLiteral("CODIGO")).trimmed();
            if (c.size() != 2) return false;
            if (readGrade(s, c)) {
                s.ui().msgBox(QStringLiteral("Código ya existe"));
                return false;
            }
            return true;
        });
    form.text(QStringLiteral("DESCRIPCION"), top + 2, left + 2, QStringLiteral("Descripción:"),
              g.description.leftJustified(40, QLatin1Char(' '), true))
        .length(40)
        .check([](console::Form& f) {
            return !f.text(QStringLiteral("DESCRIPCION")).trimmed().isEmpty();
        });
    // A new grade starts with factor 1. Any factor must be greater than zero.
    form.number(QStringLiteral("FACTOR"), top + 3, left + 2, QStringLiteral("Factor dificultad:"),
                adding ? 1 : g.factor, QStringLiteral("@E 9999.9999"))
        .check([](console::Form& f) { return f.number(QStringLiteral("FACTOR")) > 0; });
    console::MemoEditor memo(con, top + 6, left + 1, bottom - 1, right - 1);
    memo.colors(attr("w/b"));
    // In read-only mode the form is only drawn and the remarks are shown without editing. The
    // function then always returns nothing.
    if (!editable) {
        form.draw();
        memo.readOnly(true).run(g.remarks);
        return std::nullopt;
    }
    if (!form.run()) return std::nullopt;
    console::MSG(con, QStringLiteral("[Control+W]Grabar    [Esc]Salir"));
    // The remarks are edited after the form. memo.run gives nothing when it is left without
    // saving, and the stored remarks are then kept.
    const std::optional<QString> remarks = memo.run(g.remarks);
    const bool remarksChanged = remarks && *remarks != g.remarks;
    // A new grade is always saved. An existing one is saved only if a field or the remarks
    // changed.
    if (!form.changed() && !remarksChanged && !adding) return std::nullopt;
    g.code = form.text(QStringLiteral("CODIGO")).trimmed();
    g.description = form.text(QStringLiteral("DESCRIPCION")).trimmed();
    g.factor = form.number(QStringLiteral("FACTOR"));
    if (remarks) g.remarks = *remarks;
    if (!saveGrade(s, g, adding)) return std::nullopt;
    return g;
}

void ORVAN_GRADOSDIFICULTAD(console::Console& con, common::Session& s, bool selection) {
    if (!common::SISTEMA_PERMITE(s, perm::acc_ver_grados_dificultad)) return;
    Params p(gradeCatalogue());
    p.name = QStringLiteral("GRADOS");
    p.fields = {{Field::character(kCode, 2), QStringLiteral("cod_dificultad")},
                {Field::character(kDescription, 40), QStringLiteral("des_dificultad")},
                {Field::numeric(kFactor, 9, 4), QStringLiteral("n_factor")}};
    p.nameField = kDescription;
    p.codeField = kCode;
    p.frame = Params::Rect{4, 26, 33, 91};
    p.list = Params::Rect{5, 27, 27, 90};
    p.columns = {{QStringLiteral("Cód   Descripcion                              Factor"), 0,
                  [](const Record& r) -> QString {
                      return r.padded(kCode) + QLatin1Char(' ') + r.padded(kDescription) +
                             QLatin1Char(' ') + pictured("@E 9999.9999", r.number(kFactor));
                  }}};
    p.legends = {{31, arrows() + QStringLiteral("   [Enter] Buscar/Seleccionar   [F8] Filtro")},
                 {32, QStringLiteral("[INS] Agregar    [Control+Enter] Modificar")}};
    p.selecting = selection;
    p.onOpen = [](common::SearchList& list) {
        core::WorkTable& t = list.table();
        t.setOrder(t.addOrder({t.fieldsKey({kCode})}));
    };
    // Redraws the title on the frame's top row at each draw, spanning the same columns as the
    // frame.
    p.onDraw = [&con](common::SearchList&) {
        title(con, 4, 26, 91, QStringLiteral("<Grados de dificultad>"));
    };
    auto rowOf = [](const DifficultyGrade& g) -> std::vector<common::SearchList::Assignment> {
        return {{kCode, g.code}, {kDescription, g.description}, {kFactor, g.factor}};
    };
    p.onAdd = [&](common::SearchList& list) {
        if (!common::SISTEMA_PERMITE(s, perm::acc_add_grados_dificultad)) return;
        if (const auto g = EDIT_GRADOS(con, s, QString(), true)) list.appendRow(rowOf(*g));
    };
    // Without the adding permission the grade opens read-only, and EDIT_GRADOS then returns
    // nothing, so the row is left as it is.
    p.onModify = [&](common::SearchList& list, const Record& row) {
        const bool editable =
            common::SISTEMA_PERMITE(s, perm::acc_add_grados_dificultad, QString(), false);
        if (const auto g = EDIT_GRADOS(con, s, row.text(kCode), editable))
            list.replaceCurrent(rowOf(*g));
    };
    // Selecting: Enter with nothing new typed hands the grade back.
    p.keys[key::Enter] = [](common::SearchList& list, const Record&) {
        // Returns false when not selecting, when the list is empty, or when new search text was
        // typed, leaving the key to the search list's own handling.
        if (!list.selecting() || list.isEmpty() || list.searchText() != list.lastSearch())
            return false;
        list.choose();
        return true;
    };
    common::runSearchList(con, s, std::move(p));
}

} // namespace production
