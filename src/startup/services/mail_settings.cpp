#include "startup/services/mail_settings.h"

#include "common/sql/statements.h"

namespace startup {

std::optional<MailSettings> readMailSettings(common::Session& s) {
    sql::Result r =
        s.db().run("select desactivar_envios_mail, enviar_mail_log, mail_log from paramet limit 1");
    if (r.errorFlag() || r.rowCount() == 0) return std::nullopt;
    MailSettings m{!r.value(1).toBool(), r.value(2).toBool(), r.value(3).trimmed()};
    m.logAddressWidth = r.fieldWidth(QStringLiteral("mail_log"), m.logAddressWidth);
    return m;
}

// GRABARCONFIG: the company has one parameter row.
bool saveMailSettings(common::Session& s, const MailSettings& settings) {
    return sql::EJECUTA_SQL(s, sql::Sql("update paramet set desactivar_envios_mail=")
                                   << sql::boolean(!settings.send)
                                   << ", enviar_mail_log=" << sql::boolean(settings.copyToLog)
                                   << ", mail_log=" << sql::text(settings.logAddress.trimmed()));
}

} // namespace startup
