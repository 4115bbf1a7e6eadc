/*
 * Connects a Console to Qt. The widget registers itself as the console's view and turns its change
 * notices into repaints of cell rectangles. It turns key presses into key codes posted to the
 * console's keyboard. It owns a ConsolePainter that fitFont replaces whenever the fitting pixel
 * size changes, and m_origin centres the grid; both cellRect and paintEvent offset everything by
 * it. A timer toggles m_blinkOn and repaints only the cursor cell, which is drawn only while the
 * blink is on and the widget has focus.
 */
#include "common/console/console_widget.h"

#include "common/console/keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

namespace console {

namespace {
// Room the window frame and title bar take around the console.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 40;
} // namespace

ConsoleWidget::ConsoleWidget(Console& console, QWidget* parent)
    : QWidget(parent), m_console(console) {
    // WA_OpaquePaintEvent holds because paintEvent covers every pixel: the margin in black and the
    // grid through the painter. With input methods off, keys arrive as plain key events carrying
    // text.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    m_console.setView(this);
    m_paintedCursor = m_console.cursor();
    // Each tick flips m_blinkOn, and cursorChanged repaints just the old and new cursor cells.
    m_blink.setInterval(530);
    QObject::connect(&m_blink, &QTimer::timeout, this, [this] {
        m_blinkOn = !m_blinkOn;
        cursorChanged();
    });
    m_blink.start();
    // The first font fits the screen's free area less the window frame.
    const QScreen* s = screen();
    // When no screen is available, a fixed size stands in for the free area.
    const QSize available = s ? s->availableGeometry().size() : QSize(1366, 728);
    m_painter =
        std::make_unique<ConsolePainter>(ConsolePainter::defaultFont(ConsolePainter::fitPixelSize(
            available - QSize(kFrameWidth, kFrameHeight), m_console.rows(), m_console.cols())));
}

ConsoleWidget::~ConsoleWidget() {
    // The view is cleared only while it is still this widget, so a newer view is not unhooked.
    if (m_console.view() == this) m_console.setView(nullptr);
}

// A temporary painter is built only to measure the cell at the fitted size.
QSize ConsoleWidget::fittingSize(QSize available) const {
    const QSize cell = ConsolePainter(ConsolePainter::defaultFont(ConsolePainter::fitPixelSize(
                                          available, m_console.rows(), m_console.cols())))
                           .cellSize();
    return QSize(cell.width() * m_console.cols(), cell.height() * m_console.rows());
}

QSize ConsoleWidget::sizeHint() const {
    const QSize cell = m_painter->cellSize();
    return QSize(cell.width() * m_console.cols(), cell.height() * m_console.rows());
}

QSize ConsoleWidget::minimumSizeHint() const {
    // Allows 3 pixels per column and 8 per row: 100 by 36 gives 300 by 288.
    return QSize(6 * m_console.cols() / 2, 8 * m_console.rows());
}

bool ConsoleWidget::event(QEvent* event) {
    // The console's own keys (Ctrl+F6, Alt+F11 ...) reach the screens before any window-wide
    // shortcut.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (keyCode(k->key(), k->modifiers(), k->text()) != key::None) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void ConsoleWidget::keyPressEvent(QKeyEvent* event) {
    const int code = keyCode(event->key(), event->modifiers(), event->text());
    if (code == key::None) {
        // A character the console's code page has no code for (an emoji, a symbol) is not
        // typed: it could not be shown, nor stored.
        const QString text = event->text();
        // A printable character with no code, typed without Ctrl or Alt, only rings the bell.
        // Anything else goes on to QWidget.
        if (!text.isEmpty() && QChar::isPrint(text.toUcs4().front()) &&
            !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            m_console.bell();
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    }
    // The auto-repeat flag is passed along with the code.
    m_console.keyboard().post(code, event->isAutoRepeat());
    event->accept();
}

void ConsoleWidget::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect grid(m_origin, sizeHint());
    // The margin around the grid.
    const QRegion margin = QRegion(rect()).subtracted(grid);
    for (const QRect& r : margin)
        p.fillRect(r, Qt::black);
    // The dirty rectangle is moved into grid coordinates and cut into whole cells with inclusive
    // bounds. With 10-pixel cells, pixels 25 to 44 give columns 2 to 4, and paint clamps anything
    // past the grid.
    const QRect dirty = event->rect().intersected(grid).translated(-m_origin);
    if (dirty.isEmpty()) return;
    const QSize cell = m_painter->cellSize();
    p.translate(m_origin);
    p.setClipRect(dirty);
    m_painter->paint(p, m_console, dirty.top() / cell.height(), dirty.left() / cell.width(),
                     dirty.bottom() / cell.height(), dirty.right() / cell.width());
    // The cursor is painted after the cells so it lies on top of them.
    if (m_blinkOn && hasFocus()) m_painter->paintCursor(p, m_console);
}

void ConsoleWidget::resizeEvent(QResizeEvent*) {
    fitFont();
}

// The painter and its glyph cache are rebuilt only when the size changes. The origin is recomputed
// each time: a 1000-pixel width with a 960-pixel grid puts x at 20.
void ConsoleWidget::fitFont() {
    const int size = ConsolePainter::fitPixelSize(this->size(), m_console.rows(), m_console.cols());
    if (size != m_painter->font().pixelSize())
        m_painter = std::make_unique<ConsolePainter>(ConsolePainter::defaultFont(size));
    const QSize grid = sizeHint();
    m_origin = QPoint(std::max(0, (width() - grid.width()) / 2),
                      std::max(0, (height() - grid.height()) / 2));
    update();
}

// Inclusive cell bounds become a pixel rectangle offset by m_origin.
QRect ConsoleWidget::cellRect(int top, int left, int bottom, int right) const {
    const QSize cell = m_painter->cellSize();
    return QRect(m_origin.x() + left * cell.width(), m_origin.y() + top * cell.height(),
                 (right - left + 1) * cell.width(), (bottom - top + 1) * cell.height());
}

void ConsoleWidget::cellsChanged(int top, int left, int bottom, int right) {
    update(cellRect(top, left, bottom, right));
}

// If the cursor has not moved, the same rectangle is simply updated twice.
void ConsoleWidget::cursorChanged() {
    // Repaint where the cursor was and where it is now.
    update(cellRect(m_paintedCursor.row, m_paintedCursor.col, m_paintedCursor.row,
                    m_paintedCursor.col));
    m_paintedCursor = m_console.cursor();
    update(cellRect(m_paintedCursor.row, m_paintedCursor.col, m_paintedCursor.row,
                    m_paintedCursor.col));
}

void ConsoleWidget::sizeChanged() {
    // updateGeometry is needed because sizeHint depends on the console's rows and columns.
    updateGeometry();
    fitFont();
}

void ConsoleWidget::titleChanged() {
    window()->setWindowTitle(m_console.title());
}

void ConsoleWidget::toneSounded(const Tone&) {
    // The tone itself is ignored; only the desktop bell sounds, and only when enabled.
    if (m_bell) QApplication::beep();
}

} // namespace console
