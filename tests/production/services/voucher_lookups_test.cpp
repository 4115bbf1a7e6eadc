/*
 * Checks the lookups used while filling production vouchers: product search by words, quantity
 * suggestions limited by warehouse stock, the activities of voucher rows, operators and
 * specifications for an activity, and stock per warehouse here and in other companies. Several
 * tests count database statements around a single call to show the work takes one or two
 * statements however many rows are asked about. The fixture fills products, formulas, warehouses
 * and stock. The one test that reads other schemas creates and drops them itself.
 */
#include "production/services/voucher_lookups.h"

#include "common/services/data_source.h"
#include "support/db_fixture.h"

using namespace production;
using sql::Sql;

namespace {

// Turns UTF-8 literals into a QStringList so expected keys, names and specifications compare
// directly.
QStringList texts(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* i : items)
        out << QString::fromUtf8(i);
    return out;
}

// Bricks made in warehouse 1: LAD000001/001 takes 0.5 of ARENA, 2 of AGUA and the sub-product
// MEZ000001/001 (0.3), plus the activity PRENSADO, which is never a limit; LAD000001/002 takes
// only ARENA; TEJ000001/001 holds only the activity.
class VoucherLookups : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        session->user.codEmpresa = testsupport::scratchCompany().code;
        session->user.codUsuario = QStringLiteral("vl_user");
        // The data-source map is read once per session; counts below are of the work itself.
        common::DB_ORIGEN(*session, session->user.codEmpresa, QStringLiteral("*"));
        for (const char* t : {"prodvtas", "prodcmp", "formulas", "stock_bodegas", "bodegas",
                              "vales", "operario", "unidmed"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        // LAD000009 is inactive and LAX000001 has an underscore in its name; both serve the search
        // cases.
        exec("insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med, l_activo) values "
             "('LAD000001','001','LADRILLO ROJO 10%','UN',1),"
             "('LAD000001','002','LADRILLO ROJO 10%','UN',1),"
             "('MUR000001','001','MURO DE LADRILLO ROJO','M2',1),"
             "('LAD000009','001','LADRILLO ROJO VIEJO','UN',0),"
             "('LAX000001','001','LADRILLO_AZUL','UN',1),"
             "('TEJ000001','001','TEJA','UN',1),"
             "('MEZ000001','001','MEZCLA','KG',1)");
        exec("insert into prodcmp (codi_prod, desc_prod, unid_med) values "
             "('101000001','ARENA','KG'),('102000001','AGUA','LT'),('901000001','PRENSADO','HR')");
        exec("insert into formulas (prd_sale, prd_buy, tipo_prd, codi_form, consumo, orden) values "
             "('LAD000001001','101000001','I','',0.5,1),"
             "('LAD000001001','102000001','I','',2,2),"
             "('LAD000001001','MEZ000001','P','001',0.3,3),"
             "('LAD000001001','901000001','I','',1.5,4),"
             "('LAD000001002','101000001','I','',0.5,1),"
             "('TEJ000001001','901000001','I','',1,1)");
        exec("insert into bodegas (numero_bod, nombre_bod, l_activo, l_vales) values "
             "(1,'Planta',1,1),(2,'Central',1,0),(3,'Cerrada',0,1),(4,'Patio',1,0)");
        // 7 units of ARENA make 14; 25 of AGUA make 12.5; 4 of MEZCLA make 13.3333.
        exec("insert into stock_bodegas values (1,'I','101000001','',7),(1,'I','102000001','',25),"
             "(1,'P','MEZ000001','001',4),(2,'I','101000001','',30),(4,'I','101000001','',-2)");
    }
    // Splits each 12-character key into the 9-character code and the formula after it, leaving the
    // other fields empty and the flag true.
    std::vector<VoucherProduct> products(const QStringList& keys) {
        std::vector<VoucherProduct> out;
        for (const QString& k : keys)
            out.push_back({k.left(9), k.mid(9), QString(), QString(), true});
        return out;
    }
};

TEST_F(VoucherLookups, SearchNeedsEveryWordAndPutsBeginningsFirst) {
    // The brick made last in voucher 8 comes before its other formula.
    exec("insert into vales (nume_folio, codi_prod, codi_form) values (5,'LAD000001','001'),"
         "(8,'LAD000001','002')");
    // "R" matches any active description containing it. "VIEJO" finds nothing because LAD000009 is
    // inactive. The quote in "l'adrillo" gives an empty result, not a failure, since found must
    // still have a value.
    const struct {
        const char* text;
        std::initializer_list<const char*> keys;
    } cases[] = {
        {"rojo ladrillo", {"LAD000001002", "LAD000001001", "MUR000001001"}}, // all words, any order
        {"LADRILLO R", {"LAD000001002", "LAD000001001", "LAX000001001", "MUR000001001"}},
        {"MURO ROJO", {"MUR000001001"}},
        {"10%", {"LAD000001002", "LAD000001001"}}, // a typed % matches itself
        {"LLO_", {"LAX000001001"}},                // and so does _
        {"VIEJO", {}},                             // inactive
        {"l'adrillo", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto found = searchVoucherProducts(*session, QString::fromUtf8(c.text));
        ASSERT_TRUE(found.has_value());
        QStringList keys;
        for (const VoucherProduct& p : *found)
            keys << p.code + p.formula;
        EXPECT_EQ(keys, texts(c.keys));
    }
    // A text that begins a description puts it first, ahead of the alphabet.
    exec("insert into prodvtas (codi_prod, codi_form, desc_prod, l_activo) values "
         "('AAA000001','001','A MURO BAJO',1)");
    // AAA000001 sorts before MUR000001 by code, yet MUR comes first because MURO begins its
    // description and not AAA's.
    const auto walls = searchVoucherProducts(*session, QStringLiteral("MURO"));
    ASSERT_TRUE(walls.has_value());
    ASSERT_EQ(walls->size(), 2U);
    EXPECT_EQ(walls->front().code, QStringLiteral("MUR000001"));
    EXPECT_EQ(walls->front().description, QStringLiteral("MURO DE LADRILLO ROJO"));
    EXPECT_EQ(walls->front().unit, QStringLiteral("M2"));
}

TEST_F(VoucherLookups, SuggestedQuantityIsWhatTheScarcestRequirementAllows) {
    // NOE000001001 is not a product at all.
    const QStringList keys =
        texts({"LAD000001001", "LAD000001002", "TEJ000001001", "NOE000001001"});
    // For warehouse 1 and LAD000001/001: ARENA 7 ÷ 0.5 = 14, AGUA 25 ÷ 2 = 12.5 and MEZCLA 4 ÷ 0.3
    // = 13.3333, so 12.5 wins, shown as 12 without decimals. LAD000001/002 needs only ARENA,
    // giving 14. In warehouse 2, ARENA 30 ÷ 0.5 = 60.
    const struct {
        int warehouse;
        bool decimals;
        std::vector<double> expected;
    } cases[] = {
        {1, false, {12, 14, 0, 0}},  // AGUA limits the first; activities never do
        {1, true, {12.5, 14, 0, 0}}, // with decimals
        {2, false, {0, 60, 0, 0}},   // no AGUA there at all: a missing balance is 0
        {4, true, {0, 0, 0, 0}},     // a negative balance makes nothing, not less
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.warehouse);
        const quint64 before = db().statementCount();
        const auto q = suggestQuantities(*session, c.warehouse, products(keys), c.decimals);
        // A single statement serves all four products.
        EXPECT_EQ(db().statementCount() - before, 1U);
        ASSERT_TRUE(q.has_value());
        EXPECT_EQ(*q, c.expected);
    }
    // Rounded to 4 decimals before the smallest is taken: 4 / 0.3 = 13.3333.
    exec("update stock_bodegas set stock=100 where numero_bod=1 and codi_prod='102000001'");
    const auto q = suggestQuantities(*session, 1, products(texts({"LAD000001001"})), true);
    ASSERT_TRUE(q.has_value());
    EXPECT_DOUBLE_EQ(q->front(), 13.3333);
}

TEST_F(VoucherLookups, ActivitiesOfSeveralRowsInOneStatement) {
    std::vector<VoucherItem> items(3);
    items[0].product = QStringLiteral("TEJ000001");
    items[0].formula = QStringLiteral("001");
    items[0].description = QStringLiteral("TEJA");
    items[1].product = QStringLiteral("LAD000001");
    items[1].formula = QStringLiteral("002");
    // The third row repeats the first, description included.
    items[2] = items[0];
    const quint64 before = db().statementCount();
    const auto a = ACTIVIDADES(*session, items);
    EXPECT_EQ(db().statementCount() - before, 1U);
    ASSERT_TRUE(a.has_value());
    // There is one list per input row, in row order.
    ASSERT_EQ(a->size(), 3U);
    ASSERT_EQ((*a)[0].size(), 1U);
    EXPECT_EQ((*a)[0][0].activity, QStringLiteral("901000001"));
    EXPECT_EQ((*a)[0][0].activityName, QStringLiteral("PRENSADO"));
    EXPECT_EQ((*a)[0][0].productName, QStringLiteral("TEJA"));
    EXPECT_DOUBLE_EQ((*a)[0][0].perUnit, 1);
    // LAD000001/002 holds only ARENA, an input, so its row has no activities.
    EXPECT_TRUE((*a)[1].empty());
    // A repeated row gets its own copy of the activity.
    EXPECT_EQ((*a)[2].size(), 1U);
}

TEST_F(VoucherLookups, ActivityEditorOffersRecentOperatorsAndNeedsSpecifications) {
    const QString press = QStringLiteral("901000001");
    // With no unidmed rows for the activity, no choices come back and a stopBox error is shown.
    EXPECT_FALSE(activityChoices(*session, press).has_value());
    EXPECT_EQ(ui.texts(QStringLiteral("stopBox")),
              QStringList{QStringLiteral("ERROR: Actividad sin especificaciones definidas")});

    // The 'NOR  9' row, with no description and price 12, does not appear among the specifications
    // below.
    exec("insert into unidmed (codi_prod, codi_unid, desc_unid, prec_unid) values "
         "('901000001','NOR','Normal',0),('901000001','NOR  9','',12),"
         "('901000001','ESP','Especial',0)");
    // Only ANA, BETO and CARLA come back; DINO differs from them by ope_activo 0, EVA by tipo_oper
    // 'A' and FELIPE by codi_grupo 3.
    exec("insert into operario (codi_oper, nom_oper, tipo_oper, codi_grupo, ope_activo) values "
         "(1,'ANA',  'O',9,1),(2,'BETO','O',9,1),(3,'CARLA','O',9,1),(4,'DINO','O',9,0),"
         "(5,'EVA','A',9,1),(6,'FELIPE','O',3,1)");
    // CARLA did the pressing last, BETO before her; ANA only another activity.
    exec("insert into vales (nume_folio, tipo_insu, codi_insu, codi_oper) values "
         "(3,'I','901000001',2),(7,'I','901000001',3),(9,'I','902000001',1)");
    const auto c = activityChoices(*session, press);
    ASSERT_TRUE(c.has_value());
    QStringList names;
    for (const VoucherOperator& o : c->operators)
        names << o.name;
    // Operators who used this activity come first, latest voucher first (CARLA in 7, then BETO in
    // 3), followed by ANA, whose voucher was for another activity.
    EXPECT_EQ(names, texts({"CARLA", "BETO", "ANA"}));
    // number holds codi_oper.
    EXPECT_EQ(c->operators.front().number, 3);
    QStringList specs;
    for (const VoucherSpecification& sp : c->specifications)
        specs << sp.code.trimmed() + QLatin1Char('=') + sp.name;
    // Specifications are listed by code, ESP before NOR; codes are compared after trimming.
    EXPECT_EQ(specs, texts({"ESP=Especial", "NOR=Normal"}));
}

TEST_F(VoucherLookups, StockPanelsHereAndInCompaniesSharingTheMaster) {
    const stock::Item sand = stock::Item::input(QStringLiteral("101000001"));
    QStringList here;
    for (const WarehouseStock& w : itemStock(*session, sand))
        here << QString::number(w.number) + QLatin1Char('=') + QString::number(w.stock);
    // With stock first, largest first; the closed warehouse is not shown.
    EXPECT_EQ(here, texts({"2=30", "1=7", "4=-2"}));

    // Company Y91 takes its masters from our schema; Y92 from another; Y93's schema is no name
    // and Y94's is not on the server.
    const QString other = testsupport::scratchSchema() + QStringLiteral("_y91");
    const QString mine = testsupport::scratchSchema();
    // A schema left from an earlier run is dropped first so the create that follows does not fail.
    exec(Sql("drop database if exists ") << sql::ident(other));
    exec(Sql("create database ") << sql::ident(other));
    // create table ... like copies the structure of this schema's tables.
    for (const char* t : {"bodegas", "stock_bodegas"})
        exec(Sql("create table ") << sql::ident(other + QLatin1Char('.') + QLatin1String(t))
                                  << " like " << sql::ident(QString::fromLatin1(t)));
    exec(Sql("insert into ")
         << sql::ident(other + QStringLiteral(".bodegas"))
         << " (numero_bod, nombre_bod, l_activo) values (1,'Sur',1),(2,'Norte',1)");
    // Sur holds 3 of ARENA and Norte 0. Norte holds 40 of LAD000001/001 and 5 of LAD000001/002.
    exec(Sql("insert into ") << sql::ident(other + QStringLiteral(".stock_bodegas"))
                             << " values (1,'I','101000001','',3),(2,'I','101000001','',0),"
                                "(2,'P','LAD000001','001',40),(2,'P','LAD000001','002',5)");
    // The fixture does not clear the sistemas tables, so rows for these codes are removed before
    // and after.
    exec("delete from sistemas.origen_datos where cod_empresa in ('Y91','Y92','Y93','Y94')");
    exec("delete from sistemas.empresas where cod_empresa in ('Y91','Y92','Y93','Y94')");
    for (const auto& [code, source, schema] :
         {std::tuple{"Y91", mine, other}, std::tuple{"Y92", other, other},
          std::tuple{"Y93", mine, QStringLiteral("x`; drop table y")},
          std::tuple{"Y94", mine, QStringLiteral("orvan_no_such_schema")}}) {
        Sql map("insert into sistemas.origen_datos values (");
        map << sql::text(QString::fromLatin1(code));
        // All ten source columns get the same schema, so the company takes every master from it.
        for (int i = 0; i < 10; ++i)
            map << "," << sql::text(source);
        exec(map << ")");
        exec(Sql("insert into sistemas.empresas (cod_empresa, base_datos) values (")
             << sql::text(QString::fromLatin1(code)) << "," << sql::text(schema) << ")");
    }
    // Our own 2 units of LAD000001/001 here, which the other-companies list below must not
    // include.
    exec(Sql("insert into stock_bodegas values (1,'P','LAD000001','001',2)"));

    const auto show = [&](const stock::Item& item) {
        const quint64 before = db().statementCount();
        const auto rows = otherCompaniesStock(*session, item);
        // At most two statements per lookup, however many companies are mapped.
        EXPECT_LE(db().statementCount() - before, 2U);
        QStringList out;
        for (const CompanyStock& c : rows.value_or(std::vector<CompanyStock>{}))
            out << c.company + QLatin1Char('/') + QString::number(c.number) + QLatin1Char('/') +
                       c.name + QLatin1Char('=') + QString::number(c.stock);
        return rows ? out : QStringList{QStringLiteral("failed")};
    };
    // Only Y91 takes its masters from our schema; Norte's zero of ARENA is left out, and Y92, Y93
    // and Y94 add nothing.
    EXPECT_EQ(show(sand), QStringList{QStringLiteral("Y91/1/Sur=3")});
    EXPECT_EQ(show(stock::Item::product(QStringLiteral("LAD000001"), QStringLiteral("001"))),
              QStringList{QStringLiteral("Y91/2/Norte=40")});
    // An item with no stock anywhere gives an empty list rather than a failure.
    EXPECT_EQ(show(stock::Item::input(QStringLiteral("102000001"))), QStringList());
    // The schemas of Y93 and Y94 produce no stop message.
    EXPECT_TRUE(ui.texts(QStringLiteral("stopBox")).isEmpty());

    exec("delete from sistemas.origen_datos where cod_empresa in ('Y91','Y92','Y93','Y94')");
    exec("delete from sistemas.empresas where cod_empresa in ('Y91','Y92','Y93','Y94')");
    exec(Sql("drop database ") << sql::ident(other));
}

} // namespace
