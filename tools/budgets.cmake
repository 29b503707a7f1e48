# Size budgets, in bytes, from budgets.json, which the benchmark reads too: the
# build fails when a figure outgrows its own, and the budget.* tests check the
# built images against them again. Each becomes VARNO_BUDGET_<NAME>; setup_own
# is setup.exe less the three files it carries.
set(VARNO_BUDGETS_FILE ${CMAKE_CURRENT_LIST_DIR}/budgets.json)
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
