/*
 * Gives entry points of the group's other programs a fixed answer so that callers here can call
 * them. Five show the one-second "OPCION NO DISPONIBLE" notice, two answer false and the rest
 * return at once. CTACTE_CLI normalises a RUT with FORMATORUT and then runs the shared check-digit
 * test with its session.
 */
#include "common/services/companions.h"

#include "common/sql/session.h"

namespace common {

void notAvailable(common::Session& s) {
    s.ui().msgInfo2(QStringLiteral("OPCION NO DISPONIBLE"), QStringLiteral("Sistema"), 1);
}

void SOLICITUDAJUSTES(common::Session& s) {
    notAvailable(s);
}
void AJUSTEBOD(common::Session& s) {
    notAvailable(s);
}
void COMPARARCOSTOSINSUMOS(common::Session& s) {
    notAvailable(s);
}
void INFOCALCULOCOSTOS(common::Session& s) {
    notAvailable(s);
}
void COMPARACALCULOFORMULA(common::Session& s) {
    notAvailable(s);
}
bool CAMBIAREMPRESA(common::Session&) {
    return false;
}
bool EXISTENCASOSPENDIENTES(common::Session&) {
    return false;
}
void ENVIARANONIMO(common::Session&) {}
void REVISARANONIMO(common::Session&) {}
void REVISARCASOS(common::Session&) {}
void COMPARAFORMULAS(common::Session&) {}
void LOGFORMULAS(common::Session&) {}
void TRANSFER_EMPRESAS(common::Session&) {}
void SIMULAR_FORMULAS(common::Session&) {}
void CONFIG_ORIGEN(common::Session&) {}
void RESPONSABLECOMPRASXML(common::Session&) {}
void INFORMESTOCKEMPRESAS(common::Session&) {}
void CAMBIOSPEDPRODUC(common::Session&) {}
void PEDIDOSPRODUC_WIN(common::Session&) {}
void CTRL_RESPONSABLE(common::Session&) {}
void SOLICITUDESMODPRODUC(common::Session&) {}
void REPONERINSUMOS(common::Session&) {}
void REPONERINSUMOSEMPRESAS(common::Session&) {}
void TRANSFERBODEMPRESAS(common::Session&) {}
void DATABASE(common::Session&) {}
void SHOWFORMULA(common::Session&) {}

} // namespace common

#include "common/services/lookups.h"

namespace common {

// Keeps only digits and K (upper-cased), then puts a hyphen before the last character:
// "12.345.678-5" becomes "123456785" and then "12345678-5".
QString CTACTE_CLI::FORMATORUT(const QString& rut) {
    QString compact;
    for (const QChar c : rut.trimmed())
        if (c.isDigit() || c == QLatin1Char('k') || c == QLatin1Char('K')) compact += c.toUpper();
    // With fewer than two kept characters, or a K in front, the trimmed text comes back unchanged.
    if (compact.size() < 2 || !compact.at(0).isDigit()) return rut.trimmed();
    return compact.left(compact.size() - 1) + QLatin1Char('-') + compact.right(1);
}

// Formatting first means that a lower-case k and dotted input reach the check as "NNNNNNNN-K".
bool CTACTE_CLI::VALIDARUT(const QString& rut) {
    return common::VALIDARUT(m_session, FORMATORUT(rut));
}

} // namespace common
