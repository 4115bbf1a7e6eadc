/*
 * Drives the text-mode adjustment screens with scripted keys against the scratch company. The
 * tests cover an adjustment whose type needs a later reversal, a transformation between two
 * formulas of one product, and adding a type to the adjustment type list. Each test queues keys
 * and checks with script, then runs the screen function, which plays them. script.finished
 * confirms that every queued step was used.
 */
#include "stock/ledger/ledger.h"
#include "stock/screens/adjustment_screens.h"
#include "support/screen_test.h"

using namespace stock;
using sql::Sql;

namespace {

// usr_alfa adjusts in warehouse 1: clay and sand, a brick with formulas 001 and 002, the types
// "Ajuste merma" (B) and "Préstamo" (R, mandatory reversal).
class AdjustmentScreens : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Adjustments are saved under the scratch company.
        session->user.codEmpresa = testsupport::scratchCompany().code;
        session->user.codUsuario = QStringLiteral("usr_alfa");
        // Every table the screens read or write is emptied, the transfer tables included.
        for (const char* t :
             {"usuarios", "nombre_accesos", "bodegas", "stock_bodegas", "mov_stock", "prodvtas",
              "prodcmp", "tablas", "ajustes_reversa", "trfbodc", "trfbodi"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        // The access is active and usr_alfa holds it with 1, which lets the scripts save
        // adjustments.
        exec("insert into nombre_accesos (cod_acceso, l_activo) values ('acc_add_ajustes_stk',1)");
        exec("insert into usuarios (usuario, nombre, l_activo, acc_add_ajustes_stk) values "
             "('usr_alfa','Alfa',1,'1')");
        exec("insert into bodegas (numero_bod, nombre_bod, l_activo) values (1,'Central',1)");
        exec("insert into prodcmp (codi_prod, desc_prod, unid_med) values "
             "('101000001','ARCILLA','KG'),('102000001','ARENA','KG')");
        exec("insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med) values "
             "('LAD000001','001','LADRILLO ROJO','UN'),('LAD000001','002','LADRILLO ROJO','UN')");
        // Type table 5 holds the adjustment types. A is listed too, and the type list test shows
        // it is reserved.
        exec("insert into tablas (tipo_tabla, codigo_tab, codi_tabla, nombre_tab) values "
             "('5',0,'B','Ajuste merma'),('5',1,'R','Préstamo'),('5',0,'A','Autoajuste')");
    }
    qint64 count(const Sql& q) { return db().run(q).value(1).toInt(); }
    // The ledger is balanced when checkLedger finds no difference.
    bool balanced() { return checkLedger(*session).empty(); }
};

TEST_F(AdjustmentScreens, AMandatoryReversalAdjustmentAsksAndLeavesItsPendingRecord) {
    // The single yes answers the confirmation asked on saving.
    ui.answers = {true};
    // " Ajuste normal ": today, warehouse 1, clay, +7, the second type ("Préstamo"), a remark.
    script.type(u"{Enter}{Enter}1{Enter}I{Enter}101000001{Enter}7{Enter}");
    script.check([&] {
        EXPECT_EQ(con.text(5, 46, 7), QStringLiteral("Central"));
        EXPECT_EQ(con.text(8, 47, 7), QStringLiteral("ARCILLA"));
        // Préstamo is listed from row 14 on, below the form fields.
        EXPECT_GE(rowWith(QStringLiteral("Préstamo")), 14);
    });
    // Down picks the second type, then comes the remark, and Ctrl+W saves.
    script.type(u"{Down}{Enter}prestado{Ctrl+W}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("msgInfo2")),
                  QStringList{QStringLiteral(
                      "ATENCION: Este tipo de ajuste posteriormente requiere ser reversado")});
        EXPECT_EQ(ui.texts(QStringLiteral("confirm")),
                  QStringList{QStringLiteral("Confirma crear ajuste - CON REVERSA OBLIGATORIA")});
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
                  QStringList{QStringLiteral("Ajuste de Stock grabado correctamente")});
        // Saving leaves one pending reversal record holding the quantity and remark, plus one
        // movement under document type R.
        EXPECT_EQ(count("select count(*) from ajustes_reversa where estado='P' and cantidad=7 "
                        "and observ='prestado'"),
                  1);
        EXPECT_EQ(count("select count(*) from mov_stock where tipo_doc='R' and cantidad=7"), 1);
        EXPECT_TRUE(balanced());
    });
    script.type(u"{Esc}");
    EXPECT_TRUE(ORVAN_AJUSTES(con, *session));
    EXPECT_TRUE(script.finished());
}

TEST_F(AdjustmentScreens, ATransformationRefusesTheSameItemAndMovesBothBalances) {
    // A balance of 3 for formula 001 with its matching movement, so the ledger starts balanced.
    exec("insert into stock_bodegas values (1,'P','LAD000001','001',3)");
    exec("insert into mov_stock (tipo_doc, fecha_doc, tipo_prd, codi_prod, codi_form, cantidad, "
         "numero_bod) values ('B','2026-01-01','P','LAD000001','001',3,1)");
    ui.answers = {true};
    script.type(u"{Down}{Enter}{Enter}1{Enter}P{Enter}LAD000001{Enter}001{Enter}"
                u"LAD000001{Enter}001{Enter}");
    script.check([&] {
        // The form shows the source balance of 3.00.
        EXPECT_EQ(con.text(13, 37, 9).trimmed(), QStringLiteral("3.00"));
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
                  QStringList{QStringLiteral("Debe ser un producto o fórmula distinta")});
    });
    // The list offers only adjustment letters: "Ajuste merma", "Préstamo".
    script.type(u"{Backspace}{Backspace}{Backspace}002{Enter}5{Enter}{Enter}{Ctrl+W}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("confirm")),
                  QStringList{QStringLiteral("Confirma crear ajuste de transformación")});
        EXPECT_EQ(
            STOCK(*session, 1, Item::product(QStringLiteral("LAD000001"), QStringLiteral("001"))),
            -2);
        EXPECT_EQ(
            STOCK(*session, 1, Item::product(QStringLiteral("LAD000001"), QStringLiteral("002"))),
            5);
        EXPECT_EQ(count("select count(*) from mov_stock where tipo_doc='B'"), 3);
        // Type B needs no reversal, so no pending record is written.
        EXPECT_EQ(count("select count(*) from ajustes_reversa"), 0);
        EXPECT_TRUE(balanced());
    });
    script.type(u"{Esc}");
    EXPECT_TRUE(ORVAN_AJUSTES(con, *session));
    EXPECT_TRUE(script.finished());
}

// A is refused as reserved by the system. K is free, so it is saved with its name and then shows
// in the list.
TEST_F(AdjustmentScreens, TheTypeListAddsFreeLettersOnly) {
    script.check([&] { EXPECT_GE(rowWith(QStringLiteral("B   Ajuste merma")), 5); });
    script.type(u"{Ins}A{Enter}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
                  QStringList{QStringLiteral("Tipo de movimiento reservado por el sistema")});
    });
    script.type(u"{Backspace}K{Enter}Kilos{Enter}");
    script.check([&] {
        EXPECT_EQ(count("select count(*) from tablas where tipo_tabla='5' and codi_tabla='K' and "
                        "nombre_tab='Kilos'"),
                  1);
        EXPECT_GE(rowWith(QStringLiteral("K   Kilos")), 5);
    });
    script.type(u"{Esc}");
    ORVAN_TIPOSAJUSTES(con, *session);
    EXPECT_TRUE(script.finished());
}

} // namespace
