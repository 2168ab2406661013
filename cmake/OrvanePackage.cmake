# The Debian package: `cpack -G DEB` in the build tree packs what `cmake
# --install` puts in place (the libraries, the headers, the CMake package,
# orvane.pc and ov_host) under /usr.
set(CPACK_PACKAGE_NAME "liborvane-dev")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Orvane")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Orvane run-time: the OV_VM interpreter and the OV_RAST rasteriser")
set(CPACK_PACKAGE_DESCRIPTION
    "Two shared libraries with a plain C interface for hosts of compiled Orvane programs, their headers, a CMake package and a pkg-config file, and the reference host ov_host.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_GENERATOR "DEB")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Orvane developers <orvane@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION "libdevel")
# Dependencies from the linked libraries of what is packed (libstdc++, SDL2 for ov_host).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
include(CPack)
