/*
 * Builds the main menu and what hangs off it: the start-up checks, the welcome panel, the
 * light-bar menu with two sub-menus, the Applications button window and the mail options dialog.
 * Each entry holds a caption, a gate and a screen name. gateOpens turns the gate into a permission
 * or supervisor-password check, and common::runScreen opens the named screen through the session's
 * registry. mainMenu loops until Escape is confirmed, and binds F2 to F6 only while the menu waits
 * for a choice.
 */
#include "startup/screens/main_menu.h"

#include "common/console/console.h"
#include "common/console/keyboard.h"
#include "common/console/keys.h"
#include "common/console/menu.h"
#include "common/console/primitives.h"
#include "common/screens/screen_registry.h"
#include "common/services/companions.h"
#include "common/services/permission_names.h"
#include "common/services/permissions.h"
#include "common/window/kit.h"
#include "startup/services/login.h"
#include "startup/services/mail_settings.h"
#include "stock/services/adjustments.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace startup {

using console::attr;

namespace {

// One main-menu entry; its position in kEntries, counted from 1, is the number the menu returns
// for it.
struct Entry {
    const char* caption;
    const char* gate;   // permission, "" for none, "*" for the supervisor password
    const char* screen; // screen name, "" for a sub-menu
};

// Order matters: mainMenu indexes this table with the menu's 1-based result, so moving an entry
// also moves the positions that kDefinitions, kVouchers and kApplications must name.
const Entry kEntries[] = {
    {"Insumos", "", "ORVAN_INSUMOS"},
    {"Familias", "", "ORVAN_FAMILIA_INSUMOS"},
    {"Productos", "", "ORVAN_PRODUCTOS"},
    {"Familias", "acc_ver_tablas_codificacion", "ORVAN_FAMILIAS"},
    {"Definiciones", "", ""},
    {"Fórmulas", "acc_ver_formulas", "ORVAN_FORMULAS"},
    {"Actividades", "acc_ver_actividades", "ORVAN_ACTIVIDADES"},
    {"Prog. Producción", "acc_ver_programas_produccion", "ORVAN_PROGRAMAS"},
    {"Monedas", "", "ORVAN_MONEDAS"},
    {"Orden producción", "acc_ver_ordenes_produccion", "ORVAN_ORDENPRD"},
    {"Transferencias", "acc_ver_transferencias", "ORVAN_TRANSFERENCIAS"},
    {"Notas de Pedidos", "acc_ver_notas_pedidos", "ORVAN_PEDIDOS"},
    {"Grupos de trabajo", "acc_add_grupos_trabajo", "ORVAN_GRUPOS"},
    {"Grados dificultad", "", "ORVAN_GRADOSDIFICULTAD"},
    {"Clientes", "", "ORVAN_CLIENTES"},
    {"Usuarios", "", "ORVAN_USUARIOS"},
    {"Tipos de Ajustes", "*", "ORVAN_TIPOSAJUSTES"},
    {"Ajustar Stock", "", "ORVAN_AJUSTES"},
    {"Inventarios", "", "ORVAN_INVENTARIOS"},
    {"Informe de Stock", "", "INFORMESTOCK"},
    {"Vales Producción", "", ""},
    {"Calculo de costos", "acc_calcular_costos", "ORVAN_CALC_COSTOS"},
    {"Laboratorio", "acc_ver_ensayos", "ORVAN_ENSAYOS_MENU"},
    {"Aplicaciones", "", "MENUWINAPLICACIONES"},
};

// Positions 5 and 21 hold "" as screen and open sub-menus; position 24 opens the Applications
// window instead of a registered screen.
constexpr int kDefinitions = 5;
constexpr int kVouchers = 21;
constexpr int kApplications = 24;

// The logins the start-up checks are for.
const QString kBeta = QStringLiteral("usr_beta");
const QString kGama = QStringLiteral("usr_gama");
const QString kAlfa = QStringLiteral("usr_alfa");

void startupChecks(console::Console& con, common::Session& s, const MenuContext& context) {
    const QString& user = s.user.codUsuario;
    // Which checks apply depends on the user code: usr_beta gets all three, usr_gama only the
    // adjustment requests and usr_alfa only the reversals. CTRL_RESPONSABLE and
    // SOLICITUDESMODPRODUC run for every user, last.
    if (user == kBeta || user == kGama) SOLICITUDAJUSTES(s);
    if (user == kBeta && EXISTENCASOSPENDIENTES(s)) REVISARCASOS(s);
    // A reversalsPending callback in the context replaces the stock query. The yes/no question is
    // asked only when reversals are pending, and the reversal screen opens only on yes.
    if ((user == kBeta || user == kAlfa) &&
        (context.reversalsPending ? context.reversalsPending()
                                  : stock::EXISTENREVERSASPENDIENTES(s)) &&
        s.ui().yesNo(
            QStringLiteral("Existen ajustes pendientes por reversar\nDesea revisarlos ahora ?")))
        common::runScreen(con, s, QStringLiteral("AJUSTESREVERSA"));
    CTRL_RESPONSABLE(s);
    SOLICITUDESMODPRODUC(s);
}

// An empty gate opens at once, "*" asks for the supervisor password, and anything else is a
// permission name checked for the session.
bool gateOpens(console::Console& con, common::Session& s, const QString& gate) {
    if (gate.isEmpty()) return true;
    if (gate == QLatin1String("*")) return console::PASSROOT(con, s);
    return common::SISTEMA_PERMITE(s, gate);
}

// A sub-menu in a green box; every entry behind the same gate.
void subMenu(console::Console& con, common::Session& s, int top, int left, int bottom, int right,
             const QStringList& captions, const QStringList& names, const QString& gate) {
    // The area under the box is saved and restored before the gate is checked, so a password
    // prompt or a refused permission leaves the main screen as it was.
    const console::ScreenArea under = con.save(top, left, bottom, right);
    console::BOX(con, top, left, bottom, right, attr("g/n"));
    const console::LightBarMenu menu = console::LightBarMenu::column(top + 1, left + 1, captions)
                                           .colors(attr("+g/n"), attr("+w/g"));
    // 0 means Escape; any other position picks its screen from `names`, which must be as long as
    // `captions`.
    const int chosen = menu.run(con, 1);
    con.restore(under);
    if (chosen == 0) return;
    if (!gateOpens(con, s, gate)) return;
    common::runScreen(con, s, names.at(chosen - 1));
}

void drawKeysBox(console::Console& con) {
    console::BOX(con, 27, 22, 33, 98, attr("bg/b"));
    // Five lines from row 28, ending at row 32 inside the box that spans rows 27 to 33.
    const char* lines[] = {
        "[F2] Efectuar alguna sugerencia o reclamo (anónimo)", "[F3] Reconectar al servidor",
        "[F4] Opciones de mail",
        "[F5] Revisar respuestas a reclamos o sugerencias enviados anteriormente",
        "[F6] Cambiar Empresa (Base de datos)"};
    int row = 28;
    for (const char* line : lines)
        con.write(row++, 24, QString::fromUtf8(line), attr("+bg/b"));
}

} // namespace

const QStringList& mainMenuCaptions() {
    // Built once, on the first call; each caption is padded to 17 characters so the light bar has
    // the same width on every entry.
    static const QStringList captions = [] {
        QStringList out;
        for (const Entry& e : kEntries)
            out << QString::fromUtf8(e.caption).leftJustified(17);
        return out;
    }();
    return captions;
}

void BIENVENIDA(console::Console& con, common::Session& s) {
    con.clear(3, 45, 7, 77, attr("n/n"));
    console::BOX(con, 4, 44, 8, 76, attr("n/bg"));
    // The greeting fills the box's inside, clear of its right side.
    con.write(6, 45, QStringLiteral("- Bienvenido al sistema ORVAN -"), attr("+bg/bg"));
    console::BOX(con, 10, 22, 28, 98, attr("bg/b"));
    con.write(11, 33, QStringLiteral("Ultimos accesos que Ud. registra en el servidor"),
              attr("+w/b"));
    console::DISPLINEA(con, 12, 22, 98, attr("bg/b"));
    // Each access takes one row from row 13: the date as dd/MM/yyyy, two spaces, the time as
    // hh:mm, two spaces and its action.
    int row = 13;
    for (const Access& a : lastAccesses(s)) {
        const QString line = a.when.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("  ") +
                             a.when.toString(QStringLiteral("hh:mm")) + QStringLiteral("  ") +
                             a.action;
        con.write(row++, 23, line, attr("w/b"));
    }
}

void mainMenu(console::Console& con, common::Session& s, const MenuContext& context) {
    startupChecks(con, s, context);
    // Without start colours in the context, the colours at entry are the ones an exit restores.
    const console::ColorSet startColors = context.startColors.value_or(con.colors());
    const console::LightBarMenu menu =
        console::LightBarMenu::column(3, 2, mainMenuCaptions(), {2, 4, 5, 10, 12, 14, 16, 20}, 1,
                                      19)
            .colors(attr("+g/n"), attr("+w/g"))
            .separatorColor(attr("g/n"));
    // first limits the welcome panel to the first pass; last carries the highlighted position
    // between passes and starts from the server choice.
    bool first = true;
    int last = context.serverChoice;
    for (;;) {
        con.setColor(u"w/b,r/w");
        con.clear(3, 0, 35, 99);
        console::MSG(con, QStringLiteral("Seleccione opción   -   [Escape] Salir"), 35, 0, 100,
                     attr("w/b"), attr("n/w"));
        console::BOX(con, 2, 1, 35, 19, attr("g/n"));
        int chosen = 0;
        {
            console::Keyboard& kb = con.keyboard();
            // The function keys are bound only while the menu waits. Leaving this block releases
            // them, so the screens opened below run without them.
            console::ScopedKey f2(kb, console::key::F2, [&] { ENVIARANONIMO(s); });
            console::ScopedKey f3(kb, console::key::F3, [&] {
                if (context.reconnect) context.reconnect();
            });
            console::ScopedKey f4(kb, console::key::F4, [&] {
                // F4 opens the mail options only after the supervisor password.
                if (console::PASSROOT(con, s)) CONFIGMAIL(s);
            });
            console::ScopedKey f5(kb, console::key::F5, [&] { REVISARANONIMO(s); });
            console::ScopedKey f6(kb, console::key::F6, [&] { CAMBIAREMPRESA(s); });
            drawKeysBox(con);
            if (first) BIENVENIDA(con, s);
            chosen = menu.run(con, last);
        }
        con.clear(30, 22, 33, 98, attr("w/b"));
        con.setColor(u"w/b,r/w");
        // After the first pass the welcome panel's area is wiped, because later passes do not
        // redraw it.
        if (first) con.clear(3, 20, 34, 99);
        first = false;
        last = chosen;
        // At this point last is already 0, and the next menu.run receives that value when the user
        // declines to leave.
        if (chosen == 0) {
            if (console::CONFIRMA(con, QStringLiteral("Desea salir del sistema"))) {
                con.runExitCleanups();
                con.setCursorShape(console::CursorShape::Underline);
                con.setColors(startColors);
                con.clearScreen();
                return;
            }
            continue;
        }
        const Entry& e = kEntries[chosen - 1];
        // Sub-menus are handled before the entry's own gate: Definitions is gated by
        // acc_ver_tablas_codificacion inside subMenu, and Vouchers by nothing.
        if (chosen == kDefinitions) {
            subMenu(con, s, 9, 18, 14, 28,
                    {QStringLiteral("Procesos "), QStringLiteral("Formatos "),
                     QStringLiteral("Mallas   "), QStringLiteral("Embalajes")},
                    {QStringLiteral("ORVAN_PROCESOS"), QStringLiteral("ORVAN_FORMATOS"),
                     QStringLiteral("ORVAN_MALLAS"), QStringLiteral("ORVAN_EMBALAJES")},
                    perm::acc_ver_tablas_codificacion);
            continue;
        }
        if (chosen == kVouchers) {
            subMenu(con, s, 31, 18, 34, 35,
                    {QStringLiteral("Ingreso de vales"), QStringLiteral("Informe de vales")},
                    {QStringLiteral("PROCESOVALES"), QStringLiteral("INFORMEVALES")}, QString());
            continue;
        }
        // A closed gate just goes back to the menu.
        if (!gateOpens(con, s, QString::fromLatin1(e.gate))) continue;
        if (chosen == kApplications)
            MENUWINAPLICACIONES(con, s);
        else
            common::runScreen(con, s, QString::fromLatin1(e.screen));
    }
}

void MENUWINAPLICACIONES(console::Console& con, common::Session& s) {
    // Guards against reopening. The QPointer points at the dialog of the running call and turns
    // null when that local dialog is destroyed on return. It stays set while a chosen screen runs,
    // so a nested call returns at once.
    static QPointer<QDialog> open;
    if (open) return; // asked again while it is open
    struct Button {
        const char* caption;
        const char* name;
        const char* screen; // "" does nothing; "-" shows the notice
    };
    // A 5-by-4 grid laid out as it appears on screen; the empty last slot is skipped, which leaves
    // 19 buttons.
    static const Button buttons[5][4] = {
        {{"Ingreso Vales", "btn_ingresoVales", "PROCESOVALES"},
         {"Informe Stock", "btn_informeStock", "INFORMESTOCK"},
         {"LOG Fórmulas", "btn_logFormulas", ""},
         {"Responsable XML", "btn_responsableXml", ""}},
        {{"Informe Vales", "btn_informeVales", "INFORMEVALES"},
         {"Log Stock", "btn_logStock", "LOGSTOCK"},
         {"Info Cálculos", "btn_infoCalculos", "-"},
         {"Stock Empresas", "btn_stockEmpresas", ""}},
        {{"Ver/Crear Lotes", "btn_lotes", "PROCESOLOTES"},
         {"Posición Stock", "btn_posicionStock", "POSICIONPRODUCTOS"},
         {"Info Insumos", "btn_infoInsumos", "-"},
         {"Cambios Produc", "btn_cambiosProduc", ""}},
        {{"Compara Form.", "btn_comparaFormulas", ""},
         {"Admin. Ajustes", "btn_adminAjustes", "AJUSTESREVERSA"},
         {"SML Fórmulas", "btn_simularFormulas", ""},
         {"Pedidos Produc.", "btn_pedidosProduc", ""}},
        {{"Libro Casos", "btn_libroCasos", ""},
         {"Transf.Empresas", "btn_transfEmpresas", ""},
         {"Config. Origen", "btn_configOrigen", ""},
         {nullptr, nullptr, nullptr}},
    };
    QDialog dialog;
    open = &dialog;
    dialog.setObjectName(QStringLiteral("frm_aplicaciones"));
    dialog.setWindowTitle(QStringLiteral("Aplicaciones"));
    dialog.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint);
    dialog.setFixedSize(500, 215);
    // Set by the clicked button's handler; stays null when the window closes without a button.
    const Button* pressed = nullptr;
    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 4; ++col) {
            const Button& b = buttons[row][col];
            if (!b.caption) continue;
            auto* button = new QPushButton(QString::fromUtf8(b.caption), &dialog);
            button->setObjectName(QString::fromLatin1(b.name));
            // Each button is 110 by 30 on a 120 by 35 pitch. Row 2, column 3 lands at x 370, y 80,
            // inside the fixed 500 by 215 window.
            button->setGeometry(10 + col * 120, 10 + row * 35, 110, 30);
            // `b` refers into the static table, so the pointer stays valid after the loop; pressed
            // and dialog are locals that outlive the window's run.
            QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &pressed, &b] {
                pressed = &b;
                dialog.accept();
            });
        }
    }
    window::runWindow(dialog);
    // Closing by the title bar leaves pressed null, and nothing opens.
    if (!pressed) return;
    const QString screen = QString::fromLatin1(pressed->screen);
    // The screen opens after the button window has closed, so it does not run on top of it.
    if (screen == QLatin1String("-"))
        common::notAvailable(s);
    else if (!screen.isEmpty())
        common::runScreen(con, s, screen);
}

void CONFIGMAIL(common::Session& s) {
    // Only its buttons close it: no title-bar buttons, and Esc does nothing.
    window::KitDialog dialog(QStringLiteral("frm_opcionesMail"), QStringLiteral("Opciones de mail"),
                             QSize(400, 160), false);
    dialog.setEscCloses(false);
    auto* send = new QCheckBox(QStringLiteral("Enviar mail"), &dialog);
    send->setObjectName(QStringLiteral("chk_enviarMail"));
    send->setGeometry(20, 15, 300, 22);
    auto* copy = new QCheckBox(QStringLiteral("Enviar copia a mail Log"), &dialog);
    copy->setObjectName(QStringLiteral("chk_enviarMailLog"));
    copy->setGeometry(20, 42, 300, 22);
    auto* label = new QLabel(QStringLiteral("Mail Log"), &dialog);
    label->setObjectName(QStringLiteral("lbl_mailLog"));
    label->setGeometry(20, 74, 70, 22);
    auto* address = new QLineEdit(&dialog);
    address->setObjectName(QStringLiteral("txt_mailLog"));
    address->setGeometry(90, 74, 300, 22);
    auto* save = new QPushButton(QStringLiteral("Grabar"), &dialog);
    save->setObjectName(QStringLiteral("btn_grabar"));
    save->setGeometry(110, 115, 80, 28);
    auto* leave = new QPushButton(QStringLiteral("Salir"), &dialog);
    leave->setObjectName(QStringLiteral("btn_salir"));
    leave->setGeometry(210, 115, 80, 28);

    // Settings that cannot be read are not shown as blanks that a save would write back.
    const auto stored = readMailSettings(s);
    if (!stored) return;
    send->setChecked(stored->send);
    copy->setChecked(stored->copyToLog);
    address->setText(stored->logAddress);
    // Salir closes the dialog as rejected and writes nothing.
    QObject::connect(leave, &QPushButton::clicked, &dialog,
                     [&dialog] { dialog.done(QDialog::Rejected); });
    // A failed save leaves the dialog open with the user's entries for another try; only a
    // successful save accepts it.
    QObject::connect(save, &QPushButton::clicked, &dialog, [&] {
        if (saveMailSettings(s, {send->isChecked(), copy->isChecked(), address->text()}))
            dialog.accept();
    });
    window::runWindow(dialog);
}

} // namespace startup
