#pragma once

#include "common/services/catalogue_search.h"
#include "common/sql/session.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The labour catalogues: activities (inputs whose code begins with "9") with their specifications
// and the points of every work group, work groups with their bonus scales, and difficulty grades.
// New codes and rows are taken by the server's keys, never by a look before the insert, so two
// users adding at once never both get one.
namespace production {

// The search lists of activities (headings left out), work groups and difficulty grades.
common::Catalogue activityCatalogue(common::Session& s);
common::Catalogue workGroupCatalogue();
common::Catalogue gradeCatalogue();

struct Activity {
    QString code;
    QString description;
    QString unit;
    int currency = 3;
    double cost = 0;
};

// The cost as the activity row keeps it: 4 decimals, right-aligned in 8 characters.
QString activityCostText(double cost);

// An activity by code: nothing after "Error:" + the server's text, or "Error en base de
// datos..." when there is not exactly one row.
std::optional<Activity> readActivity(common::Session& s, const QString& code);

// Writes an activity. A new one whose code another user took in the meantime gets the next
// serial of its family and subfamily (activity.code tells which), a few times at most. Failures
// show the alert "Error:;" + the server's text.
bool saveActivity(common::Session& s, Activity& activity, bool isNew);

// The activities (headings left out) used in vouchers produced since the date, by description.
std::optional<std::vector<Activity>> activitiesUsedSince(common::Session& s, const QDate& from);

// Whether percentages add up to 100 (none counts as complete).
bool sharesComplete(const std::vector<double>& shares);
inline const QString kSharesMessage = QStringLiteral("Porcentajes deben sumar 100%");

struct Specification {
    QString code; // 3 characters
    QString name;
    double share = 0;
};
std::optional<std::vector<Specification>> readSpecifications(common::Session& s,
                                                             const QString& activity);
// Inserts (isNew) or updates a specification row. A new code already there: "Especificación ya
// existe"; other failures the alert "Error:;" + the server's text.
bool saveSpecification(common::Session& s, const QString& activity, const Specification& spec,
                       bool isNew);

// The unit code of a group's points: the specification in 3 and the group right-aligned in 3, the
// key production vouchers look the points up with.
QString pointsUnit(const QString& specification, int group);

struct GroupPoints {
    int group = 0;
    QString groupName;
    double points = 0;
    double share = 0;
    QString grade;
    bool stored = false; // the group has its row
};
// One line per work group: "ERROR: No existen grupos definidos" when there are none.
std::optional<std::vector<GroupPoints>> readPoints(common::Session& s, const QString& activity,
                                                   const QString& specification);
// Writes a group's points in one statement on the row's key (the row is made when missing). A
// grade that does not exist: "Código no existe".
bool savePoints(common::Session& s, const QString& activity, const QString& specification,
                GroupPoints& points);

struct WorkGroup {
    int code = 0;
    QString name;
    int currency = 0;
};
// The currencies a group may be paid in, as "code name" lines in code order (none after a
// failure).
QStringList currencyLines(common::Session& s);
// Inserts or updates a group; an existing code on insert gives "Código ya existe".
bool saveWorkGroup(common::Session& s, const WorkGroup& group, bool isNew);

struct BonusStep {
    int points = 0;
    int bonus = 0;
};
// The bonus scale of a group in ascending points.
std::optional<std::vector<BonusStep>> readBonusScale(common::Session& s, int group);
// Adds a step, or changes old into step; points already in the scale give "ERROR: Puntaje ya
// existe".
bool saveBonusStep(common::Session& s, int group, const std::optional<BonusStep>& old,
                   const BonusStep& step);
bool deleteBonusStep(common::Session& s, int group, const BonusStep& step);

struct DifficultyGrade {
    QString code; // 2 characters
    QString description;
    double factor = 1;
    QString remarks; // stored as typed
};
std::optional<DifficultyGrade> readGrade(common::Session& s, const QString& code);
// Inserts or updates a grade; an existing code on insert gives "Código ya existe".
bool saveGrade(common::Session& s, const DifficultyGrade& grade, bool isNew);

} // namespace production
