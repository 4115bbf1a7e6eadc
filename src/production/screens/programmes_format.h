#pragma once

// How the programme screens write numbers and dates in their lists.

#include "common/core/picture.h"

#include <QDate>
#include <QString>

namespace production::programme {

// The index field of the lists' work tables.
inline QString indexField() { return QStringLiteral("IDX"); }

// A number through a picture such as "@E 999,999,999".
inline QString pictured(const char* picture, double v) {
    return core::Picture::parse(QString::fromLatin1(picture)).formatNumber(v);
}

// A date as dd/mm/yyyy, blanks for none.
inline QString dateText(const QDate& d) {
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("  /  /    ");
}

} // namespace production::programme
