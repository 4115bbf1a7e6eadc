#pragma once

#include "common/sql/columns.h"
#include "common/sql/session.h"

#include <QString>
#include <optional>
#include <variant>
#include <vector>

namespace common {

// What went wrong is shown in the message box, which the session's UI draws where the user is
// (the text screen, or the window that is open).

// Shows the connection's last error as the access layer words it ("Error: " + the server's
// text) and reads it, so that it does not linger.
void showFailure(Session& s);

// A value about to be written, with the caption the user knows its field by.
struct FieldValue {
    QString column;
    QString caption;
    std::variant<QString, double> value;
};

// Why the value cannot go into the column as it is (a character the column's character set
// cannot store, a text longer than the column, a number beyond its range), or nothing.
std::optional<QString> misfit(const sql::Column& column, const FieldValue& value);

// Checks values against the columns of table (plain, or "schema.table") before they are written,
// so that nothing typed is changed on the way. The first that does not fit is shown and the
// answer is false; false too, after the access layer's error, when the server's catalogue cannot
// be read. A column the table does not have is a fault of the caller: it is refused as well.
bool valuesFit(Session& s, const QString& table, const std::vector<FieldValue>& values);

// The characters a text column holds (what a free-text box may take), or the fallback when the
// catalogue cannot say; the write's own check then speaks.
int columnLength(Session& s, const QString& table, const QString& column, int fallback);

} // namespace common
