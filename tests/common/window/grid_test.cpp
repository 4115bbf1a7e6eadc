/*
 * Exercises the Grid table widget through a fixture that defines six columns of different kinds,
 * fills three rows and routes the grid's messages to a RecordingUi. The tests check display
 * through each column's picture, hidden zero-width columns, numeric and date sorting from heading
 * clicks, edits filtered by an edit gate, column bounds and a cell check, check boxes whose clicks
 * the gate can undo, selection that follows a key column across refills, and spreadsheet export
 * from the grid's menu. Signals are counted with QSignalSpy; refusals are asserted as stopBox and
 * infoBox texts.
 */
#include "common/window/dialogs.h"
#include "common/window/grid.h"

#include "support/recording_ui.h"
#include "window_test_support.h"

#include <QAction>
#include <QHeaderView>
#include <QJsonArray>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace window;
using Kind = GridColumn::Kind;

namespace {

class GridKit : public ::testing::Test {
protected:
    void SetUp() override {
        GridColumn code{QStringLiteral("Código"), 70};
        GridColumn state{QStringLiteral("Estado"), 80};
        // Observ has width 0, and the tests expect this column hidden on screen and left out of
        // exports.
        GridColumn remark{QStringLiteral("Observ"), 0, Kind::Text, {}, true};
        GridColumn quantity{QStringLiteral("Cantidad"), 90, Kind::Number};
        quantity.editable = true;
        quantity.minimum = 0;
        // The picture shows one decimal with a comma as the decimal mark, so 9.0 appears as "9,0";
        // the minimum of 0 is enforced on edits.
        quantity.picture = QStringLiteral("@E 99,999.9");
        GridColumn date{QStringLiteral("Fecha"), 80, Kind::Date};
        date.editable = true;
        GridColumn mark{QStringLiteral("Marca"), 40, Kind::Check};
        mark.editable = true;
        // The order here fixes the column indexes 0 to 5 that every test uses.
        grid.setColumns({code, state, remark, quantity, date, mark});
        grid.setUi(ui);
    }
    void fill() {
        // Quantities 9, 10 and 100 are chosen so text order ("10,0" < "100,0" < "9,0") differs
        // from numeric order; only P1 and P3 are PENDIENTE.
        grid.setRows({
            {QStringLiteral("P1"), QStringLiteral("PENDIENTE"), QStringLiteral("nota"), 9.0,
             QDate(2026, 3, 2), false},
            {QStringLiteral("P2"), QStringLiteral("GRABADO"), QString(), 10.0, QDate(2025, 12, 31),
             true},
            {QStringLiteral("P3"), QStringLiteral("PENDIENTE"), QString(), 100.0,
             QDate(2026, 1, 15), false},
        });
    }
    // Collects the displayed text of column c in the grid's current row order, so sorting shows up
    // in the list.
    QStringList column(int c) const {
        QStringList out;
        for (int r = 0; r < grid.rowCount(); ++r)
            out << grid.displayText(r, c);
        return out;
    }

    testsupport::RecordingUi ui;
    Grid grid;
};

TEST_F(GridKit, ColumnsShowValuesThroughTheirPictures) {
    fill();
    EXPECT_EQ(grid.columnWidth(0), 70);
    EXPECT_TRUE(grid.isColumnHidden(2));
    EXPECT_EQ(column(3), (windowtest::strings({"9,0", "10,0", "100,0"})));
    EXPECT_EQ(column(4), (windowtest::strings({"02/03/2026", "31/12/2025", "15/01/2026"})));
    // Check columns are displayed as "[ ]" or "[x]" text as well as their check state.
    EXPECT_EQ(column(5), (windowtest::strings({"[ ]", "[x]", "[ ]"})));
    EXPECT_EQ(grid.item(0, 3)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
    // value returns the stored double, not the formatted text.
    EXPECT_EQ(grid.value(1, 3), QVariant(10.0));
    EXPECT_EQ(grid.columnOf(QStringLiteral("Fecha")), 4);
}

TEST_F(GridKit, ColumnWidthsAreListedInAnInformationBox) {
    windowtest::Watchdog watchdog;
    QString shown;
    // whenOpen runs once the modal box is up, reads its text and accepts it so ANCHOCOLUMNASGRID
    // can return; the Watchdog guards against hanging.
    windowtest::whenOpen([&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->text();
        box->accept();
    });
    ANCHOCOLUMNASGRID(grid);
    // Each width is preceded by two spaces, the hidden column's 0 included.
    EXPECT_EQ(shown, QStringLiteral("  70  80  0  90  80  40"));
}

TEST_F(GridKit, HeadingClickSortsByValueAndAgainReverses) {
    fill();
    grid.setHeadingSort(true);
    // The grid must be shown and sized so the header has section positions to click.
    grid.resize(600, 200);
    grid.show();
    auto clickHeading = [&](int c) {
        const QHeaderView* h = grid.horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(c) + 5, h->height() / 2));
    };
    clickHeading(3);
    // The first click sorts ascending by stored value: as text, "100,0" would come before "9,0".
    EXPECT_EQ(column(3), (windowtest::strings({"9,0", "10,0", "100,0"}))); // numbers, not text
    clickHeading(3);
    EXPECT_EQ(column(3), (windowtest::strings({"100,0", "10,0", "9,0"})));
    clickHeading(4);
    // Dates sort by the date itself; sorting the dd/MM/yyyy text would put 02/03/2026 first.
    EXPECT_EQ(column(4), (windowtest::strings({"31/12/2025", "15/01/2026", "02/03/2026"})));
    fill(); // a refill keeps the order
    // After the refill the date order still holds: P2 (2025-12-31), P3 (2026-01-15), P1
    // (2026-03-02).
    EXPECT_EQ(column(0), (windowtest::strings({"P2", "P3", "P1"})));
}

TEST_F(GridKit, EditedCellsPassTheGateTheBoundsAndTheCheck) {
    fill();
    // Only PENDIENTE rows may be edited, whichever column is touched.
    grid.setEditGate([this](int row, int) {
        return grid.value(row, 1).toString() == QLatin1String("PENDIENTE");
    });
    // Quantities over 50 are refused with an info message naming the row's code; other columns and
    // values pass.
    grid.setCellCheck([this](int row, int column, const QVariant& v) {
        if (column != 3 || v.toDouble() <= 50) return true;
        ui.infoBox(QStringLiteral("Cantidad excede saldo de ") + grid.value(row, 0).toString());
        return false;
    });
    QSignalSpy edited(&grid, &Grid::cellEdited);
    struct Case {
        int row;
        int column;
        QVariant value;
        bool accepted;
        QString shown;
    };
    const Case cases[] = {
        {0, 3, QStringLiteral("12,5"), true, QStringLiteral("12,5")},
        {0, 3, -1.0, false, QStringLiteral("12,5")}, // below the column's minimum
        {0, 3, 51.0, false, QStringLiteral("12,5")}, // refused by the check
        {1, 3, 5.0, false, QStringLiteral("10,0")},  // the row is not pending
        {2, 3, QStringLiteral("abc"), false, QStringLiteral("100,0")},
        {0, 1, QStringLiteral("X"), false, QStringLiteral("PENDIENTE")}, // not an editable column
        {2, 4, QStringLiteral("31/02/2026"), false, QStringLiteral("15/01/2026")},
        {2, 4, QStringLiteral("28/02/2026"), true, QStringLiteral("28/02/2026")},
    };
    int accepted = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(grid.editCell(c.row, c.column, c.value), c.accepted) << c.row << "," << c.column;
        EXPECT_EQ(grid.displayText(c.row, c.column), c.shown);
        accepted += c.accepted;
    }
    // cellEdited fires once per accepted edit and never for a refused one.
    EXPECT_EQ(edited.count(), accepted);
    EXPECT_EQ(grid.value(2, 4), QVariant(QDate(2026, 2, 28)));
    EXPECT_EQ(ui.texts(QStringLiteral("infoBox")),
              QStringList{QStringLiteral("Cantidad excede saldo de P1")});
    EXPECT_EQ(ui.texts(QStringLiteral("stopBox")),
              QStringList{QStringLiteral("Cantidad: fuera de rango (mínimo 0)")});
}

// An editable text column takes what the column it is saved to holds, and says so otherwise.
TEST_F(GridKit, TextsTheTablesCannotHoldAreRefusedWithAMessage) {
    GridColumn note{QStringLiteral("Nota"), 80};
    note.editable = true;
    // Besides the five-character limit, each character must be storable; the euro sign is taken
    // while the box-drawing line and the emoji are refused by name.
    note.maxLength = 5;
    grid.setColumns({note});
    grid.setRows({{QStringLiteral("uno")}});
    const struct {
        QString typed;
        QString refusal; // empty: taken
    } cases[] = {
        {QStringLiteral("\u20ACuro"), QString()},
        {QStringLiteral("cinco"), QString()},
        {QStringLiteral("cinco!"), QStringLiteral("Nota: admite hasta 5 caracteres (tiene 6)")},
        {QStringLiteral("a\u2500b"), QStringLiteral("Nota: el carácter \"\u2500\" no se puede guardar")},
        {QStringLiteral("\U0001F600"),
         QStringLiteral("Nota: el carácter \"\U0001F600\" no se puede guardar")},
    };
    for (const auto& c : cases) {
        // Clearing per case lets each case's stopBox list be checked on its own.
        ui.clear();
        const QString before = grid.value(0, 0).toString();
        EXPECT_EQ(grid.editCell(0, 0, c.typed), c.refusal.isEmpty()) << c.typed.toStdString();
        // A refused text leaves the previous value in place.
        EXPECT_EQ(grid.value(0, 0).toString(), c.refusal.isEmpty() ? c.typed : before);
        EXPECT_EQ(ui.texts(QStringLiteral("stopBox")),
                  c.refusal.isEmpty() ? QStringList() : QStringList{c.refusal});
    }
}

TEST_F(GridKit, ACheckBoxClickIsARequestTheGateMayRefuse) {
    fill();
    grid.setEditGate([this](int row, int) {
        return grid.value(row, 1).toString() == QLatin1String("PENDIENTE");
    });
    QSignalSpy toggled(&grid, &Grid::checkToggled);
    // Setting the check state is what a click on the box does; it makes a request rather than a
    // direct change.
    grid.item(0, 5)->setCheckState(Qt::Checked); // what a click on the box does
    grid.item(1, 5)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(grid.isChecked(0, 5));
    EXPECT_TRUE(grid.isChecked(1, 5));
    // Row 1 is GRABADO, so the gate refuses and the box is put back to checked.
    EXPECT_EQ(grid.item(1, 5)->checkState(), Qt::Checked); // put back
    // Only the accepted toggle is signalled, with row, column and new state.
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_EQ(toggled[0], (QVariantList{0, 5, true}));
}

TEST_F(GridKit, TheSelectionFollowsItsKeyAcrossARefill) {
    fill();
    // The selection is remembered by the value in column 0, not by its row number.
    grid.setKeyColumn(0);
    grid.setSelectedRow(1);
    EXPECT_EQ(grid.selectedRow(), 1);
    QSignalSpy selected(&grid, &Grid::rowSelected);
    grid.setRows({{QStringLiteral("P0")}, {QStringLiteral("P3")}, {QStringLiteral("P2")}});
    // P2 moved from row 1 to row 2, so the selection follows it and rowSelected reports the new
    // row once.
    EXPECT_EQ(grid.selectedRow(), 2);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][0].toInt(), 2);
    // When the key is gone the nearest remaining row is taken; an empty grid leaves no selection
    // (-1).
    grid.setRows({{QStringLiteral("Q1")}}); // the key is gone: the nearest place
    EXPECT_EQ(grid.selectedRow(), 0);
    grid.setRows({});
    EXPECT_EQ(grid.selectedRow(), -1);
}

TEST_F(GridKit, ExportWritesTheShownColumnsInTheShownOrderAndOpensTheFile) {
    QTemporaryDir dir;
    windowtest::OpenedFiles opened;
    fill();
    // Descending by quantity gives P3, P2, P1, the order the exported rows must keep.
    grid.sortBy(3, Qt::DescendingOrder);
    grid.setExportFolder(dir.path());
    grid.addMenuEntry(QStringLiteral("Informe de Stock"), [] {});
    grid.addMenuSeparator();
    // The title gives the file name with ':' and '/' made underscores and the book title with them
    // removed: "Saldos: marzo/2026" becomes "Saldos_ marzo_2026_…" and "Saldos marzo2026".
    grid.addExportEntries(QStringLiteral("Saldos: marzo/2026"));
    ASSERT_NE(grid.menuEntry(QStringLiteral("Exportar a OpenOffice")), nullptr);
    QAction* excel = grid.menuEntry(QStringLiteral("Exportar a Excel"));
    ASSERT_NE(excel, nullptr);
    // Triggering the action writes the book into the export folder and hands it to the desktop
    // before returning.
    excel->trigger();

    ASSERT_EQ(opened.paths.size(), 1);
    const QString path = opened.paths[0];
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("Saldos_ marzo_2026_")));
    EXPECT_TRUE(path.endsWith(QStringLiteral(".xlsx")));
    const QJsonObject book = windowtest::readWorkbook(path);
    EXPECT_EQ(book[QStringLiteral("title")].toString(), QStringLiteral("Saldos marzo2026"));
    const QJsonArray cells = book[QStringLiteral("cells")].toArray();
    ASSERT_EQ(cells.size(), 4);
    // The hidden Observ column is left out, so five headers are written.
    EXPECT_EQ(cells[0].toArray(), QJsonArray::fromStringList(windowtest::strings(
                                      {"Código", "Estado", "Cantidad", "Fecha", "Marca"})));
    EXPECT_EQ(cells[1].toArray(),
              QJsonArray::fromVariantList({windowtest::s("P3"), windowtest::s("PENDIENTE"), 100,
                                           windowtest::s("2026-01-15T00:00:00"), false}));
    EXPECT_EQ(cells[3].toArray(),
              QJsonArray::fromVariantList({windowtest::s("P1"), windowtest::s("PENDIENTE"), 9,
                                           windowtest::s("2026-03-02T00:00:00"), false}));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(GridKit, AnExportThatCannotBeWrittenSaysSo) {
    windowtest::OpenedFiles opened;
    fill();
    // An export folder that does not exist makes the export open nothing and show one stopBox.
    grid.setExportFolder(QStringLiteral("/nonexistent/orvan"));
    grid.addExportEntries(QStringLiteral("Saldos"));
    grid.menuEntry(QStringLiteral("Exportar a Excel"))->trigger();
    EXPECT_TRUE(opened.paths.isEmpty());
    EXPECT_EQ(ui.texts(QStringLiteral("stopBox")),
              QStringList{QStringLiteral("ERROR al generar planilla")});
}

} // namespace
