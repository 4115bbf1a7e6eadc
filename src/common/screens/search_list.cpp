/*
 * Runs a catalogue's search list on the text console. run() saves the screen and keyboard state,
 * builds an in-memory work table with a browse over it from SearchListParams, and reads keys until
 * close(). Each key goes first to the catalogue's own handlers, then to standardKey, which edits
 * the search text and calls search(). search() and refresh() fetch rows through the catalogue's
 * statements, and load() copies them into the table. The search line is repainted from m_count,
 * m_filter, m_text and m_searched after every change.
 */
#include "common/screens/search_list.h"

#include "common/console/codepage.h"
#include "common/console/console.h"
#include "common/console/keys.h"
#include "common/console/primitives.h"

#include <stdexcept>

namespace common {

namespace {

using console::Attr;

// A colour text that does not parse falls back to a default Attr instead of failing.
Attr colour(const QString& text) {
    return console::parseAttr(text).value_or(Attr());
}

// A double-line frame filled with blanks.
void drawDoubleFrame(console::Console& con, const SearchListParams::Rect& r, Attr a) {
    namespace g = console::glyph;
    con.clear(r.top, r.left, r.bottom, r.right, a);
    // inner is the width between the corners. With the frame {4, 26, 33, 91} it is 64, so each
    // horizontal edge is 66 characters long, from column 26 to 91. std::max keeps a frame narrower
    // than two columns from giving a negative length.
    const int inner = r.right - r.left - 1;
    const QString line(std::max(0, inner), QChar(g::DoubleHorizontal));
    con.write(r.top, r.left, QString(QChar(g::DoubleTopLeft) + line + QChar(g::DoubleTopRight)), a);
    con.write(r.bottom, r.left,
              QString(QChar(g::DoubleBottomLeft) + line + QChar(g::DoubleBottomRight)), a);
    // Only rows strictly between top and bottom get side bars, because the corners are already
    // written.
    for (int row = r.top + 1; row < r.bottom; ++row) {
        con.put(row, r.left, QChar(g::DoubleVertical), a);
        con.put(row, r.right, QChar(g::DoubleVertical), a);
    }
}

// While the list runs no input field is being typed; the bindings its keys make are put back.
class KeyboardScope {
public:
    // Saves the bindings and the current field before the list changes them. The destructor puts
    // both back, the date flag included.
    explicit KeyboardScope(console::Keyboard& kb)
        : m_kb(kb), m_bindings(kb.bindings()), m_field(kb.currentField()),
          m_fieldIsDate(kb.currentFieldIsDate()) {
        kb.setCurrentField(QString());
    }
    ~KeyboardScope() {
        m_kb.setBindings(std::move(m_bindings));
        m_kb.setCurrentField(m_field, m_fieldIsDate);
    }
    KeyboardScope(const KeyboardScope&) = delete;
    KeyboardScope& operator=(const KeyboardScope&) = delete;

private:
    console::Keyboard& m_kb;
    console::Keyboard::BindingSet m_bindings;
    QString m_field;
    bool m_fieldIsDate;
};

// Screen area of the "Buscando..." box, saved and restored around each search.
constexpr int kBusyTop = 20, kBusyLeft = 50, kBusyBottom = 22, kBusyRight = 65;
// Width of the count and filter marks. "(filtro)" is exactly this long, so it and the dashes fully
// cover each other.
constexpr int kMarkWidth = 8;

} // namespace

SearchList::SearchList(console::Console& con, Session& s, SearchListParams params)
    : m_con(con), m_s(s), m_p(std::move(params)) {}

SearchList::~SearchList() = default;

void SearchList::run() {
    // Because of this declaration order, the keyboard is put back before the screen when run
    // returns.
    const console::ScopedScreen screen(m_con);
    const KeyboardScope keyboard(m_con.keyboard());
    // The catalogue's keys reach the list before the handlers bound to them (F1 and Alt+F12 of
    // the inputs, Alt+F11 of the products).
    console::KeySet ownKeys;
    for (const auto& entry : m_p.keys)
        ownKeys.insert(entry.first);
    m_con.setColor(m_p.colors);
    m_con.setCursorShape(console::CursorShape::Hidden);
    if (!open()) {
        m_s.ui().msgBox(QStringLiteral("ERROR: No se puede abrir archivo de ayuda <") + m_p.name +
                        u'>');
        console::SALIR(m_con);
    }
    // onOpen runs before the first draw and query, so any orders it adds are in place when rows
    // are loaded.
    if (m_p.onOpen) m_p.onOpen(*this);
    draw();
    // Without an initial query the list stays empty until the user searches.
    if (m_p.hasInitialQuery()) load(catalogueFirstRows(m_s, m_p));
    m_browse->goTop();
    drawSearchLine();

    m_closing = false;
    // afterKey is skipped for the key that closed the list.
    while (!m_closing) {
        handleKey(m_con.inkey(ownKeys));
        if (!m_closing && m_p.afterKey) m_p.afterKey(*this);
    }
}

bool SearchList::open() {
    // The table lives in memory; it can only fail to be made when the catalogue's fields do not
    // hold the name and code it is ordered and handed back by.
    try {
        std::vector<core::WorkTable::Field> fields;
        fields.reserve(m_p.fields.size());
        for (const auto& f : m_p.fields)
            fields.push_back(f.field);
        auto table = std::make_unique<core::WorkTable>(std::move(fields));
        // The name field orders the table and the code field is what choose() hands back by
        // default, so the list cannot open without either.
        if (table->fieldIndex(m_p.nameField) < 0 || table->fieldIndex(m_p.codeField) < 0)
            return false;
        // One order, on the upper-cased name, is made and becomes the current order.
        table->setOrder(table->addOrder({table->fieldsKey({m_p.nameField}, true)}));
        m_table = std::move(table);
    } catch (const std::exception&) {
        return false;
    }
    m_browse = std::make_unique<console::Browse>(m_con, *m_table, m_p.list.top, m_p.list.left,
                                                 m_p.list.bottom, m_p.list.right);
    for (const auto& c : m_p.columns) {
        // A width of 0 or less gives the column the whole width of the list.
        if (c.width > 0)
            m_browse->column(c.heading, c.width, c.text);
        else
            m_browse->column(c.heading, c.text);
    }
    m_browse->colors(m_p.listColors);
    return true;
}

void SearchList::draw() {
    m_con.beginUpdate();
    if (m_p.frame) drawDoubleFrame(m_con, *m_p.frame, colour(m_p.frameColor));
    const auto& line = m_p.searchLine;
    const Attr boxAttr = colour(line.boxColor);
    if (line.box)
        console::BOX(m_con, line.box->top, line.box->left, line.box->bottom, line.box->right,
                     boxAttr);
    // "Buscar:<" takes eight columns, so the text starts at col + 8 and ">" comes after its 50
    // columns. With row 29 and col 28 the text spans columns 36 to 85 and ">" sits at 86.
    m_con.write(line.row, line.col, QStringLiteral("Buscar:<"), boxAttr);
    m_con.write(line.row, line.col + 8 + kMaxSearch, QStringLiteral(">"), boxAttr);
    for (const auto& legend : m_p.legends) {
        int col = legend.col;
        int width = legend.width;
        // A legend with col -1 starts inside the frame (column 27 for a frame whose left is 26),
        // and width -1 spans the frame's inside (64). Without a frame they become column 0 and the
        // rest of the screen row.
        if (col < 0) col = m_p.frame ? m_p.frame->left + 1 : 0;
        if (width < 0)
            width = m_p.frame ? m_p.frame->right - m_p.frame->left - 1 : m_con.cols() - col;
        console::MSG(m_con, legend.text, legend.row, col, width, colour(m_p.legendColor),
                     colour(m_p.legendHighlight));
    }
    m_browse->draw();
    drawSearchLine();
    if (m_p.onDraw) m_p.onDraw(*this);
    m_con.endUpdate();
}

void SearchList::drawSearchLine() {
    const auto& line = m_p.searchLine;
    const Attr boxAttr = colour(line.boxColor);
    const QString dashes(kMarkWidth, QChar(console::glyph::Horizontal));
    m_con.beginUpdate();
    m_con.write(line.markRow, line.filterCol, m_filter ? QStringLiteral("(filtro)") : dashes,
                boxAttr);
    // The dashes first wipe the previous count, so going from "(123)" to "(7)" leaves no old
    // digits behind.
    m_con.write(line.markRow, line.countCol, dashes, boxAttr);
    m_con.write(line.markRow, line.countCol, QString(u'(' + QString::number(m_count) + u')'),
                boxAttr);
    const int textCol = line.col + 8;
    // All 50 columns are blanked before the text is written, so a shorter text leaves nothing
    // behind. The colour shows whether the text has been searched or only typed.
    m_con.write(line.row, textCol, QString(kMaxSearch, u' '), boxAttr);
    m_con.write(line.row, textCol, m_text,
                colour(m_searched ? line.searchedColor : line.typingColor));
    m_con.endUpdate();
}

void SearchList::redraw() {
    m_browse->refreshAll();
    drawSearchLine();
}

SearchList::Record SearchList::current() const {
    return m_table->record();
}

bool SearchList::isEmpty() const {
    return !m_table->isVisible();
}

void SearchList::handleKey(int k) {
    // A catalogue handler receives the highlighted row. Returning true ends the key; returning
    // false, or having no handler, goes on to the standard handling.
    if (const auto it = m_p.keys.find(k); it != m_p.keys.end() && it->second) {
        if (it->second(*this, current())) return;
    }
    standardKey(k);
}

bool SearchList::standardKey(int k) {
    namespace key = console::key;
    switch (k) {
    case key::Esc:
        close();
        return true;
    case key::Up:
    case key::Down:
    case key::Right:
    case key::PgUp:
    case key::PgDn:
    case key::CtrlPgUp:
    case key::CtrlPgDn:
        return m_browse->handleKey(k);
    // Left chooses only in selection mode; otherwise it is a browse move like Right.
    case key::Left:
        if (m_p.selecting) {
            choose();
            return true;
        }
        return m_browse->handleKey(k);
    case key::Ins:
        if (m_p.onAdd) m_p.onAdd(*this);
        return true;
    case key::CtrlEnter:
        if (!isEmpty() && m_p.onModify) m_p.onModify(*this, current());
        return true;
    case 254:
        draw();
        return true;
    case key::F8:
        // F8 runs even when the text equals the last search, because it switches to the word
        // filter.
        if (!m_text.isEmpty()) search(true);
        return true;
    case key::Enter:
        // Enter with the same text as the last search does nothing, so repeated presses send no
        // new query.
        if (!m_text.isEmpty() && m_text != m_lastSearch) search(false);
        return true;
    case key::Del:
        if (!m_text.isEmpty()) {
            m_text.clear();
            emptyList();
        }
        return true;
    case key::Backspace:
        if (!m_text.isEmpty()) {
            // Each Backspace runs a new prefix search with the shorter text, even after a filter.
            // Removing the last character empties the list instead of querying.
            m_text.chop(1);
            if (m_text.isEmpty())
                emptyList();
            else
                search(false);
        }
        return true;
    default:
        break;
    }
    // Codes 32 to 122, plus 164 and 165 (ñ, Ñ), can be typed. The method returns false for a
    // leading blank, for a 51st character and for any other key.
    const bool typable = (k >= 32 && k <= 122) || k == 164 || k == 165;
    if (!typable || (k == key::Space && m_text.isEmpty()) || m_text.size() >= kMaxSearch)
        return false;
    m_text += console::key::toChar(k).toUpper();
    // Typing marks the text as not yet searched, so it shows in the typing colour until the next
    // search.
    m_searched = false;
    drawSearchLine();
    return true;
}

void SearchList::emptyList() {
    // The next search with any text runs, the one just given up included.
    m_count = 0;
    m_filter = false;
    m_searched = true;
    m_lastSearch.clear();
    m_table->zap();
    m_browse->goTop();
    drawSearchLine();
}

void SearchList::search(bool filter) {
    if (m_text.isEmpty()) return;
    // The screen under the busy box is saved first and restored after the query, so the box leaves
    // no trace whether or not the query succeeded.
    const console::ScreenArea under = m_con.save(kBusyTop, kBusyLeft, kBusyBottom, kBusyRight);
    console::BOX(m_con, kBusyTop, kBusyLeft, kBusyBottom, kBusyRight, console::attr("+w/r"));
    m_con.write(kBusyTop + 1, kBusyLeft + 3, QStringLiteral("Buscando..."), console::attr("+gr/r"));
    // m_lastSearch, m_filter and m_searched are set even when the server refuses the query, so
    // Enter with the same text sends nothing until the text changes.
    m_lastSearch = m_text;
    const bool loaded = load(searchCatalogue(m_s, m_p, m_text, filter));
    m_con.restore(under);
    m_filter = filter;
    m_searched = true;
    // A new result starts at its first row; on failure the old rows stay and are only repainted.
    if (loaded)
        m_browse->goTop();
    else
        m_browse->refreshAll();
    drawSearchLine();
}

void SearchList::refresh() {
    // Before any search, the initial query (if there is one) loads again; otherwise the last
    // search runs again in the same mode, prefix or filter.
    if (m_lastSearch.isEmpty()) {
        if (m_p.hasInitialQuery()) load(catalogueFirstRows(m_s, m_p));
    } else {
        load(searchCatalogue(m_s, m_p, m_lastSearch, m_filter));
    }
    m_browse->goTop();
    drawSearchLine();
}

bool SearchList::load(sql::Result r) {
    if (r.errorFlag()) {
        m_s.ui().msgBox(QStringLiteral("Error:") + r.errorText());
        return false;
    }
    // Where each field comes from in this result.
    struct Source {
        int field;
        int position;
        core::WorkTable::FieldType type;
    };
    std::vector<Source> sources;
    // Each field is filled from the result column its column names, or from the column with its
    // own name when column is empty. Fields with no such column are left out of every row's
    // assignments.
    for (int f = 0; f < int(m_p.fields.size()); ++f) {
        const auto& lf = m_p.fields[std::size_t(f)];
        const int pos = r.fieldIndex(lf.column.isEmpty() ? lf.field.name : lf.column);
        if (pos >= 0) sources.push_back({f, pos, lf.field.type});
    }
    // The table is emptied only after an error-free result, so a refused query keeps the old rows
    // on screen.
    m_table->zap();
    m_count = int(r.rowCount());
    m_table->reserve(m_count);
    std::vector<Assignment> values;
    values.reserve(sources.size());
    // Result rows are numbered from 1 to rowCount.
    for (qint64 i = 1; i <= r.rowCount(); ++i) {
        const sql::Row row = r.row(i);
        values.clear();
        for (const Source& src : sources) {
            const sql::Value v = row.at(src.position);
            // The conversion follows the type of the work-table field, not the type of the column.
            switch (src.type) {
            case core::WorkTable::FieldType::Character:
                values.push_back({src.field, v.toString()});
                break;
            case core::WorkTable::FieldType::Numeric:
                values.push_back({src.field, v.toDouble()});
                break;
            case core::WorkTable::FieldType::Date:
                values.push_back({src.field, v.toDate()});
                break;
            case core::WorkTable::FieldType::Logical:
                values.push_back({src.field, v.toBool()});
                break;
            }
        }
        m_table->append(values);
    }
    m_table->goTop();
    return true;
}

void SearchList::appendRow(const std::vector<Assignment>& values) {
    m_table->append(values);
    redraw();
}

void SearchList::replaceCurrent(const std::vector<Assignment>& values) {
    // There is nothing to replace on an empty list.
    if (isEmpty()) return;
    m_table->replace(values);
    redraw();
}

void SearchList::choose() {
    if (!m_p.selecting || isEmpty()) return;
    console::Keyboard& kb = m_con.keyboard();
    // Without handBack only the code field goes back: Home, then the code padded to its field
    // width, then Enter.
    if (m_p.handBack)
        m_p.handBack(kb, current());
    else
        pushFields(kb, current(), {m_p.codeField});
    close();
}

void SearchList::pushFields(console::Keyboard& keyboard, const Record& row,
                            const QStringList& fields) {
    keyboard.push(console::key::Home);
    for (const QString& f : fields) {
        keyboard.push(row.padded(f));
        keyboard.push(console::key::Enter);
    }
}

void runSearchList(console::Console& con, Session& s, SearchListParams params) {
    // The list lives only during the run, so its table and browse are destroyed when run returns.
    SearchList list(con, s, std::move(params));
    list.run();
}

} // namespace common
