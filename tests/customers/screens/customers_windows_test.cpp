/*
 * Drives the customer screens end to end through scripted tokens and keys against the demo
 * database, then checks widget contents and stored rows. The CustomerWindows fixture seeds a
 * customer with a second branch, invoices, payments and their applications, then fixes the user
 * and the clock. script.type queues tokens and script.check queues a lambda; both run once the
 * screen call that follows opens its window. The helpers child(), column() and textOf() read
 * controls of the active window, ui.answers replies to confirmations, and ui.texts collects shown
 * messages by kind.
 */
#include "common/console/keys.h"
#include "common/screens/help.h"
#include "common/screens/screen_registry.h"
#include "common/window/grid.h"
#include "common/window/script_driver.h"
#include "customers/screens/customer_window.h"
#include "customers/screens/customers_screen.h"
#include "customers/screens/payments_window.h"
#include "customers/screens/register.h"
#include "support/screen_test.h"

#include <QLineEdit>

using namespace customers;
using sql::Sql;

namespace {

// The demo company's rows; the customer 76123456-0 has a second branch "01" and, in 2026, two
// invoices paid (one 5 days early, one 10 days late) and one open; today is 15 June 2026.
class CustomerWindows : public testsupport::ScreenTest {
protected:
    // Invoice 1 is due 9 Feb and paid 4 Feb (5 days early); invoice 2 is due 31 Mar and paid 10
    // Apr (10 days late). Document E3 is still open, worth 500. The expected averages fit early
    // days counted as 0: (0+10)/2 = 5. With the late payment ignored the average is 0, or -5 once
    // negative lapses are allowed.
    void SetUp() override {
        ScreenTest::SetUp();
        testsupport::loadDemoRows();
        session->user.codUsuario = QStringLiteral("vendedor");
        // A fixed "today" keeps due balances and the twelve-month list stable. The list runs
        // Jul/2025 to Jun/2026, so index 6 is January (invoice 1, 1.000) and index 7 is February
        // (nothing issued).
        clock.set(QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
        exec("insert into cliente (numero_cl, digito_cl, rut_cl, sucur_cl, nombre_cl, c_condvta, "
             "lim_credit) values ('76123456','0','76123456-0','01','Andina Sur','030',5000000)");
        exec("insert into ctacte_doc_cli (rut, sucursal, t_docum, n_docum, f_emision, f_vencim, "
             "n_importe, c_estado, l_consaldo) values "
             "('76123456-0','','F',1,'2026-01-10','2026-02-09',1000,'2',0),"
             "('76123456-0','','F',2,'2026-03-01','2026-03-31',2000,'2',0),"
             "('76123456-0','','E',3,'2026-05-01','2026-07-01',500,'2',1),"
             "('76123456-0','','P',10,'2026-02-04',NULL,1000,'2',0),"
             "('76123456-0','','P',11,'2026-04-10',NULL,2000,'2',0)");
        exec("insert into ctacte_apl_cli (n_registro, t_docum, n_docum, t_docum_rel, n_docum_rel, "
             "rut, sucursal, n_importe) values (101,'P',10,'F',1,'76123456-0','',1000),"
             "(102,'P',11,'F',2,'76123456-0','',2000)");
        exec("insert into ctacte_pag_cli (n_docum, t_valor, f_cheque) values "
             "(10,'CH','2026-02-04'),(11,'TR','2026-04-10')");
    }

    // Looks only inside the current active window. column() and textOf() return marker strings
    // when the control is missing, so a missing control shows up as a wrong value, not a crash.
    template <class T> static T* child(const char* name) {
        QWidget* w = window::script::activeWindow();
        return w ? w->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    static QStringList column(const char* grid, const char* heading) {
        auto* g = child<window::Grid>(grid);
        if (!g) return {QStringLiteral("no grid")};
        QStringList out;
        const int c = g->columnOf(QString::fromUtf8(heading));
        for (int r = 0; r < g->rowCount(); ++r)
            out << g->displayText(r, c).trimmed();
        return out;
    }
    static QString textOf(const char* name) {
        auto* t = child<QLineEdit>(name);
        return t ? t->text() : QStringLiteral("no box");
    }
    qint64 count(const Sql& q) { return db().run(q).value(1).toInt(); }
};

// The RUT typed with dots is stored as "1234567-4", and numero_cl is right-aligned to eight
// characters. Picking the salesman by name stores its code 01. The condition is never set, yet
// "001" is expected. The "no" radio stores the customer as inactive. ui.answers answers the save
// question.
TEST_F(CustomerWindows, ANewCustomerIsWrittenFromTheWindow) {
    ui.answers = {true};
    script.type(u"{set:txt_rut=1.234.567-4}{set:txt_nombre=Ferretería O'Higgins}"
                u"{set:txt_giro=Ferretería}{set:txt_direcc=Av. O'Higgins 1}"
                u"{set:txt_comuna=Chillán}{set:txt_ciudad=Chillán}{set:cmb_vendedor=Carlos Rojas}"
                u"{set:rdg_cliActivo_no=S}{click:btn_grabar}");
    QString rut, branch, name;
    EXPECT_TRUE(WIN_ORVANCLIENTES(*session, QString(), QString(), &rut, &branch, &name))
        << ui.lines().join(u'\n').toStdString();
    EXPECT_EQ(rut, QStringLiteral("1234567-4"));
    EXPECT_EQ(name, QStringLiteral("Ferretería O'Higgins"));
    EXPECT_EQ(count("select count(*) from cliente where rut_cl='1234567-4' and numero_cl=' 1234567'"
                    " and c_vendedor='01' and c_condvta='001' and not l_activo"),
              1);
}

// Level and fax are set outside the window, so the later count proves a save from the window keeps
// them. The window shows the limit with thousands dots and locks the RUT and margin boxes.
TEST_F(CustomerWindows, AnExistingCustomerOpensReadOnlyWhereItMustAndKeepsItsLevel) {
    exec("update cliente set n_nivel=2, fax_cl='41 000' where sucur_cl=''");
    script.check([&] {
        EXPECT_EQ(textOf("txt_nombre"), QStringLiteral("Constructora Andina Ltda."));
        EXPECT_EQ(textOf("txt_credito"), QStringLiteral("5.000.000"));
        EXPECT_FALSE(child<QLineEdit>("txt_rut")->isEnabled());
        EXPECT_FALSE(child<QLineEdit>("txt_margenMin")->isEnabled());
    });
    ui.answers = {true};
    script.type(u"{set:txt_fono=41 1234567}{click:btn_grabar}");
    QString name;
    EXPECT_TRUE(WIN_ORVANCLIENTES(*session, QStringLiteral("76123456-0"), QString(), nullptr,
                                  nullptr, &name));
    EXPECT_EQ(count("select count(*) from cliente where sucur_cl='' and fono_cl='41 1234567' and "
                    "n_nivel=2 and fax_cl='41 000'"),
              1);
    // A customer that is not there.
    EXPECT_FALSE(WIN_ORVANCLIENTES(*session, QStringLiteral("1-9"), QString()));
    EXPECT_EQ(ui.texts(QStringLiteral("stopBox")),
              QStringList{QStringLiteral("No se pueden recuperar datos de cliente")});
}

// The statement counter taken on selection lets the "Saldos" step prove that switching to it reads
// nothing more from the database.
TEST_F(CustomerWindows, PaymentStatisticsShowEveryPageForTheSelectedCustomer) {
    quint64 before = 0;
    script.check([&] {
        EXPECT_EQ(column("grd_pagosAVG", "RUT"), QStringList{QStringLiteral("76123456-0")});
        EXPECT_EQ(column("grd_pagosAVG", "Días Atraso"), QStringList{QStringLiteral("5")});
        EXPECT_EQ(column("grd_pagosDET", "Factura"),
                  (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        EXPECT_EQ(textOf("txt_saldoxVencer"), QStringLiteral("500"));
        EXPECT_EQ(textOf("txt_saldoTotal"), QStringLiteral("500"));
        before = db().statementCount();
    });
    // "Saldos" reuses the balances read on selection.
    script.type(u"{set:tab_detalles=Saldos}");
    script.check([&] {
        EXPECT_EQ(db().statementCount(), before);
        EXPECT_EQ(column("grd_saldos", "SALDO"), QStringList{QStringLiteral("500")});
    });
    script.type(u"{set:tab_detalles=Facturación}");
    script.check([&] {
        const QStringList months = column("grd_mensual", "Facturación");
        EXPECT_EQ(column("grd_mensual", "Mes").first(), QStringLiteral("Jul/2025"));
        EXPECT_EQ(months.size(), 12);
        EXPECT_EQ(months.at(6), QStringLiteral("1.000")); // January
        EXPECT_EQ(months.at(7), QStringLiteral("0"));     // February
    });
    // Ticking the late payment leaves the early one alone in the averages.
    script.type(u"{set:tab_detalles=Pagos}{cell:grd_pagosDET:2:Ignorar=S}");
    script.check([&] {
        EXPECT_EQ(count("select count(*) from ctacte_cli_pag_ignorar where n_rec_ctacte=102"), 1);
        EXPECT_EQ(column("grd_pagosAVG", "Días Atraso"), QStringList{QStringLiteral("0")});
    });
    script.type(u"{set:chk_lapsosNegativos=S}");
    script.check([&] {
        EXPECT_EQ(column("grd_pagosAVG", "Días Atraso"), QStringList{QStringLiteral("-5")});
    });
    script.type(u"{click:btn_salir}");
    // The RUT is passed with dots, yet the customer is found.
    ESTADISTICA_PAGOS(*session, QStringLiteral("76.123.456-0"));
}

// The demo customer also has branch 01, so changing the condition first reports branches. Then
// both rows get the new condition and limit (count 2), and the log grid shows the user's display
// name.
TEST_F(CustomerWindows, TheConditionIsChangedFromItsPageForEveryBranch) {
    script.check(
        [&] { EXPECT_EQ(textOf("txt_condVtaActual"), QStringLiteral("Crédito 30 días")); });
    ui.answers = {true};
    script.type(u"{click:btn_cambiarCondVta}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("msgInfo2")).last(),
                  QStringLiteral("Se detectan sucursales"));
    });
    script.type(u"{set:cmb_condVta=Crédito 60 días}{set:txt_credito=4.000.000}{click:btn_grabar}");
    script.check([&] {
        EXPECT_EQ(count("select count(*) from cliente where c_condvta='060' and "
                        "lim_credit=4000000"),
                  2);
        EXPECT_EQ(textOf("txt_condVtaActual"), QStringLiteral("Crédito 60 días"));
        EXPECT_EQ(column("grd_logCondVta", "Usuario"),
                  QStringList{QStringLiteral("Vendedor Zona Sur")});
    });
    script.type(u"{click:btn_salir}");
    ESTADISTICA_PAGOS(*session, QStringLiteral("76123456-0"), QDate(), QDate(), true);
}

// rut_cl is emptied here so the text form's save must fill it back as "76123456-0". Level 2 and
// the limit must survive as well.
TEST_F(CustomerWindows, TheTextFormChangesOnlyWhatWasTypedAndFillsTheFormattedRut) {
    exec("update cliente set n_nivel=2, rut_cl=NULL where sucur_cl=''");
    // From the name down to the phone, typed over, then the form is ended.
    ui.answers = {true};
    // Four Downs move from the name to the phone, the typed text replaces that field, and PgDn
    // ends the form, which asks for confirmation.
    script.type(u"{Down}{Down}{Down}{Down}41 7654321{PgDn}");
    Customer written;
    EXPECT_TRUE(
        EDIT_CLIENTE(con, *session, false, QStringLiteral("76123456-0"), QString(), &written))
        << ui.lines().join(u'\n').toStdString();
    EXPECT_EQ(ui.texts(QStringLiteral("confirm")),
              QStringList{QStringLiteral("Confirma actualizar")});
    EXPECT_EQ(written.phone, QStringLiteral("41 7654321"));
    EXPECT_EQ(count("select count(*) from cliente where sucur_cl='' and fono_cl='41 7654321' and "
                    "n_nivel=2 and lim_credit=5000000 and rut_cl='76123456-0'"),
              1);
    // Left with Esc: nothing is asked or written.
    ui.clear();
    // Esc leaves the form: no confirmation is asked, and the phone written earlier stays the only
    // match.
    script.type(u"{Down}{Down}{Down}{Down}99{Esc}");
    EXPECT_FALSE(EDIT_CLIENTE(con, *session, false, QStringLiteral("76123456-0"), QString()));
    EXPECT_TRUE(ui.texts(QStringLiteral("confirm")).isEmpty());
    EXPECT_EQ(count("select count(*) from cliente where fono_cl='41 7654321'"), 1);
}

// Help for a RUT field answers by pushing keys back into the console keyboard: Home, the RUT
// characters, Enter, the branch "01" and Enter. The loop drains them all for comparison.
TEST_F(CustomerWindows, FOneOnARutFieldHandsBackTheChosenRutAndBranch) {
    common::ScreenRegistry screens;
    customers::registerScreens(screens);
    session->setScreens(&screens);
    // The list opens on the first customers by name: "Andina Sur" (branch 01) comes first.
    script.type(u"{Left}");
    common::ORVAN_HELP(con, *session, QStringLiteral("CRUT"), false);
    QList<int> keys;
    while (con.keyboard().hasKey())
        keys << con.keyboard().inkey(0);
    QList<int> expected{console::key::Home};
    for (const QChar c : QStringLiteral("76123456-0"))
        expected << c.unicode();
    expected << console::key::Enter << u'0' << u'1' << console::key::Enter;
    EXPECT_EQ(keys, expected);
}

} // namespace
