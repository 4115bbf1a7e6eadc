#pragma once

#include "common/sql/session.h"

#include <QString>
#include <QStringList>

namespace console {
class Console;
}
namespace core {
class WorkTable;
}

namespace common {

// The selection lists the help key (F1) opens, chosen by the name of the field being typed: a
// name that begins with "C" and ends with one of the keys, in this order: "RUT" (customers),
// "PRODUCTO" (products), "ENSAYO" (laboratory tests), "INSUMO" (inputs), "CXACTIVIDAD"
// (activities), "CXDIFICULTAD" (difficulty grades). Each catalogue registers its list in the
// screen registry (ScreenRegistry::addHelpList) in its subsystem's register.cpp. The list runs
// in selection mode and hands the chosen code to the field through the keyboard buffer. A key
// without a registered list makes F1 do nothing on its fields.
class HelpLists {
public:
    // The keys in the order they are tried.
    static const QStringList& keys();
    // The key whose list serves a field (upper-cased, blanks around it ignored); empty text when
    // none does.
    static QString keyFor(const QString& fieldName);
};

// The help key: opens the selection list for the field being typed. Nothing for an empty name,
// a date field or a name no registered list serves. While it runs F1 is unbound (F1 inside the
// list does not start it again); the screen, colours and cursor are put back afterwards, and
// the given work table's order and position too. Returns the last key pressed.
int ORVAN_HELP(console::Console& con, Session& s, const QString& fieldName, bool isDateField,
               core::WorkTable* table = nullptr);

// What the program binds to F1: ORVAN_HELP for the field the keyboard says is being typed.
void helpKey(console::Console& con, Session& s);

} // namespace common
