#pragma once

#include "common/sql/session.h"
#include "common/sql/sql.h"

#include <QString>

namespace common {

// The statements behind a catalogue's search list. A catalogue's service fills one in; the list
// only shows what it returns.
//
// The search statement is   select + where-clause + condition + ["order by " + order]
//   prefix search:  "where " + nameColumn + " like 'TEXT%' "
//   word filter:    "where ((" + nameColumn + " like '%W1%' or " + codeColumn + " like '%W1%')"
//                   " and (...W2...)) "     (the code only where filterCode says)
// select must end with the table and a blank; condition, when given, starts with "and" and ends
// with a blank ("and substring(codi_prod,06,04)<>'0000' "). The typed text only ever enters the
// statement as a LIKE pattern through sql::Like: quotes are literal and a typed % or _ matches
// itself. Each search is one statement.
//
// Typical (customers), with table = origin(s, "cliente") from data_source.h:
//   Catalogue c;
//   c.initialQuery = sql::Sql("select nombre_cl, sucur_cl, concat(numero_cl,'-',digito_cl) as "
//                             "rut from ") << table << " order by nombre_cl limit 21";
//   c.select = sql::Sql("select nombre_cl, sucur_cl, concat(numero_cl,'-',digito_cl) as rut "
//                       "from ") << table << " ";
//   c.nameColumn = "nombre_cl";
//   c.codeColumn = "concat(numero_cl,'-',digito_cl)";
//   c.order = "nombre_cl";
struct Catalogue {
    // Where the word filter also looks at the code.
    enum class FilterCode {
        EveryWord,  // each word matches the name or the code
        SingleWord, // the code only when one word is typed; several words match the name only
        Never,      // the name only
    };

    // initialQuery fills the list when it opens (empty: the list starts empty).
    sql::Sql initialQuery;
    sql::Sql select;     // "select ... from " + table + " "
    sql::Sql nameColumn; // "nombre_cl"
    sql::Sql codeColumn; // "concat(numero_cl,'-',digito_cl)"; empty: never searched
    sql::Sql condition;  // "and ... " after the where clause, or empty
    sql::Sql order;      // "nombre_cl"; empty: no order clause (the index orders the list)
    FilterCode filterCode = FilterCode::EveryWord;
    bool filterSplitsWords = true; // false: the whole text is one word

    bool hasInitialQuery() const { return !initialQuery.isEmpty(); }
};

// The statement of one search for the typed text: a prefix search, or the word filter.
sql::Sql catalogueSearchStatement(const Catalogue& catalogue, const QString& text, bool filter);

// Runs the catalogue's first query, or one search; a refused statement leaves its error in the
// result.
sql::Result catalogueFirstRows(Session& s, const Catalogue& catalogue);
sql::Result searchCatalogue(Session& s, const Catalogue& catalogue, const QString& text,
                            bool filter);

} // namespace common
