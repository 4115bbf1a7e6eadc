#pragma once

#include <QString>

namespace common {
class Session;
}

namespace stock {

// The window names of the period windows.
inline const QString kGenerateWindow = QStringLiteral("frm_generarInventarios");
inline const QString kPeriodWindow = QStringLiteral("frm_periodoInventarios");
inline const QString kSheetsWindow = QStringLiteral("frm_planillasInventarios");
inline const QString kInventoryReportWindow = QStringLiteral("frm_informeInventarios");

// "Generar inventarios": month and year, "Generar" generates the period. True when it did.
bool AUTOINVENTARIO(common::Session& s);
// "Periodo inventarios": the chosen period "mmyyyy", or empty text after "Salir".
QString PERIODOINVENTARIO(common::Session& s);
// "Generar planillas de inventarios" with the "Planilla" choice: the period's workbooks.
void PLANILLASAUTOINVENTARIO(common::Session& s);
// The same window without the choice: the period's report of reference quantities.
void INFORMEPLANILLASAUTOINVENTARIO(common::Session& s);
// The counted sheet to read ("Archivo a procesar", "Ficheros csv"); empty text when none.
QString chooseCountedSheet();

} // namespace stock
