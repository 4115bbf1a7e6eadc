/*
 * Opens and edits the help link stored for a screen and one of its parts. HELP_SISTEMAS_VER looks
 * up the stored link and passes it to openHelpLink, which sends web addresses and file addresses
 * to the desktop services. HELP_SISTEMAS_CFG builds the "Link de ayuda" window around the same
 * lookup and saves with saveHelpLink. HelpKeys binds both actions on the console keyboard for as
 * long as it lives, and bindHelpKeys binds them as Qt shortcuts on a window.
 */
#include "common/screens/help_links.h"

#include "common/console/console.h"
#include "common/console/keys.h"
#include "common/console/window_hot_keys.h"

#include "common/services/desktop.h"
#include "common/services/help_links.h"
#include "common/window/kit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

#include <QShortcut>

namespace common {

namespace {

// Title of every message this file shows.
const QString kSystem = QStringLiteral("Sistema");

// These helpers place widgets at fixed pixel positions and make them children of the dialog, which
// owns and deletes them.
QLabel* label(const QString& name, const QString& text, QWidget* parent, int x, int y, int w) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(x, y, w, 20);
    return l;
}

QLineEdit* readOnlyBox(const QString& name, const QString& text, QWidget* parent, int x, int y,
                       int w) {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setGeometry(x, y, w, 22);
    return e;
}

// Auto-default is off, so a button that has focus does not become the dialog's default button that
// Enter presses.
QPushButton* button(const QString& name, const QString& caption, QWidget* parent, int x, int y) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(x, y, 100, 30);
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Blank text counts as no link. The trimmed text is parsed strictly: http and https go to the web
// opener, a file: address is turned into a local path first, and any other text, a bare path
// included, goes to the desktop exactly as typed. The result is whatever that opener returns.
bool openHelpLink(const QString& link) {
    const QString text = link.trimmed();
    if (text.isEmpty()) return false;
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return common::openWebAddress(url);
    if (scheme == QLatin1String("file")) return common::openWithDesktop(url.toLocalFile());
    return common::openWithDesktop(text);
}

// The link is looked up on every call, so a link saved through HELP_SISTEMAS_CFG works on the next
// press. Both failures show a two-second message and return false.
bool HELP_SISTEMAS_VER(Session& s, const QString& screen, const QString& part) {
    const auto link = storedHelpLink(s, screen, part);
    if (!link) {
        s.ui().msgInfo2(QStringLiteral("No existe ayuda para este programa"), kSystem, 2);
        return false;
    }
    if (!openHelpLink(*link)) {
        s.ui().msgInfo2(QStringLiteral("No se puede abrir link de ayuda: ") + *link, kSystem, 2);
        return false;
    }
    return true;
}

// An empty screen name is refused before any lookup, so nothing can be saved under no program.
bool HELP_SISTEMAS_CFG(Session& s, const QString& screen, const QString& part) {
    if (screen.isEmpty()) {
        s.ui().msgInfo2(QStringLiteral("ERROR: Nombre de programa nulo"), kSystem, 2);
        return false;
    }
    // An existing link is only announced; the window still opens with that link filled in for
    // editing.
    const auto link = storedHelpLink(s, screen, part);
    if (link)
        s.ui().msgInfo2(QStringLiteral("Link de ayuda para este programa ya existe"), kSystem, 2);

    window::KitDialog w(QStringLiteral("frm_linkAyuda"), QStringLiteral("Link de ayuda"),
                        QSize(800, 350), false);
    w.setFont(window::kitFont(window::Face::Arial, 9));
    label(QStringLiteral("lbl_programa"), QStringLiteral("Programa:"), &w, 10, 12, 70);
    readOnlyBox(QStringLiteral("txt_programa"), screen, &w, 85, 10, 280);
    label(QStringLiteral("lbl_subPrograma"), QStringLiteral("Sub-programa:"), &w, 390, 12, 90);
    readOnlyBox(QStringLiteral("txt_subPrograma"), part, &w, 485, 10, 280);
    QLabel* title =
        label(QStringLiteral("lbl_link"), QStringLiteral("Link de ayuda"), &w, 10, 45, 200);
    QPalette blue = title->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    title->setPalette(blue);
    auto* edit = new QPlainTextEdit(link.value_or(QString()), &w);
    edit->setObjectName(QStringLiteral("txt_link"));
    edit->setGeometry(10, 70, 780, 200);
    edit->setToolTip(QStringLiteral("Link hacia manual de ayuda de sistemas"));
    QPushButton* save =
        button(QStringLiteral("btn_grabar"), QStringLiteral("Grabar"), &w, 280, 290);
    QPushButton* quit = button(QStringLiteral("btn_salir"), QStringLiteral("Salir"), &w, 420, 290);

    bool saved = false;
    // A failed save keeps the window open for another try. Only a successful one sets saved and
    // closes the window as accepted; Salir closes it without saving.
    QObject::connect(save, &QPushButton::clicked, &w, [&] {
        if (!saveHelpLink(s, screen, part, edit->toPlainText().trimmed())) {
            s.ui().msgInfo2(QStringLiteral("ERROR: No se pudo grabar link"), kSystem, 2);
            return;
        }
        s.ui().msgInfo2(QStringLiteral("Link grabado OK"), kSystem, 1);
        saved = true;
        w.done(QDialog::Accepted);
    });
    QObject::connect(quit, &QPushButton::clicked, &w, [&w] { w.done(QDialog::Rejected); });
    edit->setFocus();
    window::runWindow(w);
    return saved;
}

// Each lambda gets its own copy of screen and part but holds s by reference, so the session must
// outlive this object. The keys stay bound while m_view and m_configure live.
HelpKeys::HelpKeys(console::Console& con, Session& s, const QString& screen, const QString& part)
    : m_view(con.keyboard(), console::key::CtrlF6,
             [&s, screen, part] { HELP_SISTEMAS_VER(s, screen, part); }),
      m_configure(con.keyboard(), console::key::AltF6,
                  [&s, screen, part] { HELP_SISTEMAS_CFG(s, screen, part); }) {}

// Both shortcuts are children of window and are deleted with it. The property marks the window as
// one that handles its own help.
void bindHelpKeys(QWidget& window, Session& s, const QString& screen, const QString& part) {
    auto* view = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F6), &window);
    QObject::connect(view, &QShortcut::activated, &window,
                     [&s, screen, part] { HELP_SISTEMAS_VER(s, screen, part); });
    auto* configure = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F6), &window);
    QObject::connect(configure, &QShortcut::activated, &window,
                     [&s, screen, part] { HELP_SISTEMAS_CFG(s, screen, part); });
    window.setProperty(console::WindowHotKeys::kOwnHelp, true);
}

} // namespace common
