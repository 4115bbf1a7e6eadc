#pragma once

#include "common/sql/session.h"

#include <QString>

namespace common {

// Permission tests. Every test reads the database (a change takes effect at once) and fails
// closed: a statement error, a permission missing from the catalogue or switched off for
// everybody refuses, whatever show says; show only silences the plain refusal.

// Whether the login (the session's user when empty) holds a yes/no permission.
bool SISTEMA_PERMITE(Session& s, const QString& permission, const QString& login = QString(),
                     bool show = true);
// Whether the login holds a per-warehouse permission for the warehouse.
bool SISTEMA_PERMITE_BOD(Session& s, const QString& permission, int warehouse,
                         const QString& login = QString(), bool show = true);
// The limits a user may grant to customers (-1: no limit).
double MAXCRED_OTORGABLE(Session& s, const QString& login = QString());
double MAXNIVEL_OTORGABLE(Session& s, const QString& login = QString());

// Whether a text has the shape of a permission column name.
bool isPermissionName(const QString& name);
// Whether a warehouse list ("1,3,12") holds the warehouse.
bool warehouseListHolds(const QString& list, int warehouse);

} // namespace common
