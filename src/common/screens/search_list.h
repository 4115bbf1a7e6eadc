#pragma once

#include "common/console/browse.h"
#include "common/console/keyboard.h"
#include "common/core/work_table.h"
#include "common/services/catalogue_search.h"
#include "common/sql/session.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace console {
class Console;
}

namespace common {

class SearchList;

// The catalogue list with a search line under it: the user types the start of a name and Enter
// refills the list from the server (prefix search), or F8 keeps the rows whose name (or code)
// holds every typed word (word filter). In selection mode Left hands the highlighted code back
// to the calling field through the keyboard buffer and closes the list.
//
// A catalogue's screen takes its statements from the catalogue's service (a Catalogue, see
// catalogue_search.h), fills in the rest of a SearchListParams and calls runSearchList().
// Typical (customers):
//
//   using Record = SearchListParams::Record;
//   using Field = SearchListParams::Field;
//   SearchListParams p(customers::customerCatalogue(s));   // the service's statements
//   p.name = QStringLiteral("clientes");  // "ERROR: No se puede abrir archivo de ayuda <clientes>"
//   p.fields = {{Field::character(QStringLiteral("RUT"), 10), QStringLiteral("rut")},
//               {Field::character(QStringLiteral("SUCURSAL"), 2), QStringLiteral("sucur_cl")},
//               {Field::character(QStringLiteral("NOMBRE"), 40), QStringLiteral("nombre_cl")}};
//   p.nameField = QStringLiteral("NOMBRE");  // the list's order: the upper-cased name
//   p.codeField = QStringLiteral("RUT");
//   p.frame = {4, 26, 33, 91};
//   p.list = {5, 27, 27, 90};
//   p.columns = {{QStringLiteral("RUT        Suc Nombre"), 0, [](const Record& r) -> QString {
//       return r.padded(QStringLiteral("RUT")) + u"  " + r.padded(QStringLiteral("SUCURSAL")) +
//              u"  " + r.text(QStringLiteral("NOMBRE")); }}};
//   p.legends = {{31, QStringLiteral("[↑][↓]   [←] Seleccionar   [F8] Filtro")},
//                {32, QStringLiteral("[Enter] Buscar    [INS] Agregar    "
//                                    "[Control+Enter] Modificar")}};
//   p.handBack = [](console::Keyboard& kb, const Record& r) {   // customers: two fields
//       SearchList::pushFields(kb, r, {QStringLiteral("RUT"), QStringLiteral("SUCURSAL")}); };
//   p.onAdd = [&](SearchList& list) { if (/* the form wrote */) list.appendRow({...}); };
//   p.onModify = [&](SearchList& list, const Record& row) {
//       if (/* the form wrote */) list.replaceCurrent({...}); };
//   p.keys[console::key::CtrlF6] = [&](SearchList&, const Record&) { /* ... */ return true; };
//   p.selecting = selectionFlag;
//   runSearchList(con, s, std::move(p));
//
// Keys: Esc closes; Up, Down, Right, PgUp, PgDn, Ctrl+PgUp, Ctrl+PgDn move; Left (selection
// mode, a row highlighted) hands back and closes; Ins runs onAdd; Ctrl+Enter runs onModify on a
// highlighted row; key code 254 redraws; F8 filters; Enter searches when the text differs from
// the last search run; Del clears; Backspace removes a character and searches again (or empties
// the list when no text is left); printable keys (codes 32 to 122, ñ, Ñ) are added upper-cased,
// at most 50, a blank never first. A catalogue key in `keys` is asked first; returning false
// lets the standard handling of that key go on (Enter that edits when nothing is typed, say).
// The catalogue's statements (its base) and how the list shows them.
struct SearchListParams : Catalogue {
    SearchListParams() = default;
    explicit SearchListParams(Catalogue catalogue) : Catalogue(std::move(catalogue)) {}

    using Record = core::WorkTable::Record;
    using Field = core::WorkTable::Field;

    struct Rect {
        int top = 0;
        int left = 0;
        int bottom = 0;
        int right = 0;
    };
    // A work-table field and the result column that fills it (by name, case ignored; empty: the
    // field's own name). Character fields take the text, numeric the number, logical the flag.
    struct ListField {
        Field field;
        QString column;
    };
    // A column of the list: heading, width (0: the whole list width) and the text of a row.
    struct Column {
        QString heading;
        int width = 0;
        console::Browse::Formatter text;
    };
    // A legend line drawn with MSG at (row, col) over width columns; col -1 means the frame's
    // inside (or the whole screen without a frame).
    struct Legend {
        int row = 0;
        QString text;
        int col = -1;
        int width = -1;
    };
    // The search line: "Buscar:<" at (row, col), the text after it (50 columns) and ">" after
    // the text; "(n)" at (markRow, countCol) and "(filtro)" at (markRow, filterCol), each over
    // eight horizontal line characters. box: a single-line box drawn around it, or none.
    struct SearchLine {
        int row = 29;
        int col = 28;
        int markRow = 28;
        int countCol = 55;
        int filterCol = 80;
        std::optional<Rect> box = Rect{28, 27, 30, 90};
        QString boxColor = QStringLiteral("w/bg");       // the box and the marks
        QString searchedColor = QStringLiteral("+w/bg"); // the text right after a search
        QString typingColor = QStringLiteral("+g/bg");   // the text typed, not yet searched
    };

    // Called with the list; the current row is passed where there is one to act on.
    using ListHook = std::function<void(SearchList& list)>;
    using RowHook = std::function<void(SearchList& list, const Record& row)>;
    // True when the key was handled; false lets the list handle it as usual.
    using KeyHandler = std::function<bool(SearchList& list, const Record& row)>;
    using HandBack = std::function<void(console::Keyboard& keyboard, const Record& row)>;

    // The name in "ERROR: No se puede abrir archivo de ayuda <name>".
    QString name;

    // Work table: its fields, the field whose upper-cased value orders the list, and the code.
    std::vector<ListField> fields;
    QString nameField;
    QString codeField;

    // Screen. The console's colours while the list is open; the frame (a double line filled with
    // blanks, none: not drawn) and its colour; the list region, its columns and colours.
    QString colors = QStringLiteral("n/bg,r/w,,,n/w");
    std::optional<Rect> frame = Rect{4, 26, 33, 91};
    QString frameColor = QStringLiteral("+gr/bg");
    Rect list = Rect{5, 27, 27, 90};
    std::vector<Column> columns;
    QString listColors = QStringLiteral("w/bg,+w/r");
    SearchLine searchLine;
    std::vector<Legend> legends;
    QString legendColor = QStringLiteral("w/bg");
    QString legendHighlight = QStringLiteral("+gr/bg");

    // Selection mode, and what Left pushes into the keyboard buffer; by default Home, the code
    // field at its width, Enter.
    bool selecting = false;
    HandBack handBack;

    // Keys. onAdd runs on Ins; onModify on Ctrl+Enter with a row highlighted. After a form
    // reports success they call appendRow(), replaceCurrent() or refresh(); they check their own
    // permissions. keys: the catalogue's own keys, unbound from the keyboard while the list runs.
    ListHook onAdd;
    RowHook onModify;
    std::map<int, KeyHandler> keys;

    // onOpen: after the work table is made, before the first query (more orders, a start order).
    // onDraw: after the frame, list, search line and legends are drawn (titles, glyphs).
    // afterKey: after every key, once the list has settled (a detail panel).
    ListHook onOpen;
    ListHook onDraw;
    ListHook afterKey;
};

// A search list while it runs; catalogue hooks receive it.
class SearchList {
public:
    using Record = core::WorkTable::Record;
    using Assignment = core::WorkTable::Assignment;

    static constexpr int kMaxSearch = 50;

    SearchList(console::Console& con, Session& s, SearchListParams params);
    ~SearchList();
    SearchList(const SearchList&) = delete;
    SearchList& operator=(const SearchList&) = delete;

    // Opens the list, runs its keys until it closes, and puts back the screen, colours, cursor
    // and keyboard as they were.
    void run();

    console::Console& console() { return m_con; }
    Session& session() { return m_s; }
    const SearchListParams& params() const { return m_p; }
    core::WorkTable& table() { return *m_table; }
    console::Browse& browse() { return *m_browse; }

    // The highlighted row (blank on an empty list) and whether there is one.
    Record current() const;
    bool isEmpty() const;
    bool selecting() const { return m_p.selecting; }
    const QString& searchText() const { return m_text; }
    const QString& lastSearch() const { return m_lastSearch; }
    // Rows the last query returned.
    int count() const { return m_count; }
    bool filtering() const { return m_filter; }

    // After a catalogue's form wrote a row: add it (it becomes the highlighted row), change the
    // highlighted one, or run the last search again. Each redraws the list.
    void appendRow(const std::vector<Assignment>& values);
    void replaceCurrent(const std::vector<Assignment>& values);
    void refresh();
    // Runs a search with the typed text now: a word filter or a prefix search.
    void search(bool filter);
    // Later searches use another catalogue's statements (one with an added condition, say).
    void setCatalogue(Catalogue catalogue) { static_cast<Catalogue&>(m_p) = std::move(catalogue); }
    // Draws the rows and the search line again.
    void redraw();
    void drawSearchLine();
    // Hands the highlighted row back (selection mode) and closes; nothing on an empty list.
    void choose();
    void close() { m_closing = true; }

    // Pushes Home, then each field at its width followed by Enter.
    static void pushFields(console::Keyboard& keyboard, const Record& row,
                           const QStringList& fields);

private:
    bool open();
    void draw();
    void handleKey(int key);
    bool standardKey(int key);
    // Refills the table from a query's rows; false (with "Error:" + the server's text) when
    // the server refused it, and the rows stay.
    bool load(sql::Result r);
    void emptyList();

    console::Console& m_con;
    Session& m_s;
    SearchListParams m_p;
    std::unique_ptr<core::WorkTable> m_table;
    std::unique_ptr<console::Browse> m_browse;
    QString m_text;
    QString m_lastSearch;
    int m_count = 0;
    bool m_filter = false;
    bool m_searched = true; // the text shown is the one searched (colour of the search line)
    bool m_closing = false;
};

// Runs a search list with the catalogue's parameters.
void runSearchList(console::Console& con, Session& s, SearchListParams params);

} // namespace common
