#pragma once

#include "common/services/catalogue_search.h"
#include "common/services/lookups.h"
#include "common/sql/session.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// The customer catalogue: lookups of sale conditions and salesmen, the customer row as the window
// and the text form read and write it, the text form's notices and the customers' own product
// codes.
namespace customers {

using common::Lookup;

// One statement each; messages as console message boxes.
Lookup EXISTE_CONDVTA(common::Session& s, const QString& code, bool warnExists = false,
                      bool warnMissing = false);
Lookup EXISTE_VENDEDOR(common::Session& s, const QString& code, bool warnExists = false,
                       bool warnMissing = false);
// Padded to 50; blanks when missing.
QString NOMBRE_VENDEDOR(common::Session& s, const QString& code, bool warnMissing = false);
QString NOMBRE_CONDVTA(common::Session& s, const QString& code, bool warnMissing = false);
// 0 when missing.
int DIAS_CONDVTA(common::Session& s, const QString& code, bool warnMissing = false);
// Name, line of business, address, district, city, phone, fax, mail, condition, salesman,
// account, condition level, credit limit and the three delivery columns: 16 texts, blanks when
// the customer does not exist. rut as "12345678-9".
QStringList DATOS_CLIENTE(common::Session& s, const QString& rut, const QString& branch,
                          bool warnMissing = false);
// Whether a document may carry the sale condition: it is active and its level is not above the
// level of the customer's own condition; otherwise the user is asked whether to go on.
bool CUMPLECONDVTA(common::Session& s, const QString& rut, const QString& branch,
                   const QString& condition);

// Whether the session's company keeps its customers in the text form (the settings' list).
bool usesTextForm(const common::Session& s);

// The statements of the customer search list.
common::Catalogue customerCatalogue(common::Session& s);

// A customer row as the forms edit it.
struct Customer {
    QString rut; // number, "-", check digit
    QString branch;
    QString name, businessLine, address, district, city, phone, fax, mail;
    int account = 0;
    QString condition;
    qint64 creditLimit = 0;
    int level = 0;
    QString salesman;
    bool itemNumber = false, xmlItemNumber = false, ownCodes = false;
    QString codeKind;
    double marginMin = 0, marginMax = 0;
    bool active = true;
    bool operator==(const Customer&) const = default;
};

// A salesman or a sale condition as the forms offer it.
struct Choice {
    QString code;
    QString name;
    int level = 0;
};
// Salesmen by name; sale conditions by level and days. Only the active ones when asked.
std::vector<Choice> salesmen(common::Session& s, bool activeOnly);
std::vector<Choice> saleConditions(common::Session& s, bool activeOnly);

// A RUT split into its number (trimmed) and check digit. Refused (ok false): no "-", an empty
// part, a number of more than eight digits or not all digits.
struct RutParts {
    QString number;
    QString digit;
    bool ok = false;
    QString formatted() const { return number + QLatin1Char('-') + digit; }
};
RutParts splitRut(const QString& rut);

// The customer of a RUT and branch, nothing when there is none or the statement failed.
std::optional<Customer> readCustomer(common::Session& s, const QString& rut, const QString& branch);

enum class SaveOutcome { Saved, Refused, Failed };

// "Grabar" of the customer window: formats the RUT (c.rut takes the result), checks in order,
// asks "Confirma grabar datos" and writes one insert or update. A change keeps the stored level
// and fax, and the active flag unless the user holds acc_activa_cliente.
SaveOutcome saveFromWindow(common::Session& s, Customer& c, bool isNew);

// The text form's checks of a credit limit and a level against the user's maximum (-1: none);
// the refusal message, or empty text when the value is allowed. stored: the existing customer's
// value, which is always accepted unchanged.
QString creditRefusal(qint64 limit, std::optional<qint64> stored, double maxCredit);
QString levelRefusal(int level, std::optional<int> stored, double maxLevel);

// A new branch of the text form: a blank branch is the main one; any other needs the supervisor
// password (askPassword) and must not exist yet. Messages as console boxes.
bool newBranchAllowed(common::Session& s, const QString& rut, const QString& branch,
                      const std::function<bool()>& askPassword);

// Where the user works, for the text form's notices.
struct Workstation {
    QString computer;
    QString address;
    QString osLogin;
};
// The lines "label  Anterior=> old  Nuevo=> new" of each field the text form reports changed.
QStringList changedLines(const Customer& before, const Customer& after);
// Subject and body (lines ended by CR LF) of the text form's notices.
struct Notice {
    QString subject;
    QString body;
};
Notice newCustomerNotice(common::Session& s, const Customer& c, const Workstation& w);
Notice changedCustomerNotice(common::Session& s, const Customer& before, const Customer& after,
                             const Workstation& w);

// Saves the text form: nothing when nothing changed, the number, digit or name is empty, the
// RUT's digit is wrong or "Confirma actualizar" is answered no. Writes the row (with rut_cl),
// fills rut_cl where an older row lacks it and mails the notice to the settings' recipients.
// True when written.
bool saveFromTextForm(common::Session& s, const Customer& c, const std::optional<Customer>& before,
                      const Workstation& w);

// A customer's own code for one of our products.
struct ProductCode {
    QString systemCode;
    QString description;
    QString customerCode;
    QString user;
    QString moment;
};
// The codes of a RUT (formatted first); ok false when the statement failed.
std::vector<ProductCode> productCodes(common::Session& s, const QString& rut, bool* ok = nullptr);
// Checks and inserts a code (messages as window messages); true when written.
bool addProductCode(common::Session& s, const QString& rut, const QString& systemCode,
                    const QString& customerCode);
bool deleteProductCode(common::Session& s, const QString& rut, const QString& systemCode);

} // namespace customers
