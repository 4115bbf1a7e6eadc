#include "window/supervisor.h"

namespace window {

SupervisorCheck checkSupervisorPassword(common::Session& s, const QString& typed) {
    // Both sides as UTF-8 bytes: no collation may fold case, accents or trailing blanks.
    sql::Sql q;
    q << "select trim(clave_maestra)<>'' as configurada, "
         "binary convert(trim(clave_maestra) using utf8mb4) = binary "
      << sql::text(QString(typed).remove(QChar(0))) << " as correcta from paramet limit 1";
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        r.errorText(); // read, so the failure does not linger on the connection
        return SupervisorCheck::NotConfigured;
    }
    if (r.rowCount() < 1) return SupervisorCheck::NotConfigured;
    const sql::Row row = r.row(1);
    if (!row.at(0).toBool()) return SupervisorCheck::NotConfigured;
    return row.at(1).toBool() && !typed.contains(QChar(0)) ? SupervisorCheck::Right
                                                           : SupervisorCheck::Wrong;
}

} // namespace window
