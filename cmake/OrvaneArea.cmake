# Each subsystem folder (vm/core, rast/poly, ...) becomes one object library,
# ov_<lib>_<area>. The shared libraries are made from these objects, and tests
# and benchmarks link the areas they need directly, so internal routines stay
# reachable without being exported.
#
#   orvane_area(vm core)                                  -> target ov_vm_core
#   orvane_area(vm strings DEPS ov_vm_memory)
#   orvane_area(vm memory EXCLUDE gcf.cpp)                 leave a file to another area
#   orvane_area(vm services SOURCES memory/gcf.cpp DEPS ...) an area made of named files
#
# An area with no sources yet is still created, as an empty interface target,
# so dependents can name it.
set(ORVANE_VM_AREAS "" CACHE INTERNAL "")
set(ORVANE_RAST_AREAS "" CACHE INTERNAL "")

function(orvane_area lib area)
  cmake_parse_arguments(A "" "" "DEPS;EXCLUDE;SOURCES" ${ARGN})
  set(target ov_${lib}_${area})
  if(A_SOURCES)
    list(TRANSFORM A_SOURCES PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/" OUTPUT_VARIABLE _srcs)
  else()
    file(GLOB _srcs CONFIGURE_DEPENDS
         "${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.cpp"
         "${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.c")
    foreach(x IN LISTS A_EXCLUDE)
      list(REMOVE_ITEM _srcs "${CMAKE_CURRENT_SOURCE_DIR}/${area}/${x}")
    endforeach()
  endif()
  string(TOUPPER ${lib} _LIB)
  if(_srcs)
    add_library(${target} OBJECT ${_srcs})
    target_include_directories(${target} PUBLIC
      "${PROJECT_SOURCE_DIR}/include" "${PROJECT_SOURCE_DIR}")
    # Building the library itself: exported names get default visibility.
    target_compile_definitions(${target} PRIVATE OV_${_LIB}_BUILDING=1)
    if(A_DEPS)
      target_link_libraries(${target} PUBLIC ${A_DEPS})
    endif()
    set(_list ${ORVANE_${_LIB}_AREAS})
    list(APPEND _list ${target})
    set(ORVANE_${_LIB}_AREAS "${_list}" CACHE INTERNAL "")
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE
      "${PROJECT_SOURCE_DIR}/include" "${PROJECT_SOURCE_DIR}")
    if(A_DEPS)
      target_link_libraries(${target} INTERFACE ${A_DEPS})
    endif()
  endif()
endfunction()

# The shared library made from every area of one deliverable. Both libraries
# are built into one folder, lib/, where a host (and OV_VM itself) finds them
# side by side.
function(orvane_shared_library lib output_name)
  string(TOUPPER ${lib} _LIB)
  set(target ${output_name})
  set(_objs "")
  foreach(a IN LISTS ORVANE_${_LIB}_AREAS)
    list(APPEND _objs $<TARGET_OBJECTS:${a}>)
  endforeach()
  add_library(${target} SHARED ${_objs} ${ARGN})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${output_name}
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    LINKER_LANGUAGE CXX
    LIBRARY_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/lib")
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  # Every symbol resolved at link time; sanitizer runtimes are only linked
  # into executables, so this check is left out of sanitizer builds.
  if(NOT ORVANE_SANITIZE)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  target_link_options(${target} PRIVATE "-Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/exports.map")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/exports.map")
  target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS} m)
  add_library(Orvane::${output_name} ALIAS ${target})
endfunction()
