#pragma once

#include "common/sql/session.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

namespace console {
class Console;
}

namespace lab {

// The records of results (limits false) or of limits on a 42-row screen: the newest records,
// a detail panel with the measurements of the highlighted one, the entry form, the searches (F8,
// F9), the default list again (F10) and the history of the highlighted record's kind (F5).
void ORVAN_ENSAYOS_INGRESO(console::Console& con, common::Session& s, bool limits);

// The history of one kind of record of one test on one item, newest first, in five groups of
// three measurements moved through with Left and Right; F5 opens it in the grid window.
void ORVAN_ENSAYOS_DETALLES(console::Console& con, common::Session& s, const QString& itemType,
                            const QString& code, const QString& formula, const QString& test,
                            const QString& recordType);

// The grid window of a history: its 18 headings and rows.
void GRILLA(common::Session& s, const QStringList& headings, const std::vector<QVariantList>& rows);

} // namespace lab
