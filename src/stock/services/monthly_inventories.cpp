/*
 * Generates a month's stock-take inventories and writes their spreadsheets. PROCESAR opens one
 * header for each active warehouse flagged for products or inputs, ties each header to the period
 * in invent_log, and copies the warehouse's non-zero stock as reference rows with a counted
 * quantity of zero. writePeriodSheets and writePeriodReport later read the same period through
 * periodInventories and inventoryRows. They value or list the rows and save workbooks in the
 * folder that periodFolder builds. Each step reports its own problems through the session's
 * message boxes, so callers only see counts or paths.
 */
#include "stock/services/monthly_inventories.h"

#include "common/core/decimal.h"
#include "common/core/text.h"
#include "common/services/data_source.h"
#include "common/services/desktop.h"
#include "common/services/permissions.h"
#include "common/services/spreadsheet.h"
#include "common/sql/sql.h"
#include "common/sql/transaction.h"
#include "products/formulas/cost_text.h"
#include "products/formulas/rates.h"
#include "products/services/cost_sheet.h"
#include "stock/services/inventories.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QStandardPaths>
#include <QVariantList>
#include <vector>

namespace stock {

using products::periodCode;
using sql::Sql;

namespace {

// Shown in two cases: when the period is found taken before asking, and when the locked recheck
// inside the transaction finds it taken.
const QString kAlreadyGenerated = QStringLiteral("Ya existen tomas de inventario para ese periodo");
const QString kNoInventories = QStringLiteral("No existen inventarios");
const QString kNoGeneralRows = QStringLiteral("Sin datos para planilla general");
const QString kGeneralWritten = QStringLiteral("Se ha generado planilla general de inventario");

// One inventory header of the period, as read by periodInventories. type is "P" for products and
// anything else for inputs; state is the header's c_estado text.
struct PeriodInventory {
    qint64 number = 0;
    QString type;
    int warehouse = 0;
    QString warehouseName;
    QString state;
};

// Lists the period's inventories in inventory-number order, joined to their warehouse names.
// Columns are read from 1 onward, in select order. An error shows an alert and returns an empty
// list with *ok false, so callers must test ok to tell a failure from a period with no
// inventories.
std::vector<PeriodInventory> periodInventories(common::Session& s, const QString& period,
                                               bool* ok) {
    sql::Result r = s.db().run(
        Sql("select c.n_inventario, c.tipo_prd, c.num_bodega, b.nombre_bod, c.c_estado "
            "from invent_cab c inner join bodegas b on b.numero_bod=c.num_bodega "
            "inner join invent_log l on l.n_inventario=c.n_inventario where l.periodo=")
        << sql::text(period) << " order by c.n_inventario");
    *ok = !r.errorFlag();
    std::vector<PeriodInventory> out;
    if (r.errorFlag()) {
        s.ui().alert(QStringLiteral("Error:") + r.errorText());
        return out;
    }
    for (; !r.end(); r.skip())
        out.push_back({r.value(1).toInt(), r.value(2).trimmed(),
                       static_cast<int>(r.value(3).toInt()), r.value(4).trimmed(),
                       r.value(5).trimmed()});
    return out;
}

struct SheetRow {
    QString code;
    QString formula;
    QString description;
    QString unit;
    double system = 0;
    double counted = 0;
    double cost = 0;
    // Default 1 is the local currency, which writePeriodSheets values at rate 1.
    qint64 currency = 1;
};

// Reads an inventory's item rows. For type "P" the description, unit and cost come from the
// product table, matched on code and formula, with cost costo_cst. Otherwise they come from the
// input table, matched on code only, with cost prec_comp. Rows whose item is missing from that
// table drop out through the inner join. Errors show an alert and leave an empty list with *ok
// false.
std::vector<SheetRow> inventoryRows(common::Session& s, const PeriodInventory& inv, bool* ok) {
    const bool products = inv.type == QLatin1String("P");
    Sql q("select i.codi_prod, i.codi_form, p.desc_prod, p.unid_med, i.stock_sistema, "
          "i.stock_fisico, ");
    q << (products ? Sql("p.costo_cst") : Sql("p.prec_comp")) << ", p.moneda from invent_itm i ";
    if (products)
        q << "inner join " << common::origin(s, QStringLiteral("prodvtas"))
          << " p on p.codi_prod=i.codi_prod and p.codi_form=i.codi_form ";
    else
        q << "inner join " << common::origin(s, QStringLiteral("prodcmp"))
          << " p on p.codi_prod=i.codi_prod ";
    q << "where i.n_inventario=" << inv.number << " order by i.codi_prod, i.codi_form";
    sql::Result r = s.db().run(q);
    *ok = !r.errorFlag();
    std::vector<SheetRow> out;
    if (r.errorFlag()) {
        s.ui().alert(QStringLiteral("Error:") + r.errorText());
        return out;
    }
    for (; !r.end(); r.skip()) {
        SheetRow row;
        row.code = r.value(1).trimmed();
        row.formula = r.value(2).trimmed();
        row.description = r.value(3).trimmed();
        row.unit = r.value(4).trimmed();
        row.system = r.value(5).toDouble();
        row.counted = r.value(6).toDouble();
        // Input costs are typed text; read them the one way costs are read everywhere.
        row.cost = products ? r.value(7).toDouble() : products::costValue(r.value(7).toString());
        row.currency = r.value(8).toInt();
        out.push_back(std::move(row));
    }
    return out;
}

// Tag used in individual file names: "PRD" for type "P", "INS" for any other type.
QString typeTag(const QString& type) {
    return type == QLatin1String("P") ? QStringLiteral("PRD") : QStringLiteral("INS");
}

} // namespace

// Takes the first of the month, moves one month on and steps back a day. So month 2 of a leap year
// gives the 29th and month 12 gives the 31st, with no month-length table.
QDate periodSheetDate(int month, int year) {
    const QDate first(year, month, 1);
    return first.addMonths(1).addDays(-1);
}

QString periodFolder(common::Session& s, int month, int year, const QString& base) {
    QString root = base;
    // An empty base falls back to the user's documents folder.
    if (root.isEmpty()) root = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path =
        QDir(root).filePath(QStringLiteral("inventarios/") +
                            common::safeFileName(s.user.empresa, QStringLiteral("empresa")) +
                            QLatin1Char('/') +
                            common::safeFileName(core::CODMES(month) + QString::number(year)));
    // mkpath also succeeds when the folder already exists, so reruns reuse it; only a failure to
    // create it yields empty text.
    if (!QDir().mkpath(path)) return {};
    return path;
}

int PROCESAR(common::Session& s, int month, int year) {
    const QString period = periodCode(month, year);
    // Early check outside the transaction, so a taken period is refused before the user is asked
    // anything; it is repeated under lock below.
    sql::Result before = s.db().run(Sql("select count(*) from invent_log where periodo=")
                                    << sql::text(period));
    if (before.errorFlag()) {
        s.ui().alert(QStringLiteral("Error:") + before.errorText());
        return 0;
    }
    if (before.value(1).toInt() != 0) {
        s.ui().stopBox(kAlreadyGenerated);
        return 0;
    }
    // The first two characters of the period code and the rest are shown to the user as
    // month/year.
    if (!s.ui().yesNo(QStringLiteral("Generar inventarios ") + period.left(2) + QLatin1Char('/') +
                      period.mid(2)))
        return 0;
    bool refused = false;
    bool none = false;
    int generated = 0;
    s.ui().progressOpen(QStringLiteral("Inventarios"));
    // Everything below runs as one unit of work; returning false from the lambda abandons it, and
    // the flags refused and none tell the code after it which message to show.
    const bool done = sql::inTransaction(s.db(), [&] {
        // Reset at the start of the work so the flags and count describe only the run that
        // produced the outcome.
        refused = false;
        none = false;
        generated = 0;
        // The flagged warehouses stay locked until the period is written: a second generation
        // waits here and then finds the period taken.
        sql::Result w = s.db().run(
            "select numero_bod, l_autoinventario_prd, l_autoinventario_ins from bodegas "
            "where l_activo and (l_autoinventario_prd or l_autoinventario_ins) "
            "order by numero_bod for update");
        if (w.errorFlag()) return false;
        // No active warehouse carries either flag: there is nothing to generate, and this is
        // reported as "Sin bodegas a generar" rather than as an error.
        if (w.rowCount() == 0) {
            none = true;
            return false;
        }
        // Second check under lock: a concurrent generation that committed while this one waited on
        // the warehouse rows is seen here and refused.
        sql::Result taken = s.db().run(Sql("select count(*) from invent_log where periodo=")
                                       << sql::text(period) << " for update");
        if (taken.errorFlag()) return false;
        if (taken.value(1).toInt() != 0) {
            refused = true;
            return false;
        }
        // One header per warehouse and type, products first; then the period rows and the
        // reference rows of all of them in one statement each.
        Sql numbers;
        for (; !w.end(); w.skip()) {
            const int warehouse = static_cast<int>(w.value(1).toInt());
            // Column 2 is the products flag and column 3 the inputs flag, so a warehouse with both
            // flags gets a "P" header and then an "I" header.
            for (const auto& [flag, type] : {std::pair{2, "P"}, std::pair{3, "I"}}) {
                if (!w.value(flag).toBool()) continue;
                if (s.db()
                        .run(Sql("insert into invent_cab set num_bodega=")
                             << warehouse << ", usuario=" << sql::text(s.user.codUsuario)
                             << ", tipo_prd=" << sql::text(QString::fromLatin1(type))
                             << ", c_estado='1', f_cierre=curdate()")
                        .errorFlag())
                    return false;
                // numbers collects the new header ids as a comma-separated list for the IN clauses
                // below; ids 41, 42 and 43 give "41,42,43".
                if (generated > 0) numbers << ",";
                numbers << static_cast<qint64>(s.db().lastInsertId());
                ++generated;
            }
        }
        // With no header created there is nothing to link, and the work still ends successfully.
        if (generated == 0) return true;
        if (s.db()
                .run(Sql("insert into invent_log (periodo, n_inventario) select ")
                     << sql::text(period) << ", n_inventario from invent_cab where n_inventario in ("
                     << numbers << ")")
                .errorFlag())
            return false;
        // Reference rows copy each warehouse stock row of the header's type whose stock is not
        // zero; stock_fisico starts at 0 for the count to fill in.
        if (s.db()
                .run(Sql("insert into invent_itm (n_inventario, codi_prod, codi_form, "
                         "stock_sistema, stock_fisico) select c.n_inventario, b.codi_prod, "
                         "b.codi_form, b.stock, 0 from invent_cab c inner join stock_bodegas b "
                         "on b.numero_bod=c.num_bodega and b.tipo_prd=c.tipo_prd "
                         "where b.stock<>0 and c.n_inventario in (")
                     << numbers << ")")
                .errorFlag())
            return false;
        return true;
    });
    s.ui().progressClose();
    // After a failure, refused takes precedence over none, and any other cause shows the
    // database's error text.
    if (!done) {
        if (refused)
            s.ui().stopBox(kAlreadyGenerated);
        else if (none)
            s.ui().infoBox(QStringLiteral("Sin bodegas a generar"));
        else
            s.ui().alert(QStringLiteral("Error:;") + s.db().errorText());
        return 0;
    }
    s.ui().infoBox(QStringLiteral("Proceso terminado\r\nSe han generado ") +
                   QString::number(generated) + QStringLiteral(" tomas de inventario"));
    // Returns the number of headers: two warehouses, one of them with both flags, give 3.
    return generated;
}

// Writes workbooks only for inventories in state "2". Headers in state "1" are counted first as
// pending; they only trigger a warning and the "incompleto_" marker in the general file name.
// Returns the number of individual files written, plus one for the general workbook.
int writePeriodSheets(common::Session& s, int month, int year, SheetChoice choice,
                      const QString& base) {
    const QString period = periodCode(month, year);
    const QDate sheetDate = periodSheetDate(month, year);
    const QString monthTag = core::CODMES(month) + QString::number(year);
    const products::CurrencyArray currencies = products::MONEDAS(s);
    sql::Result pending = s.db().run(
        Sql("SELECT COUNT(*) FROM invent_cab c INNER JOIN invent_log l "
            "ON l.n_inventario=c.n_inventario WHERE l.periodo=")
        << sql::text(period) << " AND c.c_estado='1'");
    if (pending.errorFlag()) {
        s.ui().alert(QStringLiteral("Error:") + pending.errorText());
        return 0;
    }
    const bool incomplete = pending.value(1).toInt() != 0;
    if (incomplete)
        s.ui().stopBox(QStringLiteral(
            "ADVERTENCIA: Existen inventarios pendientes - se crearán solo las confirmadas"));
    bool ok = false;
    const std::vector<PeriodInventory> inventories = periodInventories(s, period, &ok);
    if (!ok) return 0;
    if (inventories.empty()) {
        s.ui().stopBox(kNoInventories);
        return 0;
    }
    const QString folder = periodFolder(s, month, year, base);
    if (folder.isEmpty()) {
        s.ui().stopBox(QStringLiteral("ERROR: No se puede crear carpeta de inventarios"));
        return 0;
    }
    // Both sets both flags. Individual skips the general workbook. General skips the per-inventory
    // files but still gathers their rows.
    const bool individual = choice != SheetChoice::General;
    const bool general = choice != SheetChoice::Individual;
    const QStringList headers = {
        QStringLiteral("CODIGO"),      QStringLiteral("FORM"),       QStringLiteral("DESCRIPCION"),
        QStringLiteral("UNID"),        QStringLiteral("STK_SISTEMA"), QStringLiteral("STK_FISICO"),
        QStringLiteral("COSTO"),       QStringLiteral("MONEDA"),     QStringLiteral("TOTAL")};
    // Rows of every processed inventory for the general workbook, with date, warehouse and type in
    // front of the item columns.
    std::vector<QVariantList> generalRows;
    // Currencies for which no rate was found; kept as a set so each is warned about once after the
    // loop, however many rows use it.
    QSet<qint64> unrated;
    int written = 0;
    int sheets = 0;
    s.ui().progressOpen(QStringLiteral("Sistema"),
                        QStringLiteral("Generando planillas por bodegas..."));
    for (const PeriodInventory& inv : inventories) {
        if (inv.state != QLatin1String("2")) continue;
        const std::vector<SheetRow> rows = inventoryRows(s, inv, &ok);
        // An inventory whose rows fail to load has already been alerted and is skipped; the others
        // still go out.
        if (!ok) continue;
        std::vector<QVariantList> own;
        for (const SheetRow& r : rows) {
            // Each row at its own currency's rate; the local currency is 1.
            double rate = 1;
            if (r.currency != 1) {
                const products::Currency* c = products::findCurrency(currencies, r.currency);
                // An unknown currency gets rate 0, so its rows are valued at 0 instead of at an
                // unconverted cost.
                rate = c ? c->rate : 0;
                if (!c) unrated.insert(r.currency);
            }
            // Multiplied as decimals: counted 10, cost 2.5 and rate 950 give exactly 23750 before
            // converting back to double.
            const double total =
                (core::Decimal::fromDouble(r.counted) * core::Decimal::fromDouble(r.cost) *
                 core::Decimal::fromDouble(rate))
                    .toDouble();
            own.push_back({r.code, r.formula, r.description, r.unit, r.system, r.counted, r.cost,
                           r.currency, total});
            generalRows.push_back({sheetDate, inv.warehouse, inv.warehouseName, inv.type, r.code,
                                   r.formula, r.description, r.unit, r.system, r.counted, r.cost,
                                   r.currency, total});
        }
        if (!individual) continue;
        // The inventory number is padded to ten digits and the warehouse to three: inventory 57 of
        // products in warehouse 4 gives "invent_0000000057_PRD_004_" followed by the month tag.
        const QString name = QStringLiteral("invent_%1_%2_%3_%4.xls")
                                 .arg(inv.number, 10, 10, QLatin1Char('0'))
                                 .arg(typeTag(inv.type))
                                 .arg(inv.warehouse, 3, 10, QLatin1Char('0'))
                                 .arg(monthTag);
        common::SheetError error;
        // writeWorkbook returns the written path, or empty text on failure with the cause in
        // error; a failed file is reported and not counted.
        if (common::writeWorkbook(headers, own, QDir(folder).filePath(name), QString(), &error)
                .isEmpty())
            common::showSheetError(s.ui(), error);
        else
            ++sheets;
    }
    s.ui().progressClose();
    written += sheets;
    for (const qint64 currency : unrated)
        s.ui().stopBox(QStringLiteral("ADVERTENCIA: Moneda ") + QString::number(currency) +
                       QStringLiteral(" sin tipo de cambio - items valorizados en 0"));
    if (individual)
        s.ui().infoBox(QStringLiteral("Se han generado ") + QString::number(sheets) +
                       QStringLiteral(" planillas individuales"));
    if (!general) return written;
    if (generalRows.empty()) {
        s.ui().infoBox(kNoGeneralRows);
        return written;
    }
    s.ui().progressOpen(QStringLiteral("Sistema"),
                        QStringLiteral("Generando planilla general de inventario..."));
    // The "incompleto_" marker shows that the general workbook left out pending inventories.
    const QString name = QStringLiteral("inventario_general_") +
                         (incomplete ? QStringLiteral("incompleto_") : QString()) + monthTag +
                         QStringLiteral(".xls");
    common::SheetError error;
    const QString path = common::writeWorkbook(
        {QStringLiteral("Fecha"), QStringLiteral("NºBodega"), QStringLiteral("Bodega"),
         QStringLiteral("Tipo"), QStringLiteral("CODIGO"), QStringLiteral("FORM"),
         QStringLiteral("DESCRIPCION"), QStringLiteral("UNID"), QStringLiteral("STK_SISTEMA"),
         QStringLiteral("STK_FISICO"), QStringLiteral("COSTO"), QStringLiteral("MONEDA"),
         QStringLiteral("TOTAL")},
        generalRows, QDir(folder).filePath(name), QString(), &error);
    s.ui().progressClose();
    if (path.isEmpty()) {
        common::showSheetError(s.ui(), error);
        return written;
    }
    s.ui().infoBox(kGeneralWritten + QStringLiteral("\r\n") + path);
    // The general workbook counts as one more written file.
    return written + 1;
}

// Lists only reference quantities, with no counts or costs, for every inventory of the period
// whatever its state, leaving out warehouses the session has no permission for.
QString writePeriodReport(common::Session& s, int month, int year, const QString& base) {
    const QString period = periodCode(month, year);
    bool ok = false;
    const std::vector<PeriodInventory> inventories = periodInventories(s, period, &ok);
    if (!ok) return {};
    if (inventories.empty()) {
        s.ui().stopBox(kNoInventories);
        return {};
    }
    const QDate sheetDate = periodSheetDate(month, year);
    std::vector<QVariantList> rows;
    // Caches each warehouse's permission, so the check runs once per warehouse even when it holds
    // both a products and an inputs inventory.
    QHash<int, bool> allowed;
    for (const PeriodInventory& inv : inventories) {
        auto grant = allowed.find(inv.warehouse);
        if (grant == allowed.end())
            grant = allowed.insert(inv.warehouse,
                                   common::SISTEMA_PERMITE_BOD(
                                       s, QLatin1String(kInventoryPermission), inv.warehouse,
                                       QString(), false));
        if (!*grant) continue;
        for (const SheetRow& r : inventoryRows(s, inv, &ok))
            rows.push_back({sheetDate, s.user.codEmpresa, inv.warehouse, inv.warehouseName,
                            inv.type, r.code, r.formula, r.description, r.unit, r.system});
        // inventoryRows yields no rows on error, so the loop adds nothing; the failure is caught
        // here and abandons the whole report.
        if (!ok) return {};
    }
    // Empty both when the period's inventories have no rows and when every warehouse was refused.
    if (rows.empty()) {
        s.ui().infoBox(kNoGeneralRows);
        return {};
    }
    // The folder is created only after rows exist, so a report with nothing to write leaves no
    // folder behind.
    const QString folder = periodFolder(s, month, year, base);
    if (folder.isEmpty()) {
        s.ui().stopBox(QStringLiteral("ERROR: No se puede crear carpeta de inventarios"));
        return {};
    }
    common::SheetError error;
    const QString path = common::writeWorkbook(
        {QStringLiteral("Fecha"), QStringLiteral("Empresa"), QStringLiteral("NºBodega"),
         QStringLiteral("Bodega"), QStringLiteral("Tipo"), QStringLiteral("CODIGO"),
         QStringLiteral("FORM"), QStringLiteral("DESCRIPCION"), QStringLiteral("UNID"),
         QStringLiteral("STK_SISTEMA")},
        rows,
        QDir(folder).filePath(QStringLiteral("informe_inventario_general_") + core::CODMES(month) +
                              QString::number(year) + QStringLiteral(".xls")),
        QString(), &error);
    if (path.isEmpty()) {
        common::showSheetError(s.ui(), error);
        return {};
    }
    s.ui().infoBox(kGeneralWritten + QStringLiteral("\r\n") + path);
    return path;
}

} // namespace stock
