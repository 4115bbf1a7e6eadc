#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

#include <functional>

class QWidget;

// How a key script reaches the windows. The key-script runner passes each brace token here
// first and each key while a window is open; at every wait it writes describeWindows() to the
// screen log.
namespace window::script {

// The open windows (visible dialogs), the one a script talks to last: the modal one on top if
// any.
QList<QWidget*> openWindows();
QWidget* activeWindow();

// Applies a window token to the active window:
//   {click:NAME}              presses the button (or check box) with that object name
//   {set:NAME=VALUE}          sets a text box, memo, combo (by item text), check box or radio
//                             button (S/N, 1/0, si/no, x), date picker (dd/mm/yyyy) or number box
//   {cell:NAME:ROW:COL=VALUE} types a value into a grid cell (rows from 1; COL is the column's
//                             place among the shown columns, from 1, or its heading)
//   {select:NAME:ROW}         selects a grid row
//   {dblclick:NAME:ROW}       double-clicks a grid row
//   {menu:NAME:Caption}       runs the context-menu entry with that caption
// Returns false when the token is none of these (the caller handles it). When it is one, error
// is empty if it was applied and otherwise tells why not. The action itself runs from the
// event loop, as the user's would, so a window it opens does not hold up the script.
bool applyToken(const QString& token, QString* error = nullptr);

// Types a key into the focused control of the active window (its shortcuts first, as the
// keyboard would). False when no window is open.
bool sendKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             const QString& text = QString());

// The screen-log text of every open window: a line '--- window "Title" NAME', then one line per
// visible control: a ">" on the focused one, object name ("-" when it has none), kind, the text
// or value shown (password boxes show only asterisks), "disabled" when it is; a grid adds its
// headings and one line per row, "*" on the selected one. Empty when no window is open.
QString describeWindows();
QString describeWindow(QWidget* window);

// A window that closes by itself after a time (the message window given seconds): that time in
// milliseconds, 0 for any other window. A runner treats it as a timed wait, as the console's
// message box: instead of giving it a key it sleeps that long on the session's clock, and the
// window closes.
int timedWindowMs(const QWidget* window);

// The pieces a key-script runner registers (console::KeyScript::addTokenHandler and
// addLogProvider): the handler runs the window tokens and hands the reason a known token could
// not be applied to onError; the provider gives describeWindows() line by line.
std::function<bool(const QString& token)>
tokenHandler(std::function<void(const QString& error)> onError);
QStringList logLines();

} // namespace window::script
