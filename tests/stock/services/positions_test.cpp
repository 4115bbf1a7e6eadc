/*
 * Tests position bookkeeping for stock items: codes built from letters and a number, adding,
 * reassigning and removing an item's positions with a log row for each change, the holders of a
 * shared position, the search of items by position filters, remarks, and which warehouses use
 * positions. The fixture rebuilds the tables before each test and places the clay in B 7 of
 * warehouse 1, so every test starts with one position and one log row already recorded. Search
 * results are compared as keys made of type code, stored code and stored formula.
 */
#include "stock/services/positions.h"
#include "support/db_fixture.h"

#include <string>

using namespace stock;
using sql::Sql;

namespace {

// Warehouses 1 "Central" (positions) and 2 "Planta"; clay and sand, the activity 900000001 and a
// brick with formulas 001 and 002. The clay lies in B 7 of warehouse 1 and has stock there.
class Positions : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        session->user.codEmpresa = testsupport::scratchCompany().code;
        session->user.codUsuario = QStringLiteral("ana");
        // Clearing all seven tables first keeps rows left by earlier tests from changing the
        // counts and searches below.
        for (const char* t : {"bodegas", "stock_bodegas", "prodvtas", "prodcmp",
                              "posicion_productos", "posicion_log", "posicion_observ"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        exec("insert into bodegas (numero_bod, nombre_bod, l_activo, l_posiciones) values "
             "(1,'Central',1,1),(2,'Planta',1,0),(3,'Vieja',0,0)");
        exec("insert into prodcmp (codi_prod, desc_prod, unid_med) values "
             "('101000001','ARCILLA','KG'),('102000001','ARENA','KG'),('900000001','MOLER','HH')");
        exec("insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med) values "
             "('LAD000001','001','LADRILLO ROJO','UN'),('LAD000001','002','LADRILLO ROJO','UN')");
        // The clay's 5 in warehouse 1 and -5 in warehouse 2 add up to zero over all warehouses,
        // which the stock-only searches rely on.
        exec("insert into stock_bodegas values (1,'I','101000001','',5),(2,'I','101000001','',-5)");
        // The lowercase letter is upper-cased by positionCode, so this stores B 7, the position
        // the later tests refer to.
        EXPECT_TRUE(addPosition(*session, clay, 1, positionCode(QStringLiteral("b"), 7)));
    }
    // Reads the first column of the first row (value is indexed from 1), so it suits single-count
    // queries.
    qint64 count(const Sql& q) { return db().run(q).value(1).toInt(); }
    std::vector<std::string> found(const PositionFilter& f) {
        bool ok = false;
        std::vector<std::string> out;
        // Inputs carry an empty formula, so their keys read like I101000001 and products' keys
        // like PLAD000001001.
        for (const PositionItem& i : searchPositionItems(*session, f, &ok))
            out.push_back(QString(i.item.typeCode() + i.item.storedCode() + i.item.storedFormula())
                              .toStdString());
        EXPECT_TRUE(ok);
        return out;
    }

    const Item clay = Item::input(QStringLiteral("101000001"));
    const Item sand = Item::input(QStringLiteral("102000001"));
    const Item brick = Item::product(QStringLiteral("LAD000001"), QStringLiteral("001"));
};

TEST_F(Positions, CodesPadOneLetterWithABlank) {
    EXPECT_EQ(positionCode(QStringLiteral("B"), 7), QStringLiteral("B 7"));
    // Two letters need no blank, surrounding blanks are trimmed, and no letters or a number of
    // zero give an empty code.
    EXPECT_EQ(positionCode(QStringLiteral("bc"), 7), QStringLiteral("BC7"));
    EXPECT_EQ(positionCode(QStringLiteral(" A "), 12), QStringLiteral("A 12"));
    EXPECT_EQ(positionCode(QString(), 7), QString());
    EXPECT_EQ(positionCode(QStringLiteral("A"), 0), QString());
    // Warehouse 1 then holds B 7 (clay, from the fixture) and BC7 (brick), listed in that order.
    ASSERT_TRUE(addPosition(*session, brick, 1, positionCode(QStringLiteral("BC"), 7)));
    EXPECT_EQ(count("select count(*) from posicion_productos where posicion='B 7' "
                    "and codi_producto='101000001'"),
              1);
    EXPECT_EQ(count("select count(*) from posicion_productos where posicion='BC7' "
                    "and codi_producto='LAD000001' and form_producto='001'"),
              1);
    EXPECT_EQ(warehousePositions(*session, 1),
              (QStringList{QStringLiteral("B 7"), QStringLiteral("BC7")}));
    // Warehouse 2 has no entries, so its list is empty.
    EXPECT_TRUE(warehousePositions(*session, 2).isEmpty());
}

TEST_F(Positions, TheSamePositionTwiceIsRefusedAndASharedOneWarns) {
    // Clay already holds B 7 in warehouse 1, so the repeat is refused with a stop box.
    EXPECT_FALSE(addPosition(*session, clay, 1, QStringLiteral("B 7")));
    EXPECT_EQ(ui.texts(QStringLiteral("stopBox")),
              QStringList{QStringLiteral("Ya existe posición")});
    // The single log row is the fixture's own addition, so the refused addition wrote none.
    EXPECT_EQ(count("select count(*) from posicion_log"), 1);
    // Another item in the same position is allowed; each sees the other.
    ASSERT_TRUE(addPosition(*session, brick, 1, QStringLiteral("B 7")));
    // positionHolders leaves out the item asked about, so clay sees only the brick.
    const auto others = positionHolders(*session, clay, 1, QStringLiteral("B 7"));
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(others[0].item.storedCode(), QStringLiteral("LAD000001"));
    EXPECT_EQ(others[0].description, QStringLiteral("LADRILLO ROJO"));
    // Sand holds no position, so at B 7 it sees both clay and brick, and at an empty position it
    // sees nobody.
    EXPECT_TRUE(positionHolders(*session, sand, 1, QStringLiteral("A 1")).empty());
    EXPECT_EQ(positionHolders(*session, sand, 1, QStringLiteral("B 7")).size(), 2u);
}

TEST_F(Positions, AReassignmentMovesThePositionWithBothLogRowsOrNothing) {
    ASSERT_TRUE(
        reassignPosition(*session, clay, 1, QStringLiteral("B 7"), 1, QStringLiteral("C 2")));
    EXPECT_EQ(itemPositions(*session, clay).size(), 1u);
    EXPECT_EQ(itemPositions(*session, clay)[0].position, QStringLiteral("C 2"));
    // Each log row becomes sign, position, user and warehouse name. Sorting keeps the comparison
    // independent of the order positionLog returns.
    std::vector<std::string> log;
    for (const PositionLogRow& r : positionLog(*session, clay))
        log.push_back(QString((r.added ? QStringLiteral("+") : QStringLiteral("-")) + r.position +
                              QLatin1Char(' ') + r.user + QLatin1Char(' ') + r.warehouseName)
                          .toStdString());
    std::sort(log.begin(), log.end());
    // The fixture's +B 7 stays in the log, and the reassignment adds -B 7 and +C 2.
    EXPECT_EQ(log, (std::vector<std::string>{"+B 7 ana Central", "+C 2 ana Central",
                                             "-B 7 ana Central"}));
    // Into a position it already holds: refused, nothing moves.
    ASSERT_TRUE(addPosition(*session, clay, 1, QStringLiteral("D 1")));
    // Clay already holds C 2, so moving D 1 there is refused. Both positions stay, and the log
    // keeps its four rows: the three above plus the addition of D 1.
    EXPECT_FALSE(
        reassignPosition(*session, clay, 1, QStringLiteral("D 1"), 1, QStringLiteral("C 2")));
    EXPECT_EQ(itemPositions(*session, clay).size(), 2u);
    EXPECT_EQ(count("select count(*) from posicion_log"), 4);
    ASSERT_TRUE(removePosition(*session, clay, 1, QStringLiteral("D 1")));
    // A removal is logged with action E.
    EXPECT_EQ(count("select count(*) from posicion_log where accion='E' and posicion='D 1'"), 1);
}

TEST_F(Positions, TheSearchFollowsThePositionFilters) {
    // From here on, clay and brick 001 have positions, while sand and brick 002 have none.
    ASSERT_TRUE(addPosition(*session, brick, 1, QStringLiteral("A 3")));
    const auto f = [](PositionMode mode, int warehouse = 0, const char* position = "",
                      bool withStock = false, const char* words = "") {
        PositionFilter p;
        p.mode = mode;
        p.warehouse = warehouse;
        p.position = QString::fromLatin1(position);
        p.withStockOnly = withStock;
        p.words = QString::fromLatin1(words);
        return p;
    };
    // The activity 900000001 is a prodcmp row, yet it shows up in no mode.
    EXPECT_EQ(
        found(f(PositionMode::Any)),
        (std::vector<std::string>{"I101000001", "I102000001", "PLAD000001001", "PLAD000001002"}));
    // None and Some split the four items by whether they hold any position.
    EXPECT_EQ(found(f(PositionMode::None)),
              (std::vector<std::string>{"I102000001", "PLAD000001002"}));
    EXPECT_EQ(found(f(PositionMode::Some)),
              (std::vector<std::string>{"I101000001", "PLAD000001001"}));
    EXPECT_EQ(found(f(PositionMode::Position, 1, "B 7")), std::vector<std::string>{"I101000001"});
    // B 7 exists only in warehouse 1, so the same code in warehouse 2 finds nothing.
    EXPECT_EQ(found(f(PositionMode::Position, 2, "B 7")), std::vector<std::string>{});
    // With stock: the clay's 5 and -5 cancel out over every warehouse, not in warehouse 1.
    EXPECT_EQ(found(f(PositionMode::Any, 0, "", true)), std::vector<std::string>{});
    // Limited to warehouse 1, the clay's 5 counts alone, so the clay is found.
    EXPECT_EQ(found(f(PositionMode::Some, 1, "", true)), std::vector<std::string>{"I101000001"});
    // LADRILLO, which starts with LA, comes before ARCILLA, which only contains it.
    EXPECT_EQ(found(f(PositionMode::Any, 0, "", false, "la")),
              (std::vector<std::string>{"PLAD000001001", "PLAD000001002", "I101000001"}));
    // The quotes stay part of the searched words: nothing matches and ok remains true.
    EXPECT_EQ(found(f(PositionMode::Any, 0, "", false, "x') or ('1")), std::vector<std::string>{});
}

TEST_F(Positions, RemarksAndWarehouseSettings) {
    ASSERT_TRUE(
        savePositionRemark(*session, 1, QStringLiteral("B 7"), QStringLiteral("al 'fondo'")));
    // A 600-character remark is stored cut to its first 500 characters, as the next check shows.
    ASSERT_TRUE(savePositionRemark(*session, 1, QStringLiteral("B 7"), QString(600, u'x')));
    EXPECT_EQ(positionRemark(*session, 1, QStringLiteral("B 7")), QString(500, u'x'));
    // A position without a remark reads back as an empty string.
    EXPECT_EQ(positionRemark(*session, 1, QStringLiteral("C 1")), QString());
    const auto before = positionWarehouses(*session);
    ASSERT_EQ(before.size(), 2u); // active ones only
    EXPECT_EQ(before[0].name, QStringLiteral("Central"));
    EXPECT_TRUE(before[0].positions);
    // Turning positions on for warehouse 2 shows in the list, where it is the second entry.
    ASSERT_TRUE(setWarehousePositions(*session, 2, true));
    EXPECT_TRUE(positionWarehouses(*session)[1].positions);
}

} // namespace
