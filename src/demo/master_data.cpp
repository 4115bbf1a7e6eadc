/*
 * Writes the demo plant's master data and its customer accounts into the company's tables.
 * writeMasterData first inserts fixed rows (an adjustment type, the raw-material store, purchased
 * items, a family, operators and the logins with their permissions). It then generates mixes,
 * finished products with their formulas, cut pieces, material lines and customers from a Dice
 * seeded from the given seed, so one seed always gives the same rows. As it goes, it fills the
 * catalogue with the codes that later steps draw on. Bulk rows go through BulkInsert batches that
 * must be flushed at the end. writeAccounts builds invoices and payments from order notes already
 * stored.
 */
#include "demo/master_data.h"

#include "common/sql/sql.h"
#include "demo/dice.h"

#include <QSet>
#include <QStringList>

using sql::Sql;

namespace demo {

namespace {

// Rows go to the server in statements of this many, so a large company costs few round trips.
constexpr int kRowsPerStatement = 500;

// A multi-row insert filled row by row, sent whenever it is full.
class BulkInsert {
public:
    // head is the insert text up to and including "values ". When error is given, it receives the
    // first 40 characters of head followed by the server's message.
    BulkInsert(common::Session& s, Sql head, QString* error)
        : m_s(s), m_head(std::move(head)), m_error(error) {}
    // A row: the values already quoted through the builder, without the parentheses.
    bool add(const Sql& values) {
        // Each batch starts again from the head, so after a flush the statement is rebuilt rather
        // than added to.
        if (m_rows == 0)
            m_sql = m_head;
        else
            m_sql << ",";
        m_sql << "(" << values << ")";
        // The 500th row makes the count reach kRowsPerStatement, so the comparison fails and flush
        // sends the statement. The result of flush then becomes the result of add.
        return ++m_rows < kRowsPerStatement || flush();
    }
    // Sends the rows still pending. It must be called once after the last add, or a final partial
    // batch is never written. With nothing pending it returns true without running a statement.
    bool flush() {
        if (m_rows == 0) return true;
        // The count is reset before the statement runs, so after a failure the next add starts a
        // new statement and does not resend the failed rows.
        m_rows = 0;
        sql::Result r = m_s.db().run(m_sql);
        if (r.errorFlag()) {
            if (m_error) *m_error = m_head.str().left(40) + QStringLiteral("...: ") + r.errorText();
            return false;
        }
        return true;
    }

private:
    common::Session& m_s;
    Sql m_head;
    QString* m_error;
    Sql m_sql;
    int m_rows = 0;
};

// Runs one statement and returns true on success. On failure the error, when given, gets the
// statement's first 60 characters and the server's message.
bool run(common::Session& s, const Sql& statement, QString* error) {
    sql::Result r = s.db().run(statement);
    if (r.errorFlag() && error)
        *error = statement.str().left(60) + QStringLiteral(": ") + r.errorText();
    return !r.errorFlag();
}

// The raw materials the mixes are made of, with the share of a kilogram each may take.
struct RawMaterial {
    const char* code;
    // low and high bound the share of a kilogram, and both ends can be drawn.
    double low;
    double high;
};
// Each mix takes exactly one material from each of these four groups, drawn at random within the
// group.
constexpr RawMaterial kBase[] = {{"101000001", 0.35, 0.55}, {"101000004", 0.25, 0.45}};
constexpr RawMaterial kGrog[] = {{"101000002", 0.20, 0.35}, {"101000003", 0.15, 0.30}};
constexpr RawMaterial kExtra[] = {
    {"103000001", 0.05, 0.20}, {"103000002", 0.02, 0.06}, {"104000001", 0.01, 0.03}};
constexpr RawMaterial kBinder[] = {{"102000001", 0.02, 0.05}, {"102000002", 0.01, 0.03}};

// Picks one of 101 evenly spaced shares from low to high. For example, with 0.35..0.55 and a draw
// of 40, the share is 0.35 + 0.20*40/100 = 0.43.
double share(Dice& dice, const RawMaterial& m) {
    const int steps = 100;
    return m.low + (m.high - m.low) * dice.below(steps + 1) / steps;
}

// Shapes and sizes are drawn at random. Grades are chosen by index modulo 6, so the code expects
// six grades.
const char* const kShapes[] = {"Ladrillo recto", "Ladrillo cuña", "Ladrillo arco",
                               "Bloque",         "Placa",         "Pieza especial"};
const char* const kGrades[] = {"40% Al2O3", "45% Al2O3", "60% Al2O3",
                               "70% Al2O3", "Mg-Cr",     "sílice"};
const char* const kSizes[] = {"230x114x65", "230x114x76", "250x124x65", "300x150x75"};

// There are twelve names and eight cities, chosen by customer index. From the thirteenth customer
// on, the name gets the suffix c/12+1, so customer 12 becomes "Fundición Bío Bío 2".
const char* const kCustomerNames[] = {"Fundición Bío Bío",
                                      "Cementos del Pacífico",
                                      "Siderúrgica Austral",
                                      "Vidrios Andinos",
                                      "Celulosa Itata",
                                      "Cerámicas del Maule",
                                      "Minera Los Bronces Sur",
                                      "Termoeléctrica Coronel",
                                      "Fundiciones Talcahuano",
                                      "Cales del Norte",
                                      "Hornos Industriales Arauco",
                                      "Aceros Penco"};
const char* const kCities[] = {"Concepción", "Talcahuano",  "Coronel",     "Santiago",
                               "Rancagua",   "Antofagasta", "Los Ángeles", "Chillán"};

} // namespace

// Digits are taken from the right with weights 2 to 7, and the weights repeat after 7. The result
// is 11 minus the sum modulo 11, where 11 becomes '0' and 10 becomes 'K'. For example, 12 gives
// 2*2 + 1*3 = 7, and 11 - 7 = 4.
QChar rutCheckDigit(qint64 number) {
    int sum = 0;
    int factor = 2;
    for (qint64 n = number; n > 0; n /= 10) {
        sum += static_cast<int>(n % 10) * factor;
        factor = factor == 7 ? 2 : factor + 1;
    }
    const int digit = 11 - sum % 11;
    if (digit == 11) return u'0';
    if (digit == 10) return u'K';
    return QChar(u'0' + digit);
}

// Returns false at the first failed statement, with error set. Rows written before that point
// stay, since this function opens no transaction. The catalogue's mixtures, products and customers
// are replaced, not added to.
bool writeMasterData(common::Session& s, const PlantPlan& plan, quint64 seed,
                     PlantCatalogue& catalogue, QString* error) {
    // The seed is mixed with a fixed constant, so the same seed always draws the same master data.
    Dice dice(seed ^ 0x6D61737465724441ULL);

    // Purchases need an adjustment type of their own; the raw-material store, a fibre bought in
    // euros, the mixing activity and the family of the mixes complete the plant.
    if (!run(s,
             "insert into tablas (tipo_tabla, codigo_tab, codi_tabla, nombre_tab, valor_tab) "
             "values ('5',0,'E','Ingreso por compra',0)",
             error) ||
        !run(s,
             "insert into bodegas (numero_bod, nombre_bod, l_activo, l_pedidos, l_vales, "
             "l_ctrl_calidad, l_posiciones, categoria, l_autoinventario_prd, "
             "l_autoinventario_ins) values (6,'Bodega Materias Primas',1,0,0,0,1,'',0,1)",
             error) ||
        !run(s,
             "insert into prodcmp (codi_prod, desc_prod, unid_med, impuesto, moneda, "
             "prec_comp, cuenta, l_activo, codigo_origen, l_ctrl_stk) values "
             "('104000001','Fibra cerámica 128 kg/m3','KG',1,3,'6,40',110,1,'I',1),"
             "('901000002','Mezclado en amasadora','HR',0,3,'  0.3500',0,1,'',0)",
             error) ||
        !run(s,
             "insert ignore into familias (codi_familia, codi_subfamilia, descripcion, "
             "tipo_estado, codi_espejo, codi_espejo_insumos, tipo_formato) values "
             "('1','02','Mezclas preparadas','','','','')",
             error) ||
        !run(s,
             "insert into operario (codi_oper, nom_oper, tipo_oper, codi_grupo, ope_activo) "
             "values (4,'Luis Sandoval','O',9,1),(5,'Rosa Fuentealba','O',9,1),"
             "(6,'Andrés Vergara','O',9,1),(7,'Camila Riquelme','O',9,1)",
             error))
        return false;

    // The plant's people: a supervisor with every permission, and one login per trade with only
    // what that trade does. The blind counter counts inventories without seeing the balances.
    if (!run(s,
             "insert into usuarios (usuario, nombre, mail, password_md5, l_activo, "
             "l_full_accesos, acc_sistema_orvan, acc_mail_transfer_bod, "
             "acc_mail_notas_pedidos, acc_mail_pedido_cumplido) values "
             "('supervisor','Supervisora de Planta','supervisor@orvan.test',md5('demo1234'),"
             "1,1,1,1,1,1)",
             error) ||
        !run(s,
             "insert into usuarios set usuario='ventas', nombre='Ejecutiva de Ventas', "
             "mail='ventas.planta@orvan.test', password_md5=md5('demo1234'), l_activo=1, "
             "acc_sistema_orvan=1, acc_sistema_ventas2=1, acc_ver_productos=1, "
             "acc_ver_notas_pedidos=1, acc_add_notas_pedidos=1, acc_enviar_nota_pedido=1, "
             "acc_add_cambios_pedidos=1, acc_del_cambios_pedidos=1, "
             "acc_ventas_pedido_cumplido=1, acc_ver_ctasctes=1, acc_ver_condvtas=1, "
             "acc_mail_fechas_produc=1, acc_mail_pedido_cumplido=1, acc_mail_asignaciones=1, "
             "acc_ver_transferencias=1",
             error) ||
        !run(s,
             "insert into usuarios set usuario='produccion', nombre='Jefe de Producción', "
             "mail='produccion@orvan.test', password_md5=md5('demo1234'), l_activo=1, "
             "acc_sistema_orvan=1, acc_sistema_vales=1, acc_ver_productos=1, "
             "acc_ver_insumos=1, acc_ver_formulas=1, acc_ver_notas_pedidos=1, "
             "acc_enviar_fechas_prod=1, acc_conf_cambios_pedidos=1, "
             "acc_produc_pedido_cumplido=1, acc_conf_formulas_pedidos=1, acc_ver=1, "
             "acc_ingreso=1, acc_confirma=1, acc_ver_ordenes_produccion=1, "
             "acc_add_ordenes_produccion=1, acc_ver_programas_produccion=1, "
             "acc_add_programas_produccion=1, acc_ver_transferencias=1, "
             "acc_add_transferencias='2', acc_mail_notas_pedidos=1, "
             "acc_mail_cambios_pedidos=1",
             error) ||
        !run(s,
             "insert into usuarios set usuario='bodega', nombre='Encargado de Bodegas', "
             "mail='bodegas@orvan.test', password_md5=md5('demo1234'), l_activo=1, "
             "acc_sistema_orvan=1, acc_ver_productos=1, acc_ver_insumos=1, "
             "acc_ver_transferencias=1, acc_add_transferencias='1,2,3,4,6', "
             "acc_conf_transferencias='1,2,3,4,6', acc_ver_toma_inventario='1,2,3,4,6', "
             "acc_add_toma_inventario='1,2,3,4,6', acc_add_ajustes_stk='1,2,3,4,6', "
             "acc_conf_mov_stock=1, acc_mail_aviso_transfer='1,2,3,6'",
             error) ||
        !run(s,
             "insert into usuarios set usuario='contador', nombre='Contador de Inventario', "
             "mail='', password_md5=md5('demo1234'), l_activo=1, acc_sistema_orvan=1, "
             "acc_ver_toma_inventario='1,2,3,6'",
             error) ||
        !run(s,
             "update usuarios set acc_add_transferencias='1,2,3,4,5,6', "
             "acc_conf_transferencias='1,2,3,4,5,6', acc_ver_toma_inventario='1,2,3,4,5,6', "
             "acc_add_toma_inventario='1,2,3,4,5,6', acc_add_ajustes_stk='1,2,3,4,5,6' "
             "where usuario='demo'",
             error))
        return false;

    // Mixes: a clay base, grog, an extra for the grade and a binder, per kilogram; pressed from
    // them, finished products with a standard formula and often one or two alternatives.
    catalogue.mixtures.clear();
    // Every prodvtas row goes through this one batch, whether it is a mix, a finished product or a
    // cut piece.
    BulkInsert products(s,
                        "insert into prodvtas (codi_prod, codi_form, desc_prod, desc_form, "
                        "unid_med, cantidad, moneda, cuenta, impuesto, peso, codi_form_rel, "
                        "l_activo, l_vigente, l_ctrl_stk) values ",
                        error);
    BulkInsert formulas(s,
                        "insert into formulas (prd_sale, prd_buy, tipo_prd, codi_form, consumo, "
                        "orden) values ",
                        error);
    // A formula key is the product code followed by its three-character formula code, which is
    // three blanks for the standard formula. Here 'P' is given for a mix or brick made in the
    // plant and 'I' for every other input.
    auto formulaRow = [&](const QString& key, const QString& buy, const char* type,
                          double consumption, int order) {
        return formulas.add(Sql() << sql::text(key) << "," << sql::text(buy) << ","
                                  << sql::text(QString::fromLatin1(type)) << ",''," << consumption
                                  << "," << order);
    };
    for (int m = 0; m < plan.mixtures; ++m) {
        PlantMixture mix;
        // The index is added to 1000 and padded to four digits, so m = 7 gives the code 102011007.
        mix.code = QStringLiteral("10201%1").arg(1000 + m, 4, 10, QLatin1Char('0'));
        const RawMaterial& base = kBase[dice.below(2)];
        const RawMaterial& grog = kGrog[dice.below(2)];
        const RawMaterial& extra = kExtra[dice.below(3)];
        const RawMaterial& binder = kBinder[dice.below(2)];
        // The four shares are drawn independently, so they need not add up to one kilogram.
        for (const RawMaterial* r : {&base, &grog, &extra, &binder})
            mix.inputs.emplace_back(QString::fromLatin1(r->code), share(dice, *r));
        const QString grade = QString::fromUtf8(kGrades[m % 6]);
        // A mix is stored as a sales product with the blank formula code, the unit KG, and the
        // standard formula marked current.
        if (!products.add(Sql() << sql::text(mix.code) << ",'   ',"
                                << sql::text(QStringLiteral("Mezcla %1 M%2").arg(grade).arg(m + 1))
                                << ",'Fórmula estándar','KG',1,1,320,'1',1,'---',1,1,1"))
            return false;
        int order = 1;
        for (const auto& [input, perKg] : mix.inputs)
            if (!formulaRow(mix.code + QStringLiteral("   "), input, "I", perKg, order++))
                return false;
        // After its raw materials, each mix takes 0.002 of the mixing activity per kilogram, at
        // the next order number.
        if (!formulaRow(mix.code + QStringLiteral("   "), QStringLiteral("901000002"), "I", 0.002,
                        order))
            return false;
        catalogue.mixtures.push_back(std::move(mix));
    }

    catalogue.products.clear();
    // Collects each material line that is used, so each line is written once after the batches are
    // flushed.
    QSet<QString> materials;
    for (int p = 0; p < plan.products; ++p) {
        // Products are split into lines of 9000. The line is p/9000+1 in two digits, and the
        // number is 1000+p%9000. For example, p = 9005 gives 101 + 02 + 1005 = 101021005.
        const QString material = QStringLiteral("%1").arg(1 + p / 9000, 2, 10, QLatin1Char('0'));
        materials.insert(material);
        const QString fullCode =
            QStringLiteral("101") + material + QStringLiteral("%1").arg(1000 + p % 9000);
        const QString name =
            QStringLiteral("%1 %2 %3")
                .arg(QString::fromUtf8(kShapes[dice.below(6)]), QString::fromUtf8(kGrades[p % 6]),
                     QString::fromLatin1(kSizes[dice.below(4)]));
        // Half the products get one formula, and the other half split evenly between three and
        // two, so the average is 1.75 formulas per product.
        const int formulaCount = dice.chance(50) ? (dice.chance(50) ? 3 : 2) : 1;
        for (int f = 0; f < formulaCount; ++f) {
            PlantProduct product;
            product.code = fullCode;
            // The standard formula has an empty code here and is stored as three blanks.
            // Alternatives are numbered A01, A02.
            product.formula =
                f == 0 ? QString() : QStringLiteral("A%1").arg(f, 2, 10, QLatin1Char('0'));
            // The mix keeps the product's index modulo 6 and steps by a random multiple of six,
            // wrapping at the mix count. With 12 mixes, p = 8 picks mix 2 or mix 8. When the count
            // is a multiple of six, the mix has the product's grade.
            product.mixture =
                catalogue
                    .mixtures[static_cast<size_t>((p % 6 + 6 * dice.below(plan.mixtures / 6 + 1)) %
                                                  plan.mixtures)]
                    .code;
            // The product uses 3.0 to 4.2 kilograms of mix per unit, in steps of 0.1. The same
            // value goes into the product's weight column.
            product.mixturePerUnit = 3.0 + dice.below(13) / 10.0;
            const QString formulaName = f == 0 ? QStringLiteral("Fórmula estándar")
                                               : QStringLiteral("Fórmula alternativa %1").arg(f);
            // Only the standard formula row is marked current. Alternatives are stored with
            // l_vigente 0.
            if (!products.add(Sql() << sql::text(product.code) << ","
                                    << sql::text(f == 0 ? QStringLiteral("   ") : product.formula)
                                    << "," << sql::text(name) << "," << sql::text(formulaName)
                                    << ",'UN',1,1,310,'1'," << product.mixturePerUnit << ",'---',1,"
                                    << (f == 0 ? 1 : 0) << ",1"))
                return false;
            const QString key = product.code + (f == 0 ? QStringLiteral("   ") : product.formula);
            // Each finished formula uses its mix at the per-unit weight first, then four fixed
            // inputs at orders 2 to 5.
            if (!formulaRow(key, product.mixture, "P", product.mixturePerUnit, 1) ||
                !formulaRow(key, QStringLiteral("200000001"), "I", 0.002, 2) ||
                !formulaRow(key, QStringLiteral("200000002"), "I", 0.01, 3) ||
                !formulaRow(key, QStringLiteral("901000001"), "I", 1, 4) ||
                !formulaRow(key, QStringLiteral("902000002"), "I", 1, 5))
                return false;
            catalogue.products.push_back(product);
        }
    }
    // Pieces cut from a finished brick: a third level of formula, made by an outside service too.
    materials.insert(QStringLiteral("99"));
    // The first three catalogue entries are checked, and only those that are standard formulas
    // become cut pieces. Alternatives are skipped, not replaced, so there may be one to three
    // pieces.
    for (int c = 0; c < std::min<int>(3, static_cast<int>(catalogue.products.size())); ++c) {
        const PlantProduct& brick = catalogue.products[static_cast<std::size_t>(c)];
        if (!brick.formula.isEmpty()) continue;
        const QString code = QStringLiteral("10199%1").arg(1000 + c);
        catalogue.cutPieces.push_back({code, brick.code});
        // A cut piece weighs 0.8 of its brick. Its formula uses one brick and 0.5 of item
        // 901000001.
        if (!products.add(Sql() << sql::text(code) << ",'   ',"
                                << sql::text(QStringLiteral("Pieza cortada %1").arg(c + 1))
                                << ",'Fórmula estándar','UN',1,1,310,'1',"
                                << brick.mixturePerUnit * 0.8 << ",'---',1,1,1") ||
            !formulaRow(code + QStringLiteral("   "), brick.code, "P", 1, 1) ||
            !formulaRow(code + QStringLiteral("   "), QStringLiteral("901000001"), "I", 0.5, 2))
            return false;
    }
    // The cutting service is a purchased item, so it goes straight into prodcmp instead of through
    // the batches.
    if (!run(s,
             "insert into prodcmp (codi_prod, desc_prod, unid_med, impuesto, moneda, "
             "prec_comp, cuenta, l_activo, codigo_origen, l_ctrl_stk) values "
             "('104000002','Servicio de corte por terceros','UN',1,1,'450',120,1,'N',0)",
             error))
        return false;
    // Both batches are flushed only after every row has been added. The material lines are written
    // only after that.
    if (!products.flush() || !formulas.flush()) return false;
    // insert ignore leaves a line that already exists as it is, so running this twice does not
    // fail on these rows.
    for (const QString& material : std::as_const(materials))
        if (!run(s,
                 Sql("insert ignore into tipo_material (codi_familia, codi_subfamilia, "
                     "codi_material, descripcion) values ('1','01',")
                     << sql::text(material) << "," << sql::text(QStringLiteral("Línea ") + material)
                     << ")",
                 error))
            return false;

    // Customers: one RUT each, with its check digit; the demo's own customer stays.
    catalogue.customers = {QStringLiteral("76123456-0")};
    BulkInsert customers(s,
                         "insert into cliente (numero_cl, digito_cl, rut_cl, sucur_cl, nombre_cl, "
                         "giro_cl, direcc_cl, comuna_cl, ciudad_cl, email_cl, cta_cont, "
                         "c_condvta, lim_credit, n_nivel, c_vendedor, l_activo) values ",
                         error);
    for (int c = 0; c < plan.customers; ++c) {
        // Numbers step by 7919 from 77000000, so customer 0 is 77000000 and customer 1 is
        // 77007919. Each customer gets a different number.
        const qint64 number = 77000000 + 7919LL * c;
        const QString rut = QString::number(number) + u'-' + rutCheckDigit(number);
        const QString name = QString::fromUtf8(kCustomerNames[c % 12]) +
                             (c < 12 ? QString() : QStringLiteral(" %1").arg(c / 12 + 1));
        const QString city = QString::fromUtf8(kCities[c % 8]);
        // Customers cycle through three levels. Level 0 gets condition 001 with a limit of
        // 3,000,000, level 1 gets 030 with 6,000,000, and level 2 gets 060 with 9,000,000. The
        // level is also stored in n_nivel.
        const char* const conditions[] = {"001", "030", "060"};
        const int level = c % 3;
        if (!customers.add(Sql() << sql::text(QString::number(number)) << ","
                                 << sql::text(QString(rutCheckDigit(number))) << ","
                                 << sql::text(rut) << ",''," << sql::text(name) << ",'Industria',"
                                 << sql::text(QStringLiteral("Av. Industrial %1").arg(100 + c))
                                 << "," << sql::text(city) << "," << sql::text(city) << ","
                                 << sql::text(QStringLiteral("compras%1@cliente.test").arg(c + 1))
                                 << ",110," << sql::text(QString::fromLatin1(conditions[level]))
                                 << "," << (level + 1) * 3000000 << "," << level << ",'01',1"))
            return false;
        // The catalogue keeps the RUT as number, dash and digit, the same text as rut_cl.
        catalogue.customers.push_back(rut);
    }
    if (!customers.flush()) return false;
    // After all rows are written, every catalogue RUT, including the demo's own, is padded on the
    // left with blanks to ten characters. Eight-digit RUTs are already ten characters and stay as
    // they are.
    for (QString& rut : catalogue.customers)
        rut = rut.rightJustified(10);

    // The laboratory's second test: the chemistry of every mix.
    return run(s,
               "insert into ensayos_configuracion set codi_ensayo='QUI', "
               "desc_ensayo='Análisis químico', desc_medicion_1='Alúmina Al2O3', "
               "desc_unidmed_1='%', cant_enteros_1=2, cant_decimales_1=1, "
               "desc_medicion_2='Óxido férrico Fe2O3', desc_unidmed_2='%', cant_enteros_2=1, "
               "cant_decimales_2=2, desc_medicion_3='Humedad', desc_unidmed_3='%', "
               "cant_enteros_3=2, cant_decimales_3=1",
               error);
}

// Builds the customer accounts from the order notes already stored. The five statements run in
// order, and each reads rows written by the ones before it. It stops at the first failure, with
// error set.
bool writeAccounts(common::Session& s, const QDate& end, QString* error) {
    // Invoices at 1.45 times the cost of what was asked, due after the customer's days of credit.
    Sql invoices(
        "insert into ctacte_doc_cli (rut, sucursal, t_docum, n_docum, f_emision, "
        "f_vencim, n_importe, c_estado, l_consaldo) select trim(c.rut), '', 'F', "
        "100000 + c.n_pedido, c.f_emision + interval 35 day, c.f_emision + interval "
        "(35 + ifnull(v.n_dias, 30)) day, round(sum(i.solicitado * p.costo_cst * 1.45)), "
        "'2', 1 from pedidoc c join pedidoi i on i.n_pedido=c.n_pedido join prodvtas p "
        "on p.codi_prod=i.codi_prod and p.codi_form=i.codi_form left join cliente k on "
        "k.rut_cl=trim(c.rut) and k.sucur_cl='' left join condvtas v on "
        "v.c_condvta=k.c_condvta where c.c_estado='5' and c.f_emision + interval 35 day <= ");
    // Invoice n is note number + 100000. It is issued 35 days after the note and falls due after
    // the condition's n_dias, or 30 when no customer or condition matches. A note issued on day 0
    // is invoiced on day 35 and, with 30 days, due on day 65. Only invoices issued by the end date
    // are written.
    invoices << sql::date(end) << " group by c.n_pedido";
    // The payment's lapse by the note's last digit: 0-2 five days early, 3-6 on the day, 7-8
    // twenty days late, 9 half of it ten days late.
    const char lapse[] = "(case when mod(n_docum,10)<3 then -5 when mod(n_docum,10)<7 then 0 "
                         "when mod(n_docum,10)<9 then 20 else 10 end)";
    // Payment n is invoice number + 100000, so it is 200000 or more. Invoice 100123 ends in 3, so
    // it is paid in full on its due date. A payment whose date falls after the end is not written,
    // and that invoice stays unpaid.
    Sql payments("insert into ctacte_doc_cli (rut, sucursal, t_docum, n_docum, f_emision, "
                 "f_vencim, n_importe, c_estado, l_consaldo) select rut, '', 'P', n_docum + "
                 "100000, f_vencim + interval ");
    payments << lapse
             << " day, null, if(mod(n_docum,10)=9, round(n_importe/2), n_importe), '2', 0 "
                "from ctacte_doc_cli where t_docum='F' and n_docum>=100000 and f_vencim + "
                "interval "
             << lapse << " day <= " << sql::date(end);
    // Each payment is applied to its invoice, found by subtracting 100000 from the payment number.
    Sql applied("insert into ctacte_apl_cli (t_docum, n_docum, t_docum_rel, n_docum_rel, rut, "
                "sucursal, n_importe) select 'P', n_docum, 'F', n_docum - 100000, rut, '', "
                "n_importe from ctacte_doc_cli where t_docum='P' and n_docum>=200000");
    // The value kind follows the payment number modulo 4. So 200000 is CH, 200001 is TR, 200002 is
    // EF and 200003 is CF. The value date is the payment date.
    Sql values("insert into ctacte_pag_cli (n_docum, t_valor, f_cheque) select n_docum, "
               "elt(1 + mod(n_docum, 4), 'CH', 'TR', 'EF', 'CF'), f_emision from ctacte_doc_cli "
               "where t_docum='P' and n_docum>=200000");
    // An invoice is marked as having no balance only when its payment equals its amount. The half
    // payments of invoices ending in 9 leave those invoices open.
    Sql settled("update ctacte_doc_cli f join ctacte_doc_cli p on p.t_docum='P' and "
                "p.n_docum=f.n_docum + 100000 set f.l_consaldo=0 where f.t_docum='F' and "
                "p.n_importe=f.n_importe");
    // The && operators keep the order and stop at the first failed statement. Rows already written
    // stay.
    return run(s, invoices, error) && run(s, payments, error) && run(s, applied, error) &&
           run(s, values, error) && run(s, settled, error);
}

} // namespace demo
