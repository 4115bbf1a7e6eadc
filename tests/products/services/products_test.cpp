/*
 * Exercises the product services over demo rows in which product 101010110 exists as a base
 * variant (formula of three blanks) and as formula variant A01. Saving, reading a sheet, the
 * catalogue search, format-kind lookup, the new-product mail question, prefix listing and opening
 * balances are each driven through their public functions. Results are checked in prodvtas and
 * mov_stock and in the messages the test UI records. relatedFormulaAccepted is checked without the
 * database.
 */
#include "products/services/opening_balances.h"
#include "products/services/products.h"
#include "stock/ledger/ledger.h"
#include "support/db_fixture.h"

#include <QTextStream>

using namespace products;
using sql::Sql;

namespace {

// The demo company's rows (five warehouses, one product in two formula variants) in the scratch
// schema, reached through the scratch company's data sources.
class Products : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // Demo rows go into the scratch schema; the scratch company's code makes the services'
        // data sources resolve there.
        testsupport::loadDemoRows();
        session->user.codEmpresa = testsupport::scratchCompany().code;
        session->user.codUsuario = QStringLiteral("demo");
    }
    qint64 count(const sql::Sql& q) { return db().run(q).value(1).toInt(); }
    // Leaves formula and active at their defaults; a new product's save overrides both, as the
    // first test shows.
    static Product brick(const QString& code) {
        Product p;
        p.code = code;
        p.description = QStringLiteral("Ladrillo de prueba");
        p.detail = QStringLiteral("Fórmula base");
        p.unit = QStringLiteral("UN");
        return p;
    }
};

TEST_F(Products, ANewProductIsTheActiveBaseVariantAndItsKeyIsTakenOnce) {
    Product p = brick(QStringLiteral("101010120"));
    p.formula = QStringLiteral("XYZ"); // a new product is always the base variant
    p.active = false;
    ASSERT_EQ(saveProduct(*session, p, true), SaveResult::Saved);
    // The brackets keep the base formula's three blanks visible, which a trimmed read would hide.
    sql::Result r = db().run("select concat('[',codi_form,']'), l_activo, codi_form_rel, "
                             "cantidad from prodvtas where codi_prod='101010120'");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(1).toString(), QStringLiteral("[   ]"));
    EXPECT_TRUE(r.value(2).toBool());
    // A base variant gets related formula "---" and quantity 1.
    EXPECT_EQ(r.value(3).trimmed(), QStringLiteral("---"));
    EXPECT_DOUBLE_EQ(r.value(4).toDouble(), 1);
    EXPECT_TRUE(ui.texts(QStringLiteral("msgBox")).isEmpty());

    // The same key again, as another user who generated it meanwhile would write it.
    Product again = brick(QStringLiteral("101010120"));
    again.description = QStringLiteral("Otro");
    // With the new flag set, an existing key is refused rather than overwritten: Exists, one
    // message, and the first row's description kept.
    EXPECT_EQ(saveProduct(*session, again, true), SaveResult::Exists);
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")), QStringList{QStringLiteral("Código ya existe")});
    EXPECT_EQ(count("select count(*) from prodvtas where codi_prod='101010120'"), 1);
    EXPECT_EQ(count("select count(*) from prodvtas where desc_prod='Otro'"), 0);
}

TEST_F(Products, AChangeIsWrittenToItsOwnFormulaVariantOnly) {
    std::optional<ProductSheet> sheet =
        readProductSheet(*session, QStringLiteral("101010110"), QStringLiteral("A01"));
    ASSERT_TRUE(sheet && sheet->product);
    Product p = *sheet->product;
    EXPECT_EQ(p.detail, QStringLiteral("Fórmula con más chamota"));
    p.detail = QStringLiteral("Con 'comillas'");
    p.weight = 4.5;
    // Without the new flag, only the row matching both code and formula A01 is updated; the
    // doubled quote in the check shows the quote was stored as text.
    ASSERT_EQ(saveProduct(*session, p, false), SaveResult::Saved);
    EXPECT_EQ(count("select count(*) from prodvtas where desc_form='Con ''comillas''' and "
                    "codi_form='A01' and peso=4.5"),
              1);
    // The base variant's detail is unchanged.
    EXPECT_EQ(count("select count(*) from prodvtas where desc_form='Fórmula estándar'"), 1);
    // A variant that does not exist gives an empty result plus the database error message.
    EXPECT_FALSE(readProductSheet(*session, QStringLiteral("101010110"), QStringLiteral("B02")));
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList{QStringLiteral("Error en base de datos...")});
}

TEST_F(Products, TheActiveOnlyListLeavesInactiveProductsOut) {
    // Leaves only the base variant active, while "LADRILLO" matches both variants.
    exec("update prodvtas set l_activo=0 where codi_form='A01'");
    for (const bool activeOnly : {true, false}) {
        sql::Result r = common::searchCatalogue(*session, productCatalogue(*session, activeOnly),
                                                QStringLiteral("LADRILLO"), false);
        ASSERT_FALSE(r.errorFlag());
        EXPECT_EQ(r.rowCount(), activeOnly ? 1 : 2) << activeOnly;
    }
}

// A related formula must be non-empty and differ from the row's own formula, so "---" is refused
// only on a row whose own formula is "---".
TEST(RelatedFormula, NeverTheRowsOwnFormula) {
    struct Case {
        const char* formula;
        const char* related;
        bool accepted;
    } cases[] = {{"   ", "---", true}, {"---", "---", false}, {"A01", "A01", false},
                 {"A01", "---", true}, {"   ", "", false},   {"A01", "B02", true}};
    for (const Case& c : cases)
        EXPECT_EQ(relatedFormulaAccepted(QString::fromLatin1(c.formula),
                                         QString::fromLatin1(c.related)),
                  c.accepted)
            << c.formula << "/" << c.related;
}

TEST_F(Products, TheFormatKindComesFromTheSubfamilyThenItsMirrors) {
    // Family 7 mirrors products of family 8 and inputs of family 1 (input subfamily 2 uses
    // meshes).
    exec("insert into familias (codi_familia, codi_subfamilia, tipo_estado, codi_espejo, "
         "codi_espejo_insumos, tipo_formato) values ('7','00','T','8','1',''),"
         "('7','11','','','','F'),('8','00','T','','',''),('8','12','','','','M'),"
         "('7','13','','','','X'),('8','13','','','','F'),('9','00','T','','','')");
    exec("update familias_insumos set tipo_formato='M' where codi_familia='1' and "
         "codi_subfamilia='2' and codi_subsub_familia='0'");
    struct Case {
        const char* family;
        const char* subfamily;
        const char* kind; // nullptr: none
    } cases[] = {
        {"7", "11", "F"},     // its own row
        {"7", "12", "M"},     // the product mirror's
        {"7", "13", "F"},     // its own row says neither: the product mirror's
        {"7", "24", "M"},     // the input mirror's subfamily 2
        {"7", "34", nullptr}, // nobody says
        {"9", "01", nullptr}, // no mirrors at all
    };
    for (const Case& c : cases) {
        // Cleared per case so each check sees only its own messages.
        ui.messages.clear();
        const auto kind = formatKind(*session, QString::fromLatin1(c.family),
                                     QString::fromLatin1(c.subfamily));
        if (c.kind) {
            EXPECT_EQ(kind, QString::fromLatin1(c.kind)) << c.family << c.subfamily;
            EXPECT_TRUE(ui.messages.empty()) << c.family << c.subfamily;
        } else {
            // With no kind found, the result is empty and one error message asks for the family's
            // setting.
            EXPECT_FALSE(kind) << c.family << c.subfamily;
            EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
                      QStringList{
                          QStringLiteral("ERROR: Debe definir si familia usa Formatos o Mallas")})
                << c.family << c.subfamily;
        }
    }
}

TEST_F(Products, TheMailQuestionIsOnlyForFinishedProducts) {
    // Family 6's header row has state "P", so its products get no question.
    exec("insert into familias (codi_familia, codi_subfamilia, tipo_estado) values ('6','00','P')");
    Product inProcess = brick(QStringLiteral("601010110"));
    EXPECT_FALSE(announceNewProduct(*session, inProcess));
    EXPECT_TRUE(ui.texts(QStringLiteral("confirm")).isEmpty());
    // Scripted answer for the confirm dialog: declining makes announceNewProduct return false
    // after asking once.
    ui.answers = {false};
    EXPECT_FALSE(announceNewProduct(*session, brick(QStringLiteral("101010120"))));
    EXPECT_EQ(ui.texts(QStringLiteral("confirm")),
              QStringList{QStringLiteral("Desea enviar mail anunciando nuevo producto")});
}

TEST_F(Products, PartialCodesListBaseVariantsOnly) {
    // Only base variants are listed, as "code description", so the two-variant product appears
    // once; no match gives an empty list and a warning.
    EXPECT_EQ(productsWithPrefix(*session, QStringLiteral("10101")),
              QStringList{QStringLiteral("101010110 Ladrillo alta alúmina recto")});
    EXPECT_TRUE(productsWithPrefix(*session, QStringLiteral("2")).isEmpty());
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList{QStringLiteral("ADVERTENCIA: No existen registros")});
}

TEST_F(Products, OpeningBalancesCoverEveryWarehouseAndFormula) {
    // Balances in all five warehouses; the two variants of one product code are kept apart.
    exec("insert into stock_bodegas (numero_bod, tipo_prd, codi_prod, codi_form, stock) values "
         "(1,'P','101010110','   ',10),(1,'P','101010110','A01',7),(3,'P','101010110','   ',5),"
         "(5,'P','101010110','A01',2),(2,'P','101010110','   ',4)");
    exec("insert into mov_stock (tipo_doc, tipo_prd, codi_prod, codi_form, cantidad, numero_bod) "
         "values ('B','P','101010110','   ',10,1),('B','P','101010110','A01',3,1),"
         "('B','P','101010110','   ',6,2),('B','P','101010110','A01',1,4)");
    // Receives the inserted movements, in warehouse order as the expected table shows.
    std::vector<OpeningMovement> inserted;
    ASSERT_EQ(openingBalances(*session, StockItem::Product, &inserted), 5);
    struct Expected {
        int warehouse;
        const char* formula;
        double quantity;
    } expected[] = {{1, "A01", 4}, {2, "   ", -2}, {3, "   ", 5}, {4, "A01", -1}, {5, "A01", 2}};
    ASSERT_EQ(inserted.size(), std::size(expected));
    for (std::size_t i = 0; i < inserted.size(); ++i) {
        EXPECT_EQ(inserted[i].warehouse, expected[i].warehouse) << i;
        EXPECT_EQ(inserted[i].code, QStringLiteral("101010110")) << i;
        EXPECT_EQ(inserted[i].formula, QString::fromLatin1(expected[i].formula)) << i;
        EXPECT_DOUBLE_EQ(inserted[i].quantity, expected[i].quantity) << i;
    }
    EXPECT_EQ(count("select count(*) from mov_stock where nume_doc=99999999 and tipo_prd='P' "
                    "and fecha_doc='1980-01-01'"),
              5);
    QString out, err;
    QTextStream o(&out), e(&err);
    EXPECT_EQ(stock::printLedgerCheck(*session, o, e), 0);
    // QTextStream buffers, so it is flushed before the string is read.
    o.flush();
    EXPECT_TRUE(out.endsWith(QStringLiteral("0 differences\n"))) << out.toStdString();
    // Once the ledger agrees, a second run inserts nothing.
    EXPECT_EQ(openingBalances(*session, StockItem::Product), 0);
}

} // namespace
