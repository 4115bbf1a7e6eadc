/*
 * Tests the stock adjustment services directly against the database, without screens: listing
 * types, saving adjustments and transformations, reversing adjustments whose type demands it,
 * searching reversal records and maintaining the type catalogue. Tests call saveAdjustment and
 * reverseAdjustment on one session, read balances with STOCK and raw counts, and most end with
 * checkLedger to prove that stock_bodegas and mov_stock still agree. Failures are forced by a
 * trigger named t_fail that SetUp and TearDown both drop. Deltas of statementCount cap how many
 * statements one write may issue, and ui.answers feeds the yes/no questions in order.
 */
#include "stock/ledger/ledger.h"
#include "stock/services/adjustments.h"
#include "support/db_fixture.h"

#include <string>

using namespace stock;
using sql::Sql;

namespace {

// Warehouses 1 "Central" and 2 "Planta"; the input ARCILLA and the product LADRILLO (formulas
// 001 and 002); types B "Ajuste merma", R "Préstamo" (mandatory reversal) and the letters kept
// for other documents. usr_alfa may adjust in warehouse 1 only.
class Adjustments : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // Adjustments are written under the scratch company, so the session's company must point
        // at it.
        session->user.codEmpresa = testsupport::scratchCompany().code;
        session->user.codUsuario = QStringLiteral("usr_alfa");
        for (const char* t : {"bodegas", "stock_bodegas", "mov_stock", "prodvtas", "prodcmp",
                              "tablas", "ajustes_reversa", "usuarios", "nombre_accesos"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        // Drops any t_fail left over before this test, so it cannot fail the seeding inserts.
        exec("drop trigger if exists t_fail");
        exec("insert into bodegas (numero_bod, nombre_bod, l_activo) values (1,'Central',1),"
             "(2,'Planta',1)");
        exec("insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med) values "
             "('LAD000001','001','LADRILLO ROJO','UN'),('LAD000001','002','LADRILLO ROJO','UN')");
        exec("insert into prodcmp (codi_prod, desc_prod, unid_med) values "
             "('101000001','ARCILLA','KG'),('102000001','ARENA','KG')");
        // Type rows use tipo_tabla '5'; codigo_tab 1 marks R as needing a reversal, and the
        // letters 1, A, P, S and # exist only to prove they are never offered.
        exec("insert into tablas (tipo_tabla, codigo_tab, codi_tabla, nombre_tab) values "
             "('5',0,'B','Ajuste merma'),('5',0,'B2','Ajuste merma bis'),"
             "('5',1,'R','Préstamo'),('5',0,'1','Boleta'),('5',0,'A','Autoajuste'),"
             "('5',0,'P','Consumo pañol'),('5',0,'S','Lotes'),('5',0,'#','Raro')");
        exec("insert into nombre_accesos (cod_acceso, l_activo) values ('acc_add_ajustes_stk',1)");
        // usr_alfa's adjustment right lists warehouse '1' only, which the warehouse-2 reversal
        // test relies on.
        exec("insert into usuarios (usuario, nombre, l_activo, acc_add_ajustes_stk) values "
             "('usr_alfa','Alfa',1,'1')");
    }
    void TearDown() override { exec("drop trigger if exists t_fail"); }

    qint64 count(const Sql& q) { return db().run(q).value(1).toInt(); }
    double balance(int warehouse, const Item& item) { return STOCK(*session, warehouse, item); }
    // Both conditions are needed: an empty difference list means nothing only when the check
    // itself ran (ok true).
    void expectLedgerBalanced() {
        bool ok = false;
        EXPECT_TRUE(checkLedger(*session, &ok).empty()) << "the ledger shows differences";
        EXPECT_TRUE(ok);
    }
    static AdjustmentType type(const char* letter, bool mandatory) {
        // The name stays empty; the services key the type by its letter and the mandatory flag.
        return {QString::fromLatin1(letter), QString(), mandatory};
    }
    // ARCILLA in Central on 2026-12-03, type R when mandatory and B otherwise; the quote in the
    // remark checks that the text is stored as written.
    Adjustment adjustment(double quantity, bool mandatory = true, int warehouse = 1) {
        return {QDate(2026, 12, 3),
                warehouse,
                arcilla,
                quantity,
                type(mandatory ? "R" : "B", mandatory),
                QStringLiteral("prestado a 'Obra'")};
    }
    // n_registro grows with each record, so the maximum is the newest pending record.
    qint64 lastPending() { return count("select max(n_registro) from ajustes_reversa"); }

    const Item arcilla = Item::input(QStringLiteral("101000001"));
    const Item ladrillo1 = Item::product(QStringLiteral("LAD000001"), QStringLiteral("001"));
    const Item ladrillo2 = Item::product(QStringLiteral("LAD000001"), QStringLiteral("002"));
};

// Only B, B2 and R come back, sorted by letter; the starred R is the only one with mandatory
// reversal.
TEST_F(Adjustments, TypesNeverOfferTheLettersOfOtherDocuments) {
    bool ok = false;
    const auto types = adjustmentTypes(*session, &ok);
    ASSERT_TRUE(ok);
    std::vector<std::string> got;
    for (const AdjustmentType& t : types)
        got.push_back(QString(t.letter + QLatin1Char(' ') + t.name +
                              (t.mandatoryReversal ? QStringLiteral(" *") : QString()))
                          .toStdString());
    EXPECT_EQ(got,
              (std::vector<std::string>{"B Ajuste merma", "B Ajuste merma bis", "R Préstamo *"}));
    // types[2] is R, so its question carries the mandatory-reversal suffix, while B's question
    // does not.
    EXPECT_EQ(adjustmentQuestion(types[2]),
              QStringLiteral("Confirma crear ajuste - CON REVERSA OBLIGATORIA"));
    EXPECT_EQ(adjustmentQuestion(types[0]), QStringLiteral("Confirma crear ajuste"));
}

TEST_F(Adjustments, AMandatoryReversalTypeLeavesOnePendingRecordWithItsMovement) {
    EXPECT_FALSE(EXISTENREVERSASPENDIENTES(*session));
    const quint64 before = db().statementCount();
    ASSERT_TRUE(saveAdjustment(*session, adjustment(7)));
    // Saving the adjustment with its pending record takes at most 5 statements.
    EXPECT_LE(db().statementCount() - before, 5u);
    EXPECT_EQ(balance(1, arcilla), 7);
    // The quote in the remark is doubled inside the SQL literal, matching the stored "prestado a
    // 'Obra'".
    EXPECT_EQ(count("select count(*) from mov_stock where tipo_doc='R' and nume_doc=0 and "
                    "fecha_doc='2026-12-03' and cantidad=7 and numero_bod=1 and bodega_rel=0 "
                    "and usuario='usr_alfa' and observ='prestado a ''Obra''' and tipo_prd='I'"),
              1);
    // The record's fecha is today's date (curdate()), not the document date 2026-12-03.
    EXPECT_EQ(count("select count(*) from ajustes_reversa where estado='P' and cantidad=7 and "
                    "tipo_ajuste='R' and tipo_produc='I' and codi_produc='101000001' and "
                    "num_bodega=1 and fecha=curdate() and usuario='usr_alfa' and "
                    "observ='prestado a ''Obra'''"),
              1);
    EXPECT_TRUE(EXISTENREVERSASPENDIENTES(*session));
    // A type without mandatory reversal leaves no record, and may leave stock negative.
    ASSERT_TRUE(saveAdjustment(*session, adjustment(-9, false)));
    // 7 + (-9) = -2: the balance may go negative and no second record appears.
    EXPECT_EQ(balance(1, arcilla), -2);
    EXPECT_EQ(count("select count(*) from ajustes_reversa"), 1);
    expectLedgerBalanced();
}

TEST_F(Adjustments, AnAdjustmentWhosePendingRecordFailsLeavesNothing) {
    // Fails every insert into ajustes_reversa, the last write of a mandatory-reversal save.
    exec("create trigger t_fail before insert on ajustes_reversa for each row "
         "signal sqlstate '45000' set message_text='forced failure'");
    EXPECT_FALSE(saveAdjustment(*session, adjustment(7)));
    // The stock row and the movement written before the failing record are gone too, so all three
    // writes share one transaction.
    EXPECT_EQ(count("select count(*) from stock_bodegas"), 0);
    EXPECT_EQ(count("select count(*) from mov_stock"), 0);
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList{QStringLiteral("ERROR: No se puede actualizar registro de stock")});
    // The general message goes to msgBox, and the database's own text comes through alert after
    // "Error:;".
    EXPECT_EQ(ui.texts(QStringLiteral("alert")),
              QStringList{QStringLiteral("Error:;forced failure")});
    expectLedgerBalanced();
}

TEST_F(Adjustments, AReversalTakesTheRecordOnceAndWritesTheOppositeMovement) {
    ASSERT_TRUE(saveAdjustment(*session, adjustment(10)));
    const qint64 key = lastPending();
    ui.answers = {true};
    const quint64 before = db().statementCount();
    // The callback checks the password; returning false is harmless here because 10 - 10 = 0 is
    // not negative, so no password is asked.
    const ReversalOutcome done = reverseAdjustment(*session, key, [] { return false; });
    EXPECT_LE(db().statementCount() - before, 7u);
    ASSERT_TRUE(done.done) << ui.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ui.texts(QStringLiteral("yesNo")),
              QStringList{QStringLiteral("Confirma reversar ajuste")});
    EXPECT_EQ(balance(1, arcilla), 0);
    // The reversal is the opposite quantity, dated today, with a fixed remark.
    EXPECT_EQ(count("select count(*) from mov_stock where tipo_doc='R' and cantidad=-10 and "
                    "fecha_doc=curdate() and observ='reversa de ajuste' and numero_bod=1"),
              1);
    const QString stored =
        db().run("select observ from ajustes_reversa where estado='R'").value(1).toString();
    EXPECT_EQ(done.remark, stored);
    // The stored remark keeps the original text, then a blank CRLF line, the reversal note and
    // finally the user.
    EXPECT_TRUE(stored.startsWith(QStringLiteral("prestado a 'Obra'\r\n\r\nReversa ")));
    EXPECT_TRUE(stored.endsWith(QStringLiteral("\r\nUsuario: usr_alfa")));
    EXPECT_FALSE(EXISTENREVERSASPENDIENTES(*session));

    // A second reversal of the same record is refused and changes nothing.
    ui.clear();
    ui.answers = {true};
    // The password callback would allow it, but the record is no longer pending, so the refusal
    // comes first.
    EXPECT_FALSE(reverseAdjustment(*session, key, [] { return true; }).done);
    EXPECT_EQ(ui.texts(QStringLiteral("stopBox")),
              QStringList{QStringLiteral("Ajuste no se encuentra pendiente por reversar")});
    EXPECT_EQ(count("select count(*) from mov_stock"), 2);
    EXPECT_EQ(balance(1, arcilla), 0);
    expectLedgerBalanced();
}

TEST_F(Adjustments, AReversalLeavingStockNegativeNeedsTheQuestionAndThePassword) {
    struct Case {
        const char* name;
        std::deque<bool> answers; // "Confirma reversar ajuste", then "Stock quedará negativo"
        bool password;
        bool done;
    } cases[] = {
        {"no to the question", {true, false}, true, false},
        {"wrong password", {true, true}, false, false},
        {"both", {true, true}, true, true},
    };
    // The mandatory 10 and the free -6 leave 4; reversing 10 would give 4 - 10 = -6, which raises
    // the negative-stock question.
    ASSERT_TRUE(saveAdjustment(*session, adjustment(10)));
    const qint64 key = lastPending();
    ASSERT_TRUE(saveAdjustment(*session, adjustment(-6, false))); // balance 4
    for (const Case& c : cases) {
        ui.clear();
        ui.answers = c.answers;
        bool asked = false;
        // The callback records that it was called, so the test can tell whether the password was
        // asked.
        EXPECT_EQ(reverseAdjustment(*session, key,
                                    [&] {
                                        asked = true;
                                        return c.password;
                                    })
                      .done,
                  c.done)
            << c.name;
        EXPECT_EQ(ui.texts(QStringLiteral("yesNo")).value(1),
                  QStringLiteral("Stock quedará negativo al crear este ajuste - Desea continuar ?"))
            << c.name;
        // The password is asked only after the second question is answered yes.
        EXPECT_EQ(asked, c.answers.back()) << c.name;
        // Only the case with both a yes and a good password writes the reversal and reaches -6.
        EXPECT_EQ(balance(1, arcilla), c.done ? -6 : 4) << c.name;
    }
    // Reversing a negative adjustment never asks.
    ASSERT_TRUE(saveAdjustment(*session, adjustment(-5)));
    ui.clear();
    ui.answers = {true};
    EXPECT_TRUE(reverseAdjustment(*session, lastPending(), [] { return false; }).done);
    EXPECT_EQ(ui.texts(QStringLiteral("yesNo")).size(), 1);
    EXPECT_EQ(balance(1, arcilla), -6);
    expectLedgerBalanced();
}

// A balance of 2 makes reversing 10 negative, so both questions and the password come before the
// write.
TEST_F(Adjustments, TwoSupervisorsCannotReverseOneAdjustmentTwice) {
    ASSERT_TRUE(saveAdjustment(*session, adjustment(10)));
    const qint64 key = lastPending();
    ASSERT_TRUE(saveAdjustment(*session, adjustment(-8, false))); // balance 2
    // The other supervisor reverses it while this one types the password.
    auto other = newConnection();
    ui.answers = {true, true};
    // While the password is being checked, a second connection marks the record reversed; the
    // service must read the state again after the password and refuse.
    EXPECT_FALSE(reverseAdjustment(*session, key, [&] {
                     sql::Connection& o = *other;
                     EXPECT_FALSE(o.run(Sql("update ajustes_reversa set estado='R' "
                                            "where n_registro=")
                                        << key)
                                      .errorFlag());
                     return true;
                 }).done);
    EXPECT_EQ(ui.texts(QStringLiteral("stopBox")),
              QStringList{QStringLiteral("Ajuste no se encuentra pendiente por reversar")});
    // Neither balance nor movement count changes, so no second reversal was written.
    EXPECT_EQ(balance(1, arcilla), 2);
    EXPECT_EQ(count("select count(*) from mov_stock"), 2);
    expectLedgerBalanced();
}

TEST_F(Adjustments, AReversalInAWarehouseTheUserMayNotAdjustIsRefused) {
    // The adjustment in Planta is saved, but reversing it checks usr_alfa's warehouse list, which
    // holds only 1.
    ASSERT_TRUE(saveAdjustment(*session, adjustment(3, true, 2)));
    ui.answers = {true};
    EXPECT_FALSE(reverseAdjustment(*session, lastPending(), [] { return true; }).done);
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList{QStringLiteral("Acceso no permitido para esta bodega")});
    EXPECT_TRUE(EXISTENREVERSASPENDIENTES(*session));
    EXPECT_EQ(balance(2, arcilla), 3);
}

// A transformation takes 5 from formula 001 and puts 5 into 002 even though 001 has only 3, giving
// -2 and 5.
TEST_F(Adjustments, ATransformationMovesTheQuantityEvenBelowTheSourceBalance) {
    ASSERT_TRUE(saveAdjustment(*session,
                               {QDate(2026, 12, 1), 1, ladrillo1, 3, type("B", false), QString()}));
    const quint64 before = db().statementCount();
    ASSERT_TRUE(saveTransformation(*session, {QDate(2026, 12, 2), 1, ladrillo1, ladrillo2, 5,
                                              QStringLiteral("B"), QStringLiteral("cambio")}));
    // Both movements together take at most 4 statements.
    EXPECT_LE(db().statementCount() - before, 4u);
    EXPECT_EQ(balance(1, ladrillo1), -2);
    EXPECT_EQ(balance(1, ladrillo2), 5);
    EXPECT_EQ(count("select count(*) from mov_stock where tipo_doc='B' and fecha_doc='2026-12-02' "
                    "and observ='cambio' and ((codi_form='001' and cantidad=-5) or "
                    "(codi_form='002' and cantidad=5))"),
              2);
    // Type B has no mandatory reversal, so no record is created.
    EXPECT_EQ(count("select count(*) from ajustes_reversa"), 0);
    expectLedgerBalanced();
}

TEST_F(Adjustments, ATransformationWhoseSecondChangeFailsLeavesNothing) {
    ASSERT_TRUE(
        saveAdjustment(*session, {QDate(2026, 12, 1), 1, arcilla, 3, type("B", false), QString()}));
    // Fails only the second change (the ARENA movement), after the ARCILLA change was written.
    exec("create trigger t_fail before insert on mov_stock for each row begin "
         "if new.codi_prod='102000001' then "
         "signal sqlstate '45000' set message_text='forced failure'; end if; end");
    EXPECT_FALSE(saveTransformation(*session, {QDate(2026, 12, 2), 1, arcilla,
                                               Item::input(QStringLiteral("102000001")), 2,
                                               QStringLiteral("B"), QString()}));
    EXPECT_EQ(ui.texts(QStringLiteral("alert")),
              QStringList{QStringLiteral("Error:;forced failure")});
    // The first change was rolled back: the balance stays 3 and only the seeding adjustment's
    // movement and stock row remain.
    EXPECT_EQ(balance(1, arcilla), 3);
    EXPECT_EQ(count("select count(*) from stock_bodegas"), 1);
    EXPECT_EQ(count("select count(*) from mov_stock"), 1);
    expectLedgerBalanced();
}

TEST_F(Adjustments, TheReversalSearchFollowsItsFiltersAndNamesTypesByTheirLetter) {
    ASSERT_TRUE(saveAdjustment(*session, adjustment(4)));
    ASSERT_TRUE(saveAdjustment(
        *session, {QDate(2026, 12, 1), 1, ladrillo1, 2, type("R", true), QStringLiteral("otro")}));
    // Moves the LADRILLO record to 2025 and marks it reversed, so the date and state filters can
    // tell the two records apart.
    exec("update ajustes_reversa set fecha='2025-06-30', estado='R' where codi_produc='LAD000001'");
    // A second type under the letter R must not list a record twice.
    exec("insert into tablas (tipo_tabla, codigo_tab, codi_tabla, nombre_tab) values "
         "('5',2,'R2','Préstamo bis')");
    struct Case {
        const char* name;
        ReversalFilter filter;
        std::vector<std::string> codes;
    } cases[] = {
        {"pending", {{}, {}, QString(), ReversalState::Pending}, {"101000001"}},
        {"reversed", {{}, {}, QString(), ReversalState::Reversed}, {"LAD000001"}},
        {"all", {{}, {}, QString(), ReversalState::All}, {"101000001", "LAD000001"}},
        {"words", {{}, {}, QStringLiteral("ROJO LAD"), ReversalState::All}, {"LAD000001"}},
        {"from", {QDate(2026, 1, 1), {}, QString(), ReversalState::All}, {"101000001"}},
        {"to", {{}, QDate(2025, 12, 31), QString(), ReversalState::All}, {"LAD000001"}},
        {"quotes stay text", {{}, {}, QStringLiteral("') or ('1"), ReversalState::All}, {}},
    };
    for (const Case& c : cases) {
        bool ok = false;
        std::vector<std::string> codes;
        for (const ReversalRow& r : searchReversals(*session, c.filter, &ok))
            codes.push_back(r.item.storedCode().toStdString());
        EXPECT_TRUE(ok) << c.name;
        EXPECT_EQ(codes, c.codes) << c.name;
    }
    const auto rows = searchReversals(*session, {{}, {}, QString(), ReversalState::Pending});
    ASSERT_EQ(rows.size(), 1u);
    // The type name is looked up by the record's letter R in tablas, even with R2 present.
    EXPECT_EQ(rows[0].typeName, QStringLiteral("Préstamo"));
    EXPECT_EQ(rows[0].description, QStringLiteral("ARCILLA"));
    EXPECT_EQ(rows[0].warehouseName, QStringLiteral("Central"));
    EXPECT_EQ(rows[0].quantity, 4);
    EXPECT_TRUE(rows[0].pending);
}

TEST_F(Adjustments, TheTypeFormTakesOnlyFreeLetters) {
    const struct {
        const char* code;
        const char* refusal;
    } cases[] = {
        {"1", "Tipo de movimiento reservado por el sistema"},
        {"A", "Tipo de movimiento reservado por el sistema"},
        {"P", "Tipo de movimiento reservado por el sistema"},
        {"S", "Tipo de movimiento reservado por el sistema"},
        {"#", "El código debe ser una letra"},
        {"", "El código debe ser una letra"},
        {"B", "Código ya existe"},
        {"K", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(newTypeRefusal(*session, QString::fromLatin1(c.code)),
                  QString::fromUtf8(c.refusal))
            << c.code;
    // changeTypeRefusal takes no session: it checks only reserved letters, so B2 passes.
    EXPECT_EQ(changeTypeRefusal(QStringLiteral("A")),
              QStringLiteral("Tipo de movimiento reservado por el sistema"));
    EXPECT_EQ(changeTypeRefusal(QStringLiteral("1")),
              QStringLiteral("Tipo de movimiento reservado por el sistema"));
    EXPECT_EQ(changeTypeRefusal(QStringLiteral("B2")), QString());

    // The quote in the name must be stored as written, which the search below confirms.
    ASSERT_TRUE(addAdjustmentType(*session, QStringLiteral("K"), QStringLiteral("Kilo 'extra'")));
    EXPECT_FALSE(addAdjustmentType(*session, QStringLiteral("K"), QStringLiteral("Otro")));
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")), QStringList{QStringLiteral("Código ya existe")});
    ASSERT_TRUE(renameAdjustmentType(*session, QStringLiteral("B"), QStringLiteral("Merma")));
    // A is reserved, so renaming it is refused.
    EXPECT_FALSE(renameAdjustmentType(*session, QStringLiteral("A"), QStringLiteral("Otro")));
    const auto names = [&](const QString& text, bool filter) {
        std::vector<std::string> out;
        sql::Result r = common::searchCatalogue(*session, adjustmentTypeCatalogue(), text, filter);
        // Columns 1 and 2 are the code and name; both are trimmed for comparison.
        for (; !r.errorFlag() && !r.end(); r.skip())
            out.push_back(QString(r.value(1).trimmed() + QLatin1Char(' ') + r.value(2).trimmed())
                              .toStdString());
        return out;
    };
    // Without the filter flag "m" returns only B Merma, although "Ajuste merma bis" and "Préstamo"
    // also hold an m.
    EXPECT_EQ(names(QStringLiteral("m"), false), (std::vector<std::string>{"B Merma"}));
    // With the filter flag each word must appear, regardless of case and with the quote matched as
    // text; no name holds both EXTRA and MERMA.
    EXPECT_EQ(names(QStringLiteral("O 'EXTRA"), true),
              (std::vector<std::string>{"K Kilo 'extra'"}));
    EXPECT_EQ(names(QStringLiteral("EXTRA MERMA"), true), std::vector<std::string>{});
    EXPECT_EQ(typeNameWidth(*session), 40);
}

} // namespace
