/*
 * Shows a scrolling list of lines in a screen rectangle, with a highlight that moves only over the
 * lines marked selectable. m_current is a 0-based index, or -1 when nothing can be chosen, while
 * the public entry numbers are 1-based. place and scrollIntoView restore a selectable, visible
 * current line after the lines change. run reads keys and passes navigation to move. When a
 * handler is set, each move, boundary hit or other key is reported to it, and its Reply decides
 * what follows.
 */
#include "common/console/pick_list.h"

#include "common/console/console.h"
#include "common/console/keys.h"

#include <algorithm>

namespace console {

PickList::PickList(Console& con, int top, int left, int bottom, int right)
    : m_con(con), m_top(top), m_left(left), m_bottom(bottom), m_right(right) {}

PickList& PickList::lines(const QStringList& lines) {
    m_lines.clear();
    for (const QString& text : lines)
        m_lines.push_back({text, true});
    place(m_current);
    return *this;
}

PickList& PickList::colors(Attr normal, Attr highlight, Attr unselectable) {
    m_normal = normal;
    m_highlight = highlight;
    m_unselectable = unselectable;
    return *this;
}

PickList& PickList::colors(const QString& colours) {
    ColorSet set = m_con.colors(); // slots the string leaves out keep the console's colours
    set.apply(colours);
    return colors(set.standard(), set.enhanced(), set.unselected());
}

PickList& PickList::handler(Handler handler) {
    m_handler = std::move(handler);
    return *this;
}

Attr PickList::normalAttr() const {
    return m_normal.value_or(m_con.standard());
}
Attr PickList::highlightAttr() const {
    return m_highlight.value_or(m_con.enhanced());
}
Attr PickList::unselectableAttr() const {
    return m_unselectable.value_or(m_con.colors().unselected());
}

QString PickList::line(int entry) const {
    return entry >= 1 && entry <= count() ? m_lines[std::size_t(entry - 1)].text : QString();
}

void PickList::setLine(int entry, const QString& text) {
    if (entry >= 1 && entry <= count()) m_lines[std::size_t(entry - 1)].text = text;
}

bool PickList::isSelectable(int entry) const {
    return entry >= 1 && entry <= count() && m_lines[std::size_t(entry - 1)].selectable;
}

void PickList::setSelectable(int entry, bool selectable) {
    if (entry < 1 || entry > count()) return;
    m_lines[std::size_t(entry - 1)].selectable = selectable;
    // Making the current entry unselectable moves the highlight to the next selectable one, or the
    // previous one when none follows. Making an entry selectable when none was gives it the
    // highlight.
    if (!selectable && entry - 1 == m_current) place(m_current);
    if (selectable && m_current < 0) place(entry - 1);
}

void PickList::insertLine(int entry, const QString& text, bool selectable) {
    // An entry of 0 or less inserts at the top; one past the end appends. The current index shifts
    // so it stays on the same line.
    const int index = std::clamp(entry - 1, 0, count());
    m_lines.insert(m_lines.begin() + index, Line{text, selectable});
    if (m_current >= index) ++m_current;
    if (m_current < 0 && selectable) m_current = index;
}

void PickList::removeLine(int entry) {
    if (entry < 1 || entry > count()) return;
    const int index = entry - 1;
    m_lines.erase(m_lines.begin() + index);
    // Lines after the removed one move up by one; place then settles on a selectable entry near
    // the same spot.
    if (m_current > index) --m_current;
    place(m_current);
}

bool PickList::anySelectable() const {
    return std::any_of(m_lines.begin(), m_lines.end(), [](const Line& l) { return l.selectable; });
}

// Walks from the index in the direction of step (+1 or -1) and returns the first selectable index,
// or -1 once it leaves the list.
int PickList::nextSelectable(int from, int step) const {
    for (int i = from; i >= 0 && i < count(); i += step)
        if (m_lines[std::size_t(i)].selectable) return i;
    return -1;
}

void PickList::place(int index) {
    index = std::clamp(index, 0, std::max(0, count() - 1));
    int i = nextSelectable(index, 1);
    if (i < 0) i = nextSelectable(index, -1);
    m_current = i;
    scrollIntoView();
}

void PickList::setCurrent(int entry) {
    place(entry - 1);
}

void PickList::scrollIntoView() {
    if (m_current >= 0) {
        if (m_current < m_first) m_first = m_current;
        if (m_current >= m_first + height()) m_first = m_current - height() + 1;
    }
    // Keeps the last page full; when there are fewer lines than rows, m_first stays 0.
    m_first = std::clamp(m_first, 0, std::max(0, count() - height()));
}

void PickList::draw() {
    m_con.beginUpdate();
    for (int r = 0; r < height(); ++r) {
        const int i = m_first + r;
        Attr a = normalAttr();
        QString text;
        if (i < count()) {
            const Line& l = m_lines[std::size_t(i)];
            text = l.text;
            // The highlight colour takes precedence over the unselectable colour.
            if (i == m_current)
                a = highlightAttr();
            else if (!l.selectable)
                a = unselectableAttr();
        }
        m_con.write(m_top + r, m_left, text.leftJustified(width(), u' ', true), a);
    }
    m_con.endUpdate();
}

// Returns false for keys that are not navigation. Up or PgUp on the first selectable entry, and
// Down or PgDn on the last, move nothing and report TopHit or BottomHit in hit.
bool PickList::move(int k, Mode& hit) {
    hit = Mode::Idle;
    const int first = nextSelectable(0, 1);
    const int last = nextSelectable(count() - 1, -1);
    int target = m_current;
    switch (k) {
    case key::Up:
    case key::PgUp:
        if (m_current == first) {
            hit = Mode::TopHit;
            return true;
        }
        if (k == key::Up) {
            target = nextSelectable(m_current - 1, -1);
        } else {
            const int to = std::max(0, m_current - height());
            target = nextSelectable(to, -1);
            if (target < 0) target = nextSelectable(to, 1);
            m_first = std::max(0, m_first - height());
        }
        break;
    case key::Down:
    case key::PgDn:
        if (m_current == last) {
            hit = Mode::BottomHit;
            return true;
        }
        if (k == key::Down) {
            target = nextSelectable(m_current + 1, 1);
        } else {
            const int to = std::min(count() - 1, m_current + height());
            target = nextSelectable(to, 1);
            if (target < 0) target = nextSelectable(to, -1);
            m_first += height();
        }
        break;
    case key::Home:
    case key::CtrlPgUp:
        target = first;
        break;
    case key::End:
    case key::CtrlPgDn:
        target = last;
        break;
    default:
        return false;
    }
    if (target >= 0) m_current = target;
    scrollIntoView();
    return true;
}

// Searches circularly from the entry after the current one, so repeated presses of one letter
// cycle through the selectable lines that begin with it.
int PickList::pickByLetter(QChar ch) const {
    for (int n = 1; n <= count(); ++n) {
        const int i = (m_current + n) % count();
        const Line& l = m_lines[std::size_t(i)];
        if (l.selectable && l.text.trimmed().startsWith(ch, Qt::CaseInsensitive)) return i;
    }
    return -1;
}

int PickList::run(int start) {
    place(start - 1);
    draw();
    for (;;) {
        const int k = m_con.inkey(kForever, Bindings::Run);
        Reply reply = Reply::Continue;
        Mode hit = Mode::Idle;
        // With no selectable line, a handler gets every key in Empty mode; without a handler any
        // key closes the list with 0.
        if (!anySelectable()) {
            if (!m_handler) return 0;
            reply = m_handler(*this, {Mode::Empty, k, 0, 0});
        } else if (move(k, hit)) {
            draw();
            if (!m_handler) continue;
            // A plain move is not reported while keys are waiting, so held-down or typed-ahead
            // keys do not call the handler at every step.
            if (hit == Mode::Idle && m_con.keyboard().hasKey()) continue;
            // A plain move reports key 0; a boundary hit reports the key that hit.
            reply = m_handler(*this, {hit, hit == Mode::Idle ? 0 : k, current(), row()});
        } else if (m_handler) {
            reply = m_handler(*this, {Mode::Key, k, current(), row()});
        } else {
            // Without a handler, Enter returns current(), Esc returns 0 and a letter jumps by
            // pickByLetter. Other keys are ignored.
            if (k == key::Enter) return current();
            if (k == key::Esc) return 0;
            const QChar ch = key::toChar(k);
            if (!ch.isNull() && !ch.isSpace()) {
                const int i = pickByLetter(ch);
                if (i >= 0) {
                    m_current = i;
                    scrollIntoView();
                    draw();
                }
            }
            continue;
        }
        switch (reply) {
        case Reply::Close:
            return 0;
        case Reply::Select:
            return current();
        case Reply::Rebuild:
            // The handler may have changed lines or their selectability, so place settles the
            // highlight again before the redraw.
            place(m_current);
            draw();
            break;
        case Reply::Continue:
            draw();
            break;
        }
    }
}

} // namespace console
