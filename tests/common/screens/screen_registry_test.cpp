/*
 * Checks how screens find one another through a common::ScreenRegistry handed to the session.
 * openScreen passes typed arguments to a registered entry and returns its answer, and runScreen
 * starts a screen by its menu name. A missing entry, or a session with no registry, gives the
 * not-available notice and an empty answer instead. The last test registers every subsystem's
 * screens together, to show their one-copy window names do not collide and that addWindow refuses
 * a repeated or empty name.
 */
#include "common/console/console.h"
#include "common/screens/entries.h"
#include "common/screens/register.h"
#include "common/screens/screen_registry.h"
#include "customers/screens/register.h"
#include "lab/screens/register.h"
#include "production/screens/register.h"
#include "products/screens/register.h"
#include "stock/screens/register.h"
#include "support/db_fixture.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Screens reach each other by entry: with its arguments and its answer once it is registered,
// with the one-second notice and an empty answer while it is not.
class Registry : public ::testing::Test {
protected:
    QStringList notices() const { return ui.texts(QStringLiteral("msgInfo2")); }

    core::ManualClock clock;
    testsupport::RecordingUi ui;
    common::Session session{core::Settings(), ui, clock};
    console::Console con{clock};
    // A fresh registry per test, since gtest builds a new fixture for each; nothing is registered
    // until a test adds it.
    common::ScreenRegistry screens;
};

TEST_F(Registry, AnEntryGetsItsArgumentsAndAnswersOnceRegistered) {
    // The session finds entries only through this pointer, and it is set before the first
    // openScreen, so the false below comes from the missing entry and not from a missing registry.
    session.setScreens(&screens);
    const QStringList notBuilt{QStringLiteral("OPCION NO DISPONIBLE")};
    EXPECT_FALSE(common::openScreen(con, session, entries::CONFIGINSUMO, QStringLiteral("X"),
                                    QString(), QString(), false, QString(), false));
    EXPECT_EQ(notices(), notBuilt);

    QString seen;
    screens.add(entries::CONFIGINSUMO, [&](console::Console&, common::Session&, const QString& code,
                                           const QString& description, const QString& unit,
                                           bool style, const QString& suffix, bool group) {
        // Folds every argument into one string so a single comparison checks their order and
        // values: code X, Arcilla, KG and (copia), then S for style true and N for group false.
        seen = QStringList{code, description, unit, suffix}.join(u'|') + (style ? u'S' : u'N') +
               (group ? u'S' : u'N');
        return true;
    });
    EXPECT_TRUE(common::openScreen(con, session, entries::CONFIGINSUMO, QStringLiteral("X"),
                                   QStringLiteral("Arcilla"), QStringLiteral("KG"), true,
                                   QStringLiteral("(copia)"), false));
    EXPECT_EQ(seen, QStringLiteral("X|Arcilla|KG|(copia)SN"));
    EXPECT_EQ(notices(), notBuilt); // no second notice
}

TEST_F(Registry, MenusStartScreensByNameWithTheirMenuArguments) {
    QStringList started;
    // An entry without arguments is its own menu start; one with arguments needs its own.
    screens.add(entries::ORVAN_USUARIOS,
                [&](console::Console&, common::Session&) { started << QStringLiteral("users"); });
    screens.add(entries::ORVAN_INSUMOS, [&](console::Console&, common::Session&, bool selection) {
        started << (selection ? QStringLiteral("inputs:select") : QStringLiteral("inputs"));
    });
    session.setScreens(&screens);
    // ORVAN_USUARIOS starts by name because its handler takes no extra arguments; ORVAN_INSUMOS
    // needs a bool and has no menu start yet, so it only gives the single notice checked below.
    common::runScreen(con, session, QStringLiteral("ORVAN_USUARIOS"));
    common::runScreen(con, session, QStringLiteral("ORVAN_INSUMOS"));
    EXPECT_EQ(started, QStringList{QStringLiteral("users")});
    EXPECT_EQ(notices(), QStringList{QStringLiteral("OPCION NO DISPONIBLE")});

    screens.addMenu(
        QLatin1String(entries::ORVAN_INSUMOS.name),
        [&](console::Console&, common::Session&) { started << QStringLiteral("menu"); });
    common::runScreen(con, session, QStringLiteral("ORVAN_INSUMOS"));
    // After addMenu the name runs the menu lambda, yet openScreen still reaches the handler with
    // its argument, so started ends as users, menu, inputs:select.
    common::openScreen(con, session, entries::ORVAN_INSUMOS, true);
    EXPECT_EQ(started, (QStringList{QStringLiteral("users"), QStringLiteral("menu"),
                                    QStringLiteral("inputs:select")}));

    // Without a registry every screen counts as not built.
    session.setScreens(nullptr);
    ui.clear();
    common::runScreen(con, session, QStringLiteral("ORVAN_USUARIOS"));
    common::openScreen(con, session, entries::ORVAN_INSUMOS, false);
    EXPECT_EQ(notices(), QStringList(2, QStringLiteral("OPCION NO DISPONIBLE")));
}

// Every subsystem names its one-copy windows as it registers; two windows with one name would
// answer for each other ("already open"), so the second is refused.
TEST_F(Registry, EachWindowHasANameOfItsOwn) {
    // A throw here would mean two subsystems registered the same window name, or an empty one.
    EXPECT_NO_THROW({
        common::registerScreens(screens);
        products::registerScreens(screens);
        stock::registerScreens(screens);
        lab::registerScreens(screens);
        customers::registerScreens(screens);
        production::registerScreens(screens);
    });
    const QStringList named{QStringLiteral("frm_informeInventarios"),
                            QStringLiteral("frm_informeStock"), QStringLiteral("frm_procesoVales"),
                            QStringLiteral("frmProceso")};
    for (const QString& name : named)
        EXPECT_TRUE(screens.hasWindow(name)) << name.toStdString();
    EXPECT_THROW(screens.addWindow(QStringLiteral("frm_informeStock")), std::logic_error);
    // An empty name is refused like a repeated one.
    EXPECT_THROW(screens.addWindow(QString()), std::logic_error);
    screens.addWindow(QStringLiteral("frm_nueva"));
    EXPECT_TRUE(screens.hasWindow(QStringLiteral("frm_nueva")));
}

} // namespace
