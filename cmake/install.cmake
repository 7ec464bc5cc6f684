# What cmake --install puts where: the programs, the library with its
# header, CMake package and pkg-config file, and the manual pages. Included
# from the top CMakeLists.txt, after the targets.

install(TARGETS polygcd polygcd-sweep RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT polygcd)

# The library, its header, its CMake package and its pkg-config file.
install(TARGETS libpolygcd EXPORT polygcd-targets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libpolygcd1
                NAMELINK_COMPONENT libpolygcd-dev)
install(DIRECTORY include/polygcd DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        COMPONENT libpolygcd-dev)
set(POLYGCD_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/polygcd)
install(EXPORT polygcd-targets NAMESPACE polygcd:: DESTINATION ${POLYGCD_CMAKE_DIR}
        COMPONENT libpolygcd-dev)
include(CMakePackageConfigHelpers)
configure_package_config_file(cmake/polygcd-config.cmake.in polygcd-config.cmake
                              INSTALL_DESTINATION ${POLYGCD_CMAKE_DIR})
write_basic_package_version_file(polygcd-config-version.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/polygcd-config.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/polygcd-config-version.cmake cmake/FindNTL.cmake
        DESTINATION ${POLYGCD_CMAKE_DIR} COMPONENT libpolygcd-dev)
# The .pc file finds its prefix from where it lies, so that it holds wherever
# the tree is installed or unpacked.
file(RELATIVE_PATH pc_up /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" pc_up "${pc_up}")
set(pc_prefix "\${pcfiledir}/${pc_up}")
configure_file(cmake/polygcd.pc.in polygcd.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/polygcd.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT libpolygcd-dev)

# Manual pages, compressed as Debian installs them: the programs' with them,
# the library's with its header.
set(POLYGCD_MAN_PAGES polygcd.1 polygcd-sweep.1 polygcd.3)
foreach(page IN LISTS POLYGCD_MAN_PAGES)
    set(source ${CMAKE_CURRENT_SOURCE_DIR}/man/${page})
    set(compressed ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.gz)
    add_custom_command(OUTPUT ${compressed}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
        COMMAND gzip -9 -n -c ${source} > ${compressed}
        DEPENDS ${source} VERBATIM)
    list(APPEND POLYGCD_MAN_GZ ${compressed})
    if(page MATCHES "\\.3$")
        install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man3
                COMPONENT libpolygcd-dev)
    else()
        install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT polygcd)
    endif()
endforeach()
add_custom_target(man ALL DEPENDS ${POLYGCD_MAN_GZ})
