# Layers of the services targets, lowest first. A services target may link targets of its own
# layer or of a lower one; a link upward fails the configuration. The Parts call across
# subsystems (transfer acceptance completes order notes and sends notices, vouchers write stock
# and create transfers), so the rules several subsystems share sit in "shared", low enough for
# every caller.
set(ORVAN_LAYERS
  core        # common/core: text, dates, pictures, settings, clock, work tables
  sql         # common/sql: connection, results, statements, transactions, session
  common      # common/services: data sources, lookups, permissions, mail, files, companions
  ledger      # stock/ledger: balances and movements
  shared      # notices, order-note completion, the formula tree and the cost calculation
  catalogues  # products/services: inputs, products, formulas, currencies, families
  stock       # stock/services: adjustments, transfers, inventories, positions
  production  # production/services
  lab         # lab/services
  customers   # customers/services
  startup     # startup/services: companies, login
  demo        # demo: the generator of the demo company, a caller of every subsystem
)

# Kits and libraries a services target must never link: services run without widgets.
set(ORVAN_WIDGET_TARGETS common_console common_console_widget common_window Qt6::Widgets)

# orvan_services(<target> <layer>): declares a services target and its layer.
function(orvan_services target layer)
  if(NOT layer IN_LIST ORVAN_LAYERS)
    message(FATAL_ERROR "${target}: unknown layer '${layer}' (one of ${ORVAN_LAYERS})")
  endif()
  set_property(TARGET ${target} PROPERTY ORVAN_LAYER ${layer})
  set_property(GLOBAL APPEND PROPERTY ORVAN_SERVICES_TARGETS ${target})
endfunction()

# orvan_screens(<target>): declares a screens target. Screens call screens both ways through the
# registry, so the program and the screen tests link all of them as one group (orvan_screens).
function(orvan_screens target)
  set_property(GLOBAL APPEND PROPERTY ORVAN_SCREENS_TARGETS ${target})
endfunction()

# Checks every declared services target's links once the whole tree is configured, and makes
# the link group of the screens.
function(orvan_check_layers)
  get_property(targets GLOBAL PROPERTY ORVAN_SERVICES_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(layer ${target} ORVAN_LAYER)
    list(FIND ORVAN_LAYERS ${layer} level)
    get_target_property(links ${target} LINK_LIBRARIES)
    foreach(dep IN LISTS links)
      if(dep IN_LIST ORVAN_WIDGET_TARGETS)
        message(FATAL_ERROR "${target} (services) links ${dep}: services run without widgets")
      endif()
      if(NOT TARGET ${dep})
        continue()
      endif()
      get_target_property(dep_layer ${dep} ORVAN_LAYER)
      if(NOT dep_layer)
        get_property(screens GLOBAL PROPERTY ORVAN_SCREENS_TARGETS)
        if(dep IN_LIST screens)
          message(FATAL_ERROR "${target} (services) links the screens target ${dep}")
        endif()
        continue()
      endif()
      list(FIND ORVAN_LAYERS ${dep_layer} dep_level)
      if(dep_level GREATER level)
        message(FATAL_ERROR
          "${target} (layer ${layer}) links ${dep} (layer ${dep_layer}): a link upward")
      endif()
    endforeach()
  endforeach()
endfunction()
