#pragma once

#include "common/sql/session.h"

#include <QDate>
#include <QString>

// Monthly inventories: one pending inventory per flagged warehouse and item type, generated at
// once for a month ("period", "mmyyyy"), and the workbooks of a period.
namespace stock {

// The last day of the period's month: the date the workbooks carry.
QDate periodSheetDate(int month, int year);

// The period's folder: base + "/inventarios/" + the company name + "/" + the month's three
// letters and the year, each name made safe for a path; created level by level when missing.
// Empty text when it cannot be made. base is the user's documents folder unless given.
QString periodFolder(common::Session& s, int month, int year, const QString& base = {});

// Generates the period: asks "Generar inventarios mm/yyyy", then in one unit of work under a
// lock on the flagged warehouses checks again that the period is free and creates every
// inventory with its reference rows and its period row, products before inputs, warehouse by
// warehouse. A period already generated is refused ("Ya existen tomas de inventario para ese
// periodo"), also when another session generates it meanwhile. Returns the number generated
// (0 when nothing was generated).
int PROCESAR(common::Session& s, int month, int year);

enum class SheetChoice { Individual = 1, General = 2, Both = 3 };

// The workbooks of a period's confirmed inventories: one per inventory and/or a general one with
// values (each row at its own currency's latest rate). Shows the Part's messages. Returns how
// many workbooks were written.
int writePeriodSheets(common::Session& s, int month, int year, SheetChoice choice,
                      const QString& base = {});

// The report of the reference quantities of every inventory of the period, in any state. The
// reference is shown only to those who may create inventories: inventories of warehouses where
// the session may not are left out. Returns the path written, empty when none.
QString writePeriodReport(common::Session& s, int month, int year, const QString& base = {});

} // namespace stock
