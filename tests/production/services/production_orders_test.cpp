/*
 * Exercises the production-order service against a scratch database. orderElements turns a
 * product's formula into order elements, and saveOrder writes an order header to ordprodu and its
 * elements to ordprodu_itm. The detail-text, notice-table, PDF, listing and tree helpers either
 * read those rows back or format a draft directly. Each test starts from the fixture's emptied
 * tables and fixed formulas, so counts over a whole table are exact. One test saves from two
 * sessions on two threads at once to check that order numbers and items stay apart.
 */
#include "production/services/production_orders.h"

#include "support/db_fixture.h"

#include <thread>

using namespace production;
using sql::Sql;

namespace {

// LAD000001/001 is made of the sub-product MEZ000001/001 (lot L-7) and the inputs ARENA (0.3333
// a unit), the activity PRENSADO (code 9...) and AGUA; PRESADO000/001 holds only the activity.
class Orders : public testsupport::DbTest {
protected:
    // Every order saved here carries the company and user set on the session; op_uno is the user
    // code the concurrency test looks for in ordprodu.usuario.
    void SetUp() override {
        DbTest::SetUp();
        session->user.codEmpresa = testsupport::scratchCompany().code;
        session->user.codUsuario = QStringLiteral("op_uno");
        // The five tables are emptied so that whole-table counts and min(n_orden) see only rows
        // made by the current test.
        for (const char* t : {"prodvtas", "prodcmp", "formulas", "ordprodu", "ordprodu_itm"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        exec("insert into prodvtas (codi_prod, codi_form, desc_prod, desc_form, unid_med, "
             "codi_lote) values ('LAD000001','001','LADRILLO','Normal','UN',''),"
             "('MEZ000001','001','MEZCLA <fina> & seca','Base','KG','L-7'),"
             "('PRE000001','001','SOLO LABOR','Base','UN','')");
        exec("insert into prodcmp (codi_prod, desc_prod, unid_med) values "
             "('101000001','ARENA','KG'),('901000001','PRENSADO','HR'),('102000001','AGUA','LT')");
        // prd_sale is the product code joined to its formula code, so 'LAD000001001' is LAD000001
        // with formula 001. A 'P' row names a sub-product and carries its formula in codi_form,
        // and an 'I' row names an input. The orden column is 1 for ARENA and 3 for AGUA, which
        // matches ARENA coming before AGUA in the element list.
        exec("insert into formulas (prd_sale, prd_buy, tipo_prd, codi_form, consumo, orden) values "
             "('LAD000001001','102000001','I','',2,3),"
             "('LAD000001001','901000001','I','',1.5,1),"
             "('LAD000001001','101000001','I','',0.3333,1),"
             "('LAD000001001','MEZ000001','P','001',0.25,1),"
             "('PRE000001001','901000001','I','',1,1)");
    }
    // Returns the first column of the first row as an integer; sql::Result counts columns from 1,
    // as the value(1) and value(2) reads of two-column results show.
    qint64 count(const Sql& q) { return db().run(q).value(1).toInt(); }

    // Builds the LAD000001/001 draft with elements taken from orderElements at the given rounding.
    // Loads 2, note 77 and the procedure text are the values the detail and note tests look for.
    OrderDraft draft(int rounding, double quantity = 10) {
        OrderDraft d;
        d.code = QStringLiteral("LAD000001");
        d.formula = QStringLiteral("001");
        d.productName = QStringLiteral("LADRILLO");
        d.unit = QStringLiteral("UN");
        d.quantity = quantity;
        d.loads = 2;
        d.note = 77;
        d.procedure = QStringLiteral("Mezclar y prensar");
        d.elements = *orderElements(*session, d.code, d.formula, quantity, rounding);
        return d;
    }
};

TEST_F(Orders, ElementsComeInSequenceWithoutActivitiesAndRoundedAsChosen) {
    const struct {
        int rounding;
        double sand; // 0.3333 x 10
    } cases[] = {{2, 3.33}, {kNoRounding, 3.333}, {0, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rounding);
        const auto els = orderElements(*session, QStringLiteral("LAD000001"),
                                       QStringLiteral("001"), 10, c.rounding);
        ASSERT_TRUE(els);
        // There are four formula rows but only three elements, because the PRENSADO activity never
        // becomes an element.
        ASSERT_EQ(els->size(), 3u);
        EXPECT_EQ((*els)[0].code, QStringLiteral("MEZ000001")); // sub-products first
        EXPECT_EQ((*els)[0].lot, QStringLiteral("L-7"));
        EXPECT_EQ((*els)[1].code, QStringLiteral("101000001"));
        // perUnit keeps the formula's 0.3333 whatever the rounding; only total is rounded.
        EXPECT_DOUBLE_EQ((*els)[1].perUnit, 0.3333);
        EXPECT_DOUBLE_EQ((*els)[1].total, c.sand);
        EXPECT_EQ((*els)[2].code, QStringLiteral("102000001"));
    }
}

TEST_F(Orders, SavedOrderHoldsItsElementsWithTheRoundingButNeverAnActivity) {
    // Each pass saves a new order, so the item count filters by n_orden, while the activity check
    // covers every stored item.
    for (int rounding : {2, kNoRounding}) {
        SCOPED_TRACE(rounding);
        const OrderDraft d = draft(rounding);
        const int number = saveOrder(*session, d, false);
        ASSERT_GT(number, 0);
        EXPECT_EQ(count(Sql("select count(*) from ordprodu_itm where n_orden=") << number), 3);
        // Codes beginning with 9 are the activities, and none may reach a stored item.
        EXPECT_EQ(count(Sql("select count(*) from ordprodu_itm where codi_prd like '9%'")), 0);
        sql::Result r = db().run(Sql("select consumo_formula, consumo_total from ordprodu_itm "
                                     "where codi_prd='101000001' and n_orden=")
                                 << number);
        // consumo_formula holds the unrounded per-unit figure and consumo_total holds the total as
        // rounded in the draft.
        EXPECT_DOUBLE_EQ(r.value(1).toDouble(), 0.3333);
        EXPECT_DOUBLE_EQ(r.value(2).toDouble(), rounding == 2 ? 3.33 : 3.333);
        const QString detail = *orderDetailText(*session, number, nullptr);
        EXPECT_FALSE(detail.contains(QStringLiteral("PRENSADO")));
        EXPECT_TRUE(detail.contains(QStringLiteral("ARENA")));
        EXPECT_FALSE(noticeTable(d.elements).contains(QStringLiteral("PRENSADO")));
    }
}

TEST_F(Orders, TheOrderNoteLineOnlyFromThePrintingSaveWithANote) {
    const struct {
        bool withNote;
        int note;
        bool line;
    } cases[] = {{false, 77, false}, {true, 77, true}, {true, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.withNote);
        OrderDraft d = draft(kNoRounding);
        d.note = c.note;
        const int number = saveOrder(*session, d, c.withNote);
        ASSERT_GT(number, 0);
        const QString detail = *orderDetailText(*session, number, nullptr);
        EXPECT_EQ(detail.contains(QStringLiteral("Nº Pedido: 77")), c.line);
        EXPECT_EQ(detail.contains(QStringLiteral("Nº Pedido")), c.line);
        // n_pedido_cli receives the draft's note in all three cases, so the flag only decides the
        // text line, not what is stored.
        EXPECT_EQ(count(Sql("select n_pedido_cli from ordprodu where n_orden=") << number), c.note);
    }
}

TEST_F(Orders, DetailTextShowsTheElementsPerLoad) {
    const OrderDraft d = draft(2);
    // orderDetail takes no session and works from the draft and the given date alone.
    const QString detail = orderDetail(d, QDate(2026, 12, 14), false);
    const QStringList lines = detail.split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines[0], QStringLiteral("Fecha   : 14/12/2026"));
    EXPECT_EQ(lines[3], QStringLiteral("Cantidad: 10 UN"));
    EXPECT_EQ(lines[4], QStringLiteral("NºCargas: 2"));
    const QString sand = lines.filter(QStringLiteral("ARENA")).value(0);
    // Amounts use a comma decimal and four places in 12-character right-aligned columns: a total
    // of 3,3300, and per load 3.33 ÷ 2 loads = 1,6650.
    EXPECT_TRUE(sand.endsWith(QStringLiteral("      3,3300       1,6650"))) << sand.toStdString();
    // The underline is 27 '=' signs, the length of the heading "Procedimiento de producción", and
    // the procedure text ends the detail with no trailing line break.
    EXPECT_TRUE(detail.endsWith(QStringLiteral("Procedimiento de producción\r\n") +
                                QString(27, QLatin1Char('=')) +
                                QStringLiteral("\r\nMezclar y prensar")));
}

TEST_F(Orders, AFormulaOfOnlyActivitiesGivesNoOrder) {
    const auto els =
        orderElements(*session, QStringLiteral("PRE000001"), QStringLiteral("001"), 5, 2);
    ASSERT_TRUE(els);
    // A formula holding only an activity yields a successful but empty element list.
    EXPECT_TRUE(els->empty());
    OrderDraft d;
    d.code = QStringLiteral("PRE000001");
    d.formula = QStringLiteral("001");
    d.quantity = 5;
    d.elements = *els;
    // saveOrder refuses an empty element list with 0 and a message, even with the note flag on,
    // and writes no header.
    EXPECT_EQ(saveOrder(*session, d, true), 0);
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")), QStringList{QStringLiteral("Producto sin fórmula")});
    EXPECT_EQ(count("select count(*) from ordprodu"), 0);
}

TEST_F(Orders, AnElementThatCannotBeStoredLeavesNoOrderAtAll) {
    OrderDraft d = draft(2);
    // The last element gets a code too long to store, so saving fails part-way; the counts below
    // show that neither the header nor the earlier items remain.
    d.elements.back().code = QStringLiteral("CODIGO-DEMASIADO-LARGO");
    EXPECT_EQ(saveOrder(*session, d, false), 0);
    EXPECT_EQ(count("select count(*) from ordprodu"), 0);
    EXPECT_EQ(count("select count(*) from ordprodu_itm"), 0);
    ASSERT_FALSE(ui.texts(QStringLiteral("msgBox")).isEmpty());
    // The failure reaches the user as a msgBox whose text starts with "Error:".
    EXPECT_TRUE(ui.texts(QStringLiteral("msgBox")).last().startsWith(QStringLiteral("Error:")));
}

TEST_F(Orders, TwoUsersSavingAtOnceGetTheirOwnNumbersAndElements) {
    // Gives MEZ000001/001 one element, AGUA at 4 a unit, so the second user's orders can be told
    // apart by content: 3 units × 4 = 12.
    exec("insert into formulas (prd_sale, prd_buy, tipo_prd, codi_form, consumo, orden) values "
         "('MEZ000001001','102000001','I','',4,1)");
    // A separate UI and connection let the second session run on its own thread without sharing
    // the first session's connection or recorded messages.
    testsupport::RecordingUi otherUi;
    common::Session other(session->settings(), otherUi, clock);
    other.setConnection(newConnection());
    // The company stays the same and only the user code changes, so each order's usuario shows
    // which thread saved it.
    other.user = session->user;
    other.user.codUsuario = QStringLiteral("op_dos");
    OrderDraft mine = draft(2);
    OrderDraft theirs;
    theirs.code = QStringLiteral("MEZ000001");
    theirs.formula = QStringLiteral("001");
    theirs.quantity = 3;
    theirs.loads = 1;
    theirs.elements = *orderElements(other, theirs.code, theirs.formula, 3, 2);
    std::vector<int> a, b;
    std::thread t1([&] {
        for (int i = 0; i < 15; ++i) a.push_back(saveOrder(*session, mine, false));
    });
    std::thread t2([&] {
        for (int i = 0; i < 15; ++i) b.push_back(saveOrder(other, theirs, false));
    });
    t1.join();
    t2.join();
    for (int n : a) {
        ASSERT_GT(n, 0);
        EXPECT_EQ(count(Sql("select count(*) from ordprodu where usuario='op_uno' and n_orden=")
                        << n), 1);
        EXPECT_EQ(count(Sql("select count(*) from ordprodu_itm where n_orden=") << n), 3);
    }
    for (int n : b) {
        ASSERT_GT(n, 0);
        EXPECT_EQ(count(Sql("select count(*) from ordprodu where usuario='op_dos' and n_orden=")
                        << n), 1);
        sql::Result r = db().run(Sql("select codi_prd, consumo_total from ordprodu_itm where "
                                     "n_orden=") << n);
        ASSERT_EQ(r.rowCount(), 1);
        EXPECT_EQ(r.value(1).trimmed(), QStringLiteral("102000001"));
        EXPECT_DOUBLE_EQ(r.value(2).toDouble(), 12);
    }
    // 30 distinct numbers over 30 saves means no number was handed out twice.
    EXPECT_EQ(count("select count(distinct n_orden) from ordprodu"), 30);
}

TEST_F(Orders, NoticeTableEscapesTheNames) {
    const QString html = noticeTable(draft(2).elements);
    EXPECT_TRUE(html.contains(QStringLiteral("MEZCLA &lt;fina&gt; &amp; seca")));
    EXPECT_FALSE(html.contains(QStringLiteral("<fina>")));
    EXPECT_TRUE(html.startsWith(QStringLiteral("<table border='1' cellpadding='1' cellspacing='0'>")));
}

TEST_F(Orders, PdfOfAMissingOrderAndPagesOfALongDetail) {
    // 4242 is absent from the emptied table, so the PDF comes back empty and the user is told.
    EXPECT_TRUE(orderPdf(*session, 4242).isEmpty());
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")), QStringList{QStringLiteral("No existe orden")});
    QString detail;
    for (int i = 0; i < 70; ++i)
        detail += QStringLiteral("linea\r\n");
    detail += QString(200, QLatin1Char('x')); // three print lines
    // orderDocument takes no session and lays out the given text as the document of order 5.
    const common::PrintDocument doc = orderDocument(5, detail);
    // 2 heading lines + 70 + 3 wrapped = 75: a second page holding 15.
    EXPECT_EQ(doc.pageCount(), 2);
    // The next free line is 16 after 15 printed lines, so lines count from 1.
    EXPECT_EQ(doc.currentLine(), 16);
    // The document name is ordenProd_ followed by the order number.
    EXPECT_EQ(doc.name(), QStringLiteral("ordenProd_5"));
}

TEST_F(Orders, LocatingAnOrderListsItAndTheOlderOnesNewestFirst) {
    for (int i = 0; i < 4; ++i)
        ASSERT_GT(saveOrder(*session, draft(2), false), 0);
    // The assertions below take the four saved numbers to be consecutive from this minimum.
    const int first = int(count("select min(n_orden) from ordprodu"));
    OrderFilter f;
    // upTo is inclusive. With first+2, the newest order (first+3) is left out and three remain,
    // listed from first+2 down to first.
    f.upTo = first + 2;
    const auto rows = loadOrders(*session, f);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_EQ((*rows)[0].number, first + 2);
    EXPECT_EQ((*rows)[2].number, first);
    EXPECT_EQ((*rows)[0].productName, QStringLiteral("LADRILLO"));
}

TEST_F(Orders, TheTreePickerEndsOnACycleAndMultipliesQuantities) {
    // MEZ000001 holds LAD000001 again: a cycle.
    exec("insert into formulas (prd_sale, prd_buy, tipo_prd, codi_form, consumo, orden) values "
         "('MEZ000001001','LAD000001','P','001',2,1)");
    // A first call must already succeed; statements are counted only around the second call.
    ASSERT_TRUE(productTree(*session, QStringLiteral("LAD000001"), QStringLiteral("001"), 1));
    const quint64 before = db().statementCount();
    const auto lines =
        productTree(*session, QStringLiteral("LAD000001"), QStringLiteral("001"), 100);
    ASSERT_TRUE(lines);
    // The product's row, then one statement per level: LAD, MEZ (LAD is not read again).
    EXPECT_EQ(db().statementCount() - before, 3u);
    ASSERT_EQ(lines->size(), 3u);
    EXPECT_EQ((*lines)[0].code, QStringLiteral("LAD000001"));
    EXPECT_EQ((*lines)[1].code, QStringLiteral("MEZ000001"));
    // Quantities multiply down the tree: 100 × 0.25 gives 25 of MEZ000001, then 25 × 2 gives 50 of
    // LAD000001.
    EXPECT_DOUBLE_EQ((*lines)[1].quantity, 25);
    // The repeated LAD000001 is still listed, and the walk stops there instead of following it
    // again.
    EXPECT_EQ((*lines)[2].code, QStringLiteral("LAD000001"));
    EXPECT_DOUBLE_EQ((*lines)[2].quantity, 50);
    const QString text = treeLineText((*lines)[2]);
    // From column 14 the code follows six spaces of indent at the second level.
    EXPECT_EQ(text.mid(14, 9), QStringLiteral("      LAD")); // indented two levels
    // The quantity sits in a 13-character field from column 75 with two decimals and a dot, unlike
    // the comma used in the order detail.
    EXPECT_EQ(text.mid(75, 13).trimmed(), QStringLiteral("50.00"));
}

} // namespace
