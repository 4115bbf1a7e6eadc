#pragma once

#include "common/console/colors.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace console {

class Console;

// A light-bar menu: prompts at their row and column, one of them highlighted. Up and Left move
// to the previous prompt, Down and Right to the next, wrapping from the last to the first and
// back; Home and PgUp go to the first, End and PgDn to the last; a letter moves to the next
// prompt that begins with it, or chooses it when it is the only one. Enter chooses; Esc gives 0.
// Keys bound on the keyboard (F1, the main menu's F2 to F6) run while the menu waits.
class LightBarMenu {
public:
    struct Prompt {
        int row = 0;
        int col = 0;
        QString caption;
    };

    LightBarMenu() = default;
    // Prompts one under the other from (firstRow, col); a separator line takes a row after each
    // entry listed in separatorsAfter (1-based), drawn from lineLeft to lineRight (├───┤).
    static LightBarMenu column(int firstRow, int col, const QStringList& captions,
                               const QList<int>& separatorsAfter = {}, int lineLeft = -1,
                               int lineRight = -1);

    LightBarMenu& prompt(int row, int col, const QString& caption);
    // Colours of the prompts and of the highlighted one; by default the console's standard and
    // enhanced colours.
    LightBarMenu& colors(Attr normal, Attr highlight);
    // Colour of the separator lines; by default the prompts' colour.
    LightBarMenu& separatorColor(Attr colour);

    const std::vector<Prompt>& prompts() const { return m_prompts; }
    const std::vector<int>& separatorRows() const { return m_separatorRows; }

    // Draws the menu (separators included) and runs it from the start entry (1-based; out of
    // range means the first). The entry chosen (1-based), or 0 after Esc.
    int run(Console& con, int start = 1) const;

private:
    std::vector<Prompt> m_prompts;
    std::vector<int> m_separatorRows;
    int m_lineLeft = -1;
    int m_lineRight = -1;
    std::optional<Attr> m_normal;
    std::optional<Attr> m_highlight;
    std::optional<Attr> m_separator;
};

} // namespace console
