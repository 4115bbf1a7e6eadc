/*
 * Draws a set of prompts and lets the user move a highlight among them and choose one. column
 * places the prompts one per row and reserves rows for separator lines. run draws everything in
 * one update, then redraws only the old and the new highlighted prompt as keys move it. It returns
 * the 1-based choice, or 0 after Esc.
 */
#include "common/console/menu.h"

#include "common/console/console.h"
#include "common/console/keys.h"
#include "common/console/primitives.h"

namespace console {

LightBarMenu LightBarMenu::column(int firstRow, int col, const QStringList& captions,
                                  const QList<int>& separatorsAfter, int lineLeft, int lineRight) {
    LightBarMenu menu;
    menu.m_lineLeft = lineLeft;
    menu.m_lineRight = lineRight;
    int row = firstRow;
    for (int i = 0; i < captions.size(); ++i) {
        menu.prompt(row++, col, captions.at(i));
        // A separator follows an entry only when another entry comes after it, and it pushes the
        // later prompts down a row. Three captions from row 5 with separatorsAfter {1} put prompts
        // on rows 5, 7 and 8 and a separator on row 6.
        if (separatorsAfter.contains(i + 1) && i + 1 < captions.size())
            menu.m_separatorRows.push_back(row++);
    }
    return menu;
}

LightBarMenu& LightBarMenu::prompt(int row, int col, const QString& caption) {
    m_prompts.push_back(Prompt{row, col, caption});
    return *this;
}

LightBarMenu& LightBarMenu::colors(Attr normal, Attr highlight) {
    m_normal = normal;
    m_highlight = highlight;
    return *this;
}

LightBarMenu& LightBarMenu::separatorColor(Attr colour) {
    m_separator = colour;
    return *this;
}

int LightBarMenu::run(Console& con, int start) const {
    const int count = static_cast<int>(m_prompts.size());
    if (count == 0) return 0;
    const Attr normal = m_normal.value_or(con.standard());
    const Attr highlight = m_highlight.value_or(con.enhanced());
    auto draw = [&](int index, Attr a) {
        const Prompt& p = m_prompts[static_cast<std::size_t>(index)];
        con.write(p.row, p.col, p.caption, a);
    };

    con.beginUpdate();
    // Separators are drawn only when a span was given whose right end lies past its left.
    if (m_lineLeft >= 0 && m_lineRight > m_lineLeft) {
        for (const int row : m_separatorRows)
            DISPLINEA(con, row, m_lineLeft, m_lineRight, m_separator.value_or(normal));
    }
    for (int i = 0; i < count; ++i)
        draw(i, normal);
    con.endUpdate();

    int current = start >= 1 && start <= count ? start - 1 : 0;
    for (;;) {
        draw(current, highlight);
        const int k = con.inkey(kForever, Bindings::Run);
        int next = current;
        switch (k) {
        case key::Enter:
            return current + 1;
        case key::Esc:
            return 0;
        case key::Up:
        case key::Left:
            // Adding count before subtracting keeps the index non-negative, so Up from entry 0
            // gives count - 1.
            next = (current + count - 1) % count;
            break;
        case key::Down:
        case key::Right:
            next = (current + 1) % count;
            break;
        case key::Home:
        case key::PgUp:
        case key::CtrlPgUp:
            next = 0;
            break;
        case key::End:
        case key::PgDn:
        case key::CtrlPgDn:
            next = count - 1;
            break;
        default: {
            const QChar ch = key::toChar(k);
            // Captions are trimmed before matching, so leading blanks do not hide their first
            // letter.
            if (ch.isNull() || ch.isSpace()) break;
            std::vector<int> matches;
            for (int i = 0; i < count; ++i) {
                const QString caption = m_prompts[static_cast<std::size_t>(i)].caption.trimmed();
                if (caption.startsWith(ch, Qt::CaseInsensitive)) matches.push_back(i);
            }
            // A letter that begins exactly one caption chooses it at once, after moving the
            // highlight there so the choice is seen.
            if (matches.size() == 1) {
                draw(current, normal);
                draw(matches.front(), highlight);
                return matches.front() + 1;
            }
            // With several matches the highlight goes to the first one after the current entry,
            // wrapping to the first match. With matches 1 and 4 and current 4, it goes to 1.
            for (const int i : matches) {
                if (i > current) {
                    next = i;
                    break;
                }
            }
            if (next == current && !matches.empty()) next = matches.front();
            break;
        }
        }
        // Only the old prompt is redrawn here; the top of the loop draws the new one highlighted.
        if (next != current) {
            draw(current, normal);
            current = next;
        }
    }
}

} // namespace console
