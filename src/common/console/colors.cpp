/*
 * Reads and writes the console colour notation and keeps the five colour slots. parseAttr() splits
 * a colour at its first slash and reads each side with parseSide(). attrName() goes back through
 * sideName(), and ColorSet::apply() reads each comma-separated part with parseAttr().
 */
#include "common/console/colors.h"

#include <QStringList>

namespace console {

namespace {

// The letters of the eight base colours, longest first so "bg" is not read as "b".
struct Letter {
    const char* name;
    int colour;
};
constexpr Letter kLetters[] = {
    {"bg", Cyan}, {"rb", Magenta}, {"gr", Brown}, {"n", Black},
    {"b", Blue},  {"g", Green},    {"r", Red},    {"w", White},
};

std::optional<int> parseSide(QStringView side) {
    bool bright = false;
    QString letters;
    // Example: "+ W" drops the blank, lowers the letter and sets bright, giving White | 8, which
    // is BrightWhite.
    for (const QChar ch : side) {
        if (ch == u'+' || ch == u'*')
            bright = true;
        else if (!ch.isSpace())
            letters += ch.toLower();
    }
    // An empty side is black, or dark grey (Black | 8) when only a + or * was given.
    if (letters.isEmpty()) return bright ? std::optional<int>(DarkGray) : std::optional<int>(Black);
    for (const Letter& l : kLetters) {
        if (letters == QLatin1String(l.name)) return l.colour | (bright ? 8 : 0);
    }
    // Letters may come in either order ("rg" is brown like "gr").
    if (letters.size() == 2) {
        const QString swapped = QString(letters[1]) + letters[0];
        for (const Letter& l : kLetters) {
            if (swapped == QLatin1String(l.name)) return l.colour | (bright ? 8 : 0);
        }
    }
    return std::nullopt;
}

QString sideName(int colour, bool withPlus) {
    // DarkGray (8) has base 0, so it is written "+n".
    const int base = colour & 7;
    for (const Letter& l : kLetters) {
        if (l.colour == base)
            return (withPlus && (colour & 8) ? QStringLiteral("+") : QString()) +
                   QLatin1String(l.name);
    }
    return QString();
}

} // namespace

std::optional<Attr> parseAttr(QStringView text) {
    const auto slash = text.indexOf(u'/');
    const QStringView fg = slash < 0 ? text : text.left(slash);
    const QStringView bg = slash < 0 ? QStringView() : text.mid(slash + 1);
    const auto f = parseSide(fg);
    const auto b = parseSide(bg);
    // A second slash stays in the background side, whose letters then match nothing, so the whole
    // colour is refused.
    if (!f || !b) return std::nullopt;
    return Attr(*f, *b);
}

Attr attr(const char* text) {
    const auto a = parseAttr(QString::fromLatin1(text));
    // The assertion only stops debug builds; elsewhere the default white on black is used.
    Q_ASSERT_X(a, "console::attr", text);
    return a.value_or(Attr());
}

QString attrName(Attr a) {
    return sideName(a.fg, true) + u'/' + sideName(a.bg, true);
}

ColorSet::ColorSet()
    : m_slots{Attr(White, Black), Attr(Black, White), Attr(Black, Black), Attr(Black, Black),
              Attr(Black, White)} {}

ColorSet ColorSet::parse(QStringView colours) {
    ColorSet set;
    set.apply(colours);
    return set;
}

void ColorSet::apply(QStringView colours) {
    int index = 0;
    for (const QStringView part : colours.split(u',')) {
        // Every part takes a slot, empty or not, so "w/b,,,,n/w" sets slots 0 and 4. Parts past
        // the fifth are ignored.
        if (index >= kSlots) break;
        if (!part.trimmed().isEmpty()) {
            if (const auto a = parseAttr(part)) m_slots[static_cast<std::size_t>(index)] = *a;
        }
        ++index;
    }
}

QString ColorSet::toString() const {
    QStringList parts;
    for (const Attr a : m_slots)
        parts << attrName(a);
    return parts.join(u',');
}

} // namespace console
