/*
 * Reads and writes the test-type catalogue table ensayos_configuracion, and formats measurement
 * values with an edit picture. Each reader runs one statement through the session's connection and
 * maps rows with configOf. On a server error it shows the alert and returns nothing.
 * saveTestConfig builds one insert or update that covers all fifteen measurement slots.
 * TestConfigCache sits in front of readTestConfig and readAllTestConfigs; its find() never rereads
 * a code it already holds, so forget() must be called after a code is written.
 */
#include "lab/services/test_config.h"

#include "common/core/picture.h"
#include "common/sql/connection.h"
#include "common/sql/sql.h"

namespace lab {

using sql::Sql;

namespace {

// The alert is the literal "Error:;" followed by the connection's error text. Every caller here
// runs it right after errorFlag(), so the text belongs to that statement.
void alertFailure(common::Session& s) {
    s.ui().alert(QStringLiteral("Error:;") + s.db().errorText());
}

// Builds a numbered column name: prefix "cant_enteros_" with n 4 gives "cant_enteros_4".
QString column(const char* prefix, int n) {
    return QLatin1String(prefix) + QString::number(n);
}

// The configuration in the current row of a "select *" of the catalogue.
TestConfig configOf(const sql::Result& r) {
    // All fifteen slots are read whether they are used or not; count() later decides where the
    // list ends.
    TestConfig c;
    c.code = r.value(QStringLiteral("codi_ensayo")).trimmed();
    c.description = r.value(QStringLiteral("desc_ensayo")).trimmed();
    for (int n = 1; n <= kMeasurements; ++n) {
        Measurement& m = c.measurements[std::size_t(n - 1)];
        m.name = r.value(column("desc_medicion_", n)).trimmed();
        m.unit = r.value(column("desc_unidmed_", n)).trimmed();
        m.integers = int(r.value(column("cant_enteros_", n)).toInt());
        m.decimals = int(r.value(column("cant_decimales_", n)).toInt());
    }
    return c;
}

} // namespace

// Stops at the first blank name even when later slots still hold names: the names "pH", "  ",
// "Densidad" give 1.
int TestConfig::count() const {
    int n = 0;
    while (n < kMeasurements && !measurements[std::size_t(n)].name.trimmed().isEmpty())
        ++n;
    return n;
}

QString measurementPicture(const Measurement& m, bool blankWhenZero) {
    QString p = blankWhenZero ? QStringLiteral("@EZ ") : QStringLiteral("@E ");
    // At least one integer nine is always written: integers 0 with decimals 2 gives "@E 9.99", and
    // integers 3 with decimals 0 gives "@E 999".
    p += QString(qMax(m.integers, 1), QLatin1Char('9'));
    if (m.decimals > 0) p += QLatin1Char('.') + QString(m.decimals, QLatin1Char('9'));
    return p;
}

QString formatMeasurement(const Measurement& m, double value, bool blankWhenZero) {
    // The picture is parsed again on each call. The trimmed result can be quoted inside a
    // sentence.
    return core::Picture::parse(measurementPicture(m, blankWhenZero)).formatNumber(value).trimmed();
}

std::optional<std::vector<TestType>> testTypes(common::Session& s) {
    sql::Result r = s.db().run("select codi_ensayo, desc_ensayo from ensayos_configuracion");
    if (r.errorFlag()) {
        alertFailure(s);
        return std::nullopt;
    }
    std::vector<TestType> out;
    out.reserve(std::size_t(r.rowCount()));
    // Columns are counted from 1 here: value(1) is codi_ensayo and value(2) is desc_ensayo, in the
    // order of the select.
    for (; !r.end(); r.skip())
        out.push_back({r.value(1).trimmed(), r.value(2).trimmed()});
    return out;
}

std::optional<TestConfig> readTestConfig(common::Session& s, const QString& code, bool* failed) {
    // Cleared first, so a caller's flag never keeps a true from an earlier call.
    if (failed) *failed = false;
    sql::Result r = s.db().run(Sql("select * from ensayos_configuracion where codi_ensayo=")
                               << sql::text(code.trimmed()));
    if (r.errorFlag()) {
        alertFailure(s);
        if (failed) *failed = true;
        return std::nullopt;
    }
    // A missing code returns nothing with failed still false, which is how callers tell "does not
    // exist" from "could not be read".
    if (r.rowCount() == 0) return std::nullopt;
    return configOf(r);
}

std::optional<QHash<QString, TestConfig>> readAllTestConfigs(common::Session& s) {
    sql::Result r = s.db().run("select * from ensayos_configuracion");
    if (r.errorFlag()) {
        alertFailure(s);
        return std::nullopt;
    }
    QHash<QString, TestConfig> out;
    for (; !r.end(); r.skip()) {
        TestConfig c = configOf(r);
        // Keyed by the trimmed code that configOf stored. If two rows trim to the same code, the
        // later row replaces the earlier one.
        out.insert(c.code, std::move(c));
    }
    return out;
}

Write saveTestConfig(common::Session& s, const TestConfig& config, bool adding) {
    // used is where blanking starts. With count() 3, slots 4 to 15 are written with empty texts
    // and 0 digits, even if the struct still holds values there.
    const int used = config.count();
    Sql q = adding ? Sql("insert ensayos_configuracion set ")
                   : Sql("update ensayos_configuracion set ");
    q << "codi_ensayo=" << sql::text(config.code.trimmed())
      << ", desc_ensayo=" << sql::text(config.description.trimmed());
    // Measurements past the first one without a name are written blank.
    auto kept = [&](int n) -> Measurement {
        return n <= used ? config.measurements[std::size_t(n - 1)] : Measurement{};
    };
    for (int n = 1; n <= kMeasurements; ++n)
        q << ", desc_medicion_" << n << "=" << sql::text(kept(n).name.trimmed());
    for (int n = 1; n <= kMeasurements; ++n)
        q << ", desc_unidmed_" << n << "=" << sql::text(kept(n).unit.trimmed());
    for (int n = 1; n <= kMeasurements; ++n)
        q << ", cant_enteros_" << n << "=" << kept(n).integers;
    for (int n = 1; n <= kMeasurements; ++n)
        q << ", cant_decimales_" << n << "=" << kept(n).decimals;
    if (!adding) q << " where codi_ensayo=" << sql::text(config.code.trimmed());
    if (s.db().run(q).errorFlag()) {
        // Only an insert can hit the duplicate key. The user then gets the "Ensayo ya existe" box
        // instead of the generic alert, and the caller gets Refused.
        if (adding && s.db().lastErrorNumber() == sql::kErrorDuplicateKey) {
            s.db().errorText(); // read, so that it does not linger
            s.ui().msgBox(QStringLiteral("Ensayo ya existe"));
            return Write::Refused;
        }
        alertFailure(s);
        return Write::Failed;
    }
    return Write::Done;
}

bool TestConfigCache::load(common::Session& s) {
    const auto all = readAllTestConfigs(s);
    if (!all) return false;
    // The cache is cleared only after a successful read, so a failed load leaves the earlier
    // contents in place.
    m_configs.clear();
    for (auto it = all->cbegin(); it != all->cend(); ++it)
        m_configs.insert(it.key(), it.value());
    return true;
}

const TestConfig* TestConfigCache::find(common::Session& s, const QString& code) {
    const QString key = code.trimmed();
    auto it = m_configs.find(key);
    // A code is read only on a miss. A code that does not exist is stored as an empty optional, so
    // later lookups of it cost no statement either.
    if (it == m_configs.end()) {
        bool failed = false;
        std::optional<TestConfig> read = readTestConfig(s, key, &failed);
        if (failed) return nullptr; // tried again next time
        it = m_configs.insert(key, std::move(read));
    }
    // The pointer points into m_configs, so it should not be kept across a later find(), load() or
    // forget() that changes the hash.
    return it->has_value() ? &**it : nullptr;
}

} // namespace lab
