/*
 * Lists laboratory test records, either results or limits, and lets them be added, edited,
 * searched and shown as a per-item history. RecordsScreen keeps the listed rows in two places: a
 * work table that drives the browse, and m_records, which holds the full records by number. The
 * detail panel under the list reads m_records, so it can show measurements and conformity without
 * a database read, and keep always updates both together. CARGARDATOS refills both from
 * listRecords, either unfiltered or with a RecordSearch built by BUSCAR or BUSCAR2. EDIT_INGRESO
 * writes through saveRecord; in limits mode a new entry stores a lower row and an upper row at
 * once. The history view formats one test's past values into a browse of five column groups and
 * can pass the same rows to GRILLA, a window grid that exports a spreadsheet.
 */
#include "lab/screens/records_screen.h"

#include "common/console/browse.h"
#include "common/console/codepage.h"
#include "common/console/console.h"
#include "common/console/form.h"
#include "common/console/keys.h"
#include "common/console/primitives.h"
#include "common/core/picture.h"
#include "common/core/work_table.h"
#include "common/services/desktop.h"
#include "common/services/lookups.h"
#include "common/services/permission_names.h"
#include "common/services/permissions.h"
#include "common/window/grid.h"
#include "common/window/kit.h"
#include "lab/screens/screen_rows.h"
#include "lab/services/test_records.h"

#include <QHash>
#include <QPushButton>

namespace lab {

using console::attr;
using Record = core::WorkTable::Record;
namespace key = console::key;

namespace {

// These are the column names of the list's work table; rowText, keep and the key loop all address
// columns through them.
const QString kNumber = QStringLiteral("N_INGRESO");
const QString kDate = QStringLiteral("FECHA");
const QString kTest = QStringLiteral("C_ENSAYO");
const QString kTestName = QStringLiteral("D_ENSAYO");
const QString kKind = QStringLiteral("T_ENSAYO");
const QString kItemType = QStringLiteral("TIPO_PROD");
const QString kCode = QStringLiteral("CODI_PROD");
const QString kFormula = QStringLiteral("CODI_FORM");
const QString kItemName = QStringLiteral("DESC_PROD");

// Builds the key hint for status lines: "[↑][↓]" alone, or "[←][↑][↓][→]" when sideways is set.
QString arrows(bool sideways) {
    QString a = QStringLiteral("[");
    if (sideways) a += QChar(console::glyph::ArrowLeft) + QStringLiteral("][");
    a += QChar(console::glyph::ArrowUp) + QStringLiteral("][") + QChar(console::glyph::ArrowDown);
    if (sideways) a += QStringLiteral("][") + QChar(console::glyph::ArrowRight);
    return a + QStringLiteral("]");
}

// An invalid date gives ten spaces, the width of dd/MM/yyyy, so the columns after it stay aligned.
QString dayMonthYear(const QDate& d) {
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(10, QLatin1Char(' '));
}

QString fieldName(const char* prefix, int n) {
    return QLatin1String(prefix) + QString::number(n);
}

// One instance serves one opening of the entry screen in results or limits mode. The mode decides
// the title, the test column of the list, which entry fields exist, and how listRecords and
// saveRecord read and write.
class RecordsScreen {
public:
    // The browse covers screen rows 5 to 23. Rows 25 to 39, below the separator drawn at row 24,
    // form the detail panel.
    RecordsScreen(console::Console& con, common::Session& s, bool limits)
        : m_con(con), m_s(s), m_mode(limits ? Mode::Limits : Mode::Results),
          m_table({core::WorkTable::Field::numeric(kNumber, 10),
                   core::WorkTable::Field::date(kDate), core::WorkTable::Field::character(kTest, 3),
                   core::WorkTable::Field::character(kTestName, 30),
                   core::WorkTable::Field::character(kKind, 1),
                   core::WorkTable::Field::character(kItemType, 1),
                   core::WorkTable::Field::character(kCode, 9),
                   core::WorkTable::Field::character(kFormula, 3),
                   core::WorkTable::Field::character(kItemName, 50)}),
          m_list(con, m_table, 5, 1, 23, 98) {
        // List rows are ordered by record number.
        m_table.setOrder(m_table.addOrder({m_table.fieldsKey({kNumber}), true}));
    }

    void run();

private:
    bool limits() const { return m_mode == Mode::Limits; }
    QString rowText(const Record& r) const;
    void status();
    void drawScreen();
    void CARGARDATOS(const RecordSearch* search = nullptr);
    void VERDETALLES(qint64 number, const QString& test);
    bool EDIT_INGRESO(bool adding);
    void BUSCAR();
    void BUSCAR2();
    // Adds or changes the list row and the panel's copy of a record.
    void keep(const TestRecord& r, const QString& testName, const QString& itemName, bool append);

    console::Console& m_con;
    common::Session& m_s;
    Mode m_mode;
    core::WorkTable m_table;
    console::Browse m_list;
    // The test configurations are loaded in run and looked up by test code. They supply test
    // names, measurement names, units and pictures to the panel and to the entry forms.
    TestConfigCache m_configs;
    // The records listed, by number: what the detail panel shows without reading.
    QHash<qint64, TestRecord> m_records;
};

// A row numbered 0 is shown blank. In limits mode the test name is cut to 22 columns and followed
// by the record kind in parentheses, so 22 + "(-)" fills the same 25 columns that results use for
// the name alone.
QString RecordsScreen::rowText(const Record& r) const {
    if (r.number(kNumber) == 0) return QString();
    QString test = limits() ? r.text(kTestName).left(22).leftJustified(22) + QLatin1Char('(') +
                                  r.text(kKind) + QLatin1Char(')')
                            : r.text(kTestName).left(25).leftJustified(25);
    return QString::number(qint64(r.number(kNumber))).rightJustified(9) + QLatin1Char(' ') +
           dayMonthYear(r.date(kDate)) + QLatin1Char(' ') + test + QLatin1Char(' ') +
           r.padded(kItemType) + QLatin1Char(' ') + r.padded(kCode) + QLatin1Char(' ') +
           r.padded(kFormula) + QLatin1Char(' ') + r.text(kItemName).left(35);
}

void RecordsScreen::status() {
    console::MSG(m_con,
                 arrows(false) + QStringLiteral("   [Enter] Editar   [INS] Agregar   [F5]Historial"
                                                "   [F8]Buscar   [F9]Buscar texto   [F10]Todos"),
                 m_con.rows() - 1);
}

// Clears everything from row 2 down and draws the title, the frame and the separator at row 24
// between the list and the panel. It is called again after every sub-screen, because those draw
// over it.
void RecordsScreen::drawScreen() {
    m_con.clear(2, 0, m_con.rows() - 1, 99, attr("w/b"));
    m_con.write(2, 30,
                QString(QStringLiteral("Laboratorio / Ingreso de ") +
                        (limits() ? QStringLiteral("Parámetros") : QStringLiteral("Ensayos"))),
                attr("+gr/b"));
    console::BOX(m_con, 4, 0, 40, 99, attr("w/b"));
    console::DISPLINEA(m_con, 24, 0, 99, attr("w/b"));
    status();
}

// With append false, the current table row is overwritten, so a caller that edits must still be
// positioned on the edited record. insert replaces any earlier copy held under the same number.
void RecordsScreen::keep(const TestRecord& r, const QString& testName, const QString& itemName,
                         bool append) {
    const std::vector<core::WorkTable::Assignment> values = {{kNumber, double(r.number)},
                                                             {kDate, r.date},
                                                             {kTest, r.test},
                                                             {kTestName, testName},
                                                             {kKind, r.recordType},
                                                             {kItemType, r.itemType},
                                                             {kCode, r.code},
                                                             {kFormula, r.formula},
                                                             {kItemName, itemName}};
    if (append)
        m_table.append(values);
    else
        m_table.replace(values);
    m_records.insert(r.number, r);
}

// Only a successful read empties the table and the record map. Both are refilled through keep, so
// they hold the same numbers, and the cursor returns to the top.
void RecordsScreen::CARGARDATOS(const RecordSearch* search) {
    const auto rows = search ? listRecords(m_s, m_mode, *search) : listRecords(m_s, m_mode);
    if (!rows) return; // the list stays as it was
    m_table.zap();
    m_records.clear();
    m_table.reserve(int(rows->size()));
    for (const ListedRecord& row : *rows)
        keep(row.record, row.testDescription, row.itemDescription, true);
    m_table.goTop();
}

// Redraws the detail panel for one record between beginUpdate and endUpdate. A number of 0, or a
// number missing from m_records, leaves the panel blank. A non-conforming record gets a red banner
// on rows 27 to 29. Measurement n is written on row 24 + n, starting from column 27: the name is
// padded with dots to 30, the value is at column 63, and the unit follows one column after the
// value ends.
void RecordsScreen::VERDETALLES(qint64 number, const QString& test) {
    m_con.beginUpdate();
    m_con.clear(25, 1, 39, 98, attr("n/n"));
    const auto it = m_records.constFind(number);
    if (number != 0 && it != m_records.constEnd()) {
        if (!it->conforms) {
            const console::Attr red = attr("+r/n");
            m_con.write(27, 3, QString(17, QChar(console::glyph::Horizontal)), red);
            m_con.write(28, 3, QStringLiteral("Prod. NO CONFORME"), red);
            m_con.write(29, 3, QString(17, QChar(console::glyph::Horizontal)), red);
        }
        // If the test has no configuration, the panel shows at most the conformity banner.
        if (const TestConfig* c = m_configs.find(m_s, test)) {
            for (int n = 1; n <= c->count(); ++n) {
                const Measurement& m = c->measurements[std::size_t(n - 1)];
                const int row = 24 + n;
                m_con.write(row, 27,
                            QString(QLatin1Char('[') + QString::number(n) + QLatin1Char(']')),
                            attr("w/n"));
                m_con.write(row, 32, m.name.leftJustified(30, QLatin1Char('.'), true),
                            attr("+g/n"));
                // Each value is formatted with its measurement's picture, so its width follows the
                // configured integer and decimal digits.
                const QString value = core::Picture::parse(measurementPicture(m))
                                          .formatNumber(it->values[std::size_t(n - 1)]);
                m_con.write(row, 63, value, attr("+gr/n"));
                m_con.write(row, 64 + int(value.size()), m.unit, attr("+g/n"));
            }
        }
    }
    m_con.endUpdate();
}

// Edits the current list row, or a new record when adding, in two forms. The first is the header:
// date, time, order, test, item, formula and equipment. The second holds the measurements of the
// chosen test. Returns true only when saveRecord stored something; the list and m_records are then
// updated through keep.
bool RecordsScreen::EDIT_INGRESO(bool adding) {
    TestRecord r;
    QString testName;
    QString itemName;
    // A new record starts at the session clock's date and time (HH:mm) with the current user's
    // code. Its type is "-" in limits mode (the lower row of a pair) and "I" for results.
    if (adding) {
        const QDateTime now = m_s.clock().now();
        r.date = now.date();
        r.time = now.time().toString(QStringLiteral("HH:mm"));
        r.user = m_s.user.codUsuario;
        r.recordType = limits() ? QStringLiteral("-") : QStringLiteral("I");
    } else {
        // An edit reads the record again by the number of the current row. The test and item names
        // come from the list row, because no check has run yet to look them up.
        const std::optional<TestRecord> read = readRecord(m_s, qint64(m_table.number(kNumber)));
        if (!read) return false;
        r = *read;
        testName = m_table.text(kTestName);
        itemName = m_table.text(kItemName);
    }

    const int top = 2, left = 26, bottom = 32, right = 98;
    const console::ScopedScreen screen(m_con);
    const QString colours = m_con.setColor(u"w/bg,+w/r,,,+w/bg");
    console::BOX(m_con, top, left, bottom, right);
    m_con.write(top, left + 2,
                adding ? QStringLiteral("< Nuevo >")
                       : QStringLiteral("< Nº ") + QString::number(r.number) + QStringLiteral(" >"),
                attr("+bg/bg"));
    // The separator the measurements' conformity and observation come under later: row 28,
    // leaving rows 29 and 30 for them above the creator.
    console::DISPLINEA(m_con, 28, left, right);
    m_con.write(31, 28, QStringLiteral("Ensayo ingresado por: "));
    m_con.write(31, 50, r.user, attr("+bg/bg"));
    auto restoreColours = [&] { m_con.setColor(colours); };

    // Any type other than "I" fills the product and formula fields, and that includes the empty
    // type of a new record. The input field gets the code only for "I".
    const bool product = r.itemType != QLatin1String("I");
    console::Form form(m_con);
    form.date(QStringLiteral("FECHA"), 3, 28, QStringLiteral("Fecha:"), r.date)
        .check([](console::Form& f) { return f.date(QStringLiteral("FECHA")).isValid(); });
    form.text(QStringLiteral("HORA"), 3, 47, QStringLiteral("Hora:"), r.time.leftJustified(5),
              QStringLiteral("99:99"))
        .check([](console::Form& f) { return VALIDAHORA(f.text(QStringLiteral("HORA"))); });
    // The order number exists only for results; limits are stored with order 0.
    form.number(QStringLiteral("NORDEN"), 3, 62, QStringLiteral("Nº Orden:"), double(r.order),
                QStringLiteral("99999999"))
        .active(!limits())
        .check([](console::Form& f) { return f.number(QStringLiteral("NORDEN")) >= 0; });
    // An unknown test code is reported but still accepted, with a blank name. The header form can
    // end with it, and the missing configuration then stops the edit right after the form.
    form.text(QStringLiteral("CENSAYO"), 5, 28, QStringLiteral("Ensayo:"), r.test.leftJustified(3),
              QStringLiteral("@!"))
        .length(3)
        .check([&](console::Form& f) {
            const QString code = f.text(QStringLiteral("CENSAYO")).trimmed();
            testName.clear();
            if (!code.isEmpty()) {
                if (const TestConfig* c = m_configs.find(m_s, code))
                    testName = c->description;
                else
                    m_s.ui().msgBox(QStringLiteral("Ensayo no existe"));
            }
            m_con.write(5, 40, testName.leftJustified(30, QLatin1Char(' '), true));
            return true;
        });
    form.text(QStringLiteral("TIPOPROD"), 6, 28,
              QStringLiteral("Tipo Producto (P=Producto / I=Insumo):"), r.itemType.leftJustified(1),
              QStringLiteral("@!"))
        .length(1)
        .check([](console::Form& f) {
            const QString t = f.text(QStringLiteral("TIPOPROD"));
            return t == QLatin1String("P") || t == QLatin1String("I");
        });
    // isType builds an activeWhen predicate for one type letter, so the product, input and formula
    // fields open only for the letter currently typed.
    auto isType = [](const char* type) {
        return [type](console::Form& f) {
            return f.text(QStringLiteral("TIPOPROD")) == QLatin1String(type);
        };
    };
    form.text(QStringLiteral("CPRODUCTO"), 7, 28, QStringLiteral("Producto :"),
              (product ? r.code : QString()).leftJustified(9), QStringLiteral("@!"))
        .length(9)
        .activeWhen(isType("P"))
        .check([&](console::Form& f) {
            const QString code = f.text(QStringLiteral("CPRODUCTO")).trimmed();
            if (!code.isEmpty()) {
                itemName = common::NOMBRE_PRODUCTO(m_s, code, true).trimmed();
                m_con.write(7, 48, itemName.leftJustified(50, QLatin1Char(' '), true));
            }
            return true;
        });
    form.text(QStringLiteral("CINSUMO"), 8, 28, QStringLiteral("Insumo   :"),
              (product ? QString() : r.code).leftJustified(9), QStringLiteral("@!"))
        .length(9)
        .activeWhen(isType("I"))
        .check([&](console::Form& f) {
            const QString code = f.text(QStringLiteral("CINSUMO")).trimmed();
            if (!code.isEmpty()) {
                itemName = common::NOMBRE_INSUMO(m_s, code, true).trimmed();
                m_con.write(8, 48, itemName.leftJustified(50, QLatin1Char(' '), true));
            }
            return true;
        });
    // The formula name is shown only when EXISTE_FORMULA finds the formula for the typed product
    // and PRODUCTO_ACTIVO accepts the pair; otherwise the name area is blanked. This check never
    // rejects.
    form.text(QStringLiteral("CFORMULA"), 9, 28, QStringLiteral("Fórmula  :"),
              (product ? r.formula : QString()).leftJustified(3), QStringLiteral("@!"))
        .length(3)
        .activeWhen(isType("P"))
        .check([&](console::Form& f) {
            const QString code = f.text(QStringLiteral("CPRODUCTO")).trimmed();
            const QString formula = f.text(QStringLiteral("CFORMULA"));
            QString name;
            if (common::EXISTE_FORMULA(m_s, code, formula, false, true).found() &&
                common::PRODUCTO_ACTIVO(m_s, code, formula, true))
                name = common::NOMBRE_FORMULA(m_s, code, formula).trimmed();
            m_con.write(10, 48, name.leftJustified(40, QLatin1Char(' '), true));
            return true;
        });
    form.text(QStringLiteral("EQUIPO"), 11, 28, QStringLiteral("Equipo:"),
              r.equipment.leftJustified(4))
        .length(4);
    // On an edit the checks have not run yet, so the stored names are drawn now. The item name
    // goes on row 7 for products and row 8 for inputs.
    if (!adding) {
        m_con.write(5, 40, testName.leftJustified(30, QLatin1Char(' '), true));
        m_con.write(product ? 7 : 8, 48, itemName.leftJustified(50, QLatin1Char(' '), true));
    }
    // Escape in the header form stores nothing.
    if (!form.run()) {
        restoreColours();
        return false;
    }
    r.date = form.date(QStringLiteral("FECHA"));
    r.time = form.text(QStringLiteral("HORA")).trimmed();
    r.order = limits() ? 0 : qint64(form.number(QStringLiteral("NORDEN")));
    r.test = form.text(QStringLiteral("CENSAYO")).trimmed();
    r.itemType = form.text(QStringLiteral("TIPOPROD")).trimmed();
    // Only the field of the chosen type is read, so a code typed under the other type is dropped.
    // Inputs never carry a formula.
    const bool isProduct = r.itemType == QLatin1String("P");
    r.code =
        form.text(isProduct ? QStringLiteral("CPRODUCTO") : QStringLiteral("CINSUMO")).trimmed();
    r.formula = isProduct ? form.text(QStringLiteral("CFORMULA")).trimmed() : QString();
    r.equipment = form.text(QStringLiteral("EQUIPO")).trimmed();

    // The measurements need the test's configuration: without one there is nothing to enter.
    const TestConfig* config = m_configs.find(m_s, r.test);
    if (!config) {
        m_s.ui().msgBox(QStringLiteral("Ensayo no existe"));
        restoreColours();
        return false;
    }
    testName = config->description;
    Limits limitsNow;
    // Result values are checked against the limits currently in force for this test and item,
    // which are read once before the values form. Limits mode has no such check.
    if (!limits()) limitsNow = currentLimits(m_s, r.test, r.itemType, r.code, r.formula);

    // When adding in limits mode, each line takes a lower and an upper value under the <Inferior>
    // and <Superior> headings. Editing a limit row changes only its single value.
    const bool pair = limits() && adding;
    // The value column is 28 + 35 = 63 in limits mode and 40 + 35 = 75 for results. Measurement n
    // sits on row 12 + n, and its field is as wide as its picture.
    const int col = limits() ? 28 : 40;
    const int valueCol = col + 35;
    if (pair) {
        m_con.write(12, 60, QStringLiteral("<Inferior>"), attr("+bg/bg"));
        m_con.write(12, 73, QStringLiteral("<Superior>"), attr("+bg/bg"));
    }
    console::Form values(m_con);
    for (int n = 1; n <= config->count(); ++n) {
        const Measurement m = config->measurements[std::size_t(n - 1)];
        const int row = 12 + n;
        const QString picture = measurementPicture(m);
        const int width = core::Picture::parse(picture).width(core::ValueKind::Number);
        m_con.write(row, col, QString(QLatin1Char('[') + QString::number(n) + QLatin1Char(']')));
        m_con.write(row, col + 4, m.name.leftJustified(30, QLatin1Char('.'), true));
        auto& value = values
                          .number(fieldName("VALOR_", n), row, valueCol, QString(),
                                  r.values[std::size_t(n - 1)], picture)
                          .at(row, valueCol);
        if (!limits())
            value.check([this, n, m, &limitsNow](console::Form& f) {
                return ADVIERTELIMITES(m_s, f.number(fieldName("VALOR_", n)), limitsNow, n, m);
            });
        int unitCol = valueCol + width + 1;
        // The upper value sits three columns after the lower field and must not be below the lower
        // value. For example, with a picture 7 wide the lower value is at 63, the upper at 73 and
        // the unit at 81.
        if (pair) {
            const int upperCol = valueCol + width + 3;
            values.number(fieldName("SUPERIOR_", n), row, upperCol, QString(), 0, picture)
                .at(row, upperCol)
                .check([n](console::Form& f) {
                    return f.number(fieldName("SUPERIOR_", n)) >= f.number(fieldName("VALOR_", n));
                });
            unitCol = upperCol + width + 1;
        }
        m_con.write(row, unitCol, m.unit);
    }
    // Results also take a conformity answer, S or N. Answering S blanks the observation and
    // redraws it, so the observation field comes up empty and is saved blank unless new text is
    // typed in it.
    if (!limits()) {
        console::DISPLINEA(m_con, 28, left, right);
        values
            .text(QStringLiteral("CONFORME"), 29, 28, QStringLiteral("Producto Conforme:"),
                  r.conforms ? QStringLiteral("S") : QStringLiteral("N"), QStringLiteral("@!"))
            .length(1)
            .check([](console::Form& f) {
                const QString t = f.text(QStringLiteral("CONFORME"));
                return t == QLatin1String("S") || t == QLatin1String("N");
            })
            .afterCheck([](console::Form& f) {
                if (f.text(QStringLiteral("CONFORME")) != QLatin1String("S")) return;
                f.field(QStringLiteral("OBSERV")).setText(QString(50, QLatin1Char(' ')));
                f.redraw(QStringLiteral("OBSERV"));
            });
        values
            .text(QStringLiteral("OBSERV"), 30, 28, QStringLiteral("Observ:"),
                  r.observation.leftJustified(50), QStringLiteral("@S42"))
            .length(50);
    }
    // Nothing is stored on Escape, when the confirmation is refused, or when an edit lacks
    // acc_mod_ensayos. Adding relies only on the acc_add_ensayos check made in run.
    const bool ended = values.run();
    if (!ended || !console::CONFIRMA(m_con, QStringLiteral("Grabar registro")) ||
        (!adding && !common::SISTEMA_PERMITE(m_s, perm::acc_mod_ensayos))) {
        restoreColours();
        return false;
    }
    // upper stays all zeros unless a pair was entered; it is passed to saveRecord either way.
    Values upper{};
    for (int n = 1; n <= config->count(); ++n) {
        r.values[std::size_t(n - 1)] = values.number(fieldName("VALOR_", n));
        if (pair) upper[std::size_t(n - 1)] = values.number(fieldName("SUPERIOR_", n));
    }
    if (!limits()) {
        r.conforms = values.text(QStringLiteral("CONFORME")) == QLatin1String("S");
        r.observation = values.text(QStringLiteral("OBSERV")).trimmed();
    }
    const std::optional<std::vector<qint64>> numbers = saveRecord(m_s, r, adding, m_mode, upper);
    restoreColours();
    // saveRecord returns the numbers of the rows it wrote. On failure the list is left as it was.
    if (!numbers) return false;
    // An edit replaces the current list row, which is still the record that was edited.
    if (!adding) {
        keep(r, testName, itemName, false);
        return true;
    }
    // A new record takes the first returned number. For a pair, a second number goes to a copy
    // marked "+" that carries the upper values and is listed as its own row. The cursor then
    // returns to the top.
    r.number = numbers->front();
    keep(r, testName, itemName, true);
    if (pair && numbers->size() > 1) {
        TestRecord higher = r;
        higher.number = numbers->at(1);
        higher.recordType = QStringLiteral("+");
        higher.values = upper;
        keep(higher, testName, itemName, true);
    }
    m_table.goTop();
    return true;
}

// Asks for filters, all optional, and reloads the list with the matching records. Escape, or
// leaving the form unchanged, keeps the current list.
void RecordsScreen::BUSCAR() {
    const int top = 10, left = 20, bottom = 17, right = 80;
    const console::ScopedScreen screen(m_con);
    const QString colours = m_con.setColor(u"w/bg,+w/r,,,+w/bg");
    console::BOX(m_con, top, left, bottom, right);
    m_con.write(top, left + 2, QStringLiteral("<Buscar>"), attr("+bg/bg"));
    console::MSG(m_con,
                 QStringLiteral("Ingrese parámetros de busqueda    (en blanco=todos)    "
                                "[Escape] Salida"),
                 m_con.rows() - 1);
    console::Form form(m_con);
    form.date(QStringLiteral("DESDE"), 11, 22, QStringLiteral("Periodo Desde:"), QDate());
    form.date(QStringLiteral("HASTA"), 11, 50, QStringLiteral("Hasta:"), QDate())
        .check([this](console::Form& f) {
            // The date order is checked only when both dates are given; for example, from
            // 10/05/2024 to 01/05/2024 is refused with a message.
            const QDate from = f.date(QStringLiteral("DESDE"));
            const QDate to = f.date(QStringLiteral("HASTA"));
            if (!from.isValid() || !to.isValid() || to >= from) return true;
            m_s.ui().msgBox(QStringLiteral("Fecha hasta no puede ser anterior a fecha desde"));
            return false;
        });
    form.text(QStringLiteral("CENSAYO"), 12, 22, QStringLiteral("Ensayo:"), QStringLiteral("   "),
              QStringLiteral("@!"))
        .length(3)
        .check([this](console::Form& f) {
            const QString code = f.text(QStringLiteral("CENSAYO")).trimmed();
            QString name;
            if (!code.isEmpty())
                if (const TestConfig* c = m_configs.find(m_s, code)) name = c->description;
            m_con.write(12, 34, name.leftJustified(30, QLatin1Char(' '), true));
            return true;
        });
    form.text(QStringLiteral("TIPOPROD"), 13, 22,
              QStringLiteral("Tipo Producto (P=Producto / I=Insumo):"), QStringLiteral(" "),
              QStringLiteral("@!"))
        .length(1)
        .check([](console::Form& f) {
            const QString t = f.text(QStringLiteral("TIPOPROD"));
            // A blank type is allowed here and leaves the item type unfiltered.
            return t == QLatin1String("P") || t == QLatin1String("I") || t == QLatin1String(" ");
        });
    form.text(QStringLiteral("CPRODUCTO"), 14, 22, QStringLiteral("Producto :"),
              QString(9, QLatin1Char(' ')), QStringLiteral("@!"))
        .length(9)
        .activeWhen([](console::Form& f) {
            return f.text(QStringLiteral("TIPOPROD")) == QLatin1String("P");
        });
    form.text(QStringLiteral("CFORMULA"), 15, 22, QStringLiteral("Fórmula  :"),
              QString(3, QLatin1Char(' ')), QStringLiteral("@!"))
        .length(3)
        .activeWhen([](console::Form& f) {
            // The formula opens only for products and only once a product code has been typed.
            return f.text(QStringLiteral("TIPOPROD")) == QLatin1String("P") &&
                   !f.text(QStringLiteral("CPRODUCTO")).trimmed().isEmpty();
        });
    form.text(QStringLiteral("CINSUMO"), 16, 22, QStringLiteral("Insumo :"),
              QString(9, QLatin1Char(' ')), QStringLiteral("@!"))
        .length(9)
        .activeWhen([](console::Form& f) {
            return f.text(QStringLiteral("TIPOPROD")) == QLatin1String("I");
        });
    const bool ended = form.run();
    m_con.setColor(colours);
    if (!ended || !form.changed()) return;
    RecordSearch search;
    search.from = form.date(QStringLiteral("DESDE"));
    search.to = form.date(QStringLiteral("HASTA"));
    search.test = form.text(QStringLiteral("CENSAYO")).trimmed();
    search.itemType = form.text(QStringLiteral("TIPOPROD")).trimmed();
    // The code comes from the product field for "P" and from the input field otherwise. The
    // formula is taken only for products.
    const bool product = search.itemType == QLatin1String("P");
    search.code =
        form.text(product ? QStringLiteral("CPRODUCTO") : QStringLiteral("CINSUMO")).trimmed();
    search.formula = product ? form.text(QStringLiteral("CFORMULA")).trimmed() : QString();
    CARGARDATOS(&search);
}

// Runs a free-text search. The text must not be blank; Escape keeps the current list, and
// otherwise the text becomes RecordSearch.text for CARGARDATOS.
void RecordsScreen::BUSCAR2() {
    const int top = 10, left = 20, bottom = 12, right = 80;
    const console::ScopedScreen screen(m_con);
    const QString colours = m_con.setColor(u"w/bg,+w/r,,,+w/bg");
    console::BOX(m_con, top, left, bottom, right);
    m_con.write(top, left + 2, QStringLiteral("<Buscar>"), attr("+bg/bg"));
    console::MSG(m_con, QStringLiteral("Ingrese texto de búsqueda    [Escape] Salida"),
                 m_con.rows() - 1);
    console::Form form(m_con);
    form.text(QStringLiteral("TEXTO"), 11, 22, QStringLiteral("Texto de búsqueda:"),
              QString(40, QLatin1Char(' ')))
        .length(40)
        .check(
            [](console::Form& f) { return !f.text(QStringLiteral("TEXTO")).trimmed().isEmpty(); });
    const bool ended = form.run();
    m_con.setColor(colours);
    if (!ended) return;
    RecordSearch search;
    search.text = form.text(QStringLiteral("TEXTO")).trimmed();
    CARGARDATOS(&search);
}

// The colours are saved on entry and restored on exit. Configurations load before the first list,
// so the detail panel and the entry form can find their tests.
void RecordsScreen::run() {
    const ScreenRows rows(m_con, 42);
    const QString colours = m_con.colors().toString();
    m_configs.load(m_s);
    CARGARDATOS();
    drawScreen();
    m_list
        .column(QStringLiteral("NºIngreso Fecha      Ensayo                    T Código    Frm "
                               "Producto"),
                [this](const Record& r) { return rowText(r); })
        .colors(QStringLiteral("w/b,+w/bg"))
        .onSettle([this](console::Browse&) {
            VERDETALLES(qint64(m_table.number(kNumber)), m_table.text(kTest));
        });
    m_list.draw();
    // Sub-screens draw over this screen, so after each one the frame and every list row are drawn
    // again.
    auto redraw = [&] {
        drawScreen();
        m_list.refreshAll();
    };
    for (;;) {
        const int k = m_con.inkey();
        if (m_list.handleKey(k)) continue;
        if (k == key::Esc) break;
        // Adding (Ins) and editing (Enter on a non-empty list) both need acc_add_ensayos. Edits
        // check acc_mod_ensayos again before saving.
        if (k == key::Ins || (k == key::Enter && !m_list.isEmpty())) {
            if (!common::SISTEMA_PERMITE(m_s, perm::acc_add_ensayos)) continue;
            EDIT_INGRESO(k == key::Ins);
            redraw();
        } else if (k == key::F5 && !m_list.isEmpty()) {
            ORVAN_ENSAYOS_DETALLES(m_con, m_s, m_table.text(kItemType), m_table.text(kCode),
                                   m_table.text(kFormula), m_table.text(kTest),
                                   m_table.text(kKind));
            redraw();
        } else if (k == key::F8) {
            BUSCAR();
            // After a search the cursor goes to the top, whether or not the list was reloaded.
            m_table.goTop();
            redraw();
        } else if (k == key::F9) {
            BUSCAR2();
            m_table.goTop();
            redraw();
        } else if (k == key::F10) {
            CARGARDATOS();
            redraw();
        }
    }
    m_con.setColor(colours);
}

} // namespace

// Builds one screen in results or limits mode and runs it until Escape.
void ORVAN_ENSAYOS_INGRESO(console::Console& con, common::Session& s, bool limits) {
    RecordsScreen(con, s, limits).run();
}

// Shows the given rows in a window grid as wide as the desktop and returns once the window closes.
// Columns start at 100, 90, 60 and then 100 pixels before being resized to their contents. From
// the fourth column on, text is aligned right. "Planilla" exports the grid to a spreadsheet and
// opens the file, and "Salir" closes the window.
void GRILLA(common::Session& s, const QStringList& headings,
            const std::vector<QVariantList>& rows) {
    const int width = window::desktopSize().width();
    window::KitDialog w(QStringLiteral("form_ensayos"), QStringLiteral("Ensayos"),
                        QSize(width, 480), true);
    auto* grid = new window::Grid(&w);
    grid->setObjectName(QStringLiteral("grd_ensayos"));
    grid->setGeometry(5, 5, width - 30, 400);
    grid->setFont(window::kitFont(window::Face::Arial, 9));
    grid->setUi(s.ui());
    std::vector<window::GridColumn> columns;
    for (int c = 0; c < headings.size(); ++c) {
        window::GridColumn column;
        column.heading = headings.at(c);
        column.width = c == 0 ? 100 : c == 1 ? 90 : c == 2 ? 60 : 100;
        if (c >= 3) column.alignment = Qt::AlignRight | Qt::AlignVCenter;
        columns.push_back(column);
    }
    grid->setColumns(std::move(columns));
    grid->setRows(rows);
    grid->resizeColumnsToContents();
    auto button = [&](const char* name, const QString& caption, int x) {
        auto* b = new QPushButton(caption, &w);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(x, 420, 80, 25);
        b->setAutoDefault(false);
        return b;
    };
    QObject::connect(button("btn_planila", QStringLiteral("Planilla"), width - 200),
                     &QPushButton::clicked, &w, [grid] {
                         // An empty path means nothing was exported, so nothing is opened.
                         const QString path = grid->exportSpreadsheet(QStringLiteral("Ensayos"));
                         if (!path.isEmpty()) common::openWithDesktop(path);
                     });
    QObject::connect(button("btn_salir", QStringLiteral("Salir"), width - 110),
                     &QPushButton::clicked, &w, [&w] { w.accept(); });
    window::centre(&w);
    window::runWindow(w);
}

// Shows the history of one test for one item, formula and record type, as read by recordHistory.
// Each record becomes one work-table row for the console browse: number, date, hour and one padded
// text column per measurement slot. It also becomes one grid row with the same values trimmed,
// which F5 passes to GRILLA.
void ORVAN_ENSAYOS_DETALLES(console::Console& con, common::Session& s, const QString& itemType,
                            const QString& code, const QString& formula, const QString& test,
                            const QString& recordType) {
    const QString kHour = QStringLiteral("HORA");
    std::vector<core::WorkTable::Field> fields = {core::WorkTable::Field::numeric(kNumber, 10),
                                                  core::WorkTable::Field::date(kDate),
                                                  core::WorkTable::Field::character(kHour, 5)};
    for (int n = 1; n <= kMeasurements; ++n)
        fields.push_back(core::WorkTable::Field::character(fieldName("D_MEDIC_", n), 23));
    core::WorkTable table(std::move(fields));
    table.setOrder(table.addOrder({table.fieldsKey({kNumber}), true}));

    bool failed = false;
    // If the configuration cannot be read, an empty one is used. No slot is then in use, so every
    // heading and value column stays blank.
    const TestConfig config = readTestConfig(s, test, &failed).value_or(TestConfig{});
    const int used = config.count();
    QStringList names; // the fifteen headings, blank past the measurements in use
    // A name longer than 23 characters keeps its last 23; shorter names are right-aligned to 23,
    // matching the value columns below them.
    for (int n = 1; n <= kMeasurements; ++n)
        names << (n <= used ? config.measurements[std::size_t(n - 1)].name.trimmed() : QString())
                     .right(23)
                     .rightJustified(23);
    const auto history = recordHistory(s, recordType, test, itemType, code, formula)
                             .value_or(std::vector<TestRecord>());
    std::vector<QVariantList> gridRows;
    for (const TestRecord& r : history) {
        std::vector<core::WorkTable::Assignment> row = {
            {kNumber, double(r.number)}, {kDate, r.date}, {kHour, r.time}};
        QVariantList gridRow = {QString::number(r.number).rightJustified(10), r.date, r.time};
        for (int n = 1; n <= kMeasurements; ++n) {
            QString shown;
            if (n <= used) {
                const Measurement& m = config.measurements[std::size_t(n - 1)];
                // Each value is formatted with measurementPicture(m, true) and followed by a space
                // and the unit. Slots past those in use stay empty.
                shown = core::Picture::parse(measurementPicture(m, true))
                            .formatNumber(r.values[std::size_t(n - 1)]) +
                        QLatin1Char(' ') + m.unit.trimmed();
            }
            row.push_back({fieldName("D_MEDIC_", n), shown});
            // The grid gets the same text trimmed; its columns do their own alignment.
            gridRow << shown.trimmed();
        }
        table.append(row);
        gridRows.push_back(gridRow);
    }
    table.goTop();

    const console::ScopedScreen keep(con);
    const QString colours = con.setColor(u"w/b,+w/bg");
    con.clear(2, 0, con.rows() - 1, 99, attr("w/b"));
    con.write(2, 30, QStringLiteral("Laboratorio / Ingreso de Ensayos"), attr("+gr/b"));
    console::BOX(con, 4, 0, 8, 80, attr("w/b"));
    // The type is trimmed, so only "P" picks the product wording and the formula line; everything
    // else is shown as an input.
    const bool product = itemType.trimmed() == QLatin1String("P");
    con.write(5, 2,
              QString((product ? QStringLiteral("Producto: ") : QStringLiteral("Insumo  : ")) +
                      code.trimmed().rightJustified(9) + QLatin1Char(' ') +
                      (product ? common::NOMBRE_PRODUCTO(s, code) : common::NOMBRE_INSUMO(s, code))
                          .trimmed()));
    if (product)
        con.write(6, 2,
                  QString(QStringLiteral("Formula : ") + formula + QLatin1Char(' ') +
                          common::NOMBRE_FORMULA(s, code, formula).trimmed()));
    con.write(7, 2,
              QString(QStringLiteral("Ensayo  : ") + test.leftJustified(3) + QLatin1Char(' ') +
                      config.description));
    console::BOX(con, 9, 0, 34, 99, attr("w/b"));
    console::MSG(con, arrows(true) + QStringLiteral("  [F5] Planilla  [Escape] Salir"),
                 con.rows() - 1);

    // The browse has five column groups across 98 columns. Each group repeats number, date and
    // hour and shows three slots: group g shows slots 3g+1 to 3g+3, so group 2 shows slots 7 to 9.
    // The row widths add up as 9 + 1 + 10 + 1 + 5 = 26, plus 3 × (1 + 23) = 72, for 98 in all. The
    // heading's 27-column prefix, three 23-column names and two spaces also make 98.
    console::Browse list(con, table, 10, 1, 33, 98);
    for (int group = 0; group < 5; ++group) {
        QString heading = QStringLiteral("NºIngreso Fecha      Hora  ");
        for (int i = 0; i < 3; ++i)
            heading += names.at(group * 3 + i) + (i < 2 ? QStringLiteral(" ") : QString());
        list.column(heading, 98, [group, kHour](const Record& r) -> QString {
            // A row numbered 0 is shown blank.
            if (r.number(kNumber) == 0) return QString();
            QString text = QString::number(qint64(r.number(kNumber))).rightJustified(9) +
                           QLatin1Char(' ') + dayMonthYear(r.date(kDate)) + QLatin1Char(' ') +
                           r.padded(kHour);
            for (int i = 0; i < 3; ++i)
                text += QLatin1Char(' ') +
                        r.text(fieldName("D_MEDIC_", group * 3 + i + 1)).rightJustified(23);
            return text;
        });
    }
    list.colors(QStringLiteral("w/b,+w/bg"));
    list.draw();
    for (;;) {
        const int k = con.inkey();
        if (list.handleKey(k)) continue;
        if (k == key::Esc) break;
        // The headings are the three fixed ones followed by the slot names, in the same order as
        // each grid row. The table position is saved before the window opens and restored after
        // it, and then the list is redrawn.
        if (k == key::F5) {
            QStringList headings = {QStringLiteral("Nº Ingreso"), QStringLiteral("Fecha"),
                                    QStringLiteral("Hora")};
            headings << names;
            const core::WorkTable::State at = table.state();
            GRILLA(s, headings, gridRows);
            table.restore(at);
            list.refreshAll();
        }
    }
    con.setColor(colours);
}

} // namespace lab
