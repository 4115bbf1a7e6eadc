/*
 * Writes stock adjustments and transformations through writeStockChanges inside
 * sql::inTransaction, and keeps the ajustes_reversa records that mandatory-reversal types leave
 * behind. It also lists and reverses those records and maintains the adjustment types, which are
 * tablas rows with tipo_tabla '5'. isAdjustmentLetter gates type codes both when the list is read
 * and when a type is added or renamed. Failures are shown through the session's ui before false or
 * an empty result is returned, so callers only check the outcome. Result columns are read by
 * 1-based index.
 */
#include "stock/services/adjustments.h"

#include "common/services/data_source.h"
#include "common/services/permissions.h"
#include "common/sql/sql.h"
#include "common/sql/transaction.h"
#include "stock/ledger/ledger.h"

namespace stock {

using sql::Sql;

namespace {

// Compared with lastErrorNumber after the insert into tablas, to tell a code that already exists
// from other failures.
constexpr unsigned kDuplicateKey = 1062;

const QString kNotPending = QStringLiteral("Ajuste no se encuentra pendiente por reversar");
const QString kReserved = QStringLiteral("Tipo de movimiento reservado por el sistema");

// The server's text is taken before any dialog is shown, and the alert appears only when that text
// is non-empty.
void showWriteFailure(common::Session& s) {
    const QString why = s.db().errorText();
    s.ui().msgBox(QStringLiteral("ERROR: No se puede actualizar registro de stock"));
    if (!why.isEmpty()) s.ui().alert(QStringLiteral("Error:;") + why);
}

// Runs of spaces collapse: "  red  bolt " gives "red" and "bolt".
QStringList wordsOf(const QString& text) {
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

// Only one uppercase ASCII letter passes: " c " trims to "c", which falls outside 'A'..'Z' and is
// refused, while " C " passes.
bool isAdjustmentLetter(const QString& code) {
    const QString c = code.trimmed();
    if (c.size() != 1) return false;
    const QChar l = c.at(0);
    if (l < QLatin1Char('A') || l > QLatin1Char('Z')) return false;
    return l != QLatin1Char('A') && l != QLatin1Char('P') && l != QLatin1Char('S');
}

std::vector<AdjustmentType> adjustmentTypes(common::Session& s, bool* ok) {
    sql::Result r = s.db().run("select codi_tabla, nombre_tab, codigo_tab from tablas "
                               "where tipo_tabla='5' order by nombre_tab");
    // ok is set before any message, so it reflects the query alone.
    if (ok) *ok = !r.errorFlag();
    std::vector<AdjustmentType> out;
    if (r.errorFlag()) {
        const QString why = r.errorText();
        s.ui().msgBox(QStringLiteral("No se pueden leer tipos de Mov. de Stock"));
        s.ui().alert(QStringLiteral("Error:;") + why);
        return out;
    }
    // Rows whose first letter is reserved or not an uppercase letter are skipped. A nonzero
    // codigo_tab (column 3) marks the type as needing a reversal.
    for (; !r.end(); r.skip()) {
        // A code longer than one character moves stock under its first letter.
        const QString letter = r.value(1).trimmed().left(1);
        if (!isAdjustmentLetter(letter)) continue;
        out.push_back({letter, r.value(2).trimmed(), r.value(3).toInt() != 0});
    }
    return out;
}

QString adjustmentQuestion(const AdjustmentType& type) {
    return QStringLiteral("Confirma crear ajuste") +
           (type.mandatoryReversal ? QStringLiteral(" - CON REVERSA OBLIGATORIA") : QString());
}

bool saveAdjustment(common::Session& s, const Adjustment& a) {
    StockChange change;
    change.warehouse = a.warehouse;
    change.item = a.item;
    change.quantity = a.quantity;
    change.docType = a.type.letter;
    change.docDate = a.date;
    change.remark = a.remark;
    // The reversal record is inserted only after the balance and movement succeed. A false return
    // from the lambda ends the unit of work without committing.
    const bool saved = sql::inTransaction(s.db(), [&] {
        if (!writeStockChanges(s, {change})) return false;
        if (!a.type.mandatoryReversal) return true;
        Sql q("insert into ajustes_reversa set fecha=curdate(), usuario=");
        q << sql::text(s.user.codUsuario) << ", tipo_ajuste=" << sql::text(a.type.letter)
          << ", tipo_produc=" << sql::text(a.item.typeCode())
          << ", codi_produc=" << sql::text(a.item.storedCode()) << ", form_produc="
          << sql::text(a.item.isProduct() ? a.item.storedFormula() : QStringLiteral("   "))
          << ", cantidad=" << a.quantity << ", num_bodega=" << a.warehouse
          << ", observ=" << sql::text(a.remark) << ", estado='P'";
        return !s.db().run(q).errorFlag();
    });
    if (!saved) showWriteFailure(s);
    return saved;
}

bool saveTransformation(common::Session& s, const Transformation& t) {
    StockChange out;
    out.warehouse = t.warehouse;
    out.item = t.source;
    out.quantity = -t.quantity;
    out.docType = t.typeLetter;
    out.docDate = t.date;
    out.remark = t.remark;
    // in copies out's warehouse, type, date and remark, then swaps in the target and positive
    // quantity: a quantity of 5 writes -5 for the source and +5 for the target in one call.
    StockChange in = out;
    in.item = t.target;
    in.quantity = t.quantity;
    const bool saved = sql::inTransaction(s.db(), [&] { return writeStockChanges(s, {out, in}); });
    if (!saved) s.ui().alert(QStringLiteral("Error:;") + s.db().errorText());
    return saved;
}

bool EXISTENREVERSASPENDIENTES(common::Session& s) {
    sql::Result r = s.db().run("SELECT COUNT(*) FROM ajustes_reversa WHERE estado='P' ");
    // A failed query and a zero count both answer false.
    return !r.errorFlag() && r.value(1).toInt() > 0;
}

std::vector<ReversalRow> searchReversals(common::Session& s, const ReversalFilter& f, bool* ok) {
    // The type's name by its first letter, as movements name theirs; a subquery, so that two
    // types sharing a letter never list a record twice.
    Sql q("SELECT a.n_registro, a.fecha, a.usuario, (SELECT t.nombre_tab FROM tablas t "
          "WHERE t.tipo_tabla='5' AND LEFT(t.codi_tabla,1)=a.tipo_ajuste "
          "ORDER BY t.codigo_tab, t.codi_tabla LIMIT 1) AS nombre_tab, a.tipo_produc, "
          "a.codi_produc, a.form_produc, "
          "IF(a.tipo_produc='P',p.desc_prod,i.desc_prod) AS descrip, a.cantidad, b.nombre_bod, "
          "a.estado, a.observ, a.num_bodega FROM ajustes_reversa a LEFT JOIN ");
    q << common::origin(s, QStringLiteral("prodvtas"))
      << " p ON p.codi_prod=a.codi_produc AND p.codi_form=a.form_produc AND a.tipo_produc='P' "
         "LEFT JOIN "
      << common::origin(s, QStringLiteral("prodcmp"))
      << " i ON i.codi_prod=a.codi_produc AND a.tipo_produc='I' "
         "INNER JOIN bodegas b ON b.numero_bod=a.num_bodega ";
    // Each word must occur in the description (instr is 0 when it is absent), and all words must
    // match. The conditions join the inner join's ON clause, which drops non-matching rows as a
    // WHERE would.
    for (const QString& word : wordsOf(f.words))
        q << "and instr(IF(a.tipo_produc='P',p.desc_prod,i.desc_prod)," << sql::text(word) << ") ";
    if (f.from) q << "and a.fecha>=" << sql::date(*f.from) << " ";
    if (f.to) q << "and a.fecha<=" << sql::date(*f.to) << " ";
    if (f.state == ReversalState::Pending) q << "and a.estado='P' ";
    if (f.state == ReversalState::Reversed) q << "and a.estado='R' ";
    // Ordered by record number and capped at kReversalLimit, so later records past the cap are not
    // listed.
    q << "ORDER BY a.n_registro limit " << kReversalLimit;
    sql::Result r = s.db().run(q);
    if (ok) *ok = !r.errorFlag();
    std::vector<ReversalRow> out;
    // On a query error the list is empty and ok is false.
    for (; !r.errorFlag() && !r.end(); r.skip()) {
        ReversalRow row;
        row.record = r.value(1).toInt();
        row.date = r.value(2).toDate();
        row.user = r.value(3).trimmed();
        row.typeName = r.value(4).trimmed();
        // When fromStored cannot build the item, the row falls back to Item::input on the stored
        // code alone, so the row is still listed.
        row.item =
            Item::fromStored(r.value(5).toString(), r.value(6).trimmed(), r.value(7).trimmed())
                .value_or(Item::input(r.value(6).trimmed()));
        row.description = r.value(8).trimmed();
        row.quantity = r.value(9).toDouble();
        row.warehouseName = r.value(10).trimmed();
        row.pending = r.value(11).trimmed() == QLatin1String("P");
        row.remark = r.value(12).toString();
        row.warehouse = static_cast<int>(r.value(13).toInt());
        out.push_back(std::move(row));
    }
    return out;
}

ReversalOutcome reverseAdjustment(common::Session& s, qint64 record,
                                  const std::function<bool()>& supervisorPassword) {
    if (!s.ui().yesNo(QStringLiteral("Confirma reversar ajuste"))) return {};
    // The record, the item's balance and the server's date in one statement.
    sql::Result r = s.db().run(
        Sql("select a.tipo_ajuste, a.tipo_produc, a.codi_produc, a.form_produc, a.cantidad, "
            "a.num_bodega, a.estado, a.observ, curdate(), date_format(curdate(),'%d/%m/%Y'), "
            "(select sum(k.stock) from stock_bodegas k where k.numero_bod=a.num_bodega "
            "and k.tipo_prd=a.tipo_produc and k.codi_prod=a.codi_produc "
            "and (a.tipo_produc<>'P' or k.codi_form=a.form_produc)) "
            "from ajustes_reversa a where a.n_registro=")
        << record);
    if (r.errorFlag()) {
        s.ui().stopBox(QStringLiteral("Error:") + r.errorText());
        return {};
    }
    // A record number that does not exist returns not done, without any message.
    if (r.rowCount() == 0) return {};
    if (r.value(7).trimmed() != QLatin1String("P")) {
        s.ui().stopBox(kNotPending);
        return {};
    }
    const std::optional<Item> item =
        Item::fromStored(r.value(2).toString(), r.value(3).trimmed(), r.value(4).trimmed());
    if (!item) return {};
    const QString letter = r.value(1).trimmed();
    // The reversal undoes the stored change: an adjustment of +10 becomes a movement of -10.
    const double quantity = -r.value(5).toDouble();
    const int warehouse = static_cast<int>(r.value(6).toInt());
    const QString remark = r.value(8).toString();
    // The date comes from the server, as date and as dd/mm/yyyy text, matching the date the update
    // writes into observ.
    const QDate today = r.value(9).toDate();
    const QString todayText = r.value(10).toString();
    const double balance = r.value(11).toDouble();

    if (!common::SISTEMA_PERMITE_BOD(s, QLatin1String(kAdjustPermission), warehouse,
                                     s.user.codUsuario, true))
        return {};
    // Only a reversal that takes stock out is checked: a balance of 4 with a quantity of -10 would
    // leave -6, so the user is asked and then the supervisor password is needed. A missing
    // callback refuses.
    if (quantity < 0 && balance + quantity < 0) {
        if (!s.ui().yesNo(
                QStringLiteral("Stock quedará negativo al crear este ajuste - Desea continuar ?")))
            return {};
        if (!supervisorPassword || !supervisorPassword()) return {};
    }

    StockChange change;
    change.warehouse = warehouse;
    change.item = *item;
    change.quantity = quantity;
    change.docType = letter;
    change.docDate = today;
    change.remark = QStringLiteral("reversa de ajuste");
    // Tells a record that another reversal took first apart from a failed write, since both end
    // the transaction with false.
    bool stillPending = true;
    const bool saved = sql::inTransaction(s.db(), [&] {
        // Taking the record first, and only while it is pending, makes a second reversal wait
        // for this one and then find nothing to take.
        sql::Result taken =
            s.db().run(Sql("update ajustes_reversa set estado='R', observ=concat(observ,'\r\n\r\n',"
                           "'Reversa ',DATE_FORMAT(CURDATE(),'%d/%m/%Y'),'\r\n','Usuario: ',")
                       << sql::text(s.user.codUsuario) << ") where n_registro=" << record
                       << " and estado='P'");
        if (taken.errorFlag()) return false;
        // No row changed means the record was no longer 'P' when the update ran.
        if (s.db().affectedRows() == 0) {
            stillPending = false;
            return false;
        }
        return writeStockChanges(s, {change});
    });
    // Checked before saved because a lost record also leaves saved false and needs its own
    // message.
    if (!stillPending) {
        s.ui().stopBox(kNotPending);
        return {};
    }
    if (!saved) {
        showWriteFailure(s);
        return {};
    }
    // The remark is rebuilt locally with the same separators as the concat in the update, so the
    // caller can show it without reading the record again.
    return {true, remark + QStringLiteral("\r\n\r\nReversa ") + todayText +
                      QStringLiteral("\r\nUsuario: ") + s.user.codUsuario};
}

common::Catalogue adjustmentTypeCatalogue() {
    common::Catalogue c;
    c.initialQuery = Sql("select codi_tabla, nombre_tab from tablas where tipo_tabla='5' "
                         "order by nombre_tab");
    c.select = Sql("select codi_tabla, nombre_tab from tablas ");
    c.nameColumn = Sql("nombre_tab");
    c.condition = Sql("and tipo_tabla='5' ");
    c.order = Sql("nombre_tab");
    c.filterCode = common::Catalogue::FilterCode::Never;
    c.filterSplitsWords = false;
    return c;
}

// A limit-0 query returns no rows, only column metadata; 40 is used when it fails or the width is
// unknown.
int typeNameWidth(common::Session& s) {
    sql::Result r = s.db().run("select nombre_tab from tablas limit 0");
    return r.errorFlag() ? 40 : r.fieldWidth(QStringLiteral("nombre_tab"), 40);
}

// The order of checks picks the message: a digit gives the reserved text, anything else that is
// not a single A–Z letter gives "must be a letter", and A, P and S give the reserved text. The
// clash test matches on the first letter, so "C" is refused when "CX" exists.
QString newTypeRefusal(common::Session& s, const QString& code) {
    const QString c = code.trimmed();
    if (c.size() == 1 && c.at(0).isDigit()) return kReserved;
    if (c.size() != 1 || c.at(0) < QLatin1Char('A') || c.at(0) > QLatin1Char('Z'))
        return QStringLiteral("El código debe ser una letra");
    if (!isAdjustmentLetter(c)) return kReserved;
    sql::Result r = s.db().run(Sql("select count(*) from tablas where tipo_tabla='5' "
                                   "and left(codi_tabla,1)=")
                               << sql::text(c));
    if (r.errorFlag()) return QStringLiteral("Error:") + r.errorText();
    return r.value(1).toInt() > 0 ? QStringLiteral("Código ya existe") : QString();
}

QString changeTypeRefusal(const QString& code) {
    // Only the first letter is checked, so an existing multi-character code can be renamed when
    // that letter is allowed; an empty code gets the reserved text.
    return isAdjustmentLetter(code.trimmed().left(1)) ? QString() : kReserved;
}

bool addAdjustmentType(common::Session& s, const QString& code, const QString& name) {
    const QString refusal = newTypeRefusal(s, code);
    if (!refusal.isEmpty()) {
        s.ui().msgBox(refusal);
        return false;
    }
    sql::Result r = s.db().run(Sql("Insert into tablas set tipo_tabla='5',codi_tabla=")
                               << sql::text(code.trimmed()) << ",nombre_tab=" << sql::text(name));
    if (!r.errorFlag()) return true;
    // A duplicate can still come from a type added between newTypeRefusal and this insert, and it
    // gets the same message as the check.
    if (s.db().lastErrorNumber() == kDuplicateKey) {
        r.errorText();
        s.ui().msgBox(QStringLiteral("Código ya existe"));
    } else {
        s.ui().alert(QStringLiteral("Error:;") + r.errorText());
    }
    return false;
}

bool renameAdjustmentType(common::Session& s, const QString& code, const QString& name) {
    const QString refusal = changeTypeRefusal(code);
    if (!refusal.isEmpty()) {
        s.ui().msgBox(refusal);
        return false;
    }
    // The update matches the whole trimmed code, not only its first letter.
    sql::Result r = s.db().run(Sql("update tablas set nombre_tab=")
                               << sql::text(name) << " where tipo_tabla='5' and codi_tabla="
                               << sql::text(code.trimmed()));
    if (!r.errorFlag()) return true;
    s.ui().alert(QStringLiteral("Error:;") + r.errorText());
    return false;
}

} // namespace stock
