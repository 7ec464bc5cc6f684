# Builds the Debian package, checks that its library dependencies were read
# off the binaries, unpacks it into a scratch folder and runs both programs
# from there.
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${ARGN}: status ${rc}\n${out}\n${err}")
    endif()
    set(out "${out}" PARENT_SCOPE)
endfunction()

run(cpack -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${SCRATCH}")
file(GLOB deb "${SCRATCH}/*.deb")
list(LENGTH deb count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one package in ${SCRATCH}, found: ${deb}")
endif()

run(dpkg-deb -f "${deb}" Depends)
if(NOT out MATCHES "libntl[0-9]+ \\(>= " OR NOT out MATCHES "libc6 \\(>= ")
    message(FATAL_ERROR "Depends does not name the runtime libraries: ${out}")
endif()

set(root "${SCRATCH}/root")
run(dpkg-deb -x "${deb}" "${root}")
foreach(page polygcd.1.gz polygcd-sweep.1.gz)
    if(NOT EXISTS "${root}/usr/share/man/man1/${page}")
        message(FATAL_ERROR "the package lacks the manual page ${page}")
    endif()
endforeach()

file(WRITE "${SCRATCH}/example.txt" "7 [1 2 1] [1 1]\n")
execute_process(COMMAND "${root}/usr/bin/polygcd" INPUT_FILE "${SCRATCH}/example.txt"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "[1 1]\n[1 1]\n")
    message(FATAL_ERROR "unpacked polygcd gave status ${rc} and '${out}'")
endif()

run("${root}/usr/bin/polygcd-sweep" 7 1 10 4 1)
if(NOT out MATCHES "^{{1,[0-9.e-]+}, {5,[0-9.e-]+}, {9,[0-9.e-]+}, }\n$")
    message(FATAL_ERROR "unpacked polygcd-sweep printed '${out}'")
endif()
