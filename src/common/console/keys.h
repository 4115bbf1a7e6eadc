#pragma once

#include <QString>
#include <QStringView>
#include <Qt>
#include <optional>

namespace console {

// The program's key codes. A printable character is its code in the console code page (so "ñ"
// is 164 and "Ñ" 165); movement and editing keys have the small codes below and the function
// keys negative ones. 0 means no key (a timed wait that ran out).
namespace key {
inline constexpr int None = 0;
inline constexpr int Home = 1;
inline constexpr int CtrlRight = 2;
inline constexpr int PgDn = 3;
inline constexpr int Right = 4;
inline constexpr int Up = 5;
inline constexpr int End = 6;
inline constexpr int Del = 7;
inline constexpr int Backspace = 8;
inline constexpr int Tab = 9;
inline constexpr int CtrlEnter = 10;
inline constexpr int Enter = 13;
inline constexpr int Left = 19;
inline constexpr int Ins = 22;
inline constexpr int CtrlW = 23; // also Ctrl+End
inline constexpr int CtrlEnd = 23;
inline constexpr int Down = 24;
inline constexpr int CtrlLeft = 26;
inline constexpr int Esc = 27;
inline constexpr int F1 = 28;
inline constexpr int CtrlHome = 29;
inline constexpr int CtrlPgDn = 30;
inline constexpr int CtrlPgUp = 31;
inline constexpr int Space = 32;
inline constexpr int PgUp = 18;
inline constexpr int ShiftTab = 271;

// Function keys 1 to 12, plain and with Shift, Ctrl or Alt.
constexpr int f(int n) {
    return n == 1 ? F1 : n <= 10 ? 1 - n : n == 11 ? -40 : -41;
}
constexpr int shiftF(int n) {
    return n <= 10 ? -9 - n : n == 11 ? -42 : -43;
}
constexpr int ctrlF(int n) {
    return n <= 10 ? -19 - n : n == 11 ? -44 : -45;
}
constexpr int altF(int n) {
    return n <= 10 ? -29 - n : n == 11 ? -46 : -47;
}

inline constexpr int F2 = f(2);
inline constexpr int F3 = f(3);
inline constexpr int F4 = f(4);
inline constexpr int F5 = f(5);
inline constexpr int F6 = f(6);
inline constexpr int F7 = f(7);
inline constexpr int F8 = f(8);
inline constexpr int F9 = f(9);
inline constexpr int F10 = f(10);
inline constexpr int F11 = f(11);
inline constexpr int F12 = f(12);
inline constexpr int CtrlF6 = ctrlF(6);
inline constexpr int AltF6 = altF(6);
inline constexpr int AltF11 = altF(11);
inline constexpr int AltF12 = altF(12);

// The code of a printable character, 0 when it has none.
int ofChar(QChar ch);
// The character of a printable key code, a null QChar for any other key.
QChar toChar(int code);
inline bool isPrintable(int code) {
    return !toChar(code).isNull();
}
// True for a letter a to z or A to Z, "ñ", "Ñ" or a digit.
bool isAlnum(int code);
} // namespace key

// A key as the windowing system reports it.
struct KeyStroke {
    int qtKey = 0; // Qt::Key
    Qt::KeyboardModifiers modifiers;
    QString text; // what the key types, for printable keys
};

// Turns a key press into the program's key code; 0 for keys the program does not use.
int keyCode(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text);
inline int keyCode(const KeyStroke& k) {
    return keyCode(k.qtKey, k.modifiers, k.text);
}

// Named keys as key files write them between braces: "Enter", "Esc", "Ins", "Del",
// "Backspace", "Home", "End", "Up", "Down", "Left", "Right", "PgUp", "PgDn", "Tab", "Space",
// "F1" to "F12", with the prefixes "Ctrl+", "Alt+" and "Shift+" ("Ctrl+PgUp", "Alt+F11").
// Case is ignored. Nothing for a name that is not a key.
std::optional<KeyStroke> keyStrokeForName(QStringView name);
// The stroke that types one character.
KeyStroke keyStrokeForChar(QChar ch);
// A readable name of a key code ("Enter", "Alt+F11", "a"), for logs and test messages.
QString keyName(int code);

} // namespace console
