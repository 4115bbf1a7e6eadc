/*
 * Tests the company lookups in data_source and lookups against the scratch database. The fixture
 * seeds sistemas.origen_datos with two companies: T71 maps every table slot to the scratch schema,
 * and T72 maps to other schemas and leaves one slot empty. It also seeds a few products and
 * warehouses. DB_ORIGEN turns a company and a table into a qualified name, caches it per company,
 * and reloads it only on request. The EXISTE_* checks return a Lookup that is found, missing or
 * failed. The name, flag and record helpers pad their results and show message boxes depending on
 * their flags. Statement counts prove which calls reach the server.
 */
#include "common/services/data_source.h"
#include "common/services/lookups.h"
#include "support/db_fixture.h"

#include <functional>

using namespace common;
using sql::Sql;
using testsupport::DbTest;

namespace {

class Lookups : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        const QString me = testsupport::scratchSchema();
        // Old T71/T72 rows are deleted first so the inserts cannot collide with leftovers from an
        // earlier run.
        exec("delete from sistemas.origen_datos where cod_empresa in ('T71','T72')");
        // T71 takes every table from the scratch schema; T72 from calmar, suppliers from brasca.
        Sql t71("insert into sistemas.origen_datos values ('T71'");
        for (int i = 0; i < 10; ++i)
            t71 << "," << sql::text(me);
        exec(t71 << ")");
        // T72's one empty slot is what makes prodcmp resolve to ".prodcmp" in a later test.
        exec("insert into sistemas.origen_datos values ('T72','calmar','calmar','calmar','calmar',"
             "'brasca','calmar','','calmar','calmar','calmar')");
        // Lookups that do not name a company resolve through the logged-in user's company, here
        // T71.
        session->user.codEmpresa = QStringLiteral("T71");
        exec("delete from prodvtas");
        exec("delete from bodegas");
        // Formula 001 is active but not current, and 002 is current but inactive. The code A'B
        // carries a quote to show that codes are bound literally.
        exec("insert into prodvtas (codi_prod, codi_form, desc_prod, desc_form, unid_med, "
             "l_activo, l_vigente) values ('PRD000001','001','Ladrillo refractario','Estándar',"
             "'UN',1,0), ('PRD000001','002','Ladrillo refractario','Liviano','UN',0,1), "
             "('A''B','001','Con comilla','','KG',1,1)");
        // Warehouse 1 is active and warehouse 7 is not. The warehouse tests rely on this.
        exec("insert into bodegas (numero_bod, nombre_bod, l_activo) values (1,'Central',1), "
             "(7,'Cerrada',0)");
    }
    void TearDown() override {
        exec("delete from sistemas.origen_datos where cod_empresa in ('T71','T72')");
    }
    quint64 statements() { return db().statementCount(); }
};

TEST_F(Lookups, DataSourcesAreResolvedOnceAndKeptPerCompany) {
    const QString me = testsupport::scratchSchema();
    quint64 before = statements();
    EXPECT_EQ(DB_ORIGEN(*session, QStringLiteral("T71"), QStringLiteral("prodvtas")),
              me + QStringLiteral(".prodvtas"));
    EXPECT_EQ(statements(), before + 1);
    before = statements();
    EXPECT_EQ(DB_ORIGEN(*session, QStringLiteral("T71"), QStringLiteral("prodvtas")),
              me + QStringLiteral(".prodvtas"));
    EXPECT_EQ(statements(), before); // a filled slot costs nothing

    // Another company's suppliers are its own, not the last ones resolved.
    DB_ORIGEN(*session, QStringLiteral("T71"), QStringLiteral("provee"));
    EXPECT_EQ(DB_ORIGEN(*session, QStringLiteral("T72"), QStringLiteral("provee")),
              QStringLiteral("brasca.provee"));

    // A changed mapping shows only after a reload.
    exec("update sistemas.origen_datos set origen_provee='fenolia' where cod_empresa='T72'");
    // Without the reload flag the cached value survives the table update.
    EXPECT_EQ(DB_ORIGEN(*session, QStringLiteral("T72"), QStringLiteral("provee")),
              QStringLiteral("brasca.provee"));
    EXPECT_EQ(DB_ORIGEN(*session, QStringLiteral("T72"), QStringLiteral("provee"), true),
              QStringLiteral("fenolia.provee"));

    // "*" fills the ten slots with one statement.
    before = statements();
    // "*" is not a table, so it answers tabla_no_configurada. It still loads all ten slots, and
    // the loop over mappedTables then sends nothing.
    EXPECT_EQ(DB_ORIGEN(*session, QStringLiteral("T72"), QStringLiteral("*")),
              QStringLiteral("tabla_no_configurada"));
    EXPECT_EQ(statements(), before + 1);
    for (const QString& t : mappedTables())
        DB_ORIGEN(*session, QStringLiteral("T72"), t);
    EXPECT_EQ(statements(), before + 1);
    EXPECT_EQ(DB_ORIGEN(*session, QStringLiteral("T72"), QStringLiteral("cliente")),
              QStringLiteral("calmar.cliente"));

    // Unknown company, unmapped table.
    EXPECT_EQ(DB_ORIGEN(*session, QStringLiteral("T99"), QStringLiteral("cliente"), true),
              QStringLiteral("tabla_no_configurada"));
    EXPECT_EQ(DB_ORIGEN(*session, QStringLiteral("T72"), QStringLiteral("cliente")),
              QStringLiteral("calmar.cliente"));
    before = statements();
    // bodegas has no slot, so it is refused without a statement and without a message.
    EXPECT_EQ(DB_ORIGEN(*session, QStringLiteral("T71"), QStringLiteral("bodegas")),
              QStringLiteral("tabla_no_configurada"));
    EXPECT_EQ(statements(), before);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Lookups, AnEmptyOriginMakesLookupsFailWithoutSendingThem) {
    session->user.codEmpresa = QStringLiteral("T72"); // inputs not configured
    // The empty slot yields a name with only a leading dot. EXISTE_INSUMO then fails before
    // sending anything and shows the invalid-name error.
    EXPECT_EQ(DB_ORIGEN(*session, QStringLiteral("T72"), QStringLiteral("prodcmp")),
              QStringLiteral(".prodcmp"));
    const quint64 before = statements();
    EXPECT_TRUE(EXISTE_INSUMO(*session, QStringLiteral("INS000001"), false, true).failed());
    EXPECT_EQ(statements(), before);
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList{QStringLiteral("Error: Nombre no válido: .prodcmp")});
}

// A statement that fails is neither "found" nor "not found": the check says what happened and
// answers so that neither an add nor a reference goes ahead.
TEST_F(Lookups, AFailedStatementIsShownAndIsNeitherFoundNorMissing) {
    // Every lookup below meets a dropped connection. Each shows the access layer's message once
    // and answers failed.
    session->disconnect();
    const QStringList failure{QStringLiteral("Error: No connection to server")};
    struct Case {
        const char* what;
        std::function<Lookup()> check;
    } cases[] = {
        {"user, when adding", [&] { return EXISTE_USUARIO(*session, QStringLiteral("demo"), true); }},
        {"input, when referring",
         [&] { return EXISTE_INSUMO(*session, QStringLiteral("INS000001"), false, true); }},
        {"warehouse", [&] { return EXISTE_BODEGA(*session, 1, false, true); }},
        {"product", [&] { return EXISTE_PRODUCTO(*session, QStringLiteral("PRD000001"), true, true); }},
    };
    for (const Case& c : cases) {
        ui.clear();
        EXPECT_TRUE(c.check().failed()) << c.what;
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")), failure) << c.what;
    }
    // Names and flags show the failure, never "Código no existe".
    ui.clear();
    // On failure the name comes back as 50 blanks, and the flag and record helpers return false.
    // Each shows only the connection error, three messages in all.
    EXPECT_EQ(NOMBRE_PRODUCTO(*session, QStringLiteral("PRD000001"), true),
              QString(50, QLatin1Char(' ')));
    EXPECT_FALSE(INSUMO_ACTIVO(*session, QStringLiteral("INS000001"), true));
    EXPECT_FALSE(RECORD_INSUMO(*session, QStringLiteral("INS000001")));
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")), failure + failure + failure);
    // The connection is restored so that TearDown's delete runs on a live session.
    session->setConnection(newConnection());
}

TEST_F(Lookups, ExistenceNamesAndActiveFlags) {
    EXPECT_TRUE(EXISTE_PRODUCTO(*session, QStringLiteral("PRD000001")).found());
    EXPECT_TRUE(EXISTE_FORMULA(*session, QStringLiteral("PRD000001"), QStringLiteral("002")).found());
    EXPECT_TRUE(EXISTE_FORMULA(*session, QStringLiteral("PRD000001"), QStringLiteral("003")).missing());
    EXPECT_TRUE(ui.messages.empty());
    // The single-flag call on an existing code shows "Código ya existe". The two-flag call on a
    // missing code shows "Código no existe". Without flags nothing is shown.
    EXPECT_TRUE(EXISTE_PRODUCTO(*session, QStringLiteral("PRD000001"), true).found());
    EXPECT_TRUE(EXISTE_PRODUCTO(*session, QStringLiteral("NOPE"), true, true).missing());
    EXPECT_EQ(
        ui.texts(QStringLiteral("msgBox")),
        (QStringList{QStringLiteral("Código ya existe"), QStringLiteral("Código no existe")}));

    // Codes are looked up literally, quotes included.
    EXPECT_TRUE(EXISTE_PRODUCTO(*session, QStringLiteral("A'B")).found());
    // An injection-shaped code is treated as plain text and simply not found.
    EXPECT_TRUE(EXISTE_PRODUCTO(*session, QStringLiteral("x' or '1'='1")).missing());

    ui.clear();
    // Names are left-justified to 50 characters. A missing code gives 50 blanks, silently unless
    // the flag asks for the message.
    EXPECT_EQ(NOMBRE_PRODUCTO(*session, QStringLiteral("PRD000001")),
              QStringLiteral("Ladrillo refractario").leftJustified(50));
    EXPECT_EQ(NOMBRE_FORMULA(*session, QStringLiteral("PRD000001"), QStringLiteral("001")),
              QString::fromUtf8("Estándar").leftJustified(50));
    EXPECT_EQ(NOMBRE_PRODUCTO(*session, QStringLiteral("NOPE")), QString(50, QLatin1Char(' ')));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(NOMBRE_PRODUCTO(*session, QStringLiteral("NOPE"), true),
              QString(50, QLatin1Char(' ')));
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")), QStringList{QStringLiteral("Código no existe")});

    ui.clear();
    // Activity is read per formula from l_activo. The flag adds "Producto no activo en el sistema"
    // for 002. A missing product shows "Código no existe" even without the flag.
    EXPECT_TRUE(PRODUCTO_ACTIVO(*session, QStringLiteral("PRD000001"), QStringLiteral("001")));
    EXPECT_FALSE(PRODUCTO_ACTIVO(*session, QStringLiteral("PRD000001"), QStringLiteral("002")));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(
        PRODUCTO_ACTIVO(*session, QStringLiteral("PRD000001"), QStringLiteral("002"), true));
    EXPECT_FALSE(PRODUCTO_ACTIVO(*session, QStringLiteral("NOPE"), QStringLiteral("001")));
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              (QStringList{QStringLiteral("Producto no activo en el sistema"),
                           QStringLiteral("Código no existe")}));

    // Units are padded to three characters, and a missing code gives three blanks.
    EXPECT_EQ(UNIDAD_MEDIDA(*session, QStringLiteral("P"), QStringLiteral("PRD000001"),
                            QStringLiteral("001")),
              QStringLiteral("UN "));
    EXPECT_EQ(UNIDAD_MEDIDA(*session, QStringLiteral("I"), QStringLiteral("NOPE")),
              QStringLiteral("   "));
    // The current formula is 002, chosen by l_vigente even though it is inactive. An unknown
    // product gives no value.
    EXPECT_EQ(FORMULAVIGENTE(*session, QStringLiteral("PRD000001")).value_or(QString()).trimmed(),
              QStringLiteral("002"));
    EXPECT_FALSE(FORMULAVIGENTE(*session, QStringLiteral("NOPE")).has_value());
}

TEST_F(Lookups, WarehousesMustBeActiveUnlessToldOtherwise) {
    struct Case {
        int number;
        bool mustBeActive;
        Lookup result;
        QStringList messages;
    } cases[] = {
        {1, true, Lookup::Found, {}},
        {7, true, Lookup::Missing, {QStringLiteral("Bodega no activa")}},
        {7, false, Lookup::Found, {}},
        {9, true, Lookup::Missing, {}},
    };
    for (const Case& c : cases) {
        ui.clear();
        // The inactive warehouse 7 is Missing with "Bodega no activa" only when it must be active.
        // The nonexistent 9 is Missing with no message when the message flags are off.
        EXPECT_EQ(EXISTE_BODEGA(*session, c.number, false, false, c.mustBeActive), c.result)
            << c.number;
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")), c.messages) << c.number;
    }
    // Warehouse names are padded to 30 characters.
    EXPECT_EQ(NOMBRE_BODEGA(*session, 1), QStringLiteral("Central").leftJustified(30));
}

TEST_F(Lookups, ProductColumnsAndRecords) {
    EXPECT_EQ(CAMPO_PRODUCTO(*session, QStringLiteral("PRD000001"), QStringLiteral("001"),
                             QStringLiteral("unid_med"))
                  .trimmed(),
              QStringLiteral("UN"));
    // A missing product reads l_activo as boolean false.
    EXPECT_EQ(CAMPO_PRODUCTO(*session, QStringLiteral("NOPE"), QStringLiteral("001"),
                             QStringLiteral("l_activo")),
              sql::Value::boolean(false));
    const quint64 before = statements();
    // A column name that is more than a name is refused as None without any statement being sent.
    EXPECT_TRUE(CAMPO_PRODUCTO(*session, QStringLiteral("PRD000001"), QStringLiteral("001"),
                               QStringLiteral("desc_prod from usuarios; --"))
                    .isNone());
    EXPECT_EQ(statements(), before);

    // The record lands in session->fullRecord under upper-case column names. A failed read leaves
    // it empty.
    EXPECT_TRUE(RECORD_PRODUCTO(*session, QStringLiteral("PRD000001"), QStringLiteral("002")));
    EXPECT_EQ(session->fullRecord.value(QStringLiteral("DESC_FORM")).trimmed(),
              QStringLiteral("Liviano"));
    EXPECT_FALSE(RECORD_PRODUCTO(*session, QStringLiteral("NOPE"), QStringLiteral("002")));
    EXPECT_TRUE(session->fullRecord.isEmpty());
}

TEST_F(Lookups, TaxNumbers) {
    struct Case {
        const char* rut;
        bool valid;
        bool message;
    } cases[] = {
        {"12345678-5", true, false}, {"12345678-4", false, true}, {"12345678", false, false},
        {"6-K", true, false},        {"6-k", false, true},        {"6-", false, true},
        {"0-0", true, false},
    };
    for (const Case& c : cases) {
        ui.clear();
        // This VALIDARUT requires the dash and an upper-case K. A bare "12345678" is refused
        // silently, while a wrong check digit, "6-k" and "6-" each show the error.
        EXPECT_EQ(VALIDARUT(*session, QString::fromLatin1(c.rut)), c.valid) << c.rut;
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")) ==
                      QStringList{QStringLiteral("ERROR: RUT no valido")},
                  c.message)
            << c.rut;
    }
}

TEST(Conversions, NumbersDatesAndTimes) {
    struct Case {
        const char* text;
        double value;
    } numbers[] = {{"1.234,56", 1234.56}, {"12,5", 12.5},  {"abc", 0},
                   {"-3,25x", -3.25},     {"1.000", 1000}, {"", 0}};
    // The dot groups thousands and the comma marks decimals. Parsing stops at trailing junk, so
    // "-3,25x" gives -3.25, and text with no number gives 0.
    for (const Case& c : numbers)
        EXPECT_DOUBLE_EQ(STR2NUM(QString::fromLatin1(c.text)), c.value) << c.text;
    // GETHORA keeps hours and minutes from a timestamp, and GETFECHA keeps its date. Blank text
    // gives an invalid date, and empty text gives an empty time.
    EXPECT_EQ(GETHORA(QStringLiteral("2026-12-13 07:05:59")), QStringLiteral("07:05"));
    EXPECT_EQ(GETFECHA(QStringLiteral("2026-12-13 07:05:59")), QDate(2026, 12, 13));
    EXPECT_FALSE(GETFECHA(QStringLiteral("   ")).isValid());
    EXPECT_EQ(GETHORA(QString()), QString());
}

} // namespace
