#include "common/services/help_links.h"

#include "common/services/field_checks.h"
#include "common/sql/statements.h"

namespace common {

std::optional<QString> storedHelpLink(Session& s, const QString& screen, const QString& part) {
    const auto rows = sql::SQL_SELECTARRHASH(
        s, sql::Sql("select link_docum from sistemas.help_sistemas where cod_programa=")
               << sql::text(screen) << " and sub_programa=" << sql::text(part));
    if (rows.empty()) return std::nullopt;
    return rows.front().value(QStringLiteral("link_docum")).trimmed();
}

// One statement whether or not the row exists yet: a second save, or a row another user made
// in the meantime, changes the same row.
bool saveHelpLink(Session& s, const QString& screen, const QString& part, const QString& link) {
    if (!valuesFit(s, QStringLiteral("sistemas.help_sistemas"),
                   {{QStringLiteral("link_docum"), QStringLiteral("Link"), link}}))
        return false;
    return sql::EJECUTA_SQL(
        s, sql::Sql("insert into sistemas.help_sistemas set cod_programa=")
               << sql::text(screen) << ", sub_programa=" << sql::text(part) << ", link_docum="
               << sql::text(link) << ", fecha=curdate(), usuario=" << sql::text(s.user.codUsuario)
               << " on duplicate key update link_docum=" << sql::text(link)
               << ", fecha=curdate(), usuario=" << sql::text(s.user.codUsuario));
}

} // namespace common
