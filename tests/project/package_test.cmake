# Builds the three Debian packages (the programs, the shared library and its
# development files), checks their dependencies, unpacks them into one
# scratch folder, runs both programs from there and builds a caller against
# the unpacked library with pkg-config.
#   -DBUILD_DIR -DSCRATCH -DSOURCE_DIR -DCXX [-DFLAGS=sanitizer flags]
#   [-DEMULATOR=the command that runs a cross-built program -DARCHITECTURE=arm64]
cmake_minimum_required(VERSION 3.22)
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")

include("${CMAKE_CURRENT_LIST_DIR}/run.cmake")

run(cpack -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${SCRATCH}")
set(root "${SCRATCH}/root")
# Each package is for the processor built for, in its name and its control file.
if(NOT ARCHITECTURE)
    run(dpkg --print-architecture)
    string(STRIP "${out}" ARCHITECTURE)
endif()
foreach(package polygcd libpolygcd1 libpolygcd-dev)
    file(GLOB deb "${SCRATCH}/${package}_*_${ARCHITECTURE}.deb")
    list(LENGTH deb count)
    if(NOT count EQUAL 1)
        message(FATAL_ERROR "expected one package ${package} in ${SCRATCH}, found: ${deb}")
    endif()
    run(dpkg-deb -f "${deb}" Architecture)
    if(NOT out STREQUAL "${ARCHITECTURE}\n")
        message(FATAL_ERROR "${deb} is for ${out}, not ${ARCHITECTURE}")
    endif()
    run(dpkg-deb -f "${deb}" Depends)
    set(depends_${package} "${out}")
    run(dpkg-deb -x "${deb}" "${root}")
endforeach()
foreach(package polygcd libpolygcd1)
    if(NOT depends_${package} MATCHES "libntl[0-9]+ \\(>= "
       OR NOT depends_${package} MATCHES "libc6 \\(>= ")
        message(FATAL_ERROR "${package}'s Depends does not name the runtime libraries: "
                            "${depends_${package}}")
    endif()
endforeach()
if(NOT depends_libpolygcd-dev MATCHES "libpolygcd1 \\(= [0-9.]+\\)"
   OR NOT depends_libpolygcd-dev MATCHES "libntl-dev")
    message(FATAL_ERROR "libpolygcd-dev's Depends: ${depends_libpolygcd-dev}")
endif()

foreach(file share/man/man1/polygcd.1.gz share/man/man1/polygcd-sweep.1.gz
             share/man/man3/polygcd.3.gz include/polygcd/polygcd.h)
    if(NOT EXISTS "${root}/usr/${file}")
        message(FATAL_ERROR "the packages lack ${file}")
    endif()
endforeach()

file(WRITE "${SCRATCH}/example.txt" "7 [1 2 1] [1 1]\n")
execute_process(COMMAND ${EMULATOR} "${root}/usr/bin/polygcd" INPUT_FILE "${SCRATCH}/example.txt"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "[1 1]\n[1 1]\n")
    message(FATAL_ERROR "unpacked polygcd gave status ${rc} and '${out}'")
endif()

run(${EMULATOR} "${root}/usr/bin/polygcd-sweep" 7 1 10 4 1)
if(NOT out MATCHES "^{{1,[0-9.e-]+}, {5,[0-9.e-]+}, {9,[0-9.e-]+}, }\n$")
    message(FATAL_ERROR "unpacked polygcd-sweep printed '${out}'")
endif()

# A caller built against the unpacked library alone.
file(GLOB_RECURSE pc "${root}/*/polygcd.pc")
get_filename_component(pc_dir "${pc}" DIRECTORY)
build_caller_with_pkg_config("${pc_dir}" "${SCRATCH}/euklid")
execute_process(COMMAND ${EMULATOR} "${SCRATCH}/euklid" INPUT_FILE "${SCRATCH}/example.txt"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "[1 1]\n")
    message(FATAL_ERROR "a caller of the unpacked library gave status ${rc} and '${out}'")
endif()
