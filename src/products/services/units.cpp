/*
 * Reads and writes the alternative units of an input in the session's unidmed table. Each
 * statement is built with the Sql stream, and its text values pass through sql::text. Listing and
 * the existence check only read. Adding and changing write one row, keyed by input code and unit
 * code.
 */
#include "products/services/units.h"

#include "common/services/data_source.h"
#include "common/services/field_checks.h"
#include "common/sql/statements.h"

namespace products {

using sql::Sql;

std::vector<Unit> inputUnits(common::Session& s, const QString& input) {
    // The input code is trimmed here and every text column of each row is trimmed on the way out,
    // so padded codes come back as plain ones; rows arrive ordered by unit code.
    const auto rows = sql::SQL_SELECTARR(
        s, Sql("select codi_unid, desc_unid, equi_unid, prec_unid from ")
               << common::origin(s, QStringLiteral("unidmed"))
               << " where codi_prod=" << sql::text(input.trimmed()) << " order by codi_unid");
    std::vector<Unit> units;
    for (const auto& row : rows)
        units.push_back(
            {row.at(0).trimmed(), row.at(1).trimmed(), row.at(2).toDouble(), row.at(3).toDouble()});
    return units;
}

common::Lookup unitExists(common::Session& s, const QString& input, const QString& unit) {
    sql::Result r =
        s.db().run(Sql("select count(*) from ") << common::origin(s, QStringLiteral("unidmed"))
                                                << " where codi_prod=" << sql::text(input)
                                                << " and codi_unid=" << sql::text(unit));
    // The failure is shown here, so callers only branch on Failed and need no message of their
    // own.
    if (r.errorFlag()) {
        common::showFailure(s);
        return common::Lookup::Failed;
    }
    // Any count above zero is Found, so several rows of the same code still read as one existing
    // unit.
    return r.value(1).toInt() > 0 ? common::Lookup::Found : common::Lookup::Missing;
}

bool addUnit(common::Session& s, const QString& input, const Unit& unit) {
    return sql::EJECUTA_SQL(s, Sql("insert into ")
                                   << common::origin(s, QStringLiteral("unidmed"))
                                   << " (codi_prod, codi_unid, desc_unid, equi_unid, "
                                   << "prec_unid) values (" << sql::text(input) << ","
                                   << sql::text(unit.code) << "," << sql::text(unit.description)
                                   << "," << unit.equivalence << "," << unit.price << ")");
}

// Only the description, equivalence and price are rewritten; unit.code is never written, so the
// row keeps the code `was` even when the two differ.
bool changeUnit(common::Session& s, const QString& input, const QString& was, const Unit& unit) {
    return sql::EJECUTA_SQL(s, Sql("update ") << common::origin(s, QStringLiteral("unidmed"))
                                              << " set desc_unid=" << sql::text(unit.description)
                                              << ", equi_unid=" << unit.equivalence
                                              << ", prec_unid=" << unit.price
                                              << " where codi_prod=" << sql::text(input)
                                              << " and codi_unid=" << sql::text(was));
}

} // namespace products
