#pragma once

#include "common/console/colors.h"
#include "common/console/keyboard.h"
#include "common/core/clock.h"

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <utility>
#include <vector>

namespace console {

// What a cell is to the frames drawn on the screen. Text must not land on a line (a box's sides
// and corners, a separator, a vertical line); a box's top and bottom edges carry captions and
// marks ("<Nuevo>", "(12)"), so text there is part of the frame.
enum class Frame : unsigned char { None, Edge, Line };

struct Cell {
    QChar ch = QChar(u' ');
    Attr attr;
    Frame frame = Frame::None;
    friend bool operator==(const Cell&, const Cell&) = default;
};

enum class CursorShape { Hidden, Underline, Block };

struct CursorState {
    int row = 0;
    int col = 0;
    CursorShape shape = CursorShape::Underline;
    friend bool operator==(const CursorState&, const CursorState&) = default;
};

// A saved rectangle of cells (rows top to bottom, columns left to right, both inclusive).
struct ScreenArea {
    int top = 0;
    int left = 0;
    int bottom = -1;
    int right = -1;
    std::vector<Cell> cells;

    int height() const { return bottom - top + 1; }
    int width() const { return right - left + 1; }
    bool isEmpty() const { return cells.empty(); }
};

// What a dialogue box puts back when it closes: the cells it covered, the cursor and the colours.
struct Snapshot {
    ScreenArea area;
    CursorState cursor;
    ColorSet colors;
};

// A tone of the console's tone generator; ticks are eighteenths of a second. The desktop's plain
// beep is recorded with frequency 0.
// The tone of a key a field does not take (one tick).
inline constexpr int kRefusedTone = 300;

struct Tone {
    int frequency = 0;
    double ticks = 0;
    friend bool operator==(const Tone&, const Tone&) = default;
};

// Who shows the console (the console widget): told what changed.
class ConsoleView {
public:
    virtual ~ConsoleView() = default;
    // Cells in rows top..bottom, columns left..right changed.
    virtual void cellsChanged(int top, int left, int bottom, int right) = 0;
    virtual void cursorChanged() = 0;
    virtual void sizeChanged() = 0;
    virtual void titleChanged() = 0;
    virtual void toneSounded(const Tone& tone) = 0;
};

// The text screen: 100 columns by 36 rows (also 42 or 54) of characters in colour, the cursor,
// the colour setting, the window title, the tone generator and the keyboard. It knows nothing of
// widgets; ConsoleWidget shows it. Writing outside the screen is clipped.
//
// The draw audit (tests and scripted runs turn it on) notes every write that loses text: non-blank
// characters clipped at an edge of the screen (write, put, a restore on a smaller screen), a value
// cut to fit a column (fitColumn), text put on a frame's line, or a frame that does not fit the
// screen. Clearing is never a fault: fill(), an all-blank write or put, restoring a saved area
// where it fits, a frame drawn over a frame, a caption on a box's top or bottom edge.
class Console {
public:
    static constexpr int kColumns = 100;
    static constexpr int kRows = 36;

    explicit Console(core::Clock& clock, int rows = kRows);
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    int rows() const { return m_rows; }
    int cols() const { return m_cols; }
    // Changes the number of rows (36, 42 or 54); what fits stays, new rows are blank.
    void setRows(int rows);

    // Reading the screen.
    const Cell& cell(int row, int col) const;
    QChar charAt(int row, int col) const { return cell(row, col).ch; }
    Attr attrAt(int row, int col) const { return cell(row, col).attr; }
    // length characters from (row, col); clipped at the edge.
    QString text(int row, int col, int length) const;
    QString rowText(int row) const { return text(row, 0, m_cols); }
    // Every row, trailing blanks removed.
    QStringList lines() const;

    // The colour setting; the standard colour is what writing and clearing use when no colour is
    // given.
    const ColorSet& colors() const { return m_colors; }
    void setColors(const ColorSet& colors) { m_colors = colors; }
    // Applies a colour string ("w/b,+w/r,,,n/w") and returns the setting it replaced.
    QString setColor(QStringView colours);
    Attr standard() const { return m_colors.standard(); }
    Attr enhanced() const { return m_colors.enhanced(); }

    // Writing. write() leaves the cursor after the text, as typing would.
    void write(int row, int col, QStringView text, Attr attr);
    void write(int row, int col, QStringView text) { write(row, col, text, standard()); }
    // One cell; the cursor does not move.
    void put(int row, int col, QChar ch, Attr attr);
    // Paints an area; what was there, frames included, is gone.
    void fill(int top, int left, int bottom, int right, QChar ch, Attr attr);
    // Frames: boxes, separators and the marks that sit on them (scroll arrows, the sort column).
    // A frame is drawn after checkFrame() over its whole area, which notes a frame that does not
    // fit the screen.
    void checkFrame(int top, int left, int bottom, int right);
    void putFrame(int row, int col, QChar ch, Attr attr, Frame kind = Frame::Line);
    void fillFrame(int top, int left, int bottom, int right, QChar ch, Attr attr,
                   Frame kind = Frame::Line);
    // A mark written on a frame: the cells stay part of it.
    void writeOnFrame(int row, int col, QStringView text, Attr attr);
    void clear(int top, int left, int bottom, int right, Attr attr) {
        fill(top, left, bottom, right, QChar(u' '), attr);
    }
    void clear(int top, int left, int bottom, int right) {
        clear(top, left, bottom, right, standard());
    }
    // The whole screen in the standard colour; the cursor goes home.
    void clearScreen();

    // The cursor.
    int row() const { return m_cursor.row; }
    int col() const { return m_cursor.col; }
    void setCursor(int row, int col);
    CursorShape cursorShape() const { return m_cursor.shape; }
    void setCursorShape(CursorShape shape);
    const CursorState& cursor() const { return m_cursor; }
    void setCursorState(const CursorState& state);

    // Saving and restoring.
    ScreenArea save(int top, int left, int bottom, int right) const;
    ScreenArea saveScreen() const { return save(0, 0, m_rows - 1, m_cols - 1); }
    void restore(const ScreenArea& area); // where it was saved
    void restore(const ScreenArea& area, int top, int left);
    Snapshot snapshot(int top, int left, int bottom, int right) const;
    void restore(const Snapshot& snapshot);

    // The value cut or padded with blanks to a column of width characters; non-blank text the
    // cut loses is a draw fault.
    QString fitColumn(QStringView value, int width);

    // The draw audit (off by default).
    void setDrawAudit(bool on) { m_audit = on; }
    bool drawAudit() const { return m_audit; }
    // The faults noted since the last take, oldest first.
    const QStringList& drawFaults() const { return m_drawFaults; }
    QStringList takeDrawFaults() { return std::exchange(m_drawFaults, {}); }

    // The window title.
    const QString& title() const { return m_title; }
    void setTitle(const QString& title);

    // The tone generator: records the tone, sounds it on the desktop and lasts its ticks on the
    // clock.
    void tone(int frequency, double ticks);
    // The desktop's beep.
    void bell();
    const std::vector<Tone>& tones() const { return m_tones; }
    void clearTones() { m_tones.clear(); }

    // Keys and time.
    Keyboard& keyboard() { return m_keyboard; }
    int inkey(int timeoutMs = kForever, Bindings bindings = Bindings::Run) {
        return m_keyboard.inkey(timeoutMs, bindings);
    }
    // A screen's wait with its key table: those keys reach the screen before any binding.
    int inkey(const KeySet& ownKeys) { return m_keyboard.inkey(kForever, Bindings::Run, ownKeys); }
    core::Clock& clock() { return *m_clock; }

    // Drawing in one piece: changes reach the view when the outermost endUpdate() comes.
    void beginUpdate() { ++m_updateDepth; }
    void endUpdate();

    void setView(ConsoleView* view) { m_view = view; }
    ConsoleView* view() const { return m_view; }

    // What the orderly exit runs before the process ends (closing the local work tables).
    void addExitCleanup(std::function<void()> cleanup) {
        m_exitCleanups.push_back(std::move(cleanup));
    }
    void runExitCleanups();

    // The spinner's step and last drawing, kept for the whole run.
    struct SpinnerState {
        int step = 0; // 0 before the first call, then 1 to 4
        QDateTime last;
    };
    SpinnerState& spinner() { return m_spinner; }

private:
    // Where a cell inside the screen is kept.
    std::size_t index(int row, int col) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(m_cols) +
               static_cast<std::size_t>(col);
    }
    Cell& at(int row, int col) { return m_cells[index(row, col)]; }
    bool inside(int row, int col) const {
        return row >= 0 && row < m_rows && col >= 0 && col < m_cols;
    }
    void changed(int top, int left, int bottom, int right);
    void cursorMoved();
    void drawFault(int row, int col, const QString& what);
    // Text written from (row, col) landed on the frame character at frameCol.
    void coversFrame(int row, int col, QStringView text, QChar frame, int frameCol);

    core::Clock* m_clock;
    Keyboard m_keyboard;
    int m_rows;
    int m_cols = kColumns;
    // Before the cells: a new screen is blank in the standard colour.
    ColorSet m_colors;
    std::vector<Cell> m_cells;
    CursorState m_cursor;
    QString m_title;
    std::vector<Tone> m_tones;
    ConsoleView* m_view = nullptr;
    int m_updateDepth = 0;
    // The part changed while drawing in one piece.
    int m_dirtyTop = 0, m_dirtyLeft = 0, m_dirtyBottom = -1, m_dirtyRight = -1;
    bool m_cursorDirty = false;
    std::vector<std::function<void()>> m_exitCleanups;
    SpinnerState m_spinner;
    bool m_audit = false;
    QStringList m_drawFaults;
};

// Saves an area with the cursor and the colours, and puts them back when the scope ends: what a
// dialogue box does around itself.
class ScopedScreen {
public:
    ScopedScreen(Console& console, int top, int left, int bottom, int right)
        : m_console(console), m_saved(console.snapshot(top, left, bottom, right)) {}
    // The whole screen.
    explicit ScopedScreen(Console& console)
        : ScopedScreen(console, 0, 0, console.rows() - 1, console.cols() - 1) {}
    ~ScopedScreen() { m_console.restore(m_saved); }
    ScopedScreen(const ScopedScreen&) = delete;
    ScopedScreen& operator=(const ScopedScreen&) = delete;

private:
    Console& m_console;
    Snapshot m_saved;
};

} // namespace console
