#pragma once

#include <QChar>
#include <QString>

namespace console {

// The console's character set is the DOS code page 850; the program keeps Unicode text and uses
// these for the places where a screen names a character by its code (the arrows 24, 25 and 27
// of key legends, the key code of a typed "ñ", which is 164).

// The character the console shows for a code 0 to 255 (1 to 31 are glyphs such as arrows).
QChar chr(int code);
QString chr(int code, int count);
// The code of a printable character, -1 when the code page has none for it.
int asc(QChar ch);

// Glyphs the screens draw.
namespace glyph {
inline constexpr char16_t ArrowUp = u'\u2191';       // 24
inline constexpr char16_t ArrowDown = u'\u2193';     // 25
inline constexpr char16_t ArrowRight = u'\u2192';    // 26
inline constexpr char16_t ArrowLeft = u'\u2190';     // 27
inline constexpr char16_t TriangleRight = u'\u25BA'; // 16
inline constexpr char16_t TriangleLeft = u'\u25C4';  // 17
inline constexpr char16_t TriangleUp = u'\u25B2';    // 30
inline constexpr char16_t TriangleDown = u'\u25BC';  // 31

inline constexpr char16_t Horizontal = u'\u2500';        // ─
inline constexpr char16_t Vertical = u'\u2502';          // │
inline constexpr char16_t TopLeft = u'\u250C';           // ┌
inline constexpr char16_t TopRight = u'\u2510';          // ┐
inline constexpr char16_t BottomLeft = u'\u2514';        // └
inline constexpr char16_t BottomRight = u'\u2518';       // ┘
inline constexpr char16_t TeeRight = u'\u251C';          // ├
inline constexpr char16_t TeeLeft = u'\u2524';           // ┤
inline constexpr char16_t TeeDown = u'\u252C';           // ┬
inline constexpr char16_t TeeUp = u'\u2534';             // ┴
inline constexpr char16_t Cross = u'\u253C';             // ┼
inline constexpr char16_t DoubleHorizontal = u'\u2550';  // ═
inline constexpr char16_t DoubleVertical = u'\u2551';    // ║
inline constexpr char16_t DoubleTopLeft = u'\u2554';     // ╔
inline constexpr char16_t DoubleTopRight = u'\u2557';    // ╗
inline constexpr char16_t DoubleBottomLeft = u'\u255A';  // ╚
inline constexpr char16_t DoubleBottomRight = u'\u255D'; // ╝
inline constexpr char16_t DoubleTeeRight = u'\u2560';    // ╠
inline constexpr char16_t DoubleTeeLeft = u'\u2563';     // ╣
} // namespace glyph

} // namespace console
