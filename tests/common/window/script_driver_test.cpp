/*
 * Tests the window script driver against live Qt widgets. Brace tokens set fields, edit and select
 * grid rows, click buttons, trigger grid menu entries and switch tab pages, and the screen log
 * renders each visible control. The ScriptedWindow fixture builds and shows one dialog per test
 * and records what the save button saw. apply() feeds tokens one by one to script::applyToken,
 * then drains the event queue so the actions have run before the checks. The last two tests build
 * their own tab dialog or drive a kit dialog from a timer through the token handler.
 */
#include "common/window/script_driver.h"

#include "common/window/dialogs.h"
#include "common/window/grid.h"
#include "support/qt_print.h"
#include "window_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace window;
using windowtest::whenOpen;

namespace {

// A small window screen: what the scripts act on and the screen log shows.
class ScriptedWindow : public ::testing::Test {
protected:
    // Each control gets the object name that tokens and log lines refer to. The dialog is shown
    // and made active at the end, because the log only covers visible windows: after hide(),
    // describeWindows() returns an empty string.
    void SetUp() override {
        dialog.setObjectName(QStringLiteral("frm_prueba"));
        dialog.setWindowTitle(QStringLiteral("Prueba"));
        dialog.resize(600, 400);
        auto* label = new QLabel(QStringLiteral("Nombre:"), &dialog);
        label->setObjectName(QStringLiteral("lbl_nombre"));
        label->setGeometry(10, 10, 80, 20);
        name = new QLineEdit(&dialog);
        name->setObjectName(QStringLiteral("txt_nombre"));
        name->setGeometry(100, 10, 200, 22);
        // The box starts with six letters of text, yet the log shows eight asterisks, so neither
        // the text nor its length is shown.
        password = new QLineEdit(QStringLiteral("oculta"), &dialog);
        password->setObjectName(QStringLiteral("txt_clave"));
        password->setEchoMode(QLineEdit::Password);
        password->setGeometry(100, 40, 200, 22);
        active = new QCheckBox(QStringLiteral("Activo"), &dialog);
        active->setObjectName(QStringLiteral("chk_activo"));
        active->setGeometry(10, 70, 100, 22);
        store = new QComboBox(&dialog);
        store->setObjectName(QStringLiteral("cmb_bodega"));
        // "TODAS" stays current. A token naming an item the list lacks is refused and leaves it
        // there.
        store->addItems({QStringLiteral("TODAS"), QStringLiteral("Bodega Central")});
        store->setGeometry(120, 70, 150, 22);
        // The log prints this date as "01/03/2026", and set tokens use the same day/month/year
        // form.
        date = new QDateEdit(QDate(2026, 3, 1), &dialog);
        date->setObjectName(QStringLiteral("dpk_desde"));
        date->setGeometry(280, 70, 100, 22);
        grid = new Grid(&dialog);
        grid->setObjectName(QStringLiteral("grd_items"));
        grid->setGeometry(10, 100, 580, 200);
        // A numeric, editable column with no decimals: a cell token writing "12" reads back as the
        // double 12.0, and the row value 3.0 is logged as "3".
        GridColumn quantity{QStringLiteral("Cantidad"), 80, GridColumn::Kind::Number};
        quantity.editable = true;
        quantity.decimals = 0;
        // The zero-width "id" column with its last flag set never appears in the logged header or
        // rows, so the log shows only "Código | Cantidad".
        grid->setColumns({{QStringLiteral("Código"), 80},
                          {QStringLiteral("id"), 0, GridColumn::Kind::Text, {}, true},
                          quantity});
        // Each row gives code, id and quantity. Tokens count rows from 1, so row "2" is index 1
        // here.
        grid->setRows({{QStringLiteral("A1"), 7, 3.0}, {QStringLiteral("B2"), 8, 4.0}});
        // Gives the grid the menu entries that "{menu:grd_items:Exportar a Excel}" triggers later.
        // A menu token naming any other entry is refused.
        grid->addExportEntries(QStringLiteral("Items"));
        // The "&" marks a mnemonic and is dropped from the logged caption "Grabar".
        save = new QPushButton(QStringLiteral("&Grabar"), &dialog);
        save->setObjectName(QStringLiteral("btn_grabar"));
        save->setGeometry(10, 320, 100, 25);
        // The field's text is captured at click time, so the saved list shows whether earlier set
        // tokens had landed before the click.
        QObject::connect(save, &QPushButton::clicked, &dialog, [this] { saved << name->text(); });
        closed = new QPushButton(QStringLiteral("Salir"), &dialog);
        closed->setObjectName(QStringLiteral("btn_salir"));
        // Disabled so that a click token on it is refused and its log line ends in "disabled".
        closed->setEnabled(false);
        closed->setGeometry(120, 320, 100, 25);
        dialog.show();
        // Focus on the name box gives its log line the ">" marker in place of the two-space
        // indent.
        QApplication::setActiveWindow(&dialog);
        name->setFocus();
    }

    // Applies tokens that must be known and applicable, then lets their actions run.
    void apply(const QStringList& tokens) {
        for (const QString& t : tokens) {
            // Preset to a non-empty value so the later check proves that a successful applyToken
            // clears the error itself rather than leaving it untouched.
            QString error = QStringLiteral("not set");
            EXPECT_TRUE(script::applyToken(t, &error)) << t.toStdString();
            EXPECT_TRUE(error.isEmpty()) << t.toStdString() << ": " << error.toStdString();
        }
        // Clicks and other actions may be queued, so this lets them run before the test inspects
        // the widgets.
        QCoreApplication::processEvents();
    }

    // Held by value; the controls below are its children and die with it, so the pointers do not
    // own them.
    QDialog dialog;
    QLineEdit* name = nullptr;
    QLineEdit* password = nullptr;
    QCheckBox* active = nullptr;
    QComboBox* store = nullptr;
    QDateEdit* date = nullptr;
    Grid* grid = nullptr;
    QPushButton* save = nullptr;
    QPushButton* closed = nullptr;
    QStringList saved;
};

// Tokens are applied in order, and the click comes last so it sees every earlier value. "S" ticks
// the check box, the grid cell is named by row number and column heading, and row "1" of the
// select token is index 0.
TEST_F(ScriptedWindow, SetsFieldsAndClicksButtons) {
    apply({QStringLiteral("{set:txt_nombre=Juan Pérez}"), QStringLiteral("{set:chk_activo=S}"),
           QStringLiteral("{set:cmb_bodega=Bodega Central}"),
           QStringLiteral("{set:dpk_desde=15/03/2026}"),
           QStringLiteral("{cell:grd_items:2:Cantidad=12}"), QStringLiteral("{select:grd_items:1}"),
           QStringLiteral("{click:btn_grabar}")});
    EXPECT_EQ(name->text(), QStringLiteral("Juan Pérez"));
    EXPECT_TRUE(active->isChecked());
    EXPECT_EQ(store->currentText(), QStringLiteral("Bodega Central"));
    EXPECT_EQ(date->date(), QDate(2026, 3, 15));
    // Token row 2 maps to index 1, and the heading "Cantidad" maps to column index 2 even with the
    // hidden id column before it.
    EXPECT_EQ(grid->value(1, 2), QVariant(12.0));
    EXPECT_EQ(grid->selectedRow(), 0);
    EXPECT_EQ(saved, QStringList{QStringLiteral("Juan Pérez")}); // the click saw the field set
}

// Expected log: a header with title and object name, then one line per control with kind and
// quoted text. ">" marks focus, grid rows are indented under a header, "*" marks selected row 2,
// and disabled controls are flagged.
TEST_F(ScriptedWindow, TheScreenLogDescribesEveryVisibleControl) {
    apply({QStringLiteral("{set:txt_nombre=Ana}"), QStringLiteral("{select:grd_items:2}")});
    // Focus is put back on the name box so its line carries the ">" marker in the expected text.
    name->setFocus();
    EXPECT_EQ(script::describeWindows(), QStringLiteral("--- window \"Prueba\" frm_prueba\n"
                                                        "  lbl_nombre label \"Nombre:\"\n"
                                                        "> txt_nombre text \"Ana\"\n"
                                                        "  txt_clave password \"********\"\n"
                                                        "  chk_activo check \"[ ] Activo\"\n"
                                                        "  cmb_bodega combo \"TODAS\"\n"
                                                        "  dpk_desde date \"01/03/2026\"\n"
                                                        "  grd_items grid \"2 rows\"\n"
                                                        "      # Código | Cantidad\n"
                                                        "      1 A1 | 3\n"
                                                        "    * 2 B2 | 4\n"
                                                        "  btn_grabar button \"Grabar\"\n"
                                                        "  btn_salir button \"Salir\" disabled\n"));
    dialog.hide();
    EXPECT_EQ(script::describeWindows(), QString());
}

// applyToken returns false for anything outside its own verbs: key names, waits, plain text and an
// unknown verb that merely starts with "click". The caller gets these back.
TEST_F(ScriptedWindow, TokensThatAreNotForWindowsAreLeftToTheCaller) {
    for (const char* t : {"{Enter}", "{F2}", "{wait:2}", "hola", "{clickme:x}"})
        EXPECT_FALSE(script::applyToken(QString::fromLatin1(t))) << t;
}

// Each token uses a known verb but cannot be done. The targets are a missing control, the disabled
// button, a click on a text box, a missing combo item, 31 February, row 3 of a two-row grid, the
// non-editable code column, an absent menu entry and a select on a text box. Each returns true
// with a reason.
TEST_F(ScriptedWindow, ATokenThatCannotBeAppliedSaysWhy) {
    const char* tokens[] = {"{click:btn_nada}",
                            "{click:btn_salir}",
                            "{click:txt_nombre}",
                            "{set:cmb_bodega=Bodega Sur}",
                            "{set:dpk_desde=31/02/2026}",
                            "{cell:grd_items:3:1=5}",
                            "{cell:grd_items:1:Código=X}",
                            "{menu:grd_items:Borrar}",
                            "{select:txt_nombre:1}"};
    for (const char* t : tokens) {
        QString error;
        EXPECT_TRUE(script::applyToken(QString::fromUtf8(t), &error)) << t;
        EXPECT_FALSE(error.isEmpty()) << t;
    }
    QCoreApplication::processEvents();
    // Refused tokens leave no trace: the combo and the first grid cell keep their starting values.
    EXPECT_EQ(store->currentText(), QStringLiteral("TODAS"));
    EXPECT_EQ(grid->value(0, 0), QVariant(QStringLiteral("A1")));
}

// OpenedFiles replaces the desktop opener, so the exported file is recorded instead of launched.
// Exactly one path is expected, and it is deleted afterwards.
TEST_F(ScriptedWindow, MenuEntriesAndKeysReachTheWindow) {
    windowtest::OpenedFiles opened;
    grid->setExportFolder(QDir::tempPath());
    apply({QStringLiteral("{menu:grd_items:Exportar a Excel}")});
    ASSERT_EQ(opened.paths.size(), 1);
    QFile::remove(opened.paths[0]);

    name->clear();
    name->setFocus();
    for (const QChar c : QStringLiteral("ok"))
        EXPECT_TRUE(script::sendKey(Qt::Key_A + (c.unicode() - 'a'), Qt::NoModifier, QString(c)));
    QCoreApplication::processEvents();
    EXPECT_EQ(name->text(), QStringLiteral("ok"));
}

// A tab page switched by its caption makes its controls reachable; a double-click reaches each
// of the table's handlers once.
TEST(ScriptedTabs, ASwitchedPageIsReachableAndADoubleClickFiresOnce) {
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("frm_paginas"));
    dialog.resize(400, 300);
    auto* tabs = new QTabWidget(&dialog);
    tabs->setObjectName(QStringLiteral("tab_paginas"));
    tabs->setGeometry(0, 0, 400, 300);
    // Created without a parent; addTab below reparents each page into the tab widget.
    auto* first = new QWidget;
    (new QLineEdit(first))->setObjectName(QStringLiteral("txt_primera"));
    auto* second = new QWidget;
    auto* table = new QTableWidget(2, 1, second);
    table->setObjectName(QStringLiteral("grd_segunda"));
    table->setGeometry(0, 0, 300, 200);
    table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("a")));
    table->setItem(1, 0, new QTableWidgetItem(QStringLiteral("b")));
    tabs->addTab(first, QStringLiteral("Datos"));
    // Caption with a mnemonic: the token "Detalle" matches it without the ampersand.
    tabs->addTab(second, QStringLiteral("&Detalle"));
    QStringList calls;
    // Three double-click signals are connected so the test can check that the driver fires each of
    // them exactly once.
    QObject::connect(table, &QTableWidget::cellDoubleClicked,
                     [&](int row, int) { calls << QStringLiteral("cell %1").arg(row); });
    QObject::connect(table, &QTableWidget::itemDoubleClicked, [&](QTableWidgetItem* item) {
        calls << QStringLiteral("item ") + item->text();
    });
    QObject::connect(table, &QAbstractItemView::doubleClicked, [&](const QModelIndex& index) {
        calls << QStringLiteral("view %1").arg(index.row());
    });
    dialog.show();

    // Returns the error after draining events, so an empty string means the token was applied.
    auto apply = [](const QString& token) {
        QString error;
        EXPECT_TRUE(script::applyToken(token, &error)) << token.toStdString();
        QCoreApplication::processEvents();
        return error;
    };
    // The table's page is not current yet, so the double-click is refused.
    EXPECT_FALSE(apply(QStringLiteral("{dblclick:grd_segunda:1}")).isEmpty()); // page hidden
    EXPECT_FALSE(apply(QStringLiteral("{set:tab_paginas=Resumen}")).isEmpty());
    EXPECT_EQ(apply(QStringLiteral("{set:tab_paginas=Detalle}")), QString());
    EXPECT_EQ(tabs->currentIndex(), 1);
    // Row 2 is index 1, the item "b", as all three handlers report.
    EXPECT_EQ(apply(QStringLiteral("{dblclick:grd_segunda:2}")), QString());
    // Sorted because the test checks which handlers ran, not their order.
    calls.sort();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("cell 1"), QStringLiteral("item b"),
                                  QStringLiteral("view 1")}));
}

// whenOpen defers the script until INPUTMEMO's dialog is running its own loop. The Watchdog closes
// the dialog after ten seconds if the script fails to.
TEST(ScriptedDialogs, AScriptAnswersAKitDialogWhileItWaits) {
    windowtest::Watchdog watchdog;
    // As the key-script runner registers them: tokens come without their braces.
    QStringList errors;
    // Errors go to the callback with the braces restored and prefixed to the message, as the
    // expected error list shows.
    const auto handle = script::tokenHandler([&](const QString& e) { errors << e; });
    QStringList logged;
    whenOpen([&] {
        EXPECT_EQ(script::activeWindow(), openWindow(kInputMemoWindow));
        EXPECT_TRUE(handle(QStringLiteral("set:edt_texto=Revisar lote 15")));
        EXPECT_TRUE(handle(QStringLiteral("click:btn_nada")));
        EXPECT_TRUE(handle(QStringLiteral("click:btn_aceptar")));
        // A key name is not a window token, so the handler returns false and leaves it to its
        // caller.
        EXPECT_FALSE(handle(QStringLiteral("Enter")));
        logged = script::logLines();
    });
    EXPECT_EQ(INPUTMEMO(QStringLiteral("Observación")), QStringLiteral("Revisar lote 15"));
    EXPECT_EQ(errors, QStringList{QStringLiteral(
                          "{click:btn_nada}: no control btn_nada in window Form_InputMemo")});
    ASSERT_FALSE(logged.isEmpty());
    EXPECT_EQ(logged.first(), QStringLiteral("--- window \"Observación\" Form_InputMemo"));
    EXPECT_TRUE(logged.contains(QStringLiteral("  btn_salir button \"Salir\"")));
    QString error;
    // Once the dialog has closed, window tokens still count as handled but report that no window
    // is open, while sendKey returns false.
    EXPECT_TRUE(script::applyToken(QStringLiteral("{click:btn_aceptar}"), &error));
    EXPECT_EQ(error, QStringLiteral("no window is open"));
    EXPECT_FALSE(script::sendKey(Qt::Key_Return));
}

} // namespace
