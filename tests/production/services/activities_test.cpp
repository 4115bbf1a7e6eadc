/*
 * Tests the production activities service directly against the database, without windows.
 * Activities, specifications, per-group points, work groups, grades and bonus steps are each
 * saved, read back or refused. The fixture empties the tables involved and seeds a paramet row,
 * the heading 901000000 and activity 901000001 in prodcmp, work groups 9 and 12 as type '4' rows
 * of tablas, and grade 01. Refused saves return false and leave their text in ui.messages, which
 * lastMessage reads.
 */
#include "production/services/activities.h"

#include "support/db_fixture.h"

using namespace production;
using sql::Sql;

namespace {

// The activity PRENSADO 901000001 under its heading 901000000, work groups 9 "Prensas" and 12
// "Hornos", the grade 01.
class Activities : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        session->user.codEmpresa = testsupport::scratchCompany().code;
        for (const char* t : {"prodcmp", "unidmed", "tablas", "primas", "grados_dificultad",
                              "operario", "paramet", "vales"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        // The service reads this paramet row.
        exec("insert into paramet set famil_c=1, subfa_c=2, produ_c=6");
        exec("insert into prodcmp (codi_prod, desc_prod, unid_med) values "
             "('901000000','LABORES','UN'),('901000001','PRENSADO','HR')");
        // Only the two type '4' rows are work groups, so readPoints returns one line for each of
        // groups 9 and 12.
        exec("insert into tablas (tipo_tabla, codigo_tab, nombre_tab, valor_tab) values "
             "('4',9,'Prensas',3),('4',12,'Hornos',3),('2',3,'PESO',0)");
        exec("insert into grados_dificultad set cod_dificultad='01', des_dificultad='Normal', "
             "n_factor=1");
    }
    // Returns the first column of the query's first row as an integer.
    qint64 count(const Sql& q) { return db().run(q).value(1).toInt(); }
    // Returns an empty string when no message was shown.
    QString lastMessage() { return ui.messages.empty() ? QString() : ui.messages.back().text; }
};

// The text is right-aligned to eight characters with four decimals. A longer value such as
// 1234.5000 is not cut.
TEST_F(Activities, CostIsStoredWithFourDecimalsRightAligned) {
    const struct {
        double cost;
        const char* text;
    } cases[] = {{1234.5, "1234.5000"}, {12.5, " 12.5000"}, {0, "  0.0000"}};
    for (const auto& c : cases)
        EXPECT_EQ(activityCostText(c.cost), QString::fromLatin1(c.text));
    Activity a{QStringLiteral("901000001"), QStringLiteral("PRENSADO"), QStringLiteral("HR"), 3,
               12.5};
    ASSERT_TRUE(saveActivity(*session, a, false));
    // The brackets show that the leading space survives storage in prec_comp.
    EXPECT_EQ(db().run("select concat('[',prec_comp,']') from prodcmp where codi_prod='901000001'")
                  .value(1)
                  .trimmed(),
              QStringLiteral("[ 12.5000]"));
}

TEST_F(Activities, ANewActivityWhoseCodeWasTakenGetsTheNextSerial) {
    // The code 901000001 is already taken by PRENSADO, so saving as new moves to the next serial
    // and writes it back into a.code. The existing row is left unchanged.
    Activity a{QStringLiteral("901000001"), QStringLiteral("CORTE"), QStringLiteral("HR"), 3, 1};
    ASSERT_TRUE(saveActivity(*session, a, true));
    EXPECT_EQ(a.code, QStringLiteral("901000002"));
    EXPECT_EQ(db().run("select desc_prod from prodcmp where codi_prod='901000002'").value(1)
                  .trimmed(),
              QStringLiteral("CORTE"));
    EXPECT_EQ(db().run("select desc_prod from prodcmp where codi_prod='901000001'").value(1)
                  .trimmed(),
              QStringLiteral("PRENSADO"));
}

TEST_F(Activities, SharesMustAddUpToAHundred) {
    const struct {
        std::vector<double> shares;
        bool complete;
    } cases[] = {{{40, 50}, false}, {{40, 60}, true}, {{}, true},
                 {{33.33, 33.33, 33.34}, true}, {{100, 0.01}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(sharesComplete(c.shares), c.complete) << c.shares.size();
    EXPECT_EQ(kSharesMessage, QStringLiteral("Porcentajes deben sumar 100%"));
}

TEST_F(Activities, SpecificationsAreKeyedByTheirCode) {
    const QString act = QStringLiteral("901000001");
    // Saving as new refuses a code already present. Saving with false updates the existing row,
    // quotes in the name included.
    ASSERT_TRUE(saveSpecification(*session, act, {QStringLiteral("PRE"), QStringLiteral("Manual"), 40},
                                  true));
    EXPECT_FALSE(saveSpecification(*session, act,
                                   {QStringLiteral("PRE"), QStringLiteral("Otra"), 10}, true));
    EXPECT_EQ(lastMessage(), QStringLiteral("Especificación ya existe"));
    ASSERT_TRUE(saveSpecification(*session, act,
                                  {QStringLiteral("PRE"), QStringLiteral("Manual 'rápido'"), 60},
                                  false));
    const auto specs = readSpecifications(*session, act);
    ASSERT_TRUE(specs);
    ASSERT_EQ(specs->size(), 1u);
    EXPECT_EQ((*specs)[0].code, QStringLiteral("PRE"));
    EXPECT_EQ((*specs)[0].name, QStringLiteral("Manual 'rápido'"));
    EXPECT_DOUBLE_EQ((*specs)[0].share, 60);
}

TEST_F(Activities, PointsAreWrittenOnTheKeyVouchersLookUp) {
    const QString act = QStringLiteral("901000001");
    const QString spec = QStringLiteral("PRE");
    // The group is right-aligned in three characters after the specification, so the unit is "PRE"
    // + "  9" and "AB" + " 12".
    EXPECT_EQ(pointsUnit(spec, 9), QStringLiteral("PRE  9"));
    EXPECT_EQ(pointsUnit(QStringLiteral("AB"), 12), QStringLiteral("AB  12"));
    auto lines = readPoints(*session, act, spec);
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 2u);
    GroupPoints p = (*lines)[0];
    EXPECT_EQ(p.group, 9);
    EXPECT_FALSE(p.stored);
    p.points = 1.5;
    p.share = 70;
    p.grade = QStringLiteral("01");
    ASSERT_TRUE(savePoints(*session, act, spec, p));
    p.points = 2.25;
    // The second save updates the stored row instead of adding another, so unidmed holds one row.
    ASSERT_TRUE(savePoints(*session, act, spec, p)); // the same row, changed
    EXPECT_EQ(count("select count(*) from unidmed"), 1);
    // A voucher of an operator of group 9 finds the points by specification + group.
    exec("insert into operario set codi_oper=5, nom_oper='Juan', tipo_oper='O', codi_grupo=9");
    // The lookup rebuilds the key from the operator's group with lpad, as vouchers do: prec_unid
    // holds the points and equi_unid the share.
    sql::Result r = db().run("select u.prec_unid, u.equi_unid from unidmed u join operario o on "
                             "o.codi_oper=5 where u.codi_prod='901000001' and "
                             "u.codi_unid=concat('PRE',lpad(o.codi_grupo,3,' '))");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_DOUBLE_EQ(r.value(1).toDouble(), 2.25);
    EXPECT_DOUBLE_EQ(r.value(2).toDouble(), 70);
    lines = readPoints(*session, act, spec);
    EXPECT_TRUE((*lines)[0].stored);
    EXPECT_DOUBLE_EQ((*lines)[0].points, 2.25);
    EXPECT_FALSE((*lines)[1].stored);
    GroupPoints bad = (*lines)[1];
    bad.grade = QStringLiteral("ZZ");
    // An unknown grade is refused with "Código no existe", and nothing is written.
    EXPECT_FALSE(savePoints(*session, act, spec, bad));
    EXPECT_EQ(lastMessage(), QStringLiteral("Código no existe"));
    EXPECT_EQ(count("select count(*) from unidmed"), 1);
}

TEST_F(Activities, DuplicateCodesAreRefusedByTheKeys) {
    // Saving as new refuses group 9, which already exists. Updating it and adding group 20 both
    // pass, giving three type '4' rows.
    EXPECT_FALSE(saveWorkGroup(*session, {9, QStringLiteral("Otra"), 3}, true));
    EXPECT_EQ(lastMessage(), QStringLiteral("Código ya existe"));
    EXPECT_TRUE(saveWorkGroup(*session, {9, QStringLiteral("Prensas grandes"), 3}, false));
    EXPECT_TRUE(saveWorkGroup(*session, {20, QStringLiteral("Pulido"), 3}, true));
    EXPECT_EQ(count("select count(*) from tablas where tipo_tabla='4'"), 3);

    EXPECT_FALSE(saveGrade(*session, {QStringLiteral("01"), QStringLiteral("Otro"), 2, {}}, true));
    EXPECT_EQ(lastMessage(), QStringLiteral("Código ya existe"));
}

TEST_F(Activities, BonusScaleNeverHoldsTheSamePointsTwice) {
    // Points must be unique within a group's scale, while another group may reuse them. Editing
    // step 200 to 100 is refused because 100 is already held, but editing it to 150 passes.
    ASSERT_TRUE(saveBonusStep(*session, 9, std::nullopt, {100, 15000}));
    ASSERT_TRUE(saveBonusStep(*session, 9, std::nullopt, {200, 35000}));
    ASSERT_TRUE(saveBonusStep(*session, 12, std::nullopt, {100, 9000})); // another group
    EXPECT_FALSE(saveBonusStep(*session, 9, std::nullopt, {100, 1}));
    EXPECT_EQ(lastMessage(), QStringLiteral("ERROR: Puntaje ya existe"));
    EXPECT_FALSE(saveBonusStep(*session, 9, BonusStep{200, 35000}, {100, 2}));
    EXPECT_EQ(lastMessage(), QStringLiteral("ERROR: Puntaje ya existe"));
    ASSERT_TRUE(saveBonusStep(*session, 9, BonusStep{200, 35000}, {150, 30000}));
    ASSERT_TRUE(deleteBonusStep(*session, 9, {100, 15000}));
    const auto scale = readBonusScale(*session, 9);
    ASSERT_TRUE(scale);
    ASSERT_EQ(scale->size(), 1u);
    EXPECT_EQ((*scale)[0].points, 150);
    EXPECT_EQ((*scale)[0].bonus, 30000);
    // The group is stored right-aligned in three characters, as '  9'.
    EXPECT_EQ(count("select count(*) from primas where codi_grupo='  9'"), 1);
}

TEST_F(Activities, GradeRemarksAreStoredAsTyped) {
    // Quotes, a CRLF and 600 more characters must come back from readGrade exactly as typed.
    const QString remarks = QStringLiteral("Piezas con 'comillas' y \"dobles\"\r\n") +
                            QString(600, QLatin1Char('x'));
    ASSERT_TRUE(saveGrade(*session,
                          {QStringLiteral("03"), QStringLiteral("Muy 'difícil'"), 1.75, remarks},
                          true));
    const auto g = readGrade(*session, QStringLiteral("03"));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->remarks, remarks);
    EXPECT_EQ(g->description, QStringLiteral("Muy 'difícil'"));
    EXPECT_DOUBLE_EQ(g->factor, 1.75);
    // A search shows the factors of the rows found.
    sql::Result r = common::searchCatalogue(*session, gradeCatalogue(), QStringLiteral("Muy"), false);
    ASSERT_FALSE(r.errorFlag());
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_DOUBLE_EQ(r.value(3).toDouble(), 1.75);
}

TEST_F(Activities, ListsLeaveHeadingsOutAndF12FindsRecentVouchers) {
    // Searching for "ens" matches only PRENSADO's code.
    sql::Result r =
        common::searchCatalogue(*session, activityCatalogue(*session), QStringLiteral("ens"), true);
    ASSERT_FALSE(r.errorFlag());
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(1).trimmed(), QStringLiteral("901000001"));
    exec("insert into vales (nume_folio, fecha_prod, tipo_insu, codi_insu) values "
         "(1,'2026-12-01','I','901000001'),(2,'2026-12-02','I','901000001'),"
         "(3,'2026-01-01','I','901000000')");
    // Vouchers 1 and 2 both use 901000001 after the date, yet the activity is listed once. Voucher
    // 3 is dated before 15 October.
    const auto used = activitiesUsedSince(*session, QDate(2026, 10, 15));
    ASSERT_TRUE(used);
    ASSERT_EQ(used->size(), 1u);
    EXPECT_EQ((*used)[0].code, QStringLiteral("901000001"));
}

} // namespace
