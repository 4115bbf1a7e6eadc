/*
 * Checks the production-programme service on a scratch database. Pending work comes from note
 * items in pedidoi whose note in pedidoc is in state '2'. createProgramme turns chosen pending
 * items into a header in programa_cab and items in programa_itm, and writes the programme number
 * back on pedidoi. Items can then be listed, edited, marked and deleted one row at a time.
 * programmeRequirements walks formulas through sub-products to total inputs and activities, with
 * costs converted by exchange rate. Smaller helpers order the pending list, name states and check
 * a header's dates.
 */
#include "production/services/programmes.h"

#include "common/sql/sql.h"
#include "support/db_fixture.h"

#include <thread>

using namespace production;
using sql::Sql;

namespace {

// LAD000001/001 is made of the sub-product MEZ000001/001 (0.5 a unit), the input ARCILLA (2 a
// unit, cost "125,50" pesos) and the activity PRENSADO (code 9..., 1 a unit, cost "2" dollars at
// 800); MEZ000001/001 holds ARCILLA (4 a unit) and PRENSADO (0.25). TEJ000001/001 holds itself.
// Note 10 was sent to production; note 11 was not.
class Programmes : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // The user code planta is what a created programme stores as its user.
        session->user.codEmpresa = testsupport::scratchCompany().code;
        session->user.codUsuario = QStringLiteral("planta");
        for (const char* t : {"tablas", "cambios", "prodcmp", "prodvtas", "formulas", "pedidoc",
                              "pedidoi", "programa_cab", "programa_itm"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        // Currency 1 is Pesos at rate 1 and currency 2 is Dolar at rate 800, so an activity priced
        // "2" in currency 2 costs 2 × 800 = 1600.
        exec("insert into tablas (tipo_tabla, codigo_tab, nombre_tab) values ('2',1,'Pesos'),"
             "('2',2,'Dolar')");
        exec("insert into cambios values (1,'2026-01-01',1),(2,'2026-01-01',800)");
        // Prices are stored as text with a comma decimal; "125,50" is read as 125.5.
        exec("insert into prodcmp (codi_prod, desc_prod, unid_med, prec_comp, moneda) values "
             "('100000001','ARCILLA','KG','125,50',1),('900000001','PRENSADO','HR','2',2)");
        // TEJ000001/002 is inactive and serves the item editor's "Producto inactivo" case.
        exec("insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med, l_activo) values "
             "('LAD000001','001','LADRILLO','UN',1),('MEZ000001','001','MEZCLA','KG',1),"
             "('TEJ000001','001','TEJA','UN',1),('TEJ000001','002','TEJA VIEJA','UN',0)");
        // TEJ000001/001 names itself as a sub-product; this is the cycle the requirements walk
        // reports.
        exec("insert into formulas (prd_sale, prd_buy, tipo_prd, codi_form, consumo, orden) values "
             "('LAD000001001','MEZ000001','P','001',0.5,1),"
             "('LAD000001001','100000001','I','',2,2),('LAD000001001','900000001','I','',1,3),"
             "('MEZ000001001','100000001','I','',4,1),('MEZ000001001','900000001','I','',0.25,2),"
             "('TEJ000001001','TEJ000001','P','001',1,1),('TEJ000001001','100000001','I','',1,2)");
        // Only note 10, in state '2', has items that count as pending.
        exec("insert into pedidoc (n_pedido, c_estado) values (10,'2'),(11,'1')");
    }
    qint64 count(const Sql& q) { return db().run(q).value(1).toInt(); }
    // Returns the first column of the first row as trimmed text; columns count from 1.
    QString value(const Sql& q) { return db().run(q).value(1).trimmed(); }

    // A note item of note 10 (or another) with its committed and renegotiated dates.
    void noteItem(int note, const char* code, double requested, double delivered,
                  const char* committed, const char* renegotiated = "0000-00-00",
                  const char* sales = "2026-12-01") {
        // Numbers go into the statement as literals and texts through sql::text; the default
        // renegotiated date "0000-00-00" means none, so the committed date is the due date.
        exec(Sql("insert into pedidoi (n_pedido, codi_prod, codi_form, solicitado, ent_produc, "
                 "f_produc, f_renego, f_ventas) values (")
             << note << "," << sql::text(QString::fromLatin1(code)) << ",'001'," << requested << ","
             << delivered << "," << sql::text(QString::fromLatin1(committed)) << ","
             << sql::text(QString::fromLatin1(renegotiated)) << ","
             << sql::text(QString::fromLatin1(sales)) << ")");
    }
    ProgrammeHeader header() const {
        // The description has surrounding spaces, which the stored programme drops; the end date
        // is a week after the start.
        return {QStringLiteral("  Semana 51  "), QDate(2026, 12, 14), QDate(2026, 12, 21)};
    }
};

TEST_F(Programmes, AProgrammeFromOnePendingItem) {
    noteItem(10, "LAD000001", 12.5, 10, "2026-12-20");
    // Note 11's item is left out because its note is in state '1'.
    noteItem(11, "LAD000001", 5, 0, "2026-12-20"); // its note was never sent
    const auto pending = loadPendingItems(*session);
    ASSERT_TRUE(pending) << ui.texts(QStringLiteral("msgBox")).join(u'/').toStdString();
    ASSERT_EQ(pending->size(), 1U);
    // Requested 12.5 minus delivered 10 leaves 2.5.
    EXPECT_EQ(pending->front().pending, 3); // 2.5 planned as a whole number
    EXPECT_EQ(pending->front().name, QStringLiteral("LADRILLO"));

    // The last argument false means items already in another programme are refused, not moved.
    const auto made = createProgramme(*session, header(), *pending, false);
    ASSERT_TRUE(made);
    ASSERT_GT(made->number, 0);
    EXPECT_EQ(made->items, 1);
    const auto list = loadProgrammes(*session, {});
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1U);
    const Programme& p = list->front();
    EXPECT_EQ(p.number, made->number);
    EXPECT_EQ(p.description, QStringLiteral("Semana 51"));
    // A new programme starts in state "1" and carries the session's user.
    EXPECT_EQ(p.state, QStringLiteral("1"));
    EXPECT_EQ(p.user, QStringLiteral("planta"));
    EXPECT_EQ(p.end, QDate(2026, 12, 21));
    const auto items = loadProgrammeItems(*session, made->number);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 1U);
    EXPECT_EQ(items->front().quantity, 3);
    EXPECT_EQ(items->front().produced, 0);
    EXPECT_EQ(items->front().note, 10);
    // The note item now points at the new programme, while note 11's item still reads 0.
    EXPECT_EQ(count(Sql("select n_programa from pedidoi where n_pedido=10")), made->number);
    EXPECT_EQ(count("select n_programa from pedidoi where n_pedido=11"), 0);
}

TEST_F(Programmes, AnItemAlreadyProgrammedIsMovedOnlyWhenAllowed) {
    noteItem(10, "LAD000001", 5, 0, "2026-12-20");
    noteItem(10, "MEZ000001", 5, 0, "2026-12-21");
    const auto pending = loadPendingItems(*session);
    ASSERT_TRUE(pending);
    // Only the first pending item, LAD000001 with the earlier committed date, goes into the first
    // programme.
    const auto first = createProgramme(*session, header(), {pending->front()}, false);
    ASSERT_TRUE(first && first->number > 0);

    // With moving disallowed, the whole request is refused with number 0 and one message per item
    // already programmed. The counts show nothing of it was written. pending was loaded before the
    // first programme existed, so the refusal comes from stored data, not from the items passed
    // in.
    const auto refused = createProgramme(*session, header(), *pending, false);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->number, 0);
    EXPECT_EQ(refused->alreadyProgrammed,
              QStringList{QStringLiteral("Pedido 10 LAD000001/001 programa %1").arg(first->number)});
    EXPECT_EQ(count("select count(*) from programa_cab"), 1);
    EXPECT_EQ(count("select count(*) from programa_itm"), 1);

    // Allowing the move puts both items in a new, higher-numbered programme and points both
    // pedidoi rows at it.
    const auto moved = createProgramme(*session, header(), *pending, true);
    ASSERT_TRUE(moved && moved->number > first->number);
    EXPECT_EQ(moved->items, 2);
    EXPECT_EQ(count(Sql("select count(*) from pedidoi where n_programa=") << moved->number), 2);
}

TEST_F(Programmes, TwoCreatedAtTheSameMomentGetTheirOwnNumbersAndItems) {
    noteItem(10, "LAD000001", 5, 0, "2026-12-20");
    noteItem(10, "MEZ000001", 7, 0, "2026-12-21");
    const auto pending = loadPendingItems(*session);
    ASSERT_TRUE(pending && pending->size() == 2);
    testsupport::RecordingUi otherUi;
    common::Session other(session->settings(), otherUi, clock);
    // The second session gets its own UI and connection so that it can run on its own thread.
    other.setConnection(newConnection());
    other.user = session->user;
    std::vector<int> a, b;
    std::thread t1([&] {
        for (int i = 0; i < 10; ++i)
            a.push_back(createProgramme(*session, header(), {(*pending)[0]}, true)->number);
    });
    std::thread t2([&] {
        for (int i = 0; i < 10; ++i)
            b.push_back(createProgramme(other, header(), {(*pending)[1]}, true)->number);
    });
    t1.join();
    t2.join();
    // With nothing delivered, each item's quantity is its requested amount: 5 for LAD000001 and 7
    // for MEZ000001.
    for (const auto& [numbers, code, quantity] :
         {std::tuple{a, "LAD000001", 5}, std::tuple{b, "MEZ000001", 7}}) {
        for (int n : numbers) {
            sql::Result r = db().run(Sql("select codi_prod, cantidad from programa_itm where "
                                         "n_programa=") << n);
            ASSERT_EQ(r.rowCount(), 1) << n;
            EXPECT_EQ(r.value(1).trimmed(), QString::fromLatin1(code));
            EXPECT_EQ(r.value(2).toInt(), quantity);
        }
    }
    // 20 distinct numbers over 20 creations means no number was handed out twice.
    EXPECT_EQ(count("select count(distinct n_programa) from programa_cab"), 20);
}

TEST_F(Programmes, AZeroCommittedDateSortsFirst) {
    noteItem(10, "MEZ000001", 5, 0, "2026-12-10");
    // A zero committed date gives an invalid due date, which sorts before every real date.
    noteItem(10, "TEJ000001", 5, 0, "0000-00-00");
    noteItem(10, "LAD000001", 5, 0, "2026-12-30", "2026-12-05"); // renegotiated earlier
    auto pending = loadPendingItems(*session);
    ASSERT_TRUE(pending);
    auto codes = [&](PendingOrder o) {
        QStringList out;
        for (int i : pendingRows(*pending, o))
            out << (*pending)[static_cast<std::size_t>(i)].code;
        return out.join(u' ');
    };
    // The due date is the renegotiated date when there is one, else the committed date: TEJ has
    // none, LAD has 5 December and MEZ has 10 December.
    EXPECT_EQ(codes(PendingOrder::DueDate), QStringLiteral("TEJ000001 LAD000001 MEZ000001"));
    // loadPendingItems already returns rows in due order, so index 0 is TEJ, 1 is LAD and 2 is
    // MEZ.
    EXPECT_FALSE(pending->front().due.isValid());
    EXPECT_EQ((*pending)[1].due, QDate(2026, 12, 5));
    // By description the order is LADRILLO, MEZCLA, TEJA.
    EXPECT_EQ(codes(PendingOrder::Description), QStringLiteral("LAD000001 MEZ000001 TEJ000001"));
    // The Marked order lists only marked rows; none is marked yet, so the result is empty.
    EXPECT_EQ(codes(PendingOrder::Marked), QString());
    (*pending)[2].marked = true;
    (*pending)[0].marked = true;
    (*pending)[2].programme = 9;
    // Marked rows keep their list order, TEJ before MEZ.
    EXPECT_EQ(codes(PendingOrder::Marked), QStringLiteral("TEJ000001 MEZ000001"));
    // The one row with a programme comes ahead of the rows with 0.
    EXPECT_EQ(codes(PendingOrder::Programme).left(9), QStringLiteral("MEZ000001"));
}

TEST_F(Programmes, RequirementsByKindWithCostsFromCommaTexts) {
    // 10 LADRILLO: ARCILLA 20 + 0.5x10x4 = 40 at 125.50; PRENSADO 10 + 0.5x10x0.25 = 11.25 at
    // 1600. Two items of the same product add up; only the marked one counts when so chosen.
    std::vector<ProgrammeItem> items(2);
    items[0].code = QStringLiteral("LAD000001");
    items[0].formula = QStringLiteral("001");
    items[0].quantity = 10;
    // Producing 4 of 10 leaves a balance of 6 for each copy.
    items[0].produced = 4;
    items[1] = items[0];
    items[1].marked = true;
    // Worked figures for the last two cases: the balance of 6 on both copies gives 12 units, so
    // ARCILLA is 12×2 + 0.5×12×4 = 48 and PRENSADO is 12 + 0.5×12×0.25 = 13.5. The 4 produced on
    // the unmarked copy give ARCILLA 8 + 8 = 16.
    const struct {
        ItemScope scope;
        QuantityBasis basis;
        ElementKind kind;
        const char* lines; // code consumption cost total
        qint64 total;
    } cases[] = {
        {ItemScope::Marked, QuantityBasis::Programmed, ElementKind::InputsOnly,
         "100000001 40 125.5 5020", 5020},
        {ItemScope::Marked, QuantityBasis::Programmed, ElementKind::ActivitiesOnly,
         "900000001 11.25 1600 18000", 18000},
        {ItemScope::All, QuantityBasis::Balance, ElementKind::All,
         "100000001 48 125.5 6024|900000001 13.5 1600 21600", 27624},
        {ItemScope::Unmarked, QuantityBasis::Produced, ElementKind::InputsOnly,
         "100000001 16 125.5 2008", 2008},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        // The third argument 0 is the index of the current item, the one ItemScope::Current takes.
        const auto view = programmeRequirements(*session, items, 0, c.scope, c.basis, c.kind);
        ASSERT_TRUE(view);
        QStringList lines;
        for (const RequirementElement& e : view->elements)
            lines << QStringLiteral("%1 %2 %3 %4")
                         .arg(e.code)
                         .arg(e.consumption)
                         .arg(e.cost)
                         .arg(e.total());
        EXPECT_EQ(lines.join(u'|'), QString::fromLatin1(c.lines));
        EXPECT_EQ(view->total, c.total);
        EXPECT_TRUE(view->cycles.isEmpty());
    }
    // Only items[0] counts, and its element comes back with the name and unit from prodcmp.
    const auto arcilla = programmeRequirements(*session, items, 0, ItemScope::Current,
                                               QuantityBasis::Programmed, ElementKind::InputsOnly);
    ASSERT_TRUE(arcilla && arcilla->elements.size() == 1);
    EXPECT_EQ(arcilla->elements.front().name, QStringLiteral("ARCILLA"));
    EXPECT_EQ(arcilla->elements.front().unit, QStringLiteral("KG"));
}

TEST_F(Programmes, AFormulaCycleIsReportedNotFollowed) {
    std::vector<ProgrammeItem> items(1);
    items[0].code = QStringLiteral("TEJ000001");
    items[0].formula = QStringLiteral("001");
    items[0].quantity = 3;
    const auto view = programmeRequirements(*session, items, 0, ItemScope::All,
                                            QuantityBasis::Programmed, ElementKind::All);
    ASSERT_TRUE(view);
    // The cycle is reported by its product-and-formula key and not followed, so ARCILLA is counted
    // only once, at the top level: 3 × 1 = 3.
    EXPECT_EQ(view->cycles, QStringList{QStringLiteral("TEJ000001001")});
    ASSERT_EQ(view->elements.size(), 1U);
    EXPECT_DOUBLE_EQ(view->elements.front().consumption, 3);
}

TEST_F(Programmes, ItemsAreCheckedAndEditedOneRowAtATime) {
    // Programme number 0 creates a new programme; failures are reported through "alert".
    const int number = saveProgramme(*session, 0, header());
    ASSERT_GT(number, 0) << ui.texts(QStringLiteral("alert")).join(u'/').toStdString();
    // Row 0 adds a new item. The code is given in lower case, and the later LAD000001 entry still
    // counts as a repeat of it.
    ASSERT_TRUE(saveProgrammeItem(*session, number, 0,
                                  {QStringLiteral("lad000001"), QStringLiteral("001"), 10, 2}));
    // Two rows of the same product, as a programme built from two note items holds them.
    exec(Sql("insert into programa_itm (n_programa, codi_prod, codi_form, cantidad) values (")
         << number << ",'LAD000001','001',6)");
    const struct {
        ItemEntry entry;
        const char* message;
    } refused[] = {
        {{QStringLiteral("XXX"), QStringLiteral("001"), 1, 0}, "Producto no existe"},
        {{QStringLiteral("TEJ000001"), QStringLiteral("009"), 1, 0}, "Fórmula no existe"},
        {{QStringLiteral("TEJ000001"), QStringLiteral("002"), 1, 0}, "Producto inactivo"},
        {{QStringLiteral("LAD000001"), QStringLiteral("001"), 1, 0}, "Item repetido - Verifique"},
        {{QStringLiteral("MEZ000001"), QStringLiteral("001"), 0, 0}, "Cantidad no puede ser cero"},
        {{QStringLiteral("MEZ000001"), QStringLiteral("001"), 3, 4},
         "Producido debe estar entre 0 y la cantidad"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.message);
        EXPECT_FALSE(saveProgrammeItem(*session, number, 0, c.entry));
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")).last(), QString::fromUtf8(c.message));
    }
    auto items = loadProgrammeItems(*session, number);
    ASSERT_TRUE(items && items->size() == 2);
    // Marking is stored on the row and survives the edit below.
    ASSERT_TRUE(markProgrammeItem(*session, (*items)[1].row, true));
    // Produced equal to quantity is accepted, so the allowed range 0 to quantity includes both
    // ends.
    ASSERT_TRUE(saveProgrammeItem(*session, number, (*items)[1].row,
                                  {QStringLiteral("MEZ000001"), QStringLiteral("001"), 8, 8}));
    ASSERT_TRUE(deleteProgrammeItem(*session, (*items)[0].row));
    items = loadProgrammeItems(*session, number);
    ASSERT_TRUE(items && items->size() == 1);
    EXPECT_EQ(items->front().code, QStringLiteral("MEZ000001"));
    // The item's name comes from prodvtas.
    EXPECT_EQ(items->front().name, QStringLiteral("MEZCLA"));
    EXPECT_EQ(items->front().produced, 8);
    EXPECT_TRUE(items->front().marked);
}

TEST_F(Programmes, TheListLoadsByLimitNumberAndState) {
    for (int i = 0; i < 4; ++i) ASSERT_GT(saveProgramme(*session, 0, header()), 0);
    // The derived table x lets the update read programa_cab while changing it, which MySQL refuses
    // for a direct subquery on the same table. The lowest programme becomes state '3'.
    exec("update programa_cab set c_estado='3' where n_programa=(select min(n_programa) from "
         "(select n_programa from programa_cab) x)");
    const int top = count("select max(n_programa) from programa_cab");
    // The first value caps the row count (0 means no cap). The second is the highest number
    // wanted, inclusive (0 means none). The third drops programmes in state '3', as the annulled
    // lowest one appears in the second case and not in the third.
    const struct {
        ProgrammeQuery q;
        std::vector<int> numbers;
    } cases[] = {
        {{2, 0, false}, {top, top - 1}},
        {{100, top - 2, false}, {top - 2, top - 3}},
        {{0, 0, true}, {top, top - 1, top - 2}},
    };
    for (const auto& c : cases) {
        const auto list = loadProgrammes(*session, c.q);
        ASSERT_TRUE(list);
        std::vector<int> numbers;
        for (const Programme& p : *list) numbers.push_back(p.number);
        EXPECT_EQ(numbers, c.numbers);
    }
    // State names are padded to 15 characters, and an unknown state gives the dotted filler text.
    EXPECT_EQ(programmeStateName(QStringLiteral("3")), QStringLiteral("Anulado        "));
    EXPECT_EQ(programmeStateName(QStringLiteral("x")), QStringLiteral("Desconocido...."));
    // An end date before the start date is reported as the header's problem.
    EXPECT_EQ(headerProblem({QStringLiteral("A"), QDate(2026, 1, 2), QDate(2026, 1, 1)}),
              QStringLiteral("Fecha de finalización no puede ser anterior al inicio"));
}

} // namespace
