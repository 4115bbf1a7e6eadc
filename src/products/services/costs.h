#pragma once

#include "common/sql/session.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <vector>

namespace products {

// The description of an input; empty when it does not exist or cannot be read.
QString inputDescription(common::Session& s, const QString& code);

// Currency names by code (tablas, type 2); none when they cannot be read.
QHash<qint64, QString> currencyNames(common::Session& s);

// One change of an input's cost, as the cost log keeps it.
struct CostLogEntry {
    qint64 record = 0;
    QString user;
    QDate date;
    QString time;
    QString method; // "M" manual, "I" imports, "P" the cost calculation
    qint64 oldCurrency = 0;
    qint64 newCurrency = 0;
    double oldCost = 0;
    double newCost = 0;
    QString remark;
};
// The first 1000 cost changes of an input, oldest first; none when they cannot be read.
std::vector<CostLogEntry> costLog(common::Session& s, const QString& code);

// The cost of an input in a closed month.
struct MonthlyCost {
    QString period; // MMYYYY
    double cost = 0;
    qint64 currency = 0;
};
// The last 30 monthly costs of an input, newest period first; none when they cannot be read.
std::vector<MonthlyCost> monthlyCosts(common::Session& s, const QString& code);

} // namespace products
