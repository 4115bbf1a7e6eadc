#pragma once

#include "common/sql/session.h"
#include "lab/services/test_config.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

// The laboratory's records: results of a test on an item ("I") and the lower ("-") and upper
// ("+") limits of its measurements. An item is a product with its formula ("P") or an input
// ("I", no formula).
namespace lab {

using Values = std::array<double, kMeasurements>;

// What a list shows: results, or limit rows of both kinds.
enum class Mode { Results, Limits };

struct TestRecord {
    qint64 number = 0; // n_ingreso; 0 for a record not written yet
    QDate date;
    QString time; // "HH:MM"
    QString user;
    QString recordType; // "I", "-", "+"
    QString test;
    QString itemType; // "P", "I"
    QString code;
    QString formula; // empty for inputs
    QString equipment;
    qint64 order = 0; // production order, 0 when none; always 0 on limit rows
    Values values{};
    bool conforms = true;
    QString observation;
};

// A row of the record list: the record with its test and item descriptions.
struct ListedRecord {
    TestRecord record;
    QString testDescription;
    QString itemDescription;
};

// A search of the record list: each part given narrows it.
struct RecordSearch {
    QDate from; // invalid: no bound
    QDate to;
    QString test;
    QString itemType; // "P" or "I", with the item's code (and a product's formula)
    QString code;
    QString formula;
    QString text; // words that the item's description (or, for one word, its code) must hold
};
inline constexpr int kDefaultRows = 300;

// The record list newest first: the default list holds the newest kDefaultRows records of the
// mode, a search every record it finds. Nothing after a server error (the alert "Error:" / the
// server's text was shown).
std::optional<std::vector<ListedRecord>> listRecords(common::Session& s, Mode mode);
std::optional<std::vector<ListedRecord>> listRecords(common::Session& s, Mode mode,
                                                     const RecordSearch& search);

// One record; nothing when it is gone or the statement failed (alert shown).
std::optional<TestRecord> readRecord(common::Session& s, qint64 number);

// The current limits of a test on an item: the newest "-" row and the newest "+" row (newest
// by date, then time, then record number, so two pairs entered in the same minute give the later
// one). One statement; a side without a row has no limits.
struct Limits {
    std::optional<Values> lower;
    std::optional<Values> upper;
};
Limits currentLimits(common::Session& s, const QString& test, const QString& itemType,
                     const QString& code, const QString& formula);

// The warnings of a value against the limits of measurement n (1-based): below the lower limit,
// then above the upper one, each quoting the limit with the measurement's picture.
QStringList limitWarnings(double value, const Limits& limits, int n, const Measurement& m);
// Shows limitWarnings() in the message box; the value is always accepted.
bool ADVIERTELIMITES(common::Session& s, double value, const Limits& limits, int n,
                     const Measurement& m);

// True when the text "HH:MM" is an hour 0 to 23 and a minute 0 to 59.
bool VALIDAHORA(const QString& time);

// Writes a record. A new record in result mode is one insert; a new record in limit mode is the
// "-" row with record's values and the "+" row with upper, written as one unit. An existing
// record is updated by its number and keeps its own type and creator. An input record stores an
// empty formula. The numbers written (the new rows' own keys, "-" first; the number for an
// update); nothing after a server error (alert shown), when nothing was written.
std::optional<std::vector<qint64>> saveRecord(common::Session& s, const TestRecord& record,
                                              bool adding, Mode mode, const Values& upper = {});

// Every record of one kind of one test on one item, newest first: a result's history holds only
// results, a limit row's only limits of its own side. Nothing after a server error.
std::optional<std::vector<TestRecord>> recordHistory(common::Session& s, const QString& recordType,
                                                     const QString& test, const QString& itemType,
                                                     const QString& code, const QString& formula);

} // namespace lab
