#include "common/services/supervisor.h"

#include "common/sql/statements.h"

#include <QCryptographicHash>

namespace common {

SupervisorCheck checkSupervisorPassword(common::Session& s, const QString& typed) {
    // The server compares digests of the UTF-8 bytes, so neither the stored password nor the
    // typed one travels in clear, and no collation may fold case, accents or trailing blanks.
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(typed.toUtf8(), QCryptographicHash::Sha256).toHex());
    sql::Result r = s.db().run(sql::Sql("select trim(clave_maestra)<>'' as configurada, "
                                        "sha2(convert(trim(clave_maestra) using utf8mb4),256)=")
                               << sql::text(digest) << " as correcta from paramet limit 1");
    if (r.errorFlag()) return SupervisorCheck::Failed;
    if (r.rowCount() < 1) return SupervisorCheck::NotConfigured;
    const sql::Row row = r.row(1);
    if (!row.at(0).toBool()) return SupervisorCheck::NotConfigured;
    return row.at(1).toBool() && !typed.contains(QChar(0)) ? SupervisorCheck::Right
                                                           : SupervisorCheck::Wrong;
}

} // namespace common
