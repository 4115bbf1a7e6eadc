/*
 * Edits product formulas on the console and walks the formulas that depend on them. ORVAN_FORMULAS
 * asks for or takes a product and formula, then runs an Editor, a pick list over the formula's
 * items with one action per function key. Edits change an in-memory FormulaSheet that only F8
 * passes to saveFormula. Editors nest through Ctrl+Enter and the dependants list, and the static
 * Levels record tracks that nesting for the level tags and the Space window. FORMULAALTERNATIVA
 * browses dependant formulas recursively and creates an alternative only under a parent whose own
 * alternative was created.
 */
#include "products/screens/formulas_screen.h"

#include "common/console/codepage.h"
#include "common/console/form.h"
#include "common/console/keys.h"
#include "common/console/memo_editor.h"
#include "common/console/menu.h"
#include "common/console/pick_list.h"
#include "common/console/primitives.h"
#include "common/core/picture.h"
#include "common/core/text.h"
#include "common/screens/entries.h"
#include "common/services/lookups.h"
#include "common/services/permission_names.h"
#include "common/services/permissions.h"
#include "production/notices/notices.h"
#include "products/screens/cost_windows.h"
#include "products/screens/currencies_screen.h"
#include "products/services/formulas.h"

#include <algorithm>

namespace products {

using console::attr;
namespace key = console::key;

namespace {

// Shown when a product item would bring the edited formula back into its own tree.
const QString kCycle =
    QStringLiteral("ERROR: Producto contiene en su fórmula el producto que se edita");

const core::Picture& amountPicture() {
    static const core::Picture p = core::Picture::parse(QStringLiteral("@E 999,999.9999"));
    return p;
}

const core::Picture& totalPicture() {
    static const core::Picture p = core::Picture::parse(QStringLiteral("@E 999,999,999.9999"));
    return p;
}

QString arrows() {
    return QStringLiteral("[") + QChar(console::glyph::ArrowUp) + QStringLiteral("][") +
           QChar(console::glyph::ArrowDown) + QStringLiteral("]");
}

// The nesting of open editors: the level and one line per open level.
struct Levels {
    int level = 0;
    QStringList lines;
};
// One static instance, so every nested editor and the dependants list share the same level and
// lines.
Levels& levels() {
    static Levels l;
    return l;
}

// The currency array of the cost calculation: read on the first use of the run.
const CurrencyArray& runRates(common::Session& s) {
    // Filled by the first call and reused by every later one without reading again; an editor's F9
    // overrides never touch it.
    static std::optional<CurrencyArray> rates;
    if (!rates) rates = MONEDAS(s);
    return *rates;
}

QString itemLine(const FormulaItem& i, const CurrencyArray& rates) {
    // A blank item, the placeholder of an emptied formula, shows as an empty line.
    if (i.isBlank()) return QString();
    // Fixed-width fields under drawFrame's heading: two-digit order, kind, code in 9, formula in
    // 3, "*" for an inactive item, name in 47, unit in 3, then consumption and line cost in the
    // amount picture.
    return QString::number(i.order).rightJustified(2, QLatin1Char('0')) + QLatin1Char(' ') +
           i.kind() + QLatin1Char(' ') + i.code.leftJustified(9, QLatin1Char(' '), true) +
           QLatin1Char(' ') + i.formula.leftJustified(3, QLatin1Char(' '), true) +
           (i.active ? QLatin1Char(' ') : QLatin1Char('*')) +
           i.name.leftJustified(47, QLatin1Char(' '), true) + QLatin1Char(' ') +
           i.unit.leftJustified(3, QLatin1Char(' '), true) + QLatin1Char(' ') +
           amountPicture().formatNumber(i.consumption) + QLatin1Char(' ') +
           amountPicture().formatNumber(lineCost(i, rates));
}

// Shows a message and refuses the field.
bool refuse(common::Session& s, const QString& message) {
    // Returning false lets a field check give its reason and refuse in one call.
    s.ui().msgBox(message);
    return false;
}

QString levelTag(int level) {
    return QStringLiteral("(") + QString::number(level) + QStringLiteral(")");
}

// The box of a list of dependants (heading, separator and the foot with the Enter action);
// their lines.
QStringList dependantsBox(console::Console& con, int top, int left, int bottom, int right,
                          const QString& enterAction, const std::vector<Dependant>& deps) {
    const console::Attr frame = attr("w/b");
    console::BOX(con, top, left, bottom, right, frame);
    con.write(top + 1, left + 1, QStringLiteral("Código    Frm Descripción"), frame);
    console::DISPLINEA(con, top + 2, left, right, frame);
    con.write(bottom, left + 2,
              QString(QStringLiteral("< ") + arrows() + QStringLiteral("  [Enter]") + enterAction +
                      QStringLiteral("  [Escape]Salir >")),
              frame);
    QStringList lines;
    // Lines follow deps' order, so entry n is deps[n - 1].
    for (const Dependant& d : deps)
        lines << d.code.leftJustified(9) + QLatin1Char(' ') + d.formula.leftJustified(3) +
                     QLatin1Char(' ') + d.description;
    return lines;
}

// The item dialog; the item as the database gives it, or nothing after Esc or without change.
std::optional<FormulaItem> itemDialog(console::Console& con, common::Session& s,
                                      const FormulaItem& start, bool adding,
                                      const FormulaSheet& master, const CurrencyArray& rates) {
    const int top = 14, left = 28, bottom = 25, right = 98;
    const console::ScopedScreen keep(con, top, left, bottom, right);
    const console::ColorSet colours = con.colors();
    con.setColor(u"w/b,+w/r,,,+w/b");
    console::BOX(con, top, left, bottom, right);
    con.write(top, left + 2, adding ? QStringLiteral("<Nuevo>") : QStringLiteral("<Edición>"),
              attr("+w/b"));
    const QStringList kinds{QStringLiteral("Insumo   "), QStringLiteral("Producto "),
                            QStringLiteral("Actividad")};
    console::LightBarMenu menu;
    for (int i = 0; i < 3; ++i)
        menu.prompt(top + 1, left + 2 + i * 12, kinds[i]);
    // Preselects the kind: a "P" item is a product, a code starting with '9' an activity, anything
    // else an input.
    const int preset = start.type == QLatin1String("P")              ? 2
                       : start.code.startsWith(QLatin1Char('9'))      ? 3
                                                                      : 1;
    const int kind = menu.run(con, preset);
    // 0 from the menu means Esc; colours are restored by hand because ScopedScreen brings back
    // only the screen.
    if (kind == 0) {
        con.setColors(colours);
        return std::nullopt;
    }
    // Only kind 2 asks for a formula and is stored as "P"; inputs and activities (kinds 1 and 3)
    // are both stored as "I".
    const bool product = kind == 2;
    const int label = left + 2;
    const int nameCol = left + 24;
    console::Form form(con);
    const QString codeLabel = kind == 1   ? QStringLiteral("Insumo   :")
                              : product   ? QStringLiteral("Producto :")
                                          : QStringLiteral("Actividad:");
    form.text(QStringLiteral("CODIGO"), top + 3, label, codeLabel,
              start.code.leftJustified(9, QLatin1Char(' '), true), QStringLiteral("@!"))
        .length(9)
        .check([&, product](console::Form& f) {
            const QString code = f.text(QStringLiteral("CODIGO")).trimmed();
            if (code.isEmpty()) return refuse(s, QStringLiteral("Código no existe"));
            if (product) {
                // A formula cannot contain its own product.
                if (code == master.code.trimmed())
                    return refuse(
                        s, QStringLiteral("ERROR: No se puede asignar este producto"));
                // A failed lookup refuses the field with no message here.
                if (!common::EXISTE_PRODUCTO(s, code, false, true).found()) return false;
                // The name is written beside the field once the code is accepted, padded to the
                // box edge to clear what was there.
                con.write(top + 3, nameCol,
                          common::NOMBRE_PRODUCTO(s, code).leftJustified(right - nameCol, u' ',
                                                                         true));
                return true;
            }
            if (!common::EXISTE_INSUMO(s, code, false, true).found()) return false;
            con.write(top + 3, nameCol,
                      core::fitColumn(common::NOMBRE_INSUMO(s, code), right - nameCol).text);
            return true;
        });
    if (product)
        form.text(QStringLiteral("FORMULA"), top + 4, label, QStringLiteral("Fórmula  :"),
                  start.formula.leftJustified(3, QLatin1Char(' '), true), QStringLiteral("@!"))
            .length(3)
            .check([&](console::Form& f) {
                const QString code = f.text(QStringLiteral("CODIGO")).trimmed();
                const QString formula = f.text(QStringLiteral("FORMULA"));
                if (!common::EXISTE_FORMULA(s, code, formula, false, true).found()) return false;
                // A product whose own tree holds the edited one would make a cycle.
                const std::optional<bool> cycle =
                    treeContains(s, formulaKey(code, formula), master.key());
                // A failed tree read refuses the field like a cycle, but without the message.
                if (!cycle) return false;
                if (*cycle) return refuse(s, kCycle);
                con.write(top + 4, nameCol,
                          core::fitColumn(common::NOMBRE_FORMULA(s, code, formula), right - nameCol)
                              .text);
                return true;
            });
    form.number(QStringLiteral("CONSUMO"), top + 6, label, QStringLiteral("Consumo  :"),
                start.consumption, QStringLiteral("@E 999,999.9999"));
    console::DISPLINEA(con, top + 8, left, right);
    form.number(QStringLiteral("ORDEN"), top + 9, label,
                QStringLiteral("Orden dentro de la fórmula :"), start.order, QStringLiteral("99"))
        .check([](console::Form& f) { return f.number(QStringLiteral("ORDEN")) >= 0; });
    const bool ended = form.run();
    con.setColors(colours);
    const QString type = product ? QStringLiteral("P") : QStringLiteral("I");
    // Nothing is returned when Esc ends the form or when neither a field nor the kind changed;
    // switching kind alone counts as a change.
    if (!ended || (!form.changed() && type == start.type)) return std::nullopt;
    FormulaItem item = start;
    item.type = type;
    item.code = form.text(QStringLiteral("CODIGO")).trimmed();
    // Only products keep a formula; inputs and activities store an empty one.
    item.formula = product ? form.text(QStringLiteral("FORMULA")) : QString();
    item.consumption = form.number(QStringLiteral("CONSUMO"));
    item.order = int(form.number(QStringLiteral("ORDEN")));
    // completeItem fills in the rest from the database and the rates, and its result is what the
    // dialog returns.
    return completeItem(s, item, rates);
}

// One formula's editor: it loads the formula into m_sheet, lists the items sorted by order and
// sends each key to onKey. Changes stay in m_sheet until F8. m_reload and m_leave are flags that
// onKey's helpers set and the list handler acts on once the key is done.
class Editor {
public:
    Editor(console::Console& con, common::Session& s, const QString& code, const QString& formula)
        : m_con(con), m_s(s), m_code(code.trimmed()), m_formula(formula) {}

    // Runs the editor; false when it could not be read.
    bool run();

private:
    bool load();
    void drawFrame();
    void drawTotal();
    void refresh(console::PickList& list, int touched);
    console::PickList::Reply onKey(console::PickList& list, int k, int entry);
    bool mayEdit() { return common::SISTEMA_PERMITE(m_s, perm::acc_edit_formulas); }
    void editItem(console::PickList& list, int entry, bool adding);
    void deleteItem(console::PickList& list, int entry);
    void procedure();
    void standard();
    void activeSwitch();
    void updateCost();
    bool save();
    void alternative();
    void dependantsList();
    void nested(const FormulaItem& item);
    void showLevels();

    console::Console& m_con;
    common::Session& m_s;
    QString m_code;
    QString m_formula;
    QString m_unit;
    // The editor's own copy of the rates: F9 overrides apply to it and so to the shown line costs,
    // the total and F7's cost write, but not to load or save, which use runRates.
    CurrencyArray m_rates;
    FormulaSheet m_sheet;
    // Set by save when saveFormula reports Stale; the handler then reloads and redraws from the
    // first item.
    bool m_reload = false;
    // Set after a successful F8 save; the handler then closes the list.
    bool m_leave = false;
};

bool Editor::load() {
    // Items are costed with the run-wide rates, not with m_rates.
    std::optional<FormulaSheet> sheet = loadFormula(m_s, m_code, m_formula, runRates(m_s));
    if (!sheet) return false;
    m_sheet = std::move(*sheet);
    if (m_sheet.inactiveItems)
        m_s.ui().msgBox(QStringLiteral("ATENCION: Fórmula contiene productos y/o insumos "
                                               "no activos en el sistema (*)"));
    return true;
}

void Editor::drawFrame() {
    const int level = levels().level;
    console::BOX(m_con, 8, 1, 30, 98);
    // The level tag appears only on nested editors (level above 1).
    if (level > 1) m_con.write(8, 4, levelTag(level), attr("+w/r"));
    // At the top right, clear of the corner.
    m_con.write(8, 92, arrows());
    m_con.write(9, 2,
                QStringLiteral("Nº T Código    Frm Descripción                                     "
                               "Uni      Consumo        Costo"));
    console::DISPLINEA(m_con, 10, 1, 98);
    console::BOX(m_con, 31, 78, 35, 98);
    m_con.write(34, 80, QString(QStringLiteral("unidad: ") + m_unit));
    // From the first column: the longest help line (78 characters) ends just left of the cost
    // box.
    m_con.write(31, 0,
                QStringLiteral("[F2]Procedimiento  [F3]Estandard  [F4]Log  [F5]Activo  "
                               "[F6]Costos"));
    m_con.write(32, 0,
                QStringLiteral("[F7]Actualiza Costo  [F8]Grabar  [F9]Monedas  "
                               "[F10]Dependencias"));
    m_con.write(33, 0,
                QStringLiteral("[F11]Ver fórmula  [F12]Grabar Alternativa  [Enter]Edición  "
                               "[Ins]Agregar"));
    m_con.write(34, 0,
                QStringLiteral("[Del]Eliminar  [Control+Enter]SubFormulas  "
                               "[Espacio]Ver Niveles  [Escape]Salir"));
    drawTotal();
}

void Editor::drawTotal() {
    // The total uses m_rates, so it follows any F9 overrides.
    const QString total = totalPicture().formatNumber(totalCost(m_sheet, m_rates));
    m_con.write(32, 80, QString(QStringLiteral("$ ") + total));
}

void Editor::refresh(console::PickList& list, int touched) {
    // A stable sort, so items with the same order keep their relative places across refreshes.
    std::stable_sort(m_sheet.items.begin(), m_sheet.items.end(),
                     [](const FormulaItem& a, const FormulaItem& b) { return a.order < b.order; });
    QStringList lines;
    for (const FormulaItem& i : m_sheet.items)
        lines << itemLine(i, m_rates);
    list.lines(lines);
    // The highlight returns to the touched entry, held between 1 and the line count; entry 5 after
    // deleting the last of five items lands on 4.
    list.setCurrent(std::clamp(touched, 1, int(lines.size())));
    drawTotal();
}

bool Editor::run() {
    // A fresh copy on each run, so rates overridden with F9 last only for this editor.
    m_rates = MONEDAS(m_s);
    if (!common::PRODUCTO_ACTIVO(m_s, m_code, m_formula, true)) {
        // Told; the editor opens anyway.
    }
    m_unit = common::UNIDAD_MEDIDA(m_s, QStringLiteral("P"), m_code, m_formula);
    if (!load()) return false;
    const console::ScopedScreen keep(m_con);
    drawFrame();
    console::PickList list(m_con, 11, 2, 29, 97);
    list.colors(attr("w/b"), attr("+w/r"), attr("w/b"));
    refresh(list, 1);
    list.handler([&](console::PickList& pl, const console::PickList::Event& e) {
        using Reply = console::PickList::Reply;
        // Empty events still reach onKey, so Ins works when the list has no lines.
        if (e.mode != console::PickList::Mode::Key && e.mode != console::PickList::Mode::Empty)
            return Reply::Continue;
        const Reply r = onKey(pl, e.key, e.entry);
        // A stale save is handled after the key: if the reload fails the editor closes.
        if (m_reload) {
            m_reload = false;
            if (!load()) return Reply::Close;
            refresh(pl, 1);
            return Reply::Rebuild;
        }
        return m_leave ? Reply::Close : r;
    });
    list.run();
    return true;
}

console::PickList::Reply Editor::onKey(console::PickList& list, int k, int entry) {
    using Reply = console::PickList::Reply;
    const int index = entry - 1;
    // current is null when entry is 0 or past the items; each case below checks it before use.
    const FormulaItem* current =
        index >= 0 && index < int(m_sheet.items.size()) ? &m_sheet.items[std::size_t(index)]
                                                        : nullptr;
    switch (k) {
    case key::Esc:
        // Esc asks only when the sheet has unsaved changes; declining keeps the editor open.
        if (m_sheet.changed &&
            !console::CONFIRMA(m_con, QStringLiteral(
                                          "Existen cambios - Desea salir descartando los cambios")))
            return Reply::Continue;
        return Reply::Close;
    case key::Space:
        showLevels();
        return Reply::Continue;
    case key::CtrlEnter:
        // A product item opens its formula in a nested editor; the list is redrawn because its
        // cost may have changed.
        if (current && current->type == QLatin1String("P")) {
            nested(*current);
            refresh(list, entry);
            return Reply::Rebuild;
        }
        // On an input that is not an activity it shows the folio and period of the input's
        // document, if inputFolio finds one; the period's first two characters give the month.
        if (current && current->type == QLatin1String("I") &&
            !current->code.startsWith(QLatin1Char('9'))) {
            if (const auto f = inputFolio(m_s, current->code)) {
                const int month = f->period.left(2).toInt();
                m_s.ui().msgBox(QStringLiteral("Documento con el folio Nº ") +
                                            QString::number(f->folio) + QStringLiteral(" (") +
                                            core::MES(month) + QStringLiteral("/") +
                                            f->period.mid(2) + QStringLiteral(")"));
            }
        }
        return Reply::Continue;
    case key::Enter:
    case key::Ins:
        if (!mayEdit()) return Reply::Continue;
        // Enter on a blank line, or with no current item, adds like Ins.
        editItem(list, entry, k == key::Ins || !current || current->isBlank());
        return Reply::Rebuild;
    case key::Del:
        // The blank placeholder line is never deleted.
        if (!mayEdit() || !current || current->isBlank()) return Reply::Continue;
        deleteItem(list, entry);
        return Reply::Rebuild;
    case key::F2:
        if (mayEdit()) procedure();
        return Reply::Continue;
    case key::F3:
        // F3 writes straight away, outside the sheet and its F8 save.
        if (mayEdit() &&
            console::CONFIRMA(m_con, QStringLiteral("Desea registrar esta fórmula como estandard")))
            markStandard(m_s, m_code, m_formula);
        return Reply::Continue;
    case key::F5:
        if (mayEdit()) activeSwitch();
        return Reply::Continue;
    case key::F6:
        if (current && current->type == QLatin1String("P"))
            m_s.ui().msgBox(QStringLiteral("OPCION NO DISPONIBLE"));
        else if (current && current->type == QLatin1String("I"))
            LOG_COSTOSINSUMOS(m_s, current->code);
        return Reply::Continue;
    case key::F7:
        updateCost();
        return Reply::Continue;
    case key::F8:
        // A successful save closes the editor through m_leave; a stale one has already set
        // m_reload inside save.
        if (mayEdit() && save()) m_leave = true;
        return Reply::Continue;
    case key::F9:
        // The override box redraws the list after each change, and once more after it closes.
        VERMONEDAS(m_con, m_rates, [&] { refresh(list, list.current()); });
        refresh(list, list.current());
        return Reply::Rebuild;
    case key::F10:
        dependantsList();
        return Reply::Continue;
    case key::F12:
        if (mayEdit()) alternative();
        return Reply::Continue;
    default:
        return Reply::Continue;
    }
}

void Editor::editItem(console::PickList& list, int entry, bool adding) {
    FormulaItem start;
    if (adding) {
        // A new item's order is one past the item count.
        start.order = int(m_sheet.items.size()) + 1;
    } else {
        start = m_sheet.items[std::size_t(entry - 1)];
    }
    const std::optional<FormulaItem> item =
        itemDialog(m_con, m_s, start, adding, m_sheet, m_rates);
    if (!item) return;
    m_sheet.changed = true;
    int touched = entry;
    if (adding) {
        // A new item takes the place of the blank line of an empty formula.
        std::erase_if(m_sheet.items, [](const FormulaItem& i) { return i.isBlank(); });
        m_sheet.items.push_back(*item);
        // push_back puts the item last before refresh sorts by order; touched follows that
        // position.
        touched = int(m_sheet.items.size());
    } else {
        m_sheet.items[std::size_t(entry - 1)] = *item;
    }
    refresh(list, touched);
}

void Editor::deleteItem(console::PickList& list, int entry) {
    if (!console::CONFIRMA(m_con, QStringLiteral("Confirma eliminar"))) return;
    const FormulaItem gone = m_sheet.items[std::size_t(entry - 1)];
    // Only items with a stored record (record != 0) are kept in m_sheet.deleted with the sheet;
    // unsaved new items are simply dropped.
    if (gone.record != 0) m_sheet.deleted.push_back(gone);
    m_sheet.items.erase(m_sheet.items.begin() + (entry - 1));
    // An emptied formula keeps one blank item, so the list always has a line.
    if (m_sheet.items.empty()) m_sheet.items.emplace_back();
    m_sheet.changed = true;
    refresh(list, entry);
}

void Editor::procedure() {
    const std::optional<QString> text = readProcedure(m_s, m_code, m_formula);
    if (!text) return;
    const console::ScopedScreen keep(m_con);
    m_con.clear(10, 0, 34, 99);
    m_con.write(10, 35, QStringLiteral("- Procedimiento de producción -"), attr("+w/b"));
    console::MSG(m_con, QStringLiteral("Ingrese o modifique procedimiento de producción   "
                                       "[Control+W] Grabar   [Escape] Cancela"));
    console::MemoEditor memo(m_con, 11, 0, 32, 99);
    const std::optional<QString> typed = memo.run(*text);
    // Written only when the memo ended with text different from what was read; Esc or unchanged
    // text writes nothing.
    if (typed && *typed != *text) writeProcedure(m_s, m_code, m_formula, *typed);
}

void Editor::activeSwitch() {
    const std::optional<bool> active = productActive(m_s, m_code, m_formula);
    if (!active) return;
    if (*active) {
        if (console::CONFIRMA(m_con,
                              QStringLiteral("Desea marcar este producto como << NO ACTIVO >>")))
            setProductActive(m_s, m_code, m_formula, false);
    } else if (console::CONFIRMA(m_con,
                                 QStringLiteral("Desea marcar este producto como << ACTIVO >>"))) {
        setProductActive(m_s, m_code, m_formula, true);
    }
}

void Editor::updateCost() {
    // Writing the cost needs PASSROOT and a confirmation, and it writes the total under the
    // editor's rates, overrides included.
    if (!console::PASSROOT(m_con, m_s)) return;
    if (!console::CONFIRMA(m_con, QStringLiteral("Confirma actualizar costo ?"))) return;
    if (writeProductCost(m_s, m_code, m_formula, totalCost(m_sheet, m_rates)))
        m_s.ui().msgBox(QStringLiteral("Costo actualizado OK"));
}

bool Editor::save() {
    const FormulaWrite w = saveFormula(m_s, m_sheet, runRates(m_s));
    // On Stale the list handler reloads after this key.
    if (w == FormulaWrite::Stale) m_reload = true;
    return w == FormulaWrite::Done;
}

void Editor::alternative() {
    // An alternative is stored only from a sheet that has changed.
    if (!m_sheet.changed) {
        m_s.ui().msgBox(QStringLiteral("No se registran modificaciones"));
        return;
    }
    const std::optional<double> weight = productWeight(m_s, m_code, m_formula);
    if (!weight) return;
    const int top = 12, left = 25, bottom = 17, right = 85;
    QString code;
    QString observation;
    double peso = 0;
    {
        const console::ScopedScreen keep(m_con, top, left, bottom, right);
        const console::ColorSet colours = m_con.colors();
        m_con.setColor(u"w/b,+w/r,,,+w/b");
        console::BOX(m_con, top, left, bottom, right);
        m_con.write(top, left + 2, QStringLiteral("Grabar fórmula alternativa"), attr("+w/b"));
        console::Form form(m_con);
        form.text(QStringLiteral("CODIGO"), top + 1, left + 2, QStringLiteral("Código: "),
                  QStringLiteral("   "), QStringLiteral("!!!"))
            .check([&](console::Form& f) {
                // The new code is accepted only when this product has no formula under it yet.
                return common::EXISTE_FORMULA(m_s, m_code, f.text(QStringLiteral("CODIGO")), true,
                                              false) == common::Lookup::Missing;
            });
        form.number(QStringLiteral("PESO"), top + 2, left + 2, QStringLiteral("peso"), *weight,
                    QStringLiteral("@E 9,999,999.99"))
            .check([](console::Form& f) { return f.number(QStringLiteral("PESO")) >= 0; });
        form.text(QStringLiteral("OBSERV"), top + 3, left + 2, QStringLiteral("Observaciones:"),
                  QString(40, u' '))
            .length(40)
            .check([](console::Form& f) {
                return !f.text(QStringLiteral("OBSERV")).trimmed().isEmpty();
            });
        const bool ended = form.run();
        m_con.setColors(colours);
        // Esc or a declined confirmation leaves with nothing written.
        if (!ended || !console::CONFIRMA(m_con, QStringLiteral("Confirma grabar nueva fórmula")))
            return;
        code = form.text(QStringLiteral("CODIGO"));
        observation = form.text(QStringLiteral("OBSERV")).trimmed();
        peso = form.number(QStringLiteral("PESO"));
    }
    if (saveAlternative(m_s, m_sheet, code, peso, observation, runRates(m_s)) !=
        FormulaWrite::Done)
        return;
    // The notice is offered once the new formula is stored.
    if (finishedProductFamily(m_s, m_code) &&
        console::CONFIRMA(m_con, QStringLiteral("Desea enviar mail anunciando nueva formula")))
        production::MAILNUEVAFORMULA(m_s, m_code, code, common::NOMBRE_PRODUCTO(m_s, m_code), observation);
    // After that, the dependants of the old formula are offered alternatives of their own, with
    // this one marked as created and the depth restarted.
    FORMULAALTERNATIVA(m_con, m_s, m_code, m_formula, code, observation, true, true);
}

void Editor::dependantsList() {
    const std::optional<std::vector<Dependant>> deps = dependants(m_s, m_code, m_formula);
    if (!deps) return;
    if (deps->empty()) {
        m_s.ui().msgBox(QStringLiteral("No existen otras fórmulas que dependan de esta"));
        return;
    }
    const int top = 8, left = 21, bottom = 33, right = 86;
    const console::ScopedScreen keep(m_con, top, left, bottom, right);
    const console::Attr frame = attr("w/b");
    const QStringList lines =
        dependantsBox(m_con, top, left, bottom, right, QStringLiteral("Fórmula"), *deps);
    console::PickList list(m_con, top + 3, left + 1, bottom - 1, right - 1);
    list.lines(lines).colors(frame, attr("+w/r"), frame);
    list.handler([&](console::PickList&, const console::PickList::Event& e) {
        using Reply = console::PickList::Reply;
        if (e.key == key::Esc) return Reply::Close;
        if (e.key == key::Enter && e.entry > 0) {
            const Dependant& d = (*deps)[std::size_t(e.entry - 1)];
            // A new top level; this editor's levels come back after it.
            const Levels mine = levels();
            // restart true resets the shared levels for the dependant's editor.
            ORVAN_FORMULAS(m_con, m_s, d.code, d.formula, true);
            levels() = mine;
            return Reply::Rebuild;
        }
        return Reply::Continue;
    });
    list.run();
}

void Editor::nested(const FormulaItem& item) {
    // restart false keeps the levels, so the nested editor's tag shows one level more.
    ORVAN_FORMULAS(m_con, m_s, item.code, item.formula, false);
    // The sub-formula may have changed: its cost again.
    for (FormulaItem& i : m_sheet.items)
        if (i.type == QLatin1String("P") && i.key() == item.key())
            if (const std::optional<double> cost = CALCULACOSTO(m_s, i.code, i.formula, false,
                                                                runRates(m_s)))
                i.unitCost = *cost;
}

void Editor::showLevels() {
    // The box grows with the number of levels up to row 33; three levels give rows 12 to 17, with
    // lines on 13 to 15.
    const int top = 12, left = 20, bottom = std::min(33, top + 2 + int(levels().lines.size()));
    const console::ScopedScreen keep(m_con, top, left, bottom, 90);
    console::BOX(m_con, top, left, bottom, 90, attr("w/b"));
    m_con.write(top, left + 2, QStringLiteral("Nivel"), attr("+w/b"));
    // Lines are cut to the box's 69 inner columns and stop above the bottom border.
    for (int i = 0; i < levels().lines.size() && top + 1 + i < bottom; ++i)
        m_con.write(top + 1 + i, left + 1, levels().lines[i].left(90 - left - 1), attr("w/b"));
    // Any key closes the window.
    m_con.inkey();
}

} // namespace

std::optional<double> runCost(common::Session& s, const QString& code, const QString& formula,
                              bool strict) {
    // Uses the run-wide rates, never an editor's overrides.
    return CALCULACOSTO(s, code, formula, strict, runRates(s));
}

void ORVAN_FORMULAS(console::Console& con, common::Session& s, const QString& code,
                    const QString& formula, bool restart) {
    if (!common::SISTEMA_PERMITE(s, perm::acc_ver_formulas)) return;
    Levels& lv = levels();
    // restart begins a fresh nesting, as the dependants list does; otherwise this call sits one
    // level below its caller.
    if (restart) {
        lv.level = 0;
        lv.lines.clear();
    }
    ++lv.level;
    const console::ScopedScreen keep(con);
    // With a code given, the header is shown and one editor runs before the loop ends; without
    // one, the loop keeps asking until Esc.
    const bool given = !code.trimmed().isEmpty();
    QString c = code.trimmed();
    QString f = formula;
    for (;;) {
        console::TITULO(con, QStringLiteral("Especificación de fórmulas"));
        console::BOX(con, 3, 15, 6, 86);
        con.write(3, 80, levelTag(lv.level), lv.level > 1 ? attr("+w/r") : con.standard());
        if (given) {
            // An unknown formula ends the loop at once with no editor.
            if (!common::EXISTE_FORMULA(s, c, f, false, true).found()) break;
            // Each line ends at the box's inside (column 85); a long name is cut there.
            const auto line = [](const QString& text) { return core::fitColumn(text, 69).text; };
            con.write(4, 17,
                      line(QStringLiteral("Producto: ") + c + QLatin1Char(' ') +
                           common::NOMBRE_PRODUCTO(s, c)));
            con.write(5, 17,
                      line(QStringLiteral("Fórmula : ") + f.leftJustified(3) + QLatin1Char(' ') +
                           common::NOMBRE_FORMULA(s, c, f)));
        } else {
            console::Form form(con);
            form.text(QStringLiteral("PRODUCTO"), 4, 17, QStringLiteral("Producto:"),
                      QString(9, u' '), QStringLiteral("@!"))
                .length(9)
                .check([&](console::Form& fm) {
                    const QString p = fm.text(QStringLiteral("PRODUCTO")).trimmed();
                    if (p.isEmpty() || !common::EXISTE_PRODUCTO(s, p, false, true).found())
                        return p.isEmpty() ? refuse(s, QStringLiteral("Código no existe"))
                                           : false;
                    con.write(4, 38, core::fitColumn(common::NOMBRE_PRODUCTO(s, p), 47).text);
                    return true;
                });
            form.text(QStringLiteral("FORMULA"), 5, 17, QStringLiteral("Fórmula :"),
                      QString(3, u' '), QStringLiteral("@!"))
                .length(3)
                .check([&](console::Form& fm) {
                    const QString p = fm.text(QStringLiteral("PRODUCTO")).trimmed();
                    const QString fo = fm.text(QStringLiteral("FORMULA"));
                    if (!common::EXISTE_FORMULA(s, p, fo, false, true).found()) return false;
                    con.write(5, 38, core::fitColumn(common::NOMBRE_FORMULA(s, p, fo), 47).text);
                    return true;
                });
            if (!form.run()) break;
            c = form.text(QStringLiteral("PRODUCTO")).trimmed();
            f = form.text(QStringLiteral("FORMULA"));
        }
        // One line per open editor, indented three blanks per level, so level 2 gets "(2)" and six
        // blanks; it is removed once the editor returns.
        lv.lines << levelTag(lv.level) + QString(qsizetype{3} * lv.level, u' ') + c + QLatin1Char(' ') +
                        f.leftJustified(3) + QLatin1Char(' ') + common::NOMBRE_PRODUCTO(s, c);
        // The result of run is not checked; a formula that cannot be read just returns here.
        Editor(con, s, c, f).run();
        if (!lv.lines.isEmpty()) lv.lines.removeLast();
        if (given) break;
    }
    // Kept at 0 or above.
    lv.level = std::max(0, lv.level - 1);
}

void FORMULAALTERNATIVA(console::Console& con, common::Session& s, const QString& code,
                        const QString& oldFormula, const QString& newFormula,
                        const QString& description, bool parentCreated, bool firstCall) {
    // The nesting depth of this function, shared by its recursive calls; firstCall resets it, and
    // each call that draws its box adds one and takes it back at the end.
    static int depth = 0;
    if (firstCall) depth = 0;
    const std::optional<std::vector<Dependant>> deps = dependants(s, code, oldFormula);
    if (!deps) return;
    if (deps->empty()) {
        s.ui().msgBox(QStringLiteral("No existen otras fórmulas que dependan de esta"));
        return;
    }
    ++depth;
    // Each level moves the box one row down and one column right, so depth 2 gives top 8 and left
    // 14; bottom and right stay within row 34 and column 98.
    const int top = 6 + depth, left = 12 + depth, bottom = std::min(34, top + 20),
              right = std::min(98, left + 70);
    const console::ScopedScreen keep(con, top, left, bottom, right);
    const console::Attr frame = attr("w/b");
    const QStringList lines =
        dependantsBox(con, top, left, bottom, right, QStringLiteral("Opciones"), *deps);
    con.write(top, left + 2, common::NOMBRE_PRODUCTO(s, code).left(50), attr("+w/b"));
    con.write(top, right - 5, levelTag(depth), attr("+w/r"));
    // created and newCode record an alternative made for that dependant in this box, so a deeper
    // call gets its parent's new code and knows it exists.
    struct Row {
        Dependant d;
        bool created = false;
        QString newCode;
    };
    std::vector<Row> rows;
    for (const Dependant& d : *deps)
        rows.push_back({d, false, QString()});
    console::PickList list(con, top + 3, left + 1, bottom - 1, right - 1);
    list.lines(lines).colors(frame, attr("+w/r"), frame);
    list.handler([&](console::PickList& pl, const console::PickList::Event& e) {
        using Reply = console::PickList::Reply;
        if (e.key == key::Esc) {
            // Only the outermost box asks before closing.
            if (depth == 1 && !console::CONFIRMA(con, QStringLiteral("Confirma Salir")))
                return Reply::Continue;
            return Reply::Close;
        }
        if (e.key != key::Enter || e.entry == 0) return Reply::Continue;
        Row& row = rows[std::size_t(e.entry - 1)];
        // The options menu opens beside the highlighted line, held within row 30 and column 70.
        console::LightBarMenu menu = console::LightBarMenu::column(
            std::min(30, pl.screenRow()), std::min(70, left + 30),
            {QStringLiteral(" Ver fórmulas dependientes  "),
             QStringLiteral(" Crear fórmula alternativa  "),
             QStringLiteral(" Crear fórmula dependientes ")});
        int choice = 0;
        {
            const console::ScopedScreen under(con);
            choice = menu.run(con);
        }
        if (choice == 1) {
            // Goes down to this dependant's own dependants, passing whether its alternative was
            // created here; that flag decides whether creation is allowed below.
            FORMULAALTERNATIVA(con, s, row.d.code, row.d.formula, row.newCode, description,
                               row.created, false);
        } else if (choice == 2) {
            // An alternative is created once per dependant, and only when its parent's alternative
            // was created.
            if (row.created) {
                s.ui().msgBox(QStringLiteral("Formula alternativa ya fue creada"));
            } else if (!parentCreated) {
                s.ui().msgBox(
                                 QStringLiteral("No se ha creado previamente fórmula antecesora"));
            } else {
                const console::ScopedScreen under(con, 20, 30, 23, 90);
                console::BOX(con, 20, 30, 23, 90, frame);
                console::Form form(con);
                form.text(QStringLiteral("CODIGO"), 21, 32, QStringLiteral("Código :"),
                          newFormula.leftJustified(3), QStringLiteral("!!!"))
                    .check([&](console::Form& f) {
                        // As in the editor's F12, the code must not be in use yet for this
                        // product.
                        return common::EXISTE_FORMULA(s, row.d.code, f.text(QStringLiteral("CODIGO")),
                                                      true, false) == common::Lookup::Missing;
                    });
                form.text(QStringLiteral("DESCRIP"), 22, 32, QStringLiteral("Descrip:"),
                          con.fitColumn(description, 40))
                    .length(40)
                    .check([](console::Form& f) {
                        return !f.text(QStringLiteral("DESCRIP")).trimmed().isEmpty();
                    });
                if (form.run()) {
                    const QString made = form.text(QStringLiteral("CODIGO"));
                    const QString text = form.text(QStringLiteral("DESCRIP")).trimmed();
                    // The dependant's alternative is built with both the old and the new parent
                    // formula.
                    if (createDependantAlternative(s, row.d, made, text, code, oldFormula,
                                                   newFormula, runRates(s)) == FormulaWrite::Done) {
                        if (finishedProductFamily(s, row.d.code) &&
                            console::CONFIRMA(
                                con, QStringLiteral("Desea enviar mail anunciando nueva fórmula")))
                            production::MAILNUEVAFORMULA(s, row.d.code, made,
                                                         row.d.description, text);
                        row.newCode = made;
                        row.created = true;
                        // Pads the line to 64 and puts a pointer glyph in its last column to mark
                        // the dependant as done.
                        QString line = pl.line(e.entry).leftJustified(64);
                        line[63] = QChar(0x25C4);
                        pl.setLine(e.entry, line);
                    }
                }
            }
        } else if (choice == 3) {
            console::alertBox(con, QStringLiteral("Falta"));
        }
        return Reply::Rebuild;
    });
    list.run();
    // Undoes the increment above; the early returns come before that increment, so they leave the
    // depth unchanged.
    --depth;
}

} // namespace products
