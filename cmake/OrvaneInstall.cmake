# Installed layout: lib/libOV_VM.so, lib/libOV_RAST.so, lib/libov_memdisplay.so,
# include/orvane/*.h, lib/cmake/Orvane (find_package(Orvane) -> Orvane::OV_VM,
# Orvane::OV_RAST, Orvane::ov_memdisplay) and lib/pkgconfig/orvane.pc.
include(CMakePackageConfigHelpers)

set(ORVANE_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/Orvane")
# Installed next to each other, the libraries find one another by file name.
set_target_properties(OV_VM OV_RAST PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS OV_VM OV_RAST ov_memdisplay EXPORT OrvaneTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES include/orvane/ov_vm.h include/orvane/ov_rast.h include/orvane/ov_platform.h
              include/orvane/ov_memdisplay.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orvane)
install(EXPORT OrvaneTargets NAMESPACE Orvane:: DESTINATION ${ORVANE_CMAKE_DIR})

configure_package_config_file(cmake/OrvaneConfig.cmake.in
  "${PROJECT_BINARY_DIR}/OrvaneConfig.cmake" INSTALL_DESTINATION ${ORVANE_CMAKE_DIR})
write_basic_package_version_file("${PROJECT_BINARY_DIR}/OrvaneConfigVersion.cmake"
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/OrvaneConfig.cmake"
              "${PROJECT_BINARY_DIR}/OrvaneConfigVersion.cmake"
  DESTINATION ${ORVANE_CMAKE_DIR})

# The .pc file finds its prefix from its own place, so the tree can be moved.
file(RELATIVE_PATH ORVANE_PC_UP "/root/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/root")
configure_file(cmake/orvane.pc.in "${PROJECT_BINARY_DIR}/orvane.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/orvane.pc" DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
include(cmake/OrvanePackage.cmake)
