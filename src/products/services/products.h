#pragma once

#include "common/services/catalogue_search.h"
#include "common/sql/session.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace products {

// The formula code of the base variant a new product gets.
inline const QString kBaseFormula = QStringLiteral("   ");

struct Product {
    QString code;
    QString formula = kBaseFormula;
    QString description;
    QString detail; // the formula variant's description
    QString unit;
    double units = 1;
    int currency = 1;
    int account = 0;
    double weight = 0;
    double stockMin = 0;
    double stockMax = 0;
    QString relatedFormula = QStringLiteral("---"); // "---": none
    QString remarks;
    double cost = 0;
    bool active = true;
    bool standard = false;
};

// The products list. Prefix search on the description; one word also searches the code. With
// activeOnly, inactive products are left out. It starts empty.
common::Catalogue productCatalogue(common::Session& s, bool activeOnly);

// What the product form reads: the product (nothing for a new one), the date of the last cost
// calculation and the widths of the text columns.
struct ProductSheet {
    std::optional<Product> product;
    QDate lastCostRun;
    int descriptionWidth = 50;
    int detailWidth = 50;
    int unitWidth = 3;
};
// The sheet of a product key, or for an empty code only the widths. Nothing after "Error:" +
// the server's text, or "Error en base de datos..." when the key does not exist.
std::optional<ProductSheet> readProductSheet(common::Session& s, const QString& code,
                                             const QString& formula);

// Whether an associated formula code may be stored beside the row's own formula code.
bool relatedFormulaAccepted(const QString& formula, const QString& related);

enum class SaveResult { Saved, Exists, Failed };
// Writes a new product (adding: the base variant, active) or the changed row. A key another
// user took in the meantime is refused by the table's key: "Código ya existe", nothing written.
// Texts the columns cannot hold are refused before anything is written; a server error shows
// the alert "Error:" and its text.
SaveResult saveProduct(common::Session& s, Product& product, bool adding);

// The family row of a product code's first character: whether it is a family of finished
// products ("T") or of products in process ("P"); empty when it cannot be read.
QString familyState(common::Session& s, const QString& family);

// After a new product is committed: for a family of finished products, asks "Desea enviar mail
// anunciando nuevo producto" and on yes sends the notice. True when the notice went out.
bool announceNewProduct(common::Session& s, const Product& product);

// The format kind of a subfamily for the code generator: "F" formats or "M" meshes, from the
// subfamily's own row, else the product mirror family's, else the input mirror family's row of
// the second code character. Nothing (after "ERROR: Debe definir si familia usa Formatos o
// Mallas") when none of them says.
std::optional<QString> formatKind(common::Session& s, const QString& family,
                                  const QString& subfamily);

// Base-variant products whose code begins with the partial code, as "code description".
// After "ADVERTENCIA: No existen registros" (or an error) none.
QStringList productsWithPrefix(common::Session& s, const QString& partial);

// The stock-control flag of a product key; nothing when it does not exist or after "Error:" +
// the server's text.
std::optional<bool> productStockControl(common::Session& s, const QString& code,
                                        const QString& formula);
bool setProductStockControl(common::Session& s, const QString& code, const QString& formula,
                            bool on);

// The standard and active flags of a product key, read again after its formula was edited.
struct ProductFlags {
    bool standard = false;
    bool active = false;
};
std::optional<ProductFlags> productFlags(common::Session& s, const QString& code,
                                         const QString& formula);

} // namespace products
