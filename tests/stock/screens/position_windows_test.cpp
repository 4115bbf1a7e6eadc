/*
 * Drives the product-position windows with queued UI scripts against a database where warehouse
 * Central records positions and the brick already sits at B 7. Each test queues typed, clicked and
 * menu steps with script.type and assertions with script.check. The final call then opens the
 * window, and the queued steps play inside it in order. script.finished confirms that every step
 * was used. The helpers read whichever window is active, so checks see the dialog that is on top.
 * The tests cover adding a position, the shared-position warning, a duplicate, a second opening
 * and moving another item out of a position.
 */
#include "common/screens/entries.h"
#include "common/screens/screen_registry.h"
#include "common/window/grid.h"
#include "common/window/script_driver.h"
#include "stock/screens/position_windows.h"
#include "stock/screens/register.h"
#include "support/screen_test.h"

using namespace stock;
using sql::Sql;

namespace {

// Warehouse 1 "Central" records positions; the brick already lies in B 7 there.
class PositionWindows : public testsupport::ScreenTest {
protected:
    // Every table the windows read or write is cleared before the inserts, so rows from other
    // tests cannot change the grids or the counts. Only warehouse 1 has l_posiciones set.
    void SetUp() override {
        ScreenTest::SetUp();
        stock::registerScreens(screens);
        session->setScreens(&screens);
        session->user.codEmpresa = testsupport::scratchCompany().code;
        session->user.codUsuario = QStringLiteral("ana");
        for (const char* t : {"bodegas", "stock_bodegas", "prodvtas", "prodcmp",
                              "posicion_productos", "posicion_log", "posicion_observ"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        exec("insert into bodegas (numero_bod, nombre_bod, l_activo, l_posiciones) values "
             "(1,'Central',1,1),(2,'Planta',1,0)");
        exec("insert into prodcmp (codi_prod, desc_prod, unid_med) values "
             "('101000001','ARCILLA','KG')");
        exec("insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med) values "
             "('LAD000001','001','LADRILLO ROJO','UN')");
        // The brick's position is inserted directly rather than through the window, so the log
        // counts below only see the clay's additions.
        exec("insert into posicion_productos values ('P','LAD000001','001',1,'B 7')");
    }
    // Looks up the widget in whatever window is active at that moment, so one helper reaches both
    // the add dialog and the list. It yields null when no window is active.
    template <class T> static T* child(const char* name) {
        QWidget* w = window::script::activeWindow();
        return w ? w->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    static QStringList column(const char* grid, const char* heading) {
        QStringList out;
        auto* g = child<window::Grid>(grid);
        // A missing grid yields a one-entry list that matches no expected column, so the check
        // fails with a readable value instead of crashing.
        if (!g) return {QStringLiteral("no grid")};
        const int c = g->columnOf(QString::fromUtf8(heading));
        for (int r = 0; r < g->rowCount(); ++r)
            out << g->displayText(r, c).trimmed();
        return out;
    }
    qint64 count(const Sql& q) { return db().run(q).value(1).toInt(); }

    common::ScreenRegistry screens;
};

TEST_F(PositionWindows, AddsPositionsWarnsOfSharedOnesAndRefusesTheSameTwice) {
    // Opened from the inputs list for the clay: found at once, the add dialog on top.
    script.type(u"{set:cmb_bodega=Central}{set:txt_letras=B}{set:txt_numero=7}");
    // The add dialog is on top of the list already searched for the clay. grd_otros shows the
    // other item stored at that same position, which is the brick from SetUp.
    script.check([&] {
        EXPECT_EQ(window::script::activeWindow()->windowTitle(),
                  QStringLiteral("Agregar Posición de Producto"));
        EXPECT_EQ(column("grd_otros", "Código"), QStringList{QStringLiteral("LAD000001")});
        EXPECT_TRUE(ui.texts(QStringLiteral("msgInfo2"))
                        .contains(QStringLiteral(
                            "ADVERTENCIA: Existen otros produtos/insumos en esta posición")));
        // Clearing the recorded messages makes the next check see only what the save produced.
        ui.clear();
    });
    script.type(u"{click:btn_grabar}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("msgInfo2")),
                  QStringList{QStringLiteral("Agregado correctamente")});
        EXPECT_EQ(column("grd_posiciones", "Posición"), QStringList{QStringLiteral("B 7")});
        EXPECT_EQ(column("grd_log", "*"), QStringList{QStringLiteral("+")});
        ui.clear();
    });
    // The same position again is refused; BC7 is another one.
    script.type(u"{menu:grd_items:Agregar Posición}{set:cmb_bodega=Central}{set:txt_letras=B}"
                u"{set:txt_numero=7}{click:btn_grabar}");
    // This is the same warehouse, letters and number as the position just saved, so the save is
    // stopped.
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("stopBox")),
                  QStringList{QStringLiteral("Ya existe posición")});
    });
    // Letters "B" with number 7 display as "B 7", while "BC" with 7 display as "BC7". This save is
    // therefore a distinct position and is accepted.
    script.type(u"{set:txt_letras=BC}{click:btn_grabar}");
    script.check([&] {
        EXPECT_EQ(column("grd_posiciones", "Posición"),
                  (QStringList{QStringLiteral("B 7"), QStringLiteral("BC7")}));
        EXPECT_EQ(count("select count(*) from posicion_productos where codi_producto='101000001'"),
                  2);
        // Two additions of the clay give two 'A' rows in the log.
        EXPECT_EQ(count("select count(*) from posicion_log where accion='A'"), 2);
        // A second opening is refused.
        POSICIONPRODUCTOS(con, *session);
        EXPECT_EQ(ui.texts(QStringLiteral("infoBox")),
                  QStringList{QStringLiteral("Ya se encuentra abierta la aplicación")});
    });
    // By position: the brick and the clay share B 7.
    script.type(u"{set:txt_codigo=}{set:cmb_tipo=TODOS}{set:cmb_bodega=Central}"
                u"{set:cmb_posicion=B 7}");
    script.check([&] {
        EXPECT_EQ(column("grd_items", "Código"),
                  (QStringList{QStringLiteral("101000001"), QStringLiteral("LAD000001")}));
    });
    script.type(u"{click:btn_salir}");
    // Opens the position list for the input 101000001. Only now do the steps queued above run
    // against the windows it opens.
    common::openScreen(con, *session, entries::POSICIONPRODUCTOS, QStringLiteral("I"),
                       QStringLiteral("101000001"), QString(), 0, true);
    EXPECT_TRUE(script.finished());
}

TEST_F(PositionWindows, AReassignmentMovesTheOtherItemOut) {
    // The clay now shares B 7 with the brick, so the clay's add dialog lists the brick once that
    // position is typed.
    exec("insert into posicion_productos values ('I','101000001','',1,'B 7')");
    script.type(u"{set:txt_letras=B}{set:txt_numero=7}{select:grd_otros:1}"
                u"{menu:grd_otros:Reasignar Posición}");
    // The reassignment opens a second window on top of the add dialog.
    script.check([&] { EXPECT_EQ(window::script::openWindows().size(), 2); });
    script.type(u"{set:txt_letras=C}{set:txt_numero=2}{click:btn_grabar}");
    script.check([&] {
        EXPECT_TRUE(
            ui.texts(QStringLiteral("msgInfo2")).contains(QStringLiteral("Posición reasignada")));
        EXPECT_EQ(column("grd_otros", "Código"), QStringList());
        EXPECT_EQ(count("select count(*) from posicion_productos where codi_producto='LAD000001' "
                        "and posicion='C 2'"),
                  1);
        EXPECT_EQ(count("select count(*) from posicion_productos where codi_producto='LAD000001' "
                        "and posicion='B 7'"),
                  0);
        // The single reassignment writes two log rows for the brick.
        EXPECT_EQ(count("select count(*) from posicion_log where codi_producto='LAD000001'"), 2);
    });
    script.type(u"{click:btn_salir}");
    // Leaving the add dialog with Salir, without saving a position for the clay itself, makes this
    // call return false.
    EXPECT_FALSE(AGREGARPOSICION(*session, QStringLiteral("I"), QStringLiteral("101000001"),
                                 QString(), QStringLiteral("ARCILLA"), 1));
    EXPECT_TRUE(script.finished());
}

} // namespace
