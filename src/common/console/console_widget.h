#pragma once

#include "common/console/console.h"
#include "common/console/console_painter.h"

#include <QTimer>
#include <QWidget>
#include <memory>

namespace console {

// Shows a Console and types into its keyboard. The font is the largest that fits the console in
// the widget (100 by 36 fits a 1366 by 768 laptop screen at about 16 pixels); the grid is centred
// on black. Keys become the program's key codes (see keyCode()); tones ring the desktop's bell.
class ConsoleWidget : public QWidget, public ConsoleView {
public:
    explicit ConsoleWidget(Console& console, QWidget* parent = nullptr);
    ~ConsoleWidget() override;

    Console& console() { return m_console; }
    const ConsolePainter& painter() const { return *m_painter; }

    // The size at which the console fits in the given area (a screen's free area).
    QSize fittingSize(QSize available) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Whether tones ring the bell (off for scripted runs).
    void setBellEnabled(bool enabled) { m_bell = enabled; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; } // Tab is a key of the screens

private:
    // ConsoleView
    void cellsChanged(int top, int left, int bottom, int right) override;
    void cursorChanged() override;
    void sizeChanged() override;
    void titleChanged() override;
    void toneSounded(const Tone& tone) override;

    void fitFont();
    QRect cellRect(int top, int left, int bottom, int right) const;

    Console& m_console;
    std::unique_ptr<ConsolePainter> m_painter;
    QPoint m_origin;
    QTimer m_blink;
    bool m_blinkOn = true;
    bool m_bell = true;
    CursorState m_paintedCursor;
};

} // namespace console
