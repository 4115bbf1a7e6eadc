#pragma once

#include "common/sql/session.h"

#include <QDate>
#include <QString>
#include <vector>

// The customer account as this program reads it: the kinds of document and of value the
// accounts program writes, and the open balances of a customer's documents.
namespace customers {

// One kind of account document, by its letter.
struct DocumentType {
    QChar letter;
    bool debit;        // adds to what the customer owes
    QString name;      // "Factura"
    QString shortName; // "FAC"
};
// Every document kind this program knows; a letter not in it is shown as the letter itself and
// counts as a credit (it never raises a debt the accounts program did not call one).
const std::vector<DocumentType>& documentTypes();

bool ESDEBITO(const QString& type);
// The kind's name, or its short name; the letter itself for an unknown kind.
QString DESCRIPDOCUM(const QString& type, bool shortName);
// The name of a kind of value of a payment ("CH" Cheque ...); the code itself when unknown.
QString DESCRIPTIPOVALOR(const QString& valueType);

// A document of the customer's account with what is still open of it: its amount less what
// payments and credits applied to it (or, for a payment or a credit, what it applied elsewhere).
struct OpenDocument {
    qint64 record = 0;
    QDate issued;
    QDate due; // empty when the document has none
    QString type;
    qint64 number = 0;
    double amount = 0;
    double balance = 0;
    bool debit = true;
};

// The open documents (state "2", flagged as having a balance) of a customer's branch, ordered by
// due date (the issue date where there is none), every balance read in the same statement.
// Documents whose balance is zero are left out. ok false when the statement failed.
std::vector<OpenDocument> openDocuments(common::Session& s, const QString& rut,
                                        const QString& branch, bool* ok = nullptr);
// The open balance of one document (0 when there is none).
double SALDODOCUM(common::Session& s, const QString& rut, const QString& branch,
                  const QString& type, qint64 number);
// The customer's balance at the end of a day: debits less credits of the documents the movement
// page lists, issued until then (an advance only while it is open).
double SUMATOTALDOCUM_2(common::Session& s, const QString& rut, const QString& branch,
                        const QDate& until);

} // namespace customers
