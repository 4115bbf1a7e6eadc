/*
 * Holds the product add or modify form and the generator for new product codes. EDIT_PRODUCTOS
 * reads the sheet for a code and formula, lays out a Form with checks, and shows the cost only
 * with permission. After run() it lets the remarks memo be edited, then saves with saveProduct and
 * announces new products. GENCODIGOPRODUCTO drives CodePanel through a chain of classification
 * pickers, each appending a fixed number of characters to the panel's m_code. Any cancel or wrong
 * length yields an empty code. Which pickers run depends on formatKind and familyState.
 */
#include "products/screens/product_form.h"

#include "common/console/console.h"
#include "common/console/form.h"
#include "common/console/keys.h"
#include "common/console/memo_editor.h"
#include "common/console/primitives.h"
#include "common/core/picture.h"
#include "common/screens/entries.h"
#include "common/services/permission_names.h"
#include "common/services/permissions.h"

namespace products {

using console::attr;

namespace {

// kMemoTop and kMemoBottom bound the remarks area, which is shared by showRemarks and the memo
// editor.
constexpr int kTop = 4, kLeft = 22, kBottom = 33, kRight = 98;
constexpr int kLabel = 24;
constexpr int kMemoTop = 22, kMemoBottom = 32;

// Returns the text unchanged and writes its centred column through col. For "<Generar nuevo
// código>" (22 characters) in columns 10 to 89, col = 10 + (80 - 22) / 2 = 39.
QString centred(const QString& text, int left, int right, int* col) {
    *col = left + (right - left + 1 - int(text.size())) / 2;
    return text;
}

// Each line is cut or padded to 75 columns (98 - 22 - 1). Rows 22 to 32 hold 11 lines, and further
// lines are not drawn.
void showRemarks(console::Console& con, const QString& remarks) {
    const QStringList lines = remarks.split(QLatin1Char('\n'));
    const int width = kRight - kLeft - 1;
    for (int i = 0; i < lines.size() && kMemoTop + i <= kMemoBottom; ++i)
        con.write(kMemoTop + i, kLeft + 1, lines[i].left(width).leftJustified(width));
}

} // namespace

bool EDIT_PRODUCTOS(console::Console& con, common::Session& s, const QString& code,
                    const QString& formula, bool editable, Product* written) {
    const bool adding = code.trimmed().isEmpty();
    const console::ScopedScreen keep(con);
    const QString newCode = adding ? GENCODIGOPRODUCTO(con, s) : code.trimmed();
    if (newCode.isEmpty()) return false;

    // A new product is read as its base formula, so the sheet supplies widths and no product.
    const std::optional<ProductSheet> sheet =
        readProductSheet(s, adding ? QString() : newCode, adding ? kBaseFormula : formula);
    if (!sheet) return false;
    Product product = sheet->product.value_or(Product());
    product.code = newCode;
    // A new product always starts as the base variant.
    if (adding) product.formula = kBaseFormula;

    const console::ColorSet colours = con.colors();
    con.setColor(u"w/b,+w/r,,,+gr/b");
    console::BOX(con, kTop, kLeft, kBottom, kRight);
    int col = 0;
    const QString heading = centred(adding ? QStringLiteral("<Agregar>")
                                           : QStringLiteral("<Modificar>"),
                                    kLeft, kRight, &col);
    con.write(kTop, col, heading, attr("+w/b"));

    // Makes a check that rejects a field left blank or all spaces.
    auto notEmpty = [](const char* name) {
        return [field = QString::fromLatin1(name)](console::Form& f) {
            return !f.text(field).trimmed().isEmpty();
        };
    };
    console::Form form(con);
    form.text(QStringLiteral("CODIGO"), kTop + 2, kLabel, QStringLiteral("Codigo:"), product.code)
        .active(false);
    form.text(QStringLiteral("DESCRIPCION"), kTop + 3, kLabel, QStringLiteral("Descripción:"),
              product.description.leftJustified(sheet->descriptionWidth, QLatin1Char(' '), true))
        .length(sheet->descriptionWidth)
        .check(notEmpty("DESCRIPCION"));
    form.text(QStringLiteral("FORMULA"), kTop + 4, kLabel, QStringLiteral("Fórmula:"),
              product.formula.leftJustified(3))
        .active(false);
    form.text(QStringLiteral("DETALLE"), kTop + 5, kLabel, QStringLiteral("Detalle:"),
              product.detail.leftJustified(sheet->detailWidth, QLatin1Char(' '), true))
        .length(sheet->detailWidth)
        .check(notEmpty("DETALLE"));
    form.text(QStringLiteral("UNIDAD"), kTop + 6, kLabel, QStringLiteral("U.Medida:"),
              product.unit.leftJustified(sheet->unitWidth, QLatin1Char(' '), true))
        .length(sheet->unitWidth)
        .check(notEmpty("UNIDAD"));
    form.number(QStringLiteral("CANTIDAD"), kTop + 7, kLabel, QStringLiteral("Cant. de unidades:"),
                product.units, QStringLiteral("@E 999,999,999.99"))
        .check([](console::Form& f) { return f.number(QStringLiteral("CANTIDAD")) >= 1; });
    form.number(QStringLiteral("MONEDA"), kTop + 8, kLabel, QStringLiteral("Moneda  :"),
                product.currency, QStringLiteral("9"))
        .check([](console::Form& f) {
            const double m = f.number(QStringLiteral("MONEDA"));
            return m == 1 || m == 2;
        });
    form.number(QStringLiteral("CUENTA"), kTop + 9, kLabel, QStringLiteral("Cuenta  :"),
                product.account, QStringLiteral("999"))
        .check([](console::Form& f) { return f.number(QStringLiteral("CUENTA")) >= 0; });
    // The product's formula is captured when the form is laid out, and the typed related formula
    // is checked against it.
    form.text(QStringLiteral("FORM_REL"), kTop + 10, kLabel,
              QStringLiteral("Fórmula asociada ('---' = ninguno):"),
              product.relatedFormula.leftJustified(3, QLatin1Char(' '), true),
              QStringLiteral("!!!"))
        .check([formula = product.formula](console::Form& f) {
            return relatedFormulaAccepted(formula, f.text(QStringLiteral("FORM_REL")));
        });
    // Makes a check that rejects negative numbers.
    const auto notNegative = [](const char* name) {
        return [field = QString::fromLatin1(name)](console::Form& f) {
            return f.number(field) >= 0;
        };
    };
    form.number(QStringLiteral("PESO"), kTop + 11, kLabel, QStringLiteral("Peso:"),
                product.weight, QStringLiteral("@E 9,999,999.99"))
        .check(notNegative("PESO"));
    form.number(QStringLiteral("STOCK_MIN"), kTop + 12, kLabel, QStringLiteral("Stock Min:"),
                product.stockMin, QStringLiteral("@E 999,999.99"))
        .check(notNegative("STOCK_MIN"));
    form.number(QStringLiteral("STOCK_MAX"), kTop + 13, kLabel, QStringLiteral("Stock Max:"),
                product.stockMax, QStringLiteral("@E 999,999.99"))
        .check(notNegative("STOCK_MAX"));

    con.write(kTop + 14, kLabel, QStringLiteral("Costo:"));
    // The cost is shown with two decimals, or as zero when adding. Without the permission, only a
    // notice is shown.
    if (common::SISTEMA_PERMITE(s, perm::acc_ver_costos, QString(), false)) {
        con.write(kTop + 14, kLabel + 7,
                  core::Picture::parse(QStringLiteral("@E 999,999,999.99"))
                      .formatNumber(adding ? 0.0 : product.cost, 2));
        con.write(kTop + 15, kLabel,
                  QString(QStringLiteral("Ultimo proceso de calculo: ") +
                          core::Picture().formatDate(sheet->lastCostRun)));
    } else {
        con.write(kTop + 14, kLabel + 7, QStringLiteral("(No autorizado para ver esta información)"));
    }
    con.write(kMemoTop - 1, kLabel, QStringLiteral("Observaciones:"));
    showRemarks(con, product.remarks);

    // Read-only view: draw, wait for a key, restore colours and report that nothing was written.
    if (!editable) {
        form.draw();
        console::MSG(con, QStringLiteral("Pulse una tecla para continuar..."));
        con.inkey(console::kForever, console::Bindings::Ignore);
        con.setColors(colours);
        return false;
    }

    // The memo opens only when the form ended normally. An empty result from the memo keeps the
    // stored remarks.
    const bool ended = form.run();
    QString remarks = product.remarks;
    if (ended) {
        console::MSG(con, QStringLiteral(" [Control+W] Grabar      [Esc] Salir "));
        console::MemoEditor memo(con, kMemoTop, kLeft + 1, kMemoBottom, kRight - 1);
        if (const std::optional<QString> typed = memo.run(product.remarks)) remarks = *typed;
    }
    con.setColors(colours);
    // A change to the remarks alone is enough to ask for confirmation and save.
    const bool changed = form.changed() || remarks != product.remarks;
    if (!changed || !console::CONFIRMA(con, QStringLiteral("Confirma actualizar"))) return false;

    product.description = form.text(QStringLiteral("DESCRIPCION")).trimmed();
    product.detail = form.text(QStringLiteral("DETALLE")).trimmed();
    product.unit = form.text(QStringLiteral("UNIDAD")).trimmed();
    product.units = form.number(QStringLiteral("CANTIDAD"));
    product.currency = static_cast<int>(form.number(QStringLiteral("MONEDA")));
    product.account = static_cast<int>(form.number(QStringLiteral("CUENTA")));
    // Stored as typed, the three characters the field holds, without trimming.
    product.relatedFormula = form.text(QStringLiteral("FORM_REL"));
    product.weight = form.number(QStringLiteral("PESO"));
    product.stockMin = form.number(QStringLiteral("STOCK_MIN"));
    product.stockMax = form.number(QStringLiteral("STOCK_MAX"));
    product.remarks = remarks;
    // Any result other than Saved returns false and leaves written untouched.
    if (saveProduct(s, product, adding) != SaveResult::Saved) return false;
    if (written) *written = product;
    // The notice only announces a row that is already committed.
    if (adding) announceNewProduct(s, product);
    return true;
}

namespace {

// The code generator's panel: the code so far, the legend of its groups and the prompt box.
class CodePanel {
public:
    CodePanel(console::Console& con, common::Session& s) : m_con(con), m_s(s) {}

    // Draws the frame, then the code groups side by side in four colours on row 8 (columns 14, 17,
    // 19 and 21, each advanced by its group's length). Each group's meaning goes on its own row
    // from 9 down in the same colour.
    void draw() {
        m_con.clearScreen();
        console::BOX(m_con, 2, 10, 20, 89, attr("+w/b"));
        int col = 0;
        const QString title = centred(QStringLiteral("<Generar nuevo código>"), 10, 89, &col);
        m_con.write(2, col, title, attr("+w/b"));
        const std::pair<const char*, const char*> groups[] = {
            {"XXX", ">Familias/Subfamilias"},
            {"XX", ">Materiales o Tipo"},
            {"XX", ">Formatos/Mallas"},
            {"XX", ">Tipo Embalaje"}};
        const char* colours[] = {"+gr/b", "+g/b", "+bg/b", "+r/b"};
        int legendCol = 14;
        for (std::size_t i = 0; i < std::size(groups); ++i) {
            m_con.write(8, legendCol, QString::fromLatin1(groups[i].first), attr(colours[i]));
            m_con.write(9 + int(i), 14 + 9, QString::fromUtf8(groups[i].second), attr(colours[i]));
            legendCol += int(qstrlen(groups[i].first));
        }
        m_con.write(15, 14, QStringLiteral("Productos que cumplen"));
        m_con.write(16, 14, QStringLiteral("con código parcial"));
        m_con.write(18, 14, QStringLiteral("[F2]Ver productos"));
        showCode();
    }

    // Underscores fill the positions of the nine-character code not chosen yet.
    void showCode() {
        m_con.write(6, 14,
                    QString(QStringLiteral("Código: ") + m_code.leftJustified(9, QLatin1Char('_'))),
                    attr("+w/b"));
    }

    // The red prompt box spans rows 5 to 10, so up to four lines fit at rows 6 to 9.
    void prompt(const QStringList& lines) {
        console::BOX(m_con, 5, 60, 10, 85, attr("+w/r"));
        for (int i = 0; i < lines.size(); ++i) m_con.write(6 + i, 62, lines[i], attr("+w/r"));
    }

    // A picker of the classification tables with F2 on the products of the code so far; its
    // code appended, or false when it gave none (Esc) or not the characters expected.
    bool pick(const entries::ClassificationList& list, int characters) {
        // The code before this pick is copied, so F2 lists the products that match the partial
        // code. If none match, nothing opens.
        const QString partial = m_code;
        const QString chosen = common::openScreen(
            m_con, m_s, list, true, true, console::key::F2, [this, partial] {
                const QStringList rows = productsWithPrefix(m_s, partial);
                if (!rows.isEmpty()) console::VERMEMO(m_con, rows.join(QLatin1Char('\n')));
            });
        // Esc gives an empty choice, which fails this length test just as a choice of the wrong
        // size does. The code then stays as it was.
        if (chosen.size() != characters) return false;
        m_code += chosen;
        showCode();
        return true;
    }

    // Returns a reference so that the caller can append the trailing '0' directly.
    QString& code() { return m_code; }

private:
    console::Console& m_con;
    common::Session& m_s;
    QString m_code;
};

} // namespace

// Builds the code as five characters from the families picker, then two more (either two
// single-character mesh picks or one two-character format), then two more (one process character
// plus '0', or a two-character packaging). That gives 5 + 2 + 2 = 9.
QString GENCODIGOPRODUCTO(console::Console& con, common::Session& s) {
    const console::ScopedScreen keep(con);
    CodePanel panel(con, s);
    panel.draw();
    panel.prompt({QStringLiteral("Seleccione         "), QStringLiteral("Familia, Subfamilia"),
                  QStringLiteral("y tipo de Material ")});
    if (!panel.pick(entries::ORVAN_FAMILIAS, 5)) return QString();
    // The first character is the family, and the next two are passed to formatKind with it.
    const QString family = panel.code().left(1);
    const std::optional<QString> kind = formatKind(s, family, panel.code().mid(1, 2));
    // An unreadable format kind cancels the whole code.
    if (!kind) return QString();
    if (*kind == QLatin1String("M")) {
        panel.prompt({QStringLiteral("Malla"), QStringLiteral("Superior")});
        if (!panel.pick(entries::ORVAN_MALLAS, 1)) return QString();
        panel.prompt({QStringLiteral("Malla"), QStringLiteral("Inferior")});
        if (!panel.pick(entries::ORVAN_MALLAS, 1)) return QString();
    } else {
        panel.prompt({QStringLiteral("Formato de"), QStringLiteral("Producto")});
        if (!panel.pick(entries::ORVAN_FORMATOS, 2)) return QString();
    }
    // Families whose state is "P" end with a process and a fixed '0'. All others end with
    // packaging.
    if (familyState(s, family) == QLatin1String("P")) {
        panel.prompt({QStringLiteral("Proceso")});
        if (!panel.pick(entries::ORVAN_PROCESOS, 1)) return QString();
        panel.code() += QLatin1Char('0');
    } else {
        panel.prompt({QStringLiteral("Embalaje y"), QStringLiteral("SubEmbalaje")});
        if (!panel.pick(entries::ORVAN_EMBALAJES, 2)) return QString();
    }
    return panel.code();
}

} // namespace products
