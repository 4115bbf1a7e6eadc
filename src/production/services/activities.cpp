/*
 * Reads and writes the labour catalogues through the session's database, reporting every failure
 * to the user itself before returning false or nullopt. Activities, with their specification and
 * points rows, live in the tables that common::origin resolves for "prodcmp" and "unidmed". Work
 * groups are tablas rows with tipo_tabla '4' and currencies those with tipo_tabla '2'; bonus steps
 * are primas rows keyed by the group code. A group's points row is keyed by pointsUnit, and
 * readPoints builds the same key in SQL with lpad, so the two must stay in step. Duplicate-key
 * errors are detected after the statement fails and become specific messages, or, for a new
 * activity, a retry with the next free code.
 */
#include "production/services/activities.h"

#include "common/core/decimal.h"
#include "common/services/data_source.h"
#include "common/sql/connection.h"
#include "products/services/inputs.h"

#include <cmath>

namespace production {

using sql::Sql;

namespace {

// Times a new activity takes the next serial when its code was taken meanwhile.
constexpr int kCodeAttempts = 5;

// Reads the error text from the connection rather than from a result, so it must run straight
// after the failing statement, before any other query replaces that error.
void alertFailure(common::Session& s) {
    s.ui().alert(QStringLiteral("Error:;") + s.db().errorText());
}

// Like alertFailure, this looks at the connection's last error, so it is only meaningful right
// after the failing run.
bool duplicate(common::Session& s) {
    return s.db().lastErrorNumber() == sql::kErrorDuplicateKey;
}

// Right-aligns the group number in 3 characters, so group 4 becomes "  4". It serves both as the
// group half of a points unit code and as the codi_grupo of bonus steps. Numbers above 999 are not
// cut.
QString groupCode(int group) {
    return QString::number(group).rightJustified(3);
}

} // namespace

// The initial list shows only codes beginning with "9", at most 21 rows. The filtered search also
// drops codes whose characters 6 to 9 are "0000".
common::Catalogue activityCatalogue(common::Session& s) {
    const sql::Ident inputs = common::origin(s, QStringLiteral("prodcmp"));
    common::Catalogue c;
    c.initialQuery = Sql("select codi_prod, desc_prod from ")
                     << inputs << " where substring(codi_prod,1,1)='9' order by desc_prod limit 21";
    c.select = Sql("select codi_prod, desc_prod from ") << inputs << " ";
    c.nameColumn = "desc_prod";
    c.condition = "and substring(codi_prod,01,01)='9' and substring(codi_prod,06,04)<>'0000' ";
    c.order = "desc_prod";
    c.filterCode = common::Catalogue::FilterCode::Never;
    c.filterSplitsWords = false;
    return c;
}

common::Catalogue workGroupCatalogue() {
    common::Catalogue c;
    c.initialQuery = "select codigo_tab, nombre_tab, valor_tab from tablas where tipo_tabla='4' "
                     "order by nombre_tab";
    c.select = "select codigo_tab, nombre_tab, valor_tab from tablas ";
    c.nameColumn = "nombre_tab";
    c.condition = "and tipo_tabla='4' ";
    c.order = "nombre_tab";
    c.filterCode = common::Catalogue::FilterCode::Never;
    c.filterSplitsWords = false;
    return c;
}

// No condition is set, so a filtered search covers every grade. The initial list is by
// description, but searches are ordered by code.
common::Catalogue gradeCatalogue() {
    common::Catalogue c;
    c.initialQuery = "select cod_dificultad, des_dificultad, n_factor from grados_dificultad "
                     "order by des_dificultad";
    c.select = "select cod_dificultad, des_dificultad, n_factor from grados_dificultad ";
    c.nameColumn = "des_dificultad";
    c.order = "cod_dificultad";
    c.filterCode = common::Catalogue::FilterCode::Never;
    return c;
}

// The cost is written with 4 decimals and padded on the left, so 12.5 gives "12.5000" and then "
// 12.5000". Costs of 1000 or more take more than 8 characters and are not truncated.
QString activityCostText(double cost) {
    return core::Decimal::fromDouble(cost).toString(4).rightJustified(8);
}

// The code is trimmed before the lookup. Result columns are numbered from 1, so value(4) is moneda
// and value(5) is prec_comp.
std::optional<Activity> readActivity(common::Session& s, const QString& code) {
    sql::Result r = s.db().run(Sql("select codi_prod, desc_prod, unid_med, moneda, prec_comp from ")
                               << common::origin(s, QStringLiteral("prodcmp"))
                               << " where codi_prod=" << sql::text(code.trimmed()));
    if (r.errorFlag()) {
        s.ui().msgBox(QStringLiteral("Error:") + r.errorText());
        return std::nullopt;
    }
    // Zero rows and several rows both produce the same message.
    if (r.rowCount() != 1) {
        s.ui().msgBox(QStringLiteral("Error en base de datos..."));
        return std::nullopt;
    }
    return Activity{r.value(1).trimmed(), r.value(2).trimmed(), r.value(3).trimmed(),
                    int(r.value(4).toInt()), r.value(5).trimmed().toDouble()};
}

// The lambda builds the set list without the code; the code is added separately, so the insert can
// be retried with a new code while the other fields stay the same.
bool saveActivity(common::Session& s, Activity& a, bool isNew) {
    const sql::Ident inputs = common::origin(s, QStringLiteral("prodcmp"));
    auto fields = [&] {
        Sql f("desc_prod=");
        f << sql::text(a.description.trimmed()) << ", unid_med=" << sql::text(a.unit.trimmed())
          << ", moneda=" << a.currency << ", prec_comp=" << sql::text(activityCostText(a.cost));
        return f;
    };
    if (!isNew) {
        Sql up("update ");
        up << inputs << " set " << fields() << " where codi_prod=" << sql::text(a.code);
        if (s.db().run(up).errorFlag()) {
            alertFailure(s);
            return false;
        }
        return true;
    }
    // The code lengths are fetched only after the first duplicate, and then reused for the
    // remaining attempts.
    std::optional<products::CodeLengths> lengths;
    // Each attempt inserts once. Success returns true, and an error other than a duplicate key
    // leaves the loop to the alert. On a duplicate, the next code is taken after the first
    // lengths->prefix() characters of the current code and written back into a.code, so the caller
    // sees the code that was actually stored. After kCodeAttempts duplicates, the alert is shown.
    for (int attempt = 0; attempt < kCodeAttempts; ++attempt) {
        Sql ins("insert into ");
        ins << inputs << " set codi_prod=" << sql::text(a.code) << ", " << fields();
        if (!s.db().run(ins).errorFlag()) return true;
        if (!duplicate(s)) break;
        if (!lengths) lengths = products::codeLengths(s);
        // When the code lengths cannot be read, this returns false without raising the alert here.
        if (!lengths) return false;
        const QString next = products::nextInputCode(s, a.code.left(lengths->prefix()), *lengths);
        // An empty next code stops the retries, and the alert then shows the last duplicate error.
        if (next.isEmpty()) break;
        a.code = next;
    }
    alertFailure(s);
    return false;
}

// Joins vouchers whose input type is 'I' and whose input code is the activity, produced on or
// after the date. distinct lists each activity once, however many vouchers use it.
std::optional<std::vector<Activity>> activitiesUsedSince(common::Session& s, const QDate& from) {
    Sql q("select distinct a.codi_prod, a.desc_prod, a.unid_med, a.moneda, a.prec_comp from ");
    q << common::origin(s, QStringLiteral("prodcmp"))
      << " a join vales v on v.tipo_insu='I' and v.codi_insu=a.codi_prod "
         "where substring(a.codi_prod,1,1)='9' and substring(a.codi_prod,6,4)<>'0000' "
         "and v.fecha_prod>="
      << sql::date(from) << " order by a.desc_prod";
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        s.ui().msgBox(QStringLiteral("Error:") + r.errorText());
        return std::nullopt;
    }
    std::vector<Activity> out;
    for (; !r.end(); r.skip())
        out.push_back({r.value(1).trimmed(), r.value(2).trimmed(), r.value(3).trimmed(),
                       int(r.value(4).toInt()), r.value(5).trimmed().toDouble()});
    return out;
}

// An empty list counts as complete. The comparison is made at 2 decimals, so a sum such as 33.33 +
// 33.33 + 33.34, which floating point may not make exactly 100, still passes.
bool sharesComplete(const std::vector<double>& shares) {
    if (shares.empty()) return true;
    double sum = 0;
    for (double v : shares)
        sum += v;
    // Shares are kept with 2 decimals.
    return core::compareAt(sum, 100.0, 2) == 0;
}

// Specification rows are the activity's unidmed rows whose first three code characters are not
// blank and whose characters 4 to 6 are spaces. Points rows carry the group in those last three
// characters, so they are left out here.
std::optional<std::vector<Specification>> readSpecifications(common::Session& s,
                                                             const QString& activity) {
    Sql q("select left(codi_unid,3), desc_unid, prec_unid from ");
    q << common::origin(s, QStringLiteral("unidmed")) << " where codi_prod="
      << sql::text(activity) << " and length(trim(substring(codi_unid,1,3)))>0 "
      << "and substring(codi_unid,4,3)=space(3) order by desc_unid";
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        s.ui().msgBox(QStringLiteral("Error:") + r.errorText());
        return std::nullopt;
    }
    std::vector<Specification> out;
    for (; !r.end(); r.skip())
        out.push_back({r.value(1).toString().leftJustified(3).left(3), r.value(2).trimmed(),
                       r.value(3).toDouble()});
    return out;
}

bool saveSpecification(common::Session& s, const QString& activity, const Specification& spec,
                       bool isNew) {
    const sql::Ident units = common::origin(s, QStringLiteral("unidmed"));
    // The key is the code padded or cut to 3, followed by three spaces, so "AB" gives "AB" plus
    // four spaces. equi_unid is always written as 1.
    const QString unit = spec.code.trimmed().leftJustified(3).left(3) + QStringLiteral("   ");
    // An insert sets the key columns, while an update uses them only in its where clause, so the
    // code of an existing specification cannot be changed through this call.
    Sql q(isNew ? Sql("insert into ") : Sql("update "));
    q << units << " set desc_unid=" << sql::text(spec.name.trimmed())
      << ", equi_unid=1, prec_unid=" << spec.share;
    if (isNew)
        q << ", codi_prod=" << sql::text(activity) << ", codi_unid=" << sql::text(unit);
    else
        q << " where codi_prod=" << sql::text(activity) << " and codi_unid=" << sql::text(unit);
    if (s.db().run(q).errorFlag()) {
        if (isNew && duplicate(s))
            s.ui().msgBox(QStringLiteral("Especificación ya existe"));
        else
            alertFailure(s);
        return false;
    }
    return true;
}

// For example, specification "A" with group 12 gives "A  " followed by " 12", which is "A   12".
QString pointsUnit(const QString& specification, int group) {
    return specification.trimmed().leftJustified(3).left(3) + groupCode(group);
}

// The left join starts from every work group, so each group gets a line even without a points row.
// A missing row gives 0 points, 0 share, an empty grade and stored false, taken from "codi_unid is
// not null". Note that prec_unid is read as points and equi_unid as share.
std::optional<std::vector<GroupPoints>> readPoints(common::Session& s, const QString& activity,
                                                   const QString& specification) {
    Sql q("select t.codigo_tab, t.nombre_tab, ifnull(u.prec_unid,0), ifnull(u.equi_unid,0), "
          "ifnull(u.cod_dificultad,''), u.codi_unid is not null from tablas t left join ");
    q << common::origin(s, QStringLiteral("unidmed")) << " u on u.codi_prod=" << sql::text(activity)
      << " and u.codi_unid=concat(" << sql::text(specification.leftJustified(3).left(3))
      << ",lpad(t.codigo_tab,3,' ')) where t.tipo_tabla='4' order by t.codigo_tab";
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        s.ui().msgBox(QStringLiteral("Error:") + r.errorText());
        return std::nullopt;
    }
    // Because the left join keeps every group, zero rows can only mean that no groups are defined.
    if (r.rowCount() == 0) {
        s.ui().msgBox(QStringLiteral("ERROR: No existen grupos definidos"));
        return std::nullopt;
    }
    std::vector<GroupPoints> out;
    for (; !r.end(); r.skip()) {
        GroupPoints p;
        p.group = int(r.value(1).toInt());
        p.groupName = r.value(2).trimmed();
        p.stored = r.value(6).toBool();
        p.points = r.value(3).toDouble();
        p.share = r.value(4).toDouble();
        p.grade = r.value(5).trimmed();
        out.push_back(p);
    }
    return out;
}

// The grade is checked first. The insert with "on duplicate key update" then creates or overwrites
// the row in a single statement, so no read before the write is needed. stored is set only after
// the write succeeds.
bool savePoints(common::Session& s, const QString& activity, const QString& specification,
                GroupPoints& p) {
    sql::Result g = s.db().run(Sql("select 1 from grados_dificultad where cod_dificultad=")
                               << sql::text(p.grade.trimmed()));
    if (g.errorFlag()) {
        alertFailure(s);
        return false;
    }
    if (g.rowCount() == 0) {
        s.ui().msgBox(QStringLiteral("Código no existe"));
        return false;
    }
    Sql q("insert into ");
    q << common::origin(s, QStringLiteral("unidmed"))
      << " (codi_prod, codi_unid, desc_unid, equi_unid, prec_unid, cod_dificultad) values ("
      << sql::text(activity) << "," << sql::text(pointsUnit(specification, p.group)) << ",'',"
      << p.share << "," << p.points << "," << sql::text(p.grade.trimmed())
      << ") on duplicate key update desc_unid='', equi_unid=values(equi_unid), "
         "prec_unid=values(prec_unid), cod_dificultad=values(cod_dificultad)";
    if (s.db().run(q).errorFlag()) {
        alertFailure(s);
        return false;
    }
    p.stored = true;
    return true;
}

// Any failure ends the loop at once and returns what was gathered, normally an empty list, with no
// message. The code is right-aligned in 5, so code 3 gives "    3 Name".
QStringList currencyLines(common::Session& s) {
    sql::Result r = s.db().run("select codigo_tab, nombre_tab from tablas where tipo_tabla='2' "
                               "order by codigo_tab");
    QStringList out;
    for (; !r.errorFlag() && !r.end(); r.skip())
        out << QString::number(r.value(1).toInt()).rightJustified(5) + QLatin1Char(' ') +
                   r.value(2).trimmed();
    return out;
}

// The group code is written unquoted and compared numerically, and valor_tab holds the currency.
bool saveWorkGroup(common::Session& s, const WorkGroup& g, bool isNew) {
    Sql q(isNew ? Sql("insert into tablas set tipo_tabla='4', codi_tabla='', codigo_tab=")
                : Sql("update tablas set "));
    if (isNew) q << g.code << ", ";
    q << "nombre_tab=" << sql::text(g.name.trimmed()) << ", valor_tab=" << g.currency;
    if (!isNew) q << " where tipo_tabla='4' and codigo_tab=" << g.code;
    if (s.db().run(q).errorFlag()) {
        if (isNew && duplicate(s))
            s.ui().msgBox(QStringLiteral("Código ya existe"));
        else
            alertFailure(s);
        return false;
    }
    return true;
}

// Unlike most reads in this file, a failure here is shown in the text viewer.
std::optional<std::vector<BonusStep>> readBonusScale(common::Session& s, int group) {
    sql::Result r = s.db().run(Sql("select puntaje, prima from primas where codi_grupo=")
                               << sql::text(groupCode(group)) << " order by puntaje");
    if (r.errorFlag()) {
        s.ui().textViewer(QStringLiteral("Error:") + r.errorText());
        return std::nullopt;
    }
    std::vector<BonusStep> out;
    for (; !r.end(); r.skip())
        out.push_back({int(r.value(1).toInt()), int(r.value(2).toInt())});
    return out;
}

// With old, the update finds the row by both its points and its bonus, so the caller must pass the
// values exactly as they were read. Without old, a step is inserted. A duplicate key gives the
// message on either path.
bool saveBonusStep(common::Session& s, int group, const std::optional<BonusStep>& old,
                   const BonusStep& step) {
    Sql q;
    if (old)
        q << "update primas set puntaje=" << step.points << ", prima=" << step.bonus
          << " where codi_grupo=" << sql::text(groupCode(group)) << " and puntaje=" << old->points
          << " and prima=" << old->bonus;
    else
        q << "insert into primas set codi_grupo=" << sql::text(groupCode(group))
          << ", puntaje=" << step.points << ", prima=" << step.bonus;
    if (s.db().run(q).errorFlag()) {
        if (duplicate(s))
            s.ui().msgBox(QStringLiteral("ERROR: Puntaje ya existe"));
        else
            s.ui().textViewer(QStringLiteral("Error:") + s.db().errorText());
        return false;
    }
    return true;
}

// Deletes every row of the group that matches both points and bonus; matching no row still counts
// as success.
bool deleteBonusStep(common::Session& s, int group, const BonusStep& step) {
    if (s.db()
            .run(Sql("delete from primas where codi_grupo=")
                 << sql::text(groupCode(group)) << " and puntaje=" << step.points
                 << " and prima=" << step.bonus)
            .errorFlag()) {
        s.ui().textViewer(QStringLiteral("Error:") + s.db().errorText());
        return false;
    }
    return true;
}

// Zero or several rows return nullopt with no message, unlike readActivity.
std::optional<DifficultyGrade> readGrade(common::Session& s, const QString& code) {
    sql::Result r = s.db().run(
        Sql("select cod_dificultad, des_dificultad, n_factor, observ from grados_dificultad "
            "where cod_dificultad=")
        << sql::text(code.trimmed()));
    if (r.errorFlag()) {
        s.ui().msgBox(QStringLiteral("Error:") + r.errorText());
        return std::nullopt;
    }
    if (r.rowCount() != 1) return std::nullopt;
    return DifficultyGrade{r.value(1).trimmed(), r.value(2).trimmed(), r.value(3).toDouble(),
                           r.value(4).toString()};
}

// Follows the same pattern as saveWorkGroup: the code is set on insert and used in the where
// clause on update.
bool saveGrade(common::Session& s, const DifficultyGrade& g, bool isNew) {
    Sql q(isNew ? Sql("insert into grados_dificultad set cod_dificultad=")
                : Sql("update grados_dificultad set "));
    if (isNew) q << sql::text(g.code.trimmed()) << ", ";
    q << "des_dificultad=" << sql::text(g.description.trimmed()) << ", n_factor=" << g.factor
      << ", observ=" << sql::text(g.remarks);
    if (!isNew) q << " where cod_dificultad=" << sql::text(g.code.trimmed());
    if (s.db().run(q).errorFlag()) {
        if (isNew && duplicate(s))
            s.ui().msgBox(QStringLiteral("Código ya existe"));
        else
            alertFailure(s);
        return false;
    }
    return true;
}

} // namespace production
