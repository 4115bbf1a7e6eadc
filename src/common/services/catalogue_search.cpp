/*
 * Builds a catalogue list's search statement from the Catalogue's pieces and runs it, or the
 * catalogue's first query, on the session's connection; any error stays in the returned result.
 * The typed text becomes either one prefix pattern on the name column or a set of words, each of
 * which must match.
 */
#include "common/services/catalogue_search.h"

#include "common/core/text.h"

namespace common {

sql::Sql catalogueSearchStatement(const Catalogue& c, const QString& text, bool filter) {
    using FilterCode = Catalogue::FilterCode;
    sql::Sql st;
    st << c.select;
    if (filter) {
        // With filterSplitsWords the text is split by core::CTOARR; otherwise the trimmed text is
        // a single word.
        const QStringList words =
            c.filterSplitsWords ? core::CTOARR(text) : QStringList{text.trimmed()};
        // The code column joins the match only when the catalogue has one. With SingleWord, typing
        // "acme" searches the name or the code, while "acme sur" searches the names only.
        const bool withCode = !c.codeColumn.isEmpty() &&
                              (c.filterCode == FilterCode::EveryWord ||
                               (c.filterCode == FilterCode::SingleWord && words.size() == 1));
        st << "where (";
        for (qsizetype i = 0; i < words.size(); ++i) {
            if (i > 0) st << " and ";
            st << "(" << c.nameColumn << " like " << sql::likeContains(words[i]);
            if (withCode) st << " or " << c.codeColumn << " like " << sql::likeContains(words[i]);
            st << ")";
        }
        st << ") ";
    } else {
        st << "where " << c.nameColumn << " like " << sql::likePrefix(text) << " ";
    }
    st << c.condition;
    if (!c.order.isEmpty()) st << "order by " << c.order;
    return st;
}

sql::Result catalogueFirstRows(Session& s, const Catalogue& c) {
    return s.db().run(c.initialQuery);
}

sql::Result searchCatalogue(Session& s, const Catalogue& c, const QString& text, bool filter) {
    return s.db().run(catalogueSearchStatement(c, text, filter));
}

} // namespace common
