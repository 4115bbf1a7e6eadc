#pragma once

#include "common/core/clock.h"
#include "common/sql/session.h"

#include <QColor>
#include <QSize>
#include <QString>

class QDialog;
class QTableView;

namespace window {

// Window names: a dialog whose window is open does nothing when asked again.
inline const QString kProgressWindow = QStringLiteral("frmProceso");
inline const QString kMessageWindow = QStringLiteral("_Win_1");
inline const QString kMemoWindow = QStringLiteral("Form_AuxVerMemo");
inline const QString kInputMemoWindow = QStringLiteral("Form_InputMemo");
inline const QString kTextViewerWindow = QStringLiteral("Form_VerMemo");
inline const QString kPasswordWindow = QStringLiteral("Form_PassWord");

// The desktop's message boxes, with an empty title.
void MSGINFO(const QString& text);
void MSGSTOP(const QString& text);
// Yes and No; true for Yes. Esc answers No.
bool MSGYESNO(const QString& question);
inline bool CONFIRMAWIN(const QString& question = QStringLiteral("Confirma")) {
    return MSGYESNO(question);
}

// A line of text: the typed text on "Aceptar" (or Enter), empty text on "Cancelar" or Esc.
QString INPUTBOX(const QString& prompt, const QString& title = QString(),
                 const QString& defaultText = QString());

// The progress window stays on screen while the caller works. Returns it, or null when one is
// open already (that one is left as it is).
QDialog* OPENWINPROCESO(const QString& title = QStringLiteral("Sistema"),
                        const QString& text = QStringLiteral("Procesando..."));
// Closes the progress window; nothing when none is open.
void CLOSEWINPROCESO();

// How the message window lays out a message: its text with line breaks made uniform, the lines
// it takes (a line longer than 79 characters takes several) and the window size.
struct MessageLayout {
    QString text;
    int lines = 1;
    QSize size;
};
MessageLayout messageLayout(const QString& message, const QString& title);

// The message window: waits until closed with OK, Esc or Enter, or until the seconds have passed
// on the clock (seconds below 1: no time limit). Without a clock the system clock is used.
void MSGINFO2(const QString& message = QStringLiteral("Mensaje"),
              const QString& title = QStringLiteral("Sistema"), int seconds = 0,
              const QColor& background = QColor(204, 216, 124), bool fixedFont = false,
              core::Clock* clock = nullptr);

// The text window: the text as edited when closed with "Aceptar", the text passed in otherwise
// (Esc, or the window already open). A background that is not valid leaves the usual one.
// Edited, "Aceptar" takes only a text the company tables can store, of at most maxLength
// characters when that is above 0; otherwise a stop box (on ui, else the windows' own) says why
// and the window stays open.
QString WINVERMEMO(const QString& text = QString(), const QString& title = QStringLiteral("Ver"),
                   int width = 500, int height = 350, bool fullScreen = false,
                   bool editable = false, bool fixedFont = false, int fontSize = 9,
                   const QColor& textColour = QColor(0, 0, 0), const QColor& background = QColor(),
                   int maxLength = 0, core::Ui* ui = nullptr);

// The text entry: the text typed when closed with the accept button, empty text with "Salir".
// The accept button takes only what WINVERMEMO's does.
QString INPUTMEMO(const QString& title = QStringLiteral("Texto"), int width = 500, int height = 330,
                  const QString& acceptCaption = QStringLiteral("Aceptar"),
                  const QString& initialText = QString(), int maxLength = 0,
                  core::Ui* ui = nullptr);

// The text viewer: closes only with "Salir".
void WINVERTEXTO(const QString& text, const QString& title = QStringLiteral("Ver"));

// Asks the supervisor password of the session's company. The typed text is compared by the
// server with the stored one, which never reaches this program. Messages go to the session's UI.
bool WINPASSROOT(common::Session& s, const QString& title = QStringLiteral("Ingresar password"));

// Opens a listing (or any document) with the desktop's associated program.
void VERLISTADOHTML(const QString& ignored, const QString& fileName);

// The machine's IPv4 network addresses (not the loopback), joined by a blank; the first one
// only when asked.
QString IP_USER(bool firstOnly = false);
// The operating-system user name.
QString LOGIN_USER();
// The machine's network name, trimmed.
QString GET_NOMBREPC();

// An information box with the grid's column widths, each preceded by two blanks.
void ANCHOCOLUMNASGRID(const QTableView& grid);

} // namespace window
