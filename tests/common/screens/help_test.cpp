/*
 * Drives the console help paths. HelpKey runs ORVAN_HELP and helpKey: the field name picks a
 * registered help list, which runs with F1 unbound; afterwards the screen, the cursor, the F1
 * binding and the caller's table position must be as before. A form run shows a code chosen in a
 * search list landing in the field. HelpLinks works on sistemas.help_sistemas: HELP_SISTEMAS_VER
 * hands a stored link to a replaceable opener, HELP_SISTEMAS_CFG edits and saves a link in a modal
 * window driven by a key script, and HelpKeys and bindHelpKeys bind Ctrl+F6 and Alt+F6 on screens
 * and windows.
 */
#include "common/console/console.h"
#include "common/console/form.h"
#include "common/console/key_script.h"
#include "common/console/keys.h"
#include "common/screens/help.h"
#include "common/screens/help_links.h"
#include "common/screens/screen_registry.h"
#include "common/screens/search_list.h"
#include "common/services/desktop.h"
#include "common/sql/statements.h"
#include "common/window/kit.h"
#include "support/screen_test.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

using common::HelpLists;
namespace key = console::key;

namespace {

// ---- the help key -----------------------------------------------------------------------------

class HelpKey : public testsupport::DbTest {
protected:
    // One recording list for each key in HelpLists::keys(). Each records its key, checks that F1
    // is unbound while it runs, then overwrites the screen, changes the cursor and moves the
    // table, so the test can see all of it put back.
    void SetUp() override {
        DbTest::SetUp();
        session->setScreens(&screens);
        for (const QString& k : HelpLists::keys())
            screens.addHelpList(k, [this, k](console::Console& c, common::Session&) {
                opened << k;
                // What a list does to the screen, the keyboard and the caller's table.
                EXPECT_FALSE(c.keyboard().isBound(key::F1));
                c.clear(0, 0, 35, 99, console::attr("+w/r"));
                c.setCursorShape(console::CursorShape::Block);
                table.goBottom();
            });
    }
    // The registry is a fixture member, so the session must stop pointing at it before it is
    // destroyed.
    void TearDown() override { session->setScreens(nullptr); }

    common::ScreenRegistry screens;
    console::Console con{clock};
    core::WorkTable table{{core::WorkTable::Field::character(QStringLiteral("C"), 5)}};
    QStringList opened;
};

TEST_F(HelpKey, OpensTheListTheFieldNameChoosesAndPutsEverythingBack) {
    struct Case {
        const char16_t* field;
        bool date;
        const char16_t* list; // empty: nothing opens
    };
    // The list comes from the key at the end of the name, after a leading C, with case ignored. A
    // name not starting with C, one that does not end with a key, a date field or an empty name
    // opens nothing.
    const Case cases[] = {
        {u"CXPRODUCTO", false, u"PRODUCTO"},
        {u"CRUT", false, u"RUT"},
        {u"CENSAYO", false, u"ENSAYO"},
        {u"CXINSUMO", false, u"INSUMO"},
        {u"CXACTIVIDAD", false, u"CXACTIVIDAD"},
        {u"CCXDIFICULTAD", false, u"CXDIFICULTAD"},
        {u"cxproducto", false, u"PRODUCTO"},
        {u"NXBODEGA", false, u""},
        {u"XPRODUCTO", false, u""},   // does not begin with C
        {u"CXPRODUCTOS", false, u""}, // does not end with a key
        {u"CFECHAPRODUCTO", true, u""},
        {u"", false, u""},
    };
    // Five rows, so goTo(2) means something and the list's goBottom moves the table away from it.
    for (int i = 0; i < 5; ++i)
        table.append({{0, QString::number(i)}});
    bool boundRan = false;
    // A handler that must never run: F1 has to be unbound while the list runs and bound again
    // afterwards without being triggered.
    con.keyboard().setKey(key::F1, [&] { boundRan = true; });
    // Screen text, colour and cursor shape set before, compared after each call.
    con.write(3, 3, QStringLiteral("pantalla"), console::attr("w/b"));
    con.setCursorShape(console::CursorShape::Underline);
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.field).toStdString());
        opened.clear();
        table.goTo(2);
        common::ORVAN_HELP(con, *session, QString::fromUtf16(c.field), c.date, &table);
        EXPECT_EQ(opened.join(u','), QString::fromUtf16(c.list));
        EXPECT_EQ(con.text(3, 3, 8), QStringLiteral("pantalla"));
        EXPECT_EQ(con.attrAt(3, 3), console::attr("w/b"));
        EXPECT_EQ(con.cursorShape(), console::CursorShape::Underline);
        EXPECT_EQ(table.recNo(), 2);
        EXPECT_TRUE(con.keyboard().isBound(key::F1));
    }
    EXPECT_FALSE(boundRan);

    // A list not registered yet: F1 on its fields does nothing.
    screens.removeHelpList(QStringLiteral("ENSAYO"));
    opened.clear();
    common::ORVAN_HELP(con, *session, QStringLiteral("CENSAYO"), false);
    EXPECT_TRUE(opened.isEmpty());
    // BODEGA opened nothing above, and registering it is refused too.
    EXPECT_FALSE(
        screens.addHelpList(QStringLiteral("BODEGA"), [](console::Console&, common::Session&) {}));
}

// The whole path: F1 in a form's product field opens a registered search list, the code chosen
// there lands in the field; in a date field F1 does nothing.
TEST_F(HelpKey, ChoosingInTheListTypesTheCodeIntoTheField) {
    // A small product table in latin1, emptied and refilled so each run starts from the same three
    // rows.
    exec("create table if not exists demo_productos (codigo varchar(9) not null, "
         "nombre varchar(40) not null, primary key (codigo)) engine=InnoDB default charset=latin1");
    exec("delete from demo_productos");
    exec("insert into demo_productos values ('P10','PERNO 10'), ('P12','PERNO 12'), "
         "('T05','TUERCA 5')");
    // A real search list for PRODUCTO, over the demo table, ordered by name.
    screens.addHelpList(QStringLiteral("PRODUCTO"), [](console::Console& c, common::Session& s) {
        common::SearchListParams p;
        p.name = QStringLiteral("PRODUCTOS");
        p.fields = {{core::WorkTable::Field::character(QStringLiteral("CODIGO"), 9), QString()},
                    {core::WorkTable::Field::character(QStringLiteral("NOMBRE"), 40), QString()}};
        p.nameField = QStringLiteral("NOMBRE");
        p.codeField = QStringLiteral("CODIGO");
        p.columns = {{QStringLiteral("Código    Nombre"), 0,
                      [](const core::WorkTable::Record& r) -> QString {
                          return r.padded(QStringLiteral("CODIGO")) + u' ' +
                                 r.text(QStringLiteral("NOMBRE"));
                      }}};
        p.select = "select codigo, nombre from demo_productos ";
        p.nameColumn = "nombre";
        p.codeColumn = "codigo";
        p.order = "nombre";
        p.selecting = true;
        common::runSearchList(c, s, std::move(p));
    });
    // F1 goes through helpKey, which takes the field from the form the keyboard is in.
    con.keyboard().setKey(key::F1, [this] { common::helpKey(con, *session); });

    console::Form form(con);
    form.text(QStringLiteral("CXPRODUCTO"), 10, 5, QStringLiteral("Producto:"), QString(9, u' '));
    form.date(QStringLiteral("CFECHAPRODUCTO"), 11, 5, QStringLiteral("Fecha:"), QDate());
    console::KeyScript script(con);
    script.type(u"{F1}");
    script.check([&] {
        // The header appears, so the list is open, and F1 is unbound inside it.
        EXPECT_EQ(con.text(5, 27, 16), QStringLiteral("Código    Nombre"));
        EXPECT_FALSE(con.keyboard().isBound(key::F1));
    });
    // The F1 typed inside the list is unbound there; after the choice the form has moved on to the
    // date field.
    script.type(u"{F1}perno{Enter}{Down}{Left}");
    script.check([&] { // back in the form, the code typed and accepted
        EXPECT_EQ(con.text(10, 5, 9), QStringLiteral("Producto:"));
        EXPECT_EQ(con.keyboard().currentField(), QStringLiteral("CFECHAPRODUCTO"));
    });
    script.type(u"{F1}");
    // F1 on the date field opens nothing, so the header area stays blank.
    script.check([&] { EXPECT_EQ(con.text(5, 27, 16).trimmed(), QString()); });
    script.type(u"{Enter}");
    EXPECT_TRUE(form.run());
    EXPECT_TRUE(script.finished());
    // The chosen code P12 fills the field, padded to its width of 9.
    EXPECT_EQ(form.text(QStringLiteral("CXPRODUCTO")), QStringLiteral("P12      "));
}

// ---- help links -------------------------------------------------------------------------------

class HelpLinks : public testsupport::ScreenTest {
protected:
    // Saved rows carry this user code. Old rows are cleared, and the opener only records URLs and
    // reports success, so nothing is really opened.
    void SetUp() override {
        ScreenTest::SetUp();
        session->user.codUsuario = QStringLiteral("t_ayuda");
        clean();
        common::setOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }
    void TearDown() override {
        common::setOpener({});
        clean();
        ScreenTest::TearDown();
    }
    // The backslash makes the underscore literal in LIKE, so only screen names starting with
    // "t_scr" are removed.
    void clean() { exec("delete from sistemas.help_sistemas where cod_programa like 't\\_scr%'"); }
    // Rows written here carry user 'otro' and a past day, so rows saved by the code show up apart
    // as "t_ayuda|hoy".
    void addLink(const QString& screen, const QString& part, const QString& link) {
        exec(sql::Sql("insert into sistemas.help_sistemas (cod_programa, sub_programa, "
                      "link_docum, fecha, usuario) values (")
             << sql::text(screen) << "," << sql::text(part) << "," << sql::text(link)
             << ",'2020-01-01','otro')");
    }
    // The rows of a screen: "part|link|user|saved today".
    QStringList rows(const QString& screen) {
        // The fecha=curdate() column comes back as a boolean and is shown as "hoy" or "antes".
        QStringList out;
        for (const auto& r :
             sql::SQL_SELECTARR(*session, sql::Sql("select sub_programa, link_docum, usuario, "
                                                   "fecha=curdate() from sistemas.help_sistemas "
                                                   "where cod_programa=")
                                              << sql::text(screen) << " order by sub_programa"))
            out << QStringList{r[0].trimmed(), r[1].trimmed(), r[2].trimmed(),
                               r[3].toBool() ? QStringLiteral("hoy") : QStringLiteral("antes")}
                       .join(u'|');
        return out;
    }
    // A named control of the modal window now open, or null when none is.
    template <class T> static T* control(const char* name) {
        QWidget* w = QApplication::activeModalWidget();
        return w ? w->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }

    QList<QUrl> opened;
};

TEST_F(HelpLinks, ViewingWithoutALinkSaysSo) {
    EXPECT_FALSE(common::HELP_SISTEMAS_VER(*session, QStringLiteral("t_scr_nada")));
    EXPECT_EQ(ui.texts(QStringLiteral("msgInfo2")),
              QStringList{QStringLiteral("No existe ayuda para este programa")});
    EXPECT_TRUE(opened.isEmpty());
}

// Both files exist, but only the document is opened; the script is refused like a missing file,
// ftp, javascript or an https link without a host.
TEST_F(HelpLinks, OnlyWebAddressesAndExistingDocumentsAreOpened) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString manual = dir.filePath(QStringLiteral("manual.pdf"));
    const QString installer = dir.filePath(QStringLiteral("instalar.sh"));
    for (const QString& f : {manual, installer}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    struct Case {
        QString link;
        QUrl expected; // empty: refused
    };
    const Case cases[] = {
        {QStringLiteral("https://manual.example/orvan/clientes.html"),
         QUrl(QStringLiteral("https://manual.example/orvan/clientes.html"))},
        {QStringLiteral("http://intranet/ayuda?p=1"),
         QUrl(QStringLiteral("http://intranet/ayuda?p=1"))},
        {manual, QUrl::fromLocalFile(manual)},
        {QUrl::fromLocalFile(manual).toString(), QUrl::fromLocalFile(manual)},
        {dir.filePath(QStringLiteral("no_existe.pdf")), QUrl()},
        {installer, QUrl()},
        {QStringLiteral("ftp://servidor/manual.pdf"), QUrl()},
        {QStringLiteral("javascript:alert(1)"), QUrl()},
        {QStringLiteral("https:///sin-servidor"), QUrl()},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        // Each case gets its own screen name, so lookups never see another case's row.
        const QString screen = QStringLiteral("t_scr_ver") + QString::number(++n);
        addLink(screen, QString(), c.link);
        opened.clear();
        ui.clear();
        const bool result = common::HELP_SISTEMAS_VER(*session, screen);
        EXPECT_EQ(result, !c.expected.isEmpty());
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(opened.isEmpty());
            EXPECT_EQ(ui.texts(QStringLiteral("msgInfo2")),
                      QStringList{QStringLiteral("No se puede abrir link de ayuda: ") + c.link});
        } else {
            EXPECT_EQ(opened, QList<QUrl>{c.expected});
            // A link that opens shows no message at all.
            EXPECT_TRUE(ui.messages.empty());
        }
    }
}

TEST_F(HelpLinks, ConfiguringPrefillsTheLinkAndSavingTwiceKeepsOneRow) {
    const QString screen = QStringLiteral("t_scr_clientes");
    addLink(screen, QString(), QStringLiteral("http://viejo/manual"));
    addLink(screen, QStringLiteral("otra"), QStringLiteral("http://otra/parte"));
    // Runs once the window is up: fixed title and size, the screen name read-only, an empty part,
    // and the stored link filled in.
    script.check([&] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Link de ayuda"));
        EXPECT_EQ(w->size(), QSize(800, 350));
        EXPECT_EQ(control<QLineEdit>("txt_programa")->text(), screen);
        EXPECT_TRUE(control<QLineEdit>("txt_programa")->isReadOnly());
        EXPECT_EQ(control<QLineEdit>("txt_subPrograma")->text(), QString());
        EXPECT_EQ(control<QPlainTextEdit>("txt_link")->toPlainText(),
                  QStringLiteral("http://viejo/manual"));
    });
    // The typed link has surrounding spaces, a quote and a backslash; it is saved trimmed with the
    // quote and backslash kept.
    script.type(u"{set:txt_link=  http://nuevo/o'brien\\manual  }{click:btn_grabar}");
    EXPECT_TRUE(common::HELP_SISTEMAS_CFG(*session, screen));
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(ui.texts(QStringLiteral("msgInfo2")),
              (QStringList{QStringLiteral("Link de ayuda para este programa ya existe"),
                           QStringLiteral("Link grabado OK")}));
    // The row without a part is overwritten with the new link, user and day; the other part's row
    // is untouched.
    EXPECT_EQ(rows(screen),
              (QStringList{QStringLiteral("|http://nuevo/o'brien\\manual|t_ayuda|hoy"),
                           QStringLiteral("otra|http://otra/parte|otro|antes")}));

    // A part without a link: saved, then saved again over the same row.
    const QString part = QStringLiteral("detalle");
    // Saving a part twice updates its one row instead of adding a second.
    for (const char16_t* link : {u"http://primero", u"http://segundo"}) {
        script.type(QString(u"{set:txt_link=" + QString::fromUtf16(link) + u"}{click:btn_grabar}"));
        EXPECT_TRUE(common::HELP_SISTEMAS_CFG(*session, screen, part));
    }
    EXPECT_EQ(rows(screen).filter(QStringLiteral("detalle|")),
              QStringList{QStringLiteral("detalle|http://segundo|t_ayuda|hoy")});
}

TEST_F(HelpLinks, ARefusedSaveKeepsTheWindowOpen) {
    ui.clear();
    // An empty screen name is refused before any window opens.
    EXPECT_FALSE(common::HELP_SISTEMAS_CFG(*session, QString()));
    EXPECT_EQ(ui.texts(QStringLiteral("msgInfo2")),
              QStringList{QStringLiteral("ERROR: Nombre de programa nulo")});

    ui.clear();
    const QString tooLong = QStringLiteral("http://x/") + QString(250, u'a');
    script.type(QString(u"{set:txt_link=" + tooLong + u"}{click:btn_grabar}"));
    script.check([&] {
        EXPECT_NE(QApplication::activeModalWidget(), nullptr);
        // Asked in the window, the refusal is a window box.
        EXPECT_EQ(
            ui.lines(core::Surface::Window).filter(QStringLiteral("msgBox: ")),
            QStringList{QStringLiteral("msgBox: Link: admite hasta 250 caracteres (tiene 259)")});
        EXPECT_EQ(ui.texts(QStringLiteral("msgInfo2")),
                  QStringList{QStringLiteral("ERROR: No se pudo grabar link")});
    });
    // Nor a character the table cannot store.
    script.type(u"{set:txt_link=http://x/\u2500}{click:btn_grabar}");
    script.check([&] {
        // ui was not cleared, so the second box of this window is this refusal.
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")).value(1),
                  QStringLiteral("Link: el carácter \"\u2500\" no se puede guardar"));
    });
    // Salir closes without saving: false, and no row for the screen.
    script.type(u"{click:btn_salir}");
    EXPECT_FALSE(common::HELP_SISTEMAS_CFG(*session, QStringLiteral("t_scr_largo")));
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(rows(QStringLiteral("t_scr_largo")).isEmpty());
}

// Text screens and windows with a help link answer Ctrl+F6 and Alt+F6 themselves; a window
// without one says there is none and leaves Alt+F6 alone.
TEST_F(HelpLinks, ScreensWithAHelpLinkBindTheHelpKeys) {
    addLink(QStringLiteral("t_scr_texto"), QString(), QStringLiteral("http://ayuda/texto"));
    {
        // The keys are bound only while this object lives; the 'x' read next shows that Ctrl+F6
        // was consumed.
        const common::HelpKeys keys(con, *session, QStringLiteral("t_scr_texto"));
        script.type(u"{Ctrl+F6}x");
        EXPECT_EQ(con.inkey(), 'x');
    }
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("http://ayuda/texto"))});
    EXPECT_FALSE(con.keyboard().isBound(console::key::CtrlF6));

    // A modal window with a Salir button that accepts it, bound to the help keys only when asked.
    auto openWindow = [&](bool withHelp) {
        window::KitDialog dialog(QStringLiteral("frm_prueba"), QStringLiteral("Prueba"),
                                 QSize(300, 200), true);
        auto* quit = new QPushButton(QStringLiteral("Salir"), &dialog);
        quit->setObjectName(QStringLiteral("btn_salir"));
        QObject::connect(quit, &QPushButton::clicked, &dialog, &QDialog::accept);
        if (withHelp) common::bindHelpKeys(dialog, *session, QStringLiteral("t_scr_ventana"));
        dialog.exec();
    };
    // Alt+F6 opens the link window over the screen's window: the first Salir closes it.
    script.type(u"{Ctrl+F6}{Alt+F6}{click:btn_salir}{click:btn_salir}");
    openWindow(true);
    EXPECT_EQ(ui.texts(QStringLiteral("msgInfo2")),
              QStringList{QStringLiteral("No existe ayuda para este programa")});
    // Unbound, Ctrl+F6 gets the generic answer, and Alt+F6 opens nothing, so a single Salir closes
    // the window.
    script.type(u"{Ctrl+F6}{Alt+F6}{click:btn_salir}");
    openWindow(false);
    EXPECT_EQ(ui.texts(QStringLiteral("infoBox")),
              QStringList{QStringLiteral("Ayuda no definida")});
    EXPECT_TRUE(script.finished());
}

} // namespace
