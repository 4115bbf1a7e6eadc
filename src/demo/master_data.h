#pragma once

#include "common/sql/session.h"
#include "demo/plant.h"

#include <QString>
#include <vector>

// The plant's catalogues: what a company sets up once and the history then uses. Written in bulk
// (a few statements per table whatever the scale) on top of the demo rows of db/demo.
namespace demo {

// A product key the plant makes, with what its formula asks for one unit.
struct PlantProduct {
    QString code;
    QString formula; // blank for the standard formula
    QString mixture; // the mix it is pressed from (a product, standard formula)
    double mixturePerUnit = 0;
};

// A mix and its inputs per kilogram.
struct PlantMixture {
    QString code;
    std::vector<std::pair<QString, double>> inputs;
};

struct PlantCatalogue {
    std::vector<PlantProduct> products; // every finished product key
    std::vector<PlantMixture> mixtures;
    std::vector<QString> customers; // RUTs as the order notes store them (10 wide)
    // Pieces cut from a brick (code, the brick's code), and the outside service that cuts them.
    std::vector<std::pair<QString, QString>> cutPieces;
};

// The warehouses of the plant.
inline constexpr int kCentral = 1;    // serves order notes
inline constexpr int kProduction = 2; // vouchers are made here
inline constexpr int kDispatch = 3;   // serves order notes after quality control
inline constexpr int kBatches = 4;    // inputs under test become batches here
inline constexpr int kRawMaterial = 6;

// The logins of the plant's roles (password demo1234 like the other demo logins).
inline const QString kSupervisor = QStringLiteral("supervisor");
inline const QString kSales = QStringLiteral("ventas");
inline const QString kProductionUser = QStringLiteral("produccion");
inline const QString kWarehouseUser = QStringLiteral("bodega");
inline const QString kLabUser = QStringLiteral("laboratorio");
inline const QString kBlindCounter = QStringLiteral("contador");

// The service input whose formula turns a brick into a cut piece.
inline const QString kCuttingService = QStringLiteral("104000002");

// The adjustment type of purchases received.
inline const QString kReceiptType = QStringLiteral("E");

// The RUT's check character (modulo 11).
QChar rutCheckDigit(qint64 number);

// Writes the catalogues of the plan; false with the server's text in error.
bool writeMasterData(common::Session& s, const PlantPlan& plan, quint64 seed,
                     PlantCatalogue& catalogue, QString* error);

// The customers' accounts as the companion accounting system keeps them for the notes delivered:
// an invoice per fulfilled note a month after it was written, and its payment early, on time,
// late or in part (by the note's number), none yet for invoices not due by end.
bool writeAccounts(common::Session& s, const QDate& end, QString* error);

} // namespace demo
