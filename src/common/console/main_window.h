#pragma once

#include <QMainWindow>

namespace console {

class Console;
class ConsoleWidget;

// The program's main window: the console, titled with the console's title. Closing it asks the
// program to end in order (the screen that waits ends through ExitRequest).
class MainWindow : public QMainWindow {
public:
    explicit MainWindow(Console& console, QWidget* parent = nullptr);

    ConsoleWidget* consoleWidget() const { return m_widget; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Console& m_console;
    ConsoleWidget* m_widget;
};

} // namespace console
