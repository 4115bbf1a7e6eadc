#include "production/services/vouchers.h"

#include "stock/ledger/ledger.h"
#include "support/db_fixture.h"

using namespace production;
using sql::Sql;

namespace {

// LAD000001/001 (LADRILLO) consumes 0.5 ARENA and 2 AGUA a unit and needs the activity PRENSADO;
// BLO000001/001 consumes 0.3333 ARENA and 0.25 of the sub-product MEZ000001/001; PRE000001/001
// and SAI010001/001 hold only the activity; ROT000001/001 uses an inactive input and
// DES000001/001 a sub-product no longer active. Warehouse 1 holds 100 ARENA, 500 AGUA and 10
// MEZCLA; warehouse 2 holds 7 ARENA. Operators 11 and 12 are of group 2, 13 of group 3, 14 of
// group 7 (no price); PRENSADO "CAL" pays 1.5 to group 2 and 2.25 to group 3.
class Vouchers : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        session->user.codEmpresa = testsupport::scratchCompany().code;
        session->user.codUsuario = QStringLiteral("op_uno");
        for (const char* t :
             {"prodvtas", "prodcmp", "formulas", "operario", "unidmed", "bodegas", "stock_bodegas",
              "mov_stock", "vales", "vales_pendientes_bod", "vales_pendientes_cab",
              "vales_pendientes_itm", "paramet", "usuarios", "nombre_accesos"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        exec("insert into paramet (num_vales) values (100)");
        exec("insert into nombre_accesos (cod_acceso, des_acceso, l_activo) values "
             "('acc_ingreso','Ingresar vales',1)");
        exec("insert into usuarios (usuario, acc_ingreso) values ('op_uno',1),('op_dos',0)");
        exec("insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med, l_activo) values "
             "('LAD000001','001','LADRILLO','UN',1),('BLO000001','001','BLOQUE','UN',1),"
             "('MEZ000001','001','MEZCLA','KG',1),('PRE000001','001','SOLO LABOR','UN',1),"
             "('SAI010001','001','SERVICIO','UN',1),('ROT000001','001','ROTO','UN',1),"
             "('DES000001','001','DESUSO','UN',1),('VIE000001','001','VIEJO','UN',0)");
        exec("insert into prodcmp (codi_prod, desc_prod, unid_med, l_activo) values "
             "('101000001','ARENA','KG',1),('102000001','AGUA','LT',1),"
             "('901000001','PRENSADO','HR',1),('103000001','CAL VIVA','KG',0)");
        exec("insert into formulas (prd_sale, prd_buy, tipo_prd, codi_form, consumo, orden) values "
             "('LAD000001001','101000001','I','',0.5,1),('LAD000001001','102000001','I','',2,2),"
             "('LAD000001001','901000001','I','',1,3),"
             "('BLO000001001','101000001','I','',0.3333,1),"
             "('BLO000001001','MEZ000001','P','001',0.25,2),"
             "('BLO000001001','901000001','I','',1,3),"
             "('PRE000001001','901000001','I','',1,1),('SAI010001001','901000001','I','',1,1),"
             "('ROT000001001','103000001','I','',1,1),('DES000001001','VIE000001','P','001',1,1)");
        exec("insert into bodegas (numero_bod, nombre_bod, l_activo, l_vales) values "
             "(1,'PLANTA',1,1),(2,'ANEXO',1,1)");
        exec("insert into operario (codi_oper, nom_oper, tipo_oper, codi_grupo, ope_activo) values "
             "(11,'JUAN PEREZ  ','O',2,1),(12,'ANA SOTO','O',2,1),(13,'LUIS ROJAS','O',3,1),"
             "(14,'EVA DIAZ','O',7,1)");
        exec("insert into unidmed (codi_prod, codi_unid, desc_unid, prec_unid) values "
             "('901000001','CAL','CALIBRE',0),('901000001','CAL  2','',1.5),"
             "('901000001','CAL  3','',2.25)");
        ASSERT_TRUE(stock::recordStockChanges(
            *session, {change(1, stock::Item::input(QStringLiteral("101000001")), 100),
                       change(1, stock::Item::input(QStringLiteral("102000001")), 500),
                       change(1, stock::Item::product(QStringLiteral("MEZ000001"),
                                                      QStringLiteral("001")),
                              10),
                       change(2, stock::Item::input(QStringLiteral("101000001")), 7)}));
    }

    static stock::StockChange change(int warehouse, const stock::Item& item, double quantity) {
        stock::StockChange c;
        c.warehouse = warehouse;
        c.item = item;
        c.quantity = quantity;
        c.docType = QStringLiteral("A");
        c.docNumber = 1;
        c.docDate = QDate(2026, 3, 1);
        return c;
    }

    static VoucherActivity activity(std::vector<int> operators, const char* start = "08:00",
                                    const char* end = "12:00") {
        VoucherActivity a;
        a.activity = QStringLiteral("901000001");
        a.perUnit = 1;
        a.operators = std::move(operators);
        a.specification = QStringLiteral("CAL");
        a.start = QString::fromLatin1(start);
        a.end = QString::fromLatin1(end);
        return a;
    }

    static VoucherItem item(const QString& product, double quantity,
                            std::vector<VoucherActivity> activities = {}) {
        VoucherItem i;
        i.product = product;
        i.formula = QStringLiteral("001");
        i.quantity = quantity;
        i.date = QDate(2026, 3, 14);
        i.activities = std::move(activities);
        return i;
    }

    qint64 count(const Sql& q) { return db().run(q).value(1).toInt(); }
    double number(const Sql& q) { return db().run(q).value(1).toDouble(); }
    double balance(int warehouse, const QString& type, const QString& code,
                   const QString& formula = QString()) {
        return number(Sql("select ifnull(sum(stock),0) from stock_bodegas where numero_bod=")
                      << warehouse << " and tipo_prd=" << sql::text(type)
                      << " and codi_prod=" << sql::text(code)
                      << " and codi_form=" << sql::text(formula));
    }
};

TEST_F(Vouchers, OperatorCaptionAndTimes) {
    EXPECT_EQ(operatorCaption({}), QString());
    EXPECT_EQ(operatorCaption({QStringLiteral(" JUAN PEREZ  ")}), QStringLiteral("JUAN PEREZ"));
    EXPECT_EQ(operatorCaption({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}),
              QStringLiteral("VARIOS (3)"));

    const struct {
        const char* time;
        bool valid;
    } times[] = {{"00:00", true}, {"23:59", true}, {"08:30", true},  {"24:00", false},
                 {"12:60", false}, {"8:00", false}, {"08:000", false}, {"08.00", false},
                 {"  :  ", false}, {"ab:cd", false}, {"", false}};
    for (const auto& t : times)
        EXPECT_EQ(validVoucherTime(QString::fromLatin1(t.time)), t.valid) << t.time;
}

TEST_F(Vouchers, ActivityIsCompleteWithOperatorsAndBothTimes) {
    const struct {
        std::vector<int> operators;
        const char* start;
        const char* end;
        bool complete;
    } cases[] = {{{11}, "08:00", "12:00", true},
                 {{}, "08:00", "12:00", false},
                 {{11, 12}, "", "12:00", false},
                 {{11}, "08:00", "  :  ", false}};
    for (const auto& c : cases) {
        const VoucherActivity a = activity(c.operators, c.start, c.end);
        EXPECT_EQ(a.complete(), c.complete) << c.start << " " << c.end;
    }
}

TEST_F(Vouchers, FormulaCheckNeedsRowsAndActiveElements) {
    const struct {
        const char* product;
        bool ok;
    } cases[] = {{"LAD000001", true},  {"BLO000001", true},  {"PRE000001", true},
                 {"ROT000001", false}, {"DES000001", false}, {"NOP000001", false}};
    for (const auto& c : cases)
        EXPECT_EQ(VERIFICAFORMULA(*session, QString::fromLatin1(c.product), QStringLiteral("001")),
                  c.ok)
            << c.product;
}

TEST_F(Vouchers, RequirementsOfSeveralRowsInOneStatement) {
    const std::vector<VoucherItem> items = {item(QStringLiteral("LAD000001"), 12),
                                            item(QStringLiteral("BLO000001"), 3)};
    bool ok = false;
    INSUMOS(*session, 1, items, &ok); // resolves where the catalogues live, once a session
    const quint64 before = db().statementCount();
    auto reqs = INSUMOS(*session, 1, items, &ok);
    EXPECT_EQ(db().statementCount() - before, 1u);
    ASSERT_TRUE(ok);
    ASSERT_EQ(reqs.size(), 3u); // the activity is left out
    // Sorted by description; ARENA: 0.5 x 12 + 0.3333 x 3 rounded to 4 decimals.
    EXPECT_EQ(reqs[0].description, QStringLiteral("AGUA"));
    EXPECT_DOUBLE_EQ(reqs[0].required, 24);
    EXPECT_DOUBLE_EQ(reqs[0].balance, 500);
    EXPECT_EQ(reqs[1].code, QStringLiteral("101000001"));
    EXPECT_EQ(reqs[1].type, QStringLiteral("I"));
    EXPECT_EQ(reqs[1].formula, QString());
    EXPECT_NEAR(reqs[1].required, 6.9999, 1e-9);
    EXPECT_EQ(reqs[2].type, QStringLiteral("P"));
    EXPECT_EQ(reqs[2].formula, QStringLiteral("001"));
    EXPECT_EQ(reqs[2].unit, QStringLiteral("KG"));
    EXPECT_DOUBLE_EQ(reqs[2].required, 0.75);
    EXPECT_DOUBLE_EQ(reqs[2].balance, 10);
    EXPECT_DOUBLE_EQ(reqs[2].missing(), 0);

    // Another warehouse: its own balances, and what it lacks.
    reqs = INSUMOS(*session, 2, {items[0]}, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_DOUBLE_EQ(reqs[0].balance, 0);
    EXPECT_DOUBLE_EQ(reqs[0].missing(), 24);
    EXPECT_DOUBLE_EQ(reqs[1].balance, 7);
    EXPECT_DOUBLE_EQ(reqs[1].missing(), 0);

    // No warehouse: nothing, and nothing asked of the server.
    const quint64 quiet = db().statementCount();
    EXPECT_TRUE(INSUMOS(*session, 0, items, &ok).empty());
    EXPECT_TRUE(ok);
    EXPECT_EQ(db().statementCount(), quiet);
}

} // namespace
