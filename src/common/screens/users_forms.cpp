/*
 * Provides the two user forms: userForm, which adds a user or does a plain modify, and
 * extendedUserForm, which also edits sales permissions and limits. Both read a UserSheet through
 * readUser, draw a boxed window and add the shared login, name, mail and mail password fields
 * through identityFields. When the cursor reaches the mail password field, a MailPassword object
 * takes over the keyboard and keeps the typed text outside the form. After form.run, a form with
 * no changes and no typed password returns nothing. Otherwise the user confirms, the save call
 * runs, and the returned UserRow lets the caller refresh its list. The MailPassword must outlive
 * form.run because the field's onEnter lambda holds a reference to it.
 */
#include "common/screens/users_forms.h"

#include "common/console/console.h"
#include "common/console/form.h"
#include "common/console/keys.h"
#include "common/console/primitives.h"
#include "common/services/lookups.h"
#include "common/services/users.h"

#include <vector>

namespace common::users {

using console::attr;
using console::Attr;
using console::Form;

namespace {

const Attr kBox = attr("+bg/n");
const Attr kField = attr("+w/b"); // the field being typed

// The mail password is typed masked and never shown: the field shows asterisks when one is
// stored, and what is typed is kept aside here. Nothing typed keeps the stored password.
class MailPassword {
public:
    // The number of asterisks shown for a stored password, whatever its real length.
    static constexpr int kShown = 8;

    MailPassword(console::Console& con, int maxLength) : m_con(con), m_max(maxLength) {}

    // With no stored password the field is empty, so only emptiness tells the two cases apart.
    static QString shown(bool stored) { return stored ? QString(kShown, u'*') : QString(); }
    const QString& typed() const { return m_typed; }

    // Takes the keys while the cursor is in the field, then hands the key that left it to the
    // form, ahead of any keys typed after it.
    bool enter(Form& form, const QString& field) {
        const console::FormField& f = form.field(field);
        const int width = f.width();
        console::Keyboard& kb = m_con.keyboard();
        int k = 0;
        for (;;) {
            // Blanks the whole field, then draws one asterisk per typed character, capped at the
            // field width.
            m_con.write(f.row(), f.col(), QString(width, u' '), kField);
            m_con.write(f.row(), f.col(),
                        QString(int(std::min<qsizetype>(m_typed.size(), width)), u'*'), kField);
            // Keeps the cursor inside the field. With width 10 and 12 characters typed, it stays
            // at col + 9.
            m_con.setCursor(f.row(), f.col() + int(std::min<qsizetype>(m_typed.size(), width - 1)));
            k = m_con.inkey(console::kForever, console::Bindings::Run);
            // These keys leave the field; every other key edits the hidden text.
            if (k == console::key::Enter || k == console::key::Up || k == console::key::Down ||
                k == console::key::PgDn || k == console::key::CtrlW || k == console::key::Esc)
                break;
            if (k == console::key::Backspace) {
                // Backspace drops the last character, and Del drops them all.
                m_typed.chop(1);
            } else if (k == console::key::Del) {
                m_typed.clear();
            } else if (const QChar c = console::key::toChar(k);
                       !c.isNull() && m_typed.size() < m_max) {
                m_typed += c;
            }
        }
        // Esc discards everything typed, including text kept from earlier visits to the field,
        // since m_typed keeps growing.
        if (k == console::key::Esc) m_typed.clear();
        // When nothing is typed, the field keeps its text, asterisks or empty.
        if (!m_typed.isEmpty()) form.field(field).setText(shown(true));
        // Drains the buffered keys and pushes the leaving key back first. For example, Down
        // followed by an already typed 'x' reaches the form as Down, then 'x'.
        std::vector<int> ahead;
        while (kb.hasKey())
            ahead.push_back(m_con.inkey(0, console::Bindings::Ignore));
        kb.push(k);
        for (const int a : ahead)
            kb.push(a);
        // Always true, so the form goes on with the pushed-back key.
        return true;
    }

private:
    console::Console& m_con;
    int m_max;
    QString m_typed;
};

const QString kUser = QStringLiteral("USUARIO");
const QString kName = QStringLiteral("NOMBRE");
const QString kMail = QStringLiteral("MAIL");
const QString kMailPassword = QStringLiteral("CLAVEMAIL");

bool notEmpty(Form& f, const QString& field) {
    return !f.text(field).trimmed().isEmpty();
}

bool validMail(Form& f) {
    const QString mail = f.text(kMail).trimmed();
    // An empty mail is accepted; otherwise only an '@' is required, so "ana" fails and "a@b"
    // passes.
    return mail.isEmpty() || mail.contains(u'@');
}

bool notBelowMinusOne(Form& f, const QString& field) {
    // -1 is the "no limit" value shown beside each limit field.
    return f.number(field) >= -1;
}

// The fields both forms begin with: login, name, mail and mail password, from the given row.
void identityFields(Form& form, Session& s, const UserSheet& l, MailPassword& password, bool adding,
                    int firstRow, int labelCol, bool separated) {
    // Values start nine columns right of the labels.
    const int valueCol = labelCol + 9;
    int row = firstRow;
    // The login field can be typed only when adding; when modifying, the loaded login stays.
    form.text(kUser, row++, labelCol, QStringLiteral("Usuario:"),
              l.row.value(QStringLiteral("usuario")).trimmed())
        .at(firstRow, valueCol)
        .length(l.loginWidth)
        .active(adding)
        .check([&s](Form& f) {
            const QString login = f.text(kUser).trimmed();
            // A login that EXISTE_USUARIO reports as present fails, which blocks duplicates.
            return !login.isEmpty() && EXISTE_USUARIO(s, login, true).missing();
        });
    form.text(kName, row, labelCol, QStringLiteral("Nombre :"),
              l.row.value(QStringLiteral("nombre")).trimmed())
        .at(row, valueCol)
        .length(l.nameWidth)
        .check([](Form& f) { return notEmpty(f, kName); });
    // With firstRow 9 and separated set, the rows are login 9, name 10, mail 12 and mail password
    // 13, around the rules on rows 11 and 14. Without it, mail is on 11 and password on 12, above
    // the rule on 13.
    row += separated ? 2 : 1;
    form.text(kMail, row, labelCol, QStringLiteral("Mail      :"),
              l.row.value(QStringLiteral("mail")).trimmed())
        .length(l.mailWidth)
        .check(validMail);
    ++row;
    // The field shows asterisks only when a password is stored, is active only while a mail is
    // filled in, and hands its keys to MailPassword.
    form.text(kMailPassword, row, labelCol, QStringLiteral("Clave Mail:"),
              MailPassword::shown(!l.row.value(QStringLiteral("passmail")).trimmed().isEmpty()))
        .length(l.passmailWidth)
        .activeWhen([](Form& f) { return !f.text(kMail).trimmed().isEmpty(); })
        .onEnter([&password](Form& f) { return password.enter(f, kMailPassword); });
}

// What both forms write from the identity fields.
UserIdentity identityOf(Form& form, const MailPassword& password, const QString& login) {
    // The password part is empty when nothing was typed.
    return UserIdentity{login, form.text(kName).trimmed(), form.text(kMail).trimmed(),
                        password.typed()};
}

Form& formColors(Form& form) {
    return form.colors(kBox, kField, attr("w/n"));
}

} // namespace

std::optional<UserRow> userForm(console::Console& con, Session& s, const QString& login) {
    // An empty login means a new user is being added.
    const bool adding = login.isEmpty();
    const std::optional<UserSheet> loaded = readUser(s, login);
    // If the read fails, nothing is drawn and the caller gets no row.
    if (!loaded) return std::nullopt;

    const console::ScopedScreen saved(con, 8, 22, 23, 92);
    console::BOX(con, 8, 22, 23, 92, kBox);
    con.write(8, 23, adding ? u"<Agregar>" : u"<Modificar>", attr("+gr/n"));
    console::DISPLINEA(con, 11, 22, 92, kBox);
    console::DISPLINEA(con, 14, 22, 92, kBox);
    console::DISPLINEA(con, 21, 22, 92, kBox);
    const QStringList legend = {
        QStringLiteral("0 => Ninguno (no usa sistema adquisiciones)"),
        QStringLiteral("1 => Usuario común (dependen de un supervisor)"),
        QStringLiteral("2 => Usuario supervisor (Envía solicitudes a adquisiciones)"),
        QStringLiteral("3 => Usuario encargado de adquisiciones (genera ordenes de compras)"),
        QStringLiteral("4 => Autorizador de solicitudes de requerimientos"),
    };
    // The legend fills rows 16 to 20, under the role field on row 15 and above the rule on row 21.
    for (int i = 0; i < legend.size(); ++i)
        con.write(16 + i, 24, legend[i], kBox);

    Form form(con);
    formColors(form);
    MailPassword password(con, loaded->passmailWidth);
    identityFields(form, s, *loaded, password, adding, 9, 24, true);
    const QString kind = QStringLiteral("TIPO");
    const QString active = QStringLiteral("ACTIVO");
    QString role = loaded->row.value(QStringLiteral("tipo_user_adquisiciones")).trimmed();
    // An empty stored role is shown as 0, the "none" entry of the legend.
    if (role.isEmpty()) role = QStringLiteral("0");
    form.text(kind, 15, 24, QStringLiteral("Tipo usuario adquisiciones:"), role.left(1),
              QStringLiteral("9"))
        .check([kind](Form& f) {
            const QString t = f.text(kind).trimmed();
            // Accepts exactly one digit from 0 to 4, the values listed in the legend.
            return t.size() == 1 && t[0] >= u'0' && t[0] <= u'4';
        });
    // New users start active.
    form.logical(active, 22, 24, QStringLiteral("Usuario Activo (S/N):"),
                 adding || loaded->row.value(QStringLiteral("l_activo")).toBool());

    if (!form.run()) return std::nullopt;
    // A typed mail password counts as a change even when no field changed.
    if (!form.changed() && password.typed().isEmpty()) return std::nullopt;

    // When modifying, the login field is inactive, so the login passed in is used.
    const QString user = adding ? form.text(kUser).trimmed() : login.trimmed();
    // Declining or a failed save returns nothing, and the caller leaves its list row alone.
    if (!s.ui().confirm(QStringLiteral("Confirma actualizar")) ||
        !saveUser(s, identityOf(form, password, user), form.text(kind), form.logical(active),
                  adding))
        return std::nullopt;
    return UserRow{user, form.text(kName).trimmed(), form.text(kMail).trimmed(),
                   form.logical(active)};
}

std::optional<UserRow> extendedUserForm(console::Console& con, Session& s, const QString& login) {
    const std::optional<UserSheet> loaded = readUser(s, login);
    if (!loaded) return std::nullopt;
    const sql::Record& row = loaded->row;

    const console::ScopedScreen saved(con, 8, 22, 32, 90);
    console::BOX(con, 8, 22, 32, 90, kBox);
    con.write(8, 23, u"<Modificar>", attr("+gr/n"));
    // These rules separate the field groups placed on the rows between them.
    for (const int line : {13, 15, 18, 21, 23, 27})
        console::DISPLINEA(con, line, 22, 90, kBox);

    Form form(con);
    formColors(form);
    MailPassword password(con, loaded->passmailWidth);
    identityFields(form, s, *loaded, password, false, 9, 24, false);

    // Yes/no permissions and limits, each a column of usuarios.
    struct Flag {
        int row;
        const char* label;
        const char* column;
    };
    struct Limit {
        int row;
        const char* label;
        const char* column;
        const char* picture;
    };
    const QString noLimit = QStringLiteral("(-1 => sin límite)");
    auto flag = [&](const Flag& f) {
        const QString column = QString::fromLatin1(f.column);
        // The field is named after its column, so the value is read back later by that same name.
        form.logical(column, f.row, 24, QString::fromUtf8(f.label), row.value(column).toBool());
    };
    auto limit = [&](const Limit& l) {
        const QString column = QString::fromLatin1(l.column);
        console::FormField& field =
            form.number(column, l.row, 24, QString::fromUtf8(l.label), row.value(column).toDouble(),
                        QString::fromLatin1(l.picture))
                .check([column](Form& f) { return notBelowMinusOne(f, column); });
        // The no-limit note starts two columns after the end of the field.
        con.write(l.row, field.col() + field.width() + 2, noLimit, kBox);
    };
    flag({14, "Permite ingresar al sistema Ventas:", "acc_sistema_ventas2"});
    flag({16, "Cambiar nivel Cond.Vtas. a clientes:", "acc_mod_nivel_condvta"});
    limit({17, "Máx. Nivel Cond.Vta:", "nivel_condvta_otorgable", "999"});
    flag({19, "Cambiar Crédito disponible de clientes:", "acc_mod_credito_cliente"});
    limit({20, "Máx. Monto Crédito :", "max_credito_otorgable", "@E 999,999,999"});
    limit({22, "Autorizar plazo vencido (en días):", "acc_plazo_vencido", "999"});
    flag({24, "Permite activar/Desactivar clientes (S/N):", "acc_activa_cliente"});
    flag({25, "Permite autorizar ventas            (S/N):", "acc_autoriza_ventas"});
    flag({26, "Recibir mail de ventas autorizadas  (S/N):", "acc_mail_autoriza_ventas"});
    flag({28, "Usuario Activo (S/N):", "l_activo"});
    flag({29, "Permite Administración de usuarios (S/N):", "acc_admin_usuarios"});

    if (!form.run()) return std::nullopt;
    if (!form.changed() && password.typed().isEmpty()) return std::nullopt;

    const QString user = login.trimmed();
    QHash<QString, bool> flags;
    // The form is read back by the column names in extendedFlagColumns and extendedLimitColumns.
    // Each name there must match a flag or limit field added above.
    for (const char* column : extendedFlagColumns())
        flags.insert(QString::fromLatin1(column), form.logical(QString::fromLatin1(column)));
    QHash<QString, qint64> limits;
    for (const char* column : extendedLimitColumns())
        limits.insert(QString::fromLatin1(column),
                      qint64(form.number(QString::fromLatin1(column))));
    if (!s.ui().confirm(QStringLiteral("Confirma actualizar")) ||
        !saveExtendedUser(s, identityOf(form, password, user), flags, limits))
        return std::nullopt;
    // The active flag comes from the l_activo field of this form.
    return UserRow{user, form.text(kName).trimmed(), form.text(kMail).trimmed(),
                   form.logical(QStringLiteral("l_activo"))};
}

} // namespace common::users
