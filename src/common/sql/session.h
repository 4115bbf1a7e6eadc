#pragma once

#include "common/core/clock.h"
#include "common/core/settings.h"
#include "common/core/ui_port.h"
#include "common/sql/columns.h"
#include "common/sql/connection.h"

#include <QHash>
#include <QString>
#include <memory>

namespace common {

class ScreenRegistry;

// What login leaves behind for every screen: who works, in which company, where.
struct UserContext {
    QString codUsuario;                              // login, trimmed, lower case
    QString codEmpresa;                              // three digits, as typed
    QString empresa;                                 // company display name
    QString bdEmpresa;                               // company schema
    QString carpetaTemp = QStringLiteral("temp/");   // temporary work files, under workDir
    QString difHoraria = QStringLiteral("05:00:00"); // hours of difference to the server
    bool esConexLocal = false;                       // server choice 1 or 2
};

// The working session: user context, the one server connection, settings, the UI port and the
// clock. Every service takes it first.
class Session {
public:
    Session(core::Settings settings, core::Ui& ui, core::Clock& clock);

    UserContext user;

    sql::Connection& db() { return *m_db; }
    // Replaces the connection (reconnection); the old one is closed.
    void setConnection(std::unique_ptr<sql::Connection> connection);
    // Closes the connection; statements fail from then on (a fatal error ends the process).
    void disconnect() { m_db->close(); }

    const core::Settings& settings() const { return m_settings; }
    core::Settings& settings() { return m_settings; }
    core::Ui& ui() { return *m_ui; }
    void setUi(core::Ui& ui) { m_ui = &ui; }
    core::Clock& clock() { return *m_clock; }

    // The screens the menus and other screens open by name; none until the program (or a test)
    // sets its registry, and then every screen counts as not built.
    ScreenRegistry* screens() const { return m_screens; }
    void setScreens(ScreenRegistry* screens) { m_screens = screens; }

    // The folder for temporary work files, with a trailing slash.
    QString tempFolder() const;

    // Resolved data sources: "company/table" -> "schema.table".
    QHash<QString, QString> dataSources;
    // The row left by the last RECORD_PRODUCTO / RECORD_INSUMO.
    sql::Record fullRecord;
    // What the columns written to can hold (widths, character sets, number ranges).
    sql::ColumnCatalogue columns;

private:
    core::Settings m_settings;
    core::Ui* m_ui;
    core::Clock* m_clock;
    std::unique_ptr<sql::Connection> m_db;
    ScreenRegistry* m_screens = nullptr;
};

} // namespace common
