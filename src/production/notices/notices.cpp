/*
 * Builds and sends the notification mails for order notes, production orders, new products and
 * formulas, and warehouse transfers. Each MAIL function assembles a body from escaped fields and
 * tables; most of them also prompt the user for observations through OBSERVACIONES. Recipients are
 * found by permission flag with BUSCAMAIL, or by warehouse with BUSCAMAILBOD, and handed to
 * send(). Order-note notices also append their body to pedidoc's historial through HISTORIALPEDIDO
 * after sending, whatever the send returned. Results come back as a NoticeResult such as Sent,
 * NoRecipients, NothingToSend or Failed.
 */
#include "production/notices/notices.h"

#include "common/core/picture.h"
#include "common/services/data_source.h"
#include "common/services/field_checks.h"
#include "common/services/lookups.h"
#include "common/services/mail.h"
#include "common/services/permissions.h"
#include "common/sql/statements.h"

#include <functional>

namespace production {

using sql::Sql;

namespace {

const QString kBr = QStringLiteral("<br>");
const QString kTable = QStringLiteral("<table border=1 cellpadding='1' cellspacing='0'>");
// Set as the sender name of every mail that send() hands over.
const QString kSender = QStringLiteral("Sistema ORVAN");

// Text that goes into an HTML body: what anyone typed stays text.
QString esc(const QString& text) {
    return text.toHtmlEscaped();
}

// Typed text as HTML: escaped, its line ends as "<br>".
QString htmlLines(const QString& text) {
    QString out = esc(text);
    // "\r\n" is replaced first, so a CRLF line end becomes one <br>, not two: "a\r\nb" gives
    // "a<br>b". Escaping comes before this, so the added tags survive.
    out.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    out.replace(QLatin1Char('\r'), QLatin1String("<br>"));
    out.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return out;
}

QString quantity(double value) {
    // Parsed once and kept. The result is trimmed so no padding reaches the cell.
    static const core::Picture picture = core::Picture::parse(QStringLiteral("@E 999,999,999"));
    return picture.formatNumber(value).trimmed();
}

QString amount(double value) {
    // Same handling as quantity, with two decimals.
    static const core::Picture picture =
        core::Picture::parse(QStringLiteral("@E 999,999,999.99"));
    return picture.formatNumber(value).trimmed();
}

QString date(const QDate& d) {
    // An invalid date prints as an empty cell.
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Cells of an item table.
QString td(const QString& text) {
    return QStringLiteral("<td>") + esc(text) + QStringLiteral("</td>");
}
QString tdFormula(const QString& formula) {
    // The formula cell starts with a non-breaking space, so it has content even when the formula
    // is empty.
    return QStringLiteral("<td>&nbsp;") + esc(formula) + QStringLiteral("</td>");
}
QString tdRight(const QString& text) {
    return QStringLiteral("<td align='right'>") + esc(text) + QStringLiteral("</td>");
}
QString tdCentre(const QString& text) {
    return QStringLiteral("<td align='center'>") + esc(text) + QStringLiteral("</td>");
}

// A table with its heading row and one row per entry (cells already made).
QString table(const QStringList& headings, const QStringList& rows) {
    // Headings and rows are inserted as given, unescaped. Callers pass literal headings and rows
    // already built from the escaping cell helpers.
    QString out = kTable + QStringLiteral("<tr bgcolor='#999999'>");
    for (const QString& h : headings)
        out += QStringLiteral("<td><b>") + h + QStringLiteral("</b></td>");
    out += QStringLiteral("</tr>");
    for (const QString& r : rows)
        out += QStringLiteral("<tr bgcolor='#A8B09F'>") + r + QStringLiteral("</tr>");
    return out + QStringLiteral("</table>");
}

QString blue(const QString& text) {
    return QStringLiteral("<font color='blue'><B>") + text + QStringLiteral("</b></font>");
}

// "N. de pedido", "Cliente" and, when asked, "Prioridad".
QString header(const OrderNote& note, bool priority) {
    // The note number is numeric and is not escaped; the customer and priority names are.
    QString out = QStringLiteral("N. de pedido: <B>") + QString::number(note.number) +
                  QStringLiteral("</B>") + kBr + QStringLiteral("Cliente: <B>") +
                  esc(note.customerName.trimmed()) + QStringLiteral("</B>") + kBr;
    if (priority)
        out += QStringLiteral("Prioridad: <B>") + esc(note.priorityName.trimmed()) +
               QStringLiteral("</B>") + kBr;
    return out;
}

// The item a notice about one item is about, as a one-row table.
QString currentItemTable(const OrderNote& note) {
    QStringList rows;
    // An out-of-range current index yields a table with only its heading row.
    if (note.current >= 0 && note.current < static_cast<int>(note.items.size())) {
        const NoteItem& i = note.items[static_cast<size_t>(note.current)];
        // Saldo is the balance still owed: 100 requested and 40 delivered show 60.
        rows << td(i.code) + tdFormula(i.formula) + td(i.description) +
                    tdRight(quantity(i.requested - i.delivered)) + td(date(i.salesDate)) +
                    td(date(i.productionDate));
    }
    return table({QStringLiteral("Código"), QStringLiteral("Frm"), QStringLiteral("Descripción"),
                  QStringLiteral("Saldo"), QStringLiteral("F.Ventas"), QStringLiteral("F.Produc")},
                 rows);
}

// The observations block from a typed text (empty text: no block).
QString observationsBlock(const QString& typed, bool title) {
    // Blank text gives an empty string, so a notice without observations carries no empty block.
    if (typed.trimmed().isEmpty()) return QString();
    QString out = kBr + kTable;
    if (title)
        out += QStringLiteral("<tr bgcolor='#666666'><td><font color='white'><b>Observaciones"
                              "</b></font></td></tr>");
    // The typed text is the only part that keeps its line breaks, through htmlLines.
    return out + QStringLiteral("<tr bgcolor='#999999'><td><font color='white'><b>") +
           htmlLines(typed) + QStringLiteral("</b></font></Td></Tr></Table>") + kBr;
}

// The users a recipient search found (usuario, nombre, mail first): those with an address, but
// never the one who causes the notice; keep, when given, decides on each row too.
std::optional<std::vector<Recipient>> recipients(common::Session& s, const Sql& search,
                                                 const std::function<bool(sql::Result&)>& keep) {
    sql::Result r = s.db().run(search);
    if (r.errorFlag()) {
        // A failed search shows the common failure and returns nothing, which send() turns into
        // Failed.
        common::showFailure(s);
        return std::nullopt;
    }
    std::vector<Recipient> out;
    for (; !r.end(); r.skip()) {
        // Columns are counted from 1: usuario at 1, nombre at 2, mail at 3; BUSCAMAILBOD adds its
        // flag column at 4.
        const QString address = r.value(3).trimmed();
        // The session's own user never receives the notice, even when their flag is on.
        if (address.isEmpty() || r.value(1).trimmed() == s.user.codUsuario) continue;
        if (keep && !keep(r)) continue;
        out.push_back({r.value(2).trimmed(), address});
    }
    return out;
}

// A flag names a column only when it is a permission name.
bool flagAllowed(common::Session& s, const QString& flag) {
    // The flag is written into the statement as a column name, so only names accepted by
    // isPermissionName get in. Any other name shows the message and makes the whole search return
    // nothing.
    if (common::isPermissionName(flag)) return true;
    s.ui().msgBox(QStringLiteral("Acceso inexistente - Consulte con el administrador del sistema"));
    return false;
}

// Sends to the recipients found (nothing when there are none, or when they could not be read).
NoticeResult send(common::Session& s, const std::optional<std::vector<Recipient>>& recipients,
                  const QString& subject, const QString& body, bool html = true) {
    // Nothing (a failed or refused search) gives Failed. An empty list means the search ran but
    // found no one. No mail goes out in either case.
    if (!recipients) return NoticeResult::Failed;
    if (recipients->empty()) return NoticeResult::NoRecipients;
    std::vector<common::MailAddress> to;
    common::MailOptions options;
    for (const Recipient& r : *recipients) {
        // Each recipient adds its address entry and its name to recipientNames, in the same order.
        to.emplace_back(r.name, r.address);
        options.recipientNames << r.name;
    }
    options.senderName = kSender;
    options.reportFailure = true;
    options.htmlBody = html;
    return common::ENVIARMAIL(s, to, subject, body, options) ? NoticeResult::Sent
                                                               : NoticeResult::Failed;
}

// An order-note notice: sent, then kept in the note's history whatever came of the sending.
NoticeResult sendAndKeep(common::Session& s, const OrderNote& note, const QStringList& flags,
                         const QString& subject, const QString& title, const QString& body) {
    // The history is written whatever send() returned, including NoRecipients and Failed.
    // HISTORIALPEDIDO's own result is not passed on.
    const NoticeResult result = send(s, BUSCAMAIL(s, flags), subject, body);
    HISTORIALPEDIDO(s, note.number, title, body);
    return result;
}

QString userName(common::Session& s) {
    // The user's display name is escaped because it goes into the HTML body as is.
    return esc(common::NOMBRE_USUARIO(s, s.user.codUsuario));
}

// The lines of a transfer that name it.
QStringList transferLines(const TransferNotice& t) {
    // The warehouse names are escaped; the transfer number is numeric.
    return {QStringLiteral("Bodega de origen: <B>") + esc(t.originName.trimmed()) +
                QStringLiteral("</B>"),
            QStringLiteral("Bodega destino  : <B>") + esc(t.destinationName.trimmed()) +
                QStringLiteral("</B>"),
            QStringLiteral("Nº transferencia: <B>") + QString::number(t.number) +
                QStringLiteral("</B>")};
}

QString typeName(const QString& type) {
    // Only "P" shows as a product; any other type, blank included, shows as an input.
    return type.trimmed() == QLatin1String("P") ? QStringLiteral("Prod") : QStringLiteral("Ins.");
}

QString transferFooter(const QString& login) {
    return QStringLiteral("<font size=1 color='blue'>ATENCION:<br>"
                          "Este mail ha sido enviado por un sistema robot.<br>"
                          "Por favor no lo responda, diríjase al sistema de transferencias.<br><br>"
                          "Usuario que generó este mail => ") +
           esc(login) + QStringLiteral("</font>");
}

// The items of a transfer as a table: those with a quantity, and with received when asked; only
// the conforming ones otherwise.
QString transferTable(const TransferNotice& t, bool withReceived) {
    QStringList rows;
    for (const TransferItem& i : t.items) {
        // Items with quantity 0 never show. Without received, a non-conforming item is left out
        // too, so a rejection lists items that MAIL2TRANSFER's table omits.
        if (i.quantity == 0 || (!withReceived && !i.conforming)) continue;
        QString row = td(typeName(i.type)) + td(i.code) + tdFormula(i.formula) +
                      td(i.description) + tdRight(amount(i.quantity));
        // The Recibido cell and heading are added together, keeping the columns aligned.
        if (withReceived) row += tdRight(amount(i.received));
        rows << row;
    }
    QStringList headings{QStringLiteral("Tipo"), QStringLiteral("Código"), QStringLiteral("Frm"),
                         QStringLiteral("Descripción"), QStringLiteral("Cantidad")};
    if (withReceived) headings << QStringLiteral("Recibido");
    return table(headings, rows);
}

NoticeResult newProductOrFormula(common::Session& s, const QString& firstLine,
                                 const QString& subject, const QString& code,
                                 const QString& formula, const QString& description,
                                 const QString& detail) {
    // Code, formula, description and detail are escaped. OBSERVACIONES prompts the user while the
    // body is being built.
    const QString body =
        firstLine + QStringLiteral("Producto: <B>") + esc(code) + QStringLiteral("</B>") + kBr +
        QStringLiteral("Descripción: <B>") + esc(description) + QStringLiteral("</B>") + kBr +
        QStringLiteral("Fórmula: <B>") + esc(formula) + QStringLiteral("</B>") + kBr +
        QStringLiteral("Detalle: <B>") + esc(detail) + QStringLiteral("</B>") + kBr +
        OBSERVACIONES(s) + kBr + kBr + MSGROBOT(s.user.codUsuario);
    // These notices are only sent; no history is written for them.
    return send(s, BUSCAMAIL(s, {QStringLiteral("acc_mail_nuevos_productos")}), subject, body);
}

} // namespace

std::optional<std::vector<Recipient>> BUSCAMAIL(common::Session& s, const QStringList& flags) {
    // Takes one to three flags. Zero or more than three return nothing at once, with no message
    // and no statement.
    if (flags.isEmpty() || flags.size() > 3) return std::nullopt;
    // Only active users who have not turned mail off are searched. The flags are joined with "or",
    // so a user holding any one of them qualifies.
    Sql q("select usuario, nombre, mail from usuarios where l_activo and l_anular_mail=false and (");
    for (qsizetype i = 0; i < flags.size(); ++i) {
        // One unknown flag stops the whole search, after the message from flagAllowed.
        if (!flagAllowed(s, flags[i])) return std::nullopt;
        if (i) q << " or ";
        q << sql::ident(flags[i]) << "=true";
    }
    // The closing parenthesis is added here. No keep predicate is passed, so every row with an
    // address qualifies except the current user.
    return recipients(s, q << ")", {});
}

std::optional<std::vector<Recipient>> BUSCAMAILBOD(common::Session& s, const QString& flag,
                                                   int warehouse) {
    if (!flagAllowed(s, flag)) return std::nullopt;
    // The flag column is selected rather than tested: its text (column 4) and warehouse go to
    // warehouseListHolds, which decides for each row.
    return recipients(s,
                      Sql("select usuario, nombre, mail, ")
                          << sql::ident(flag)
                          << " from usuarios where l_activo and l_anular_mail=false",
                      [warehouse](sql::Result& r) {
                          return common::warehouseListHolds(r.value(4).trimmed(), warehouse);
                      });
}

QString OBSERVACIONES(common::Session& s, bool title) {
    // Prompts the user on every call, so each notice that calls it asks for its own observations.
    return observationsBlock(s.ui().textPrompt(QStringLiteral("Observaciones")), title);
}

QString MSGROBOT(const QString& login) {
    // The login is escaped. transferFooter differs from this text only in the line that points to
    // the transfer system.
    return QStringLiteral("<font size=1 color='blue'>ATENCION:<br>"
                          "Este mail ha sido enviado por un sistema robot.<br>"
                          "Por favor no lo responda.<br><br>"
                          "Usuario que generó este mail => ") +
           esc(login) + QStringLiteral("</font>");
}

bool HISTORIALPEDIDO(common::Session& s, int note, const QString& title, const QString& body) {
    return HISTORIALPEDIDO(s, note, {{title, body}});
}

bool HISTORIALPEDIDO(common::Session& s, int note, const std::vector<HistoryEntry>& entries) {
    // With no entries there is nothing to store, and the result is true without any statement.
    if (entries.empty()) return true;
    // All entries are appended in one update. Each adds a <br><hr><br> separator, the server's
    // date as dd/mm/yyyy, its time, the user code, the escaped title and the stored body.
    Sql q("update pedidoc set historial=concat(historial");
    for (const HistoryEntry& e : entries) {
        QString stored = e.body;
        // The body keeps its HTML but loses "//" and quotes before it is stored: "it's //ok"
        // becomes "it s  ok".
        stored.replace(QLatin1String("//"), QLatin1String(" "));
        stored.replace(QLatin1Char('\''), QLatin1Char(' '));
        stored.replace(QLatin1Char('"'), QLatin1Char(' '));
        q << ",'<br>','<hr>','<br>',date_format(curdate(),'%d/%m/%Y'),'  ',curtime(),' ',"
          << sql::text(s.user.codUsuario) << ",' '," << sql::text(esc(e.title)) << ",'<br>',"
          << sql::text(stored);
    }
    // The note is matched by its number; the result is whatever EJECUTA_SQL reports.
    return sql::EJECUTA_SQL(s, q << ") where n_pedido=" << note);
}

NoticeResult MAILPEDIDO(common::Session& s, const OrderNote& note) {
    QStringList rows;
    // Lists every item of the note with its requested quantity. Only this notice and MAILFECHAS
    // show the priority in the header.
    for (const NoteItem& i : note.items)
        rows << td(i.code) + tdFormula(i.formula) + td(i.description) +
                    tdRight(quantity(i.requested)) + td(date(i.salesDate));
    const QString body =
        QStringLiteral("Se comunica a Ud. que se ha ingresado en el sistema una nueva nota de "
                       "pedido.<br>") +
        kBr + header(note, true) + kBr +
        table({QStringLiteral("Código"), QStringLiteral("Frm"), QStringLiteral("Descripción"),
               QStringLiteral("Cantidad"), QStringLiteral("F.Ventas")},
              rows) +
        kBr + OBSERVACIONES(s) +
        QStringLiteral("Solicitamos confirmar fórmulas y asignar fechas de entrega.<br>") + kBr +
        kBr + MSGROBOT(s.user.codUsuario);
    return sendAndKeep(s, note, {QStringLiteral("acc_mail_notas_pedidos")},
                       QStringLiteral("Nuevo pedido Nº ") + QString::number(note.number),
                       QStringLiteral("Enviar nota de pedido a producción"), body);
}

NoticeResult MAILFECHAS(common::Session& s, const OrderNote& note) {
    QStringList dated;
    QStringList pending;
    for (const NoteItem& i : note.items) {
        // Items that already have a state are left out of both tables.
        if (!i.state.trimmed().isEmpty()) continue;
        const QString cells = td(i.code) + tdFormula(i.formula) + td(i.description) +
                              tdRight(quantity(i.requested)) + td(date(i.salesDate));
        // An item with a valid production date goes into the dated table; any other goes into
        // pending, marked "pendiente".
        if (i.productionDate.isValid())
            dated << cells + tdCentre(date(i.productionDate));
        else
            pending << cells + tdCentre(QStringLiteral("pendiente"));
    }
    const QStringList headings{QStringLiteral("Código"),   QStringLiteral("Frm"),
                               QStringLiteral("Descripción"), QStringLiteral("Cantidad"),
                               QStringLiteral("F.Ventas"), QStringLiteral("F.Asignada")};
    // The dated table is always present, possibly with only its headings; the pending block is
    // added only when some item has no date.
    QString body =
        QStringLiteral("Se comunica a Ud. que se han ingresado fechas de entrega en el "
                       "sistema.<br>") +
        kBr + header(note, true) + kBr + blue(QStringLiteral("Fechas asignadas por producción.")) +
        kBr + table(headings, dated) + kBr;
    if (!pending.isEmpty())
        body += kBr +
                blue(QStringLiteral(
                    "Fechas de este pedido que aún no han sido asignadas por producción.")) +
                table(headings, pending) + kBr;
    body += OBSERVACIONES(s) + kBr + kBr + MSGROBOT(s.user.codUsuario);
    return sendAndKeep(s, note, {QStringLiteral("acc_mail_fechas_produc")},
                       QStringLiteral("Fechas para pedido Nº ") + QString::number(note.number),
                       QStringLiteral("Fechas para pedido"), body);
}

NoticeResult MAILFORMULAS(common::Session& s, const OrderNote& note) {
    const QString body =
        QStringLiteral("Se comunica a Ud. que se han confirmado fórmulas en el sistema.<br>") +
        kBr + header(note, false) + OBSERVACIONES(s) + kBr + kBr + MSGROBOT(s.user.codUsuario);
    return sendAndKeep(s, note, {QStringLiteral("acc_mail_conf_formulas")},
                       QStringLiteral("Fórmulas para pedido Nº ") + QString::number(note.number),
                       QStringLiteral("Fórmulas para pedido"), body);
}

NoticeResult MAILCAMBIOS(common::Session& s, const OrderNote& note) {
    const QString body =
        QStringLiteral("Se comunica a Ud. que se solicitan cambios en una nota de pedido.<br>") +
        kBr + header(note, false) + kBr +
        blue(QStringLiteral("Próximamente se mostrarán detalles de los cambios requeridos.")) +
        kBr + OBSERVACIONES(s) + kBr + kBr + MSGROBOT(s.user.codUsuario);
    return sendAndKeep(s, note, {QStringLiteral("acc_mail_cambios_pedidos")},
                       QStringLiteral("Cambios en pedido Nº ") + QString::number(note.number),
                       QStringLiteral("Cambios en pedido"), body);
}

NoticeResult MAILCUMPLIDO(common::Session& s, const OrderNote& note, const QString& who) {
    QStringList rows;
    for (const NoteItem& i : note.items) {
        const QString state = i.state.trimmed();
        // Only items in state "1" or "2" are listed. Pendiente is requested minus delivered: 50
        // requested and 20 delivered show 30.
        if (state != QLatin1String("1") && state != QLatin1String("2")) continue;
        rows << td(i.code) + tdFormula(i.formula) + td(i.description) + td(date(i.salesDate)) +
                    tdRight(quantity(i.requested)) + tdRight(quantity(i.requested - i.delivered));
    }
    const QString body =
        QStringLiteral("Se comunica a Ud. que ") + esc(who) +
        QStringLiteral(" solicita dar por cumplido un pedido pendiente en el sistema.") + kBr +
        kBr + header(note, false) + kBr +
        table({QStringLiteral("Código"), QStringLiteral("Frm"), QStringLiteral("Descripción"),
               QStringLiteral("F.Ventas"), QStringLiteral("Solicitado"),
               QStringLiteral("Pendiente")},
              rows) +
        kBr + OBSERVACIONES(s) + QStringLiteral("Solicitamos confirmar los cambios.<br>") + kBr +
        kBr + MSGROBOT(s.user.codUsuario);
    return sendAndKeep(s, note, {QStringLiteral("acc_mail_pedido_cumplido")},
                       QStringLiteral("Cambios en el pedido Nº") + QString::number(note.number),
                       QStringLiteral("Cambios en el pedido"), body);
}

NoticeResult MAILRENEGO(common::Session& s, const OrderNote& note, const QString& flag,
                        const QDate& when) {
    // Wraps the note's current item as a one-item list. front() exists because one item always
    // gives one result.
    const std::vector<NoticeResult> results = MAILRENEGO(s, note, flag, {{note.current, when}});
    return results.front();
}

std::vector<NoticeResult> MAILRENEGO(common::Session& s, const OrderNote& note,
                                     const QString& flag,
                                     const std::vector<std::pair<int, QDate>>& items) {
    std::vector<NoticeResult> results;
    // No items means no search, no mail and no history, and an empty result.
    if (items.empty()) return results;
    const QString subject = QStringLiteral("Renegociar Fecha de entrega");
    const QString user = userName(s);
    // The recipients are searched once and reused for every item's mail.
    const auto recipients = BUSCAMAIL(s, {flag});
    std::vector<HistoryEntry> entries;
    // A copy of the note takes each index in turn as current, so header and currentItemTable show
    // that item while the caller's note stays as it was.
    OrderNote one = note;
    for (const auto& [index, when] : items) {
        one.current = index;
        // Each body is a whole HTML document and calls OBSERVACIONES, so the user is prompted once
        // per item.
        const QString body =
            QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">"
                           "<html><head><title>Mensaje</title></head><body>") +
            QStringLiteral("Se comunica a Ud. que se solicita renegociar fecha de entrega.<br>") +
            kBr + header(one, false) + kBr + user +
            QStringLiteral(" solicita fecha de entrega => <Font Color=red><B>") + date(when) +
            QStringLiteral("</B></font> para el Sgte. item:") + kBr + currentItemTable(one) +
            kBr + OBSERVACIONES(s) +
            QStringLiteral("Nota: <font color='red'>Esta solicitud estará pendiente hasta que "
                           "se acepte o se anule.</font>") +
            kBr + kBr + MSGROBOT(s.user.codUsuario) + QStringLiteral("</body></html>");
        // One mail and one history entry per item, in order. All the entries go into the history
        // in one statement after the sends, whatever those returned.
        results.push_back(send(s, recipients, subject, body));
        entries.push_back({subject, body});
    }
    HISTORIALPEDIDO(s, note.number, entries);
    return results;
}

NoticeResult MAILACEPTARENEGO(common::Session& s, const OrderNote& note, const QString& flag,
                              const QDate& when) {
    // flag selects the recipients; userName is the current user's name, not the customer's.
    const QString body =
        QStringLiteral("Se comunica a Ud. que se ha aceptado fecha renegociada.<br>") + kBr +
        header(note, false) + kBr + userName(s) +
        QStringLiteral(" ha aceptado fecha de entrega => <Font Color=red><B>") + date(when) +
        QStringLiteral("</B></font> para el Sgte. item:") + kBr + currentItemTable(note) + kBr +
        OBSERVACIONES(s) + kBr + kBr + MSGROBOT(s.user.codUsuario);
    const QString subject = QStringLiteral("Aceptación de Fecha de entrega");
    // The subject also serves as the history title.
    return sendAndKeep(s, note, {flag}, subject, subject, body);
}

NoticeResult MAILANULARENEGO(common::Session& s, const OrderNote& note, const QString& flag,
                             const QDate& when) {
    const QString body =
        QStringLiteral("Se comunica a Ud. que se ha eliminado solicitud de fecha "
                       "renegociada.<br>") +
        kBr + header(note, false) + kBr + userName(s) +
        QStringLiteral(" ha anulado solicitud de fecha renegociada de entrega") + kBr +
        QStringLiteral("La solicitud era fecha de entrega <B>") + date(when) +
        QStringLiteral("</B> para el Sgte. item") + kBr + currentItemTable(note) + kBr +
        OBSERVACIONES(s) + kBr + kBr + MSGROBOT(s.user.codUsuario);
    const QString subject = QStringLiteral("Anulación de solicitud");
    return sendAndKeep(s, note, {flag}, subject, subject, body);
}

NoticeResult MAILMENSAJERENEGO(common::Session& s, const OrderNote& note, const QString& flag,
                               const QDate& when) {
    // OBSERVACIONES runs without its title row, since the typed message is the point of this
    // notice and follows the sentence that announces it.
    const QString body =
        QStringLiteral("Se comunica a Ud. que se ha ingresado un mensaje sobre solicitud de "
                       "fecha renegociada.<br>") +
        kBr + header(note, false) + kBr + userName(s) +
        QStringLiteral(" ha enviado el Sgte. mensaje sobre la solicitud de fecha renegociada de "
                       "entrega") +
        OBSERVACIONES(s, false) + QStringLiteral("La solicitud pendiente es fecha de entrega <B>") +
        date(when) + QStringLiteral("</B> para el Sgte. item") + kBr + currentItemTable(note) +
        kBr +
        QStringLiteral("Nota: <font color='red'>Esta solicitud seguirá pendiente hasta que se "
                       "acepte o se anule.</font>") +
        kBr + kBr + MSGROBOT(s.user.codUsuario);
    const QString subject = QStringLiteral("Observaciones sobre solicitud");
    return sendAndKeep(s, note, {flag}, subject, subject, body);
}

NoticeResult MAILMENSAJEPEDIDO(common::Session& s, const OrderNote& note, const QString& flag,
                               const QString& otherFlag) {
    const QString body =
        QStringLiteral("Se comunica a Ud. que se ha ingresado un mensaje sobre una nota de "
                       "pedido.<br>") +
        kBr + header(note, false) + kBr + userName(s) +
        QStringLiteral(" ha enviado el Sgte. mensaje:") + OBSERVACIONES(s, false) + kBr + kBr +
        MSGROBOT(s.user.codUsuario);
    const QString subject = QStringLiteral("Observaciones sobre nota de pedido");
    // Users holding either flag receive it, because BUSCAMAIL joins the flags with "or".
    return sendAndKeep(s, note, {flag, otherFlag}, subject, subject, body);
}

NoticeResult MAILORDENPRODUC(common::Session& s, const ProductionOrderNotice& o) {
    // o.elements goes in unescaped, as HTML the caller built; the code, names and unit are
    // escaped.
    QString body =
        QStringLiteral("Se comunica a Ud. que se ha creado una nueva orden de producción en el "
                       "sistema.<br>") +
        kBr + QStringLiteral("Nº orden: <B>") + QString::number(o.number) + QStringLiteral("</B>") +
        kBr + QStringLiteral("Producto: ") + esc(o.code) + QStringLiteral(" <B>") +
        esc(o.productName.trimmed()) + QStringLiteral("</B>") + kBr +
        QStringLiteral("Fórmula : ") + esc(o.formula) + QStringLiteral(" <B>") +
        esc(o.formulaName.trimmed()) + QStringLiteral("</B>") + kBr +
        QStringLiteral("Cantidad: <B>") + quantity(o.quantity) + QLatin1Char(' ') +
        esc(o.unit.trimmed()) + QStringLiteral("</B>") + kBr + o.elements + kBr;
    // The procedure block appears only when the procedure is not blank, and it keeps its line
    // breaks.
    if (!o.procedure.trimmed().isEmpty()) {
        body += QStringLiteral("<table border='1' cellpadding='1' cellspacing='0'>"
                               "<tr bgcolor='#666666'><td><font color='white'><b>Procedimiento de "
                               "producción</b></font></td></tr><tr bgcolor='#999999'><td><font "
                               "color='white'><b>") +
                htmlLines(o.procedure) + QStringLiteral("</b></font></td></tr></table>") + kBr;
    }
    body += OBSERVACIONES(s) + kBr + kBr + MSGROBOT(s.user.codUsuario);
    // This notice is only sent; no order-note history is written for it.
    return send(s, BUSCAMAIL(s, {QStringLiteral("acc_mail_orden_de_produccion")}),
                QStringLiteral("Nueva orden de producción"), body);
}

NoticeResult MAILNUEVOPRODUCTO(common::Session& s, const QString& code, const QString& formula,
                               const QString& description, const QString& detail) {
    return newProductOrFormula(
        s,
        QStringLiteral("Se comunica a Ud. que se ha creado un nuevo producto en el sistema.<br>") +
            kBr,
        QStringLiteral("Nuevo producto en el sistema"), code, formula, description, detail);
}

NoticeResult MAILNUEVAFORMULA(common::Session& s, const QString& code, const QString& formula,
                              const QString& description, const QString& detail) {
    return newProductOrFormula(s,
                               QStringLiteral("Se comunica a Ud. que se ha creado una fórmula "
                                              "alternativa en el sistema.<br>") +
                                   kBr,
                               QStringLiteral("Nueva fórmula alternativa"), code, formula,
                               description, detail);
}

NoticeResult MAILASIGNACIONES(common::Session& s, int transfer, int warehouse) {
    // Lists the note lines assigned to this transfer in state '2'. The client is found by a rut
    // built as numero-digito plus the branch, and the product by code and formula.
    sql::Result r = s.db().run(
        Sql("select pedidoa.n_pedido, cliente.nombre_cl, prodvtas.desc_prod, pedidoa.cantidad "
            "from pedidoa inner join pedidoc on pedidoa.n_pedido=pedidoc.n_pedido inner join ")
        << common::origin(s, QStringLiteral("cliente"))
        << " cliente on pedidoc.rut=concat(cliente.numero_cl,'-',cliente.digito_cl) and "
           "pedidoc.sucursal=cliente.sucur_cl inner join "
        << common::origin(s, QStringLiteral("prodvtas"))
        << " prodvtas on pedidoa.codi_prod=prodvtas.codi_prod and "
           "pedidoa.codi_form=prodvtas.codi_form where pedidoa.n_transfer="
        << transfer << " and pedidoa.c_estado='2'");
    if (r.errorFlag()) {
        common::showFailure(s);
        return NoticeResult::Failed;
    }
    // With no assigned lines the result is NothingToSend, before any recipient search or mail.
    if (r.rowCount() == 0) return NoticeResult::NothingToSend;
    QStringList rows;
    // Columns are counted from 1 as selected. Client names are cut to 30 characters and product
    // descriptions to 40.
    for (; !r.end(); r.skip())
        rows << td(QString::number(r.value(1).toInt())) + td(r.value(2).trimmed().left(30)) +
                    td(r.value(3).trimmed().left(40)) + tdRight(quantity(r.value(4).toDouble()));
    // The warehouse name is escaped before it goes into the blue font tag.
    const QString body =
        QStringLiteral("Se comunica a Ud. que han ingresado a bodega: <font color='blue'>") +
        esc(common::NOMBRE_BODEGA(s, warehouse).trimmed()) + QStringLiteral("</font>") + kBr +
        QStringLiteral("productos asignados a notas de pedido.<br>") + kBr +
        blue(QStringLiteral("Productos asignados a notas de pedidos.")) +
        table({QStringLiteral("NºPedido"), QStringLiteral("Cliente"), QStringLiteral("Producto"),
               QStringLiteral("Asignado")},
              rows) +
        kBr + kBr + MSGROBOT(s.user.codUsuario);
    return send(s, BUSCAMAIL(s, {QStringLiteral("acc_mail_asignaciones")}),
                QStringLiteral("Ingreso de productos a bodega"), body);
}

NoticeResult MAILTRANSFER(common::Session& s, const TransferNotice& t) {
    // This body is plain text: lines end in "\r\n", and send() is told with false not to mark it
    // as HTML.
    const QString eol = QStringLiteral("\r\n");
    QStringList lines{
        QStringLiteral("Se comunica a Ud. que se ha confirmado la siguiente transferencia entre "
                       "bodegas."),
        QString()};
    // A plain-text body: names go as they are.
    lines << QStringLiteral("Bodega de origen: <B>") + t.originName.trimmed() +
                 QStringLiteral("</B>")
          << QStringLiteral("Bodega destino  : <B>") + t.destinationName.trimmed() +
                 QStringLiteral("</B>")
          << QStringLiteral("Nº transferencia: <B>") + QString::number(t.number) +
                 QStringLiteral("</B>")
          << QString() << QStringLiteral("Productos e insumos transferidos");
    for (const TransferItem& i : t.items) {
        // Only conforming items with a quantity are listed, as in MAIL2TRANSFER; the fields are
        // tab-separated.
        if (i.quantity == 0 || !i.conforming) continue;
        lines << QStringList{typeName(i.type), i.code, i.formula, i.description,
                             amount(i.quantity)}
                     .join(QLatin1Char('\t'));
    }
    const QString body =
        lines.join(eol) + eol + eol +
        QStringList{QStringLiteral("Este mail ha sido enviado por un sistema robot."),
                    QStringLiteral("Por favor no lo responda, diríjase al sistema de "
                                   "transferencias."),
                    QString(),
                    QStringLiteral("Usuario que generó este mail => ") + s.user.codUsuario +
                        QStringLiteral("</font>")}
            .join(eol);
    return send(s, BUSCAMAIL(s, {QStringLiteral("acc_mail_transfer_bod")}),
                QStringLiteral("Transferencia entre bodegas"), body, false);
}

NoticeResult MAIL2TRANSFER(common::Session& s, const TransferNotice& t) {
    // Asks the destination warehouse's users to confirm. The table lists only the conforming
    // items, as they stand at sending time.
    const QString body =
        QStringLiteral("Se comunica a Ud. que se ha ingresado en el sistema la siguiente "
                       "transferencia.<br>") +
        QStringLiteral("Solicitamos su confirmación<br>") + transferLines(t).join(kBr) + kBr +
        QStringLiteral("<font color='blue'><B>Productos e insumos transferidos.</b></font><br>") +
        QStringLiteral("(detalle al momento de enviar este mensaje)<br>") +
        transferTable(t, false) + kBr + transferFooter(s.user.codUsuario);
    // The recipients are users whose acc_mail_aviso_transfer column, checked by
    // warehouseListHolds, holds the destination warehouse.
    return send(s, BUSCAMAILBOD(s, QStringLiteral("acc_mail_aviso_transfer"), t.destination),
                QStringLiteral("Aviso de transferencia entre bodegas"), body);
}

NoticeResult MAILRECHAZOTRANSFER(common::Session& s, const TransferNotice& t, bool byQuality,
                                 const QString& reason) {
    // A rejection lists every item that has a quantity next to what was received, then the typed
    // reason with its line breaks.
    const QString body =
        // Escaped, the brackets show: bare, a mail reader would take them for a tag.
        QStringLiteral("Se comunica que &lt;") +
        (byQuality ? QStringLiteral("Control de Calidad") : QStringLiteral("Bodega")) +
        QStringLiteral("&gt; ha rechazado la siguiente transferencia.") + kBr +
        QStringLiteral("Solicitamos su verificación<br>") + transferLines(t).join(kBr) + kBr +
        transferTable(t, true) + kBr + htmlLines(reason) + kBr +
        transferFooter(s.user.codUsuario);
    // The notice goes to the origin warehouse's users, not the destination's.
    return send(s, BUSCAMAILBOD(s, QStringLiteral("acc_mail_aviso_transfer"), t.origin),
                QStringLiteral("Aviso de transferencia rechazada"), body);
}

} // namespace production
