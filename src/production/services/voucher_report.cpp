/*
 * Builds the statements of the voucher report and reads their rows. matchingRows turns a filter
 * into a query of voucher numbers, and foundRows joins those numbers back to vales as w.
 * findVouchers and the five summaries each add their own grouping on top of foundRows, so each is
 * a single statement that repeats the filter on the server. DETALLEVALE reads the rows of one
 * voucher, and the two choice lists fill the filter's combos. confirmVoucher reads the state,
 * checks the permission, then updates only a voucher still entered. Failed reads give nullopt, or
 * an empty list for the choices, while confirmVoucher shows its own refusals.
 */
#include "production/services/voucher_report.h"

#include "common/services/data_source.h"
#include "common/services/permissions.h"
#include "common/sql/sql.h"

#include <QRegularExpression>

namespace production {

using sql::Sql;

namespace {

// Splits on runs of whitespace and drops empty pieces, so "  flour  white " gives ["flour",
// "white"]. A blank text gives an empty list, which adds no condition at all.
QStringList wordsOf(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.split(blanks, Qt::SkipEmptyParts);
}

// The numbers of the vouchers with at least one row matching the filter: v is the row, p its
// product and, with requirement words, rp and ri the row's element.
Sql matchingRows(common::Session& s, const VoucherFilter& f) {
    // DISTINCT is needed because several rows of one voucher can match. Without it, foundRows
    // would join the voucher's rows once per matching row and every summary sum would be
    // multiplied.
    Sql q("SELECT DISTINCT v.nume_folio FROM vales v INNER JOIN ");
    // An inner join, so a row whose product and formula have no row in prodvtas is never found.
    q << common::origin(s, QStringLiteral("prodvtas"))
      << " p ON p.codi_prod=v.codi_prod AND p.codi_form=v.codi_form ";
    // The words are split once, up front. The joins below are added only when there are words,
    // because the word conditions further down refer to rp and ri.
    const QStringList requirementWords = wordsOf(f.requirementWords);
    // The type sits in each ON clause, so a 'P' row can match only rp and an 'I' row only ri. The
    // IF in the word condition therefore always reads the alias that can be non-null. A row of any
    // other type has both null and never matches a word.
    if (!requirementWords.isEmpty())
        q << "LEFT JOIN " << common::origin(s, QStringLiteral("prodvtas"))
          << " rp ON v.tipo_insu='P' AND rp.codi_prod=v.codi_insu AND rp.codi_form=v.form_insu "
             "LEFT JOIN "
          << common::origin(s, QStringLiteral("prodcmp"))
          << " ri ON v.tipo_insu='I' AND ri.codi_prod=v.codi_insu ";
    // The range takes the whole last day, also for an entry time stamp after midnight.
    q << "WHERE TRUE ";
    // All conditions start with AND after the WHERE TRUE above. Each of them tests the same row v,
    // so for example an operator and an activity must match together on one row, not on two
    // different rows of the voucher.
    if (f.byEntry) {
        if (f.from.isValid()) q << "AND v.fecha_hora>=" << sql::date(f.from) << " ";
        // Because the time stamp is compared with less-than against the next day, a "to" of the
        // 5th keeps an entry at 23:59 on the 5th and drops one at 00:00 on the 6th.
        if (f.to.isValid()) q << "AND v.fecha_hora<" << sql::date(f.to.addDays(1)) << " ";
    } else {
        if (f.from.isValid()) q << "AND v.fecha_prod>=" << sql::date(f.from) << " ";
        // The production date is a plain date, so an inclusive bound is enough here.
        if (f.to.isValid()) q << "AND v.fecha_prod<=" << sql::date(f.to) << " ";
    }
    // A warehouse of 0 means any warehouse, so warehouse number 0 cannot be picked as a filter.
    if (f.warehouse != 0) q << "AND v.numero_bod=" << f.warehouse << " ";
    // Each word adds its own INSTR, which is true only when the position is above 0. All words
    // must therefore occur, in any order.
    for (const QString& word : wordsOf(f.productWords))
        q << "AND INSTR(p.desc_prod," << sql::text(word) << ") ";
    // The code is trimmed both for the emptiness test and for the value compared, so a value that
    // is only blanks adds no condition.
    if (!f.code.trimmed().isEmpty()) q << "AND v.codi_prod=" << sql::text(f.code.trimmed()) << " ";
    if (!f.formula.trimmed().isEmpty())
        q << "AND v.codi_form=" << sql::text(f.formula.trimmed()) << " ";
    // All the words must occur in the element of one and the same row, not spread across the
    // voucher's rows.
    for (const QString& word : requirementWords)
        q << "AND INSTR(IF(v.tipo_insu='P',rp.desc_prod,ri.desc_prod)," << sql::text(word) << ") ";
    if (f.operatorNumber != 0) q << "AND v.codi_oper=" << f.operatorNumber << " ";
    // An activity filter also requires an input row, so a product element with the same code never
    // matches.
    if (!f.activity.trimmed().isEmpty())
        q << "AND v.tipo_insu='I' AND v.codi_insu=" << sql::text(f.activity.trimmed()) << " ";
    if (!f.state.trimmed().isEmpty()) q << "AND v.c_estado=" << sql::text(f.state.trimmed()) << " ";
    // A note of 0 means no filter on the note.
    if (f.note != 0) q << "AND v.n_pedido=" << f.note << " ";
    return q;
}

// Every row w of the vouchers the filter finds. The numbers found are gathered first and the
// rows reached from them through the number's index, so that no statement reads the whole table
// once more for each summary.
Sql foundRows(common::Session& s, const VoucherFilter& f) {
    // The number query becomes the derived table f, and the summaries then group or filter on w.
    Sql q("(");
    q << matchingRows(s, f) << ") f INNER JOIN vales w ON w.nume_folio=f.nume_folio ";
    return q;
}

// The rows of activities: inputs whose code begins with "9".
constexpr char kActivityRow[] = "w.tipo_insu='I' AND LEFT(w.codi_insu,1)='9' ";

// Each statement given here must select the name first and the key second; the values are read by
// 1-based position. On an error the loop stops at once and returns what was read, which is empty
// when the statement itself failed.
std::vector<VoucherChoice> choices(common::Session& s, const Sql& statement) {
    sql::Result r = s.db().run(statement);
    std::vector<VoucherChoice> out;
    for (; !r.errorFlag() && !r.end(); r.skip())
        out.push_back({r.value(1).trimmed(), r.value(2).trimmed()});
    return out;
}

} // namespace

// The state is trimmed so that a padded value still matches the constants.
QString voucherStateName(const QString& state) {
    const QString st = state.trimmed();
    if (st == QLatin1String(kVoucherEntered)) return QStringLiteral("Grabado");
    if (st == QLatin1String(kVoucherConfirmed)) return QStringLiteral("Confirmado");
    if (st == QLatin1String(kVoucherAnnulledState)) return QStringLiteral("Anulado");
    return QStringLiteral("???");
}

// Uses the same first-character rule as kActivityRow, but only after trimming the code.
QString voucherElementTypeName(const QString& type, const QString& code) {
    const QString t = type.trimmed();
    if (t == QLatin1String("P")) return QStringLiteral("Producto");
    if (t == QLatin1String("I"))
        return code.trimmed().startsWith(QLatin1Char('9')) ? QStringLiteral("Actividad")
                                                           : QStringLiteral("Insumo");
    return QStringLiteral("???");
}

// The key is the operator's number as text, for the filter's operatorNumber.
std::vector<VoucherChoice> voucherOperators(common::Session& s) {
    Sql q("SELECT nom_oper, codi_oper from ");
    q << common::origin(s, QStringLiteral("operario"))
      << " WHERE tipo_oper='O' AND codi_grupo=9 AND ope_activo order by nom_oper, codi_oper";
    return choices(s, q);
}

std::vector<VoucherChoice> voucherActivities(common::Session& s) {
    // Family and subfamily headings (characters 6 to 9 "0000") are not activities; any other
    // code of the "9" family is, whatever its last digit.
    Sql q("SELECT desc_prod, codi_prod FROM ");
    // An activity never used in a voucher has a NULL maximum. In MySQL, NULL sorts last under
    // DESC, so unused activities fall to the end, ordered by name.
    q << common::origin(s, QStringLiteral("prodcmp"))
      << " i WHERE LEFT(i.codi_prod,1)='9' AND SUBSTRING(i.codi_prod,6,4)<>'0000' AND i.l_activo "
         "ORDER BY (SELECT MAX(v.nume_folio) FROM vales v WHERE v.tipo_insu='I' "
         "AND v.codi_insu=i.codi_prod) DESC, i.desc_prod, i.codi_prod";
    return choices(s, q);
}

std::optional<std::vector<VoucherLine>> findVouchers(common::Session& s, const VoucherFilter& f) {
    // Every row repeats its voucher's header, so any row gives it; MIN picks one the same way
    // every time.
    Sql q("SELECT h.nume_folio, h.fecha_prod, h.fecha_hora, h.numero_bod, h.n_pedido, "
          "h.codi_prod, h.codi_form, IFNULL(p.desc_prod,'') AS desc_prod, "
          "IFNULL(p.unid_med,'') AS unid_med, h.cantidad_orig, h.c_estado, "
          "IFNULL(s.stock,0) AS stock FROM (SELECT w.nume_folio, MIN(w.fecha_prod) AS fecha_prod, "
          "MIN(w.fecha_hora) AS fecha_hora, MIN(w.numero_bod) AS numero_bod, "
          "MIN(w.n_pedido) AS n_pedido, MIN(w.codi_prod) AS codi_prod, "
          "MIN(w.codi_form) AS codi_form, MIN(w.cantidad_orig) AS cantidad_orig, "
          "MIN(w.c_estado) AS c_estado FROM ");
    // Every found voucher gives exactly one h row, and the LEFT joins keep it. A missing product
    // row gives empty texts, and a missing stock row gives a stock of 0.
    q << foundRows(s, f) << "GROUP BY w.nume_folio) h LEFT JOIN "
      << common::origin(s, QStringLiteral("prodvtas"))
      << " p ON p.codi_prod=h.codi_prod AND p.codi_form=h.codi_form "
         "LEFT JOIN stock_bodegas s ON s.numero_bod=h.numero_bod AND s.tipo_prd='P' "
         "AND s.codi_prod=h.codi_prod AND s.codi_form=h.codi_form "
         "ORDER BY h.nume_folio";
    sql::Result r = s.db().run(q);
    // On error nothing is returned. A filter that matches nothing gives an empty vector instead.
    if (r.errorFlag()) return std::nullopt;
    std::vector<VoucherLine> lines;
    lines.reserve(static_cast<size_t>(r.rowCount()));
    for (; !r.end(); r.skip()) {
        VoucherLine l;
        // The indices are 1-based and follow the SELECT order; the header's nume_folio is column
        // 1.
        l.number = static_cast<int>(r.value(1).toInt());
        l.date = r.value(2).toDate();
        l.entered = r.value(3).trimmed();
        l.warehouse = static_cast<int>(r.value(4).toInt());
        l.note = r.value(5).toInt();
        l.code = r.value(6).trimmed();
        l.formula = r.value(7).trimmed();
        l.description = r.value(8).trimmed();
        l.unit = r.value(9).trimmed();
        l.quantity = r.value(10).toDouble();
        l.state = r.value(11).trimmed();
        l.stock = r.value(12).toDouble();
        lines.push_back(std::move(l));
    }
    return lines;
}

// An unknown number gives an empty vector, not nullopt. The operator is joined only for a nonzero
// codi_oper, so operator 0 shows an empty name. In the ordering, the test on the first character
// is 0 for other inputs and 1 for activities, so activities sort after the other inputs.
std::optional<std::vector<VoucherDetail>> DETALLEVALE(common::Session& s, int number) {
    Sql q("SELECT v.tipo_insu, v.codi_insu, v.form_insu, "
          "IF(v.tipo_insu='P',tp.desc_prod,ti.desc_prod) AS descrip, "
          "IF(v.tipo_insu='P',tp.unid_med,ti.unid_med) AS unidad, "
          "v.cantidad * v.consumo AS consumo, IFNULL(op.nom_oper,'') AS operario, "
          "v.puntaje_un * v.cantidad * v.consumo AS puntaje FROM vales v LEFT JOIN ");
    q << common::origin(s, QStringLiteral("prodvtas"))
      << " tp ON v.tipo_insu='P' AND tp.codi_prod=v.codi_insu AND tp.codi_form=v.form_insu "
         "LEFT JOIN "
      << common::origin(s, QStringLiteral("prodcmp"))
      << " ti ON v.tipo_insu='I' AND ti.codi_prod=v.codi_insu LEFT JOIN "
      << common::origin(s, QStringLiteral("operario"))
      << " op ON op.codi_oper=v.codi_oper AND v.codi_oper<>0 WHERE v.nume_folio=" << number
      << " ORDER BY v.tipo_insu, LEFT(v.codi_insu,1)='9', descrip, v.codi_insu, operario";
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) return std::nullopt;
    std::vector<VoucherDetail> rows;
    for (; !r.end(); r.skip()) {
        VoucherDetail d;
        d.type = r.value(1).trimmed();
        d.code = r.value(2).trimmed();
        d.formula = r.value(3).trimmed();
        d.description = r.value(4).trimmed();
        d.unit = r.value(5).trimmed();
        d.quantity = r.value(6).toDouble();
        d.operatorName = r.value(7).trimmed();
        d.points = r.value(8).toDouble();
        rows.push_back(std::move(d));
    }
    return rows;
}

// The inner t takes the voucher's quantity once per voucher, and the outer query sums those
// quantities per product and formula. For example, two vouchers of one formula with 10 and 5, each
// having three rows, give 15 and not 45. Products missing from prodvtas are dropped by the inner
// join.
std::optional<std::vector<ProductSummary>> productSummary(common::Session& s,
                                                          const VoucherFilter& f) {
    // The quantity made is repeated in every row of a voucher: taken once per voucher.
    Sql q(
        "SELECT t.codi_prod, t.codi_form, p.desc_prod, p.unid_med, SUM(t.cantidad) AS cantidad "
        "FROM (SELECT w.nume_folio, MIN(w.codi_prod) AS codi_prod, MIN(w.codi_form) AS codi_form, "
        "MIN(w.cantidad_orig) AS cantidad FROM ");
    q << foundRows(s, f) << "GROUP BY w.nume_folio) t INNER JOIN "
      << common::origin(s, QStringLiteral("prodvtas"))
      << " p ON p.codi_prod=t.codi_prod AND p.codi_form=t.codi_form "
         "GROUP BY t.codi_prod, t.codi_form, p.desc_prod, p.unid_med "
         "ORDER BY p.desc_prod, t.codi_prod, t.codi_form";
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) return std::nullopt;
    std::vector<ProductSummary> rows;
    for (; !r.end(); r.skip())
        rows.push_back({r.value(1).trimmed(), r.value(2).trimmed(), r.value(3).trimmed(),
                        r.value(4).trimmed(), r.value(5).toDouble()});
    return rows;
}

// The WHERE clause is the negation of kActivityRow, so this summary and activitySummary split the
// found rows between them. The description columns are in the GROUP BY only because they are
// selected; the element keys alone decide the groups.
std::optional<std::vector<RequirementSummary>> requirementSummary(common::Session& s,
                                                                  const VoucherFilter& f) {
    Sql q("SELECT w.tipo_insu, w.codi_insu, w.form_insu, "
          "IFNULL(IF(w.tipo_insu='P',tp.desc_prod,ti.desc_prod),'') AS descrip, "
          "IFNULL(IF(w.tipo_insu='P',tp.unid_med,ti.unid_med),'') AS unidad, "
          "SUM(w.cantidad * w.consumo) AS consumo_total FROM ");
    q << foundRows(s, f) << "LEFT JOIN " << common::origin(s, QStringLiteral("prodvtas"))
      << " tp ON w.tipo_insu='P' AND tp.codi_prod=w.codi_insu AND tp.codi_form=w.form_insu "
         "LEFT JOIN "
      << common::origin(s, QStringLiteral("prodcmp"))
      << " ti ON w.tipo_insu='I' AND ti.codi_prod=w.codi_insu "
         "WHERE (w.tipo_insu<>'I' OR LEFT(w.codi_insu,1)<>'9') "
         "GROUP BY w.tipo_insu, w.codi_insu, w.form_insu, tp.desc_prod, ti.desc_prod, "
         "tp.unid_med, ti.unid_med ORDER BY descrip, w.tipo_insu, w.codi_insu, w.form_insu";
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) return std::nullopt;
    std::vector<RequirementSummary> rows;
    for (; !r.end(); r.skip())
        rows.push_back({r.value(1).trimmed(), r.value(2).trimmed(), r.value(3).trimmed(),
                        r.value(4).trimmed(), r.value(5).trimmed(), r.value(6).toDouble()});
    return rows;
}

// Sums the consumed quantity of each activity over all activity rows of the found vouchers,
// whether or not those rows matched the filter.
std::optional<std::vector<ActivitySummary>> activitySummary(common::Session& s,
                                                            const VoucherFilter& f) {
    Sql q("SELECT w.codi_insu, IFNULL(ti.desc_prod,'') AS descrip, "
          "IFNULL(ti.unid_med,'') AS unidad, SUM(w.cantidad * w.consumo) AS cantidad_total "
          "FROM ");
    q << foundRows(s, f) << "LEFT JOIN " << common::origin(s, QStringLiteral("prodcmp"))
      << " ti ON ti.codi_prod=w.codi_insu WHERE " << kActivityRow
      << "GROUP BY w.codi_insu, ti.desc_prod, ti.unid_med ORDER BY descrip, w.codi_insu";
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) return std::nullopt;
    std::vector<ActivitySummary> rows;
    for (; !r.end(); r.skip())
        rows.push_back({r.value(1).trimmed(), r.value(2).trimmed(), r.value(3).trimmed(),
                        r.value(4).toDouble()});
    return rows;
}

// Only activity rows carry points here. Unlike DETALLEVALE, the join has no codi_oper<>0
// condition.
std::optional<std::vector<OperatorSummary>> operatorSummary(common::Session& s,
                                                            const VoucherFilter& f) {
    Sql q("SELECT w.codi_oper, IFNULL(op.nom_oper,'') AS nombre, "
          "SUM(w.puntaje_un * w.cantidad * w.consumo) AS puntaje_total FROM ");
    q << foundRows(s, f) << "LEFT JOIN " << common::origin(s, QStringLiteral("operario"))
      << " op ON op.codi_oper=w.codi_oper WHERE " << kActivityRow
      << "GROUP BY w.codi_oper, op.nom_oper ORDER BY nombre, w.codi_oper";
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) return std::nullopt;
    std::vector<OperatorSummary> rows;
    for (; !r.end(); r.skip())
        rows.push_back(
            {static_cast<int>(r.value(1).toInt()), r.value(2).trimmed(), r.value(3).toDouble()});
    return rows;
}

// Gives one line per operator and activity pair, with both the quantity and the points of that
// pair.
std::optional<std::vector<OperatorActivitySummary>>
operatorActivitySummary(common::Session& s, const VoucherFilter& f) {
    Sql q("SELECT w.codi_oper, IFNULL(op.nom_oper,'') AS nombre, w.codi_insu, "
          "IFNULL(ti.desc_prod,'') AS actividad, SUM(w.cantidad * w.consumo) AS cantidad_total, "
          "SUM(w.puntaje_un * w.cantidad * w.consumo) AS puntaje_total FROM ");
    q << foundRows(s, f) << "LEFT JOIN " << common::origin(s, QStringLiteral("operario"))
      << " op ON op.codi_oper=w.codi_oper LEFT JOIN "
      << common::origin(s, QStringLiteral("prodcmp")) << " ti ON ti.codi_prod=w.codi_insu WHERE "
      << kActivityRow
      << "GROUP BY w.codi_oper, op.nom_oper, w.codi_insu, ti.desc_prod "
         "ORDER BY nombre, w.codi_oper, actividad, w.codi_insu";
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) return std::nullopt;
    std::vector<OperatorActivitySummary> rows;
    for (; !r.end(); r.skip())
        rows.push_back({static_cast<int>(r.value(1).toInt()), r.value(2).trimmed(),
                        r.value(3).trimmed(), r.value(4).trimmed(), r.value(5).toDouble(),
                        r.value(6).toDouble()});
    return rows;
}

bool confirmVoucher(common::Session& s, int number) {
    // Every row repeats the voucher's state, so the first row is enough.
    sql::Result r =
        s.db().run(Sql("SELECT c_estado FROM vales WHERE nume_folio=") << number << " LIMIT 1");
    if (r.errorFlag()) {
        s.ui().stopBox(QStringLiteral("Error: ") + r.errorText());
        return false;
    }
    // A missing voucher gets the same refusal as one that is not entered.
    if (r.rowCount() == 0 || r.value(1).trimmed() != QLatin1String(kVoucherEntered)) {
        s.ui().stopBox(kNotPendingConfirmation);
        return false;
    }
    // The permission is checked only after the state, so a voucher that is not pending is refused
    // without asking. When permission is denied, this function shows no message of its own.
    if (!common::SISTEMA_PERMITE(s, QString::fromLatin1(kVoucherConfirmPermission))) return false;
    // Only from entered: an annulment or a confirmation by someone else since the read wins.
    sql::Result u = s.db().run(Sql("UPDATE vales SET c_estado=")
                               << sql::text(QString::fromLatin1(kVoucherConfirmed))
                               << " WHERE nume_folio=" << number << " AND c_estado="
                               << sql::text(QString::fromLatin1(kVoucherEntered)));
    // The UPDATE changes every row of the voucher at once, since all of them pass the number and
    // state test.
    if (u.errorFlag()) {
        s.ui().stopBox(QStringLiteral("Error: ") + u.errorText());
        return false;
    }
    // Zero affected rows means the state moved away from entered after the read, so the voucher is
    // refused as not pending.
    if (s.db().affectedRows() == 0) {
        s.ui().stopBox(kNotPendingConfirmation);
        return false;
    }
    return true;
}

} // namespace production
