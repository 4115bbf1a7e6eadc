#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>

namespace console {

// The sixteen console colours; adding 8 to one of the first eight gives its bright form.
enum Color : std::uint8_t {
    Black,
    Blue,
    Green,
    Cyan,
    Red,
    Magenta,
    Brown,
    White, // light grey
    DarkGray,
    BrightBlue,
    BrightGreen,
    BrightCyan,
    BrightRed,
    BrightMagenta,
    Yellow,
    BrightWhite,
};

// Foreground on background.
struct Attr {
    std::uint8_t fg = White;
    std::uint8_t bg = Black;

    constexpr Attr() = default;
    constexpr Attr(int foreground, int background)
        : fg(static_cast<std::uint8_t>(foreground & 15)),
          bg(static_cast<std::uint8_t>(background & 15)) {}
    constexpr Attr bright() const { return Attr(fg | 8, bg); }
    friend constexpr bool operator==(Attr, Attr) = default;
};

// One colour in the console notation: "fg/bg" with the letters n (black), b (blue), g (green),
// bg (cyan), r (red), rb (magenta), gr (brown), w (white); a "+" or "*" on a side makes that side
// bright ("+w/r" is bright white on red). A missing side is black. Nothing when unreadable.
std::optional<Attr> parseAttr(QStringView text);
// Reads a colour the program itself wrote; an unreadable one is a programming fault.
Attr attr(const char* text);
// The notation of a colour, e.g. "+w/r".
QString attrName(Attr a);

// The comma-separated colour slots of the console: 1 standard, 2 enhanced (highlight, the active
// field), 3 border, 4 background, 5 unselected (an inactive field).
class ColorSet {
public:
    static constexpr int kSlots = 5;

    ColorSet(); // "w/n,n/w,n/n,n/n,n/w"
    // A colour string such as "w/b,+w/r,,,n/w" over the defaults.
    static ColorSet parse(QStringView colours);

    // Sets the slots the string gives; empty or unreadable slots keep their colour.
    void apply(QStringView colours);

    Attr slot(int index) const { return m_slots.at(static_cast<std::size_t>(index)); }
    void setSlot(int index, Attr a) { m_slots.at(static_cast<std::size_t>(index)) = a; }
    Attr standard() const { return m_slots[0]; }
    Attr enhanced() const { return m_slots[1]; }
    Attr unselected() const { return m_slots[4]; }

    QString toString() const;
    friend bool operator==(const ColorSet&, const ColorSet&) = default;

private:
    std::array<Attr, kSlots> m_slots;
};

} // namespace console
