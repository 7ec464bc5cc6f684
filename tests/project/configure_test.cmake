# Configuring without GoogleTest and Google Benchmark (as on a machine set up
# with only tools/install-deps.sh) leaves the tests and benchmarks out with a
# line saying so; asking for the tests explicitly then fails.
#   cmake -DSOURCE_DIR=... -DSCRATCH=... -P configure_test.cmake
set(hide -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
file(REMOVE_RECURSE "${SCRATCH}")
execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${SCRATCH}/auto" ${hide}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "configuring without the test libraries failed:\n${err}")
endif()
foreach(part "the tests" "the benchmarks")
    if(NOT out MATCHES "polygcd: ${part} left out: [A-Za-z]+ not found")
        message(FATAL_ERROR "no line says ${part} were left out:\n${out}")
    endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${SCRATCH}/on" ${hide}
                        -DPOLYGCD_TESTS=ON
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(rc EQUAL 0)
    message(FATAL_ERROR "POLYGCD_TESTS=ON without GoogleTest was accepted")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
