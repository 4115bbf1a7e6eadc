/*
 * Runs the console lists of a classification hierarchy, one SearchList per level. Users add or
 * change rows through a form and go down to the level below with Enter. A Listing carries the
 * codes chosen above and, for a family mirroring another, the mirrored family and the family
 * showing it. Mirrored lists refuse additions and edits, except a subfamily's format kind, which
 * the showing family keeps. Enter on a level with a child recurses into runLevel and prefixes this
 * row's code to what the lower level returns. finish then returns that code or types it into the
 * keyboard buffer.
 */
#include "products/screens/classification_screen.h"

#include "common/console/codepage.h"
#include "common/console/console.h"
#include "common/console/form.h"
#include "common/console/keyboard.h"
#include "common/console/keys.h"
#include "common/console/memo_editor.h"
#include "common/console/primitives.h"
#include "common/screens/search_list.h"
#include "common/services/permission_names.h"
#include "common/services/permissions.h"

#include <optional>

namespace products {

using console::attr;

namespace {

// Field names of the list's work table, shared by the field definitions, the column, rowOf and the
// key handlers.
const QString kCode = QStringLiteral("CODIGO");
const QString kDescription = QStringLiteral("DESCRIP");
const QString kKind = QStringLiteral("TIPO");

// Frame of the edit forms: the box spans kTop down and kLeft..kRight across, with fields from
// column kLabel.
constexpr int kTop = 8, kLeft = 22, kRight = 92;
constexpr int kLabel = 24;

// A level as it is being listed: its path, and when it shows another family's levels, the
// mirror's code and the family that mirrors it.
struct Listing {
    Level level;
    // The codes chosen above, passed to levelCatalogue, readClassRow and saveClassRow.
    Path path;
    QString mirror;    // the family whose levels are shown, when they are another's
    QString ownFamily; // the family that shows them
};

// Exact, case-sensitive match of the whole text against each allowed string.
bool oneOf(const QString& value, std::initializer_list<const char*> allowed) {
    for (const char* a : allowed)
        if (value == QLatin1String(a)) return true;
    return false;
}

// Adding with heading "X" gives "<Agregar X>"; an empty heading gives "<Agregar>".
QString formHeading(bool adding, const LevelInfo& info) {
    QString h = adding ? QStringLiteral("<Agregar") : QStringLiteral("<Modificar");
    if (!info.heading.isEmpty()) h += QLatin1Char(' ') + info.heading;
    return h + QLatin1Char('>');
}

// The remarks, edited after the form; nothing when left with Esc.
std::optional<QString> editRemarks(console::Console& con, common::Session& s, Level level,
                                   const QString& remarks) {
    const int top = 20, left = 22, bottom = 32, right = 92;
    const console::ScopedScreen keep(con, top, left, bottom, right);
    console::BOX(con, top, left, bottom, right, attr("w/b"));
    con.write(top, left + 2, QStringLiteral("Observaciones:"), attr("+w/b"));
    con.write(bottom, left + 2, QStringLiteral("[Control+W]Grabar    [Esc]Salir"), attr("+gr/b"));
    console::MemoEditor memo(con, top + 1, left + 1, bottom - 1, right - 1);
    memo.colors(attr("w/b"))
        .maxLength(classColumnLength(s, level, QStringLiteral("observaciones"), 65535));
    // Nothing from the editor means the caller keeps the earlier remarks.
    return memo.run(remarks);
}

// The form of a row; the row as written, or nothing.
std::optional<ClassRow> editRow(console::Console& con, common::Session& s, const Listing& l,
                                const QString& code) {
    // An empty code means adding. Otherwise the stored row is read first, and a failed read ends
    // the edit with nothing.
    const LevelInfo& info = levelInfo(l.level);
    const bool adding = code.isEmpty();
    ClassRow row;
    if (!adding) {
        const auto read = readClassRow(s, l.level, l.path, code);
        if (!read) return std::nullopt;
        row = *read;
    }
    const int nameWidth = classColumnLength(s, l.level, info.nameColumn, 40);
    // The box grows one row per extra field: 3 for a family's state and two mirrors, 1 for a kind,
    // and 8 for a format's headings, measure rows and four fields. A family without a kind ends at
    // kTop + 7.
    int bottom = kTop + 4;
    if (l.level == Level::Family) bottom += 3;
    if (info.kind) bottom += 1;
    if (l.level == Level::Format) bottom += 8;

    const console::ScopedScreen keep(con);
    // Saved here and restored after the loop, whatever way it ends.
    const console::ColorSet colours = con.colors();
    con.setColor(u"w/b,+w/r,,,+w/b");
    console::BOX(con, kTop, kLeft, bottom, kRight);
    const QString heading = formHeading(adding, info);
    // Centred: the box is 71 columns wide, so an 11-character heading such as "<Agregar X>" starts
    // at kLeft + 30.
    con.write(kTop, kLeft + (kRight - kLeft + 1 - int(heading.size())) / 2, heading, attr("+w/b"));

    console::Form form(con);
    int r = kTop + 1;
    // The code is editable only when adding, so a stored row's code never changes. The check wants
    // exactly codeWidth characters after trimming and refuses info.reserved.
    form.text(QStringLiteral("CODIGO"), r++, kLabel, QStringLiteral("Codigo:"),
              row.code.leftJustified(info.codeWidth, QLatin1Char(' '), true), QStringLiteral("@!"))
        .length(info.codeWidth)
        .active(adding)
        .check([&info](console::Form& f) {
            const QString c = f.text(QStringLiteral("CODIGO")).trimmed();
            return c.size() == info.codeWidth && c != info.reserved;
        });
    form.text(QStringLiteral("DESCRIPCION"), r++, kLabel, QStringLiteral("Descripción:"),
              row.name.leftJustified(nameWidth, QLatin1Char(' '), true))
        .length(nameWidth)
        .check([](console::Form& f) {
            // A description of blanks only is refused.
            return !f.text(QStringLiteral("DESCRIPCION")).trimmed().isEmpty();
        });
    if (l.level == Level::Family) {
        form.text(QStringLiteral("ESTADO"), r++, kLabel,
                  QStringLiteral("Productos  <Terminados>  o  <en Proceso>  (T/P):"),
                  row.state.leftJustified(1, QLatin1Char(' '), true), QStringLiteral("!"))
            .check([](console::Form& f) {
                return oneOf(f.text(QStringLiteral("ESTADO")), {"T", "P"});
            });
        form.text(QStringLiteral("ESPEJO"), r++, kLabel,
                  QStringLiteral("Función espejo de familia de productos:"),
                  row.mirror.leftJustified(1, QLatin1Char(' '), true), QStringLiteral("!"))
            .check([&](console::Form& f) {
                const QString m = f.text(QStringLiteral("ESPEJO")).trimmed();
                if (m.isEmpty()) return true;
                // The message appears only for missing(), but any result other than found()
                // refuses the field.
                const common::Lookup found = productFamilyExists(s, m);
                if (found.missing()) s.ui().msgBox(QStringLiteral("No Existe familia"));
                return found.found();
            });
        form.text(QStringLiteral("ESPEJO_INSUMOS"), r++, kLabel,
                  QStringLiteral("Función espejo de familia de insumos  :"),
                  row.inputMirror.leftJustified(1, QLatin1Char(' '), true), QStringLiteral("!"))
            .activeWhen([](console::Form& f) {
                // Typed only while the product mirror is empty. On saving it is cleared whenever a
                // product mirror is set, so a family never keeps both.
                return f.text(QStringLiteral("ESPEJO")).trimmed().isEmpty();
            })
            .check([&](console::Form& f) {
                const QString m = f.text(QStringLiteral("ESPEJO_INSUMOS")).trimmed();
                if (m.isEmpty()) return true;
                const common::Lookup found = inputFamilyExists(s, m);
                if (found.missing()) s.ui().msgBox(QStringLiteral("No Existe familia en Insumos"));
                return found.found();
            });
    }
    if (info.kind)
        form.text(QStringLiteral("TIPO"), r++, kLabel,
                  QStringLiteral("Tipo Formatos o Mallas  (F/M):"),
                  row.kind.leftJustified(1, QLatin1Char(' '), true), QStringLiteral("!"))
            .check([](console::Form& f) {
                return oneOf(f.text(QStringLiteral("TIPO")), {"F", "M"});
            });
    if (l.level == Level::Format) {
        // Each measure only once the one before it is filled.
        con.write(r++, kLabel, QStringLiteral("Medidas (mm)"));
        // MM0..MM4 sit 10 columns apart, each after the first preceded by an "x". A measure opens
        // only once the one before it is non-zero.
        for (int k = 0; k < 5; ++k) {
            const QString name = QStringLiteral("MM%1").arg(k);
            const int col = kLabel + k * 10;
            auto& f = form.number(name, r, col, QString(), row.millimetres[std::size_t(k)],
                                  QStringLiteral("@Z 99999999"))
                          .at(r, col);
            if (k > 0) {
                const QString previous = QStringLiteral("MM%1").arg(k - 1);
                f.activeWhen([previous](console::Form& fm) { return fm.number(previous) != 0; });
                con.write(r, col - 1, QStringLiteral("x"));
            }
        }
        ++r;
        form.number(QStringLiteral("VOLUMEN"), r++, kLabel, QStringLiteral("Volumen (dm3):"),
                    row.volume, QStringLiteral("@E 9999.9999"));
        con.write(r++, kLabel, QStringLiteral("Medidas (Pulgadas)"));
        const int inchWidth = classColumnLength(s, l.level, QStringLiteral("ai"), 20);
        // Inch texts sit 13 columns apart, each open only when the previous one holds text.
        for (int k = 0; k < 5; ++k) {
            const QString name = QStringLiteral("IN%1").arg(k);
            const int col = kLabel + k * 13;
            auto& f = form.text(name, r, col, QString(),
                                row.inches[std::size_t(k)].leftJustified(inchWidth,
                                                                         QLatin1Char(' '), true),
                                QStringLiteral("@S11"))
                          .length(inchWidth)
                          .at(r, col);
            if (k > 0) {
                const QString previous = QStringLiteral("IN%1").arg(k - 1);
                f.activeWhen([previous](console::Form& fm) {
                    return !fm.text(previous).trimmed().isEmpty();
                });
                con.write(r, col - 1, QStringLiteral("x"));
            }
        }
        ++r;
        const int volumeWidth = classColumnLength(s, l.level, QStringLiteral("volumen_eq"), 20);
        form.text(QStringLiteral("VOLUMEN_EQ"), r++, kLabel, QStringLiteral("Volumen:"),
                  row.volumeText.leftJustified(volumeWidth, QLatin1Char(' '), true))
            .length(volumeWidth);
        const int cadWidth = classColumnLength(s, l.level, QStringLiteral("plano"), 60);
        form.text(QStringLiteral("CAD"), r++, kLabel, QStringLiteral("Archivo CAD:"),
                  row.cad.leftJustified(cadWidth, QLatin1Char(' '), true), QStringLiteral("@S46"))
            .length(cadWidth);
        form.number(QStringLiteral("FACTOR"), r++, kLabel, QStringLiteral("Factor Quema:"),
                    row.burnFactor, QStringLiteral("@E 99.99999"));
    }

    std::optional<ClassRow> written;
    // Loops so that a refused write can be retried with the form's entries.
    for (;;) {
        // Leaving the form without accepting it ends with nothing written.
        if (!form.run()) break;
        // Starting from row keeps the fields this level does not show.
        ClassRow out = row;
        out.code = form.text(QStringLiteral("CODIGO")).trimmed();
        out.name = form.text(QStringLiteral("DESCRIPCION")).trimmed();
        if (l.level == Level::Family) {
            out.state = form.text(QStringLiteral("ESTADO")).trimmed();
            out.mirror = form.text(QStringLiteral("ESPEJO")).trimmed();
            out.inputMirror = out.mirror.isEmpty()
                                  ? form.text(QStringLiteral("ESPEJO_INSUMOS")).trimmed()
                                  : QString();
        }
        if (info.kind) out.kind = form.text(QStringLiteral("TIPO")).trimmed();
        if (l.level == Level::Format) {
            for (int k = 0; k < 5; ++k) {
                // The int conversion truncates a fractional measure.
                out.millimetres[std::size_t(k)] = int(form.number(QStringLiteral("MM%1").arg(k)));
                out.inches[std::size_t(k)] = form.text(QStringLiteral("IN%1").arg(k)).trimmed();
            }
            out.volume = form.number(QStringLiteral("VOLUMEN"));
            out.volumeText = form.text(QStringLiteral("VOLUMEN_EQ")).trimmed();
            out.cad = form.text(QStringLiteral("CAD")).trimmed();
            out.burnFactor = form.number(QStringLiteral("FACTOR"));
        }
        bool remarksChanged = false;
        // Remarks are edited after every accepted form, so a retry offers them again.
        if (info.remarks) {
            const std::optional<QString> remarks = editRemarks(con, s, l.level, out.remarks);
            if (remarks && *remarks != out.remarks) {
                out.remarks = *remarks;
                remarksChanged = true;
            }
        }
        if (!form.changed() && !remarksChanged) break;
        const Write w = saveClassRow(s, l.level, l.path, out, adding);
        // Done records the row, Refused goes round again, and any other result ends with nothing.
        if (w == Write::Done) written = out;
        if (w != Write::Refused) break;
        // Keeps the remarks just typed, so the next pass opens on them rather than the stored
        // ones.
        row.remarks = out.remarks;
    }
    con.setColors(colours);
    return written;
}

// The format kind a family keeps for a subfamily of its mirror; true when it was written.
bool editMirrorKind(console::Console& con, common::Session& s, const QString& family,
                    const QString& subfamily) {
    // A one-field form starting from mirrorKind's stored value. " " is accepted and written
    // trimmed, so a blank clears the kind.
    const int bottom = kTop + 2;
    const console::ScopedScreen keep(con, kTop, kLeft, bottom, kRight);
    const console::ColorSet colours = con.colors();
    con.setColor(u"w/b,+w/r,,,+w/b");
    console::BOX(con, kTop, kLeft, bottom, kRight);
    console::Form form(con);
    form.text(QStringLiteral("TIPO"), kTop + 1, kLabel,
              QStringLiteral("Tipo Formatos o Mallas  (F/M/ ):"),
              mirrorKind(s, family, subfamily).leftJustified(1, QLatin1Char(' '), true),
              QStringLiteral("!"))
        .check([](console::Form& f) {
            return oneOf(f.text(QStringLiteral("TIPO")), {"F", "M", " "});
        });
    const bool ended = form.run();
    con.setColors(colours);
    // Written only when the form was accepted and changed; the result is setMirrorKind's.
    if (!ended || !form.changed()) return false;
    return setMirrorKind(s, family, subfamily, form.text(QStringLiteral("TIPO")).trimmed());
}

// Assignments for one list record; the kind entry is added only for levels that have one.
std::vector<common::SearchList::Assignment> rowOf(const ClassRow& r, bool kind) {
    std::vector<common::SearchList::Assignment> v{{kCode, r.code}, {kDescription, r.name}};
    if (kind) v.push_back({kKind, r.kind});
    return v;
}

QString arrows() {
    return QStringLiteral("[") + QChar(console::glyph::ArrowUp) + QStringLiteral("][") +
           QChar(console::glyph::ArrowDown) + QStringLiteral("]");
}

// The first levels go down only with nothing typed; lower levels also when the text is the one
// last searched.
bool mayGoDown(const common::SearchList& list, Level level) {
    // On Family, InputFamily and Packaging, Enter searches whenever text is typed. Lower levels
    // also go down when the typed text is the one last searched, so a second Enter on "ab"
    // descends.
    const bool first =
        level == Level::Family || level == Level::InputFamily || level == Level::Packaging;
    return list.searchText().isEmpty() || (!first && list.searchText() == list.lastSearch());
}

std::optional<QString> runLevel(console::Console& con, common::Session& s, const Listing& l,
                                const ClassListOptions& o);

// The level under a row: its listing, from the family's mirrors on the product family level.
std::optional<Listing> childListing(common::Session& s, const Listing& l, const QString& code) {
    const LevelInfo& info = levelInfo(l.level);
    // Starts as a copy moved to the child level, so path, mirror and ownFamily carry down.
    // info.child must be set, which the Enter handler checks first.
    Listing c{*info.child, l.path, l.mirror, l.ownFamily};
    switch (l.level) {
    case Level::Family: {
        // A failed mirror lookup gives nothing, and the user stays on the family list.
        const auto mirrors = familyMirrors(s, code);
        if (!mirrors) return std::nullopt;
        // The family picked here becomes ownFamily even when its children come from a mirror, so a
        // mirrored subfamily's kind is kept on it.
        c.ownFamily = code;
        c.path.family = code;
        // A product mirror shows that family's subfamilies and marks the child mirrored. Otherwise
        // an input mirror switches the child to that input family's subfamilies, with mirror left
        // as inherited.
        if (!mirrors->products.isEmpty()) {
            c.path.family = mirrors->products;
            c.mirror = mirrors->products;
        } else if (!mirrors->inputs.isEmpty()) {
            c.level = Level::InputSubfamily;
            c.path.family = mirrors->inputs;
        }
        break;
    }
    case Level::Subfamily:
    case Level::InputSubfamily:
        c.path.subfamily = code;
        break;
    case Level::InputFamily:
        c.path.family = code;
        break;
    case Level::InputSubsub:
        c.path.subsub = code;
        break;
    case Level::Packaging:
        c.path.packaging = code;
        break;
    default:
        break;
    }
    return c;
}

std::optional<QString> runLevel(console::Console& con, common::Session& s, const Listing& l,
                                const ClassListOptions& o) {
    using Params = common::SearchListParams;
    using Record = Params::Record;
    using Field = Params::Field;
    namespace key = console::key;
    const LevelInfo& info = levelInfo(l.level);
    const bool mirrored = !l.mirror.isEmpty();

    Params p(levelCatalogue(l.level, l.path));
    p.name = info.workName;
    p.fields = {{Field::character(kCode, info.codeWidth), QStringLiteral("codigo")},
                {Field::character(kDescription, 40), QStringLiteral("descripcion")}};
    if (info.kind) p.fields.push_back({Field::character(kKind, 1), QStringLiteral("tipo_formato")});
    p.nameField = kDescription;
    p.codeField = kCode;
    // One column: the code padded to its field width, a blank, then the description.
    p.columns = {{QStringLiteral("Cód   Descripción"), 0, [](const Record& r) -> QString {
                      return r.padded(kCode) + QLatin1Char(' ') + r.text(kDescription);
                  }}};
    const bool familyLevel = l.level == Level::Family || l.level == Level::Subfamily;
    const bool packagingLevel = l.level == Level::Packaging || l.level == Level::Subpackaging;
    QString second = QStringLiteral("[INS] Agregar    [Control+Enter] Modificar");
    if (familyLevel) second.prepend(QStringLiteral("[F9] Ver Todas    "));
    if (packagingLevel) second.prepend(QStringLiteral("[F9] Ver Todos    "));
    // Legends go on screen rows 31 and 32. F9 is offered only on the levels that get its handler
    // below.
    p.legends = {{31, arrows() + QStringLiteral("   [Enter] Buscar/Seleccionar   [F8] Filtro")},
                 {32, second}};
    const QString title =
        info.title +
        (mirrored ? QStringLiteral(" <Espejo de familia ") + l.mirror + u'>' : QString());
    p.onDraw = [title](common::SearchList& list) {
        const auto& f = *list.params().frame;
        list.console().write(f.top, f.left + (f.right - f.left + 1 - int(title.size())) / 2, title,
                             attr("+w/bg"));
    };
    // Every list is in code order.
    p.onOpen = [](common::SearchList& list) {
        core::WorkTable& t = list.table();
        t.setOrder(t.addOrder({t.fieldsKey({kCode})}));
    };

    // Needs acc_add_tablas_codificacion and is refused on mirrored lists. The written row is
    // appended to the list without re-reading it.
    p.onAdd = [&](common::SearchList& list) {
        if (!common::SISTEMA_PERMITE(s, perm::acc_add_tablas_codificacion)) return;
        if (mirrored) {
            s.ui().msgBox(QStringLiteral("Función espejo no permite agregar registros"));
            return;
        }
        if (const auto r = editRow(con, s, l, QString())) list.appendRow(rowOf(*r, info.kind));
    };
    // Same permission as adding. On a mirrored subfamily only the kind held by ownFamily can
    // change, and the list row is not redrawn afterwards.
    p.onModify = [&](common::SearchList& list, const Record& row) {
        if (!common::SISTEMA_PERMITE(s, perm::acc_add_tablas_codificacion)) return;
        if (mirrored) {
            // A mirrored subfamily keeps only its format kind in the family's own row.
            if (l.level == Level::Subfamily)
                editMirrorKind(con, s, l.ownFamily, row.text(kCode));
            else
                s.ui().msgBox(
                    l.level == Level::InputSubsub
                        ? QStringLiteral("Función espejo no permite editar registros")
                        : QStringLiteral("Función espejo no permite modificar registros"));
            return;
        }
        if (const auto r = editRow(con, s, l, row.text(kCode)))
            list.replaceCurrent(rowOf(*r, info.kind));
    };

    std::optional<QString> chosen;
    // Declined with false on an empty list or while a search is pending. With a child it recurses,
    // and a code from below gets this row's code in front: "01" over "05" gives "0105". The list
    // then closes, so every level above unwinds in turn.
    p.keys[key::Enter] = [&](common::SearchList& list, const Record& row) {
        if (list.isEmpty() || !mayGoDown(list, l.level)) return false;
        if (info.child) {
            const auto child = childListing(s, l, row.text(kCode));
            // The mirror lookup failed: Enter is taken, but nothing opens.
            if (!child) return true;
            if (const auto below = runLevel(con, s, *child, o)) {
                chosen = row.text(kCode) + *below;
                list.close();
            }
            return true;
        }
        // A leaf outside selection mode declines Enter. In selection mode its code closes this
        // list and, through the handlers above, every list above it.
        if (!o.selection) return false;
        chosen = row.text(kCode);
        list.close();
        return true;
    };
    if (familyLevel || packagingLevel)
        p.keys[key::F9] = [&](common::SearchList&, const Record&) {
            // Shows every family or packaging in a text viewer; nothing appears when that text
            // could not be obtained.
            if (const auto text = familyLevel ? familiesText(s) : packagingsText(s))
                s.ui().textViewer(*text);
            return true;
        };
    // Installed only with both a key code and an action; o is captured by reference.
    if (o.extraKey != 0 && o.extraAction)
        p.keys[o.extraKey] = [&o](common::SearchList&, const Record&) {
            o.extraAction();
            return true;
        };
    common::runSearchList(con, s, std::move(p));
    // chosen is set by the Enter handler while runSearchList runs and is read once it returns.
    return chosen;
}

QString finish(console::Console& con, const std::optional<QString>& code,
               const ClassListOptions& o) {
    if (!code) return QString();
    // Unless giveBack is set, the code is typed into the keyboard buffer as Home, the code, then
    // Enter, for the calling field. It is returned either way.
    if (!o.giveBack) {
        console::Keyboard& kb = con.keyboard();
        kb.push(console::key::Home);
        kb.push(*code);
        kb.push(console::key::Enter);
    }
    return *code;
}

} // namespace

QString runClassification(console::Console& con, common::Session& s, Level first,
                          const ClassListOptions& options) {
    // Starts at the given level with an empty path and no mirror.
    return finish(con, runLevel(con, s, Listing{first, Path(), QString(), QString()}, options),
                  options);
}

QString inputMirrorLevels(console::Console& con, common::Session& s, const QString& inputFamily,
                          const QString& productFamily, const ClassListOptions& options) {
    Path path;
    path.family = inputFamily;
    // Lists inputFamily's subfamilies with productFamily as ownFamily, then prefixes productFamily
    // to the code chosen, so it reads as a code taken below the product family.
    const auto below =
        runLevel(con, s, Listing{Level::InputSubfamily, path, QString(), productFamily}, options);
    return finish(con, below ? std::optional<QString>(productFamily + *below) : std::nullopt,
                  options);
}

} // namespace products
