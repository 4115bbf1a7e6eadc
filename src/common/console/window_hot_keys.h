#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace core {
class Ui;
}

namespace console {

class Console;

// The program's hot keys inside windows. Keys typed in the console window reach the text screens
// as always; in any other window:
// - Alt+F11 and Alt+F12 run what the text screens have bound to them (the Aplicaciones window,
//   reconnecting), so they work whatever window is open;
// - Ctrl+F6 shows "Ayuda no definida", unless the window has help of its own (a window that binds
//   its help keys sets the property kOwnHelp), and then the window's own binding runs.
class WindowHotKeys final : public QObject {
public:
    static constexpr char kOwnHelp[] = "orvanOwnHelp";

    WindowHotKeys(Console& con, core::Ui& ui, QWidget* consoleWindow);
    ~WindowHotKeys() override;
    void setConsoleWindow(QWidget* consoleWindow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Console& m_con;
    core::Ui& m_ui;
    QPointer<QWidget> m_consoleWindow;
};

} // namespace console
