#include "products/services/classification.h"

#include "common/services/field_checks.h"
#include "common/sql/connection.h"

#include <vector>

namespace products {

using sql::Sql;

namespace {

// Where a key column of a level takes its value from.
enum class Part { Code, Family, Subfamily, Subsub, Packaging, Zero, ZeroZero };

struct KeyColumn {
    const char* column;
    Part part;
    bool listExcludesZero = false; // the list leaves out the level above's own row
};

struct LevelData {
    LevelInfo info;
    std::vector<KeyColumn> keys;
};

const std::vector<LevelData>& levels() {
    static const std::vector<LevelData> all = [] {
        auto q = [](const char* t) { return QString::fromLatin1(t); };
        std::vector<LevelData> v(12);
        v[int(Level::Family)] = {
            {q("familias"), q("codi_familia"), q("descripcion"), 1, q("0"), q("<Familias>"),
             q("FAMILIAS DE PRODUCTOS"), q("Familia"), false, true, Level::Subfamily},
            {{"codi_familia", Part::Code}, {"codi_subfamilia", Part::ZeroZero}}};
        v[int(Level::Subfamily)] = {
            {q("familias"), q("codi_subfamilia"), q("descripcion"), 2, q("00"), q("<SubFamilias>"),
             q("SUBFAMILIAS DE PRODUCTOS"), q("SubFamilia"), true, true, Level::Material},
            {{"codi_familia", Part::Family}, {"codi_subfamilia", Part::Code, true}}};
        v[int(Level::Material)] = {{q("tipo_material"), q("codi_material"), q("descripcion"), 2,
                                    q("00"), q("<Tipo Material>"), q("TIPO DE MATERIAL"),
                                    q("Tipo de Material"), false, false, std::nullopt},
                                   {{"codi_familia", Part::Family},
                                    {"codi_subfamilia", Part::Subfamily},
                                    {"codi_material", Part::Code}}};
        v[int(Level::InputFamily)] = {{q("familias_insumos"), q("codi_familia"), q("descripcion"),
                                       1, q("0"), q("<Familias>"), q("FAMILIAS DE INSUMOS"),
                                       q("Familia"), false, true, Level::InputSubfamily},
                                      {{"codi_familia", Part::Code},
                                       {"codi_subfamilia", Part::Zero},
                                       {"codi_subsub_familia", Part::Zero}}};
        v[int(Level::InputSubfamily)] = {{q("familias_insumos"), q("codi_subfamilia"),
                                          q("descripcion"), 1, QString(), q("<SubFamilias>"),
                                          q("SUBFAMILIAS DE INSUMOS"), q("SubFamilia"), true, true,
                                          Level::InputSubsub},
                                         {{"codi_familia", Part::Family},
                                          {"codi_subfamilia", Part::Code, true},
                                          {"codi_subsub_familia", Part::Zero}}};
        v[int(Level::InputSubsub)] = {{q("familias_insumos"), q("codi_subsub_familia"),
                                       q("descripcion"), 1, QString(), q("<SubSubFamilias>"),
                                       q("SUB_SUBFAMILIAS DE INSUMOS"), q("SubSubFamilia"), false,
                                       true, Level::InputMaterial},
                                      {{"codi_familia", Part::Family},
                                       {"codi_subfamilia", Part::Subfamily},
                                       {"codi_subsub_familia", Part::Code, true}}};
        v[int(Level::InputMaterial)] = {{q("tipo_material_insumos"), q("codi_material"),
                                         q("descripcion"), 2, q("00"), q("<Tipo Material>"),
                                         q("TIPO DE MATERIAL"), q("Tipo de Material"), false, false,
                                         std::nullopt},
                                        {{"codi_familia", Part::Family},
                                         {"codi_subfamilia", Part::Subfamily},
                                         {"codi_subsub_familia", Part::Subsub},
                                         {"codi_material", Part::Code}}};
        v[int(Level::Format)] = {{q("formatos"), q("codi_formato"), q("nombre_formato"), 2,
                                  QString(), q("<Formatos>"), q("FORMATOS"), QString(), false, true,
                                  std::nullopt},
                                 {{"codi_formato", Part::Code}}};
        v[int(Level::Mesh)] = {{q("mallas"), q("codi_malla"), q("nombre_malla"), 1, QString(),
                                q("<Mallas>"), q("MALLAS"), QString(), false, true, std::nullopt},
                               {{"codi_malla", Part::Code}}};
        v[int(Level::Process)] = {{q("procesos"), q("codi_proceso"), q("nombre_proceso"), 1,
                                   QString(), q("<Procesos>"), q("PROCESOS"), QString(), false,
                                   true, std::nullopt},
                                  {{"codi_proceso", Part::Code}}};
        v[int(Level::Packaging)] = {
            {q("embalajes"), q("codi_embalaje"), q("descripcion"), 1, QString(), q("<Embalajes>"),
             q("EMBALAJES DE PRODUCTOS"), QString(), false, true, Level::Subpackaging},
            {{"codi_embalaje", Part::Code}, {"codi_subembalaje", Part::Zero}}};
        v[int(Level::Subpackaging)] = {
            {q("embalajes"), q("codi_subembalaje"), q("descripcion"), 1, QString(),
             q("<SubEmbalajes>"), q("SUBEMBALAJES DE PRODUCTOS"), QString(), false, true,
             std::nullopt},
            {{"codi_embalaje", Part::Packaging}, {"codi_subembalaje", Part::Code, true}}};
        return v;
    }();
    return all;
}

const LevelData& data(Level level) {
    return levels()[std::size_t(level)];
}

QString partValue(Part part, const Path& path, const QString& code) {
    switch (part) {
    case Part::Code:
        return code;
    case Part::Family:
        return path.family;
    case Part::Subfamily:
        return path.subfamily;
    case Part::Subsub:
        return path.subsub;
    case Part::Packaging:
        return path.packaging;
    case Part::Zero:
        return QStringLiteral("0");
    case Part::ZeroZero:
        return QStringLiteral("00");
    }
    return QString();
}

sql::Ident column(const char* name) {
    return sql::ident(QString::fromLatin1(name));
}

// "a='x' and b='y' " over the key columns of a row.
Sql rowKey(Level level, const Path& path, const QString& code) {
    Sql q;
    bool first = true;
    for (const KeyColumn& k : data(level).keys) {
        if (!first) q << " and ";
        q << column(k.column) << "=" << sql::text(partValue(k.part, path, code));
        first = false;
    }
    return q << " ";
}

// The list's scope: every key column but the code, and the code's own zero row left out where
// the level above lives in the same table.
Sql listScope(Level level, const Path& path) {
    Sql q;
    bool first = true;
    const LevelData& d = data(level);
    for (const KeyColumn& k : d.keys) {
        if (k.part == Part::Code && !k.listExcludesZero) continue;
        if (!first) q << "and ";
        q << column(k.column);
        if (k.part == Part::Code)
            q << "<>"
              << sql::text(d.info.codeWidth == 2 ? QStringLiteral("00") : QStringLiteral("0"));
        else
            q << "=" << sql::text(partValue(k.part, path, QString()));
        q << " ";
        first = false;
    }
    return q;
}

Sql listColumns(Level level) {
    const LevelInfo& i = data(level).info;
    Sql q("select ");
    q << sql::ident(i.codeColumn) << " as codigo, " << sql::ident(i.nameColumn)
      << " as descripcion";
    if (i.kind) q << ", tipo_formato";
    return q << " from " << sql::ident(i.table) << " ";
}

void alertFailure(common::Session& s) {
    s.ui().alert(QStringLiteral("Error:;") + s.db().errorText());
}

// The columns a form writes besides the key: "descripcion=..., ...".
Sql formColumns(Level level, const ClassRow& r, bool adding) {
    const LevelInfo& i = data(level).info;
    Sql q;
    q << sql::ident(i.nameColumn) << "=" << sql::text(r.name.trimmed());
    if (i.kind) q << ", tipo_formato=" << sql::text(r.kind);
    if (i.remarks) q << ", observaciones=" << sql::text(r.remarks);
    if (level == Level::Family)
        q << ", tipo_estado=" << sql::text(r.state) << ", codi_espejo=" << sql::text(r.mirror)
          << ", codi_espejo_insumos=" << sql::text(r.inputMirror);
    if (level == Level::InputFamily && adding) q << ", codi_espejo='', tipo_formato=''";
    if (level == Level::Format) {
        static const char* const mm[] = {"am", "bm", "cm", "dm", "em"};
        static const char* const in[] = {"ai", "bi", "ci", "di", "ei"};
        for (std::size_t k = 0; k < 5; ++k)
            q << ", " << column(mm[k]) << "=" << r.millimetres[k] << ", " << column(in[k]) << "="
              << sql::text(r.inches[k].trimmed());
        q << ", volumen_dm=" << r.volume << ", volumen_eq=" << sql::text(r.volumeText.trimmed())
          << ", plano=" << sql::text(r.cad.trimmed()) << ", factor_quema=" << r.burnFactor;
    }
    return q;
}

// The typed values against their columns, before anything is written.
bool fits(common::Session& s, Level level, const ClassRow& r) {
    const LevelInfo& i = data(level).info;
    std::vector<common::FieldValue> v{
        {i.nameColumn, QStringLiteral("Descripción"), r.name.trimmed()}};
    if (i.remarks)
        v.push_back({QStringLiteral("observaciones"), QStringLiteral("Observaciones"), r.remarks});
    if (level == Level::Format) {
        v.push_back({QStringLiteral("volumen_dm"), QStringLiteral("Volumen (dm3)"), r.volume});
        v.push_back(
            {QStringLiteral("volumen_eq"), QStringLiteral("Volumen"), r.volumeText.trimmed()});
        v.push_back({QStringLiteral("plano"), QStringLiteral("Archivo CAD"), r.cad.trimmed()});
        v.push_back({QStringLiteral("factor_quema"), QStringLiteral("Factor Quema"), r.burnFactor});
        static const char* const in[] = {"ai", "bi", "ci", "di", "ei"};
        for (std::size_t k = 0; k < 5; ++k) {
            v.push_back({QString::fromLatin1(in[k]), QStringLiteral("Medidas (Pulgadas)"),
                         r.inches[k].trimmed()});
            v.push_back({QString::fromLatin1(in[k]).replace(1, 1, QLatin1Char('m')),
                         QStringLiteral("Medidas (mm)"), double(r.millimetres[k])});
        }
    }
    return common::valuesFit(s, i.table, v);
}

} // namespace

const LevelInfo& levelInfo(Level level) {
    return data(level).info;
}

common::Catalogue levelCatalogue(Level level, const Path& path) {
    const LevelInfo& i = data(level).info;
    const Sql scope = listScope(level, path);
    common::Catalogue c;
    c.select = listColumns(level);
    c.initialQuery = listColumns(level);
    if (!scope.isEmpty()) c.initialQuery << "where " << scope;
    c.initialQuery << "order by " << sql::ident(i.nameColumn);
    c.nameColumn << sql::ident(i.nameColumn);
    if (!scope.isEmpty()) c.condition << "and " << scope;
    c.order << sql::ident(i.nameColumn);
    c.filterCode = common::Catalogue::FilterCode::Never;
    return c;
}

int classColumnLength(common::Session& s, Level level, const QString& columnName, int fallback) {
    return common::columnLength(s, data(level).info.table, columnName, fallback);
}

std::optional<ClassRow> readClassRow(common::Session& s, Level level, const Path& path,
                                     const QString& code) {
    const LevelInfo& i = data(level).info;
    sql::Result r = s.db().run(Sql("select * from ")
                               << sql::ident(i.table) << " where " << rowKey(level, path, code));
    if (r.errorFlag()) {
        s.ui().msgBox(QStringLiteral("Error:") + r.errorText());
        return std::nullopt;
    }
    if (r.rowCount() != 1) {
        s.ui().msgBox(QStringLiteral("Error en base de datos..."));
        return std::nullopt;
    }
    const sql::Row row = r.row(1);
    auto text = [&](const char* name) { return row.value(QString::fromLatin1(name)).trimmed(); };
    ClassRow out;
    out.code = code;
    out.name = row.value(i.nameColumn).trimmed();
    if (i.kind) out.kind = text("tipo_formato");
    if (i.remarks) out.remarks = row.value(QStringLiteral("observaciones")).toString();
    if (level == Level::Family) {
        out.state = text("tipo_estado");
        out.mirror = text("codi_espejo");
        out.inputMirror = text("codi_espejo_insumos");
    }
    if (level == Level::Format) {
        static const char* const mm[] = {"am", "bm", "cm", "dm", "em"};
        static const char* const in[] = {"ai", "bi", "ci", "di", "ei"};
        for (std::size_t k = 0; k < 5; ++k) {
            out.millimetres[k] = int(row.value(QString::fromLatin1(mm[k])).toInt());
            out.inches[k] = text(in[k]);
        }
        out.volume = row.value(QStringLiteral("volumen_dm")).toDouble();
        out.volumeText = text("volumen_eq");
        out.cad = text("plano");
        out.burnFactor = row.value(QStringLiteral("factor_quema")).toDouble();
    }
    return out;
}

Write saveClassRow(common::Session& s, Level level, const Path& path, const ClassRow& row,
                   bool adding) {
    if (!fits(s, level, row)) return Write::Refused;
    const LevelInfo& i = data(level).info;
    Sql q;
    if (adding) {
        q << "insert into " << sql::ident(i.table) << " set ";
        bool first = true;
        for (const KeyColumn& k : data(level).keys) {
            if (!first) q << ", ";
            q << column(k.column) << "=" << sql::text(partValue(k.part, path, row.code));
            first = false;
        }
        q << ", " << formColumns(level, row, true);
    } else {
        q << "update " << sql::ident(i.table) << " set " << formColumns(level, row, false)
          << " where " << rowKey(level, path, row.code);
    }
    if (!s.db().run(q).errorFlag()) return Write::Done;
    if (s.db().lastErrorNumber() == sql::kErrorDuplicateKey) {
        s.db().errorText();
        s.ui().msgBox(QStringLiteral("Código ya existe"));
        return Write::Refused;
    }
    alertFailure(s);
    return Write::Failed;
}

std::optional<Mirrors> familyMirrors(common::Session& s, const QString& family) {
    sql::Result r =
        s.db().run(Sql("select codi_espejo, codi_espejo_insumos from familias where codi_familia=")
                   << sql::text(family) << " and codi_subfamilia='00'");
    if (r.errorFlag()) {
        s.ui().msgBox(QStringLiteral("Error:") + r.errorText());
        return std::nullopt;
    }
    return Mirrors{r.value(1).trimmed(), r.value(2).trimmed()};
}

bool setMirrorKind(common::Session& s, const QString& family, const QString& subfamily,
                   const QString& kind) {
    Sql q;
    if (kind.trimmed().isEmpty())
        q << "delete from familias where codi_familia=" << sql::text(family)
          << " and codi_subfamilia=" << sql::text(subfamily);
    else
        q << "insert into familias set codi_familia=" << sql::text(family)
          << ", codi_subfamilia=" << sql::text(subfamily)
          << ", descripcion='(espejo)', tipo_formato=" << sql::text(kind)
          << " on duplicate key update descripcion='(espejo)', tipo_formato=" << sql::text(kind);
    if (s.db().run(q).errorFlag()) {
        alertFailure(s);
        return false;
    }
    return true;
}

QString mirrorKind(common::Session& s, const QString& family, const QString& subfamily) {
    return s.db()
        .run(Sql("select tipo_formato from familias where codi_familia=")
             << sql::text(family) << " and codi_subfamilia=" << sql::text(subfamily))
        .value(1)
        .trimmed();
}

namespace {

common::Lookup exists(common::Session& s, const Sql& q) {
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        common::showFailure(s);
        return common::Lookup::Failed;
    }
    return r.value(1).toInt() > 0 ? common::Lookup::Found : common::Lookup::Missing;
}

} // namespace

common::Lookup productFamilyExists(common::Session& s, const QString& family) {
    return exists(s, Sql("select count(*) from familias where codi_subfamilia='00' and "
                         "codi_familia=")
                         << sql::text(family));
}

common::Lookup inputFamilyExists(common::Session& s, const QString& family) {
    return exists(s, Sql("select count(*) from familias_insumos where codi_subfamilia='0' and "
                         "codi_subsub_familia='0' and codi_familia=")
                         << sql::text(family));
}

namespace {

// Parents with their children under them, in code order, from one statement.
std::optional<QString> treeText(common::Session& s, const Sql& q, const QString& title,
                                const QString& error, bool withKind) {
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        r.errorText();
        s.ui().msgBox(error);
        return std::nullopt;
    }
    QString out = title + QLatin1Char('\n');
    for (; !r.end(); r.skip()) {
        const QString parent = r.value(1).trimmed();
        const QString child = r.value(2).trimmed();
        const QString name = r.value(3).trimmed();
        if (child.isEmpty() || child.count(QLatin1Char('0')) == child.size())
            out += parent + QStringLiteral(" - ") + name + QLatin1Char('\n');
        else
            out += QStringLiteral("    ") + child +
                   (withKind ? QStringLiteral(" (") + r.value(4).trimmed() + QStringLiteral(")")
                             : QString()) +
                   QStringLiteral(" - ") + name + QLatin1Char('\n');
    }
    return out;
}

} // namespace

std::optional<QString> familiesText(common::Session& s) {
    return treeText(s,
                    Sql("select codi_familia, codi_subfamilia, descripcion, tipo_formato from "
                        "familias order by codi_familia, codi_subfamilia"),
                    QStringLiteral("- Archivo de Familias y SubFamilias -"),
                    QStringLiteral("ERROR: No se pueden recuperar registros de familias"), true);
}

std::optional<QString> packagingsText(common::Session& s) {
    return treeText(s,
                    Sql("select codi_embalaje, codi_subembalaje, descripcion from embalajes "
                        "order by codi_embalaje, codi_subembalaje"),
                    QStringLiteral("- Archivo de Embalajes y SubEmbalajes -"),
                    QStringLiteral("ERROR: No se pueden recuperar registros de embalajes"), false);
}

} // namespace products
