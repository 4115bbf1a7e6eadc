#pragma once

#include "common/core/ui_port.h"
#include "common/sql/value.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace common {

// Why a workbook could not be written.
struct SheetError {
    bool unavailable = false; // the writer itself could not start
    QString text;
};

// The name a workbook is written under: workbooks are always .xlsx, so another extension (the
// older ".xls" included) is replaced and a name without one gets it.
QString workbookPath(const QString& fileName);

// Whether a value holds a number of any width (written and sorted as a number).
bool isNumber(const QVariant& v);

// A new workbook with one sheet: the headers in bold on row 1, then one row per data row with as
// many values as there are headers; every cell in Arial 10, each column as wide as its longest
// value, A1 selected. Numbers, booleans, dates and date-times keep their type; an empty date or
// an empty value leaves the cell blank. Returns the path written (see workbookPath), or empty
// text with the reason in error.
QString writeWorkbook(const QStringList& headers, const std::vector<QVariantList>& rows,
                      const QString& fileName, const QString& sheetName = QString(),
                      SheetError* error = nullptr);

// Shows why a workbook could not be written: "Error: Generador de planillas no disponible. [...]"
// when the writer could not start, "ERROR al generar planilla" otherwise.
void showSheetError(core::Ui& ui, const SheetError& error);

// A name Excel accepts for a sheet (at most 31 characters, none of []:*?/\); "Hoja1" when
// nothing is left.
QString sheetName(const QString& title);

// Writes the spreadsheet (see writeWorkbook) and opens it with the desktop's program when asked.
// The title is not used. Failures show a stop box (showSheetError). Returns the path written,
// empty on failure.
QString ARRTOEXCEL(core::Ui& ui, const QString& title, const QStringList& headers,
                   const std::vector<QVariantList>& rows, const QString& fileName,
                   bool show = false);
// The same for rows read from the server.
QString ARRTOEXCEL(core::Ui& ui, const QString& title, const QStringList& headers,
                   const std::vector<std::vector<sql::Value>>& rows, const QString& fileName,
                   bool show = false);

// A value read from the server as a spreadsheet cell.
QVariant cellValue(const sql::Value& value);

// The file's bytes in Base64; empty text when the file does not exist or cannot be read.
QString FILE2STR(const QString& fileName);
// Decodes the Base64 text and writes the bytes to the file, created or overwritten. False when
// the text is not Base64 or the file cannot be written.
bool STR2FILE(const QString& base64, const QString& fileName);

} // namespace common
