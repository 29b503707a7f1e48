# Size budgets, in bytes, from budgets.json, which the benchmark reads too: the
# build fails when a figure outgrows its own, and the budget.* tests check the
# built images against them again. Each becomes VARNO_BUDGET_<NAME>; setup_own
# is setup.exe less the three files it carries.
set(VARNO_BUDGETS_FILE ${PROJECT_SOURCE_DIR}/tools/budgets.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VARNO_BUDGETS_FILE})
file(READ ${VARNO_BUDGETS_FILE} budgets_json)
string(JSON budgets_count LENGTH "${budgets_json}")
math(EXPR budgets_last "${budgets_count} - 1")
foreach(budget_index RANGE ${budgets_last})
  string(JSON budget_name MEMBER "${budgets_json}" ${budget_index})
  string(JSON budget_bytes GET "${budgets_json}" ${budget_name})
  string(TOUPPER ${budget_name} budget_upper)
  set(VARNO_BUDGET_${budget_upper} ${budget_bytes})
endforeach()

# What each budget holds, written once for the build's checks and the budget.*
# tests: the arguments of tools/check-budget.sh (label, limit, files) for the
# budget KEY, with the two programs in BIN and setup.exe at SETUP.
set(VARNO_BUDGET_KEYS launcher uninstaller setup_own icon)
function(varno_budget_args var key bin setup)
  set(launcher "${bin}/${VARNO_LAUNCHER_NAME}.exe")
  set(uninstaller "${bin}/${VARNO_UNINSTALLER_NAME}.exe")
  if(key STREQUAL "launcher")
    set(args "the launcher" ${VARNO_BUDGET_LAUNCHER} ${launcher})
  elseif(key STREQUAL "uninstaller")
    set(args "the uninstaller" ${VARNO_BUDGET_UNINSTALLER} ${uninstaller})
  elseif(key STREQUAL "setup_own")
    set(args "the setup's own part" ${VARNO_BUDGET_SETUP_OWN} ${setup} ${launcher} ${uninstaller} ${VARNO_ICON})
  elseif(key STREQUAL "icon")
    set(args "the icon" ${VARNO_BUDGET_ICON} ${VARNO_ICON})
  else()
    message(FATAL_ERROR "no budget ${key}")
  endif()
  set(${var} "${args}" PARENT_SCOPE)
endfunction()
