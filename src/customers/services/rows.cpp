/*
 * Runs one statement on the session's connection and copies each result row into a vector with one
 * value per field. On failure it shows the error and returns an empty vector.
 */
#include "customers/services/rows.h"

namespace customers {

std::vector<sql::ValueRow> rowsOf(common::Session& s, const sql::Sql& q, bool* ok) {
    sql::Result r = s.db().run(q);
    if (ok) *ok = !r.errorFlag();
    std::vector<sql::ValueRow> rows;
    if (r.errorFlag()) {
        common::showFailure(s);
        return rows;
    }
    while (!r.end()) {
        const sql::Row row = r.row();
        sql::ValueRow values;
        for (int i = 0; i < r.fieldCount(); ++i)
            values.push_back(row.at(i));
        rows.push_back(std::move(values));
        r.skip();
    }
    return rows;
}

} // namespace customers
