#pragma once

#include "common/console/colors.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace console {

class Console;

// A pick list over lines held in memory, shown in a region of the screen (the caller draws the
// box around it). Up, Down, PgUp, PgDn, Home, End, Ctrl+PgUp and Ctrl+PgDn move between the lines
// that can be selected; lines that cannot be selected are shown in the unselected colour and
// skipped.
//
// Without a key handler, Enter chooses the highlighted line, Esc leaves, and a letter or digit
// moves to the next line that begins with it. With a handler, every key the list does not use
// (Enter and Esc included) goes to the handler, which answers what the list does next: go on,
// rebuild (redraw the lines it changed), choose the highlighted line, or close. The handler also
// hears when the list has settled after a move with no key waiting, and when a move bumps into
// the first or last line. Callers that hand a key on to a form or another list push it into the
// console's keyboard buffer (Enter to accept a field, Esc to abandon a form).
//
// In-place editing: the handler runs a form at screenRow() on the highlighted line, then changes
// the line with setLine() and answers Rebuild.
class PickList {
public:
    enum class Mode {
        Idle,      // settled after a move, no key waiting (key 0)
        TopHit,    // Up or PgUp on the first selectable line
        BottomHit, // Down or PgDn on the last selectable line
        Key,       // a key the list does not use
        Empty,     // a key while no line can be selected
    };
    enum class Reply { Continue, Rebuild, Select, Close };
    struct Event {
        Mode mode = Mode::Key;
        int key = 0;
        int entry = 0; // the highlighted line, from 1 (0 when there is none)
        int row = 0;   // its row in the region, from 0
    };
    using Handler = std::function<Reply(PickList&, const Event&)>;

    PickList(Console& con, int top, int left, int bottom, int right);
    PickList(const PickList&) = delete;
    PickList& operator=(const PickList&) = delete;

    // The lines, all of them selectable.
    PickList& lines(const QStringList& lines);
    // Colours: lines, the highlighted line, lines that cannot be selected; by default the
    // console's standard, enhanced and unselected colours.
    PickList& colors(Attr normal, Attr highlight, Attr unselectable);
    PickList& colors(const QString& colours);
    PickList& handler(Handler handler);

    // Lines are numbered from 1.
    int count() const { return int(m_lines.size()); }
    QString line(int entry) const;
    void setLine(int entry, const QString& text);
    bool isSelectable(int entry) const;
    void setSelectable(int entry, bool selectable);
    // Adds a line before entry (after the last one when entry is count() + 1).
    void insertLine(int entry, const QString& text, bool selectable = true);
    void removeLine(int entry);

    // The highlighted line (0 when none can be selected) and where it is on the screen.
    int current() const { return m_current + 1; }
    void setCurrent(int entry);
    int row() const { return m_current < 0 ? 0 : m_current - m_first; }
    int screenRow() const { return m_top + row(); }

    void draw();
    // Shows the list from the start line (the nearest selectable one) and runs it. The line
    // chosen (from 1), or 0 after Esc or when the handler closed the list.
    int run(int start = 1);

private:
    struct Line {
        QString text;
        bool selectable = true;
    };

    int height() const { return m_bottom - m_top + 1; }
    int width() const { return m_right - m_left + 1; }
    Attr normalAttr() const;
    Attr highlightAttr() const;
    Attr unselectableAttr() const;
    bool anySelectable() const;
    int nextSelectable(int from, int step) const;
    // Moves the highlight to a selectable line near the index (forward first).
    void place(int index);
    void scrollIntoView();
    // Moves for a movement key; false when the key is not one. hit tells when the move bumped
    // into an end (Idle otherwise).
    bool move(int key, Mode& hit);
    int pickByLetter(QChar ch) const;

    Console& m_con;
    int m_top, m_left, m_bottom, m_right;
    std::vector<Line> m_lines;
    std::optional<Attr> m_normal;
    std::optional<Attr> m_highlight;
    std::optional<Attr> m_unselectable;
    Handler m_handler;
    int m_current = 0; // index of the highlighted line
    int m_first = 0;   // index of the line on the region's first row
};

} // namespace console
