#pragma once

#include <QString>

namespace common {
class Session;
}

namespace products {

// The consumption configuration window of an input (Form_ConfigInsumo). Controls, top to
// bottom: chk_procesar; rdg_porConsumos, rdg_porStock (lbl_unidadSeguridad says "(En Días)" or
// "(En Cantidad)"); txt_bodegasStock; chk_transferencias, txt_bodegasOrigen,
// txt_bodegasDestino; chk_vales, txt_bodegasVales; chk_ajustes, txt_bodegasAjustes,
// txt_tiposAjustes (read only), btn_verAjustes; txt_tiempoReposicion, btn_calcularReposicion;
// txt_stockSeguridad, btn_calcularSeguridad; txt_loteCompra; cmb_criticidad; btn_grabar,
// btn_salir. True when the configuration was saved at least once.
bool CONFIGINSUMO(common::Session& s, const QString& code, const QString& description,
                  const QString& unit = QString(), bool style = false,
                  const QString& titleSuffix = QString(), bool group = false);

// "Tipos de Ajustes" (Form_TiposAjustes): grd_tiposAjustes ("Cod", "Descripción" and a check
// box), btn_asignar, btn_salir. The checked codes as a list for txt_tiposAjustes, or the text
// as it was when left with "Salir".
QString chooseAdjustmentTypes(common::Session& s, const QString& current);

// The lead-time window (Form_TiempoReposicion): txt_ultimasOC, btn_buscar, grd_ordenes,
// lbl_promedio, btn_asignar (enabled with assign), btn_salir. The days assigned, or 0.
int CALCULO_TIEMPOREPOSICION(common::Session& s, const QString& code, const QString& description,
                             bool assign = true);

} // namespace products
