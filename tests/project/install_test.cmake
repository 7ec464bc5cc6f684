# Installs the build into a scratch prefix and runs the installed program on
# the worked example (cross-built: under the emulator, -DEMULATOR).
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()

foreach(file bin/polygcd-sweep share/man/man1/polygcd.1.gz share/man/man1/polygcd-sweep.1.gz
             share/man/man3/polygcd.3.gz include/polygcd/polygcd.h)
    if(NOT EXISTS "${PREFIX}/${file}")
        message(FATAL_ERROR "cmake --install did not install ${file}")
    endif()
endforeach()

set(input "${PREFIX}/example.txt")
file(WRITE "${input}" "7 [1 2 1] [1 1]\n")
execute_process(COMMAND ${EMULATOR} "${PREFIX}/bin/polygcd" INPUT_FILE "${input}"
                OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "[1 1]\n[1 1]\n")
    message(FATAL_ERROR "installed polygcd gave status ${rc} and output '${out}'")
endif()
