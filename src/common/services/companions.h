#pragma once

#include <QString>

namespace common {

class Session;

// Functions of the group's other programs that menus and screens of this one call. They exist
// so that every caller can call them; what the user sees of them is fixed here.

// The one-second notice "OPCION NO DISPONIBLE".
void notAvailable(common::Session& s);

void SOLICITUDAJUSTES(common::Session& s);
void AJUSTEBOD(common::Session& s);
void COMPARARCOSTOSINSUMOS(common::Session& s);
void INFOCALCULOCOSTOS(common::Session& s);
void COMPARACALCULOFORMULA(common::Session& s);
// The company does not change.
bool CAMBIAREMPRESA(common::Session& s);
// There are no open cases.
bool EXISTENCASOSPENDIENTES(common::Session& s);
// These do nothing.
void ENVIARANONIMO(common::Session& s);
void REVISARANONIMO(common::Session& s);
void REVISARCASOS(common::Session& s);
void COMPARAFORMULAS(common::Session& s);
void LOGFORMULAS(common::Session& s);
void TRANSFER_EMPRESAS(common::Session& s);
void SIMULAR_FORMULAS(common::Session& s);
void CONFIG_ORIGEN(common::Session& s);
void RESPONSABLECOMPRASXML(common::Session& s);
void INFORMESTOCKEMPRESAS(common::Session& s);
void CAMBIOSPEDPRODUC(common::Session& s);
void PEDIDOSPRODUC_WIN(common::Session& s);
void CTRL_RESPONSABLE(common::Session& s);
void SOLICITUDESMODPRODUC(common::Session& s);
void REPONERINSUMOS(common::Session& s);
void REPONERINSUMOSEMPRESAS(common::Session& s);
void TRANSFERBODEMPRESAS(common::Session& s);
void DATABASE(common::Session& s);
void SHOWFORMULA(common::Session& s);

// The customer-account service of the accounting program, as far as this program calls it:
// RUT formatting and checking for the customer screens. The account queries of the payment
// statistics join it with those screens.
class CTACTE_CLI {
public:
    explicit CTACTE_CLI(common::Session& s) : m_session(s) {}
    // "12.345.678-5", "123456785", " 12345678-k " -> "12345678-5" / "12345678-K"; text that has
    // no digits stays as typed (trimmed).
    static QString FORMATORUT(const QString& rut);
    // True when the check digit is right; otherwise its own message.
    bool VALIDARUT(const QString& rut);

private:
    common::Session& m_session;
};

} // namespace common
