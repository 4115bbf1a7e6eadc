/*
 * Sends one e-mail over implicit-TLS SMTP with libcurl. ENVIARMAIL reads the company switches from
 * paramet, fills a Message from the session settings and the caller's options, and hands it to
 * submit. submit checks the host, the addresses and the attachment before it opens any connection.
 * It then builds the top-level headers and the MIME body and runs the transfer, turning any
 * libcurl error into a Failure that failureText lays out for the stop box. The header helpers
 * (oneLine, headerText, fromHeader) keep caller text from breaking or adding header lines, and
 * MailRecipients reduces its single text or list to plain addresses.
 */
#include "common/services/mail.h"

#include "common/sql/sql.h"

#include <curl/curl.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUuid>
#include <memory>
#include <mutex>
#include <optional>

namespace common {

namespace {

// Company switches, read afresh at every sending. A failed read leaves mail on and no log copy.
struct MailSwitches {
    // When true, nothing is sent unless the caller passes options.force.
    bool disabled = false;
    QString logAddress; // empty: no log copy
};

// Only the first paramet row counts; with no row the defaults stand (mail on, no log copy), and
// the log address is taken only when enviar_mail_log is set.
MailSwitches readSwitches(Session& session) {
    MailSwitches sw;
    sql::Result r = session.db().run(
        sql::Sql("select desactivar_envios_mail, enviar_mail_log, mail_log from paramet limit 1"));
    if (r.errorFlag()) {
        r.errorText(); // nobody is told; reading the text clears the connection's error
        return sw;
    }
    if (r.end()) return sw;
    sw.disabled = r.value(QStringLiteral("desactivar_envios_mail")).toBool();
    if (r.value(QStringLiteral("enviar_mail_log")).toBool())
        sw.logAddress = r.value(QStringLiteral("mail_log")).trimmed();
    return sw;
}

// Why a message was not handed over, in the terms of the failure box.
struct Failure {
    long error = 0;    // the transfer library's code
    long subCode = 0;  // the server's last reply code
    long osCode = 0;   // the operating system's error number
    QString subsystem; // the failing component
    QString message;
};

// A failure found before any transfer: no server reply and no OS error exist, so both codes stay
// 0, and the library code only classifies the case.
Failure localFailure(CURLcode code, const QString& subsystem, const QString& message) {
    return Failure{code, 0, 0, subsystem, message};
}

// The failing component: name resolution, the connection, TLS, the login, the attachment, or the
// SMTP dialogue itself (a refused command reports its reply code).
QString subsystemOf(CURLcode code, long replyCode) {
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("DNS");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("TLS");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("Autenticación");
    case CURLE_READ_ERROR:
        return QStringLiteral("Archivo adjunto");
    default:
        break;
    }
    // A reply of 400 or more means the server refused a command, so a connection-level code that
    // follows is blamed on the SMTP dialogue: CURLE_RECV_ERROR with reply 550 gives "SMTP", with
    // reply 0 it gives "Conexión".
    if (replyCode >= 400) return QStringLiteral("SMTP");
    switch (code) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return QStringLiteral("Conexión");
    default:
        return QStringLiteral("SMTP");
    }
}

// --- Header texts -------------------------------------------------------------------------------

bool isLineBreakOrControl(char32_t c) {
    // C0 controls (CR and LF included), DEL, C1 controls and the Unicode line and paragraph
    // separators.
    return c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || c == 0x2028 || c == 0x2029;
}

// A text bound for a header on one line: every run of line breaks and control characters becomes
// one blank, so nothing a caller passes can start a header of its own.
QString oneLine(const QString& text) {
    QString out;
    out.reserve(text.size());
    bool inRun = false;
    // Iterating code points keeps a surrogate pair whole; "a\r\n\tb" becomes "a b", and a run at
    // either end is removed by the final trim.
    for (const char32_t c : text.toUcs4()) {
        if (isLineBreakOrControl(c)) {
            if (!inRun) out += QLatin1Char(' ');
            inRun = true;
            continue;
        }
        inRun = false;
        out += QString::fromUcs4(&c, 1);
    }
    return out.trimmed();
}

// Only 0x20 to 0x7e pass; an empty text passes.
bool isPrintableAscii(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) return false;
    return true;
}

// RFC 2047 encoded words in UTF-8: each word holds at most 45 bytes (60 in base64, 72 with its
// frame), cut between characters, words folded onto continuation lines.
QByteArray encodedWords(const QString& text) {
    QByteArray out, chunk;
    auto flush = [&] {
        if (chunk.isEmpty()) return;
        // Each new word goes on a continuation line starting with a blank; readers drop the
        // whitespace between adjacent encoded words, so the fold adds nothing to the decoded text.
        if (!out.isEmpty()) out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    // A character is never split: with 44 bytes in the chunk, a 2-byte "é" would make 46, so the
    // chunk is flushed first and "é" opens the next word; an empty text gives an empty result.
    for (const char32_t c : text.toUcs4()) {
        const QByteArray bytes = QString::fromUcs4(&c, 1).toUtf8();
        if (chunk.size() + bytes.size() > 45) flush();
        chunk += bytes;
    }
    flush();
    return out;
}

// Plain ASCII that a reader cannot take for an encoded word.
bool isLiteralAscii(const QString& text) {
    // A literal "=?" could be read as the start of an encoded word, so such text is encoded
    // instead.
    return isPrintableAscii(text) && !text.contains(QStringLiteral("=?"));
}

// An unstructured header value (the subject).
QByteArray headerText(const QString& text) {
    // ASCII of up to 76 characters goes as it is; anything longer or non-ASCII goes as encoded
    // words, which fold.
    if (isLiteralAscii(text) && text.size() <= 76) return text.toLatin1();
    return encodedWords(text);
}

// The From header: name + "<" + address + ">". A name that is not plain ASCII words goes quoted
// or encoded; an encoded name needs a blank before "<".
QByteArray fromHeader(const QString& name, const QString& address) {
    // The blank is in the set, so a name made of several plain words passes unquoted; "Ventas
    // (Sur)" has parentheses and is quoted, "Ana Pérez" is not ASCII and is encoded.
    static const QByteArray atextSpecials = "!#$%&'*+/=?^_`{|}~- ";
    const QByteArray addr = '<' + address.toLatin1() + '>';
    if (name.isEmpty()) return addr;
    if (isLiteralAscii(name)) {
        const QByteArray latin = name.toLatin1();
        bool plain = true;
        for (const char c : latin)
            if (!QChar::isLetterOrNumber(static_cast<uchar>(c)) && !atextSpecials.contains(c))
                plain = false;
        if (plain) return latin + addr;
        QByteArray quoted = latin;
        // Backslashes are doubled before quotes are escaped, so the backslash added in front of a
        // quote is not doubled again.
        quoted.replace('\\', "\\\\").replace('"', "\\\"");
        return '"' + quoted + '"' + addr;
    }
    // An encoded word must be followed by whitespace, hence the blank before "<".
    return encodedWords(name) + ' ' + addr;
}

// An address the message may carry: ASCII, one "@", no blanks, brackets, separators or controls.
bool isValidAddress(const QString& address) {
    static const QString localSpecials = QStringLiteral("!#$%&'*+/=?^_`{|}~.-");
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    // at is -1 without "@" and 0 with a leading one, both rejected; a second "@", a trailing "@"
    // or more than 254 characters also fail.
    if (at <= 0 || at != address.lastIndexOf(QLatin1Char('@')) || at == address.size() - 1 ||
        address.size() > 254)
        return false;
    for (qsizetype i = 0; i < address.size(); ++i) {
        const QChar c = address.at(i);
        if (c.unicode() > 0x7e) return false;
        const bool alnum = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                           (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        // The local part allows letters, digits and the listed specials, the domain only letters,
        // digits, "." and "-"; the "@" itself is skipped by both tests.
        if (i < at && !alnum && !localSpecials.contains(c)) return false;
        if (i > at && !alnum && c != QLatin1Char('.') && c != QLatin1Char('-')) return false;
    }
    return true;
}

// ASCII letters and digits, dots and hyphens only, 1 to 253 characters.
bool isValidHost(const QString& host) {
    if (host.isEmpty() || host.size() > 253) return false;
    for (const QChar c : host)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('.') &&
            c != QLatin1Char('-'))
            return false;
    return true;
}

// RFC 5322 date, in English whatever the user's locale.
QByteArray dateHeader(const QDateTime& when) {
    // Offset in minutes: UTC-4 gives -240, magnitude 240, so " -0400"; UTC+5:30 gives 330, so "
    // +0530".
    const int offset = when.offsetFromUtc() / 60;
    const int magnitude = offset < 0 ? -offset : offset;
    return QLocale::c().toString(when, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")).toLatin1() +
           (offset < 0 ? " -" : " +") + QByteArray::number(magnitude / 60).rightJustified(2, '0') +
           QByteArray::number(magnitude % 60).rightJustified(2, '0');
}

QByteArray crlfLines(const QString& text) {
    // CRLF is collapsed first; otherwise the lone-CR step would turn "\r\n" into two line breaks.
    // "a\rb\nc" ends as "a\r\nb\r\nc".
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t.toUtf8();
}

// --- Submission -----------------------------------------------------------------------------

struct CurlDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
    void operator()(curl_mime* m) const { curl_mime_free(m); }
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Easy = std::unique_ptr<CURL, CurlDeleter>;
using Mime = std::unique_ptr<curl_mime, CurlDeleter>;
using List = std::unique_ptr<curl_slist, CurlDeleter>;

void append(List& list, const QByteArray& line) {
    // curl_slist_append returns the list head, or null when it fails, in which case the line is
    // dropped and the list is kept. release comes before reset because reset deletes the old
    // pointer even when it equals the new head.
    curl_slist* grown = curl_slist_append(list.get(), line.constData());
    if (grown) {
        (void)list.release();
        list.reset(grown);
    }
}

void addTextPart(curl_mime* mime, const QByteArray& body, const char* type) {
    curl_mimepart* part = curl_mime_addpart(mime);
    curl_mime_data(part, body.constData(), static_cast<size_t>(body.size()));
    curl_mime_type(part, type);
    curl_mime_encoder(part, "quoted-printable");
}

struct Message {
    QString host;
    // 465 is the implicit-TLS SMTP port that the smtps URL uses.
    unsigned port = 465;
    QString caFile;
    QString senderName;
    QString senderAddress;
    QString senderPassword;
    QStringList to;
    // Goes only into the envelope, never into the To header, so the recipients do not see it.
    QString blindCopy;
    QString subject;
    QString body;
    bool html = false;
    QString attachment;
    QDateTime date;
};

std::optional<Failure> submit(const Message& m) {
    static std::once_flag initialised;
    // Global libcurl setup runs once per process, before the first easy handle; call_once keeps
    // concurrent first calls from running it twice.
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    if (!isValidHost(m.host) || m.port == 0 || m.port > 65535)
        return localFailure(CURLE_URL_MALFORMAT, QStringLiteral("Configuración"),
                            QStringLiteral("El servidor de correo no está configurado"));
    if (!isValidAddress(m.senderAddress))
        return localFailure(CURLE_BAD_FUNCTION_ARGUMENT, QStringLiteral("Configuración"),
                            QStringLiteral("La dirección del remitente no es válida"));
    if (m.to.isEmpty())
        return localFailure(CURLE_BAD_FUNCTION_ARGUMENT, QStringLiteral("Datos del mensaje"),
                            QStringLiteral("El mensaje no tiene destinatarios"));
    QStringList envelope;
    for (const QString& address :
         m.to + (m.blindCopy.isEmpty() ? QStringList() : QStringList{m.blindCopy})) {
        if (!isValidAddress(address))
            return localFailure(CURLE_BAD_FUNCTION_ARGUMENT, QStringLiteral("Datos del mensaje"),
                                QStringLiteral("Dirección de correo no válida: ") +
                                    oneLine(address));
        if (!envelope.contains(address, Qt::CaseInsensitive)) envelope += address;
    }
    if (!m.attachment.isEmpty()) {
        const QFileInfo file(m.attachment);
        // A missing or unreadable file is reported here as "Archivo adjunto" rather than partway
        // through the transfer.
        if (!file.isFile() || !file.isReadable())
            return localFailure(CURLE_READ_ERROR, QStringLiteral("Archivo adjunto"),
                                QStringLiteral("No se puede leer el archivo adjunto: ") +
                                    oneLine(file.fileName()));
    }

    Easy easy(curl_easy_init());
    if (!easy)
        return localFailure(CURLE_FAILED_INIT, QStringLiteral("SMTP"),
                            QStringLiteral("No se pudo iniciar el envío"));
    CURL* h = easy.get();

    // Headers of the message. The body parts and their MIME headers are built by the library.
    const QString domain = m.senderAddress.mid(m.senderAddress.indexOf(QLatin1Char('@')) + 1);
    List headers;
    append(headers, "Date: " + dateHeader(m.date));
    append(headers, "From: " + fromHeader(m.senderName, m.senderAddress));
    // The header lists the To addresses as given, duplicates included, and leaves out the blind
    // copy.
    append(headers, "To: " + m.to.join(QStringLiteral(", ")).toLatin1());
    append(headers, "Subject: " + headerText(m.subject));
    append(headers, "Message-ID: <" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '@' +
                        domain.toLatin1() + '>');

    Mime mime(curl_mime_init(h));
    const QByteArray body = crlfLines(m.body);
    if (m.html) {
        // The alternative part passes to its parent part through curl_mime_subparts, so freeing
        // mime frees it too; the same body serves as both the plain and the HTML version.
        curl_mime* alternative = curl_mime_init(h);
        addTextPart(alternative, body, "text/plain; charset=UTF-8");
        addTextPart(alternative, body, "text/html; charset=UTF-8");
        curl_mimepart* part = curl_mime_addpart(mime.get());
        curl_mime_subparts(part, alternative);
        curl_mime_type(part, "multipart/alternative");
    } else {
        addTextPart(mime.get(), body, "text/plain; charset=UTF-8");
    }
    if (!m.attachment.isEmpty()) {
        curl_mimepart* part = curl_mime_addpart(mime.get());
        curl_mime_filedata(part, QFile::encodeName(m.attachment).constData());
        // Only the base name, made one line, is shown as the attachment's name; the full path is
        // used just to read the file.
        curl_mime_filename(part, oneLine(QFileInfo(m.attachment).fileName()).toUtf8().constData());
        curl_mime_encoder(part, "base64");
    }

    List recipients;
    for (const QString& address : envelope)
        append(recipients, '<' + address.toLatin1() + '>');

    // The account travels in its own options, never in the address of the server, so no error
    // text can carry it.
    const QByteArray url = "smtps://" + m.host.toLatin1() + ':' + QByteArray::number(m.port);
    const QByteArray user = m.senderAddress.toUtf8();
    const QByteArray password = m.senderPassword.toUtf8();
    const QByteArray mailFrom = '<' + m.senderAddress.toLatin1() + '>';
    const QByteArray caFile = QFile::encodeName(m.caFile);
    // libcurl writes its detailed message here; the zero fill lets an empty first byte mean
    // nothing was written. Like every buffer handed over by pointer below, it must outlive
    // curl_easy_perform.
    char errorBuffer[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    // Keeps libcurl from using signals, which timeouts would otherwise raise.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    // No redirect or URL can move the transfer to another protocol.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtps");
    curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 requires the certificate to match the host name.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // With no CA file configured, libcurl's default CA store is used.
    if (!caFile.isEmpty()) curl_easy_setopt(h, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, mailFrom.constData());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients.get());
    // With a MIME post, these lines become the top-level headers of the mail.
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_MIMEPOST, mime.get());
    // A dead link gives up instead of hanging the program: no connection within 20 seconds, or
    // under one byte a second for a minute.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 60L);

    const CURLcode code = curl_easy_perform(h);
    if (code == CURLE_OK) return std::nullopt;

    Failure f;
    f.error = code;
    // Reply code 0 when the server never answered.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &f.subCode);
    curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &f.osCode);
    f.subsystem = subsystemOf(code, f.subCode);
    // The detailed buffer is preferred; the generic text of the code is the fallback.
    f.message = errorBuffer[0] ? QString::fromUtf8(errorBuffer)
                               : QString::fromUtf8(curl_easy_strerror(code));
    f.message = oneLine(f.message);
    // The server's own words may come back in the error; never let them show the password.
    if (!m.senderPassword.isEmpty())
        f.message.replace(m.senderPassword, QStringLiteral("********"));
    return f;
}

// Seven labelled lines, one per Failure field plus a title and the sender.
QString failureText(const QString& sender, const Failure& f) {
    return QStringList{QStringLiteral("No se pudo enviar eMail"),
                       QStringLiteral("Desde: ") + sender,
                       QStringLiteral("Error: ") + QString::number(f.error),
                       QStringLiteral("SubC: ") + QString::number(f.subCode),
                       QStringLiteral("OSCode: ") + QString::number(f.osCode),
                       QStringLiteral("SubSystem: ") + f.subsystem,
                       QStringLiteral("Mensaje: ") + f.message}
        .join(QLatin1Char('\n'));
}

} // namespace

QString MailRecipients::text() const {
    // The list form ends every address with "; ", so a trailing separator is left for addresses()
    // to drop.
    if (!m_isList) return m_single;
    QString out;
    for (const MailAddress& r : m_list)
        out += r.address + QStringLiteral("; ");
    return out;
}

QStringList MailRecipients::addresses() const {
    QStringList out;
    const QStringList pieces = text().split(QLatin1Char(';'));
    for (const QString& piece : pieces)
        for (const QString& address : piece.split(QLatin1Char(',')))
            if (!address.trimmed().isEmpty()) out += address.trimmed();
    return out;
}

bool ENVIARMAIL(Session& session, const MailRecipients& recipients, const QString& subject,
                const QString& body, const MailOptions& options) {
    // Read again at each sending, so a change to paramet applies to the next mail.
    const MailSwitches sw = readSwitches(session);
    if (sw.disabled && !options.force) {
        session.ui().msgInfo2(QStringLiteral("Envío de mensajes desactivado"),
                              QStringLiteral("Sistema"), 1);
        return false;
    }

    const core::Settings& settings = session.settings();
    Message m;
    m.host = settings.mailHost;
    m.port = settings.mailPort;
    m.caFile = settings.mailCaFile;
    // The sender name comes from the options, then the settings, then "Sistemas " plus the user's
    // company.
    m.senderName = oneLine(!options.senderName.isEmpty() ? options.senderName
                           : !settings.mailSenderName.isEmpty()
                               ? settings.mailSenderName
                               : QStringLiteral("Sistemas ") + session.user.empresa);
    // Address and password come from the same source, so an options address is never paired with
    // the settings password.
    const bool ownAccount = !options.senderAddress.isEmpty();
    m.senderAddress = ownAccount ? options.senderAddress.trimmed() : settings.mailSender;
    m.senderPassword = ownAccount ? options.senderPassword : settings.mailPassword;
    m.to = recipients.addresses();
    // The log copy, when set, travels as a blind copy.
    m.blindCopy = sw.logAddress;
    m.subject = oneLine(subject);
    m.body = body;
    m.html = options.htmlBody;
    m.attachment = options.attachment;
    m.date = session.clock().now();

    if (options.progressWindow)
        session.ui().progressOpen(QStringLiteral("Sistema"), QStringLiteral("Enviando mensaje..."));
    const std::optional<Failure> failure = submit(m);
    // The progress window goes before the failure box, which would otherwise sit under it.
    if (options.progressWindow) session.ui().progressClose();
    // The box appears only when reportFailure is set; the result is false either way.
    if (failure && options.reportFailure)
        session.ui().stopBox(failureText(oneLine(m.senderAddress), *failure));
    return !failure;
}

} // namespace common
