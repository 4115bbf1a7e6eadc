/*
 * Builds the program's small windows: message and yes/no boxes, a one-line input, a progress
 * window, a sized message window that can close itself, memo viewers and editors, a text viewer
 * and a supervisor password prompt. It also reads the user's address, login and host name. The
 * larger windows carry a fixed object name and first ask openWindow() whether one of that name is
 * already open, returning at once if so. Modal ones are built on the stack and shown with
 * runWindow(), whose result decides what the function returns.
 */
#include "common/window/dialogs.h"

#include "common/services/desktop.h"
#include "common/services/field_checks.h"
#include "common/core/text.h"
#include "common/services/supervisor.h"
#include "common/window/kit.h"
#include "common/window/window_ui.h"

#include <QApplication>
#include <QFrame>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkInterface>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QTableView>
#include <QTimer>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>

namespace window {

namespace {

QPushButton* button(const QString& name, const QString& caption, QWidget* parent, int x, int y,
                    int width = 100, int height = 25) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(x, y, width, height);
    b->setAutoDefault(false); // Enter does what each window says, not "press the focused button"
    return b;
}

// WindowText colours labels and Text colours editors, so one call serves either kind of widget.
void setTextColour(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    w->setPalette(p);
}

// Multi-line boxes work with "\n"; texts from the database may use CR LF or a lone CR.
QString toEditorBreaks(QString text) {
    // CR LF goes first; the other order would turn each CR LF into two breaks. "a\r\nb\rc" becomes
    // "a\nb\nc".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QPlainTextEdit* memoBox(const QString& name, const QString& text, QWidget* parent, int x, int y,
                        int width, int height) {
    auto* edit = new QPlainTextEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(x, y, width, height);
    edit->setPlainText(toEditorBreaks(text));
    return edit;
}

void messageBox(QMessageBox::Icon icon, const QString& name, const QString& text) {
    QMessageBox box(icon, QString(), text, QMessageBox::NoButton);
    box.setObjectName(name);
    // The one button is both default and escape button, so Enter and Esc both close the box.
    QPushButton* ok = box.addButton(QStringLiteral("Aceptar"), QMessageBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btn_aceptar"));
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    runWindow(box);
}

core::Clock& systemClock() {
    static core::SystemClock clock;
    return clock;
}

} // namespace

void MSGINFO(const QString& text) {
    messageBox(QMessageBox::Information, QStringLiteral("Msg_Info"), text);
}

void MSGSTOP(const QString& text) {
    messageBox(QMessageBox::Critical, QStringLiteral("Msg_Stop"), text);
}

bool MSGYESNO(const QString& question) {
    QMessageBox box(QMessageBox::Question, QString(), question, QMessageBox::NoButton);
    box.setObjectName(QStringLiteral("Msg_YesNo"));
    QPushButton* yes = box.addButton(QStringLiteral("Sí"), QMessageBox::YesRole);
    yes->setObjectName(QStringLiteral("btn_si"));
    QPushButton* no = box.addButton(QStringLiteral("No"), QMessageBox::NoRole);
    no->setObjectName(QStringLiteral("btn_no"));
    box.setDefaultButton(yes);
    // Esc counts as No, and ending the box any way but Sí returns false.
    box.setEscapeButton(no);
    runWindow(box);
    return box.clickedButton() == yes;
}

QString INPUTBOX(const QString& prompt, const QString& title, const QString& defaultText) {
    KitDialog w(QStringLiteral("Form_InputBox"), title, QSize(350, 130), true);
    w.setFont(kitFont(Face::Arial, 10));
    auto* label = new QLabel(prompt, &w);
    label->setObjectName(QStringLiteral("lbl_prompt"));
    label->setGeometry(10, 8, 330, 40);
    label->setWordWrap(true);
    auto* edit = new QLineEdit(defaultText, &w);
    edit->setObjectName(QStringLiteral("txt_input"));
    edit->setGeometry(10, 52, 330, 24);
    QPushButton* ok = button(QStringLiteral("btn_aceptar"), QStringLiteral("Aceptar"), &w, 70, 90);
    QPushButton* cancel =
        button(QStringLiteral("btn_cancelar"), QStringLiteral("Cancelar"), &w, 180, 90);
    QObject::connect(ok, &QPushButton::clicked, &w, &QDialog::accept);
    QObject::connect(edit, &QLineEdit::returnPressed, &w, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &w, &QDialog::reject);
    // The default text is selected so that typing replaces it.
    edit->selectAll();
    edit->setFocus();
    // Cancel, Esc and an accepted empty line all return an empty string.
    return runWindow(w) == QDialog::Accepted ? edit->text() : QString();
}

QDialog* OPENWINPROCESO(const QString& title, const QString& text) {
    // Returns null, opening nothing, when a progress window is already open; callers must allow
    // for that.
    if (openWindow(kProgressWindow)) return nullptr;
    auto* w = new KitDialog(kProgressWindow, title, QSize(650, 100), false);
    w->setEscCloses(false); // only CLOSEWINPROCESO closes it
    w->setAttribute(Qt::WA_DeleteOnClose);
    // Non-modal, so the call returns at once and the caller carries on while the window shows.
    w->setModal(false);
    paintBackground(w, QColor(242, 255, 204));
    auto* label = new QLabel(text, w);
    label->setObjectName(QStringLiteral("lbl_proceso"));
    label->setGeometry(10, 20, 640, 24);
    label->setFont(kitFont(Face::Arial, 10, true));
    setTextColour(label, QColor(0, 0, 255));
    w->show();
    // Drawn before the caller starts its slow work.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return w;
}

void CLOSEWINPROCESO() {
    // Does nothing when no progress window is open; deleteLater lets the current event finish
    // before the window goes.
    if (QWidget* w = openWindow(kProgressWindow)) {
        w->hide();
        w->deleteLater();
    }
}

MessageLayout messageLayout(const QString& message, const QString& title) {
    MessageLayout out;
    out.text = message;
    // CR LF LF is folded first so it counts as one break, not two; then CR LF, then a lone CR.
    out.text.replace(QLatin1String("\r\n\n"), QLatin1String("\n"));
    out.text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = out.text.split(QLatin1Char('\n'));
    // The title counts toward the width: with a 10-character title and the message "hola" the
    // window is max(100, 120) = 120 wide and 135 + 20 = 155 high.
    qsizetype longest = title.size();
    out.lines = 0;
    for (const QString& line : lines) {
        longest = std::max(longest, line.size());
        // A line of up to 79 characters counts once and an empty one still counts once; 160
        // characters count (160+78)/79 = 3.
        out.lines += std::max<int>(1, static_cast<int>((line.size() + 78) / 79));
    }
    // A window wider or taller than the desktop could not be read or closed: it stops there and
    // the message wraps inside it.
    out.size = QSize(std::max(100, static_cast<int>(12 * longest)), 135 + 20 * out.lines)
                   .boundedTo(desktopSize());
    return out;
}

void MSGINFO2(const QString& message, const QString& title, int seconds, const QColor& background,
              bool fixedFont, core::Clock* clock) {
    // When a message window is already open the new message is dropped, not queued.
    if (openWindow(kMessageWindow)) return;
    const MessageLayout layout = messageLayout(message, title);
    const int width = layout.size.width();
    const int height = layout.size.height();
    KitDialog w(kMessageWindow, QString(), layout.size, true);
    paintBackground(&w, background);

    auto* heading = new QLabel(title, &w);
    heading->setObjectName(QStringLiteral("lbl_titulo"));
    heading->setGeometry(0, 12, width, 40);
    heading->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    heading->setFont(kitFont(Face::TimesNewRoman, 18));
    setTextColour(heading, Qt::black);

    auto* band = new QFrame(&w);
    band->setObjectName(QStringLiteral("frm_mensaje"));
    band->setFrameShape(QFrame::Box);
    // The band reserves 20 pixels per counted line plus 20 of margin; the text label inside starts
    // 10 pixels lower.
    band->setGeometry(0, 46, width, 20 * layout.lines + 20);
    paintBackground(band, QColor(248, 244, 199));

    auto* text = new QLabel(layout.text, &w);
    text->setObjectName(QStringLiteral("lbl_mensaje"));
    text->setGeometry(10, 56, width - 20, 20 * layout.lines);
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    text->setWordWrap(true);
    text->setFont(kitFont(fixedFont ? Face::CourierNew : Face::TimesNewRoman, 12));
    setTextColour(text, Qt::black);

    QPushButton* ok = button(QStringLiteral("btn_ok"), QStringLiteral("OK"), &w, (width - 60) / 2,
                             height - 60, 60, 25);
    ok->setDefault(true); // Enter closes
    QObject::connect(ok, &QPushButton::clicked, &w, &QDialog::accept);

    QTimer poll(&w);
    poll.setObjectName(QStringLiteral("tmr_cierre"));
    // Below 1 second only OK and Enter close it.
    if (seconds >= 1) {
        w.setProperty(kClosesAfterMs, seconds * 1000);
        // A clock passed in replaces the system clock, so the caller's clock decides when the
        // deadline is reached.
        core::Clock& c = clock ? *clock : systemClock();
        const QDateTime deadline = c.now().addSecs(seconds);
        // Polling every 50 ms against a fixed deadline closes the window within about 50 ms after
        // it, e.g. about 3 seconds after opening with seconds = 3.
        QObject::connect(&poll, &QTimer::timeout, &w, [&w, &c, deadline] {
            if (c.now() >= deadline) w.accept();
        });
        poll.start(50);
    }
    ok->setFocus();
    runWindow(w);
}

namespace {

// Whether the memo's text may be kept; a stop box says why not.
bool memoFits(core::Ui* ui, const QString& caption, const QString& text, int maxLength) {
    // textMisfit gives a reason only when the text does not fit; without a Ui the default one
    // shows it.
    const auto why = core::textMisfit(caption, text, maxLength);
    if (!why) return true;
    (ui ? *ui : defaultUi()).stopBox(*why);
    return false;
}

} // namespace

QString WINVERMEMO(const QString& text, const QString& title, int width, int height,
                   bool fullScreen, bool editable, bool fixedFont, int fontSize,
                   const QColor& textColour, const QColor& background, int maxLength,
                   core::Ui* ui) {
    // Already open, or closed any way but Aceptar, the original text comes back unchanged.
    if (openWindow(kMemoWindow)) return text;
    const QSize size =
        fullScreen ? desktopSize() - QSize(60, 100) : QSize(width, height).boundedTo(desktopSize());
    KitDialog w(kMemoWindow, title, size, false);
    QPlainTextEdit* edit = memoBox(QStringLiteral("edt_memo"), text, &w, 10, 10, size.width() - 25,
                                   size.height() - 100);
    edit->setReadOnly(!editable);
    edit->setFont(kitFont(fixedFont ? Face::CourierNew : Face::Arial, fontSize));
    QPalette p = edit->palette();
    p.setColor(QPalette::Text, textColour);
    // An invalid background colour leaves the editor's base colour as it was.
    if (background.isValid()) p.setColor(QPalette::Base, background);
    edit->setPalette(p);
    QPushButton* ok = button(QStringLiteral("btn_aceptar"), QStringLiteral("Aceptar"), &w,
                             (size.width() - 100) / 2, size.height() - 70);
    // The text as it would be kept: its line breaks as the text given wrote them.
    auto kept = [edit, &text] {
        QString result = edit->toPlainText();
        // The editor holds bare \n; when the given text had any CR LF, every break is written back
        // as CR LF, so "a\r\nb" with a line "c" added returns "a\r\nb\r\nc".
        if (text.contains(QLatin1String("\r\n")))
            result.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        return result;
    };
    QObject::connect(ok, &QPushButton::clicked, &w, [&] {
        // A read-only memo is accepted without the length check, since the user cannot have
        // changed it.
        if (!editable || memoFits(ui, title, kept(), maxLength)) w.accept();
    });
    edit->setFocus();
    if (runWindow(w) != QDialog::Accepted) return text;
    return kept();
}

QString INPUTMEMO(const QString& title, int width, int height, const QString& acceptCaption,
                  const QString& initialText, int maxLength, core::Ui* ui) {
    // Returns empty without a window when one is already open, the same as Salir.
    if (openWindow(kInputMemoWindow)) return {};
    const QSize size = QSize(width, height).boundedTo(desktopSize());
    KitDialog w(kInputMemoWindow, title, size, false);
    w.setEscCloses(false); // only the two buttons close it
    w.setFont(kitFont(Face::Arial, 9));
    QPlainTextEdit* edit = memoBox(QStringLiteral("edt_texto"), initialText, &w, 20, 10,
                                   size.width() - 40, size.height() - 110);
    const int x = (size.width() - 250) / 2;
    QPushButton* ok =
        button(QStringLiteral("btn_aceptar"), acceptCaption, &w, x, size.height() - 70);
    QPushButton* quit = button(QStringLiteral("btn_salir"), QStringLiteral("Salir"), &w, x + 150,
                               size.height() - 70);
    QObject::connect(ok, &QPushButton::clicked, &w, [&] {
        // Aceptar closes only once the text fits; the returned text keeps the editor's bare \n
        // breaks.
        if (memoFits(ui, title, edit->toPlainText(), maxLength)) w.done(QDialog::Accepted);
    });
    QObject::connect(quit, &QPushButton::clicked, &w, [&w] { w.done(QDialog::Rejected); });
    edit->setFocus();
    return runWindow(w) == QDialog::Accepted ? edit->toPlainText() : QString();
}

void WINVERTEXTO(const QString& text, const QString& title) {
    if (openWindow(kTextViewerWindow)) return;
    // Always 100 by 150 pixels smaller than the desktop, whatever the text's length.
    const QSize size = desktopSize() - QSize(100, 150);
    KitDialog w(kTextViewerWindow, title, size, false);
    w.setEscCloses(false); // "Salir" is the only way out
    w.setFont(kitFont(Face::CourierNew, 9));
    QPlainTextEdit* edit = memoBox(QStringLiteral("edt_texto"), text, &w, 10, 10, size.width() - 20,
                                   size.height() - 100);
    edit->setReadOnly(true);
    QPushButton* quit = button(QStringLiteral("btn_salir"), QStringLiteral("Salir"), &w,
                               (size.width() - 100) / 2, size.height() - 70);
    QObject::connect(quit, &QPushButton::clicked, &w, [&w] { w.done(QDialog::Rejected); });
    edit->setFocus();
    runWindow(w);
}

bool WINPASSROOT(common::Session& s, const QString& title) {
    if (openWindow(kPasswordWindow)) return false;
    KitDialog w(kPasswordWindow, title, QSize(300, 150), false);
    w.setEscCloses(false); // "Salir" is the only way out
    w.setFont(kitFont(Face::Arial, 9));
    auto* label = new QLabel(QStringLiteral("Password Supervisor"), &w);
    label->setObjectName(QStringLiteral("lbl_password"));
    label->setGeometry(20, 25, 125, 20);
    auto* edit = new QLineEdit(&w);
    edit->setObjectName(QStringLiteral("txt_password"));
    edit->setEchoMode(QLineEdit::Password);
    edit->setGeometry(150, 20, 130, 22);
    QPushButton* accept =
        button(QStringLiteral("btn_aceptar"), QStringLiteral("Aceptar"), &w, 20, 80);
    QPushButton* quit = button(QStringLiteral("btn_salir"), QStringLiteral("Salir"), &w, 150, 80);

    // Enter on an empty field does nothing; otherwise it acts as a click on Aceptar.
    QObject::connect(edit, &QLineEdit::returnPressed, &w, [edit, accept] {
        if (!edit->text().isEmpty()) accept->click();
    });
    QObject::connect(accept, &QPushButton::clicked, &w, [&s, &w, edit] {
        switch (common::checkSupervisorPassword(s, edit->text())) {
        // The window stays open after Failed and NotConfigured; only Right closes it from here.
        case common::SupervisorCheck::Failed:
            common::showFailure(s);
            break;
        case common::SupervisorCheck::NotConfigured:
            s.ui().stopBox(QStringLiteral("Clave maestra no configurada para esta empresa"));
            break;
        case common::SupervisorCheck::Wrong:
            s.ui().stopBox(QStringLiteral("Password incorrecta"));
            // A wrong password is cleared and focus returned for another try.
            edit->clear();
            edit->setFocus();
            break;
        case common::SupervisorCheck::Right:
            w.done(QDialog::Accepted);
            break;
        }
    });
    QObject::connect(quit, &QPushButton::clicked, &w, [&w] { w.done(QDialog::Rejected); });
    edit->setFocus();
    // True only after a Right check; Salir and an already open window give false.
    return runWindow(w) == QDialog::Accepted;
}

void VERLISTADOHTML(const QString& /*ignored*/, const QString& fileName) {
    // The first parameter is not used; only the file is opened with the desktop's handler.
    common::openWithDesktop(fileName);
}

QString IP_USER(bool firstOnly) {
    QStringList addresses;
    const auto all = QNetworkInterface::allAddresses();
    // Only non-loopback IPv4 addresses count, in the order QNetworkInterface reports them.
    for (const QHostAddress& a : all)
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            addresses << a.toString();
    // The loopback fallback keeps first() from running on an empty list.
    if (addresses.isEmpty()) addresses << QStringLiteral("127.0.0.1");
    // With two addresses and firstOnly false, both come back joined by one space.
    return firstOnly ? addresses.first() : addresses.join(QLatin1Char(' '));
}

QString LOGIN_USER() {
    // The name comes from the effective user's password entry; only when that lookup gives nothing
    // is the USER variable read.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

QString GET_NOMBREPC() {
    return QSysInfo::machineHostName().trimmed();
}

void ANCHOCOLUMNASGRID(const QTableView& grid) {
    QString text;
    const int columns = grid.model() ? grid.model()->columnCount() : 0;
    for (int c = 0; c < columns; ++c)
        text += QStringLiteral("  ") + QString::number(grid.columnWidth(c));
    MSGINFO(text);
}

} // namespace window
