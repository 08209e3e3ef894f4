# The layers of src/, from the bottom up, each with the layers right below it.
# A layer links only those, and includes only their headers and those of the
# layers further below them. src/CMakeLists.txt builds one library per layer
# from this list; tests/layers/layer_check.cmake checks every include against it.
set(GRELDOCK_LAYERS platform failure textio console records output run door check)
set(GRELDOCK_BELOW_platform "")
set(GRELDOCK_BELOW_failure "")
set(GRELDOCK_BELOW_textio failure platform)
set(GRELDOCK_BELOW_console failure platform)
set(GRELDOCK_BELOW_records textio)
set(GRELDOCK_BELOW_output records textio)
set(GRELDOCK_BELOW_run output records console)
set(GRELDOCK_BELOW_door run records textio)
# greldock-check shows what greldock-door would do with greldock-door's own code.
set(GRELDOCK_BELOW_check door run)
