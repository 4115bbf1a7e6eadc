/*
 * Exercises the order-note services against a real database. Sales builds and sends a note.
 * Production assigns dates, and both sides then negotiate dates, item changes, fulfilment and
 * formulas. Each step is checked through the rows it leaves in pedidoc, pedidoi and pedidom and
 * the texts the ui records. The fixture empties the tables and seeds one customer, three
 * product/formula pairs, some stock and three users whose usuarios columns hold access flags.
 * Before each side's step, as() switches the acting login on the shared session. Most tests build
 * a note with makeNote or sentNote, then call the service functions in the order the workflow
 * needs, since later steps refuse without the state earlier ones leave. TearDown compares a stock
 * snapshot with the one taken in SetUp, so no step may touch stock.
 */
#include "common/sql/sql.h"
#include "production/services/order_notes.h"
#include "support/db_fixture.h"

#include <functional>

using namespace production;
using sql::Sql;

namespace {

// Fixed day for both the clock and every note; each expected date below is kToday plus the days an
// item or step gives, e.g. an item asked at 7 days is due one week after it.
const QDate kToday(2026, 12, 14);

// The customer CONSTRUCTORA SUR; the product LADRILLO (formulas 001 current and 002) and TEJA
// (001). ventas builds and sends notes; produccion answers them; ambos holds both sides' flags.
// Nobody subscribes to the notices, so they only write the note's history.
class OrderNotes : public testsupport::DbTest {
protected:
    // Pins the clock at 9:00 on kToday and points the session at the scratch company before any
    // row is written, so the dates and company the services store are known in advance.
    void SetUp() override {
        DbTest::SetUp();
        clock.set(QDateTime(kToday, QTime(9, 0)));
        session->user.codEmpresa = testsupport::scratchCompany().code;
        // Emptying these tables first makes note numbers, row ids and every group_concat result
        // depend only on what the test itself inserts.
        for (const char* t : {"pedidoc", "pedidoi", "pedidom", "pedidoa", "prodvtas", "usuarios",
                              "nombre_accesos", "cliente", "mov_stock", "stock_bodegas", "paramet"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        // Sales-side flags; each name is registered in nombre_accesos and also used as a usuarios
        // column that user() sets to 1.
        const QStringList sales{QStringLiteral("acc_add_notas_pedidos"),
                                QStringLiteral("acc_enviar_nota_pedido"),
                                QStringLiteral("acc_add_cambios_pedidos"),
                                QStringLiteral("acc_ventas_pedido_cumplido")};
        // Production-side flags, handled the same way as the sales list.
        const QStringList production{QStringLiteral("acc_enviar_fechas_prod"),
                                     QStringLiteral("acc_conf_cambios_pedidos"),
                                     QStringLiteral("acc_del_cambios_pedidos"),
                                     QStringLiteral("acc_conf_formulas_pedidos"),
                                     QStringLiteral("acc_produc_pedido_cumplido")};
        // Registers every flag of both lists as active.
        for (const QString& flag : sales + production)
            exec(Sql("insert into nombre_accesos (cod_acceso, l_activo) values (")
                 << sql::text(flag) << ",1)");
        user(QStringLiteral("ventas"), sales);
        user(QStringLiteral("produccion"), production);
        // ambos holds one flag from each side; the date test shows renegotiationSide resolves this
        // login to Side::Sales.
        user(QStringLiteral("ambos"), {QStringLiteral("acc_add_notas_pedidos"),
                                       QStringLiteral("acc_enviar_fechas_prod")});
        // Single paramet row; the notice test later updates it to disable mail sending.
        exec("insert into paramet (version_sistema_orvan) values ('test')");
        // The customer every note refers to: makeNote's rut is this padded number plus check digit
        // 7, and its branch is 1.
        exec("insert into cliente (numero_cl, digito_cl, sucur_cl, nombre_cl) values "
             "('  123456','7','1','CONSTRUCTORA SUR')");
        // LAD000001 has formula 001 current (l_vigente 1) and 002 not current; TEJ000001 has only
        // 001, not current. The formula test relies on TEJ therefore having no current formula at
        // all.
        exec("insert into prodvtas (codi_prod, codi_form, desc_prod, desc_form, l_activo, "
             "l_vigente) values ('LAD000001','001','LADRILLO','BASE',1,1),"
             "('LAD000001','002','LADRILLO','LIVIANO',1,0),('TEJ000001','001','TEJA','BASE',1,0)");
        // Stock of 40 for LAD000001 001, which the ledger snapshot includes.
        exec("insert into stock_bodegas (numero_bod, tipo_prd, codi_prod, codi_form, stock) "
             "values (1,'P','LAD000001','001',40)");
        // One movement of 40, also part of the ledger snapshot.
        exec("insert into mov_stock (tipo_doc, nume_doc, codi_prod, codi_form, cantidad) values "
             "('7',1,'LAD000001','001',40)");
        // Taken after seeding, so TearDown compares only what the test steps did.
        ledgerAtStart = ledger();
        as(QStringLiteral("ventas"));
    }
    // Runs after every test body, including one cut short by an ASSERT, and fails the test if any
    // step changed stock or movements.
    void TearDown() override { EXPECT_EQ(ledger(), ledgerAtStart) << "a step touched the ledger"; }

    // Builds one insert ... set statement whose extra columns are the flag names, each quoted with
    // sql::ident and set to 1; with no flags it inserts just the active login.
    void user(const QString& login, const QStringList& flags) {
        Sql q("insert into usuarios set l_activo=1, usuario=");
        q << sql::text(login);
        for (const QString& f : flags)
            q << ", " << sql::ident(f) << "=1";
        exec(q);
    }
    // Changes only codUsuario on the shared session, so the following service calls act as that
    // login.
    void as(const QString& login) { session->user.codUsuario = login; }
    // Joins every stock figure and every movement's row id with its quantity into one string. A
    // changed amount, an added movement or a removed one therefore all change it; with the seed it
    // is 40, a slash, then the movement's row id followed by 40.
    QString ledger() {
        return db().run("select concat((select group_concat(stock) from stock_bodegas),'/',"
                        "(select group_concat(concat(n_registro,cantidad)) from mov_stock))")
            .value(1)
            .toString();
    }
    // Returns the first column of the query's result, trimmed, so padded character columns compare
    // as plain strings.
    QString value(const Sql& q) { return db().run(q).value(1).trimmed(); }

    // A note of CONSTRUCTORA SUR saved by ventas, with its items (product, formula, quantity,
    // days after today asked by sales).
    struct Item {
        const char* product;
        const char* formula;
        double quantity;
        // Offset from kToday that becomes the item's sales date.
        int days;
    };
    // Saves the header, reopens the note and adds each item through the same validate-then-save
    // pair the form uses, with row 0 meaning a new item. A failed validation prints the recorded
    // ui lines; an empty formula clears withFormula so the item is stored without a fixed formula.
    OpenNote makeNote(std::initializer_list<Item> items) {
        NoteHeader h;
        h.date = kToday;
        h.rut = QStringLiteral("  123456-7");
        h.branch = QStringLiteral("1");
        // Holds a single quote so the first test can check it reads back unchanged.
        h.purchaseOrder = QStringLiteral("OC-'9");
        h.priority = QStringLiteral("U");
        EXPECT_TRUE(saveNoteHeader(*session, h, true));
        OpenNote note = *openNote(*session, h.number);
        for (const Item& i : items) {
            ItemInput in;
            in.product = QString::fromLatin1(i.product);
            in.formula = QString::fromLatin1(i.formula);
            in.withFormula = !in.formula.isEmpty();
            in.quantity = i.quantity;
            in.salesDate = kToday.addDays(i.days);
            EXPECT_TRUE(itemInputValid(*session, note, in, 0)) << ui.lines().join(u'\n').toStdString();
            EXPECT_TRUE(saveNoteItem(*session, note, 0, in));
        }
        return note;
    }
    // makeNote followed by a send answered yes; the first test shows such a note ends in state 3.
    OpenNote sentNote(std::initializer_list<Item> items) {
        OpenNote note = makeNote(items);
        ui.answers = {true};
        EXPECT_EQ(sendNote(*session, note), Outcome::Done);
        return note;
    }
    // Finds an item by product and formula, since the tests do not rely on the order of
    // note.items; on a miss it records a failure and returns -1.
    int indexOf(const OpenNote& note, const char* product, const char* formula) {
        for (std::size_t i = 0; i < note.items.size(); ++i)
            if (note.items[i].code == QLatin1String(product) &&
                note.items[i].formula == QLatin1String(formula))
                return static_cast<int>(i);
        ADD_FAILURE() << product << " not in the note";
        return -1;
    }
    QString noteState(int n) {
        return value(Sql("select c_estado from pedidoc where n_pedido=") << n);
    }
    // Fields by index: 0 codi_prod, 1 codi_form, 2 solicitado, 3 c_estado, 4 l_activo, 5
    // suspendido, 6 f_produc, 7 f_renego, 8 f_reneg_ventas, 9 f_reneg_produc, 10 ent_produc. The
    // tests pick them with QString::section; empty dates show as zeros and ent_produc with four
    // decimals.
    QString itemRow(int row) {
        return value(Sql("select concat_ws('|',codi_prod,codi_form,solicitado,c_estado,l_activo,"
                         "suspendido,f_produc,f_renego,f_reneg_ventas,f_reneg_produc,ent_produc) "
                         "from pedidoi where n_registro=")
                     << row);
    }

    QString ledgerAtStart;
};

// The note's number is held from the moment the header is saved: a pedidoc row added afterwards
// does not take it, shown by reading this number's c_ocompra back with its quote intact.
TEST_F(OrderNotes, ANewNoteTakesItsOwnNumberAndIsSentWithItsHistory) {
    // Another session's note made in between does not change the number this one got.
    OpenNote note = makeNote({{"LAD000001", "001", 100, 7}, {"TEJ000001", "", 30, 10}});
    // Stands for another session's note created between saving and sending.
    exec("insert into pedidoc (f_emision, c_estado) values ('2026-12-14','1')");
    EXPECT_EQ(value(Sql("select c_ocompra from pedidoc where n_pedido=") << note.header.number),
              QStringLiteral("OC-'9"));
    // A fresh item form proposes kToday plus 7 days.
    EXPECT_EQ(newItemInput(kToday).salesDate, kToday.addDays(7));
    // An item without a fixed formula is stored without one.
    EXPECT_EQ(value(Sql("select concat(codi_form,'|',l_conformula) from pedidoi where "
                        "codi_prod='TEJ000001' and n_pedido=")
                    << note.header.number),
              QStringLiteral("|0"));
    // One yes for the send confirmation.
    ui.answers = {true};
    ASSERT_EQ(sendNote(*session, note), Outcome::Done);
    EXPECT_EQ(noteState(note.header.number), QStringLiteral("3"));
    EXPECT_EQ(note.header.state, QStringLiteral("3"));
    // The history entry names the acting login, the step title and the customer.
    const QString history =
        value(Sql("select historial from pedidoc where n_pedido=") << note.header.number);
    EXPECT_TRUE(history.contains(QStringLiteral("ventas Enviar nota de pedido a producción")))
        << history.toStdString();
    EXPECT_TRUE(history.contains(QStringLiteral("CONSTRUCTORA SUR")));
    EXPECT_TRUE(ui.texts(QStringLiteral("msgBox")).isEmpty()) << ui.lines().join(u'\n').toStdString();
    // Sent once only.
    ui.clear();
    // A second send of the same note is refused with a message and leaves the note as it is.
    EXPECT_EQ(sendNote(*session, note), Outcome::Refused);
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList{QStringLiteral("Pedido ya fue enviado a producción")});
}

TEST_F(OrderNotes, AFailedNoticeNeverUndoesTheStep) {
    OpenNote note = makeNote({{"LAD000001", "001", 100, 7}});
    // Subscribes produccion to note mails while paramet disables mail sending, so the notice for
    // this send cannot go out.
    exec("update usuarios set mail='jefe@planta.cl', acc_mail_notas_pedidos=1 where usuario='produccion'");
    exec("update paramet set desactivar_envios_mail=1");
    ui.answers = {true};
    // The send still completes and the note still reaches state 3; the failed notice shows only as
    // a message.
    EXPECT_EQ(sendNote(*session, note), Outcome::Done);
    EXPECT_EQ(noteState(note.header.number), QStringLiteral("3"));
    EXPECT_TRUE(ui.texts(QStringLiteral("msgBox"))
                    .contains(QStringLiteral("No se pudo enviar mail - Se continua con el sistema")))
        << ui.lines().join(u'\n').toStdString();
}

TEST_F(OrderNotes, ALateCommittedDateBecomesARenegotiationThatSalesAccepts) {
    // LAD 001 is asked at 7 days, TEJ 001 at 10, and LAD 002 at 3; LAD 002 never gets a production
    // date.
    OpenNote note = sentNote({{"LAD000001", "001", 100, 7}, {"TEJ000001", "001", 30, 10},
                              {"LAD000001", "002", 5, 3}});
    as(QStringLiteral("produccion"));
    const int lad = indexOf(note, "LAD000001", "001");
    const int tej = indexOf(note, "TEJ000001", "001");
    ASSERT_TRUE(canSetProductionDate(*session, note, lad));
    // With no committed date yet, the proposed production date is the item's sales date, kToday+7
    // here.
    EXPECT_EQ(productionDateDefault(note.items[static_cast<std::size_t>(lad)], kToday),
              kToday.addDays(7));
    // Day 5 is before the asked day 7, so after sending LAD is simply committed: f_produc
    // kToday+5, l_activo 1, no renegotiation dates.
    EXPECT_EQ(setProductionDate(*session, note, lad, kToday.addDays(5)), Outcome::Done);
    // Day 20 is after the asked day 10, so after sending TEJ shows f_produc kToday+20, l_activo 0
    // and the same date in f_reneg_produc as production's renegotiation.
    EXPECT_EQ(setProductionDate(*session, note, tej, kToday.addDays(20)), Outcome::Done);
    // A date before the note's own date is refused, and the earlier day 20 stays in place.
    EXPECT_EQ(setProductionDate(*session, note, tej, kToday.addDays(-1)), Outcome::Refused)
        << "before the note's date";
    ui.clear();
    // One send writes both assigned dates; the history gets one dates entry for the batch and one
    // renegotiation entry for TEJ.
    ASSERT_EQ(sendProductionDates(*session, note), Outcome::Done) << ui.lines().join(u'\n').toStdString();
    const int ladRow = note.items[static_cast<std::size_t>(lad)].row;
    const int tejRow = note.items[static_cast<std::size_t>(tej)].row;
    const int openRow = note.items[static_cast<std::size_t>(indexOf(note, "LAD000001", "002"))].row;
    EXPECT_EQ(itemRow(ladRow),
              QStringLiteral("LAD000001|001|100.00|C|1|0|2026-12-19|0000-00-00|0000-00-00|0000-00-00|0.0000"));
    EXPECT_EQ(itemRow(tejRow),
              QStringLiteral("TEJ000001|001|30.00|C|0|0|2027-01-03|0000-00-00|0000-00-00|2027-01-03|0.0000"));
    // Field 3 is the state; an item with no date is still empty there.
    EXPECT_EQ(itemRow(openRow).section(u'|', 3, 3), QString()) << "an item without a date stays open";
    const QString history =
        value(Sql("select historial from pedidoc where n_pedido=") << note.header.number);
    EXPECT_EQ(history.count(QStringLiteral("Fechas para pedido")), 1);
    EXPECT_EQ(history.count(QStringLiteral("Renegociar Fecha de entrega")), 1);
    // Nothing left to send.
    ui.clear();
    // With every assigned date already sent, there is nothing left and the step is refused.
    EXPECT_EQ(sendProductionDates(*session, note), Outcome::Refused);
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList{QStringLiteral("No existen fechas asignadas para enviar")});

    // ambos holds both flags and acts as sales; sales accepts production's date.
    as(QStringLiteral("ambos"));
    ASSERT_EQ(renegotiationSide(*session), Side::Sales);
    ui.answers = {true};
    // Sales accepting moves the proposed date into f_renego, clears f_reneg_produc and sets
    // l_activo back to 1.
    ASSERT_EQ(renegotiate(*session, note, tej, Side::Sales, Renegotiation::Accept), Outcome::Done)
        << ui.lines().join(u'\n').toStdString();
    EXPECT_EQ(itemRow(tejRow),
              QStringLiteral("TEJ000001|001|30.00|C|1|0|2027-01-03|2027-01-03|0000-00-00|0000-00-00|0.0000"));
    ui.clear();
    // The request was consumed by the accept, so a second one finds nothing pending.
    EXPECT_FALSE(canRenegotiate(*session, note, tej, Side::Sales, Renegotiation::Accept));
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList{QStringLiteral("No se encuentra una solicitud pendiente")});
}

TEST_F(OrderNotes, RenegotiationRequestsOfEachSide) {
    OpenNote note = sentNote({{"LAD000001", "001", 100, 7}});
    as(QStringLiteral("produccion"));
    // Production commits kToday+7, the same day sales asked; the sales request below succeeds, so
    // nothing is left pending by this send.
    setProductionDate(*session, note, 0, kToday.addDays(7));
    sendProductionDates(*session, note);
    const int row = note.items[0].row;
    // Sales asks for a date, withdraws it, asks again; production accepts.
    as(QStringLiteral("ventas"));
    // The proposed renegotiation date is the item's committed date, kToday+7.
    EXPECT_EQ(renegotiationDateDefault(note.items[0], kToday), kToday.addDays(7));
    // Sales proposes kToday+4, which stays pending in f_reneg_ventas.
    ASSERT_EQ(renegotiate(*session, note, 0, Side::Sales, Renegotiation::Ask, kToday.addDays(4)),
              Outcome::Done);
    ui.clear();
    // While that request is pending, sales cannot open another one.
    EXPECT_EQ(renegotiate(*session, note, 0, Side::Sales, Renegotiation::Ask, kToday.addDays(3)),
              Outcome::Refused);
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList{QStringLiteral("Se encuentra una solicitud pendiente")});
    ui.answers = {true};
    // Withdrawing resets f_reneg_ventas (field 8) to the empty date, so sales can ask again.
    ASSERT_EQ(renegotiate(*session, note, 0, Side::Sales, Renegotiation::Withdraw), Outcome::Done);
    EXPECT_EQ(itemRow(row).section(u'|', 8, 8), QStringLiteral("0000-00-00"));
    ASSERT_EQ(renegotiate(*session, note, 0, Side::Sales, Renegotiation::Ask, kToday.addDays(3)),
              Outcome::Done);
    as(QStringLiteral("produccion"));
    ui.clear();
    // Production cannot withdraw the request that sales made.
    EXPECT_FALSE(canRenegotiate(*session, note, 0, Side::Production, Renegotiation::Withdraw));
    // An observation is recorded without answering the request and without a confirmation answer
    // queued.
    EXPECT_EQ(renegotiate(*session, note, 0, Side::Production, Renegotiation::Message), Outcome::Done);
    ui.answers = {true};
    // Accepting keeps f_produc at kToday+7, writes the asked kToday+3 into f_renego and clears the
    // sales field.
    ASSERT_EQ(renegotiate(*session, note, 0, Side::Production, Renegotiation::Accept), Outcome::Done);
    EXPECT_EQ(itemRow(row),
              QStringLiteral("LAD000001|001|100.00|C|1|0|2026-12-21|2026-12-17|0000-00-00|0000-00-00|0.0000"));
    const QString history =
        value(Sql("select historial from pedidoc where n_pedido=") << note.header.number);
    // Each of the four steps above left its own titled entry in the history.
    for (const char* title : {"Renegociar Fecha de entrega", "Anulación de solicitud",
                              "Observaciones sobre solicitud", "Aceptación de Fecha de entrega"})
        EXPECT_TRUE(history.contains(QString::fromUtf8(title))) << title;
}

TEST_F(OrderNotes, AChangeToZeroSuspendsTheItemAndANoteWithNothingElseIsSuspended) {
    OpenNote note = sentNote({{"LAD000001", "001", 100, 7}, {"TEJ000001", "001", 30, 7}});
    const int lad = indexOf(note, "LAD000001", "001");
    const int tej = indexOf(note, "TEJ000001", "001");
    // Each item gets a change to quantity 0 with its product and formula unchanged, confirmed by
    // one yes.
    for (int index : {lad, tej}) {
        ASSERT_TRUE(canRequestChange(*session, note, index));
        const NoteItemRow& i = note.items[static_cast<std::size_t>(index)];
        const ChangeInput zero{i.code, i.formula, 0};
        ASSERT_TRUE(changeInputValid(*session, note, index, zero));
        ui.answers = {true};
        ASSERT_EQ(requestChange(*session, note, index, zero), Outcome::Done);
    }
    // An entered change is in state 1; sendChanges moves it to 2.
    ASSERT_TRUE(note.items[static_cast<std::size_t>(lad)].change.has_value());
    EXPECT_EQ(note.items[static_cast<std::size_t>(lad)].change->state, QStringLiteral("1"));
    ui.answers = {true};
    ASSERT_EQ(sendChanges(*session, note), Outcome::Done);
    EXPECT_EQ(note.items[static_cast<std::size_t>(lad)].change->state, QStringLiteral("2"));
    // A request already sent cannot be entered again.
    ui.clear();
    // A sent change still pending blocks entering another one for the same item.
    EXPECT_FALSE(canRequestChange(*session, note, lad));
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList{QStringLiteral("ADVERTENCIA: Existe un cambio pendiente...")});

    as(QStringLiteral("produccion"));
    ui.clear();
    ui.answers = {true};
    // Applying both zero changes leaves no item to produce, so the note turns 6 with the suspended
    // message. Each pedidom row ends in state 3, and every item is suspended with no pending
    // change.
    ASSERT_EQ(applyChanges(*session, note), Outcome::Done) << ui.lines().join(u'\n').toStdString();
    EXPECT_EQ(noteState(note.header.number), QStringLiteral("6"));
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList{QStringLiteral("ATENCION: El sistema registrará el pedido como suspendido")});
    EXPECT_EQ(value(Sql("select group_concat(c_estado) from pedidom where n_pedido=")
                    << note.header.number),
              QStringLiteral("3,3"));
    for (const NoteItemRow& i : note.items) {
        EXPECT_TRUE(i.suspended);
        EXPECT_FALSE(i.change.has_value());
    }

    // A suspended item takes no change, renegotiation or fulfilment.
    struct Case {
        const char* what;
        std::function<bool()> attempt;
    };
    as(QStringLiteral("ventas"));
    const std::vector<Case> cases{
        {"change", [&] { return canRequestChange(*session, note, lad); }},
        {"renegotiation",
         [&] { return canRenegotiate(*session, note, lad, Side::Sales, Renegotiation::Ask); }},
        {"fulfilment",
         [&] {
             // Queued after the loop's ui.clear(), so a refusal cannot come from an unanswered
             // prompt.
             ui.answers = {true};
             // Any outcome but Refused counts as the step being let through.
             return fulfilStep(*session, note, lad, Side::Sales, Fulfil::Ask) != Outcome::Refused;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.clear();
        EXPECT_FALSE(c.attempt());
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
                  QStringList{QStringLiteral("ERROR: este producto fue suspendido")});
    }
}

TEST_F(OrderNotes, ConfirmedChangesApplyToTheirItemsAndCompleteTheNote) {
    OpenNote note = sentNote({{"LAD000001", "001", 100, 7}, {"TEJ000001", "001", 30, 7}});
    // Production has delivered 40 of each item; the note is reloaded so the service sees it.
    exec(Sql("update pedidoi set ent_produc=40 where n_pedido=") << note.header.number);
    reloadItems(*session, note);
    const int lad = indexOf(note, "LAD000001", "001");
    const int tej = indexOf(note, "TEJ000001", "001");
    const int ladRow = note.items[static_cast<std::size_t>(lad)].row;
    // One yes for each of the three confirmed steps that follow: two change requests and the send.
    ui.answers = {true, true, true};
    // LAD goes from formula 001 and 100 to formula 002 and 40; TEJ from 30 to 40 with its formula
    // unchanged.
    ASSERT_EQ(requestChange(*session, note, lad, {QStringLiteral("LAD000001"), QStringLiteral("002"), 40}),
              Outcome::Done);
    ASSERT_EQ(requestChange(*session, note, tej, {QStringLiteral("TEJ000001"), QStringLiteral("001"), 40}),
              Outcome::Done);
    ASSERT_EQ(sendChanges(*session, note), Outcome::Done);
    as(QStringLiteral("produccion"));
    ui.clear();
    ui.answers = {true};
    ASSERT_EQ(applyChanges(*session, note), Outcome::Done);
    // LAD's row now holds formula 002 and 40 with an empty state and l_activo 0. With each new
    // quantity equal to the 40 delivered, the note is reported fulfilled, state 5.
    EXPECT_EQ(itemRow(ladRow).section(u'|', 0, 5), QStringLiteral("LAD000001|002|40.00||0|0"));
    EXPECT_EQ(noteState(note.header.number), QStringLiteral("5"));
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList{QStringLiteral("ATENCION: El sistema registrará el pedido como cumplido")});
}

TEST_F(OrderNotes, AnItemIsNeverTurnedIntoACopyOfAnother) {
    OpenNote note = makeNote({{"LAD000001", "001", 100, 7}, {"LAD000001", "002", 50, 7}});
    const int first = indexOf(note, "LAD000001", "001");
    const int second = indexOf(note, "LAD000001", "002");
    // While the note is edited: the form and the server both refuse the copy.
    ItemInput copy{QStringLiteral("LAD000001"), QStringLiteral("002"), true, 10, kToday.addDays(7)};
    // Editing the first item's row into LAD 002 would duplicate the second item; both the form
    // check and the server-side save refuse it.
    EXPECT_FALSE(itemInputValid(*session, note, copy, note.items[static_cast<std::size_t>(first)].row));
    ui.clear();
    EXPECT_FALSE(saveNoteItem(*session, note, note.items[static_cast<std::size_t>(first)].row, copy));
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")), QStringList{QStringLiteral("Item repetido - Verifique")});
    ui.answers = {true};
    ASSERT_EQ(sendNote(*session, note), Outcome::Done);

    // A change request into the other item's key is refused by the form ...
    ui.clear();
    // A change request whose target key is already held by the second item is refused by the form.
    EXPECT_FALSE(changeInputValid(*session, note, first, {QStringLiteral("LAD000001"), QStringLiteral("002"), 100}));
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")), QStringList{QStringLiteral("Item repetido - Verifique")});
    // ... and, entered meanwhile by another way, when it is applied: nothing changes.
    exec(Sql("insert into pedidom (n_pedido, f_ventas, old_prod, old_form, old_cant, new_prod, "
             "new_form, new_cant, c_estado) values (")
         << note.header.number << ",'2026-12-21','LAD000001','001',100,'LAD000001','002',100,'2')");
    as(QStringLiteral("produccion"));
    ui.clear();
    ui.answers = {true};
    // The apply fails as a whole: both items keep their key and quantity, and the change stays in
    // state 2.
    EXPECT_EQ(applyChanges(*session, note), Outcome::Failed);
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")), QStringList{QStringLiteral("Item repetido - Verifique")});
    EXPECT_EQ(itemRow(note.items[static_cast<std::size_t>(first)].row).section(u'|', 0, 2),
              QStringLiteral("LAD000001|001|100.00"));
    EXPECT_EQ(itemRow(note.items[static_cast<std::size_t>(second)].row).section(u'|', 0, 2),
              QStringLiteral("LAD000001|002|50.00"));
    EXPECT_EQ(value(Sql("select c_estado from pedidom where n_pedido=") << note.header.number),
              QStringLiteral("2"));
    // The formula field refuses it too.
    as(QStringLiteral("produccion"));
    ui.clear();
    // Removes the direct change and reloads, so the formula edit below is checked against the
    // plain items alone.
    exec(Sql("delete from pedidom where n_pedido=") << note.header.number);
    reloadItems(*session, note);
    // Setting the first item's formula to 002 would copy the second item and is refused the same
    // way.
    EXPECT_EQ(changeItemFormula(*session, note, first, QStringLiteral("002")), Outcome::Failed);
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")), QStringList{QStringLiteral("Item repetido - Verifique")});
}

TEST_F(OrderNotes, AStaleSecondSessionIsRefused) {
    OpenNote note = makeNote({{"LAD000001", "001", 100, 7}, {"TEJ000001", "001", 30, 7}});
    // Snapshot of the unsent note, kept for replaying writes after the real send.
    OpenNote stale = note; // another session's list, read before the note was sent
    ui.answers = {true};
    ASSERT_EQ(sendNote(*session, note), Outcome::Done);
    const QString before = value(Sql("select group_concat(concat_ws('|',codi_prod,solicitado,"
                                     "f_ventas) order by n_registro) from pedidoi where n_pedido=")
                                 << note.header.number);
    struct Case {
        const char* what;
        std::function<bool()> attempt;
    };
    const ItemInput more{QStringLiteral("LAD000001"), QStringLiteral("002"), true, 5,
                         kToday.addDays(9)};
    // Every write path a stale list could take; each must be refused because the note is already
    // sent.
    const std::vector<Case> cases{
        {"send again",
         [&] {
             ui.answers = {true};
             return sendNote(*session, stale) == Outcome::Done;
         }},
        {"save the header", [&] { return saveNoteHeader(*session, stale.header, false); }},
        {"add an item", [&] { return saveNoteItem(*session, stale, 0, more); }},
        {"edit an item",
         [&] { return saveNoteItem(*session, stale, stale.items[0].row, more); }},
        {"delete an item", [&] { return deleteNoteItem(*session, stale, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the pre-send copy, and the copy is restored again afterwards, so a
        // case that updates stale's fields cannot change what the next case sees.
        OpenNote copy = stale;
        ui.clear();
        stale = copy;
        EXPECT_FALSE(c.attempt());
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
                  QStringList{QStringLiteral("Pedido ya fue enviado a producción")});
        stale = copy;
    }
    // No item's product, quantity or sales date changed, and the note is still one sent row in
    // state 3.
    EXPECT_EQ(value(Sql("select group_concat(concat_ws('|',codi_prod,solicitado,f_ventas) order "
                        "by n_registro) from pedidoi where n_pedido=")
                    << note.header.number),
              before);
    EXPECT_EQ(value(Sql("select count(*) from pedidoc where c_estado='3' and n_pedido=")
                    << note.header.number),
              QStringLiteral("1"));

    // A fulfilment request answered by one session is not answered again from an old list.
    as(QStringLiteral("ventas"));
    // Reloads so the fulfilment request starts from the note's current rows.
    reloadItems(*session, note);
    ui.answers = {true};
    ASSERT_EQ(fulfilStep(*session, note, 0, Side::Sales, Fulfil::Ask), Outcome::Done);
    // Copy taken after sales asks and before production answers, so it still shows the request
    // open.
    OpenNote old = note;
    as(QStringLiteral("produccion"));
    ui.answers = {true};
    ASSERT_EQ(fulfilStep(*session, note, 0, Side::Production, Fulfil::Confirm), Outcome::Done);
    ui.clear();
    ui.answers = {true};
    // Answering again from that copy ends Failed, not Refused, with the registration error.
    EXPECT_EQ(fulfilStep(*session, old, 0, Side::Production, Fulfil::Confirm), Outcome::Failed);
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList{QStringLiteral("ERROR: No se pudo registrar la orden - Intente nuevamente")});
}

TEST_F(OrderNotes, FulfilmentAskedByOneSideIsConfirmedByTheOther) {
    OpenNote note = sentNote({{"LAD000001", "001", 100, 7}, {"TEJ000001", "001", 30, 7}});
    // TEJ has all 30 of 30 delivered, LAD 60 of 100; both items are committed, state C.
    exec(Sql("update pedidoi set ent_produc=30, c_estado='C', f_produc='2026-12-20' where "
             "codi_prod='TEJ000001' and n_pedido=")
         << note.header.number);
    exec(Sql("update pedidoi set ent_produc=60, c_estado='C', f_produc='2026-12-20' where "
             "codi_prod='LAD000001' and n_pedido=")
         << note.header.number);
    reloadItems(*session, note);
    const int lad = indexOf(note, "LAD000001", "001");
    const int tej = indexOf(note, "TEJ000001", "001");
    const int row = note.items[static_cast<std::size_t>(lad)].row;
    ui.clear();
    // TEJ has nothing left to deliver, so sales cannot ask for its fulfilment.
    EXPECT_EQ(fulfilStep(*session, note, tej, Side::Sales, Fulfil::Ask), Outcome::Refused);
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList{QStringLiteral("ERROR: No existe stock pendiente en este item")});
    // Production asks, withdraws (the item goes back to answered), asks again; sales confirms.
    as(QStringLiteral("produccion"));
    // One yes each for ask, withdraw and ask again.
    ui.answers = {true, true, true};
    ASSERT_EQ(fulfilStep(*session, note, lad, Side::Production, Fulfil::Ask), Outcome::Done);
    ASSERT_EQ(fulfilStep(*session, note, lad, Side::Production, Fulfil::Withdraw), Outcome::Done);
    // Withdrawing puts the item back in the committed state C.
    EXPECT_EQ(itemRow(row).section(u'|', 3, 3), QStringLiteral("C"));
    ASSERT_EQ(fulfilStep(*session, note, lad, Side::Production, Fulfil::Ask), Outcome::Done);
    ui.clear();
    // The side that asked cannot confirm its own request.
    EXPECT_EQ(fulfilStep(*session, note, lad, Side::Production, Fulfil::Confirm), Outcome::Refused);
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList{QStringLiteral("ERROR: Ventas debe confirmar esta orden")});
    as(QStringLiteral("ventas"));
    ui.clear();
    ui.answers = {true};
    // Sales confirms: the item keeps 100 requested, turns state 3 with ent_produc raised to 100,
    // and the note turns 5 with the fulfilled message.
    ASSERT_EQ(fulfilStep(*session, note, lad, Side::Sales, Fulfil::Confirm), Outcome::Done);
    EXPECT_EQ(itemRow(row).section(u'|', 2, 3), QStringLiteral("100.00|3"));
    EXPECT_EQ(itemRow(row).section(u'|', 10, 10), QStringLiteral("100.0000"));
    EXPECT_EQ(noteState(note.header.number), QStringLiteral("5"));
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList{QStringLiteral("ATENCION: El sistema registrará el pedido como cumplido")});
}

TEST_F(OrderNotes, ConfirmedFormulasOfferTheItemsFormulaAsTheCurrentOne) {
    OpenNote note = sentNote({{"LAD000001", "002", 100, 7}, {"TEJ000001", "001", 30, 7},
                              {"LAD000001", "001", 10, 7}});
    as(QStringLiteral("produccion"));
    ui.answers = {true};
    // Confirming the formulas sets the note's l_ccalidad flag.
    ASSERT_EQ(confirmFormulas(*session, note), Outcome::Done);
    EXPECT_TRUE(db().run(Sql("select l_ccalidad from pedidoc where n_pedido=") << note.header.number)
                    .value(1)
                    .toBool());
    // Two mismatches, in this order: LAD 002, whose current formula is 001, and TEJ 001, whose
    // product has no current formula so current is empty. LAD 001 is the current formula and is
    // not listed.
    const std::vector<FormulaMismatch> mismatches = formulaMismatches(*session, note.header.number);
    ASSERT_EQ(mismatches.size(), 2u);
    EXPECT_EQ(mismatches[0].product + mismatches[0].formula + u'>' + mismatches[0].current,
              QStringLiteral("LAD000001002>001"));
    EXPECT_EQ(mismatches[1].product + mismatches[1].formula + u'>' + mismatches[1].current,
              QStringLiteral("TEJ000001001>"));
    // Makes 002 the only current formula of LAD000001.
    ASSERT_TRUE(setCurrentFormula(*session, QStringLiteral("LAD000001"), QStringLiteral("002")));
    EXPECT_EQ(value("select group_concat(codi_form) from prodvtas where l_vigente=1 and "
                    "codi_prod='LAD000001'"),
              QStringLiteral("002"));
    // A formula the product does not have leaves the current one alone.
    ASSERT_TRUE(setCurrentFormula(*session, QStringLiteral("LAD000001"), QStringLiteral("009")));
    EXPECT_EQ(value("select group_concat(codi_form) from prodvtas where l_vigente=1 and "
                    "codi_prod='LAD000001'"),
              QStringLiteral("002"));
    ui.clear();
    // Formulas can be confirmed only once per note.
    EXPECT_EQ(confirmFormulas(*session, note), Outcome::Refused);
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList{QStringLiteral("ERROR: Fórmulas ya fueron confirmadas")});
}

TEST_F(OrderNotes, TheFiltersFindTheNotesByTheirOwnItems) {
    // a and b are sent; the draft, created last, is never sent.
    OpenNote a = sentNote({{"LAD000001", "001", 100, 7}});
    OpenNote b = sentNote({{"LAD000001", "001", 100, 7}, {"TEJ000001", "001", 30, 7}});
    OpenNote draft = makeNote({{"TEJ000001", "001", 30, 7}});
    ui.answers = {true};
    // a's change is entered but not sent, which is enough for the pending-changes filter.
    ASSERT_EQ(requestChange(*session, a, 0, {QStringLiteral("LAD000001"), QStringLiteral("001"), 80}),
              Outcome::Done);
    // Suspends b's TEJ item directly in the table.
    exec(Sql("update pedidoi set suspendido=1 where codi_prod='TEJ000001' and n_pedido=")
         << b.header.number);
    struct Case {
        NoteQuery query;
        std::vector<int> notes;
    };
    NoteQuery product{NoteFilter::ProductPending};
    product.product = QStringLiteral("TEJ000001");
    NoteQuery customer{NoteFilter::Customer};
    customer.rut = QStringLiteral("  123456-7");
    customer.branch = QStringLiteral("1");
    NoteQuery upTo{NoteFilter::UpTo};
    upTo.number = b.header.number;
    NoteQuery last{NoteFilter::Last};
    last.limit = 2;
    // Results come newest first: draft, b, a. Only a has a pending change and only b a suspended
    // item. Both sent notes await dates; the unsent draft does not. No note has TEJ pending: b's
    // TEJ is suspended and the draft is unsent. The customer filter finds all three, UpTo stops at
    // b, and Last with limit 2 gives the two newest.
    const std::vector<Case> cases{
        {{NoteFilter::PendingChanges}, {a.header.number}},
        {{NoteFilter::Suspended}, {b.header.number}},
        {{NoteFilter::PendingDates}, {b.header.number, a.header.number}},
        {product, {}},
        {customer, {draft.header.number, b.header.number, a.header.number}},
        {upTo, {b.header.number, a.header.number}},
        {last, {draft.header.number, b.header.number}},
    };
    for (const Case& c : cases) {
        // The trace shows the filter's enum value.
        SCOPED_TRACE(static_cast<int>(c.query.filter));
        const auto notes = CARGA_PEDIDOS(*session, c.query);
        ASSERT_TRUE(notes.has_value());
        std::vector<int> numbers;
        for (const NoteHeader& h : *notes)
            numbers.push_back(h.number);
        EXPECT_EQ(numbers, c.notes);
        if (!notes->empty()) {
            // The customer's name comes back with each header.
            EXPECT_EQ(notes->front().customerName, QStringLiteral("CONSTRUCTORA SUR"));
        }
    }
}

TEST_F(OrderNotes, TheRequirementViewExplodesSubProductsByLevelOrSummarised) {
    // Replaces the contents of formulas and prodcmp, which SetUp does not empty.
    exec("delete from formulas");
    exec("delete from prodcmp");
    exec("insert into prodcmp (codi_prod, desc_prod, unid_med) values ('101000001','ARCILLA','KG'),"
         "('901000001','MOLDEO','HH')");
    exec("insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med) values "
         "('MEZ000001','001','MEZCLA','KG')");
    // LADRILLO 001: 2 kg of clay, 1 of MEZCLA and labour; MEZCLA: 0.5 kg of clay.
    exec("insert into formulas (prd_sale, prd_buy, tipo_prd, codi_form, consumo, orden) values "
         "('LAD000001001','101000001','I','',2,1),('LAD000001001','MEZ000001','P','001',1,2),"
         "('LAD000001001','901000001','I','',3,3),('MEZ000001001','101000001','I','',0.5,1)");
    struct Case {
        bool summarised;
        QStringList lines;
    };
    // For 10 LADRILLO: clay at 2 each gives 20 at level 0, MEZCLA at 1 each gives 10, and MEZCLA's
    // clay at 0.5 each gives 5 at level 1. Summarised, the clay merges into one level-0 line of 20
    // + 5 = 25. The double space is a bought component's empty formula, and the consumption-3
    // labour line is in neither list.
    const std::vector<Case> cases{
        {false, {QStringLiteral("0 P MEZ000001 001 MEZCLA 10"),
                 QStringLiteral("1 I 101000001  ARCILLA 5"),
                 QStringLiteral("0 I 101000001  ARCILLA 20")}},
        {true, {QStringLiteral("0 P MEZ000001 001 MEZCLA 10"),
                QStringLiteral("0 I 101000001  ARCILLA 25")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.summarised);
        const auto lines = requirementLines(*session, QStringLiteral("LAD000001"),
                                            QStringLiteral("001"), 10, c.summarised);
        ASSERT_TRUE(lines.has_value());
        QStringList got;
        for (const RequirementLine& l : *lines)
            got << QString::number(l.level) + u' ' + l.type + u' ' + l.code + u' ' + l.formula +
                       u' ' + l.name + u' ' + QString::number(l.quantity);
        EXPECT_EQ(got, c.lines);
    }
}

} // namespace
