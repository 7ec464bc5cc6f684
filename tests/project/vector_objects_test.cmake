# The files compiled for AVX-512 must define no inline function of a library
# (std::vector's, NTL's): the linker keeps one copy of each for the whole
# program, and if it keeps the AVX-512 one, a processor without AVX-512 dies
# of an illegal instruction wherever the program calls it.
#   cmake -DOBJECTS="a.o;b.o" -DNM=nm -P vector_objects_test.cmake
set(checked 0)
foreach(object IN LISTS OBJECTS)
    if(object MATCHES "/kernels/(word|multiword)/(avx2|avx512|ifma)\\.cpp\\.o$")
        math(EXPR checked "${checked} + 1")
        execute_process(COMMAND ${NM} -C ${object} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
        if(NOT rc EQUAL 0)
            message(FATAL_ERROR "nm failed on ${object}")
        endif()
        string(REGEX MATCHALL "[^\n]* [WVu] [^\n]*" shared "${symbols}")
        if(shared)
            message(FATAL_ERROR "${object} defines shared inline code:\n${shared}")
        endif()
    endif()
endforeach()
if(checked LESS 5)
    message(FATAL_ERROR "${checked} of the 5 vector kernel objects among: ${OBJECTS}")
endif()
