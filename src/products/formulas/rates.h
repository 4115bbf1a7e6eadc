#pragma once

#include "common/sql/session.h"

#include <QDate>
#include <QString>
#include <vector>

namespace products {

// One currency of the currency array: its latest rate and the date it holds from.
struct Currency {
    qint64 code = 0;
    QString name;
    QDate date;
    double rate = 0;
};
using CurrencyArray = std::vector<Currency>;

// The latest rate of every currency that has one, newest date first and, on one date, by code.
// One statement. After a failure (the alert "Error:" / the server's text) the array is empty.
CurrencyArray MONEDAS(common::Session& s);
// The entry of a currency code, or nothing.
const Currency* findCurrency(const CurrencyArray& currencies, qint64 code);
Currency* findCurrency(CurrencyArray& currencies, qint64 code);

} // namespace products
