/*
 * Console screens for transfers between warehouses. TransferList loads transfer rows from the
 * server into a work table shown by a Browse. Its header form creates or saves a transfer and then
 * opens LineScreen, which loads that transfer's lines into its own work table. While the transfer
 * is editable, the line keys add, change and delete lines; otherwise the keys go to review, and
 * which action runs depends on the state code the server holds at that moment. For a product line
 * under order-note control, the quantity check calls VERPEDIDOS. VERPEDIDOS shows its warnings,
 * lets AssignmentList spread the quantity over candidate notes, and returns the assignments that
 * saveTransferLine receives.
 */
#include "stock/screens/transfer_screens.h"

#include "common/console/browse.h"
#include "common/console/codepage.h"
#include "common/console/console.h"
#include "common/console/form.h"
#include "common/console/keyboard.h"
#include "common/console/keys.h"
#include "common/console/menu.h"
#include "common/console/pick_list.h"
#include "common/console/primitives.h"
#include "common/core/picture.h"
#include "common/core/work_table.h"
#include "common/services/desktop.h"
#include "common/services/lookups.h"
#include "common/services/permissions.h"
#include "common/window/dialogs.h"
#include "stock/screens/position_windows.h"
#include "stock/screens/stock_panel.h"
#include "stock/screens/transfer_windows.h"
#include "stock/services/transfer_assignments.h"
#include "stock/services/transfer_review.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace stock {

using console::attr;
using console::Form;
using Record = core::WorkTable::Record;
namespace key = console::key;

namespace {

// The list's work table.
const QString kNumber = QStringLiteral("N_TRANSFER");
const QString kDate = QStringLiteral("FECHA");
const QString kOrigin = QStringLiteral("BODEGA_ORI");
const QString kOriginName = QStringLiteral("NOMBRE_ORI");
const QString kDestination = QStringLiteral("BODEGA_DES");
const QString kDestinationName = QStringLiteral("NOMBRE_DES");
const QString kAuthor = QStringLiteral("C_USUARIO");
const QString kOrder = QStringLiteral("N_ORDEN");
const QString kSubject = QStringLiteral("ASUNTO");
const QString kQuality = QStringLiteral("L_CALIDAD");
// The state is a one-character code: new transfers get "1", the list refuses to open "3", and
// LineScreen::review picks its actions by "2", "4", "5", "6" and "7".
const QString kState = QStringLiteral("C_ESTADO");

// The lines' work table.
const QString kType = QStringLiteral("TIPO_PRD");
const QString kCode = QStringLiteral("CODI_PROD");
const QString kFormula = QStringLiteral("CODI_FORM");
const QString kDescription = QStringLiteral("DESC_PROD");
const QString kUnit = QStringLiteral("UNIDAD");
const QString kQuantity = QStringLiteral("CANTIDAD");
const QString kConforms = QStringLiteral("CONFORME");
// Holds the accepted quantity shown under "Aceptado"; acceptedQuantity names its form field with
// the same text.
const QString kReceived = QStringLiteral("RECIBIDO");

// Builds the "[↑][↓]" prefix from the console's arrow glyphs; every key legend in these screens
// starts with it.
QString upDown() {
    return QStringLiteral("[") + QChar(console::glyph::ArrowUp) + QStringLiteral("][") +
           QChar(console::glyph::ArrowDown) + QStringLiteral("]");
}

// The picture is parsed again on each call. For example, "@E 99,999,999.99" gives a 13-character
// number, which the row layouts count on.
QString formatted(const char* picture, double value) {
    return core::Picture::parse(QLatin1String(picture)).formatNumber(value);
}

// An invalid date gives ten spaces, the width of "dd/MM/yyyy", so the columns after it stay
// aligned.
QString dayMonthYear(const QDate& d) {
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(10, QLatin1Char(' '));
}

// Writes the log as an HTML page in the temporary folder and opens it.
void showLog(common::Session& s, int number) {
    // transferLog supplies the table rows; when it reports failure, nothing is written or opened.
    bool ok = false;
    const QString log = transferLog(s, number, &ok);
    if (!ok) return;
    const QString crlf = QStringLiteral("\r\n");
    const QString title = QStringLiteral("Log transferencia Nº ") + QString::number(number);
    const QString html =
        QStringLiteral("<html><head><meta charset=\"utf-8\"><title>") + title +
        QStringLiteral("</title></head><body>") + crlf +
        QStringLiteral("<table border='1' bgcolor='#B9E3E4' align='center' cellpadding='5'  "
                       "cellspacing='5'  width='100%'>") +
        crlf +
        QStringLiteral("<tr><td>Fecha</td><td>Hora</td><td>Computador</td><td>Usuario</td>"
                       "<td>Detalle</td></tr>") +
        log + QStringLiteral("</table>") + crlf + QStringLiteral("</body></html>") + crlf;
    // The folder is created if it is missing. NOMARCH then derives a file name with the "htm"
    // extension from the session clock.
    const QString folder = s.tempFolder();
    QDir().mkpath(folder);
    const QString path = console::NOMARCH(s.clock(), QStringLiteral("htm"), folder);
    QFile file(path);
    // If either the open or the write fails, only the message appears and the page is not shown.
    if (!file.open(QIODevice::WriteOnly) || file.write(html.toUtf8()) < 0) {
        s.ui().msgBox(QStringLiteral("ERROR: No se puede crear archivo ") + path);
        return;
    }
    file.close();
    window::VERLISTADOHTML(QString(), path);
}

// An empty path from PDF_TRANSFER means no document, and then nothing is opened.
void showPdf(common::Session& s, int number) {
    const QString path = PDF_TRANSFER(s, number);
    if (!path.isEmpty()) common::openWithDesktop(path);
}

// The line screen of one transfer: its lines, the line form, closing and sending.
class LineScreen {
public:
    // The line table holds one record per transfer line. The browse shows it in rows 11 to 32 and
    // columns 1 to 98 of the console.
    LineScreen(console::Console& con, common::Session& s, const TransferHeader& header)
        : m_con(con), m_s(s), m_h(header),
          m_items({core::WorkTable::Field::numeric(kNumber, 8),
                   core::WorkTable::Field::character(kType, 1),
                   core::WorkTable::Field::character(kCode, 9),
                   core::WorkTable::Field::character(kFormula, 3),
                   core::WorkTable::Field::character(kDescription, 50),
                   core::WorkTable::Field::character(kUnit, 3),
                   core::WorkTable::Field::numeric(kQuantity, 11, 2),
                   core::WorkTable::Field::logical(kConforms),
                   core::WorkTable::Field::numeric(kReceived, 11, 2)}),
          m_list(con, m_items, 11, 1, 32, 98) {}

    void run();

private:
    void load();
    void legend();
    void lineForm(bool adding);
    // True when the transfer was closed and sent.
    bool close();
    // The review keys; true when the screen is to be left.
    bool review(int k);
    void acceptedQuantity();
    std::vector<Item> marked();
    Item currentItem() const;

    // run sets m_editable from isEditable. While it is false, only F3, F9, F10 and the review keys
    // act, since the edit branches all require it.
    console::Console& m_con;
    common::Session& m_s;
    TransferHeader m_h;
    core::WorkTable m_items;
    console::Browse m_list;
    bool m_editable = false;
    // When run finds order-note control for this origin and destination, every product line's
    // quantity must pass through VERPEDIDOS.
    bool m_control = false;
};

// If the read fails, the message appears and the table is not zapped, so the rows already listed
// stay.
void LineScreen::load() {
    bool ok = false;
    const std::vector<TransferLine> lines = transferLines(m_s, m_h.number, &ok);
    if (!ok) {
        m_s.ui().msgBox(QStringLiteral("No se pueden recuperar items"));
        return;
    }
    m_items.zap();
    // Every record starts with CONFORME false, so the quality marks made with Space are lost on
    // every reload.
    for (const TransferLine& l : lines)
        m_items.append({{kNumber, m_h.number},
                        {kType, l.item.typeCode()},
                        {kCode, l.item.storedCode()},
                        {kFormula, l.item.storedFormula()},
                        {kDescription, l.description},
                        {kUnit, l.unit},
                        {kQuantity, l.quantity},
                        {kConforms, false},
                        {kReceived, l.received}});
    m_items.goTop();
}

void LineScreen::legend() {
    // The legend takes the two bottom rows of the console.
    const int bottom = m_con.rows() - 1;
    console::MSG(m_con,
                 upDown() + QStringLiteral("  [Espacio]OK  [ENTER]Editar  [INS]Agregar  "
                                           "[DEL]Eliminar  [F3]Historial  [F4]Rechazar"),
                 bottom - 1);
    console::MSG(m_con,
                 QStringLiteral("[F5]Cerrar   [F6]Cambiar a edición   [F7]Generar Transf.   "
                                "[F8]Aceptar   [F9]Asignaciones   [F10]PDF"),
                 bottom);
}

void LineScreen::run() {
    // Editability and order-note control are read once, before the loop. A state change made by a
    // review key therefore takes effect only the next time the screen is opened.
    m_editable = isEditable(m_s, m_h);
    m_control = orderNoteControl(m_s, m_h.origin, m_h.destination);
    load();
    m_con.write(4, 20, QString::number(m_h.number).rightJustified(8), attr("+gr/n"));
    legend();
    m_list
        .column(QStringLiteral("T Producto   Frm  Descripción                                    "
                               "Uni      Cantidad CC     Aceptado"),
                [](const Record& r) -> QString {
                    if (r.text(kCode).isEmpty()) return QString();
                    // Each value under its heading: the row is the list's 98 columns.
                    return r.padded(kType) + QLatin1Char(' ') + r.padded(kCode) +
                           QStringLiteral("  ") + r.padded(kFormula) + QStringLiteral("  ") +
                           r.text(kDescription).left(45).leftJustified(45) + QStringLiteral("  ") +
                           r.text(kUnit).leftJustified(3) + QLatin1Char(' ') +
                           formatted("@E 99,999,999.99", r.number(kQuantity)) + QLatin1Char(' ') +
                           (r.logical(kConforms) ? QStringLiteral("OK") : QStringLiteral("  ")) +
                           formatted("@E 99,999,999.99", r.number(kReceived));
                })
        .colors(QStringLiteral("+g/n,+w/r"));
    m_list.draw();
    for (;;) {
        const int k = m_con.inkey();
        // The browse consumes movement keys first. Only the keys it leaves are dispatched below,
        // and Esc always leaves.
        if (m_list.handleKey(k)) continue;
        if (k == key::Esc) break;
        const bool current = !m_list.isEmpty();
        if (k == key::Del && m_editable && current) {
            // The line is deleted by its item, rebuilt from the stored type, code and formula. A
            // record that does not form an item is skipped, and the table reloads only when the
            // delete succeeded.
            const auto item = Item::fromStored(m_items.text(kType), m_items.text(kCode),
                                               m_items.text(kFormula));
            if (item && deleteTransferLine(m_s, m_h, *item)) {
                load();
                m_list.refreshAll();
            }
        } else if ((k == key::Ins || (k == key::Enter && current)) && m_editable) {
            lineForm(k == key::Ins);
            legend();
            m_list.refreshAll();
        } else if (k == key::F3) {
            showLog(m_s, m_h.number);
        } else if (k == key::F5 && m_editable) {
            // A successful close and send ends the screen. Otherwise the screen stays with its
            // legend and rows repainted.
            if (close()) break;
            legend();
            m_list.refreshAll();
        } else if (k == key::F9) {
            VERASIGNACION(m_con, m_s, m_h.number);
            legend();
        } else if (k == key::F10) {
            showPdf(m_s, m_h.number);
        } else if (!m_editable && review(k)) {
            break;
        }
    }
}

// A record whose stored fields do not form an item gives a default-constructed Item.
Item LineScreen::currentItem() const {
    return Item::fromStored(m_items.text(kType), m_items.text(kCode), m_items.text(kFormula))
        .value_or(Item{});
}

// Walks every record, collects the items ticked with Space, and then returns to the record that
// was current, so the browse keeps its position.
std::vector<Item> LineScreen::marked() {
    std::vector<Item> out;
    const int at = m_items.recNo();
    for (m_items.goTop(); !m_items.eof(); m_items.skip())
        if (m_items.logical(kConforms)) out.push_back(currentItem());
    m_items.goTo(at);
    return out;
}

bool LineScreen::review(int k) {
    // Every key acts on the state the server holds now.
    const auto now = readTransfer(m_s, m_h.number);
    if (!now) return false;
    // The header is replaced by the server copy, so the state tested below and the number passed
    // on are current even if another session changed them.
    m_h = *now;
    const QString& st = m_h.state;
    const bool current = !m_list.isEmpty();
    // Ticking is local to the table and needs the quality permission. The marks reach the server
    // only through marked(), when F4 or F8 is pressed in state "5".
    if (k == key::Space && st == QLatin1String("5") && current) {
        if (!common::SISTEMA_PERMITE(m_s, QString::fromLatin1(kQualityPermission))) return false;
        m_items.replace(kConforms, !m_items.logical(kConforms));
        m_list.refreshCurrent();
    } else if (k == key::Enter && st == QLatin1String("4") && current) {
        acceptedQuantity();
    } else if (k == key::F4 && st == QLatin1String("5")) {
        return rejectByQuality(m_s, m_h.number, marked()).done;
    } else if (k == key::F4 && st == QLatin1String("4")) {
        return rejectAtDestination(m_s, m_h.number).done;
    } else if (k == key::F8 && st == QLatin1String("5")) {
        return acceptByQuality(m_s, m_h.number, marked()).done;
    } else if (k == key::F8 && st == QLatin1String("4") && current &&
               m_items.number(kQuantity) != 0) {
        const AcceptOutcome out =
            acceptTransfer(m_s, m_h.number, [this] { return overrideCredentials(m_con); });
        legend();
        return out.accepted;
    } else if (k == key::F6 && st == QLatin1String("7")) {
        return backToEditing(m_s, m_h.number);
    } else if (k == key::F7 && st == QLatin1String("6")) {
        return duplicateTransfer(m_s, m_h.number) != 0;
    } else if (k == key::ctrlF(8) && st == QLatin1String("2")) {
        resendNotices(m_s, m_h.number);
    }
    return false;
}

void LineScreen::acceptedQuantity() {
    // The permission is checked for the destination warehouse. Without it, the key does nothing.
    if (!common::SISTEMA_PERMITE_BOD(m_s, QString::fromLatin1(kAcceptPermission),
                                     m_h.destination))
        return;
    const Item item = currentItem();
    const double sent = m_items.number(kQuantity);
    const double received = m_items.number(kReceived);
    const QString kAccepted = QStringLiteral("RECIBIDO");
    Form form(m_con);
    // The proposed value is the saved accepted quantity, or the sent quantity when none is saved.
    // For example, sent 10 and received 0 proposes 10; received 8 proposes 8.
    form.number(kAccepted, m_list.currentScreenRow(), 85, QString(), received != 0 ? received : sent,
                QStringLiteral("@E 99,999,999.99"))
        .check([this, sent, kAccepted](Form& f) {
            const double v = f.number(kAccepted);
            // Accepts 0 up to the sent quantity. With 10 sent, 12 is refused with the message and
            // the field stays open.
            if (v >= 0 && v <= sent) return true;
            m_s.ui().msgBox(QStringLiteral("Cantidad no valida"));
            return false;
        });
    const QString colours = m_con.setColor(u"+bg/n");
    // Leaving with Esc counts as not typed, so nothing is saved. The previous colours are restored
    // either way.
    const bool typed = form.run() && form.exitKey() != key::Esc;
    m_con.setColor(colours);
    // The table changes only after the server accepts the quantity. If the destination keeps
    // positions, the position screen opens for the same item.
    if (typed && setAcceptedQuantity(m_s, m_h.number, item, form.number(kAccepted))) {
        m_items.replace(kReceived, form.number(kAccepted));
        if (keepsPositions(m_s, m_h.destination))
            POSICIONPRODUCTOS(m_con, m_s, item.typeCode(), item.storedCode(),
                              item.storedFormula(), m_h.destination);
    }
    m_list.refreshCurrent();
}

bool LineScreen::close() {
    // closeTransfer receives two callbacks, one for override credentials and one for the
    // confirmation question, and decides when to call them.
    const CloseOutcome out = closeTransfer(
        m_s, m_h.number, [this] { return overrideCredentials(m_con); },
        [this] { return m_s.ui().confirm(QStringLiteral("Cerrar y enviar transferencia")); });
    return out.closed;
}

void LineScreen::lineForm(bool adding) {
    std::optional<Item> old;
    double oldQuantity = 0;
    if (!adding) {
        // When editing, a record that does not form an item ends the form before anything is
        // drawn.
        old = Item::fromStored(m_items.text(kType), m_items.text(kCode), m_items.text(kFormula));
        if (!old) return;
        oldQuantity = m_items.number(kQuantity);
    }
    // The saved screen is restored when the function returns, on every path, including the early
    // return after Esc.
    const console::ScopedScreen saved(m_con);
    const QString colours = m_con.setColor(u"n/bg,+w/r,,,+w/bg");
    console::BOX(m_con, 14, 28, 23, 98);
    m_con.write(14, 30, adding ? QStringLiteral("<Nuevo>") : QStringLiteral("<Edición>"),
                attr("+gr/bg"));
    console::BOX(m_con, 15, 29, 18, 39);
    // The light bar starts on "Producto" when the line being edited is a product, and on "Insumo"
    // otherwise.
    const int start = old && old->isProduct() ? 2 : 1;
    const int type =
        console::LightBarMenu::column(16, 30, {QStringLiteral("Insumo   "),
                                               QStringLiteral("Producto ")})
            .run(m_con, start);
    // Zero means the menu was left with Esc. The colours are restored and nothing changes.
    if (type == 0) {
        m_con.setColor(colours);
        return;
    }
    const bool product = type == 2;
    const QString kInput = QStringLiteral("INSUMO");
    const QString kProduct = QStringLiteral("PRODUCTO");
    const QString kForm = QStringLiteral("FORMULA");
    const QString kAmount = QStringLiteral("CANTIDAD");
    // Builds the item from whichever fields the chosen type shows. The checks, the quantity hooks
    // and the final save all share this, so they see the same item.
    auto itemOf = [&](Form& f) {
        return product ? Item::product(f.text(kProduct).trimmed(), f.text(kForm).trimmed())
                       : Item::input(f.text(kInput).trimmed());
    };
    // The old code and formula are prefilled only when the type was kept. Changing an input to a
    // product, or the reverse, starts with blank fields.
    const bool sameType = old && old->isProduct() == product;
    Form form(m_con);
    if (product) {
        form.text(kProduct, 20, 30, QStringLiteral("Producto :"),
                  (sameType ? old->storedCode() : QString()).leftJustified(9),
                  QStringLiteral("@!"))
            .length(9)
            .check([this, kProduct](Form& f) {
                const QString code = f.text(kProduct).trimmed();
                if (code.isEmpty() || !common::EXISTE_PRODUCTO(m_s, code, false, true).found())
                    return false;
                m_con.write(20, 51, common::NOMBRE_PRODUCTO(m_s, code).left(47).leftJustified(47));
                return true;
            });
        form.text(kForm, 21, 30, QStringLiteral("Fórmula  :"),
                  (sameType ? old->storedFormula() : QString()).leftJustified(3),
                  QStringLiteral("@!"))
            .length(3)
            .check([this, kProduct, kForm, itemOf](Form& f) {
                const QString code = f.text(kProduct).trimmed();
                const QString formula = f.text(kForm).trimmed();
                if (!common::EXISTE_FORMULA(m_s, code, formula, false, true).found() ||
                    !common::PRODUCTO_ACTIVO(m_s, code, formula, true))
                    return false;
                m_con.write(21, 50,
                            common::NOMBRE_FORMULA(m_s, code, formula).left(40).leftJustified(40));
                REVISATRANSFER(m_con, m_s, m_h.origin, m_h.number, itemOf(f));
                return true;
            });
    } else {
        form.text(kInput, 20, 30, QStringLiteral("Insumo   :"),
                  (sameType ? old->storedCode() : QString()).leftJustified(9),
                  QStringLiteral("@!"))
            .length(9)
            .check([this, kInput, itemOf](Form& f) {
                const QString code = f.text(kInput).trimmed();
                if (code.isEmpty() || !common::EXISTE_INSUMO(m_s, code, false, true).found() ||
                    !common::INSUMO_ACTIVO(m_s, code, true))
                    return false;
                m_con.write(20, 51, common::NOMBRE_INSUMO(m_s, code).left(47).leftJustified(47));
                REVISATRANSFER(m_con, m_s, m_h.origin, m_h.number, itemOf(f));
                return true;
            });
    }
    // The assignments confirmed in the dialog of the quantity, when it ran.
    std::optional<std::vector<NoteAssignment>> assignments;
    form.number(kAmount, 22, 30, QStringLiteral("Cantidad :"), oldQuantity,
                QStringLiteral("@EK 99,999,999.99"))
        .onEnter([this, itemOf](Form& f) {
            GRABAPANTALLASTOCK(m_con);
            const Item item = itemOf(f);
            VERSTK(m_con, m_s, item.typeCode(), item.storedCode(), item.storedFormula());
        })
        .check([this, &old, &assignments, itemOf, kAmount](Form& f) {
            const Item item = itemOf(f);
            const double quantity = f.number(kAmount);
            // lineRefusal receives the old item, so it can judge a changed line against the one it
            // replaces. A non-empty text refuses the quantity and is shown as the message.
            const QString refusal = lineRefusal(m_s, m_h, old, item, quantity);
            if (!refusal.isEmpty()) {
                m_s.ui().msgBox(refusal);
                return false;
            }
            RECUPERAPANTALLASTOCK(m_con);
            // The assignments are cleared on every check, so a quantity refused in VERPEDIDOS
            // leaves no assignments from an earlier try.
            assignments.reset();
            if (!m_control || !item.isProduct()) return true;
            assignments = VERPEDIDOS(m_con, m_s, m_h.number, item.storedCode(),
                                     item.storedFormula(), quantity, 22);
            // A cancelled or failed assignment dialog keeps the field open. An empty list of
            // assignments still counts as confirmed.
            return assignments.has_value();
        });
    const bool typed = form.run();
    RECUPERAPANTALLASTOCK(m_con); // the panel of a quantity left with Esc
    m_con.setColor(colours);
    // Nothing is saved when the form was left with Esc. An edited line is also skipped when
    // nothing changed and no assignments were confirmed. An added line is saved whenever the form
    // was completed.
    if (!typed || (!form.changed() && !assignments && !adding)) return;
    if (saveTransferLine(m_s, m_h, old, itemOf(form), form.number(kAmount), assignments)) load();
}

// The transfer list.
class TransferList {
public:
    // In selection mode, Left returns the current transfer number through the keyboard buffer. The
    // browse covers rows 4 to 32 and columns 0 to 99.
    TransferList(console::Console& con, common::Session& s, bool selection)
        : m_con(con), m_s(s), m_selection(selection),
          m_table({core::WorkTable::Field::numeric(kNumber, 8), core::WorkTable::Field::date(kDate),
                   core::WorkTable::Field::numeric(kOrigin, 4),
                   core::WorkTable::Field::character(kOriginName, 30),
                   core::WorkTable::Field::numeric(kDestination, 4),
                   core::WorkTable::Field::character(kDestinationName, 30),
                   core::WorkTable::Field::character(kAuthor, 15),
                   core::WorkTable::Field::numeric(kOrder, 8),
                   core::WorkTable::Field::character(kSubject, 30),
                   core::WorkTable::Field::logical(kQuality),
                   core::WorkTable::Field::character(kState, 1)}),
          m_list(con, m_table, 4, 0, 32, 99) {
        // The key is the number right-justified to 8 characters, so text order matches numeric
        // order. For example, "      42" sorts before "     100". reread builds its seek keys the
        // same way.
        m_table.setOrder(m_table.addOrder(
            {[](const Record& r) {
                 return core::Key(QString::number(qint64(r.number(kNumber))).rightJustified(8));
             },
             true}));
    }

    void run();

private:
    void drawScreen();
    void load(const TransferListFilter& filter);
    void keep(const TransferRow& row, bool append);
    // Reads the transfer's row again after it changed.
    void reread(int number);
    void options();
    // The header form, then the line screen.
    void edit(bool adding);

    console::Console& m_con;
    common::Session& m_s;
    bool m_selection;
    core::WorkTable m_table;
    console::Browse m_list;
};

void TransferList::drawScreen() {
    // Clears from row 2 to the bottom. The rules on rows 3 and 33 frame the browse rows 4 to 32.
    m_con.clear(2, 0, m_con.rows() - 1, 99, attr("w/b"));
    m_con.write(2, 34, QStringLiteral("Transferencias entre bodegas"), attr("+w/b"));
    m_con.write(3, 0, QString(100, QChar(console::glyph::Horizontal)), attr("w/b"));
    m_con.write(33, 0, QString(100, QChar(console::glyph::Horizontal)), attr("w/b"));
    console::MSG(m_con,
                 upDown() + QStringLiteral("   [Enter]Editar   [INS]Agregar   [F2]Anular   "
                                           "[F3]Historial   [F5]PDF   [Espacio]Opciones"));
}

// Appends a new record, or overwrites the current record. Replacing relies on the table already
// being positioned on the transfer's row, as reread arranges with seek.
void TransferList::keep(const TransferRow& row, bool append) {
    const TransferHeader& h = row.header;
    const std::vector<core::WorkTable::Assignment> values = {
        {kNumber, h.number},
        {kDate, h.date},
        {kOrigin, h.origin},
        {kOriginName, row.originName},
        {kDestination, h.destination},
        {kDestinationName, row.destinationName},
        {kAuthor, h.author},
        {kOrder, h.order},
        {kSubject, h.subject},
        {kQuality, row.quality},
        {kState, h.state}};
    if (append)
        m_table.append(values);
    else
        m_table.replace(values);
}

void TransferList::load(const TransferListFilter& filter) {
    std::vector<TransferRow> rows;
    {
        // The "retrieving" box is restored when this block closes. That happens before the table
        // is rebuilt, and also on the early return.
        const console::ScopedScreen box(m_con, 17, 28, 19, 89);
        console::BOX(m_con, 17, 28, 19, 89, attr("r/r"));
        // The text fills the box's inside.
        m_con.write(18, 29,
                    QStringLiteral("Recuperando ultimas cien transferencias desde el servidor..."),
                    attr("+w/r"));
        bool ok = false;
        rows = loadTransfers(m_s, filter, &ok);
        if (!ok) return; // the rows listed stay
    }
    m_table.zap();
    // reserve sizes the table for the rows received before they are appended one by one.
    m_table.reserve(int(rows.size()));
    for (const TransferRow& r : rows)
        keep(r, true);
    m_table.goTop();
}

void TransferList::reread(int number) {
    // Asks for a single row, limited to this number. When the server returns no row, or a row with
    // another number, the table is left as it was.
    TransferListFilter one;
    one.limit = 1;
    one.upTo = number;
    bool ok = false;
    const std::vector<TransferRow> rows = loadTransfers(m_s, one, &ok);
    if (!ok || rows.empty() || rows.front().header.number != number) return;
    // A listed transfer is overwritten in place. An unlisted one, such as a new transfer, is
    // appended and then sought, so the browse lands on it.
    const bool listed = m_table.seek(core::Key(QString::number(number).rightJustified(8)));
    keep(rows.front(), !listed);
    if (!listed) m_table.seek(core::Key(QString::number(number).rightJustified(8)));
}

void TransferList::options() {
    const console::ScopedScreen saved(m_con);
    console::MSG(m_con, QStringLiteral("Seleccione opción  -  [Escape] fin"));
    console::BOX(m_con, 24, 35, 32, 65, attr("+w/n"));
    const QStringList prompts{QStringLiteral(" Ultimas cien transferencias "),
                              QStringLiteral(" Ver ultimas transferencias  "),
                              QStringLiteral(" Localizar Nº transferencia  "),
                              QStringLiteral(" Ver Lista solo 'En Edición' "),
                              QStringLiteral(" Ver Lista solo a revisar    "),
                              QStringLiteral("    - Actualizar lista -     ")};
    // The chosen value is the 1-based position of the prompt, and 0 means Esc.
    const int chosen = console::LightBarMenu::column(25, 36, prompts, {5}, 35, 65)
                           .colors(attr("+w/n"), attr("n/w"))
                           .run(m_con);
    // A number asked in a small box; none after Esc.
    auto ask = [this](const QString& label, double start) -> std::optional<int> {
        const console::ScopedScreen box(m_con, 27, 20, 29, 80);
        console::BOX(m_con, 27, 20, 29, 80, attr("+w/n"));
        Form form(m_con);
        form.number(QStringLiteral("N"), 28, 22, label, start, QStringLiteral("999999"))
            .check([](Form& f) { return f.number(QStringLiteral("N")) >= 1; });
        if (!form.run()) return std::nullopt;
        return static_cast<int>(form.number(QStringLiteral("N")));
    };
    TransferListFilter filter;
    switch (chosen) {
    // The first option reloads with the default filter.
    case 1:
        break;
    case 2: {
        const auto n = ask(QStringLiteral("Transferencias:  Listar los ultimos"), 100);
        if (!n) return;
        filter.limit = *n;
        break;
    }
    case 3: {
        const auto n = ask(QStringLiteral("Nº de transferencia a localizar"), 0);
        if (!n) return;
        filter.upTo = *n;
        break;
    }
    case 4:
        // A limit of zero is paired with the "only" filter for the editing and to-review lists.
        filter.limit = 0;
        filter.only = TransferListFilter::Only::Editing;
        break;
    case 5:
        filter.limit = 0;
        filter.only = TransferListFilter::Only::ToReview;
        break;
    case 6:
        // "Actualizar lista" only moves to the first row, without reading from the server.
        m_table.goTop();
        return;
    default:
        return;
    }
    load(filter);
}

void TransferList::edit(bool adding) {
    TransferHeader h;
    // A new header is dated with the session clock's day, gets state "1", and keeps number 0 until
    // createTransfer succeeds.
    if (adding) {
        h.date = m_s.clock().now().date();
        h.state = QStringLiteral("1");
    } else {
        const auto read = readTransfer(m_s, int(m_table.number(kNumber)));
        // An existing transfer is read again from the server. If the read fails, no form is shown.
        if (!read) return;
        h = *read;
    }
    const bool editable = isEditable(m_s, h);
    const console::ScopedScreen saved(m_con);
    const QString colours = m_con.setColor(u"w/n,+w/r,,,+w/n");
    console::MSG(m_con, upDown() + QStringLiteral("  [Enter] Editar    [INS] Agregar"));
    console::BOX(m_con, 3, 0, 33, 99);
    const QString kNum = QStringLiteral("NUMERO");
    const QString kDay = QStringLiteral("FECHA");
    const QString kFrom = QStringLiteral("ORIGEN");
    const QString kTo = QStringLiteral("DESTINO");
    const QString kOrd = QStringLiteral("ORDEN");
    const QString kSubj = QStringLiteral("ASUNTO");
    auto showName = [this](int row, int warehouse) {
        m_con.write(row, 25, common::NOMBRE_BODEGA(m_s, warehouse).left(30).leftJustified(30));
    };
    Form form(m_con);
    // The number and date fields are display only. The other fields are typed only when the
    // transfer is editable.
    form.number(kNum, 4, 2, QStringLiteral("Nº Transferencia:"), h.number,
                QStringLiteral("99999999"))
        .at(4, 20)
        .active(false);
    form.date(kDay, 5, 2, QStringLiteral("Fecha Transfer. :"), h.date).at(5, 20).active(false);
    form.number(kFrom, 6, 2, QStringLiteral("Bodega Origen   :"), h.origin, QStringLiteral("9999"))
        .at(6, 20)
        .active(editable)
        .check([this, kFrom, showName](Form& f) {
            const int n = static_cast<int>(f.number(kFrom));
            if (!common::EXISTE_BODEGA(m_s, n, false, true).found()) return false;
            showName(6, n);
            return common::SISTEMA_PERMITE_BOD(m_s, QLatin1String(kTransferPermission), n);
        });
    form.number(kTo, 7, 2, QStringLiteral("Bodega Destino  :"), h.destination,
                QStringLiteral("9999"))
        .at(7, 20)
        .active(editable)
        .check([this, kFrom, kTo, showName](Form& f) {
            const int n = static_cast<int>(f.number(kTo));
            if (n == static_cast<int>(f.number(kFrom))) return false;
            if (!common::EXISTE_BODEGA(m_s, n, false, true).found()) return false;
            showName(7, n);
            return true;
        });
    form.number(kOrd, 8, 2, QStringLiteral("Nº Ord.Produc"), h.order, QStringLiteral("99999999"))
        .at(8, 20)
        .active(editable)
        .check([this, kOrd, kSubj](Form& f) {
            const int order = static_cast<int>(f.number(kOrd));
            if (order == 0) return true;
            const std::optional<QString> subject = orderSubject(m_s, order);
            if (!subject) return false;
            f.field(kSubj).setText(*subject);
            f.redraw(kSubj);
            return true;
        });
    form.text(kSubj, 9, 2, QStringLiteral("Asunto"), h.subject.leftJustified(30))
        .at(9, 20)
        .length(30)
        .active(editable)
        .check([kSubj](Form& f) { return !f.text(kSubj).trimmed().isEmpty(); });
    // Saved transfers show both warehouse names at once, because the field checks write them only
    // when the fields are typed.
    if (h.number != 0) {
        showName(6, h.origin);
        showName(7, h.destination);
    }
    bool typed = false;
    // A transfer that cannot be edited is only drawn, so typed stays false and nothing is saved.
    // Its line screen still opens.
    if (editable) {
        typed = form.run();
    } else {
        form.draw();
    }
    m_con.setColor(colours);
    if (typed) {
        h.origin = static_cast<int>(form.number(kFrom));
        h.destination = static_cast<int>(form.number(kTo));
        h.order = static_cast<int>(form.number(kOrd));
        h.subject = form.text(kSubj).trimmed();
        if (adding) {
            // If createTransfer returns 0, the edit ends here without the line screen. Otherwise
            // the number field shows h.number.
            if (createTransfer(m_s, h) == 0) return;
            form.field(kNum).setNumber(h.number);
            form.redraw(kNum);
        } else if (saveTransferHeader(m_s, h)) {
            // After a successful save, the header is read back so the line screen gets the
            // server's copy.
            if (const auto read = readTransfer(m_s, h.number)) h = *read;
        }
        reread(h.number);
    }
    // h.number is still 0 only when a new transfer was never created.
    if (h.number == 0) return; // a new transfer left with Esc
    LineScreen(m_con, m_s, h).run();
    // The list row is read again after the line screen, because closing, accepting or other review
    // keys may have changed the transfer.
    reread(h.number);
}

void TransferList::run() {
    // The console colours are saved as text and restored when the list is left.
    const QString colours = m_con.colors().toString();
    m_con.setColor(u"w/b,+w/bg");
    load(TransferListFilter{});
    drawScreen();
    m_list
        .column(QStringLiteral("Transfer Fecha      Bodega origen  Bodega destino O.Prod. "
                               "Asunto               Usuario    Estado    "),
                [](const Record& r) -> QString {
                    // A zero number produces an empty row.
                    if (r.number(kNumber) == 0) return QString();
                    return QString::number(qint64(r.number(kNumber))).rightJustified(8) +
                           QLatin1Char(' ') + dayMonthYear(r.date(kDate)) + QLatin1Char(' ') +
                           r.text(kOriginName).left(14).leftJustified(14) + QLatin1Char(' ') +
                           r.text(kDestinationName).left(14).leftJustified(14) + QLatin1Char(' ') +
                           formatted("@EZ 9999999", r.number(kOrder)) + QLatin1Char(' ') +
                           r.text(kSubject).left(20).leftJustified(20) + QLatin1Char(' ') +
                           r.text(kAuthor).left(10).leftJustified(10) + QLatin1Char(' ') +
                           transferStateName(r.text(kState));
                })
        .colors(QStringLiteral("w/b,+w/bg"));
    m_list.draw();
    auto redraw = [this] {
        drawScreen();
        m_list.refreshAll();
    };
    for (;;) {
        const int k = m_con.inkey();
        if (m_list.handleKey(k)) continue;
        if (k == key::Esc) break;
        const bool current = !m_list.isEmpty();
        if (k == key::Ins) {
            edit(true);
            redraw();
        } else if (k == key::Enter && current) {
            const auto h = readTransfer(m_s, int(m_table.number(kNumber)));
            // State "3" refuses to open the transfer. The state comes from a fresh read, not from
            // the listed row.
            if (h && h->state == QLatin1String("3")) {
                m_s.ui().msgBox(QStringLiteral("Transferencia anulada"));
                continue;
            }
            edit(false);
            redraw();
        } else if (k == key::Left && m_selection && current) {
            // Queues Home, the transfer number and Enter, then leaves. Whatever reads the keyboard
            // next receives the number as if it had been typed.
            console::Keyboard& keys = m_con.keyboard();
            keys.push(key::Home);
            keys.push(QString::number(qint64(m_table.number(kNumber))));
            keys.push(key::Enter);
            break;
        } else if (k == key::F2 && current) {
            const int number = int(m_table.number(kNumber));
            // After a successful cancel, only the affected row is read again and repainted.
            if (cancelTransfer(m_s, number)) {
                reread(number);
                m_list.refreshCurrent();
            }
        } else if (k == key::F3 && current) {
            showLog(m_s, int(m_table.number(kNumber)));
        } else if (k == key::F5 && current) {
            showPdf(m_s, int(m_table.number(kNumber)));
        } else if (k == key::Space) {
            options();
            redraw();
        }
    }
    m_con.setColor(colours);
}

} // namespace

void ORVAN_TRANSFERENCIAS(console::Console& con, common::Session& s, bool selection) {
    // The screen underneath is saved for the whole list and restored when it is closed.
    const console::ScopedScreen saved(con);
    TransferList(con, s, selection).run();
}

namespace {

// The candidate list of the assignment dialog and its keys.
class AssignmentList {
public:
    // m_fieldRow is the row of the quantity field that opened the dialog. The boxes are drawn from
    // the row below it.
    AssignmentList(console::Console& con, common::Session& s, AssignmentDialog& dialog,
                   int fieldRow)
        : m_con(con), m_s(s), m_d(dialog), m_fieldRow(fieldRow) {}

    // True when the user confirmed with F8.
    bool run();

private:
    QString rowText(int i) const;
    void summary();
    console::PickList::Reply CTRLASIG(console::PickList& list, const console::PickList::Event& e);

    console::Console& m_con;
    common::Session& m_s;
    AssignmentDialog& m_d;
    int m_fieldRow;
    // Set by F8 only; Esc and every other close leave it false.
    bool m_confirmed = false;
};

QString AssignmentList::rowText(int i) const {
    // i is 0-based. at() throws when i is outside the candidates.
    const AssignmentCandidate& c = m_d.candidates.at(static_cast<size_t>(i));
    return QString::number(c.note).rightJustified(8) + QLatin1Char(' ') + dayMonthYear(c.date) +
           QLatin1Char(' ') + formatted("@E 99,999,999", c.requested) + QLatin1Char(' ') +
           formatted("@E 99,999,999", c.pending) + QLatin1Char(' ') +
           formatted("@E 99,999,999", c.vouchers) + QLatin1Char(' ') +
           formatted("@E 99,999,999", c.assigned);
}

void AssignmentList::summary() {
    // The summary box spans rows fieldRow+1 to fieldRow+6 at columns 12 to 33. It shows the
    // quantity, the total assigned and the excess as the dialog computes them.
    const int top = m_fieldRow + 1;
    const console::Attr box = attr("n/w");
    const console::Attr value = attr("+gr/w");
    console::BOX(m_con, top, 12, top + 5, 33, box);
    m_con.write(top + 1, 13, QStringLiteral("Cantidad :"), box);
    m_con.write(top + 1, 23, formatted("@E 99,999,999", m_d.quantity), value);
    m_con.write(top + 2, 13, QStringLiteral("Asignado :"), box);
    m_con.write(top + 2, 23, formatted("@E 99,999,999", m_d.total()), value);
    console::DISPLINEA(m_con, top + 3, 12, 33, box);
    m_con.write(top + 4, 13, QStringLiteral("Excedente:"), box);
    m_con.write(top + 4, 23, formatted("@E 99,999,999", m_d.excess()), value);
}

console::PickList::Reply AssignmentList::CTRLASIG(console::PickList& list,
                                                  const console::PickList::Event& e) {
    using Reply = console::PickList::Reply;
    Reply reply = Reply::Continue;
    if (e.mode == console::PickList::Mode::Key && e.key == key::Esc) {
        reply = Reply::Close;
    } else if (e.mode == console::PickList::Mode::Key && e.key == key::F8) {
        m_confirmed = true;
        reply = Reply::Close;
    } else if (e.mode == console::PickList::Mode::Key && e.key == key::Enter && e.entry > 0) {
        // The pick list numbers its entries from 1, so entry 1 is candidate 0. An event with no
        // entry does nothing.
        const int i = e.entry - 1;
        const QString kAssign = QStringLiteral("ASIGNAR");
        Form form(m_con);
        form.colors(QStringLiteral("w/n,+gr/r"));
        // The input opens over the "Asignar" column of the selected row, at column 89, starting
        // from the dialog's proposal for that candidate.
        form.number(kAssign, list.screenRow(), 89, QString(), m_d.proposal(i),
                    QStringLiteral("@E 99,999,999"))
            .at(list.screenRow(), 89);
        if (form.run()) {
            // A value refused by set keeps the old assignment and shows the message. The row is
            // redrawn either way.
            if (!m_d.set(i, form.number(kAssign)))
                m_s.ui().msgBox(QStringLiteral("Cantidad no valida"));
            if (e.entry < list.count() && m_d.total() < m_d.quantity) {
                m_con.keyboard().push(key::Down);
                m_con.keyboard().push(key::Enter);
            }
        }
        list.setLine(e.entry, rowText(i));
        // Rebuild makes the pick list take the changed line. The summary is redrawn after every
        // event, whatever the key.
        reply = Reply::Rebuild;
    }
    summary();
    return reply;
}

bool AssignmentList::run() {
    // The box ends at row 23 or lower. For example, with field row 22 the box spans rows 23 to 30
    // and the list spans rows 26 to 29.
    const int bottom = std::max(m_fieldRow + 8, 23);
    console::MSG(m_con, upDown() + QStringLiteral("    [Enter] Selecciona pedido    [F8] Confirma"
                                                  "    [Escape] Cancela"));
    console::BOX(m_con, m_fieldRow + 1, 35, bottom, 99);
    m_con.write(m_fieldRow + 2, 36,
                QStringLiteral("NºPedido F.Vencim   Solicitado  Pendiente Tot. Vales    Asignar"));
    console::DISPLINEA(m_con, m_fieldRow + 3, 35, 99);
    console::PickList list(m_con, m_fieldRow + 4, 36, std::max(m_fieldRow + 7, 22), 98);
    QStringList lines;
    for (int i = 0; i < int(m_d.candidates.size()); ++i)
        lines << rowText(i);
    list.lines(lines).handler([this](console::PickList& l, const console::PickList::Event& e) {
        return CTRLASIG(l, e);
    });
    summary();
    list.run();
    return m_confirmed;
}

} // namespace

std::optional<std::vector<NoteAssignment>>
VERPEDIDOS(console::Console& con, common::Session& s, int transfer, const QString& product,
           const QString& formula, double quantity, int fieldRow) {
    bool ok = false;
    AssignmentDialog dialog = VERPEDIDOS(s, transfer, product, formula, quantity, &ok);
    // On a failed read the result is empty, which keeps the quantity field open in lineForm.
    if (!ok) return std::nullopt;
    const console::ScopedScreen saved(con);
    const int bottom = std::max(fieldRow + 8, 23);
    // This warning is only informative, and the dialog goes on.
    if (dialog.assignedElsewhere)
        s.ui().msgBox(
            QStringLiteral("ADVERTENCIA: Producto se encuentra asignado en otra nota de "
                           "transferencia"));
    // Candidates with another formula are listed read-only. Declining the question then cancels
    // the dialog, as Esc would.
    if (!dialog.otherFormulas.empty()) {
        s.ui().msgBox(QStringLiteral("ADVERTENCIA: Existen pedidos pendientes con otra fórmula") +
                      QString(10, QLatin1Char(' ')));
        const console::ScopedScreen area(con);
        console::MSG(con, QStringLiteral("Pedidos pendientes con otra fórmula   ") + upDown() +
                              QStringLiteral("   [Escape] Salida"));
        console::BOX(con, fieldRow + 1, 51, bottom, 75);
        con.write(fieldRow + 2, 52, QStringLiteral("Pendientes otra fórmula"));
        con.write(fieldRow + 3, 52, QStringLiteral("N.Pedido Frm  Pendiente"));
        console::DISPLINEA(con, fieldRow + 4, 51, 75);
        QStringList rows;
        for (const OtherFormulaItem& o : dialog.otherFormulas)
            rows << QString::number(o.note).rightJustified(8) + QLatin1Char(' ') +
                        o.formula.leftJustified(3) + QLatin1Char(' ') +
                        formatted("@E 99,999,999", o.pending);
        console::PickList list(con, fieldRow + 5, 52, bottom - 1, 74);
        list.lines(rows);
        list.run();
        if (!s.ui().confirm(QStringLiteral("Desea continuar a pesar de la advertencia")))
            return std::nullopt;
    }
    // With no candidates there is nothing to assign. An empty list still counts as confirmed, so
    // the quantity is accepted.
    if (dialog.candidates.empty()) return std::vector<NoteAssignment>{};
    // Leaving the list without F8 cancels. Otherwise the dialog converts the confirmed amounts
    // into assignments.
    if (!AssignmentList(con, s, dialog, fieldRow).run()) return std::nullopt;
    return dialog.assignments();
}

void VERASIGNACION(console::Console& con, common::Session& s, int transfer) {
    const QStringList lines = VERASIGNACION(s, transfer);
    // An empty result shows the message and nothing else.
    if (lines.isEmpty()) {
        s.ui().msgBox(QStringLiteral("No existen asignaciones a Notas de pedidos"));
        return;
    }
    const console::ScopedScreen saved(con);
    console::BOX(con, 5, 1, 23, 78);
    console::MSG(con, QStringLiteral("Detalle de asignaciones a Notas de pedidos   ") + upDown() +
                          QStringLiteral("   [Escape] Salir"));
    console::PickList list(con, 6, 2, 22, 77);
    // Only Esc closes the list; every other key just scrolls.
    list.lines(lines).handler([](console::PickList&, const console::PickList::Event& e) {
        return e.mode == console::PickList::Mode::Key && e.key == key::Esc
                   ? console::PickList::Reply::Close
                   : console::PickList::Reply::Continue;
    });
    list.run();
}

std::optional<Credentials> overrideCredentials(console::Console& con) {
    const console::ScopedScreen saved(con);
    const QString colours = con.setColor(u"w/g,n/w");
    console::BOX(con, 10, 25, 13, 60);
    const QString kLogin = QStringLiteral("USUARIO");
    Form form(con);
    // The login must not be blank, and the form must end with Enter. Esc, or any other exit key,
    // returns no credentials.
    form.text(kLogin, 11, 26, QStringLiteral("Usuario:"), QString(15, QLatin1Char(' ')))
        .length(15)
        .check([kLogin](Form& f) { return !f.text(kLogin).trimmed().isEmpty(); });
    const bool typed = form.run() && form.exitKey() == key::Enter;
    std::optional<Credentials> out;
    if (typed) {
        con.write(12, 26, QStringLiteral("Clave  :"));
        const QString password = console::GETPASS(con, 12, 35, 1, 10, attr("+w/g"));
        // A password that comes back empty also returns no credentials. The colours are restored
        // on every path.
        if (!password.isEmpty()) out = Credentials{form.text(kLogin).trimmed(), password};
    }
    con.setColor(colours);
    return out;
}

} // namespace stock
