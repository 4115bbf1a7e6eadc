/*
 * Tests the text-console stock panel. VERSTK draws a boxed list of stock per active warehouse for
 * one item. GRABAPANTALLASTOCK and RECUPERAPANTALLASTOCK save and restore the screen area beneath
 * it. PERMITEMOVIM prompts for a movement code. The fixture points company T92 at the scratch
 * schema and seeds four warehouses with stock, so line order, attributes, negative values, the
 * inactive warehouse and pending-transfer warnings can be read back cell by cell from the console.
 */
#include "common/console/console.h"
#include "common/console/key_script.h"
#include "stock/ledger/ledger.h"
#include "stock/screens/stock_panel.h"
#include "support/db_fixture.h"

using namespace stock;
using console::Attr;
using console::attr;
using sql::Sql;

namespace {

class StockPanel : public testsupport::DbTest {
protected:
    // Company T92 is mapped by one origen_datos row whose ten remaining columns all hold the
    // scratch schema name, so the panel's queries for T92 reach the tables seeded below.
    void SetUp() override {
        DbTest::SetUp();
        exec("delete from sistemas.origen_datos where cod_empresa='T92'");
        Sql map("insert into sistemas.origen_datos values ('T92'");
        for (int i = 0; i < 10; ++i)
            map << "," << sql::text(testsupport::scratchSchema());
        exec(map << ")");
        session->user.codEmpresa = QStringLiteral("T92");
        for (const char* t :
             {"bodegas", "stock_bodegas", "mov_stock", "trfbodc", "trfbodi", "prodvtas"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        exec("insert into bodegas (numero_bod, nombre_bod, l_activo, l_pedidos, l_vales) values "
             "(1,'Central de materias primas',1,0,0), (2,'Pedidos',1,1,0), (3,'Vales',1,0,1), "
             "(4,'Cerrada',0,1,1)");
        exec("insert into prodvtas (codi_prod, codi_form, unid_med) values "
             "('PRD000001','001','KG')");
        // Warehouse 2 gets no stock row, so it shows 0,00. Warehouse 4 holds 7 but is inactive.
        exec("insert into stock_bodegas values (1,'P','PRD000001','001',1234.5), "
             "(3,'P','PRD000001','001',-2), (4,'P','PRD000001','001',7)");
        GRABAPANTALLASTOCK(con, true);
    }
    // Removes the mapping again, so no T92 row outlives the test.
    void TearDown() override { exec("delete from sistemas.origen_datos where cod_empresa='T92'"); }
    // Reads 25 cells from column 1, the full width of the box including its borders.
    QString row(int r) { return con.text(r, 1, 25); }

    console::Console con{clock};
};

TEST_F(StockPanel, OneLinePerActiveWarehouseOrderWarehousesFirst) {
    VERSTK(con, *session, QStringLiteral("P"), QStringLiteral("PRD000001"), QStringLiteral("001"));
    EXPECT_EQ(row(3), QStringLiteral("┌───────────────────────┐"));
    EXPECT_EQ(row(4), QStringLiteral("│Bodega       Stock(KG) │"));
    EXPECT_EQ(row(5), QStringLiteral("├───────────────────────┤"));
    // The warehouse flagged l_pedidos comes first, then the one flagged l_vales, then the rest.
    // Cerrada is left out despite its 7 because it is inactive.
    EXPECT_EQ(row(6), QStringLiteral("│Pedidos            0,00│"));
    EXPECT_EQ(row(7), QStringLiteral("│Vales             -2,00│"));
    // The long name is cut to the 11 cells before the value, and 1234.5 is right-aligned in 12
    // cells as "1.234,50".
    EXPECT_EQ(con.text(8, 2, 11), QStringLiteral("Central de "));
    EXPECT_EQ(con.text(8, 13, 12), QStringLiteral("    1.234,50"));
    EXPECT_EQ(row(9), QStringLiteral("│                       │"));
    // The heading, the Pedidos line, the negative value and the positive value carry different
    // attributes, while cells outside the box keep w/g.
    EXPECT_EQ(con.attrAt(4, 21), attr("+w/g"));
    EXPECT_EQ(con.attrAt(6, 2), attr("+gr/g"));
    EXPECT_EQ(con.attrAt(7, 20), attr("+bg/g"));
    EXPECT_EQ(con.attrAt(8, 20), attr("+w/g"));
    EXPECT_EQ(con.attrAt(20, 10), attr("w/g"));

    // With the extra flag, the Pedidos line is not drawn and the lines below move up, leaving row
    // 8 empty.
    VERSTK(con, *session, QStringLiteral("P"), QStringLiteral("PRD000001"), QStringLiteral("001"),
           true);
    EXPECT_EQ(con.text(6, 2, 5), QStringLiteral("Vales"));
    EXPECT_EQ(con.text(7, 2, 7), QStringLiteral("Central"));
    EXPECT_EQ(row(8), QStringLiteral("│                       │"));
}

TEST_F(StockPanel, TransferWarningsAndTheEmptyCode) {
    // A transfer in state '1' holds the product with formula 001 and with 002. Both warnings
    // therefore appear: one for pending transfers of the product, and one for those with other
    // formulas.
    exec("insert into trfbodc (n_transfer, c_estado) values (1,'1')");
    exec("insert into trfbodi (n_transfer, tipo_prd, codi_prod, codi_form) values "
         "(1,'P','PRD000001','001'), (1,'P','PRD000001','002')");
    VERSTK(con, *session, QStringLiteral("P"), QStringLiteral("PRD000001"), QStringLiteral("001"));
    QStringList shown;
    // Collects twelve rows, although only the first eleven are compared.
    for (int r = 9; r <= 20; ++r)
        shown << con.text(r, 1, 25).trimmed();
    EXPECT_EQ(shown.mid(0, 11), (QStringList{QStringLiteral("├───────────────────────┤"),
                                             QStringLiteral("│ATENCION               │"),
                                             QStringLiteral("│Existen transferencias │"),
                                             QStringLiteral("│pendientes de este     │"),
                                             QStringLiteral("│producto               │"),
                                             QStringLiteral("├───────────────────────┤"),
                                             QStringLiteral("│ATENCION               │"),
                                             QStringLiteral("│Existen transferencias │"),
                                             QStringLiteral("│pendientes de este     │"),
                                             QStringLiteral("│producto con fórmulas  │"),
                                             QStringLiteral("│diferentes             │")}));

    // With no code only the heading and the warnings that apply.
    VERSTK(con, *session, QStringLiteral("P"), QString());
    // With an empty code the unit is empty, giving "Stock()", and no warehouse lines are drawn.
    EXPECT_EQ(row(4), QStringLiteral("│Bodega       Stock()   │"));
    EXPECT_EQ(row(6), QStringLiteral("│                       │"));
}

TEST_F(StockPanel, TheAreaIsSavedOnceAndPutBack) {
    // This text lies under the area the panel covers, so restoring the area must bring it back.
    con.write(10, 5, QStringLiteral("debajo del panel"), Attr(console::Yellow, console::Blue));
    const console::ScreenArea before = con.saveScreen();
    GRABAPANTALLASTOCK(con);
    VERSTK(con, *session, QStringLiteral("P"), QStringLiteral("PRD000001"), QStringLiteral("001"));
    GRABAPANTALLASTOCK(con); // a second entry into the field keeps the first image
    VERSTK(con, *session, QStringLiteral("I"), QStringLiteral("X"));
    // Restores the first saved image, which undoes both panels even though the second showed
    // another item.
    EXPECT_TRUE(RECUPERAPANTALLASTOCK(con));
    EXPECT_TRUE(con.saveScreen().cells == before.cells);
    EXPECT_TRUE(RECUPERAPANTALLASTOCK(con)); // nothing held: nothing changes
    EXPECT_TRUE(con.saveScreen().cells == before.cells);
}

TEST_F(StockPanel, MovementCodeComesFromTheSettings) {
    // The code typed at the prompt must match this setting exactly.
    session->settings().movementCode = QStringLiteral("ABC12345678");
    struct Case {
        const char* keys;
        bool allowed;
    } cases[] = {{"ABC12345678{Enter}", true}, {"abc12345678{Enter}", false}, {"{Esc}", false}};
    for (const Case& c : cases) {
        // A fresh key script per case keeps keys from one case from reaching the next.
        console::KeyScript script(con);
        script.type(QString::fromLatin1(c.keys));
        const console::ScreenArea before = con.saveScreen();
        EXPECT_EQ(PERMITEMOVIM(con, *session), c.allowed) << c.keys;
        // Whatever the answer, the prompt leaves the screen as it found it.
        EXPECT_TRUE(con.saveScreen().cells == before.cells);
    }
    session->settings().movementCode.clear();
    console::KeyScript script(con);
    script.type(QStringLiteral("{Enter}{Esc}"));
    // With no code configured, an empty Enter followed by Esc still yields false.
    EXPECT_FALSE(PERMITEMOVIM(con, *session));
}

} // namespace
