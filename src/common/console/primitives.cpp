/*
 * Draws the text-screen pieces every screen shares and runs the small modal dialogues on a
 * Console. Drawing routines wrap their writes in beginUpdate and endUpdate, so each shows as one
 * update. Dialogues hold a ScopedScreen over their box for as long as they run, and read keys with
 * inkey under Bindings::Ignore, looping until a key they accept. BOX is the frame the boxed
 * dialogues draw on. GETPASS uses MSGBOX2 for its length error and feeds PASSROOT, which
 * overwrites the typed text once the server check has it.
 */
#include "common/console/primitives.h"

#include "common/console/codepage.h"
#include "common/console/console.h"
#include "common/console/exit_request.h"
#include "common/console/keys.h"
#include "common/core/text.h"
#include "common/services/field_checks.h"
#include "common/services/supervisor.h"
#include "common/sql/session.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace console {

namespace {

// The widest text a centred box of the screen's width can hold with its frame.
constexpr int kMaxBoxText = 97;

// Column c of a box centred for a text of length n: (99 - n) / 2 without its fraction.
int centredColumn(int n) {
    // For the widest text, n = 97, c = 1 and the box runs from column 0 to 99; for n = 10, c = 89
    // / 2 = 44 and the box runs from 43 to 55.
    return (99 - n) / 2;
}

// Floor, not truncation, so negative values round down: -0.5 gives -1, not 0.
int floorInt(double v) {
    return static_cast<int>(std::floor(v));
}

// A count of zero or below gives empty text.
QString repeated(QChar ch, int count) {
    return count > 0 ? QString(count, ch) : QString();
}

// Lines of the text no wider than width, broken between words where possible.
QStringList wrapText(const QString& text, int width) {
    // "\r\n" is folded before lone "\r", so a Windows line end makes one break and not an extra
    // empty line.
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normal.replace(u'\r', u'\n');
    QStringList out;
    for (QString line : normal.split(u'\n')) {
        // Tabs stop every four columns.
        QString expanded;
        for (const QChar ch : line) {
            // A tab at column 6 adds 4 - 6 % 4 = 2 spaces, reaching column 8; a tab at column 8
            // adds a full 4.
            if (ch == u'\t')
                expanded += QString(4 - expanded.size() % 4, u' ');
            else
                expanded += ch;
        }
        line = expanded;
        // lastIndexOf searches back from index width, so a space just past the last column that
        // fits still counts. Width 10, "hello world again": the cut at 5 gives "hello", the rest
        // "world again" is cut at 5 again, giving "world" and then "again".
        while (line.size() > width) {
            qsizetype cut = line.lastIndexOf(u' ', width);
            // No space to break at, or only one at the start: the line is cut hard at width.
            if (cut <= 0) cut = width;
            out << line.left(cut);
            line = line.mid(cut);
            if (line.startsWith(u' ')) line.remove(0, 1);
        }
        // The remainder is added even when empty, so blank lines stay blank rows and an empty text
        // gives one empty line.
        out << line;
    }
    return out;
}

} // namespace

bool MSGBOX2(Console& con, const QString& message) {
    // Cut to kMaxBoxText, so the box with its frame stays on the screen.
    const QString text = message.trimmed().left(kMaxBoxText);
    const int n = static_cast<int>(text.size());
    const int c = centredColumn(n);
    const ScopedScreen saved(con, 15, c - 1, 17, c + n + 1);
    BOX(con, 15, c - 1, 17, c + n + 1, attr("+w/r"));
    con.write(16, c, text, attr("+gr/r"));
    con.setCursorShape(CursorShape::Hidden);
    con.tone(100, 3);
    // Returns after the first key or after 3000 ms, whichever comes first.
    con.inkey(3000, Bindings::Ignore);
    return false;
}

bool CONFIRMA(Console& con, const QString& question, bool showConfirmLine) {
    const QString text = question.trimmed().left(kMaxBoxText);
    const int n = static_cast<int>(text.size());
    const int c = centredColumn(n);
    const ScopedScreen saved(con, 10, c - 1, 15, c + n + 1);
    const Attr frame = attr("+w/r"), plain = attr("w/r"), letter = attr("+w/r");
    BOX(con, 10, c - 1, 15, c + n + 1, frame);
    con.write(11, c, text, attr("+gr/r"));
    // "¿ Confirma ?" is 12 characters; for n = 20 and c = 39 it starts at floor(39 + 10 - 6) = 43,
    // centred under the question.
    if (showConfirmLine) con.write(12, floorInt(c + n / 2.0 - 6), u"¿ Confirma ?", frame);
    // "[ S ] SI" is 8 characters, so starting 4 before the text's middle centres both choice rows.
    const int choices = floorInt(c + n / 2.0 - 4);
    con.write(13, choices, u"[ ", plain);
    con.write(13, choices + 2, u"S", letter);
    con.write(13, choices + 3, u" ] SI", plain);
    con.write(14, choices, u"[ ", plain);
    con.write(14, choices + 2, u"N", letter);
    con.write(14, choices + 3, u" ] NO", plain);
    con.setCursorShape(CursorShape::Hidden);
    con.tone(500, 2);
    // Every key other than S, s, N or n, Esc included, is ignored.
    for (;;) {
        const int k = con.inkey(kForever, Bindings::Ignore);
        if (k == 'S' || k == 's') return true;
        if (k == 'N' || k == 'n') return false;
    }
}

void MSG(Console& con, const QString& text, int row, int col, int width, std::optional<Attr> colour,
         std::optional<Attr> highlight) {
    const Attr normal = colour.value_or(attr("w/b"));
    // An explicit highlight wins; otherwise the bright form of the given colour, and with neither
    // given, +gr/r.
    const Attr bright = highlight ? *highlight : colour ? colour->bright() : attr("+gr/r");
    const CursorState cursor = con.cursor();
    const QString line = core::padCenter(text, width);
    con.beginUpdate();
    bool inBrackets = false;
    // The flag is set before a "[" is drawn and cleared after a "]" is drawn, so the brackets
    // themselves show bright: all of "[F2]" stands out.
    for (int i = 0; i < line.size(); ++i) {
        const QChar ch = line.at(i);
        if (ch == u'[') inBrackets = true;
        con.put(row, col + i, ch, inBrackets ? bright : normal);
        if (ch == u']') inBrackets = false;
    }
    con.setCursorState(cursor);
    con.endUpdate();
}

void BOX(Console& con, int top, int left, int bottom, int right, std::optional<Attr> colour) {
    const Attr a = colour.value_or(con.standard());
    con.beginUpdate();
    con.checkFrame(top, left, bottom, right);
    con.clear(top, left, bottom, right, a);
    // The edges stop short of the corners, and the corners are put last over them.
    con.fillFrame(top, left + 1, top, right - 1, glyph::Horizontal, a, Frame::Edge);
    con.fillFrame(bottom, left + 1, bottom, right - 1, glyph::Horizontal, a, Frame::Edge);
    con.fillFrame(top + 1, left, bottom - 1, left, glyph::Vertical, a);
    con.fillFrame(top + 1, right, bottom - 1, right, glyph::Vertical, a);
    con.putFrame(top, left, glyph::TopLeft, a);
    con.putFrame(top, right, glyph::TopRight, a);
    con.putFrame(bottom, left, glyph::BottomLeft, a);
    con.putFrame(bottom, right, glyph::BottomRight, a);
    con.setCursor(top, left);
    con.endUpdate();
}

void DISPLINEA(Console& con, int row, int left, int right, std::optional<Attr> colour,
               bool doubleLine) {
    const Attr a = colour.value_or(con.standard());
    con.beginUpdate();
    con.checkFrame(row, left, row, right);
    // The line fills between the ends, and each end becomes a tee joining the box side.
    con.fillFrame(row, left + 1, row, right - 1,
                  doubleLine ? glyph::DoubleHorizontal : glyph::Horizontal, a);
    con.putFrame(row, left, doubleLine ? glyph::DoubleTeeRight : glyph::TeeRight, a);
    con.putFrame(row, right, doubleLine ? glyph::DoubleTeeLeft : glyph::TeeLeft, a);
    con.endUpdate();
}

void DISPVLINEA(Console& con, int top, int bottom, int col, std::optional<Attr> colour) {
    const Attr a = colour.value_or(con.standard());
    con.beginUpdate();
    con.checkFrame(top, col, bottom, col);
    con.fillFrame(top + 1, col, bottom - 1, col, glyph::Vertical, a);
    con.putFrame(top, col, glyph::TeeDown, a);
    con.putFrame(bottom, col, glyph::TeeUp, a);
    con.endUpdate();
}

Attr headerColor(const QString& company) {
    const QString name = company.toUpper();
    if (name.contains(QLatin1String("CALMAR"))) return attr("+w/r");
    if (name.contains(QLatin1String("VELTARO"))) return attr("+w/gr");
    if (name.contains(QLatin1String("BRASCA"))) return attr("+w/g");
    return attr("+w/rb");
}

void PANTALLA(Console& con, const QString& company, const QString& program, const QString& user,
              bool clearScreen) {
    const Attr header = headerColor(company);
    con.beginUpdate();
    // The full clear happens first, so the header band drawn after it keeps its own colour.
    if (clearScreen) con.clear(0, 0, con.rows() - 1, con.cols() - 1, attr("w/b"));
    con.clear(0, 0, 1, con.cols() - 1, header);
    con.write(0, 0, company, header);
    con.write(1, 0, program, header);
    // The date is 10 characters, so from column 90 it ends at column 99.
    con.write(0, 90, con.clock().today().toString(QStringLiteral("dd/MM/yyyy")), header);
    // The user name ends on the last column.
    con.write(1, con.cols() - static_cast<int>(user.size()), user, header);
    con.endUpdate();
}

void TITULO(Console& con, const QString& title, bool clearWorkArea) {
    const QString text = title.trimmed();
    con.beginUpdate();
    if (clearWorkArea) con.clear(2, 0, con.rows() - 1, con.cols() - 1, attr("w/b"));
    // Blanks columns 30 to 79 of row 1, erasing any earlier title.
    con.write(1, 30, repeated(u' ', 50), attr("+w/rb"));
    // A 20-character title starts at floor(49.5 - 10) = 39 and ends at 58.
    con.write(1, floorInt(49.5 - static_cast<double>(text.size()) / 2.0), text, attr("+gr/rb"));
    con.endUpdate();
}

void VERMEMO(Console& con, const QString& text, const QString& colours) {
    constexpr int top = 6, left = 2, bottom = 30, right = 97;
    // The frame's inside: 23 rows and 94 columns.
    constexpr int height = bottom - top - 1, width = right - left - 1;
    const ColorSet set = ColorSet::parse(colours);
    const Attr normal = set.standard(), marker = set.enhanced();
    const ScopedScreen saved(con, top, left, bottom, right);
    con.setCursorShape(CursorShape::Hidden);
    BOX(con, top, left, bottom, right, normal);
    const QStringList lines = wrapText(text, width);
    // The first line of the last page: 100 wrapped lines give 77; 23 lines or fewer give 0, and
    // nothing scrolls.
    const int last = std::max(0, static_cast<int>(lines.size()) - height);
    int first = 0;
    for (;;) {
        con.beginUpdate();
        for (int r = 0; r < height; ++r) {
            const int i = first + r;
            // Rows past the text are written blank, wiping what the previous page left there.
            const QString line = i < lines.size() ? lines.at(i) : QString();
            con.write(top + 1 + r, left + 1, con.fitColumn(line, width), normal);
        }
        // Arrows on the frame say there is more text above or below.
        con.putFrame(top, right - 2, first > 0 ? QChar(glyph::ArrowUp) : QChar(glyph::Horizontal),
                     first > 0 ? marker : normal, Frame::Edge);
        con.putFrame(bottom, right - 2,
                     first < last ? QChar(glyph::ArrowDown) : QChar(glyph::Horizontal),
                     first < last ? marker : normal, Frame::Edge);
        con.endUpdate();
        switch (con.inkey(kForever, Bindings::Ignore)) {
        case key::Esc:
            return;
        case key::Up:
            --first;
            break;
        case key::Down:
            ++first;
            break;
        case key::PgUp:
            first -= height;
            break;
        case key::PgDn:
            first += height;
            break;
        case key::Home:
        case key::CtrlPgUp:
        case key::CtrlHome:
            first = 0;
            break;
        case key::End:
        case key::CtrlPgDn:
        case key::CtrlEnd:
            first = last;
            break;
        default:
            break;
        }
        // The clamp after every key stops Up at the start and PgDn at the last page.
        first = std::clamp(first, 0, last);
    }
}

bool MOLINO(Console& con, int row, int col, std::optional<Attr> colour, double intervalSeconds) {
    static constexpr char16_t kSteps[] = {u'|', u'/', glyph::Horizontal, u'\\'};
    Console::SpinnerState& state = con.spinner();
    const QDateTime now = con.clock().now();
    // Step 0 means not started: the first call only records the time and draws nothing.
    if (state.step == 0) {
        state.step = 1;
        state.last = now;
        return true;
    }
    if (state.last.msecsTo(now) >= static_cast<qint64>(intervalSeconds * 1000)) {
        con.put(row, col, QChar(kSteps[state.step - 1]), colour.value_or(con.standard()));
        // Steps run 1 to 4 and index kSteps[step - 1]; step % 4 + 1 turns 4 back into 1. The state
        // lives on the console, so calls at different positions share one cycle.
        state.step = state.step % 4 + 1;
        state.last = now;
    }
    return true;
}

QString GETPASS(Console& con, int row, int col, int minLength, int maxLength,
                std::optional<Attr> colour, bool showCursor) {
    // A negative row or column takes the cursor's.
    if (row < 0) row = con.row();
    if (col < 0) col = con.col();
    maxLength = std::max(1, maxLength);
    const Attr a = colour.value_or(con.standard());
    const CursorState cursor = con.cursor();
    QString typed;
    auto show = [&] {
        con.beginUpdate();
        con.write(row, col, repeated(u' ', maxLength), a);
        con.write(row, col, repeated(u'*', static_cast<int>(typed.size())), a);
        con.setCursor(row, col + static_cast<int>(std::min<qsizetype>(typed.size(), maxLength)));
        con.setCursorShape(showCursor ? CursorShape::Block : CursorShape::Hidden);
        con.endUpdate();
    };
    show();
    for (;;) {
        const int k = con.inkey(kForever, Bindings::Ignore);
        if (k == key::Esc) {
            typed.clear();
            break;
        }
        if (k == key::Enter) {
            // Enter on empty text only beeps, so empty text is returned only after Esc.
            if (typed.isEmpty()) {
                con.bell();
            } else if (minLength > 0 && typed.size() < minLength) {
                MSGBOX2(con, QStringLiteral("ERROR: Mínimo %1 caracteres").arg(minLength));
            } else {
                break;
            }
        } else if (k == key::Del) {
            typed.clear();
        } else if (k == key::Backspace) {
            typed.chop(1);
        } else if (key::isAlnum(k) && typed.size() < maxLength) {
            typed += key::toChar(k);
        } else {
            con.tone(kRefusedTone, 1);
        }
        show();
    }
    con.setCursorState(cursor);
    return typed;
}

bool PASSROOT(Console& con, common::Session& session) {
    const ScopedScreen saved(con, 15, 50, 19, 79);
    const Attr box = attr("n/w");
    BOX(con, 15, 50, 19, 79, box);
    con.write(17, 51, u"Ingrese password:", box);
    // At most 10 characters from column 68 end at 77, inside the frame at column 79.
    QString typed = GETPASS(con, 17, 68, 4, 10, attr("+w/w"), true);
    const common::SupervisorCheck check = common::checkSupervisorPassword(session, typed);
    // The typed text is overwritten with spaces once the check has had it.
    typed.fill(u' ');
    // An Esc in GETPASS still sends empty text to the check. Any result other than these three
    // returns true.
    if (check == common::SupervisorCheck::Failed) {
        common::showFailure(session);
        return false;
    }
    if (check == common::SupervisorCheck::NotConfigured) {
        session.ui().alert(QStringLiteral("Clave maestra no configurada para esta empresa"));
        return false;
    }
    if (check == common::SupervisorCheck::Wrong) {
        session.ui().msgBox(QStringLiteral("Clave incorrecta"));
        return false;
    }
    return true;
}

void SALIR(Console& con) {
    con.setColor(u"w/n");
    con.clearScreen();
    con.runExitCleanups();
    throw ExitRequest(0);
}

QString NOMARCH(core::Clock& clock, const QString& extension, const QString& folder) {
    QString dir = folder;
    // "C:\tmp\" becomes "C:/tmp/": a slash is added, then doubled slashes collapse.
    dir.replace(u'\\', u'/');
    if (!dir.isEmpty()) {
        dir += u'/';
        while (dir.contains(QLatin1String("//")))
            dir.replace(QStringLiteral("//"), QStringLiteral("/"));
    }
    const QString suffix = extension.isEmpty() ? QString() : u'.' + extension;
    for (;;) {
        // Hundredths since midnight, at most 8640000, padded to eight digits: 10:30:00.00 gives
        // 3780000 and the name "03780000".
        const int hundredths = clock.now().time().msecsSinceStartOfDay() / 10;
        const QString name =
            dir + QStringLiteral("%1").arg(hundredths, 8, 10, QLatin1Char('0')) + suffix;
        if (!QFileInfo::exists(name)) return name;
        // Waits one hundredth, so the next try gets a new name; on a ManualClock the sleep moves
        // time forward, which ends the loop.
        clock.sleep(10);
    }
}

void alertBox(Console& con, const QString& message) {
    QStringList lines = message.split(u';');
    const QString choice = QStringLiteral(" Ok ");
    int inner = static_cast<int>(choice.size());
    for (QString& line : lines) {
        // Lines are cut to cols - 4, so with the frame and margins, width = inner + 4 never passes
        // the screen's width.
        line = line.trimmed().left(con.cols() - 4);
        inner = std::max(inner, static_cast<int>(line.size()));
    }
    const int width = inner + 4;
    // Frame, the lines, a blank row, the Ok row and frame: two lines give a height of 6.
    const int height = static_cast<int>(lines.size()) + 4;
    const int top = std::max(0, (con.rows() - height) / 2);
    const int left = std::max(0, (con.cols() - width) / 2);
    const int bottom = top + height - 1, right = left + width - 1;
    const Attr frame = attr("+w/r");
    const ScopedScreen saved(con, top, left, bottom, right);
    con.setCursorShape(CursorShape::Hidden);
    BOX(con, top, left, bottom, right, frame);
    for (int i = 0; i < lines.size(); ++i)
        con.write(top + 1 + i, left + 2, core::padCenter(lines.at(i), inner), frame);
    con.write(bottom - 1, left + 2 + (inner - static_cast<int>(choice.size())) / 2, choice,
              attr("n/w"));
    for (;;) {
        const int k = con.inkey(kForever, Bindings::Ignore);
        if (k == key::Enter || k == key::Esc) return;
    }
}

// Draws nothing and saves no screen state, unlike CONFIRMA.
bool ESPERASN(Console& con) {
    for (;;) {
        const int k = con.inkey(kForever, Bindings::Ignore);
        if (k == 'S' || k == 's') return true;
        if (k == 'N' || k == 'n') return false;
    }
}

} // namespace console
