cmake_minimum_required(VERSION 3.22)
# Installs the build into a scratch prefix and builds the examples against
# that install alone, once with CMake's find_package and once with pkg-config
# and a plain compiler command; runs them at every width of modulus and
# compares what they print with what the programs print. Also checks that the
# shared library exports the API and nothing else.
#   -DBUILD_DIR -DSOURCE_DIR -DSCRATCH -DCXX -DNM [-DFLAGS=sanitizer flags]
#   cross-built: -DEMULATOR (the command that runs its programs) and
#   -DCROSS (the -D settings of a build for the same processor)
file(REMOVE_RECURSE "${SCRATCH}")
set(prefix "${SCRATCH}/prefix")

include("${CMAKE_CURRENT_LIST_DIR}/run.cmake")

run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")
file(GLOB_RECURSE library "${prefix}/*/libpolygcd.so.1")
if(NOT library)
    message(FATAL_ERROR "cmake --install did not install libpolygcd.so.1")
endif()
get_filename_component(libdir "${library}" DIRECTORY)

# The shared library: its SONAME, and only the API exported.
run(objdump -p "${library}")
if(NOT out MATCHES "SONAME +libpolygcd\\.so\\.1\n")
    message(FATAL_ERROR "libpolygcd.so.1 has no SONAME libpolygcd.so.1:\n${out}")
endif()
run("${NM}" -D --defined-only -C --with-symbol-versions "${library}")
string(REGEX REPLACE "\n$" "" out "${out}")
string(REPLACE "\n" ";" exported "${out}")
# Each symbol of the API with the version node it was first exported under:
# a caller linked against 1.0 finds its symbols there still.
set(api
    "polygcd::euklid(NTL::ZZ_pX, NTL::ZZ_pX)@@POLYGCD_1.0"
    "polygcd::euklid(NTL::ZZ_pX&, NTL::ZZ_pX const&, NTL::ZZ_pX const&)@@POLYGCD_1.0"
    "polygcd::euklid(NTL::zz_pX, NTL::zz_pX)@@POLYGCD_1.0"
    "polygcd::euklid(NTL::zz_pX&, NTL::zz_pX const&, NTL::zz_pX const&)@@POLYGCD_1.0"
    "polygcd::try_euklid(NTL::ZZ_pX&, NTL::ZZ_pX const&, NTL::ZZ_pX const&)@@POLYGCD_1.0"
    "polygcd::try_euklid(NTL::zz_pX&, NTL::zz_pX const&, NTL::zz_pX const&)@@POLYGCD_1.0"
    "polygcd::mereni(long, long, long, long)@@POLYGCD_1.0"
    "polygcd::xeuklid(NTL::ZZ_pX&, NTL::ZZ_pX&, NTL::ZZ_pX&, NTL::ZZ_pX const&, NTL::ZZ_pX const&)@@POLYGCD_1.1"
    "polygcd::try_xeuklid(NTL::ZZ_pX&, NTL::ZZ_pX&, NTL::ZZ_pX&, NTL::ZZ_pX const&, NTL::ZZ_pX const&)@@POLYGCD_1.1"
    "polygcd::xeuklid(NTL::zz_pX&, NTL::zz_pX&, NTL::zz_pX&, NTL::zz_pX const&, NTL::zz_pX const&)@@POLYGCD_1.1"
    "polygcd::try_xeuklid(NTL::zz_pX&, NTL::zz_pX&, NTL::zz_pX&, NTL::zz_pX const&, NTL::zz_pX const&)@@POLYGCD_1.1"
    "polygcd::divisions(NTL::ZZ_pX const&, NTL::ZZ_pX const&)@@POLYGCD_1.1"
    "polygcd::try_divisions(std::vector<polygcd::Division, std::allocator<polygcd::Division> >&, NTL::ZZ_pX const&, NTL::ZZ_pX const&)@@POLYGCD_1.1"
    "polygcd::mereni_rows(polygcd::Timed, long, long, long, long)@@POLYGCD_1.1")
set(found "")
foreach(line IN LISTS exported)
    string(REGEX REPLACE "^[0-9a-f]+ . " "" symbol "${line}")
    if(symbol MATCHES "^POLYGCD_1\\.[01]@@POLYGCD_1\\.[01]$" OR symbol MATCHES "^POLYGCD_1\\.[01]$")
        continue() # a version node
    endif()
    list(FIND api "${symbol}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "libpolygcd.so.1 exports what is not in the API, or under another version: ${line}")
    endif()
    list(APPEND found "${symbol}")
endforeach()
foreach(symbol IN LISTS api)
    if(NOT symbol IN_LIST found)
        message(FATAL_ERROR "libpolygcd.so.1 does not export ${symbol}")
    endif()
endforeach()

# The examples, each built with find_package against the install alone.
foreach(example euklid euklid_word mereni divisions timing)
    set(build "${SCRATCH}/${example}")
    run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}/examples/${example}" -B "${build}"
        "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_CXX_FLAGS=${FLAGS}"
        ${CROSS})
    run("${CMAKE_COMMAND}" --build "${build}")
endforeach()

# And the first once more with pkg-config and the compiler alone.
build_caller_with_pkg_config("${libdir}/pkgconfig" "${SCRATCH}/euklid_pkg_config")

# Seeded coefficients, as a list of the bracketed form: n of them below 1000.
function(coefficients result n seed)
    set(text "[")
    foreach(i RANGE 1 ${n})
        math(EXPR seed "(${seed} * 1103515245 + 12345) % 2147483648")
        math(EXPR c "${seed} % 1000")
        string(APPEND text "${c} ")
    endforeach()
    string(APPEND text "1]") # a leading 1: invertible modulo any p
    set(${result} "${text}" PARENT_SCOPE)
endfunction()
coefficients(a 60 1)
coefficients(b 45 2)

# The second line polygcd prints for input, against what each euklid example
# prints for it. The word example takes only moduli below NTL's word bound.
function(compare input word)
    file(WRITE "${SCRATCH}/input.txt" "${input}\n")
    execute_process(COMMAND ${EMULATOR} "${prefix}/bin/polygcd" INPUT_FILE "${SCRATCH}/input.txt"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE lines)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "polygcd failed on ${input}: ${rc}")
    endif()
    string(FIND "${lines}" "\n" end)
    math(EXPR start "${end} + 1")
    string(SUBSTRING "${lines}" ${start} -1 expected)
    set(programs "${SCRATCH}/euklid/euklid" "${SCRATCH}/euklid_pkg_config")
    if(word)
        list(APPEND programs "${SCRATCH}/euklid_word/euklid_word")
    endif()
    foreach(program IN LISTS programs)
        execute_process(COMMAND ${EMULATOR} "${program}" INPUT_FILE "${SCRATCH}/input.txt"
                        RESULT_VARIABLE rc OUTPUT_VARIABLE got ERROR_VARIABLE err)
        if(NOT rc EQUAL 0 OR NOT got STREQUAL expected)
            message(FATAL_ERROR "${program} on '${input}': status ${rc}, printed\n'${got}'\n"
                                "where polygcd's second line is\n'${expected}'\n${err}")
        endif()
    endforeach()
endfunction()

compare("7 [1 2 1] [1 1]" ON)
compare("7 [] []" ON)
compare("2147483647 ${a} ${b}" ON)
compare("1152921504606846883 ${a} ${b}" ON)         # 2^60 - 93, below NTL's word bound
compare("9223372036854775783 ${a} ${b}" OFF)        # the largest prime below 2^63
compare("170141183460469231731687303715884105727 ${a} ${b}" OFF) # 2^127 - 1, multi-word
compare("18446744073709551616 [1 2 1] [1 1]" OFF)   # 2^64, even: the big-integer loop

# A leading coefficient without inverse: NTL's own error, as its rem gives.
file(WRITE "${SCRATCH}/input.txt" "6 [1 2 1] [1 2]\n")
foreach(case "euklid/euklid;ZZ_p: division by non-invertible element"
             "euklid_word/euklid_word;has no invertible leading coefficient")
    list(GET case 0 program)
    list(GET case 1 message)
    execute_process(COMMAND ${EMULATOR} "${SCRATCH}/${program}" INPUT_FILE "${SCRATCH}/input.txt"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE got ERROR_VARIABLE err)
    if(rc EQUAL 0 OR NOT err MATCHES "${message}")
        message(FATAL_ERROR "${program} modulo 6: status ${rc}, '${got}', '${err}'")
    endif()
endforeach()

# mereni prints the table polygcd-sweep prints.
set(table "^{{1,[0-9.e-]+}, {5,[0-9.e-]+}, {9,[0-9.e-]+}, }\n$")
foreach(program "${SCRATCH}/mereni/mereni" "${prefix}/bin/polygcd-sweep")
    run(${EMULATOR} "${program}" 7 1 10 4 1)
    if(NOT out MATCHES "${table}")
        message(FATAL_ERROR "${program} 7 1 10 4 1 printed '${out}'")
    endif()
endforeach()

# The divisions as values print the division lines of polygcd --steps.
foreach(input "7 [1 2 1] [1 1]" "2147483647 ${a} ${b}"
              "170141183460469231731687303715884105727 ${a} ${b}")
    file(WRITE "${SCRATCH}/input.txt" "${input}\n")
    execute_process(COMMAND ${EMULATOR} "${prefix}/bin/polygcd" --steps
                    INPUT_FILE "${SCRATCH}/input.txt" RESULT_VARIABLE rc OUTPUT_VARIABLE lines)
    string(REGEX MATCHALL "# \\[[^\n]*\n" steps "${lines}")
    string(REPLACE ";" "" steps "${steps}")
    execute_process(COMMAND ${EMULATOR} "${SCRATCH}/divisions/divisions"
                    INPUT_FILE "${SCRATCH}/input.txt" RESULT_VARIABLE rc2 OUTPUT_VARIABLE got)
    if(NOT rc EQUAL 0 OR NOT rc2 EQUAL 0 OR NOT got STREQUAL steps OR steps STREQUAL "")
        message(FATAL_ERROR "divisions on '${input}' printed\n'${got}'\nwhere --steps has\n'${steps}'")
    endif()
endforeach()

# The timing rows as values: a row per size, its spread around its mean run.
run(${EMULATOR} "${SCRATCH}/timing/timing" 2147483647 100 300 100 3)
string(REGEX MATCHALL "[^\n]+" rows "${out}")
list(LENGTH rows count)
if(NOT count EQUAL 3)
    message(FATAL_ERROR "timing printed '${out}'")
endif()
foreach(row IN LISTS rows)
    if(NOT row MATCHES "^[0-9]+ [0-9.e-]+ [0-9.e-]+ [0-9.e-]+$")
        message(FATAL_ERROR "timing printed the row '${row}'")
    endif()
endforeach()
