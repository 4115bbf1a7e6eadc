#pragma once

#include <QString>

namespace common {
class Session;
}

namespace startup {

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

} // namespace startup
