# Size budgets, in bytes: the build fails when a figure outgrows its own, and
# the budget.* tests check the built images against them again.
set(VARNO_BUDGET_LAUNCHER 16384)
set(VARNO_BUDGET_UNINSTALLER 12800)
set(VARNO_BUDGET_SETUP_OWN 16384)  # setup.exe less the three files it carries
set(VARNO_BUDGET_ICON 24576)
