/*
 * Drives ENVIARMAIL end to end against a local SMTP process and checks what actually reached it.
 * One server and one random password serve the whole suite. Each test's SetUp points the session's
 * mail settings at that server, resets the paramet switches and drains leftover messages, so every
 * test starts with mail on, no log copy and an empty mailbox. Tests then call ENVIARMAIL and
 * inspect two things: the UI boxes recorded by TimedUi, and the JSON summaries that takeMessages
 * returns and deletes. MailRecipients text and address splitting is checked on its own, without
 * the server.
 */
#include "common/services/mail.h"

#include "smtp_test_server.h"
#include "support/db_fixture.h"

#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <gmock/gmock.h>

using common::ENVIARMAIL;
using common::MailAddress;
using common::MailOptions;
using common::MailRecipients;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using testsupport::headerNames;
using testsupport::headerValue;

namespace {

// The sender is also the only account the server accepts for AUTH, so the expected login and the
// envelope sender both equal it.
const QString kSender = QStringLiteral("avisos@orvan.test");
const QString kAna = QStringLiteral("ana@orvan.test");
const QString kLuis = QStringLiteral("luis@orvan.test");
const QString kLog = QStringLiteral("registro@orvan.test");

// Sixteen lowercase letters give 26^16 choices, so a second draw is all but certain to differ from
// the first, and searching a box for either cannot match a fixed literal by chance.
QString randomPassword() {
    QString out;
    for (int i = 0; i < 16; ++i)
        out += QChar(u'a' + QRandomGenerator::global()->bounded(26));
    return out;
}

// rcpt_tos is a JSON array; going through QVariant turns it into a QStringList that compares
// directly with the expected lists.
QStringList strings(const QJsonValue& v) {
    return v.toVariant().toStringList();
}

// Keeps how long each timed message window was asked to stay.
class TimedUi : public testsupport::RecordingUi {
public:
    std::vector<int> seconds;
    // Records the seconds before forwarding, so the base class still logs the line that lines()
    // returns.
    void msgInfo2(const QString& m, const QString& title, int s) override {
        seconds.push_back(s);
        RecordingUi::msgInfo2(m, title, s);
    }
};

class MailTest : public testsupport::DbTest {
protected:
    // Runs once for the suite; if the server cannot start, qFatal stops the run, since no test
    // here can work without it.
    static void SetUpTestSuite() {
        // Both live on the heap for the whole suite and are deleted in TearDownTestSuite; deleting
        // the server stops its process through its destructor.
        password = new QString(randomPassword());
        server = new testsupport::SmtpTestServer;
        QString error;
        if (!server->start(kSender, *password, &error)) qFatal("%s", qPrintable(error));
    }
    static void TearDownTestSuite() {
        delete server;
        delete password;
    }

    // DbTest::SetUp must run first, as it provides the session that is configured below.
    void SetUp() override {
        DbTest::SetUp();
        session->setUi(boxes);
        // With no sender name in the settings or the options, the expected From name is built from
        // this company name: "Sistemas " followed by it.
        session->user.empresa = QStringLiteral("Compañía Ñandú");
        core::Settings& s = session->settings();
        s.mailHost = QStringLiteral("127.0.0.1");
        s.mailPort = server->port();
        s.mailSender = kSender;
        // Empty here so the company-based name applies unless a case sets one.
        s.mailSenderName.clear();
        s.mailPassword = *password;
        // Trusting the CA that signed the server's certificate lets the TLS check pass; the
        // failure test swaps or clears this file to make it fail.
        s.mailCaFile = server->caFile();
        setSwitches(false, false, QString());
        server->takeMessages(); // nothing left over from another test
    }

    // The switches live in a single paramet row; deleting first keeps exactly one.
    void setSwitches(bool disabled, bool logCopy, const QString& logAddress) {
        exec("delete from paramet");
        exec(sql::Sql("insert into paramet set desactivar_envios_mail=")
             << sql::boolean(disabled) << ", enviar_mail_log=" << sql::boolean(logCopy)
             << ", mail_log=" << sql::text(logAddress));
    }

    // Fixed subject and body for the tests that only vary recipients and options.
    bool send(const MailRecipients& to, const MailOptions& options = {}) {
        return ENVIARMAIL(*session, to, QStringLiteral("Aviso"), QStringLiteral("Cuerpo"), options);
    }

    static inline testsupport::SmtpTestServer* server = nullptr;
    static inline QString* password = nullptr;
    TimedUi boxes; // the session's port in these tests: it also keeps the seconds
};

TEST(MailRecipientsTest, RecipientTextAndAddresses) {
    struct Case {
        MailRecipients recipients;
        QString text;
        QStringList addresses;
    };
    const std::vector<Case> cases = {
        {MailRecipients{{QStringLiteral("Ana"), QStringLiteral("ana@a.cl")},
                        {QStringLiteral("Luis"), QStringLiteral("luis@b.cl")}},
         QStringLiteral("ana@a.cl; luis@b.cl; "),
         {QStringLiteral("ana@a.cl"), QStringLiteral("luis@b.cl")}},
        {MailRecipients{QStringLiteral("x@d.cl"), {QStringLiteral("Ye"), QStringLiteral("y@d.cl")}},
         QStringLiteral("x@d.cl; y@d.cl; "),
         {QStringLiteral("x@d.cl"), QStringLiteral("y@d.cl")}},
        {MailRecipients(QStringLiteral("solo@c.cl")),
         QStringLiteral("solo@c.cl"),
         {QStringLiteral("solo@c.cl")}},
        {MailRecipients(QStringLiteral("uno@c.cl; dos@c.cl,tres@c.cl")),
         QStringLiteral("uno@c.cl; dos@c.cl,tres@c.cl"),
         {QStringLiteral("uno@c.cl"), QStringLiteral("dos@c.cl"), QStringLiteral("tres@c.cl")}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.recipients.text(), c.text);
        EXPECT_EQ(c.recipients.addresses(), c.addresses) << c.text.toStdString();
    }
}

TEST_F(MailTest, HtmlMessageWithAttachmentArrivesWhole) {
    // Log copy on with an address, so the envelope gets the log address after the two recipients
    // while To and the other headers do not.
    setSwitches(false, true, kLog);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("informe.csv"));
    // CSV text followed by every byte value from 0 to 255, so the base64 round trip below proves
    // the attachment is sent byte for byte.
    QByteArray content = QStringLiteral("código;cantidad\r\n1;ñandú\r\n").toUtf8();
    for (int b = 0; b < 256; ++b)
        content += static_cast<char>(b);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    const QString subject = QStringLiteral("Aviso de transferencia Nº 15 — revisión");
    const QString body =
        QStringLiteral("<b>Señor Pérez</b>:<br>\r\nLíneas con acentos: áéíóú ü ¿¡ €");

    const bool sent =
        ENVIARMAIL(*session, {{QStringLiteral("Ana Pérez"), kAna}, {QStringLiteral("Luis"), kLuis}},
                   subject, body,
                   {.senderName = QStringLiteral("Sistema ORVAN"),
                    .reportFailure = true,
                    .htmlBody = true,
                    .attachment = path,
                    .progressWindow = true});

    ASSERT_TRUE(sent) << boxes.lines().join(u'\n').toStdString();
    // The progress window opens and closes, and no other box appears on success.
    EXPECT_EQ(boxes.lines(), QStringList({QStringLiteral("progressOpen: Enviando mensaje..."),
                                          QStringLiteral("progressClose: ")}));
    const auto messages = server->takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    const QJsonObject& m = messages[0];
    EXPECT_EQ(m[u"login"].toString(), kSender);
    EXPECT_EQ(m[u"mail_from"].toString(), kSender);
    EXPECT_EQ(strings(m[u"rcpt_tos"]), QStringList({kAna, kLuis, kLog}));
    // The raw header, as sent, carries the name directly followed by the bracketed address, with
    // no space between them.
    EXPECT_EQ(headerValue(m, QStringLiteral("From"), true),
              QStringLiteral("Sistema ORVAN<avisos@orvan.test>"));
    EXPECT_EQ(headerValue(m, QStringLiteral("To")), kAna + QStringLiteral(", ") + kLuis);
    EXPECT_EQ(headerValue(m, QStringLiteral("Subject")), subject);
    // The log copy is envelope-only: no Bcc header reveals it.
    EXPECT_THAT(headerNames(m), Not(testing::Contains(QStringLiteral("Bcc"))));
    EXPECT_FALSE(headerValue(m, QStringLiteral("Date")).isEmpty());

    const QJsonArray parts = m[u"parts"].toArray();
    // Three parts: plain text and HTML, both holding the body exactly as given, then the
    // attachment.
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0][u"content_type"].toString(), QStringLiteral("text/plain"));
    EXPECT_EQ(parts[0][u"text"].toString(), body);
    EXPECT_EQ(parts[1][u"content_type"].toString(), QStringLiteral("text/html"));
    EXPECT_EQ(parts[1][u"text"].toString(), body);
    EXPECT_EQ(parts[2][u"filename"].toString(), QStringLiteral("informe.csv"));
    EXPECT_EQ(QByteArray::fromBase64(parts[2][u"base64"].toString().toLatin1()), content);
}

TEST_F(MailTest, SwitchedOffMailIsNotSentUnlessForced) {
    // With mail switched off, the call fails without contacting the server and shows only a
    // one-second info box. No progress window appears, even though one was asked for.
    setSwitches(true, false, QString());

    EXPECT_FALSE(send(kAna, {.reportFailure = true, .progressWindow = true}));
    EXPECT_EQ(boxes.lines(),
              QStringList{QStringLiteral("msgInfo2: Envío de mensajes desactivado")});
    EXPECT_THAT(boxes.seconds, ElementsAre(1));
    EXPECT_THAT(server->takeMessages(), IsEmpty());

    boxes.clear();
    // force bypasses the switch; with reportFailure and progressWindow unset, nothing is shown.
    EXPECT_TRUE(send(kAna, {.force = true}));
    EXPECT_THAT(boxes.lines(), IsEmpty());
    const auto messages = server->takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(strings(messages[0][u"rcpt_tos"]), QStringList{kAna});
}

TEST_F(MailTest, LogCopyNeedsTheSwitchAndAnAddress) {
    struct Case {
        bool logCopy;
        QString logAddress;
        QStringList envelope;
    };
    // A log copy needs both the switch and a non-empty address; the third case shows that leading
    // spaces are trimmed, leaving kLog in the envelope.
    const std::vector<Case> cases = {
        {true, QString(), {kAna}},
        {false, kLog, {kAna}},
        {true, QStringLiteral("  ") + kLog, {kAna, kLog}},
    };
    for (const Case& c : cases) {
        setSwitches(false, c.logCopy, c.logAddress);
        EXPECT_TRUE(send(kAna, {.reportFailure = true})) << boxes.lines().join(u'\n').toStdString();
        const auto messages = server->takeMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(strings(messages[0][u"rcpt_tos"]), c.envelope) << c.logAddress.toStdString();
        EXPECT_THAT(headerNames(messages[0]), Not(testing::Contains(QStringLiteral("Bcc"))));
    }
}

TEST_F(MailTest, FailuresReturnFalseAndShowTheBoxWithoutThePassword) {
    struct Case {
        const char* what;
        std::function<void(core::Settings&)> setup;
        QString recipient;
        QString attachment;
        QString subsystem;
        long subCode; // -1: whatever the server said last
        int osCode;   // -1: whatever the system said
    };
    const QString wrongPassword = randomPassword();
    const auto asIs = [](core::Settings&) {};
    // Each case breaks one thing: the password (535), the port (connection refused), the trusted
    // CA, the recipient (550), the recipient text with an embedded line break, or the attachment
    // path. The last two report 0 for both codes.
    const std::vector<Case> cases = {
        {"wrong password", [&](core::Settings& s) { s.mailPassword = wrongPassword; }, kAna,
         QString(), QStringLiteral("Autenticación"), 535, -1},
        {"unreachable server", [](core::Settings& s) { s.mailPort = 1; }, kAna, QString(),
         QStringLiteral("Conexión"), 0, ECONNREFUSED},
        {"certificate signed by an unknown CA",
         [](core::Settings& s) { s.mailCaFile = server->otherCaFile(); }, kAna, QString(),
         QStringLiteral("TLS"), 0, -1},
        {"self-made certificate against the system's CAs",
         [](core::Settings& s) { s.mailCaFile.clear(); }, kAna, QString(), QStringLiteral("TLS"), 0,
         -1},
        {"recipient refused", asIs, QStringLiteral("rechazado@orvan.test"), QString(),
         QStringLiteral("SMTP"), 550, -1},
        {"address carrying a command", asIs,
         QStringLiteral("ana@orvan.test>\r\nRCPT TO:<intruso@evil.test"), QString(),
         QStringLiteral("Datos del mensaje"), 0, 0},
        {"missing attachment", asIs, kAna, QStringLiteral("/nonexistent/informe.csv"),
         QStringLiteral("Archivo adjunto"), 0, 0},
    };
    // Snapshot of the working settings; each case restores it before its own change, so one case's
    // breakage never reaches the next.
    const core::Settings good = session->settings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session->settings() = good;
        c.setup(session->settings());
        boxes.clear();

        EXPECT_FALSE(
            send(c.recipient,
                 {.reportFailure = true, .attachment = c.attachment, .progressWindow = true}));

        // A failure with a progress window yields exactly three boxes: open, close, then the stop
        // box.
        ASSERT_EQ(boxes.messages.size(), 3u) << boxes.lines().join(u'\n').toStdString();
        EXPECT_EQ(boxes.messages[0].kind, QStringLiteral("progressOpen"));
        EXPECT_EQ(boxes.messages[1].kind, QStringLiteral("progressClose"));
        EXPECT_EQ(boxes.messages[2].kind, QStringLiteral("stopBox"));
        const QString box = boxes.messages[2].text;
        // The box has seven lines: heading, sender, error, SubC, OSCode, subsystem and message.
        const QStringList lines = box.split(u'\n');
        ASSERT_EQ(lines.size(), 7) << box.toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("No se pudo enviar eMail"));
        EXPECT_EQ(lines[1], QStringLiteral("Desde: ") + kSender);
        EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Error: ")));
        EXPECT_NE(lines[2], QStringLiteral("Error: 0"));
        if (c.subCode >= 0) {
            EXPECT_EQ(lines[3], QStringLiteral("SubC: %1").arg(c.subCode));
        }
        if (c.osCode >= 0) {
            EXPECT_EQ(lines[4], QStringLiteral("OSCode: %1").arg(c.osCode));
        }
        EXPECT_EQ(lines[5], QStringLiteral("SubSystem: ") + c.subsystem);
        EXPECT_TRUE(lines[6].startsWith(QStringLiteral("Mensaje: ")));
        // "Mensaje: " is 9 characters, so a size above 12 means at least 4 characters of actual
        // text.
        EXPECT_GT(lines[6].size(), 12);
        // Neither the configured password nor the one tried may appear in the box.
        EXPECT_FALSE(box.contains(*password));
        EXPECT_FALSE(box.contains(wrongPassword));
        EXPECT_THAT(server->takeMessages(), IsEmpty());
    }

    // Without reporting, a failure is only the result.
    session->settings() = good;
    session->settings().mailPassword = wrongPassword;
    boxes.clear();
    // No progress window was asked for either, so no box at all is expected.
    EXPECT_FALSE(send(kAna));
    EXPECT_THAT(boxes.lines(), IsEmpty());
}

TEST_F(MailTest, TextsArriveIntactAndLineBreaksCannotAddHeaders) {
    struct Case {
        QString settingsName;
        QString senderName;
        QString subject;
        QString expectedName;
        QString expectedSubject;
    };
    // Longer than the 78 characters a header line should hold, so it must come back whole after
    // any folding.
    const QString longSubject =
        QStringLiteral("Fechas para pedido Nº 4711: revisión de producción, señalización y "
                       "embalaje del cliente Ñuñoa — atención ¿urgente? ¡sí! año 2026");
    // The expected name is the option's name or the settings' name when one is given, else
    // "Sistemas " plus the company. Each line break, whether \r\n or \n, becomes one space, so
    // "Hola\r\nBcc: ..." arrives as a single Subject. Quotes, and text shaped like an encoded
    // header word, must arrive exactly as typed.
    const std::vector<Case> cases = {
        {QString(), QString(), QStringLiteral("Señal de producción"),
         QStringLiteral("Sistemas Compañía Ñandú"), QStringLiteral("Señal de producción")},
        {QStringLiteral("Avisos Planta"), QString(), QStringLiteral("Plain"),
         QStringLiteral("Avisos Planta"), QStringLiteral("Plain")},
        {QString(), QStringLiteral("José Ñúñez"), longSubject, QStringLiteral("José Ñúñez"),
         longSubject},
        {QString(), QStringLiteral("Ana\r\nX-Inyectado: 1"),
         QStringLiteral("Hola\r\nBcc: intruso@evil.test\nX-Inyectado: 2"),
         QStringLiteral("Ana X-Inyectado: 1"),
         QStringLiteral("Hola Bcc: intruso@evil.test X-Inyectado: 2")},
        {QString(), QStringLiteral("O'Brien \"Jefe\""), QStringLiteral("=?UTF-8?B?AAA?="),
         QStringLiteral("O'Brien \"Jefe\""), QStringLiteral("=?UTF-8?B?AAA?=")},
    };
    const QString body = QStringLiteral("Línea uno: áéíóú ÁÉÍÓÚ ñÑ ü\r\nLínea dos: ¿¡ € ç");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subject.toStdString());
        // Set on every case, empty included, so one case's name does not carry into the next.
        session->settings().mailSenderName = c.settingsName;
        ASSERT_TRUE(ENVIARMAIL(*session, kAna, c.subject, body,
                               {.senderName = c.senderName, .reportFailure = true}))
            << boxes.lines().join(u'\n').toStdString();
        const auto messages = server->takeMessages();
        ASSERT_EQ(messages.size(), 1u);
        const QJsonObject& m = messages[0];
        EXPECT_EQ(m[u"from_name"].toString(), c.expectedName);
        EXPECT_EQ(m[u"from_address"].toString(), kSender);
        EXPECT_EQ(headerValue(m, QStringLiteral("Subject")), c.expectedSubject);
        EXPECT_EQ(strings(m[u"rcpt_tos"]), QStringList{kAna});
        // Sorted because header order is not part of the check; the exact set proves no injected
        // header was added.
        QStringList names = headerNames(m);
        names.sort(Qt::CaseInsensitive);
        EXPECT_EQ(names, QStringList({QStringLiteral("Content-Type"), QStringLiteral("Date"),
                                      QStringLiteral("From"), QStringLiteral("Message-ID"),
                                      QStringLiteral("Mime-Version"), QStringLiteral("Subject"),
                                      QStringLiteral("To")}));
        const QJsonArray parts = m[u"parts"].toArray();
        // Without htmlBody, only one plain part is sent.
        ASSERT_EQ(parts.size(), 1);
        EXPECT_EQ(parts[0][u"text"].toString(), body);
    }
}

} // namespace
