/*
 * Tests the customer service layer directly against the demo database. It covers saves from the
 * window and the text form, RUT normalising, refusals, credit and level limits, change notices,
 * the supervisor check for new branches, lookup helpers and per-customer product codes. The
 * fixture adds an inactive salesman and an inactive condition of level 4. column() reads one
 * trimmed field by formatted RUT and branch, and newCustomer() builds a valid record whose
 * apostrophes exercise quoting. ui.answers scripts the replies to confirmations, and ui.texts
 * reads shown messages by kind.
 */
#include "common/services/supervisor.h"
#include "customers/services/customers.h"
#include "support/db_fixture.h"

using namespace customers;
using sql::Sql;

namespace {

// The demo rows (salesman 01 active, conditions 001/030/060, customer 76123456-0) plus an
// inactive salesman 02 and an inactive condition 090 of level 4.
class Customers : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        testsupport::loadDemoRows();
        // The user code "demo" is what the change notice later prints as the user.
        session->user.codEmpresa = testsupport::scratchCompany().code;
        session->user.codUsuario = QStringLiteral("demo");
        exec("insert into vendedor values ('02','Juan Inactivo',0)");
        exec("insert into condvtas values ('090','Crédito 90 días',4,90,0)");
    }

    // One column of a customer row by its formatted RUT and branch, trimmed.
    QString column(const char* name, const QString& rut, const QString& branch = QString()) {
        // The column name goes through sql::ident and the values through sql::text. Any row count
        // other than one gives "<no row>", so a missing or duplicated row fails the comparison
        // visibly.
        sql::Result r = db().run(Sql("select ") << sql::ident(QString::fromLatin1(name))
                                                << " from cliente where rut_cl=" << sql::text(rut)
                                                << " and sucur_cl=" << sql::text(branch));
        EXPECT_FALSE(r.errorFlag());
        return r.rowCount() == 1 ? r.value(1).trimmed() : QStringLiteral("<no row>");
    }

    int customerRows() {
        return static_cast<int>(db().run("select count(*) from cliente").value(1).toInt());
    }

    // Salesman 01 and condition 030 come from the demo rows and are accepted, so only the RUT
    // decides whether a save passes.
    static Customer newCustomer(const QString& rut) {
        Customer c;
        c.rut = rut;
        c.name = QStringLiteral("Ferretería O'Higgins");
        c.businessLine = QStringLiteral("Ferretería");
        c.address = QStringLiteral("Av. O'Higgins 100");
        c.district = QStringLiteral("Chillán");
        c.city = QStringLiteral("Chillán");
        c.salesman = QStringLiteral("01");
        c.condition = QStringLiteral("030");
        return c;
    }
};

TEST_F(Customers, RutTypedWithDotsOrWithoutHyphenIsStoredFormattedByTheWindow) {
    // Dotted, unhyphenated and space-padded forms of one RUT. The previous row is deleted each
    // time so the next save is not refused as a duplicate.
    for (const char* typed : {"96.543.210-8", "965432108", " 96543210-8 "}) {
        SCOPED_TRACE(typed);
        exec("delete from cliente where numero_cl='96543210'");
        ui.answers = {true};
        Customer c = newCustomer(QString::fromLatin1(typed));
        EXPECT_EQ(saveFromWindow(*session, c, true), SaveOutcome::Saved)
            << ui.lines().join(u'\n').toStdString();
        // The customer is passed by reference and its RUT is rewritten into the canonical
        // "number-digit" form, split into numero_cl and digito_cl.
        EXPECT_EQ(c.rut, QStringLiteral("96543210-8"));
        EXPECT_EQ(column("numero_cl", c.rut), QStringLiteral("96543210"));
        EXPECT_EQ(column("digito_cl", c.rut), QStringLiteral("8"));
    }
}

TEST_F(Customers, ANameWithAnApostropheIsStoredAsTyped) {
    ui.answers = {true};
    Customer c = newCustomer(QStringLiteral("96543210-8"));
    ASSERT_EQ(saveFromWindow(*session, c, true), SaveOutcome::Saved);
    EXPECT_EQ(column("nombre_cl", c.rut), QStringLiteral("Ferretería O'Higgins"));
    EXPECT_EQ(column("direcc_cl", c.rut), QStringLiteral("Av. O'Higgins 100"));
    auto read = readCustomer(*session, c.rut, QString());
    ASSERT_TRUE(read);
    // Apostrophes, an ampersand and a backslash must all reach the column verbatim through the
    // text form's save.
    read->name = QStringLiteral("D'Agostino & O'Brien \\ Cía");
    read->phone = QStringLiteral("42 2222222");
    ui.answers = {true};
    ASSERT_TRUE(saveFromTextForm(*session, *read, readCustomer(*session, c.rut, QString()), {}));
    EXPECT_EQ(column("nombre_cl", c.rut), QStringLiteral("D'Agostino & O'Brien \\ Cía"));
}

// A seven-digit number is stored with a leading space (" 1234567"). Saving through the window,
// then again through the text form after deleting the row, must give the same rut_cl and the same
// padding.
TEST_F(Customers, ASevenDigitRutGivesTheSameRutThroughBothForms) {
    ui.answers = {true};
    Customer w = newCustomer(QStringLiteral("1.234.567-4"));
    ASSERT_EQ(saveFromWindow(*session, w, true), SaveOutcome::Saved)
        << ui.lines().join(u'\n').toStdString();
    const QString byWindow = column("rut_cl", QStringLiteral("1234567-4"));
    auto rightAligned = [&] {
        return db().run("select count(*) from cliente where numero_cl=' 1234567' and "
                        "rut_cl='1234567-4'")
                   .value(1)
                   .toInt() == 1;
    };
    EXPECT_TRUE(rightAligned());
    exec("delete from cliente where digito_cl='4'");

    Customer t = newCustomer(QStringLiteral("1234567-4"));
    ui.answers = {true};
    ASSERT_TRUE(saveFromTextForm(*session, t, std::nullopt, {}))
        << ui.lines().join(u'\n').toStdString();
    EXPECT_EQ(byWindow, QStringLiteral("1234567-4"));
    EXPECT_EQ(column("rut_cl", QStringLiteral("1234567-4")), byWindow);
    EXPECT_TRUE(rightAligned());
    // Lookups by RUT find it.
    EXPECT_EQ(DATOS_CLIENTE(*session, QStringLiteral("1234567-4"), QString()).at(0),
              QStringLiteral("Ferretería O'Higgins"));
}

// Refusal cases: an empty RUT, a wrong check digit, a RUT and blank branch that already exist, and
// a nine-digit number too long for its column. None may add a row.
TEST_F(Customers, TheWindowRefusesWhatCannotBeStored) {
    struct Case {
        const char* rut;
        const char* message;
    } cases[] = {
        {"", "RUT Incorrecto"},
        {"96543210-7", "ERROR: RUT no valido"},
        {"76123456-0", "Cliente/Sucursal ya existe"},
        // A number longer than its column is refused, not cut.
        {"123456789-2", "RUT Incorrecto"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rut);
        ui.clear();
        ui.answers = {true};
        const int before = customerRows();
        Customer c = newCustomer(QString::fromLatin1(k.rut));
        EXPECT_EQ(saveFromWindow(*session, c, true), SaveOutcome::Refused);
        EXPECT_TRUE(ui.lines().join(u'\n').contains(QString::fromUtf8(k.message)))
            << ui.lines().join(u'\n').toStdString();
        EXPECT_EQ(customerRows(), before);
    }
    // A valid RUT with the inactive salesman 02 is refused with an info message.
    Customer c = newCustomer(QStringLiteral("96543210-8"));
    c.salesman = QStringLiteral("02");
    ui.clear();
    EXPECT_EQ(saveFromWindow(*session, c, true), SaveOutcome::Refused);
    EXPECT_EQ(ui.texts(QStringLiteral("msgInfo2")),
              QStringList{QStringLiteral("Vendedor no activo")});
}

// This user may not change the active flag, so the inactive flag is ignored. Level and fax set
// outside the window are kept too.
TEST_F(Customers, ASaveFromTheWindowKeepsLevelFaxAndTheActiveFlagItMayNotChange) {
    exec("update cliente set n_nivel=3, fax_cl='41 9999999', l_activo=1");
    session->user.codUsuario = QStringLiteral("vendedor");
    exec("update usuarios set acc_activa_cliente=0 where usuario='vendedor'");
    auto c = readCustomer(*session, QStringLiteral("76123456-0"), QString());
    ASSERT_TRUE(c);
    c->phone = QStringLiteral("41 1111111");
    c->active = false;
    ui.answers = {true};
    ASSERT_EQ(saveFromWindow(*session, *c, false), SaveOutcome::Saved)
        << ui.lines().join(u'\n').toStdString();
    EXPECT_EQ(column("fono_cl", c->rut), QStringLiteral("41 1111111"));
    EXPECT_EQ(column("n_nivel", c->rut), QStringLiteral("3"));
    EXPECT_EQ(column("fax_cl", c->rut), QStringLiteral("41 9999999"));
    EXPECT_EQ(column("l_activo", c->rut), QStringLiteral("true"));

    // With the permission granted, the same record's inactive flag is stored.
    exec("update usuarios set acc_activa_cliente=1 where usuario='vendedor'");
    ui.answers = {true};
    ASSERT_EQ(saveFromWindow(*session, *c, false), SaveOutcome::Saved);
    EXPECT_EQ(column("l_activo", c->rut), QStringLiteral("false"));
}

// A maximum of -1 allows any limit from -1 up, but -2 is refused. With a maximum of 1.000.000, -1
// is refused, 1.000.000 and 0 pass, and 1.000.001 is refused unless it equals the stored limit.
// Raising a stored 1.000.001 to 1.000.002 is refused again. The message prints the maximum with
// thousands dots.
TEST_F(Customers, CreditLimitsAgainstTheUsersMaximum) {
    struct Case {
        qint64 limit;
        std::optional<qint64> stored;
        double max;
        bool allowed;
    } cases[] = {
        {-1, std::nullopt, -1, true},
        {0, std::nullopt, -1, true},
        {999999999, std::nullopt, -1, true},
        {-2, std::nullopt, -1, false},
        {-1, std::nullopt, 1000000, false},
        {1000001, std::nullopt, 1000000, false},
        {1000000, std::nullopt, 1000000, true},
        {0, std::nullopt, 1000000, true},
        {-1, -1, 1000000, true},
        {1000001, 1000001, 1000000, true},
        {1000002, 1000001, 1000000, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.limit);
        const QString refusal = creditRefusal(k.limit, k.stored, k.max);
        EXPECT_EQ(refusal.isEmpty(), k.allowed);
        if (!k.allowed) {
            EXPECT_EQ(refusal,
                      k.max == -1
                          ? QStringLiteral("Monto de crédito no autorizado - Máximo: -1")
                          : QStringLiteral("Monto de crédito no autorizado - Máximo: 1.000.000"));
        }
    }
    // Level checks follow the same rule: 4 above a maximum of 3 is refused, but a stored level of
    // 9 left unchanged passes.
    EXPECT_TRUE(levelRefusal(3, std::nullopt, 3).isEmpty());
    EXPECT_EQ(levelRefusal(4, std::nullopt, 3),
              QStringLiteral("Nivel Cond.Vta. no autorizado - Máximo nivel: 3"));
    EXPECT_TRUE(levelRefusal(9, 9, 3).isEmpty());
}

TEST_F(Customers, ChangingOnlyThePhoneReportsOneFonoLineAndNothingChangedWritesNothing) {
    const auto before = readCustomer(*session, QStringLiteral("76123456-0"), QString());
    ASSERT_TRUE(before);
    Customer after = *before;
    after.phone = QStringLiteral("41 7654321");
    // The change line pads the label "Fono" to ten characters, then gives old and new values.
    EXPECT_EQ(changedLines(*before, after),
              QStringList{QStringLiteral("Fono       Anterior=> 41 2345678  Nuevo=> 41 7654321")});
    // The notice's subject carries the customer name. The body lists the customer, the changes and
    // the user data (user, PC name, IP, login) as CRLF lines. The last three come from the triple
    // passed here.
    const Notice n = changedCustomerNotice(
        *session, *before, after,
        {QStringLiteral("pc1"), QStringLiteral("10.0.0.7"), QStringLiteral("ana")});
    EXPECT_EQ(n.subject, QStringLiteral("Cambio de datos cliente Constructora Andina Ltda."));
    EXPECT_EQ(n.body, QStringLiteral("Cliente: 76123456-0 Suc:  Constructora Andina Ltda.\r\n\r\n"
                                     "----- Cambios -----\r\n"
                                     "Fono       Anterior=> 41 2345678  Nuevo=> 41 7654321\r\n"
                                     "\r\n----- Datos usuario -----\r\n"
                                     "Usuario    => demo\r\nNombre PC  => pc1\r\n"
                                     "IP Usuario => 10.0.0.7\r\nLogin User => ana\r\n\r\n"));

    // Nothing changed: no question, no statement.
    const auto sent = db().statementCount();
    // An unchanged record returns false before any question or statement, as the unchanged
    // statement counter and empty message list show.
    EXPECT_FALSE(saveFromTextForm(*session, *before, before, {}));
    EXPECT_EQ(db().statementCount(), sent);
    EXPECT_TRUE(ui.messages.empty());

    // The phone alone: written, and the list of recipients gets the notice.
    session->settings().mailCustomerRecipients = QStringLiteral("Ventas <ventas@orvan.test>");
    ui.answers = {true};
    ASSERT_TRUE(saveFromTextForm(*session, after, before, {}));
    EXPECT_EQ(column("fono_cl", QStringLiteral("76123456-0")), QStringLiteral("41 7654321"));
}

// A legacy row with a NULL rut_cl is added. Saving a different customer through the text form
// fills it, so the row is found by "1234567-4".
TEST_F(Customers, ATextFormSaveFillsMissingFormattedRuts) {
    exec("insert into cliente (numero_cl, digito_cl, rut_cl, sucur_cl, nombre_cl) values "
         "(' 1234567','4',NULL,'','Antiguo')");
    auto c = readCustomer(*session, QStringLiteral("76123456-0"), QString());
    ASSERT_TRUE(c);
    Customer after = *c;
    after.city = QStringLiteral("Talcahuano");
    ui.answers = {true};
    ASSERT_TRUE(saveFromTextForm(*session, after, c, {}));
    EXPECT_EQ(column("nombre_cl", QStringLiteral("1234567-4")), QStringLiteral("Antiguo"));
}

// A blank or all-space branch passes without asking for the password. A non-blank one needs the
// supervisor password, and an existing branch is refused even when the password is right.
TEST_F(Customers, ANonBlankBranchNeedsTheSupervisorPassword) {
    const QString rut = QStringLiteral("76123456-0");
    int asked = 0;
    // Builds a password prompt that counts how often it was called and checks the typed text
    // against the supervisor password. The password is captured by value, the counter by
    // reference.
    auto typed = [&](const char* password) {
        return [&, password] {
            ++asked;
            return common::checkSupervisorPassword(*session, QString::fromLatin1(password)) ==
                   common::SupervisorCheck::Right;
        };
    };
    EXPECT_TRUE(newBranchAllowed(*session, rut, QStringLiteral("  "), typed("x")));
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(newBranchAllowed(*session, rut, QStringLiteral("02"), typed("wrong")));
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList{QStringLiteral("No permitido agregar sucursales")});
    EXPECT_TRUE(newBranchAllowed(*session, rut, QStringLiteral("02"), typed("clave99")));
    exec("insert into cliente (numero_cl, digito_cl, rut_cl, sucur_cl, nombre_cl) values "
         "('76123456','0','76123456-0','02','Otra sucursal')");
    ui.clear();
    EXPECT_FALSE(newBranchAllowed(*session, rut, QStringLiteral("02"), typed("clave99")));
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")), QStringList{QStringLiteral("Cliente ya existe")});
}

TEST_F(Customers, LookupsOfConditionsSalesmenAndCustomers) {
    EXPECT_EQ(EXISTE_CONDVTA(*session, QStringLiteral("030")), Lookup::Found);
    // A code containing a quote is looked up as text and simply not found, with a message because
    // of the last flag.
    EXPECT_EQ(EXISTE_CONDVTA(*session, QStringLiteral("0'1"), false, true), Lookup::Missing);
    // With its flag set, finding the salesman counts as a conflict, hence the "ya existe" message.
    EXPECT_EQ(EXISTE_VENDEDOR(*session, QStringLiteral("01"), true), Lookup::Found);
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              (QStringList{QStringLiteral("Cond. de Venta no existe"),
                           QStringLiteral("Vendedor ya existe")}));
    // Names come back left-justified to 50 characters, and an unknown code gives 50 spaces.
    EXPECT_EQ(NOMBRE_VENDEDOR(*session, QStringLiteral("01")),
              QStringLiteral("Carlos Rojas").leftJustified(50));
    EXPECT_EQ(NOMBRE_CONDVTA(*session, QStringLiteral("999")), QString(50, u' '));
    EXPECT_EQ(DIAS_CONDVTA(*session, QStringLiteral("060")), 60);
    const QStringList d = DATOS_CLIENTE(*session, QStringLiteral("76123456-0"), QString());
    // DATOS_CLIENTE returns 16 fields. Index 11 is the level of the customer's condition and index
    // 12 its credit limit. An unknown customer gives 16 empty strings.
    ASSERT_EQ(d.size(), 16);
    EXPECT_EQ(d.at(0), QStringLiteral("Constructora Andina Ltda."));
    EXPECT_EQ(d.at(11), QStringLiteral("1")); // the level of its condition 030
    EXPECT_EQ(d.at(12), QStringLiteral("5000000"));
    EXPECT_EQ(DATOS_CLIENTE(*session, QStringLiteral("1-9"), QString(), true),
              QStringList(QList<QString>(16)));

    // The customer's condition 030 has level 1.
    ui.clear();
    // Condition 001 is accepted without any message. 090 is inactive and above the customer's
    // condition level of 1, so a confirmation is asked, and the answer false makes the check fail.
    EXPECT_TRUE(
        CUMPLECONDVTA(*session, QStringLiteral("76123456-0"), QString(), QStringLiteral("001")));
    EXPECT_TRUE(ui.messages.empty());
    ui.answers = {false};
    EXPECT_FALSE(
        CUMPLECONDVTA(*session, QStringLiteral("76123456-0"), QString(), QStringLiteral("090")));
    EXPECT_EQ(ui.texts(QStringLiteral("confirm")),
              QStringList{QStringLiteral("Cond.venta no activo  - Cond. venta no autorizada a "
                                         "cliente  << Desea continuar >>")});
}

TEST_F(Customers, ProductCodesAreConfiguredOncePerRutAndProduct) {
    exec("insert into prodvtas (codi_prod, codi_form, desc_prod) values "
         "('LAD000001','001','LADRILLO ROJO')");
    // Accepted in the dotted form. productCodes below also finds the code by the bare digits
    // "761234560".
    const QString typed = QStringLiteral("76.123.456-0");
    EXPECT_TRUE(
        addProductCode(*session, typed, QStringLiteral("LAD000001"), QStringLiteral("CLI-'7'")));
    // A second code for the same RUT and product is refused, as are an unknown RUT and an unknown
    // product. Each case gets its own info message.
    EXPECT_FALSE(
        addProductCode(*session, typed, QStringLiteral("LAD000001"), QStringLiteral("OTRO")));
    EXPECT_FALSE(addProductCode(*session, QStringLiteral("1-9"), QStringLiteral("LAD000001"),
                                QStringLiteral("X")));
    EXPECT_FALSE(addProductCode(*session, typed, QStringLiteral("NOEXISTE1"), QStringLiteral("X")));
    EXPECT_EQ(ui.texts(QStringLiteral("msgInfo2")),
              (QStringList{QStringLiteral("Código agregado OK"),
                           QStringLiteral("Código ya se encuentra configurado"),
                           QStringLiteral("RUT no existe en sistema"),
                           QStringLiteral("Código de producto no existe en sistema")}));
    const auto codes = productCodes(*session, QStringLiteral("761234560"));
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes.front().customerCode, QStringLiteral("CLI-'7'"));
    EXPECT_EQ(codes.front().description, QStringLiteral("LADRILLO ROJO"));
    // The server's key stops a second row whoever writes it.
    EXPECT_TRUE(db().run("insert into cliente_codi_prd (rut, cod_produc_sis) values "
                         "('76123456-0','LAD000001')")
                    .errorFlag());
    db().errorText();
    ui.answers = {true};
    EXPECT_TRUE(deleteProductCode(*session, typed, QStringLiteral("LAD000001")));
    EXPECT_TRUE(productCodes(*session, typed).empty());
}

} // namespace
