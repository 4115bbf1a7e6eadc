/*
 * Exercises the input services against a scratch database. SetUp maps company T81's data sources
 * to the scratch schema, empties the tables the services touch, and seeds nine-character codes:
 * one family digit, two subfamily digits and a six-digit serial. Tests then call nextInputCode,
 * saveInput and readInput in turn. They check the rows and cost-log rows written, the messages the
 * test UI collected, and how openingBalances brings mov_stock in line with stock_bodegas.
 * costValue is checked on its own, without the database.
 */
#include "products/services/inputs.h"
#include "products/services/opening_balances.h"
#include "stock/ledger/ledger.h"
#include "support/db_fixture.h"

using namespace products;
using sql::Sql;

namespace {

// Each test starts from the same seeded code tree and an empty log, so counts and next serials
// below are exact.
class Inputs : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // Deleting first keeps the insert from clashing with a row left by an earlier run;
        // TearDown removes it again.
        exec("delete from sistemas.origen_datos where cod_empresa='T81'");
        // The row is the company code followed by ten data-source schemas, all the scratch schema,
        // so every table named through T81 resolves there.
        Sql map("insert into sistemas.origen_datos values ('T81'");
        for (int i = 0; i < 10; ++i)
            map << "," << sql::text(testsupport::scratchSchema());
        exec(map << ")");
        session->user.codEmpresa = QStringLiteral("T81");
        session->user.codUsuario = QStringLiteral("demo");
        for (const char* t :
             {"prodcmp", "prodcmp_log_costos", "paramet", "stock_bodegas", "mov_stock", "bodegas"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        // Lengths 1, 2 and 6 give nine-character codes: "101000007" is family "1", subfamily "01",
        // serial "000007". The seeded rows with an all-zero serial head a family or subfamily.
        exec("insert into paramet (famil_c, subfa_c, produ_c) values (1, 2, 6)");
        // Family 1 with subfamily 01 (two inputs, a gap) and empty subfamily 02; family 2 has
        // no subfamilies.
        exec("insert into prodcmp (codi_prod, desc_prod) values ('100000000','Arcillas'),"
             "('101000000','Arcillas rojas'),('101000001','Arcilla A'),('101000007','Arcilla B'),"
             "('102000000','Arcillas blancas'),('200000000','Aditivos')");
    }
    void TearDown() override { exec("delete from sistemas.origen_datos where cod_empresa='T81'"); }
    // Reads the first column of the first row; sql::Result::value is 1-based, as the column checks
    // below show.
    qint64 count(const sql::Sql& q) { return db().run(q).value(1).toInt(); }
    // Fixes description and unit "KG" so tests vary only the code, the cost text and the currency;
    // the cost stays text, as a form field would hold it.
    Input input(const QString& code, const QString& cost, int currency = 1) {
        Input in;
        in.code = code;
        in.description = QStringLiteral("Insumo de prueba");
        in.unit = QStringLiteral("KG");
        in.cost = cost;
        in.currency = currency;
        return in;
    }
};

// costValue accepts either separator as the decimal point and reads leniently. In "1.234,5" the
// point is taken as decimal, so the ",5" after it is not read and the value is 1.234. Text with no
// number, the empty text included, gives 0.
TEST(CostText, CommaOrPointIsTheDecimalSeparator) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"12,5", 12.5}, {"12.5", 12.5}, {"12.50", 12.5}, {"  7 ", 7},     {"abc", 0},
                 {"1.234,5", 1.234}, {"-3,25", -3.25}, {",5", 0.5},   {"", 0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(costValue(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST_F(Inputs, NewCodesTakeTheNextSerialOfTheirSubfamily) {
    const CodeLengths l = codeLengths(*session).value();
    // The next serial is one past the highest in the subfamily, gaps ignored: subfamily 101 holds
    // 000001 and 000007, so 000008. An empty subfamily, or a family without subfamilies, starts at
    // 000001.
    EXPECT_EQ(nextInputCode(*session, QStringLiteral("101"), l), QStringLiteral("101000008"));
    EXPECT_EQ(nextInputCode(*session, QStringLiteral("102"), l), QStringLiteral("102000001"));
    EXPECT_EQ(nextInputCode(*session, QStringLiteral("200"), l), QStringLiteral("200000001"));

    Input first = input(QStringLiteral("102000001"), QStringLiteral("0"));
    // An empty "before" makes saveInput insert a new input; no remark is given.
    ASSERT_TRUE(saveInput(*session, first, std::nullopt, QString()));
    EXPECT_EQ(nextInputCode(*session, QStringLiteral("102"), l), QStringLiteral("102000002"));

    // Another user took the code shown in the form: the input gets the next one.
    exec("insert into prodcmp (codi_prod, desc_prod) values ('102000002', 'De otro usuario')");
    Input second = input(QStringLiteral("102000002"), QStringLiteral("0"));
    ASSERT_TRUE(saveInput(*session, second, std::nullopt, QString()));
    // saveInput writes the code it actually used back into the caller's Input, so it must be read
    // after saving; the other user's row keeps its description.
    EXPECT_EQ(second.code, QStringLiteral("102000003"));
    EXPECT_EQ(
        db().run("select desc_prod from prodcmp where codi_prod='102000002'").value(1).trimmed(),
        QStringLiteral("De otro usuario"));
}

// A log row is written only when the cost value or the currency differs from "before", compared as
// numbers. So "12,5", "12.5" and "12.50" are one cost, and the last step logs 12.5 to 12.5 because
// only the currency changes.
TEST_F(Inputs, CostChangesAreLoggedByTheirValueWhateverTheSeparator) {
    struct Step {
        const char* cost;
        int currency;
        bool logged;
        double oldCost, newCost;
    } steps[] = {
        {"12", 1, true, 0, 12},      // new input: from 0
        {"12,5", 1, true, 12, 12.5}, // a change written with a comma
        {"12.5", 1, false, 0, 0},    // the same number with a point
        {"12.50", 1, false, 0, 0},
        {"12.50", 2, true, 12.5, 12.5},
    };
    // Empty on the first step, so that save inserts and logs from 0; each later step passes what
    // readInput returned after the previous save.
    std::optional<Input> before;
    for (const Step& st : steps) {
        Input in = input(QStringLiteral("101000010"), QString::fromLatin1(st.cost), st.currency);
        const qint64 rows = count("select count(*) from prodcmp_log_costos");
        // The remark's surrounding blanks are trimmed; its single quotes are stored as typed.
        ASSERT_TRUE(saveInput(*session, in, before, QStringLiteral("  cambio de 'proveedor'  ")));
        EXPECT_EQ(count("select count(*) from prodcmp_log_costos"), rows + (st.logged ? 1 : 0))
            << st.cost;
        if (st.logged) {
            sql::Result r = db().run("select costo_old, costo_new, moneda_old, moneda_new, "
                                     "cod_metodo, usuario, observ, fecha from prodcmp_log_costos "
                                     "order by n_registro desc limit 1");
            // Columns 1 and 2 are the old and new costs, 5 the method "M", 6 the session's user, 7
            // the trimmed remark, 8 the date.
            EXPECT_DOUBLE_EQ(r.value(1).toDouble(), st.oldCost) << st.cost;
            EXPECT_DOUBLE_EQ(r.value(2).toDouble(), st.newCost) << st.cost;
            EXPECT_EQ(r.value(5).trimmed(), QStringLiteral("M"));
            EXPECT_EQ(r.value(6).trimmed(), QStringLiteral("demo"));
            EXPECT_EQ(r.value(7).trimmed(), QStringLiteral("cambio de 'proveedor'"));
            EXPECT_TRUE(r.value(8).toDate().isValid());
        }
        before = readInput(*session, in.code);
        ASSERT_TRUE(before.has_value());
        // The cost is stored as the typed text, separator included, not as the parsed number.
        EXPECT_EQ(before->cost, QString::fromLatin1(st.cost));
    }
    // A new input in currency 2 logs currency 1 -> 2 at cost 0.
    Input dollars = input(QStringLiteral("101000011"), QStringLiteral("0"), 2);
    // A new input's log row takes currency 1 as the old currency, so an input created in currency
    // 2 logs 1 to 2 even at cost 0.
    ASSERT_TRUE(saveInput(*session, dollars, std::nullopt, QString()));
    sql::Result r = db().run("select costo_old, costo_new, moneda_old, moneda_new from "
                             "prodcmp_log_costos where cod_insumo='101000011'");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(3).toInt(), 1);
    EXPECT_EQ(r.value(4).toInt(), 2);
    EXPECT_EQ(r.value(2).toDouble(), 0);
}

// Saving is stricter than costValue. Only a plain signed decimal with comma or point, optionally
// blank-padded, is stored, up to 9999999999999.99999. Each refused text yields exactly one msgBox
// message and writes neither the input nor a log row.
TEST_F(Inputs, ACostTextIsStoredOnlyWhenItIsANumberTheColumnsHold) {
    struct Case {
        const char* cost;
        const char* message; // nullptr: stored, and logged as that number
        double logged;
    } cases[] = {
        {"abc", "Costo: no es un número", 0},
        {"NaN", "Costo: no es un número", 0},
        {"inf", "Costo: no es un número", 0},
        {"1e308", "Costo: no es un número", 0},
        {"0x1F", "Costo: no es un número", 0},
        {"1,2,3", "Costo: no es un número", 0},
        {"12.5kg", "Costo: no es un número", 0},
        {"", "Costo: no es un número", 0},
        {"99999999999999", "Costo: fuera de rango (máximo 9999999999999.99999)", 0},
        {"12,5", nullptr, 12.5},
        {" 7.25 ", nullptr, 7.25},
        {"-3", nullptr, -3},
        {"999999999999,99", nullptr, 999999999999.99},
    };
    int n = 40;
    for (const Case& c : cases) {
        ui.messages.clear();
        // Codes run from 101000040 up, one per case; the "12,5" case lands on 101000049, which the
        // checks after the loop reuse.
        const QString code = QStringLiteral("1010000%1").arg(n++);
        Input in = input(code, QString::fromUtf8(c.cost), 1);
        const bool saved = saveInput(*session, in, std::nullopt, QString());
        EXPECT_EQ(saved, c.message == nullptr) << c.cost;
        const qint64 rows =
            count(Sql("select count(*) from prodcmp where codi_prod=") << sql::text(code));
        const qint64 logs = count(Sql("select count(*) from prodcmp_log_costos where cod_insumo=")
                                  << sql::text(code));
        if (c.message) {
            EXPECT_EQ(ui.texts(QStringLiteral("msgBox")), QStringList{QString::fromUtf8(c.message)})
                << c.cost;
            EXPECT_EQ(rows + logs, 0) << c.cost;
            continue;
        }
        EXPECT_EQ(rows, 1) << c.cost;
        sql::Result r = db().run(Sql("select costo_new from prodcmp_log_costos where cod_insumo=")
                                 << sql::text(code));
        ASSERT_EQ(r.rowCount(), 1) << c.cost;
        EXPECT_DOUBLE_EQ(r.value(1).toDouble(), c.logged) << c.cost;
    }
    // A changed cost is judged the same way; a stored text left as it was is not judged again.
    exec("update prodcmp set prec_comp='a convenir' where codi_prod='101000049'");
    std::optional<Input> before = readInput(*session, QStringLiteral("101000049"));
    ASSERT_TRUE(before.has_value());
    Input renamed = *before;
    renamed.description = QStringLiteral("Otro nombre");
    // Only the description changed, so the stored cost text is not validated and the save
    // succeeds.
    EXPECT_TRUE(saveInput(*session, renamed, before, QString()));
    before = readInput(*session, QStringLiteral("101000049"));
    Input junk = *before;
    junk.cost = QStringLiteral("NaN");
    ui.messages.clear();
    // A changed cost is validated again: "NaN" is refused and the stored text stays.
    EXPECT_FALSE(saveInput(*session, junk, before, QString()));
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList{QStringLiteral("Costo: no es un número")});
    EXPECT_EQ(readInput(*session, QStringLiteral("101000049"))->cost, QStringLiteral("a convenir"));
}

// The limit counts characters, not bytes, so "ñ" counts once. A remark one over is refused before
// anything is written, and the message gives the length found.
TEST_F(Inputs, ARemarkLongerThanTheLogHoldsIsRefusedWithNothingWritten) {
    // The log's column holds 250 characters; "ñ" is one of them.
    const QString remark = QString(249, u'a') + QStringLiteral("ñ");
    Input in = input(QStringLiteral("101000030"), QStringLiteral("5"));
    EXPECT_FALSE(saveInput(*session, in, std::nullopt, remark + QLatin1Char('z')));
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList{QStringLiteral("Observaciones: admite hasta 250 caracteres (tiene 251)")});
    EXPECT_EQ(count("select count(*) from prodcmp where codi_prod='101000030'"), 0);
    // Blanks around it do not count, and a full column is kept whole.
    ASSERT_TRUE(saveInput(*session, in, std::nullopt, QStringLiteral("  ") + remark + u' '));
    sql::Result r = db().run("select observ from prodcmp_log_costos where cod_insumo='101000030'");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(1).trimmed(), remark);
}

// Priming the column cache means saveInput needs the log table only after the input's insert.
// Renaming the table then fails just the log insert, and the absent input row shows both writes
// were undone together.
TEST_F(Inputs, AnInputAndItsLogRowAreWrittenTogetherOrNotAtAll) {
    // The log's columns are known from before, so the input's own insert runs first.
    ASSERT_TRUE(session->columns.column(db(), QStringLiteral("prodcmp_log_costos"),
                                        QStringLiteral("observ")));
    exec("rename table prodcmp_log_costos to prodcmp_log_away");
    Input in = input(QStringLiteral("101000020"), QStringLiteral("5"));
    EXPECT_FALSE(saveInput(*session, in, std::nullopt, QString()));
    // Renamed back before any ASSERT can return early, so later tests find the table.
    exec("rename table prodcmp_log_away to prodcmp_log_costos");
    EXPECT_EQ(count("select count(*) from prodcmp where codi_prod='101000020'"), 0);
    ASSERT_EQ(ui.texts(QStringLiteral("alert")).size(), 1);
    EXPECT_TRUE(ui.texts(QStringLiteral("alert"))[0].startsWith(QStringLiteral("Error:;")));
}

// The opening quantity is the balance minus the summed movements per warehouse and code. 101000001
// gets 4 - 0 = 4 in warehouse 2 and nothing in warehouse 1 (10 - 10); 101000007 gets 0 - 3 = -3 in
// warehouse 1.
TEST_F(Inputs, OpeningBalancesInsertOnlyTrueDifferences) {
    exec("insert into bodegas (numero_bod, nombre_bod, l_activo) values (1,'Uno',1),(2,'Dos',1)");
    // 101000001: balance 10 in warehouse 1 with movements of 10 (agrees), balance 4 in
    // warehouse 2 with none; 101000007: movements of 3 in warehouse 1 and no balance row.
    exec("insert into stock_bodegas values (1,'I','101000001','',10),(2,'I','101000001','',4)");
    exec("insert into mov_stock (tipo_doc, tipo_prd, codi_prod, cantidad, numero_bod) values "
         "('B','I','101000001',6,1),('B','I','101000001',4,1),('B','I','101000007',3,1)");
    // Products and unknown warehouses are not touched.
    exec("insert into stock_bodegas values (1,'P','PRD000001','001',9),(5,'I','101000001','',2)");
    // Returns how many opening movements were inserted; the 'P' row and warehouse 5, absent from
    // bodegas, are skipped.
    EXPECT_EQ(openingBalances(*session, StockItem::Input), 2);
    // Opening movements are picked out by document number 99999999; they are dated 1980-01-01, as
    // checked below.
    sql::Result r = db().run("select numero_bod, codi_prod, cantidad, nume_doc, fecha_doc, "
                             "tipo_doc from mov_stock where nume_doc=99999999 order by codi_prod");
    ASSERT_EQ(r.rowCount(), 2);
    EXPECT_EQ(r.value(1).toInt(), 2);
    EXPECT_DOUBLE_EQ(r.value(3).toDouble(), 4);
    EXPECT_EQ(r.value(5).toDate(), QDate(1980, 1, 1));
    r.row(2);
    EXPECT_DOUBLE_EQ(r.value(3).toDouble(), -3);
    // A second run inserts nothing, since every input balance now agrees.
    EXPECT_EQ(openingBalances(*session, StockItem::Input), 0);
    // Inputs now agree; only the untouched product and the unknown warehouse remain.
    const auto diffs = stock::checkLedger(*session);
    ASSERT_EQ(diffs.size(), 2u);
    EXPECT_EQ(diffs[0].type, QStringLiteral("P"));
    EXPECT_EQ(diffs[1].warehouse, 5);
}

} // namespace
