/*
 * Builds the session around its own unopened connection, swaps in another connection, and derives
 * the temporary folder from the work directory and the user's folder.
 */
#include "common/sql/session.h"

#include <QDir>

namespace common {

Session::Session(core::Settings settings, core::Ui& ui, core::Clock& clock)
    : m_settings(std::move(settings)), m_ui(&ui), m_clock(&clock),
      m_db(std::make_unique<sql::Connection>()) {}

void Session::setConnection(std::unique_ptr<sql::Connection> connection) {
    // A null argument gets a fresh unopened connection, so db() never dereferences null; the
    // replaced one is closed by its destructor.
    m_db = connection ? std::move(connection) : std::make_unique<sql::Connection>();
}

QString Session::tempFolder() const {
    QString base = m_settings.workDir.isEmpty() ? QDir::currentPath() : m_settings.workDir;
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    QString folder = user.carpetaTemp;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    // Example: workDir "/w", carpetaTemp "tmp\" gives "/w/tmp/"; an absolute folder ignores the
    // base.
    return QDir::isAbsolutePath(folder) ? folder : base + folder;
}

} // namespace common
