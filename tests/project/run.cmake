# Helpers of the project checks that run programs (included by them).

# Runs a command; any status but 0 fails the check with its output. Its
# standard output is left in out.
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${ARGN}: status ${rc}\n${out}\n${err}")
    endif()
    set(out "${out}" PARENT_SCOPE)
endfunction()

# Builds the example caller of euklid into output with the compiler CXX
# alone, its flags from the polygcd.pc in pc_dir (and FLAGS, the sanitizers'),
# and lets it find the library beside that folder when it runs.
function(build_caller_with_pkg_config pc_dir output)
    set(ENV{PKG_CONFIG_PATH} "${pc_dir}")
    run(pkg-config --cflags --libs polygcd)
    string(STRIP "${out}" pc_flags)
    separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
    separate_arguments(extra UNIX_COMMAND "${FLAGS}")
    run("${CXX}" ${extra} "${SOURCE_DIR}/examples/euklid/euklid.cpp" ${pc_flags} -o "${output}")
    get_filename_component(libdir "${pc_dir}" DIRECTORY)
    set(ENV{LD_LIBRARY_PATH} "${libdir}")
endfunction()
