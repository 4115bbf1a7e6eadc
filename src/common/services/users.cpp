/*
 * Builds and runs the statements behind the user administration screen on the usuarios table:
 * reading one user's row with its text column widths, saving the plain and extended forms, reading
 * and storing the picture columns, building the permission editor's lines from the nombre_accesos
 * descriptions and the user's row, and updating one permission or the password digest. Every
 * function takes the Session and reports through its UI, but each path uses its own boxes: msgBox
 * for reads, alert for saves, infoBox and msgBox for permission updates, nothing for pictures.
 * Shared builders (identityColumns, pictureUpdate) keep related statements textually identical.
 */
#include "common/services/users.h"

#include "common/services/password_digest.h"
#include "common/services/permissions.h"
#include "common/sql/statements.h"

#include <QHash>

#include <algorithm>

namespace common::users {

using sql::Sql;

Catalogue userCatalogue() {
    Catalogue c;
    // initialQuery is a complete listing with its own order by; select ends in a blank so the
    // catalogue search can append its clauses, and order and nameColumn both name nombre.
    c.initialQuery = Sql("select usuario, nombre, mail, l_activo from usuarios order by nombre");
    c.select = Sql("select usuario, nombre, mail, l_activo from usuarios ");
    c.nameColumn = "nombre";
    c.order = "nombre";
    c.filterCode = Catalogue::FilterCode::Never;
    c.filterSplitsWords = false;
    return c;
}

std::optional<UserSheet> readUser(Session& s, const QString& login) {
    const bool adding = login.isEmpty();
    // When adding, any single row is enough: only the result's field widths are used, so an empty
    // table works too.
    sql::Result r = s.db().run(adding ? Sql("select * from usuarios limit 1")
                                      : Sql("select * from usuarios where usuario=")
                                            << sql::text(login.trimmed()));
    if (r.errorFlag()) {
        s.ui().msgBox(QStringLiteral("Error:") + r.errorText());
        return std::nullopt;
    }
    // Adding needs only the column widths, which an empty table gives as well.
    if (!adding && r.rowCount() != 1) {
        s.ui().msgBox(QStringLiteral("Error en base de datos..."));
        return std::nullopt;
    }
    // Each width starts at the struct default, which is passed to fieldWidth as the fallback.
    UserSheet l;
    l.loginWidth = r.fieldWidth(QStringLiteral("usuario"), l.loginWidth);
    l.nameWidth = r.fieldWidth(QStringLiteral("nombre"), l.nameWidth);
    l.mailWidth = r.fieldWidth(QStringLiteral("mail"), l.mailWidth);
    l.passmailWidth = r.fieldWidth(QStringLiteral("passmail"), l.passmailWidth);
    // Rows are numbered from 1; when adding, the row stays empty even if limit 1 returned one.
    if (!adding) l.row = r.row(1).record();
    return l;
}

namespace {

// Appends the name, mail and, depending on the case, passmail with no leading comma, so the caller
// must already end with ", ". A password typed with an empty mail is dropped. An update with mail
// "a@b" and nothing typed writes no passmail clause, keeping the stored one; an insert always
// writes passmail, empty when nothing was typed.
void identityColumns(Sql& q, const UserIdentity& user, bool adding) {
    const QString mail = user.mail.trimmed();
    const QString typed = mail.isEmpty() ? QString() : user.typedMailPassword.trimmed();
    q << "nombre=" << sql::text(user.name.trimmed()) << ", mail=" << sql::text(mail);
    if (adding || !typed.isEmpty()) q << ", passmail=" << sql::text(typed);
}

// Runs a save and shows "Error:;" plus the server's text as an alert on failure; used by both
// forms' saves.
bool runUserWrite(Session& s, const Sql& statement) {
    sql::Result r = s.db().run(statement);
    if (r.errorFlag()) {
        s.ui().alert(QStringLiteral("Error:;") + r.errorText());
        return false;
    }
    return true;
}

} // namespace

bool saveUser(Session& s, const UserIdentity& user, const QString& purchasingRole, bool active,
              bool adding) {
    // Insert and update share the "set col=value" form, so one column list serves both.
    Sql q(adding ? Sql("Insert into usuarios set ") : Sql("update usuarios set "));
    // The login is written untrimmed, unlike in readUser; on update it is also the where key, so
    // the key column gets the same value back.
    q << "usuario=" << sql::text(user.login) << ", ";
    identityColumns(q, user, adding);
    q << ", tipo_user_adquisiciones=" << sql::text(purchasingRole.trimmed())
      << ", l_activo=" << sql::boolean(active);
    if (!adding) q << " where usuario=" << sql::text(user.login);
    return runUserWrite(s, q);
}

// Built once on first call; the order here is the order of the set clauses in saveExtendedUser.
const std::vector<const char*>& extendedFlagColumns() {
    static const std::vector<const char*> columns{"acc_sistema_ventas2",
                                                  "acc_mod_nivel_condvta",
                                                  "acc_mod_credito_cliente",
                                                  "acc_activa_cliente",
                                                  "acc_autoriza_ventas",
                                                  "acc_mail_autoriza_ventas",
                                                  "l_activo",
                                                  "acc_admin_usuarios"};
    return columns;
}

const std::vector<const char*>& extendedLimitColumns() {
    static const std::vector<const char*> columns{"nivel_condvta_otorgable",
                                                  "max_credito_otorgable", "acc_plazo_vencido"};
    return columns;
}

// Always an update: identityColumns gets adding=false, so passmail changes only when a password
// was typed for a mail. A flag absent from the hash is written as false and an absent limit as 0,
// since QHash::value returns a default-constructed value.
bool saveExtendedUser(Session& s, const UserIdentity& user, const QHash<QString, bool>& flags,
                      const QHash<QString, qint64>& limits) {
    Sql q("update usuarios set ");
    identityColumns(q, user, false);
    for (const char* column : extendedFlagColumns())
        q << ", " << sql::ident(QString::fromLatin1(column)) << "="
          << sql::boolean(flags.value(QString::fromLatin1(column)));
    for (const char* column : extendedLimitColumns())
        q << ", " << sql::ident(QString::fromLatin1(column)) << "="
          << limits.value(QString::fromLatin1(column));
    q << " where usuario=" << sql::text(user.login);
    return runUserWrite(s, q);
}

// No message on any path; a login without a row gives empty pictures rather than nothing, so only
// a server error yields nullopt.
std::optional<UserPictures> readPictures(Session& s, const QString& login) {
    sql::Result r =
        s.db().run(Sql("select imagen_usuario, imagen_firma from usuarios where usuario=")
                   << sql::text(login));
    if (r.errorFlag()) return std::nullopt;
    UserPictures p;
    if (r.rowCount() > 0) {
        const sql::Row row = r.row(1);
        p.photo = row.at(0).trimmed();
        p.signature = row.at(1).trimmed();
    }
    return p;
}

namespace {

// Shared by storePicture and largestPicture, so the size measured with an empty picture is exactly
// the real statement minus the base64 text.
Sql pictureUpdate(const QString& login, const QString& column, const QString& base64) {
    return Sql("update usuarios set ") << sql::ident(column) << "=" << sql::text(base64)
                                       << " where usuario=" << sql::text(login);
}

} // namespace

bool storePicture(Session& s, const QString& login, const QString& column, const QString& base64) {
    return sql::EJECUTA_SQL(s, pictureUpdate(login, column, base64), false);
}

// Bytes of picture file that fit both the server's statement limit and the column. With a limit of
// 1048576 and 70 bytes of statement around the text: min(1048506, 16777215) = 1048506 characters,
// /4 = 262126 whole groups, *3 = 786378 bytes.
qint64 largestPicture(Session& s, const QString& login, const QString& column) {
    const qint64 maxStatement = s.db().maxStatementBytes();
    // A limit of zero or less is taken as unknown, and no picture is allowed.
    if (maxStatement <= 0) return 0;
    constexpr qint64 kColumnBytes = 16777215; // MEDIUMTEXT
    // Base64 needs no escaping and is all ASCII: four characters for every three bytes.
    const qint64 overhead = pictureUpdate(login, column, QString()).str().toUtf8().size();
    const qint64 base64 = std::min(maxStatement - overhead, kColumnBytes);
    // Dividing before multiplying rounds down to whole four-character groups; an overhead at or
    // above the limit gives 0.
    return base64 > 0 ? base64 / 4 * 3 : 0;
}

// Built once; each name is both a column of usuarios and a key into nombre_accesos, and the list
// order is the editor's line order.
const std::vector<PermissionSection>& permissionSections() {
    static const std::vector<PermissionSection> sections = {
        {QStringLiteral("ACCESO A SISTEMAS"),
         {QStringLiteral("acc_sistema_orvan"), QStringLiteral("acc_sistema_vales"),
          QStringLiteral("acc_sistema_marcajes3"), QStringLiteral("acc_sistema_adquisiciones"),
          QStringLiteral("acc_sistema_ventas2"), QStringLiteral("acc_sistema_vales_off_line")}},
        {QStringLiteral("ACCESOS GENERALES"),
         {QStringLiteral("l_full_accesos"), QStringLiteral("l_anular_mail")}},
        {QStringLiteral("VENTAS"),
         {QStringLiteral("acc_ver_ctasctes"), QStringLiteral("acc_ver_condvtas"),
          QStringLiteral("acc_add_condvtas"), QStringLiteral("acc_deb_cre_interno_ventas")}},
        {QStringLiteral("GESTION COMPRA"),
         {QStringLiteral("acc_ver_orden_compra"), QStringLiteral("acc_add_orden_compra"),
          QStringLiteral("acc_ver_fact_compra"), QStringLiteral("acc_add_fact_compra"),
          QStringLiteral("acc_ver_ctasctes_pro"), QStringLiteral("acc_trans_cmp"),
          QStringLiteral("acc_deb_cre_interno_compras")}},
        {QStringLiteral("TABLAS DE PRODUCTOS E INSUMOS"),
         {QStringLiteral("acc_ver_productos"), QStringLiteral("acc_add_productos"),
          QStringLiteral("acc_ver_insumos"), QStringLiteral("acc_add_insumos"),
          QStringLiteral("acc_mail_nuevos_productos")}},
        {QStringLiteral("NOTAS DE PEDIDOS A PRODUCCION"),
         {QStringLiteral("acc_ver_notas_pedidos"), QStringLiteral("acc_add_notas_pedidos"),
          QStringLiteral("acc_enviar_nota_pedido"), QStringLiteral("acc_enviar_fechas_prod"),
          QStringLiteral("acc_add_cambios_pedidos"), QStringLiteral("acc_conf_cambios_pedidos"),
          QStringLiteral("acc_del_cambios_pedidos"), QStringLiteral("acc_conf_formulas_pedidos"),
          QStringLiteral("acc_ventas_pedido_cumplido"),
          QStringLiteral("acc_produc_pedido_cumplido"),
          QStringLiteral("acc_conf_transf_no_asignadas"), QStringLiteral("acc_mail_transfer_bod"),
          QStringLiteral("acc_mail_aviso_transfer"), QStringLiteral("acc_mail_cambios_pedidos"),
          QStringLiteral("acc_mail_notas_pedidos"), QStringLiteral("acc_mail_pedido_cumplido"),
          QStringLiteral("acc_mail_fechas_produc"), QStringLiteral("acc_mail_conf_formulas"),
          QStringLiteral("acc_mail_asignaciones")}},
        {QStringLiteral("VALES DE PRODUCCION"),
         {QStringLiteral("acc_ver"), QStringLiteral("acc_ingreso"),
          QStringLiteral("acc_confirma")}},
        {QStringLiteral("TRANSFERENCIAS ENTRE BODEGAS"),
         {QStringLiteral("acc_ver_transferencias"), QStringLiteral("acc_add_transferencias"),
          QStringLiteral("acc_conf_transferencias")}},
        {QStringLiteral("INVENTARIOS"),
         {QStringLiteral("acc_ver_toma_inventario"), QStringLiteral("acc_add_toma_inventario")}},
        {QStringLiteral("AJUSTES DE STOCK"),
         {QStringLiteral("acc_add_ajustes_stk"), QStringLiteral("acc_conf_mov_stock")}},
        {QStringLiteral("LABORATORIO"),
         {QStringLiteral("acc_ver_formulas"), QStringLiteral("acc_edit_formulas"),
          QStringLiteral("acc_mail_orden_de_produccion"),
          QStringLiteral("acc_ver_ordenes_produccion"),
          QStringLiteral("acc_add_ordenes_produccion"), QStringLiteral("acc_ver_ensayos"),
          QStringLiteral("acc_add_ensayos"), QStringLiteral("acc_cfg_ensayos"),
          QStringLiteral("acc_mod_ensayos")}},
        {QStringLiteral("PRODUCCION - CALCULO DE PRIMAS"),
         {QStringLiteral("acc_ver_actividades"), QStringLiteral("acc_add_actividades"),
          QStringLiteral("acc_ver_puntajes"), QStringLiteral("acc_add_puntajes"),
          QStringLiteral("acc_ver_grados_dificultad"), QStringLiteral("acc_add_grados_dificultad"),
          QStringLiteral("acc_ver_grupos_trabajo"), QStringLiteral("acc_add_grupos_trabajo")}},
        {QStringLiteral("COSTOS DE INSUMOS"),
         {QStringLiteral("acc_ver_costos"), QStringLiteral("acc_ver_monedas"),
          QStringLiteral("acc_add_monedas"), QStringLiteral("acc_cost_ins"),
          QStringLiteral("acc_modif_costo_insumo"), QStringLiteral("acc_calcular_costos")}},
        {QStringLiteral("TABLAS DE CODIFICACION DE PRODUCTOS"),
         {QStringLiteral("acc_ver_tablas_codificacion"),
          QStringLiteral("acc_add_tablas_codificacion")}},
        {QStringLiteral("PROGRAMAS DE PRODUCCION"),
         {QStringLiteral("acc_ver_programas_produccion"),
          QStringLiteral("acc_add_programas_produccion")}},
        {QStringLiteral("RELOJ-CONTROL"),
         {QStringLiteral("acc_config_marcajes"), QStringLiteral("acc_add_manual_marcajes"),
          QStringLiteral("acc_del_reloj_marcajes"), QStringLiteral("acc_add_asignaciones_marcajes"),
          QStringLiteral("acc_autoasignaciones_marcajes")}},
    };
    return sections;
}

QString booleanValue(bool granted) {
    return QStringLiteral("Acceso :") + (granted ? QStringLiteral("SI") : QStringLiteral("NO"));
}

QString warehousesValue(const QString& list) {
    return QStringLiteral("Bodegas:") + list;
}

// The description is cut to kDescriptionWidth and padded with dots to that width, so every value
// starts in the same column: "Ver costos" becomes "Ver costos" plus 45 dots, then "> Acceso :SI".
QString permissionLineText(const QString& description, const QString& value) {
    return description.left(kDescriptionWidth).leftJustified(kDescriptionWidth, u'.') +
           QStringLiteral("> ") + value;
}

bool permissionLines(Session& s, const QString& login, std::vector<PermissionLine>& lines) {
    // Every description in one statement; a failure marks each line instead of closing.
    QHash<QString, QString> descriptions;
    // A failure here is not fatal: every line then shows "Error..." as its description.
    sql::Result catalogue = s.db().run("select cod_acceso, des_acceso from nombre_accesos");
    const bool catalogueRead = !catalogue.errorFlag();
    for (qint64 i = 1; catalogueRead && i <= catalogue.rowCount(); ++i) {
        const sql::Row row = catalogue.row(i);
        // Keys are trimmed and lowercased so they match the lowercase names in permissionSections.
        descriptions.insert(row.at(0).trimmed().toLower(), row.at(1).trimmed());
    }

    sql::Result user =
        s.db().run(Sql("select * from usuarios where usuario=") << sql::text(login.trimmed()));
    if (user.errorFlag()) {
        s.ui().msgBox(QStringLiteral("Error:") + user.errorText());
        return false;
    }
    // Exactly one row is required; zero or several both give the same message.
    if (user.rowCount() != 1) {
        s.ui().msgBox(QStringLiteral("Error en base de datos..."));
        return false;
    }
    const sql::Row row = user.row(1);

    const QString missing = QStringLiteral(" ==> NO EXISTE....");
    // Cleared only after the user's row was read, so on failure the caller's vector keeps its old
    // lines.
    lines.clear();
    // Each section gives a "-" separator line, a heading line, then one line per permission.
    for (const PermissionSection& section : permissionSections()) {
        PermissionLine separator;
        separator.text = QStringLiteral("-");
        lines.push_back(separator);
        PermissionLine heading;
        heading.kind = PermissionLine::Kind::Heading;
        heading.text = QStringLiteral("==> ") + section.heading;
        lines.push_back(heading);
        for (const QString& permission : section.permissions) {
            PermissionLine line;
            line.permission = permission;
            QString description;
            if (!catalogueRead)
                description = QStringLiteral("Error...");
            else if (const auto it = descriptions.constFind(permission); it != descriptions.cend())
                description = *it;
            else
                description = permission + missing;

            // Whether the user has the column decides the kind: no column gives Missing, a boolean
            // value gives a toggle, and any other value is treated as a warehouse list.
            const int column = user.fieldIndex(permission);
            QString value;
            if (column < 0) {
                line.kind = PermissionLine::Kind::Missing;
                value = permission + missing;
            } else if (const sql::Value v = row.at(column); v.kind() == sql::Value::Kind::Boolean) {
                line.kind = PermissionLine::Kind::Boolean;
                line.granted = v.toBool();
                value = booleanValue(line.granted);
            } else {
                line.kind = PermissionLine::Kind::Warehouses;
                line.warehouses = v.trimmed();
                // The column's declared width limits the list when the server reports one;
                // otherwise the line keeps its default of 100.
                if (const auto width = user.fields()[std::size_t(column)].width; width > 0)
                    line.width = int(width);
                value = warehousesValue(line.warehouses);
            }
            line.text = permissionLineText(description, value);
            lines.push_back(std::move(line));
        }
    }
    return true;
}

namespace {

// The permission goes into the statement as a column name, so its shape is checked before anything
// runs. On a server error the error text, then the statement itself, then the generic message are
// shown.
bool runPermissionUpdate(Session& s, const QString& permission, const Sql& statement) {
    if (!isPermissionName(permission)) {
        s.ui().infoBox(QStringLiteral("Nombre de acceso no válido"));
        s.ui().msgBox(QStringLiteral("ERROR: No se pudo actualizar permiso"));
        return false;
    }
    sql::Result r = s.db().run(statement);
    if (!r.errorFlag()) return true;
    s.ui().infoBox(r.errorText());
    s.ui().infoBox(statement.str());
    s.ui().msgBox(QStringLiteral("ERROR: No se pudo actualizar permiso"));
    return false;
}

} // namespace

bool setPermission(Session& s, const QString& login, const QString& permission, bool granted) {
    return runPermissionUpdate(s, permission,
                               Sql("update usuarios set ")
                                   << sql::ident(permission) << "=" << sql::boolean(granted)
                                   << " where usuario=" << sql::text(login.trimmed()));
}

bool setWarehouses(Session& s, const QString& login, const QString& permission,
                   const QString& list) {
    // The list is only trimmed here; its content is checked by isWarehouseList, which this does
    // not call.
    return runPermissionUpdate(s, permission,
                               Sql("update usuarios set ")
                                   << sql::ident(permission) << "=" << sql::text(list.trimmed())
                                   << " where usuario=" << sql::text(login.trimmed()));
}

// Accepts only ASCII digits, commas and blanks, so "1, 3" passes and "1;3" or non-ASCII digits
// fail; an empty list passes.
bool isWarehouseList(const QString& list) {
    for (const QChar c : list)
        if (!(c.isDigit() && c.unicode() < 0x80) && c != u',' && c != u' ') return false;
    return true;
}

// Only the digest from passwordDigest is sent, into password_md5; the password is not trimmed, the
// login is.
bool setPassword(Session& s, const QString& login, const QString& password) {
    sql::Result r = s.db().run(Sql("update usuarios set password_md5=")
                               << sql::text(passwordDigest(password))
                               << " where usuario=" << sql::text(login.trimmed()));
    if (r.errorFlag()) {
        s.ui().alert(QStringLiteral("Error:;") + r.errorText());
        return false;
    }
    return true;
}

} // namespace common::users
