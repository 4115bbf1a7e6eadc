/*
 * Drives the product list and the product-code generator through a scripted console. Each test
 * queues keystrokes with script.type and places checks between them with script.check, then calls
 * the screen entry point, which consumes the script. Results are read from screen text at fixed
 * rows and columns, from the keys the list leaves in the keyboard buffer, from prodvtas rows, and
 * from the dialogs recorded in ui. The fixture loads the demo rows and gives the session its own
 * ScreenRegistry, so a test can swap classification pickers for lambdas before the screens ask for
 * them.
 */
#include "common/console/keys.h"
#include "common/screens/entries.h"
#include "products/screens/product_form.h"
#include "products/screens/products_screen.h"
#include "support/screen_test.h"

#include <deque>
#include <map>
#include <string>

using namespace products;
using sql::Sql;

namespace {

// The product screens on the demo company's rows: product 101010110 in its base variant and the
// variant A01, both active.
class ProductScreens : public testsupport::ScreenTest {
protected:
    // The registry is attached after the demo rows load so the pickers a test adds are the ones
    // the screens look up; TearDown detaches it first so the session keeps no pointer to this
    // fixture member.
    void SetUp() override {
        ScreenTest::SetUp();
        testsupport::loadDemoRows();
        session->user.codUsuario = QStringLiteral("demo");
        session->setScreens(&screens);
    }
    void TearDown() override {
        session->setScreens(nullptr);
        ScreenTest::TearDown();
    }

    // The key codes the list left in the keyboard buffer.
    QList<int> handedBack() {
        // Reads until the buffer is empty, so a later call sees only keys queued after this one.
        QList<int> keys;
        while (con.keyboard().hasKey())
            keys << con.inkey(0, console::Bindings::Ignore);
        return keys;
    }
    static QList<int> keysOf(std::initializer_list<const char*> fields) {
        // Builds the keys the list is expected to type back: Home, then each field's characters
        // followed by Enter, e.g. {"101010110","A01"} gives Home, nine digits, Enter, A, 0, 1,
        // Enter.
        QList<int> keys{console::key::Home};
        for (const char* f : fields) {
            for (const QChar c : QString::fromLatin1(f))
                keys << c.unicode();
            keys << console::key::Enter;
        }
        return keys;
    }
    // The code and formula code of the rows the list shows.
    QStringList listed() {
        QStringList rows;
        // Reads rows 7 to 25 at column 28, 13 wide, enough for "101010110 A01" (nine digits, a
        // space, three formula characters); blank rows are skipped so only shown keys are
        // returned.
        for (int r = 7; r <= 25; ++r)
            if (const QString c = con.text(r, 28, 13).trimmed(); !c.isEmpty()) rows << c;
        return rows;
    }
    // Meant for single-value queries such as count(*).
    qint64 count(const sql::Sql& q) { return db().run(q).value(1).toInt(); }

    // Pickers added here replace the default screens for the current test only.
    common::ScreenRegistry screens;
};

TEST_F(ProductScreens, TheActiveOnlyFilterAppliesFromTheNextSearch) {
    // A01 is made inactive first, so the initial search hides it; F12 then shows the star at row
    // 4, column 97 without redrawing, and only the next F9 search lists both keys.
    exec("update prodvtas set l_activo=0 where codi_form='A01'");
    script.type(u"LADRILLO{Enter}");
    script.check([&] {
        EXPECT_EQ(listed(), QStringList{QStringLiteral("101010110")});
        EXPECT_EQ(con.text(5, 28, 70).trimmed(),
                  QStringLiteral("Código    Frm Descripción                                        Std"));
    });
    script.type(u"{F12}");
    script.check([&] {
        EXPECT_EQ(listed(), QStringList{QStringLiteral("101010110")});
        EXPECT_EQ(con.text(4, 97, 1), QStringLiteral("*"));
    });
    script.type(u"{F9}");
    script.check([&] {
        EXPECT_EQ(listed(),
                  (QStringList{QStringLiteral("101010110"), QStringLiteral("101010110 A01")}));
    });
    // Alt+F12 asks before switching the stock control of the highlighted key only.
    script.type(u"{Alt+F12}N{Alt+F12}S");
    // The declined first prompt changes nothing; the accepted second leaves A01 as the only row
    // with stock control.
    script.check([&] {
        EXPECT_EQ(count("select count(*) from prodvtas where l_ctrl_stk"), 1);
        EXPECT_EQ(count("select count(*) from prodvtas where l_ctrl_stk and codi_form='A01'"), 1);
    });
    script.type(u"{Esc}");
    // Runs after the whole script is queued; finished() confirms every keystroke up to the closing
    // Esc was consumed.
    ORVAN_PRODUCTOS(con, *session);
    EXPECT_TRUE(script.finished());
}

TEST_F(ProductScreens, SelectionHandsBackTheKeyIntoOneFieldOrTwo) {
    struct Case {
        bool twoFields;
        QList<int> keys;
    } cases[] = {{true, keysOf({"101010110", "A01"})}, {false, keysOf({"101010110A01"})}};
    for (const Case& c : cases) {
        // Code order puts the variant A01 second.
        script.type(u"LADRILLO{Enter}{F5}{Down}{Left}");
        // Down lands on A01; with twoFields the key comes back as code and formula, each ended by
        // Enter, otherwise as one joined string.
        ORVAN_PRODUCTOS(con, *session, true, c.twoFields);
        // Streaming the flag names the failing case in the message.
        EXPECT_EQ(handedBack(), c.keys) << c.twoFields;
    }
    EXPECT_TRUE(script.finished());
}

TEST_F(ProductScreens, ANewProductTakesItsCodeFromThePickersAndIsAnnouncedAfterItsWrite) {
    // The classification pickers as they hand back their composed codes.
    QStringList asked;
    // Each fake logs that it was asked and returns its code only when called for selection with
    // give-back, otherwise an empty code.
    auto picker = [&](const char* code) {
        return [&asked, code](console::Console&, common::Session&, bool selection, bool giveBack,
                              int, const std::function<void()>&) {
            asked << QString::fromLatin1(code);
            return selection && giveBack ? QString::fromLatin1(code) : QString();
        };
    };
    screens.add(entries::ORVAN_FAMILIAS, picker("10101"));
    screens.add(entries::ORVAN_FORMATOS, picker("01"));
    screens.add(entries::ORVAN_EMBALAJES, picker("11"));
    ui.answers = {false}; // no mail
    script.type(u"{Ins}");
    script.check([&] {
        // The code is the three picks joined: 10101 + 01 + 11 gives 101010111.
        EXPECT_EQ(con.text(6, 24, 17), QStringLiteral("Codigo: 101010111"));
        EXPECT_EQ(con.text(4, 56, 9), QStringLiteral("<Agregar>"));
    });
    script.type(u"Ladrillo nuevo{Enter}Base{Enter}UN{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"
                u"{Enter}{Enter}Nota{Ctrl+W}S");
    // Ctrl+W then S saves; the base variant is stored with a blank three-character formula code,
    // active, with the typed note and description.
    script.check([&] {
        EXPECT_EQ(count("select count(*) from prodvtas where codi_prod='101010111' and "
                        "codi_form=space(3) and l_activo and observ='Nota' and "
                        "desc_form='Base'"),
                  1);
    });
    // The same code again: refused by the key, and still one row.
    script.type(u"{Ins}Otro{Enter}Base{Enter}UN{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"
                u"{Enter}{Enter}{Ctrl+W}S{Esc}");
    ORVAN_PRODUCTOS(con, *session);
    EXPECT_TRUE(script.finished());
    // The pickers are asked in full on both Ins, so the duplicate shows up only once a complete
    // code has been composed.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("10101"), QStringLiteral("01"),
                                  QStringLiteral("11"), QStringLiteral("10101"),
                                  QStringLiteral("01"), QStringLiteral("11")}));
    // Only the first save asks about mail; the refused second save never reaches the question.
    EXPECT_EQ(ui.texts(QStringLiteral("confirm")),
              QStringList{QStringLiteral("Desea enviar mail anunciando nuevo producto")});
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")), QStringList{QStringLiteral("Código ya existe")});
    EXPECT_EQ(count("select count(*) from prodvtas where codi_prod='101010111'"), 1);
}

TEST_F(ProductScreens, TheCodeFollowsTheFormatKindAndTheFamilysState) {
    // Family K (finished) uses meshes in subfamily 01; family P (in process) formats; family Z
    // says neither.
    exec("insert into familias (codi_familia, codi_subfamilia, tipo_estado, tipo_formato) values "
         "('K','00','T',''),('K','01','','M'),('P','00','P',''),('P','01','','F'),"
         "('Z','00','T',''),('Z','01','','')");
    // What each picker hands back, in the order it is asked.
    std::map<std::string, std::deque<std::string>> given;
    QStringList asked;
    const std::pair<const entries::ClassificationList*, const char*> lists[] = {
        {&entries::ORVAN_FAMILIAS, "familias"}, {&entries::ORVAN_FORMATOS, "formatos"},
        {&entries::ORVAN_MALLAS, "mallas"},     {&entries::ORVAN_PROCESOS, "procesos"},
        {&entries::ORVAN_EMBALAJES, "embalajes"}};
    // Every list gets one fake that logs its name and pops the next queued answer; a missing or
    // used-up queue returns an empty code, which ends generation with an empty result.
    for (const auto& [entry, name] : lists)
        screens.add(*entry, [&given, &asked, list = std::string(name)](
                                console::Console&, common::Session&, bool, bool, int,
                                const std::function<void()>&) {
            asked << QString::fromStdString(list);
            auto& queue = given[list];
            if (queue.empty()) return QString();
            const QString code = QString::fromStdString(queue.front());
            queue.pop_front();
            return code;
        });
    struct Case {
        std::map<std::string, std::deque<std::string>> picks;
        const char* code;
        const char* asked;
        // Left null when no msgBox is expected.
        const char* message = nullptr;
    } cases[] = {
        {{{"familias", {"K0101"}}, {"mallas", {"A", "B"}}, {"embalajes", {"11"}}},
         "K0101AB11",
         "familias mallas mallas embalajes"},
        {{{"familias", {"P0101"}}, {"formatos", {"01"}}, {"procesos", {"1"}}},
         "P01010110",
         "familias formatos procesos"},
        {{{"familias", {"Z0101"}}},
         "",
         "familias",
         "ERROR: Debe definir si familia usa Formatos o Mallas"},
        {{{"familias", {"10101"}}}, "", "familias formatos"}, // Esc in the formats
    };
    // Each case replaces the queues and clears the log and dialogs, so nothing carries over; e.g.
    // K0101 with meshes A and B and packaging 11 composes K0101AB11, asking for meshes twice and
    // never for formats.
    for (Case& c : cases) {
        given = c.picks;
        asked.clear();
        ui.clear();
        EXPECT_EQ(GENCODIGOPRODUCTO(con, *session), QString::fromLatin1(c.code)) << c.code;
        EXPECT_EQ(asked.join(u' '), QString::fromLatin1(c.asked)) << c.code;
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
                  c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{})
            << c.code;
    }
}

TEST_F(ProductScreens, TheCostCopyKeyIsNotOffered) {
    // Ctrl+F11 gets only an info message.
    script.type(u"{Ctrl+F11}{Esc}");
    ORVAN_PRODUCTOS(con, *session);
    EXPECT_EQ(ui.texts(QStringLiteral("msgInfo2")),
              QStringList{QStringLiteral("OPCION NO DISPONIBLE")});
}

} // namespace
