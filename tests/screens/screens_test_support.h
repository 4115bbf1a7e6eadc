/*
 * Gives GoogleTest printers for QString, QStringList and console attributes, so failed
 * expectations show quoted text, lists joined by bars, and attribute names.
 */
#pragma once

#include "console/colors.h"

#include <QString>
#include <QStringList>
#include <ostream>

// Lets failures show texts as texts.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']';
}
namespace console {
inline void PrintTo(const Attr& a, std::ostream* out) {
    *out << attrName(a).toStdString();
}
} // namespace console
