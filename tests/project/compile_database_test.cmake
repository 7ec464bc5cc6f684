# Every entry of the compile database names the language level, so that
# clangd and clang-tidy, whose compiler's default may be older, parse the
# sources as the build does.
#   cmake -DDATABASE=.../compile_commands.json -P compile_database_test.cmake
file(STRINGS "${DATABASE}" commands REGEX "\"command\": ")
list(LENGTH commands count)
if(count EQUAL 0)
    message(FATAL_ERROR "no commands in ${DATABASE}")
endif()
foreach(command IN LISTS commands)
    if(NOT command MATCHES " -std=c\\+\\+17 ")
        message(FATAL_ERROR "no -std=c++17 in ${command}")
    endif()
endforeach()
message(STATUS "${count} commands, each with -std=c++17")
