#pragma once

#include "common/services/catalogue_search.h"
#include "common/services/lookups.h"
#include "common/sql/session.h"
#include "products/services/currencies.h"

#include <QString>
#include <array>
#include <optional>

namespace products {

// The levels of the classification tables the product code is composed from.
enum class Level {
    Family,         // product families (familias, subfamily "00")
    Subfamily,      // product subfamilies of a family
    Material,       // material types of a product subfamily (tipo_material)
    InputFamily,    // input families (familias_insumos, "0"/"0")
    InputSubfamily, // input subfamilies
    InputSubsub,    // input sub-subfamilies
    InputMaterial,  // material types of an input sub-subfamily (tipo_material_insumos)
    Format,         // formatos
    Mesh,           // mallas
    Process,        // procesos
    Packaging,      // embalajes, sub-packaging "0"
    Subpackaging,   // sub-packagings of a packaging
};

// What a level is: its table and columns, the width of its code, the code its form refuses,
// its list's title and work-table name, its form's heading, whether it carries a format kind
// and remarks, and the level under it.
struct LevelInfo {
    QString table;
    QString codeColumn;
    QString nameColumn;
    int codeWidth = 1;
    QString reserved;  // the code the form refuses ("0", "00"), or none
    QString title;     // "<Familias>"
    QString workName;  // "FAMILIAS DE PRODUCTOS"
    QString heading;   // "Familia": "<Agregar Familia>"; empty: "<Agregar>"
    bool kind = false; // tipo_formato ("F"/"M")
    bool remarks = true;
    std::optional<Level> child;
};
const LevelInfo& levelInfo(Level level);

// The codes of the levels above the one listed: the family of the table listed (a product
// family, or the mirror whose levels are shown), subfamily, sub-subfamily, packaging.
struct Path {
    QString family;
    QString subfamily;
    QString subsub;
    QString packaging;
};

// The list of a level under the path: its rows (code as "codigo", name as "descripcion", and
// the kind as "tipo_formato" where the level has one), searched by name.
common::Catalogue levelCatalogue(Level level, const Path& path);

// A row of a level as its form edits it. Family rows carry the state and mirrors; formats
// their measures.
struct ClassRow {
    QString code;
    QString name;
    QString kind;
    QString remarks;
    QString state;       // "T"/"P"
    QString mirror;      // product family whose levels this family uses
    QString inputMirror; // input family whose levels this family uses
    std::array<int, 5> millimetres{};
    std::array<QString, 5> inches;
    double volume = 0;
    QString volumeText;
    QString cad;
    double burnFactor = 1;
};

// The row of a code. Nothing after "Error:" + the server's text or, when the row is not there,
// "Error en base de datos...".
std::optional<ClassRow> readClassRow(common::Session& s, Level level, const Path& path,
                                     const QString& code);
// The widths of the level's text columns as the table has them (name, remarks...), by column.
int classColumnLength(common::Session& s, Level level, const QString& column, int fallback);

// Adds a row under the path (every column of the form, the codes above from the path) or
// changes one (name trimmed, the form's other columns). A code already there: "Código ya existe".
// Names and remarks are stored as typed.
Write saveClassRow(common::Session& s, Level level, const Path& path, const ClassRow& row,
                   bool adding);

// The mirrors a product family names; nothing after "Error:" + the server's text.
struct Mirrors {
    QString products;
    QString inputs;
};
std::optional<Mirrors> familyMirrors(common::Session& s, const QString& family);

// The format kind a family stores for a subfamily of its product mirror: one statement, an
// upsert of its "(espejo)" row, or its removal when the kind is blank. "Error:" on failure.
bool setMirrorKind(common::Session& s, const QString& family, const QString& subfamily,
                   const QString& kind);
// The family's own kind for a mirrored subfamily (blank when it stores none).
QString mirrorKind(common::Session& s, const QString& family, const QString& subfamily);

// Whether a product or input family exists; a failure is shown.
common::Lookup productFamilyExists(common::Session& s, const QString& family);
common::Lookup inputFamilyExists(common::Session& s, const QString& family);

// The read-only texts of F9: every family with its subfamilies ("    01 (F) - Name"), or every
// packaging with its sub-packagings. Nothing after the level's error message.
std::optional<QString> familiesText(common::Session& s);
std::optional<QString> packagingsText(common::Session& s);

} // namespace products
