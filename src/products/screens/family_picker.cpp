/*
 * Shows the input families as an expandable tree in a pick list and returns the family and
 * subfamily chosen. pickFamily keeps a vector of Line records parallel to the list's lines. Enter
 * on a family inserts or removes its subfamily lines in both at once, and Enter on a subfamily
 * line selects it. ARRFAMILIA returns that choice, and GENCODIGO turns it into the next input code
 * through nextInputCode. Both read the code lengths first and give nothing when they cannot.
 */
#include "products/screens/family_picker.h"

#include "common/console/codepage.h"
#include "common/console/console.h"
#include "common/console/keys.h"
#include "common/console/pick_list.h"
#include "common/console/primitives.h"
#include "common/services/field_checks.h"
#include "products/services/inputs.h"

#include <vector>

namespace products {

using console::attr;

namespace {

// The picker spans rows 0 to 24 whatever left column the caller gives.
constexpr int kTop = 0, kBottom = 24;

struct Line {
    QString family;
    QString subfamily; // empty on a family line
    bool open = false; // a family line whose subfamilies are shown
};

QString zeros(int count) {
    return QString(count, QLatin1Char('0'));
}

// The subfamily headings of a family; a family without any gets its one "all" line.
std::vector<FamilyHeading> subfamilies(common::Session& s, const QString& family,
                                       const CodeLengths& l) {
    std::vector<FamilyHeading> out = subfamilyHeadings(s, family, l);
    // With a subfamily length of 3 the placeholder code is "000", so a family without subfamilies
    // still has one line to select.
    if (out.empty()) out.push_back({zeros(l.subfamily), QStringLiteral("TODOS")});
    return out;
}

std::optional<FamilyChoice> pickFamily(console::Console& con, common::Session& s, int left,
                                       const CodeLengths& l, bool activities) {
    // The box runs to the console's last column.
    const int right = con.cols() - 1;
    const console::ScopedScreen keep(con, kTop, left, kBottom, right);
    const console::Attr frame = attr("w/b");
    console::BOX(con, kTop, left, kBottom, right, frame);
    con.write(kTop + 1, left + 2, QStringLiteral("Cod. Familia / SubFamilia"), attr("+w/b"));
    console::DISPLINEA(con, kTop + 2, left, right, frame);
    console::DISPLINEA(con, kBottom - 2, left, right, frame);
    con.write(kBottom - 1, left + 2,
              QString(QStringLiteral("[") + QChar(console::glyph::ArrowUp) + QStringLiteral("][") +
                      QChar(console::glyph::ArrowDown) + QStringLiteral("]   [Enter] Selecciona")),
              frame);
    con.write(kBottom - 1, right - 18, QStringLiteral("[Escape] Cancela"), frame);

    con.write(kTop + 10, left + 3, QStringLiteral("Buscando familias de productos"), attr("+w/b"));
    // The spinner shows while familyHeadings reads; the clear below then wipes the message from
    // the list area.
    console::MOLINO(con, kTop + 10, left + 34, attr("+w/b"));
    const std::vector<FamilyHeading> families = familyHeadings(s, l, activities);
    con.clear(kTop + 3, left + 1, kBottom - 3, right - 1, frame);

    std::vector<Line> lines;
    QStringList texts;
    for (const FamilyHeading& f : families) {
        lines.push_back({f.code, QString(), false});
        texts << f.code + QLatin1Char(' ') + f.description;
    }

    console::PickList list(con, kTop + 3, left + 1, kBottom - 3, right - 1);
    list.lines(texts).colors(frame, attr("+w/r"), frame);
    list.handler([&](console::PickList& pl, const console::PickList::Event& e) {
        // Only key events are acted on.
        if (e.mode != console::PickList::Mode::Key) return console::PickList::Reply::Continue;
        if (e.key == console::key::Esc) return console::PickList::Reply::Close;
        if (e.key != console::key::Enter || e.entry == 0) return console::PickList::Reply::Continue;
        // lines counts from 0 while list entries count from 1, so entry n is lines[n - 1], and its
        // subfamilies go in from entry n + 1.
        const std::size_t at = std::size_t(e.entry - 1);
        // Only a subfamily line is selected; Enter on a family line opens or closes it instead.
        if (!lines[at].subfamily.isEmpty()) return console::PickList::Reply::Select;
        if (lines[at].open) {
            // Closing removes the run of subfamily lines right after the family from both the
            // vector and the list, stopping at the next family line.
            while (at + 1 < lines.size() && !lines[at + 1].subfamily.isEmpty()) {
                lines.erase(lines.begin() + std::ptrdiff_t(at + 1));
                pl.removeLine(e.entry + 1);
            }
            lines[at].open = false;
            return console::PickList::Reply::Rebuild;
        }
        const auto subs = subfamilies(s, lines[at].family, l);
        for (std::size_t i = 0; i < subs.size(); ++i) {
            // The last subfamily gets the corner glyph and the rest the tee, drawing the tree's
            // branch.
            const QChar branch = i + 1 == subs.size() ? QChar(console::glyph::BottomLeft)
                                                      : QChar(console::glyph::TeeRight);
            lines.insert(lines.begin() + std::ptrdiff_t(at + 1 + i),
                         Line{lines[at].family, subs[i].code, false});
            pl.insertLine(e.entry + 1 + int(i),
                          QStringLiteral("  ") + branch + QChar(console::glyph::Horizontal) +
                              subs[i].code + QLatin1Char(' ') + subs[i].description);
        }
        lines[at].open = true;
        return console::PickList::Reply::Rebuild;
    });
    const int chosen = list.run();
    // 0 means Esc; otherwise chosen is the selected list entry, which only a subfamily line can
    // produce.
    if (chosen == 0) return std::nullopt;
    const Line& line = lines[std::size_t(chosen - 1)];
    return FamilyChoice{line.family, line.subfamily};
}

} // namespace

std::optional<FamilyChoice> ARRFAMILIA(console::Console& con, common::Session& s, int left,
                                       bool activities) {
    const auto lengths = codeLengths(s);
    if (!lengths) return std::nullopt;
    return pickFamily(con, s, left, *lengths, activities);
}

QString GENCODIGO(console::Console& con, common::Session& s, bool activities) {
    const auto lengths = codeLengths(s);
    if (!lengths) return QString();
    const auto choice = pickFamily(con, s, 40, *lengths, activities);
    if (!choice) return QString();
    const QString code = nextInputCode(s, choice->family + choice->subfamily, *lengths);
    // A choice was made but the code is empty, so the serial could not be read; the failure is
    // shown here and the caller still gets the empty string.
    if (code.isEmpty()) common::showFailure(s);
    return code;
}

} // namespace products
