/*
 * Maps console code-page codes 0 to 255 to the Unicode characters shown for them and back, from
 * one table. chr() indexes the table directly; asc() inverts it through a hash built once on first
 * use, and answers printable ASCII from the character's own value.
 */
#include "common/console/codepage.h"

#include <QHash>

namespace console {

namespace {

// The characters of the console code page (850), with the glyphs it shows for codes 1 to 31
// and 127.
constexpr char16_t kTable[] =
    u" \u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB\u25D9\u2642\u2640\u266A\u266B\u263C"
    u"\u25BA\u25C4\u2195\u203C\u00B6\u00A7\u25AC\u21A8\u2191\u2193\u2192\u2190\u221F\u2194\u25B2"
    u"\u25BC"
    u" !\"#$%&'()*+,-./"
    u"0123456789:;<=>?"
    u"@ABCDEFGHIJKLMNO"
    u"PQRSTUVWXYZ[\\]^_"
    u"`abcdefghijklmno"
    u"pqrstuvwxyz{|}~\u2302"
    u"\u00C7\u00FC\u00E9\u00E2\u00E4\u00E0\u00E5\u00E7\u00EA\u00EB\u00E8\u00EF\u00EE\u00EC\u00C4"
    u"\u00C5"
    u"\u00C9\u00E6\u00C6\u00F4\u00F6\u00F2\u00FB\u00F9\u00FF\u00D6\u00DC\u00F8\u00A3\u00D8\u00D7"
    u"\u0192"
    u"\u00E1\u00ED\u00F3\u00FA\u00F1\u00D1\u00AA\u00BA\u00BF\u00AE\u00AC\u00BD\u00BC\u00A1\u00AB"
    u"\u00BB"
    u"\u2591\u2592\u2593\u2502\u2524\u00C1\u00C2\u00C0\u00A9\u2563\u2551\u2557\u255D\u00A2\u00A5"
    u"\u2510"
    u"\u2514\u2534\u252C\u251C\u2500\u253C\u00E3\u00C3\u255A\u2554\u2569\u2566\u2560\u2550\u256C"
    u"\u00A4"
    u"\u00F0\u00D0\u00CA\u00CB\u00C8\u0131\u00CD\u00CE\u00CF\u2518\u250C\u2588\u2584\u00A6\u00CC"
    u"\u2580"
    u"\u00D3\u00DF\u00D4\u00D2\u00F5\u00D5\u00B5\u00FE\u00DE\u00DA\u00DB\u00D9\u00FD\u00DD\u00AF"
    u"\u00B4"
    u"\u00AD\u00B1\u2017\u00BE\u00B6\u00A7\u00F7\u00B8\u00B0\u00A8\u00B7\u00B9\u00B3\u00B2\u25A0"
    u"\u00A0";
// The table holds 256 codes plus the terminating null of the string literal, so a missing or extra
// character fails the build.
static_assert(sizeof(kTable) / sizeof(kTable[0]) == 257);

} // namespace

QChar chr(int code) {
    // Codes outside 0 to 255 show as a blank rather than reading past the table.
    if (code < 0 || code > 255) return QChar(u' ');
    return QChar(kTable[code]);
}

QString chr(int code, int count) {
    return QString(count, chr(code));
}

int asc(QChar ch) {
    static const QHash<char16_t, int> codes = [] {
        QHash<char16_t, int> h;
        // Going down from 255, a character listed at several codes keeps the lowest one, since
        // insert replaces. Codes below 32 are left out, so a glyph found only there gives -1.
        for (int i = 255; i >= 32; --i)
            h.insert(kTable[i], i);
        return h;
    }();
    if (ch.unicode() >= 32 && ch.unicode() < 127) return ch.unicode();
    return codes.value(ch.unicode(), -1);
}

} // namespace console
