#include "production/notices/notices.h"

#include "support/db_fixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUuid>

using namespace production;

namespace {

// The demo company's mail as scripts/db sets it up: its settings file points at the demo's own
// mail server, db/demo switches mail on and gives every kind of notice a subscriber, and the server
// keeps each message as a file in the working folder's mail/ folder. The scratch company stands in
// for the demo company with the demo's rows and its mail switches.
class DemoMail : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        testsupport::loadDemoRows();
        // The same statements as the demo's load, on the scratch schema instead of the demo one.
        QString script = readDemoFile(QStringLiteral("db/demo/90_mail.sql"));
        script.replace(QStringLiteral("UPDATE test."),
                       QStringLiteral("UPDATE `%1`.").arg(testsupport::scratchSchema()));
        QString error;
        ASSERT_TRUE(testsupport::runScript(testsupport::scratchSchema(), script, &error))
            << error.toStdString();
        session->user.codUsuario = QStringLiteral("demo");
        session->user.codEmpresa = testsupport::scratchCompany().code;
        session->user.empresa = testsupport::scratchCompany().name;
    }

    static QString readDemoFile(const QString& path) {
        QFile f(testsupport::sourceDir() + QLatin1Char('/') + path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return QString::fromUtf8(f.readAll());
    }

    QDir mailFolder() const { return QDir(session->settings().workDir + QStringLiteral("/mail")); }
};

// A message file as a reader sees it: soft line breaks and "=XX" of quoted-printable undone.
QByteArray readable(const QByteArray& eml) {
    QByteArray text = eml;
    text.replace("=\r\n", "");
    return QByteArray::fromPercentEncoding(text, '=');
}

QString header(const QByteArray& eml, const char* name) {
    const QRegularExpression line(QStringLiteral("^%1: *(.*?)\\r?$").arg(QLatin1String(name)),
                                  QRegularExpression::MultilineOption |
                                      QRegularExpression::CaseInsensitiveOption);
    const QString head = QString::fromLatin1(eml.left(eml.indexOf("\r\n\r\n")));
    return line.match(head).captured(1);
}

TEST_F(DemoMail, ANoticeArrivesAsAFileInTheWorkingFolder) {
    const QString marker = QUuid::createUuid().toString(QUuid::Id128);
    ui.typed.push_back(QStringLiteral("Revisar ficha ") + marker);
    ASSERT_EQ(MAILNUEVOPRODUCTO(*session, QStringLiteral("LAD000901"), QStringLiteral("001"),
                                QStringLiteral("Ladrillo de prueba"), QStringLiteral("detalle")),
              NoticeResult::Sent)
        << "is the demo's mail server running (scripts/db start)?\n"
        << ui.lines().join(u'\n').toStdString();

    // The server keeps a message before it accepts it: the file is there once the notice is sent.
    std::vector<QByteArray> found;
    for (const QString& name : mailFolder().entryList({QStringLiteral("*.eml")}, QDir::Files)) {
        QFile f(mailFolder().filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray eml = f.readAll();
        if (readable(eml).contains(marker.toLatin1())) found.push_back(eml);
    }
    ASSERT_EQ(found.size(), 1u) << "in " << mailFolder().path().toStdString();
    const QByteArray& eml = found.front();
    EXPECT_EQ(header(eml, "Subject"), QStringLiteral("Nuevo producto en el sistema"));
    EXPECT_TRUE(header(eml, "From").contains(session->settings().mailSender))
        << header(eml, "From").toStdString();
    // The laboratory subscribes; the demo login caused the notice and is left out.
    EXPECT_EQ(header(eml, "X-Envelope-To"), QStringLiteral("lab@orvan.test"));
    EXPECT_TRUE(readable(eml).contains("LAD000901"));
}

// Whatever the demo login does, somebody else is told: each kind of notice has a subscriber.
TEST_F(DemoMail, EveryKindOfNoticeHasASubscriberBesidesTheDemoLogin) {
    for (const char* flag :
         {"acc_mail_notas_pedidos", "acc_mail_pedido_cumplido", "acc_mail_fechas_produc",
          "acc_mail_conf_formulas", "acc_mail_cambios_pedidos", "acc_mail_orden_de_produccion",
          "acc_mail_nuevos_productos", "acc_mail_asignaciones", "acc_mail_transfer_bod"}) {
        const auto found = BUSCAMAIL(*session, {QLatin1String(flag)});
        ASSERT_TRUE(found.has_value()) << flag;
        EXPECT_FALSE(found->empty()) << flag;
    }
    // Transfers are announced per warehouse: every warehouse in use has a watcher.
    for (int warehouse : {1, 2, 3, 4}) {
        const auto found =
            BUSCAMAILBOD(*session, QStringLiteral("acc_mail_aviso_transfer"), warehouse);
        ASSERT_TRUE(found.has_value()) << warehouse;
        EXPECT_FALSE(found->empty()) << warehouse;
    }
}

} // namespace
