#pragma once

#include "common/services/catalogue_search.h"
#include "common/sql/session.h"
#include "products/formulas/rates.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace products {

// The currency list: the currencies by name; the word filter looks for the typed text as one
// piece anywhere in the name.
common::Catalogue currencyCatalogue();

// The name of a currency. Nothing after "Error:" + the server's text, or "Error en base de
// datos..." when there is no such currency.
std::optional<QString> readCurrencyName(common::Session& s, qint64 code);

// What a write came to. Refused: the values cannot be stored, or the key is taken ("Código ya
// existe", "ERROR: Fecha ya existe"); Failed: the server's error was shown; Stale: the row was
// changed or removed by another user meanwhile ("ERROR: El registro fue modificado por otro
// usuario"). Each is shown before the answer.
enum class Write { Done, Refused, Stale, Failed };

// Adds a currency or renames one, names stored as typed (trimmed).
Write addCurrency(common::Session& s, qint64 code, const QString& name);
Write renameCurrency(common::Session& s, qint64 code, const QString& name);

// A rate of a currency from a date on.
struct Rate {
    QDate date;
    double value = 0;
};
// The rates of a currency, newest first; nothing after "Error:" + the server's text.
std::optional<std::vector<Rate>> currencyRates(common::Session& s, qint64 code);
// Adds a rate, or changes the row that still holds `was`. One statement each.
Write addRate(common::Session& s, qint64 code, const Rate& rate);
Write changeRate(common::Session& s, qint64 code, const Rate& was, const Rate& rate);

} // namespace products
