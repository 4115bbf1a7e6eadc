/*
 * Reads and writes the laboratory records table ensayos_ingresos: result rows, and pairs of lower
 * and upper limit rows per test and item. Rows are mapped by recordOf, and assignments builds the
 * column list that every insert and update shares. The list query joins the test catalogue and two
 * product tables to get descriptions. currentLimits fetches the newest limits, which limitWarnings
 * and ADVIERTELIMITES check a value against, and saveRecord writes a limit pair inside one
 * transaction. Server errors show the alert and come back as nothing, or as empty limits from
 * currentLimits.
 */
#include "lab/services/test_records.h"

#include "common/core/text.h"
#include "common/services/data_source.h"
#include "common/sql/connection.h"
#include "common/sql/sql.h"
#include "common/sql/transaction.h"

#include <QRegularExpression>

namespace lab {

using sql::Sql;

namespace {

void alertFailure(common::Session& s) {
    s.ui().alert(QStringLiteral("Error:;") + s.db().errorText());
}

QString measurementColumn(int n) {
    return QStringLiteral("medicion_") + QString::number(n);
}

// The record in the current row of a "select ensayos_ingresos.*".
TestRecord recordOf(const sql::Result& r) {
    // Columns are read by name, so the extra joined columns of the list query (desc_ensayo,
    // desc_prod) do not disturb it.
    TestRecord t;
    t.number = r.value(QStringLiteral("n_ingreso")).toInt();
    t.date = r.value(QStringLiteral("fecha")).toDate();
    t.time = r.value(QStringLiteral("hora")).trimmed();
    t.user = r.value(QStringLiteral("usuario")).trimmed();
    t.recordType = r.value(QStringLiteral("tipo_ensayo")).trimmed();
    t.test = r.value(QStringLiteral("codi_ensayo")).trimmed();
    t.itemType = r.value(QStringLiteral("tipo_prod")).trimmed();
    t.code = r.value(QStringLiteral("codi_prod")).trimmed();
    t.formula = r.value(QStringLiteral("codi_form")).trimmed();
    t.equipment = r.value(QStringLiteral("codi_equipo")).trimmed();
    t.order = r.value(QStringLiteral("num_orden_produc")).toInt();
    for (int n = 1; n <= kMeasurements; ++n)
        t.values[std::size_t(n - 1)] = r.value(measurementColumn(n)).toDouble();
    t.conforms = r.value(QStringLiteral("l_normal")).toBool();
    t.observation = r.value(QStringLiteral("observ")).trimmed();
    return t;
}

// Reads only the fifteen measurement columns, which is all a limit row contributes to Limits.
Values valuesOf(const sql::Result& r) {
    Values v{};
    for (int n = 1; n <= kMeasurements; ++n)
        v[std::size_t(n - 1)] = r.value(measurementColumn(n)).toDouble();
    return v;
}

// The columns of one row as "set" assignments (without the leading "set ").
Sql assignments(const TestRecord& t, const QString& recordType, const Values& values) {
    // input refers to the item type, not the record type, although both use the letter "I".
    const bool input = t.itemType.trimmed() == QLatin1String("I");
    Sql q;
    // The production order is written only on result rows (recordType "I"); limit rows always
    // store 0, whatever the record holds.
    q << "fecha=" << sql::date(t.date) << ", hora=" << sql::text(t.time.trimmed())
      << ", usuario=" << sql::text(t.user.trimmed()) << ", tipo_ensayo=" << sql::text(recordType)
      << ", codi_ensayo=" << sql::text(t.test.trimmed())
      << ", tipo_prod=" << sql::text(t.itemType.trimmed()) << ", codi_prod="
      << sql::text(t.code.trimmed())
      // An input has no formula, even when the record was a product's before.
      << ", codi_form=" << sql::text(input ? QString() : t.formula.trimmed())
      << ", codi_equipo=" << sql::text(t.equipment.trimmed())
      << ", num_orden_produc=" << (recordType == QLatin1String("I") ? t.order : qint64(0));
    // All fifteen values are written, whatever count() the test's configuration has.
    for (int n = 1; n <= kMeasurements; ++n)
        q << ", medicion_" << n << "=" << values[std::size_t(n - 1)];
    q << ", l_normal=" << sql::boolean(t.conforms)
      << ", observ=" << sql::text(t.observation.trimmed());
    return q;
}

// The item of a record: its type, code and (for products) formula.
Sql itemCondition(const QString& itemType, const QString& code, const QString& formula) {
    // "P" matches on code and formula; any other type is treated as an input and matched on code
    // alone. The leading "and" lets the condition follow another one.
    Sql q;
    if (itemType.trimmed() == QLatin1String("P"))
        q << "and tipo_prod='P' and codi_prod=" << sql::text(code.trimmed())
          << " and codi_form=" << sql::text(formula.trimmed()) << " ";
    else
        q << "and tipo_prod='I' and codi_prod=" << sql::text(code.trimmed()) << " ";
    return q;
}

} // namespace

namespace {

std::optional<std::vector<ListedRecord>> records(common::Session& s, Mode mode,
                                                 const RecordSearch* given) {
    // Without a search, a default RecordSearch (invalid dates, empty texts) adds no condition, and
    // the row limit below applies.
    const RecordSearch none;
    const RecordSearch& search = given ? *given : none;
    Sql q("select ensayos_ingresos.*, ensayos_configuracion.desc_ensayo, "
          "if(ensayos_ingresos.tipo_prod='P',prodvtas.desc_prod,prodcmp.desc_prod) as desc_prod "
          "from ensayos_ingresos left join ensayos_configuracion on "
          "ensayos_ingresos.codi_ensayo=ensayos_configuracion.codi_ensayo left join ");
    // The product tables are left-joined, so a record whose item is missing still lists, with an
    // empty description. Each join matches only rows of its own item type.
    q << common::origin(s, QStringLiteral("prodvtas"))
      << " prodvtas on ensayos_ingresos.tipo_prod='P' and "
         "ensayos_ingresos.codi_prod=prodvtas.codi_prod and "
         "ensayos_ingresos.codi_form=prodvtas.codi_form left join "
      << common::origin(s, QStringLiteral("prodcmp"))
      << " prodcmp on ensayos_ingresos.tipo_prod='I' and "
         "ensayos_ingresos.codi_prod=prodcmp.codi_prod where ";
    // Limits mode lists "-" and "+" rows together; results mode lists only "I" rows.
    q << (mode == Mode::Limits ? Sql("ensayos_ingresos.tipo_ensayo in ('-','+') ")
                               : Sql("ensayos_ingresos.tipo_ensayo='I' "));
    if (search.from.isValid()) q << "and ensayos_ingresos.fecha>=" << sql::date(search.from) << " ";
    if (search.to.isValid()) q << "and ensayos_ingresos.fecha<=" << sql::date(search.to) << " ";
    const QString type = search.itemType.trimmed();
    // An item filter needs both a type and a code. A product also matches on the trimmed formula
    // as given.
    if (type == QLatin1String("P") && !search.code.trimmed().isEmpty())
        q << "and ensayos_ingresos.tipo_prod='P' and ensayos_ingresos.codi_prod="
          << sql::text(search.code.trimmed())
          << " and ensayos_ingresos.codi_form=" << sql::text(search.formula.trimmed()) << " ";
    else if (type == QLatin1String("I") && !search.code.trimmed().isEmpty())
        q << "and ensayos_ingresos.tipo_prod='I' and ensayos_ingresos.codi_prod="
          << sql::text(search.code.trimmed()) << " ";
    if (!search.test.trimmed().isEmpty())
        q << "and ensayos_ingresos.codi_ensayo=" << sql::text(search.test.trimmed()) << " ";
    const QStringList words = core::CTOARR(search.text);
    // A single word may match either the item's description or its code. With several words, each
    // must appear in the description. An empty word list adds no condition.
    if (words.size() == 1) {
        q << "and (if(ensayos_ingresos.tipo_prod='P',prodvtas.desc_prod,prodcmp.desc_prod) like "
          << sql::likeContains(words.first())
          << " or if(ensayos_ingresos.tipo_prod='P',prodvtas.codi_prod,prodcmp.codi_prod) like "
          << sql::likeContains(words.first()) << ") ";
    } else {
        for (const QString& w : words)
            q << "and if(ensayos_ingresos.tipo_prod='P',prodvtas.desc_prod,prodcmp.desc_prod) "
                 "like "
              << sql::likeContains(w) << " ";
    }
    q << "order by ensayos_ingresos.n_ingreso desc";
    // Only the default list is capped. Since the order is n_ingreso descending, the cap keeps the
    // kDefaultRows highest record numbers.
    if (!given) q << " limit " << kDefaultRows;

    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        alertFailure(s);
        return std::nullopt;
    }
    std::vector<ListedRecord> out;
    out.reserve(std::size_t(r.rowCount()));
    for (; !r.end(); r.skip())
        out.push_back({recordOf(r), r.value(QStringLiteral("desc_ensayo")).trimmed(),
                       r.value(QStringLiteral("desc_prod")).trimmed()});
    return out;
}

} // namespace

std::optional<std::vector<ListedRecord>> listRecords(common::Session& s, Mode mode) {
    return records(s, mode, nullptr);
}

std::optional<std::vector<ListedRecord>> listRecords(common::Session& s, Mode mode,
                                                     const RecordSearch& search) {
    return records(s, mode, &search);
}

std::optional<TestRecord> readRecord(common::Session& s, qint64 number) {
    sql::Result r = s.db().run(Sql("select * from ensayos_ingresos where n_ingreso=") << number);
    if (r.errorFlag()) {
        alertFailure(s);
        return std::nullopt;
    }
    if (r.rowCount() == 0) return std::nullopt;
    return recordOf(r);
}

Limits currentLimits(common::Session& s, const QString& test, const QString& itemType,
                     const QString& code, const QString& formula) {
    // Both sides in one statement: the newest row of each.
    Sql q;
    // Two parenthesized selects are joined by union all, one per side. Each keeps its own order by
    // and limit 1, so the statement returns at most two rows.
    for (const char* side : {"-", "+"}) {
        if (!q.isEmpty()) q << " union all ";
        q << "(select * from ensayos_ingresos where tipo_ensayo="
          << sql::text(QString::fromLatin1(side))
          << " and codi_ensayo=" << sql::text(test.trimmed()) << " "
          << itemCondition(itemType, code, formula)
          << "order by fecha desc, hora desc, n_ingreso desc limit 1)";
    }
    Limits limits;
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        alertFailure(s);
        // After a server error both sides stay empty, the same result an item without limits
        // gives, once the alert has been shown.
        return limits;
    }
    // Each row goes to the side named by its tipo_ensayo, so the order in which the two rows
    // arrive does not matter.
    for (; !r.end(); r.skip()) {
        const QString side = r.value(QStringLiteral("tipo_ensayo")).trimmed();
        (side == QLatin1String("-") ? limits.lower : limits.upper) = valuesOf(r);
    }
    return limits;
}

QStringList limitWarnings(double value, const Limits& limits, int n, const Measurement& m) {
    QStringList out;
    const std::size_t i = std::size_t(n - 1);
    // i is used only after this check; an n outside 1 to 15 gives no warnings.
    if (n < 1 || n > kMeasurements) return out;
    // With a lower limit of 2.5 and a value of 2.0 the "bajo" warning is added, quoting 2.5
    // through the measurement's picture. Both warnings appear only when the lower limit exceeds
    // the upper one.
    if (limits.lower && value < (*limits.lower)[i])
        out << QStringLiteral("ADVERTENCIA: Medición bajo el límite (") +
                   formatMeasurement(m, (*limits.lower)[i]) + QLatin1Char(')');
    if (limits.upper && value > (*limits.upper)[i])
        out << QStringLiteral("ADVERTENCIA: Medición sobre el límite (") +
                   formatMeasurement(m, (*limits.upper)[i]) + QLatin1Char(')');
    return out;
}

bool ADVIERTELIMITES(common::Session& s, double value, const Limits& limits, int n,
                     const Measurement& m) {
    // Each warning gets its own message box, lower one first. The result is always true, so this
    // call never rejects a value.
    for (const QString& warning : limitWarnings(value, limits, n, m))
        s.ui().msgBox(warning);
    return true;
}

bool VALIDAHORA(const QString& time) {
    // Exactly two digits on each side: "09:30" passes, while "9:30" fails the shape and "24:00"
    // fails the range.
    static const QRegularExpression shape(QStringLiteral("^(\\d\\d):(\\d\\d)$"));
    const QRegularExpressionMatch m = shape.match(time.trimmed());
    if (!m.hasMatch()) return false;
    return m.captured(1).toInt() <= 23 && m.captured(2).toInt() <= 59;
}

std::optional<std::vector<qint64>> saveRecord(common::Session& s, const TestRecord& record,
                                              bool adding, Mode mode, const Values& upper) {
    sql::Connection& db = s.db();
    // An update writes the record's own type and values; mode and upper play no part on this path.
    if (!adding) {
        Sql q("update ensayos_ingresos set ");
        q << assignments(record, record.recordType.trimmed(), record.values)
          << " where n_ingreso=" << record.number;
        if (db.run(q).errorFlag()) {
            alertFailure(s);
            return std::nullopt;
        }
        return std::vector<qint64>{record.number};
    }
    if (mode == Mode::Results) {
        Sql q("insert ensayos_ingresos set ");
        q << assignments(record, QStringLiteral("I"), record.values);
        if (db.run(q).errorFlag()) {
            alertFailure(s);
            return std::nullopt;
        }
        // The new number is the connection's last insert id, read right after the insert.
        return std::vector<qint64>{qint64(db.lastInsertId())};
    }
    // A pair of limits is written whole or not at all; each row's number is its own key.
    std::vector<qint64> numbers;
    const bool written = sql::inTransaction(db, [&] {
        // numbers starts empty each time the body runs.
        numbers.clear();
        Sql lower("insert ensayos_ingresos set ");
        // The "-" row takes record.values and the "+" row takes upper. Every other column comes
        // from the same record, so the pair shares its date, time, test and item.
        lower << assignments(record, QStringLiteral("-"), record.values);
        if (db.run(lower).errorFlag()) return false;
        numbers.push_back(qint64(db.lastInsertId()));
        Sql higher("insert ensayos_ingresos set ");
        higher << assignments(record, QStringLiteral("+"), upper);
        if (db.run(higher).errorFlag()) return false;
        numbers.push_back(qint64(db.lastInsertId()));
        return true;
    });
    // The alert comes after the transaction, so it reports the connection's error text from the
    // statement that failed inside it.
    if (!written) {
        alertFailure(s);
        return std::nullopt;
    }
    return numbers;
}

std::optional<std::vector<TestRecord>> recordHistory(common::Session& s, const QString& recordType,
                                                     const QString& test, const QString& itemType,
                                                     const QString& code, const QString& formula) {
    // Every condition is an exact match on the trimmed argument, formula included, and ties in
    // date and time fall back to the record number.
    Sql q("select * from ensayos_ingresos where tipo_ensayo=");
    q << sql::text(recordType.trimmed()) << " and codi_ensayo=" << sql::text(test.trimmed())
      << " and tipo_prod=" << sql::text(itemType.trimmed())
      << " and codi_prod=" << sql::text(code.trimmed())
      << " and codi_form=" << sql::text(formula.trimmed())
      << " order by fecha desc, hora desc, n_ingreso desc";
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        alertFailure(s);
        return std::nullopt;
    }
    std::vector<TestRecord> out;
    out.reserve(std::size_t(r.rowCount()));
    for (; !r.end(); r.skip())
        out.push_back(recordOf(r));
    return out;
}

} // namespace lab
