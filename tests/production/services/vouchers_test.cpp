/*
 * Exercises the voucher entry services from end to end on a scratch database. It covers saving
 * with GRABARVALE, requirements with INSUMOS, formula checks with VERIFICAFORMULA, annulment with
 * ANULARVALEPRODUC, and keeping unsent rows with GRABARPENDIENTES and RECUPERARPENDIENTES. SetUp
 * loads formulas, operators, stock and a voucher counter of 100, so the first saved voucher is
 * 101. Helpers build items and activities, read balances, and take a snapshot of everything
 * written. The concurrency tests run two sessions on separate connections in threads that meet at
 * a barrier inside a callback or a confirmation. The cut tests replay one operation over a link
 * cut at each successive statement and require all or nothing to be written. Tests that move stock
 * end by checking the ledger against the balances.
 */
#include "production/services/vouchers.h"

#include "stock/ledger/ledger.h"
#include "support/db_fixture.h"

#include <QTextStream>
#include <QThread>
#include <barrier>
#include <set>
#include <thread>

using namespace production;
using sql::Sql;

namespace {

// Confirms only once every user has come to the question.
class MeetingUi : public testsupport::RecordingUi {
public:
    explicit MeetingUi(std::barrier<>& meeting) : m_meeting(meeting) {}
    // The question is recorded as RecordingUi would record it. The thread then blocks until the
    // other thread has asked too, so neither can answer before both have read the voucher.
    bool confirm(const QString& question, bool) override {
        messages.push_back({QStringLiteral("confirm"), question});
        m_meeting.arrive_and_wait();
        return true;
    }

private:
    // Held by reference, so the barrier must outlive both UIs; the tests keep it on their own
    // stack.
    std::barrier<>& m_meeting;
};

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
        // Every table the services read or write is emptied, so counts, balances and the ledger
        // check see only this fixture's data.
        for (const char* t :
             {"prodvtas", "prodcmp", "formulas", "operario", "unidmed", "bodegas", "stock_bodegas",
              "mov_stock", "vales", "vales_pendientes_bod", "vales_pendientes_cab",
              "vales_pendientes_itm", "paramet", "usuarios", "nombre_accesos"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        // The counter holds the last number used; the first save is expected to return 101.
        exec("insert into paramet (num_vales) values (100)");
        exec("insert into nombre_accesos (cod_acceso, des_acceso, l_activo) values "
             "('acc_ingreso','Ingresar vales',1)");
        // op_dos lacks acc_ingreso. The annulment test expects "No Autorizado" for op_dos, and the
        // race test switches the second session back to op_uno.
        exec("insert into usuarios (usuario, acc_ingreso) values ('op_uno',1),('op_dos',0)");
        exec("insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med, l_activo) values "
             "('LAD000001','001','LADRILLO','UN',1),('BLO000001','001','BLOQUE','UN',1),"
             "('MEZ000001','001','MEZCLA','KG',1),('PRE000001','001','SOLO LABOR','UN',1),"
             "('SAI010001','001','SERVICIO','UN',1),('ROT000001','001','ROTO','UN',1),"
             "('DES000001','001','DESUSO','UN',1),('VIE000001','001','VIEJO','UN',0)");
        exec("insert into prodcmp (codi_prod, desc_prod, unid_med, l_activo) values "
             "('101000001','ARENA','KG',1),('102000001','AGUA','LT',1),"
             "('901000001','PRENSADO','HR',1),('103000001','CAL VIVA','KG',0)");
        // prd_sale is the product code followed by its formula. Rows of type P name a sub-product
        // together with its own formula. 901000001 is the activity, which INSUMOS leaves out of
        // the requirements.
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
        // JUAN PEREZ carries trailing spaces, which operatorCaption has to trim.
        exec("insert into operario (codi_oper, nom_oper, tipo_oper, codi_grupo, ope_activo) values "
             "(11,'JUAN PEREZ  ','O',2,1),(12,'ANA SOTO','O',2,1),(13,'LUIS ROJAS','O',3,1),"
             "(14,'EVA DIAZ','O',7,1)");
        // The save test expects PRENSADO under CAL to pay 1.5 to operators of groups 2, 2.25 to
        // group 3, and 0 to group 7, which has no row here.
        exec("insert into unidmed (codi_prod, codi_unid, desc_unid, prec_unid) values "
             "('901000001','CAL','CALIBRE',0),('901000001','CAL  2','',1.5),"
             "('901000001','CAL  3','',2.25)");
        // Stock goes in through recordStockChanges, so movements and balances agree and the ledger
        // check starts with no differences.
        ASSERT_TRUE(stock::recordStockChanges(
            *session,
            {change(1, stock::Item::input(QStringLiteral("101000001")), 100),
             change(1, stock::Item::input(QStringLiteral("102000001")), 500),
             change(1, stock::Item::product(QStringLiteral("MEZ000001"), QStringLiteral("001")),
                    10),
             change(2, stock::Item::input(QStringLiteral("101000001")), 7)}));
    }

    // Document type A, number 1. Tests that need a clash with a voucher number overwrite docType
    // and docNumber afterwards.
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

    // By default this is one PRENSADO per unit under specification CAL, from 08:00 to 12:00.
    // Leaving a time empty makes the activity incomplete.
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

    // Formula 001 and 14 March 2026 are the same for every item; tests change the date only to
    // check refusals or what pending rows keep.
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

    // A second user on a connection of their own.
    std::unique_ptr<common::Session> otherSession(testsupport::RecordingUi& otherUi) {
        // Its own connection means its own server session, so its transactions and locks really
        // compete with the main session's.
        auto other = std::make_unique<common::Session>(session->settings(), otherUi, clock);
        other->setConnection(newConnection());
        // The same company as the main user, but logged in as op_dos unless a test sets the login
        // again.
        other->user = session->user;
        other->user.codUsuario = QStringLiteral("op_dos");
        return other;
    }

    // Voucher rows, balances, movements and the counter, to tell whether anything was written.
    QString written() {
        // Each subquery covers one kind of write: voucher rows, movements, every balance, the
        // counter, annulment marks and voucher states. If the joined string is unchanged, none of
        // these was touched.
        sql::Result r = db().run(
            "select (select count(*) from vales), (select count(*) from mov_stock), "
            "(select group_concat(concat(tipo_prd,codi_prod,codi_form,'=',stock) order by "
            "numero_bod, tipo_prd, codi_prod, codi_form) from stock_bodegas), "
            "(select num_vales from paramet), (select group_concat(l_anular) from mov_stock), "
            "(select group_concat(c_estado) from vales)");
        QStringList parts;
        for (int i = 1; i <= 6; ++i)
            parts << r.value(i).toString();
        return parts.join(u';');
    }

    void expectLedgerClean() {
        QString out;
        QString err;
        QTextStream o(&out);
        QTextStream e(&err);
        // A return of 0 and a last line of "0 differences" both mean that the movements add up to
        // the stored balances; the report is printed if they do not.
        EXPECT_EQ(stock::printLedgerCheck(*session, o, e), 0) << out.toStdString();
        EXPECT_TRUE(out.endsWith(QStringLiteral("0 differences\n"))) << out.toStdString();
    }

    // Runs work on a link cut before statement 1, 2, ... until it gets through whole: until then
    // nothing may be written, and then everything. Returns the cut that let it through.
    int throughCuts(const std::function<bool()>& work, int statements) {
        const QString before = written();
        // Going two cuts past the expected count leaves room for a few extra statements. If the
        // work never completes, the test fails.
        for (int cut = 0; cut <= statements + 2; ++cut) {
            testsupport::LinkProxy link(cut);
            session->setConnection(link.connect());
            EXPECT_TRUE(db().isOpen());
            // The thread id of the cut session is kept so that the wait below can see when the
            // server has dropped it.
            const quint64 cutSession = db().threadId();
            const bool done = work();
            // A normal connection is restored before checking, because the cut link can no longer
            // run queries.
            session->setConnection(newConnection());
            // The server ends the cut session, and rolls its transaction back, on its own time.
            for (int wait = 0; wait < 300 && count(Sql("select count(*) from "
                                                       "information_schema.processlist where id=")
                                                   << cutSession) > 0;
                 ++wait)
                QThread::msleep(100);
            // While the cut session's transaction still existed, its locks or rows could hide a
            // partial write; each pass therefore checks only after that wait of at most 300 × 100
            // ms.
            expectLedgerClean();
            // The cut value counts the statements let through, so a work of 8 statements completes
            // first at cut 8, as the cut tests expect.
            if (done) return cut;
            EXPECT_EQ(written(), before) << "cut " << cut;
        }
        ADD_FAILURE() << "never got through";
        return -1;
    }

    // The first column of the first row, read as an int.
    qint64 count(const Sql& q) { return db().run(q).value(1).toInt(); }
    double number(const Sql& q) { return db().run(q).value(1).toDouble(); }
    double balance(int warehouse, const char* type, const char* code, const char* formula = "") {
        // ifnull gives 0 when the warehouse has no row for the item at all, e.g. AGUA in warehouse
        // 2.
        return number(Sql("select ifnull(sum(stock),0) from stock_bodegas where numero_bod=")
                      << warehouse << " and tipo_prd=" << sql::text(QString::fromLatin1(type))
                      << " and codi_prod=" << sql::text(QString::fromLatin1(code))
                      << " and codi_form=" << sql::text(QString::fromLatin1(formula)));
    }
};

TEST_F(Vouchers, OperatorCaptionAndTimes) {
    // No name gives an empty caption, one name is trimmed, and several give VARIOS with their
    // count.
    EXPECT_EQ(operatorCaption({}), QString());
    EXPECT_EQ(operatorCaption({QStringLiteral(" JUAN PEREZ  ")}), QStringLiteral("JUAN PEREZ"));
    EXPECT_EQ(operatorCaption({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}),
              QStringLiteral("VARIOS (3)"));

    const struct {
        const char* time;
        bool valid;
    } times[] = {{"00:00", true},  {"23:59", true},  {"08:30", true},   {"24:00", false},
                 {"12:60", false}, {"8:00", false},  {"08:000", false}, {"08.00", false},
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
    // Both items are resolved by one query.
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
    // 0.5 × 12 + 0.3333 × 3 = 6 + 0.9999.
    EXPECT_NEAR(reqs[1].required, 6.9999, 1e-9);
    EXPECT_EQ(reqs[2].type, QStringLiteral("P"));
    EXPECT_EQ(reqs[2].formula, QStringLiteral("001"));
    EXPECT_EQ(reqs[2].unit, QStringLiteral("KG"));
    // 0.25 × 3 of MEZCLA; the balance of 10 covers it, so missing() is 0.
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

TEST_F(Vouchers, SavedVoucherWritesItsRowsBalancesAndMovementsUnderTheNextNumber) {
    const struct {
        double quantity;
        std::vector<int> operators;
        double share;       // cantidad of each activity row
        double sand, water; // taken out of warehouse 1
    } cases[] = {{30, {11, 13, 14}, 10, 15, 60}, {12, {12}, 12, 6, 24}};
    // Counter starts at 100, so the saves must return 101 and then 102.
    int expected = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quantity);
        const double sandBefore = balance(1, "I", "101000001");
        const double waterBefore = balance(1, "I", "102000001");
        const double madeBefore = balance(1, "P", "LAD000001", "001");
        VoucherItem it = item(QStringLiteral("LAD000001"), c.quantity, {activity(c.operators)});
        ui.clear();
        // The callback supplies the order-note number, which is stored in n_pedido.
        const int number = GRABARVALE(*session, 1, it, true, [] { return 55; });
        ++expected;
        ASSERT_EQ(number, expected) << ui.lines().join(u'\n').toStdString();
        EXPECT_EQ(count("select num_vales from paramet"), expected);
        EXPECT_EQ(it.number, number);
        EXPECT_EQ(it.state, QLatin1String(kVoucherSaved));
        EXPECT_EQ(ui.texts(QStringLiteral("infoBox")),
                  QStringList{QStringLiteral("Se ha grabado vale Nº %1").arg(number)});

        // A row per operator with its share and its group's price; a row per requirement with its
        // consumption per unit.
        sql::Result r = db().run(
            Sql("select tipo_insu, codi_insu, codi_oper, cantidad, cantidad_orig, consumo, "
                "puntaje_un, codi_tipo, h_inicio, h_final, n_pedido, c_estado, fecha_prod, "
                "numero_bod, codi_prod, codi_form from vales where nume_folio=")
            << number << " order by codi_insu desc, codi_oper");
        // One row per operator for the activity plus one per requirement; the activity itself
        // takes nothing from stock.
        ASSERT_EQ(r.rowCount(), static_cast<qint64>(c.operators.size() + 2));
        // Operator 14 belongs to group 7, which has no price row, so its points per unit are 0.
        const QHash<int, double> price = {{11, 1.5}, {12, 1.5}, {13, 2.25}, {14, 0}};
        // Sorted by codi_insu descending, the activity 901000001 comes first, then AGUA 102000001,
        // then ARENA 101000001.
        for (int op : c.operators) {
            EXPECT_EQ(r.value(2).trimmed(), QStringLiteral("901000001"));
            EXPECT_EQ(r.value(3).toInt(), op);
            EXPECT_DOUBLE_EQ(r.value(4).toDouble(), c.share);
            EXPECT_DOUBLE_EQ(r.value(5).toDouble(), c.quantity);
            EXPECT_DOUBLE_EQ(r.value(6).toDouble(), 1);
            EXPECT_DOUBLE_EQ(r.value(7).toDouble(), price.value(op)) << op;
            EXPECT_EQ(r.value(8).trimmed(), QStringLiteral("CAL"));
            EXPECT_EQ(r.value(9).trimmed(), QStringLiteral("08:00"));
            EXPECT_EQ(r.value(10).trimmed(), QStringLiteral("12:00"));
            r.skip();
        }
        const struct {
            const char* code;
            double perUnit;
        } reqs[] = {{"102000001", 2}, {"101000001", 0.5}};
        for (const auto& q : reqs) {
            EXPECT_EQ(r.value(1).trimmed(), QStringLiteral("I"));
            EXPECT_EQ(r.value(2).trimmed(), QString::fromLatin1(q.code));
            EXPECT_EQ(r.value(3).toInt(), 0);
            EXPECT_DOUBLE_EQ(r.value(4).toDouble(), c.quantity);
            // A requirement row keeps the voucher's whole quantity and its consumption per unit,
            // not the product of the two.
            EXPECT_DOUBLE_EQ(r.value(6).toDouble(), q.perUnit);
            EXPECT_DOUBLE_EQ(r.value(7).toDouble(), 0);
            EXPECT_EQ(r.value(8).trimmed(), QString());
            EXPECT_EQ(r.value(11).toInt(), 55);
            EXPECT_EQ(r.value(12).trimmed(), QStringLiteral("1"));
            EXPECT_EQ(r.value(13).toDate(), QDate(2026, 3, 14));
            EXPECT_EQ(r.value(14).toInt(), 1);
            EXPECT_EQ(r.value(15).trimmed(), QStringLiteral("LAD000001"));
            r.skip();
        }

        EXPECT_DOUBLE_EQ(balance(1, "I", "101000001"), sandBefore - c.sand);
        EXPECT_DOUBLE_EQ(balance(1, "I", "102000001"), waterBefore - c.water);
        EXPECT_DOUBLE_EQ(balance(1, "P", "LAD000001", "001"), madeBefore + c.quantity);
        sql::Result m = db().run(Sql("select tipo_doc, tipo_prd, codi_prod, codi_form, cantidad, "
                                     "fecha_doc, usuario, l_anular from mov_stock where nume_doc=")
                                 << number << " and tipo_doc in ('7','8') order by cantidad");
        ASSERT_EQ(m.rowCount(), 3);
        const struct {
            const char* type;
            const char* code;
            double quantity;
        } moves[] = {{"8", "102000001", -c.water},
                     {"8", "101000001", -c.sand},
                     {"7", "LAD000001", c.quantity}};
        for (const auto& mv : moves) {
            EXPECT_EQ(m.value(1).trimmed(), QString::fromLatin1(mv.type));
            EXPECT_EQ(m.value(3).trimmed(), QString::fromLatin1(mv.code));
            EXPECT_DOUBLE_EQ(m.value(5).toDouble(), mv.quantity);
            // Dated with the voucher's date, recorded under the login op_uno, and not marked as
            // annulled.
            EXPECT_EQ(m.value(6).toDate(), QDate(2026, 3, 14));
            EXPECT_EQ(m.value(7).trimmed(), QStringLiteral("op_uno"));
            EXPECT_FALSE(m.value(8).toBool());
            m.skip();
        }
    }
    expectLedgerClean();
}

TEST_F(Vouchers, RefusedSaveWritesNothingAndKeepsTheCounter) {
    const struct {
        const char* product;
        double quantity;
        int warehouse;
        const char* message;
    } plain[] = {{"LAD000001", 0, 1, "Error en cantidad"},
                 {"LAD000001", 10, 0, "Debe seleccionar bodega"},
                 {"PRE000001", 10, 1, "Error en fórmula"},
                 {"LAD000001", 201, 1, "Stock insuficiente"}, // 100.5 of 100 ARENA
                 {"BLO000001", 41, 1, "Stock insuficiente"}}; // 10.25 of 10 MEZCLA
    const QString before = written();
    // The callback must never be called, so each refusal comes before the order-note question; the
    // number stays 0 and nothing is written.
    auto expectRefused = [&](VoucherItem it, int warehouse, const char* message) {
        ui.clear();
        bool asked = false;
        EXPECT_EQ(GRABARVALE(*session, warehouse, it, true,
                             [&] {
                                 asked = true;
                                 return 0;
                             }),
                  0);
        EXPECT_FALSE(asked);
        EXPECT_EQ(ui.texts(QStringLiteral("stopBox")), QStringList{QString::fromUtf8(message)});
        EXPECT_EQ(it.number, 0);
        EXPECT_EQ(written(), before);
    };
    for (const auto& c : plain) {
        SCOPED_TRACE(c.message);
        expectRefused(item(QString::fromLatin1(c.product), c.quantity, {activity({11})}),
                      c.warehouse, c.message);
    }
    VoucherItem saved = item(QStringLiteral("LAD000001"), 1, {activity({11})});
    saved.state = QString::fromLatin1(kVoucherSaved);
    expectRefused(saved, 1, "No se encuentra pendiente");
    VoucherItem undated = item(QStringLiteral("LAD000001"), 1, {activity({11})});
    undated.date = QDate();
    expectRefused(undated, 1, "Error en fecha");
    expectRefused(item(QStringLiteral("LAD000001"), 1), 1, "No se encuentran actividades");
    expectRefused(item(QStringLiteral("LAD000001"), 1, {activity({11}), activity({12}, "")}), 1,
                  "Falta completar datos de actividades");
    // The question about a future date is answered no.
    ui.answers = {false};
    VoucherItem future = item(QStringLiteral("LAD000001"), 1, {activity({11})});
    // One day past the test clock's today.
    future.date = clock.today().addDays(1);
    expectRefused(future, 1, "Fecha de Vale");
    EXPECT_EQ(ui.texts(QStringLiteral("confirm")),
              QStringList{QStringLiteral("Confirma fecha futura ?")});

    // Without messages a refusal is silent; the product without requirements is saved.
    VoucherItem none = item(QStringLiteral("PRE000001"), 3, {activity({11})});
    ui.clear();
    // With messages off the call returns 0 and shows nothing.
    EXPECT_EQ(GRABARVALE(*session, 1, none, false), 0);
    EXPECT_TRUE(ui.messages.empty());
    VoucherItem service = item(QStringLiteral("SAI010001"), 3, {activity({11})});
    // It gets 101, which shows that none of the refusals above used up a number.
    EXPECT_EQ(GRABARVALE(*session, 1, service, false), 101);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_DOUBLE_EQ(balance(1, "P", "SAI010001", "001"), 3);
    EXPECT_EQ(count("select count(*) from vales where nume_folio=101"), 1);
    expectLedgerClean();
}

TEST_F(Vouchers, StockTakenAfterTheCheckStopsTheSave) {
    // Another user takes the sand while the order-note number is being asked.
    testsupport::RecordingUi otherUi;
    auto other = otherSession(otherUi);
    const QString before = written();
    VoucherItem it = item(QStringLiteral("LAD000001"), 20, {activity({11})});
    bool taken = false;
    EXPECT_EQ(GRABARVALE(*session, 1, it, true,
                         [&] {
                             // The other session takes 95 of the 100 ARENA during the note
                             // question, leaving 5. The voucher needs 20 × 0.5 = 10, so the save
                             // has to check the balance again after the callback.
                             taken = stock::recordStockChanges(
                                 *other,
                                 {change(1, stock::Item::input(QStringLiteral("101000001")), -95)});
                             return 0;
                         }),
              0);
    ASSERT_TRUE(taken);
    EXPECT_EQ(ui.texts(QStringLiteral("stopBox")),
              QStringList{QStringLiteral("Stock insuficiente")});
    // The counter and the voucher table are untouched, and ARENA keeps only the other user's
    // withdrawal.
    EXPECT_EQ(count("select num_vales from paramet"), 100);
    EXPECT_EQ(count("select count(*) from vales"), 0);
    EXPECT_DOUBLE_EQ(balance(1, "I", "101000001"), 5);
    EXPECT_NE(written(), before); // only the other user's change
    expectLedgerClean();
}

TEST_F(Vouchers, TwoSavesRacingForOneBalance) {
    // Each needs 75 of the 100 ARENA; both pass the first check before either writes.
    testsupport::RecordingUi otherUi;
    auto other = otherSession(otherUi);
    // Placed in the note callback, the barrier holds each save until both have passed the first
    // stock check.
    std::barrier bothChecked(2);
    auto note = [&] {
        bothChecked.arrive_and_wait();
        return 0;
    };
    VoucherItem mine = item(QStringLiteral("LAD000001"), 150, {activity({11})});
    VoucherItem theirs = mine;
    int a = 0;
    int b = 0;
    std::thread t1([&] { a = GRABARVALE(*session, 1, mine, false, note); });
    std::thread t2([&] { b = GRABARVALE(*other, 1, theirs, false, note); });
    t1.join();
    t2.join();
    // Exactly one save succeeds; the other returns 0.
    EXPECT_EQ((a > 0) + (b > 0), 1) << a << " " << b;
    EXPECT_EQ(std::max(a, b), 101);
    // 100 − 75 = 25: the ARENA is taken only once.
    EXPECT_DOUBLE_EQ(balance(1, "I", "101000001"), 25);
    EXPECT_EQ(count("select count(distinct nume_folio) from vales"), 1);
    // The save that lost did not use up a number.
    EXPECT_EQ(count("select num_vales from paramet"), 101);
    expectLedgerClean();
}

TEST_F(Vouchers, TwoUsersSavingAtOnceNeverShareANumber) {
    testsupport::RecordingUi otherUi;
    auto other = otherSession(otherUi);
    // Both threads start together; SAI010001 needs no stock, so only the contest for numbers can
    // make a save fail.
    std::barrier start(2);
    auto run = [&](common::Session& who, std::vector<int>& numbers) {
        start.arrive_and_wait();
        for (int i = 0; i < 8; ++i) {
            VoucherItem it = item(QStringLiteral("SAI010001"), 1, {activity({11})});
            numbers.push_back(GRABARVALE(who, 1, it, false));
        }
    };
    std::vector<int> a;
    std::vector<int> b;
    std::thread t1([&] { run(*session, a); });
    std::thread t2([&] { run(*other, b); });
    t1.join();
    t2.join();
    std::set<int> all(a.begin(), a.end());
    all.insert(b.begin(), b.end());
    // Failed saves return 0, which is dropped so that any failure leaves fewer than 16 numbers.
    all.erase(0);
    EXPECT_EQ(all.size(), 16u);
    EXPECT_EQ(*all.begin(), 101);
    EXPECT_EQ(*all.rbegin(), 116);
    EXPECT_EQ(count("select count(distinct nume_folio) from vales"), 16);
    // One row per voucher, since each has one activity with one operator and no requirements.
    EXPECT_EQ(count("select count(*) from vales"), 16);
    expectLedgerClean();
}

TEST_F(Vouchers, AnnulmentReversesExactlyTheMovementsTheVoucherWrote) {
    VoucherItem it = item(QStringLiteral("LAD000001"), 12, {activity({11, 12})});
    const int number = GRABARVALE(*session, 1, it, false);
    ASSERT_EQ(number, 101);
    // The formula changed since, and the voucher's rows say otherwise than its movements:
    // neither may steer what the annulment gives back.
    exec("update formulas set consumo=0.9 where prd_sale='LAD000001001' and prd_buy='101000001'");
    exec("update vales set consumo=0.75 where nume_folio=101 and codi_insu='101000001'");
    // Other documents under the same number, and the voucher's number in another warehouse.
    ASSERT_TRUE(stock::recordStockChanges(
        *session, {change(2, stock::Item::input(QStringLiteral("101000001")), 1), [] {
                       stock::StockChange c =
                           change(1, stock::Item::input(QStringLiteral("101000001")), -1);
                       c.docType = QStringLiteral("6");
                       c.docNumber = 101;
                       return c;
                   }()}));
    // Only warehouse 2's new movement has quantity 1; the voucher's own movements are −24, −6 and
    // +12.
    exec("update mov_stock set tipo_doc='7', nume_doc=101 where numero_bod=2 and cantidad=1");
    // Another product made under the same number in the same warehouse, as an older counter
    // could give one number twice: its entry is not this voucher's.
    ASSERT_TRUE(stock::recordStockChanges(
        *session, {[] {
            stock::StockChange c = change(1, stock::Item::product(QStringLiteral("LAD000002"),
                                                                  QStringLiteral("001")),
                                          5);
            c.docType = QStringLiteral("7");
            c.docNumber = 101;
            return c;
        }()}));
    // 100 − 6 − 1 = 93 at this point.
    const double sand = balance(1, "I", "101000001");

    ui.answers = {true};
    ui.clear();
    const quint64 before = db().statementCount();
    ASSERT_TRUE(ANULARVALEPRODUC(*session, number)) << ui.lines().join(u'\n').toStdString();
    // Nine statements at most for the whole annulment.
    EXPECT_LE(db().statementCount() - before, 9u);
    EXPECT_EQ(ui.texts(QStringLiteral("confirm")),
              QStringList{QStringLiteral("Confirma anular vale Nº 101\nProducto: LAD000001\n"
                                         "Fórmula: 001\nDescripción: LADRILLO\nCantidad: 12")});
    EXPECT_EQ(count("select count(*) from vales where nume_folio=101 and c_estado<>'3'"), 0);
    // The 6 returned come from the voucher's movement, not from the formula's 0.9 or the row's
    // 0.75.
    EXPECT_DOUBLE_EQ(balance(1, "I", "101000001"), sand + 6);
    EXPECT_DOUBLE_EQ(balance(1, "I", "102000001"), 500);
    EXPECT_DOUBLE_EQ(balance(1, "P", "LAD000001", "001"), 0);
    // 7 + 1: warehouse 2 keeps its own movement.
    EXPECT_DOUBLE_EQ(balance(2, "I", "101000001"), 8);
    EXPECT_DOUBLE_EQ(balance(1, "P", "LAD000002", "001"), 5);
    EXPECT_EQ(count("select count(*) from mov_stock where codi_prod='LAD000002' and l_anular"), 0);
    // The three movements of the save marked, three reversing ones marked too, nothing else.
    sql::Result r = db().run("select tipo_doc, codi_prod, cantidad, l_anular, fecha_doc from "
                             "mov_stock where nume_doc=101 and numero_bod=1 and tipo_doc in "
                             "('7','8') and codi_prod<>'LAD000002' order by n_registro");
    const struct {
        const char* type;
        const char* code;
        double quantity;
    } moves[] = {{"8", "102000001", -24}, {"8", "101000001", -6}, {"7", "LAD000001", 12},
                 {"8", "102000001", 24},  {"8", "101000001", 6},  {"7", "LAD000001", -12}};
    ASSERT_EQ(r.rowCount(), 6);
    for (const auto& m : moves) {
        EXPECT_EQ(r.value(1).trimmed(), QString::fromLatin1(m.type));
        EXPECT_EQ(r.value(2).trimmed(), QString::fromLatin1(m.code));
        EXPECT_DOUBLE_EQ(r.value(3).toDouble(), m.quantity);
        EXPECT_TRUE(r.value(4).toBool());
        EXPECT_EQ(r.value(5).toDate(), QDate(2026, 3, 14));
        r.skip();
    }
    // No movement outside warehouse 1's types 7 and 8 carries a mark.
    EXPECT_EQ(count("select count(*) from mov_stock where l_anular and (numero_bod<>1 or "
                    "tipo_doc not in ('7','8'))"),
              0);
    expectLedgerClean();

    // A second annulment is refused, and changes nothing.
    const QString after = written();
    ui.clear();
    // Refused before the confirmation is asked.
    EXPECT_FALSE(ANULARVALEPRODUC(*session, number));
    EXPECT_EQ(ui.texts(QStringLiteral("stopBox")),
              QStringList{QStringLiteral("Vale ya se encuentra anulado")});
    EXPECT_TRUE(ui.texts(QStringLiteral("confirm")).isEmpty());
    EXPECT_EQ(written(), after);
}

TEST_F(Vouchers, AnnulmentRefusals) {
    for (int i = 0; i < 4; ++i) {
        VoucherItem it = item(QStringLiteral("LAD000001"), 2, {activity({11})});
        // Vouchers 101 to 104, two LADRILLO each.
        ASSERT_EQ(GRABARVALE(*session, 1, it, false), 101 + i);
    }
    // 101 is confirmed, 102 has an unknown state and 103 has a zero quantity; each should give its
    // own refusal.
    exec("update vales set c_estado='2' where nume_folio=101");
    exec("update vales set c_estado='9' where nume_folio=102");
    exec("update vales set cantidad_orig=0 where nume_folio=103");
    const QString before = written();
    const struct {
        int number;
        const char* login;
        const char* message; // none: the user declined the confirmation
    } cases[] = {{999, "op_uno", "No existe Vale"},
                 {101, "op_uno", "Vale Confirmado - No se puede anular"},
                 {102, "op_uno", "Error en estado de Vale"},
                 {103, "op_uno", "Error - Cantidad nula"},
                 {104, "op_dos", "No Autorizado"},
                 {104, "op_uno", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        session->user.codUsuario = QString::fromLatin1(c.login);
        ui.clear();
        // Every call answers no if asked. Cases with a message must refuse before asking, and only
        // the last case reaches the question.
        ui.answers = {false};
        EXPECT_FALSE(ANULARVALEPRODUC(*session, c.number));
        EXPECT_EQ(ui.texts(QStringLiteral("stopBox")),
                  c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
        EXPECT_EQ(ui.texts(QStringLiteral("confirm")).size(), c.message ? 0 : 1);
        // A refusal and a declined confirmation both leave everything as it was.
        EXPECT_EQ(written(), before);
    }
}

TEST_F(Vouchers, TwoUsersAnnullingAtOnceGiveTheStockBackOnce) {
    VoucherItem it = item(QStringLiteral("LAD000001"), 12, {activity({11})});
    ASSERT_EQ(GRABARVALE(*session, 1, it, false), 101);
    // Both read the voucher as entered and confirm before either changes it.
    std::barrier<> meeting(2);
    MeetingUi mine(meeting);
    MeetingUi theirs(meeting);
    session->setUi(mine);
    auto other = otherSession(theirs);
    // Both sessions use op_uno, because op_dos is not allowed to annul.
    other->user.codUsuario = QStringLiteral("op_uno");
    bool a = false;
    bool b = false;
    std::thread t1([&] { a = ANULARVALEPRODUC(*session, 101); });
    std::thread t2([&] { b = ANULARVALEPRODUC(*other, 101); });
    t1.join();
    t2.join();
    session->setUi(ui);
    // Exactly one annulment succeeds.
    EXPECT_NE(a, b);
    EXPECT_EQ((a ? theirs : mine).texts(QStringLiteral("stopBox")),
              QStringList{QStringLiteral("Vale ya se encuentra anulado")});
    // The 12 × 0.5 = 6 ARENA comes back once, restoring 100.
    EXPECT_DOUBLE_EQ(balance(1, "I", "101000001"), 100);
    EXPECT_DOUBLE_EQ(balance(1, "P", "LAD000001", "001"), 0);
    // Three movements from the save and three reversals; a second reversal would make nine.
    EXPECT_EQ(count("select count(*) from mov_stock where nume_doc=101"), 6);
    expectLedgerClean();
}

TEST_F(Vouchers, PendingRowsAreKeptAcrossClosingAndReopening) {
    // Another user's pending rows are theirs alone.
    testsupport::RecordingUi otherUi;
    auto other = otherSession(otherUi);
    // Kept under op_dos, so the main user's closes must neither replace nor return this row.
    ASSERT_TRUE(GRABARPENDIENTES(*other, 1, {item(QStringLiteral("BLO000001"), 9)}));

    VoucherActivity pressing = activity({11, 12}, "07:15", "09:45");
    pressing.specificationName = QStringLiteral("CALIBRE");
    pressing.productName = QStringLiteral("LADRILLO");
    VoucherActivity single = activity({13}, "10:00", "11:30");
    single.perUnit = 0.25;
    VoucherItem first = item(QStringLiteral("LAD000001"), 12.5, {pressing, single});
    VoucherItem saved = item(QStringLiteral("SAI010001"), 1, {activity({11})});
    saved.state = QString::fromLatin1(kVoucherSaved);
    VoucherItem dropped = item(QStringLiteral("PRE000001"), 1);
    dropped.state = QString::fromLatin1(kVoucherAnnulled);
    VoucherItem second = item(QStringLiteral("BLO000001"), 3, {activity({14})});
    second.date = QDate(2026, 3, 10);
    // The saved and annulled items are not pending, so only first and second should be kept.
    const std::vector<VoucherItem> window = {first, saved, dropped, second};

    RECUPERARPENDIENTES(*session);            // resolves where the catalogues live
    for (int close = 0; close < 2; ++close) { // closing again replaces what was kept
        const quint64 before = db().statementCount();
        ASSERT_TRUE(GRABARPENDIENTES(*session, 2, window));
        // Six statements at most for each close.
        EXPECT_LE(db().statementCount() - before, 6u);
    }
    // The second close replaced the first instead of adding to it.
    EXPECT_EQ(count("select count(*) from vales_pendientes_bod where usuario='op_uno'"), 1);

    bool ok = false;
    const auto kept = RECUPERARPENDIENTES(*session, &ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->warehouse, 2);
    ASSERT_EQ(kept->items.size(), 2u);
    const VoucherItem& a = kept->items[0];
    EXPECT_EQ(a.product, QStringLiteral("LAD000001"));
    EXPECT_EQ(a.formula, QStringLiteral("001"));
    // Description and unit come back from the product although the item never set them.
    EXPECT_EQ(a.description, QStringLiteral("LADRILLO"));
    EXPECT_EQ(a.unit, QStringLiteral("UN"));
    EXPECT_DOUBLE_EQ(a.quantity, 12.5);
    EXPECT_EQ(a.date, QDate(2026, 3, 14));
    EXPECT_TRUE(a.pending());
    EXPECT_EQ(a.number, 0);
    ASSERT_EQ(a.activities.size(), 2u);
    const VoucherActivity& p = a.activities[0];
    EXPECT_EQ(p.activity, QStringLiteral("901000001"));
    EXPECT_EQ(p.activityName, QStringLiteral("PRENSADO"));
    EXPECT_EQ(p.operators, (std::vector<int>{11, 12}));
    // Two operators come back as VARIOS (2), and a single one as that operator's name.
    EXPECT_EQ(p.operatorName, QStringLiteral("VARIOS (2)"));
    EXPECT_EQ(p.specification, QStringLiteral("CAL"));
    EXPECT_EQ(p.specificationName, QStringLiteral("CALIBRE"));
    EXPECT_EQ(p.start, QStringLiteral("07:15"));
    EXPECT_EQ(p.end, QStringLiteral("09:45"));
    EXPECT_EQ(p.productName, QStringLiteral("LADRILLO"));
    EXPECT_TRUE(p.complete());
    const VoucherActivity& q = a.activities[1];
    EXPECT_EQ(q.operators, std::vector<int>{13});
    EXPECT_EQ(q.operatorName, QStringLiteral("LUIS ROJAS"));
    EXPECT_DOUBLE_EQ(q.perUnit, 0.25);
    EXPECT_EQ(q.start, QStringLiteral("10:00"));
    const VoucherItem& b = kept->items[1];
    EXPECT_EQ(b.product, QStringLiteral("BLO000001"));
    EXPECT_EQ(b.date, QDate(2026, 3, 10));
    ASSERT_EQ(b.activities.size(), 1u);
    EXPECT_EQ(b.activities[0].operatorName, QStringLiteral("EVA DIAZ"));

    const auto theirs = RECUPERARPENDIENTES(*other);
    ASSERT_TRUE(theirs);
    ASSERT_EQ(theirs->items.size(), 1u);
    EXPECT_EQ(theirs->items[0].product, QStringLiteral("BLO000001"));

    // Nothing pending: nothing kept.
    ASSERT_TRUE(GRABARPENDIENTES(*session, 2, {saved}));
    // Nothing was kept, which gives an empty result; ok stays true because the query itself
    // succeeded.
    EXPECT_FALSE(RECUPERARPENDIENTES(*session, &ok));
    EXPECT_TRUE(ok);
    // The other user's pending rows are still there.
    EXPECT_TRUE(RECUPERARPENDIENTES(*other));
}

TEST_F(Vouchers, FailedCloseKeepsThePendingRowsKeptBefore) {
    ASSERT_TRUE(
        GRABARPENDIENTES(*session, 1, {item(QStringLiteral("LAD000001"), 4, {activity({11})})}));
    // An operator list longer than its column holds makes the close fail half-way.
    std::vector<int> crowd;
    // Sixty operators, 1000 to 1059, are more than the column can hold.
    for (int op = 1000; op < 1060; ++op)
        crowd.push_back(op);
    ui.clear();
    EXPECT_FALSE(GRABARPENDIENTES(*session, 2,
                                  {item(QStringLiteral("BLO000001"), 7),
                                   item(QStringLiteral("LAD000001"), 8, {activity(crowd)})}));
    ASSERT_EQ(ui.texts(QStringLiteral("stopBox")).size(), 1);
    EXPECT_TRUE(ui.texts(QStringLiteral("stopBox"))[0].startsWith(
        QStringLiteral("Error: No se pueden guardar los vales pendientes")));
    // The earlier close is still there as it was: warehouse 1, one item of 4, operator 11.
    const auto kept = RECUPERARPENDIENTES(*session);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->warehouse, 1);
    ASSERT_EQ(kept->items.size(), 1u);
    EXPECT_DOUBLE_EQ(kept->items[0].quantity, 4);
    ASSERT_EQ(kept->items[0].activities.size(), 1u);
    EXPECT_EQ(kept->items[0].activities[0].operators, std::vector<int>{11});
}

TEST_F(Vouchers, SaveCutBeforeAnyStatementWritesAllOrNothing) {
    const int statements = 8; // requirements, begin, lock, counter, rows, balances, moves, commit
    VoucherItem it;
    const int cut = throughCuts(
        [&] {
            it = item(QStringLiteral("BLO000001"), 12, {activity({11, 13})});
            return GRABARVALE(*session, 1, it, false) > 0;
        },
        statements);
    // The work completes only when all eight statements go through.
    EXPECT_EQ(cut, statements);
    EXPECT_EQ(it.number, 101);
    // Two activity rows for operators 11 and 13, plus the ARENA and MEZCLA requirements.
    EXPECT_EQ(count("select count(*) from vales where nume_folio=101"), 4);
    // One product entry and the two inputs taken.
    EXPECT_EQ(count("select count(*) from mov_stock where nume_doc=101 and tipo_doc in "
                    "('7','8')"),
              3);
    // 10 − 0.25 × 12 = 7.
    EXPECT_DOUBLE_EQ(balance(1, "P", "MEZ000001", "001"), 7);
}

TEST_F(Vouchers, AnnulmentCutBeforeAnyStatementWritesAllOrNothing) {
    VoucherItem it = item(QStringLiteral("BLO000001"), 12, {activity({11})});
    ASSERT_EQ(GRABARVALE(*session, 1, it, false), 101);
    // head, permission, begin, state, movements, marks, balances, moves, commit
    const int statements = 9;
    const int cut = throughCuts(
        [&] {
            ui.answers = {true};
            return ANULARVALEPRODUC(*session, 101);
        },
        statements);
    EXPECT_EQ(cut, statements);
    // One activity row and two requirement rows, all annulled.
    EXPECT_EQ(count("select count(*) from vales where nume_folio=101 and c_estado='3'"), 3);
    // The three movements of the save and their three reversals.
    EXPECT_EQ(count("select count(*) from mov_stock where l_anular"), 6);
    // MEZCLA is back at 10 and ARENA at 100.
    EXPECT_DOUBLE_EQ(balance(1, "P", "MEZ000001", "001"), 10);
    EXPECT_DOUBLE_EQ(balance(1, "I", "101000001"), 100);
}

} // namespace
