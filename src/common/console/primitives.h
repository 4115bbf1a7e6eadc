#pragma once

#include "common/console/colors.h"
#include "common/core/clock.h"

#include <QString>
#include <optional>

namespace common {
class Session;
}

namespace console {

class Console;

// The text-screen primitives every screen shares. The dialogue boxes (MSGBOX2, CONFIRMA,
// VERMEMO, GETPASS, PASSROOT, alertBox) put back the screen, colours and cursor they found; the
// drawing primitives leave what they draw. A colour left out means the console's standard one.

// The red message box: three seconds on rows 15 to 17, or until a key is pressed (the key is
// consumed). Always false, so that a check can show a message and fail in one expression.
bool MSGBOX2(Console& con, const QString& message);

// Asks a yes/no question answered only with S or N (Esc and Enter do nothing); true for S.
bool CONFIRMA(Console& con, const QString& question = QStringLiteral(" ¿ Confirma ? "),
              bool showConfirmLine = false);

// The status line: the text centred in the width; "[" to "]" stands out in the highlight colour.
// The colour defaults to white on blue, the highlight to bright yellow on red when no colour is
// given and to the bright form of the colour otherwise. The cursor stays where it was.
void MSG(Console& con, const QString& text = QString(), int row = 35, int col = 0, int width = 100,
         std::optional<Attr> colour = std::nullopt, std::optional<Attr> highlight = std::nullopt);

// A single-line frame filled with blanks; the cursor is left at (top, left).
void BOX(Console& con, int top, int left, int bottom, int right,
         std::optional<Attr> colour = std::nullopt);

// A separator across a box: ├───┤ (╠═══╣ when double).
void DISPLINEA(Console& con, int row, int left, int right,
               std::optional<Attr> colour = std::nullopt, bool doubleLine = false);
// A vertical line ┬│││┴.
void DISPVLINEA(Console& con, int top, int bottom, int col,
                std::optional<Attr> colour = std::nullopt);

// The header colour of a company's screens: bright white on magenta, or on red, brown or green
// for the companies whose names contain CALMAR, VELTARO or BRASCA.
Attr headerColor(const QString& company);

// The screen header: company and date on row 0, program and user on row 1.
void PANTALLA(Console& con, const QString& company = QStringLiteral("Nombre Empresa..."),
              const QString& program = QStringLiteral("Nombre Programa..."),
              const QString& user = QStringLiteral("Nombre Usuario..."), bool clearScreen = true);

// The screen title, centred on row 1.
void TITULO(Console& con, const QString& title = QStringLiteral("Nombre programa..."),
            bool clearWorkArea = true);

// A read-only view of a long text in a box at rows 6 to 30; arrows and page keys scroll, Esc
// closes. colours: normal and highlight slots.
void VERMEMO(Console& con, const QString& text,
             const QString& colours = QStringLiteral("+bg/n,+w/n"));

// The spinner for long loops: the next of | / ─ \ at (row, col) once the interval has passed.
// Always true.
bool MOLINO(Console& con, int row = 24, int col = 79, std::optional<Attr> colour = std::nullopt,
            double intervalSeconds = 0.01);

// Masked entry: letters, ñ, Ñ and digits, shown as "*"; the text typed, or empty text after Esc.
// row or col -1: the cursor's.
QString GETPASS(Console& con, int row = -1, int col = -1, int minLength = 4, int maxLength = 10,
                std::optional<Attr> colour = std::nullopt, bool showCursor = false);

// Asks the supervisor password and compares it with the company's, on the server; the program
// never reads the stored password. True when it was typed correctly.
bool PASSROOT(Console& con, common::Session& session);

// The orderly exit: white on black, screen cleared, local work tables closed, process ended
// (through ExitRequest, which the process entry catches).
[[noreturn]] void SALIR(Console& con);

// A file name that does not exist yet: folder + the time of day in hundredths of a second as
// eight digits + "." + extension. The folder is not created.
QString NOMARCH(core::Clock& clock, const QString& extension = QString(),
                const QString& folder = QString());

// The alert box: the message in lines split at ";" and an "Ok" choice, centred; waits for Enter
// or Esc.
void alertBox(Console& con, const QString& message);

// Waits for S, s, N or n (other keys are ignored); true for S or s.
bool ESPERASN(Console& con);

} // namespace console
