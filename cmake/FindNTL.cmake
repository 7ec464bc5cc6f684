# Finds NTL and its GMP back end and provides the imported target NTL::NTL.
# Debian's libntl-dev ships neither a CMake package nor a pkg-config file.
include(FindPackageHandleStandardArgs)

find_path(NTL_INCLUDE_DIR NTL/ZZ_pX.h)
find_library(NTL_LIBRARY ntl)
find_path(GMP_INCLUDE_DIR gmp.h)
find_library(GMP_LIBRARY gmp)

find_package_handle_standard_args(NTL REQUIRED_VARS NTL_LIBRARY NTL_INCLUDE_DIR GMP_LIBRARY
                                                    GMP_INCLUDE_DIR)

if(NTL_FOUND AND NOT TARGET NTL::NTL)
    # NTL is built with thread support, so it needs the thread library too.
    find_package(Threads REQUIRED)
    add_library(GMP::GMP UNKNOWN IMPORTED)
    set_target_properties(GMP::GMP PROPERTIES IMPORTED_LOCATION "${GMP_LIBRARY}"
                                              INTERFACE_INCLUDE_DIRECTORIES "${GMP_INCLUDE_DIR}")
    add_library(NTL::NTL UNKNOWN IMPORTED)
    set_target_properties(NTL::NTL PROPERTIES IMPORTED_LOCATION "${NTL_LIBRARY}"
                                              INTERFACE_INCLUDE_DIRECTORIES "${NTL_INCLUDE_DIR}"
                                              INTERFACE_LINK_LIBRARIES "GMP::GMP;Threads::Threads")
endif()
mark_as_advanced(NTL_INCLUDE_DIR NTL_LIBRARY GMP_INCLUDE_DIR GMP_LIBRARY)
