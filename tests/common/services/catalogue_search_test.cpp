/*
 * Checks the SQL text that catalogueSearchStatement builds from a Catalogue, the typed text and a
 * filter flag. The Catalogue's FilterCode and filterSplitsWords choose how words are split and
 * matched against the name and code columns. Its condition and order are appended after the where
 * clause.
 */
#include "common/services/catalogue_search.h"

#include <gtest/gtest.h>

using common::Catalogue;
using FilterCode = Catalogue::FilterCode;

namespace {

// Builds the shared test catalogue. The condition starts with "and " because it is appended
// directly after the generated where clause, and order becomes "order by nombre" at the end.
Catalogue demo(FilterCode filterCode) {
    Catalogue c;
    c.select = "select codigo, nombre from demo ";
    c.nameColumn = "nombre";
    c.codeColumn = "codigo";
    c.condition = "and activo ";
    c.order = "nombre";
    c.filterCode = filterCode;
    return c;
}

// Which columns each word is matched against, and where the condition and order go.
TEST(CatalogueSearch, StatementOfAPrefixSearchOrAWordFilter) {
    const QString select = QStringLiteral("select codigo, nombre from demo ");
    const QString tail = QStringLiteral("and activo order by nombre");
    struct Case {
        FilterCode filterCode;
        const char* text;
        bool filter;
        const char* where;
    };
    // With one word and no filter, EveryWord makes a prefix search on the name alone. With the
    // filter flag, each word is wrapped in %…% and the words are joined with "and". SingleWord
    // matches the code column only when a single word is typed. Never matches the name column
    // only.
    const Case cases[] = {
        {FilterCode::EveryWord, "ala", false, "where nombre like 'ala%' "},
        {FilterCode::EveryWord, "ala 02", true,
         "where ((nombre like '%ala%' or codigo like '%ala%') and "
         "(nombre like '%02%' or codigo like '%02%')) "},
        {FilterCode::SingleWord, "ala", true,
         "where ((nombre like '%ala%' or codigo like '%ala%')) "},
        {FilterCode::SingleWord, "ala 02", true,
         "where ((nombre like '%ala%') and (nombre like '%02%')) "},
        {FilterCode::Never, "ala", true, "where ((nombre like '%ala%')) "},
    };
    for (const Case& c : cases) {
        // Two cases share the text "ala", so a failure is told apart by its expected where clause
        // rather than by this label.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(common::catalogueSearchStatement(demo(c.filterCode), QString::fromUtf8(c.text),
                                                   c.filter)
                      .str(),
                  select + QString::fromUtf8(c.where) + tail);
    }
}

TEST(CatalogueSearch, WithoutCodeOrderOrWordSplitting) {
    // With no code column, no order and no word splitting, the whole trimmed text " ala 02 "
    // becomes a single '%ala 02%' pattern on the name. No "order by" follows the condition.
    Catalogue c = demo(FilterCode::EveryWord);
    c.codeColumn = {};
    c.order = {};
    c.filterSplitsWords = false;
    EXPECT_EQ(common::catalogueSearchStatement(c, QStringLiteral(" ala 02 "), true).str(),
              QStringLiteral("select codigo, nombre from demo where ((nombre like '%ala 02%')) "
                             "and activo "));
}

} // namespace
