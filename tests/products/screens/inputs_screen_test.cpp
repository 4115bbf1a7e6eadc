/*
 * Exercises the input list, the input form, the family picker, the cost log, the monthly costs,
 * the units list and the opening balances. Keys and widget actions are queued on script, then
 * ORVAN_INSUMOS, EDIT_INSUMOS or another entry is called and consumes them. Afterwards screen
 * cells are read from con by row and column, table values through db().run, and the messages the
 * screens raised from ui by the name of their box. SetUp writes family and subfamily headings with
 * no unit beside two inputs, 101000001 in currency 1 and 101000005 in currency 2.
 */
#include "common/console/keys.h"
#include "common/screens/entries.h"
#include "common/window/grid.h"
#include "common/window/script_driver.h"
#include "products/screens/cost_windows.h"
#include "products/screens/input_form.h"
#include "products/screens/inputs_screen.h"
#include "products/screens/units_screen.h"
#include "stock/ledger/ledger.h"
#include "support/screen_test.h"

#include <QPlainTextEdit>
#include <algorithm>

using namespace products;
using sql::Sql;

namespace {

// The input screens of a user of the scratch company, driven by key scripts. Family 1 has the
// subfamily 01 with two inputs and the empty subfamily 02; family 2 has no subfamilies.
class InputScreens : public testsupport::ScreenTest {
protected:
    // Every table the tests read or write is emptied, so the counts asserted below start from this
    // data alone.
    void SetUp() override {
        ScreenTest::SetUp();
        session->user.codUsuario = QStringLiteral("is_user");
        for (const char* t : {"usuarios", "nombre_accesos", "paramet", "prodcmp",
                              "prodcmp_log_costos", "unidmed", "formulas_bak_ins", "tablas",
                              "bodegas", "stock_bodegas", "mov_stock", "trfbodc", "trfbodi"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        // clave99 is the password the opening-balance test types after Ctrl+F12.
        exec("insert into paramet (famil_c, subfa_c, produ_c, clave_maestra) "
             "values (1, 2, 6, 'clave99')");
        exec("insert into nombre_accesos (cod_acceso, l_activo) values ('acc_ver_insumos',1),"
             "('acc_add_insumos',1),('acc_ver_costos',1),('acc_modif_costo_insumo',1)");
        exec("insert into usuarios (usuario, nombre, l_activo, acc_ver_insumos, acc_add_insumos, "
             "acc_ver_costos, acc_modif_costo_insumo) values ('is_user','Usuario',1,1,1,1,1)");
        exec("insert into tablas (tipo_tabla, codigo_tab, nombre_tab) values "
             "('2',1,'Pesos'),('2',2,'Dólar')");
        // prec_comp is text: 12,5 is stored with a comma and 0.35 with a point. 900000000 has
        // currency 3 and is left out of the family picker.
        exec("insert into prodcmp (codi_prod, desc_prod, unid_med, moneda, prec_comp) values "
             "('100000000','MATERIAS PRIMAS','',1,'0'),('101000000','ARCILLAS','',1,'0'),"
             "('101000001','Arcilla roja','KG',1,'12,5'),"
             "('101000005','Arcilla blanca','KG',2,'0.35'),('102000000','ADITIVOS','',1,'0'),"
             "('200000000','ENVASES','',1,'0'),('900000000','ACTIVIDADES','',3,'0')");
    }

    // The codes the input list shows.
    QStringList listed() {
        // Reads only the code column, nine characters from column 29 on rows 7 to 25; blank rows
        // are skipped, so the result is the list from top to bottom without gaps.
        QStringList codes;
        for (int r = 7; r <= 25; ++r)
            if (const QString c = con.text(r, 29, 9).trimmed(); !c.isEmpty()) codes << c;
        return codes;
    }
    // value(1) is the first column of the first row.
    QString column(const sql::Sql& q) { return db().run(q).value(1).trimmed(); }
    qint64 count(const sql::Sql& q) { return db().run(q).value(1).toInt(); }
};

// Checks that searches and filters leave headings out and that each key acts on the highlighted
// row.
TEST_F(InputScreens, SearchesNeverListHeadingsAndKeysActOnTheHighlightedInput) {
    // The first list runs in descending code order and includes headings such as 101000000.
    script.check([&] {
        // The first list may show headings.
        EXPECT_EQ(listed(), (QStringList{QStringLiteral("900000000"), QStringLiteral("102000000"),
                                         QStringLiteral("101000005"), QStringLiteral("101000001"),
                                         QStringLiteral("101000000")}));
        EXPECT_EQ(con.text(5, 29, 46),
                  QStringLiteral("Código    Nombre                        Activo"));
    });
    // ARCILLA also matches the heading ARCILLAS (101000000), yet only the two inputs are listed
    // and the count shows (2).
    script.type(u"ARCILLA{Enter}");
    script.check([&] {
        EXPECT_EQ(listed(),
                  (QStringList{QStringLiteral("101000005"), QStringLiteral("101000001")}));
        EXPECT_EQ(con.text(26, 55, 3), QStringLiteral("(2)"));
    });
    // A word found in every code: still only inputs.
    script.type(u"{Del}00000{F8}");
    // The list is unchanged and the status shows (filtro); headings stay out even though "00000"
    // appears in every code.
    script.check([&] {
        EXPECT_EQ(listed(),
                  (QStringList{QStringLiteral("101000005"), QStringLiteral("101000001")}));
        EXPECT_EQ(con.text(26, 84, 8), QStringLiteral("(filtro)"));
    });
    // Alt+F12 asks before switching the stock control of the highlighted input.
    script.type(u"{Alt+F12}N{Alt+F12}S");
    script.check([&] {
        EXPECT_EQ(count("select count(*) from prodcmp where l_ctrl_stk"), 1);
        EXPECT_EQ(column("select codi_prod from prodcmp where l_ctrl_stk"),
                  QStringLiteral("101000005"));
    });
    // F2 shows the stock panel beside the list and takes it away again.
    script.type(u"{F2}");
    script.check([&] { EXPECT_EQ(con.text(4, 2, 21), QStringLiteral("Bodega       Stock(KG")); });
    script.type(u"{F2}");
    script.check([&] { EXPECT_EQ(con.text(3, 1, 25).trimmed(), QString()); });
    // F9 is the comparison of another system; F6 does nothing.
    script.type(u"{F6}{F9}{Esc}");
    ORVAN_INSUMOS(con, *session);
    EXPECT_EQ(ui.texts(QStringLiteral("msgInfo2")),
              QStringList{QStringLiteral("OPCION NO DISPONIBLE")});

    // F1, F3 and F4 open screens of other subsystems through the registry: the notice while
    // they are not built, then the registered screen with the highlighted input.
    common::ScreenRegistry screens;
    session->setScreens(&screens);
    ui.clear();
    script.type(u"ARCILLA R{Enter}{F1}{F3}{F4}{Esc}");
    ORVAN_INSUMOS(con, *session);
    EXPECT_EQ(ui.texts(QStringLiteral("msgInfo2")),
              QStringList(3, QStringLiteral("OPCION NO DISPONIBLE")));
    // Each registered screen records its arguments here, joined with '|', in the order it was
    // opened.
    QStringList opened;
    // F1 passes type I, the code, an empty formula, warehouse 0 and add false, which gives
    // "I|101000001||0|N".
    screens.add(entries::POSICIONPRODUCTOS,
                [&](console::Console&, common::Session&, const QString& type, const QString& code,
                    const QString& formula, int warehouse, bool add) {
                    opened << QStringList{type, code, formula, QString::number(warehouse),
                                          add ? QStringLiteral("S") : QStringLiteral("N")}
                                  .join(u'|');
                });
    // F3 passes the code, the description and the editable flag, shown as S.
    screens.add(entries::ORVAN_FORMULASERVICIOS,
                [&](console::Console&, common::Session&, const QString& code,
                    const QString& description, bool editable) {
                    opened << QStringList{code, description.trimmed(),
                                          editable ? QStringLiteral("S") : QStringLiteral("N")}
                                  .join(u'|');
                });
    // F4 passes the code and description; the lambda returns true to the caller.
    screens.add(entries::CONFIGINSUMO,
                [&](console::Console&, common::Session&, const QString& code,
                    const QString& description, const QString&, bool, const QString&, bool) {
                    opened << code + u'|' + description.trimmed();
                    return true;
                });
    ui.clear();
    script.type(u"ARCILLA R{Enter}{F1}{F3}{F4}{Esc}");
    ORVAN_INSUMOS(con, *session);
    EXPECT_EQ(opened, (QStringList{QStringLiteral("I|101000001||0|N"),
                                   QStringLiteral("101000001|Arcilla roja|S"),
                                   QStringLiteral("101000001|Arcilla roja")}));
    // With all three screens registered, no notice is shown.
    EXPECT_TRUE(ui.texts(QStringLiteral("msgInfo2")).isEmpty());
    // The registry is local to this test; the session drops it before the selection run below.
    session->setScreens(nullptr);

    // In selection mode Left hands the code back.
    script.type(u"ARCILLA R{Enter}{Left}");
    // In selection mode Left leaves the list and puts keys into the console's keyboard buffer
    // instead of acting on the input.
    ORVAN_INSUMOS(con, *session, true);
    QList<int> handed;
    // The handed keys are drained raw, with Bindings::Ignore, so they can be compared one by one:
    // Home, each character of the code, then Enter.
    while (con.keyboard().hasKey())
        handed << con.inkey(0, console::Bindings::Ignore);
    QList<int> expected{console::key::Home};
    for (const QChar c : QStringLiteral("101000001"))
        expected << c.unicode();
    expected << console::key::Enter;
    EXPECT_EQ(handed, expected);
    EXPECT_TRUE(script.finished());
}

// Checks that each new code is the next free number in the family or subfamily picked.
TEST_F(InputScreens, NewCodesComeFromTheFamilyPicker) {
    struct Case {
        const char16_t* pick;
        const char* code;
    } cases[] = {
        {u"{Enter}{Down}{Down}{Enter}", "102000001"}, // the empty subfamily 02
        {u"{Enter}{Down}{Down}{Enter}", "102000002"},
        {u"{Down}{Enter}{Down}{Enter}", "200000001"}, // a family without subfamilies
    };
    for (const Case& c : cases) {
        script.type(u"{Ins}");
        script.check([&] {
            EXPECT_EQ(con.text(1, 42, 25), QStringLiteral("Cod. Familia / SubFamilia"));
            EXPECT_EQ(con.text(3, 41, 17), QStringLiteral("1 MATERIAS PRIMAS"));
            EXPECT_EQ(con.text(4, 41, 9), QStringLiteral("2 ENVASES")); // no activities
        });
        script.type(QString::fromUtf16(c.pick));
        script.check([&] {
            EXPECT_EQ(con.text(10, 24, 17), QStringLiteral("Codigo: ") + QLatin1String(c.code));
            EXPECT_EQ(con.text(8, 53, 9), QStringLiteral("<Agregar>"));
        });
        // Description and unit typed, the remaining fields passed with Enter, and S confirms the
        // write.
        script.type(u"Insumo nuevo{Enter}KG{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}S");
    }
    // Family 2 opens on its one line, and closes again; Esc gives no code and no form.
    script.type(u"{Ins}{Down}{Enter}");
    script.check([&] {
        EXPECT_EQ(con.text(4, 41, 13), QStringLiteral("2 ENVASES    "));
        EXPECT_EQ(con.text(5, 41, 13), QStringLiteral("  └─00 TODOS "));
    });
    // A second Enter on the family line closes it again.
    script.type(u"{Enter}");
    script.check([&] { EXPECT_EQ(con.text(5, 41, 13).trimmed(), QString()); });
    // The first Esc leaves the picker without a code, so no form opens; the second leaves the
    // list.
    script.type(u"{Esc}{Esc}");
    ORVAN_INSUMOS(con, *session);
    EXPECT_TRUE(script.finished());
    // Three inputs were added, one per case, each with the code the picker gave.
    EXPECT_EQ(count("select count(*) from prodcmp where desc_prod='Insumo nuevo' and "
                    "unid_med='KG' and codi_prod in ('102000001','102000002','200000001')"),
              3);
    EXPECT_EQ(count("select count(*) from prodcmp_log_costos"), 0); // cost 0 in pesos
}

// Checks that a changed cost asks for a remark before it writes, and that the log records the old
// and new values.
TEST_F(InputScreens, CostChangesAreLoggedWithTheRemarkAskedFirst) {
    // Cursor on the cost: past description, unit, tax, currency, account and origin.
    const QString toCost = QStringLiteral("{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}");
    script.check([&] {
        EXPECT_EQ(con.text(8, 52, 11), QStringLiteral("<Modificar>"));
        EXPECT_EQ(con.text(21, 26, 15), QStringLiteral("Costo   : 12,5 "));
    });
    // type returns the script, so calls chain. The cost becomes 13,0, and S confirms.
    script.type(toCost).type(u"13,0{Enter}{Enter}S");
    script.check([&] {
        // The remark window is open before anything is written.
        EXPECT_EQ(window::script::activeWindow()->windowTitle(),
                  QStringLiteral("Observaciones por cambio de costo y/o moneda"));
        // prec_comp still holds 12,5: nothing is written until the remark is accepted.
        EXPECT_EQ(column("select prec_comp from prodcmp where codi_prod='101000001'"),
                  QStringLiteral("12,5"));
    });
    // The memo carries outer spaces and quotes; it is stored trimmed with the quotes kept.
    script.type(u"{set:edt_memo=  cambio de 'proveedor' }{click:btn_aceptar}");
    ASSERT_TRUE(EDIT_INSUMOS(con, *session, QStringLiteral("101000001")));
    sql::Result r = db().run("select costo_old, costo_new, moneda_old, moneda_new, cod_metodo, "
                             "observ from prodcmp_log_costos");
    ASSERT_EQ(r.rowCount(), 1);
    // value counts from 1, so value(1) is costo_old and value(5) is cod_metodo.
    EXPECT_DOUBLE_EQ(r.value(1).toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(r.value(2).toDouble(), 13);
    EXPECT_EQ(r.value(5).trimmed(), QStringLiteral("M"));
    EXPECT_EQ(r.value(6).trimmed(), QStringLiteral("cambio de 'proveedor'"));

    // The same number written with a point: no remark, no log row.
    script.type(toCost).type(u"13.00{Enter}{Enter}S");
    ASSERT_TRUE(EDIT_INSUMOS(con, *session, QStringLiteral("101000001")));
    EXPECT_EQ(column("select prec_comp from prodcmp where codi_prod='101000001'"),
              QStringLiteral("13.00"));
    EXPECT_EQ(count("select count(*) from prodcmp_log_costos"), 1);

    // A new input in dollars: from currency 1 at 0.
    script.type(u"{Down}{Enter}{Down}{Enter}Envase importado{Enter}UN{Enter}{Enter}2{Enter}"
                u"{Enter}{Enter}{Enter}S{click:btn_aceptar}");
    Input written;
    // An empty code with true opens a new input; written receives what was saved.
    ASSERT_TRUE(EDIT_INSUMOS(con, *session, QString(), true, &written));
    EXPECT_EQ(written.code, QStringLiteral("200000001"));
    r = db().run("select costo_old, costo_new, moneda_old, moneda_new from prodcmp_log_costos "
                 "where cod_insumo='200000001'");
    ASSERT_EQ(r.rowCount(), 1);
    // Cost goes from 0 to 0 and currency from 1 to 2: the change of currency alone adds the log
    // row, unlike the new inputs in pesos at 0 above.
    EXPECT_EQ(r.value(1).toDouble(), 0);
    EXPECT_EQ(r.value(2).toDouble(), 0);
    EXPECT_EQ(r.value(3).toInt(), 1);
    EXPECT_EQ(r.value(4).toInt(), 2);
    EXPECT_TRUE(script.finished());
}

// What the company tables cannot hold never reaches them: a line-drawing character is not
// typed at all, a cost beyond the log's column and a remark longer than it are refused with a
// message, and nothing is written until the values fit.
TEST_F(InputScreens, TextsAndNumbersTheTablesCannotHoldAreRefusedBeforeAnythingIsWritten) {
    // Six Enters move from the description to the cost field.
    const QString toCost = QStringLiteral("{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}");
    // "─" is the console's code 196: typed, it only sounds the refusal tone.
    // Typed over "Arcilla roja", twelve characters.
    script.type(u"Arcilla\u2500rojas").type(toCost);
    script.check([&] {
        EXPECT_NE(std::find(con.tones().begin(), con.tones().end(), console::Tone{300, 1}),
                  con.tones().end());
    });
    // A cost the log cannot hold (DECIMAL(18,5)) stays in its field with a message.
    script.type(u"999999999999999{Enter}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
                  QStringList{QStringLiteral("Costo: fuera de rango (máximo 9999999999999.99999)")});
    });
    // A cost that fits goes on to the remark, which takes no more than its column's 250.
    script.type(u"{Del*20}13{Enter}{Enter}S");
    // 251 characters, one over the column.
    script.type(QStringLiteral("{set:edt_memo=%1}{click:btn_aceptar}")
                    .arg(QString(251, QLatin1Char('x'))));
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("stopBox")),
                  QStringList{QStringLiteral("Observaciones por cambio de costo y/o moneda: "
                                             "admite hasta 250 caracteres (tiene 251)")});
        // Still open, and nothing written yet.
        EXPECT_EQ(window::script::activeWindow()->windowTitle(),
                  QStringLiteral("Observaciones por cambio de costo y/o moneda"));
        // The refused remark keeps the whole save back, including the new description.
        EXPECT_EQ(count("select count(*) from prodcmp_log_costos"), 0);
        EXPECT_EQ(column("select desc_prod from prodcmp where codi_prod='101000001'"),
                  QStringLiteral("Arcilla roja"));
    });
    // 250 characters fit the column, so the save goes through.
    script.type(QStringLiteral("{set:edt_memo=%1}{click:btn_aceptar}")
                    .arg(QString(250, QLatin1Char('x'))));
    ASSERT_TRUE(EDIT_INSUMOS(con, *session, QStringLiteral("101000001")));
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(column("select desc_prod from prodcmp where codi_prod='101000001'"),
              QStringLiteral("Arcillarojas"));
    EXPECT_EQ(column("select observ from prodcmp_log_costos"), QString(250, QLatin1Char('x')));
    // count reads the first column as an integer, here costo_new = 13.
    EXPECT_EQ(count("select costo_new from prodcmp_log_costos"), 13);

    // The service refuses what slipped past a form just the same, before it writes.
    ui.clear();
    const auto before = readInput(*session, QStringLiteral("101000001"));
    ASSERT_TRUE(before.has_value());
    Input changed = *before;
    // Fourteen integer digits, above the 13 allowed.
    changed.cost = QStringLiteral("99999999999999");
    // saveInput returns false and writes nothing: the log keeps its one row and prec_comp stays
    // "13".
    EXPECT_FALSE(saveInput(*session, changed, before, QStringLiteral("remark")));
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList{QStringLiteral("Costo: fuera de rango (máximo 9999999999999.99999)")});
    EXPECT_EQ(count("select count(*) from prodcmp_log_costos"), 1);
    EXPECT_EQ(column("select prec_comp from prodcmp where codi_prod='101000001'"),
              QStringLiteral("13"));
}

// Checks that without add and cost permissions the form only shows the input, with its cost
// hidden.
TEST_F(InputScreens, WithoutPermissionsTheFormOnlyShowsAndHidesCosts) {
    exec("update usuarios set acc_add_insumos=0, acc_ver_costos=0");
    // The search leaves Arcilla roja highlighted; Ctrl+Enter opens its form, which only shows.
    script.type(u"ARCILLA R{Enter}{Ctrl+Enter}");
    script.check([&] {
        EXPECT_EQ(con.text(18, 24, 7), QStringLiteral("Costos:"));
        EXPECT_EQ(con.text(19, 26, 31), QStringLiteral("(No autorizado para ver costos)"));
        EXPECT_EQ(con.text(35, 0, 100).trimmed(),
                  QStringLiteral("Pulse una tecla para continuar..."));
        // The cost 12,5 appears nowhere on the console.
        EXPECT_FALSE(con.lines().join(QLatin1Char('\n')).contains(QStringLiteral("12,5")));
    });
    // x dismisses the form; Ins is refused with the access message.
    script.type(u"x{Ins}{Esc}");
    ORVAN_INSUMOS(con, *session);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList{QStringLiteral(" - Acceso no permitido - ")});
}

// Checks that opening balances are inserted only where the stock table and the movements disagree.
TEST_F(InputScreens, OpeningBalancesAfterThePasswordInsertOnlyTrueDifferences) {
    exec("insert into bodegas (numero_bod, nombre_bod, l_activo) values (1,'Uno',1),(2,'Dos',1)");
    // 101000001: warehouse 1 agrees (10 and 10), warehouse 2 has 4 without movements;
    // 101000005: movements of 3 without a balance.
    exec("insert into stock_bodegas values (1,'I','101000001','',10),(2,'I','101000001','',4)");
    // Warehouse 1 holds 6 + 4 = 10 of 101000001, matching its stock of 10, so no row is added
    // there.
    exec("insert into mov_stock (tipo_doc, tipo_prd, codi_prod, cantidad, numero_bod) values "
         "('B','I','101000001',6,1),('B','I','101000001',4,1),('B','I','101000005',3,1)");
    // A wrong password is refused before anything is inserted.
    script.type(u"{Ctrl+F12}mala1{Enter}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
                  QStringList{QStringLiteral("Clave incorrecta")});
        EXPECT_EQ(count("select count(*) from mov_stock where nume_doc=99999999"), 0);
    });
    // The right password, then S to confirm the run.
    script.type(u"{Ctrl+F12}clave99{Enter}S");
    script.check([&] {
        // Only the two disagreeing pairs are reported: 101000005 in warehouse 1 and 101000001 in
        // warehouse 2.
        EXPECT_EQ(con.rowText(0).trimmed(),
                  QStringLiteral("Bodega: 1  =>  101000005  Registro insertado"));
        EXPECT_EQ(con.rowText(1).trimmed(),
                  QStringLiteral("Bodega: 2  =>  101000001  Registro insertado"));
        EXPECT_TRUE(
            con.lines().join(QLatin1Char('\n')).contains(QStringLiteral("Proceso terminado")));
    });
    script.type(u"{Enter}{Esc}");
    ORVAN_INSUMOS(con, *session);
    EXPECT_TRUE(script.finished());
    bool ok = false;
    // After the insert the ledger check finds no difference.
    EXPECT_TRUE(stock::checkLedger(*session, &ok).empty());
    EXPECT_TRUE(ok);
    // Both inserted movements carry the document number, date and blank formula asserted here.
    EXPECT_EQ(count("select count(*) from mov_stock where nume_doc=99999999 and "
                    "fecha_doc='1980-01-01' and codi_form='   '"),
              2);
}

// Checks the cost log window of the highlighted input: its rows, the names shown for methods and
// currencies, and its remarks.
TEST_F(InputScreens, TheCostLogListsEveryMethodAndShowsRemarks) {
    // Four rows for 101000001 and one for 101000005, which must not be listed.
    exec("insert into prodcmp_log_costos (cod_insumo, costo_old, costo_new, moneda_old, "
         "moneda_new, cod_metodo, usuario, fecha, hora, observ) values "
         "('101000001', 10, 12, 1, 1, 'M', 'ana', '2026-03-04', '07:05', 'Alza del proveedor'),"
         "('101000001', 12, 0.013, 1, 2, 'I', 'imp', '2026-04-01', '10:00', ''),"
         "('101000001', 0.013, 12.5, 2, 7, 'P', 'calc', '2026-05-01', '23:59', ''),"
         "('101000001', 1, 1, 1, 1, 'X', 'otro', '2026-06-01', '00:00', ''),"
         "('101000005', 1, 2, 1, 1, 'M', 'ana', '2026-06-01', '00:00', 'otro insumo')");
    script.type(u"ARCILLA R{Enter}{F5}");
    script.check([&] {
        QWidget* w = window::script::activeWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Log Costos"));
        auto* grid = w->findChild<window::Grid*>(QStringLiteral("grd_logCostos"));
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(grid->rowCount(), 4);
        // Column 0 is in the grid but hidden.
        EXPECT_TRUE(grid->isColumnHidden(0));
        QStringList methods, currencies;
        for (int r = 0; r < 4; ++r) {
            methods << grid->displayText(r, 3);
            currencies << grid->displayText(r, 4) + u'>' + grid->displayText(r, 5);
        }
        EXPECT_EQ(methods,
                  (QStringList{QStringLiteral("Manual"), QStringLiteral("Importaciones"),
                               QStringLiteral("Proceso Cálculo"), QStringLiteral("Desconocido")}));
        // Currency 7 has no row in tablas, so its name is empty.
        EXPECT_EQ(currencies,
                  (QStringList{QStringLiteral("Pesos>Pesos"), QStringLiteral("Pesos>Dólar"),
                               QStringLiteral("Dólar>"), QStringLiteral("Pesos>Pesos")}));
        // Date and time are joined in one column.
        EXPECT_EQ(grid->displayText(0, 2), QStringLiteral("04/03/2026 07:05"));
        // 0.013 is shown with five decimals and a comma.
        EXPECT_EQ(grid->displayText(1, 7).trimmed(), QStringLiteral("0,01300"));
        EXPECT_EQ(w->findChild<QWidget*>(QStringLiteral("lbl_insumo"))->property("text").toString(),
                  QStringLiteral("Arcilla roja"));
    });
    // Enter opens the remark of the highlighted first row.
    script.type(u"{Enter}");
    script.check([&] {
        QWidget* w = window::script::activeWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Observaciones"));
        EXPECT_EQ(w->findChild<QPlainTextEdit*>()->toPlainText(),
                  QStringLiteral("Alza del proveedor"));
    });
    // Three Esc close the remark, the log and the list.
    script.type(u"{Esc}{Esc}{Esc}");
    ORVAN_INSUMOS(con, *session);
    EXPECT_TRUE(script.finished());
}

// Checks that monthly costs are listed from the newest period to the oldest.
TEST_F(InputScreens, MonthlyCostsNewestFirst) {
    // codi_mes is month then year, MMYYYY.
    exec("insert into formulas_bak_ins (codi_insumo, codi_mes, costo, moneda) values "
         "('101000001','122025',10,1),('101000001','012026',2.5,2),"
         "('101000001','112025',7,3),('101000001','032026',1234.5,9),"
         "('101000005','042026',1,1)");
    // The periods are ordered by year and then month: 032026, 012026, 122025, 112025. Text order
    // would put 122025 first. Currency 9 shows no name, and the row of 101000005 is left out.
    EXPECT_EQ(monthlyCostsText(*session, QStringLiteral("101000001")),
              QStringLiteral("Periodo  Moneda            Costo\n"
                             "mar/2026        1.234,50000\n"
                             "ene/2026 Dolar           2,50000\n"
                             "dic/2025 Pesos          10,00000\n"
                             "nov/2025 Prod.           7,00000"));
    // A heading with no monthly rows only raises Sin datos.
    PLANILLACOSTOSBAK(*session, QStringLiteral("102000000"));
    EXPECT_EQ(ui.texts(QStringLiteral("msgInfo2")), QStringList{QStringLiteral("Sin datos")});
}

// Checks adding and editing units from the input's form; the base unit itself cannot be edited.
TEST_F(InputScreens, UnitsAreAddedAndChangedFromTheForm) {
    exec("insert into unidmed (codi_prod, codi_unid, desc_unid, equi_unid, prec_unid) values "
         "('101000001','SACO','Saco de 25 kg',25,3137.5)");
    // F4 opens the units list of the input.
    script.type(u"{F4}");
    script.check([&] {
        EXPECT_EQ(con.text(7, 9, 55).trimmed(),
                  QStringLiteral("Código Descripción                    Equivalencia KG"));
        // The base unit KG comes first, with equivalence 1,00000.
        EXPECT_TRUE(con.text(9, 9, 79).startsWith(QStringLiteral("       KG ")));
        EXPECT_EQ(con.text(9, 9, 79).trimmed().right(7), QStringLiteral("1,00000"));
        EXPECT_TRUE(con.text(10, 9, 79).startsWith(QStringLiteral("SACO   Saco de 25 kg")));
    });
    // A code already there is refused; then a new one.
    script.type(u"{Ins}saco{Enter}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
                  QStringList{QStringLiteral("Código ya existe")});
    });
    // Home and four Del clear "saco" before big is typed. The equivalence is 1000 and the price
    // 90000, and S confirms.
    script.type(u"{Home}{Del}{Del}{Del}{Del}big{Enter}Maxisaco{Enter}1000{Enter}90000{Enter}S");
    script.check(
        [&] { EXPECT_TRUE(con.text(11, 9, 79).startsWith(QStringLiteral("BIG    Maxisaco"))); });
    // Enter on the base unit does nothing; on a unit it edits it.
    script.type(u"{Ctrl+PgUp}{Enter}{Down}{Enter}{Enter}{Enter}3200{Enter}S{Esc}{Esc}");
    // The form itself is left with Esc, so the call returns false even though the units were
    // written.
    EXPECT_FALSE(EDIT_INSUMOS(con, *session, QStringLiteral("101000001")));
    EXPECT_TRUE(script.finished());
    // Ordered by code, BIG comes before SACO.
    sql::Result r = db().run("select codi_unid, desc_unid, equi_unid, prec_unid from unidmed "
                             "order by codi_unid");
    ASSERT_EQ(r.rowCount(), 2);
    EXPECT_EQ(r.value(1).trimmed(), QStringLiteral("BIG"));
    EXPECT_DOUBLE_EQ(r.value(3).toDouble(), 1000);
    EXPECT_DOUBLE_EQ(r.value(4).toDouble(), 90000);
    // skip moves to the next row, SACO.
    r.skip();
    EXPECT_DOUBLE_EQ(r.value(4).toDouble(), 3200);
}

} // namespace
