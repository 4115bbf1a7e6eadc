#include "common/console/main_window.h"

#include "common/console/console.h"
#include "common/console/console_widget.h"

#include <QCloseEvent>

namespace console {

MainWindow::MainWindow(Console& console, QWidget* parent)
    : QMainWindow(parent), m_console(console), m_widget(new ConsoleWidget(console, this)) {
    setCentralWidget(m_widget);
    setWindowTitle(console.title());
    setStyleSheet(QStringLiteral("QMainWindow { background: black; }"));
    resize(m_widget->sizeHint());
    m_widget->setFocus();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The window goes when the program has unwound to its entry.
    m_console.keyboard().requestExit();
    event->ignore();
}

} // namespace console
