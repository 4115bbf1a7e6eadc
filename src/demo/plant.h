#pragma once

#include "common/core/clock.h"
#include "common/sql/session.h"
#include "demo/quiet_ui.h"

#include <QDate>
#include <QString>
#include <functional>

// The demo company: a small plant of refractory products with its history, played day by day
// through the same services the screens call, so that every document is one a user could have
// made. Master data (catalogues, users, warehouses, formulas) is written directly; documents never.
// What the companion sales system keeps is played as that system would: its dispatch guides leave
// the stock through the ledger, and the customers' accounts are written as its tables hold them.
namespace demo {

// How big a company to make. Scale 1 is the demo of the first run: one year, about 200 product
// keys and 1,000 order-note items. Each unit of scale adds as much again; the history grows by a
// year every 10 units, up to ten years (scale 100: 20,000 product keys, 100,000 items).
struct PlantOptions {
    int scale = 1;
    quint64 seed = 1;
    QDate end; // the last day of the history; the session clock's day when invalid
};

// What the plan derived from the options holds.
struct PlantPlan {
    int years = 1;
    int products = 0; // finished products
    int mixtures = 0; // the mixes they are pressed from
    int customers = 0;
    int noteItems = 0;
    QDate start;
    QDate end;
};
PlantPlan planFor(const PlantOptions& options, const QDate& today);

// What came of a run.
struct PlantReport {
    bool ok = false;
    QString error; // the first document that failed, with what its service showed
    int notes = 0;
    int noteItems = 0;
    int vouchers = 0;
    int transfers = 0;
    int inventories = 0;
    int adjustments = 0;
};

// Generates the plant into the company the session is connected to (its schema selected and
// codEmpresa set), which must hold the demo rows of db/demo and nothing of a plant yet. The
// session's UI must be ui and its clock clock: the history moves that clock day by day and the
// server's date follows it. progress, when given, hears a line per month.
PlantReport generatePlant(common::Session& s, QuietUi& ui, core::ManualClock& clock,
                          const PlantOptions& options,
                          const std::function<void(const QString&)>& progress = {});

} // namespace demo
