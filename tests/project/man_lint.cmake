# Renders one manual page with groff's warnings on; any warning fails.
execute_process(COMMAND groff -man -ww -z "${PAGE}" RESULT_VARIABLE rc ERROR_VARIABLE warnings)
if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "groff on ${PAGE}: status ${rc}\n${warnings}")
endif()
