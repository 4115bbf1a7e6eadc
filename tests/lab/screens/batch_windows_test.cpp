/*
 * Drives the laboratory's batch windows through a script of typed commands and checks. The steps
 * are queued first and played once openScreen opens the batch screen; finished() then confirms
 * every step ran. The fixture registers the laboratory screens, empties the tables the windows
 * touch and seeds one input with stock, two batch warehouses, two tests and two logins. The
 * helpers read the active window's title, its named widgets and its grid columns, and counts from
 * the database.
 */
#include "common/screens/entries.h"
#include "common/screens/screen_registry.h"
#include "common/window/grid.h"
#include "common/window/script_driver.h"
#include "lab/screens/batch_windows.h"
#include "lab/screens/register.h"
#include "support/screen_test.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace lab;
using sql::Sql;

namespace {

// Batch warehouses 50 "Quilor Norte" and 51 "Quilor Sur"; input I1 (test VIS, one measurement)
// holds 1000 in 50. Login lab1 may see the laboratory, visita may not.
class BatchWindows : public testsupport::ScreenTest {
protected:
    // Both the registry and the session hold the screens; openScreen finds PROCESOLOTES through
    // them.
    void SetUp() override {
        ScreenTest::SetUp();
        lab::registerScreens(screens);
        session->setScreens(&screens);
        session->user.codEmpresa = testsupport::scratchCompany().code;
        session->user.codUsuario = QStringLiteral("lab1");
        // Every touched table is emptied first, so grids and counts below hold only the rows
        // seeded here.
        for (const char* t : {"bodegas", "prodcmp", "prodvtas", "stock_bodegas", "mov_stock",
                              "formulas", "formulas_log", "ensayos_configuracion",
                              "ensayos_ingresos", "ensayos_traspaso_cab", "ensayos_traspaso_itm",
                              "usuarios", "nombre_accesos"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        // The permission must exist and be active for lab1's flag to grant access; visita's 0 is
        // what the second test relies on.
        exec("insert into nombre_accesos (cod_acceso, l_activo) values ('acc_ver_ensayos',1)");
        exec("insert into usuarios (usuario, acc_ver_ensayos) values ('lab1',1),('visita',0)");
        exec("insert into bodegas (numero_bod, nombre_bod, l_activo, categoria) values "
             "(1,'Central',1,''),(50,'Quilor Norte',1,'Quilor'),(51,'Quilor Sur',1,'Quilor')");
        exec("insert into ensayos_configuracion (codi_ensayo, desc_ensayo, desc_medicion_1, "
             "desc_unidmed_1) values ('VIS','Viscosidad','Tiempo','s'),('DEN','Densidad','D','')");
        exec("insert into prodcmp (codi_prod, desc_prod, unid_med, codigo_ensayo) values "
             "('I1','Resina','KG','VIS')");
        // The warehouse balance of 1000 in 50 goes with a movement of the same 1000, so the stock
        // and the movement history agree.
        exec("insert into stock_bodegas values (50,'I','I1','',1000)");
        exec("insert into mov_stock (tipo_doc, tipo_prd, codi_prod, cantidad, numero_bod) values "
             "('A','I','I1',1000,50)");
    }
    // Searches only the active window; null when there is no window or no widget by that name.
    template <class T> static T* child(const char* name) {
        QWidget* w = window::script::activeWindow();
        return w ? w->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    // Returns the trimmed display texts of one grid column, found by its heading. A missing grid
    // yields a single "no grid" entry, so comparisons fail readably instead of crashing.
    static QStringList column(const char* grid, const char* heading) {
        auto* g = child<window::Grid>(grid);
        if (!g) return {QStringLiteral("no grid")};
        QStringList out;
        const int c = g->columnOf(QString::fromUtf8(heading));
        for (int r = 0; r < g->rowCount(); ++r)
            out << g->displayText(r, c).trimmed();
        return out;
    }
    static QString title() {
        QWidget* w = window::script::activeWindow();
        return w ? w->windowTitle() : QString();
    }
    // The first column of the first row, as a whole number.
    qint64 count(const Sql& q) { return db().run(q).value(1).toInt(); }

    common::ScreenRegistry screens;
};

// The full path: list inputs, create a refused and then a good series, enter both measurements,
// approve into a batch, return to the list, then open the batch read-only.
TEST_F(BatchWindows, ASeriesIsMeasuredAndApprovedIntoABatch) {
    script.check([&] {
        EXPECT_EQ(title(), QStringLiteral("Procesar Lotes"));
        EXPECT_EQ(column("grd_insumos", "Bodega"), QStringList{QStringLiteral("Quilor Norte")});
        // Numbers show with a comma for decimals and a dot for thousands: 1000 appears as
        // "1.000,00".
        EXPECT_EQ(column("grd_insumos", "Stock"), QStringList{QStringLiteral("1.000,00")});
    });
    script.type(u"{select:grd_insumos:1}{menu:grd_insumos:Ver/Crear lotes}");
    script.check([&] {
        EXPECT_EQ(title(), QStringLiteral("Lotes"));
        EXPECT_EQ(child<QLabel>("lbl_insumo")->text(), QStringLiteral("Resina"));
    });
    // A refused series keeps the window open; a good one lists the candidate.
    script.type(u"{menu:grd_series:Crear Serie de Ensayos}{set:txt_series=2}"
                u"{set:txt_representativo=0}{click:btn_aceptar}");
    script.check([&] {
        EXPECT_EQ(title(), QStringLiteral("Crear Serie"));
        EXPECT_EQ(ui.texts(QStringLiteral("stopBox")),
                  QStringList{QStringLiteral("Cantidad representada debe ser mayor a cero")});
    });
    script.type(u"{set:txt_representativo=500}{click:btn_aceptar}");
    script.check([&] {
        EXPECT_EQ(title(), QStringLiteral("Lotes"));
        EXPECT_EQ(column("grd_series", "Estado"), QStringList{QStringLiteral("Pendiente")});
        EXPECT_EQ(column("grd_series", "Representar"), QStringList{QStringLiteral("500,00")});
    });
    // Values of both series, the statistics follow.
    script.type(u"{dblclick:grd_series:1}{cell:grd_ensayo1:1:Cantidad=10}");
    // The user turns to the second series' page.
    script.check([&] { child<QTabWidget>("tab_series")->setCurrentIndex(1); });
    script.type(u"{cell:grd_ensayo2:1:Cantidad=14}");
    script.check([&] {
        EXPECT_EQ(title(), QStringLiteral("Serie de Ensayos"));
        auto* pages = child<QTabWidget>("tab_series");
        ASSERT_TRUE(pages);
        QStringList captions;
        for (int i = 0; i < pages->count(); ++i)
            captions << pages->tabText(i);
        EXPECT_EQ(captions, (QStringList{QStringLiteral("Ensayo 1"), QStringLiteral("Ensayo 2"),
                                         QStringLiteral("Resultados"), QStringLiteral("Detalle")}));
        // Measurements 10 and 14 average 12. The squared deviations 4 and 4 divided by 2 give a
        // variance of 4, so it is divided by the count of measurements, and the standard deviation
        // is 2.
        EXPECT_EQ(column("grd_resultados", "Promedio"), QStringList{QStringLiteral("12,000")});
        EXPECT_EQ(column("grd_resultados", "Varianza"), QStringList{QStringLiteral("4,000")});
        EXPECT_EQ(column("grd_resultados", "Desv. Std."), QStringList{QStringLiteral("2,000")});
        EXPECT_EQ(column("grd_detalle", "Ensayo"),
                  (QStringList{QStringLiteral("1"), QStringLiteral("2"),
                               QStringLiteral("Promedio"), QStringLiteral("Varianza"),
                               QStringLiteral("Desv.Std.")}));
        child<QTabWidget>("tab_series")->setCurrentIndex(2);
        // The messages are cleared so the next check sees only what the approval says.
        ui.clear();
    });
    // Approval: the checks keep "Crear Lote" open; a good one closes both windows.
    script.type(u"{click:btn_aprobar}{click:btn_aceptar}");
    script.check([&] {
        EXPECT_EQ(title(), QStringLiteral("Crear Lote"));
        EXPECT_EQ(ui.texts(QStringLiteral("stopBox")),
                  QStringList{QStringLiteral("Debe elegir opción de código interno a utilizar")});
    });
    // The expected lot code is the lot date as year, month and day followed by ".1".
    script.type(u"{set:rad_nuevo=S}{set:dtp_fechaLote=05/03/2012}"
                u"{set:cmb_bodegaDestino=Quilor Sur}{click:btn_aceptar}");
    script.check([&] {
        EXPECT_EQ(title(), QStringLiteral("Lotes"));
        EXPECT_EQ(column("grd_series", "Estado"), QStringList{QStringLiteral("Aprobado")});
        EXPECT_EQ(column("grd_series", "Lote"), QStringList{QStringLiteral("20120305.1")});
        EXPECT_EQ(column("grd_series", "Bod.Destino"), QStringList{QStringLiteral("Quilor Sur")});
        // Approval writes two movements of type 'S', and the stock in Quilor Norte falls from 1000
        // to 500, the quantity the series represented.
        EXPECT_EQ(count("select count(*) from mov_stock where tipo_doc='S'"), 2);
    });
    script.type(u"{Esc}");
    script.check([&] {
        EXPECT_EQ(title(), QStringLiteral("Procesar Lotes"));
        EXPECT_EQ(column("grd_insumos", "Stock"), QStringList{QStringLiteral("500,00")});
        EXPECT_EQ(column("grd_productos", "Lote"), QStringList{QStringLiteral("20120305.1")});
        EXPECT_EQ(column("grd_lotesInsumo", "Estado"), QStringList{QStringLiteral("Aprobado")});
        EXPECT_EQ(child<QLineEdit>("txt_bodOrigen")->text(), QStringLiteral("Quilor Norte"));
        EXPECT_EQ(child<QLineEdit>("txt_codigoLote")->text(), QStringLiteral("20120305.1"));
        // A second opening is refused.
        ui.clear();
        // Called while the window is open, the screen refuses a second copy with an info message.
        PROCESOLOTES(*session);
        EXPECT_EQ(ui.texts(QStringLiteral("infoBox")),
                  QStringList{QStringLiteral("Ya se encuentra abierta la aplicación")});
    });
    // The batch's series, read-only, with its lot page.
    script.type(u"{dblclick:grd_productos:1}");
    script.check([&] {
        EXPECT_EQ(title(), QStringLiteral("Serie de Ensayos"));
        EXPECT_EQ(child<QTabWidget>("tab_series")->tabText(4), QStringLiteral("Lote"));
        // The read-only view has no approve button, so the lookup returns null.
        EXPECT_FALSE(child<QPushButton>("btn_aprobar"));
        EXPECT_EQ(child<QLineEdit>("txt_estado")->text(), QStringLiteral("Aprobado"));
    });
    script.type(u"{Esc}");
    script.check([&] { EXPECT_EQ(title(), QStringLiteral("Procesar Lotes")); });
    script.type(u"{Esc}");
    // The queued script plays here. The final Escape closes the window, so openScreen returns and
    // the test can check finished().
    common::openScreen(con, *session, entries::PROCESOLOTES);
    EXPECT_TRUE(script.finished()) << script.remaining() << " " << title().toStdString();
}

TEST_F(BatchWindows, TheWindowNeedsTheLaboratoryPermissionAndTheAssociationChangesTheTest) {
    // visita is refused with a message, and no window is left open.
    session->user.codUsuario = QStringLiteral("visita");
    common::openScreen(con, *session, entries::PROCESOLOTES);
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList{QStringLiteral(" - Acceso no permitido - ")});
    EXPECT_TRUE(window::script::openWindows().isEmpty());

    session->user.codUsuario = QStringLiteral("lab1");
    script.type(u"{select:grd_insumos:1}{menu:grd_insumos:Asociar ensayo}");
    script.check([&] {
        EXPECT_EQ(title(), QStringLiteral("Asociar Ensayo"));
        EXPECT_EQ(child<QComboBox>("cmb_ensayo")->currentText(), QStringLiteral("Viscosidad"));
    });
    // Choosing another test and accepting stores its code on the input, as the query below
    // confirms with DEN.
    script.type(u"{set:cmb_ensayo=Densidad}{click:btn_aceptar}{Esc}");
    // Opening the screen again plays the lab1 steps queued since the refusal.
    common::openScreen(con, *session, entries::PROCESOLOTES);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(db().run("select codigo_ensayo from prodcmp where codi_prod='I1'").value(1).trimmed(),
              QStringLiteral("DEN"));
}

} // namespace
