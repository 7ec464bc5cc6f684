# Three Debian packages, cpack -G DEB: polygcd (the programs), libpolygcd1
# (the shared library) and libpolygcd-dev (its header, CMake package,
# pkg-config file and manual). Their dependencies on the runtime libraries
# are read off the binaries by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME polygcd)
set(CPACK_PACKAGE_CONTACT "polygcd developers <polygcd@localhost>")
set(CPACK_DEB_COMPONENT_INSTALL ON)
# Each package's summary is the first line of its description; left empty,
# the project's summary is not put before them all.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_COMPONENTS_ALL polygcd libpolygcd1 libpolygcd-dev)
set(CPACK_DEBIAN_POLYGCD_PACKAGE_NAME polygcd)
set(CPACK_DEBIAN_POLYGCD_PACKAGE_SECTION math)
set(CPACK_DEBIAN_POLYGCD_PACKAGE_RECOMMENDS gnuplot-nox)
set(CPACK_COMPONENT_POLYGCD_DESCRIPTION
    "compare the library GCD of polynomials modulo p with Euclid
polygcd reads a modulus p and two polynomials over the integers modulo p
and prints their greatest common divisor twice: from the NTL library's GCD
(monic) and from the textbook Euclidean algorithm (not normalised).
polygcd-sweep times the library's GCD on random polynomials by size.")
set(CPACK_DEBIAN_LIBPOLYGCD1_PACKAGE_NAME libpolygcd1)
set(CPACK_DEBIAN_LIBPOLYGCD1_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_LIBPOLYGCD1_DESCRIPTION
    "the textbook Euclidean algorithm on NTL's polynomials modulo p
libpolygcd computes the textbook Euclidean remainder sequence of two
polynomials over the integers modulo p on NTL's own types, fast at every
width of p, and times NTL's GCD by size. This package holds the shared
library.")
set(CPACK_DEBIAN_LIBPOLYGCD-DEV_PACKAGE_NAME libpolygcd-dev)
set(CPACK_DEBIAN_LIBPOLYGCD-DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBPOLYGCD-DEV_PACKAGE_DEPENDS
    "libpolygcd1 (= ${PROJECT_VERSION}), libntl-dev, libgmp-dev")
set(CPACK_COMPONENT_LIBPOLYGCD-DEV_DESCRIPTION
    "the textbook Euclidean algorithm on NTL's polynomials modulo p (development)
libpolygcd computes the textbook Euclidean remainder sequence of two
polynomials over the integers modulo p on NTL's own types, fast at every
width of p, and times NTL's GCD by size. This package holds the header,
the CMake package, the pkg-config file and the manual polygcd(3).")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The library's package says which package provides libpolygcd.so.1, for the
# packages of its callers.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Built natively, the packages are for dpkg's own architecture, which cpack
# asks it for; cross-built, for the processor built for.
if(CMAKE_CROSSCOMPILING)
    if(POLYGCD_PROCESSOR STREQUAL arm64)
        set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
        # dpkg-shlibdeps finds the runtime libraries, and what they depend
        # on, in the unpacked tree (tools/arm64-sysroot.sh).
        set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
            ${POLYGCD_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu
            ${POLYGCD_ARM64_SYSROOT}/lib/aarch64-linux-gnu)
    elseif(POLYGCD_PROCESSOR STREQUAL x86_64)
        set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
    else()
        message(WARNING "polygcd: no Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}; "
                        "the packages are named for the host's")
    endif()
endif()
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
include(CPack)
