/*
 * Translates between characters, Qt key events, notation names and the program's integer key
 * codes. ofChar() and toChar() go through the codepage helpers and exclude control codes and 127.
 * keyCode() turns a Qt key with modifiers and text into a program code. keyStrokeForName() and
 * keyStrokeForChar() build the Qt-side stroke a script sends to a window, and keyName() gives the
 * printable name of a code.
 */
#include "common/console/keys.h"

#include "common/console/codepage.h"

#include <array>

namespace console {

namespace key {

// Codes below 32 and 127 give 0, so control characters cannot be typed as text.
int ofChar(QChar ch) {
    const int code = asc(ch);
    return code >= 32 && code != 127 ? code : 0;
}

// Only 32 to 255, less 127, have a character; anything else gives a null QChar.
QChar toChar(int code) {
    if (code < 32 || code > 255 || code == 127) return QChar();
    return chr(code);
}

bool isAlnum(int code) {
    return (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') ||
           (code >= '0' && code <= '9') || code == 164 || code == 165;
}

} // namespace key

namespace {

struct Named {
    const char* name;
    Qt::Key qtKey;
};

// Names a key file may use, the first of each key being the one logs print.
constexpr std::array<Named, 20> kNamed{{
    {"Enter", Qt::Key_Return},      {"Return", Qt::Key_Return}, {"Esc", Qt::Key_Escape},
    {"Escape", Qt::Key_Escape},     {"Ins", Qt::Key_Insert},    {"Insert", Qt::Key_Insert},
    {"Del", Qt::Key_Delete},        {"Delete", Qt::Key_Delete}, {"Backspace", Qt::Key_Backspace},
    {"Home", Qt::Key_Home},         {"End", Qt::Key_End},       {"Up", Qt::Key_Up},
    {"Down", Qt::Key_Down},         {"Left", Qt::Key_Left},     {"Right", Qt::Key_Right},
    {"PgUp", Qt::Key_PageUp},       {"PageUp", Qt::Key_PageUp}, {"PgDn", Qt::Key_PageDown},
    {"PageDown", Qt::Key_PageDown}, {"Tab", Qt::Key_Tab},
}};

} // namespace

// Named keys are matched first, then F keys, then typed text. Ctrl and Shift change only some
// named keys, and Alt changes none of them.
int keyCode(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text) {
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The main Return key and the keypad Enter give the same code.
        return ctrl ? key::CtrlEnter : key::Enter;
    case Qt::Key_Escape:
        return key::Esc;
    case Qt::Key_Insert:
        return key::Ins;
    case Qt::Key_Delete:
        return key::Del;
    case Qt::Key_Backspace:
        return key::Backspace;
    case Qt::Key_Home:
        return ctrl ? key::CtrlHome : key::Home;
    case Qt::Key_End:
        return ctrl ? key::CtrlEnd : key::End;
    case Qt::Key_Up:
        return key::Up;
    case Qt::Key_Down:
        return key::Down;
    case Qt::Key_Left:
        return ctrl ? key::CtrlLeft : key::Left;
    case Qt::Key_Right:
        return ctrl ? key::CtrlRight : key::Right;
    case Qt::Key_PageUp:
        return ctrl ? key::CtrlPgUp : key::PgUp;
    case Qt::Key_PageDown:
        return ctrl ? key::CtrlPgDn : key::PgDn;
    case Qt::Key_Tab:
        return shift ? key::ShiftTab : key::Tab;
    case Qt::Key_Backtab:
        return key::ShiftTab;
    default:
        break;
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) {
        const int n = qtKey - Qt::Key_F1 + 1;
        // Alt outranks Ctrl, and Ctrl outranks Shift: Ctrl+Shift+F3 gives ctrlF(3).
        if (alt) return key::altF(n);
        if (ctrl) return key::ctrlF(n);
        if (shift) return key::shiftF(n);
        return key::f(n);
    }
    // Ctrl without Alt yields a code only for W.
    if (ctrl && !alt) return qtKey == Qt::Key_W ? key::CtrlW : key::None;
    // Ctrl and Alt together is how some keyboards type AltGr characters.
    if (alt && !ctrl) return key::None;
    // Otherwise only a single typed character counts, through ofChar.
    if (text.size() != 1) return key::None;
    return key::ofChar(text.at(0));
}

std::optional<KeyStroke> keyStrokeForName(QStringView name) {
    KeyStroke k;
    QStringView rest = name.trimmed();
    for (;;) {
        // Prefixes may come in any order and case. Each one needs something after it, so "Ctrl+"
        // on its own is not a modifier.
        if (rest.startsWith(u"ctrl+", Qt::CaseInsensitive) && rest.size() > 5) {
            k.modifiers |= Qt::ControlModifier;
            rest = rest.mid(5);
        } else if (rest.startsWith(u"alt+", Qt::CaseInsensitive) && rest.size() > 4) {
            k.modifiers |= Qt::AltModifier;
            rest = rest.mid(4);
        } else if (rest.startsWith(u"shift+", Qt::CaseInsensitive) && rest.size() > 6) {
            k.modifiers |= Qt::ShiftModifier;
            rest = rest.mid(6);
        } else {
            break;
        }
    }
    // Names compare without case, so "enter", "ENTER" and "Return" give the same key.
    for (const Named& n : kNamed) {
        if (rest.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) {
            k.qtKey = n.qtKey;
            // Shift+Tab is stored as Backtab, which keyCode maps to ShiftTab.
            if (n.qtKey == Qt::Key_Tab && k.modifiers.testFlag(Qt::ShiftModifier))
                k.qtKey = Qt::Key_Backtab;
            return k;
        }
    }
    if (rest.compare(u"Space", Qt::CaseInsensitive) == 0) {
        k.qtKey = Qt::Key_Space;
        k.text = QStringLiteral(" ");
        return k;
    }
    // "F1" to "F12" in either case; "F0" and "F13" fall through.
    if (rest.size() >= 2 && rest.size() <= 3 && (rest[0] == u'F' || rest[0] == u'f')) {
        bool ok = false;
        const int n = rest.mid(1).toInt(&ok);
        if (ok && n >= 1 && n <= 12) {
            k.qtKey = Qt::Key_F1 + n - 1;
            return k;
        }
    }
    // A modified character: "Ctrl+W".
    if (rest.size() == 1 && k.modifiers != Qt::NoModifier) {
        const QChar ch = rest.at(0);
        if (ch.isLetter() && ch.unicode() < 128) {
            // ASCII letters map to Key_A..Key_Z by their upper case; any other character uses its
            // own Unicode value.
            k.qtKey = Qt::Key_A + (ch.toUpper().unicode() - u'A');
        } else {
            k.qtKey = ch.unicode();
        }
        // Text is kept for a Shift-only stroke, since Ctrl and Alt strokes type nothing.
        if (!k.modifiers.testAnyFlags(Qt::ControlModifier | Qt::AltModifier)) k.text = QString(ch);
        return k;
    }
    return std::nullopt;
}

// The text is always the character itself. Example: 'b' gives Key_B, while 'B' gives Key_B with
// Shift; other characters use their upper-case Unicode value.
KeyStroke keyStrokeForChar(QChar ch) {
    KeyStroke k;
    k.text = QString(ch);
    if (ch.isLetter() && ch.unicode() < 128) {
        k.qtKey = Qt::Key_A + (ch.toUpper().unicode() - u'A');
        if (ch.isUpper()) k.modifiers = Qt::ShiftModifier;
    } else {
        k.qtKey = ch.toUpper().unicode();
    }
    return k;
}

// Gives the names key() looks up a stroke with and logs print. It tries the fixed names first,
// then F keys with their prefixes, then the printable character, and finally "key N".
QString keyName(int code) {
    switch (code) {
    case key::None:
        return QStringLiteral("none");
    case key::Home:
        return QStringLiteral("Home");
    case key::CtrlRight:
        return QStringLiteral("Ctrl+Right");
    case key::PgDn:
        return QStringLiteral("PgDn");
    case key::Right:
        return QStringLiteral("Right");
    case key::Up:
        return QStringLiteral("Up");
    case key::End:
        return QStringLiteral("End");
    case key::Del:
        return QStringLiteral("Del");
    case key::Backspace:
        return QStringLiteral("Backspace");
    case key::Tab:
        return QStringLiteral("Tab");
    case key::CtrlEnter:
        return QStringLiteral("Ctrl+Enter");
    case key::Enter:
        return QStringLiteral("Enter");
    case key::PgUp:
        return QStringLiteral("PgUp");
    case key::Left:
        return QStringLiteral("Left");
    case key::Ins:
        return QStringLiteral("Ins");
    case key::CtrlW:
        return QStringLiteral("Ctrl+W");
    case key::Down:
        return QStringLiteral("Down");
    case key::CtrlLeft:
        return QStringLiteral("Ctrl+Left");
    case key::Esc:
        return QStringLiteral("Esc");
    case key::F1:
        return QStringLiteral("F1");
    case key::CtrlHome:
        return QStringLiteral("Ctrl+Home");
    case key::CtrlPgDn:
        return QStringLiteral("Ctrl+PgDn");
    case key::CtrlPgUp:
        return QStringLiteral("Ctrl+PgUp");
    case key::ShiftTab:
        return QStringLiteral("Shift+Tab");
    default:
        break;
    }
    // For each n the plain, Shift, Ctrl and Alt codes are tried in that order.
    for (int n = 1; n <= 12; ++n) {
        const QString f = QStringLiteral("F%1").arg(n);
        if (code == key::f(n)) return f;
        if (code == key::shiftF(n)) return QStringLiteral("Shift+") + f;
        if (code == key::ctrlF(n)) return QStringLiteral("Ctrl+") + f;
        if (code == key::altF(n)) return QStringLiteral("Alt+") + f;
    }
    if (key::isPrintable(code)) return QString(key::toChar(code));
    return QStringLiteral("key %1").arg(code);
}

} // namespace console
