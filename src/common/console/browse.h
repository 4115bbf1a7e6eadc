#pragma once

#include "common/console/colors.h"
#include "common/core/work_table.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace console {

class Console;

// A browse list: the rows of a work table in its current order, in a region of the screen, one
// row highlighted. The table's current row is the list's current row.
//
// A screen runs its own key loop around it:
//   Browse list(con, table, 4, 0, 32, 99);
//   list.column(heading, [](const WorkTable::Record& r) { return ...; }).colors("w/b,+w/bg");
//   list.draw();
//   for (;;) {
//       const int k = con.inkey();
//       if (list.handleKey(k)) continue;
//       switch (k) { ... }   // the screen's own keys; list.refreshAll() after changing the table
//   }
//
// With a heading, its first row holds the column headings and the second the heading separator
// ("─" under each column, "─┬─" where two meet); the rows follow, columns separated by " │ ".
// An empty table shows one blank highlighted row. Up, Down, PgUp, PgDn, Ctrl+PgUp (first row) and
// Ctrl+PgDn (last row) move; Left and Right move between columns when there are several (the
// columns shift sideways when they do not all fit). After every change of position the settle
// hook runs (detail panels, a description line).
//
// Type-ahead, where a screen asks for it: letters, digits, ñ, Ñ and the punctuation from the
// blank to "z" are added, upper-cased, to the search text (a blank only after the first
// character); the list goes to the first row whose key in the current order begins with the
// text. When none does, the character is not added, the list goes to the nearest key of the text
// it had and a short beep sounds. Backspace removes the last character and searches again, Del
// clears the text, and moving clears it too.
class Browse {
public:
    using Record = core::WorkTable::Record;
    using Formatter = std::function<QString(const Record&)>;
    using SettleHook = std::function<void(Browse&)>;

    Browse(Console& con, core::WorkTable& table, int top, int left, int bottom, int right);
    Browse(const Browse&) = delete;
    Browse& operator=(const Browse&) = delete;

    // A column of the given width; its text is cut or padded to it. A formatter that joins
    // texts with + must say "-> QString": otherwise the lambda returns a string builder that
    // refers to its own temporaries.
    Browse& column(const QString& heading, int width, Formatter text);
    // One column as wide as the region.
    Browse& column(const QString& heading, Formatter text);
    // Colours of the rows and of the highlighted row; by default the console's standard and
    // enhanced colours when the list is drawn.
    Browse& colors(Attr normal, Attr highlight);
    Browse& colors(const QString& colours);
    Browse& separators(const QString& heading, const QString& column);
    Browse& onSettle(SettleHook hook);
    // Type-ahead seek in the current order; beepOnMiss sounds the short beep (100 Hz, 2 ticks)
    // when the typed text is not found.
    Browse& typeAhead(int maxLength = 30, bool beepOnMiss = true);

    // Draws the heading and the rows around the current row, then runs the settle hook.
    void draw();
    // Handles a movement (or type-ahead) key; false for a key the list does not use, which the
    // screen handles itself.
    bool handleKey(int key);
    // After the table changed (rows added, changed or deleted, another order, a reload): redraws
    // every row, keeping the current row where it was on the screen when it can.
    void refreshAll();
    // After the current row changed: redraws that row only.
    void refreshCurrent();
    void goTop();
    void goBottom();

    core::WorkTable& table() { return m_table; }
    bool isEmpty() const { return m_empty; }
    // The current row's position in the window (0 is the first data row) and its screen row.
    int rowPos() const { return m_rowPos; }
    int currentScreenRow() const { return dataTop() + m_rowPos; }
    int dataTop() const;
    int visibleRows() const;
    int currentColumn() const { return m_column; }
    const QString& searchText() const { return m_search; }
    void clearSearch() { m_search.clear(); }

private:
    struct Column {
        QString heading;
        int width = 0; // 0: the region's width
        Formatter text;
    };

    bool hasHeading() const;
    Attr normalAttr() const;
    Attr highlightAttr() const;
    int columnWidth(const Column& c) const;
    // The columns shown, from the first visible one, keeping the current one in view.
    std::vector<int> visibleColumns();
    // Puts the table on a visible row (or the end position when empty) and the row position in
    // range.
    void stabilize();
    void drawHeading(const std::vector<int>& columns);
    void drawRow(int rowPos, const std::vector<int>& columns, bool blank);
    void drawRows();
    void settled();
    bool typeKey(int key);
    // Seeks the text in the current order; true when a key begins with it.
    bool seekText(const QString& text);

    Console& m_con;
    core::WorkTable& m_table;
    int m_top, m_left, m_bottom, m_right;
    std::vector<Column> m_columns;
    std::optional<Attr> m_normal;
    std::optional<Attr> m_highlight;
    QString m_headSep = QStringLiteral("─┬─");
    QString m_colSep = QStringLiteral(" │ ");
    SettleHook m_onSettle;
    int m_rowPos = 0;
    int m_column = 0;
    int m_firstColumn = 0;
    bool m_empty = true;
    bool m_typeAhead = false;
    bool m_beepOnMiss = true;
    int m_searchMax = 30;
    QString m_search;
};

} // namespace console
