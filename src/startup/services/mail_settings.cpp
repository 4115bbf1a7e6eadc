/*
 * Reads and writes the company's mail switches in paramet, turning the stored switch-off flag into
 * send and back.
 */
#include "startup/services/mail_settings.h"

#include "common/services/field_checks.h"
#include "common/sql/statements.h"

namespace startup {

std::optional<MailSettings> readMailSettings(common::Session& s) {
    sql::Result r =
        s.db().run("select desactivar_envios_mail, enviar_mail_log, mail_log from paramet limit 1");
    if (r.errorFlag()) {
        common::showFailure(s);
        return std::nullopt;
    }
    // With no row the defaults come back: sending on, no copy, no address; logAddressWidth is
    // never read from the table.
    if (r.rowCount() == 0) return MailSettings{};
    return MailSettings{!r.value(1).toBool(), r.value(2).toBool(), r.value(3).trimmed()};
}

// GRABARCONFIG: the company has one parameter row.
bool saveMailSettings(common::Session& s, const MailSettings& settings) {
    // The trimmed address is checked by common::valuesFit against the mail_log column first; if it
    // fails, nothing is written.
    if (!common::valuesFit(s, QStringLiteral("paramet"),
                           {{QStringLiteral("mail_log"), QStringLiteral("Mail Log"),
                             settings.logAddress.trimmed()}}))
        return false;
    // The update has no where clause, so it writes every paramet row.
    return sql::EJECUTA_SQL(s, sql::Sql("update paramet set desactivar_envios_mail=")
                                   << sql::boolean(!settings.send)
                                   << ", enviar_mail_log=" << sql::boolean(settings.copyToLog)
                                   << ", mail_log=" << sql::text(settings.logAddress.trimmed()));
}

} // namespace startup
