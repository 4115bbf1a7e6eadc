#pragma once

#include "common/sql/session.h"

#include <QHash>
#include <QString>
#include <array>
#include <optional>
#include <vector>

// The catalogue of test types: a code, a description and up to fifteen named measurements, each
// with its unit and display format. Measurements are used in order: the first one without a name
// ends the list, and everything that walks the measurements stops there.
namespace lab {

inline constexpr int kMeasurements = 15;

struct Measurement {
    QString name; // trimmed; empty: not used
    QString unit;
    int integers = 0; // digits shown before the decimal mark, 1 to 6
    int decimals = 0; // 0 to 3
};

struct TestConfig {
    QString code;
    QString description;
    std::array<Measurement, kMeasurements> measurements;

    // The measurements in use: those before the first one without a name.
    int count() const;
};

// The edit picture of a measurement: "@E " (or "@EZ " for lists that show a zero as blanks)
// with as many nines as its integer digits and, with decimals, a point and that many nines.
QString measurementPicture(const Measurement& m, bool blankWhenZero = false);

// A value shown with the measurement's picture and trimmed, as limits are quoted in warnings.
QString formatMeasurement(const Measurement& m, double value, bool blankWhenZero = false);

struct TestType {
    QString code;
    QString description;
};

// Every test type, in no particular order; on a server error the alert "Error:" / the server's
// text, and nothing.
std::optional<std::vector<TestType>> testTypes(common::Session& s);

// One test type's configuration: nothing when it is missing, or when the statement failed
// (then the alert was shown and failed is set).
std::optional<TestConfig> readTestConfig(common::Session& s, const QString& code,
                                         bool* failed = nullptr);

// Every configuration by code, in one statement; nothing after a failure (alert shown).
std::optional<QHash<QString, TestConfig>> readAllTestConfigs(common::Session& s);

enum class Write { Done, Refused, Failed };

// Writes a test type: a new one with an insert (a code already taken is refused by the key with
// "Ensayo ya existe"), an existing one by its code. Every measurement after the first one
// without a name is written blank, so that a cleared measurement cannot come back later with its
// old unit and format. A server error shows the alert "Error:" / the server's text.
Write saveTestConfig(common::Session& s, const TestConfig& config, bool adding);

// Configurations read once per screen: the first use of a code reads it, later uses cost
// nothing; load() fills the cache with every configuration in one statement.
class TestConfigCache {
public:
    bool load(common::Session& s);
    // The configuration of a code, or nothing when it does not exist or could not be read.
    const TestConfig* find(common::Session& s, const QString& code);
    // After the configuration of a code was written.
    void forget(const QString& code) { m_configs.remove(code.trimmed()); }

private:
    QHash<QString, std::optional<TestConfig>> m_configs;
};

} // namespace lab
