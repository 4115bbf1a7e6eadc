/*
 * Tests the physical inventory screens over a products inventory of warehouse 1. The tests cover
 * the count sheet, where counts are typed and processed into adjustments, and the blind view for a
 * user who may only count. They also cover the filter mode, the inventory list with its monthly
 * generation, and the tab-separated sheet file. SetUp records 100 red and 40 white bricks through
 * recordStockChanges and opens the inventory with createInventory, keeping its number for header()
 * and the queries. Screen tests queue keys and checks with script, then run the screen, which
 * plays them.
 */
#include "stock/ledger/ledger.h"
#include "stock/screens/inventory_screens.h"
#include "stock/screens/inventory_windows.h"
#include "support/screen_test.h"

#include <QApplication>
#include <QFile>

using namespace stock;
using sql::Sql;

namespace {

// Warehouse 1 "Central" holds 100 red bricks and 40 white ones in an open products inventory.
// usr_jefe may create inventories there; usr_contador may only count.
class InventoryScreens : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        session->user.codUsuario = QStringLiteral("usr_jefe");
        for (const char* t :
             {"bodegas", "stock_bodegas", "mov_stock", "prodvtas", "prodcmp", "usuarios",
              "nombre_accesos", "invent_cab", "invent_itm", "invent_log", "paramet"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        // The supervisor password the tests type after F8 and F1.
        exec("insert into paramet (clave_maestra) values ('clave99')");
        exec("insert into bodegas (numero_bod, nombre_bod, l_activo) values (1,'Central',1)");
        // The red brick costs 2.5 with account 7 and weight 1.25, the white one costs 1, and the
        // tile costs 3 and has no stock.
        exec("insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med, costo_cst, cuenta, "
             "peso) values ('LAD000001','001','LADRILLO ROJO','UN',2.5,7,1.25),"
             "('LAD000001','002','LADRILLO BLANCO','UN',1,0,0),"
             "('LAD000002','001','TEJA','UN',3,0,0)");
        exec("insert into nombre_accesos (cod_acceso, l_activo) values "
             "('acc_ver_toma_inventario',1),('acc_add_toma_inventario',1)");
        // usr_contador holds only the view access and lacks acc_add_toma_inventario.
        exec("insert into usuarios (usuario, nombre, l_activo, acc_ver_toma_inventario, "
             "acc_add_toma_inventario) values ('usr_jefe','Jefe',1,'1','1'),"
             "('usr_contador','Contador',1,'1','')");
        StockChange red;
        red.warehouse = 1;
        red.item = Item::product(QStringLiteral("LAD000001"), QStringLiteral("001"));
        red.quantity = 100;
        red.docType = QStringLiteral("B");
        red.docDate = QDate(2026, 11, 1);
        // white copies red's warehouse, document type and date, and changes only the item and
        // quantity.
        StockChange white = red;
        white.item = Item::product(QStringLiteral("LAD000001"), QStringLiteral("002"));
        white.quantity = 40;
        ASSERT_TRUE(recordStockChanges(*session, {red, white}));
        number = createInventory(*session, {1, QStringLiteral("P"), QDate(2026, 12, 1)});
        // A positive number marks the inventory as created.
        ASSERT_GT(number, 0);
    }
    qint64 count(const Sql& q) { return db().run(q).value(1).toInt(); }
    // value() assumes the inventory exists.
    InventoryHeader header() { return inventoryHeader(*session, number).value(); }
    // Returns the whole console row holding the description, or an empty string when none shows.
    QString rowOf(const char* description) {
        const int row = rowWith(QString::fromLatin1(description));
        return row < 0 ? QString() : con.rowText(row);
    }

    qint64 number = 0;
};

TEST_F(InventoryScreens, ACountTypedOnTheRowIsStoredAndProcessedIntoItsAdjustment) {
    // Every item, in description order: LADRILLO BLANCO, LADRILLO ROJO, TEJA.
    script.type(u"{Enter}");
    script.check([&] {
        EXPECT_TRUE(rowOf("LADRILLO ROJO").contains(QStringLiteral("100,00")));
        // Registros= 3 counts the three items.
        EXPECT_GE(rowWith(QStringLiteral("Registros= 3")), 0);
        // The heading stays above the rows.
        EXPECT_TRUE(con.rowText(5).startsWith(QStringLiteral(" Código    Frm Descripción")));
        EXPECT_EQ(rowWith(QStringLiteral("LADRILLO BLANCO")), 6);
    });
    // Down moves to the red brick on the second row. Its count of 95 gives a difference of 95 -
    // 100 = -5.
    script.type(u"{Down}{Enter}95{Enter}");
    script.check([&] {
        EXPECT_EQ(count("select stock_fisico from invent_itm where codi_form='001'"), 95);
        EXPECT_TRUE(rowOf("LADRILLO ROJO").contains(QStringLiteral("-5,00")));
    });
    // The cost view totals system and count at each row's cost.
    script.type(u"{Right}");
    script.check([&] {
        EXPECT_TRUE(rowOf("LADRILLO ROJO").contains(QStringLiteral("2,50")));
        EXPECT_EQ(con.text(32, 72, 14).trimmed(), QStringLiteral("290")); // 250 + 40
        // The counted cost is 95 × 2.50 = 237.5, shown as 238, and the uncounted white brick adds
        // nothing.
        EXPECT_EQ(con.text(32, 86, 14).trimmed(), QStringLiteral("238"));
    });
    // Left returns to the quantity view. F8 processes the counts after the S answer and the
    // password.
    script.type(u"{Left}{F8}Sclave99{Enter}");
    inventoryCountScreen(con, *session, header());
    EXPECT_TRUE(script.finished());
    // Processing writes one type A movement per difference, under the inventory number and date.
    EXPECT_EQ(count(Sql("select count(*) from mov_stock where tipo_doc='A' and nume_doc=")
                    << number << " and fecha_doc='2026-12-01'"),
              2); // -5 red, -40 white (not counted)
    // The header's state becomes 2 once the inventory is processed.
    EXPECT_EQ(header().state, QStringLiteral("2"));
    EXPECT_TRUE(checkLedger(*session).empty());
}

TEST_F(InventoryScreens, ABlindCounterSeesNoReferenceAndMayNotWriteTheSheet) {
    // The count of 95 is stored before the blind user opens the sheet.
    ASSERT_TRUE(saveCount(*session, header(), QStringLiteral("LAD000001"),
                          QStringLiteral("001"), 95));
    session->user.codUsuario = QStringLiteral("usr_contador");
    script.type(u"{Enter}");
    script.check([&] {
        const QString row = rowOf("LADRILLO ROJO");
        // Two hash-filled fields hide the system values from the blind counter. The count of 95
        // stays visible and 100 never shows.
        EXPECT_EQ(row.count(QStringLiteral("############")), 2) << row.toStdString();
        EXPECT_TRUE(row.contains(QStringLiteral("95,00")));
        EXPECT_FALSE(row.contains(QStringLiteral("100,00")));
    });
    // F4 creates the sheet, which usr_contador may not do.
    script.type(u"{F4}");
    script.check([&] { EXPECT_GE(rowWith(QStringLiteral("No autorizado para crear planilla")), 0); });
    script.type(u"{Esc}S");
    inventoryCountScreen(con, *session, header());
    EXPECT_TRUE(script.finished());
}

TEST_F(InventoryScreens, FilterModeRefusesCountsAndCopies) {
    // " Solo regitros con stock ": the two bricks, not the tile.
    script.type(u"{Down}{Enter}");
    script.check([&] {
        EXPECT_GE(rowWith(QStringLiteral("Registros= 2")), 0);
        EXPECT_LT(rowWith(QStringLiteral("TEJA")), 0);
    });
    // Enter and F12 must each give the filter-mode message. k is captured by value so each check
    // reports its own key.
    for (const char16_t* k : {u"{Enter}", u"{F12}"}) {
        script.type(k);
        script.check([&, k] {
            EXPECT_GE(rowWith(QStringLiteral("En modo filtro no se pueden modificar cantidades")),
                      0)
                << QString::fromUtf16(k).toStdString();
        });
    }
    script.type(u"{Esc}S");
    inventoryCountScreen(con, *session, header());
    EXPECT_TRUE(script.finished());
    // Nothing typed in filter mode reached invent_itm.
    EXPECT_EQ(count("select count(*) from invent_itm where stock_fisico<>0"), 0);
}

TEST_F(InventoryScreens, TheListShowsTheInventoryAndItsState) {
    script.check([&] {
        // The list row holds the number right-aligned in 8 characters followed by the date.
        // Warehouse, type, creator and state follow on the same row.
        const int row = rowWith(QString::number(number).rightJustified(8) +
                                QStringLiteral("  01/12/2026"));
        ASSERT_GE(row, 5);
        EXPECT_TRUE(con.rowText(row).contains(QStringLiteral("  1 Central")));
        EXPECT_TRUE(con.rowText(row).contains(QStringLiteral("Productos  usr_jefe")));
        EXPECT_TRUE(con.rowText(row).contains(QStringLiteral("Pendiente")));
    });
    script.type(u"{Esc}");
    EXPECT_TRUE(ORVAN_INVENTARIOS(con, *session));
    EXPECT_TRUE(script.finished());
}

// F1 on the inventory list is its own key, the monthly generation after the supervisor password,
// not the program's help key; the inventories it generates come into the list.
TEST_F(InventoryScreens, F1OnTheListReachesTheMonthlyGeneration) {
    exec("update bodegas set l_autoinventario_prd=1");
    // The single yes matches the single yes/no question counted at the end.
    ui.answers = {true};
    script.type(u"{F1}clave99{Enter}");
    script.check([&] {
        const QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        // The generation window is open as the active modal widget.
        EXPECT_EQ(w->objectName(), kGenerateWindow);
    });
    script.type(u"{click:btn_generar}");
    script.check([&] {
        // Exactly one log row is written, and its inventory number then appears in the refreshed
        // list.
        ASSERT_EQ(count("select count(*) from invent_log"), 1);
        const qint64 generated = count("select n_inventario from invent_log");
        EXPECT_GE(rowWith(QString::number(generated).rightJustified(8) + QStringLiteral("  ")), 5);
    });
    script.type(u"{Esc}");
    EXPECT_TRUE(ORVAN_INVENTARIOS(con, *session));
    EXPECT_TRUE(script.finished());
    // On failure, the message prints every recorded UI line.
    EXPECT_EQ(ui.texts(QStringLiteral("yesNo")).size(), 1) << ui.lines().join(u'\n').toStdString();
}

TEST_F(InventoryScreens, TheSheetKeepsItsTabSeparatedLayout) {
    const InventoryHeader h = header();
    std::vector<InventoryItem> rows(2);
    rows[0] = {QStringLiteral("LAD000001"), QStringLiteral("001"), QStringLiteral(" LADRILLO ROJO "),
               QStringLiteral("UN"), 100, 95, 2.5, 7, 1.25};
    rows[1] = {QStringLiteral("LAD000002"), QStringLiteral("001"), QStringLiteral("TEJA"),
               QStringLiteral("UN"), 0, 0, 3, 0, 0};
    // Valued::Counted values each row by its count: the red brick gives 95 × 2.50 = 237.5, shown
    // as 238, and the tile gives 0.
    const QString path = writeInventorySheet(*session, h, rows, Valued::Counted);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.endsWith(QStringLiteral(".XLS"), Qt::CaseInsensitive));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 9);
    EXPECT_EQ(lines[1], QStringLiteral("Inventario de sistema Nº %1").arg(number));
    EXPECT_EQ(lines[3], QStringLiteral("Bodega: Central"));
    EXPECT_EQ(lines[5], QStringLiteral("Código\tFrm\tDescripción\tCuenta\tPeso\tUni\tStk Físico\t"
                                       "Costo Unit.\tTotal Costo"));
    // Code and formula get a leading space and the description is trimmed. The fields are code,
    // formula, description, account, weight, unit, count, unit cost and total.
    EXPECT_EQ(lines[6], QStringLiteral(" LAD000001\t 001\tLADRILLO ROJO\t7\t1,25\tUN\t95,00\t2,50\t238"));
    // The total line fills only the last column, with 238 + 0.
    EXPECT_EQ(lines[7], QStringLiteral("\t\t\t\t\t\t\t\t238"));

}

} // namespace
