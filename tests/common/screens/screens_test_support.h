/*
 * Lets gtest print console::Attr values as their attrName text when an attribute check fails.
 */
#pragma once

#include "support/qt_print.h"

#include "common/console/colors.h"

#include <QString>
#include <QStringList>
#include <ostream>

namespace console {
inline void PrintTo(const Attr& a, std::ostream* out) {
    *out << attrName(a).toStdString();
}
} // namespace console
