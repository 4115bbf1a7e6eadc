/*
 * Tests for the product classification catalogues. The fixture empties eight catalogue tables and
 * seeds families, materials, input families, packagings and a process. Each test then calls the
 * library's level catalogues, row save and read, and mirror-kind functions on that same starting
 * data. The helpers run a level's initial query and gather its trimmed codes, or read one count or
 * one text value from the first row.
 */
#include "products/services/classification.h"
#include "support/db_fixture.h"

using namespace products;
using sql::Sql;

namespace {

// Product family A (subfamilies 01, 02; materials of 01), family B mirroring A, family C
// mirroring input family X; input family X with subfamily 1, sub-subfamily 1 and a material;
// packaging P with sub-packaging 1; a process.
class Classification : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // Every table is emptied first, so each count and code list in the tests sees only the
        // rows seeded below.
        for (const char* t :
             {"familias", "tipo_material", "familias_insumos", "tipo_material_insumos", "formatos",
              "mallas", "procesos", "embalajes"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        // Rows with subfamily '00' are family heads. B names A in codi_espejo and C names input
        // family X in codi_espejo_insumos, which the mirror test reads back.
        exec("insert into familias (codi_familia, codi_subfamilia, descripcion, tipo_estado, "
             "codi_espejo, codi_espejo_insumos, tipo_formato) values "
             "('A','00','Ladrillos','T','','',''),('A','01','Macizos','','','','F'),"
             "('A','02','Huecos','','','','M'),('B','00','Tejas','T','A','',''),"
             "('C','00','Mezclas','P','','X','')");
        // Both subfamilies have a material coded '01', so the Material case for A/01 gives "01,01"
        // if it leaks outside its path.
        exec("insert into tipo_material values ('A','01','01','Arcilla'),('A','02','01','Otra')");
        exec("insert into familias_insumos (codi_familia, codi_subfamilia, codi_subsub_familia, "
             "descripcion, tipo_formato) values ('X','0','0','Aridos',''),"
             "('X','1','0','Arenas','F'),('X','1','1','Finas','')");
        exec("insert into tipo_material_insumos values ('X','1','1','07','Silice')");
        exec("insert into embalajes (codi_embalaje, codi_subembalaje, descripcion) values "
             "('P','0','Pallet'),('P','1','Pallet chico'),('Q','0','Caja')");
        exec("insert into procesos (codi_proceso, nombre_proceso) values ('1','Prensado')");
    }
    // Column 1 of the initial query is the code. The list is sorted so the expected strings do not
    // depend on the query's row order.
    QStringList codes(Level level, const Path& path) {
        sql::Result r = db().run(levelCatalogue(level, path).initialQuery);
        EXPECT_FALSE(r.errorFlag()) << r.errorText().toStdString();
        QStringList out;
        for (; !r.end(); r.skip())
            out << r.value(1).trimmed();
        out.sort();
        return out;
    }
    // Reads the first column of the first row, which is enough for a single count(*).
    qint64 count(const Sql& q) { return db().run(q).value(1).toInt(); }
    QString column(const Sql& q) { return db().run(q).value(1).trimmed(); }
};

TEST_F(Classification, EachLevelListsOnlyItsOwnRowsAndSearchesByName) {
    // Fills the path parts in order: family, subfamily, sub-subfamily, packaging.
    auto path = [](const char* f, const char* sf = "", const char* ss = "", const char* p = "") {
        return Path{QString::fromLatin1(f), QString::fromLatin1(sf), QString::fromLatin1(ss),
                    QString::fromLatin1(p)};
    };
    struct Case {
        Level level;
        Path path;
        const char* expected;
    } cases[] = {
        {Level::Family, Path(), "A,B,C"},
        {Level::Subfamily, path("A"), "01,02"},
        {Level::Material, path("A", "01"), "01"},
        {Level::InputFamily, Path(), "X"},
        {Level::InputSubfamily, path("X"), "1"},
        {Level::InputSubsub, path("X", "1"), "1"},
        {Level::InputMaterial, path("X", "1", "1"), "07"},
        {Level::Process, Path(), "1"},
        {Level::Packaging, Path(), "P,Q"},
        {Level::Subpackaging, path("", "", "", "P"), "1"},
    };
    // For example, Family over the empty path must give "A,B,C" and none of the subfamily rows.
    // The level's title is printed when a case fails.
    for (const Case& c : cases)
        EXPECT_EQ(codes(c.level, c.path).join(u','), QLatin1String(c.expected))
            << levelInfo(c.level).title.toStdString();
    // A search keeps the level's scope: the families named like a subfamily are not listed.
    sql::Result r = common::searchCatalogue(*session, levelCatalogue(Level::Subfamily, path("A")),
                                            QStringLiteral("hue"), false);
    // "hue" matches only 'Huecos', the A/02 row.
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(1).trimmed(), QStringLiteral("02"));
}

TEST_F(Classification, CodesAreUniqueAndTextsAreStoredAsTyped) {
    ClassRow row;
    row.code = QStringLiteral("2");
    // The trailing space is dropped on save. The remarks hold an apostrophe, quotes, a newline and
    // accents, and they must come back unchanged.
    row.name = QStringLiteral("Extrusión ");
    row.remarks = QStringLiteral("it's ok\n\"dos\" líneas");
    EXPECT_EQ(saveClassRow(*session, Level::Process, Path(), row, true), Write::Done);
    EXPECT_EQ(column("select nombre_proceso from procesos where codi_proceso='2'"),
              QStringLiteral("Extrusión"));
    EXPECT_EQ(column("select observaciones from procesos where codi_proceso='2'"), row.remarks);
    // The key refuses a code given twice, under the same parent only.
    ClassRow sub;
    sub.code = QStringLiteral("01");
    sub.name = QStringLiteral("Otra");
    sub.kind = QStringLiteral("F");
    // A/01 already exists, so the save is refused with one message box. The same code under C is
    // accepted.
    EXPECT_EQ(saveClassRow(*session, Level::Subfamily, Path{QStringLiteral("A")}, sub, true),
              Write::Refused);
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")), QStringList{QStringLiteral("Código ya existe")});
    EXPECT_EQ(saveClassRow(*session, Level::Subfamily, Path{QStringLiteral("C")}, sub, true),
              Write::Done);
    // An edit changes the row under its path, nothing else.
    sub.name = QStringLiteral("Renombrada");
    // With the last argument false the call edits the row; the inserts above pass true.
    EXPECT_EQ(saveClassRow(*session, Level::Subfamily, Path{QStringLiteral("C")}, sub, false),
              Write::Done);
    EXPECT_EQ(count("select count(*) from familias where descripcion='Renombrada'"), 1);
    // The edit under C must leave A/01's name as 'Macizos'.
    EXPECT_EQ(
        readClassRow(*session, Level::Subfamily, Path{QStringLiteral("A")}, QStringLiteral("01"))
            ->name,
        QStringLiteral("Macizos"));
    // A new input family is written with its blank mirror and kind.
    ClassRow family;
    family.code = QStringLiteral("Y");
    family.name = QStringLiteral("Aditivos");
    EXPECT_EQ(saveClassRow(*session, Level::InputFamily, Path(), family, true), Write::Done);
    // A new input family is stored as a head row with subfamily '0' and sub-subfamily '0'.
    EXPECT_EQ(count("select count(*) from familias_insumos where codi_familia='Y' and "
                    "codi_subfamilia='0' and codi_subsub_familia='0'"),
              1);
}

TEST_F(Classification, AMirroredSubfamilyKindIsOneStatementAndBlankRemovesIt) {
    // Both calls together must cost exactly two statements, one per call, whether the mirror row
    // is created (M) or updated (F).
    const quint64 start = db().statementCount();
    EXPECT_TRUE(
        setMirrorKind(*session, QStringLiteral("B"), QStringLiteral("01"), QStringLiteral("M")));
    EXPECT_TRUE(
        setMirrorKind(*session, QStringLiteral("B"), QStringLiteral("01"), QStringLiteral("F")));
    EXPECT_EQ(db().statementCount() - start, 2u);
    EXPECT_EQ(mirrorKind(*session, QStringLiteral("B"), QStringLiteral("01")), QStringLiteral("F"));
    // A created mirror row carries the placeholder description '(espejo)'.
    EXPECT_EQ(count("select count(*) from familias where codi_familia='B' and "
                    "codi_subfamilia='01' and descripcion='(espejo)'"),
              1);
    // A blank kind deletes the mirror row, which leaves only B's head row.
    EXPECT_TRUE(
        setMirrorKind(*session, QStringLiteral("B"), QStringLiteral("01"), QStringLiteral(" ")));
    EXPECT_EQ(count("select count(*) from familias where codi_familia='B'"), 1);
    // For C, the product mirror is blank and the input mirror is X, as seeded.
    const auto mirrors = familyMirrors(*session, QStringLiteral("C"));
    ASSERT_TRUE(mirrors);
    EXPECT_EQ(mirrors->products, QString());
    EXPECT_EQ(mirrors->inputs, QStringLiteral("X"));
}

} // namespace
