/*
 * Gives each permission column of usuarios a named constant in namespace perm whose text is
 * exactly the column name, so a call such as SISTEMA_PERMITE(s, perm::acc_ver) passes the same
 * string that readGrant checks, splices into its select and looks up in nombre_accesos. The
 * constants are QLatin1String views over string literals, and inline constexpr keeps one
 * definition across every translation unit that includes the header, with nothing built at
 * start-up. Passing one where a const QString& is taken converts it into a temporary QString at
 * the call.
 */
#pragma once

#include <QLatin1String>

// The permission columns of usuarios, as the code names them: a misspelt permission is a
// compile error instead of a refusal at run time.
namespace perm {

// A new permission needs its column in usuarios and a row in nombre_accesos with l_activo set;
// without them readGrant reports it as missing, switched off or a connection error. Adding the
// constant alone only makes the name compile.
inline constexpr QLatin1String acc_add_actividades{"acc_add_actividades"};
// Every name here is acc_ followed by lowercase letters, digits and underscores, well under 60
// characters, so each passes isPermissionName. That test also admits names absent from this list,
// and whether such a name exists is then decided by its nombre_accesos row.
inline constexpr QLatin1String acc_add_ajustes_stk{"acc_add_ajustes_stk"};
inline constexpr QLatin1String acc_add_asignaciones_marcajes{"acc_add_asignaciones_marcajes"};
inline constexpr QLatin1String acc_add_cambios_pedidos{"acc_add_cambios_pedidos"};
inline constexpr QLatin1String acc_add_condvtas{"acc_add_condvtas"};
inline constexpr QLatin1String acc_add_ensayos{"acc_add_ensayos"};
inline constexpr QLatin1String acc_add_fact_compra{"acc_add_fact_compra"};
inline constexpr QLatin1String acc_add_grados_dificultad{"acc_add_grados_dificultad"};
inline constexpr QLatin1String acc_add_grupos_trabajo{"acc_add_grupos_trabajo"};
inline constexpr QLatin1String acc_add_insumos{"acc_add_insumos"};
inline constexpr QLatin1String acc_add_manual_marcajes{"acc_add_manual_marcajes"};
inline constexpr QLatin1String acc_add_monedas{"acc_add_monedas"};
inline constexpr QLatin1String acc_add_notas_pedidos{"acc_add_notas_pedidos"};
inline constexpr QLatin1String acc_add_orden_compra{"acc_add_orden_compra"};
inline constexpr QLatin1String acc_add_ordenes_produccion{"acc_add_ordenes_produccion"};
inline constexpr QLatin1String acc_add_productos{"acc_add_productos"};
inline constexpr QLatin1String acc_add_programas_produccion{"acc_add_programas_produccion"};
inline constexpr QLatin1String acc_add_puntajes{"acc_add_puntajes"};
inline constexpr QLatin1String acc_add_tablas_codificacion{"acc_add_tablas_codificacion"};
inline constexpr QLatin1String acc_add_toma_inventario{"acc_add_toma_inventario"};
inline constexpr QLatin1String acc_add_transferencias{"acc_add_transferencias"};
inline constexpr QLatin1String acc_admin_usuarios{"acc_admin_usuarios"};
inline constexpr QLatin1String acc_autoasignaciones_marcajes{"acc_autoasignaciones_marcajes"};
inline constexpr QLatin1String acc_calcular_costos{"acc_calcular_costos"};
inline constexpr QLatin1String acc_cfg_ensayos{"acc_cfg_ensayos"};
inline constexpr QLatin1String acc_conf_cambios_pedidos{"acc_conf_cambios_pedidos"};
inline constexpr QLatin1String acc_conf_formulas_pedidos{"acc_conf_formulas_pedidos"};
inline constexpr QLatin1String acc_conf_mov_stock{"acc_conf_mov_stock"};
inline constexpr QLatin1String acc_conf_transf_no_asignadas{"acc_conf_transf_no_asignadas"};
inline constexpr QLatin1String acc_conf_transferencias{"acc_conf_transferencias"};
inline constexpr QLatin1String acc_config_marcajes{"acc_config_marcajes"};
inline constexpr QLatin1String acc_confirma{"acc_confirma"};
inline constexpr QLatin1String acc_cost_ins{"acc_cost_ins"};
inline constexpr QLatin1String acc_deb_cre_interno_compras{"acc_deb_cre_interno_compras"};
inline constexpr QLatin1String acc_deb_cre_interno_ventas{"acc_deb_cre_interno_ventas"};
inline constexpr QLatin1String acc_del_cambios_pedidos{"acc_del_cambios_pedidos"};
inline constexpr QLatin1String acc_del_reloj_marcajes{"acc_del_reloj_marcajes"};
inline constexpr QLatin1String acc_edit_formulas{"acc_edit_formulas"};
inline constexpr QLatin1String acc_enviar_fechas_prod{"acc_enviar_fechas_prod"};
inline constexpr QLatin1String acc_enviar_nota_pedido{"acc_enviar_nota_pedido"};
inline constexpr QLatin1String acc_ingreso{"acc_ingreso"};
inline constexpr QLatin1String acc_mail_asignaciones{"acc_mail_asignaciones"};
inline constexpr QLatin1String acc_mail_aviso_transfer{"acc_mail_aviso_transfer"};
inline constexpr QLatin1String acc_mail_cambios_pedidos{"acc_mail_cambios_pedidos"};
inline constexpr QLatin1String acc_mail_conf_formulas{"acc_mail_conf_formulas"};
inline constexpr QLatin1String acc_mail_fechas_produc{"acc_mail_fechas_produc"};
inline constexpr QLatin1String acc_mail_notas_pedidos{"acc_mail_notas_pedidos"};
inline constexpr QLatin1String acc_mail_nuevos_productos{"acc_mail_nuevos_productos"};
inline constexpr QLatin1String acc_mail_orden_de_produccion{"acc_mail_orden_de_produccion"};
inline constexpr QLatin1String acc_mail_pedido_cumplido{"acc_mail_pedido_cumplido"};
inline constexpr QLatin1String acc_mail_transfer_bod{"acc_mail_transfer_bod"};
inline constexpr QLatin1String acc_mod_ensayos{"acc_mod_ensayos"};
inline constexpr QLatin1String acc_modif_costo_insumo{"acc_modif_costo_insumo"};
inline constexpr QLatin1String acc_produc_pedido_cumplido{"acc_produc_pedido_cumplido"};
inline constexpr QLatin1String acc_sistema_adquisiciones{"acc_sistema_adquisiciones"};
// The trailing digit belongs to the column name; the name pattern allows digits anywhere after the
// prefix.
inline constexpr QLatin1String acc_sistema_marcajes3{"acc_sistema_marcajes3"};
inline constexpr QLatin1String acc_sistema_orvan{"acc_sistema_orvan"};
// The list runs alphabetically, except that a name which begins another, such as acc_sistema_vales
// here, acc_ver_ctasctes and acc_ver, comes after the longer names it begins. Order has no effect,
// since each constant is used by name alone.
inline constexpr QLatin1String acc_sistema_vales_off_line{"acc_sistema_vales_off_line"};
inline constexpr QLatin1String acc_sistema_vales{"acc_sistema_vales"};
inline constexpr QLatin1String acc_sistema_ventas2{"acc_sistema_ventas2"};
inline constexpr QLatin1String acc_trans_cmp{"acc_trans_cmp"};
inline constexpr QLatin1String acc_ventas_pedido_cumplido{"acc_ventas_pedido_cumplido"};
inline constexpr QLatin1String acc_ver_actividades{"acc_ver_actividades"};
inline constexpr QLatin1String acc_ver_condvtas{"acc_ver_condvtas"};
inline constexpr QLatin1String acc_ver_costos{"acc_ver_costos"};
inline constexpr QLatin1String acc_ver_ctasctes_pro{"acc_ver_ctasctes_pro"};
inline constexpr QLatin1String acc_ver_ctasctes{"acc_ver_ctasctes"};
inline constexpr QLatin1String acc_ver_ensayos{"acc_ver_ensayos"};
inline constexpr QLatin1String acc_ver_fact_compra{"acc_ver_fact_compra"};
inline constexpr QLatin1String acc_ver_formulas{"acc_ver_formulas"};
inline constexpr QLatin1String acc_ver_grados_dificultad{"acc_ver_grados_dificultad"};
inline constexpr QLatin1String acc_ver_grupos_trabajo{"acc_ver_grupos_trabajo"};
inline constexpr QLatin1String acc_ver_insumos{"acc_ver_insumos"};
inline constexpr QLatin1String acc_ver_monedas{"acc_ver_monedas"};
inline constexpr QLatin1String acc_ver_notas_pedidos{"acc_ver_notas_pedidos"};
inline constexpr QLatin1String acc_ver_orden_compra{"acc_ver_orden_compra"};
inline constexpr QLatin1String acc_ver_ordenes_produccion{"acc_ver_ordenes_produccion"};
inline constexpr QLatin1String acc_ver_productos{"acc_ver_productos"};
inline constexpr QLatin1String acc_ver_programas_produccion{"acc_ver_programas_produccion"};
inline constexpr QLatin1String acc_ver_puntajes{"acc_ver_puntajes"};
inline constexpr QLatin1String acc_ver_tablas_codificacion{"acc_ver_tablas_codificacion"};
inline constexpr QLatin1String acc_ver_toma_inventario{"acc_ver_toma_inventario"};
inline constexpr QLatin1String acc_ver_transferencias{"acc_ver_transferencias"};
// The shortest name still matches the pattern, which needs at least one character after acc_.
inline constexpr QLatin1String acc_ver{"acc_ver"};

} // namespace perm
