/*
 * WIN_ORVANCLIENTES draws the customer edit window. It opens in new mode when rut and branch are
 * both blank; otherwise it loads the stored customer and locks the key fields. Its buttons unlock
 * salesman and margins behind WINPASSROOT, refresh the credit data after the payment statistics
 * window, and open EDITCODPRDCLI. Grabar gathers every field into a Customer for saveFromWindow,
 * and only a Saved outcome closes the window with a true result. EDITCODPRDCLI lists a rut's
 * product codes in a grid, and its context menu adds, deletes and exports them.
 */
#include "customers/screens/customer_window.h"

#include "common/core/picture.h"
#include "common/screens/help_links.h"
#include "common/services/companions.h"
#include "common/services/lookups.h"
#include "common/services/permissions.h"
#include "common/window/dialogs.h"
#include "common/window/kit.h"
#include "customers/screens/controls.h"
#include "customers/screens/payments_window.h"
#include "customers/services/customers.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

namespace customers {

using namespace customers::controls;

namespace {

// This screen key is the one the help shortcuts pass to the help views.
const QString kScreen = QStringLiteral("WIN_ORVANCLIENTES");
const QString kCreditPicture = QStringLiteral("@E 9,999,999,999");
const QString kMarginPicture = QStringLiteral("@E 999.99");

// The picture is parsed again on each call; trimmed drops the padding that the picture's width
// leaves.
QString formatted(const QString& picture, double v) {
    return core::Picture::parse(picture).formatNumber(v).trimmed();
}

// Item 0 is "Sin definir" with an empty code. Codes go in as item data and are found again by
// data, not by text.
void fill(QComboBox* c, const std::vector<Choice>& choices) {
    c->addItem(QStringLiteral("Sin definir"), QString());
    for (const Choice& ch : choices)
        c->addItem(ch.name, ch.code);
}

// Looks up the trimmed code; an unknown code falls back to item 0, "Sin definir".
void choose(QComboBox* c, const QString& code) {
    const int at = c->findData(code.trimmed());
    c->setCurrentIndex(at >= 0 ? at : 0);
}

// Ctrl+F6 opens the help view and Alt+F6 its setup. The shortcuts are children of w, and the
// session is captured by reference.
void helpKeys(common::Session& s, QWidget* w, const QString& screen) {
    auto* view = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F6), w);
    QObject::connect(view, &QShortcut::activated, w,
                     [&s, screen] { common::HELP_SISTEMAS_VER(s, screen); });
    auto* setUp = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F6), w);
    QObject::connect(setUp, &QShortcut::activated, w,
                     [&s, screen] { common::HELP_SISTEMAS_CFG(s, screen); });
}

} // namespace

bool WIN_ORVANCLIENTES(common::Session& s, const QString& rutIn, const QString& branchIn,
                       QString* outRut, QString* outBranch, QString* outName) {
    // Both must be blank for new mode: a rut with a blank branch still opens an existing customer.
    const bool isNew = rutIn.trimmed().isEmpty() && branchIn.trimmed().isEmpty();
    const QString rut = common::CTACTE_CLI::FORMATORUT(rutIn);
    const QString branch = branchIn.trimmed();
    window::KitDialog w(kCustomerWindow,
                        QStringLiteral("Edición datos de Cliente: ") +
                            (isNew ? QStringLiteral("Nuevo") : QStringLiteral("Modificación")),
                        QSize(500, 700), true);
    w.setFont(window::kitFont(window::Face::Arial, 9));
    helpKeys(s, &w, kScreen);

    auto* idFrame = new QGroupBox(&w);
    idFrame->setGeometry(5, 2, 490, 50);
    label(QStringLiteral("RUT"), idFrame, 10, 14, 40);
    QLineEdit* txtRut = textBox(QStringLiteral("txt_rut"), idFrame, 60, 14, 100, 12);
    label(QStringLiteral("Sucursal"), idFrame, 190, 14, 60);
    QLineEdit* txtBranch = textBox(QStringLiteral("txt_sucursal"), idFrame, 255, 14, 40, 2);

    auto* dataFrame = new QGroupBox(&w);
    dataFrame->setGeometry(5, 55, 490, 250);
    // Labels, names and lengths match by index. Rows are 30 px apart from y=12. A length above 40
    // gets the wide box: Nombre (60) is 380 px, while Comuna (30) and Mail (40) are 220 px. The
    // seventh row lands at 192, just above the account row at 222.
    const std::pair<const char*, const char*> fields[] = {
        {"Nombre", "txt_nombre"}, {"Giro", "txt_giro"},     {"Dirección", "txt_direcc"},
        {"Comuna", "txt_comuna"}, {"Ciudad", "txt_ciudad"}, {"Teléfono", "txt_fono"},
        {"Mail", "txt_mail"},
    };
    const int lengths[] = {60, 60, 60, 30, 30, 30, 40};
    std::vector<QLineEdit*> boxes;
    for (int i = 0; i < 7; ++i) {
        label(QString::fromUtf8(fields[i].first), dataFrame, 10, 12 + i * 30, 80);
        boxes.push_back(textBox(QString::fromLatin1(fields[i].second), dataFrame, 100, 12 + i * 30,
                                lengths[i] > 40 ? 380 : 220, lengths[i]));
    }
    label(QStringLiteral("Cuenta Contable"), dataFrame, 10, 222, 90);
    QLineEdit* txtAccount = textBox(QStringLiteral("txt_ctaContable"), dataFrame, 100, 222, 50, 3);
    // The mask allows only digits, at most three.
    txtAccount->setInputMask(QStringLiteral("999"));

    auto* saleFrame = new QGroupBox(&w);
    saleFrame->setGeometry(5, 308, 490, 120);
    label(QStringLiteral("Vendedor Asignado"), saleFrame, 10, 12, 110);
    QComboBox* cmbSalesman = combo(QStringLiteral("cmb_vendedor"), saleFrame, 125, 12, 250);
    QPushButton* btnSalesman =
        button(QStringLiteral("btn_vendedor"), QStringLiteral("Cambiar"), saleFrame, 385, 10, 80);
    label(QStringLiteral("Condición de Venta"), saleFrame, 10, 45, 110);
    QComboBox* cmbCondition = combo(QStringLiteral("cmb_condVta"), saleFrame, 125, 45, 250);
    label(QStringLiteral("Límite de Crédito"), saleFrame, 10, 78, 110);
    QLineEdit* txtCredit = textBox(QStringLiteral("txt_credito"), saleFrame, 125, 78, 120);
    // The credit limit is shown only; it changes only when btnCredit reads it again.
    txtCredit->setReadOnly(true);
    txtCredit->setAlignment(Qt::AlignRight);
    QPushButton* btnCredit = button(QStringLiteral("btn_condCredito"), QStringLiteral("Cambiar"),
                                    saleFrame, 385, 76, 80);

    auto* flagsFrame = new QGroupBox(&w);
    flagsFrame->setGeometry(5, 431, 490, 225);
    YesNo itemDescription(QStringLiteral("rdg_itmdescrip"),
                          QStringLiteral("Nº de item en Descripción de Productos:"), flagsFrame, 10,
                          8, false);
    YesNo itemLabel(QStringLiteral("rdg_itmEtiq"), QStringLiteral("Nº de item en Etiqueta XML:"),
                    flagsFrame, 10, 40, false);
    YesNo ownCodes(QStringLiteral("rdg_codProdCli"),
                   QStringLiteral("Código de producto propio de cliente:"), flagsFrame, 10, 72,
                   false);
    label(QStringLiteral("Tipo Cod"), flagsFrame, 380, 76, 50);
    QLineEdit* txtCodeKind =
        textBox(QStringLiteral("txt_tipoCodigo"), flagsFrame, 380, 96, 100, 10);
    label(QStringLiteral("Margenes de Venta:"), flagsFrame, 10, 112, 120);
    label(QStringLiteral("Mínimo"), flagsFrame, 140, 112, 50);
    QLineEdit* txtMarginMin = textBox(QStringLiteral("txt_margenMin"), flagsFrame, 190, 110, 70);
    label(QStringLiteral("Máximo"), flagsFrame, 270, 112, 50);
    QLineEdit* txtMarginMax = textBox(QStringLiteral("txt_margenMax"), flagsFrame, 320, 110, 70);
    QPushButton* btnMargins =
        button(QStringLiteral("btn_margenes"), QStringLiteral("Cambiar"), flagsFrame, 400, 108, 80);
    // Margins stay disabled until btnMargins unlocks them.
    txtMarginMin->setEnabled(false);
    txtMarginMax->setEnabled(false);
    YesNo active(QStringLiteral("rdg_cliActivo"), QStringLiteral("Cliente Activo:"), flagsFrame, 10,
                 150, true);
    QPushButton* btnCodes =
        button(QStringLiteral("btn_codigos"), QStringLiteral("Códigos"), flagsFrame, 10, 188, 120);

    QPushButton* btnSave =
        button(QStringLiteral("btn_grabar"), QStringLiteral("Grabar"), &w, 300, 664, 90);
    QPushButton* btnLeave =
        button(QStringLiteral("btn_salir"), QStringLiteral("Salir"), &w, 400, 664, 90);

    fill(cmbSalesman, salesmen(s, isNew));
    fill(cmbCondition, saleConditions(s, isNew));
    // Only a user who may (de)activate customers sees the flag enabled.
    active.setEnabled(
        common::SISTEMA_PERMITE(s, QStringLiteral("acc_activa_cliente"), QString(), false));

    if (isNew) {
        // A new customer starts on the first real condition when the list has one (index 1);
        // otherwise it stays on "Sin definir".
        cmbCondition->setCurrentIndex(cmbCondition->count() > 1 ? 1 : 0);
        // These buttons act on the rut and branch the window was opened with, which are blank for
        // a new customer.
        btnSalesman->setEnabled(false);
        btnCredit->setEnabled(false);
        btnCodes->setEnabled(false);
        // Runs after either box is edited. The customer check runs only once the formatted rut
        // contains '-'.
        auto check = [&s, txtRut, txtBranch] {
            const QString typed = common::CTACTE_CLI::FORMATORUT(txtRut->text());
            if (typed.contains(QLatin1Char('-')))
                common::WIN_EXISTECLIENTE(s, typed, txtBranch->text(), true, false);
        };
        QObject::connect(txtRut, &QLineEdit::editingFinished, &w, check);
        QObject::connect(txtBranch, &QLineEdit::editingFinished, &w, check);
    } else {
        const auto c = readCustomer(s, rut, branch);
        // When the record cannot be read, the window is never shown and the call returns false.
        if (!c) {
            s.ui().stopBox(QStringLiteral("No se pueden recuperar datos de cliente"));
            return false;
        }
        txtRut->setText(c->rut);
        txtBranch->setText(c->branch);
        const QString values[] = {c->name, c->businessLine, c->address, c->district,
                                  c->city, c->phone,        c->mail};
        for (int i = 0; i < 7; ++i)
            boxes[static_cast<size_t>(i)]->setText(values[i]);
        txtAccount->setText(QString::number(c->account));
        choose(cmbSalesman, c->salesman);
        choose(cmbCondition, c->condition);
        txtCredit->setText(formatted(kCreditPicture, static_cast<double>(c->creditLimit)));
        itemDescription.set(c->itemNumber);
        itemLabel.set(c->xmlItemNumber);
        ownCodes.set(c->ownCodes);
        txtCodeKind->setText(c->codeKind);
        txtMarginMin->setText(formatted(kMarginPicture, c->marginMin));
        txtMarginMax->setText(formatted(kMarginPicture, c->marginMax));
        active.set(c->active);
        // In edit mode the key cannot change. Salesman and condition are locked; the salesman can
        // be unlocked through btnSalesman, and the condition changes only through btnCredit's
        // reload.
        txtRut->setEnabled(false);
        txtBranch->setEnabled(false);
        cmbSalesman->setEnabled(false);
        cmbCondition->setEnabled(false);
    }

    // These handlers capture this function's locals by reference. They are only valid because
    // runWindow runs and closes the window before the function returns.
    QObject::connect(btnSalesman, &QPushButton::clicked, &w, [&] {
        // The combo is unlocked only when WINPASSROOT returns true; a refused password changes
        // nothing.
        if (!window::WINPASSROOT(s)) return;
        cmbSalesman->setEnabled(true);
        s.ui().msgInfo2(QStringLiteral("Cambio de vendedor desbloqueado"));
    });
    QObject::connect(btnMargins, &QPushButton::clicked, &w, [&] {
        if (!window::WINPASSROOT(s)) return;
        txtMarginMin->setEnabled(true);
        txtMarginMax->setEnabled(true);
        s.ui().msgInfo2(QStringLiteral("Cambio de margenes desbloqueado"));
    });
    QObject::connect(btnCredit, &QPushButton::clicked, &w, [&] {
        // After the statistics window, the customer is read again so the combo and credit box show
        // what is stored now. If the read fails, they fall back to "Sin definir" and 0.
        ESTADISTICA_PAGOS(s, rut, QDate(), QDate(), true, branch);
        const auto now = readCustomer(s, rut, branch);
        choose(cmbCondition, now ? now->condition : QString());
        txtCredit->setText(
            formatted(kCreditPicture, now ? static_cast<double>(now->creditLimit) : 0));
    });
    QObject::connect(btnCodes, &QPushButton::clicked, &w, [&] { EDITCODPRDCLI(s, rut); });
    // Leaving rejects the dialog, so written stays false.
    QObject::connect(btnLeave, &QPushButton::clicked, &w, &QDialog::reject);

    // The function's result is set only by a Saved outcome below.
    bool written = false;
    QObject::connect(btnSave, &QPushButton::clicked, &w, [&] {
        // All fields come from the controls as they stand. The branch is trimmed and uppercased, a
        // blank account becomes 0, and combos give their item codes, not their text.
        Customer c;
        c.rut = txtRut->text();
        c.branch = txtBranch->text().trimmed().toUpper();
        c.name = boxes[0]->text();
        c.businessLine = boxes[1]->text();
        c.address = boxes[2]->text();
        c.district = boxes[3]->text();
        c.city = boxes[4]->text();
        c.phone = boxes[5]->text();
        c.mail = boxes[6]->text();
        c.account = txtAccount->text().trimmed().toInt();
        c.salesman = cmbSalesman->currentData().toString();
        c.condition = cmbCondition->currentData().toString();
        c.itemNumber = itemDescription.yes();
        c.xmlItemNumber = itemLabel.yes();
        c.ownCodes = ownCodes.yes();
        c.codeKind = txtCodeKind->text();
        c.marginMin = common::STR2NUM(txtMarginMin->text());
        c.marginMax = common::STR2NUM(txtMarginMax->text());
        c.active = active.yes();
        if (cmbSalesman->currentIndex() < 0) {
            s.ui().msgInfo2(QStringLiteral("Seleccione vendedor"));
            return;
        }
        // The rut box is rewritten from c.rut after every attempt, saved or not, so it shows the
        // rut as it stands after the call.
        const SaveOutcome outcome = saveFromWindow(s, c, isNew);
        txtRut->setText(c.rut);
        if (outcome != SaveOutcome::Saved) return;
        // The name is returned after any save; rut and branch only for a new customer. Null output
        // pointers are skipped.
        if (outName) *outName = c.name.trimmed();
        if (isNew) {
            if (outRut) *outRut = c.rut;
            if (outBranch) *outBranch = c.branch;
        }
        written = true;
        w.accept();
    });
    // written is read only after the window has closed.
    window::runWindow(w);
    return written;
}

// Shows the product codes of one rut in a grid. The rut box can be edited, so searches and
// additions use whatever rut it holds, not the one passed in.
void EDITCODPRDCLI(common::Session& s, const QString& rut) {
    window::KitDialog w(kProductCodesWindow,
                        QStringLiteral("Códigos de productos específicos de clientes"),
                        QSize(700, 600), true);
    w.setFont(window::kitFont(window::Face::Arial, 9));
    label(QStringLiteral("RUT"), &w, 10, 12, 40);
    QLineEdit* txtRut = textBox(QStringLiteral("txt_rut"), &w, 50, 10, 110, 12);
    txtRut->setText(rut.trimmed());
    QPushButton* find =
        button(QStringLiteral("btn_buscar"), QStringLiteral("Buscar"), &w, 170, 8, 80);
    window::Grid* g = grid(QStringLiteral("grd_codigos"), &w, 5, 45, 690, 545);
    // The grid reports its own messages through the session's UI.
    g->setUi(s.ui());
    // Columns match the field order in addRow below; column 0, the system code, is what deletion
    // sends.
    g->setColumns({{QStringLiteral("Cod.Sistema"), 90},
                   {QStringLiteral("Descripción"), 210},
                   {QStringLiteral("Cod.Cliente"), 150},
                   {QStringLiteral("Usuario"), 80},
                   {QStringLiteral("Fecha/Hora"), 110}});
    // The grid is cleared first, so a blank rut or a failed lookup leaves it empty. The "no codes"
    // note appears only when the lookup succeeded and returned no rows.
    auto search = [&] {
        g->clearRows();
        if (txtRut->text().trimmed().isEmpty()) {
            s.ui().msgInfo2(QStringLiteral("Ingrese RUT"));
            return;
        }
        bool ok = true;
        const auto codes = productCodes(s, txtRut->text(), &ok);
        for (const ProductCode& c : codes)
            g->addRow({c.systemCode, c.description, c.customerCode, c.user, c.moment});
        if (ok && codes.empty())
            s.ui().msgInfo2(QStringLiteral("Sin códigos configurados para el RUT especificado"));
    };
    QObject::connect(find, &QPushButton::clicked, &w, search);
    // Enter in the rut box searches too, the same as Buscar.
    QObject::connect(txtRut, &QLineEdit::returnPressed, &w, search);
    // The system code is uppercased before it is sent. After a successful add, the list is
    // searched again and the dialog closes; after a failed add, the dialog stays open.
    g->addMenuEntry(QStringLiteral("Agregar  código de cliente"), [&] {
        window::KitDialog add(QStringLiteral("formNuevoCodigoCliente"),
                              QStringLiteral("Nuevo Código producto de cliente"), QSize(260, 150),
                              true);
        label(QStringLiteral("Código Sistema"), &add, 10, 12, 100);
        QLineEdit* system = textBox(QStringLiteral("txt_codPrdSis"), &add, 110, 10, 100, 9);
        label(QStringLiteral("Código Cliente"), &add, 10, 45, 100);
        QLineEdit* own = textBox(QStringLiteral("txt_codPrdCli"), &add, 110, 43, 140, 30);
        QPushButton* save =
            button(QStringLiteral("btn_grabar"), QStringLiteral("Grabar"), &add, 60, 110, 90);
        QPushButton* leave =
            button(QStringLiteral("btn_salir"), QStringLiteral("Salir"), &add, 160, 110, 90);
        QObject::connect(leave, &QPushButton::clicked, &add, &QDialog::reject);
        QObject::connect(save, &QPushButton::clicked, &add, [&] {
            if (!addProductCode(s, txtRut->text(), system->text().toUpper(), own->text())) return;
            search();
            add.accept();
        });
        window::runWindow(add);
    });
    g->addMenuEntry(QStringLiteral("Eliminar código de cliente"), [&] {
        // Does nothing without a selected row. After a successful delete, only that row leaves the
        // grid, with no new search.
        const int row = g->selectedRow();
        if (row < 0) return;
        if (deleteProductCode(s, txtRut->text(), g->value(row, 0).toString())) g->removeRow(row);
    });
    g->addMenuSeparator();
    // Both export entries write the same sheet through exportSpreadsheet.
    g->addMenuEntry(QStringLiteral("Crear Planilla Excel"),
                    [g] { g->exportSpreadsheet(QStringLiteral("Códigos")); });
    g->addMenuEntry(QStringLiteral("Crear Planilla OpenOffice"),
                    [g] { g->exportSpreadsheet(QStringLiteral("Códigos")); });
    // Opening with a rut lists its codes at once; with a blank rut the grid starts empty.
    if (!rut.trimmed().isEmpty()) search();
    window::runWindow(w);
}

} // namespace customers
